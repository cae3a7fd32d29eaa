// Lines typed at the server console: each line of the input is queued on the
// server's console window in lines mode (as its input thread queues what it
// reads) and the window's update runs them with the access of a typed line.

#include "support/FuzzSupport.h"
#include "support/ServerSupport.h"

#include "Game/ConsoleWindow/ServerConsoleWindow.h"

#include <cstddef>
#include <cstdint>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

game::ServerConsoleWindow* g_window = nullptr;

game::ServerConsoleWindow& window()
{
    if (!g_window) {
        fuzz::server();
        // Nothing to read (its reader stops at once); output goes nowhere.
        const int input = open("/dev/null", O_RDONLY | O_CLOEXEC);
        const int output = open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (input < 0 || output < 0)
            fuzz::fail("cannot open /dev/null");
        g_window = new game::ServerConsoleWindow(input, output, "QV7300");
    }
    return *g_window;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    window();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (fuzz::namesCrashCommand(data, size))
        return 0;
    game::ServerConsoleWindow& console = window();
    for (const std::string& line : fuzz::splitLines(data, size))
        console.queueLine(line);
    console.update(false);
    fuzz::resetConsole();
    return 0;
}
