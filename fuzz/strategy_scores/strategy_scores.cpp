// Strategies, prerequisites and strategy conditions built from input bytes
// (compares, compare types, sides, strengths and conditionals of any value,
// constants, targets and weights of any bit pattern, names of any bytes),
// then every strategy scored on value vectors of any bit pattern against
// every running strategy. What the strategic AI would see must hold: every
// score is finite; a crisp comparison answers -1, 0 or +1; a strategy whose
// preceding rules veto it, or without prerequisite, scores 0; a refused
// creation leaves nothing behind; the value vectors are read only within
// their 44 entries (they sit alone on the heap).

#include "AI/AIStrategicEntity/AIStrategicObjectManager.h"
#include "AI/AIStrategicEntity/AIStrategyManager.h"
#include "ScriptedWorld.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using ai::StrategyCondition;

// Hands out the input bytes from front to back. Past the end each byte reads 0, so a short input
// still completes the operation it began. The bytes are borrowed, not copied, so they must outlive
// the reader.
class Reader {
public:
    Reader(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
    bool done() const { return m_position >= m_size; }
    std::uint8_t byte() { return m_position < m_size ? m_data[m_position++] : 0; }
    // A first byte below 200 gives a scaled ordinary number: 104 followed by 3 is (104 - 100) *
    // 0.25 * (1 + 3) = 4, and the range runs from -6400 to 6336. From 200 up, the next four bytes
    // are the bits of the float, infinities and NaN included. An exhausted input yields -25, not
    // 0, because both bytes then read 0.
    float number()
    {
        const std::uint8_t kind = byte();
        if (kind < 200)
            return (static_cast<float>(kind) - 100.0f) * 0.25f * (1.0f + byte());
        std::uint32_t bits = 0;
        for (int i = 0; i < 4; ++i)
            bits |= static_cast<std::uint32_t>(byte()) << (8 * i);
        float value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    // Mostly inside the enumeration, sometimes anywhere.
    int code(int count)
    {
        // With count 3, a byte of 200 gives 200 % 3 = 2. From 224 up, a second byte is taken as
        // signed, so 255 there gives -1 and the result can be anywhere from -128 to 127. The count
        // must not be 0.
        const std::uint8_t b = byte();
        if (b < 224)
            return b % count;
        return static_cast<int>(static_cast<std::int8_t>(byte()));
    }
    // The pool is small so that separate operations often hit the same name, which is what links
    // conditions, prerequisites and strategies. Bytes from 240 up build a name of 0 to 69
    // arbitrary bytes, which may be empty or hold zero bytes and line feeds.
    std::string name()
    {
        static const char* const pool[] = {"a", "b", "c", "d", "e", "f", "g", "h", "south", "v_x"};
        const std::uint8_t b = byte();
        if (b < 240)
            return pool[b % 10];
        std::string text;
        const int length = byte() % 70;
        for (int i = 0; i < length; ++i)
            text.push_back(static_cast<char>(byte()));
        return text;
    }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_position = 0;
};

// Aborts instead of returning an error, so that the fuzzer records the input as a crash. Unlike
// assert, it stays active when NDEBUG is defined.
void require(bool holds, int line)
{
    if (!holds) {
        std::fprintf(stderr, "strategy_scores: check at line %d failed\n", line);
        std::abort();
    }
}
// A macro, so that the message names the place of the check and not the body of require.
#define REQUIRE(x) require((x), __LINE__)

// A creation that answers false leaves the list of names as it was. (The
// callers make the creation before they list again: arguments of one call
// are evaluated in no fixed order.)
void checkCreation(bool created, const std::string& before, const std::string& after)
{
    // A successful creation must make the listing longer; replacing an entry of the same name
    // without growth would fail here.
    REQUIRE(created ? after.size() > before.size() : after == before);
}

} // namespace

// Runs in two phases: the input first drives up to 256 operations on a fresh manager, then the
// bytes left over fill the value vectors on which every listed strategy and condition is
// evaluated.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Made on the first input and kept for the life of the process, as is the area manager below.
    // The strategy manager is built anew for each input, so its strategies don't carry over.
    static ai::test::ScriptedWorld* world = new ai::test::ScriptedWorld();
    (void)world;
    // The lambda runs once. It creates the area "south", which is also in the name pool, so area
    // conditions can refer to an area that exists.
    static ai::AIStrategicObjectManager* areas = [] {
        auto* manager = new ai::AIStrategicObjectManager();
        manager->createArea("south", math::Vec2(0, 0), math::Vec2(10, 10), 0, 1, "");
        manager->findArea("south")->setStatus(1, ai::StatusMap::Owned);
        return manager;
    }();
    (void)areas;

