// The console object SquadManager on the real game server and squad
// manager: the listings, the local player's operations (nothing on a
// dedicated server), the applicant queue, argument counts and the commands'
// absence while no game server runs.

#include "ServerTestSupport.h"

#include "Core/ClassManager.h"
#include "Core/EventManager.h"
#include "Game/GameLogic/SquadManager/SquadManager.h"
#include "Game/GameLogic/SquadManager/SquadManagerCommands.h"
#include "Game/GameServer/GameServer.h"
#include "Game/GameServer/PlayerManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace game::test {
namespace {

// The fixture installs its own event manager, player manager and squad manager for each test. The
// destructor puts the earlier event manager back, while g_squadManager ends as null.
class SquadCommandsTest : public ::testing::Test {
protected:
    SquadCommandsTest() : env(&addSquadManagerCommands)
    {
        // The new event manager goes into the global before the two managers are built, so
        // whatever they look up there is this test's own.
        savedEvents = core::g_eventManager;
        events = new core::EventManager();
        core::g_eventManager = events;
        events->registerEventHandler(2, &notices, 0);
        players = new PlayerManager();
        squads = new SquadManager();
        g_squadManager = squads;
        // The void pointer carries no type, so it has to hold the IRefCounted address already; in
        // a class with several bases that address can differ from &server.
        gamePointer = static_cast<core::IRefCounted*>(static_cast<IGameServer*>(&server));
        publishSingleton(*core::g_classManager, "Game", &gamePointer, kIdGameServer);
    }
    ~SquadCommandsTest() override
    {
        // The order matters: the name "Game" and the global go first, so neither leads to a
        // manager being released.
        withdrawServer();
        g_squadManager = nullptr;
        squads->release();
        // The players leave the manager before they are freed, which happens only when the member
        // owned is destroyed after this body.
        for (auto& p : owned)
            players->removePlayer(p.get());
        players->release();
        events->unregisterEventHandler(2, &notices);
        core::g_eventManager = savedEvents;
        events->release();
    }

    // The returned reference stays valid while owned grows, because the vector moves only the
    // pointers and not the players.
    worldtest::NeutralPlayer& add(const std::string& name, int index, int team)
    {
        owned.push_back(std::make_unique<worldtest::NeutralPlayer>(name, index, team));
        players->addPlayer(owned.back().get());
        return *owned.back();
    }

    // A test may call this early; the null gamePointer then keeps the destructor from
    // unregistering a second time.
    void withdrawServer()
    {
        if (gamePointer)
            core::g_classManager->unregisterSingleton("Game");
        gamePointer = nullptr;
    }

    struct NoticeLog final : core::IEventHandler {
        void handleEvent(int, int eventId, core::Event*, void*) override { ids.push_back(eventId); }
        std::vector<int> ids;
    };

