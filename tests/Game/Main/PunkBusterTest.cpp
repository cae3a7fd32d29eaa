// The PunkBuster stub: loading the server library from its folder, and the
// console texts that go to it.

#include "Core/DebugMessage.h"
#include "Game/Main/Application.h"
#include "Game/Main/PunkBusterStub.h"
#include "Platform/DynamicLibrary.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using game::PunkBusterText;

// Checks how console text is sorted by its prefix, how the stub behaves without its library, and
// what a loaded library receives. The first stub test collects log messages here through a
// callback; the second goes through an Application and reads the test library's own log. That log
// is cumulative, so only the part added since an earlier reading is compared.
std::vector<std::string> g_logLines;

void keepLogLine(int, const std::string&, const std::string&, int, const std::string&, const std::string& text,
                 const std::string&, void*)
{
    g_logLines.push_back(text);
}

// What the test library was handed.
std::string fakeLibraryLog()
{
    void* library = platform::openLibrary(std::string(QV_FAKE_PB_FOLDER) + "libpbsv.so");
    auto* log = reinterpret_cast<const char* (*)()>(platform::librarySymbol(library, "pbsv_test_log"));
    // The text belongs to the library, so it is copied into a string before the handle is closed.
    std::string text = log ? log() : "(no test library)";
    platform::closeLibrary(library);
    return text;
}

TEST(PunkBusterText, PrefixesCompareLettersWithoutCase)
{
    // Server needs the whole of "PB_SV_"; anything else that starts with "PB_" is Command, so
    // "PB_SV" and "PB_SVX" both fall there.
    const std::pair<const char*, PunkBusterText> cases[] = {
        {"PB_SV_BanList", PunkBusterText::Server}, {"pb_sv_x", PunkBusterText::Server},
        {"Pb_Sv_", PunkBusterText::Server},        {"PB_SV", PunkBusterText::Command},
        {"PB_", PunkBusterText::Command},          {"pb_cl_x", PunkBusterText::Command},
        {"PB_SVX", PunkBusterText::Command},       {"PB", PunkBusterText::None},
        {"PBX_SV_", PunkBusterText::None},         {"P B_", PunkBusterText::None},
        {"PB-SV_", PunkBusterText::None},          {"", PunkBusterText::None},
        {"sv.serverName x", PunkBusterText::None},
    };
    for (const auto& [text, kind] : cases)
        EXPECT_EQ(game::classifyPunkBusterText(text, static_cast<int>(std::strlen(text))), kind) << text;
    EXPECT_EQ(game::classifyPunkBusterText(nullptr, 0), PunkBusterText::None);
    // Only the given length counts.
    EXPECT_EQ(game::classifyPunkBusterText("PB_SV_x", 5), PunkBusterText::Command);
}

TEST(PunkBusterStub, WithoutTheLibraryAntiCheatIsOffAndTheLogSaysSoOnce)
{
    g_logLines.clear();
    core::setDebugCallback(core::DLLog, &keepLogLine, nullptr);
    game::PunkBusterStub stub;
    EXPECT_FALSE(stub.init("no/such/folder/"));
    // Taken off before the first ASSERT, which could otherwise leave the callback in place for
    // later tests.
    core::setDebugCallback(core::DLLog, nullptr, nullptr);
    EXPECT_FALSE(stub.isLoaded());
    ASSERT_EQ(g_logLines.size(), 1u);
    EXPECT_NE(g_logLines[0].find("anti-cheat is off"), std::string::npos) << g_logLines[0];
    // Nothing to hand anything to: both do nothing.
    stub.serverCommand("PB_SV_x");
    stub.serverFrame();
}

TEST(PunkBusterStub, TheLibraryGetsTheServerCommandsAndFrames)
{
    game::Application app(nullptr);
    ASSERT_TRUE(app.getPunkBuster().init(QV_FAKE_PB_FOLDER));
    const std::string before = fakeLibraryLog();

    EXPECT_TRUE(game::punkBusterCommandHook("pb_sv_restart now", 17));
    // The hook claims this text as well, but it is not a server command: the log expected below
    // has no line for it.
    EXPECT_TRUE(game::punkBusterCommandHook("PB_CL_x", 7));
    EXPECT_FALSE(game::punkBusterCommandHook("echo PB_SV_x", 12));
    app.getPunkBuster().serverFrame();

    EXPECT_EQ(fakeLibraryLog().substr(before.size()), "command:pb_sv_restart now\nframe\n");
}

} // namespace
