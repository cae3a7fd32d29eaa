// The game-rule console objects in process: the real console, file manager,
// game-logic module and server game logic; level-script lines run with
// script access, typed lines with the server console's.

#include "CombatAreaTestSupport.h"

#include "Core/ClassManager.h"
#include "Core/SettingsRepository.h"
#include "Game/Common/RequestEvents.h"
#include "Game/GameLogic/CombatArea.h"
#include "Game/GameLogic/CombatAreaManager.h"
#include "Game/GameLogic/GameLogicEnumerations.h"
#include "Game/GameLogic/GameLogicCommands.h"
#include "Game/GameLogic/GameLogicModule.h"
#include "Game/GameLogic/IMessageManager.h"
#include "Game/GameLogic/ServerGameLogic.h"
#include "Game/Objects/Game/TemplateEnumerations.h"
#include "IO/Console/ConsoleMethod.h"
#include "IO/Console/IConsole.h"
#include "ServerTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>

namespace {

using game::test::ServerEnvironment;

// Leaves the list it is given empty. SetUp passes it to ServerEnvironment because the commands
// under test come from runGameLogicStartupRegistrations and the game-logic module instead.
void gameRuleNoCommands(io::ConsoleMethodList&) {}

// Records what the message commands hand over.
class RecordingMessages final : public game::IMessageManager {
public:
    // Records the sum of the two volumes, so an entry does not show which argument was which.
    void setVolumes(float a, float b) override { calls.push_back("volumes " + std::to_string(a + b)); }
    // The add calls return different numbers: 0 for a message, 1 for a filter, 2 for help and 3
    // for a voice. The text a console line prints therefore shows which call produced it.
    int addMessage(const std::string& name) override
    {
        calls.push_back("message " + name);
        return 0;
    }
    // Joins the arguments with bars so that an empty one stays visible. A voice without a
    // positional file is recorded as "voice v1|radio|text||1".
    int addRadioVoice(const std::string& voice, const std::string& radioFile, const std::string& text,
                      const std::string& positionalFile, int flags) override
    {
        calls.push_back("voice " + voice + "|" + radioFile + "|" + text + "|" + positionalFile + "|" +
                        std::to_string(flags));
        return 3;
    }
    void addEmoteTrigger(const std::string& name) override { calls.push_back("emote " + name); }
    // Finds nothing and leaves the three output numbers untouched; no entry is recorded.
    bool lookup(const std::string&, const std::string&, const std::string&, int&, int&, int&) override
    {
        return false;
    }
    int addRadioFilter(const std::string& name, const std::string&) override
    {
        calls.push_back("filter " + name);
        return 1;
    }
    int addHelpMessage(const std::string& name, const std::string&) override
    {
        calls.push_back("help " + name);
        return 2;
    }
    // Entries stand in call order and pile up until a test clears them.
    std::vector<std::string> calls;
};

// Each test gets a fresh environment, module and server game logic. Tests drive them through
// script() and env->scripted with script access, or through env->typed with the console's, and
// then check the answer text or ask the logic object directly.
class GameLogicCommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Comes first, since the later steps use the environment's repository. The console objects
        // and enumeration types are then registered before the module that works with them is
        // initialised.
        env = std::make_unique<ServerEnvironment>(&gameRuleNoCommands);
        game::runGameLogicStartupRegistrations();
        game::registerTemplateEnumerationTypes();
        module = new game::GameLogicModule();
        core::g_classManager->registerServer(module);
        module->init();
        // Without this setting togglePause is not offered, as
        // TypedLinesNeedTheConsoleMaskExceptTogglePause shows by clearing it.
        env->repository->setBool("GSIsServer", true);
        // The cast relies on the class id naming the server game logic. The pointer serves for
        // direct checks; releasing goes through game::g_gameLogic in dropGameLogic.
        logic = static_cast<game::ServerGameLogic*>(game::createGameLogic(game::kClassIdServerGameLogic));
        // A fatal failure here makes GoogleTest skip the test body, but TearDown still runs. That
        // is why dropGameLogic accepts a null game logic.
        ASSERT_NE(logic, nullptr);
    }
    void TearDown() override
    {
        // By now the locals of the test body are gone, and these globals may still hold their
        // addresses. They are cleared before the game logic is released, so that its destruction
        // cannot reach a dead player or message manager.
        world::g_playerManager = nullptr;
        game::setMessageManager(nullptr);
        game::setCommanderToolValuesReady(false);
        dropGameLogic();
        // The module is shut down after the game logic has been released and before it leaves the
        // class manager. The environment goes last because everything above was set up on top of
        // it.
        module->deinit();
        core::g_classManager->unregisterServer(module);
        module->release();
        env.reset();
    }
    // Clears the global before the release, so code that runs during destruction sees no game
    // logic instead of a dying one. A second call finds null and does nothing, which lets a test
    // drop the logic early and TearDown call this again.
    void dropGameLogic()
    {
        if (game::IGameLogic* old = game::g_gameLogic) {
            game::g_gameLogic = nullptr;
            old->release();
        }
        // It pointed to the object just released, so it must not be used until a test creates
        // another game logic.
        logic = nullptr;
    }
    // Runs the lines as a script file of the mod.
    std::string script(const std::string& lines)
    {
        env->write("test_script.con", lines);
        std::string result;
        // The result tells whether the file ran, not whether each line was accepted.
        // WrongArgumentCountsChangeNothing gets "" back from seven refused lines, so a test has to
        // check the state afterwards as well.
        const bool ok = io::g_mainConsole->run("test_script.con", nullptr, 0, result);
        return ok ? std::string() : "failed: " + result;
    }

    std::unique_ptr<ServerEnvironment> env;
    // Holds the reference that came with new; TearDown gives it back after unregistering the
    // module.
    game::GameLogicModule* module = nullptr;
    // Not an owning pointer. It is null between dropGameLogic and the next createGameLogic.
    game::ServerGameLogic* logic = nullptr;
};

