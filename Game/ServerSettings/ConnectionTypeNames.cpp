/*
 * Converts connection type numbers to names and back through one table.
 */
#include "Game/ServerSettings/ConnectionTypeNames.h"

namespace game {

namespace {

// A name's position is its ConnectionType value, so the order must follow the enum; both functions
// repeat the entry count 6.
const char* const kConnectionTypeNames[] = {"CTConnecting",   "CTModem28Kbps",  "CTModem56Kbps",
                                            "CTCable128Kbps", "CTCable256Kbps", "CTLanT1"};

} // namespace

std::string printConnectionType(int type)
{
    return type >= 0 && type < 6 ? kConnectionTypeNames[type] : "CTNumTypes";
}

int parseConnectionType(const std::string& word)
{
    for (int i = 0; i < 6; ++i)
        if (word == kConnectionTypeNames[i])
            return i;
    return CTNumTypes;
}

} // namespace game
