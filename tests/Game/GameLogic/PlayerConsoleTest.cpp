// The game's players through the console: Player.create, Player.isAi and
// Player.saveAll write the players file, and running it recreates them.

#include "IO/Console/FolderFileManager.h"

#include "Core/ClassManager.h"
#include "Game/GameLogic/GameLogicModule.h"
#include "Game/GameLogic/Player.h"
#include "Game/GameServer/GameModule.h"
#include "Game/GameServer/PlayerManager.h"
#include "Game/GameServer/PlayerManagerRoster.h"
#include "Game/Common/PlayerInput.h"
#include "IO/Console/ConsoleObjects.h"
#include "IO/Console/OldConsole.h"
#include "IO/File/FileManager.h"
#include "Scene/Object/IPlayerManager.h"
#include "Scene/Object/ObjectManager.h"
#include "Scene/Object/WorldCommandLists.h"
#include "Scene/Object/WorldSceneModule.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

namespace game {
namespace {

// Builds the player stack afresh for each test: a temporary folder behind the file manager, a
// console over its own registry, the scene module, and the game and logic modules with the player
// manager as a singleton. A test types commands through line(), looks at the players through
// getPlayerManager() and reads saved files back with fileText(). The stack is published in
// process-wide pointers, so TearDown has to undo what SetUp put there.
class PlayerConsoleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        world::runWorldStartupRegistrations();
        // mkdtemp writes the folder's final name over the six X's, so the pattern has to be a
        // mutable string; a fresh folder per test keeps saved files apart.
        std::string pattern = (std::filesystem::temp_directory_path() / "qv-player-console-XXXXXX").string();
        folder = std::filesystem::path(std::string(mkdtemp(pattern.data())));
        files = std::make_unique<io::test::FolderFileManager>(std::vector<std::string>{}, folder.string());
        io::g_fileManager = files.get();
        io::g_consoleObjects = &registry;
        objects = new world::ObjectManager();
        world::g_objectManager = objects;
        scene = new world::WorldSceneModule();
        scene->init();

