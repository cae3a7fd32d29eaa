#pragma once
#include <string>

namespace platform {

// Joins argv[1..] with single blanks into one command-line text. An element
// that holds white space (or is empty) is wrapped in double quotes.
std::string joinCommandLine(int argc, const char* const* argv);

} // namespace platform
