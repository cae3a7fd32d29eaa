#pragma once
// Finding the player an administrator names: by name, else by the decimal
// index the text spells. An empty text names nobody (it must never reach
// player 0). One routine serves every list of players: the caller says how
// its list finds a name and an index.

#include <cstddef>
#include <string>

namespace world {
class IPlayer;
}

namespace game {

// The index a text spells when it is one to maxDigits decimal digits (at
// most nine, so that it fits an int); -1 otherwise.
int playerIndexFromText(const std::string& text, std::size_t maxDigits = 9);

// byName(text), else byIndex(playerIndexFromText(text, maxDigits)) when the
// text spells an index; null for an empty text.
template <class Player, class ByName, class ByIndex>
Player* lookUpPlayerByNameOrIndex(const std::string& text, ByName&& byName, ByIndex&& byIndex,
                                  std::size_t maxDigits = 9)
{
    if (text.empty())
        return nullptr;
    if (Player* player = byName(text))
        return player;
    const int index = playerIndexFromText(text, maxDigits);
    return index < 0 ? nullptr : byIndex(index);
}

// The player manager's player of that name without regard to letter case,
// else the player of the index the text spells; null when none (or without
// a player manager).
world::IPlayer* findPlayerByNameOrIndex(const std::string& text);

} // namespace game
