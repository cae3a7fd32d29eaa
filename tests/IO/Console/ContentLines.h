#pragma once
// Runs content text at the program's main console as a level script runs
// it: line by line, with full access, the answers dropped.

#include "IO/Console/IConsole.h"
#include "IO/Console/OldConsole.h"

#include <string>

namespace iotest {

inline void runContentLines(const std::string& lines)
{
    auto* console = static_cast<io::OldConsole*>(io::g_mainConsole);
    io::ConsoleAccessScope access(-1, console);
    std::size_t start = 0;
    while (start < lines.size()) {
        std::size_t end = lines.find('\n', start);
        if (end == std::string::npos)
            end = lines.size();
        std::string result;
        console->handleCommand(lines.substr(start, end - start), result, -1);
        start = end + 1;
    }
}

} // namespace iotest
