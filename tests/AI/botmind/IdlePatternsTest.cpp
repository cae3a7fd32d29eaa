// The idle behaviour and its three patterns: the urgencies (auto
// controllers, soldiers, a damaged vehicle waiting for repair, the radio
// message once it is mended, a bot kept out of the idle logic), the reset,
// and the plans as the plan dump prints them: a soldier standing by, a
// ground vehicle's flare watch and an auto controller's fire loop, an
// aircraft standing and flying on.

#include "AI/AIBotActionPlan/BAPAMoveTo.h"
#include "AI/AIBotBehaviourPattern/BBIdle.h"
#include "AI/AIBotBehaviourPattern/IdlePatterns.h"
#include "AI/Main/AutoControllerTemplateManager.h"
#include "AI/Main/BotMessaging.h"
#include "PatternFixtures.h"
#include "SensingFixtures.h"

#include <gtest/gtest.h>

namespace ai {
namespace {

using test::PatternFixture;
using test::PlacedObject;

constexpr int kIdle = 0;

class IdlePatterns : public ::testing::Test, public PatternFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(initialised);
        radio.gameTime = world.timer.gameTime;
        bot->setMessaging(std::make_unique<BotMessaging>(*bot, radio));
    }
    std::unique_ptr<Behaviour> idle(const char* pattern) { return build(*makeIdleBuilder(), pattern, kIdle); }
    BBIdle& as(Behaviour& b) { return static_cast<BBIdle&>(b); }
    void advance(double seconds)
    {
        world.timer.gameTime += seconds;
        radio.gameTime = world.timer.gameTime;
    }

    test::ScriptedRadioWorld radio;
};

TEST_F(IdlePatterns, UrgencyNeverFallsToZero)
{
    placeOwn(bit(ITSoldier), math::Vec3());
    auto b = idle("BBPIdleInfantery");
    // After the reset: 1.0, no replan, the pattern inactive until evaluated.
    EXPECT_EQ(b->getUrgency(*bot), 1.0f);
    EXPECT_FALSE(b->needsReplan(*bot));
    EXPECT_TRUE(b->isAllowedFor(nullptr, *bot));
    // A soldier idles at the scale, either pass; the pattern is active.
    EXPECT_EQ(b->evaluateUrgency(*bot, true, 0.2f), 0.2f);
    EXPECT_EQ(b->evaluateUrgency(*bot, false, 3.0f), 3.0f);
    EXPECT_TRUE(b->getPattern()->isActiveFor(*bot));
    // An auto-controlled unit at 0.5 whatever the scale.
    bot->setAutoController(true);
    for (float scale : {0.01f, 1.0f, 40.0f})
        EXPECT_EQ(b->evaluateUrgency(*bot, true, scale), 0.5f) << scale;
    bot->setAutoController(false);
    // Without an object: the scale.
    own(-1);
    EXPECT_EQ(b->evaluateUrgency(*bot, true, 0.7f), 0.7f);
}

