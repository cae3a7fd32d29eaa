// The round's, the settings' and the server's host functions: start-up
// settings, tickets and limits of the two teams, the sends to clients with
// their limits, the end-of-round data block, the server settings by name,
// remote console lines and feedback, and the host's log stream.
#include "Game/Python/PythonApi.h"

#include "PythonTestSupport.h"
#include "../GameServer/NeutralGameServer.h"

#include "Core/ClassManager.h"
#include "Core/EventManager.h"
#include "Game/Common/NetworkEvent.h"
#include "Game/Common/PostRemoteEvent.h"
#include "Game/Common/RequestEvents.h"
#include "Game/Demo/DemoConsole.h"
#include "Game/Python/PythonHostOutput.h"
#include "Game/Common/PlayerReportEvents.h"
#include "Game/GameLogic/DamageRules.h"
#include "Game/GameLogic/Player.h"
#include "Game/GameLogic/PlayerScore.h"
#include "Game/GameLogic/ScoreManager.h"
#include "Game/GameLogic/ServerGameLogic.h"
#include "Game/Common/IGameServer.h"
#include "Game/GameServer/PlayerManager.h"
#include "Game/ServerSettings/ServerSettings.h"
#include "IO/Console/ConsoleBinding.h"
#include "IO/Console/ConsoleObjects.h"
#include "IO/Console/OldConsole.h"
#include "IO/Network/BitStream.h"

#include "RulesTestSupport.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <deque>
#include <fstream>
#include <sstream>

namespace pythontest {
namespace {

// The game server's sends as the scripts make them, one text each.
class RecordingServer final : public gametest::NeutralGameServer {
public:
    // Empty until a test sets mapName, which is how the tests stand for a server that has not
    // loaded a level.
    std::string getMapName() override { return mapName; }
    void sendEventToAll(game::NetworkEvent* event) override { note("all", event); }
    void sendEventToConnectedPlayer(game::NetworkEvent* event, int playerIndex) override
    {
        note("player " + std::to_string(playerIndex), event);
    }
    // The text keeps this method's argument order, not the script's: sgl_sendTextMessage(3, 14, 1,
    // 'welcome', 0) names the receiver first, but is noted as "text welcome 14 1 3 0".
    bool sendTextMessage(const std::string& text, int channel, int type, int receiver, int flag) override
    {
        calls.push_back("text " + text + " " + std::to_string(channel) + " " + std::to_string(type) + " " +
                        std::to_string(receiver) + " " + std::to_string(flag));
        return true;
    }
    void sendMedalEvent(int p, int medal, int value, int extra) override
    {
        calls.push_back("medal " + std::to_string(p) + " " + std::to_string(medal) + " " + std::to_string(value) +
                        " " + std::to_string(extra));
    }
    void sendRankEvent(int p, int rank, int score) override
    {
        calls.push_back("rank " + std::to_string(p) + " " + std::to_string(rank) + " " + std::to_string(score));
    }
    void sendDataBlockToAll(int kind, const std::uint8_t* bytes, std::uint32_t length) override
    {
        // Only the kind goes into calls. The bytes are copied to block, so that a test can decode
        // them after the sender's buffer is gone.
        calls.push_back("block " + std::to_string(kind));
        block.assign(bytes, bytes + length);
    }
    void setAbortedConnection(int p) override { calls.push_back("abort " + std::to_string(p)); }
    void handleRankChallenge(int p, int rank) override
    {
        calls.push_back("challenge " + std::to_string(p) + " " + std::to_string(rank));
    }

    // Turns an event into one line by its dynamic type. A hud event for player 1 becomes "send
    // player 1 post 2/91 -2": receiver, channel/id, then the data. An event of neither type leaves
    // just "send" and the receiver, so a wrong event type shows up as a mismatch.
    void note(const std::string& to, game::NetworkEvent* event)
    {
        std::string text = "send " + to;
        if (auto* post = dynamic_cast<game::PostRemoteEvent*>(event)) {
            std::int32_t data = 0;
            // The first four payload bytes are taken as an integer, so a noted post event must
            // carry at least that many. memcpy avoids any demand on the payload's alignment.
            std::memcpy(&data, post->getPayload(), 4);
            text += " post " + std::to_string(post->getChannel()) + "/" + std::to_string(post->getEngineEventId()) +
                    " " + std::to_string(data);
        } else if (auto* command = dynamic_cast<game::PythonCommandEvent*>(event)) {
            text += " command " + std::to_string(command->getCommandId()) + " " +
                    std::to_string(command->getPlayerIndex());
            for (std::int32_t v : command->getValues())
                text += " " + std::to_string(v);
        }
        calls.push_back(text);
    }

