/*
 * Rebuilds one text from the argument array, leaving out the program name and treating a null
 * element as empty; quotes inside an element are copied unchanged.
 */
#include "Platform/CommandLine.h"

namespace platform {

std::string joinCommandLine(int argc, const char* const* argv)
{
    std::string line;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i] ? argv[i] : "";
        if (i > 1)
            line += ' ';
        bool quote = arg.empty() || arg.find_first_of(" \t\r\n\v\f") != std::string::npos;
        if (quote)
            line += '"';
        line += arg;
        if (quote)
            line += '"';
    }
    return line;
}

} // namespace platform
