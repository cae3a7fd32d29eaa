#pragma once
// A text screen: the surface the status screens of the server programs draw
// on (the server console window of ServerConsoleWindow.h, or a test's own).

#include <string>

namespace game {

class TextConsole {
public:
    virtual ~TextConsole() = default;
    // Handles typed input; true when the screen should be drawn now.
    virtual bool update(bool keepKeys) = 0;
    // Fills the screen with blanks.
    virtual void clear() = 0;
    virtual void getSize(int& columns, int& rows) = 0;
    // Places text at column x of row y.
    virtual void writeText(int x, int y, const std::string& text) = 0;
    // Shows what was written.
    virtual void present() = 0;
};

// Writes the main console's newest visible lines (at most count) on the
// screen, the last one on the bottom row of a screen of rows rows.
void writeConsoleLines(TextConsole& screen, int rows, int count);

} // namespace game
