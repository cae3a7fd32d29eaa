/*
 * Runs a program's console over an input and an output handle, as a full text screen or as plain
 * lines. An input thread turns bytes into key codes or whole lines and puts them into two queues
 * under one lock; update swaps the queues out and feeds them to the main console, so commands run
 * on its caller's thread. In screen mode the caller writes into a flat array of cells and present
 * hands it to the terminal, while in lines mode update writes the console's new output itself. The
 * destructor sets a stop flag under a second lock and joins the thread before it gives up the
 * screen.
 */
#include "Game/ConsoleWindow/ServerConsoleWindow.h"

#include "Core/SettingsRepository.h"
#include "Core/System.h"
#include "Core/Thread.h"
#include "IO/Console/IConsole.h"
#include "IO/FileProblems.h"
#include "Platform/ProcessInfo.h"
#include "Platform/Terminal.h"
#include "Platform/ThreadControl.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace game {

namespace {

// Bounds of the screen size settings: a size beyond them is taken as the
// bound (the cell buffer must stay a sane size whatever the command line
// says).
constexpr int kMaxColumns = 1024;
constexpr int kMaxRows = 1024;

// Without a settings repository the default counts. A negative setting becomes 0, so the product
// of two sizes lies between 0 and 1024 * 1024 = 1048576 and fits an int.
int readSize(const char* name, int defaultValue, int maximum)
{
    core::SettingsRepository* settings = core::g_settingsRepository;
    const int value = settings ? settings->getInt(name, defaultValue) : defaultValue;
    return std::clamp(value, 0, maximum);
}

// Without a system the time stands at 0. The first update still redraws then, because m_lastRedraw
// starts at -1000.
double realTime()
{
    return core::g_system ? core::g_system->getRealTime() : 0.0;
}

} // namespace

// Reads the console's input: keys on a terminal, lines anywhere else.
class ConsoleInputThread : public core::Thread {
public:
    ConsoleInputThread(int inputHandle, ServerConsoleWindow& window, bool keys)
        : m_inputHandle(inputHandle), m_window(window), m_keys(keys)
    {
    }

    void run() override
    {
        char buffer[512];
        platform::TerminalKeyDecoder decoder;
        std::string line;
        // The flag is tested between waits, so a stop is noticed after one wait at the latest and
        // the join in the window's destructor can return.
        while (!m_window.isInputStopped()) {
            if (platform::waitForInput(m_inputHandle, ServerConsoleWindow::kInputWaitMs) ==
                platform::InputWait::Timeout) {
                decoder.flush();
                continue;
            }
            const long n = platform::readInput(m_inputHandle, buffer, sizeof(buffer));
            // A failed read and the end of the input are treated alike: the thread finishes.
            if (n <= 0) {
                // A last line without a newline still counts: the input "a\nb" queues both a and
                // b.
                if (!m_keys && !line.empty())
                    m_window.queueLine(line);
                m_window.inputEnded();
                return;
            }
            for (long i = 0; i < n; ++i) {
                const auto byte = static_cast<unsigned char>(buffer[i]);
                if (m_keys) {
                    platform::TerminalKeyPress key;
                    if (decoder.feed(byte, key)) {
                        // Code 0 stands for no key and is dropped here, which is how Ctrl+C gets
                        // lost.
                        if (const int code = ServerConsoleWindow::keyCode(key))
                            m_window.queueKey(code);
                    }
                } else if (byte == '\n') {
                    m_window.queueLine(line);
                    line.clear();
                } else if (line.size() < ServerConsoleWindow::kMaxInputLine) {
                    // Bytes past the limit are dropped until the next newline, so endless input
                    // without one cannot grow the string.
                    line += static_cast<char>(byte);
                }
            }
        }
    }

private:
    int m_inputHandle;
    // The window must outlive the thread; its destructor sees to that by joining first.
    ServerConsoleWindow& m_window;
    bool m_keys;
};

// The caller owns the window. A terminal that cannot be opened falls back to lines mode on the
// same streams.
ServerConsoleWindow* ServerConsoleWindow::createForStandardStreams(const std::string& title)
{
    if (platform::standardStreamsAreTerminal()) {
        auto* screen = new platform::TerminalScreen();
        if (screen->open(title))
            return new ServerConsoleWindow(Mode::Screen, platform::kStandardInput, platform::kStandardOutput, screen,
                                           title);
        delete screen;
    }
    return new ServerConsoleWindow(Mode::Lines, platform::kStandardInput, platform::kStandardOutput, nullptr, title);
}

