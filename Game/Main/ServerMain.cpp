#include "Game/Main/Application.h"

#include "Core/Dumper.h"
#include "Core/SettingsRepository.h"
#include "Core/System.h"
#include "Platform/CrashGuard.h"
#include "Platform/Paths.h"

#include <cstdio>
#include <memory>

namespace game {

void installCrashHandling()
{
    // Crash dumps go to the per-user folder's "dmp" folder.
    std::string home = platform::userDataFolder();
    if (!home.empty()) {
        std::string folder = home + "/dmp/";
        platform::makeDirectories(folder);
        platform::setCrashDumpFile(getCrashDumpName(folder).c_str());
    }
    platform::installCrashGuard();
    // Every dump carries the dumper's comment block.
    core::Dumper::installCrashNote();
}

int guardedMain(const std::string& commandLine)
{
    if (commandLine.find("+useFpuExceptions") != std::string::npos && core::g_system)
        core::g_system->setUseFpuExceptions(true);
    installCrashHandling();
    return runServerApplication(commandLine);
}

int runServerApplication(const std::string& commandLine)
{
    auto shell = std::make_unique<ApplicationShell>();
    // 1.
    if (!shell->init(commandLine)) {
        Application* failed = shell->application();
        if (failed && !failed->getGameStartFailure().empty()) {
            // The start-up went through but the server game did not start:
            // end in order, then say why (after the status screen has given
            // the terminal back).
            const std::string reason = failed->getGameStartFailure();
            failed->shutdown();
            shell->destroyApplication();
            std::fprintf(stderr, "The server game could not be started: %s\n", reason.c_str());
        }
        return platform::kCrashExitCode;
    }

    Application* app = shell->application();
    // 2.
    const std::string demo =
        core::g_settingsRepository ? core::g_settingsRepository->getString("GSDemo", std::string()) : std::string();
    if (!demo.empty())
        app->playDemo(true, demo);
    // 3.
    do {
        shell->pumpWindowMessages();
    } while (app->frame());

    // 4.
    app->shutdown();
    shell->destroyApplication();
    return 0;
}

} // namespace game
