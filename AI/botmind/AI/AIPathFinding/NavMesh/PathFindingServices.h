#pragma once
// What the path-finding manager needs from the rest of the library: the AI
// settings (vehicle kinds, their material costs, the maximum number of
// bots), the game's clock, the level folder the mesh files lie in and the
// mine manager, and the program's load-progress reporter. Any of them may be
// absent; the manager then does without.

#include <string>

namespace ai {

class IAIMineManager;
class IAISettings;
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
};

} // namespace ai
