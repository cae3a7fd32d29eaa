#pragma once
// The connection types a client reports (its line's speed) and their names
// as the console and the settings file write them.

#include <string>

namespace game {

enum ConnectionType : int {
    CTConnecting = 0,
    CTModem28Kbps = 1,
    CTModem56Kbps = 2,
    CTCable128Kbps = 3,
    CTCable256Kbps = 4,
    CTLanT1 = 5,
    CTNumTypes = 6,
};

std::string printConnectionType(int type);
// CTNumTypes for a word that names no type.
int parseConnectionType(const std::string& word);

} // namespace game
