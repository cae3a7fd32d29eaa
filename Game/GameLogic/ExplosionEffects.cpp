// What a client shows of a blast and of an EMP blast: the blast shakes,
// breaks the windows in its reach and pushes the soldiers it can see inside
// its cone; the EMP blast starts the EMP effect of every object it reaches
// enough and ends it ten seconds later. No damage is done here: the server
// decides it.

#include "Game/GameLogic/ExplosionDamage.h"

#include "Scene/Object/IObject.h"
#include "Scene/Object/IObjectManager.h"
#include "Scene/Object/ISoldier.h"
#include "Scene/Object/ObjectUtils.h"

#include <cmath>
#include <vector>

namespace game {

void ExplosionDamage::applyExplosionEffects(const ExplosionRecord& record)
{
    const float radius = record.radius;
    if (!(radius > 0.0f) || !math::isFiniteVector(record.position))
        return;
    if (record.material != -1)
        applyExplosionShake(record);
    std::vector<world::IObject*> found;
    queryBlastObjects(record, 0.0f, false, found);
    for (world::IObject* object : found) {
        if (object == record.source && !record.includeSource)
            continue;
        if (!world::asSoldier(object)) {
            breakWindowsOf(object);
            continue;
        }
        if (record.material == -1 || !isInsideBlastCone(object, record.source))
            continue;
        // Only a soldier the blast can see is pushed.
        const math::Vec3 point = world::worldPositionOf(object);
        bool blocked = false;
        world::IObject* hit = firstHit(record.position, point, record, blocked);
        if (blocked && (!hit || world::getRoot(hit) != world::getRoot(object)))
            continue;
        applyExplosionForce(object, point, point, radius, record, 1.0f, true);
    }
}

void ExplosionDamage::applyEmpEffects(const ExplosionRecord& record)
{
    const float radius = record.radius;
    if (!(radius > 0.0f) || !math::isFiniteVector(record.position))
        return;
    std::vector<world::IObject*> found;
    queryBlastObjects(record, 0.0f, true, found);
    for (world::IObject* object : found) {
        const float d = distance(record.position, world::worldPositionOf(object), record.verticalScale);
        const float amount = (1.0f - d / radius) * record.damage;
        if (!(amount > 0.1f) || !std::isfinite(amount))
            continue;
        object->handleEvent(kObjectEventEmpStart, 0, 0);
        if (world::g_objectManager)
            world::g_objectManager->addTimedCallback(object, kObjectEventEmpEnd, kEmpEffectTime);
    }
}

} // namespace game
