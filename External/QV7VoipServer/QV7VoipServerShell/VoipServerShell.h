#pragma once
// The voice server program's shell: the one object of the process that
// hosts the voice server, reads its instances from "Voip.con", updates it
// every 10 ms and keeps the status screen (one line per instance, the
// instances' messages and the console for typed commands).
//
// Start-up makes the engine services the console and the screen need (the
// system object, the console objects, the event manager, the class manager,
// the settings repository), the screen, and initialises the voice server;
// the main loop refreshes the screen, updates the server and sleeps to the
// next 10 ms deadline until the console's quit or a quit signal stops it;
// shut-down undoes start-up in its own order. Everything runs on the main
// thread; only the screen's input reader has a thread of its own.

#include "Core/IRefCounted.h"
#include "External/QV7VoipServer/QV7VoipServer.h"
#include "External/QV7VoipServer/QV7VoipServerShell/VoipConsoleObjects.h"

#include <cstdint>
#include <string>
#include <vector>

namespace game {
class TextConsole;
}

namespace voipshell {

constexpr int kIdVoipServerShell = 60001;

class VoipServerShell final : public core::RefCounted<core::IRefCounted> {
public:
    // Makes the screen; the default makes the server console window on the
    // standard streams.
    using ScreenFactory = game::TextConsole* (*)(const std::string& title, void* context);
    // Where the shut-down steps are reported; the default writes them to the
    // standard error once the screen has given the terminal back.
    using StepLog = void (*)(const std::string& text, void* context);

    static constexpr const char* kScreenTitle = "Quarrybound 7300 VoIP Server ";
    // A redraw at the latest after this many seconds.
    static constexpr double kRedrawInterval = 1.0;
    static constexpr double kUpdateInterval = 0.010;
    // A game server heard from more recently than this counts as connected.
    static constexpr float kConnectedSeconds = 8.0f;

    explicit VoipServerShell(ScreenFactory screenFactory = nullptr, void* screenContext = nullptr);

    void* queryInterface(int interfaceId) override;

    // Start-up; false when the voice server could not be initialised (the
    // program then runs without instances).
    bool startup();
    // The main loop, until a stop is requested.
    void run();
    // One pass of the main loop: the refresh, then the server's update and
    // the sleep to the next deadline.
    void runOnce();
    // Redraws the status screen when it is due; true when it did.
    bool refreshStatus();
    // Shut-down; the shell itself goes with its last release.
    void shutdown();

    // The console's quit callback, a quit signal and a closed terminal.
    void requestStop();
    bool isStopRequested() const { return m_stop; }

    // Prints the text on the console and presents the screen.
    void print(const std::string& text);
    // Releases every instance, reads the configuration again and prints
    // "Server reset".
    void reset();
    // Prints one text per client record of the selected instance.
    void listPlayers();
    // Taken only when below the number of instances.
    bool selectInstance(unsigned index);
    unsigned getSelectedInstance() const { return m_selectedInstance; }

    QV7VoipServer::CQV7VoipServer& server() { return m_server; }
    game::TextConsole* getScreen() { return m_screen; }
    void setStepLog(StepLog log, void* context);

    // "QV7300 VoIP (v1.6.25.0, pid: <pid>)".
    static std::string windowTitle();
    // "Instance: <n> Port: <port> Status: <status> Players: <count>".
    static std::string instanceLine(QV7VoipServer::CQV7VoipServerInstance& instance);
    // "Disconnected ", "Connected <ip>:<port>" or "Waiting <ip>:<port>".
    static std::string statusText(QV7VoipServer::CQV7VoipServerInstance& instance);
    // The dotted form of an address held in network order.
    static std::string ipText(std::uint32_t ip);
    // The text listPlayers prints for one client record.
    static std::string playerText(const char* name, std::uint32_t ip, unsigned clientId);

private:
    ~VoipServerShell() override;

    void readConfiguration();
    void logStep(const std::string& text);
    void flushStepLog();

    QV7VoipServer::CQV7VoipServer m_server;
    VoipConsoleObjects m_consoleObjects;
    game::TextConsole* m_screen = nullptr;
    double m_lastRedraw = 0.0;
    unsigned m_selectedInstance = 0;
    bool m_stop = false;

    ScreenFactory m_screenFactory;
    void* m_screenContext;
    StepLog m_stepLog = nullptr;
    void* m_stepLogContext = nullptr;
    // Steps reported while a terminal screen may own the standard error.
    std::vector<std::string> m_heldSteps;
    bool m_holdSteps = false;
    double m_deadline = 0.0;
    bool m_started = false;
};

// The shell while it lives.
extern VoipServerShell* g_shell;

} // namespace voipshell
