/*
 * Copies the name, swaps characters in the copy and sets the flag even if nothing differs.
 */
#include "Game/GameServer/CleanNameRecord.h"

namespace game {

void CleanNameRecord::setCleanName(const std::string& text)
{
    m_name = text;
    for (char& c : m_name) {
        if (c == '+')
            c = '[';
        else if (c == '/')
            c = ']';
        else if (c == '=')
            c = '_';
    }
    m_changed = true;
}

} // namespace game