// Expected description of one console object, compared field by field with what the object reports
// about itself.
struct Row {
    const char* object;
    const char* name;
    int kind;
    // Typed lines pass for a mask of 1, as with togglePause, and are refused for a mask of 2, as
    // with setTeamName. Script lines reach both.
    int mask;
    const char* arguments; // comma-separated type names
    const char* result;
    // The argument counts are compared for methods only. Property rows carry 0 and 1, for reading
    // without an argument and setting with one, but the test does not check them.
    int minimum;
    int maximum;
};

constexpr int M = io::CMKMethod;
constexpr int P = io::CMKProperty;

// The order of the rows is part of the expectation, because the test pairs row i with command i. A
// command added in the middle needs its row at the same place, or every later row fails too.
// Argument types are written without spaces, since they are compared with a joined string.
const Row kStartUpTable[] = {
    {"gameLogic", "togglePause", M, 1, "", "void", 0, 0},
    {"gameLogic", "maximumLevelViewDistance", P, 2, "float", "float", 0, 1},
    {"gameLogic", "extraUAVVehicleFlightHeight", P, 2, "float", "float", 0, 1},
    {"gameLogic", "reset", M, 2, "", "void", 0, 0},
    {"gameLogic", "setTeamLanguage", M, 2, "int,std::string", "void", 2, 2},
    {"gameLogic", "getTeamLanguage", M, 2, "int", "std::string", 1, 1},
    {"gameLogic", "setTeamName", M, 2, "int,std::string", "void", 2, 2},
    {"gameLogic", "getTeamName", M, 2, "int", "std::string", 1, 1},
    {"gameLogic", "setTeamFlag", M, 2, "int,std::string", "void", 2, 2},
    {"gameLogic", "becomeSquadLeader", M, 2, "bool", "bool", 1, 1},
    {"gameLogic", "enableVoHelp", P, 2, "bool", "bool", 0, 1},
    {"gameLogic", "supplyDropHeight", P, 2, "float", "float", 0, 1},
    {"gameLogic", "supplyDropNumSecsToLive", P, 2, "float", "float", 0, 1},
    {"gameLogic", "satelliteScanReloadTime", P, 2, "float", "float", 0, 1},
    {"gameLogic", "uavReloadTime", P, 2, "float", "float", 0, 1},
    {"gameLogic", "orbitalBombardmentHeight", P, 2, "float", "float", 0, 1},
    {"gameLogic", "messages.setVolumes", M, 2, "float,float", "void", 2, 2},
    {"gameLogic", "messages.addMessage", M, 2, "std::string", "int", 1, 1},
    {"gameLogic", "messages.addRadioVoice", M, 2, "std::string,std::string,std::string,std::string,int", "int", 3, 5},
    {"gameLogic", "messages.addEmoteTrigger", M, 2, "std::string", "void", 1, 1},
    {"gameLogic", "messages.addRadioFilter", M, 2, "std::string,std::string", "int", 2, 2},
    {"gameLogic", "messages.addHelpMessage", M, 2, "std::string,std::string", "int", 2, 2},
    {"gameLogic", "setKit", M, 2, "int,KitType,std::string,std::string,std::string", "void", 5, 5},
    {"gameLogic", "remoteCommand", M, 2, "int,int,int,int,int", "bool", 1, 5},
    {"gameLogic", "createObject", M, 2, "std::string", "void", 1, 1},
    {"gameLogic", "spawnAtCameraPosition", P, 2, "bool", "bool", 0, 1},
    {"gameLogic", "setBeforeSpawnCamera", M, 2, "Vec3,Vec3", "void", 2, 2},
    {"gameLogic", "setDefaultNumberOfTickets", M, 2, "U32,U32", "void", 2, 2},
    {"gameLogic", "getDefaultNumberOfTickets", M, 2, "U32", "U32", 1, 1},
    {"gameLogic", "useColdBreath", P, 2, "bool", "bool", 0, 1},
    {"gameLogic", "setDefaultNumberOfTicketsEx", M, 2, "U32,U32,U32", "void", 3, 3},
    {"gameLogic", "getDefaultNumberOfTicketsEx", M, 2, "U32,U32", "U32", 2, 2},
    {"gameLogic", "setNumberOfTickets", M, 2, "U32,U32", "void", 2, 2},
    {"gameLogic", "getNumberOfTickets", M, 2, "U32", "U32", 1, 1},
    {"gameLogic", "defaultTimeToNextAIWave", P, 2, "float", "float", 0, 1},
    {"gameLogic", "setTicketLossAtEndPerMin", M, 2, "float", "void", 1, 1},
    {"gameLogic", "getTicketLossAtEndPerMin", M, 2, "", "float", 0, 0},
    {"gameLogic", "setTicketLossPerMin", M, 2, "U32,float", "void", 2, 2},
    {"gameLogic", "getTicketLossPerMin", M, 2, "U32", "float", 1, 1},
    {"gameLogic", "spawnObjectSpeed", P, 2, "float", "float", 0, 1},
    {"player", "moveTo", M, 2, "Vec3", "std::string", 1, 1},
    {"combatArea", "create", M, 2, "std::string", "void", 1, 1},
    {"combatArea", "deleteActiveCombatArea", M, 2, "", "void", 0, 0},
    {"combatArea", "active", M, 2, "std::string", "void", 1, 1},
    {"combatArea", "getActiveCombatAreaName", M, 2, "", "std::string", 0, 0},
    {"combatArea", "layer", P, 2, "int", "int", 0, 1},
    {"combatArea", "team", P, 2, "int", "int", 0, 1},
    {"combatArea", "min", P, 2, "Vec2", "Vec2", 0, 1},
    {"combatArea", "max", P, 2, "Vec2", "Vec2", 0, 1},
    {"combatArea", "vehicles", P, 2, "int", "int", 0, 1},
    {"combatArea", "usedByPathFinding", P, 2, "bool", "bool", 0, 1},
    {"combatArea", "addAreaPoint", M, 2, "Vec2", "void", 1, 1},
    {"combatAreaManager", "use", M, 2, "bool", "void", 1, 1},
    {"combatAreaManager", "addVehicleDamage", M, 2, "world::VehicleCategory,float", "void", 2, 2},
    {"combatAreaManager", "addVehicleTimer", M, 2, "world::VehicleCategory,float", "void", 2, 2},
    {"combatAreaManager", "damage", P, 2, "float", "float", 0, 1},
    {"combatAreaManager", "timeAllowedOutside", P, 2, "float", "float", 0, 1},
    {"squadManager", "joinSquad", M, 2, "int", "void", 1, 1},
    {"squadManager", "leaveSquad", M, 2, "int", "void", 1, 1},
    {"squadManager", "makeMeCommander", M, 2, "", "void", 0, 0},
    {"squadManager", "popNextCommanderApplicant", M, 2, "int", "void", 1, 1},
    {"squadManager", "changeSquadName", M, 2, "std::string,bool", "void", 2, 2},
    {"squadManager", "listSquadMembers", M, 2, "int,int", "std::string", 2, 2},
    {"squadManager", "listSquads", M, 2, "int", "std::string", 1, 1},
};

