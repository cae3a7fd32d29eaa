// The server's rules of player input: the pressed threshold, using and
// leaving objects with the one-second guard, seat changes and the swap with
// an AI player, dropping and picking up kits, reload and select function.

#include "GameLogicTestSupport.h"
#include "RulesTestSupport.h"

#include "Core/SimulationClock.h"
#include "Game/Common/PlayerInput.h"
#include "Game/Common/PostRemoteEvent.h"
#include "Game/Common/PlayerInputHistory.h"
#include "Game/GameLogic/ServerGameLogic.h"
#include "Game/GameServer/GameServer.h"
#include "Game/GameLogic/ServerPlayer.h"
#include "Physics/PhysicsNode.h"
#include "Scene/Object/IPlayerControlObjectTemplate.h"
#include "Scene/Object/ObjectManager.h"
#include "../../Scene/Object/NeutralCamera.h"
#include "../../Scene/Object/NeutralPlayerManager.h"
#include "../Objects/Base/ViewTestSupport.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>

namespace game::test {
namespace {

using rulestest::RulesObject;
using rulestest::RulesPlayer;

PlayerInput pressing(std::initializer_list<std::pair<int, float>> values)
{
    PlayerInput input;
    for (const auto& [action, value] : values) {
        input.setValid(action, true);
        input.setValue(action, value);
    }
    return input;
}

class ServerPlayerInputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_previousManager = world::g_objectManager;
        m_manager = new world::ObjectManager();
        world::g_objectManager = m_manager;
        logic = &g.createServerGameLogic();
        logic->setGameStatus(1, 0.0f);
        core::setGameTime(100.0);
        g.env.server.onExit = [this](world::IPlayer* p, bool, bool) {
            auto* player = static_cast<RulesPlayer*>(p);
            leaveSeat(player);
            player->vehicle = player->soldier;
            ++exits;
            return true;
        };
        g.env.server.onSetControl = [this](world::IPlayer* p, world::IObject* o, bool, bool) {
            auto* player = static_cast<RulesPlayer*>(p);
            leaveSeat(player);
            static_cast<RulesObject*>(o)->seat(player);
            entered.push_back(o);
            return true;
        };
    }
    void TearDown() override
    {
        rulestest::releaseObjects(objects);
        m_manager->release();
        world::g_objectManager = m_previousManager;
    }
    static void leaveSeat(RulesPlayer* player)
    {
        if (auto* seat = dynamic_cast<RulesObject*>(player->vehicle); seat && seat->occupant == player)
            seat->occupant = nullptr;
    }
    RulesObject* object(RulesObject::Kind kind, int team, const math::Vec3& where = {})
    {
        auto* o = new RulesObject(kind, team);
        o->setAbsolutePosition(where);
        objects.push_back(o);
        return o;
    }
    // A player in his soldier at the origin.
    RulesPlayer* soldierPlayer(int index, int team)
    {
        players.push_back(std::make_unique<RulesPlayer>(index, team));
        RulesPlayer* p = players.back().get();
        RulesObject* soldier = object(RulesObject::Soldier, team);
        p->soldier = soldier;
        soldier->seat(p);
        return p;
    }
    // A registered vehicle of a team with seats, at a position.
    RulesObject* vehicle(int team, int seats, const math::Vec3& where)
    {
        RulesObject* root = object(RulesObject::Vehicle, team, where);
        for (int i = 0; i < seats; ++i) {
            RulesObject* seat = object(RulesObject::Vehicle, team, where);
            seat->attach(root);
            root->positions.push_back(seat);
        }
        logic->addPlayerControlObject(static_cast<int>(root->getObjectId()), root);
        return root;
    }
    void step(RulesPlayer* p, const PlayerInput& input) { logic->handlePlayerInput(p, p->getVehicle(), input); }
    int failedSeatChanges(int player) const
    {
        int n = 0;
        for (const auto& [receiver, event] : g.env.server.sentToPlayer) {
            auto* post = dynamic_cast<PostRemoteEvent*>(event);
            if (post && post->getEngineEventId() == ECGameLogicGLFailedToChangePosition && receiver == player)
                ++n;
        }
        return n;
    }

    GameLogicEnvironment g;
    ServerGameLogic* logic = nullptr;
    std::deque<std::unique_ptr<RulesPlayer>> players;
    std::vector<RulesObject*> objects;
    std::vector<world::IObject*> entered;
    int exits = 0;

private:
    world::IObjectManager* m_previousManager = nullptr;
    world::ObjectManager* m_manager = nullptr;
};

