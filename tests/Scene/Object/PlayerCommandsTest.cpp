// The Player console commands through the console, against a stand-in player
// manager whose players save themselves with the players-file writer; and
// the players file written and run back.

#include "../../IO/Console/FolderFileManager.h"

#include "IO/Console/ConsoleObjects.h"
#include "IO/Console/OldConsole.h"
#include "IO/File/FileManager.h"
#include "Scene/Object/IObject.h"
#include "Scene/Object/IObjectManager.h"
#include "Scene/Object/IPlayer.h"
#include "Scene/Object/IPlayerManager.h"
#include "Scene/Object/Object.h"
#include "Scene/Object/ObjectManager.h"
#include "Scene/Object/PlayersFile.h"
#include "Scene/Object/WorldCommandLists.h"
#include "Scene/Object/WorldSceneModule.h"

#include "NeutralPlayer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

using namespace world;

namespace {

// Declared ahead because the player keeps a reference to its manager, while the manager creates
// and owns players.
class StandInPlayerManager;

// A player that records what the vehicle commands hand over and can be saved through the console
// interface. The saveable part is a wrapper member built on the player itself, so it lives exactly
// as long as the player does.
class StandInPlayer final : public worldtest::NeutralPlayer {
public:
    StandInPlayer(StandInPlayerManager& manager, std::string name, int index)
        : NeutralPlayer(std::move(name), index, 0), m_manager(manager), m_saveable(*this)
    {
    }
    // The result is an untyped pointer, so each branch first converts to the interface that was
    // asked for; a caller casting back to that interface would otherwise get a wrong address.
    void* queryInterface(int id) override
    {
        if (id == 1 || id == kIdPlayer)
            return static_cast<IPlayer*>(this);
        if (id == kIdConsoleSaveable)
            return static_cast<IConsoleSaveable*>(&m_saveable);
        return nullptr;
    }
    bool setVehicle(IObject* object, int inputId, bool) override
    {
        vehicle = object;
        lastInputId = inputId;
        return true;
    }
    bool saveConsoleLines(std::ostream& stream);

    // Starts at -2 so that a test can tell "not called yet" from the -1 passed when a command
    // names no input.
    int lastInputId = -2;

private:
    StandInPlayerManager& m_manager;
    ConsoleSaveableOf<StandInPlayer> m_saveable;
};

// Owns its players and keeps a second list of plain pointers, because the interface hands out a
// vector of IPlayer pointers. Both lists must change together.
class StandInPlayerManager final : public IPlayerManager {
public:
    // The counts are fixed because the manager is a plain member of the fixture: a release must
    // not delete it.
    int addRef() override { return 1; }
    int getRefCount() override { return 1; }
    int release() override { return 1; }
    void* queryInterface(int) override { return nullptr; }

    IPlayer* createPlayer(const std::string& typeName, const std::string& name, int) override
    {
        // Accepts a non-empty beginning of "Player": "Pl" passes, while "Players" and an empty
        // type name are refused.
        if (typeName.empty() || std::string("Player").compare(0, typeName.size(), typeName) != 0)
            return nullptr;
        if (findPlayer(name)) {
            // A name in use also drops the selection, so commands that follow a failed create do
            // not change the player selected before.
            m_active = nullptr;
            return nullptr;
        }
        // The index is the number of players owned before this one, so the first gets 0 and the
        // second 1. Each player sits in its own allocation, so pointers to it stay valid when the
        // vector grows.
        m_owned.push_back(std::make_unique<StandInPlayer>(*this, name, static_cast<int>(m_owned.size())));
        m_players.push_back(m_owned.back().get());
        m_active = m_owned.back().get();
        return m_active;
    }
    IPlayer* getActivePlayer() override { return m_active; }
    void setActivePlayer(IPlayer* player) override { m_active = player; }
    IPlayer* findPlayer(const std::string& name) override
    {
        for (IPlayer* p : m_players)
            if (p->getName() == name)
                return p;
        return nullptr;
    }
    const std::vector<IPlayer*>& getPlayers() override { return m_players; }
    IPlayer* getPlayer(int index) override
    {
        for (IPlayer* p : m_players)
            if (p->getIndex() == index)
                return p;
        return nullptr;
    }
    IPlayer* getLocalPlayer() override { return nullptr; }
    std::string getPlayerClassName(int classId) override
    {
        return classId == 50154 ? "Player" : "UnknownPlayerClass";
    }
    void listPlayerClasses(std::vector<std::pair<int, std::string>>& out) override
    {
        out = {{50154, "Player"}};
    }
    bool saveAll(const std::string& fileName) override { return savePlayersFile(*this, fileName); }

