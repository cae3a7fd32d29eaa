#pragma once
// A record of the game server holding a player-style name with the
// characters that name lists cannot carry replaced ("+" by "[", "/" by "]",
// "=" by "_"), and a flag that tells the name changed.

#include <string>

namespace game {

class CleanNameRecord {
public:
    // Stores the text with the three characters replaced and sets the
    // changed flag.
    void setCleanName(const std::string& text);
    const std::string& getName() const { return m_name; }
    bool isChanged() const { return m_changed; }
    void clearChanged() { m_changed = false; }

private:
    std::string m_name;
    bool m_changed = false;
};

} // namespace game
