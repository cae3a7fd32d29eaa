#pragma once
// The path-finding manager's services as the loaded library has them: the
// AI settings, the game's timer, its level folder and the mine manager,
// each read from the library's interface table when asked (null while the
// table holds none).

#include "AI/AIPathFinding/NavMesh/PathFindingServices.h"

namespace ai {

class LibraryPathFindingServices final : public PathFindingServices {
public:
    IAISettings* settings() override;
    IQVTimer* timer() override;
    std::string levelFolder() override;
    IAIMineManager* mineManager() override;
    // Through the program's "LoadStat", when it has one.
    void reportProgress() override;
};

// The library's one instance.
PathFindingServices* libraryPathFindingServices();

} // namespace ai