TEST_F(ServerPlayerInputTest, AnInputIsPressedAboveHalf)
{
    RulesPlayer* p = soldierPlayer(0, 1);
    struct Case {
        float fire, alt;
        bool firing, altFiring;
        int flags;
    };
    const Case cases[] = {
        {0.5f, 0.0f, false, false, 0},
        {0.51f, 0.0f, true, false, 1},
        {1.0f, 1.0f, true, true, 3},
    };
    for (const Case& c : cases) {
        p->fireFlags = 0;
        step(p, pressing({{PIFire, c.fire}, {PIAltFire, c.alt}}));
        EXPECT_EQ(p->firing, c.firing) << c.fire;
        EXPECT_EQ(p->altFiring, c.altFiring) << c.alt;
        EXPECT_EQ(p->fireFlags, c.flags) << c.fire;
    }
    // A value without its validity bit is not pressed.
    PlayerInput unflagged;
    unflagged.values[PIFire] = 1.0f;
    step(p, unflagged);
    EXPECT_FALSE(p->firing);
    // A soldier whose body does not accept firing does not fire.
    static_cast<RulesObject*>(p->soldier)->acceptFire = false;
    step(p, pressing({{PIFire, 1.0f}}));
    EXPECT_FALSE(p->firing);
    EXPECT_EQ(p->fireFlags, 1);
}

TEST_F(ServerPlayerInputTest, TwoUsesWithinASecondLeaveOnce)
{
    RulesPlayer* p = soldierPlayer(0, 1);
    RulesObject* jeep = vehicle(1, 2, {2.0f, 0.0f, 0.0f});
    step(p, pressing({{PIUse, 1.0f}}));
    ASSERT_EQ(entered, std::vector<world::IObject*>{jeep->positions[0]});
    EXPECT_FLOAT_EQ(p->lastExit, 100.0f);

    core::setGameTime(101.5);
    step(p, pressing({{PIUse, 1.0f}}));
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(p->vehicle, p->soldier);
    core::setGameTime(102.0);
    step(p, pressing({{PIUse, 1.0f}}));
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(entered.size(), 1u);
    core::setGameTime(102.6);
    step(p, pressing({{PIUse, 1.0f}}));
    EXPECT_EQ(entered.size(), 2u);
}

// A vehicle template with the speed it gives a leaving soldier.
class ExitSpeedTemplate final : public worldtest::TestTemplate, public world::IPlayerControlObjectTemplate {
public:
    ExitSpeedTemplate(int classId, const math::Vec3& speed) : TestTemplate("exit_rules", classId), m_speed(speed) {}
    void* queryInterface(int id) override
    {
        if (id == world::kIdPlayerControlObjectTemplate)
            return static_cast<world::IPlayerControlObjectTemplate*>(this);
        return TestTemplate::queryInterface(id);
    }
    int addRef() override { return TestTemplate::addRef(); }
    int release() override { return TestTemplate::release(); }
    int getRefCount() override { return TestTemplate::getRefCount(); }
    int getVehicleCategory() override { return 0; }
    math::Vec3 getSoldierExitSpeed() override { return m_speed; }

private:
    math::Vec3 m_speed;
};

physics::PhysicsNode* giveNode(world::IObject* object)
{
    auto* node = new physics::PhysicsNode();
    node->attach(object);
    object->setExtension(world::kExtPhysicsNode, node);
    node->release();
    return node;
}

// A soldier leaving a moving vehicle takes 0.7 of its velocity along, or the
// exit speed its template names, turned as the vehicle stands; a parachute
// hands its velocity over itself.
TEST_F(ServerPlayerInputTest, ASoldierLeavingAMovingVehicleTakesPartOfItsMotion)
{
    const struct {
        int templateClass;
        math::Vec3 exitSpeed;
        math::Vec3 soldierVelocity;
    } cases[] = {
        {50370, {}, {7.0f, 0.0f, -2.1f}},
        {50370, {0.0f, 2.0f, 3.0f}, {3.0f, 2.0f, 0.0f}}, // turned a quarter about the vertical axis
        {50600, {}, {0.0f, 0.0f, 0.0f}},
    };
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(index);
        auto* rules = new ExitSpeedTemplate(c.templateClass, c.exitSpeed);
        RulesPlayer* p = soldierPlayer(index, 1);
        physics::PhysicsNode* legs = giveNode(p->soldier);
        // The position is the vehicle itself (its own root).
        auto* seat = new RulesObject(RulesObject::Vehicle, 1, rules);
        rules->release();
        objects.push_back(seat);
        math::Mat4 quarter;
        quarter.setRotationY(90.0f);
        quarter.setTranslation(math::Vec3(20.0f * static_cast<float>(index), 0.0f, 0.0f));
        seat->setAbsoluteTransformation(quarter);
        giveNode(seat)->setVelocity(math::Vec3(10.0f, 0.0f, -3.0f));
        seat->seat(p);
        core::setGameTime(200.0 + 10.0 * index);
        step(p, pressing({{PIUse, 1.0f}}));
        ASSERT_EQ(p->vehicle, p->soldier);
        EXPECT_LT(math::distance(legs->getVelocity(), c.soldierVelocity), 1e-4f)
            << legs->getVelocity().x << " " << legs->getVelocity().y << " " << legs->getVelocity().z;
        ++index;
    }
}

