// The target objects of the game logic and the search for a weapon's best
// target: kind and activity, distance and angle limits, the score between
// nearness and aim, and the team rule.

#include "GameLogicTestSupport.h"

#include "Game/GameLogic/GameLogicTargetingRules.h"
#include "AI/Interface/IAI.h"
#include "EventTestObjects.h"
#include "Game/Common/AISystem.h"
#include "Game/Objects/Game/ITargetObject.h"
#include "Game/GameLogic/ServerGameLogic.h"
#include "Game/Objects/Weapons/TargetComponents/TargetingRules.h"
#include "Scene/Object/IPlayerControlObject.h"
#include "Scene/Object/NeutralControlObject.h"
#include "Scene/Object/NeutralPlayer.h"
#include "Scene/Object/Object.h"
#include "Scene/Object/ObjectManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace game::test {
namespace {

// A world object that may carry a team through a player-control part.
class TeamObject final : public world::Object, public world::IPlayerControlObject {
public:
    explicit TeamObject(int team) : world::Object(nullptr), m_team(team) {}
    int addRef() override { return world::Object::addRef(); }
    int getRefCount() override { return world::Object::getRefCount(); }
    int release() override { return world::Object::release(); }
    // The player-control part answers only when a team was given, so -1 leaves a plain world
    // object without a side for the team rule.
    void* queryInterface(int id) override
    {
        if (id == world::kIdPlayerControlObject && m_team >= 0)
            return static_cast<world::IPlayerControlObject*>(this);
        return world::Object::queryInterface(id);
    }
    world::IPlayer* getOccupingPlayer() override { return nullptr; }
    bool isOccupied(bool) override { return false; }
    int getTeam() override { return m_team; }
    world::IObject* getWeapon(int) override { return nullptr; }
    int getIdNumber() override { return 0; }
    math::Vec3 getFollowViewOffset() override { return {}; }
    float getFollowViewScale() override { return 1.0f; }
    int getInsideViewLod() override { return 0; }
    int getInsideViewSubGeometry() override { return 0; }
    const std::vector<world::IObject*>& getPositionObjects() override { return m_positions; }

private:
    // Private, so an instance must be made with new and ends through release().
    ~TeamObject() override = default;
    int m_team; // -1: no player-control part
    std::vector<world::IObject*> m_positions;
};

// Holds the one reference from new TeamObject until its destructor, so the pointer from
// getTargetWorldObject() ends with the target unless someone takes another reference.
class StandInTarget final : public ITargetObject {
public:
    StandInTarget(int id, int kind, const math::Vec3& position, int team)
        : m_id(id), m_kind(kind), m_object(new TeamObject(team))
    {
        m_object->setAbsolutePosition(position);
    }
    ~StandInTarget() { m_object->release(); }
    int getTargetId() override { return m_id; }
    int getTargetKind() override { return m_kind; }
    bool isTargetActive() override { return active; }
    world::IObject* getTargetWorldObject() override { return m_object; }
    // Public, so a test can switch a target off while it stays registered.
    bool active = true;

private:
    int m_id;
    int m_kind;
    TeamObject* m_object;
};

class TargetSearchTest : public ::testing::Test {
protected:
    // Aimed along +z from the origin, 45 degrees either side, 100 m.
    GameLogic::TargetQuery query(float weight) const
    {
        GameLogic::TargetQuery q;
        q.origin = {0.0f, 0.0f, 0.0f};
        q.direction = {0.0f, 0.0f, 2.0f}; // not normalised on purpose
        q.kind = 1;
        q.maxDistance = 100.0f;
        q.maxAngle = 0.785f;
        q.weight = weight;
        return q;
    }

