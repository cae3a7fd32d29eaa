// The launcher's own console objects: the sv properties the settings page
// edits, with their order, types and ranges, the effective player counts,
// the refusals of texts the settings file could not carry, the launcher's
// own texts, config.SetCurrentMod and the map list that takes any entry.

#include "LauncherTestSupport.h"

#include "Game/ServerSettings/ServerSettings.h"
#include "Game/ServerSettings/MapList.h"
#include "IO/Console/ConsoleObjects.h"
#include "Tools/QV7ServerLauncher/QV7ServerLauncher/LauncherConsoleObjects.h"
#include "Tools/QV7ServerLauncher/QV7ServerLauncher/LauncherTexts.h"

#include <gtest/gtest.h>

#include <sstream>

using launchertest::run;

namespace {

// Googletest builds a new fixture object for each test, so this constructor puts the settings, the
// launcher's texts and the medal scripts back before each one. The map list is not among them; the
// test that uses it clears it itself.
class LauncherConsoleTest : public ::testing::Test {
protected:
    LauncherConsoleTest()
    {
        // Has to come first: the two calls below work on the engine's settings and on the working
        // folder, which are set up here.
        launchertest::ensureLauncher();
        launchertest::resetSettings();
        launchertest::setMedalScripts(false);
    }
    game::ServerSettings& settings() { return *game::g_serverSettings; }
};

// Sets a property with exactly this argument text (no console quoting).
std::string set(const std::string& name, const std::string& value)
{
    // Calls the property's method directly, so quotes, tabs and control characters arrive exactly
    // as written instead of passing through the console's parser. The answer is what invoke
    // returns. An unknown name gives a text that matches neither an accepted nor a refused answer,
    // so a misspelt case fails.
    io::IConsoleMethod* method = io::g_consoleObjects->findMethod("sv", name);
    if (!method)
        return "no such property";
    std::string result;
    return method->invoke(result, &value, 1);
}

std::vector<std::string> lines(const std::string& text)
{
    // A closing newline adds no empty last entry, and an empty text gives an empty list.
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

TEST_F(LauncherConsoleTest, SvListsLoadSaveAndTheSixtyThreePropertiesInOrder)
{
    // load and save come before the properties, which must follow in the order of
    // launcherSettingNames.
    std::vector<std::string> expected = {"load", "save"};
    for (const std::string& name : launcher::launcherSettingNames())
        expected.push_back(name);
    // The expected list is built from the same names, so a property dropped from both would go
    // unnoticed; the literal count catches that.
    ASSERT_EQ(launcher::launcherSettingNames().size(), 63u);
    EXPECT_EQ(lines(run("Console.getActiveMethods sv")), expected);
    for (const std::string& name : launcher::launcherSettingNames())
        EXPECT_EQ(run("Console.isSetGet sv " + name), "1") << name;
    // load is known to sv but is not a property, so the answer is 0; a name sv does not know gives
    // the error text below instead.
    EXPECT_EQ(run("Console.isSetGet sv load"), "0");
    // The server's other settings are not there.
    for (const char* name : {"bandwidthChoke", "manDownTime", "useGlobalRank", "maxConnectionType", "scoreLimit",
                             "sponsorText", "configFile"})
        EXPECT_EQ(run("Console.isSetGet sv " + std::string(name)),
                  "ERROR: Objectname or/and functionname are invalide")
            << name;
}

TEST_F(LauncherConsoleTest, TypesAndRanges)
{
    const char* texts[] = {"exe", "provider", "region", "type", "serverName", "password", "welcomeMessage",
                           "serverIP", "voipServerRemoteIP", "voipSharedPassword", "interfaceIP", "demoIndexURL",
                           "demoDownloadURL", "autoDemoHook", "adminScript", "sponsorLogoURL", "communityLogoURL"};
    const char* bools[] = {"internet", "ranked", "allowFreeCam", "allowExternalViews", "allowNoseCam",
                           "hitIndicator", "friendlyFireWithMines", "tkPunishEnabled", "tkPunishByDefault",
                           "votingEnabled", "voipEnabled", "voipServerRemote", "allowNATNegotiation",
                           "autoBalanceTeam", "autoRecord", "punkBuster", "maxRank", "allowSpectators"};
    const char* floats[] = {"botSkill", "notEnoughPlayersRestartDelay", "teamRatioPercent"};
    // A name in none of the three lists is expected to be an int, so a new property of another
    // type has to be added to its list. Only names from launcherSettingNames are looked up here.
    auto typeOf = [&](const std::string& name) -> std::string {
        for (const char* t : texts)
            if (name == t)
                return "std::string";
        for (const char* b : bools)
            if (name == b)
                return "bool";
        for (const char* f : floats)
            if (name == f)
                return "float";
        return "int";
    };
    struct Range {
        const char* name;
        const char* range;
    };
    // The bounds are the lower and the upper one as the console prints them, with one blank
    // between. A property missing from this table must report that it has no range.
    const Range ranges[] = {{"maxPlayers", "1 64"},           {"numPlayersNeededToStart", "0 64"},
                            {"ticketRatio", "1 5000"},        {"soldierFriendlyFire", "0 500"},
                            {"tkNumPunishToKick", "1 10"},    {"gameSpyPort", "0 100000"},
                            {"teamRatioPercent", "10 1000"}};
    for (const std::string& name : launcher::launcherSettingNames()) {
        EXPECT_EQ(run("Console.getArgumentTypes sv " + name), typeOf(name)) << name;
        // Stays null for a property without an entry, which both expects 0 from hasRange and skips
        // the questions about range and category.
        const Range* range = nullptr;
        for (const Range& r : ranges)
            if (name == r.name)
                range = &r;
        EXPECT_EQ(run("Console.hasRange sv " + name), range ? "1" : "0") << name;
        if (range) {
            EXPECT_EQ(run("Console.getRange sv " + name), range->range) << name;
            EXPECT_EQ(run("Console.getCategory sv " + name), "Default");
        }
    }
    // A value outside the range is set to the nearer bound.
    run("sv.maxPlayers 100");
    EXPECT_EQ(run("sv.maxPlayers"), "64");
    run("sv.tkNumPunishToKick 0");
    EXPECT_EQ(run("sv.tkNumPunishToKick"), "1");
}

TEST_F(LauncherConsoleTest, PlayerCountsReadTheEffectiveValues)
{
    // The scripts must be in place before ranked is set, or ranked would read back as 0.
    launchertest::setMedalScripts(true);
    run("sv.maxPlayers 8");
    run("sv.numPlayersNeededToStart 2");
    EXPECT_EQ(run("sv.maxPlayers"), "8");
    run("sv.internet 1");
    run("sv.ranked 1");
    EXPECT_EQ(run("sv.ranked"), "1");
    // Ranked play lifts what is read: the 8 set above reads as 16, and the 2 players needed to
    // start read as 6. With 40 players allowed, the number needed reads as 8.
    EXPECT_EQ(run("sv.maxPlayers"), "16");
    EXPECT_EQ(run("sv.numPlayersNeededToStart"), "6");
    run("sv.maxPlayers 40");
    EXPECT_EQ(run("sv.numPlayersNeededToStart"), "8");
    // Only the answer was lifted; the stored number is still the 2 that was set.
    EXPECT_EQ(settings().numPlayersNeededToStart, 2);
}

TEST_F(LauncherConsoleTest, RankedNeedsTheMedalScripts)
{
    // The fixture has removed the scripts, so setting ranked is not enough here. It is set again
    // once they exist.
    run("sv.internet 1");
    run("sv.ranked 1");
    EXPECT_EQ(run("sv.ranked"), "0");
    launchertest::setMedalScripts(true);
    run("sv.ranked 1");
    EXPECT_EQ(run("sv.ranked"), "1");
}

TEST_F(LauncherConsoleTest, TextsTheSettingsFileCouldNotCarryAreRefused)
{
    struct Case {
        const char* name;
        const char* value;
        bool taken;
    };
    // A quoted text may hold blanks but no quote or >, and may not start with v_ or c_. The
    // addresses and the shared voice password are refused for a blank alone.
    const Case cases[] = {
        {"serverName", "My server", true},
        {"serverName", "say \"hi\"", false},
        {"serverName", "a > b", false},
        {"serverName", "v_name", false},
        {"welcomeMessage", "c_const", false},
        {"welcomeMessage", "Welcome all", true},
        {"serverIP", "10.0.0.1", true},
        {"interfaceIP", "10.0.0.1 x", false}, // written bare: no blank
        {"voipServerRemoteIP", "1.2.3.4 5", false},
        {"voipSharedPassword", "two words", false},
        {"demoIndexURL", "http://x/>y", false},
        {"provider", "v_x", false},
        {"region", "a>b", false},
        {"type", "1", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " = " + c.value);
        // Starting from the defaults lets before serve both ways: an accepted value must differ
        // from it, and a refused one must leave it standing.
        launchertest::resetSettings();
        const std::string before = run(std::string("sv.") + c.name);
        const std::string answer = set(c.name, c.value);
        if (c.taken) {
            EXPECT_EQ(answer, "");
            EXPECT_NE(run(std::string("sv.") + c.name), before);
        } else {
            EXPECT_NE(answer.find("the value was refused"), std::string::npos) << answer;
            EXPECT_EQ(run(std::string("sv.") + c.name), before);
        }
    }
    // A control character and an over-long line.
    launchertest::resetSettings();
    EXPECT_NE(set("serverName", "a\tb").find("refused"), std::string::npos);
    // The escape takes in every hexadecimal digit that follows, so 01b is one number and the text
    // is an a followed by control character 27.
    EXPECT_NE(set("serverName", "a\x01b").find("refused"), std::string::npos);
    EXPECT_NE(set("welcomeMessage", std::string(1100, 'w')).find("refused"), std::string::npos);
    EXPECT_EQ(settings().welcomeMessage, "");
}

TEST_F(LauncherConsoleTest, LauncherTextsKeepTheFirstWordAndTheProgramItsChoices)
{
    // Only the first word is kept, and blanks before it are skipped: "acme hosting" becomes acme
    // and "  eu west" becomes eu.
    run("sv.provider \"acme hosting\"");
    EXPECT_EQ(run("sv.provider"), "acme");
    run("sv.region \"  eu west\"");
    EXPECT_EQ(launcher::launcherTexts().region, "eu");

    EXPECT_EQ(run("sv.exe"), "QV7300_v32edu.exe");
    struct Case {
        const char* text;
        // Null marks a text that must be refused.
        const char* stored;
    };
    // The first word is matched without regard to case and stored in the launcher's own spelling,
    // with .exe added when it is missing: qv7300_r becomes QV7300_r.exe. print is stored without
    // an ending. A path or a doubled ending matches no choice.
    const Case cases[] = {{"print", "print"},           {"qv7300_r", "QV7300_r.exe"},
                          {"QV7300_D.EXE", "QV7300_d.exe"}, {"QV7300.exe extra", "QV7300.exe"},
                          {"notepad", nullptr},         {"../QV7300", nullptr},
                          {"QV7300_v32edu.exe.exe", nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        launchertest::resetSettings();
        const std::string answer = run(std::string("sv.exe \"") + c.text + "\"");
        if (c.stored) {
            EXPECT_EQ(answer, "");
            EXPECT_EQ(run("sv.exe"), c.stored);
        } else {
            EXPECT_NE(answer.find("refused"), std::string::npos);
            EXPECT_EQ(run("sv.exe"), "QV7300_v32edu.exe");
        }
    }
}

TEST_F(LauncherConsoleTest, PasswordsAnswerMaskedAndAreKeptInClear)
{
    // An unset password answers with nothing, so the mask also tells that one is set. Both secret
    // and other give three stars, so the length does not show.
    EXPECT_EQ(run("sv.password"), "");
    run("sv.password \"secret\"");
    EXPECT_EQ(run("sv.password"), "***");
    EXPECT_EQ(settings().password, "secret");
    run("sv.voipSharedPassword \"other\"");
    EXPECT_EQ(run("sv.voipSharedPassword"), "***");
    EXPECT_EQ(settings().voipSharedPassword, "other");
    // 33 characters are too many, and the refusal leaves the earlier password in place.
    EXPECT_NE(run("sv.password \"" + std::string(33, 'p') + "\"").find("illegal password length"),
              std::string::npos);
    EXPECT_EQ(settings().password, "secret");
}

TEST_F(LauncherConsoleTest, SpawnTimeIsWholeSecondsAndManDownTimeIsNotThere)
{
    run("sv.spawnTime 12");
    EXPECT_EQ(run("sv.spawnTime"), "12");
    EXPECT_FLOAT_EQ(settings().spawnTime, 12.0f);
    // Taken beforehand so that the check does not depend on the default; the console line must
    // leave the field as it was.
    const float manDown = settings().manDownTime;
    run("sv.manDownTime 3");
    EXPECT_FLOAT_EQ(settings().manDownTime, manDown);
}

TEST_F(LauncherConsoleTest, LoadAndSaveGoThroughTheSettingsFile)
{
    // The path is relative to the working folder, so the file lands in the copied settings and not
    // in the source tree.
    settings().configFile = "mods/qv7300/Settings/launcher_test.con";
    run("sv.serverName \"Saved name\"");
    EXPECT_EQ(run("sv.save"), "1");
    // Changed between saving and loading, so the last check passes only if load really brings the
    // name back from the file.
    run("sv.serverName \"Other\"");
    EXPECT_EQ(run("sv.load"), "1");
    EXPECT_EQ(run("sv.serverName"), "Saved name");
}

TEST_F(LauncherConsoleTest, SetCurrentModReachesTheMapListPageWhenThereIsOne)
{
    // With no handler set the command is still accepted and answers with nothing.
    EXPECT_EQ(run("config.SetCurrentMod \"qv7300\""), "");
    std::string selected;
    // The handler writes through the address of the local string, so it has to be taken out again
    // before this test returns. The command is then given in another case, which the console
    // accepts.
    launcher::setCurrentModHandler([](const std::string& mod, void* context) { *static_cast<std::string*>(context) = mod; },
                                   &selected);
    run("Config.setCurrentMod \"qv7300\"");
    launcher::setCurrentModHandler(nullptr, nullptr);
    EXPECT_EQ(selected, "qv7300");
}

TEST_F(LauncherConsoleTest, MapListTakesAnyMapAndMode)
{
    // The list is one object shared by the whole process, so it is emptied before and after.
    run("maplist.clear");
    EXPECT_EQ(run("maplist.append \"no_such_map\" \"gpm_none\" 32"), "1");
    EXPECT_EQ(run("MapList.append \"second\" \"gpm_cq\""), "1");
    EXPECT_EQ(run("maplist.insert 0 \"first\" \"gpm_ti\" 16"), "1");
    EXPECT_EQ(run("maplist.mapCount"), "3");
    // Inserting at 0 moved the earlier entries down by one. The player count is optional, and an
    // entry made without it ends after its mode.
    EXPECT_EQ(run("maplist.list"), "0: \"first\" gpm_ti 16\n1: \"no_such_map\" gpm_none 32\n2: \"second\" gpm_cq\n");
    // Takes out the middle entry, no_such_map, and leaves two.
    EXPECT_EQ(run("maplist.remove 1"), "1");
    EXPECT_EQ(game::MapList::getInstance().getMapCount(), 2);
    run("maplist.clear");
    EXPECT_EQ(run("maplist.mapCount"), "0");
}

} // namespace
