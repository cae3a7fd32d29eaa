// The look controller (direction choice, interest, override and lock), the
// look modes' hold on the controller's statement, and the wrapper, look
// and one-step statements.

#include "AI/AIBotActionPlan/BAPALookAt.h"
#include "AI/AIBotActionPlan/BAPAMergeSoldierInputs.h"
#include "AI/AIBotActionPlan/BAPAResetControls.h"
#include "AI/AIBotActionPlan/BAPInfoWrapper.h"
#include "AI/AIBotActionPlan/BAPOneStepCommands.h"
#include "AI/AIBotActionPlan/BAPSerial.h"
#include "AI/AIBotActionPlan/BAPStatementType.h"
#include "AI/AIBotActionPlan/LookController.h"
#include "AI/AIBotActionPlan/LookMode.h"
#include "AI/Main/AIRandomGenerator.h"
#include "AI/Main/AISettings.h"
#include "AI/Main/BotMessaging.h"
#include "AI/Main/InformationTypes.h"
#include "AI/Main/LibraryRadioWorld.h"
#include "PlanFixtures.h"
#include "ScriptedComponents.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace ai {
namespace {

using namespace game;
using test::PlanFixture;
using test::ScriptedAIObject;
using test::ScriptedControlInfo;
using test::ScriptedMobile;
using test::ScriptedUnit;
using test::TraceStatement;

const std::uint32_t kLookSoldier = informationTypeBit(ITSoldier);

// Builds a traced statement with its tag and counts its calls.
class RecordingMode final : public LookMode {
public:
    BAPStatement* lookAtObject(LookController& controller, Bot&, int) override { return build(controller); }
    BAPStatement* lookAtPosition(LookController& controller, Bot&, const math::Vec3& position) override
    {
        lastPosition = position;
        return build(controller);
    }
    int calls = 0;
    math::Vec3 lastPosition;

private:
    BAPStatement* build(LookController& controller)
    {
        ++calls;
        if (keepOrDrop(controller))
            return controller.getStatement();
        return new TraceStatement('l', nullptr, getTag());
    }
};

class LookControlTest : public ::testing::Test, public PlanFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(initialised);
        ASSERT_NE(aiRandom(), nullptr);
        settings = AISettings::instance();
        ASSERT_NE(settings, nullptr);
        unit.equipment = 0;
        self.unit = &unit;
        self.controlInfo = &controls;
        handle = record(self, kLookSoldier, 1, {PITUnit, PITControlInfo});
        own(handle);
    }
    LookController& look() { return *bot->getLookController(); }

    AISettings* settings = nullptr;
    ScriptedAIObject self;
    ScriptedUnit unit;
    ScriptedControlInfo controls;
    int handle = -1;
};

TEST_F(LookControlTest, RandomDirectionsDrawTheEndCodesHalfAsOften)
{
    // No threats and no interest: every choice is a random code, score 0.1.
    int counts[8] = {};
    const int draws = 10000;
    for (int i = 0; i < draws; ++i) {
        const LookController::Candidate c = look().chooseDirection();
        ASSERT_GE(c.code, 0);
        ASSERT_LT(c.code, 8);
        EXPECT_FLOAT_EQ(c.score, 0.1f);
        ++counts[c.code];
    }
    double chiSquared = 0.0;
    for (int code = 0; code < 8; ++code) {
        const double expected = draws * ((code == 0 || code == 7) ? 1.0 / 14.0 : 1.0 / 7.0);
        chiSquared += (counts[code] - expected) * (counts[code] - expected) / expected;
    }
    // 7 degrees of freedom, p = 0.001.
    EXPECT_LT(chiSquared, 24.32) << counts[0] << " " << counts[3] << " " << counts[7];
}