    std::string mapName;
    std::vector<std::string> calls;
    std::vector<std::uint8_t> block;
};

// What reaches an engine event channel: (channel/id, the int or feedback).
class EventCatcher final : public core::IEventHandler {
public:
    void handleEvent(int category, int eventId, core::Event*, void* data) override
    {
        // Each event gives one line starting with category/id. Category 2 adds the integer behind
        // data, as in "2/71 1"; console feedback adds the player index and text. Without data only
        // the two numbers are kept, and nothing is read through the null pointer.
        std::string text = std::to_string(category) + "/" + std::to_string(eventId);
        if (category == 6 && eventId == game::kNetworkEventRemoteConsoleFeedback && data) {
            const auto* feedback = static_cast<const game::RemoteConsoleFeedback*>(data);
            text += " " + std::to_string(feedback->playerIndex) + " " + feedback->text;
        } else if (category == 2 && data) {
            std::int32_t value = 0;
            std::memcpy(&value, data, 4);
            text += " " + std::to_string(value);
        }
        seen.push_back(text);
    }
    std::vector<std::string> seen;
};

// Counts runs of both console methods below. It is global because the methods are bound as a plain
// function; SetUp sets it back to 0 for each test.
int g_roundTestCounted = 0;
std::string roundTestCount()
{
    ++g_roundTestCounted;
    return "counted";
}

// A started host with `attempt`, a class manager with the recording server
// as "Game", an event manager, a score manager, a server game logic, a
// player manager with Alice (1) and Bob (3), and the console commands
// test.count (scripts only), typed.count (the server console's access too)
// and Game.crash.
class RoundFunctionsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_savedClasses = core::g_classManager;
        classes = new core::ClassManager();
        core::g_classManager = classes;
        // The singleton entry stores an untyped pointer, so the cast to the IRefCounted base has
        // to happen before the type is lost. The entry points at m_gamePointer itself, which
        // therefore must live as long as the registration.
        m_gamePointer = static_cast<core::IRefCounted*>(static_cast<game::IGameServer*>(&server));
        core::SingletonInfo info;
        info.name = "Game";
        info.pptr = &m_gamePointer;
        info.interfaceId = game::kIdGameServer;
        info.flags = core::SRFExternal;
        classes->registerSingleton(info);
        m_savedEvents = core::g_eventManager;
        events = new core::EventManager();
        core::g_eventManager = events;
        // The shared catcher listens to these two categories only; a test that needs another one,
        // such as 0 for kills, registers its own handler. TearDown must unregister the same two.
        for (int c : {2, 6})
            events->registerEventHandler(c, &catcher, 0);
        scores = new game::ScoreManager();
        game::g_scoreManager = scores;
        logic = new game::ServerGameLogic();
        game::g_gameLogic = logic;
        manager = new game::PlayerManager();
        // The position in players is not the player index: players[0] is Alice with index 1,
        // players[1] is Bob with index 3. The gap at 2 keeps an index from being mistaken for a
        // running number.
        for (auto [name, index] : {std::pair{"Alice", 1}, {"Bob", 3}}) {
            auto* p = new game::Player(index);
            p->setName(name);
            manager->addPlayer(p);
            players.push_back(p);
        }
        io::ConsoleCommandBuilder b(commands);
        // Both objects run the same counter, so a test can tell from g_roundTestCounted whether a
        // line was really run or only answered, and which access it had.
        b.object("test", 2, 0);
        b.method("count", &roundTestCount);
        // The same for a line typed at the server console.
        b.object("typed", 1, 0);
        b.method("count", &roundTestCount);
        game::addGameModuleCommands(commands);
        io::g_consoleObjects->registerMethods(commands);
        g_roundTestCounted = 0;
        // The interpreter starts once managers, players and commands are in place. A failed ASSERT
        // here skips the test body, but TearDown still runs, so everything it releases has to be
        // created above this point.
        ASSERT_TRUE(env.start());
        // attempt hands a raised exception back as a value. The repr that eval takes then reads,
        // for example, "RuntimeError('bad attribute')", where a bare eval would only give
        // "<error>".
        ASSERT_TRUE(env.run("import host\n"
                            "def attempt(f):\n"
                            "    try:\n"
                            "        return f()\n"
                            "    except Exception as e:\n"
                            "        return e\n"));
    }
    void TearDown() override
    {
        // Scripts go first, while the objects they can reach still exist. Below, the globals for
        // score manager and game logic are cleared before the objects are released, so they never
        // point at something freed.
        env.host.shutdownScripts();
        io::g_consoleObjects->unregisterMethods(commands);
        // Each player leaves the manager before the fixture gives up its own reference, and all of
        // them are gone before the manager is released.
        for (game::Player* p : players) {
            manager->removePlayer(p);
            p->release();
        }
        manager->release();
        game::g_gameLogic = nullptr;
        logic->release();
        game::g_scoreManager = nullptr;
        scores->release();
        for (int c : {2, 6})
            events->unregisterEventHandler(c, &catcher);
        core::g_eventManager = m_savedEvents;
        events->release();
        // The entry points into this fixture, so it is removed before the class manager is
        // released.
        classes->unregisterSingleton("Game");
        core::g_classManager = m_savedClasses;
        classes->release();
        // Tests point this global at a ServerSettings on their own stack, which is already gone by
        // now.
        game::g_serverSettings = nullptr;
    }
    // The lambda delays the whole expression until it is inside attempt's try block, so errors
    // from evaluating the arguments are caught as well.
    std::string attempt(const std::string& expression) { return env.eval("attempt(lambda: " + expression + ")"); }

    // Declared first and therefore destroyed last, after the server, the catcher and the command
    // list. Its destructor shuts the scripts down a second time after TearDown has already done
    // so.
    ScriptHostEnvironment env;
    RecordingServer server;
    EventCatcher catcher;
    core::ClassManager* classes = nullptr;
    core::EventManager* events = nullptr;
    game::ScoreManager* scores = nullptr;
    game::ServerGameLogic* logic = nullptr;
    game::PlayerManager* manager = nullptr;
    std::vector<game::Player*> players;
    io::ConsoleMethodList commands;

private:
    void* m_gamePointer = nullptr;
    core::ClassManager* m_savedClasses = nullptr;
    core::EventManager* m_savedEvents = nullptr;
};

TEST_F(RoundFunctionsTest, StartUpSettingsAndTheirDefaults)
{
    // Without the settings: the map name falls back, the world is 1024 a
    // side, nothing is an AI game.
    EXPECT_EQ(attempt("host.sgl_getWorldSize()"), "(1024, 1024)");
    EXPECT_EQ(attempt("(host.sgl_getMapName(), host.sgl_getModDirectory(), host.sgl_getIsAIGame())"), "('', '', 0)");
    EXPECT_EQ(attempt("host.sgl_getSettingsBool('nothing')"), "0");
    // The same running interpreter gives other answers after these changes, which shows that the
    // settings are read at each call and not kept from start-up. Only the X size is set, so Y
    // stays at its default of 1024.
    env.io.repository->setString("GSLoadLevel", "kubra_dam");
    env.io.repository->setInt("GLSWorldSizeX", 2048);
    env.io.repository->setString("GSGameMode", "gpm_coop");
    env.io.repository->setString("GSModDirectory", "mods\\other");
    env.io.repository->setBool("GSCameraShake", true);
    EXPECT_EQ(attempt("host.sgl_getWorldSize()"), "(2048, 1024)");
    EXPECT_EQ(attempt("host.sgl_getMapName()"), "'kubra_dam'") << "before any level";
    // Once the server itself reports a map name, that name wins over the GSLoadLevel setting.
    server.mapName = "tidal_wave";
    EXPECT_EQ(attempt("host.sgl_getMapName()"), "'tidal_wave'");
    // The setting holds a single backslash. The Python repr doubles it and the C++ literal doubles
    // each again, hence four in the expected text. The AI flag is now 1 because the game mode is
    // gpm_coop.
    EXPECT_EQ(attempt("(host.sgl_getIsAIGame(), host.sgl_getModDirectory())"), "(1, 'mods\\\\other')");
    EXPECT_EQ(attempt("host.sgl_getSettingsBool('GSCameraShake')"), "1");
}