TEST_F(ServerPlayerInputTest, UseEntersOnlyNearObjectsOfTheTeamWithAFreeSeat)
{
    RulesPlayer* p = soldierPlayer(0, 1);
    vehicle(2, 1, {1.0f, 0.0f, 0.0f});  // the other team's
    RulesObject* far = vehicle(1, 1, {4.0f, 0.0f, 0.0f}); // beyond 3 m
    RulesObject* full = vehicle(1, 1, {1.5f, 0.0f, 0.0f});
    static_cast<RulesObject*>(full->positions[0])->occupant = players.front().get();
    step(p, pressing({{PIUse, 1.0f}}));
    EXPECT_TRUE(entered.empty());
    RulesObject* open = vehicle(0, 1, {2.5f, 0.0f, 0.0f}); // neutral
    step(p, pressing({{PIUse, 1.0f}}));
    EXPECT_EQ(entered, std::vector<world::IObject*>{open->positions[0]});
    // Without the use input the reach is 5 m.
    core::setGameTime(110.0);
    step(p, pressing({{PIUse, 1.0f}}));
    ASSERT_EQ(p->vehicle, p->soldier);
    core::setGameTime(120.0);
    static_cast<RulesObject*>(open->positions[0])->entering = false;
    EXPECT_TRUE(logic->enterNearestObject(p, false));
    EXPECT_EQ(entered.back(), far->positions[0]);
}

TEST_F(ServerPlayerInputTest, SeatChanges)
{
    RulesPlayer* human = soldierPlayer(0, 1);
    RulesPlayer* bot = soldierPlayer(1, 1);
    bot->flags = world::PFIsAi;
    RulesObject* tank = vehicle(1, 3, {});
    static_cast<RulesObject*>(tank->positions[0])->seat(human);
    static_cast<RulesObject*>(tank->positions[1])->seat(bot);

    // On foot there are no seats: nothing, not even a notice.
    RulesPlayer* walker = soldierPlayer(5, 1);
    step(walker, pressing({{PIPositionSelect1, 1.0f}}));
    ASSERT_EQ(failedSeatChanges(5), 0);
    // Asking for the seat one holds fails with a notice.
    step(human, pressing({{PIPositionSelect1, 1.0f}}));
    EXPECT_EQ(failedSeatChanges(0), 1);
    // A seat that does not exist: nothing.
    step(human, pressing({{PIPositionSelect8, 1.0f}}));
    EXPECT_EQ(failedSeatChanges(0), 1);
    EXPECT_TRUE(entered.empty());
    // The AI player's seat: they swap.
    step(human, pressing({{PIPositionSelect2, 1.0f}}));
    EXPECT_EQ(human->vehicle, tank->positions[1]);
    EXPECT_EQ(bot->vehicle, tank->positions[0]);
    EXPECT_EQ(static_cast<RulesObject*>(tank->positions[0])->occupant, bot);
    // A free seat that may be entered; precedence goes to the lowest number.
    step(human, pressing({{PIPositionSelect3, 1.0f}, {PIPositionSelect4, 1.0f}}));
    EXPECT_EQ(human->vehicle, tank->positions[2]);
    EXPECT_FLOAT_EQ(human->lastExit, 0.0f);
    // A human in the asked seat is no AI player: refused.
    static_cast<RulesObject*>(tank->positions[0])->seat(players[1].get());
    bot->flags = 0;
    step(human, pressing({{PIPositionSelect1, 1.0f}}));
    EXPECT_EQ(failedSeatChanges(0), 2);
    // An item in the hands that blocks seat changes.
    static_cast<RulesObject*>(human->soldier)->blocking = true;
    step(human, pressing({{PIPositionSelect2, 1.0f}}));
    EXPECT_EQ(failedSeatChanges(0), 3);
    // A template that forbids position changes says nothing.
    static_cast<RulesObject*>(human->soldier)->blocking = false;
    static_cast<RulesObject*>(tank->positions[2])->positionChange = 0;
    step(human, pressing({{PIPositionSelect2, 1.0f}}));
    EXPECT_EQ(failedSeatChanges(0), 3);
    EXPECT_EQ(human->vehicle, tank->positions[2]);
}

