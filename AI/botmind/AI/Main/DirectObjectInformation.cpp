/*
 * Reads position, transform and team straight from the game object at each call, with a default
 * value when that object is null. Perceiving is the same as updating: vehicle occupants first,
 * then health, then components, and the result is true either way.
 */
#include "AI/Main/DirectObjectInformation.h"

#include "AI/Interface/IAIObject.h"
#include "AI/Interface/IQVTimer.h"
#include "AI/Main/AIInterfaceTable.h"

namespace ai {

DirectObjectInformation::DirectObjectInformation(IAIObject* gameObject, std::uint32_t types, float basicTemp,
                                                 double now, float allowedTimeDiff)
    : ObjectInformation(gameObject, types, basicTemp, allowedTimeDiff)
{
    // With now at 100 and a difference of 0.5 the start is 99, so a positive difference makes a
    // new record older than that difference from the outset.
    setLastUpdateTime(now - 2.0 * static_cast<double>(allowedTimeDiff));
}

bool DirectObjectInformation::perceive(double now, float)
{
    return update(now);
}

bool DirectObjectInformation::update(double now)
{
    // 1.
    if (isVehicle())
        updateOccupants(now);
    // 2.
    updateHealth(now);
    // 3.
    updateComponents(now);
    return true;
}

double DirectObjectInformation::getLastSeenTime() const
{
    auto* timer = AIInterfaceTable::timer();
    return timer ? timer->getGameTime() : 0.0;
}

math::Vec3 DirectObjectInformation::getPosition() const
{
    return getGameObject() ? getGameObject()->getPosition() : math::Vec3();
}

math::Mat4 DirectObjectInformation::getTransform() const
{
    return getGameObject() ? getGameObject()->getTransform() : math::Mat4();
}

math::Vec3 DirectObjectInformation::getForwardAxis() const
{
    return getTransform().getRow(2);
}

int DirectObjectInformation::getSide() const
{
    return getGameObject() ? getGameObject()->getTeam() : 0;
}

} // namespace ai