TEST_F(GameLogicCommandsTest, CommandListFollowsTheStartUpTableInOrder)
{
    const io::ConsoleMethodList& list = game::gameLogicCommandList();
    // The loop indexes both sequences with the same i, so unequal lengths have to stop the test
    // here.
    ASSERT_EQ(list.size(), std::size(kStartUpTable));
    for (std::size_t i = 0; i < list.size(); ++i) {
        const io::IConsoleMethod* m = list[i];
        const Row& row = kStartUpTable[i];
        // Adds the command name to each failure below, which would otherwise show only the
        // differing values.
        SCOPED_TRACE(row.name);
        EXPECT_STREQ(m->getObjectName(), row.object);
        EXPECT_STREQ(m->getName(), row.name);
        EXPECT_EQ(m->getKind(), row.kind);
        EXPECT_EQ(m->getAccessMask(), row.mask);
        EXPECT_EQ(m->getCategory(), 0);
        EXPECT_STREQ(m->getReturnType(), row.result);
        std::string arguments;
        // An empty type name marks the end of the arguments. For setTeamName, index 0 adds "int",
        // index 1 adds ",std::string" and index 2 ends the loop, which gives "int,std::string".
        for (int a = 0; *m->getArgumentType(a); ++a)
            arguments += (a ? "," : "") + std::string(m->getArgumentType(a));
        EXPECT_EQ(arguments, row.arguments);
        if (row.kind == M) {
            EXPECT_EQ(m->getMinArguments(), row.minimum);
            EXPECT_EQ(m->getMaxArguments(), row.maximum);
        }
    }
}