TEST_F(RoundFunctionsTest, TeamParametersReachTwoTeamsOnly)
{
    // The arguments are name, team, value and id. The fraction of 250.9 is cut off, not rounded,
    // as the 250 below shows. The id matters for ticketLimit, where each team keeps a limit per
    // id.
    ASSERT_TRUE(env.run("host.sgl_setParam('tickets', 1, 250.9, 0)\n"
                        "host.sgl_setParam('tickets', 2, 90, 0)\n"
                        "host.sgl_setParam('ticketState', 2, 3, 0)\n"
                        "host.sgl_setParam('ticketLimit', 1, 10, 7)\n"
                        "host.sgl_setParam('ticketChangePerSecond', 2, -0.5, 0)\n"
                        "host.sgl_setParam('healScoreLimit', 0, 40, 0)\n"));
    EXPECT_EQ(scores->getTickets(1), 250);
    EXPECT_EQ(scores->getTickets(2), 90);
    EXPECT_FLOAT_EQ(scores->getHealScoreLimit(), 40.0f) << "the team is not used";
    // Reads back through the script side. ticketLimit of team 1 gives 10 for id 7 but 0 for id 8,
    // which was never set. winner accepts team 5 because it does not belong to a team.
    // ticketChangePerSecond stays a float, while tickets come back as whole numbers.
    EXPECT_EQ(attempt("[host.sgl_getParam(n, t, i) for n, t, i in (('tickets', 1, 0), ('tickets', 2, 0),"
                      " ('ticketState', 2, 0), ('ticketLimit', 1, 7), ('ticketLimit', 1, 8),"
                      " ('ticketChangePerSecond', 2, 0), ('startTickets', 1, 0), ('winner', 5, 0),"
                      " ('victoryType', 0, 0))]"),
              "[250, 90, 3, 10, 0, -0.5, 50, 0, 4]");
    logic->setTeamName(2, "Titans");
    EXPECT_EQ(attempt("host.sgl_getParam('teamName', 2, 0)"), "'Titans'");

    // Each row breaks one rule: a team outside 1 and 2, a missing argument, a value that is no
    // finite number, a name in the wrong case or unknown, a name that is no string. Infinity gets
    // the same message as a value of the wrong type.
    const std::pair<const char*, const char*> errors[] = {
        {"host.sgl_setParam('tickets', 3, 1, 0)", "RuntimeError('team must be 1 or 2: 3')"},
        {"host.sgl_setParam('tickets', 0, 1, 0)", "RuntimeError('team must be 1 or 2: 0')"},
        {"host.sgl_getParam('ticketState', -1, 0)", "RuntimeError('team must be 1 or 2: -1')"},
        {"host.sgl_setParam('tickets', 1, 1)", "RuntimeError('function needs team, value and id parameter')"},
        {"host.sgl_setParam('tickets', 1, 'x', 0)", "RuntimeError('function needs team, value and id parameter')"},
        {"host.sgl_setParam('tickets', 1, float('inf'), 0)",
         "RuntimeError('function needs team, value and id parameter')"},
        {"host.sgl_getParam('tickets', 1)", "RuntimeError('function needs team an id parameter')"},
        {"host.sgl_setParam('Tickets', 1, 1, 0)", "RuntimeError('bad attribute')"},
        {"host.sgl_getParam('nope', 1, 0)", "RuntimeError('bad attribute')"},
        {"host.sgl_setParam(1, 1, 1, 0)", "RuntimeError('expected a string')"},
    };
    for (const auto& [call, expected] : errors)
        EXPECT_EQ(attempt(call), expected) << call;
    // The refused calls above include several for team 1's tickets, so the 250 set at the start
    // would show any partial write.
    EXPECT_EQ(scores->getTickets(1), 250) << "a refused call changes nothing";
}

TEST_F(RoundFunctionsTest, EndGameGoesThroughTheGameLogic)
{
    // With a delay the end is only scheduled.
    ASSERT_EQ(attempt("host.sgl_endGame(1, 2, 5)"), "None");
    // The arguments are winner, victory type and delay. With a delay of 5 the winner is recorded
    // at once, although the game status has not yet reached 2.
    EXPECT_EQ(scores->getWinner(), 1);
    EXPECT_NE(logic->getGameStatus(), 2);
    // The fixture's logic already has an end scheduled, so the end without delay is tried on a
    // fresh one. The score manager is shared, which is why winner and victory type can be checked
    // after the second logic is gone.
    game::ServerGameLogic* second = new game::ServerGameLogic();
    game::g_gameLogic = second;
    ASSERT_EQ(attempt("host.sgl_endGame(2, 3, 0)"), "None");
    EXPECT_EQ(second->getGameStatus(), 2);
    // The global goes back to the fixture's logic before the second one is released, so it never
    // points at a freed object and TearDown finds what it expects.
    game::g_gameLogic = logic;
    second->release();
    EXPECT_EQ(scores->getWinner(), 2);
    EXPECT_EQ(scores->getVictoryType(), 3);
    EXPECT_EQ(attempt("host.sgl_getControlPointsInGroup(4)"), "()");
}

