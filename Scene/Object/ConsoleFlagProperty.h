#pragma once
// A console flag property over one bit of a flags word: the getter and the
// setter of the commands that read and change a flag of the active object or
// the active template. T offers getFlags() and updateFlags(set, clear);
// Target returns the thing the command acts on (null: nothing to do).

#include <cstdint>

namespace world {

template <class T, T* (*Target)(), std::uint32_t Flag>
bool getConsoleFlag()
{
    T* t = Target();
    return t && (t->getFlags() & Flag) != 0;
}

template <class T, T* (*Target)(), std::uint32_t Flag>
void setConsoleFlag(bool value)
{
    if (T* t = Target()) {
        if (value)
            t->updateFlags(Flag, 0);
        else
            t->updateFlags(0, Flag);
    }
}

} // namespace world
