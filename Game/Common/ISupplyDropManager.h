#pragma once
// The supply drops as the commander's drop requests, the crates' supply
// objects and the server game logic reach them: a request for a team at
// (x, z), at most one every 2 seconds of game time; a crate touching
// something; the update that removes expired crates. The owner of the supply
// drops publishes its manager in g_supplyDropManager; while none is
// published a request does nothing.

namespace world {
class IObject;
}

namespace game {

class ISupplyDropManager {
public:
    // False when the request came too soon after the last one (or failed).
    virtual bool requestSupplyDrop(int team, float x, float z) = 0;
    // The crate touched the other object; true when that was handled.
    virtual bool onSupplyObjectContact(world::IObject* /*crate*/, world::IObject* /*other*/) { return false; }
    // Each update of the server game logic.
    virtual void update() {}
    // Forgets every crate (the game logic goes).
    virtual void clear() {}

protected:
    ~ISupplyDropManager() = default;
};

extern ISupplyDropManager* g_supplyDropManager;

} // namespace game
