// A configuration the launcher loads: the input is the whole file, run as
// selecting it runs it. What a user sees: arbitrary text changes nothing
// but the sv settings, the map list and the mod (no file is made, moved or
// removed, no console variable or constant appears, no other start-up
// setting changes), every number setting stays finite, the passwords keep
// their length limit, and the settings as a configuration would save them
// load back to the same text.

#include "Core/SettingsRepository.h"
#include "Game/ServerSettings/MapList.h"
#include "Game/ServerSettings/ServerSettings.h"
#include "IO/Console/IConsole.h"
#include "Tools/QV7ServerLauncher/QV7ServerLauncher/ConfigurationLines.h"
#include "Tools/QV7ServerLauncher/QV7ServerLauncher/LauncherConsoleObjects.h"
#include "Tools/QV7ServerLauncher/QV7ServerLauncher/LauncherEngine.h"
#include "Tools/QV7ServerLauncher/QV7ServerLauncher/LauncherTexts.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

fs::path g_folder;
std::string g_mod;

void check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

std::set<std::string> listing()
{
    std::set<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(g_folder))
        names.insert(entry.path().string());
    return names;
}

void reset()
{
    *game::g_serverSettings = game::ServerSettings();
    launcher::launcherTexts() = launcher::LauncherTexts();
    game::MapList::getInstance().clear(true);
    g_mod.clear();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    g_folder = fs::temp_directory_path() / ("qv_fuzz_launcher_" + std::to_string(::getpid()));
    fs::remove_all(g_folder);
    fs::create_directories(g_folder / "home/data");
    fs::create_directories(g_folder / "mods/qv7300/Settings");
    fs::current_path(g_folder);
    ::setenv("HOME", (g_folder / "home").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (g_folder / "home/data").c_str(), 1);
    if (!launcher::setUpLauncherEngine())
        std::abort();
    launcher::setCurrentModHandler([](const std::string& mod, void*) { g_mod = mod; }, nullptr);
    std::atexit([] {
        launcher::tearDownLauncherEngine();
        std::error_code ignored;
        fs::remove_all(g_folder, ignored);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > launcher::kMaxConfigurationSize)
        return 0;
    reset();
    const std::set<std::string> before = listing();
    io::IConsole* console = launcher::launcherConsole();
    const std::string modDirectory = core::g_settingsRepository->getString("GSModDirectory", "");

    launcher::runConfigurationText(std::string(reinterpret_cast<const char*>(data), size));

    check(listing() == before);
    check(console->listVariables("").empty() && console->listConstants("v_").empty());
    check(core::g_settingsRepository->getString("GSModDirectory", "") == modDirectory);
    const game::ServerSettings& s = *game::g_serverSettings;
    for (float value : {s.notEnoughPlayersRestartDelay, s.spawnTime, s.manDownTime, s.timeBeforeRestartMap,
                        s.teamRatioPercent, s.botSkill})
        check(std::isfinite(value));
    check(s.password.size() <= game::ServerSettings::kMaxPasswordLength);
    check(s.timeLimit >= 0);

    // Saved and loaded again, the settings read the same.
    const std::string saved = s.writeText();
    const launcher::LauncherTexts texts = launcher::launcherTexts();
    reset();
    check(launcher::runConfigurationText(saved) == 0);
    check(game::g_serverSettings->writeText() == saved);
    (void)texts;
    return 0;
}