    // A player the way a client would name it.
    StandInPlayer* addJoined(const std::string& name, std::uint32_t flags)
    {
        // Takes the name as it comes, with no check for duplicates or line breaks, and leaves the
        // active player alone, unlike createPlayer.
        m_owned.push_back(std::make_unique<StandInPlayer>(*this, name, static_cast<int>(m_owned.size())));
        m_owned.back()->flags = flags;
        m_players.push_back(m_owned.back().get());
        return m_owned.back().get();
    }
    // The active pointer has to be reset with the lists, since it refers to a player that is
    // deleted here. Indexes start again at 0 afterwards.
    void clear()
    {
        m_players.clear();
        m_owned.clear();
        m_active = nullptr;
    }

private:
    std::vector<std::unique_ptr<StandInPlayer>> m_owned;
    std::vector<IPlayer*> m_players;
    IPlayer* m_active = nullptr;
};

// Defined after the manager because the call to getPlayerClassName needs its full type.
bool StandInPlayer::saveConsoleLines(std::ostream& stream)
{
    stream << playerBlockText(*this, m_manager.getPlayerClassName(getClassId()));
    return true;
}

// Runs console lines against a real console, object manager and scene module, with files kept in a
// temporary folder of the test's own. The player manager is not installed here; tests that want
// one set the global themselves.
class PlayerCommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        runWorldStartupRegistrations();
        // mkdtemp writes the final name over the X characters, so it needs a string it may change.
        std::string pattern = (std::filesystem::temp_directory_path() / "qv-players-XXXXXX").string();
        folder = std::filesystem::path(std::string(mkdtemp(pattern.data())));
        files = std::make_unique<io::test::FolderFileManager>(std::vector<std::string>{}, folder.string());
        // The file manager, the registry and the object manager are all in place before the scene
        // module is initialised.
        io::g_fileManager = files.get();
        io::g_consoleObjects = &registry;
        objects = new ObjectManager();
        g_objectManager = objects;
        scene = new WorldSceneModule();
        scene->init();
    }
    // Undoes SetUp from the scene module backwards, so the module shuts down while the object
    // manager and the registry still exist. The globals are cleared so that no pointer leaks into
    // the next test.
    void TearDown() override
    {
        scene->deinit();
        scene->release();
        g_playerManager = nullptr;
        objects->shutdown();
        objects->release();
        g_objectManager = nullptr;
        io::g_consoleObjects = nullptr;
        io::g_fileManager = nullptr;
        // With an error code, a folder that cannot be removed does not throw out of the teardown.
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }

    // Runs one command and returns what it printed; the line end is added here.
    std::string line(const std::string& text)
    {
        std::string output;
        console.execute(text + "\n", output, false, false, false, false, true);
        return output;
    }
    // Reads in binary so that line ends compare byte for byte. A file that cannot be opened gives
    // an empty string.
    std::string fileText(const std::string& name)
    {
        std::ifstream in(folder / name, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::filesystem::path folder;
    std::unique_ptr<io::test::FolderFileManager> files;
    io::ConsoleObjects registry;
    // Must stay below the registry, whose address it takes: members are built in order of
    // declaration.
    io::OldConsole console{&registry};
    ObjectManager* objects = nullptr;
    WorldSceneModule* scene = nullptr;
    StandInPlayerManager players;
};

TEST_F(PlayerCommandsTest, InactiveWithoutAPlayerManager)
{
    // Without a manager these commands answer just as an unknown command would.
    for (const char* command : {"Player.create Player Bob", "Player.list", "Player.saveAll", "Player.isAi"})
        EXPECT_EQ(line(command), "Unknown object or method!") << command;
}

TEST_F(PlayerCommandsTest, CreateSelectFlagsAndList)
{
    // Set after the module was initialised, so the commands have to look at the global when they
    // run.
    g_playerManager = &players;
    EXPECT_EQ(line("Player.list"), "");
    EXPECT_EQ(line("Player.isAi"), "Unknown object or method!") << "no active player";
    EXPECT_EQ(line("Player.listPlayerClasses"), "Player\n");
    EXPECT_EQ(line("Player.create Player Bob"), "Bob(0)");
    EXPECT_EQ(line("Player.active"), "Bob(0)");
    EXPECT_EQ(line("Player.create Player Bob"), "NoPlayer") << "a name in use";
    EXPECT_EQ(line("Player.active"), "NoPlayer");
    // The refused second Bob used up no index, so Ann gets 1.
    EXPECT_EQ(line("Player.create Player Ann"), "Ann(1)");
    EXPECT_EQ(line("Player.list"), "Bob\nAnn\n");

    line("Player.active Bob");
    EXPECT_EQ(line("Player.name"), "Bob");
    line("Player.isNetwork 1");
    line("Player.isAi 1");
    // The two calls only read, so the order in which the operands are evaluated makes no
    // difference.
    EXPECT_EQ(line("Player.isAi") + line("Player.isNetwork"), "11");
    line("Player.isAi 0");
    EXPECT_EQ(line("Player.isAi") + line("Player.isNetwork"), "01") << "only flag 1 cleared";

    EXPECT_EQ(line("Player.vehicle"), "NoObject");
    EXPECT_EQ(line("Player.active nobody"), "");
    EXPECT_EQ(line("Player.name"), "Unknown object or method!") << "an unknown name leaves no active player";
}

TEST_F(PlayerCommandsTest, VehicleByObjectName)
{
    g_playerManager = &players;
    auto* tank = new Object(nullptr);
    tank->initialize();
    tank->setName("tank");
    line("Player.create Player Bob");
    line("Player.vehicle tank");
    EXPECT_EQ(line("Player.vehicle"), "tank");
    // The cast holds because this manager creates no other kind of player.
    auto* bob = static_cast<StandInPlayer*>(players.findPlayer("Bob"));
    // Setting the vehicle by name alone passes -1 as the input id.
    EXPECT_EQ(bob->lastInputId, -1);
    EXPECT_EQ(line("Player.setVehicleWithInputId tank 3"), "1");
    EXPECT_EQ(bob->lastInputId, 3);
    tank->destroy(true);
}

TEST_F(PlayerCommandsTest, SaveAllRunsBackToTheSamePlayersAndNoOtherLine)
{
    g_playerManager = &players;
    EXPECT_EQ(line("Player.saveAll"), "1");
    EXPECT_EQ(fileText("level/players.con"), "") << "no players: an empty file";

    // Each player stands for one case: a flag, a line break that would start a command of its own,
    // a blank that needs quotes, a quote character, and no flags at all. The names with the line
    // break and the quote are left out of the file.
    players.addJoined("Bob", PFIsAi);
    players.addJoined("Eve\nPlayer.create Player Mallory", PFIsNetwork);
    players.addJoined("Sam Smith", PFIsNetwork);
    players.addJoined("Zed\"", 0);
    players.addJoined("Ann", 0);
    // The answer is still 1 although two players were left out.
    EXPECT_EQ(line("Player.saveAll"), "1");
    const std::string saved = fileText("level/players.con");
    EXPECT_EQ(saved, "Player.create Player Bob\n"
                     "Player.isAi 1\n"
                     "Player.create Player \"Sam Smith\"\n"
                     "Player.isNetwork 1\n"
                     "Player.create Player Ann\n");

    // Run back into an empty manager: the same players with the same flags.
    players.clear();
    std::string result;
    ASSERT_TRUE(console.run("level/players.con", nullptr, 0, result));
    const std::vector<IPlayer*>& back = players.getPlayers();
    // Stops the test on a wrong count, because the lines below index the list.
    ASSERT_EQ(back.size(), 3u);
    EXPECT_EQ(back[0]->getName(), "Bob");
    // The first value holds flags that must be set, the second flags that must be clear.
    EXPECT_TRUE(back[0]->hasFlags({PFIsAi, PFIsNetwork}));
    EXPECT_EQ(back[1]->getName(), "Sam Smith");
    EXPECT_TRUE(back[1]->hasFlags({PFIsNetwork, PFIsAi}));
    EXPECT_EQ(back[2]->getName(), "Ann");
    EXPECT_TRUE(back[2]->hasFlags({0, PFIsAi | PFIsNetwork}));
}

TEST_F(PlayerCommandsTest, SaveAllKeepsItsFileBelowTheRoots)
{
    g_playerManager = &players;
    players.addJoined("Bob", 0);
    // Refused are an absolute path, a climb at the start, a climb hidden behind a folder (down
    // one, up two), a drive letter and a path that begins with a marker.
    const struct {
        const char* argument;
        const char* answer;
    } cases[] = {
        {"/tmp/players.con", "0"},   {"../players.con", "0"}, {"level/../../x.con", "0"},
        {"c:/players.con", "0"},     {"@HOME@/x.con", "0"},   {"saved.con", "1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(line(std::string("Player.saveAll ") + c.argument), c.answer) << c.argument;
    EXPECT_EQ(fileText("saved.con"), "Player.create Player Bob\n");
    // "../players.con" would have landed here, beside the test's folder.
    EXPECT_FALSE(std::filesystem::exists(folder.parent_path() / "players.con"));
}

} // namespace
