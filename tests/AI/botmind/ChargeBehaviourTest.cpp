// Explosive charges: when a bot lays a charge (its item, the charge's
// ammunition, the objective its side's strategic AI names around it) and
// when it blows one up (the same objective named to blow up, the timed
// action's code, friends within 15 m of where it was laid, planes aside),
// the per-bot values of the pattern, and the two plans as the plan dump
// prints them, with and without a weapon at Armament index 2.

#include "AI/AIBotActionPlan/BAPUtilityStatements.h"
#include "AI/AIBotBehaviourPattern/BBC4.h"
#include "AI/AIStrategicEntity/AIStrategicObjectManager.h"
#include "AI/AIStrategicEntity/SAI.h"
#include "AI/AIStrategicEntity/SquadWorld.h"
#include "AI/Main/AIMain.h"
#include "AI/Main/ArmamentInformation.h"
#include "SAIFixtures.h"
#include "SpecialFixtures.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace ai {
namespace {

using math::Vec2;
using math::Vec3;
using test::PlacedObject;

constexpr int kCharge = 8;
constexpr int kChargeSlot = 4;

// The strategic AI of side 1 as the behaviour asks it: the objectives it
// names are set by the test (the search itself is the strategic AI's own
// test's).
class ScriptedChargeSAI final : public SAI {
public:
    using SAI::SAI;
    bool findChargeObjectiveToDetonate(AIStrategicObject*& objective, Vec3& point) override
    {
        objective = toDetonate;
        point = Vec3(10, 0, 10);
        return toDetonate != nullptr;
    }
    bool findChargeObjectiveNear(AIStrategicObject*& objective, const Vec3& position) override
    {
        asked = position;
        objective = near;
        return near != nullptr;
    }
    AIStrategicObject* toDetonate = nullptr;
    AIStrategicObject* near = nullptr;
    Vec3 asked;
};

// The AI's main object with that strategic AI for side 1.
class ChargeMain final : public AIMain {
public:
    SAI* getSAI(int side) const override { return side == 1 ? sai : nullptr; }
    SAI* sai = nullptr;
};

class Charges : public ::testing::Test, public test::SpecialWorld {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ready());
        ASSERT_EQ(AIMain::instance(), &main);
        ASSERT_TRUE(objects.createArea("cp", Vec2(80, 15), Vec2(100, 25), 0, 1.0f, ""));
        ASSERT_TRUE(objects.createArea("other", Vec2(150, 15), Vec2(160, 25), 0, 1.0f, ""));
        main.sai = &sai;
        soldier = &soldierAt(Vec3(100.0f, 0.0f, 25.0f));
        charge.weaponType = 5;
        charge.activateInput = game::PIWeaponSelect5;
        charge.fireInput = game::PIFire;
        charge.fireComponentInput = game::PIAltFire;
        charge.clips = {2};
        armament.weapons[kChargeSlot] = &charge;
        refreshWeapons();
        me().items[5] = true;
    }
    void refreshWeapons() { at(soldier->handle)->getArmament()->requestWeaponRefresh(); }
    // A charge laid from the point on the objective, with the code.
    void laid(const Vec3& from, int objective, int code = 0)
    {
        bot->startTimedAction(code, from.x, from.y, from.z, static_cast<float>(objective));
    }
    std::unique_ptr<Behaviour> c4() { return build(*makeC4Builder(), "BBPC4", kCharge); }
    BBPC4& pattern(Behaviour& b) { return *static_cast<BBPC4*>(b.getPattern()); }
    AIStrategicObject* cp() { return objects.getArea(0); }
    AIStrategicObject* other() { return objects.getArea(1); }

    ChargeMain main;
    test::FakeSAIWorld saiWorld;
    ScriptedChargeSAI sai{saiWorld, 1};
    PlacedObject* soldier = nullptr;
    test::ScriptedWeapon charge;
};

