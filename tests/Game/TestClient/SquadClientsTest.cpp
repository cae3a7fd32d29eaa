// Squads over the wire: the real game server and its squad manager on
// 127.0.0.1, test clients whose requests go out through their own client
// squad managers, and the notices each client hears with their payloads:
// founding, a name in use, a full squad, a private one, joins, leaves and
// kicks, the lead passing on, the squad bar of a ranked server, and a
// commander who joins a squad. The scripts hear of every change.

#include "InProcessServer.h"

#include "Core/ClassManager.h"
#include "Game/Common/IPythonHost.h"
#include "Game/Common/SquadEvents.h"
#include "Game/GameLogic/GameLogicModule.h"
#include "Game/Common/ISquadManager.h"
#include "Game/GameLogic/SquadManager/ClientSquadManager.h"
#include "Game/GameLogic/SquadManager/SquadManager.h"
#include "Scene/Object/IPlayerManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace game;
using testclient::TestClient;

class SquadClientsScripts final : public IPythonHost {
public:
    bool isEnabled() override { return true; }
    void dispatchEvent(int id, const ScriptArguments& args) override
    {
        std::string text = std::to_string(id);
        for (int a : scriptArgumentInts(args))
            text += " " + std::to_string(a);
        events.push_back(text);
    }
    std::vector<std::string> events;
};

class SquadClientsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(h.start([](ServerSettings& s) {
            s.internet = true;
            s.ranked = true;
        }));
        module = new GameLogicModule();
        core::g_classManager->registerServer(module);
        g_squadManager = static_cast<ISquadManager*>(
            core::g_classManager->createObject(kClassIdSquadManager, kIdSquadManager, nullptr));
        ASSERT_NE(findSquadManager(), nullptr);
        savedScripts = g_pythonHost;
        g_pythonHost = &scripts;
        for (int k = 0; k < 9; ++k) {
            // The network server takes at most eight connections from one
            // address.
            TestClient& c = h.addClient("P" + std::to_string(k), 100 + k, k < 8 ? "" : "127.0.0.2");
            ASSERT_TRUE(h.join(c)) << k;
            ASSERT_TRUE(h.play(c));
            ASSERT_NE(c.gameLogic().getSquadManager(), nullptr);
            clients.push_back(&c);
        }
        for (int i = 0; i < 20; ++i)
            h.frame();
    }
    void TearDown() override
    {
        g_pythonHost = savedScripts;
        h.stop();
        if (g_squadManager) {
            g_squadManager->release();
            g_squadManager = nullptr;
        }
        clients.clear();
        h.group.reset();
        core::g_classManager->unregisterServer(module);
        module->release();
    }

    int id(int k) const { return clients[static_cast<std::size_t>(k)]->getConnectionId(); }
    ClientSquadManager& squadsOf(int k) { return *clients[static_cast<std::size_t>(k)]->gameLogic().getSquadManager(); }
    // The client's own requests, sent as the local player of its machine.
    template <class F>
    void as(int k, F request)
    {
        auto& players = static_cast<worldtest::NeutralPlayerManager&>(*world::g_playerManager);
        players.local = players.getPlayer(id(k));
        request(squadsOf(k));
        players.local = nullptr;
    }
    // Frames until the client has heard the line; whether it did.
    bool hears(int k, const std::string& line)
    {
        const TestClient& c = *clients[static_cast<std::size_t>(k)];
        return h.run([&] { return std::count(c.lines().begin(), c.lines().end(), line) > 0; }, 5.0);
    }
    int count(int k, const std::string& line) const
    {
        const auto& lines = clients[static_cast<std::size_t>(k)]->lines();
        return static_cast<int>(std::count(lines.begin(), lines.end(), line));
    }
    void settle()
    {
        for (int i = 0; i < 30; ++i)
            h.frame();
    }

    testclient::InProcessServer h;
    GameLogicModule* module = nullptr;
    SquadClientsScripts scripts;
    IPythonHost* savedScripts = nullptr;
    std::vector<TestClient*> clients;
};