    // Declared first, so it is destroyed last, after the server and the players.
    ServerEnvironment env;
    GameServer server;
    PlayerManager* players = nullptr;
    SquadManager* squads = nullptr;
    std::vector<std::unique_ptr<worldtest::NeutralPlayer>> owned;
    NoticeLog notices;

private:
    core::EventManager* events = nullptr;
    core::EventManager* savedEvents = nullptr;
    void* gamePointer = nullptr;
};

TEST_F(SquadCommandsTest, ListsSquadsInSlotOrderAndTheirMembers)
{
    add("ann", 1, 1);
    add("bob", 2, 1);
    add("cyd", 3, 2);
    // The arguments are team, squad and player. Bob joins before ann, so a listing in joining
    // order would show him first.
    ASSERT_TRUE(squads->joinSquad(1, 3, 2));
    ASSERT_TRUE(squads->joinSquad(1, 3, 1));
    ASSERT_TRUE(squads->changeSquadName(2, 1, 3, "Wolves", false));
    ASSERT_TRUE(squads->setSquadPrivate(2, 1, true, false));

    // In the player manager's order, not the order of joining.
    EXPECT_EQ(env.scripted("squadManager.listSquadMembers 1 3"), "id:1 ann\nid:2 bob\n");
    // A squad without members gives empty text, not an error.
    EXPECT_EQ(env.scripted("squadManager.listSquadMembers 1 4"), "");
    // The slots 0 to 7; the squads 8 and 9 are not listed.
    EXPECT_EQ(env.scripted("squadManager.listSquads 2"),
              "id:0 Unassigned is public.\nid:1 Wolves is private.\nid:2 Bravo is public.\n"
              "id:3 Charlie is public.\nid:4 Delta is public.\nid:5 Echo is public.\n"
              "id:6 Foxtrot is public.\nid:7 Gamma is public.\n");
    EXPECT_EQ(env.scripted("squadManager.listSquads 3"), "");
    // Only the manager is gone here and the console object stays published, so the command is
    // still found and prints nothing.
    g_squadManager = nullptr;
    EXPECT_EQ(env.scripted("squadManager.listSquads 1"), "");
    g_squadManager = squads;
}

TEST_F(SquadCommandsTest, TheLocalPlayersOperationsNeedALocalPlayer)
{
    auto& ann = add("ann", 1, 1);
    add("bob", 2, 1);
    // A dedicated server has no local player: nothing happens.
    EXPECT_EQ(env.scripted("squadManager.joinSquad 2"), "");
    EXPECT_EQ(env.scripted("squadManager.makeMeCommander"), "");
    EXPECT_EQ(env.scripted("squadManager.changeSquadName \"Owls\" 1"), "");
    // The commands print the same empty text with and without a local player, so only the squad,
    // the name and the notices show whether they acted.
    EXPECT_EQ(ann.getSquadId(), 0);
    EXPECT_EQ(squads->getSquad(1, 2)->getName(), "Bravo");
    EXPECT_TRUE(notices.ids.empty());

    // With one they act for him; a refused rename posts notice 15 here.
    players->setLocalPlayer(&ann);
    EXPECT_EQ(env.scripted("squadManager.changeSquadName \"Owls\" 0"), "");
    EXPECT_EQ(ann.getSquadId(), 0);
    // Counting the id 15 alone lets other notices of the category be in the log too.
    EXPECT_EQ(std::count(notices.ids.begin(), notices.ids.end(), 15), 1);
    env.scripted("squadManager.joinSquad 2");
    EXPECT_EQ(ann.getSquadId(), 2);
    env.scripted("squadManager.leaveSquad 2");
    EXPECT_NE(ann.getSquadId(), 2);
    // No local player is left set when the destructor removes ann from the manager.
    players->setLocalPlayer(nullptr);
}

TEST_F(SquadCommandsTest, TheNextApplicantIsTakenOutOfTheQueue)
{
    add("ann", 1, 1);
    add("bob", 2, 1);
    ASSERT_TRUE(squads->applyForCommander(1, 1));
    ASSERT_TRUE(squads->applyForCommander(2, 1));
    // Team 1's queue goes from two to one; the same command for team 2, which has no applicants,
    // must leave it at one.
    env.scripted("squadManager.popNextCommanderApplicant 1");
    EXPECT_EQ(squads->getTeamRecord(1)->applicants.size(), 1u);
    env.scripted("squadManager.popNextCommanderApplicant 2");
    EXPECT_EQ(squads->getTeamRecord(1)->applicants.size(), 1u);
}

TEST_F(SquadCommandsTest, WrongArgumentCountsAndNoServerAreRefused)
{
    add("ann", 1, 1);
    players->setLocalPlayer(owned.front().get());
    // Ann is the local player and sits in squad 3, so a command that ran in spite of its arguments
    // would have something to change.
    ASSERT_TRUE(squads->joinSquad(1, 3, 1));
    const char* refused[] = {
        "squadManager.changeSquadName \"Owls\"",
        "squadManager.listSquads",
        "squadManager.listSquads 1 2",
        "squadManager.listSquadMembers 1",
        "squadManager.joinSquad",
    };
    // Searching backwards from position 0 can match only at the very start, so this tests for the
    // prefix.
    for (const char* line : refused)
        EXPECT_EQ(env.scripted(line).rfind("error: ", 0), 0u) << line;
    EXPECT_EQ(squads->getSquad(1, 3)->getName(), "Charlie");
    EXPECT_EQ(owned.front()->getSquadId(), 3);

    withdrawServer();
    // The argument count is right here, so the refusal comes from the missing object. The squad
    // manager still lives, and ann's squad can be checked afterwards.
    EXPECT_EQ(env.scripted("squadManager.listSquads 1"), "error: Unknown object or method!");
    EXPECT_EQ(env.scripted("squadManager.leaveSquad 3"), "error: Unknown object or method!");
    EXPECT_EQ(owned.front()->getSquadId(), 3);
    players->setLocalPlayer(nullptr);
}

} // namespace
} // namespace game::test