    GameLogicEnvironment g;
    ServerGameLogic& logic = g.createServerGameLogic();
};

TEST_F(TargetSearchTest, TheScoreWeighsDistanceAgainstAim)
{
    StandInTarget nearOffAxis(1, 1, {20.0f, 0.0f, 30.0f}, -1); // 36 m, 0.59 rad
    StandInTarget farOnAxis(2, 1, {0.0f, 0.0f, 80.0f}, -1);    // 80 m, 0 rad
    // At 5 m this is the nearest of all but half a turn off the aim, so it would win at weight 0
    // without the angle limit.
    StandInTarget behind(3, 1, {0.0f, 0.0f, -5.0f}, -1);
    StandInTarget tooFar(4, 1, {0.0f, 0.0f, 100.5f}, -1);
    // On the aim and closer than both candidates, like the inactive one below: either would win
    // each case if kind or activity were ignored.
    StandInTarget otherKind(5, 2, {0.0f, 0.0f, 10.0f}, -1);
    StandInTarget inactive(6, 1, {0.0f, 0.0f, 10.0f}, -1);
    inactive.active = false;
    for (StandInTarget* t : {&nearOffAxis, &farOnAxis, &behind, &tooFar, &otherKind, &inactive})
        logic.addTargetObject(t);
    EXPECT_EQ(logic.findTargetObject(2), &farOnAxis);
    EXPECT_EQ(logic.findTargetObject(7), nullptr);

    const struct {
        float weight;
        ITargetObject* best;
    } cases[] = {
        {0.0f, &nearOffAxis}, // distance alone
        {1.0f, &farOnAxis},   // aim alone
        {0.2f, &farOnAxis},   // 0.8 x 36 + 0.2 x 294 = about 88 against 64
    };
    for (const auto& c : cases)
        EXPECT_EQ(logic.findBestTarget(query(c.weight)), c.best) << c.weight;

    // Nothing within the limits: none.
    GameLogic::TargetQuery narrow = query(0.0f);
    // The candidates at 36 m and 80 m are now too far out, the one behind still fails the angle,
    // and the two at 10 m fail on kind and activity.
    narrow.maxDistance = 10.0f;
    EXPECT_EQ(logic.findBestTarget(narrow), nullptr);
    // With both candidates gone, tooFar is the only active target of kind 1 ahead, so the raised
    // limit finds it and the usual 100 m finds nothing.
    logic.removeTargetObject(&farOnAxis);
    logic.removeTargetObject(&nearOffAxis);
    GameLogic::TargetQuery far = query(0.0f);
    far.maxDistance = 20000.0f;
    EXPECT_EQ(logic.findBestTarget(far), &tooFar);
    EXPECT_EQ(logic.findBestTarget(query(0.0f)), nullptr);
}

TEST_F(TargetSearchTest, TheTeamRuleSparesTheShootersSideAndItsOwnRoot)
{
    // Red is nearer, so at weight 0 it wins unless a rule takes it out.
    StandInTarget red(1, 1, {0.0f, 0.0f, 10.0f}, 1);
    StandInTarget blue(2, 1, {0.0f, 0.0f, 20.0f}, 2);
    logic.addTargetObject(&red);
    logic.addTargetObject(&blue);
    auto* shooter = new TeamObject(1);

    GameLogic::TargetQuery q = query(0.0f);
    q.shooter = shooter;
    EXPECT_EQ(logic.findBestTarget(q), &red) << "no team check: the nearest";
    q.checkTeam = true;
    // The shooter's player-control part reports team 1, the same as red, so red drops out although
    // it is nearer.
    EXPECT_EQ(logic.findBestTarget(q), &blue);
    // A shooter without a player-control part goes by the team given.
    q.shooter = nullptr;
    q.team = 2;
    EXPECT_EQ(logic.findBestTarget(q), &red);
    // Team 0 matches neither target, so nobody is spared and the nearest wins.
    q.team = 0;
    EXPECT_EQ(logic.findBestTarget(q), &red);
    // A target that is part of the shooter is never chosen.
    q.checkTeam = false;
    // The team check is off, so only the rule about the shooter's own object can take red out.
    q.shooter = red.getTargetWorldObject();
    EXPECT_EQ(logic.findBestTarget(q), &blue);
    shooter->release();
}

TEST_F(TargetSearchTest, OnlyTheRegisteredObjectLeavesAndTheUnloadForgetsAll)
{
    StandInTarget first(1, 1, {0.0f, 0.0f, 10.0f}, -1);
    StandInTarget sameId(1, 1, {0.0f, 0.0f, 20.0f}, -1);
    logic.addTargetObject(&first);
    // This one was never registered but shares id 1 with first, so a removal by id would wrongly
    // take first out.
    logic.removeTargetObject(&sameId);
    EXPECT_EQ(logic.findTargetObject(1), &first);
    g.env.write("Levels/t/Init.con", "rem empty level\n");
    ASSERT_TRUE(logic.loadLevel("Levels/t/"));
    // The test itself never removes first, so the empty list below comes from the level change.
    logic.unloadLevel();
    EXPECT_TRUE(logic.getTargetObjects().empty());
}

// Weapons reach the search through the rules the server game logic
// registers: the target's world object, the weapon's own vehicle spared, the
// team rule and the line tests on.
TEST_F(TargetSearchTest, WeaponsSearchThroughTheRegisteredRules)
{
    ASSERT_NE(getTargetingRules(), nullptr);
    EXPECT_TRUE(targetingRules().isServer());
    // Own is the nearest and red the next, both of team 1. Blue can win only if the weapon's own
    // root and its team mates are both passed over.
    StandInTarget own(1, 1, {0.0f, 0.0f, 5.0f}, 1);
    StandInTarget red(2, 1, {0.0f, 0.0f, 10.0f}, 1);
    StandInTarget blue(3, 1, {0.0f, 0.0f, 20.0f}, 2);
    for (StandInTarget* t : {&own, &red, &blue})
        logic.addTargetObject(t);
    TargetSearch search;
    search.direction = {0.0f, 0.0f, 1.0f};
    search.targetType = 1;
    search.maxDistance = 100.0f;
    search.maxAngle = 0.785f;
    search.weaponRoot = own.getTargetWorldObject();
    // The rules answer with the target's world object, not with the ITargetObject that the logic's
    // own search returns.
    EXPECT_EQ(targetingRules().findBestTarget(search), blue.getTargetWorldObject());
    search.targetType = 2;
    EXPECT_EQ(targetingRules().findBestTarget(search), nullptr);
}

// Uses no fixture, because TargetSearchTest would have created a server game logic before the
// first check.
TEST(TargetingRulesRegistration, TheServerGameLogicHoldsThemWhileItExists)
{
    EXPECT_EQ(getTargetingRules(), nullptr);
    {
        // The inner scope destroys the environment, and the logic with it, before the pointer is
        // checked again.
        GameLogicEnvironment g;
        g.createServerGameLogic();
        EXPECT_NE(getTargetingRules(), nullptr);
    }
    EXPECT_EQ(getTargetingRules(), nullptr);
    // Without them a weapon finds nothing and acts as a server.
    EXPECT_EQ(targetingRules().findBestTarget(TargetSearch{}), nullptr);
    EXPECT_TRUE(targetingRules().isServer());
}

TEST(TargetingRulesRegistration, AWeaponsLockWarningGoesToTheGameServerForTheLockedVehicle)
{
    GameLogicEnvironment g;
    g.env.startServer();
    g.createServerGameLogic();
    ASSERT_NE(getTargetingRules(), nullptr);
    auto* vehicle = new TeamObject(1);
    const LockWarningRecord record = makeLockWarningRecord(true, true, 41, 7, 2);
    targetingRules().sendLockWarning(vehicle, record);
    // An assertion, because the next two lines index the first entry.
    ASSERT_EQ(g.env.server.targetWarnings.size(), 1u);
    EXPECT_EQ(g.env.server.targetWarnings[0].first, vehicle);
    EXPECT_EQ(g.env.server.targetWarnings[0].second, record);
    vehicle->release();
    g.env.stopServer();
}

// The AI, running.
class RunningAI final : public ai::IAI {
public:
    bool init(bool, bool) override { return true; }
    bool shutdown() override { return true; }
    bool terminate() override { return true; }
    void applyMenuSettings(bool) override {}
    void update(double) override {}
    bool isInitialized() override { return true; }
    bool isInitializing() override { return false; }
    bool isLimited() override { return false; }
    bool isSinglePlayer() override { return false; }
};

// The last constructor argument is the team. Clearing ai turns the same class into a human player.
class BotPlayer final : public worldtest::NeutralPlayer {
public:
    using NeutralPlayer::NeutralPlayer;
    bool isAiPlayer() override { return ai; }
    bool ai = true;
};

TEST(LockWarningBots, AHostileLockOnAVehicleWithBotsRaisesItsAILockCountOnce)
{
    auto* manager = new world::ObjectManager();
    // The manager is installed before any object is made and cleared only after all of them are
    // released.
    world::g_objectManager = manager;
    RunningAI running;
    // The global keeps a pointer to a local object, so it must be reset before this test returns.
    game::setAIObject(&running);
    auto* tank = new worldtest::NeutralControlObject(nullptr);
    auto* seat = new worldtest::NeutralControlObject(nullptr);
    auto* launcher = new worldtest::NeutralControlObject(nullptr);
    auto* weapon = new worldtest::CountingObject(nullptr);
    std::vector<std::string> changes;
    ai::test::EventTestObject tankAI("tank", changes);
    tank->setExtension(ai::kIdAIObject, &tankAI);
    launcher->addChild(weapon);
    // The weapon has no team of its own here; its side comes from the launcher it hangs on, which
    // makes it hostile to the bots of team 1.
    launcher->team = 2;
    BotPlayer driver("driver", 3, 1);
    BotPlayer gunner("gunner", 4, 1);
    BotPlayer human("human", 5, 1);
    human.ai = false;
    BotPlayer turncoat("turncoat", 6, 2);
    tank->occupant = &driver;
    seat->occupant = &gunner;
    // The gunner sits in a separate object, so he is reached only through this list, which names
    // the tank itself as well.
    tank->positions = {tank, seat};
    const int weaponId = static_cast<int>(weapon->getObjectId());
    tellBotsOfLockWarning(tank, makeLockWarningRecord(true, true, 41, weaponId, 1));
    EXPECT_EQ(tankAI.unit.lockCount, 1) << "once for the two bots";
    // A withdrawal, an unknown weapon, a human beside a bot of the weapon's
    // team: nothing.
    tellBotsOfLockWarning(tank, makeLockWarningRecord(true, false, -1, weaponId, 1));
    tellBotsOfLockWarning(tank, makeLockWarningRecord(true, true, 41, weaponId + 1000, 1));
    // Each occupant fails a different condition: the human is hostile to the weapon but no bot,
    // the turncoat is a bot but on team 2. One and the same player must meet both.
    seat->occupant = &human;
    tank->occupant = &turncoat;
    tellBotsOfLockWarning(tank, makeLockWarningRecord(true, true, 41, weaponId, 1));
    EXPECT_EQ(tankAI.unit.lockCount, 1);
    // Without the AI nothing is counted.
    tank->occupant = &driver;
    // The hostile driver is back, so the absent AI is the only thing that keeps the count at 1.
    game::setAIObject(nullptr);
    tellBotsOfLockWarning(tank, makeLockWarningRecord(true, true, 41, weaponId, 1));
    EXPECT_EQ(tankAI.unit.lockCount, 1);
    game::setAIObject(&running);
    // The same warning counts again once the AI is back, so the limit of one holds per warning and
    // not for the vehicle's lifetime.
    tellBotsOfLockWarning(tank, makeLockWarningRecord(true, true, 41, weaponId, 1));
    EXPECT_EQ(tankAI.unit.lockCount, 2);
    game::setAIObject(nullptr);
    // The tank lets go of the local AI object and of its position list, which includes itself,
    // before the releases below.
    tank->setExtension(ai::kIdAIObject, nullptr);
    tank->positions.clear();
    launcher->removeChild(weapon);
    weapon->release();
    launcher->release();
    seat->release();
    tank->release();
    manager->shutdown();
    manager->release();
    world::g_objectManager = nullptr;
}

} // namespace
} // namespace game::test