TEST_F(LookControlTest, InterestGrowsAheadAndNeverBehindAVehicle)
{
    look().setMoveDirection(math::Vec2(0.0f, 1.0f));
    ASSERT_TRUE(look().updateInterest(false));
    EXPECT_FLOAT_EQ(look().getInterest()[0], 0.05f);
    EXPECT_FLOAT_EQ(look().getInterest()[4], 0.0125f);
    EXPECT_FLOAT_EQ(look().getInterest()[2], 0.0125f);
    ASSERT_TRUE(look().updateInterest(true));
    EXPECT_FLOAT_EQ(look().getInterest()[0], 0.3f);
    EXPECT_FLOAT_EQ(look().getInterest()[4], 0.025f);
    // A soldier standing still changes nothing.
    look().setMoveDirection(math::Vec2());
    EXPECT_FALSE(look().updateInterest(false));
    EXPECT_FLOAT_EQ(look().getInterest()[0], 0.3f);

    // A vehicle (parts, Mobile) facing +z: the three codes within 90 degrees
    // of straight behind hold no interest, so it turns ahead.
    ScriptedAIObject tank, seat;
    ScriptedMobile mobile;
    tank.mobile = &mobile;
    tank.parts.push_back(&seat);
    own(record(tank, 0u, 1, {PITMobile}));
    for (int code = 0; code < 8; ++code)
        look().setInterest(code, 1.0f);
    look().updateInterest(false);
    for (int code : {2, 5, 6})
        EXPECT_EQ(look().getInterest()[code], 0.0f) << code;
    EXPECT_FLOAT_EQ(look().getInterest()[1], 1.0125f);
    EXPECT_FLOAT_EQ(look().getInterest()[0], 1.05f);
    EXPECT_EQ(look().chooseDirection().code, 0);
}

TEST_F(LookControlTest, DirectionCodesCoverEveryPointOnceCardinalOnceDiagonal)
{
    struct Case {
        float x, z;
        int cardinal, diagonal;
    } cases[] = {
        {0.0f, 5.0f, 0, 4}, {5.0f, 0.1f, 1, 4}, {0.1f, -5.0f, 2, 5}, {-5.0f, -0.1f, 3, 6}, {-1.0f, 3.0f, 0, 7},
    };
    for (const Case& c : cases) {
        int cardinal = -1, diagonal = -1;
        ASSERT_TRUE(look().directionCodesTo(math::Vec3(c.x, 0.0f, c.z), cardinal, diagonal));
        EXPECT_EQ(cardinal, c.cardinal) << c.x << "," << c.z;
        EXPECT_EQ(diagonal, c.diagonal) << c.x << "," << c.z;
    }
    int a, b;
    EXPECT_FALSE(look().directionCodesTo(math::Vec3(0.0f, 7.0f, 0.0f), a, b));
}

TEST_F(LookControlTest, UpdateBuildsTheModesStatementAndAnOverrideKeepsItQuietForTwoSeconds)
{
    RecordingMode mode;
    // Without a mode for the vehicle kind nothing is built.
    look().update();
    EXPECT_EQ(look().getStatement(), nullptr);

    ASSERT_TRUE(settings->setSensingAgentPattern(0, &mode));
    RecordingMode second;
    EXPECT_FALSE(settings->setSensingAgentPattern(0, &second));
    look().update();
    ASSERT_NE(look().getStatement(), nullptr);
    EXPECT_EQ(look().getStatement()->getOwner(), &look());
    EXPECT_EQ(mode.calls, 1);

    // The controller's own statement runs through the bot's table.
    auto* own = static_cast<TraceStatement*>(look().getStatement());
    look().executeStatement();
    EXPECT_EQ(own->steps, 1);
    EXPECT_FALSE(look().isStatementFinished());

    // Locked, an override is ignored.
    look().setLocked(true);
    look().setOverride(true);
    EXPECT_FALSE(look().isOverridden());
    look().setLocked(false);

    const double start = world.timer.gameTime;
    look().setOverride(true);
    for (double later : {0.5, 1.5, 2.0}) {
        world.timer.gameTime = start + later;
        look().update();
        EXPECT_TRUE(look().isOverridden()) << later;
        EXPECT_EQ(look().getStatement(), nullptr) << later;
    }
    world.timer.gameTime = start + 2.1;
    look().update();
    EXPECT_FALSE(look().isOverridden());
    look().update();
    EXPECT_NE(look().getStatement(), nullptr);
    settings->reset();
}