TEST_F(GameLogicCommandsTest, LevelScriptLinesReachTheGameLogic)
{
    // The script writes "GameLogic" where the table has "gameLogic"; the lines still take effect,
    // so the case of the object name does not matter. An empty result means that the file ran to
    // its end.
    ASSERT_EQ(script("GameLogic.maximumLevelViewDistance 5000\n"
                     "GameLogic.setTeamName 1 Ridgeback\n"
                     "GameLogic.setTeamLanguage 2 Portuguese\n"
                     "GameLogic.setTeamFlag 0 flag_white\n"
                     "GameLogic.setKit 1 Medic medic_kit medic_second medic_third\n"
                     "GameLogic.setKit 2 Surgeon nobody_kit a b\n"
                     "GameLogic.setKit 2 3 at_kit a b\n"
                     "GameLogic.setKit 2 Extended2 extended_kit a b\n"
                     "GameLogic.setDefaultNumberOfTickets 1 300\n"
                     "GameLogic.setTicketLossPerMin 2 12.5\n"
                     "GameLogic.setBeforeSpawnCamera 1/2/3 0/90/0\n"
                     "GameLogic.enableVoHelp 1\n"
                     "GameLogic.useColdBreath 0\n"
                     "GameLogic.spawnObjectSpeed 40\n"),
              "");
    // The script asked for 5000, so the stored distance is capped at 3000.
    EXPECT_EQ(env->scripted("gameLogic.maximumLevelViewDistance"), "3000");
    EXPECT_EQ(env->scripted("gameLogic.getTeamName 1"), "Ridgeback");
    EXPECT_EQ(env->scripted("gameLogic.getTeamLanguage 2"), "Portuguese");
    // No language was set for team 3, and the answer is an empty text rather than an error.
    EXPECT_EQ(env->scripted("gameLogic.getTeamLanguage 3"), "");
    EXPECT_EQ(logic->getTeamFlag(0), "flag_white");
    // Medic is kit type 5. The three names after the type are stored together and read back by
    // team and type.
    EXPECT_EQ(logic->getKitTemplateName(1, 5), "medic_kit");
    EXPECT_EQ(logic->getKitThirdName(1, 5), "medic_third");
    // "Surgeon" is no kit name, yet the line is carried out. Unknown text reads as 14, the value
    // of NoKit, so the kit ends up there.
    EXPECT_EQ(logic->getKitTemplateName(2, 14), "nobody_kit");
    // The type was given as the digit 3, and this console type takes digits at face value.
    EXPECT_EQ(logic->getKitTemplateName(2, 3), "at_kit");
    // The kit types the AI's kit templates add read here too.
    EXPECT_EQ(logic->getKitTemplateName(2, 9), "extended_kit");
    EXPECT_EQ(env->scripted("gameLogic.getDefaultNumberOfTickets 1"), "300");
    EXPECT_FLOAT_EQ(logic->getTicketLossPerMin(2), 12.5f);
    // Vectors are written with slashes, so 1/2/3 puts 3 into z.
    EXPECT_FLOAT_EQ(logic->getBeforeSpawnCameraPosition().z, 3.0f);
    EXPECT_TRUE(logic->getEnableVoHelp());
    EXPECT_EQ(env->scripted("gameLogic.useColdBreath"), "0");
    EXPECT_FLOAT_EQ(logic->getSpawnObjectSpeed(), 40.0f);
}