TEST_F(Charges, ABotLaysItsChargeOnTheObjectiveAroundItWhileTheChargeHasAmmunition)
{
    auto b = c4();
    // Nothing named around the bot.
    EXPECT_EQ(b->evaluateUrgency(*bot, true, 1.0f), 0.0f);
    EXPECT_FALSE(b->getPattern()->isActiveFor(*bot));

    sai.near = other();
    EXPECT_EQ(b->evaluateUrgency(*bot, true, 1.0f), 100.0f);
    EXPECT_EQ(sai.asked.x, 100.0f);
    EXPECT_TRUE(b->getPattern()->isActiveFor(*bot));
    EXPECT_FALSE(pattern(*b).getDetonate(*bot));
    EXPECT_EQ(pattern(*b).getObjective(*bot), 1);
    EXPECT_EQ(pattern(*b).getWeaponIndex(*bot), kChargeSlot);

    // The cheap pass answers 0 and leaves the pattern as it is.
    EXPECT_EQ(b->evaluateUrgency(*bot, false, 1.0f), 0.0f);
    EXPECT_TRUE(b->getPattern()->isActiveFor(*bot));

    // An empty charge never starts the laying plan.
    charge.clips = {0};
    refreshWeapons();
    EXPECT_EQ(b->evaluateUrgency(*bot, true, 1.0f), 0.0f);
    EXPECT_FALSE(b->getPattern()->isActiveFor(*bot));

    // Without the item, or with the item but no charge weapon: 0.
    charge.clips = {2};
    refreshWeapons();
    me().items[5] = false;
    EXPECT_EQ(b->evaluateUrgency(*bot, true, 1.0f), 0.0f);
    me().items[5] = true;
    armament.weapons[kChargeSlot] = nullptr;
    refreshWeapons();
    EXPECT_EQ(b->evaluateUrgency(*bot, true, 1.0f), 0.0f);

    // Soldiers only, and no auto-controlled unit.
    EXPECT_TRUE(b->isAllowedFor(nullptr, *bot));
    bot->setAutoController(true);
    EXPECT_FALSE(b->isAllowedFor(nullptr, *bot));
}

// A charge is laid on "cp" from (100, 0, 25); who stands where decides.
struct DetonateCase {
    const char* name;
    int code;              // the timed action's code
    int laidOn;            // the objective the timed action holds
    bool namedIsCp;        // the strategic AI names "cp" (else "other") to blow up
    float friendDistance;  // a player of the side this far from the laying point (< 0: none)
    bool friendFlies;      // that player flies a plane
    bool friendHovers;     // ... or a helicopter
    float urgency;
};

class ChargeDetonation : public Charges, public ::testing::WithParamInterface<DetonateCase> {};