// A bot that only scans needs no look mode: its update starts a sweep of
// its own and keeps it (the sweep never ends by itself); an override drops
// it, and the first update after the override's two seconds starts a new
// one.
TEST_F(LookControlTest, TheScanOnlyUpdateSweepsWithAStatementOfItsOwn)
{
    look().updateScanOnly();
    BAPStatement* sweep = look().getStatement();
    ASSERT_NE(sweep, nullptr);
    EXPECT_EQ(sweep->getType(), BAPSTScanForEnemies);
    EXPECT_EQ(sweep->getOwner(), &look());
    EXPECT_FALSE(look().isStatementFinished());
    for (double later : {0.5, 1.5, 5.0}) {
        world.timer.gameTime += later;
        look().executeStatement();
        look().updateScanOnly();
        EXPECT_EQ(look().getStatement(), sweep) << later;
    }
    const double start = world.timer.gameTime;
    look().setOverride(true);
    look().updateScanOnly();
    EXPECT_EQ(look().getStatement(), nullptr);
    world.timer.gameTime = start + 2.1;
    look().updateScanOnly();
    look().updateScanOnly();
    ASSERT_NE(look().getStatement(), nullptr);
    EXPECT_EQ(look().getStatement()->getType(), BAPSTScanForEnemies);
}

TEST_F(LookControlTest, AFocusAboveEveryScoreIsLookedAtOnlyWhileTheBotStandsStill)
{
    RecordingMode mode;
    ASSERT_TRUE(settings->setSensingAgentPattern(0, &mode));
    const math::Vec3 point(4.0f, 1.0f, -7.0f);
    look().setFocus(5.0f, point, true);
    look().update();
    ASSERT_NE(look().getStatement(), nullptr);
    EXPECT_FALSE(look().isDirectionStatement());
    EXPECT_EQ(mode.lastPosition.x, point.x);
    EXPECT_EQ(mode.lastPosition.z, point.z);
    // The evaluation clears the focus; the hold time keeps the statement.
    EXPECT_EQ(look().getFocusWeight(), 0.0f);
    EXPECT_GT(look().getHoldTime(), 0.0f);
    const int calls = mode.calls;
    look().update();
    EXPECT_EQ(mode.calls, calls);

    // Moving, the same focus loses to a direction: the one ahead, since its
    // interest grows fastest (a refresh would skip the interest update).
    look().reset();
    look().setMoveDirection(math::Vec2(1.0f, 0.0f));
    look().setFocus(5.0f, point, false);
    look().update();
    EXPECT_TRUE(look().isDirectionStatement());
    EXPECT_EQ(look().getCurrentDirection(), 1);
    EXPECT_TRUE(look().isLookingAhead());
    // Looking in a direction: its vector with the forward axis' height.
    EXPECT_EQ(mode.lastPosition.x, 1.0f);
    EXPECT_EQ(mode.lastPosition.z, 0.0f);
    settings->reset();
}

TEST_F(LookControlTest, SoldierAndFreeLookModesBuildTheirCombiners)
{
    SoldierLookMode soldier;
    soldier.setTag(2);
    std::unique_ptr<BAPStatement> walk(soldier.lookAtPosition(look(), *bot, math::Vec3(0.0f, 0.0f, 5.0f)));
    ASSERT_NE(walk, nullptr);
    EXPECT_EQ(walk->getType(), BAPSTParallel);
    EXPECT_EQ(walk->getTag(), 2);
    std::ostringstream printed;
    walk->printDebugLine(printed);
    EXPECT_NE(printed.str().find("LookAt"), std::string::npos) << printed.str();
    EXPECT_NE(printed.str().find("MergeSoldierInputs"), std::string::npos) << printed.str();

    MouseFreeLookMode freeLook;
    freeLook.setTag(4);
    std::unique_ptr<BAPStatement> held(freeLook.lookAtObject(look(), *bot, handle));
    ASSERT_NE(held, nullptr);
    std::ostringstream heldText;
    held->printDebugLine(heldText);
    EXPECT_NE(heldText.str().find("TriggerContinously"), std::string::npos) << heldText.str();

    // The merger splits the throttle along the view: moving to the right of
    // a soldier facing +z is all side input.
    markInput(player.input, PIThrottle);
    markInput(player.input, PIYaw);
    markInput(player.input, PISprint);
    player.input.values[PIThrottle] = 1.0f;
    look().setMoveDirection(math::Vec2(1.0f, 0.0f));
    bool ok = false, finished = false;
    BAPAMergeSoldierInputs merge(0);
    merge.execute(*bot, ok, finished);
    EXPECT_TRUE(ok && finished);
    EXPECT_FLOAT_EQ(player.input.values[PIYaw], 1.0f);
    EXPECT_FLOAT_EQ(player.input.values[PIThrottle], 0.0f);
    // Half-way between ahead and right: sqrt(0.7071) on both sticks.
    player.input.values[PIThrottle] = 1.0f;
    look().setMoveDirection(math::Vec2(0.70710677f, 0.70710677f));
    merge.execute(*bot, ok, finished);
    EXPECT_NEAR(player.input.values[PIThrottle], 0.8408964f, 1e-5f);
    EXPECT_NEAR(player.input.values[PIYaw], 0.8408964f, 1e-5f);
}