TEST_F(SquadClientsTest, FoundingJoiningAndAFullSquad)
{
    as(0, [&](ClientSquadManager& s) { EXPECT_TRUE(s.changeSquadName(1, 1, id(0), "Wolves", false)); });
    ASSERT_TRUE(hears(0, "post 2/14 1")) << ::testing::PrintToString(clients[0]->lines());
    EXPECT_TRUE(hears(0, "post 2/22 " + std::to_string(id(0))));
    // Ranked: the bar's value and maximum, 12 bytes each.
    EXPECT_TRUE(hears(0, "post 2/86"));
    EXPECT_EQ(findSquadManager()->getSquadLeader(1, 1), id(0));
    // The client applied the server's new name.
    EXPECT_TRUE(hears(1, "event " + std::to_string(22) + " ChangeSquadNameEvent"));

    // A name in use in any letter case: notice 15 with that squad's id.
    as(6, [&](ClientSquadManager& s) { s.changeSquadName(1, 3, id(6), "wOLVES", false); });
    EXPECT_TRUE(hears(6, "post 2/15 1"));
    EXPECT_EQ(findSquadManager()->getSquad(1, 3)->getName(), "Charlie");

    for (int k = 1; k <= 5; ++k)
        squadsOf(k).joinSquad(1, 1, id(k));
    ASSERT_TRUE(hears(0, "post 2/22 " + std::to_string(id(5))));
    // Nothing changed on a client before the server's answer.
    EXPECT_TRUE(squadsOf(1).getSquad(1, 1)->getMembers().empty());
    squadsOf(6).joinSquad(1, 1, id(6));
    EXPECT_TRUE(hears(6, "post 2/11 1"));
    EXPECT_EQ(findSquadManager()->getSquad(1, 1)->getMembers().size(), 6u);
    EXPECT_NE(std::find(scripts.events.begin(), scripts.events.end(), "9 " + std::to_string(id(5)) + " 0 1"),
              scripts.events.end());
}

TEST_F(SquadClientsTest, PrivacyLeavingKicksAndTheLeadPassingOn)
{
    as(1, [&](ClientSquadManager& s) { s.changeSquadName(1, 2, id(1), "Hawks", false); });
    ASSERT_TRUE(hears(1, "post 2/14 2"));
    squadsOf(1).setSquadPrivate(1, 2, true, false);
    settle();
    ASSERT_TRUE(findSquadManager()->getSquad(1, 2)->isPrivate());
    squadsOf(2).joinSquad(1, 2, id(2));
    EXPECT_TRUE(hears(1, "post 2/17 " + std::to_string(id(2))));
    EXPECT_TRUE(hears(2, "post 2/12 2"));

    // Public again: two join; the leader kicks one, then leaves himself.
    squadsOf(1).setSquadPrivate(1, 2, false, false);
    settle();
    squadsOf(4).joinSquad(1, 2, id(4));
    ASSERT_TRUE(hears(1, "post 2/22 " + std::to_string(id(4))));
    squadsOf(3).joinSquad(1, 2, id(3));
    ASSERT_TRUE(hears(1, "post 2/22 " + std::to_string(id(3))));
    squadsOf(1).leaveSquad(1, 2, id(3), true);
    EXPECT_TRUE(hears(3, "post 2/20 " + std::to_string(id(3))));
    EXPECT_TRUE(hears(4, "post 2/20 " + std::to_string(id(3))));
    squadsOf(1).leaveSquad(1, 2, id(1), false);
    EXPECT_TRUE(hears(4, "post 2/21 " + std::to_string(id(1))));
    EXPECT_TRUE(hears(4, "post 2/24 " + std::to_string(id(4))));
    EXPECT_EQ(findSquadManager()->getSquadLeader(1, 2), id(4));
    EXPECT_NE(std::find(scripts.events.begin(), scripts.events.end(),
                        "11 2 " + std::to_string(id(1)) + " " + std::to_string(id(4))),
              scripts.events.end());

    // The last member leaves: the squad is public and without orders.
    squadsOf(1).setSquadPrivate(1, 2, true, false); // no longer the leader: refused
    squadsOf(4).leaveSquad(1, 2, id(4), false);
    settle();
    EXPECT_TRUE(findSquadManager()->getSquad(1, 2)->getMembers().empty());
    EXPECT_FALSE(findSquadManager()->getSquad(1, 2)->isPrivate());
}

TEST_F(SquadClientsTest, ACommanderWhoJoinsASquadStopsCommanding)
{
    ASSERT_TRUE(findSquadManager()->assignCommander(1, id(7)));
    EXPECT_TRUE(hears(8, "post 2/33 " + std::to_string(id(7)))) << ::testing::PrintToString(clients[8]->lines());
    // The client's own copy learns the commander from the server's word.
    EXPECT_TRUE(h.run([&] { return squadsOf(8).getCommander(1) == id(7); }, 5.0));
    as(7, [&](ClientSquadManager& s) { s.changeSquadName(1, 4, id(7), "Owls", false); });
    ASSERT_TRUE(hears(7, "post 2/14 4"));
    EXPECT_EQ(findSquadManager()->getCommander(1), -1);
    EXPECT_FALSE(world::g_playerManager->getPlayer(id(7))->isCommander());
    EXPECT_NE(std::find(scripts.events.begin(), scripts.events.end(), "10 1 " + std::to_string(id(7)) + " -1"),
              scripts.events.end());
}

} // namespace
