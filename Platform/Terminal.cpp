/*
 * Puts a text interface on a terminal: bytes are read straight from a descriptor, turned into keys
 * by a small state machine, and a grid of characters is painted through ncurses. Input bypasses
 * curses, so bytes from readInput go one at a time into TerminalKeyDecoder::feed, and flush ends a
 * wait for the rest of an escape sequence. TerminalScreen has to be open before draw does
 * anything, because stdscr, COLS and LINES are only set up by newterm.
 */
#include "Platform/Terminal.h"

// Has to stand before curses.h. Otherwise the header defines short names such as raw and werase as
// macros, which breaks the calls written with a leading :: below.
#define NCURSES_NOMACROS 1
#include <curses.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr unsigned char kEscape = 27;
// Longest parameter text of an escape sequence kept; longer ones are dropped.
constexpr std::size_t kMaxParameters = 16;

// A write may take only part of the text, so the loop moves on by the count taken. Empty text
// succeeds without a write; after a failure some of the text may already be out.
bool writeAllTo(int fd, const std::string& text)
{
    const char* p = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

// Terminal types known to take a window title by the operating-system
// command sequence.
bool takesTitle(const char* term)
{
    if (!term)
        return false;
    // Only the start has to match, so "xterm-256color" takes a title while "linux" does not and is
    // sent no title bytes.
    for (const char* prefix : {"xterm", "screen", "tmux", "rxvt", "alacritty", "foot", "kitty"}) {
        if (std::strncmp(term, prefix, std::strlen(prefix)) == 0)
            return true;
    }
    return false;
}

// The test runs on the unsigned value because plain char may be signed, which would make bytes
// above 127 negative and show them as blanks. In a title this also keeps out a stray 7, which
// would end the sequence early.
char shownCharacter(char c)
{
    const auto u = static_cast<unsigned char>(c);
    if (u < 32 || u == 127)
        return ' ';
    if (u > 127)
        return '?';
    return c;
}

} // namespace

bool standardStreamsAreTerminal()
{
    return ::isatty(kStandardInput) == 1 && ::isatty(kStandardOutput) == 1;
}

InputWait waitForInput(int fd, int milliseconds)
{
    pollfd p{};
    p.fd = fd;
    p.events = POLLIN;
    // A negative time would make poll wait without limit, so it is raised to 0, which only looks.
    const int n = ::poll(&p, 1, std::max(milliseconds, 0));
    if (n > 0)
        return InputWait::Ready;
    if (n < 0 && errno != EINTR)
        return InputWait::Ready; // the read then reports the error
    // An interrupted poll also lands here, so the wait can end before its time is up.
    return InputWait::Timeout;
}

long readInput(int fd, char* buffer, std::size_t size)
{
    for (;;) {
        const ssize_t n = ::read(fd, buffer, size);
        if (n < 0 && errno == EINTR)
            continue;
        return static_cast<long>(n);
    }
}

// --- TerminalKeyDecoder -----------------------------------------------------------

bool TerminalKeyDecoder::feed(unsigned char byte, TerminalKeyPress& out)
{
    // Cleared for each byte, so a call that returns false leaves a default key press and not the
    // previous key.
    out = TerminalKeyPress{};
    switch (m_state) {
    case State::Ground:
        break;
    case State::Escape:
        if (byte == '[') {
            m_state = State::ControlSequence;
            m_parameters.clear();
            return false;
        }
        if (byte == 'O') {
            m_state = State::SingleShift;
            return false;
        }
        // An escape before an ordinary byte (Alt and a key): the byte counts
        // on its own.
        m_state = State::Ground;
        break;
    case State::ControlSequence:
        // A byte in this range ends the sequence. For ESC [ 5 ~ the '5' was collected earlier and
        // '~' arrives here, giving PageUp. The letter keys ignore the parameters, so ESC [ 1 ; 5 A
        // is still Up.
        if (byte >= 0x40 && byte <= 0x7E) {
            m_state = State::Ground;
            if (byte == 'A')
                out.key = TerminalKey::Up;
            else if (byte == 'B')
                out.key = TerminalKey::Down;
            else if (byte == 'H')
                out.key = TerminalKey::Home;
            else if (byte == '~' && (m_parameters == "1" || m_parameters == "7"))
                out.key = TerminalKey::Home;
            else if (byte == '~' && m_parameters == "5")
                out.key = TerminalKey::PageUp;
            else if (byte == '~' && m_parameters == "6")
                out.key = TerminalKey::PageDown;
            else
                return false;
            return true;
        }
        if (byte >= 0x20 && byte <= 0x3F && m_parameters.size() < kMaxParameters) {
            m_parameters += static_cast<char>(byte);
            return false;
        }
        // Not a sequence after all (or an endless one): dropped.
        m_state = State::Ground;
        return false;
    case State::SingleShift:
        // Exactly one byte follows ESC O, so the state returns to Ground whether or not that byte
        // is a known key.
        m_state = State::Ground;
        if (byte == 'A')
            out.key = TerminalKey::Up;
        else if (byte == 'B')
            out.key = TerminalKey::Down;
        else if (byte == 'H')
            out.key = TerminalKey::Home;
        else
            return false;
        return true;
    }

    // The flag is taken and cleared first, so only a line feed directly after the return is
    // swallowed: "\r\n" gives one Enter, "\n\n" gives two.
    const bool afterReturn = m_afterReturn;
    m_afterReturn = false;
    switch (byte) {
    case kEscape:
        m_state = State::Escape;
        return false;
    case '\r':
        m_afterReturn = true;
        out.key = TerminalKey::Enter;
        return true;
    case '\n':
        // The line feed of a carriage return and line feed pair ends no
        // second line.
        if (afterReturn)
            return false;
        out.key = TerminalKey::Enter;
        return true;
    // Terminals differ in which of these two bytes the Backspace key sends.
    case 8:
    case 127:
        out.key = TerminalKey::Backspace;
        return true;
    case 3:
        out.key = TerminalKey::Interrupt;
        return true;
    default:
        out.key = TerminalKey::Character;
        out.character = static_cast<char>(byte);
        return true;
    }
}

