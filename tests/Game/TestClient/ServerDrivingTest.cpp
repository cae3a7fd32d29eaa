// Driving on the whole server, with the client over UDP on 127.0.0.1: the
// client's player walks up to the crew carrier his team's spawner made,
// enters it with the use input and holds the throttle in his input records;
// the carrier drives off along its facing on its wheels. The state the
// server then writes of the manned carrier (which counts the soldier seated
// in it among its parts) reads whole on a client's copies once the client
// seats its copy of the soldier as the server did, and takes a dead
// driver's copy out of the seat the server drops him from. A vehicle that a
// spawner on the carrier's roof holds rides along with the carrier and,
// once a second player opens its throttle, leaves with its velocity.

#include "ClientCopies.h"
#include "InProcessApp.h"

#include "Game/Common/NetworkManager.h"
#include "Game/Common/Networkable.h"
#include "Game/GameLogic/Player.h"
#include "Game/GameLogic/SpawnSystem/ObjectSpawner.h"
#include "Game/GameServer/GameServer.h"
#include "Game/Objects/Vehicle/EngineBase.h"
#include "Physics/IPhysicsNode.h"
#include "Scene/Object/IObjectTemplateManager.h"
#include "IO/Console/IConsole.h"
#include "IO/Network/BitStream.h"
#include "Game/Objects/Game/PlayerControlObject.h"
#include "Scene/Object/ObjectUtils.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

class ServerDrivingTest : public testclient::InProcessAppTest {
protected:
    ServerDrivingTest() : InProcessAppTest("qv_server_driving") {}

    // The live carrier standing within 3 m (across the ground) of x/z.
    static world::IObject* carrierNear(float x, float z)
    {
        for (const auto& entry : world::g_objectManager->getRegisteredObjects()) {
            world::IObject* object = entry.second;
            if (!object || object->isObjectDestroyed() || object->getParent() || !object->getTemplate() ||
                object->getTemplate()->getName() != "sample_carrier")
                continue;
            const math::Vec3 at = object->getAbsolutePosition();
            if (std::hypot(at.x - x, at.z - z) < 3.0f)
                return object;
        }
        return nullptr;
    }
    static game::EngineBase* engineOf(world::IObject* vehicle)
    {
        for (world::IObject* c = vehicle->getFirstChild(); c; c = c->getNextSibling())
            if (auto* e = dynamic_cast<game::EngineBase*>(c))
                return e;
        return nullptr;
    }
    void hold(int action)
    {
        heldInput = game::PlayerInput{};
        heldInput.setValid(action, true);
        heldInput.setValue(action, 1.0f);
    }

    // Team 1's client spawned, looking through its soldier, and that soldier
    // seated by the use input in the carrier of team 1's spawner (at
    // -40/-12), which he stood 2.5 m behind.
    void enterTheSpawnersCarrier()
    {
        client = &join("Dan", false, 1);
        player = spawnedPlayer(*client);
        ASSERT_NE(player, nullptr);
        soldier = player->getVehicle();
        ASSERT_TRUE(run([&] { return (carrier = carrierNear(-40.0f, -12.0f)) != nullptr; }, 5.0));
        run([] { return false; }, 1.0);
        client->sendFreeCameraToggle();
        auto* own = dynamic_cast<game::Player*>(player);
        ASSERT_NE(own, nullptr);
        ASSERT_TRUE(run([&] { return !own->isFreeCameraActive(); }, 5.0));
        math::Mat4 at = soldier->getAbsoluteTransformation();
        at.setTranslation(math::Vec3(-40.0f, soldier->getAbsolutePosition().y, -14.5f));
        soldier->setAbsoluteTransformation(at);
        hold(game::PIUse);
        ASSERT_TRUE(run([&] { return player->getVehicle() != soldier; }, 3.0));
        heldInput = game::PlayerInput{};
        ASSERT_EQ(player->getVehicle(), carrier);
        ASSERT_EQ(soldier->getParent() ? world::getRoot(soldier) : nullptr, carrier) << "seated in it";
    }