TEST_F(RoundFunctionsTest, SendsToClientsAndTheirLimits)
{
    // Each row pairs a call with the one line the server must note. Player -1 addresses everyone,
    // and the command event then carries 255 as its player index. Missing values are filled with
    // zeros, so (1, 2) arrives as 1 2 0 0.
    const std::pair<const char*, const char*> cases[] = {
        {"host.sgl_sendGameLogicEvent(3, 24, 7)", "send player 3 post 0/24 7"},
        {"host.sgl_sendHudEvent(1, 91, -2)", "send player 1 post 2/91 -2"},
        {"host.sgl_sendPythonEvent(-1, 100, (1, 2))", "send all command 100 255 1 2 0 0"},
        // Items after the fourth are not read.
        {"host.sgl_sendPythonEvent(3, 7, (1, 2, 3, 4, 'five'))", "send player 3 command 7 3 1 2 3 4"},
        {"host.sgl_sendMedalEvent(3, 12, 1, 0)", "medal 3 12 1 0"},
        {"host.sgl_sendRankEvent(1, 4, 900)", "rank 1 4 900"},
        {"host.sgl_sendTextMessage(3, 14, 1, 'welcome', 0)", "text welcome 14 1 3 0"},
        {"host.gs_abortCurrentConnectionAttempt(5)", "abort 5"},
        {"host.gs_handleRankChallenge(5, 13)", "challenge 5 13"},
    };
    for (const auto& [call, expected] : cases) {
        // Cleared for each row, so the size check proves that one call makes exactly one send.
        server.calls.clear();
        ASSERT_EQ(attempt(call), "None") << call;
        ASSERT_EQ(server.calls.size(), 1u) << call;
        EXPECT_EQ(server.calls[0], expected);
    }
    server.calls.clear();
    // The limits are tested right at their edge: game logic event 24 passes above and 25 is
    // refused, hud event 91 passes and 92 is refused. 2**32 is the first value that no longer fits
    // in 32 bits, and a list is not taken in place of a tuple.
    const std::pair<const char*, const char*> refused[] = {
        {"host.sgl_sendGameLogicEvent(3, 25, 7)", "RuntimeError('only one event ID byte allowed')"},
        {"host.sgl_sendGameLogicEvent(3, -1, 7)", "RuntimeError('only one event ID byte allowed')"},
        {"host.sgl_sendHudEvent(3, 92, 7)", "RuntimeError('only one event ID byte allowed')"},
        {"host.sgl_sendPythonEvent(3, 7, (1, 'x'))", "RuntimeError('expected an integer')"},
        {"host.sgl_sendPythonEvent(3, 7, (1, 2**32))", "RuntimeError('expected an integer')"},
        {"host.sgl_sendPythonEvent(3, 7, [1])", "RuntimeError('expected a tuple')"},
        {"host.sgl_sendTextMessage(3, 14, 1, None, 0)", "RuntimeError('expected a string')"},
    };
    for (const auto& [call, expected] : refused)
        EXPECT_EQ(attempt(call), expected) << call;
    EXPECT_TRUE(server.calls.empty()) << "limits are checked before anything is sent";

    // These calls show up as engine events and not as server sends, so the catcher sees them. The
    // feedback text gains the prefix "rcon: ", and player -1 is passed on unchanged.
    ASSERT_TRUE(env.run("host.sh_setEnableCommander(1)\n"
                        "host.rcon_feedback(3, 'done')\n"
                        "host.rcon_feedback(-1, 'here')\n"));
    const std::vector<std::string> seen{"2/71 1", "6/19 3 rcon: done", "6/19 -1 rcon: here"};
    EXPECT_EQ(catcher.seen, seen);
}

TEST_F(RoundFunctionsTest, EndOfRoundDataCarriesTextDelayAndScores)
{
    game::ServerSettings settings;
    settings.setEndOfRoundDelay(20);
    game::g_serverSettings = &settings;
    // Values chosen for the 16-bit fields: -5 shows that kills are signed, and 40000 lies above
    // 32767, the largest value such a field can hold. players[1] is the player with index 3.
    players[1]->getScore()->kills = -5;
    players[1]->getScore()->score = 40000;
    server.calls.clear();
    ASSERT_EQ(attempt("host.gl_sendEndOfRoundData('round over ' * 50)"), "None");
    ASSERT_EQ(server.calls, std::vector<std::string>{"block 8"});

    // The stream has no field marks, so the reads below must follow the written order: text
    // length, packed length, the packed bytes, the delay, the number of players, then for each
    // player an 8-bit index and six signed 16-bit values.
    net::BitStream stream(server.block.data(), static_cast<std::uint32_t>(server.block.size()));
    stream.setReadBuffer(server.block.data(), static_cast<std::uint32_t>(server.block.size()));
    const std::uint32_t length = stream.readUInt(32);
    const std::uint32_t packed = stream.readUInt(32);
    // "round over " has 11 characters, and 50 repeats make 550. Such a repetitive text must come
    // out smaller once packed, which the next check relies on.
    ASSERT_EQ(length, 550u);
    ASSERT_LT(packed, length);
    std::vector<std::uint8_t> compressed(packed);
    for (std::uint8_t& byte : compressed)
        byte = static_cast<std::uint8_t>(stream.readUInt(8));
    std::string text(length, '\0');
    // uncompress takes the room in the target buffer through this variable and writes the real
    // size back into it.
    uLongf unpacked = length;
    ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(text.data()), &unpacked, compressed.data(), packed), Z_OK);
    EXPECT_EQ(text.substr(0, 22), "round over round over ");
    EXPECT_EQ(stream.readSignedInt(32), 20);
    ASSERT_EQ(stream.readUInt(8), 2u);
    // Alice comes first with index 1. Nothing was scored for her, so all six of her values are
    // zero.
    EXPECT_EQ(stream.readUInt(8), 1u);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(stream.readSignedInt(16), 0);
    EXPECT_EQ(stream.readUInt(8), 3u);
    EXPECT_EQ(stream.readSignedInt(16), -5) << "kills";
    // These two reads only step over the second and third values, to reach the score in fourth
    // place.
    stream.readSignedInt(16);
    stream.readSignedInt(16);
    EXPECT_EQ(stream.readSignedInt(16), 32767) << "the score saturates";
    EXPECT_FALSE(stream.hasError());

    // A text whose compressed form passes 32768 bytes is refused: nothing
    // goes out.
    server.calls.clear();
    // 30000 random picks out of about 21000 characters hold more than 14 bits each, roughly 53000
    // bytes in all, so no compression can bring them under 32768. The fixed seed gives the same
    // text in every run.
    ASSERT_TRUE(env.run("import random\n"
                        "random.seed(1)\n"
                        "noise = ''.join(chr(random.randrange(0x4e00, 0x9fff)) for _ in range(30000))\n"));
    // The packed size depends on the compressor, so the message is compared in two parts, the
    // start here and the limit after the comma below, leaving out the number between them.
    EXPECT_EQ(env.eval("str(attempt(lambda: host.gl_sendEndOfRoundData(noise))).startswith('EOR block too large. Size = ')"),
              "True");
    EXPECT_EQ(attempt("str(attempt(lambda: host.gl_sendEndOfRoundData(noise))).split(',')[1]"), "' Max size = 32768'");
    EXPECT_TRUE(server.calls.empty());
}