TEST_F(ServerPlayerInputTest, DropPicksUpTheNearestKitOfTheOwnTeamOnly)
{
    RulesPlayer* p = soldierPlayer(0, 1);
    RulesObject* enemyKit = object(RulesObject::Kit, 2, {1.0f, 0.0f, 0.0f});
    RulesObject* ownKit = object(RulesObject::Kit, 1, {2.0f, 0.0f, 0.0f});
    RulesObject* soldier = static_cast<RulesObject*>(p->soldier);
    step(p, pressing({{PIDrop, 1.0f}}));
    EXPECT_TRUE(soldier->kits.empty());
    // The enemy kit is carried away by its soldier: the own kit is nearest.
    RulesObject* carrier = object(RulesObject::Soldier, 2, {9.0f, 0.0f, 0.0f});
    enemyKit->attach(carrier);
    step(p, pressing({{PIDrop, 1.0f}}));
    EXPECT_EQ(soldier->kits, std::vector<world::IObject*>{ownKit});
    EXPECT_FLOAT_EQ(p->kitPickup, 100.0f);
    // Within two seconds of a pick-up, no other.
    RulesObject* another = object(RulesObject::Kit, 1, {0.5f, 0.0f, 0.0f});
    core::setGameTime(101.0);
    step(p, pressing({{PIDrop, 1.0f}}));
    EXPECT_EQ(soldier->kits.size(), 1u);
    core::setGameTime(102.5);
    step(p, pressing({{PIDrop, 1.0f}}));
    EXPECT_EQ(soldier->kits.back(), another);
    // Beyond 3 m nothing is found.
    EXPECT_EQ(logic->findNearestKit({50.0f, 0.0f, 0.0f}, 3.0f), nullptr);
}

TEST_F(ServerPlayerInputTest, VehicleActionsForDropReloadAndSelectFunction)
{
    RulesPlayer* p = soldierPlayer(0, 1);
    RulesObject* truck = vehicle(1, 1, {});
    static_cast<RulesObject*>(truck->positions[0])->seat(p);
    step(p, pressing({{PIDrop, 1.0f}, {PIReload, 1.0f}, {PISelectFunc, 0.9f}}));
    EXPECT_EQ(static_cast<RulesObject*>(truck->positions[0])->actions, (std::vector<int>{26, 10, 12}));
    EXPECT_EQ(p->reloads, 1);
}

TEST_F(ServerPlayerInputTest, CameraViewsInAVehicle)
{
    viewtest::StandInViewServices settings;
    RulesPlayer* p = soldierPlayer(0, 1);
    RulesObject* jeep = vehicle(1, 1, {});
    worldtest::NeutralCamera lens;
    RulesObject* cameraObject = object(RulesObject::Plain, 0);
    cameraObject->camera = &lens;
    p->camera = cameraObject;
    lens.mode = world::CVMChase;
    // In the soldier: no view changes.
    step(p, pressing({{PICameraMode4, 1.0f}}));
    EXPECT_EQ(lens.mode, world::CVMChase);
    static_cast<RulesObject*>(jeep->positions[0])->seat(p);
    struct Case {
        int input;
        int before;
        bool nose;
        int after;
    };
    const Case cases[] = {
        {PICameraMode1, world::CVMChase, true, world::CVMInside},
        {PICameraMode1, world::CVMInside, true, world::CVMNose},
        {PICameraMode1, world::CVMInside, false, world::CVMInside},
        {PICameraMode2, world::CVMInside, true, world::CVMChase},
        {PICameraMode3, world::CVMInside, true, world::CVMFrontChase},
        {PICameraMode4, world::CVMInside, true, world::CVMFlyBy},
    };
    for (const Case& c : cases) {
        lens.mode = c.before;
        settings.allowNoseCam = c.nose;
        step(p, pressing({{c.input, 1.0f}}));
        EXPECT_EQ(lens.mode, c.after) << c.input << " from " << c.before;
    }
    // Man down: none.
    p->manDown = true;
    lens.mode = world::CVMInside;
    step(p, pressing({{PICameraMode3, 1.0f}}));
    EXPECT_EQ(lens.mode, world::CVMInside);
}

