/*
 * Turns a projectile's target into a new orientation, one update at a time. update checks the
 * start tick, the follow time and the target, then steer measures the way to the target in the
 * projectile's own axes, limits the turn and stores the result in m_orientation, m_direction and
 * the two rates for the getters. The projectile's own transform is only read here. onLaunch clears
 * the target state but leaves the start tick alone, which setStartTick sets separately.
 */
#include "Game/Objects/Weapons/ProjectileComponents/FollowCompRuntime.h"

#include "Core/SimulationClock.h"
#include "Game/Objects/Weapons/ProjectileComponents/ComponentHandles.h"
#include "Physics/IPhysicsNode.h"
#include "Scene/Object/IObject.h"
#include "Scene/Object/ObjectUtils.h"

#include <algorithm>
#include <cmath>

namespace game {

namespace {

constexpr float kFollowRadiansToDegrees = 57.295776f;
constexpr float kFollowTicksPerSecond = 30.0f;


// Unsigned angle for a direction cosine, so 0.5 and -0.5 both give 30 degrees and the caller puts
// the sign back. The clamp matters because rounding can push a dot product of unit vectors just
// past 1, where asin gives NaN.
float followAngleDegrees(float sine)
{
    return std::fabs(std::asin(std::clamp(sine, -1.0f, 1.0f)) * kFollowRadiansToDegrees);
}

} // namespace

// --- DefaultFollowRuntime ------------------------------------------------------------

core::IRefCounted* DefaultFollowRuntime::create(DefaultFollowComp* component)
{
    return asCreated(new DefaultFollowRuntime(component));
}

void DefaultFollowRuntime::onLaunch()
{
    m_target = world::ObjectHandlePtr();
    m_targetSpeed = 0.0f;
    m_aboveArmingSpeed = false;
    m_justRetargeted = false;
    m_direction = math::Vec3();
}

void DefaultFollowRuntime::setTarget(world::IObject* target)
{
    if (!target) {
        m_target = world::ObjectHandlePtr();
        m_targetSpeed = 0.0f;
        m_aboveArmingSpeed = false;
        m_justRetargeted = false;
        return;
    }
    // Compared before the handle is replaced, or it would never differ. The held target speed
    // carries over from one target to the next; only a null target clears it.
    m_justRetargeted = target != m_target.get();
    m_target = world::ObjectHandlePtr(target->getHandle());
}

world::IObject* DefaultFollowRuntime::getTarget()
{
    return liveObjectOf(m_target);
}

float DefaultFollowRuntime::getTargetSpeed()
{
    // The -1 means the target's speed is not to be used, and steer tests for it before recording
    // any speed.
    return getTemplate()->m_useTargetSpeed ? getSpeedModifier() * m_targetSpeed : -1.0f;
}

bool DefaultFollowRuntime::update(float /*dt*/, int /*flags*/)
{
    const int now = static_cast<int>(core::getTick());
    if (now < m_startTick)
        return false;
    const float followTime = getTemplate()->m_followTime;
    // With a start tick of 100 and a follow time of 2, tick 160 still steers and tick 161 returns
    // true. From then on steer is not called, so m_orientation keeps its last value, and no target
    // is needed. A follow time of zero or less sets no limit.
    if (followTime > 0.0f && static_cast<float>(m_startTick) + followTime * kFollowTicksPerSecond < now)
        return true;
    world::IObject* target = liveObjectOf(m_target);
    return target && getOwner() ? steer(target) : false;
}

bool DefaultFollowRuntime::steer(world::IObject* target)
{
    const DefaultFollowComp* t = getTemplate();
    world::IObject* projectile = getOwner();
    const math::Vec3 position = projectile->getAbsolutePosition();
    const math::Vec3 targetPosition = target->getAbsolutePosition();
    math::Vec3 d = targetPosition - position;
    physics::IPhysicsNode* ownNode = physics::getPhysicsNode(projectile);
    float s = ownNode ? ownNode->getVelocity().length() : 0.0f;
    // A non-finite speed counts as standing still, which also turns the lead off below.
    if (!std::isfinite(s))
        s = 0.0f;

    // The velocity comes from the root's node, while the position aimed at is that of the target
    // object itself.
    if (physics::IPhysicsNode* targetNode = physics::getPhysicsNode(world::getRoot(target))) {
        const math::Vec3 vt = targetNode->getVelocity();
        const float st = vt.length();
        if (getTargetSpeed() >= 0.0f && std::isfinite(st)) {
            // Holds the highest speed seen, but below the arming speed it also follows the target
            // down. With an arming speed of 10, target speeds of 6, 4, 12 and 8 leave 6, 4, 12 and
            // 12.
            if (st > m_targetSpeed || (st < t->m_armingSpeed && !m_aboveArmingSpeed))
                m_targetSpeed = st;
            m_aboveArmingSpeed = t->m_armingSpeed < m_targetSpeed;
        }
        if (s != 0.0f && t->m_predictionFactor != 0.0f) {
            // The lead is the target's travel during the flight time to it. At distance 100 and
            // speed 50 that time is 2, so a target moving at 10 is led by 20 when the factor is 1.
            // The test above keeps a zero speed out of the division.
            const math::Vec3 aim = targetPosition + vt * (d.length() / s * t->m_predictionFactor);
            if (math::isFiniteVector(aim))
                d = aim - position;
        }
    }
    const float length = d.length();
    // On top of the target there is no direction to take, so the previous one stays.
    if (length > 0.0f && std::isfinite(length))
        m_direction = d * (1.0f / length);

    math::Mat4 transform = projectile->getAbsoluteTransformation();
    const math::Vec3 right = transform.getRow(0);
    const math::Vec3 up = transform.getRow(1);
    const math::Vec3 forward = transform.getRow(2);
    const float x = math::Vec3::dot(m_direction, right);
    const float y = math::Vec3::dot(m_direction, up);
    const float z = math::Vec3::dot(m_direction, forward);
    const float yawAngle = followAngleDegrees(x);
    const float pitchAngle = followAngleDegrees(y);

    // The sine alone cannot tell ahead from behind: the angle would shrink again as the target
    // moves astern. So a target abeam or behind gets the full limits when magnetic and no turn
    // otherwise.
    if (z <= 0.0f) {
        if (t->m_magneticBehaviour) {
            m_yawRate = x < 0.0f ? -t->m_maxYaw : t->m_maxYaw;
            m_pitchRate = y > 0.0f ? -t->m_maxPitch : t->m_maxPitch;
        } else {
            m_yawRate = 0.0f;
            m_pitchRate = 0.0f;
        }
    } else {
        // A whole turn ignores the limits: with a yaw limit of 5, a target 20 degrees off turns
        // the projectile by 20 instead of 5.
        const bool whole = t->m_magneticBehaviour && (s == 0.0f || m_justRetargeted);
        const float yaw = whole || yawAngle < t->m_maxYaw ? yawAngle : t->m_maxYaw;
        const float pitch = whole || pitchAngle < t->m_maxPitch ? pitchAngle : t->m_maxPitch;
        m_yawRate = x < 0.0f ? -yaw : yaw;
        // Pitch takes the opposite sign to y, unlike yaw, which follows x.
        m_pitchRate = y > 0.0f ? -pitch : pitch;
    }
    m_justRetargeted = false;
    if (m_yawRate == 0.0f && m_pitchRate == 0.0f)
        return false;

    transform.makeRotation(transform.getRow(0), m_pitchRate);
    // The yaw axis is read after the pitch has been applied, so swapping the two rotations would
    // give another heading.
    transform.makeRotation(transform.getRow(1), m_yawRate);
    // The same orientation without roll.
    math::Vec3 newForward = math::normalised(transform.getRow(2));
    // Building the side axis from world up is what removes the roll; it comes out as zero when the
    // heading is vertical.
    math::Vec3 newRight = math::normalised(math::Vec3::cross(math::Vec3(0.0f, 1.0f, 0.0f), newForward));
    math::Vec3 newUp = math::normalised(math::Vec3::cross(newForward, newRight));
    if (newRight.lengthSquared() == 0.0f) {
        // Straight up or down: the old side axis stays.
        newRight = math::normalised(transform.getRow(0));
        newUp = math::normalised(math::Vec3::cross(newForward, newRight));
    }
    m_orientation = math::Mat4();
    m_orientation.setRow(0, newRight);
    m_orientation.setRow(1, newUp);
    m_orientation.setRow(2, newForward);
    m_orientation.setTranslation(position);
    return true;
}

// --- PreDestinedFollowRuntime --------------------------------------------------------

core::IRefCounted* PreDestinedFollowRuntime::create(PreDestinedFollowComp* component)
{
    return asCreated(new PreDestinedFollowRuntime(component));
}

void PreDestinedFollowRuntime::setTarget(world::IObject* target)
{
    m_target = target ? world::ObjectHandlePtr(target->getHandle()) : world::ObjectHandlePtr();
}

world::IObject* PreDestinedFollowRuntime::getTarget()
{
    return liveObjectOf(m_target);
}

bool PreDestinedFollowRuntime::update(float /*dt*/, int /*flags*/)
{
    // Reports only that a live target is held and the start tick has come; no orientation is
    // worked out.
    return getTarget() && static_cast<int>(core::getTick()) >= m_startTick;
}

} // namespace game
