/*
 * Records the console flag, even when no main console exists to show.
 */
#include "Game/Common/ConsoleInputState.h"

#include "IO/Console/IConsole.h"

namespace game {

void ConsoleInputState::setActive(bool on)
{
    active = on;
    if (io::g_mainConsole)
        io::g_mainConsole->setVisible(on);
}

} // namespace game
