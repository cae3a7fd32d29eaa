// The command line: options, their defaults, quoting and what is ignored.

#include "Core/SettingsRepository.h"
#include "Core/Vars.h"
#include "Game/Main/Application.h"
#include "Game/Main/CommandLineOptions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One expected start-up setting: kind "int", "bool", "text" or "var" (a tweak
// variable), or "none" for a setting that must not be stored as int or text.
struct Expect {
    // Compared as text in check(). A misspelled kind is not reported: it falls into the last
    // branch and is treated like "none".
    const char* kind;
    const char* name;
    // Text for every kind: "int" goes through std::stoi, "bool" is true only for exactly "1", and
    // "none" never reads it.
    std::string value;
};

// Gives each test its own settings repository by swapping the global pointer, so settings stored
// by one test cannot satisfy the checks of another.
struct CommandLine : ::testing::Test {
    core::SettingsRepository* saved = nullptr;
    core::SettingsRepository* repo = nullptr;
    void SetUp() override
    {
        saved = core::g_settingsRepository;
        repo = new core::SettingsRepository();
        core::g_settingsRepository = repo;
    }
    void TearDown() override
    {
        // The global is put back before the release, so it never points at a repository this
        // fixture has already given up.
        core::g_settingsRepository = saved;
        repo->release();
    }
    // A failed ASSERT here leaves only check(), not the calling test, so the remaining
    // expectations of the same command line are still compared.
    void check(const Expect& e)
    {
        const std::string kind = e.kind;
        SCOPED_TRACE(e.name);
        if (kind == "int") {
            // Presence is tested first because getInt falls back to 0. Without it, a missing
            // GSPort would pass the "+port  5" case, which expects a stored 0.
            ASSERT_TRUE(repo->hasInt(e.name));
            EXPECT_EQ(repo->getInt(e.name, 0), std::stoi(e.value));
        } else if (kind == "bool") {
            ASSERT_TRUE(repo->hasBool(e.name));
            EXPECT_EQ(repo->getBool(e.name, false), e.value == "1");
        } else if (kind == "text") {
            // An expected empty text, such as the default GSJoinAddress, would otherwise match the
            // "" fallback even when nothing was stored.
            ASSERT_TRUE(repo->hasString(e.name));
            EXPECT_EQ(repo->getString(e.name, ""), e.value);
        } else if (kind == "var") {
            EXPECT_EQ(core::Vars::readString(e.name), e.value);
        } else {
            EXPECT_FALSE(repo->hasInt(e.name));
            EXPECT_FALSE(repo->hasString(e.name));
        }
    }
};

