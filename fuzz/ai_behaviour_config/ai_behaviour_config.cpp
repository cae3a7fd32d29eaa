// Behaviour configuration from input bytes, as the level's AI scripts give
// it (behaviour names of any bytes and length, indices, evaluation levels,
// curves with any parameters, not finite ones included, modifier rows of
// any length), then bot decisions over the behaviours built. What a user
// would see must hold: no crash; a refused line changes nothing; names and
// indices answer what was stored; every urgency stays a finite number of at
// least 0; the registry's tables stay within their caps.

#include "AI/AIBotBehaviourPattern/BehaviourBuilder.h"
#include "AI/AIBotBehaviourPattern/BehaviourRegistry.h"
#include "AI/AIBotBehaviourPattern/UrgencyCurve.h"
#include "BotFixtures.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Every read works at any position: past the end byte() yields 0, so an operation begun on the
// last input byte still gets its full set of arguments, all built from zeros. Callers need more()
// just to know when to stop.
class Reader {
public:
    Reader(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
    bool more() const { return m_position < m_size; }
    std::uint8_t byte() { return m_position < m_size ? m_data[m_position++] : 0; }
    // Mostly small values, now and then any bit pattern.
    float number()
    {
        // The first byte picks the form. Below 200 it is also the numerator, from -100 to 99, over
        // a divisor of 1 to 256: bytes 150 and 1 give 50 / 2 = 25. From 200 up, the next four
        // bytes become the float itself, low byte first, so NaN and infinities can come out.
        const std::uint8_t kind = byte();
        if (kind < 200)
            return (static_cast<float>(kind) - 100.0f) / (1.0f + byte());
        std::uint32_t bits = 0;
        for (int i = 0; i < 4; ++i)
            bits |= static_cast<std::uint32_t>(byte()) << (8 * i);
        float value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    int integer()
    {
        // The low byte is read in its own statement to fix the order of the two reads. The 16-bit
        // cast then brings in the sign: bytes FF FF give -1, and the range is -32768 to 32767.
        const std::uint8_t low = byte();
        return static_cast<int>(static_cast<std::int16_t>(low | (byte() << 8)));
    }
    // One of a few known names (any case), or bytes of any value.
    std::string name(const char* const* known, int knownCount)
    {
        const std::uint8_t kind = byte();
        if (kind < 128 && knownCount > 0) {
            std::string s = known[kind % knownCount];
            // Bit 6 of the same byte swaps the case of each letter. With the four behaviour names,
            // kind 65 picks entry 1, "MoveTo", and turns it into "mOVEtO".
            if (kind & 64)
                for (char& c : s)
                    c = static_cast<char>(c ^ 0x20);
            return s;
        }
        // Lengths run from 0 to 71, so both empty names and names over the 63 characters that a
        // stored behaviour name may have are tried.
        std::string s(byte() % 72, '\0');
        for (char& c : s)
            c = static_cast<char>(byte());
        return s;
    }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_position = 0;
};

// A plain function, not assert: it still checks in builds with NDEBUG, and calls with side effects
// inside its argument always run.
void require(bool condition)
{
    if (!condition)
        std::abort();
}

// Behaviour indices may go up to 255, but only those below this are entered in the bot settings.
constexpr int kSlots = 8;
const char* const kBehaviours[] = {"Idle", "MoveTo", "Fire", "Flee"};
const char* const kCurves[] = {"Flat", "Fast", "Tiring"};
const char* const kBuilders[] = {"BBScripted", "BBMoveTo", "BBChangeLandingCraft"};
const char* const kPatterns[] = {"BBPScripted", "BBPOther", "BBPChange"};

// Scripted behaviours around two pattern names.
class ScriptedBuilder final : public ai::BehaviourBuilder {
public:
    // Hands back a raw pointer that the caller must own; the behaviour name is ignored.
    ai::Behaviour* build(int index, const std::string&, int level, ai::UrgencyCurve* curve,
                         ai::BehaviourWeights modifiers) const override
    {
        return new ai::test::ScriptedBehaviour(index, level, ai::behaviourSlotCount(), std::move(modifiers), curve);
    }
    // The match is exact, so a pattern with its case swapped, such as "bbpsCRIPTED", is turned
    // down here.
    bool accepts(const std::string& pattern) const override
    {
        return pattern == "BBPScripted" || pattern == "BBPOther";
    }
};

ai::test::BotWorldFixture* fixture()
{
    // Made on the first input and kept for the whole run, so whatever an input changes in it is
    // still there for the next one.
    static ai::test::BotWorldFixture* world = [] {
        auto* f = new ai::test::BotWorldFixture(kSlots);
        f->settings.setMaxNBots(2);
        f->settings.setMaxNAutoControllers(1);
        return f;
    }();
    return world;
}

void expectFinite(float value)
{
    // Comparing with 0 already fails for NaN; isfinite is needed for positive infinity, which
    // would pass it.
    require(std::isfinite(value) && value >= 0.0f);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    ai::test::BotWorldFixture& f = *fixture();
    Reader in(data, size);
    auto registry = std::make_unique<ai::BehaviourRegistry>();
    registry->addBuilder("BBScripted", std::make_unique<ScriptedBuilder>());
    std::vector<std::unique_ptr<ai::test::ScriptedBehaviour>> built;
    // The order matters: the bot goes first, then the settings entries and slots that point at
    // behaviours, and only then the behaviours themselves. Afterwards f.bot is empty, so a caller
    // that goes on must call makeBot() before the next decision.
    auto unbind = [&] {
        f.bot.reset();
        for (int i = 0; i < kSlots; ++i)
            f.settings.setBehaviourEntry(f.kind, i, nullptr);
        std::fill(f.slots.begin(), f.slots.end(), nullptr);
        built.clear();
    };
    // Decision steps move this clock forward in the shared fixture, so each input sets it back to
    // the same start.
    f.world.gameTime = 100.0;
    f.makeBot();

    for (int step = 0; step < 400 && in.more(); ++step) {
        const int op = in.byte() % 9;
        switch (op) {
        case 0: {
            const int index = in.integer();
            const std::string name = in.name(kBehaviours, 4);
            const int before = registry->getNumberOfNames();
            const bool known = registry->getBehaviourIndex(name) != -1;
            const bool stored = registry->setBehaviour(index, name);
            if (stored) {
                require(index >= 0 && index <= 255 && !name.empty() && name.size() <= 63);
                require(registry->getBehaviourName(index) == name);
                require(registry->getBehaviourIndex(name) == index);
                // An accepted name must end up last: after storing at index 3 the count must be 4.
                // Accepting a lower index while higher ones exist would fail here.
                require(registry->getNumberOfNames() == index + 1);
            } else {
                require(registry->getNumberOfNames() == before);
                require((registry->getBehaviourIndex(name) != -1) == known);
            }
            break;
        }
        case 1:
        case 2:
        case 3: {
            const std::string name = in.name(kCurves, 3);
            // All four numbers are read whichever curve is made, and as separate declarators they
            // are read in a fixed order, which function arguments would not guarantee.
            const float a = in.number(), b = in.number(), c = in.number(), d = in.number();
            const int before = registry->getNumberOfCurves();
            ai::UrgencyCurve* old = registry->getCurve(name);
            std::string answer;
            const int kind = op - 1;
            if (kind == 0)
                answer = registry->createUCConstant(name, a);
            else if (kind == 1)
                answer = registry->createUCLinear(name, a, b);
            else
                answer = registry->createUCXInverse(name, a, b, c, d);
            if (answer.empty()) {
                require(registry->getCurve(name) == old && registry->getNumberOfCurves() == before);
            } else {
                // Redefining a curve must give a new object. The old pointer is only compared,
                // never followed, as it may no longer be valid.
                require(registry->getCurve(name) && registry->getCurve(name) != old);
                for (float x : {0.0f, 0.5f, 3.0f, 1e30f})
                    expectFinite(registry->getCurve(name)->evaluate(x));
            }
            require(registry->getNumberOfCurves() <= ai::BehaviourRegistry::kMaxCurves);
            break;
        }
        case 4:
        case 5: {
            const std::string behaviour = in.name(kBehaviours, 4);
            const std::string builder = in.name(kBuilders, 3);
            const std::string pattern = in.name(kPatterns, 3);
            const int level = in.integer();
            const std::string curve = in.name(kCurves, 3);
            std::vector<float> row(in.byte() % 12);
            for (float& value : row)
                value = in.number();
            std::string error;
            ai::Behaviour* made = registry->constructBehaviour(
                behaviour, builder, pattern, level, curve, std::make_shared<const std::vector<float>>(row), error);
            if (!made) {
                require(!error.empty());
                break;
            }
            require(error.empty());
            require(made->getIndex() == registry->getBehaviourIndex(behaviour));
            // A curve name that the registry answers with null must leave the behaviour with a
            // null curve too.
            require(made->getEvaluationLevel() == level && made->getCurve() == registry->getCurve(curve));
            // The registry's own builders (the landing craft change) make
            // behaviours of their kinds: checked, then let go unbound.
            auto* scripted = dynamic_cast<ai::test::ScriptedBehaviour*>(made);
            if (!scripted) {
                delete made;
                break;
            }
            scripted->raw = in.number();
            built.emplace_back(scripted);
            // A later behaviour with the same index takes over the entry; the earlier one stays
            // alive in built until the next unbind.
            if (made->getIndex() < kSlots)
                f.settings.setBehaviourEntry(f.kind, made->getIndex(), made);
            // Bounded: older behaviours go once the bot lets them go.
            if (built.size() > 32) {
                // Reached with the 33rd behaviour, and it frees that one as well, so made and
                // scripted must not be used after this.
                unbind();
                f.makeBot();
            }
            break;
        }
        case 6: {
            // A decision pass some seconds on; the bot binds the behaviours
            // of its vehicle kind when it first meets them.
            f.world.gameTime += in.byte() / 8.0;
            ai::Bot& bot = *f.bot;
            const std::uint8_t how = in.byte();
            // The two low bits act independently: a value of 3 asks for a new plan and then binds
            // again before the decision.
            if (how & 1)
                bot.requestNewPlan();
            if (how & 2)
                bot.bindBehavioursForVehicle();
            bot.decide(1.0);
            // Covers behaviours that never got a settings entry or lost it to a later one, so
            // their urgencies must hold up as well.
            for (const auto& b : built) {
                expectFinite(b->getUrgency(bot));
                expectFinite(b->getCommittedUrgency(bot));
            }
            break;
        }
        case 7:
            // The guard also prevents a modulo by zero. Under C++17 rules the right side is
            // evaluated first, so the new value's bytes come before the byte that picks the
            // behaviour.
            if (!built.empty())
                built[in.byte() % built.size()]->raw = in.number();
            break;
        default:
            // The level's AI goes: behaviours first, then the vocabulary.
            unbind();
            require(registry->clear());
            require(registry->getNumberOfNames() == 0 && registry->getNumberOfCurves() == 0);
            f.makeBot();
            break;
        }
    }
    // The fixture outlives this call while the behaviours do not, so its pointers to them are
    // cleared before returning.
    unbind();
    // Destroyed by hand rather than at the end of the scope, so that the next line can check that
    // no instance remains registered.
    registry.reset();
    require(ai::BehaviourRegistry::instance() == nullptr);
    return 0;
}
