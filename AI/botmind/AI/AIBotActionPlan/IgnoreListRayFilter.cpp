/*
 * Collects the ids of game objects that a line test shall pass through, then hands them to the
 * game's environment for the test.
 */
#include "AI/AIBotActionPlan/IgnoreListRayFilter.h"

#include "AI/Interface/IAIObject.h"
#include "AI/Interface/IAIObjectEnvironment.h"
#include "AI/Main/AIInterfaceTable.h"
#include "AI/Main/ObjectInformation.h"

namespace ai {

void IgnoreListRayFilter::ignore(const ObjectInformation* object)
{
    IAIObject* game = object ? object->getGameObject() : nullptr;
    if (!game || m_count >= kCapacity)
        return;
    // Duplicates are not looked for, so adding an object twice uses two of the slots.
    m_ids[m_count++] = static_cast<int>(game->getObjectId());
}

bool IgnoreListRayFilter::cast(const math::Vec3& from, const math::Vec3& to, math::Vec3& hit) const
{
    auto* environment = AIInterfaceTable::get<IAIObjectEnvironment>(AIInterfaceTable::IAIObjectEnvironment);
    return environment && environment->rayTestIgnoring(from, to, m_ids, m_count, &hit);
}

} // namespace ai