TEST_F(CommandLine, OptionsSetTheStartupSettings)
{
    struct Case {
        std::string line;
        // Only the settings listed here are checked; others that the line happens to change go
        // unnoticed.
        std::vector<Expect> expected;
    };
    // 255 characters is the longest value accepted. The later case with one more character drops
    // the whole password option, yet still reads the +port that follows it.
    const std::string longValue(255, 'p');
    // The on/off options do not share one rule: "+dedicated 0" would not behave like "+ranked 0",
    // which still stores 1, and "+multi 2" stores 1 while "+ai 2" stores 0. Limits and precedence
    // are covered too: "+maxPlayers 100" is stored as 64, and +hostServer 1 or +demo leaves the
    // join address empty.
    const Case cases[] = {
        {"",
         {{"bool", "GSIsServer", "1"},
          {"bool", "GSDedicated", "1"},
          {"text", "GSJoinAddress", ""},
          {"text", "GSLoadLevel", ""},
          {"text", "botmind", "botmind.dll"},
          {"bool", "UseAI", "0"},
          {"int", "GSRenderPath", "3"},
          {"int", "GSDeviceType", "1"},
          {"int", "GSDeviceBehavior", "80"},
          {"bool", "GSUseEffectTextureAtlas", "1"},
          {"var", "opt-nosound", "1"},
          {"none", "GSPort", ""}}},
        {"+dedicated 1 +port 17567 +modPath mods/other",
         {{"bool", "GSDedicated", "1"}, {"int", "GSPort", "17567"}, {"text", "GSModDirectory", "mods/other"}}},
        // Last on the line, the option has an empty value.
        {"+port 3 +dedicated", {{"bool", "GSDedicated", "0"}, {"int", "GSPort", "3"}}},
        {"+password \"two words\" +port 1", {{"text", "GSPassword", "two words"}, {"int", "GSPort", "1"}}},
        {"+password two words", {{"text", "GSPassword", "two"}}},
        {"+port 1 +port 2", {{"int", "GSPort", "2"}}},
        {"+PORT 5 +Dedicated 0", {{"none", "GSPort", ""}, {"bool", "GSDedicated", "1"}}},
        {"+unknown 5 +port 7 ++ +", {{"int", "GSPort", "7"}}},
        // A second blank after the name: an empty value, which reads as 0.
        {"+port  5", {{"int", "GSPort", "0"}}},
        {"+maxPlayers 16abc +type -3", {{"int", "GSMaxNrOfPlayers", "16"}, {"int", "ServerInfoType", "-3"}}},
        {"+password \"unclosed +port 4", {{"none", "GSPassword", ""}, {"int", "GSPort", "4"}}},
        // A value never supplies options of its own.
        {"+password \"a +port 9\"", {{"text", "GSPassword", "a +port 9"}, {"none", "GSPort", ""}}},
        {"+password a+port 9", {{"text", "GSPassword", "a+port"}, {"none", "GSPort", ""}}},
        {"+password " + longValue, {{"text", "GSPassword", longValue}}},
        {"+password " + longValue + "q +port 6", {{"none", "GSPassword", ""}, {"int", "GSPort", "6"}}},
        // The AI library's name: any text, quoted or empty; the help leaves
        // the option out.
        {"+botmind qvtest_botmind.dll", {{"text", "botmind", "qvtest_botmind.dll"}}},
        {"+botmind \"\" +port 2", {{"text", "botmind", ""}, {"int", "GSPort", "2"}}},
        {"+botmind ../ai/Bot.DLL", {{"text", "botmind", "../ai/Bot.DLL"}}},
        {"+joinServer server.test +hostServer 1",
         {{"bool", "GSIsServer", "1"}, {"text", "GSJoinAddress", ""}}},
        {"+joinServer server.test", {{"bool", "GSIsServer", "0"}, {"text", "GSJoinAddress", "server.test"}}},
        {"+demo demo.con", {{"text", "GSDemo", "demo.con"}, {"bool", "GSIsServer", "0"}, {"text", "GSJoinAddress", ""}}},
        {"+loadLevel map_a +gameMode gpm_cq +maxPlayers 100",
         {{"text", "GSLoadLevel", "map_a"},
          {"text", "GSGameMode", "gpm_cq"},
          {"text", "GSCommandLineGameMode", "gpm_cq"},
          {"int", "GSMaxNrOfPlayers", "64"},
          {"int", "GSCommandLineMaxNrOfPlayers", "64"}}},
        {"+ai 1 +ranked 0 +multi 2 +fullscreen 0 +szx 100 +szy 40 +overlayPath over/ +pbPath pb2",
         {{"bool", "UseAI", "1"},
          {"bool", "GSRanked", "1"},
          {"bool", "GSAllowMultipleInstances", "1"},
          {"bool", "GSFullScreen", "0"},
          {"int", "GSWindowSizeX", "100"},
          {"int", "GSWindowSizeY", "40"},
          {"text", "GSOverlayPath", "over/"},
          {"text", "GSPunkBusterPath", "pb2"}}},
        {"+ai 2 +multi 0 +provider p +region r +zoAccountName n +zoAccountPassword pw",
         {{"bool", "UseAI", "0"},
          {"bool", "GSAllowMultipleInstances", "0"},
          {"text", "ServerInfoProvider", "p"},
          {"text", "ServerInfoRegion", "r"},
          {"text", "zoAccountName", "n"},
          {"text", "zoAccountPassword", "pw"}}},
        {"+webBackend http://127.0.0.1:8080 +tokenKey 00112233445566778899aabbccddeeff +tokenChainBlock 0f0e",
         {{"text", "GSWebBackendUrl", "http://127.0.0.1:8080"},
          {"text", "GSTokenKey", "00112233445566778899aabbccddeeff"},
          {"text", "GSTokenChainBlock", "0f0e"}}},
        {"+wx 10 +wy 20 +noSound 0", {{"var", "opt-window-x", "10"}, {"var", "opt-window-y", "20"}, {"var", "opt-nosound", "1"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // TearDown must come before SetUp. The other way round, SetUp would save the test's own
        // repository as the original, and the real global pointer would be lost. The framework's
        // SetUp before the body and TearDown after it complete the pairs.
        TearDown();
        SetUp();
        // Built after SetUp, so the global already points at this case's empty repository.
        game::Application app(nullptr);
        ASSERT_TRUE(app.parseCommandLine(c.line));
        // The line is kept exactly as given, with its quotes, double blanks and unknown options.
        EXPECT_EQ(app.getCommandLine(), c.line);
        for (const Expect& e : c.expected)
            check(e);
    }
}

TEST_F(CommandLine, PlayerNameAndPriorityStayWithTheApplication)
{
    game::Application app(nullptr);
    // Both name options feed getPlayerName, and the soldier name given last is the one returned.
    // +lowPriority turns the setting on even with the value 0.
    ASSERT_TRUE(app.parseCommandLine("+playerName Bob +soldierName \"Sol Dier\" +lowPriority 0"));
    EXPECT_EQ(app.getPlayerName(), "Sol Dier");
    EXPECT_TRUE(app.isLowPriority());
    EXPECT_FALSE(repo->hasString("GSPlayerName"));
}

TEST_F(CommandLine, HelpPrintsTheUsageTextAndEndsTheStart)
{
    // Help is recognised with a value, after another option, under its short name, and as the last
    // word without a value.
    for (const char* line : {"+help 1", "+port 5 +? x", "+help"}) {
        SCOPED_TRACE(line);
        game::Application app(nullptr);
        testing::internal::CaptureStdout();
        // EXPECT rather than ASSERT: leaving the test here would skip GetCapturedStdout and keep
        // the output captured.
        EXPECT_FALSE(app.parseCommandLine(line));
        const std::string text = testing::internal::GetCapturedStdout();
        // rfind with position 0 can only match at the very start, so a result of 0 means the text
        // begins with this block.
        EXPECT_EQ(text.rfind("Usage: QV7300_v32edu <options>\n\nAvailable options are:\n"
                             " +dedicated  -  Start in dedicated server mode\n"
                             " +multi  -  Allow starting multiple QV7 instances\n"
                             " +joinServer  -  Join a server by ip address or hostname\n",
                             0),
                  0u);
        EXPECT_NE(text.find(" +modPath  -  Set the mod path (default mods/qv7300)\n"
                            " +help  -  Displays this help\n"
                            " +?  -  Same as +help\n"),
                  std::string::npos);
        const std::string tail = " +soldierName  -  Auto-login to a soldier in the specified ZO Account Name\n"
                                 "\nAdvanced options:\n +hostServer\n +ai\n +provider\n +region\n +type\n";
        // Guards the subtraction below: with a shorter text the unsigned difference would wrap and
        // substr would throw.
        ASSERT_GE(text.size(), tail.size());
        EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
    }
}

TEST(CommandLineOptions, MatchingTakesTheLowestIdAndCountsEveryPlus)
{
    game::CommandLineOptions options;
    // "mod" is also the beginning of "modPath" and is added first, yet "+modPath one" must yield
    // id 3, so the order of adding does not decide the match.
    options.addOption(5, "mod", "a");
    options.addOption(3, "modPath", "b");
    std::vector<game::ParsedOption> parsed;
    EXPECT_FALSE(options.parse("no options here", parsed));
    // True only says that a plus was found, not that an option was recognised, so callers must
    // still look at the parsed list.
    EXPECT_TRUE(options.parse("x + y", parsed));
    EXPECT_TRUE(parsed.empty());
    ASSERT_TRUE(options.parse("+modPath one +mod two", parsed));
    ASSERT_EQ(parsed.size(), 2u);
    EXPECT_EQ(parsed[0].id, 3);
    EXPECT_EQ(parsed[0].value, "one");
    EXPECT_EQ(parsed[1].id, 5);
    EXPECT_EQ(parsed[1].value, "two");
    // A tab ends a value as a blank does.
    ASSERT_TRUE(options.parse("+mod a\tb", parsed));
    // The vector still held "one" in front from the previous call; finding "a" there shows that
    // parse does not append to old results.
    EXPECT_EQ(parsed[0].value, "a");
}

TEST(CommandLineOptions, NumbersReadLikeTheCLibrary)
{
    // Leading blanks and a sign are accepted, reading stops at the first non-digit, no digits give
    // 0, and values out of range stop at the int limits. The lowest int is written as a
    // subtraction because 2147483648 itself does not fit an int.
    const struct {
        const char* text;
        int value;
    } cases[] = {{"42", 42},       {"  -7x", -7},         {"+3", 3},         {"", 0},
                 {"abc", 0},       {"99999999999", 2147483647}, {"-99999999999", -2147483647 - 1}};
    for (const auto& c : cases)
        EXPECT_EQ(game::commandLineNumber(c.text), c.value) << c.text;
}

} // namespace