    testclient::TestClient* client = nullptr;
    world::IPlayer* player = nullptr;
    world::IObject* soldier = nullptr;
    world::IObject* carrier = nullptr;
};

TEST_F(ServerDrivingTest, ADriverWhoEnteredTheSpawnersCarrierDrivesItWithHisThrottle)
{
    ASSERT_NO_FATAL_FAILURE(enterTheSpawnersCarrier());
    game::EngineBase* engine = engineOf(carrier);
    ASSERT_NE(engine, nullptr);
    const math::Vec3 parked = carrier->getAbsolutePosition();
    const math::Vec3 facing = carrier->getAbsoluteTransformation().getRow(2);
    hold(game::PIThrottle);
    float lowest = 1e9f, highest = -1e9f;
    // Each pass moves the game on by a fixed step, however fast the machine
    // is: wait until it has gone far and shifted up, with a generous limit.
    const bool drove = run([&] {
        const float y = carrier->getAbsolutePosition().y;
        lowest = std::min(lowest, y);
        highest = std::max(highest, y);
        return math::Vec3::dot(carrier->getAbsolutePosition() - parked, facing) > 10.0f && engine->getGear() > 1;
    }, 20.0);
    const math::Vec3 driven = carrier->getAbsolutePosition() - parked;
    ASSERT_TRUE(drove) << "along " << math::Vec3::dot(driven, facing) << " gear " << engine->getGear();
    // Along its facing, shifting up as it goes, on its wheels all the way.
    EXPECT_GT(math::Vec3::dot(driven, facing) / driven.length(), 0.95f);
    EXPECT_GT(lowest, 0.0f);
    EXPECT_LT(highest, 0.5f);
    EXPECT_EQ(player->getVehicle(), carrier);
    EXPECT_EQ(client->countLines("stream failed"), 0);
}

