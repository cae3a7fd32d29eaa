// The player manager: indexes and names, lookups, ordered lists, squads,
// suspension, team balance.

#include "GameLogicTestSupport.h"

#include "Game/GameServer/PlayerManager.h"
#include "Game/ServerSettings/ServerSettings.h"
#include "IO/Network/NetServices.h"

#include <gtest/gtest.h>

namespace game::test {
namespace {

std::vector<std::string> playerNames(const std::vector<world::IPlayer*>& list)
{
    std::vector<std::string> out;
    for (world::IPlayer* p : list)
        out.push_back(p->getName());
    return out;
}

TEST(PlayerManagerTest, ItIsPublishedForTheWorldAndTheNetworkAndNamesItsClasses)
{
    GameLogicEnvironment g;
    PlayerManager& pm = g.players();
    EXPECT_EQ(world::g_playerManager, static_cast<world::IPlayerManager*>(&pm));
    EXPECT_EQ(net::netServices().players, static_cast<net::INetPlayers*>(&pm));
    EXPECT_EQ(pm.getPlayerClassName(50154), "Player");
    EXPECT_EQ(pm.getPlayerClassName(4), "UnknownPlayerClass");
    EXPECT_EQ(pm.createPlayer("Vehicle", "x", -1), nullptr);
    // An empty class name matches the first class.
    world::IPlayer* p = pm.createPlayer("", "x", -1);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(pm.getActivePlayer(), p);
    EXPECT_EQ(pm.getPlayerCount(), 1);
}

TEST(PlayerManagerTest, IndexesFillTheLowestGapAndATakenIndexOrNameIsRefused)
{
    GameLogicEnvironment g;
    PlayerManager& pm = g.players();
    EXPECT_EQ(pm.createPlayer("Player", "a", -1)->getIndex(), 0);
    pm.createPlayer("Player", "b", 1);
    world::IPlayer* d = pm.createPlayer("Player", "d", 3);
    EXPECT_EQ(pm.createPlayer("Player", "c", -1)->getIndex(), 2);

    // A taken index refuses without touching the active player.
    pm.setActivePlayer(d);
    EXPECT_EQ(pm.createPlayer("Player", "e", 3), nullptr);
    EXPECT_EQ(pm.getActivePlayer(), d);
    // A name taken in another case refuses and clears the active player.
    EXPECT_EQ(pm.createPlayer("Player", "D", 7), nullptr);
    EXPECT_EQ(pm.getActivePlayer(), nullptr);
    EXPECT_EQ(pm.getNumberOfPlayers(), 4);
}

TEST(PlayerManagerTest, LookupsByNameIndexAndText)
{
    GameLogicEnvironment g;
    PlayerManager& pm = g.players();
    world::IPlayer* zero = pm.createPlayer("Player", "Alpha", 0);
    world::IPlayer* seven = pm.createPlayer("Player", "bravo", 7);
    world::IPlayer* named7 = pm.createPlayer("Player", "7", 9);

    EXPECT_EQ(pm.getPlayerByName("ALPHA"), zero);
    struct Case {
        const char* text;
        world::IPlayer* expected;
    };
    const Case cases[] = {{"7", named7}, {"9", named7}, {"0", zero}, {"7a", nullptr}, {"", nullptr}, {"8", nullptr}};
    for (const Case& c : cases)
        EXPECT_EQ(pm.getPlayerByNameOrIndex(c.text), c.expected) << '"' << c.text << '"';

    // The next index wraps; an index not filed has no next.
    EXPECT_EQ(pm.getNextPlayer(0), seven);
    EXPECT_EQ(pm.getNextPlayer(9), zero);
    EXPECT_EQ(pm.getNextPlayer(5), nullptr);

    // After a rename the old name finds nobody; a taken name is refused.
    EXPECT_TRUE(pm.renamePlayer(seven, "Charlie"));
    EXPECT_EQ(pm.getPlayerByName("bravo"), nullptr);
    EXPECT_EQ(pm.getPlayerByName("charlie"), seven);
    EXPECT_FALSE(pm.renamePlayer(zero, "CHARLIE"));
    EXPECT_EQ(zero->getName(), "Alpha");
}

TEST(PlayerManagerTest, RemovingForgetsThePlayerAndTellsTheScriptsOnAServer)
{
    GameLogicEnvironment g;
    g.createServerGameLogic();
    PlayerManager& pm = g.players();
    world::IPlayer* a = pm.createPlayer("Player", "a", -1);
    world::IPlayer* b = pm.createPlayer("Player", "b", -1);
    pm.setLocalPlayer(b);
    EXPECT_TRUE(pm.suspendPlayer(1));
    EXPECT_EQ(pm.getLocalPlayer(), nullptr);
    EXPECT_EQ(pm.getPlayer(1), nullptr);
    EXPECT_EQ(pm.getPlayerByName("b"), b); // the name stays filed
    EXPECT_FALSE(pm.suspendPlayer(1));
    EXPECT_TRUE(pm.resumePlayer(1));
    EXPECT_EQ(pm.getLocalPlayer(), b); // neither remote nor AI
    EXPECT_FALSE(pm.resumePlayer(1));

    pm.removePlayer(a);
    EXPECT_EQ(pm.getPlayerByName("a"), nullptr);
    EXPECT_EQ(pm.getPlayer(0), nullptr);
    EXPECT_EQ(g.scripts.converted, std::vector<int>{0});
    a->release();

    // An auto-controller leaves only its own list.
    auto* ac = static_cast<StandInPlayer*>(pm.createAutoControllerPlayer(40));
    ASSERT_NE(ac, nullptr);
    ac->autoController = true;
    EXPECT_EQ(pm.getNumberOfAutoControllerPlayers(), 1);
    pm.removePlayer(ac);
    EXPECT_EQ(pm.getNumberOfAutoControllerPlayers(), 0);
    EXPECT_EQ(pm.getNumberOfPlayers(), 1);
    ac->release();

    // Removing the last player clears the local player.
    pm.removePlayer(b);
    EXPECT_EQ(pm.getLocalPlayer(), nullptr);
    b->release();
}

TEST(PlayerManagerTest, ScoreAndRankOrders)
{
    GameLogicEnvironment g;
    PlayerManager& pm = g.players();
    auto* a = g.addPlayer("a", 1);
    auto* b = g.addPlayer("b", 1);
    auto* c = g.addPlayer("c", 2);
    auto* d = g.addPlayer("d", 1);
    a->keys = {10, 5, 2, 3};
    b->keys = {10, 5, 2, -1};
    c->keys = {20, 0, 0, 3};
    d->keys = {10, 7, 9, 3};
    // Equal keys keep list order unless the later one connected later.
    EXPECT_EQ(playerNames(pm.getPlayersByScore()), (std::vector<std::string>{"c", "d", "a", "b"}));
    b->connectTime = 5.0f;
    EXPECT_EQ(playerNames(pm.getPlayersByScore()), (std::vector<std::string>{"c", "d", "b", "a"}));
    // Rank -1 sorts first; among equal ranks a lower skill score first.
    EXPECT_EQ(playerNames(pm.getPlayersByRank()), (std::vector<std::string>{"b", "c", "a", "d"}));
    EXPECT_EQ(playerNames(pm.getPlayersOfTeamByRank(1)), (std::vector<std::string>{"b", "a", "d"}));
    // A player no better than the scan's bounds ends the list early.
    a->keys = {-999999, -999999, 999999, 3};
    EXPECT_EQ(playerNames(pm.getPlayersOfTeamByScore(1)), (std::vector<std::string>{"d", "b"}));
}

TEST(PlayerManagerTest, SquadsAndCounts)
{
    GameLogicEnvironment g;
    PlayerManager& pm = g.players();
    auto* a = g.addPlayer("a", 1);
    auto* b = g.addPlayer("b", 1);
    auto* c = g.addPlayer("c", 1);
    auto* d = g.addPlayer("d", 2);
    a->squad = 1;
    a->squadLeader = true;
    b->squad = 1;
    b->commander = true;
    c->squad = 0;
    c->invites = 1u << 1;
    d->squad = 2;
    d->flags = world::PFIsAi;
    EXPECT_EQ(playerNames(pm.getPlayersInSquad(1, 1)), std::vector<std::string>{"a"});
    EXPECT_EQ(pm.countSquadMembers(1, 1), 2); // the commander counts here
    EXPECT_EQ(pm.countSquadMembersOfTeam(1), 2);
    EXPECT_EQ(pm.countSquads(1), 1); // squad 0 does not count
    EXPECT_EQ(playerNames(pm.getSquadLeaders(1)), std::vector<std::string>{"a"});
    EXPECT_EQ(playerNames(pm.getPlayersInvitedToSquad(1, 1)), std::vector<std::string>{"c"});
    EXPECT_EQ(pm.countHumanPlayers(), 3);
    c->connected = false;
    EXPECT_EQ(pm.countConnectedHumanPlayers(), 2);
}

TEST(PlayerManagerTest, TeamBalances)
{
    GameLogicEnvironment g;
    PlayerManager& pm = g.players();
    g.env.settings->teamRatioPercent = 100.0f;
    EXPECT_EQ(pm.teamBalance(), 2);
    g.env.settings->teamRatioPercent = 150.0f;
    EXPECT_EQ(pm.teamBalance(), 1);
    EXPECT_EQ(pm.teamBalanceByWeights(2.0f, 1.0f), 1);
    EXPECT_EQ(pm.teamBalanceByWeights(1.0f, 2.0f), 2);
    // With no players and equal weights the choice is random: both sides
    // come up.
    bool seen[3] = {false, false, false};
    for (int i = 0; i < 64; ++i)
        seen[pm.teamBalanceByWeights(1.0f, 1.0f)] = true;
    EXPECT_TRUE(seen[1] && seen[2]);

    g.env.settings->teamRatioPercent = 100.0f;
    for (int i = 0; i < 5; ++i)
        g.addPlayer("t1_" + std::to_string(i), 1);
    for (int i = 0; i < 4; ++i)
        g.addPlayer("t2_" + std::to_string(i), 2);
    EXPECT_EQ(pm.teamBalance(), 2);
    static_cast<StandInPlayer*>(pm.getPlayerByName("t1_0"))->team = 2;
    EXPECT_EQ(pm.teamBalance(), 1); // 4 and 5
    static_cast<StandInPlayer*>(pm.getPlayerByName("t2_0"))->team = -1;
    static_cast<StandInPlayer*>(pm.getPlayerByName("t2_1"))->team = -1;
    // 4 and 3 with equal weights: the smaller team.
    EXPECT_EQ(pm.teamBalanceByWeights(1.0f, 1.0f), 2);
}

} // namespace
} // namespace game::test
