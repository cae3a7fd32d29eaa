#pragma once
// "IAIPathfindingCourier": the AI library's path queries for the game. It is
// registered only while the AI runs with path finding. The operations
// between the destructor and getMapIndex follow in the library's slot order
// when their users need them.

#include <string>

namespace ai {

class IAIPathfindingCourier {
public:
    virtual ~IAIPathfindingCourier() = default;
    // The number of the path-finding map of that name.
    virtual int getMapIndex(const std::string& mapName) = 0;
};

} // namespace ai