TEST_F(RoundFunctionsTest, ServerSettingsByExactName)
{
    // Only three fields are changed: they appear below as 1200, 5 and, for autoBalance, 1. The
    // other expected values are the defaults. Booleans reach the script as 0 or 1, and
    // teamRatioPct is the one float in the list.
    game::ServerSettings settings;
    settings.timeLimit = 1200;
    settings.tkNumPunishToKick = 5;
    settings.autoBalanceTeam = true;
    game::g_serverSettings = &settings;
    EXPECT_EQ(attempt("[host.ss_getParam(n) for n in ('maxPlayers', 'ticketRatio', 'teamRatioPct', 'gameMode',"
                      " 'timeLimit', 'scoreLimit', 'autoBalance', 'tkpEnabled', 'tkpNeeded', 'tkpDefault',"
                      " 'globRank', 'globUnlocks', 'ranked', 'maxRank')]"),
              "[16, 100, 100.0, 'gpm_cq', 1200, 0, 1, 0, 5, 1, 0, 1, 0, 0]");
    // Names are matched with their case: timeLimit is known, timelimit is not.
    EXPECT_EQ(attempt("host.ss_getParam('timelimit')"), "RuntimeError('unknown serversetting')");
    EXPECT_EQ(attempt("host.ss_getParam('mapName')"), "''");
}

TEST_F(RoundFunctionsTest, RemoteConsoleLinesRunOnceAndNeverStopTheProcess)
{
    // An empty line gives an empty answer without the line feed that the other answers end with,
    // and runs nothing.
    EXPECT_EQ(attempt("host.rcon_invoke('')"), "''");
    EXPECT_EQ(g_roundTestCounted, 0);
    EXPECT_EQ(attempt("host.rcon_invoke('typed.count')"), "'counted\\n'");
    EXPECT_EQ(g_roundTestCounted, 1) << "the added line feed runs the line once";
    EXPECT_EQ(attempt("host.rcon_invoke('typed.count\\n')"), "'counted\\n'");
    EXPECT_EQ(g_roundTestCounted, 2);
    // Two lines in one call both run, bringing the count to 4. Their answers are joined without a
    // separator, and a single line feed closes the whole.
    EXPECT_EQ(attempt("host.rcon_invoke('typed.count\\ntyped.count\\n')"), "'countedcounted\\n'");
    EXPECT_EQ(attempt("host.rcon_invoke('nothing.here')"), "'Unknown object or method!\\n'");
    // A script's own lines keep the script's access (a remote
    // administrator's are held to the console's, below), also through a
    // file the line runs; the caller's own access is back afterwards.
    EXPECT_EQ(attempt("host.rcon_invoke('test.count')"), "'counted\\n'");
    env.write("count.con", "test.count\n");
    attempt("host.rcon_invoke('run count.con')");
    // Four runs of typed.count so far, one direct test.count and one through the file make 6. The
    // answer of the run line itself is not checked, so this count is the proof that the file was
    // executed.
    EXPECT_EQ(g_roundTestCounted, 6);
    // Taken before and compared after a call, so that a mask changed for the script's line and not
    // put back would be noticed.
    const int mask = env.io.console->getAccessMask();
    attempt("host.rcon_invoke('typed.count')");
    EXPECT_EQ(env.io.console->getAccessMask(), mask);

    bool quitCalled = false;
    // The callback only sets a flag, so a quit that gets through can be seen without ending the
    // test process.
    env.io.console->setQuitCallback([](void* flag) { *static_cast<bool*>(flag) = true; }, &quitCalled);
    for (const char* line : {"Game.crash", "game.crash", "quit", "exit"})
        EXPECT_EQ(attempt(std::string("host.rcon_invoke('") + line + "')"), "'Unauthorised method!\\n'") << line;
    // Through a script file too.
    env.write("stop.con", "Game.crash\n");
    // A quit that went through would answer with "*** Game will exit! ***", as the typed line
    // further down does, so the word "exit" must be missing here.
    EXPECT_EQ(attempt("'exit' in host.rcon_invoke('run stop.con')"), "False");
    EXPECT_FALSE(quitCalled);
    // The refusal ends with the call: the server's own console may quit.
    EXPECT_EQ(env.typed("quit"), "*** Game will exit! ***");
    EXPECT_TRUE(quitCalled);
    // quitCalled lives on this test's stack, so the console must let go of its address before the
    // test returns.
    env.io.console->setQuitCallback(nullptr, nullptr);
}

// The C function below has no other way to reach the fixture. The test sets this before any script
// can call the function and clears it at the end.
pythontest::ScriptHostEnvironment* g_roundTestEnvironment = nullptr;

// A road from a script to the operator's own console lines (every access
// bit), as a module of the mod could offer one.
PyObject* roundTestOperatorLine(PyObject*, PyObject* args)
{
    const char* line = nullptr;
    // On a wrong argument the parser has already set the Python exception, and returning null
    // passes it on to the script. On success, line points into the Python string held by args, so
    // it is used only during this call.
    if (!PyArg_ParseTuple(args, "s", &line))
        return nullptr;
    return PyUnicode_FromString(g_roundTestEnvironment->operatorLine(line).c_str());
}

