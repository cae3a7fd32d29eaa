#pragma once
// The projectiles stuck to something, as a joining client's initial state
// reads them: for each, its network id, the networked object carrying it
// (0: none), the struck object's place in the carrier's tree, the struck
// attachment point, the owning player (255: none) and the transformation.
// The owner of the projectiles publishes its registry in
// g_stuckProjectileRegistry; while none is published nothing is stuck.

#include "Core/Math/Matrix.h"

#include <vector>

namespace world {
class IObject;
}

namespace game {

struct StuckProjectileRecord {
    int projectileId = 0;
    int carrierId = 0;
    int indexInTree = 0;
    int attachmentPoint = 0;
    int ownerIndex = 255;
    math::Mat4 transform;
};

class IStuckProjectileRegistry {
public:
    virtual void collectStuckProjectiles(std::vector<StuckProjectileRecord>& out) = 0;
    // A projectile that may stick joins at its launch and leaves when it
    // stops; the registry holds handles only.
    virtual void addProjectile(world::IObject* /*projectile*/) {}
    virtual void removeProjectile(world::IObject* /*projectile*/) {}

protected:
    ~IStuckProjectileRegistry() = default;
};

extern IStuckProjectileRegistry* g_stuckProjectileRegistry;

// The place of a stuck projectile's parent in its carrier's tree: 0 for the
// carrier itself, then its rotational bundles counted from 1, depth first;
// 0 when the part is not one of them. The receiver finds the part again
// from the carrier and the index (null when the index names nothing).
int stuckPartIndex(world::IObject* carrier, world::IObject* part);
world::IObject* findStuckPart(world::IObject* carrier, int index);

} // namespace game
