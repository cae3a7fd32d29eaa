/*
 * Bounces a projectile off a surface and holds the heading and lifetime helpers that go with it.
 * tryRicochet first decides whether enough damage is left, then mirrors the velocity, builds an
 * orientation along it, leans that by the spread, moves the projectile and fills in the restart
 * record. Both refusals come before the projectile is touched, so a false return leaves it as it
 * was.
 */
#include "Game/Objects/Weapons/ProjectileComponents/RicochetCompRuntime.h"

#include "Core/Math/Random.h"
#include "Core/SimulationClock.h"
#include "Core/System.h"
#include "Game/Objects/Weapons/GenericProjectile.h"
#include "Physics/IPhysicsNode.h"
#include "Scene/Object/IObjectManager.h"

#include <cmath>
#include <cstdint>

namespace game {

namespace {

constexpr float kRicochetSpread = 0.2f;
constexpr float kRicochetLeastShare = 0.1f;

// Bit 7 is forced on and the low seven bits are dropped, so the shifted value is at least 1. A
// draw of 0 becomes 2 / 16777216 and gives just under half the scale; larger draws go down from
// there.
float ricochetDraw(math::RandomGenerator& random, float scale)
{
    const auto v = static_cast<std::uint32_t>(random.next());
    return (0.5f - static_cast<float>(((v | 0x80u) >> 7) + 1u) * (1.0f / 16777216.0f)) * scale;
}

} // namespace

math::Vec3 deviateForward(const math::Vec3& forward, const math::Vec3& right, const math::Vec3& up, float scale,
                          unsigned tick)
{
    // The generator is local, so the result depends on the arguments alone. The first draw belongs
    // to the right axis and the second to the up axis; swapping them changes the lean.
    math::RandomGenerator random(static_cast<std::int32_t>(tick % 1023u));
    const float first = ricochetDraw(random, scale);
    const float second = ricochetDraw(random, scale);
    const math::Vec3 leaned = forward + right * first + up * second;
    return math::isFiniteVector(leaned) ? leaned : forward;
}

// Row 3 is not written, so the caller's translation survives. All axes are worked out before the
// first write.
bool orientationAlong(const math::Vec3& forward, const math::Vec3& upHint, math::Mat4& out)
{
    const math::Vec3 f = math::normalised(forward);
    if (f.lengthSquared() == 0.0f || !math::isFiniteVector(f))
        return false;
    math::Vec3 right = math::normalised(math::Vec3::cross(upHint, f));
    // An up hint parallel to forward gives no side axis, so world up is tried, then the z axis,
    // which serves when forward itself is vertical.
    if (right.lengthSquared() == 0.0f)
        right = math::normalised(math::Vec3::cross(math::Vec3(0.0f, 1.0f, 0.0f), f));
    if (right.lengthSquared() == 0.0f)
        right = math::normalised(math::Vec3::cross(math::Vec3(0.0f, 0.0f, 1.0f), f));
    const math::Vec3 up = math::normalised(math::Vec3::cross(f, right));
    out.setRow(0, right);
    out.setRow(1, up);
    out.setRow(2, f);
    return true;
}

void restartProjectileLife(GenericProjectile* projectile, float damageFactor, float lifeTime,
                           ProjectileRestart& restart)
{
    // What is left of the scaled life: with a factor of 0.5, a life of 10, launch at 100 and the
    // time now 103, the delay is 2. At 107 it would be -2 and becomes 0.
    float delay = damageFactor * lifeTime + projectile->getLaunchGameTime() - static_cast<float>(core::getGameTime());
    if (!std::isfinite(delay) || delay < 0.0f)
        delay = 0.0f;
    if (world::g_objectManager)
        world::g_objectManager->addTimedCallback(projectile, kProjectileTimeToLive, delay);
    restart.clockTime = core::g_system ? static_cast<float>(core::g_system->getTime()) : 0.0f;
}

core::IRefCounted* RicochetCompRuntime::create(DefaultRicochetComp* component)
{
    return asCreated(new RicochetCompRuntime(component));
}

bool RicochetCompRuntime::tryRicochet(const math::Vec3& offset, const math::Vec3& velocity, const math::Vec3& normal,
                                      float damageFactor, float baseDamage, float lifeTime,
                                      ProjectileRestart& restart)
{
    GenericProjectile* projectile = asGenericProjectile(getOwner());
    if (!projectile)
        return false;
    const math::Vec3 position = projectile->getAbsolutePosition();
    const float remaining = projectile->getDamageAt(position, 0.0f) * damageFactor;
    // Written as a negated test so that a NaN damage is refused too. With a base damage of 50,
    // exactly 5 still passes.
    if (!(remaining >= kRicochetLeastShare * baseDamage))
        return false;

    physics::IPhysicsNode* node = physics::getPhysicsNode(projectile);
    const math::Vec3 nodeVelocity = node ? node->getVelocity() : velocity;
    // Mirrors the velocity about the surface, given a unit normal: (3, -4, 0) on a floor with
    // normal (0, 1, 0) becomes (3, 4, 0).
    const math::Vec3 reflected = velocity - normal * (2.0f * math::Vec3::dot(normal, velocity));
    // Adds whatever the node's velocity differs by from the one passed in; without a node that is
    // nothing.
    math::Vec3 d = reflected + (nodeVelocity - velocity);
    if (!math::isFiniteVector(d))
        d = math::Vec3();
    // Taken before the spread, so the lean changes the heading but not the speed.
    const float speed = d.length();

    math::Mat4 transform = projectile->getAbsoluteTransformation();
    math::Mat4 orientation = transform;
    // Without a direction of its own the projectile keeps its heading.
    if (!orientationAlong(d, transform.getRow(1), orientation))
        orientation = transform;
    const math::Vec3 leaned = deviateForward(orientation.getRow(2), orientation.getRow(0), orientation.getRow(1),
                                             kRicochetSpread, core::getTick());
    orientationAlong(leaned, orientation.getRow(1), orientation);

    const math::Vec3 contact = position + offset;
    if (math::isFiniteVector(contact))
        orientation.setTranslation(contact);
    else
        orientation.setTranslation(position);
    projectile->setAbsoluteTransformation(orientation);
    if (node)
        node->setVelocity(orientation.getRow(2) * speed);

    // Row 3 is the translation just set: the contact point, or the old position if the contact was
    // not finite.
    restart.startPosition = orientation.getRow(3);
    restart.damage = remaining;
    restartProjectileLife(projectile, damageFactor, lifeTime, restart);
    return true;
}

core::IRefCounted* ProjSoundCompRuntime::create(DefaultProjSoundComp* component)
{
    return asCreated(new ProjSoundCompRuntime(component));
}

} // namespace game
