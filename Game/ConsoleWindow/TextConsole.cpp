/*
 * Copies the newest lines of the main console onto the bottom rows of a text screen.
 */
#include "Game/ConsoleWindow/TextConsole.h"

#include "IO/Console/IConsole.h"

#include <algorithm>
#include <vector>

namespace game {

void writeConsoleLines(TextConsole& screen, int rows, int count)
{
    if (count <= 0 || !io::g_mainConsole)
        return;
    std::vector<std::string> lines;
    io::g_mainConsole->getVisibleLines(count, lines);
    const int shown = std::min(static_cast<int>(lines.size()), count);
    const int first = static_cast<int>(lines.size()) - shown;
    for (int i = 0; i < shown; ++i)
        screen.writeText(0, rows - shown + i, lines[static_cast<std::size_t>(first + i)]);
}

} // namespace game