TEST_F(GameLogicCommandsTest, CommanderValuesWaitForTheirOwnersSupplyValuesForTheGameLogic)
{
    // The commander's tools live with the server game logic: their values
    // answer while it exists.
    dropGameLogic();
    // The list mixes reads and writes, and both get the same answer while there is no game logic.
    // The objects count as unknown then, instead of returning a default.
    for (const char* line : {"gameLogic.uavReloadTime 7", "gameLogic.satelliteScanReloadTime",
                             "gameLogic.orbitalBombardmentHeight", "gameLogic.extraUAVVehicleFlightHeight 3",
                             "gameLogic.supplyDropHeight", "gameLogic.supplyDropNumSecsToLive 9"})
        EXPECT_EQ(env->scripted(line), "error: Unknown object or method!") << line;
    logic = static_cast<game::ServerGameLogic*>(game::createGameLogic(game::kClassIdServerGameLogic));
    ASSERT_NE(logic, nullptr);
    // Still the starting value of 5. The 7 sent while no game logic existed was dropped and not
    // kept for later.
    EXPECT_FLOAT_EQ(logic->getUavReloadTime(), 5.0f);
    EXPECT_EQ(env->scripted("gameLogic.uavReloadTime 7"), "");
    EXPECT_FLOAT_EQ(logic->getUavReloadTime(), 7.0f);
    EXPECT_EQ(env->scripted("gameLogic.satelliteScanReloadTime"), "16");
    EXPECT_EQ(env->scripted("gameLogic.orbitalBombardmentHeight"), "500");
    // The supply-drop values answer as soon as a game logic exists.
    const struct {
        // The order of these rows matters: the first two read the starting values, the next two
        // set new ones, and the last two read those back.
        const char* line;
        const char* answer;
    } supply[] = {
        {"gameLogic.supplyDropHeight", "50"},
        {"gameLogic.supplyDropNumSecsToLive", "300"},
        {"gameLogic.supplyDropHeight 120", ""},
        {"gameLogic.supplyDropNumSecsToLive 45", ""},
        {"gameLogic.supplyDropHeight", "120"},
        {"gameLogic.supplyDropNumSecsToLive", "45"},
    };
    // A successful write answers with an empty text, a read with the value.
    for (const auto& c : supply)
        EXPECT_EQ(env->scripted(c.line), c.answer) << c.line;
    EXPECT_FLOAT_EQ(logic->getSupplyDropHeight(), 120.0f);
    EXPECT_FLOAT_EQ(logic->getSupplyDropNumSecsToLive(), 45.0f);
}

TEST_F(GameLogicCommandsTest, TypedLinesNeedTheConsoleMaskExceptTogglePause)
{
    // Searching backwards from position 0 can match only at the very start, so a result of 0 means
    // that the answer begins with "error: ".
    EXPECT_EQ(env->typed("GameLogic.maximumLevelViewDistance 100").rfind("error: ", 0), 0u);
    // Reads the value back with script access: 850 is what the game logic started with, so the
    // refused 100 left no trace.
    EXPECT_EQ(env->scripted("gameLogic.maximumLevelViewDistance"), "850");
    EXPECT_EQ(env->typed("gameLogic.setTeamName 1 Typed").rfind("error: ", 0), 0u);
    EXPECT_EQ(logic->getTeamName(1), "");
    EXPECT_FALSE(logic->isPaused());
    // togglePause is the one row in the table with mask 1, and so it can be typed.
    EXPECT_EQ(env->typed("gameLogic.togglePause"), "");
    EXPECT_TRUE(logic->isPaused());

    // Server only: with GSIsServer cleared the pause is not offered.
    env->repository->setBool("GSIsServer", false);
    EXPECT_EQ(env->typed("gameLogic.togglePause"), "error: Unknown object or method!");
    // A second toggle would have ended the pause. That it still holds shows the refused line was
    // not carried out.
    EXPECT_TRUE(logic->isPaused());
}

TEST_F(GameLogicCommandsTest, WrongArgumentCountsChangeNothing)
{
    // setKit takes exactly five arguments, and the first two lines give four and six. The last two
    // setKit lines have the right count but team numbers out of range, and they must not store a
    // kit either. The file as a whole still runs without a failure.
    ASSERT_EQ(script("GameLogic.setKit 1 Medic a b\n"
                     "GameLogic.setKit 1 Medic a b c d\n"
                     "GameLogic.setTeamName 1\n"
                     "GameLogic.setDefaultNumberOfTickets 1\n"
                     "CombatArea.create\n"
                     "GameLogic.setKit 16777216 Medic a b c\n"
                     "GameLogic.setKit -1 Medic a b c\n"),
              "");
    // No setKit line may leave an entry under any team or type, so the whole list is checked
    // instead of one kit.
    EXPECT_TRUE(logic->getKitTemplateNames().empty());
    EXPECT_EQ(logic->getTeamName(1), "");
    // 50 is the starting number of tickets, untouched by the line that named a team but no number.
    EXPECT_EQ(env->scripted("gameLogic.getDefaultNumberOfTickets 1"), "50");
    EXPECT_TRUE(logic->getCombatAreaManager()->getAreas().empty());
}