TEST_F(ServerPlayerInputTest, NothingForTheDeadOrTheOverheadView)
{
    RulesPlayer* p = soldierPlayer(0, 1);
    p->overhead = true;
    step(p, pressing({{PIFire, 1.0f}}));
    EXPECT_FALSE(p->firing);
    p->overhead = false;
    p->alive = false;
    step(p, pressing({{PIFire, 1.0f}}));
    EXPECT_FALSE(p->firing);
    // A dead player looking through his free camera still steers it.
    RulesObject* camera = object(RulesObject::Vehicle, 0);
    p->freeCamera = camera;
    logic->handlePlayerInput(p, camera, pressing({{PIFire, 1.0f}}));
    EXPECT_TRUE(p->firing);
}

// The game server's face of a rules player: its input history and what the
// pass hands it.
class InputPassFace final : public NeutralServerPlayer {
public:
    explicit InputPassFace(int playerIndex) : index(playerIndex) {}
    int getIndex() override { return index; }
    PlayerInputHistory* getInputHistory() override { return &history; }
    void applyInput(const PlayerInput&, float) override { ++applied; }

    int index;
    PlayerInputHistory history;
    int applied = 0;
};

TEST_F(ServerPlayerInputTest, TheGameServersPassHandsTheStepsRecordToTheRules)
{
    RulesPlayer* p = soldierPlayer(3, 1);
    worldtest::NeutralPlayerManager roster;
    roster.players.push_back(p);
    world::IPlayerManager* savedPlayers = world::g_playerManager;
    world::g_playerManager = &roster;
    GameServer* server = new GameServer();
    InputPassFace face(3);
    PlayerInput fire;
    fire.setValid(PIFire, true);
    fire.setValue(PIFire, 1.0f);
    PackedPlayerInput packed;
    packed.pack(fire);
    face.history.push(packed);
    server->updatePlayerInput(&face, 1.0f / 30.0f);
    EXPECT_TRUE(p->firing);
    EXPECT_EQ(face.applied, 1);
    // Outside play the rules are not asked.
    p->firing = false;
    logic->setGameStatus(3, 0.0f);
    face.history.push(packed);
    server->updatePlayerInput(&face, 1.0f / 30.0f);
    EXPECT_FALSE(p->firing);
    server->release();
    world::g_playerManager = savedPlayers;
}

// The object a player controls has its physics switched off while he holds
// it, so the world's step leaves it out: the game server's player pass gives
// it its update after the player's input, also when it is a seat riding on
// another object (a gunner's, with its gun). An object the world steps
// (update group 0) is left to the world.
TEST_F(ServerPlayerInputTest, TheGameServersPassUpdatesTheObjectThePlayerHolds)
{
    RulesPlayer* p = soldierPlayer(3, 1);
    worldtest::NeutralPlayerManager roster;
    roster.players.push_back(p);
    world::IPlayerManager* savedPlayers = world::g_playerManager;
    world::g_playerManager = &roster;
    GameServer* server = new GameServer();
    InputPassFace face(3);
    auto* t = new worldtest::TestTemplate("held", 38035);
    auto* held = new worldtest::CountingObject(t);
    auto* parent = new worldtest::CountingObject(t);
    held->updateFlags(world::OFHasUpdate, 0);
    world::IObject* savedVehicle = p->vehicle;
    p->vehicle = held;
    struct Case {
        const char* what;
        int group;
        bool underParent;
        int updates;
    };
    for (const Case& c : {Case{"held with its physics off", 10, false, 1}, Case{"stepped by the world", 0, false, 0},
                          Case{"a seat riding on another object", 10, true, 1}}) {
        SCOPED_TRACE(c.what);
        held->updates = 0;
        held->setUpdateGroup(c.group);
        if (c.underParent)
            parent->addChild(held);
        server->updatePlayerInput(&face, 1.0f / 30.0f);
        EXPECT_EQ(held->updates, c.updates);
    }
    parent->removeChild(held);
    p->vehicle = savedVehicle;
    held->release();
    parent->release();
    t->release();
    server->release();
    world::g_playerManager = savedPlayers;
}

} // namespace
} // namespace game::test
