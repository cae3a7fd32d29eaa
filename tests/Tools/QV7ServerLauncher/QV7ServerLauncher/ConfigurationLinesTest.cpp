// Which lines of a configuration the launcher runs, and how it counts the
// ones it leaves out.

#include "LauncherTestSupport.h"

#include "Tools/QV7ServerLauncher/QV7ServerLauncher/ConfigurationFiles.h"
#include "Tools/QV7ServerLauncher/QV7ServerLauncher/ConfigurationLines.h"

#include "Game/ServerSettings/ServerSettings.h"

#include <gtest/gtest.h>

namespace {

// Each row pairs a line with the expected verdict. Command names match in any letter case, blank
// and rem lines pass, and an sv line passes only for a setting that can be set: sv.load and
// sv.save are refused. A > counts as a redirection at the start of a word, as in "x > /tmp/f", but
// not inside one, as in "a>b".
TEST(ConfigurationLinesTest, OnlySettingsMapListAndModLinesRun)
{
    struct Case {
        const char* line;
        bool runs;
    };
    const Case cases[] = {
        {"", true},
        {"   \t", true},
        {"rem anything > at.all", true},
        {"REM x", true},
        {"sv.serverName \"A name\"", true},
        {"  SV.SERVERNAME x", true},
        {"sv.provider p", true},
        {"sv.exe QV7300.exe", true},
        {"sv.bandwidthChoke 0", true}, // a setting the server writes
        {"sv.joinDeadline 10\r", true},
        {"MapList.append a gpm_cq", true},
        {"maplist.APPEND a gpm_cq 16", true},
        {"config.SetCurrentMod qv7300", true},
        {"CONFIG.setcurrentmod qv7300", true},
        {"sv.load", false},
        {"sv.save", false},
        {"sv.", false},
        {"sv.noSuchSetting 1", false},
        {"sv.serverName x > /tmp/f", false},
        {">x sv.serverName", false},
        {"sv.serverName x >> f", false},
        {"sv.serverName a>b", true}, // not a redirection
        {"MapList.clear", false},
        {"MapList.save", false},
        {"maplist.configFile /etc/passwd", false},
        {"config.other", false},
        {"run x.con", false},
        {"include x.con", false},
        {"rcon quit", false},
        {"Game.crash", false},
        {"v_x = 1", false},
        {"beginRem", false},
        {"if v_a == 1", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(launcher::isRunnableConfigurationLine(c.line), c.runs) << c.line;
    // The length is given because a string built from the literal alone would end at the null
    // character, leaving "sv.serverName a", a line of the accepted form. With 17 the null and the
    // b after it stay in, and the line must be refused.
    EXPECT_FALSE(launcher::isRunnableConfigurationLine(std::string("sv.serverName a\0b", 17)));
}

TEST(ConfigurationLinesTest, FilterKeepsRunnableLinesAndCountsTheRest)
{
    // Of the six lines, sv.load and quit are dropped, hence 2. The blank line is kept and not
    // counted, the \r stays with its line, and the last line gains the \n it lacked.
    const launcher::RunnableConfiguration r =
        launcher::filterConfigurationLines("sv.serverName a\r\nsv.load\n\nrem x\nquit\nMapList.append m gpm_cq");
    EXPECT_EQ(r.skipped, 2);
    EXPECT_EQ(r.text, "sv.serverName a\r\n\nrem x\nMapList.append m gpm_cq\n");
    EXPECT_EQ(launcher::filterConfigurationLines("").skipped, 0);
    EXPECT_EQ(launcher::skippedLinesMessage("c", 1),
              "The configuration \"c\" holds 1 line that was not run: a configuration may only set sv settings and "
              "run MapList.append and config.SetCurrentMod.");
}

TEST(ConfigurationLinesTest, ConfigurationNames)
{
    // A name is reserved if it is "default" as a whole, in any letter case, or starts with an
    // underscore; "Defaults" and "my_config" miss both rules.
    for (const char* reserved : {"Default", "DEFAULT", "default", "_mapList", "_"})
        EXPECT_TRUE(launcher::isReservedConfigName(reserved)) << reserved;
    for (const char* fine : {"a", "Defaults", "my_config", "Tag [EU]"})
        EXPECT_FALSE(launcher::isReservedConfigName(fine)) << fine;
    // Path separators and line breaks are refused anywhere in a name, but "." and ".." only as the
    // whole name, which is why "..x" passes below.
    for (const char* bad : {"", ".", "..", "a/b", "a\\b", "../x", "a\nb"})
        EXPECT_FALSE(launcher::isPlainConfigName(bad)) << bad;
    EXPECT_TRUE(launcher::isPlainConfigName("..x"));
    EXPECT_EQ(launcher::configPath("test"), "@HOME@/ServerConfigs/test.con");
}

TEST(ConfigurationLinesTest, SavedSettingsLoadBackTheSame)
{
    launchertest::ensureLauncher();
    // The settings object is global, so the test resets it on entry and again at the end to keep
    // its values from other tests.
    launchertest::resetSettings();
    // The spawn time is a whole number on the page and a decimal in the
    // file: large values are written with an exponent.
    for (const char* line : {"sv.spawnTime 2000000", "sv.spawnTime 99999999999", "sv.maxPlayers 40",
                             "sv.serverName \"A > B\"", "sv.botSkill 0.25"})
        launchertest::run(line);
    // 99999999999 does not fit a 32-bit int, so the setting stops at the largest one, 2147483647.
    EXPECT_EQ(launchertest::run("sv.spawnTime"), "2147483647");
    const std::string saved = game::g_serverSettings->writeText();
    // Six significant digits are written, so the last digits of the number are lost; the round
    // trip below therefore compares texts, not numbers.
    EXPECT_NE(saved.find("sv.spawnTime 2.14748e+09\n"), std::string::npos);
    // Without this reset the texts would match even if nothing were loaded. The name "A > B" must
    // survive too: its quoted > is no redirection.
    launchertest::resetSettings();
    EXPECT_EQ(launcher::runConfigurationText(saved), 0);
    EXPECT_EQ(game::g_serverSettings->writeText(), saved);
    EXPECT_EQ(launchertest::run("sv.spawnTime 2e+06"), "");
    EXPECT_EQ(launchertest::run("sv.spawnTime"), "2000000");
    // Converting a NaN to an integer is undefined in C++, so the setting has to end at a definite
    // value, 0.
    EXPECT_EQ(launchertest::run("sv.spawnTime nan"), "");
    EXPECT_EQ(launchertest::run("sv.spawnTime"), "0");
    launchertest::resetSettings();
}

} // namespace
