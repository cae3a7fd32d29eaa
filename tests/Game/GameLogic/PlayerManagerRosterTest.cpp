// The game server's roster over the player manager: players of the player
// class serve through their server face; a player without one is undone.

#include "GameLogicTestSupport.h"

#include "Game/GameServer/GameServer.h"
#include "Game/GameServer/PlayerManager.h"
#include "Game/GameServer/PlayerManagerRoster.h"

#include <gtest/gtest.h>

namespace game::test {
namespace {

// The server face of a stand-in player: identity from its owner, neutral
// answers otherwise.
class RosterTestFace final : public NeutralServerPlayer {
public:
    explicit RosterTestFace(StandInPlayer& owner) : m_owner(owner) {}
    int getIndex() override { return m_owner.index; }
    const std::string& getName() override { return m_owner.name; }
    int getTeam() override { return m_owner.team; }
    bool isRemote() override { return remote; }
    void setRemote(bool r) override { remote = r; }
    bool isAI() override { return ai; }
    void setAI(bool a) override { ai = a; }

    bool remote = false;
    bool ai = false;

private:
    StandInPlayer& m_owner;
};

class PlayerManagerRosterTest : public ::testing::Test {
protected:
    ~PlayerManagerRosterTest() override { StandInPlayer::makeServerFace = nullptr; }

    void giveFaces()
    {
        StandInPlayer::makeServerFace = [this](StandInPlayer& player) {
            faces.push_back(std::make_unique<RosterTestFace>(player));
            return faces.back().get();
        };
    }

    GameLogicEnvironment g;
    std::vector<std::unique_ptr<RosterTestFace>> faces;
};

TEST_F(PlayerManagerRosterTest, PlayersOfTheClassServeThroughTheirFace)
{
    giveFaces();
    PlayerManager& pm = g.players();
    PlayerManagerRoster roster(pm);
    IServerPlayer* a = roster.createPlayer("Alpha", 3);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->getIndex(), 3);
    EXPECT_EQ(a->getName(), "Alpha");
    // The manager holds the player: the world and the game server see one.
    EXPECT_EQ(serverFaceOf(pm.getPlayer(3)), a);
    EXPECT_EQ(roster.getPlayer(3), a);
    EXPECT_EQ(roster.findPlayer("ALPHA"), a);
    // A taken index or name, or no index, makes nobody.
    EXPECT_EQ(roster.createPlayer("Other", 3), nullptr);
    EXPECT_EQ(roster.createPlayer("alpha", 4), nullptr);
    EXPECT_EQ(roster.createPlayer("Other", -1), nullptr);
    IServerPlayer* b = roster.createPlayer("Bravo", 1);
    ASSERT_NE(b, nullptr);
    std::vector<IServerPlayer*> all;
    roster.getPlayers(all);
    EXPECT_EQ(all, (std::vector<IServerPlayer*>{a, b}));
    EXPECT_EQ(roster.getPlayerCount(), 2);

    roster.removePlayer(a);
    EXPECT_EQ(pm.getPlayer(3), nullptr);
    EXPECT_EQ(roster.findPlayer("Alpha"), nullptr);
    EXPECT_EQ(roster.getPlayerCount(), 1);
    // A face the manager does not hold is left alone.
    RosterTestFace stray(*static_cast<StandInPlayer*>(pm.getPlayer(1)));
    roster.removePlayer(&stray);
    EXPECT_EQ(roster.getPlayer(1), b);
}

TEST_F(PlayerManagerRosterTest, APlayerWithoutAFaceIsUndoneAndLeftOut)
{
    PlayerManager& pm = g.players();
    PlayerManagerRoster roster(pm);
    EXPECT_EQ(roster.createPlayer("Alpha", 3), nullptr);
    EXPECT_EQ(pm.getNumberOfPlayers(), 0);
    EXPECT_EQ(pm.getPlayerByName("Alpha"), nullptr);
    // A world player made some other way is not in the server's lists.
    ASSERT_NE(pm.createPlayerOfClass(kClassIdStandardPlayer, "Bravo", 1), nullptr);
    EXPECT_EQ(roster.getPlayer(1), nullptr);
    EXPECT_EQ(roster.getPlayerCount(), 0);
}

TEST_F(PlayerManagerRosterTest, TheGameServerUsesAPublishedRosterElseTheManagers)
{
    giveFaces();
    IPlayerRoster* own = currentPlayerRoster();
    ASSERT_NE(own, nullptr);
    ASSERT_NE(own->createPlayer("Alpha", 0), nullptr);
    EXPECT_EQ(g.players().getNumberOfPlayers(), 1);
    PlayerManagerRoster other(g.players());
    setPlayerRoster(&other);
    EXPECT_EQ(currentPlayerRoster(), &other);
    setPlayerRoster(nullptr);
    EXPECT_EQ(currentPlayerRoster(), own);
}

TEST_F(PlayerManagerRosterTest, AutoControllerPlayersTakeIndexesFrom256AndPlayAsRemoteAI)
{
    giveFaces();
    auto* server = new GameServer();
    EXPECT_EQ(server->createAutoControllerPlayer(), 256);
    EXPECT_EQ(server->createAutoControllerPlayer(), 257);
    EXPECT_EQ(g.players().getNumberOfAutoControllerPlayers(), 2);
    ASSERT_FALSE(faces.empty());
    EXPECT_TRUE(faces.back()->ai);
    EXPECT_TRUE(faces.back()->remote);
    server->release();
    // They are the manager's to remove.
    const PlayerManager::PlayerList made = g.players().getAutoControllerPlayers();
    for (world::IPlayer* player : made) {
        g.players().removeAutoControllerPlayer(player);
        player->release();
    }
}

// Removing an auto-controller player (the AI's effector does so through
// the game server) releases it, and its index is free again; the level's
// unload removes the rest.
TEST_F(PlayerManagerRosterTest, RemovedAutoControllerPlayersAreReleasedAndTheirIndexesReused)
{
    giveFaces();
    auto* server = new GameServer();
    ASSERT_EQ(server->createAutoControllerPlayer(), 256);
    ASSERT_EQ(server->createAutoControllerPlayer(), 257);
    auto* first = static_cast<StandInPlayer*>(g.players().getAutoControllerPlayer(256));
    ASSERT_NE(first, nullptr);
    // A game player of index 256 and up calls itself an auto controller.
    for (world::IPlayer* made : g.players().getAutoControllerPlayers())
        static_cast<StandInPlayer*>(made)->autoController = true;
    first->addRef();
    server->destroyPlayer(first);
    EXPECT_EQ(first->getRefCount(), 1) << "the manager's reference was not released";
    first->release();
    EXPECT_EQ(g.players().getAutoControllerPlayer(256), nullptr);
    EXPECT_EQ(g.players().getNumberOfAutoControllerPlayers(), 1);
    // 256 is free again; 257 is taken.
    EXPECT_EQ(server->createAutoControllerPlayer(), 256);
    EXPECT_EQ(g.players().getNumberOfAutoControllerPlayers(), 2);
    for (world::IPlayer* made : g.players().getAutoControllerPlayers())
        static_cast<StandInPlayer*>(made)->autoController = true;
    // The unload of a level removes every one.
    server->unloadLevel();
    EXPECT_EQ(g.players().getNumberOfAutoControllerPlayers(), 0);
    server->release();
}

} // namespace
} // namespace game::test