// A damaged vehicle standing still whose bot asked for repair waits at
// 60 times the scale and drops the request after more than 3 s; mended by
// more than 0.25 since the wait began it says so once (radio kind 8).
TEST_F(IdlePatterns, DamagedVehicleWaitsForRepairThenReportsOnce)
{
    PlacedObject& jeep = placeOwn(bit(ITGround), math::Vec3());
    jeep.physical.hitPoints = 50.0f;
    auto b = idle("BBPIdle2d");
    BBIdle& behaviour = as(*b);
    bot->setRepairRequested(true);
    const double start = world.timer.gameTime;
    EXPECT_EQ(b->evaluateUrgency(*bot, true, 2.0f), 120.0f);
    EXPECT_TRUE(bot->isWaitingForService());
    EXPECT_EQ(behaviour.getWaitStart(*bot), start);
    EXPECT_EQ(behaviour.getHealthAtWait(*bot), 0.5f);
    advance(3.0);
    EXPECT_EQ(b->evaluateUrgency(*bot, true, 1.0f), 60.0f);
    EXPECT_TRUE(bot->isRepairRequested());
    advance(0.5);
    EXPECT_EQ(b->evaluateUrgency(*bot, true, 1.0f), 60.0f);
    EXPECT_FALSE(bot->isRepairRequested());
    // No request left: no more waiting; the wait's health is gone too.
    advance(0.5);
    EXPECT_EQ(b->evaluateUrgency(*bot, true, 1.0f), 1.0f);
    EXPECT_FALSE(bot->isWaitingForService());
    EXPECT_EQ(behaviour.getWaitStart(*bot), 0.0);

    // Waiting again (for supply) at 0.5, then mended to 0.95: no longer
    // damaged, so no longer waiting, and up by 0.45: one kind-8 message.
    bot->setSupplyRequested(true);
    EXPECT_EQ(b->evaluateUrgency(*bot, true, 1.0f), 60.0f);
    BotMessaging& messaging = *bot->getMessaging();
    const std::size_t before = messaging.getOutgoingCount();
    jeep.physical.hitPoints = 95.0f;
    EXPECT_EQ(b->evaluateUrgency(*bot, true, 1.0f), 1.0f);
    EXPECT_EQ(messaging.getOutgoingCount(), before + 1);
    EXPECT_EQ(behaviour.getHealthAtWait(*bot), 0.0f);
    advance(10.0);
    EXPECT_EQ(b->evaluateUrgency(*bot, true, 1.0f), 1.0f);
    EXPECT_EQ(messaging.getOutgoingCount(), before + 1);

    // Mended by only 0.2 when the request lapses: no message.
    jeep.physical.hitPoints = 50.0f;
    bot->setRepairRequested(true);
    EXPECT_EQ(b->evaluateUrgency(*bot, true, 1.0f), 60.0f);
    jeep.physical.hitPoints = 70.0f;
    advance(3.5);
    EXPECT_EQ(b->evaluateUrgency(*bot, true, 1.0f), 60.0f);
    EXPECT_FALSE(bot->isRepairRequested());
    EXPECT_EQ(b->evaluateUrgency(*bot, true, 1.0f), 1.0f);
    EXPECT_EQ(messaging.getOutgoingCount(), before + 1);

    // A bot kept out of the idle logic, or an aircraft in the air, does
    // not wait.
    bot->setRepairRequested(true);
    bot->setKeptOutOfIdle(true);
    EXPECT_EQ(b->evaluateUrgency(*bot, true, 1.0f), 1.0f);
    bot->setKeptOutOfIdle(false);
    PlacedObject& plane = placeOwn(bit(ITAir), math::Vec3(), math::Vec3(40.0f, 0.0f, 0.0f));
    plane.physical.hitPoints = 50.0f;
    bot->setRepairRequested(true);
    EXPECT_EQ(b->evaluateUrgency(*bot, true, 1.0f), 1.0f);
    plane.mobile.velocity = math::Vec3();
    bot->setRepairRequested(true);
    EXPECT_EQ(b->evaluateUrgency(*bot, true, 1.0f), 60.0f);

    // The reset forgets the wait: urgency 1.0, no replan flag.
    b->resetFor(*bot);
    EXPECT_EQ(b->getUrgency(*bot), 1.0f);
    EXPECT_FALSE(b->needsReplan(*bot));
    EXPECT_EQ(behaviour.getWaitStart(*bot), 0.0);
    EXPECT_EQ(behaviour.getHealthAtWait(*bot), 0.0f);
}

