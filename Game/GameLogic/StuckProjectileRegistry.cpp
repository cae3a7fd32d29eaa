/*
 * Keeps handles to projectiles stuck in other objects and turns them into records that tell where
 * each one sits. Dead handles are tolerated: reading skips them, and they are swept out whenever a
 * projectile is added or removed.
 */
#include "Game/GameLogic/StuckProjectileRegistry.h"

#include "Game/Common/Networkable.h"
#include "Game/Objects/Weapons/GenericProjectile.h"
#include "Game/Objects/Weapons/ProjectileComponents/ComponentHandles.h"
#include "Scene/Object/IObject.h"
#include "Scene/Object/IPlayer.h"
#include "Scene/Object/ObjectUtils.h"

#include <algorithm>

namespace game {

// Fails, leaving `out` untouched, when the projectile has no networkable part and so no id to
// report.
bool makeStuckProjectileRecord(world::IObject* projectile, StuckProjectileRecord& out)
{
    NetworkableBase* own = networkableOf(projectile);
    if (!own)
        return false;
    // Clears leftovers of a reused record, so owner and carrier keep their defaults unless set
    // below.
    out = StuckProjectileRecord();
    out.projectileId = own->id;
    if (GenericProjectile* generic = asGenericProjectile(projectile))
        if (world::IPlayer* owner = generic->getOwningPlayer())
            out.ownerIndex = owner->getIndex();
    world::IObject* parent = projectile->getParent();
    world::IObject* carrier = parent ? world::ObjectUtils::findNetworkableObject(parent) : nullptr;
    NetworkableBase* carried = carrier ? networkableOf(carrier) : nullptr;
    // Without a networked carrier there is nothing to be relative to, so the transform is in world
    // space.
    if (!carried) {
        out.transform = projectile->getAbsoluteTransformation();
        return true;
    }
    out.carrierId = carried->id;
    // The index names the part the projectile hangs on, and the transform is relative to that same
    // part; the two belong together.
    out.indexInTree = stuckPartIndex(carrier, parent);
    out.transform = projectile->getTransformation();
    return true;
}

// Appends to `out` without clearing it, and leaves out projectiles that no longer have a parent.
void StuckProjectileRegistry::collectStuckProjectiles(std::vector<StuckProjectileRecord>& out)
{
    for (const world::ObjectHandlePtr& handle : m_projectiles) {
        world::IObject* projectile = liveObjectOf(handle);
        StuckProjectileRecord record;
        if (projectile && projectile->getParent() && makeStuckProjectileRecord(projectile, record))
            out.push_back(record);
    }
}

void StuckProjectileRegistry::addProjectile(world::IObject* projectile)
{
    if (!projectile)
        return;
    // Entries of projectiles that went away make room.
    removeProjectile(projectile);
    // The removal above also took out an earlier entry of this projectile, so it is never listed
    // twice.
    m_projectiles.emplace_back(projectile->getHandle());
}

void StuckProjectileRegistry::removeProjectile(world::IObject* projectile)
{
    m_projectiles.erase(std::remove_if(m_projectiles.begin(), m_projectiles.end(),
                                       [projectile](const world::ObjectHandlePtr& h) {
                                           return !liveObjectOf(h) || h.get() == projectile;
                                       }),
                        m_projectiles.end());
}

// Counts live projectiles only, so the result can be smaller than the number of stored handles.
std::size_t StuckProjectileRegistry::size() const
{
    std::size_t count = 0;
    for (const world::ObjectHandlePtr& handle : m_projectiles)
        if (liveObjectOf(handle))
            ++count;
    return count;
}

} // namespace game
