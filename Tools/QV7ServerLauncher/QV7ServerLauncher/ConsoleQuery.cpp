/*
 * Formats a command into one shared buffer, runs it and returns what the console wrote. With no
 * console at all the answer is empty, just like that of a command that prints nothing.
 */
#include "Tools/QV7ServerLauncher/QV7ServerLauncher/ConsoleQuery.h"

#include "Core/StringUtils.h"
#include "IO/Console/IConsole.h"
#include "Tools/QV7ServerLauncher/QV7ServerLauncher/LauncherEngine.h"

#include <cstdarg>
#include <cstdio>

namespace launcher {

namespace {

io::IConsole* g_queryConsole = nullptr;
char g_queryBuffer[kQueryBufferSize];

io::IConsole* console()
{
    return g_queryConsole ? g_queryConsole : launcherConsole();
}

std::string run(const std::string& text)
{
    std::string output;
    if (io::IConsole* c = console())
        c->execute(text, output, false, false, false, false, false);
    return output;
}

} // namespace

void setQueryConsole(io::IConsole* console)
{
    g_queryConsole = console;
}

std::string runConsoleQuery(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(g_queryBuffer, sizeof g_queryBuffer, format, args);
    va_end(args);
    std::string text;
    // vsnprintf returns the length the whole text needs: 4095 characters fit beside the
    // terminator, 4096 do not. A negative result means that formatting failed.
    if (n < 0 || n > kQueryBufferSize - 1)
        text = core::kFormatStringTooLong;
    else
        text.assign(g_queryBuffer, static_cast<std::size_t>(n));
    text += '\n';
    return run(text);
}

void runConsoleText(const std::string& text)
{
    run(text);
}

} // namespace launcher