// A spawner on the carrier's roof holds the small vehicle it made while the
// carrier drives: the vehicle rides along at the spawner's place with the
// carrier's velocity, and when a second player who boarded it opens its
// throttle it leaves the roof with the carrier's velocity.
TEST_F(ServerDrivingTest, AVehicleHeldOnADrivingCarrierLeavesItWithTheCarriersVelocity)
{
    ASSERT_NO_FATAL_FAILURE(enterTheSpawnersCarrier());
    std::string made;
    io::g_mainConsole->execute("ObjectTemplate.create Engine roof_motor\n"
                               "ObjectTemplate.inputToRoll PIThrottle\n"
                               "ObjectTemplate.create Camera roof_cam\n"
                               "ObjectTemplate.cameraId 0\n"
                               "ObjectTemplate.pcoId 0\n"
                               "ObjectTemplate.create PlayerControlObject roof_buggy\n"
                               "ObjectTemplate.hasCollisionPhysics 1\n"
                               "ObjectTemplate.hasMobilePhysics 1\n"
                               "ObjectTemplate.physicsType Point\n"
                               "ObjectTemplate.addTemplate roof_motor\n"
                               "ObjectTemplate.addTemplate roof_cam\n"
                               "ObjectTemplate.create ObjectSpawner roof_spawner\n"
                               "ObjectTemplate.setObjectTemplate 0 roof_buggy\n"
                               "ObjectTemplate.setObjectTemplate 1 roof_buggy\n"
                               "ObjectTemplate.holdObject 1\n"
                               "ObjectTemplate.minSpawnDelay 600\n"
                               "ObjectTemplate.maxSpawnDelay 600\n",
                               made, false, false, false, true, true);
    game::IGameServer* server = game::findGameServer();
    ASSERT_NE(server, nullptr);
    game::ObjectCreationRecord record;
    record.objectTemplate = world::g_objectTemplateManager->findTemplate("roof_spawner");
    ASSERT_NE(record.objectTemplate, nullptr) << made;
    record.position = carrier->getAbsolutePosition();
    auto* spawner = dynamic_cast<game::ObjectSpawner*>(server->createObject(record));
    ASSERT_NE(spawner, nullptr) << made;
    carrier->addChild(spawner);
    // High enough that the carrier itself (in the spawner's radius of 5)
    // does not stand in the way.
    spawner->setPosition(math::Vec3(0.0f, 6.0f, 0.0f));
    world::IObject* buggy = nullptr;
    ASSERT_TRUE(run([&] {
        world::IObject* o = spawner->getLastSpawnedId() == -1
                                ? nullptr
                                : world::g_objectManager->getObjectById(static_cast<std::uint32_t>(spawner->getLastSpawnedId()));
        buggy = o && !o->isObjectDestroyed() ? o : nullptr;
        return buggy != nullptr;
    }, 5.0)) << made;
    ASSERT_TRUE(spawner->isHolding());
    physics::IPhysicsNode* buggyNode = physics::getPhysicsNode(buggy);
    physics::IPhysicsNode* carrierNode = physics::getPhysicsNode(carrier);
    ASSERT_TRUE(buggyNode && carrierNode);

    // The carrier drives off with the buggy on its roof.
    const math::Vec3 parked = carrier->getAbsolutePosition();
    hold(game::PIThrottle);
    float worstGap = 0.0f;
    const bool drove = run([&] {
        worstGap = std::max(worstGap, math::distance(buggy->getAbsolutePosition(), spawner->getAbsolutePosition()));
        return math::distance(carrier->getAbsolutePosition(), parked) > 8.0f && carrierNode->getVelocity().length() > 3.0f;
    }, 20.0);
    ASSERT_TRUE(drove) << "at " << carrierNode->getVelocity().length() << " m/s";
    EXPECT_TRUE(spawner->isHolding());
    EXPECT_LT(worstGap, 0.5f) << "held at the spawner's place";
    EXPECT_LT(math::distance(buggyNode->getVelocity(), carrierNode->getVelocity()), 1.0f);


    // A second player boards the buggy and opens its throttle: let go, it
    // keeps the carrier's motion.
    testclient::TestClient& rider = join("Eve", false, 1);
    world::IPlayer* eve = spawnedPlayer(rider);
    ASSERT_NE(eve, nullptr);
    rider.sendFreeCameraToggle();
    auto* own = dynamic_cast<game::Player*>(eve);
    ASSERT_NE(own, nullptr);
    ASSERT_TRUE(run([&] { return !own->isFreeCameraActive(); }, 5.0));
    ASSERT_TRUE(server->setPlayerControlObject(eve, buggy, false, false));
    game::PlayerInput& throttle = clientInput[&rider];
    throttle.setValid(game::PIThrottle, true);
    throttle.setValue(game::PIThrottle, 1.0f);
    math::Vec3 carried;
    math::Vec3 released;
    ASSERT_TRUE(run([&] {
        if (spawner->isHolding()) {
            carried = carrierNode->getVelocity();
            return false;
        }
        released = buggyNode->getVelocity();
        return true;
    }, 10.0));
    EXPECT_GT(math::Vec3(carried.x, 0.0f, carried.z).length(), 3.0f);
    EXPECT_LT(math::distance(math::Vec3(released.x, 0.0f, released.z), math::Vec3(carried.x, 0.0f, carried.z)), 1.5f)
        << "released at " << released.x << "/" << released.z << ", the carrier at " << carried.x << "/" << carried.z;
}