// m_afterReturn is left alone, so a line feed that arrives late after its return is still
// swallowed.
void TerminalKeyDecoder::flush()
{
    m_state = State::Ground;
    m_parameters.clear();
}

// --- TerminalScreen ------------------------------------------------------------------

TerminalScreen::~TerminalScreen()
{
    close();
}

bool TerminalScreen::open(const std::string& title)
{
    if (m_open)
        return true;
    // newterm returns null for a terminal it cannot drive, where initscr would end the program.
    SCREEN* screen = ::newterm(nullptr, stdout, stdin);
    if (!screen)
        return false;
    m_screen = screen;
    m_open = true;
    ::raw();
    ::noecho();
    ::nonl();
    ::intrflush(stdscr, FALSE);
    ::leaveok(stdscr, FALSE);
    ::curs_set(1);
    ::werase(stdscr);
    ::wrefresh(stdscr);
    if (takesTitle(std::getenv("TERM"))) {
        std::string text = "\033]0;";
        for (char c : title)
            text += shownCharacter(c);
        text += '\007';
        // The title goes around stdio with a direct write, so whatever stdout still buffers has to
        // leave first to keep the order.
        std::fflush(stdout);
        writeAllTo(kStandardOutput, text);
    }
    return true;
}

// Does nothing on a closed screen, so the destructor may follow an explicit call. endwin restores
// the terminal modes and needs the screen that delscreen then frees.
void TerminalScreen::close()
{
    if (!m_open)
        return;
    ::endwin();
    ::delscreen(static_cast<SCREEN*>(m_screen));
    m_screen = nullptr;
    m_open = false;
}

void TerminalScreen::getSize(int& columns, int& rows) const
{
    winsize size{};
    if (::ioctl(kStandardOutput, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
        columns = size.ws_col;
        rows = size.ws_row;
        return;
    }
    columns = m_open ? COLS : 80;
    rows = m_open ? LINES : 24;
}

void TerminalScreen::draw(const char* cells, int columns, int rows, int cursorX, int cursorY)
{
    if (!m_open || !cells || columns <= 0 || rows <= 0)
        return;
    int width = 0;
    int height = 0;
    getSize(width, height);
    // COLS and LINES hold the size curses last knew. After a change, wclear also makes the next
    // refresh repaint the whole terminal.
    if (width != COLS || height != LINES) {
        ::resizeterm(height, width);
        ::wclear(stdscr);
    }
    const int shownRows = std::min(rows, LINES);
    const int shownColumns = std::min(columns, COLS);
    for (int y = 0; y < shownRows; ++y) {
        // Rows are found by the width of the grid, not of the terminal: with 100 columns, row 2
        // starts at 200 even when only 80 are shown.
        const char* row = cells + static_cast<std::size_t>(y) * static_cast<std::size_t>(columns);
        for (int x = 0; x < shownColumns; ++x)
            ::mvwaddch(stdscr, y, x, static_cast<chtype>(static_cast<unsigned char>(shownCharacter(row[x]))));
    }
    ::wmove(stdscr, std::clamp(cursorY, 0, std::max(LINES - 1, 0)), std::clamp(cursorX, 0, std::max(COLS - 1, 0)));
    ::wrefresh(stdscr);
}

} // namespace platform
