#pragma once
// What the path-finding manager needs from the rest of the library: the AI
// settings (vehicle kinds, their material costs, the maximum number of
// bots), the game's clock, the level folder the mesh files lie in and the
// mine manager, and the program's load-progress reporter; for the console's
// navigation commands also the game's object environment and terrain, its
// infantry key points, the debug lines, the AI's random generator and the
// notice that fresh navigation data is loaded. Any of them may be absent;
// the manager then does without.

#include "Core/Math/Vector.h"

#include <string>
#include <vector>

namespace ai {

class AIRandomGenerator;
class IAIMineManager;
class IAIObjectEnvironment;
class IAISettings;
class IAITerrain;
class IDPStaticCreator;
class IQVTimer;

class PathFindingServices {
public:
    virtual ~PathFindingServices() = default;
    virtual IAISettings* settings() = 0;
    virtual IQVTimer* timer() = 0;
    // Empty when the game does not tell.
    virtual std::string levelFolder() = 0;
    virtual IAIMineManager* mineManager() = 0;
    // Tells the program's load-progress reporter that work goes on, so that
    // a long blocking computation during a level load is not taken for a
    // hang.
    virtual void reportProgress() = 0;

    // The game's objects and their geometry.
    virtual IAIObjectEnvironment* environment() { return nullptr; }
    // The game's terrain; the game makes it when the level is prepared, so
    // asking for it prepares the level when it has not been.
    virtual IAITerrain* terrain() { return nullptr; }
    virtual void infantryKeyPoints(std::vector<math::Vec3>& out) { out.clear(); }
    virtual IDPStaticCreator* debugLines() { return nullptr; }
    virtual AIRandomGenerator* random() { return nullptr; }
    // A map's navigation data was loaded or built: the strategic areas
    // refresh what they know of it.
    virtual void navigationLoaded() {}
};

} // namespace ai