// The carrier's control-object state as the server writes it to its driver
// (its own part, then its engine and springs) against copies of the carrier
// and the soldier: read whole, to the last bit written, once the soldier's
// copy is seated in the carrier's copy; an unseated copy misreads it.
TEST_F(ServerDrivingTest, TheMannedCarriersStateReadsWholeOnCopiesThatSeatTheSoldier)
{
    ASSERT_NO_FATAL_FAILURE(enterTheSpawnersCarrier());
    run([] { return false; }, 0.5);
    game::NetworkableBase* carrierState = game::networkableOf(carrier);
    game::NetworkableBase* soldierState = game::networkableOf(soldier);
    ASSERT_NE(carrierState, nullptr);
    ASSERT_NE(soldierState, nullptr);
    const std::uint16_t carrierId = carrierState->id;
    const std::uint16_t soldierId = soldierState->id;
    net::BitStream out(4096);
    ASSERT_TRUE(game::g_networkManager->writeEntryState(out, game::g_networkManager->lookupIdEntry(carrierId), nullptr,
                                                        game::SPControlObject, false));
    const std::uint32_t written = out.getPosition();

    auto readOn = [&](bool seated, std::uint32_t& read) {
        testclient::ClientCopies copies;
        EXPECT_NE(copies.addObject("sample_carrier", carrierId), nullptr);
        EXPECT_NE(copies.addObject(soldier->getTemplate()->getName(), soldierId), nullptr);
        copies.seatPlayer(player->getIndex(), soldierId, true);
        if (seated)
            copies.seatPlayer(player->getIndex(), carrierId, false);
        net::BitStream in(nullptr, 0);
        in.setReadBuffer(out.getData(), (written + 7) / 8);
        in.setMode(net::BitStream::kModeRead);
        const bool ok = copies.network().readEntryState(in, copies.network().lookupIdEntry(carrierId), 1000.0f, true,
                                                        game::SPControlObject);
        read = in.getPosition();
        return ok;
    };
    std::uint32_t read = 0;
    EXPECT_TRUE(readOn(true, read));
    EXPECT_EQ(read, written);
    EXPECT_FALSE(readOn(false, read)) << "the soldier's part is missing from the copy";
}

// A killed occupant falls from a position's seat object unless its seat
// animation plays "die"; with no seat object he slumps where he sat. The
// client's copies follow: the dead soldier's copy leaves the seat object's
// copy and stays in a seatless position's copy, so the vehicle's copy keeps
// as many parts as the server's.
TEST_F(ServerDrivingTest, ADeadDriversCopyLeavesTheSeatOnlyWhereTheServerDropsHim)
{
    std::string result;
    io::g_mainConsole->execute("ObjectTemplate.create Soldier dead_sol\n"
                               "ObjectTemplate.create SimpleObject dead_chair\n"
                               "ObjectTemplate.create PlayerControlObject chair_car\n"
                               "ObjectTemplate.seatInformation dead_chair 0/1/0 0/0/0\n"
                               "ObjectTemplate.addTemplate dead_chair\n"
                               "ObjectTemplate.create PlayerControlObject bare_car\n",
                               result, false, false, false, false, true);
    const struct {
        const char* vehicle;
        bool falls;
    } cases[] = {{"chair_car", true}, {"bare_car", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.vehicle);
        testclient::ClientCopies copies;
        constexpr std::uint16_t kVehicleId = 3000, kSoldierId = 3001;
        world::IObject* vehicle = copies.addObject(c.vehicle, kVehicleId);
        world::IObject* dead = copies.addObject("dead_sol", kSoldierId);
        ASSERT_TRUE(vehicle && dead) << result;
        auto* position = game::asPlayerControlObject(vehicle);
        ASSERT_NE(position, nullptr);
        ASSERT_EQ(position->getSeatObject() != nullptr, c.falls);
        copies.seatPlayer(7, kSoldierId, true);
        copies.seatPlayer(7, kVehicleId, false);
        ASSERT_EQ(world::getRoot(dead), vehicle);
        copies.unseatDeadPlayer(7);
        EXPECT_EQ(dead->getParent() == nullptr, c.falls);
    }
}

} // namespace