TEST_F(GameLogicCommandsTest, MessageCommandsWaitForTheMessageManager)
{
    // Without a message manager the command counts as unknown, although it is in the command list.
    EXPECT_EQ(env->scripted("gameLogic.messages.addMessage hello"), "error: Unknown object or method!");
    RecordingMessages messages;
    // Hands over the address of a local object; TearDown sets the global back to null.
    game::setMessageManager(&messages);
    // The printed 0 is the value RecordingMessages::addMessage returns, passed through as the
    // command's answer.
    EXPECT_EQ(env->scripted("gameLogic.messages.addMessage hello"), "0");
    // The count must lie between three and five. With three, the positional file is empty and the
    // flags are 1; with four, only the flags are filled in; two and six are refused before the
    // manager is called.
    const struct {
        const char* line;
        const char* call; // "" when the count is refused
    } voices[] = {
        {"gameLogic.messages.addRadioVoice v1 radio", ""},
        {"gameLogic.messages.addRadioVoice v1 radio text", "voice v1|radio|text||1"},
        {"gameLogic.messages.addRadioVoice v1 radio text pos", "voice v1|radio|text|pos|1"},
        {"gameLogic.messages.addRadioVoice v1 radio text pos 6", "voice v1|radio|text|pos|6"},
        {"gameLogic.messages.addRadioVoice v1 radio text pos 6 extra", ""},
    };
    for (const auto& v : voices) {
        // Clearing before each line lets the checks below expect exactly one entry or none.
        messages.calls.clear();
        env->scripted(v.line);
        // Tests the first character, so an empty expected text selects the branch for a refused
        // line.
        if (*v.call) {
            // Must stop the test on failure, since the next check reads element 0.
            ASSERT_EQ(messages.calls.size(), 1u) << v.line;
            EXPECT_EQ(messages.calls[0], v.call);
        } else {
            EXPECT_TRUE(messages.calls.empty()) << v.line;
        }
    }
    EXPECT_EQ(env->scripted("gameLogic.messages.addHelpMessage h snd"), "2");
}

TEST_F(GameLogicCommandsTest, RemoteCommandSendsTheScriptCommandToEveryClient)
{
    // Without a running server nothing is sent.
    EXPECT_EQ(env->scripted("gameLogic.remoteCommand 7"), "1");
    // The command answered 1 all the same, so its result does not tell whether an event was sent.
    EXPECT_TRUE(env->server.sent.empty());
    env->startServer();
    // Missing values are 0; without a local player the sender is 255.
    const struct {
        const char* line;
        // The order is command id, sender, then the four values the event carries.
        std::vector<int> values;
    } cases[] = {
        {"gameLogic.remoteCommand 7", {7, 255, 0, 0, 0, 0}},
        {"gameLogic.remoteCommand 7 1 2", {7, 255, 1, 2, 0, 0}},
        {"gameLogic.remoteCommand 7 1 2 3 -4", {7, 255, 1, 2, 3, -4}},
    };
    for (const auto& c : cases) {
        // Sent events stay in the list from one case to the next, so the test compares the growth
        // by one and looks at the last entry.
        const std::size_t before = env->server.sent.size();
        EXPECT_EQ(env->scripted(c.line), "1") << c.line;
        ASSERT_EQ(env->server.sent.size(), before + 1) << c.line;
        // The cast also checks the event's type: another kind of event gives null and stops the
        // test at the next check.
        auto* event = dynamic_cast<game::PythonCommandEvent*>(env->server.sent.back());
        ASSERT_NE(event, nullptr) << c.line;
        const auto& v = event->getValues();
        // Putting all six numbers into one vector makes a failure print the whole event and not
        // just the first difference.
        EXPECT_EQ((std::vector<int>{event->getCommandId(), event->getPlayerIndex(), v[0], v[1], v[2], v[3]}), c.values)
            << c.line;
    }
}

TEST_F(GameLogicCommandsTest, PlayerCommandsActOnlyWithAPlayer)
{
    combattest::PlayerManager players;
    world::g_playerManager = &players;
    // A player manager alone is not enough: with no active player, moveTo counts as unknown.
    EXPECT_EQ(env->scripted("player.moveTo 1/2/3"), "error: Unknown object or method!");

    auto* vehicleTemplate = new combattest::VehicleTemplate(0);
    auto* vehicle = new combattest::Vehicle(vehicleTemplate, true);
    combattest::Player walker(1, nullptr);
    players.players.push_back(&walker);
    // The two fields serve different commands. moveTo works on the active player, while
    // createObject takes the first one in the list.
    players.active = &walker;
    // Once there is a player the command runs, and the lack of a vehicle is reported as its
    // ordinary result text, without the "error: " prefix.
    EXPECT_EQ(env->scripted("player.moveTo 1/2/3"), "Player has no vehicle.");
    walker.vehicle = vehicle;
    EXPECT_EQ(env->scripted("player.moveTo 1/2/3"), "");
    // It is the vehicle that moves; y is 2 from 1/2/3.
    EXPECT_FLOAT_EQ(vehicle->getAbsolutePosition().y, 2.0f);

    // createObject hands the first player to the spawner; without a player
    // it does nothing.
    static world::IPlayer* spawnedFor = nullptr;
    // Both variables are static because a lambda without captures can write to statics but not to
    // locals.
    static std::string spawnedName;
    // Statics keep their value when the test is repeated in the same process, so this one is set
    // by hand.
    spawnedFor = nullptr;
    game::g_spawnObjectInFront = [](const std::string& name, world::IPlayer* player) {
        spawnedName = name;
        spawnedFor = player;
    };
    EXPECT_EQ(env->scripted("gameLogic.createObject crate"), "");
    EXPECT_EQ(spawnedFor, &walker);
    EXPECT_EQ(spawnedName, "crate");
    players.players.clear();
    players.active = nullptr;
    // createObject answers with an empty text whether or not it spawns anything. Resetting this
    // pointer is what lets the check below tell that the hook was not called.
    spawnedFor = nullptr;
    EXPECT_EQ(env->scripted("gameLogic.createObject crate"), "");
    EXPECT_EQ(spawnedFor, nullptr);
    // The hook is a global that outlives the test, so it must not stay set for the next one.
    game::g_spawnObjectInFront = nullptr;

    // The test holds its own references to both objects. The vehicle was built on the template and
    // is released first.
    vehicle->release();
    vehicleTemplate->release();
}

