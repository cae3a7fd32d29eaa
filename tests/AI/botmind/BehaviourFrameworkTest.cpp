// Behaviours and patterns together: the plan a behaviour hands the bot
// (keep flag, inactive pattern, owner links), the rule patterns share,
// per-slot arrays growing for a higher bot slot, urgencies kept finite, and
// four bots choosing among registry-built behaviours by committed urgency.

#include "AI/AIBotBehaviourPattern/BehaviourBuilder.h"
#include "AI/AIBotBehaviourPattern/BehaviourRegistry.h"
#include "AI/AIBotBehaviourPattern/PatternPlanRule.h"
#include "AI/AIBotBehaviourPattern/UrgencyCurve.h"
#include "BotFixtures.h"

#include <gtest/gtest.h>

#include <limits>

namespace ai {
namespace {

using test::BotWorldFixture;
using test::ScriptedBehaviour;
using test::ScriptedStatement;

// Builds a new statement each time, leaving the running plan alone, and
// records the owner link the running plan had when it was asked.
class HandingPattern final : public BehaviourPattern {
public:
    explicit HandingPattern(int slots) : BehaviourPattern(slots) {}
    BAPStatement* buildPlan(Bot& bot) override
    {
        ownerSeen = bot.getCurrentPlan() ? bot.getCurrentPlan()->getOwner() : nullptr;
        return handBack ? bot.getCurrentPlan() : new ScriptedStatement(4);
    }
    std::string getName() const override { return "Handing"; }
    void* ownerSeen = nullptr;
    bool handBack = false;
};

class HandingBehaviour final : public Behaviour {
public:
    explicit HandingBehaviour(int slots) : Behaviour(nullptr, nullptr, slots)
    {
        setIdentity(4, 0, new HandingPattern(slots));
    }
    float evaluateUrgency(Bot& bot, bool, float) override { return getUrgency(bot); }
    bool isAllowedFor(ObjectInformation*, Bot&) override { return true; }
    HandingPattern& pattern() { return *static_cast<HandingPattern*>(getPattern()); }
};

TEST(BehaviourBuildPlan, KeepFlagInactivePatternAndOwnerLinks)
{
    BotWorldFixture f;
    Bot& bot = f.makeBot();
    HandingBehaviour b(BotWorldFixture::kSlots);
    const int before = ScriptedStatement::alive;

    // Kept: the running plan comes back even with the pattern inactive.
    auto* running = new ScriptedStatement(1);
    bot.setCurrentPlan(running);
    bot.setKeepPlan(true);
    EXPECT_EQ(b.buildPlan(bot), running);
    EXPECT_EQ(bot.getCurrentPlan(), running);
    EXPECT_EQ(ScriptedStatement::alive, before + 1);

    // Inactive: the running plan is deleted, no plan.
    bot.setKeepPlan(false);
    EXPECT_EQ(b.buildPlan(bot), nullptr);
    EXPECT_EQ(bot.getCurrentPlan(), nullptr);
    EXPECT_EQ(ScriptedStatement::alive, before);

    // Active: the pattern sees the running plan owned by itself; the new
    // plan and the replaced one both end owned by the behaviour.
    b.getPattern()->activateFor(bot);
    std::unique_ptr<ScriptedStatement> old(new ScriptedStatement(1));
    bot.setCurrentPlan(old.get());
    std::unique_ptr<BAPStatement> plan(b.buildPlan(bot));
    ASSERT_NE(plan, nullptr);
    EXPECT_NE(plan.get(), old.get());
    EXPECT_EQ(b.pattern().ownerSeen, b.getPattern());
    EXPECT_EQ(plan->getOwner(), &b);
    EXPECT_EQ(old->getOwner(), &b);
    std::string name;
    bot.getDescription(name);
    EXPECT_EQ(name, "Handing");

    // A plan handed back unchanged is owned by the behaviour.
    b.pattern().handBack = true;
    bot.setCurrentPlan(plan.get());
    EXPECT_EQ(b.buildPlan(bot), plan.get());
    EXPECT_EQ(plan->getOwner(), &b);
    bot.setCurrentPlan(nullptr);
}

TEST(PatternPlanRule, InactiveClearsRunningTaggedPlanStaysUnlessForced)
{
    BotWorldFixture f;
    ScriptedBehaviour& b = f.addBehaviour(0, 0, 1.0f);
    Bot& bot = f.makeBot();
    bot.decide(1.0);
    BAPStatement* plan = bot.getCurrentPlan();
    ASSERT_NE(plan, nullptr);
    ASSERT_FALSE(bot.needsNewPlan());

    EXPECT_FALSE(clearWhenInactive(*b.getPattern(), bot));
    EXPECT_EQ(keptPlan(bot, 0), plan);
    EXPECT_EQ(keptPlan(bot, 1), nullptr);
    bot.requestNewPlan();
    EXPECT_EQ(keptPlan(bot, 0), nullptr);

    const int alive = ScriptedStatement::alive;
    b.getPattern()->deactivateFor(bot);
    EXPECT_TRUE(clearWhenInactive(*b.getPattern(), bot));
    EXPECT_EQ(bot.getCurrentPlan(), nullptr);
    EXPECT_EQ(ScriptedStatement::alive, alive - 1);

    bot.setCurrentPlan(new ScriptedStatement(0));
    clearForNewPlan(bot);
    EXPECT_EQ(bot.getCurrentPlan(), nullptr);
    EXPECT_EQ(ScriptedStatement::alive, alive - 1);
}

// A pattern with the target arrays, to watch them grow with the behaviour.
class ArraysPattern final : public BehaviourPatternWithArrays {
public:
    explicit ArraysPattern(int slots) : BehaviourPatternWithArrays(slots) {}
    BAPStatement* buildPlan(Bot&) override { return nullptr; }
    void setTargetPoint(Bot& bot, int, const math::Vec3& point, int) override
    {
        const int slot = arraySlot(bot);
        if (slot >= 0)
            m_targetPoint[slot] = point;
    }
    void setTargetObject(Bot& bot, int handle, int) override
    {
        const int slot = arraySlot(bot);
        if (slot >= 0)
            m_targetHandle[slot] = handle;
    }
};

class ArraysBehaviour final : public Behaviour {
public:
    explicit ArraysBehaviour(int slots) : Behaviour(nullptr, nullptr, slots)
    {
        setIdentity(1, 0, new ArraysPattern(1));
        keepTargets();
    }
    float evaluateUrgency(Bot& bot, bool, float scale) override
    {
        setUrgency(bot, scale);
        setTarget(bot, 77);
        getPattern()->activateFor(bot);
        return getUrgency(bot);
    }
    bool isAllowedFor(ObjectInformation*, Bot&) override { return true; }
};

TEST(BehaviourSlots, ArraysGrowWhenAHigherSlotBindsUpToTheLimit)
{
    BotWorldFixture f;
    ArraysBehaviour b(2);
    // The pattern made with one slot takes the behaviour's two.
    EXPECT_EQ(b.getPattern()->getSlotCount(), 2);

    auto botAt = [&](int index) {
        return std::make_unique<Bot>(&f.player, index, nullptr, 1.0f, 1, nullptr, std::make_unique<UrgencyState>(),
                                     nullptr, 1, nullptr, nullptr, false);
    };
    auto high = botAt(6);
    EXPECT_EQ(b.evaluateUrgency(*high, true, 2.0f), 0.0f);
    b.resetFor(*high);
    EXPECT_EQ(b.getSlotCount(), 7);
    EXPECT_EQ(b.getPattern()->getSlotCount(), 7);
    // New slots start as at construction, then reset.
    EXPECT_TRUE(b.needsReplan(*high));
    EXPECT_FLOAT_EQ(b.getCommittedUrgency(*high), Behaviour::kResetCommittedUrgency);
    EXPECT_EQ(b.getTarget(*high), -1);
    EXPECT_EQ(b.evaluateUrgency(*high, true, 2.0f), 2.0f);
    EXPECT_EQ(b.getTarget(*high), 77);
    EXPECT_TRUE(b.getPattern()->isActiveFor(*high));
    auto& pattern = *static_cast<ArraysPattern*>(b.getPattern());
    pattern.setTargetObject(*high, 9, 0);
    EXPECT_EQ(pattern.getTargetHandle(*high), 9);
    // Slots below keep their state.
    auto low = botAt(1);
    EXPECT_FLOAT_EQ(b.getCommittedUrgency(*low), Behaviour::kInitialCommittedUrgency);

    // Beyond the limit nothing grows and the slot reads empty.
    auto beyond = botAt(Behaviour::kMaxSlots);
    b.resetFor(*beyond);
    EXPECT_EQ(b.getSlotCount(), 7);
    EXPECT_EQ(b.evaluateUrgency(*beyond, true, 2.0f), 0.0f);
    EXPECT_FALSE(b.getPattern()->isActiveFor(*beyond));
    auto last = botAt(Behaviour::kMaxSlots - 1);
    b.resetFor(*last);
    EXPECT_EQ(b.getSlotCount(), Behaviour::kMaxSlots);
}

TEST(BehaviourSlots, StoredUrgenciesAreFiniteAndNotNegative)
{
    BotWorldFixture f;
    ScriptedBehaviour& b = f.addBehaviour(0, 0, 0.0f);
    Bot& bot = f.makeBot();
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        float raw, scale, stored;
    } cases[] = {
        {0.0f, inf, 0.0f},
        {2.0f, inf, std::numeric_limits<float>::max()},
        {-1.0f, 1.0f, 0.0f},
        {3e38f, 10.0f, std::numeric_limits<float>::max()},
        {0.5f, 2.0f, 1.0f},
    };
    for (const auto& c : cases) {
        b.raw = c.raw;
        b.evaluateUrgency(bot, true, c.scale);
        EXPECT_EQ(b.getUrgency(bot), c.stored) << c.raw << " x " << c.scale;
    }
}

// Urgencies scripted per bot slot; a full pass stores raw times the scale.
class PerBotBehaviour final : public Behaviour {
public:
    PerBotBehaviour(int index, int level, int slots, BehaviourWeights modifiers, UrgencyCurve* curve)
        : Behaviour(std::move(modifiers), curve, slots)
    {
        setIdentity(index, level, new test::ScriptedPattern(index, slots));
    }
    float evaluateUrgency(Bot& bot, bool full, float scale) override
    {
        setReplan(bot, false);
        if (!full)
            return getUrgency(bot);
        lastScale[bot.getBotIndex()] = scale;
        setUrgency(bot, raw[bot.getBotIndex()] * scale);
        if (getUrgency(bot) > 0.0f)
            getPattern()->activateFor(bot);
        else
            getPattern()->deactivateFor(bot);
        return getUrgency(bot);
    }
    bool isAllowedFor(ObjectInformation*, Bot&) override { return true; }
    float raw[8] = {};
    float lastScale[8] = {};
};

class PerBotBuilder final : public BehaviourBuilder {
public:
    Behaviour* build(int index, const std::string&, int level, UrgencyCurve* curve,
                     BehaviourWeights modifiers) const override
    {
        return new PerBotBehaviour(index, level, behaviourSlotCount(), std::move(modifiers), curve);
    }
    bool accepts(const std::string& pattern) const override { return pattern == "BBPScriptedInfantery"; }
};

// One bot with its own selector and behaviour array.
struct Seat {
    test::TestPlayer player;
    std::vector<Behaviour*> slots;
    std::unique_ptr<BehaviourSelector> selector;
    std::unique_ptr<Bot> bot;
};

TEST(BehaviourDecision, FourBotsChooseByCommittedUrgencyWithTheBandAndStampTheChoice)
{
    BotWorldFixture f(3);
    f.settings.setMaxNBots(4);
    BehaviourRegistry registry;
    registry.addBuilder("BBScripted", std::make_unique<PerBotBuilder>());
    ASSERT_TRUE(registry.setBehaviour(0, "Idle"));
    ASSERT_TRUE(registry.setBehaviour(1, "MoveTo"));
    ASSERT_TRUE(registry.setBehaviour(2, "Fire"));
    ASSERT_EQ(registry.createUCConstant("Flat", 1.0f), "UCConstant created");
    ASSERT_EQ(registry.createUCLinear("Tiring", -0.25f, 1.0f), "UCLinear created");
    auto calm = std::make_shared<const std::vector<float>>(std::vector<float>{1.0f, 1.0f, 1.0f});
    auto alert = std::make_shared<const std::vector<float>>(std::vector<float>{1.0f, 0.5f, 1.2f});
    const struct {
        const char* name;
        const char* curve;
        BehaviourWeights row;
    } lines[] = {{"Idle", "Flat", calm}, {"MoveTo", "Flat", calm}, {"Fire", "Tiring", alert}};
    std::vector<std::unique_ptr<PerBotBehaviour>> behaviours;
    for (const auto& line : lines) {
        std::string error;
        Behaviour* built =
            registry.constructBehaviour(line.name, "BBScripted", "BBPScriptedInfantery", 0, line.curve, line.row, error);
        ASSERT_NE(built, nullptr) << error;
        behaviours.emplace_back(static_cast<PerBotBehaviour*>(built));
        ASSERT_TRUE(f.settings.setBehaviourEntry(f.kind, built->getIndex(), built));
    }
    PerBotBehaviour& idle = *behaviours[0];
    PerBotBehaviour& move = *behaviours[1];
    PerBotBehaviour& fire = *behaviours[2];
    const float fireRaw[4] = {0.0f, 0.4f, 0.6f, 2.0f};
    std::vector<std::unique_ptr<Seat>> seats;
    for (int i = 0; i < 4; ++i) {
        idle.raw[i] = 0.1f;
        move.raw[i] = 0.5f;
        fire.raw[i] = fireRaw[i];
        auto seat = std::make_unique<Seat>();
        seat->player.vehicle = &f.soldierObject;
        seat->slots.assign(behaviourCount(), nullptr);
        seat->selector = std::make_unique<BehaviourSelector>(3, nullptr, seat->slots.data());
        seat->bot = std::make_unique<Bot>(&seat->player, i, nullptr, 1.0f, 1, nullptr,
                                          std::make_unique<UrgencyState>(), nullptr, 1, seat->selector.get(),
                                          seat->slots.data(), false);
        seats.push_back(std::move(seat));
    }
    auto pass = [&] {
        for (auto& seat : seats)
            seat->bot->decide(1.0);
    };
    auto chosen = [&](int i) { return seats[i]->bot->getUrgencyState()->currentBehaviour; };

    // First pass: every weight 1.0; the highest urgency wins.
    f.world.gameTime = 100.0;
    pass();
    const int first[4] = {1, 1, 2, 2};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(chosen(i), first[i]) << "bot " << i;
        EXPECT_EQ(seats[i]->bot->getUrgencyState()->decisionTime, 100.0);
        ASSERT_NE(seats[i]->bot->getCurrentPlan(), nullptr);
        EXPECT_EQ(seats[i]->bot->getCurrentPlan()->getTag(), first[i]);
        std::string name;
        seats[i]->bot->getDescription(name);
        EXPECT_EQ(name, "Scripted");
    }