ServerConsoleWindow::ServerConsoleWindow(int inputFd, int outputFd, const std::string& title)
    : ServerConsoleWindow(Mode::Lines, inputFd, outputFd, nullptr, title)
{
}

// Takes over the screen, which may be null. The cell count is fixed here from the settings (80 *
// 35 = 2800 by default), not from the terminal's size. The input thread starts last, since it can
// call back into the window at once and needs the members ready.
ServerConsoleWindow::ServerConsoleWindow(Mode mode, int inputFd, int outputFd, platform::TerminalScreen* screen,
                                         const std::string& title)
    : m_mode(mode), m_inputHandle(inputFd), m_outputHandle(outputFd), m_screen(screen)
{
    // 1.
    m_cellCount = readSize("GSWindowSizeX", 80, kMaxColumns) * readSize("GSWindowSizeY", 35, kMaxRows);
    // 2, 3. The terminal has its title already; plain output starts with it.
    if (m_mode == Mode::Lines)
        writeOutput(title + "\n");
    // While the screen owns the terminal, reports meant for the standard
    // error wait until it is given back.
    if (m_screen)
        io::holdFileProblemOutput(true);
    // 4.
    m_cells.assign(static_cast<std::size_t>(m_cellCount), ' ');
    // 5.
    startInput();
}

ServerConsoleWindow::~ServerConsoleWindow()
{
    {
        core::CriticalSectionLock lock(m_stopLock);
        // Must be set before the join, or the thread would go on reading.
        m_stopInput = true;
    }
    if (m_inputThread) {
        m_inputThread->join();
        delete m_inputThread;
        m_inputThread = nullptr;
    }
    // Writes output the console already holds; lines still waiting in the queue are not run any
    // more.
    if (m_mode == Mode::Lines)
        printNewConsoleLines();
    // The terminal is given back before the held reports are let out, so they do not land on the
    // screen.
    if (m_screen) {
        m_screen->close();
        delete m_screen;
        m_screen = nullptr;
        io::holdFileProblemOutput(false);
    }
}

void ServerConsoleWindow::startInput()
{
    m_inputThread = new ConsoleInputThread(m_inputHandle, *this, m_mode == Mode::Screen);
    // If the thread cannot start, the window goes on without input, and the null pointer tells the
    // destructor to skip the join.
    if (!m_inputThread->start("ConsoleInputThread", 2)) {
        delete m_inputThread;
        m_inputThread = nullptr;
    }
}

void ServerConsoleWindow::setCloseHandler(CloseHandler handler, void* context)
{
    // Neither field is locked, so set them on the thread that calls update.
    m_closeHandler = handler;
    m_closeContext = context;
}

int ServerConsoleWindow::keyCode(const platform::TerminalKeyPress& key)
{
    using platform::TerminalKey;
    switch (key.key) {
    case TerminalKey::Enter: return 13;
    case TerminalKey::PageUp: return 2;
    case TerminalKey::PageDown: return 6;
    case TerminalKey::Home: return 127;
    case TerminalKey::Up: return 16;
    case TerminalKey::Down: return 14;
    case TerminalKey::Backspace: return 8;
    case TerminalKey::Interrupt: return 0;
    // The cast keeps the code within 0 to 255; a negative char would otherwise give a negative
    // code.
    case TerminalKey::Character: return static_cast<unsigned char>(key.character);
    }
    return 0;
}

bool ServerConsoleWindow::isInputStopped()
{
    core::CriticalSectionLock lock(m_stopLock);
    return m_stopInput;
}

void ServerConsoleWindow::queueKey(int code)
{
    core::CriticalSectionLock lock(m_keyLock);
    m_keyQueue.push_back(code);
}

void ServerConsoleWindow::queueLine(const std::string& line)
{
    core::CriticalSectionLock lock(m_keyLock);
    m_lineQueue.push_back(line);
}

void ServerConsoleWindow::inputEnded()
{
    if (m_mode == Mode::Screen)
        m_closed = true;
}