TEST_F(GameLogicCommandsTest, CombatAreasFromScriptLinesAndTheirReset)
{
    game::CombatAreaManager* manager = logic->getCombatAreaManager();
    ASSERT_NE(manager, nullptr);
    // The console commands and the game logic must work on the same manager, or the checks below
    // would look at the wrong one.
    EXPECT_EQ(game::g_combatAreaManager, manager);
    // Area properties need an active area.
    EXPECT_EQ(env->scripted("combatArea.team 2"), "error: Unknown object or method!");
    // Each create makes its area the active one, and the property lines that follow go to that
    // area. Creating "VALLEY" finds the existing Valley regardless of case and makes it active
    // again. The order of the lines therefore decides which area gets what.
    ASSERT_EQ(script("CombatArea.create Valley\n"
                     "CombatArea.min -100/-50\n"
                     "CombatArea.max 100/50\n"
                     "CombatArea.team 2\n"
                     "CombatArea.vehicles 5\n"
                     "CombatArea.layer 3\n"
                     "CombatArea.create Ridge\n"
                     "CombatArea.addAreaPoint 0/0\n"
                     "CombatArea.addAreaPoint 10/0\n"
                     "CombatArea.addAreaPoint 10/0\n"
                     "CombatArea.addAreaPoint 10/10\n"
                     "CombatArea.usedByPathFinding 1\n"
                     "CombatArea.create VALLEY\n"
                     "CombatAreaManager.use 1\n"
                     "CombatAreaManager.addVehicleTimer Air 30\n"
                     "CombatAreaManager.addVehicleDamage 1 99\n"
                     "CombatAreaManager.addVehicleDamage Boat 5\n"
                     "CombatAreaManager.damage 12\n"
                     "CombatAreaManager.timeAllowedOutside 7\n"),
              "");
    // Three create lines give two areas, and the size must hold before element 1 is read below.
    ASSERT_EQ(manager->getAreas().size(), 2u);
    // The name keeps its first spelling, and Valley is active again although Ridge was created
    // after it.
    EXPECT_EQ(env->scripted("combatArea.getActiveCombatAreaName"), "Valley");
    EXPECT_EQ(env->scripted("combatArea.min"), "-100/-50");
    EXPECT_EQ(env->scripted("combatArea.vehicles"), "5");
    const game::CombatArea* ridge = manager->getAreas()[1].get();
    // Four points were added, but the second 10/0 repeats the one before it and is not stored.
    EXPECT_EQ(ridge->getPoints().size(), 3u);
    EXPECT_TRUE(ridge->usesPolygon());
    std::vector<game::CombatArea*> pathAreas;
    // Ridge was marked with usedByPathFinding, so there is at least one area to return.
    EXPECT_TRUE(manager->getPathFindingAreas(pathAreas));
    EXPECT_TRUE(manager->getUse());
    EXPECT_EQ(env->scripted("combatAreaManager.damage"), "12");
    EXPECT_EQ(env->scripted("combatAreaManager.timeAllowedOutside"), "7");

    // The number given to the template sets which entries apply: 1 matches the damage set with the
    // digit 1, and 2 matches the timer set with Air.
    auto* boatTemplate = new combattest::VehicleTemplate(1);
    auto* boat = new combattest::Vehicle(boatTemplate, true);
    auto* planeTemplate = new combattest::VehicleTemplate(2);
    auto* plane = new combattest::Vehicle(planeTemplate, true);
    auto* propTemplate = new combattest::VehicleTemplate(-1);
    auto* prop = new combattest::Vehicle(propTemplate, true);
    // The entry for the category wins over the general damage of 12.
    EXPECT_FLOAT_EQ(manager->getDamage(boat), 99.0f);
    // Here the category's 30 takes the place of the general 7.
    EXPECT_FLOAT_EQ(manager->getTimeAllowedOutside(plane), 30.0f);
    // "Boat" names no category: the entry goes to category 4.
    EXPECT_FLOAT_EQ(manager->getDamage(prop), 5.0f);

    env->scripted("combatArea.deleteActiveCombatArea");
    // Valley was the active area and is gone; Ridge remains.
    EXPECT_EQ(manager->getAreas().size(), 1u);
    // Deleting the active area leaves none active, and Ridge does not move up. Reading the name is
    // still allowed then, unlike the area properties.
    EXPECT_EQ(env->scripted("combatArea.getActiveCombatAreaName"), "");

    // Level unload returns the manager to its first state.
    logic->unloadLevel();
    EXPECT_TRUE(manager->getAreas().empty());
    EXPECT_FALSE(manager->getUse());
    EXPECT_EQ(env->scripted("combatAreaManager.damage"), "20");
    EXPECT_EQ(env->scripted("combatAreaManager.timeAllowedOutside"), "10");
    // The boat had its own 99 before. Getting the general 20 shows that unloading also clears the
    // entries by category.
    EXPECT_FLOAT_EQ(manager->getDamage(boat), 20.0f);

    // The vehicles are released before the templates they were built on.
    boat->release();
    plane->release();
    prop->release();
    boatTemplate->release();
    planeTemplate->release();
    propTemplate->release();

    // The manager goes with the game logic.
    dropGameLogic();
    // The global must be cleared together with the object, because the commands go by it to decide
    // whether they are offered.
    EXPECT_EQ(game::g_combatAreaManager, nullptr);
    EXPECT_EQ(env->scripted("combatArea.create Late"), "error: Unknown object or method!");
}

} // namespace