// Running (sprint held), the merger turns the look towards the movement
// with the look steering's horizontal input (index 0 here), one way for a
// move to the right and the other for one to the left, none straight
// ahead; it keeps running while the view is within 40 degrees of the way,
// walks while it turns further, and stops while it turns near its look
// target. The errors it leaves are the next step's previous errors, so a
// held error steers harder on its first step (the rate term) than after.
TEST_F(LookControlTest, ARunningSoldiersMergerTurnsItsLookTowardsTheMovement)
{
    controls.kP = -7.0f;
    controls.kD = -1.0f;
    const int horizontal = 0;
    markInput(player.input, PIThrottle);
    markInput(player.input, PISprint);
    markInput(player.input, horizontal);
    bool ok = false, finished = false;
    struct Step {
        float turn, throttle, sprint;
    };
    auto stepWith = [&](BAPAMergeSoldierInputs& merge, const math::Vec2& move) {
        player.input.values[PIThrottle] = 1.0f;
        player.input.values[PISprint] = 1.0f;
        player.input.values[horizontal] = 0.0f;
        look().setMoveDirection(move);
        merge.execute(*bot, ok, finished);
        EXPECT_TRUE(ok && finished);
        return Step{player.input.values[horizontal], player.input.values[PIThrottle], player.input.values[PISprint]};
    };
    // The look target far ahead: the soldier runs on.
    look().setLookTarget(math::Vec3(0.0f, 0.0f, 100.0f), -1);
    float rightTurn = 0.0f;
    {
        BAPAMergeSoldierInputs merge(0);
        const Step right = stepWith(merge, math::Vec2(1.0f, 0.0f));
        const Step left = stepWith(merge, math::Vec2(-1.0f, 0.0f));
        rightTurn = right.turn;
        EXPECT_NE(right.turn, 0.0f);
        EXPECT_LT(right.turn * left.turn, 0.0f) << right.turn << " " << left.turn;
        // A quarter turn away: walking on while turning, no sprint.
        EXPECT_FLOAT_EQ(right.throttle, 1.0f);
        EXPECT_FLOAT_EQ(right.sprint, 0.0f);
        const Step ahead = stepWith(merge, math::Vec2(0.0f, 1.0f));
        EXPECT_FLOAT_EQ(ahead.throttle, 1.0f);
        EXPECT_FLOAT_EQ(ahead.sprint, 1.0f);
        // The rate term of the step before (the left turn's error) is all
        // that is left facing the way.
        EXPECT_FLOAT_EQ(merge.getLookYaw(), 0.0f);
        EXPECT_FLOAT_EQ(stepWith(merge, math::Vec2(0.0f, 1.0f)).turn, 0.0f);
    }
    {
        // 0.1 rad to the right, held for two steps.
        BAPAMergeSoldierInputs merge(0);
        const math::Vec2 slightly(std::sin(0.1f), std::cos(0.1f));
        const Step first = stepWith(merge, slightly);
        EXPECT_NEAR(std::fabs(merge.getLookYaw()), 0.1f, 1e-4f);
        const Step second = stepWith(merge, slightly);
        EXPECT_NEAR(std::fabs(first.turn), 0.8f, 1e-3f);
        EXPECT_NEAR(std::fabs(second.turn), 0.7f, 1e-3f);
        EXPECT_GT(first.turn * second.turn, 0.0f);
        EXPECT_GT(first.turn * rightTurn, 0.0f);
    }
    // The look target 3 m ahead: the soldier stands while it turns more
    // than 5 degrees, and runs (not sprinting: within 4 m) once it faces
    // the way.
    look().setLookTarget(math::Vec3(0.0f, 0.0f, 3.0f), -1);
    BAPAMergeSoldierInputs merge(0);
    const Step turning = stepWith(merge, math::Vec2(1.0f, 0.0f));
    EXPECT_NE(turning.turn, 0.0f);
    EXPECT_FLOAT_EQ(turning.throttle, 0.0f);
    const Step facing = stepWith(merge, math::Vec2(0.0f, 1.0f));
    EXPECT_FLOAT_EQ(facing.throttle, 1.0f);
    EXPECT_FLOAT_EQ(facing.sprint, 0.0f);
}

