#pragma once
// Finding the player an administrator names: by name without regard to
// letter case, else by the decimal index the text spells. An empty text
// names nobody (it must never reach player 0).

#include <string>

namespace world {
class IPlayer;
}

namespace game {

// The player manager's player of that name, else, when every character is
// a decimal digit, the player of that index; null when none (or without a
// player manager).
world::IPlayer* findPlayerByNameOrIndex(const std::string& text);

} // namespace game