namespace {

// The game-rule lines of a sample level's start-up script, read from the
// mod's tracked files.
std::vector<std::string> sampleLevelRuleLines(const std::string& level)
{
    // A file that cannot be opened yields an empty list; the caller's check for at least ten lines
    // catches that.
    std::ifstream in(std::string(QV_SOURCE_ROOT) + "/mods/qv7300/Levels/" + level + "/Init.con");
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) {
        // getline removes the line feed but not the carriage return of a file with Windows line
        // ends, which would otherwise become part of the last argument.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // The dot belongs to each prefix. Without it "CombatArea" would also match the
        // "CombatAreaManager" lines, and they would be added twice. The comparison heeds case, and
        // indented lines are skipped.
        for (const char* object : {"GameLogic.", "CombatArea.", "CombatAreaManager."})
            if (line.rfind(object, 0) == 0)
                lines.push_back(line);
    }
    return lines;
}

TEST_F(GameLogicCommandsTest, SampleLevelsSetTeamsKitsAndACombatArea)
{
    game::CombatAreaManager* manager = logic->getCombatAreaManager();
    for (const char* level : {"sample_flats", "sample_ridge"}) {
        SCOPED_TRACE(level);
        const std::vector<std::string> lines = sampleLevelRuleLines(level);
        ASSERT_GE(lines.size(), 10u);
        // The lines run one by one in file order, so a failure names its line and area properties
        // still follow the create line they belong to.
        for (const std::string& line : lines)
            EXPECT_EQ(env->scripted(line).rfind("error: ", 0), std::string::npos) << line;
        EXPECT_EQ(env->scripted("gameLogic.getTeamName 1"), "Northwatch");
        EXPECT_EQ(env->scripted("gameLogic.getTeamName 2"), "Saltmarch");
        EXPECT_EQ(logic->getTeamFlag(2), "flag_saltmarch");
        EXPECT_FALSE(logic->getKitTemplateName(1, game::KTMedic).empty());
        EXPECT_FALSE(logic->getKitTemplateName(2, game::KTAssault).empty());
        // Unknown kit names are stored under NoKit, so an entry here would mean that a level
        // script misspells one.
        EXPECT_TRUE(logic->getKitTemplateName(1, game::KTNoKit).empty());
        ASSERT_FALSE(manager->getAreas().empty());
        EXPECT_TRUE(manager->getUse());
        const game::CombatArea* ground = manager->getAreas()[0].get();
        // One level describes its ground with two corners, the other with a polygon of five
        // points, so both ways of testing a position are covered.
        if (std::string(level) == "sample_flats") {
            EXPECT_FALSE(ground->usesPolygon());
            EXPECT_TRUE(ground->contains(math::Vec3(100, 0, -100)));
        } else {
            EXPECT_TRUE(ground->usesPolygon());
            EXPECT_EQ(ground->getPoints().size(), 5u);
            EXPECT_TRUE(ground->contains(math::Vec3(0, 0, 0)));
            EXPECT_FALSE(ground->contains(math::Vec3(-200, 0, 200)));
        }
        // Clears the areas so that the first area of the next level is its own and not one left
        // from this level.
        logic->unloadLevel();
        EXPECT_TRUE(manager->getAreas().empty());
    }
}

} // namespace