// The running merger measures the view on the player's camera, which its
// look inputs turn, not on the weapon the body carries: a standing soldier
// turns its head before its body, so the weapon lags the look. Near its look
// target, a camera already facing the way runs on without turning while the
// weapon still points elsewhere; a camera facing elsewhere stops the soldier
// and turns it, whatever the weapon shows.
TEST_F(LookControlTest, ARunningSoldiersMergerTurnsTheCameraNotTheWeapon)
{
    controls.kP = -7.0f;
    controls.kD = -1.0f;
    const int horizontal = 0;
    markInput(player.input, PIThrottle);
    markInput(player.input, PISprint);
    markInput(player.input, horizontal);
    math::Mat4 north;
    math::Mat4 east;
    east.setRow(0, math::Vec3(0.0f, 0.0f, -1.0f));
    east.setRow(2, math::Vec3(1.0f, 0.0f, 0.0f));
    // The look target 3 m out, the way east.
    look().setLookTarget(math::Vec3(0.0f, 0.0f, 3.0f), -1);
    const struct {
        const char* what;
        math::Mat4 camera, weapon;
        float throttle;
        bool turns;
    } cases[] = {
        {"camera on the way, weapon a quarter turn off", east, north, 1.0f, false},
        {"camera a quarter turn off, weapon on the way", north, east, 0.0f, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        player.camera = c.camera;
        controls.view = c.weapon;
        player.input.values[PIThrottle] = 1.0f;
        player.input.values[PISprint] = 1.0f;
        player.input.values[horizontal] = 0.0f;
        look().setMoveDirection(math::Vec2(1.0f, 0.0f));
        BAPAMergeSoldierInputs merge(0);
        bool ok = false, finished = false;
        merge.execute(*bot, ok, finished);
        EXPECT_TRUE(ok && finished);
        EXPECT_FLOAT_EQ(player.input.values[PIThrottle], c.throttle);
        EXPECT_FLOAT_EQ(player.input.values[PISprint], 0.0f) << "within 4 m of the look target";
        if (c.turns)
            EXPECT_GT(std::fabs(player.input.values[horizontal]), 1.0f);
        else
            EXPECT_NEAR(player.input.values[horizontal], 0.0f, 1e-4f);
    }
    player.camera = math::Mat4();
    controls.view = math::Mat4();
}

TEST_F(LookControlTest, ModesKeepTheirOwnStatementAndReplaceAnothersWithTheList)
{
    TurretLookMode turret;
    turret.setTag(3);
    ASSERT_TRUE(settings->setSensingAgentPattern(0, &turret));
    look().reset();
    EXPECT_EQ(turret.getTag(), 0);
    look().update();
    BAPStatement* built = look().getStatement();
    ASSERT_NE(built, nullptr);
    EXPECT_EQ(built->getType(), BAPSTLookAt);
    EXPECT_EQ(built->getTag(), 0);
    EXPECT_FLOAT_EQ(static_cast<BAPALookAtBase*>(built)->getTolerance(), LookMode::kTurretTolerance);

    int kept = TraceStatement::alive;
    look().getLookStatements().add(new TraceStatement('x', nullptr));
    EXPECT_EQ(turret.lookAtPosition(look(), *bot, math::Vec3(1.0f, 2.0f, 3.0f)), built);
    EXPECT_EQ(look().getLookStatements().size(), 1u);

    // Another tag: the statement and the list go, a new one is made for
    // the mode.
    turret.setTag(9);
    std::unique_ptr<BAPStatement> fresh(turret.lookAtPosition(look(), *bot, math::Vec3(1.0f, 2.0f, 3.0f)));
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->getTag(), 9);
    EXPECT_EQ(fresh->getOwner(), &turret);
    EXPECT_EQ(look().getStatement(), nullptr);
    EXPECT_TRUE(look().getLookStatements().empty());
    EXPECT_EQ(TraceStatement::alive, kept);

    // The null mode releases the look inputs; a turret needs ControlInfo.
    NullLookMode null;
    null.setTag(1);
    std::unique_ptr<BAPStatement> reset(null.lookAtObject(look(), *bot, handle));
    ASSERT_NE(reset, nullptr);
    auto* resetControls = dynamic_cast<BAPAResetControls*>(reset.get());
    ASSERT_NE(resetControls, nullptr);
    EXPECT_TRUE(resetControls->getResetLook());
    EXPECT_FALSE(resetControls->getResetMove());
    ScriptedAIObject bare;
    own(record(bare, kLookSoldier));
    EXPECT_EQ(turret.lookAtObject(look(), *bot, handle), nullptr);
    settings->reset();
}