// pythonHost.reinitialize asked from inside a handler: the handler's frame
// runs on to its end in the same interpreter, fifty requests make one
// restart, tried in the next update, outside every script (here it fails
// there: the fixture's logic is not the game logic a restart resets).
TEST_F(RoundFunctionsTest, ARestartAskedFromAScriptWaitsUntilNoScriptRuns)
{
    g_roundTestEnvironment = &env;
    // The function object keeps a pointer to this definition and does not copy it, so it has to
    // outlive the function; static storage sees to that.
    static PyMethodDef definition = {"operator_line", &roundTestOperatorLine, METH_VARARGS, nullptr};
    // The module comes back as a borrowed reference and is not released here. PyModule_AddObject
    // below takes over the reference to the new function when it succeeds.
    PyObject* record = PyImport_AddModule("record");
    ASSERT_NE(record, nullptr);
    ASSERT_EQ(PyModule_AddObject(record, "operator_line", PyCFunction_New(&definition, nullptr)), 0);
    // The handler adds two answers per event. The second is worked out after the restart was asked
    // for, so it can only be there if the interpreter was still alive at that point.
    ASSERT_TRUE(env.run("import host\n"
                        "answers = []\n"
                        "def onRemote(player, text):\n"
                        "    answers.append(operator_line(text))\n"
                        "    answers.append([n * player for n in range(3)])\n"
                        "host.registerHandler('RemoteCommand', onRemote, 1)\n"));
    env.takeLog();
    // The number of the current interpreter run. Finding it unchanged after the loop shows that no
    // request restarted the interpreter while the events were being handled.
    const unsigned run = game::pythonLiveRun();
    for (int i = 0; i < 50; ++i)
        env.host.dispatchEvent(43, {3, game::ScriptValue::text("pythonHost.reinitialize")});
    EXPECT_EQ(game::pythonLiveRun(), run);
    EXPECT_TRUE(env.host.isReinitializePending());
    // 50 events with two answers each make 100. The first pair is the command's own answer '1' and
    // n * 3 for n from 0 to 2.
    EXPECT_EQ(env.eval("len(answers)"), "100");
    EXPECT_EQ(env.eval("answers[:2]"), "['1', [0, 3, 6]]");
    int noted = 0;
    // The comparison counts as 0 or 1, so noted is the number of matching log lines. Fifty
    // requests may leave only one, noted when the restart first becomes pending.
    for (const std::string& line : env.takeLog())
        noted += line.find("pythonHost.reinitialize asked from a script") != std::string::npos;
    EXPECT_EQ(noted, 1);

    // The attempt takes place here, with no script on the stack. Its failure clears the pending
    // mark but leaves the host enabled, and the second update below stays silent, so a failed
    // restart is not tried again.
    env.host.update();
    EXPECT_FALSE(env.host.isReinitializePending());
    const std::vector<std::string> log = env.takeLog();
    EXPECT_EQ(log, std::vector<std::string>{"the scripts' restart asked from a script failed"});
    EXPECT_TRUE(env.host.isEnabled());
    env.host.update();
    EXPECT_TRUE(env.takeLog().empty());
    g_roundTestEnvironment = nullptr;
}

TEST_F(RoundFunctionsTest, LogWritesOnlyToAnAttachedStream)
{
    // Without a stream the line is dropped and the script still gets None, so a script need not
    // know whether anyone is listening.
    ASSERT_EQ(attempt("host.log('lost')"), "None");
    std::string stream;
    env.host.setLogStream(&stream);
    // Each call adds its own line feed, so two calls make two lines in the stream.
    ASSERT_TRUE(env.run("host.log('first')\nhost.log('second')\n"));
    // The stream is a local string, so it is detached before the test ends. The bad argument below
    // is then refused even though no stream is attached.
    env.host.setLogStream(nullptr);
    EXPECT_EQ(stream, "first\nsecond\n");
    EXPECT_EQ(attempt("host.log(3)"), "RuntimeError('expected a string')");
}


// The sample mod's game mode and administration script on the same world.
class SampleScriptsTest : public RoundFunctionsTest {
protected:
    void SetUp() override
    {
        RoundFunctionsTest::SetUp();
        for (const char* name : {"python/game/gamemodes/gpm_cq.py", "python/standard_admin.py", "python/qv7/__init__.py"}) {
            std::ifstream in(std::string(QV_SOURCE_ROOT) + "/mods/qv7300/" + name);
            std::stringstream text;
            text << in.rdbuf();
            env.write(name, text.str());
        }
        env.io.repository->setString("GSModDirectory", "mods/qv7300");
        // Again with the sample's own script package.
        env.host.shutdownScripts();
        // The base SetUp has already started an interpreter with the small scripts, and modules
        // once imported would stay loaded. The fresh start also drops attempt from `record`, so
        // the tests of this class use run and eval directly.
        ASSERT_TRUE(env.start());
        ASSERT_TRUE(env.run("import host\n"));
    }
    void TearDown() override
    {
        RoundFunctionsTest::TearDown();
    }
    // Everything the server console shows.
    std::string consoleText()
    {
        std::vector<std::string> lines;
        // Script output reaches the console only when it is flushed, so the tests call
        // flushPythonOutput before they look for something here.
        env.io.console->getVisibleLines(1000, lines);
        std::string all;
        for (const std::string& line : lines)
            all += line + "\n";
        return all;
    }
};