    // Two seconds on: the firing bots scale by the Fire row and Fire's
    // tiring curve (0.5 at 2 s); the moving bots by the calm row.
    f.world.gameTime = 102.0;
    pass();
    EXPECT_FLOAT_EQ(fire.lastScale[2], 0.5f * 1.2f);
    EXPECT_FLOAT_EQ(move.lastScale[2], 0.5f);
    EXPECT_FLOAT_EQ(idle.lastScale[2], 1.0f);
    EXPECT_FLOAT_EQ(fire.lastScale[1], 1.0f);
    EXPECT_FLOAT_EQ(fire.getUrgency(*seats[3]->bot), 2.0f * 0.6f);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(chosen(i), first[i]) << "bot " << i;
        EXPECT_EQ(seats[i]->bot->getUrgencyState()->decisionTime, 102.0);
    }

    // Bot 1 (moving): both urgencies move within the band, so the committed
    // ones still decide although Fire is now the higher.
    move.raw[1] = 0.44f;
    fire.raw[1] = 0.45f;
    seats[1]->bot->decide(1.0);
    EXPECT_EQ(chosen(1), 1);
    EXPECT_FLOAT_EQ(move.getCommittedUrgency(*seats[1]->bot), 0.5f);
    // Out of the band: a new choice, committed urgencies follow.
    fire.raw[1] = 0.6f;
    seats[1]->bot->decide(1.0);
    EXPECT_EQ(chosen(1), 2);
    EXPECT_FLOAT_EQ(fire.getCommittedUrgency(*seats[1]->bot), 0.6f);
    EXPECT_EQ(seats[1]->bot->getCurrentPlan()->getTag(), 2);
    // The other bots' slots were not touched.
    EXPECT_EQ(chosen(0), 1);
    EXPECT_FLOAT_EQ(move.getCommittedUrgency(*seats[0]->bot), 0.5f);

    for (auto& seat : seats)
        seat->bot.reset();
}

} // namespace
} // namespace ai
