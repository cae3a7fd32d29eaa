// The behaviour hooks of the AI library's test build: a scripted behaviour
// builder configured through the published registry, and stand-in bots
// deciding over the behaviours it builds.

#include "BehaviourHooks.h"

#include "AI/AIBotActionPlan/BAPSerial.h"
#include "AI/AIBotBehaviourPattern/Behaviour.h"
#include "AI/AIBotBehaviourPattern/BehaviourBuilder.h"
#include "AI/AIBotBehaviourPattern/BehaviourRegistry.h"
#include "AI/AIBotBehaviourPattern/PatternPlanRule.h"
#include "AI/Interface/IAIObject.h"
#include "AI/Interface/IAIPlayer.h"
#include "AI/Interface/IAIPlayerFactory.h"
#include "AI/Main/AIInterfaceTable.h"
#include "AI/Main/AISettings.h"
#include "AI/Main/BehaviourSelector.h"
#include "AI/Main/Bot.h"
#include "AI/Main/BotWorld.h"
#include "AI/Main/LibraryBotWorld.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <sstream>
#include <vector>

// Named, not anonymous: the hooks library builds its files as one unit.
namespace behaviourhooks {

// Builds three scripted behaviours through the library's published registry and runs up to eight
// bots that choose among them by urgencies the test sets. configure fills g_run with the
// behaviours, startBots adds a bot world and one seat per bot, setRawUrgency supplies the numbers,
// and decideAll makes the bots decide before the reading hooks report the outcome. g_run is shared
// by nearly all the hooks. endBots deletes it, so configure has to run again before the next
// startBots.
constexpr int kBehaviours = 3;
constexpr int kMaxBots = 8;

// A statement that runs for ever.
class IdleStatement final : public ai::BAPStatement {
public:
    explicit IdleStatement(int tag) : BAPStatement(tag) {}
    bool execute(ai::Bot&, bool& ok, bool& finished) override
    {
        ok = true;
        finished = false;
        return ok;
    }
    int getType() const override { return ai::BAPSTIdle; }
    bool executesItself() const override { return true; }
};

// Keeps a running plan of its tag; else a serial of two idle statements.
class ScriptedPattern final : public ai::BehaviourPatternWithValue {
public:
    ScriptedPattern(int tag, int slots) : BehaviourPatternWithValue(tag, slots) {}
    ai::BAPStatement* buildPlan(ai::Bot& bot) override
    {
        // The order matters: an inactive pattern yields no plan, a running plan of this tag is
        // handed back so that a repeated decision does not restart it, and only then is the bot
        // cleared for a new one.
        if (ai::clearWhenInactive(*this, bot))
            return nullptr;
        if (ai::BAPStatement* kept = ai::keptPlan(bot, getTag()))
            return kept;
        ai::clearForNewPlan(bot);
        // The plan carries the pattern's tag, which is what the keptPlan lookup above asks for on
        // the next call.
        auto* plan = new ai::BAPSerial(getTag(), -1);
        plan->addStatement(new IdleStatement(getTag()));
        plan->addStatement(new IdleStatement(getTag()));
        return plan;
    }
    std::string getName() const override { return "Scripted" + std::to_string(getTag()); }
};

// A full pass stores the raw urgency the test set for the bot, scaled.
class ScriptedBehaviour final : public ai::Behaviour {
public:
    ScriptedBehaviour(int index, int level, int slots, ai::BehaviourWeights modifiers, ai::UrgencyCurve* curve)
        : Behaviour(std::move(modifiers), curve, slots)
    {
        // The behaviour's index doubles as the pattern's tag, so each behaviour's plan can be told
        // from the others'.
        setIdentity(index, level, new ScriptedPattern(index, slots));
    }
    float evaluateUrgency(ai::Bot& bot, bool full, float scale) override
    {
        setReplan(bot, false);
        // A pass that is not full answers the stored urgency; a new raw value therefore has no
        // effect until the next full pass.
        if (!full)
            return getUrgency(bot);
        const int slot = bot.getSlot();
        // A raw value of 2 with scale 0.5 stores 1. A slot outside the array stores 0, which
        // deactivates the pattern below.
        setUrgency(bot, slot >= 0 && slot < kMaxBots ? raw[slot] * scale : 0.0f);
        if (getUrgency(bot) > 0.0f)
            getPattern()->activateFor(bot);
        else
            getPattern()->deactivateFor(bot);
        return getUrgency(bot);
    }
    bool isAllowedFor(ai::ObjectInformation*, ai::Bot&) override { return true; }
    // Indexed by bot slot. Starting at zero, a behaviour whose urgency the test never sets stays
    // inactive for that bot.
    float raw[kMaxBots] = {};
};

class ScriptedBuilder final : public ai::BehaviourBuilder {
public:
    ai::Behaviour* build(int index, const std::string&, int level, ai::UrgencyCurve* curve,
                         ai::BehaviourWeights modifiers) const override
    {
        // Always a ScriptedBehaviour, which the static_cast in configure relies on.
        return new ScriptedBehaviour(index, level, ai::behaviourSlotCount(), std::move(modifiers), curve);
    }
    bool accepts(const std::string& pattern) const override { return pattern == "BBPScriptedInfantery"; }
};

// The bot is declared last and so destroyed first, because it holds raw pointers to the selector
// and to the slots' storage. The slots must not be resized once those pointers are handed out.
struct Seat {
    std::vector<ai::Behaviour*> slots;
    std::unique_ptr<ai::BehaviourSelector> selector;
    std::unique_ptr<ai::Bot> bot;
};

// The library's world with the vehicle kind left unread: the run binds the
// bots' behaviours by hand, so the bots' own binding of their vehicle kind's
// behaviours (from the settings) must not replace them.
class HandBoundWorld final : public ai::LibraryBotWorld {
public:
    bool getEquipmentType(int, int&) override { return false; }
};

struct BehaviourRun {
    std::vector<std::unique_ptr<ScriptedBehaviour>> behaviours;
    std::vector<std::unique_ptr<Seat>> seats;
    // The bots' world while they run (the step that would install it is
    // not part of the library yet).
    std::unique_ptr<ai::LibraryBotWorld> world;

