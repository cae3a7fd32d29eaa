/*
 * Decides from a downward ray and the root's speed whether the gear belongs up or down, then turns
 * that into rotation input for RotationalBundle. The decision is kept in m_gearIsUp and starts the
 * matching delay timer; once the timer has run out the input is set, and the base update, called
 * last, works with it. A gear whose own physics node sleeps leaves the update before any of this.
 */
#include "Game/Objects/Vehicle/LandingGearObject.h"

#include "Core/SimulationClock.h"
#include "Game/Objects/Vehicle/LandingGearTemplate.h"
#include "Physics/IPhysicsNode.h"
#include "Scene/Object/IObjectManager.h"
#include "Scene/Object/ObjectFilters.h"
#include "Scene/Object/ObjectFlags.h"
#include "Scene/Object/ObjectUtils.h"

#include <cmath>
#include <limits>

namespace game {

namespace {

constexpr unsigned kLandingGearSnapTicks = 5;

float& landingGearAxis(math::Vec3& v, int axis)
{
    return axis == 0 ? v.x : axis == 1 ? v.y : v.z;
}

float landingGearAxisOf(const math::Vec3& v, int axis)
{
    return axis == 0 ? v.x : axis == 1 ? v.y : v.z;
}

} // namespace

LandingGearObject::LandingGearObject(LandingGearTemplate* objectTemplate)
    : RotationalBundle(objectTemplate), m_template(objectTemplate)
{
    updateFlags(world::OFHasUpdate, 0);
}

bool LandingGearObject::isGearWaiting() const
{
    return (!m_gearIsUp && m_downDelayTimer > 0.0f) || (m_gearIsUp && !(m_upDelayTimer > 0.0f));
}

// The ray is only as long as the up height, so the result is a hit within that distance or the
// largest float. With the defaults of 20 up and 30 down, a hit always passes the down test, and no
// hit counts as high enough to go up.
float LandingGearObject::measureHeight()
{
    const math::Vec3 start = getAbsolutePosition();
    world::IObjectManager* objects = world::g_objectManager;
    if (!objects || !std::isfinite(start.x) || !std::isfinite(start.y) || !std::isfinite(start.z) ||
        !(m_template->m_gearUpHeight > 0.0f))
        return std::numeric_limits<float>::max();
    // The vehicle the gear belongs to is not the ground.
    world::ExcludeTreeFilter filter(world::getRoot(this), false, world::OFIsRoot | world::OFHasCollision);
    world::IObject* hitObject = nullptr;
    math::Vec3 hit, normal;
    if (objects->rayCast(&hitObject, &hit, &normal, nullptr, start, math::Vec3(0.0f, -m_template->m_gearUpHeight, 0.0f),
                         &filter, true, 0, true, 0, false) &&
        std::isfinite(hit.y))
        return start.y - hit.y;
    return std::numeric_limits<float>::max();
}

void LandingGearObject::update(float dt, int flags)
{
    const LandingGearTemplate* t = m_template;
    const unsigned now = core::getTick();
    // Unsigned subtraction keeps the gap right when the tick counter wraps. The tick is stored
    // before the sleep return below, so a sleeping gear that is still being updated does not snap
    // when it wakes.
    const bool snap = now - m_lastUpdateTick > kLandingGearSnapTicks;
    m_lastUpdateTick = now;
    const float h = measureHeight();
    float speed2 = 0.0f;
    if (physics::IPhysicsNode* root = physics::getPhysicsNode(world::getRoot(this)))
        speed2 = root->getVelocity().lengthSquared();
    if (physics::IPhysicsNode* own = physics::getPhysicsNode(this)) {
        if (physics::IPhysicsNode* root = physics::getPhysicsNode(world::getRoot(this)))
            if (root != own)
                own->setSleepCounter(root->getSleepCounter());
        if (own->isSleeping())
            return;
    }
    const bool forceUp = landingGearDebugForceUp();
    if (h <= t->m_gearDownHeight && speed2 <= t->m_gearDownSpeed * t->m_gearDownSpeed && !forceUp && m_gearIsUp) {
        m_downDelayTimer = t->m_gearDownDelay;
        m_gearIsUp = false;
    }
    if ((h >= t->m_gearUpHeight && speed2 >= t->m_gearUpSpeed * t->m_gearUpSpeed) || forceUp) {
        if (!m_gearIsUp) {
            m_upDelayTimer = t->m_gearUpDelay;
            m_gearIsUp = true;
        }
    }
    // The old input stays until the delay is over: a delay of 0.05 with dt 0.03 leaves 0.02, then
    // -0.01, and the third update sets the new input.
    float& timer = m_gearIsUp ? m_upDelayTimer : m_downDelayTimer;
    if (timer > 0.0f) {
        timer -= dt;
    } else {
        const float drive = (m_gearIsUp != t->m_invertGear) ? 1.0f : -1.0f;
        m_input = math::Vec3(drive, drive, drive);
    }
    if (snap) {
        for (int axis = 0; axis < 3; ++axis) {
            const float product = landingGearAxisOf(t->m_maxSpeed, axis) * landingGearAxisOf(t->m_acceleration, axis);
            if (product == 0.0f)
                continue;
            // Up, not inverted and a positive product add up to 1, which is odd, so the axis goes
            // to its maximum rotation; with the gear inverted the sum is 2 and it goes to the
            // minimum. A delay still running does not hold this back.
            const bool odd = ((m_gearIsUp ? 1 : 0) + (t->m_invertGear ? 1 : 0) + (product < 0.0f ? 1 : 0)) % 2 == 1;
            landingGearAxis(m_rotation, axis) =
                odd ? landingGearAxisOf(t->m_maxRotation, axis) : landingGearAxisOf(t->m_minRotation, axis);
        }
        applyRotation(m_rotation);
    }
    RotationalBundle::update(dt, flags);
}

} // namespace game