TEST_F(SampleScriptsTest, GameModeSetsTicketsEndsTheRoundAndGreets)
{
    ASSERT_TRUE(env.host.loadGameMode("gpm_cq"));
    // The round is played: both teams get their tickets.
    logic->setGameStatus(1, 0.0f);
    // Entering this phase while the game status is 1 is what makes the game mode hand out the
    // tickets; the checks below find 50 for each team.
    logic->setRoundPhase(3);
    EXPECT_EQ(scores->getTickets(1), 50);
    EXPECT_EQ(scores->getTickets(2), 50);
    EXPECT_EQ(logic->getTicketLimit(2, 1), 0);
    // A team with tickets left goes on; one without loses the round.
    env.host.dispatchEvent(30, {2, -1});
    // Team 2 still had its 50 tickets when the event came, so the round goes on. Below it is set
    // to 0, the same event is sent again, and the other team, 1, is the winner.
    EXPECT_EQ(logic->getGameStatus(), 1);
    scores->setTickets(2, 0);
    env.host.dispatchEvent(30, {2, -1});
    EXPECT_EQ(logic->getGameStatus(), 2);
    EXPECT_EQ(scores->getWinner(), 1);
    EXPECT_EQ(scores->getVictoryType(), 3);

    // A player who joins is greeted once the greeting is due.
    server.calls.clear();
    env.host.dispatchEvent(15, {game::ScriptValue::player(3)});
    // Setting every timer's time to 0 makes the greeting due at once, so the test need not wait
    // for it.
    ASSERT_TRUE(env.run("import host\nfor t in host.timer_getTimers(): t.time = 0\n"));
    env.host.runTimers();
    ASSERT_EQ(server.calls.size(), 1u);
    EXPECT_EQ(server.calls[0], "text Welcome, Bob! Conquest: hold on to your tickets. 14 1 3 0");
    // A second pass over the timers must not greet again, so the greeting's timer may fire only
    // once.
    env.host.runTimers();
    EXPECT_EQ(server.calls.size(), 1u) << "once";
}

// The kill messages presented here (game-logic event 3).
class KillCatcher final : public core::IEventHandler {
public:
    void handleEvent(int category, int eventId, core::Event*, void* data) override
    {
        // The record is copied during the call, so the test can look at it after the kill has been
        // dealt with.
        if (category == 0 && eventId == game::KilledByEvent::kKilledByEventId && data)
            records.push_back(*static_cast<const game::KillRecord*>(data));
    }
    std::vector<game::KillRecord> records;
};

TEST_F(SampleScriptsTest, GameModeCountsKillsAndTeamKillsFromThePlayerKilledTuple)
{
    ASSERT_TRUE(env.host.loadGameMode("gpm_cq"));
    logic->setGameStatus(1, 0.0f);
    logic->setRoundPhase(3);
    ASSERT_NE(game::g_damageModel, nullptr) << "the server's game logic publishes its damage rules";
    game::IPythonHost* savedHost = game::g_pythonHost;
    // The damage rules report a kill to scripts through this global, so it has to point at the
    // fixture's host during the test. The earlier value is put back at the end.
    game::g_pythonHost = &env.host;
    KillCatcher kills;
    events->registerEventHandler(0, &kills, 0);
    // Carol is not in the fixture's players list, so TearDown does not know her and this test
    // removes and releases her itself.
    auto* carol = new game::Player(5);
    carol->setName("Carol");
    manager->addPlayer(carol);
    game::Player* alice = players[0];
    game::Player* bob = players[1];
    // Alice stands against Bob and Carol, so Bob killing Alice is an ordinary kill and Carol
    // killing Bob is a team kill.
    alice->setTeam(1);
    bob->setTeam(2);
    carol->setTeam(2);
    // Every handler of the event sees the same tuple.
    ASSERT_TRUE(env.run("seen = []\n"
                        "host.registerHandler('PlayerKilled', lambda *a: seen.append("
                        "(len(a), a[0], a[1], a[2] is not None, a[3], a[4] is not None)))\n"));

    auto* vehicleTemplate = new game::rulestest::RulesTemplate(50370, 9);
    std::vector<game::rulestest::RulesObject*> objects;
    // Each vehicle keeps a pointer to its armour. A deque does not move its elements when one is
    // added at the end, so the first vehicle's pointer stays valid after the second kill; a vector
    // could move them.
    std::deque<game::rulestest::RulesArmor> armors;
    // Kills the player sitting in a vehicle of his team: hit by the
    // attacker with his gun from his soldier, with the credited players.
    auto killIn = [&](game::Player* victim, game::Player* attacker, const std::vector<world::IPlayer*>& credited,
                      bool friendlyDamage) {
        victim->setIsAlive(true);
        armors.emplace_back(10.0f, 100.0f);
        auto* tank = new game::rulestest::RulesObject(game::rulestest::RulesObject::Vehicle, victim->getTeam(),
                                                      vehicleTemplate);
        tank->setExtension(world::kExtArmor, &armors.back());
        // The hit goes to the vehicle and not to the player. This link is how the damage leads to
        // a victim.
        tank->occupant = victim;
        auto* gun = new game::rulestest::RulesObject(game::rulestest::RulesObject::Plain, 0, vehicleTemplate);
        auto* soldier = new game::rulestest::RulesObject(game::rulestest::RulesObject::Soldier, attacker->getTeam(),
                                                         vehicleTemplate);
        // Collected so that everything made for the kills can be released together at the end of
        // the test, once nothing refers to it.
        objects.insert(objects.end(), {tank, gun, soldier});
        game::DamageCall call;
        call.object = tank;
        call.damage = 50.0f;
        call.attacker = attacker;
        call.damagingTeam = attacker->getTeam();
        call.sourceA = gun;
        call.sourceB = soldier;
        call.passedB = friendlyDamage ? 1 : 0;
        // Only the address is passed. The list in the calls below is a temporary, but it lives
        // until killIn returns, which covers the whole of damageObject.
        call.credited = &credited;
        logic->damageObject(call);
    };
    // Bob kills Alice with Carol credited, then Carol kills Bob of her own team with nobody
    // credited and the friendly flag set. The second call marks Bob alive again, as the first does
    // for Alice, before the damage.
    killIn(alice, bob, {carol}, false);
    killIn(bob, carol, {}, true);

    // Bob's hit counts as a kill and Carol's as a team kill, and neither is counted as the other.
    EXPECT_EQ(bob->getScore()->kills, 1);
    EXPECT_EQ(bob->getScore()->teamKills, 0);
    EXPECT_EQ(carol->getScore()->teamKills, 1);
    EXPECT_EQ(carol->getScore()->kills, 0);
    // Each entry holds the number of arguments, victim, killer, whether the third argument is
    // there, the assists and whether the fifth is there. The third and fifth are only tested for
    // None, which keeps the expected text free of their own repr. Carol's credit shows as the pair
    // (Player(5), 3); the second kill has an empty tuple.
    EXPECT_EQ(env.eval("seen"), "[(5, Player(1), Player(3), True, ((Player(5), 3),), True), "
                                "(5, Player(3), Player(5), True, (), True)]");
    game::flushPythonOutput();
    // The game mode prints its tuple with the assisting player's index, 5, where the handler above
    // was given the player object.
    EXPECT_NE(consoleText().find("gpm_cq: PlayerKilled (Player(1), Player(3), ((5, 3),))"), std::string::npos)
        << consoleText();
    // The team kill that the game mode counted keeps its killer.
    ASSERT_EQ(kills.records.size(), 2u);
    EXPECT_TRUE(kills.records[0].hasKiller);
    EXPECT_EQ(kills.records[0].killerIndex, 3);
    EXPECT_TRUE(kills.records[1].hasKiller);
    EXPECT_EQ(kills.records[1].killerIndex, 5);
    // A suicide names no assists.
    env.host.dispatchEvent(game::GEPlayerKilled, {game::ScriptValue::player(3), game::ScriptValue::player(3),
                                                  game::ScriptValue::none(), game::ScriptValue::none(),
                                                  game::ScriptValue::none()});
    // In the event just sent, player 3 is both victim and killer, and the assists are None instead
    // of a tuple. Bob's counts must stay as they were after the first kill.
    EXPECT_EQ(bob->getScore()->kills, 1);
    EXPECT_EQ(bob->getScore()->teamKills, 0);
    game::flushPythonOutput();
    // An error inside a handler would be printed as a traceback, so its absence shows that the
    // game mode copes with None in those places.
    EXPECT_EQ(consoleText().find("Traceback"), std::string::npos) << consoleText();

    game::g_pythonHost = savedHost;
    // The catcher is local to this test, so it is taken out of the event manager before it is
    // destroyed.
    events->unregisterEventHandler(0, &kills);
    // The objects were all built on the shared template, so they are released before it.
    game::rulestest::releaseObjects(objects);
    vehicleTemplate->release();
    manager->removePlayer(carol);
    carol->release();
}

