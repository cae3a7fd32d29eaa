/*
 * Makes the runtime half of each collision component and hands the components' settings to the
 * save text. A runtime half is created from a pointer to its component, so one component serves
 * every projectile of the template. Save lines build up from the base class: the shared flags come
 * first, then the derived class's own values.
 */
#include "Game/Objects/Weapons/ProjectileCollisionComponents.h"

#include "Game/Objects/Weapons/ProjectileComponents/CollisionCompRuntime.h"
#include "Game/Objects/Weapons/ProjectileComponents/StickyCollisionRuntime.h"

#include <algorithm>
#include <cmath>

namespace game {

namespace {

constexpr float kCollisionDegreesToRadians = 0.017453292f;
constexpr float kCollisionRadiansToDegrees = 57.29578f;

} // namespace

core::IRefCounted* DefaultCollisionComp::createRuntimeComponent()
{
    return DefaultCollisionRuntime::create(this);
}

core::IRefCounted* ReplenishCollisionComp::createRuntimeComponent()
{
    return ReplenishCollisionRuntime::create(this);
}

core::IRefCounted* ResurrectCollisionComp::createRuntimeComponent()
{
    return ResurrectCollisionRuntime::create(this);
}

core::IRefCounted* StickyCollisionComp::createRuntimeComponent()
{
    return StickyCollisionRuntime::create(this);
}

void CollisionComp::appendSaveLines(WeaponSaveText& text)
{
    text.flagIf("collision.hasCollisionEffect", m_hasCollisionEffect);
    text.flagIf("collision.bouncing", m_bouncing);
}

void ReplenishCollisionComp::appendSaveLines(WeaponSaveText& text)
{
    CollisionComp::appendSaveLines(text);
    text.value("collision.replenishingType", m_replenishingType);
    text.valueUnless("collision.replenishingStrength", m_replenishingStrength, 0.0f);
}

void ResurrectCollisionComp::appendSaveLines(WeaponSaveText& text)
{
    CollisionComp::appendSaveLines(text);
    text.valueUnless("collision.resurrectDamage", m_resurrectDamage, 0.0f);
    // The last argument has to match m_restoreHP's initial value in the header, because a
    // component being read back starts from that value.
    text.valueUnless("collision.restoreHP", m_restoreHP, 0.1f);
}

void StickyCollisionComp::setMaxStickAngle(float degrees)
{
    // NaN fails both tests and is held at the upper end.
    const float held = degrees >= -180.0f ? std::min(degrees, 180.0f) : (degrees < -180.0f ? -180.0f : 180.0f);
    // 60 degrees is kept as 0.5; 200 is held at 180 and kept as -1. The cosine drops the sign, so
    // -60 is also kept as 0.5 and reads back as 60.
    m_maxStickAngleCos = std::cos(held * kCollisionDegreesToRadians);
}

float StickyCollisionComp::getMaxStickAngle() const
{
    // acos has no result outside -1..1, hence the clamp.
    return std::acos(std::clamp(m_maxStickAngleCos, -1.0f, 1.0f)) * kCollisionRadiansToDegrees;
}

void StickyCollisionComp::appendSaveLines(WeaponSaveText& text)
{
    CollisionComp::appendSaveLines(text);
    text.value("collision.maxStickAngle", getMaxStickAngle());
    // These three flags start out true, so only a switched-off one needs a line.
    if (!m_stickToStaticObjects)
        text.raw("collision.stickToStaticObjects", "0");
    if (!m_stickToVehicles)
        text.raw("collision.stickToVehicles", "0");
    if (!m_stickToTerrain)
        text.raw("collision.stickToTerrain", "0");
}

} // namespace game
