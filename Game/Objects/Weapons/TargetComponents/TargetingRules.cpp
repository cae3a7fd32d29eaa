/*
 * Keeps the single process-wide pointer to the registered rules and supplies the default answers a
 * rules object inherits when it overrides nothing. Callers go through targetingRules(), which
 * chooses between the registered and the neutral object on each call, so a reference held across
 * setTargetingRules() can be out of date. The default rays, heights and removal use the global
 * object manager and heightmap, and each checks for null first.
 */
#include "Game/Objects/Weapons/TargetComponents/TargetingRules.h"

#include "Physics/IHeightmapCluster.h"
#include "Scene/Object/IObject.h"
#include "Scene/Object/IObjectManager.h"
#include "Scene/Object/IObjectTemplate.h"

#include <algorithm>
#include <limits>

namespace game {

namespace {

ITargetingRules* g_targetingRules = nullptr;

class NeutralTargetingRules final : public ITargetingRules {};

NeutralTargetingRules g_neutralTargetingRules;

// Shifting takes the lowest byte first whatever the host's byte order: value 0x01020304 in word 2
// fills bytes 8 to 11 with 04 03 02 01. The word must be 0 to 3 to stay inside the record.
void targetingRulesPutWord(LockWarningRecord& record, int word, std::uint32_t value)
{
    for (int b = 0; b < 4; ++b)
        record[static_cast<std::size_t>(word * 4 + b)] = static_cast<std::uint8_t>(value >> (8 * b));
}

} // namespace

world::IObject* ITargetingRules::createNetworkedObject(world::IObjectTemplate* objectTemplate)
{
    world::IObject* object = objectTemplate ? objectTemplate->createObject() : nullptr;
    if (object)
        object->initialize();
    return object;
}

void ITargetingRules::destroyObject(world::IObject* object)
{
    if (!object)
        return;
    if (world::g_objectManager)
        world::g_objectManager->deleteObject(object);
    else
        object->destroy(true);
}

bool ITargetingRules::castTerrainRay(const math::Vec3& from, const math::Vec3& to, math::Vec3& hit)
{
    if (!physics::g_heightmapCluster)
        return false;
    float end = 0.0f;
    math::Vec3 normal;
    std::uint8_t material = 0;
    return physics::g_heightmapCluster->rayTest(from, to, hit, end, normal, material, false);
}

float ITargetingRules::surfaceHeight(float x, float z)
{
    physics::IHeightmapCluster* terrain = physics::g_heightmapCluster;
    if (!terrain)
        return std::numeric_limits<float>::lowest();
    // With ground at -5 and water at 0 the result is 0.
    return std::max(terrain->getHeight(x, z), terrain->getWaterHeight(x, z));
}

bool ITargetingRules::castObjectRay(const math::Vec3& from, const math::Vec3& to, world::ObjectFilter& filter,
                                    world::IObject*& object, math::Vec3& hit)
{
    // Cleared first so the caller reads null, not a stale pointer, when there is no object
    // manager.
    object = nullptr;
    if (!world::g_objectManager)
        return false;
    math::Vec3 normal;
    // The manager is given the offset from start to end, not the end point. A reported hit that
    // names no object counts as a miss.
    return world::g_objectManager->rayCast(&object, &hit, &normal, nullptr, from, to - from, &filter, true, 0, false,
                                           0, false) &&
           object;
}

void setTargetingRules(ITargetingRules* rules)
{
    // A registrant must pass null before its object dies, because targetingRules() dereferences
    // this pointer.
    g_targetingRules = rules;
}

ITargetingRules* getTargetingRules()
{
    return g_targetingRules;
}

ITargetingRules& targetingRules()
{
    return g_targetingRules ? *g_targetingRules : g_neutralTargetingRules;
}

LockWarningRecord makeLockWarningRecord(bool hasActiveMissile, bool locked, int targetId, int fireArmId,
                                        int targetType)
{
    LockWarningRecord record{};
    record[0] = hasActiveMissile ? 1 : 0;
    record[1] = 1;
    record[2] = locked ? 1 : 0;
    record[3] = 0;
    // The cast keeps the bit pattern, so a target id of -1 is stored as four FF bytes.
    targetingRulesPutWord(record, 1, static_cast<std::uint32_t>(targetId));
    targetingRulesPutWord(record, 2, static_cast<std::uint32_t>(fireArmId));
    targetingRulesPutWord(record, 3, static_cast<std::uint32_t>(targetType));
    return record;
}

} // namespace game
