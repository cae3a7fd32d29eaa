#pragma once
// The path-finding manager's services as the loaded library has them: the
// AI settings, the game's timer, its level folder, the mine manager, the
// object environment, terrain and key points, the debug lines, each read
// from the library's interface table when asked (null while the table holds
// none); the AI's random generator and the strategic areas' refresh.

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
    IAIObjectEnvironment* environment() override;
    IAITerrain* terrain() override;
    void infantryKeyPoints(std::vector<math::Vec3>& out) override;
    IDPStaticCreator* debugLines() override;
    AIRandomGenerator* random() override;
    void navigationLoaded() override;
};

// The library's one instance.
PathFindingServices* libraryPathFindingServices();

} // namespace ai
