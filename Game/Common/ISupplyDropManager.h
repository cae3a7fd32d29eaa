#pragma once
// The supply drops as the commander's drop requests reach them: a request
// for a team at (x, z), at most one every 2 seconds of game time. The owner
// of the supply drops publishes its manager in g_supplyDropManager; while
// none is published a request does nothing.

namespace game {

class ISupplyDropManager {
public:
    virtual void requestSupplyDrop(int team, float x, float z) = 0;

protected:
    ~ISupplyDropManager() = default;
};

extern ISupplyDropManager* g_supplyDropManager;

} // namespace game