TEST_F(LookControlTest, LookAtAnObjectThatDoesNotResolveIsInvalid)
{
    BAPALookAt at(12345, 0.0f, nullptr, 0, 0, nullptr, 0.0f);
    math::Vec3 target;
    bool valid = true;
    at.getTarget(*bot, target, valid);
    EXPECT_FALSE(valid);
    EXPECT_EQ(target.x, 1.0f);
    EXPECT_EQ(target.y, 0.0f);
    bool ok = true, finished = false;
    at.execute(*bot, ok, finished);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(finished);

    ScriptedAIObject enemy;
    enemy.place(0.0f, 0.0f, 10.0f);
    BAPALookAt atEnemy(record(enemy, 0u), 0.0f, nullptr, 0, 0, nullptr, 0.0f);
    atEnemy.getTarget(*bot, target, valid);
    EXPECT_TRUE(valid);
    EXPECT_FLOAT_EQ(target.z, 1.0f);
}

TEST_F(LookControlTest, WrappersRunTheirStatementAndUndoTheirMarksEvenUnrun)
{
    std::string trace;
    const int before = TraceStatement::alive;
    {
        auto* inner = new TraceStatement('w', &trace);
        inner->script = {{true, true}};
        inner->setMask(std::uint64_t{1} << PIFire);
        BAPInfoWrapper::BAPInfoWrapperForTarget wrapper(*bot, 42, false, false, 0.0f, 0.0f, inner, 0);
        EXPECT_TRUE(bot->isEngaged());
        EXPECT_EQ(bot->getTarget(), 42);
        EXPECT_EQ(wrapper.getInputMask(), std::uint64_t{1} << PIFire);
        EXPECT_EQ(step(wrapper), std::make_pair(true, true));
        EXPECT_EQ(trace, "w");
        bot->setFiringFlag(true);
        bot->setArcFireFlag(true);
        bot->setTaskObject(7);
    }
    EXPECT_FALSE(bot->isEngaged());
    EXPECT_EQ(bot->getTarget(), -1);
    EXPECT_FALSE(bot->getFiringFlag());
    EXPECT_FALSE(bot->getArcFireFlag());
    EXPECT_EQ(bot->getTaskObject(), -1);
    EXPECT_EQ(TraceStatement::alive, before);

    {
        BAPInfoWrapperDefuseMines mines(*bot, 77, new TraceStatement('m', &trace), 0);
        EXPECT_TRUE(bot->isBusy());
        EXPECT_EQ(bot->getInteractionValue(), 77);
    }
    EXPECT_FALSE(bot->isBusy());
    EXPECT_EQ(bot->getInteractionValue(), -1);

    ScriptedAIObject car;
    const int carHandle = record(car, 0u);
    {
        BAPInfoWrapper::BAPInfoWrapperForObject change(carHandle, nullptr, 0, 5);
        EXPECT_TRUE(at(carHandle)->isClaimedBy(5));
        EXPECT_EQ(change.getKind(), IWKChange);
        // Without a statement the wrapper fails.
        EXPECT_EQ(step(change), std::make_pair(false, true));
    }
    EXPECT_FALSE(at(carHandle)->isClaimed());
    EXPECT_EQ(TraceStatement::alive, before);

    BAPInfoWrapper::BAPInfoWrapperMoveTo move(math::Vec3(), new TraceStatement('t', nullptr), 0);
    std::ostringstream printed;
    move.printDebugLine(printed);
    EXPECT_EQ(printed.str(), "InfoWrapper(MoveTo)\n{\n\tIdle\n}\n");
}

