#pragma once
// The server console window: the text screen of the status monitor and the
// input typed into the console.
//
// On a terminal (standard input and output both a terminal) it takes the
// terminal over as a full screen: an input thread turns the keys typed into
// the console's key codes, the main thread hands them to the console and
// shows the screen. Ctrl+C is an ordinary key there and does nothing; a quit
// signal or the console's quit ends the program.
//
// Anywhere else (a service, a pipe) there is no screen: the console's output
// goes out as plain lines, and the input thread reads commands line by line,
// each run as if typed and entered at the console (with the console's
// typed-line access). The end of the input stops the reader, not the program.
//
// The window is the same in the game server and in the voice server program;
// each gives it its title and what to do when the terminal goes away.

#include "Core/CriticalSection.h"
#include "Game/ConsoleWindow/TextConsole.h"

#include <atomic>
#include <string>
#include <vector>

namespace platform {
class TerminalScreen;
struct TerminalKeyPress;
} // namespace platform

namespace game {

class ConsoleInputThread;

class ServerConsoleWindow : public TextConsole {
public:
    enum class Mode { Screen, Lines };

    // Input waits at most this long, so a stop is seen quickly.
    static constexpr int kInputWaitMs = 50;
    // A redraw at the latest after this many seconds.
    static constexpr double kRedrawInterval = 0.5;
    // A line read in lines mode is kept up to this many characters; a longer
    // one reaches the console cut to this length, which it refuses.
    static constexpr std::size_t kMaxInputLine = 1024;

    // Called on the main thread (from update) once the terminal has gone
    // away: the program is asked to quit.
    using CloseHandler = void (*)(void* context);

    // The screen on the standard streams when both are a terminal that can
    // be driven (the title as the terminal's title), else plain lines on
    // them (the title as the first line).
    static ServerConsoleWindow* createForStandardStreams(const std::string& title);
    // Lines mode: commands read from inputFd, output written to outputFd.
    ServerConsoleWindow(int inputFd, int outputFd, const std::string& title);
    // Stops the input thread, gives the terminal back (screen) or writes the
    // console's last lines (lines).
    ~ServerConsoleWindow() override;
    ServerConsoleWindow(const ServerConsoleWindow&) = delete;
    ServerConsoleWindow& operator=(const ServerConsoleWindow&) = delete;

    bool update(bool keepKeys) override;
    void clear() override;
    // GSWindowSizeX columns and GSWindowSizeY rows; on a terminal no more
    // than the terminal holds.
    void getSize(int& columns, int& rows) override;
    // Places the text into the cells. On a terminal a text longer than the
    // rest of its row is cut there; without one it goes on in the next row.
    void writeText(int x, int y, const std::string& text) override;
    void present() override;

    void setCloseHandler(CloseHandler handler, void* context);

    Mode getMode() const { return m_mode; }
    const std::vector<char>& getCells() const { return m_cells; }
    int getCursorX() const { return m_cursorX; }
    int getCursorY() const { return m_cursorY; }

    // The console key code of a key typed at the terminal; 0 for a key that
    // gives none (Ctrl+C is swallowed).
    static int keyCode(const platform::TerminalKeyPress& key);

    // --- the input thread's side ---
    bool isInputStopped();
    void queueKey(int code);
    void queueLine(const std::string& line);
    // The input has ended: on a terminal that means it was closed (the
    // server is asked to quit); in lines mode only the reader stops.
    void inputEnded();

private:
    ServerConsoleWindow(Mode mode, int inputFd, int outputFd, platform::TerminalScreen* screen,
                        const std::string& title);
    void startInput();
    void writeOutput(const std::string& text);
    // Lines mode: writes the lines the console printed since the last call.
    void printNewConsoleLines();

    Mode m_mode;
    double m_lastRedraw = -1000.0;
    int m_inputHandle = -1;
    int m_outputHandle = -1;
    bool m_stopInput = false;
    core::CriticalSection m_stopLock;
    core::CriticalSection m_keyLock;
    std::vector<int> m_keyQueue;
    std::vector<std::string> m_lineQueue;
    int m_cellCount = 0;
    std::vector<char> m_cells;
    int m_cursorX = 0;
    int m_cursorY = 0;
    std::atomic<bool> m_closed{false};
    platform::TerminalScreen* m_screen = nullptr;
    ConsoleInputThread* m_inputThread = nullptr;
    CloseHandler m_closeHandler = nullptr;
    void* m_closeContext = nullptr;
};

} // namespace game