    // The bots go first, while their world is still installed and the behaviours they hold still
    // exist; the world is then uninstalled before its own member is freed. A run that never
    // started bots leaves the installed world alone.
    ~BehaviourRun()
    {
        // The player is the game's: the bots must not hand it back.
        for (auto& seat : seats) {
            seat->bot->setPlayer(nullptr);
            seat->bot.reset();
        }
        if (world)
            ai::setBotWorld(nullptr);
    }
};

std::unique_ptr<BehaviourRun> g_run;

bool registryPublished()
{
    return ai::BehaviourRegistry::instance() != nullptr;
}

int configure()
{
    ai::BehaviourRegistry* registry = ai::BehaviourRegistry::instance();
    ai::AISettings* settings = ai::AISettings::instance();
    // Refused while bots run, since replacing g_run below would delete the bots and behaviours in
    // use. Without bots, a second call simply replaces the earlier run.
    if (!registry || !settings || (g_run && !g_run->seats.empty()))
        return -1;
    if (settings->getMaxNumberOfBehaviours() < kBehaviours)
        settings->setMaxNumberOfBehaviours(kBehaviours);
    registry->addBuilder("BBScripted", std::make_unique<ScriptedBuilder>());
    registry->setBehaviour(0, "Idle");
    registry->setBehaviour(1, "MoveTo");
    registry->setBehaviour(2, "Fire");
    registry->createUCConstant("Flat", 1.0f);
    registry->createUCLinear("Tiring", -0.25f, 1.0f);
    auto calm = std::make_shared<const std::vector<float>>(std::vector<float>{1.0f, 1.0f, 1.0f});
    auto alert = std::make_shared<const std::vector<float>>(std::vector<float>{1.0f, 0.5f, 1.2f});
    const struct {
        const char* name;
        const char* curve;
        ai::BehaviourWeights row;
    } lines[] = {{"Idle", "Flat", calm}, {"MoveTo", "Flat", calm}, {"Fire", "Tiring", alert}};
    g_run = std::make_unique<BehaviourRun>();
    for (const auto& line : lines) {
        std::string error;
        ai::Behaviour* built =
            registry->constructBehaviour(line.name, "BBScripted", "BBPScriptedInfantery", 0, line.curve, line.row, error);
        // A behaviour that fails to build is skipped and its error text dropped; the count then
        // falls below three, and startBots refuses to run.
        if (built)
            g_run->behaviours.emplace_back(static_cast<ScriptedBehaviour*>(built));
    }
    return static_cast<int>(g_run->behaviours.size());
}

bool startBots(int playerIndex, int side, int count)
{
    auto* factory = ai::AIInterfaceTable::get<ai::IAIPlayerFactory>(ai::AIInterfaceTable::IAIPlayerFactory);
    ai::IAIPlayer* player = factory ? factory->getAIPlayer(playerIndex) : nullptr;
    // Demanding all three behaviours here lets setRawUrgency and committedUrgency index them by a
    // plain range check once a bot exists.
    if (!g_run || !g_run->seats.empty() || g_run->behaviours.size() != kBehaviours || !player ||
        !player->getVehicleAIObject() || count < 1 || count > kMaxBots)
        return false;
    g_run->world = std::make_unique<HandBoundWorld>();
    // Installed before the first bot is constructed, so that the hand-bound world is already in
    // force for everything the bots do.
    ai::setBotWorld(g_run->world.get());
    for (int i = 0; i < count; ++i) {
        auto seat = std::make_unique<Seat>();
        // Sized by the library's behaviour count, which may exceed three; slots without a scripted
        // behaviour stay null.
        seat->slots.assign(ai::behaviourCount(), nullptr);
        seat->selector =
            std::make_unique<ai::BehaviourSelector>(static_cast<int>(seat->slots.size()), nullptr, seat->slots.data());
        // The loop index is the bot's slot, so the seat number a test passes to setRawUrgency is
        // also the index evaluateUrgency reads in raw.
        seat->bot = std::make_unique<ai::Bot>(player, i, nullptr, 1.0f, 1, nullptr, std::make_unique<ai::UrgencyState>(),
                                              nullptr, side, seat->selector.get(), seat->slots.data(), false);
        // Already in its vehicle: its decisions bind nothing from the
        // settings over the slots bound here.
        seat->bot->setVehicleHandle(player->getVehicleAIObject()->getKnowledge(side, false));
        // Bound as the bot binds its vehicle kind's behaviours: each slot
        // reset (and grown for the bot) and queued.
        for (auto& behaviour : g_run->behaviours) {
            behaviour->resetFor(*seat->bot);
            seat->bot->addBehaviour(behaviour.get(), behaviour->getIndex());
        }
        g_run->seats.push_back(std::move(seat));
    }
    return true;
}

// Null for an index out of range or without a run; the hooks that take a bot number rely on this
// as their guard.
ai::Bot* botAt(int bot)
{
    if (!g_run || bot < 0 || bot >= static_cast<int>(g_run->seats.size()))
        return nullptr;
    return g_run->seats[static_cast<std::size_t>(bot)]->bot.get();
}

void setRawUrgency(int bot, int behaviour, float value)
{
    if (botAt(bot) && behaviour >= 0 && behaviour < kBehaviours)
        g_run->behaviours[static_cast<std::size_t>(behaviour)]->raw[bot] = value;
}

int decideAll()
{
    int evaluated = 0;
    if (g_run)
        for (auto& seat : g_run->seats)
            evaluated += seat->bot->decide(1.0);
    return evaluated;
}

int chosen(int bot)
{
    ai::Bot* b = botAt(bot);
    return b ? b->getUrgencyState()->currentBehaviour : -1;
}

double stampTime(int bot)
{
    ai::Bot* b = botAt(bot);
    return b ? b->getUrgencyState()->decisionTime : -1.0;
}

double gameTime()
{
    // The world exists only from startBots on, so a run that is merely configured also answers -1.
    return g_run && g_run->world ? g_run->world->getGameTime() : -1.0;
}

float committedUrgency(int bot, int behaviour)
{
    ai::Bot* b = botAt(bot);
    if (!b || behaviour < 0 || behaviour >= kBehaviours)
        return -1.0f;
    return g_run->behaviours[static_cast<std::size_t>(behaviour)]->getCommittedUrgency(*b);
}

int printPlan(int bot, char* out, int capacity)
{
    ai::Bot* b = botAt(bot);
    if (!b || capacity <= 0)
        return 0;
    std::string name;
    b->getDescription(name);
    std::ostringstream text;
    text << name << "\n";
    if (ai::BAPStatement* plan = b->getCurrentPlan())
        plan->printDebugLine(text);
    const std::string s = text.str();
    // One byte is kept for the terminator: with capacity 8, a text of 20 characters is cut to 7
    // and the answer is 7. Capacity 1 gives an empty string and 0.
    const int n = std::min(static_cast<int>(s.size()), capacity - 1);
    std::memcpy(out, s.data(), static_cast<std::size_t>(n));
    out[n] = '\0';
    return n;
}

void endBots()
{
    g_run.reset();
}

// Filled by position, so the order has to follow the members of BotmindBehaviourHooks; two entries
// of the same signature could be swapped without a compile error.
const ai::test::BotmindBehaviourHooks kHooks = {&registryPublished, &configure,        &startBots, &setRawUrgency,
                                                &decideAll,         &chosen,           &stampTime, &gameTime,
                                                &committedUrgency,  &printPlan,        &endBots};

} // namespace behaviourhooks

// C linkage keeps the name unmangled and default visibility keeps it exported, so a test can look
// it up in the loaded library.
extern "C" __attribute__((visibility("default"))) const ai::test::BotmindBehaviourHooks* botmindBehaviourHooks()
{
    return &behaviourhooks::kHooks;
}
