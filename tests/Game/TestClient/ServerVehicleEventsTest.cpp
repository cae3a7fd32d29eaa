// The whole game server on a copy of the sample mod (as the cameras test
// runs it), with a test client over UDP on 127.0.0.1 whose events act on
// its own copies: a vehicle's team changed on the server reaches the
// client's copy of that vehicle, and the automatic controller's fire
// reaches the client decoded, field by field.

#include "InProcessApp.h"

#include "Game/Common/NetworkManager.h"
#include "Game/Common/ObjectStateEvents.h"
#include "Game/Common/IGameServer.h"
#include "Game/Objects/Game/PlayerControlObject.h"
#include "Game/Objects/Game/PlayerControlObjectTemplate.h"
#include "Physics/IPhysicsNode.h"
#include "Scene/Object/ObjectFlags.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr std::uint16_t kCarrierId = testclient::kLevelCarrierId;

class ServerVehicleEventsTest : public testclient::InProcessAppTest {
protected:
    ServerVehicleEventsTest() : InProcessAppTest("qv_server_vehicle_events") {}

    // The client's copy of the carrier, kept out of the server's grid and
    // physics (it shares this process's world): only what the client is
    // sent changes it.
    static game::PlayerControlObject* carrierCopy(testclient::TestClient& client)
    {
        world::IObject* copy = client.copies()->addObject("sample_carrier", kCarrierId);
        if (!copy)
            return nullptr;
        copy->updateFlags(0, world::OFIsInGrid | world::OFHasCollision | world::OFHasUpdate);
        if (physics::IPhysicsNode* node = physics::getPhysicsNode(copy))
            node->setIsDisabled(true);
        return game::asPlayerControlObject(copy);
    }
};

TEST_F(ServerVehicleEventsTest, AServerSideTeamChangeOfAVehicleChangesTheClientsCopy)
{
    testclient::TestClient& client = join("Eve", true);
    ASSERT_TRUE(run([&] { return client.getLocalPlayerIndex() >= 0; }));
    game::PlayerControlObject* carrier = levelCarrier();
    ASSERT_NE(carrier, nullptr);
    game::PlayerControlObject* copy = carrierCopy(client);
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy, carrier);
    ASSERT_EQ(copy->getTeam(), 0);

    // The carrier with an automatic controller tells its clients of its
    // new team. (The copy shares the server's template in this process:
    // with the controller name gone again before the client carries the
    // event out, the copy's own team change sends nothing back.)
    carrier->pcoTemplate()->setAutoControllerTemplateName("sample_turret_controller");
    carrier->setTeam(2);
    carrier->pcoTemplate()->setAutoControllerTemplateName("");
    EXPECT_TRUE(run([&] { return copy->getTeam() == 2; })) << copy->getTeam();
    const std::string teamEvent = "event " + std::to_string(game::ChangePcoTeamEvent::kTypeId) + " ";
    EXPECT_EQ(linesStartingWith(client, teamEvent),
              (std::vector<std::string>{teamEvent + "ChangePcoTeamEvent object " + std::to_string(kCarrierId) + " team 2"}));
    EXPECT_EQ(carrier->getTeam(), 2);

    // Back to no team: the copy follows; a change without the controller
    // reaches no client, and the copy keeps its team.
    carrier->pcoTemplate()->setAutoControllerTemplateName("sample_turret_controller");
    carrier->setTeam(0);
    carrier->pcoTemplate()->setAutoControllerTemplateName("");
    EXPECT_TRUE(run([&] { return copy->getTeam() == 0; })) << copy->getTeam();
    carrier->setTeam(1);
    run([] { return false; }, 0.5);
    EXPECT_EQ(copy->getTeam(), 0);
    EXPECT_EQ(linesStartingWith(client, teamEvent).size(), 2u);
}

TEST_F(ServerVehicleEventsTest, TheAutomaticControllersFireReachesTheClientDecoded)
{
    testclient::TestClient& client = join("Fay", true);
    ASSERT_TRUE(run([&] { return client.getLocalPlayerIndex() >= 0; }));
    ASSERT_NE(carrierCopy(client), nullptr);
    game::IGameServerServices* server = game::getGameServerServices();
    ASSERT_NE(server, nullptr);

    // Firing (first and third flags, with the notice), then stopping.
    auto* firing = new game::AutoControllerFireEvent(kCarrierId, true, false, true, true);
    server->sendEventToAll(firing);
    firing->release();
    auto* stopping = new game::AutoControllerFireEvent(kCarrierId);
    server->sendEventToAll(stopping);
    stopping->release();
    const std::string start = "event " + std::to_string(game::AutoControllerFireEvent::kTypeId) + " ";
    EXPECT_TRUE(run([&] { return linesStartingWith(client, start).size() >= 2; }));
    EXPECT_EQ(linesStartingWith(client, start),
              (std::vector<std::string>{start + "AutoControllerFireEvent object " + std::to_string(kCarrierId) + " stop 0 fire 1 0 1 notify 1",
                                        start + "AutoControllerFireEvent object " + std::to_string(kCarrierId) + " stop 1 fire 0 0 0 notify 0"}));
}

} // namespace