TEST_F(LookControlTest, OneStepCommandsSetTheirValueAndFinish)
{
    LibraryRadioWorld radio;
    bot->setMessaging(std::make_unique<BotMessaging>(*bot, radio));
    ASSERT_NE(bot->getMessaging(), nullptr);
    // A looping plan over a once-only message sends it once.
    auto* once = new BAPASendRadioMessage(1, 2, 3, 0.0f, 0, -1, true);
    auto* always = new BAPASendRadioMessage(2, 0, 0, 0.0f, 0, -1, false);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(step(*once), std::make_pair(true, true));
        EXPECT_EQ(step(*always), std::make_pair(true, true));
    }
    EXPECT_EQ(bot->getMessaging()->getOutgoingCount(), 4u);
    EXPECT_TRUE(once->wasSent());
    delete once;
    delete always;

    BAPASetSensingAgentFocus focus(0.7f, math::Vec3(1.0f, 2.0f, 3.0f), 0, true);
    EXPECT_EQ(step(focus), std::make_pair(true, true));
    EXPECT_EQ(look().getFocusHandle(), handle);
    EXPECT_FLOAT_EQ(look().getFocusWeight(), 0.7f);
    EXPECT_TRUE(look().getRefresh());

    BAPAOverrideSensingAgent override;
    EXPECT_EQ(step(override), std::make_pair(true, true));
    EXPECT_TRUE(look().isOverridden());

    BAPAICTurnLock lock(true);
    BAPAICChangeVehicle change(55);
    EXPECT_EQ(step(lock), std::make_pair(true, true));
    EXPECT_EQ(step(change), std::make_pair(true, true));
    EXPECT_TRUE(bot->getTurnLock());
    EXPECT_EQ(bot->getChangeVehicle(), 55);
    // The game reads the object to change into through its player courier:
    // the reported target, which the bot clears at every update.
    EXPECT_EQ(bot->getReportedTarget(), 55);
}

TEST_F(LookControlTest, FlareFiresAtOnceOnGroundlessObjectsAndAfterASecondInTheAir)
{
    markInput(player.input, PIFlareFire);
    for (bool air : {false, true}) {
        ScriptedAIObject vehicle;
        ScriptedUnit vehicleUnit;
        vehicle.unit = &vehicleUnit;
        own(record(vehicle, air ? informationTypeBit(ITAir) : 0u, 1, {PITUnit}));
        player.input.values[PIFlareFire] = 0.0f;
        BAPAUseFlareOnMissileLock flare(*bot, std::uint64_t{1} << PIFlareFire, 0);
        EXPECT_EQ(step(flare), std::make_pair(true, true));
        EXPECT_FALSE(flare.isArmed());
        vehicleUnit.lockCount = 1;
        const double start = world.timer.gameTime;
        step(flare);
        if (air) {
            EXPECT_TRUE(flare.isArmed());
            EXPECT_EQ(player.input.values[PIFlareFire], 0.0f);
            world.timer.gameTime = start + 0.9;
            step(flare);
            EXPECT_EQ(player.input.values[PIFlareFire], 0.0f);
            world.timer.gameTime = start + 1.0;
            step(flare);
        }
        EXPECT_EQ(player.input.values[PIFlareFire], 1.0f) << air;
        EXPECT_EQ(vehicleUnit.lockCount, 0);
        EXPECT_FALSE(flare.isArmed());
    }
}

} // namespace
} // namespace ai