    Reader in(data, size);
    ai::AIStrategyManager manager;
    int steps = 0;
    // The cap bounds the work of one input. Bytes beyond the last operation go to the value
    // vectors; when the operations use up the input, every vector entry becomes -25.
    while (!in.done() && steps++ < 256) {
        const std::string name = in.name();
        // Each operation starts with a name and a selector, even when the name goes unused. The
        // bytes 3, 14 mean name "d" and 14 % 14 = 0, a strategy creation.
        switch (in.byte() % 14) {
        case 0: {
            const std::string before = manager.listStrategies();
            const bool created = manager.createStrategy(name);
            checkCreation(created, before, manager.listStrategies());
            break;
        }
        case 1:
            manager.setActiveStrategy(name);
            break;
        case 2: {
            const std::string before = manager.listPrerequisites();
            const bool created = manager.createPrerequisite(name);
            checkCreation(created, before, manager.listPrerequisites());
            break;
        }
        case 3:
            manager.setActivePrerequisite(name);
            break;
        case 4: {
            const std::string before = manager.listConditions();
            // The values are read in separate declarators, which are evaluated from left to right.
            // Read inside the call's argument list, their order would be up to the compiler, and a
            // saved input could mean something else in another build.
            const int type = in.code(3), compare = in.code(9), side = in.code(3), conditional = in.code(44);
            const float constant = in.number();
            const bool created = manager.createConstantCondition(name, type, compare, side, conditional, constant);
            checkCreation(created, before, manager.listConditions());
            break;
        }
        case 5: {
            const std::string before = manager.listConditions();
            const int type = in.code(3), compare = in.code(9), conditional = in.code(44);
            const bool created = manager.createHomogenousCondition(name, type, compare, conditional);
            checkCreation(created, before, manager.listConditions());
            break;
        }
        case 6: {
            const std::string before = manager.listConditions();
            const int type = in.code(3), compare = in.code(9), side = in.code(3), first = in.code(44);
            const int second = in.code(44);
            const bool created = manager.createHeterogeneousCondition(name, type, compare, side, first, second);
            checkCreation(created, before, manager.listConditions());
            break;
        }
        case 7: {
            const std::string before = manager.listConditions();
            const std::string area = in.name();
            const int status = in.code(3);
            const bool created = manager.createAreaCondition(name, area, status);
            checkCreation(created, before, manager.listConditions());
            break;
        }
        case 8:
            manager.setActiveCondition(name);
            // The three settings take bytes only when a condition is active, so the meaning of the
            // following bytes depends on the manager's state. The target value may be infinite or
            // NaN.
            if (StrategyCondition* condition = manager.getActiveCondition()) {
                condition->setConditionStrength(in.code(6));
                condition->setIsAbortCondition(in.byte() & 1);
                condition->setTargetValue(in.number());
            }
            break;
        case 9:
            manager.addCondition(name, in.number());
            break;
        case 10:
            manager.setPrerequisite(name);
            // The weight is read only when a strategy is active; otherwise its bytes become the
            // start of the next operation.
            if (ai::Strategy* strategy = manager.getActiveStrategy())
                strategy->setPrerequisiteWeight(in.number());
            break;
        case 11:
            if (in.byte() & 1)
                manager.addRequiredPrecedingStrategy(name);
            else
                manager.addProhibitedPrecedingStrategy(name);
            break;
        case 12:
            manager.addSpecificObjectModifier(name, in.number());
            break;
        default:
            // Completion can come at any point, before further changes, or not at all: nothing
            // completes the conditions or strategies before the scoring below.
            if (in.byte() & 1)
                manager.completeConditions();
            else
                manager.completeStrategies();
            break;
        }
    }

    // The strategies by name, then scores on two vectors from the input.
    std::vector<const ai::Strategy*> strategies;
    {
        const std::string list = manager.listStrategies();
        std::size_t start = 0;
        // Takes each piece that ends in a line feed as one name; text after the last line feed
        // would be ignored. Every piece must be found again, so a listed name that itself held a
        // line feed would be cut apart and fail the check.
        for (std::size_t end; (end = list.find('\n', start)) != std::string::npos; start = end + 1) {
            const ai::Strategy* strategy = manager.findStrategy(list.substr(start, end - start));
            REQUIRE(strategy != nullptr);
            strategies.push_back(strategy);
        }
    }
    auto friendly = std::make_unique<StrategyCondition::ValueVector>();
    auto enemy = std::make_unique<StrategyCondition::ValueVector>();
    // The second round reads fresh values and scores the same strategies again.
    for (int round = 0; round < 2; ++round) {
        for (float& v : *friendly)
            v = in.number();
        for (float& v : *enemy)
            v = in.number();
        for (const ai::Strategy* strategy : strategies) {
            // Index -1 means that no strategy is running; then the first eight listed take that
            // role, which keeps the cost from growing with the square of the list. The size is
            // cast to int because -1 compared as unsigned would end the loop at once.
            for (int r = -1; r < static_cast<int>(strategies.size()) && r < 8; ++r) {
                const ai::Strategy* running = r < 0 ? nullptr : strategies[static_cast<std::size_t>(r)];
                for (int side = 1; side <= 2; ++side) {
                    const float score = manager.evaluateStrategy(*strategy, *friendly, *enemy, running, side);
                    REQUIRE(std::isfinite(score));
                    const auto& required = strategy->getRequiredPreceding();
                    const auto& prohibited = strategy->getProhibitedPreceding();
                    // A non-empty required set is unmet unless it holds the running strategy, and
                    // one prohibited match is enough for a veto. Scores are compared exactly,
                    // since a vetoed strategy must give 0 and not merely a small number.
                    if ((!required.empty() && !required.count(running)) || prohibited.count(running) ||
                        !strategy->getPrerequisite())
                        REQUIRE(score == 0.0f);
                }
            }
        }
        // Every condition on its own: finite; crisp ones -1, 0 or +1; area ones -1 or +1.
        const std::string list = manager.listConditions();
        std::size_t start = 0;
        for (std::size_t end; (end = list.find('\n', start)) != std::string::npos; start = end + 1) {
            const StrategyCondition* condition = manager.findCondition(list.substr(start, end - start));
            REQUIRE(condition != nullptr);
            for (int side = 1; side <= 2; ++side) {
                const float value = condition->evaluate(*friendly, *enemy, side);
                REQUIRE(std::isfinite(value));
                // Tested before the compare type because the rule for area conditions is stricter:
                // 0 is a valid crisp answer but not a valid area answer.
                if (condition->getType() == 3)
                    REQUIRE(value == 1.0f || value == -1.0f);
                else if (condition->getCompareType() == StrategyCondition::Crisp)
                    REQUIRE(value == 1.0f || value == -1.0f || value == 0.0f);
            }
        }
    }
    return 0;
}
