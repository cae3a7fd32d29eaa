#pragma once
// The projectiles that may stick to something: each joins at its launch and
// leaves when it stops. A joining client's initial state asks it for one
// record per projectile stuck to an object. It holds handles only, so a
// projectile that goes away without stopping leaves nothing behind.

#include "Game/Common/IStuckProjectileRegistry.h"
#include "Scene/Object/ObjectHandle.h"

#include <cstddef>
#include <vector>

namespace game {

class StuckProjectileRegistry final : public IStuckProjectileRegistry {
public:
    void collectStuckProjectiles(std::vector<StuckProjectileRecord>& out) override;
    void addProjectile(world::IObject* projectile) override;
    void removeProjectile(world::IObject* projectile) override;

    // The live projectiles registered.
    std::size_t size() const;

private:
    std::vector<world::ObjectHandlePtr> m_projectiles;
};

// What a client is told of the stuck projectile: its network id, the
// networked carrier of the object it is stuck to (with the struck part's
// place among the carrier's rotational bundles) and its transform relative
// to that object, or its world transform when it has no parent. False when
// the projectile has no network id.
bool makeStuckProjectileRecord(world::IObject* projectile, StuckProjectileRecord& out);

} // namespace game