TEST_F(SampleScriptsTest, AdministrationNeedsThePasswordAndNeverShowsIt)
{
    // Written below the folder that SetUp names in GSModDirectory, and before the script is
    // loaded, so the settings are there from the start.
    env.write("mods/qv7300/Settings/standard_admin.con", "password \"s3cret word\"\n");
    ASSERT_TRUE(env.host.loadAdminModule("standard_admin"));
    // The rows are one session and their order matters: a line before login is refused, a wrong
    // password changes nothing, and logging out closes the session again. While logged in,
    // typed.count runs but test.count does not, since a remote administrator has the server
    // console's access and not the script's.
    const std::pair<const char*, const char*> steps[] = {
        {"test.count", "6/19 3 rcon: You are not logged in."},
        {"login nope", "6/19 3 rcon: Authentication failed."},
        {"login s3cret word", "6/19 3 rcon: Authentication successful, rcon ready."},
        {"typed.count", "6/19 3 rcon: counted"},
        {"test.count", "6/19 3 rcon: Unauthorised method!"},
        {"sv.password \"s3cret word\"", "6/19 3 rcon: Unknown object or method!"},
        {"Game.crash", "6/19 3 rcon: Unauthorised method!"},
        {"logout", "6/19 3 rcon: Logged out."},
        {"test.count", "6/19 3 rcon: You are not logged in."},
    };
    for (const auto& [line, expected] : steps) {
        // Cleared for every line, so the size check below shows that each remote line gets exactly
        // one answer.
        catcher.seen.clear();
        env.host.dispatchEvent(43, {3, game::ScriptValue::text(line)});
        ASSERT_EQ(catcher.seen.size(), 1u) << line;
        EXPECT_EQ(catcher.seen[0], expected) << line;
    }
    // Of the nine lines only typed.count reached the counter; the three test.count lines were
    // answered without being run.
    EXPECT_EQ(g_roundTestCounted, 1);
    // The server console's own rcon lines (sender -1) run as typed there.
    catcher.seen.clear();
    env.host.dispatchEvent(43, {-1, game::ScriptValue::text("typed.count")});
    // Player 3 has logged out by now, and this line still runs, so the sender -1 needs no login.
    EXPECT_EQ(catcher.seen, std::vector<std::string>{"6/19 -1 rcon: counted"});
    game::flushPythonOutput();
    EXPECT_EQ(consoleText().find("s3cret"), std::string::npos) << consoleText();
    // Every line run is logged with its sender; a password value masked.
    std::vector<std::string> remote;
    // takeLog empties the list, so one pass makes both checks: no line may show the password, and
    // the remote command lines are collected without whatever stands before them.
    for (const std::string& line : env.takeLog()) {
        EXPECT_EQ(line.find("s3cret"), std::string::npos) << line;
        if (line.find("Remote command from ") != std::string::npos)
            remote.push_back(line.substr(line.find("Remote command from ")));
    }
    // Lines sent without a login and the login and logout lines themselves do not appear here.
    // Lines refused for lack of access do, because they were passed on to be run.
    EXPECT_EQ(remote, (std::vector<std::string>{
                          "Remote command from player 3 (no address): typed.count",
                          "Remote command from player 3 (no address): test.count",
                          "Remote command from player 3 (no address): sv.password ****",
                          "Remote command from player 3 (no address): Game.crash",
                          "Remote command from the server console: typed.count",
                      }));
}

TEST_F(SampleScriptsTest, AdministrationWithoutAPasswordAdmitsNobody)
{
    ASSERT_TRUE(env.host.loadAdminModule("standard_admin"));
    // No settings file is written, so no password is set. The three lines try an empty word, the
    // text that Python gives for None, and no word at all, since each could equal an unset
    // password in a careless comparison.
    for (const char* line : {"login ", "login None", "login"}) {
        catcher.seen.clear();
        env.host.dispatchEvent(43, {3, game::ScriptValue::text(line)});
        EXPECT_EQ(catcher.seen, std::vector<std::string>{"6/19 3 rcon: Authentication failed."}) << line;
    }
}
} // namespace
} // namespace pythontest
