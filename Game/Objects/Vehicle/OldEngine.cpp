/*
 * Runs one engine step and turns the resulting speed into force. update advances the rotations,
 * moves m_rpm towards the throttle rotation less the load, steers tracked vehicles, picks the gear
 * and then calls applyForces, which reads the fresh m_rpm and may overwrite it at the water line.
 * The ground speeds that addGroundForce sums up serve one step and are cleared in update. Forces
 * are checked for finite values before they reach the physics node.
 */
#include "Game/Objects/Vehicle/OldEngine.h"

#include "Core/Vars.h"
#include "Game/Objects/Vehicle/EngineTemplate.h"
#include "Game/Objects/Vehicle/EngineTypes.h"
#include "Physics/IHeightmapCluster.h"
#include "Physics/IPhysicsNode.h"
#include "Physics/PhysicsSystem.h"
#include "Scene/Object/IPlayerControlObject.h"
#include "Scene/Object/IPlayerControlObjectTemplate.h"
#include "Scene/Object/ObjectFlags.h"
#include "Scene/Object/ObjectUtils.h"

#include <cmath>

namespace game {

namespace {

constexpr float kOldEngineGain = 0.05f;
constexpr float kOldEngineTankGain = 0.07f;
constexpr float kOldEngineTankLoad = 1.0f;
constexpr float kOldEngineEpsilon = 1.1920929e-7f;
constexpr float kOldEngineDegToRad = 3.14159265358979f / 180.0f;

float oldEngineClamp(float v, float lo, float hi)
{
    return v < lo ? lo : v > hi ? hi : v;
}

// 1 - clamp(height / ceiling, 0, 1).
float oldEngineAltitudeFade(float height)
{
    // Without a physics system the default ceiling applies. A ceiling that is not above zero
    // switches the fade off, which also keeps the division valid.
    const float ceiling = physics::g_physicsSystem ? physics::g_physicsSystem->getAltitudeCeiling()
                                                    : physics::kDefaultAltitudeCeiling;
    if (!(ceiling > 0.0f))
        return 1.0f;
    return 1.0f - oldEngineClamp(height / ceiling, 0.0f, 1.0f);
}

bool oldEngineFinite(const math::Vec3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

} // namespace

OldEngine::OldEngine(EngineTemplate* objectTemplate) : EngineBase(objectTemplate) {}

void OldEngine::resetEngine()
{
    m_trackSpeedSum = 0.0f;
    m_trackSpeedCount = 0;
    m_wheelSides = 0;
    EngineBase::resetEngine();
}

float OldEngine::getTorque()
{
    return m_template->getTorqueAt(m_rpm) * m_template->getTorque();
}

void OldEngine::addGroundForce(const math::Vec3& change, const math::Vec3& forward)
{
    // The base class gets every change, but a non-finite speed stays out of the sum, where it
    // would spoil the average for the whole step.
    EngineBase::addGroundForce(change, forward);
    const float speed = math::Vec3::dot(change, forward);
    if (std::isfinite(speed)) {
        m_trackSpeedSum += speed;
        ++m_trackSpeedCount;
    }
}

float OldEngine::getAverageTrackSpeed() const
{
    // Dividing by at least 1 makes the average 0 when no wheel has reported.
    return m_trackSpeedSum / static_cast<float>(m_trackSpeedCount > 1 ? m_trackSpeedCount : 1);
}

void OldEngine::update(float dt, int flags)
{
    if (runOut(dt, flags))
        return;
    EngineTemplate* t = m_template;
    const int type = getEngineType();
    physics::IPhysicsNode* node = rootNode();
    driveCollective(node, dt);
    if (!getParent())
        return;
    runRotationSteps(dt);
    const float rpmTarget = rotationFraction(2);
    const float steeringFraction = rotationFraction(0);
    const float throttle = m_input.z;
    m_isReversing = (throttle < -0.1f && m_rpm > 0.0f) || (throttle > 0.1f && m_rpm < 0.0f);

    float d;
    if ((type & kEngineFlagHelicopter) && t->m_constantRpm) {
        d = 1.0f;
    } else if ((type & (kEngineFlagGround | kEngineFlagTracked)) == (kEngineFlagGround | kEngineFlagTracked)) {
        // Each tank fades its load with its own differential.
        const float fadeSpeed = 0.75f * t->m_differential;
        // The load fades out as the vehicle gains speed: a differential of 20 gives a fade speed
        // of 15, so at speed 6 the fade is 0.6. Without a node, or with a fade speed not above
        // zero, the full load counts.
        float fade = 1.0f;
        if (node && fadeSpeed > 0.0f)
            fade = oldEngineClamp(1.0f - node->getVelocity().length() / fadeSpeed, 0.0f, 1.0f);
        const float load = m_wheelFeedback * kOldEngineTankLoad * fade;
        d = m_rpm + kOldEngineTankGain * (rpmTarget - load - 0.5f * m_rpm);
    } else {
        // The lag settles where half the speed equals target less load. From rest with target 0.5
        // and no load the first step gives 0.025, and the speed creeps towards 1.0.
        d = m_rpm + kOldEngineGain * (rpmTarget - m_wheelFeedback - 0.5f * m_rpm);
    }

    if ((type & (kEngineFlagGround | kEngineFlagTracked)) == (kEngineFlagGround | kEngineFlagTracked) &&
        std::fabs(d) > 0.01f && (m_wheelSides & 3) == 3 && node) {
        const float average = getAverageTrackSpeed();
        // The turn is helped only while the yaw rate is below a limit that grows with the track
        // speed: average 10 and turn speed 0.1 allow it up to 1. Both low bits of m_wheelSides
        // must be set as well.
        if (std::fabs(node->getAngularVelocity().y) < average * t->m_trackTurnSpeed) {
            float m = average * t->m_trackTurnAcceleration * steeringFraction;
            // Running backwards flips the turn, so the same steering yaws the other way.
            if (d < 0.0f)
                m = -m;
            math::Vec3 angular = node->getAngularAcceleration();
            angular.y += m;
            if (std::isfinite(angular.y))
                node->setAngularAcceleration(angular);
        }
    }
    // Cleared for every engine type and whether or not the turn was applied, so the next step
    // averages only its own reports.
    m_trackSpeedSum = 0.0f;
    m_trackSpeedCount = 0;
    m_wheelSides = 0;

    if (!m_isRunning) {
        d = 0.0f;
        m_rpm = 0.0f;
        m_collectiveAngle = 0.0f;
    } else {
        d = oldEngineClamp(d, -1.0f, 1.2f);
    }
    d = applyHeat(d);
    // Small speeds snap to exactly zero, as the lag alone would only creep towards it. The bound
    // matches the wake-up test at the end of the step, so a resting engine does not wake its node.
    // A NaN, which passes the clamp, ends here too.
    if (std::fabs(d) < 0.01f || !std::isfinite(d))
        d = 0.0f;
    m_rpm = d;
    m_steering = steeringFraction;
    if (d > t->m_gearUp && m_gear < t->getNumberOfGears())
        ++m_gear;
    if (d < t->m_gearDown && m_gear > 1)
        --m_gear;
    finishStep(flags);
    applyForces(dt);

    // Once the node sleeps, nobody is aboard and the shutdown timer has run out, the engine gives
    // up its update flag.
    if (node && node->isSleeping()) {
        world::IObject* root = world::getRoot(this);
        auto* control = root ? static_cast<world::IPlayerControlObject*>(root->queryInterface(world::kIdPlayerControlObject))
                             : nullptr;
        const bool occupied = control && control->isOccupied(true);
        if (!occupied && !(m_shutdownTimer > 0.0f))
            updateFlags(0, world::OFHasUpdate);
    }
    // This reads m_rpm after applyForces, which may have set it to 0 or 1. While the engine still
    // turns, a running shutdown timer is held at 1 or more: 0.4 goes back to 1.
    if (std::fabs(m_rpm) >= 0.01f) {
        if (node && node->isSleeping())
            node->wakeUp();
        if (m_shutdownTimer > 0.0f && m_shutdownTimer < 1.0f)
            m_shutdownTimer = 1.0f;
    }
}

void OldEngine::applyForces(float)
{
    EngineTemplate* t = m_template;
    const int type = getEngineType();
    world::IObject* root = world::getRoot(this);
    physics::IPhysicsNode* node = rootNode();
    if (!root || (root->getFlags() & world::OFIsDisabled) || !node || !(type & kEngineFlagPropelled))
        return;
    const math::Mat4& m = getAbsoluteTransformation();
    const math::Vec3 axis0 = m.getRow(2);
    if (t->m_noPowerWhenUpsideDown && axis0.y < 0.0f)
        return;
    world::IPlayerControlObject* control = nullptr;
    world::findPlayerControlAncestor(this, &control);
    // An unoccupied vehicle gets its forces multiplied by 0, yet the load is still reported and
    // the water rules still act on m_rpm. An engine without a control ancestor counts as occupied.
    const float occupied = !control || control->isOccupied(true) ? 1.0f : 0.0f;
    const math::Vec3 position = m.getTranslation();

    if (physics::g_heightmapCluster) {
        const float water = physics::g_heightmapCluster->getWaterHeight(position.x, position.z);
        // Under water an engine without the water flag stops dead; above it a water engine gets no
        // thrust. Without a heightmap there is no water level, so water engines push nothing and
        // the others carry on.
        if (water > position.y) {
            if (!(type & kEngineFlagWater)) {
                m_rpm = 0.0f;
                return;
            }
        } else if ((type & kEngineFlagWater) && std::fabs(m_rpm) > 0.02f) {
            // Out of the water the propeller races and pushes nothing.
            m_rpm = 1.0f;
            return;
        }
    } else if (type & kEngineFlagWater) {
        return;
    }

    math::Vec3 axis = axis0;
    // The propeller's fade with speed; 0 leaves the propeller without it.
    float inverseNoPropeller = 0.0f;
    if (std::fabs(t->m_noPropellerEffectAtSpeed) > 0.0f)
        inverseNoPropeller = 1.0f / t->m_noPropellerEffectAtSpeed;
    else
        reportInertValue("noPropellerEffectAtSpeed");
    if (type & kEngineFlagHelicopter) {
        math::Vec3 v = node->getVelocityAtPoint(position);
        // Takes out the share of the vehicle's own velocity that m_airFlowAffect does not keep; at
        // 0 only the velocity caused by its rotation remains.
        if (t->getPureRotational())
            v -= node->getVelocity() * (1.0f - t->m_airFlowAffect);
        // The sign of the speed survives the squaring, while the small second term is always
        // positive: 0.5 gives 0.30 and -0.5 gives -0.20.
        const float c = m_rpm * std::fabs(m_rpm) + 0.1f * std::fabs(m_rpm);
        reportWheelLoad(axis * c, axis);
        float lift = getThrustScale() * c * m_collectiveAngle -
                     (std::fabs(m_collectiveAngle) + 1.0f) * inverseNoPropeller * math::Vec3::dot(v, axis);
        // Only the vertical part of the axis fades with height, so the horizontal pull stays. The
        // load report and the air flow term above need the unfaded axis and therefore come first.
        axis.y *= oldEngineAltitudeFade(position.y);
        const float perp = t->m_noEffectAtPerpSpeed;
        if (std::fabs(perp) > 0.0f) {
            const math::Vec3 vel = node->getVelocity();
            const float horizontal = std::sqrt(vel.x * vel.x + vel.z * vel.z);
            // With a limit of 50, a horizontal speed of 20 leaves 0.6 of the lift, and 50 or more
            // leaves none.
            lift *= 1.0f - oldEngineClamp(horizontal / perp, 0.0f, 1.0f);
        } else {
            reportInertValue("noEffectAtPerpSpeed");
        }
        if (m_rpm < kOldEngineEpsilon) {
            lift *= 0.05f;
            const math::Vec3 up = node->getMatrix().getRow(1);
            const float s = math::Vec3::dot(node->getVelocity(), up);
            if (t->m_spinWhenNoEngineInAir > kOldEngineEpsilon && std::fabs(s) > 3.0f)
                lift += t->m_spinWhenNoEngineInAir * s;
        }
        if (t->getPureRotational()) {
            const math::Vec3 F = axis * (lift * 0.5f * occupied);
            if (!oldEngineFinite(F))
                return;
            const math::Vec3 centre = node->getPosition();
            node->addForceAtPosition(position, F);
            // The opposite force acts at the point mirrored through the node's position, so the
            // pair cancels as a push and only turns the vehicle. The two halves together turn it
            // as much as one full force at the engine would.
            node->addForceAtPosition(centre * 2.0f - position, F * -1.0f);
            return;
        }
        if (lift < 20.0f && t->m_horizontalDampAngle > 0.0f) {
            math::Vec3 hv = node->getVelocity();
            hv.y = 0.0f;
            const float h = hv.length();
            if (h < t->m_dampHorizontalVel) {
                if (h > 0.01f) {
                    float k = h * t->m_dampHorizontalVelFactor;
                    // The strength climbs up to half the velocity limit and falls back to zero at
                    // the limit. With limit 10 and factor 2, speed 4 gives 8 and speed 8 gives 16
                    // - 12 = 4.
                    if (h > t->m_dampHorizontalVel / 2.0f)
                        k -= 2.0f * (h - t->m_dampHorizontalVel / 2.0f) * t->m_dampHorizontalVelFactor;
                    const math::Vec3 F = hv * (occupied * k / h);
                    if (oldEngineFinite(F))
                        node->addForceAtPosition(position, F);
                }
                const math::Vec3 up = node->getMatrix().getRow(1);
                const float tilt = std::acos(oldEngineClamp(up.y / (up.length() > 0.0f ? up.length() : 1.0f), -1.0f, 1.0f));
                const float limit = t->m_horizontalDampAngle * kOldEngineDegToRad;
                if (tilt < limit && std::fabs(t->m_horizontalDampAngleFactor) > 0.0f) {
                    // With a factor of 1 this is 0 when level, about 0.71 at half the limit angle
                    // and close to 1 near the limit, so a nearly level rotor loses its horizontal
                    // pull.
                    const float f = std::sin(std::fmod((3.14159265358979f / 2.0f) * tilt / limit /
                                                           t->m_horizontalDampAngleFactor,
                                                       2.0f * 3.14159265358979f));
                    axis.x *= f;
                    axis.z *= f;
                }
            }
        }
        const math::Vec3 F = axis * (lift * occupied);
        if (oldEngineFinite(F))
            node->addForceAtPosition(position, F);
        if (m_rpm > kOldEngineEpsilon) {
            // Adds only what the magnifier has beyond 1: at 1.5 another half of the horizontal
            // force, at 1 nothing.
            const math::Vec3 extra =
                math::Vec3(axis.x, 0.0f, axis.z) * ((t->getHorizontalSpeedMagnifier() - 1.0f) * lift * occupied);
            if (oldEngineFinite(extra))
                node->addForceAtOffset(math::Vec3(), extra);
        }
        return;
    }

    const float s = oldEngineClamp(math::Vec3::dot(node->getVelocity(), axis) * inverseNoPropeller *
                                       oldEngineAltitudeFade(position.y),
                                   -0.2f, 5.0f);
    // Thrust comes from the speed left over after the air flow. Speed 0.9 against s of 0.4 gives
    // 0.25 + 0.09 = 0.34; speed 0.2 against 0.4 gives -0.04 + 0.02 = -0.02, a slight brake.
    const float e = m_rpm - s;
    const float thrust = e * std::fabs(e) + 0.1f * std::fabs(m_rpm);
    reportWheelLoad(axis * thrust, axis);
    math::Vec3 F = axis * (getThrustScale() * thrust);
    if (control && control->isSprinting()) {
        world::IObject* pco = world::findPlayerControlAncestor(this);
        auto* pcoTemplate = pco && pco->getTemplate() ? static_cast<world::IPlayerControlObjectTemplate*>(
                                                             pco->getTemplate()->queryInterface(
                                                                 world::kIdPlayerControlObjectTemplate))
                                                       : nullptr;
        if (pcoTemplate)
            F = F * pcoTemplate->getSprintFactor();
    }
    F = F * occupied;
    if (oldEngineFinite(F))
        node->addForceAtPosition(position, F);
}

} // namespace game
