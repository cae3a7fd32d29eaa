#pragma once
// The server's ban list as the rules use it: a passed kick vote bans the
// player's address for the round, and every round's end lets the round
// bans go. The ban list implements it; its owner sets the finder, which
// makes the list on first use while a server runs.

#include <string>

namespace game {

class IRoundBans {
public:
    // Bans the address for the duration and saves; the refusal text, or "".
    virtual std::string addAddressBan(const std::string& address, const std::string& duration) = 0;
    // Erases every ban and runs the ban list file again: round bans end.
    virtual void reload() = 0;

protected:
    ~IRoundBans() = default;
};

// The server's ban list; null while no server runs or no finder is set.
IRoundBans* findRoundBans();
using RoundBansFinder = IRoundBans* (*)();
// null withdraws the finder.
void setRoundBansFinder(RoundBansFinder finder);

} // namespace game