// True only in screen mode, when the caller should draw. With keepKeys the queues are left
// untouched for a later call.
bool ServerConsoleWindow::update(bool keepKeys)
{
    // 1.
    const double now = realTime();
    // 2. Typed input goes to the console; the screen is drawn at once.
    if (!keepKeys) {
        std::vector<int> keys;
        std::vector<std::string> lines;
        {
            // The lock is held just for the swap, so the input thread does not wait while commands
            // run.
            core::CriticalSectionLock lock(m_keyLock);
            keys.swap(m_keyQueue);
            lines.swap(m_lineQueue);
        }
        if (!keys.empty() || !lines.empty()) {
            // Without a main console the input taken from the queues is lost.
            if (io::IConsole* console = io::g_mainConsole) {
                std::string input;
                std::vector<std::string> printed;
                for (int code : keys)
                    console->handleChar(code, input, printed);
                for (const std::string& line : lines) {
                    // As if typed and entered at the console.
                    io::ConsoleAccessScope access(console->getTypedLineAccessMask(), console);
                    std::string output;
                    console->execute(line + "\n", output, true, true, true, false, false);
                }
            }
            // Input restarts the redraw interval as well.
            m_lastRedraw = now;
            if (m_mode == Mode::Lines) {
                printNewConsoleLines();
                return false;
            }
            return true;
        }
    }
    // 3.
    if (now - m_lastRedraw > kRedrawInterval) {
        m_lastRedraw = now;
        if (m_mode == Mode::Lines) {
            printNewConsoleLines();
            return false;
        }
        return true;
    }
    // 4. The terminal went away.
    if (m_closed && m_closeHandler)
        m_closeHandler(m_closeContext);
    // m_closed is not cleared, so the handler runs again on each later call that gets this far and
    // must bear that.
    return false;
}

void ServerConsoleWindow::clear()
{
    std::fill(m_cells.begin(), m_cells.end(), ' ');
}

// The settings are read anew on each call, whereas the cell array keeps its first size; writeText
// and present therefore check against m_cellCount.
void ServerConsoleWindow::getSize(int& columns, int& rows)
{
    columns = readSize("GSWindowSizeX", 80, kMaxColumns);
    rows = readSize("GSWindowSizeY", 35, kMaxRows);
    if (m_screen) {
        int terminalColumns = 0;
        int terminalRows = 0;
        m_screen->getSize(terminalColumns, terminalRows);
        columns = std::min(columns, terminalColumns);
        rows = std::min(rows, terminalRows);
    }
}

void ServerConsoleWindow::writeText(int x, int y, const std::string& text)
{
    int columns = 0;
    int rows = 0;
    getSize(columns, rows);
    // The cursor moves to the text's end even when the text itself falls outside and is dropped.
    m_cursorX = x + static_cast<int>(text.size());
    m_cursorY = y;
    if (x < 0 || y < 0)
        return;
    // Cells lie row after row: with 80 columns, x 5 and y 2 give 2 * 80 + 5 = 165. The 64-bit
    // product cannot overflow for a large y.
    const std::int64_t position = static_cast<std::int64_t>(y) * columns + x;
    if (position >= m_cellCount)
        return;
    std::size_t room = static_cast<std::size_t>(m_cellCount - position);
    if (m_screen) {
        // On the terminal the screen is laid out on its real size: what does
        // not fit a row is cut, never carried into the next one.
        if (x >= columns)
            return;
        room = std::min(room, static_cast<std::size_t>(columns - x));
    }
    const std::size_t count = std::min(text.size(), room);
    std::memcpy(m_cells.data() + position, text.data(), count);
}

void ServerConsoleWindow::present()
{
    if (!m_screen)
        return;
    int columns = 0;
    int rows = 0;
    getSize(columns, rows);
    // Guards the division below.
    if (columns <= 0)
        return;
    // Draws no more full rows than the array holds: 2800 cells at 100 columns give 28 rows.
    rows = std::min(rows, m_cellCount / columns);
    m_screen->draw(m_cells.data(), columns, rows, m_cursorX, m_cursorY);
}

void ServerConsoleWindow::writeOutput(const std::string& text)
{
    platform::writeToDescriptor(m_outputHandle, text.data(), text.size());
}

void ServerConsoleWindow::printNewConsoleLines()
{
    io::IConsole* console = io::g_mainConsole;
    if (!console)
        return;
    std::string input;
    std::vector<std::string> lines;
    // No real key is passed; the call serves to collect the printed lines.
    console->handleChar(io::CKNone, input, lines);
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    if (!text.empty())
        writeOutput(text);
}

} // namespace game