TEST_P(ChargeDetonation, OnlyTheNamedObjectiveAndNoFriendWithin15Metres)
{
    const DetonateCase& c = GetParam();
    auto b = c4();
    sai.near = cp();
    sai.toDetonate = c.namedIsCp ? cp() : other();
    laid(Vec3(100.0f, 0.0f, 25.0f), c.laidOn, c.code);
    if (c.friendDistance >= 0.0f) {
        SquadPlayerView& friendView =
            squads.world.addPlayer(11, 1, false, Vec3(100.0f + c.friendDistance, 0.0f, 25.0f));
        if (c.friendFlies)
            friendView.kindFlags = SquadWorld::kAir;
        if (c.friendHovers)
            friendView.kindFlags = SquadWorld::kAir | SquadWorld::kHover;
    }
    EXPECT_EQ(b->evaluateUrgency(*bot, true, 1.0f), c.urgency);
    EXPECT_EQ(b->getPattern()->isActiveFor(*bot), c.urgency > 0.0f);
    if (c.urgency > 0.0f) {
        EXPECT_TRUE(pattern(*b).getDetonate(*bot));
        EXPECT_EQ(pattern(*b).getObjective(*bot), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ChargeDetonation,
    ::testing::Values(DetonateCase{"NamedAndClear", 0, 0, true, -1.0f, false, false, 100.0f},
                      DetonateCase{"FriendBeyond15", 0, 0, true, 15.5f, false, false, 100.0f},
                      DetonateCase{"FriendWithin15", 0, 0, true, 14.0f, false, false, 0.0f},
                      DetonateCase{"PlaneWithin15", 0, 0, true, 5.0f, true, false, 100.0f},
                      DetonateCase{"HelicopterWithin15", 0, 0, true, 5.0f, false, true, 0.0f},
                      DetonateCase{"AnotherObjectiveNamed", 0, 0, false, -1.0f, false, false, 0.0f},
                      DetonateCase{"ObjectiveGone", 0, 7, true, -1.0f, false, false, 0.0f},
                      // Another timed action: never lays nor blows up.
                      DetonateCase{"CodeNotZero", 1, 0, true, -1.0f, false, false, 0.0f}),
    [](const ::testing::TestParamInfo<DetonateCase>& info) { return std::string(info.param.name); });

TEST_F(Charges, TwoBotsKeepTheirOwnObjectivesAndDetonateFlags)
{
    auto b = c4();
    test::TestPlayer secondPlayer;
    secondPlayer.index = 4;
    test::SpecialBot second(&secondPlayer, 1, nullptr, 1.0f, 1, nullptr, std::make_unique<UrgencyState>(), &table, 1,
                            nullptr, nullptr, false);
    b->growFor(second);
    pattern(*b).setTarget(*bot, true, 0, kChargeSlot);
    pattern(*b).setTarget(second, false, 1, 2);
    EXPECT_TRUE(pattern(*b).getDetonate(*bot));
    EXPECT_EQ(pattern(*b).getObjective(*bot), 0);
    EXPECT_EQ(pattern(*b).getWeaponIndex(*bot), kChargeSlot);
    EXPECT_FALSE(pattern(*b).getDetonate(second));
    EXPECT_EQ(pattern(*b).getObjective(second), 1);
    EXPECT_EQ(pattern(*b).getWeaponIndex(second), 2);
    b->getPattern()->deactivateFor(second);
    EXPECT_TRUE(b->getPattern()->isActiveFor(*bot));
}

TEST_F(Charges, ThePlansSelectSwitchFireAndRecordTheCharge)
{
    auto b = c4();
    const auto trigger = [](const char* input, const std::string& indent = "\t\t") {
        return indent + "Trigger(" + input + ")\n" + indent + "[\n" + indent + "\tStartCondition:  true\n" + indent +
               "\tStopCondition:   false\n" + indent + "]\n";
    };
    // %S: the mode switch's condition, %B: the switch back to the weapon at
    // index 2.
    const std::string shape = "InfoWrapper(Fire)\n{\n\tSerial combiner\n\t{\n\t\t/*Active serial statement*/\n"
                              "\t\tResetControls(Move  Look  Trigger)\n" +
                              trigger("PIWeaponSelect5") + "\t\tif(%S)\n\t\t{\n" + trigger("PIAltFire", "\t\t\t") +
                              "\t\t}\n\t\tIdle\n" + trigger("PIFire") + "\t\tPlaceC4\n%B\t}\n}\n";
    const auto expected = [&shape](const std::string& condition, const std::string& back) {
        std::string t = shape;
        t.replace(t.find("%S"), 2, condition);
        t.replace(t.find("%B"), 2, back);
        return t;
    };

    // Laying: switch out of detonator mode, fire, record the charge, back
    // to the rifle.
    sai.near = cp();
    ASSERT_EQ(b->evaluateUrgency(*bot, true, 1.0f), 100.0f);
    BAPStatement* p = plan(*b);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(text(p), expected("Detonator active", trigger("PIWeaponSelect3")));
    BAPAPlaceC4* place = find<BAPAPlaceC4>(p);
    ASSERT_NE(place, nullptr);
    EXPECT_EQ(step(*place), std::make_pair(true, true));
    BotTimedAction action;
    bot->getTimedAction(action);
    ASSERT_TRUE(action.active);
    EXPECT_EQ(action.code, 0);
    EXPECT_EQ(action.values[0], 100.0f);
    EXPECT_EQ(action.values[2], 25.0f);
    EXPECT_EQ(action.values[3], 0.0f);

    // A charge laid and its objective not named: no plan.
    EXPECT_EQ(b->evaluateUrgency(*bot, true, 1.0f), 0.0f);
    EXPECT_EQ(plan(*b), nullptr);

    // Detonating, without a weapon at index 2: the plan ends after PlaceC4,
    // which clears the charge.
    armament.weapons[2] = nullptr;
    refreshWeapons();
    sai.toDetonate = cp();
    ASSERT_EQ(b->evaluateUrgency(*bot, true, 1.0f), 100.0f);
    p = plan(*b);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(text(p), expected("NOT(Detonator active)", ""));
    place = find<BAPAPlaceC4>(p);
    ASSERT_NE(place, nullptr);
    step(*place);
    EXPECT_FALSE(bot->isTimedActionActive());

    // Without the charge weapon at the stored index: no plan.
    armament.weapons[kChargeSlot] = nullptr;
    refreshWeapons();
    dropPlan();
    EXPECT_EQ(plan(*b), nullptr);
}

} // namespace
} // namespace ai