// A driver standing by, asked for a ride by a human player 45 m away,
// waits: 30 while the player looks away, 70 while he faces the vehicle, for
// 10 s; a request from farther than 50 m is not heard. Within 40 m the idle
// plan tells him on the radio that the vehicle waits.
TEST_F(IdlePatterns, DriverWaitsForAHumanWhoAsksForARide)
{
    PlacedObject& jeep = placeOwn(bit(ITGround), math::Vec3(0.0f, 0.0f, 0.0f));
    auto b = idle("BBPIdle2d");
    BBPIdle& pattern = static_cast<BBPIdle&>(*b->getPattern());
    // The human on foot, facing +z (the identity transform).
    PlacedObject& rider = place(bit(ITSoldier), math::Vec3(0.0f, 0.0f, 45.0f));
    test::TestPlayer human;
    human.isAIPlayer = false;
    human.index = 5;
    human.vehicle = &rider.object;
    players.entries[5] = &human;
    bot->getMessaging()->receive(2, 1, 5, false);

    // Looking away from the jeep (it lies behind him).
    EXPECT_EQ(b->evaluateUrgency(*bot, true, 1.0f), 30.0f);
    EXPECT_EQ(pattern.getComrade(*bot), 5);
    EXPECT_TRUE(as(*b).isWaitRestarted(*bot));
    // Facing it.
    rider.object.place(0.0f, 0.0f, -45.0f);
    EXPECT_EQ(b->evaluateUrgency(*bot, true, 1.0f), 70.0f);
    // At 45 m no word on the radio yet; the plan stands by.
    EXPECT_EQ(text(plan(*b)).find("SendRadioMessage"), std::string::npos);
    // At 30 m the new plan acknowledges him, once.
    rider.object.place(0.0f, 0.0f, -30.0f);
    b->evaluateUrgency(*bot, true, 1.0f);
    dropPlan();
    const std::string said = text(plan(*b));
    EXPECT_NE(said.find("SendRadioMessage"), std::string::npos) << said;
    dropPlan();
    EXPECT_EQ(text(plan(*b)).find("SendRadioMessage"), std::string::npos);
    // More than 10 s after the wait began: no more waiting.
    advance(10.5);
    EXPECT_EQ(b->evaluateUrgency(*bot, true, 1.0f), 1.0f);
    EXPECT_EQ(pattern.getComrade(*bot), -1);
    // Beyond 50 m nobody is waited for.
    b->resetFor(*bot);
    rider.object.place(0.0f, 0.0f, -55.0f);
    bot->getMessaging()->receive(2, 1, 5, false);
    EXPECT_EQ(b->evaluateUrgency(*bot, true, 1.0f), 1.0f);
    (void)jeep;
    players.entries[5] = nullptr;
}

// A passenger's call-out (radio kind 11) from inside the bot's vehicle is
// answered once per new call: kind 6 while the vehicle does not wait for
// service, kind 7 while it does. A call from outside the vehicle is not.
TEST_F(IdlePatterns, CallOutsFromInsideTheVehicleAreAnswered)
{
    PlacedObject& jeep = placeOwn(bit(ITGround), math::Vec3(0.0f, 0.0f, 0.0f));
    auto b = idle("BBPIdle2d");
    PlacedObject& passenger = place(bit(ITSoldier), math::Vec3(0.0f, 1.0f, 0.0f));
    PlacedObject& outsider = place(bit(ITSoldier), math::Vec3(0.0f, 0.0f, 20.0f));
    passenger.object.carrier = &jeep.object;
    test::TestPlayer inside, outside;
    inside.index = 5;
    inside.vehicle = &passenger.object;
    outside.index = 6;
    outside.vehicle = &outsider.object;
    players.entries[5] = &inside;
    players.entries[6] = &outside;
    BotMessaging& messaging = *bot->getMessaging();

    std::size_t sent = messaging.getOutgoingCount();
    messaging.receive(11, 1, 6, false);
    b->evaluateUrgency(*bot, true, 1.0f);
    EXPECT_EQ(messaging.getOutgoingCount(), sent);
    messaging.receive(11, 1, 5, false);
    b->evaluateUrgency(*bot, true, 1.0f);
    EXPECT_EQ(messaging.getOutgoingCount(), sent + 1);
    // Taken: no second answer to the same call.
    b->evaluateUrgency(*bot, true, 1.0f);
    EXPECT_EQ(messaging.getOutgoingCount(), sent + 1);
    // Waiting for repair: kind 7.
    jeep.physical.hitPoints = 50.0f;
    bot->setRepairRequested(true);
    messaging.receive(11, 1, 5, false);
    EXPECT_EQ(b->evaluateUrgency(*bot, true, 1.0f), 60.0f);
    EXPECT_EQ(messaging.getOutgoingCount(), sent + 2);
    players.entries[5] = players.entries[6] = nullptr;
}

