/*
 * Ties the voice server, the console and the status screen together through one object that the
 * constructor publishes in g_shell. startup builds the services first, then the screen, then the
 * server, and reads the configuration last, because its messages go through print to both console
 * and screen. run repeats runOnce, where m_lastRedraw paces the drawing and m_deadline paces the
 * server updates. Stop requests from the console, a signal or a closed terminal only set m_stop;
 * the teardown happens later in shutdown, which also decides when held log steps may reach the
 * standard error.
 */
#include "External/QV7VoipServer/QV7VoipServerShell/VoipServerShell.h"

#include "Core/ClassManager.h"
#include "Core/DebugMessage.h"
#include "Core/EventManager.h"
#include "Core/SettingsRepository.h"
#include "Core/System.h"
#include "External/QV7VoipServer/QV7VoipServerShell/VoipConfig.h"
#include "Game/ConsoleWindow/ServerConsoleWindow.h"
#include "IO/Console/IConsole.h"
#include "Platform/ProcessInfo.h"
#include "Platform/Signals.h"
#include "Platform/ThreadControl.h"

#include <cstdio>

namespace voipshell {

VoipServerShell* g_shell = nullptr;

namespace {

constexpr int kVersion[4] = {1, 6, 25, 0};
constexpr int kStandardError = 2;

double realTime()
{
    return core::g_system ? core::g_system->getRealTime() : 0.0;
}

void quitCallback(void* context)
{
    static_cast<VoipServerShell*>(context)->requestStop();
}

void stopOnClosedTerminal(void* context)
{
    static_cast<VoipServerShell*>(context)->requestStop();
}

void writeStepToStandardError(const std::string& text, void*)
{
    const std::string line = text + "\n";
    platform::writeToDescriptor(kStandardError, line.data(), line.size());
}

// The configuration's instances go to the voice server, its messages to the
// console.
class ServerConfigTarget : public VoipConfigTarget {
public:
    explicit ServerConfigTarget(VoipServerShell& shell) : m_shell(shell) {}

    bool createInstance(const std::string& address, int port, const std::string& password) override
    {
        int number = -1;
        return m_shell.server().CreateInstance(address, static_cast<unsigned>(port), password, number) ==
               VOIP::V_OK;
    }

