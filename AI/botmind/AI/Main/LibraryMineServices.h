#pragma once
// What the library's mine manager asks of the game and the library: the
// game clock, the AI random generator, and the maps of the two mine sets
// (the map named "Infantry", and the first other map of the path-finding
// manager). The game reports a mine when it has come to rest on its first
// contact and offers no further test of it, so every reported mine counts
// as settled.

#include "AI/Main/MineManager.h"

namespace ai {

class LibraryMineServices final : public MineManagerServices {
public:
    bool isMineReady(int mineId) override;
    double now() override;
    std::uint32_t nextRandom() override;
    int mapOfSet(int set) override;
};

} // namespace ai