TEST_F(IdlePatterns, PlansOfTheThreePatterns)
{
    // A soldier outside any strategic area stands still.
    placeOwn(bit(ITSoldier), math::Vec3(10.0f, 0.0f, 10.0f));
    auto soldier = idle("BBPIdleInfantery");
    soldier->evaluateUrgency(*bot, true, 1.0f);
    BAPStatement* p = plan(*soldier);
    EXPECT_EQ(text(p), "InfoWrapper(Idle)\n{\n\twhile(true)\n\t{\n\t\tParallell combiner(99)\n\t\t{\n"
                       "\t\t\tResetControls(Move  Look  Trigger)\n\t\t}\n\t}\n}\n");
    EXPECT_EQ(p->getOwner(), soldier.get());
    std::string name;
    bot->getDescription(name);
    EXPECT_EQ(name, "IdleInfantery");
    // Inactive: no plan, the running one gone.
    soldier->getPattern()->deactivateFor(*bot);
    EXPECT_EQ(plan(*soldier), nullptr);
    EXPECT_EQ(bot->getCurrentPlan(), nullptr);

    // A ground vehicle watches for missile locks.
    PlacedObject& jeep = placeOwn(bit(ITGround), math::Vec3(10.0f, 0.0f, 10.0f));
    auto ground = idle("BBPIdle2d");
    ground->evaluateUrgency(*bot, true, 1.0f);
    EXPECT_EQ(text(plan(*ground)),
              "InfoWrapper(Idle)\n{\n\tParallell combiner\n\t{\n\t\tUseFlareOnMissileLock\n\t\tSerial combiner\n"
              "\t\t{\n\t\t\t/*Active serial statement*/\n\t\t\twhile(true)\n\t\t\t{\n"
              "\t\t\t\tResetControls(Move  Look  Trigger)\n\t\t\t}\n\t\t}\n\t}\n}\n");
    // An auto-controlled unit with the simple fire plan only fires.
    AutoControllerTemplate simple;
    simple.m_simpleFirePlan = true;
    bot->setAutoControllerTemplate(&simple);
    dropPlan();
    EXPECT_EQ(text(plan(*ground)), "while(true)\n{\n\tTrigger(PIFire)\n\t[\n\t\tStartCondition:  true\n"
                                   "\t\tStopCondition:   false\n\t]\n}\n");
    bot->setAutoControllerTemplate(nullptr);
    (void)jeep;

    // An aircraft on the ground stands; in flight it flies on straight
    // ahead and to the right, 500 m each way, at its maximum speed.
    PlacedObject& plane = placeOwn(bit(ITAir), math::Vec3(0.0f, 50.0f, 0.0f));
    plane.mobile.topSpeed = 80.0f;
    auto air = idle("BBPIdle3d");
    air->evaluateUrgency(*bot, true, 1.0f);
    EXPECT_EQ(static_cast<BBPIdle3d&>(*air->getPattern()).getValue(*bot), 50.0f);
    dropPlan();
    const std::string standing = "InfoWrapper(Idle)\n{\n\tSerial combiner\n\t{\n\t\t/*Active serial statement*/\n"
                                 "\t\tResetControls(Look  Trigger)\n\t\tParallell combiner\n\t\t{\n"
                                 "\t\t\tResetControls(Move  Look  Trigger)\n\t\t\tUseFlareOnMissileLock\n%M\t\t}\n\t}\n}\n";
    std::string expected = standing;
    expected.replace(expected.find("%M"), 2, "");
    EXPECT_EQ(text(plan(*air)), expected);
    // The fixture's bot has not decided yet, so it is forced to choose and
    // gets a new plan each time: now in flight.
    plane.mobile.velocity = math::Vec3(0.0f, 0.0f, 30.0f);
    expected = standing;
    expected.replace(expected.find("%M"), 2, "\t\t\tMoveTo\n");
    BAPStatement* flying = plan(*air);
    EXPECT_EQ(text(flying), expected);
    const BAPAMoveTo* on = find<BAPAMoveTo>(flying);
    ASSERT_NE(on, nullptr);
    EXPECT_NEAR(on->getTarget().x, 500.0f, 1e-3f);
    EXPECT_NEAR(on->getTarget().z, 500.0f, 1e-3f);
    EXPECT_EQ(on->getTarget().y, 50.0f);
    EXPECT_EQ(on->getSpeed(), 80.0f);
    EXPECT_EQ(on->getAltitudeOffset(), 25.0f);
}

} // namespace
} // namespace ai