    void print(const std::string& text) override { m_shell.print(text); }

private:
    VoipServerShell& m_shell;
};

} // namespace

VoipServerShell::VoipServerShell(ScreenFactory screenFactory, void* screenContext)
    : m_screenFactory(screenFactory), m_screenContext(screenContext), m_stepLog(&writeStepToStandardError)
{
    g_shell = this;
}

VoipServerShell::~VoipServerShell()
{
    if (m_started)
        shutdown();
    if (g_shell == this)
        g_shell = nullptr;
}

void* VoipServerShell::queryInterface(int interfaceId)
{
    if (interfaceId == core::kIdRefCounted || interfaceId == kIdVoipServerShell)
        return this;
    return nullptr;
}

void VoipServerShell::setStepLog(StepLog log, void* context)
{
    m_stepLog = log;
    m_stepLogContext = context;
}

std::string VoipServerShell::windowTitle()
{
    char title[96];
    std::snprintf(title, sizeof title, "QV7300 VoIP (v%i.%i.%i.%i, pid: %d)", kVersion[0], kVersion[1], kVersion[2],
                  kVersion[3], static_cast<int>(platform::currentProcessId()));
    return title;
}

bool VoipServerShell::startup()
{
    // Set before anything can fail, so shutdown also cleans up after a start-up that returned
    // false.
    m_started = true;
    // 1. The engine services of the console and the screen.
    if (!core::g_system) {
        core::g_system = new core::System();
        core::g_system->init();
    }
    if (!core::g_system)
        QV_DEBUG_MESSAGE(core::DLAssertStop, "g_system");
    if (!m_consoleObjects.init())
        QV_DEBUG_MESSAGE(core::DLAssertStop, "consoleObjects");
    if (!core::g_eventManager)
        core::g_eventManager = new core::EventManager();
    if (!core::g_eventManager)
        QV_DEBUG_MESSAGE(core::DLAssertStop, "eventManager");
    if (!core::g_classManager)
        core::g_classManager = new core::ClassManager();
    if (!core::g_classManager)
        QV_DEBUG_MESSAGE(core::DLAssertStop, "classManager");
    core::createSettingsRepository();
    core::registerChangedSettingEvent();
    // 2. The screen, with the console's title.
    const std::string title = windowTitle();
    if (m_screenFactory) {
        m_screen = m_screenFactory(title, m_screenContext);
    } else {
        game::ServerConsoleWindow* window = game::ServerConsoleWindow::createForStandardStreams(title);
        window->setCloseHandler(&stopOnClosedTerminal, this);
        // Steps are held back only when the window really takes over the terminal; in its other
        // modes, and with a screen from the factory, they are reported at once.
        m_holdSteps = window->getMode() == game::ServerConsoleWindow::Mode::Screen;
        m_screen = window;
    }
    if (!m_screen)
        QV_DEBUG_MESSAGE(core::DLAssertStop, "m_pimpl");
    // 3. The console belongs to the operator alone: typed lines keep its
    // own access.
    if (io::IConsole* console = io::g_mainConsole) {
        console->setQuitCallback(&quitCallback, this);
        console->setTypedLineAccessMask(console->getAccessMask());
    }
    // 4.
    const VOIP::VRESULT result = m_server.Initialize(true);
    if (result != VOIP::V_OK)
        QV_DEBUG_MESSAGE(core::DLAssertStop, "result == V_OK");
    // 5.
    m_lastRedraw = realTime();
    // Both clocks start from the same moment: the first regular redraw comes due after 1 second,
    // and the first pass aims to wake 10 ms from here.
    m_deadline = m_lastRedraw;
    // 6.
    if (result == VOIP::V_OK) {
        readConfiguration();
        print("Server Running");
        return true;
    }
    print("*** Error: Unable to Initialize Server ***");
    // The screen and console stay up, so run still works and the operator can read the error and
    // quit.
    return false;
}

void VoipServerShell::readConfiguration()
{
    ServerConfigTarget target(*this);
    VoipConfigReader::readFile(VoipConfigReader::kFileName, target);
}

void VoipServerShell::run()
{
    // The flag and the signal are looked at once per pass, so a stop waits for the current pass to
    // end, including its sleep of up to about 10 ms.
    while (!m_stop) {
        if (platform::quitSignalled()) {
            logStep("Quit signal " + std::to_string(platform::quitSignalNumber()) + " received");
            requestStop();
            break;
        }
        runOnce();
    }
}

void VoipServerShell::runOnce()
{
    // 1.
    refreshStatus();
    // 2. The server's update, then the sleep to the next deadline. Without
    // a running server the loop still sleeps: nothing would come of running
    // it at once but a busy processor.
    if (m_server.IsRunning())
        m_server.Update();
    const double now = realTime();
    // Adding to the old deadline instead of to now keeps the average pace at 10 ms: from 5.000 the
    // next is 5.010, whether the pass took 1 ms or 8 ms. After a stall, say now is 5.200, the
    // deadline jumps to 5.200, so the sleep ends at once and missed passes are not made up in a
    // burst.
    m_deadline += kUpdateInterval;
    if (m_deadline < now)
        m_deadline = now;
    if (core::g_system)
        core::g_system->sleepUntil(m_deadline);
}

bool VoipServerShell::refreshStatus()
{
    if (!m_screen)
        return false;
    // 1.
    const double now = realTime();
    // Once more than a second has passed the redraw is due and the screen is not asked; before
    // that, it happens only if update(false) returns true.
    if (!(now - m_lastRedraw > kRedrawInterval) && !m_screen->update(false))
        return false;
    // 2.
    m_lastRedraw = now;
    int columns = 0;
    int rows = 0;
    m_screen->getSize(columns, rows);
    m_screen->clear();
    m_screen->writeText(0, 0, kScreenTitle);
    // 3.
    const unsigned count = m_server.getNumInstances();
    for (unsigned i = 0; i < count; ++i) {
        QV7VoipServer::CQV7VoipServerInstance* instance = m_server.getInstance(i);
        if (!instance)
            continue;
        m_screen->writeText(0, 2 + static_cast<int>(i), instanceLine(*instance));
        // One popMessage call per instance and redraw; print also presents the screen, in the
        // middle of this drawing.
        const std::string message = instance->popMessage();
        if (!message.empty())
            print(message);
    }
    // 4.
    const int below = 2 + static_cast<int>(count);
    m_screen->writeText(0, below, "");
    // The console lines get what is left under the blank row. With 25 rows and 3 instances, below
    // is 5 and 25 - 5 - 1 = 19 rows remain, rows 6 to 24.
    game::writeConsoleLines(*m_screen, rows, rows - below - 1);
    m_screen->present();
    return true;
}

// Runs once per start-up: main calls it and the destructor would call it again, but the cleared
// m_started prevents that. The voice server goes first, while the services around it still exist,
// and the system object last.
void VoipServerShell::shutdown()
{
    if (!m_started)
        return;
    m_started = false;
    logStep("Shutting down");
    // 1.
    m_server.Shutdown();
    logStep("Voice server shut down");
    // 2. The screen gives the terminal back.
    delete m_screen;
    m_screen = nullptr;
    // Must be false before the flush, or logStep would put the held texts straight back into
    // m_heldSteps.
    m_holdSteps = false;
    flushStepLog();
    logStep("Screen closed");
    // 3.
    if (io::g_mainConsole)
        io::g_mainConsole->setQuitCallback(nullptr, nullptr);
    core::unregisterChangedSettingEvent();
    logStep("Event ECCoreCEChangedSetting unregistered");
    if (core::g_classManager) {
        core::ClassManager* classes = core::g_classManager;
        // The global is emptied before the release, so code that runs during the release finds no
        // class manager.
        core::g_classManager = nullptr;
        classes->release();
    }
    // The repository was published as an outside object: it is ours to drop.
    if (core::g_settingsRepository) {
        core::g_settingsRepository->release();
        core::g_settingsRepository = nullptr;
    }
    logStep("Class manager deleted");
    if (core::g_eventManager) {
        core::g_eventManager->release();
        core::g_eventManager = nullptr;
    }
    logStep("Event manager deleted");
    m_consoleObjects.shutdown();
    logStep("Console objects shut down");
    if (core::g_system) {
        core::g_system->release();
        core::g_system = nullptr;
    }
    logStep("System object deleted");
}

void VoipServerShell::requestStop()
{
    m_stop = true;
}

void VoipServerShell::print(const std::string& text)
{
    if (io::g_mainConsole)
        io::g_mainConsole->print(text);
    if (m_screen)
        m_screen->present();
}

void VoipServerShell::reset()
{
    // The old instances go before the file is read, so its groups are created afresh.
    // m_selectedInstance stays as it was and may then name no instance, in which case listPlayers
    // prints nothing.
    m_server.ReleaseAllInstances();
    readConfiguration();
    print("Server reset");
}

void VoipServerShell::listPlayers()
{
    QV7VoipServer::CQV7VoipServerInstance* instance = m_server.getInstance(m_selectedInstance);
    if (!instance)
        return;
    for (const auto& entry : instance->getClientTable().records()) {
        const QV7VoipServer::ClientRecord& record = entry.second;
        print(playerText(instance->getPlayerName(record.clientId), record.ip, record.clientId));
    }
}

bool VoipServerShell::selectInstance(unsigned index)
{
    if (index >= m_server.getNumInstances())
        return false;
    m_selectedInstance = index;
    return true;
}

std::string VoipServerShell::ipText(std::uint32_t ip)
{
    // Reading the bytes in memory order gives the right text on any processor: an address stored
    // as the bytes 1, 2, 3, 4 prints as 1.2.3.4.
    const auto* bytes = reinterpret_cast<const unsigned char*>(&ip);
    char text[32];
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", bytes[0], bytes[1], bytes[2], bytes[3]);
    return text;
}

std::string VoipServerShell::statusText(QV7VoipServer::CQV7VoipServerInstance& instance)
{
    const std::uint32_t ip = instance.getServerIP();
    const std::uint16_t port = instance.getServerPort();
    if (ip == 0 && port == 0)
        return "Disconnected ";
    const std::string where = ipText(ip) + ":" + std::to_string(port);
    // A silence of 7.9 seconds still reads Connected; exactly 8.0 already reads Waiting.
    if (instance.getSecondsSinceServerPacket() < kConnectedSeconds)
        return "Connected " + where;
    return "Waiting " + where;
}

std::string VoipServerShell::instanceLine(QV7VoipServer::CQV7VoipServerInstance& instance)
{
    return "Instance: " + std::to_string(instance.m_instanceNumber) + " Port: " + std::to_string(instance.getPort()) +
           " Status: " + statusText(instance) + " Players: " + std::to_string(instance.getNumPlayers());
}

std::string VoipServerShell::playerText(const char* name, std::uint32_t ip, unsigned clientId)
{
    // A null name puts two line ends where the name part would stand; the IP and ID follow either
    // way.
    std::string text = name ? std::string(" Name: ") + name : std::string("\n\n");
    text += " IP: " + ipText(ip) + " ID: " + std::to_string(clientId) + "\n";
    return text;
}

void VoipServerShell::logStep(const std::string& text)
{
    if (m_holdSteps) {
        m_heldSteps.push_back(text);
        return;
    }
    if (m_stepLog)
        m_stepLog(text, m_stepLogContext);
}

void VoipServerShell::flushStepLog()
{
    std::vector<std::string> held;
    held.swap(m_heldSteps);
    for (const std::string& text : held)
        logStep(text);
}

} // namespace voipshell
