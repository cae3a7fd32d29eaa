#pragma once
// The text terminal: whether the program runs on one, reading its input
// without blocking for long, decoding the keys typed on it, and showing a
// full screen of characters on it (ncurses).

#include <cstddef>
#include <string>

namespace platform {

constexpr int kStandardInput = 0;
constexpr int kStandardOutput = 1;

// True when standard input and standard output are both terminals.
bool standardStreamsAreTerminal();

enum class InputWait {
    Ready,   // data, the end of the input or an error is waiting
    Timeout, // nothing came within the time
};
// Waits up to the given time for input on the descriptor.
InputWait waitForInput(int fd, int milliseconds);

// Reads what is waiting: the number of bytes read, 0 at the end of the
// input, -1 on an error (an interrupted read is retried).
long readInput(int fd, char* buffer, std::size_t size);

// --- keys -------------------------------------------------------------------------

enum class TerminalKey {
    Character, // any other byte, in character
    Enter,
    Backspace,
    Interrupt, // Ctrl+C
    PageUp,
    PageDown,
    Home,
    Up,
    Down,
};

struct TerminalKeyPress {
    TerminalKey key = TerminalKey::Character;
    char character = 0;
};

// Turns the bytes a terminal in raw mode sends into keys. Escape sequences
// of the keys above are decoded; other sequences, and the Escape key on its
// own, give nothing.
class TerminalKeyDecoder {
public:
    // Feeds one byte; true when it completes a key, which is written to out.
    bool feed(unsigned char byte, TerminalKeyPress& out);
    // Nothing more came for a while: a pending escape is dropped.
    void flush();

private:
    enum class State { Ground, Escape, ControlSequence, SingleShift };
    State m_state = State::Ground;
    std::string m_parameters;
    bool m_afterReturn = false;
};

// --- the screen ---------------------------------------------------------------------

// The terminal on the standard streams as one screen of characters. Only
// one may be open at a time, and only one thread may use it.
class TerminalScreen {
public:
    TerminalScreen() = default;
    // Gives the terminal back.
    ~TerminalScreen();
    TerminalScreen(const TerminalScreen&) = delete;
    TerminalScreen& operator=(const TerminalScreen&) = delete;

    // Takes the terminal over: raw input (Ctrl+C is a key, not a signal),
    // no echo, an empty screen, the window title set. False when the
    // terminal cannot be driven (unknown terminal type); nothing changed then.
    bool open(const std::string& title);
    // Gives the terminal back as it was.
    void close();
    bool isOpen() const { return m_open; }

    // The terminal's current size.
    void getSize(int& columns, int& rows) const;

    // Shows the cells (rows of columns characters) from the top left corner
    // and puts the cursor at (cursorX, cursorY). Bytes other than printable
    // ASCII show as blanks (control characters) or '?' (the others). What
    // does not fit the terminal is cut.
    void draw(const char* cells, int columns, int rows, int cursorX, int cursorY);

private:
    bool m_open = false;
    void* m_screen = nullptr;
};

} // namespace platform
