/*
 * Advances an engine by one step: update turns the throttle into a new speed, moves the clutch and
 * then decides on gears. A shift spans several steps: m_gearChange holds the wanted direction, the
 * clutch falls, the gear number changes and the clutch climbs back. With external input, update
 * leaves speed and steering as they are, while clutch and gears still move.
 */
#include "Game/Objects/Vehicle/NewEngine.h"

#include "Game/Objects/Vehicle/EngineTemplate.h"
#include "Game/Objects/Vehicle/EngineTypes.h"
#include "Physics/IPhysicsNode.h"
#include "Scene/Object/ObjectUtils.h"

#include <cmath>

namespace game {

namespace {

constexpr float kNewEngineEpsilon = 1.1920929e-7f;
constexpr float kNewEngineStepTime = 0.0016666667f;
// Above this world y of its forward axis an engine moving forward does not
// shift up.
constexpr float kNewEngineUphillLimit = 0.174f;

float newEngineClamp(float v, float lo, float hi)
{
    return v < lo ? lo : v > hi ? hi : v;
}

} // namespace

NewEngine::NewEngine(EngineTemplate* objectTemplate) : EngineBase(objectTemplate) {}

bool NewEngine::isNewCar2()
{
    const int flags = kEngineFlagGround | kEngineFlagNewModel | kEngineFlagNewFriction;
    return (getEngineType() & flags) == flags;
}

void NewEngine::resetEngine()
{
    m_gearChange = 0;
    m_gearRatioStep = 1.0f;
    EngineBase::resetEngine();
}

float NewEngine::getGearFactor(int gear)
{
    if (!isNewCar2())
        return EngineBase::getGearFactor(gear);
    // Gear 0 is reverse and borrows the ratio of gear 1: a ratio of 3 gives 3.6.
    if (gear == 0)
        return 1.2f * m_template->getGearRatio(1);
    return m_template->getGearRatio(gear);
}

float NewEngine::getTorque()
{
    if (!isNewCar2())
        return m_template->getTorque();
    float input = m_input.z;
    // Reverse pulls on negative throttle only: -0.5 counts as 0.5 in gear 0 and as 0 in a forward
    // gear.
    if (m_gear == 0)
        input = input < 0.0f ? -input : 0.0f;
    else if (input < 0.0f)
        input = 0.0f;
    if (m_template->m_newCar2.useClutchedTorque)
        input *= m_clutch;
    return m_template->getTorqueAt(m_rpm) * m_template->getTorque() * input;
}

void NewEngine::setGearChange(int change)
{
    if (change >= -1 && change <= 1)
        m_gearChange = change;
}

void NewEngine::startGearChange(int delta)
{
    m_gearChange = delta;
    const float from = getGearFactor(m_gear);
    // Going from factor 4 to 3 gives 0.75. A zero, negative or non-finite ratio becomes 1, which
    // decaySpeed takes as no change; its std::pow needs a positive base.
    const float ratio = std::fabs(from) > 0.0f ? getGearFactor(m_gear + delta) / from : 1.0f;
    m_gearRatioStep = std::isfinite(ratio) && ratio > 0.0f ? ratio : 1.0f;
}

void NewEngine::decaySpeed(float target, float dt)
{
    if (!((target < m_rpm && m_rpm > 0.0f) || (target > m_rpm && m_rpm < 0.0f)))
        return;
    if (m_isReversing)
        m_rpm *= 0.9f;
    // The powers multiply up to the whole ratio step once the dt of the decaying steps adds up to
    // the gear change time.
    if (!isNewCar2() && std::fabs(m_gearRatioStep - 1.0f) > kNewEngineEpsilon)
        m_rpm *= std::pow(m_gearRatioStep, dt / m_template->getGearChangeTime());
    const bool throttle = std::fabs(m_input.z) >= 0.05f;
    m_rpm *= throttle ? *engineTweaks().inertia2 : *engineTweaks().inertia3;
}

void NewEngine::update(float dt, int flags)
{
    if (runOut(dt, flags))
        return;
    EngineTemplate* t = m_template;
    const int type = getEngineType();
    const bool newCar2 = isNewCar2();
    physics::IPhysicsNode* node = rootNode();
    if (!m_hasExternalInput)
        driveCollective(node, dt);
    if (!getParent())
        return;
    if (m_hasExternalInput)
        m_input = math::Vec3(0.0f, 0.0f, m_externalInput);

    const float rawThrottle = m_input.z;
    // The rotation steps run on the clutch-scaled throttle. The raw value is put back afterwards,
    // because decaySpeed, getTorque and the wake-up test read m_input.z again.
    m_input.z = rawThrottle * m_clutch;
    runRotationSteps(dt);
    const float g = m_input.z;
    m_input.z = rawThrottle;
    const float steeringFraction = rotationFraction(0);

    const float threshold = newCar2 ? 0.04f : 0.1f;
    const int inputSign = rawThrottle < -threshold ? -1 : rawThrottle > threshold ? 1 : 0;
    const int engineSign = m_rpm < -threshold ? -1 : m_rpm > threshold ? 1 : 0;
    // The signs cancel when throttle and speed oppose each other, and also when both lie within
    // the threshold, so the clutch lets go at idle too.
    m_isReversing = inputSign + engineSign == 0;

    float m;
    if (m_hasExternalInput) {
        m = g;
    } else if ((type & kEngineFlagHelicopter) && t->m_constantRpm) {
        m = 1.0f;
    } else {
        const float u = m_wheelSpeedCount > 0 ? m_wheelSpeedSum / static_cast<float>(m_wheelSpeedCount) : 0.0f;
        m_wheelSpeedSum = 0.0f;
        m_wheelSpeedCount = 0;
        decaySpeed(g, dt);
        if (!newCar2) {
            const float f = getGearFactor(m_gear);
            const float f1 = getGearFactor(1);
            const float inertia = *engineTweaks().inertia;
            // The gain grows with the square of the gear factor relative to gear 1: half the
            // factor gives a quarter of the gain. It turns negative once the wheels' average u
            // exceeds g.
            m = newEngineClamp(m_rpm + getTorque() * inertia * f * f / (f1 * f1) * kNewEngineStepTime * (g - u),
                               -1.0f, 1.0f);
        } else {
            if (std::fabs(m_rpm) < 0.05f) {
                if (m_gear == 1 && rawThrottle < -0.5f)
                    m_gearChange = -1;
                else if (m_gear == 0 && rawThrottle > -0.05f)
                    m_gearChange = 1;
            }
            const float range = t->m_newCar2.maxRpm - t->m_newCar2.minRpm;
            float c = 0.0f;
            if (std::fabs(range) > 0.0f)
                c = std::fmax((std::fabs(u) - t->m_newCar2.minRpm) / range, 0.0f);
            else
                reportInertValue("newCar2 rpm range");
            // The clutch blends the engine's own speed with the wheels': speed 0.9, c 0.5 and
            // clutch 0.25 give 0.675 + 0.125 = 0.8, or -0.8 in reverse.
            m = std::fabs(m_rpm) * (1.0f - m_clutch) + c * m_clutch;
            if (m_gear == 0)
                m = -m;
        }
    }
    // The clamp hands a NaN back unchanged, since both its comparisons fail, so it has to be
    // caught here.
    if (!std::isfinite(m))
        m = 0.0f;

    if (m_isRunning) {
        m = newEngineClamp(m, -1.0f, 1.2f);
    } else {
        m = 0.0f;
        if (!m_hasExternalInput) {
            m_rpm = 0.0f;
            m_collectiveAngle = 0.0f;
        }
    }
    m = applyHeat(m);
    if (!m_hasExternalInput) {
        m_rpm = m;
        m_steering = steeringFraction;
    }

    const float changeTime = t->getGearChangeTime();
    if (m_clutch < 1.0f || m_gearChange != 0 || m_isReversing) {
        if (m_gearChange != 0 || m_isReversing) {
            // Letting go and engaging take half the change time each: with a change time of 1 and
            // dt of 0.1 the clutch moves 0.2 per step.
            m_clutch = std::fmax(m_clutch - 2.0f * dt / changeTime, 0.0f);
        } else {
            m_clutch += 2.0f * dt / changeTime;
            if (m_clutch > 0.95f)
                m_gearRatioStep = 1.0f;
            if (m_clutch >= 1.0f) {
                m_clutch = 1.0f;
                m_gearRatioStep = 1.0f;
            }
        }
    }
    if (!m_hasExternalInput && m_isReversing && m_clutch < 0.05f && m_rpm < 0.1f)
        m_gear = 1;
    if (m_gearChange != 0 && m_clutch <= 0.05f) {
        m_gear += m_gearChange;
        m_gearChange = 0;
    }

    const bool upSpeed = m_rpm > t->m_gearUp;
    const bool upGear = m_gear < t->getNumberOfGears();
    const bool engaged = m_clutch > 0.95f;
    if (upSpeed && upGear && engaged) {
        const math::Vec3 forward = getAbsoluteTransformation().getRow(2);
        const bool movingForward = node && math::Vec3::dot(forward, node->getVelocity()) > 0.0f;
        if (forward.y < kNewEngineUphillLimit || !movingForward)
            startGearChange(1);
    } else if (m_gear >= 2 && engaged) {
        const float f = getGearFactor(m_gear);
        // Tests the speed the next lower gear would give: with factors 3 below and 2 now, 0.3
        // becomes 0.45 and shifts down, while 0.4 becomes 0.6 and stays.
        if (std::fabs(f) > 0.0f && getGearFactor(m_gear - 1) * m_rpm / f < 0.55f)
            startGearChange(-1);
    }

    finishStep(flags);
    if ((std::fabs(m_input.z) > 0.001f || std::fabs(m_rpm) >= 0.05f) && node && node->isSleeping())
        node->wakeUp();
}

} // namespace game
