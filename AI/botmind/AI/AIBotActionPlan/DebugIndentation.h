#pragma once
// The one indentation depth of every action plan print: statements and
// conditions print nested lines one tab character deeper per level. The
// bot manager's plan dump and the console's plan print share it.

#include <ostream>

namespace ai {

class DebugIndentation {
public:
    static void increase() { ++s_depth; }
    // Never below 0.
    static void decrease()
    {
        if (s_depth > 0)
            --s_depth;
    }
    // One tab character per level.
    static void write(std::ostream& stream);
    static int depth() { return s_depth; }
    static void reset() { s_depth = 0; }

private:
    static inline int s_depth = 0;
};

// Writes a line end and flushes, as every plan print line ends.
inline void endPrintLine(std::ostream& stream)
{
    stream << '\n';
    stream.flush();
}

} // namespace ai
