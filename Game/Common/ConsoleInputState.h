#pragma once
// Whether the main console takes input, and the lines typed into it. The
// application owns one; the parts of the frame that may show or hide the
// console (the demo controller at a demo's render start) are handed it.

#include <string>
#include <vector>

namespace game {

struct ConsoleInputState {
    bool active = false;
    std::vector<std::string> lines;
    // Stores the flag and passes it on to the main console (shown or hidden).
    void setActive(bool on);
};

} // namespace game
