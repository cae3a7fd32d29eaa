#include "Game/Main/Application.h"

#include "Core/System.h"
#include "Platform/CrashGuard.h"
#include "Platform/Paths.h"

#include <memory>

namespace game {

int guardedMain(const std::string& commandLine)
{
    if (commandLine.find("+useFpuExceptions") != std::string::npos && core::g_system)
        core::g_system->setUseFpuExceptions(true);

    // Crash dumps go to the per-user folder's "dmp" folder.
    std::string home = platform::userDataFolder();
    if (!home.empty()) {
        std::string folder = home + "/dmp/";
        platform::makeDirectories(folder);
        platform::setCrashDumpFile(getCrashDumpName(folder).c_str());
    }
    platform::installCrashGuard();

    return runServerApplication(commandLine);
}

int runServerApplication(const std::string& commandLine)
{
    auto shell = std::make_unique<ApplicationShell>();
    if (!shell->init(commandLine))
        return platform::kCrashExitCode;

    Application* app = shell->application();
    do {
        shell->pumpWindowMessages();
    } while (app->frame());

    app->shutdown();
    shell->destroyApplication();
    return 0;
}

} // namespace game