        // The process may already have a class manager; ownedClasses then stays null and TearDown
        // leaves that manager in place.
        if (!core::g_classManager) {
            ownedClasses = new core::ClassManager();
            core::g_classManager = ownedClasses;
        }
        core::ClassManager* classes = core::g_classManager;
        // Goes in ahead of the singleton, whose immediate-creation flag asks for the player
        // manager at registration rather than at first use.
        gameModule = new GameModule();
        classes->registerServer(gameModule);
        core::SingletonInfo players;
        players.name = "PlayerManager";
        players.pptr = reinterpret_cast<void**>(&world::g_playerManager);
        players.interfaceId = world::kIdPlayerManager;
        players.classId = world::kClassIdPlayerManager;
        players.flags = core::SRFImmediateCreation;
        classes->registerSingleton(players);
        logicModule = new GameLogicModule();
        classes->registerServer(logicModule);
        logicModule->init();
    }
    void TearDown() override
    {
        // Players go first, while their manager is still published; the rest is undone in the
        // reverse order of SetUp.
        removePlayers();
        core::ClassManager* classes = core::g_classManager;
        logicModule->deinit();
        classes->unregisterServer(logicModule);
        logicModule->release();
        classes->unregisterSingleton("PlayerManager");
        classes->unregisterServer(gameModule);
        gameModule->release();
        if (ownedClasses) {
            core::g_classManager = nullptr;
            ownedClasses->release();
        }
        scene->deinit();
        scene->release();
        world::g_playerManager = nullptr;
        objects->shutdown();
        objects->release();
        world::g_objectManager = nullptr;
        // Both globals point at members of this fixture, so they must not outlive it.
        io::g_consoleObjects = nullptr;
        io::g_fileManager = nullptr;
        // With an error code, remove_all reports a failure here instead of throwing, so a leftover
        // folder fails no test.
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    void removePlayers()
    {
        PlayerManager* manager = getPlayerManager();
        if (!manager)
            return;
        // A copy, because removePlayer changes the manager's own list during the walk.
        const std::vector<world::IPlayer*> list = manager->getPlayers();
        for (world::IPlayer* p : list) {
            manager->removePlayer(p);
            // Removing a player leaves its reference with the caller, who has to drop it.
            p->release();
        }
    }
    std::string line(const std::string& text)
    {
        std::string output;
        console.execute(text + "\n", output, false, false, false, false, true);
        return output;
    }
    std::string fileText(const std::string& name)
    {
        // Binary mode keeps line ends as written for the exact comparisons; a file that cannot be
        // opened reads as an empty string.
        std::ifstream in(folder / name, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::filesystem::path folder;
    std::unique_ptr<io::test::FolderFileManager> files;
    // Declared ahead of the console, whose initializer takes its address, and so also destroyed
    // after it.
    io::ConsoleObjects registry;
    io::OldConsole console{&registry};
    world::ObjectManager* objects = nullptr;
    world::WorldSceneModule* scene = nullptr;
    core::IModule* gameModule = nullptr;
    core::IModule* logicModule = nullptr;
    core::ClassManager* ownedClasses = nullptr;
};

TEST_F(PlayerConsoleTest, SavedPlayersRunBackAsTheSamePlayers)
{
    EXPECT_EQ(line("Player.create Player Bob"), "Bob(0)");
    line("Player.isAi 1");
    EXPECT_EQ(line("Player.create Player Ann"), "Ann(1)");
    line("Player.isNetwork 1");
    EXPECT_EQ(line("Player.create Player Cid"), "Cid(2)");
    // Set and cleared again: Cid must end up with neither flag, and the saved text has no isAi
    // line for him.
    line("Player.isAi 1");
    line("Player.isAi 0");
    auto* bob = dynamic_cast<Player*>(getPlayerManager()->getPlayerByName("Bob"));
    ASSERT_NE(bob, nullptr) << "the game's own player class";
    EXPECT_EQ(bob->getTeam(), -1);

    EXPECT_EQ(line("Player.saveAll"), "1");
    const std::string saved = fileText("level/players.con");
    EXPECT_EQ(saved, "Player.create Player Bob\n"
                     "Player.isAi 1\n"
                     "Player.create Player Ann\n"
                     "Player.isNetwork 1\n"
                     "Player.create Player Cid\n");

    // The names have to be free again, or the create commands in the file would be refused.
    removePlayers();
    std::string result;
    ASSERT_TRUE(console.run("level/players.con", nullptr, 0, result));
    const std::vector<world::IPlayer*>& back = getPlayerManager()->getPlayers();
    ASSERT_EQ(back.size(), 3u);
    EXPECT_EQ(back[0]->getName(), "Bob");
    // The first flag word must be set and the second clear: Bob is AI and not networked, Ann the
    // reverse, Cid neither.
    EXPECT_TRUE(back[0]->hasFlags({world::PFIsAi, world::PFIsNetwork}));
    EXPECT_EQ(back[1]->getName(), "Ann");
    EXPECT_TRUE(back[1]->hasFlags({world::PFIsNetwork, world::PFIsAi}));
    EXPECT_EQ(back[2]->getName(), "Cid");
    EXPECT_TRUE(back[2]->hasFlags({0, world::PFIsAi | world::PFIsNetwork}));
    // Saving the recreated players must give the same text, which shows that the round trip loses
    // and adds nothing.
    EXPECT_EQ(line("Player.saveAll again.con"), "1");
    EXPECT_EQ(fileText("again.con"), saved);
}

TEST_F(PlayerConsoleTest, ARenameKeepsNamesUniqueAmongRegisteredPlayers)
{
    line("Player.create Player Bob");
    line("Player.create Player Ann");
    PlayerManager* manager = getPlayerManager();
    world::IPlayer* ann = manager->getPlayerByName("Ann");
    ann->setName("bob");
    EXPECT_EQ(ann->getName(), "Ann") << "a name in use (in any case) changes nothing";
    ann->setName("Eve");
    EXPECT_EQ(ann->getName(), "Eve");
    EXPECT_EQ(manager->getPlayerByName("Eve"), ann);
    EXPECT_EQ(manager->getPlayerByName("Ann"), nullptr);
}

// The game server drives the game's players through their server face.
TEST_F(PlayerConsoleTest, TheGameServerMakesAndDrivesPlayersOfTheGameClass)
{
    PlayerManagerRoster roster(*getPlayerManager());
    IServerPlayer* face = roster.createPlayer("Joe", 4);
    ASSERT_NE(face, nullptr);
    auto* joe = dynamic_cast<Player*>(getPlayerManager()->getPlayer(4));
    ASSERT_NE(joe, nullptr);
    EXPECT_EQ(face->getNetworkPlayer(), static_cast<game::IPlayer*>(joe));
    EXPECT_EQ(face->getSquadId(), -1) << "no squad reads -1 on the server";
    EXPECT_EQ(face->getTeam(), -1);

    face->setRemote(true);
    face->setAI(false);
    EXPECT_TRUE(joe->isRemote());
    EXPECT_TRUE(joe->hasFlags({world::PFIsNetwork, world::PFIsAi}));
    // setConnected takes the connect time from the game clock, which is shared and therefore put
    // back to 0 afterwards.
    core::setGameTime(12.0);
    face->setConnected(true);
    EXPECT_EQ(joe->getConnectTime(), 12.0f);
    core::setGameTime(0.0);

    EXPECT_TRUE(face->setName("Jo"));
    EXPECT_TRUE(face->setName("JO")) << "its own name in another case";
    line("Player.create Player Ann");
    EXPECT_FALSE(face->setName("ann"));
    // Not "JO": the call with its own name in another case succeeded but left the spelling alone.
    EXPECT_EQ(face->getName(), "Jo");

    PlayerInput input;
    input.setValid(PIThrottle, true);
    input.setValue(PIThrottle, 0.5f);
    face->applyInput(input, 1.0f / 30.0f);
    ASSERT_NE(joe->getInput(), nullptr);
    EXPECT_EQ(joe->getInput()->values[PIThrottle], 0.5f);

    roster.removePlayer(face);
    EXPECT_EQ(getPlayerManager()->getPlayer(4), nullptr);
}

} // namespace
} // namespace game
