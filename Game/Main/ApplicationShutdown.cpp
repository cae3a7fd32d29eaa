// The application's orderly end: the watchdog stopped, the command history
// and user settings saved, the event handlers removed, the game stopped,
// the program-wide lists freed and the modules shut down.
#include "Game/Main/Application.h"

#include "Core/EventManager.h"
#include "Core/LoadStat.h"
#include "Game/Demo/DemoController.h"
#include "Game/GameLogic/SpawnSystem/SpawnManager.h"
#include "Game/GameServer/BanList.h"
#include "Game/GameServer/ReservedSlots.h"
#include "Game/Main/ApplicationInternal.h"
#include "Game/Main/LogFile.h"
#include "Game/Main/ModuleManager.h"
#include "IO/Console/IConsole.h"
#include "IO/SettingsManager.h"

namespace game {

bool Application::shutdown()
{
    // 1.
    stopWatchdog();
    // 2.
    setDemoController(m_services.demo, nullptr);
    const std::string overlay = app::readString("GSOverlayPath");
    // 3.
    if (io::g_mainConsole)
        io::g_mainConsole->saveHistory(overlay + "Logs/QvCommandHistory.con");
    // 4.
    if (io::g_settingsManager)
        io::g_settingsManager->save(overlay + app::kUserSettingsFile, 0);
    // 5.
    if (m_listening) {
        if (core::g_eventManager) {
            core::g_eventManager->unregisterEventHandler(5, this);
            core::g_eventManager->unregisterEventHandler(10, this);
        }
        if (core::g_frameEventManager)
            core::g_frameEventManager->unregisterEventHandler(10, this);
        if (core::g_eventManager)
            core::g_eventManager->unregisterEventHandler(11, this);
        m_listening = false;
    }
    // 6.
    stopGame();
    // 7.
    m_initMarker.reset();
    // 8. The world's terrain and templates are released here with the
    // world objects.
    // 9. The ban list goes with the game it served (the network server
    // has stopped asking).
    destroyReservedSlots();
    BanList::destroyInstance();
    // 10.
    core::unregisterChangedSettingEvent();
    // 11.
    destroySubsystems();
    return true;
}

bool Application::destroySubsystems()
{
    m_gameStarted.reset();
    setDemoController(nullptr, nullptr);
    m_demoController.reset();
    m_consoleInput = ConsoleInputState();
    if (core::g_loadStat)
        core::g_loadStat->setKeepAliveCallback(nullptr);
    if (io::g_mainConsole) {
        io::g_mainConsole->setQuitCallback(nullptr, nullptr);
        io::g_mainConsole->setCommandFilter(nullptr);
    }
    // The spawn manager goes before the modules whose network ids its
    // groups hold.
    releaseProgramSpawnManager();
    if (m_moduleManager) {
        m_moduleManager->shutdown();
        delete m_moduleManager;
        m_moduleManager = nullptr;
    }
    return true;
}

void Application::destroyLogFile()
{
    delete m_logFile;
    m_logFile = nullptr;
}

} // namespace game
