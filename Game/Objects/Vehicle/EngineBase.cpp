/*
 * Turns player input into engine state (throttle, collective angle, heat, running flag) and serves
 * it to the wheels, the sound, the engine light and the network. Events start and stop the engine,
 * input is filtered into m_input, and step helpers then drive the collective, heat and run-out.
 * Wheels report loads that build up in m_wheelFeedback until finishStep moves the result to
 * m_lastWheelFeedback and clears the accumulators. The engine type flags choose between ground,
 * tracked, helicopter, rocket and propelled behaviour throughout.
 */
#include "Game/Objects/Vehicle/EngineBase.h"

#include "Core/DebugMessage.h"
#include "Core/Vars.h"
#include "Game/Objects/Base/LightSourceObject.h"
#include "Game/Objects/Base/LightSourceTemplate.h"
#include "Game/Objects/Networkables/EngineNetworkable.h"
#include "Game/Objects/Vehicle/EngineTemplate.h"
#include "Game/Objects/Vehicle/EngineTypes.h"
#include "Game/Objects/Vehicle/SpringObject.h"
#include "IO/Input/InputFrame.h"
#include "Game/Objects/Base/SimpleObjectTemplate.h"
#include "Physics/IPhysicsNode.h"
#include "Scene/Object/IArmorComponent.h"
#include "Scene/Object/IObjectManager.h"
#include "Scene/Object/ObjectHierarchy.h"
#include "Scene/Object/ObjectCollisionUtils.h"
#include "Scene/Object/ObjectFlags.h"
#include "Scene/Object/ObjectUtils.h"
#include "Scene/Object/WorldServices.h"
#include "Scene/Sound/EngineAudioComponent.h"

#include <cmath>

namespace game {

namespace {

constexpr float kEngineDegToRad = 3.14159265358979f / 180.0f;
// Throttle accumulation per second with the template's accumulate flag.
constexpr float kEngineAccumulateRate = 2.5f;
// Old tanks fade their track steering out over this speed.
constexpr float kEngineTrackSteerFadeSpeed = 20.0f;

// NaN fails both comparisons and comes back unchanged, so callers that may hold one test for it
// separately.
float engineClamp(float v, float lo, float hi)
{
    return v < lo ? lo : v > hi ? hi : v;
}

float engineAxis(const math::Vec3& v, int axis)
{
    return axis == 0 ? v.x : axis == 1 ? v.y : v.z;
}

// Searches depth first: a child is tested before its own children, and those before its next
// sibling. The starting object itself is not tested.
world::IObject* engineFindLight(world::IObject* object)
{
    for (world::IObject* c = object->getFirstChild(); c; c = c->getNextSibling()) {
        if (c->getClassId() == world::kClassIdLightSourceObject)
            return c;
        if (world::IObject* found = engineFindLight(c))
            return found;
    }
    return nullptr;
}

// The first part below the object (depth first) with a physics node.
world::IObject* engineFindProbe(world::IObject* object)
{
    for (world::IObject* c = object->getFirstChild(); c; c = c->getNextSibling()) {
        if (physics::getPhysicsNode(c))
            return c;
        if (world::IObject* found = engineFindProbe(c))
            return found;
    }
    return nullptr;
}

// The object of an id while it is still below the ancestor, else null.
world::IObject* engineObjectBelow(world::IObject* ancestor, int id)
{
    // Parts are remembered by id and looked up again because they can be detached or destroyed in
    // the meantime. The walk starts at the parent, so the ancestor itself does not count as being
    // below.
    if (id < 0 || !world::g_objectManager)
        return nullptr;
    world::IObject* object = world::g_objectManager->getObjectById(static_cast<std::uint32_t>(id));
    for (world::IObject* o = object ? object->getParent() : nullptr; o; o = o->getParent())
        if (o == ancestor)
            return object;
    return nullptr;
}

} // namespace

const EngineTweaks& engineTweaks()
{
    // Built on the first call and kept. The initialisers are positional, so their order must
    // follow the fields of EngineTweaks.
    static const EngineTweaks tweaks{
        core::Vars::getFloat("old-turn-mod", 1.5f),  core::Vars::getFloat("old-turn-limit", 1.0f),
        core::Vars::getFloat("flying_height", 110.0f), core::Vars::getFloat("engine-inertia", 0.05f),
        core::Vars::getInt("debug-engine", 0),       core::Vars::getFloat("engine-inertia3", 0.96f),
        core::Vars::getFloat("engine-inertia2", 0.99f),
    };
    return tweaks;
}

EngineBase::EngineBase(EngineTemplate* objectTemplate) : RotationalBundle(objectTemplate), m_template(objectTemplate)
{
    updateFlags(world::OFHasUpdate, 0);
}

void* EngineBase::queryInterface(int interfaceId)
{
    return RotationalBundle::queryInterface(interfaceId);
}

EngineBase::~EngineBase() = default;

void EngineBase::initialize()
{
    RotationalBundle::initialize();
    world::IObject* root = world::getRoot(this);
    // The sounds sit at the vehicle's root when the template says so.
    world::IObject* placement = m_template->m_sound.transformationRelativeRoot && root ? root : this;
    // The audio component is given the addresses of the output level and gear, so both must stay
    // members that live as long as it does.
    m_engineSound = std::make_unique<sound::EngineAudioComponent>(
        this, placement, &m_template->m_sound, &m_outputLevel, &m_gear,
        [this](const char* name) { return static_cast<sound::ISound*>(m_template->createSound(this, name)); });
    world::IObject* light = engineFindLight(this);
    m_engineLightId = light ? static_cast<int>(light->getObjectId()) : -1;
    world::IObject* probe = engineFindProbe(this);
    m_materialProbeId = probe ? static_cast<int>(probe->getObjectId()) : -1;
}

void EngineBase::onInitialize()
{
    if (!m_template->getNetworkableInfo().empty())
        world::ObjectUtils::createNetworkable(this, kClassIdEngineNetworkable);
}

void EngineBase::disableCachedObject()
{
    RotationalBundle::disableCachedObject();
    resetEngine();
}

void EngineBase::restoreFromObjectCache()
{
    RotationalBundle::restoreFromObjectCache();
    world::IObject* probe = engineFindProbe(this);
    m_materialProbeId = probe ? static_cast<int>(probe->getObjectId()) : -1;
}

int EngineBase::getProbedMaterial()
{
    // A probe that has left this engine is forgotten, which spares later calls the search. A
    // missing probe, a part that is not a spring and a wheel without a contact material all give
    // -2.
    world::IObject* probe = engineObjectBelow(this, m_materialProbeId);
    if (!probe) {
        m_materialProbeId = -1;
        return -2;
    }
    auto* wheel = dynamic_cast<SpringObject*>(probe);
    const int material = wheel ? wheel->getContactMaterial() : -1;
    return material >= 0 ? material : -2;
}

world::IObject* EngineBase::engineLight()
{
    if (m_engineLightId < 0 || !world::g_objectManager)
        return nullptr;
    world::IObject* light = world::g_objectManager->getObjectById(static_cast<std::uint32_t>(m_engineLightId));
    // Still a light below this engine.
    for (world::IObject* o = light; o; o = o->getParent())
        if (o == this)
            return light->getClassId() == world::kClassIdLightSourceObject ? light : nullptr;
    m_engineLightId = -1;
    return nullptr;
}

// Puts the engine back to its unstarted state, critical damage included, so that startEngine works
// again. The timer's -1 means that no run-out is pending.
void EngineBase::resetEngine()
{
    m_shutdownTimer = -1.0f;
    m_isRunning = m_criticalDamage = m_isReversing = m_hasExternalInput = false;
    m_heat = m_accumulatedInput = m_outputLevel = m_rpm = 0.0f;
    m_wheelFeedback = m_lastWheelFeedback = m_wheelFeedbackCount = 0.0f;
    m_steering = m_collectiveAngle = m_clutch = 0.0f;
    m_wheelSpeedSum = 0.0f;
    m_wheelSpeedCount = 0;
    m_externalInput = 0.0f;
    m_frictionSum = 0.0f;
    m_gear = 1;
    m_engineLightId = -1;
    if (m_engineSound)
        m_engineSound->setRunning(false, true, false);
    // Runs after the values are cleared and recomputes the output level from them: 0 for most
    // engines, but 0.5 for a helicopter, whose middle is a collective angle of 0.
    updateEngineSound();
    updateFlags(0, world::OFHasUpdate);
}

int EngineBase::getEngineType()
{
    return m_template->getEngineType();
}

float EngineBase::getGearFactor(int gear)
{
    static const float kFactors[5] = {4.0f, 2.0f, 1.5f, 1.25f, 1.0f};
    // Gears outside 1 to 5 take the nearest end: gear 0 gives 4.0 and gear 7 gives 1.0.
    return kFactors[gear < 1 ? 0 : gear > 5 ? 4 : gear - 1];
}

float EngineBase::getTorque()
{
    return m_template->getTorque();
}

float EngineBase::getGearFactor()
{
    const float f = getGearFactor(m_gear);
    if (!(std::fabs(f) > 0.0f) || !std::isfinite(f)) {
        reportInertValue("gear ratio");
        return 0.0f;
    }
    // The factor falls as the gear rises, so the result grows: with a differential of 6, gear 1
    // gives 21 / 4 = 5.25 and gear 5 gives 21.
    return m_template->m_differential * 3.5f / f;
}

// Same formula as getGearFactor, but with the template's own ratio for the gear instead of the
// fixed table. A ratio that is 0 or not finite gives 0, so no infinity reaches the wheel loads.
float EngineBase::getThrustScale()
{
    const float ratio = m_template->getGearRatio(m_gear);
    if (!(std::fabs(ratio) > 0.0f) || !std::isfinite(ratio)) {
        reportInertValue("gear ratio");
        return 0.0f;
    }
    return m_template->m_differential * 3.5f / ratio;
}

void EngineBase::reportInertValue(const char* what)
{
    // Callers can come here on every step, so one engine logs this once, whichever value was at
    // fault first.
    if (m_reportedInert)
        return;
    m_reportedInert = true;
    QV_LOG << "Error: engine template " << m_template->getName() << ": a " << what
           << " of 0 leaves the engine without that effect";
}

float EngineBase::getThrottleLevel()
{
    // A helicopter's throttle is its collective angle as a share of the largest one. The template
    // holds degrees and the engine radians: 5 degrees of a maximum of 20 reads as 0.25.
    if (getEngineType() & kEngineFlagHelicopter) {
        const float max = m_template->getMaxAngleOfAttack() * kEngineDegToRad;
        if (!(std::fabs(max) > 0.0f))
            return 0.0f;
        return std::fabs(engineClamp(m_collectiveAngle / max, -1.0f, 1.0f));
    }
    return std::fabs(engineClamp(m_rpm, -1.0f, 1.0f));
}

// Splits the drive between the tracks by speeding up one side and slowing the other. With the
// default modifier of 1.5, at standstill, rpm 0.5 and steering 0.5, the negative side gets 0.5 *
// 1.75 = 0.875 and the positive side 0.5 * 0.25 = 0.125. At a speed of 10 the modifier halves and
// the sides get 0.6875 and 0.3125. A wheel on the centre line gets the plain rpm.
float EngineBase::getTrackDriveLevel(float lateralPosition)
{
    if (!(getEngineType() & kEngineFlagTracked) || lateralPosition == 0.0f)
        return m_rpm;
    const float mod = *engineTweaks().oldTurnMod;
    const float limit = *engineTweaks().oldTurnLimit;
    float s = mod;
    if (physics::IPhysicsNode* node = rootNode())
        s = mod * engineClamp(1.0f - node->getVelocity().length() / kEngineTrackSteerFadeSpeed, 0.0f, 1.0f);
    const float side = lateralPosition < 0.0f ? 1.0f : -1.0f;
    return engineClamp(m_rpm * (1.0f + side * s * m_steering), -limit, limit);
}

// Expresses a wheel's force along the axis as a share of the engine's torque and folds it into
// m_wheelFeedback. The caller gets this wheel's own share back, not the combined value. Zero
// torque or a result that is not finite counts as no load.
float EngineBase::reportWheelLoad(const math::Vec3& force, const math::Vec3& axis)
{
    const int type = getEngineType();
    const float torque = getTorque();
    float h = 0.0f;
    if (std::fabs(torque) > 0.0f)
        h = math::Vec3::dot(force, axis) * getThrustScale() / torque;
    if (!std::isfinite(h))
        h = 0.0f;
    if (type & kEngineFlagGround)
        h = engineClamp(h, -1.0f, 1.0f);
    if (type & kEngineFlagTracked) {
        // Tracks keep the strongest load in the driving direction instead of a mean: the largest
        // when rpm is 0 or more, the smallest when it is negative.
        if ((m_rpm >= 0.0f && h > m_wheelFeedback) || (m_rpm < 0.0f && h < m_wheelFeedback))
            m_wheelFeedback = h;
    } else {
        if (m_wheelFeedbackCount < 100.0f) {
            // A running mean, damped by 0.99 at each report: two loads of 1 give 0.99 and then
            // (0.99 + 1) * 0.99 / 2 = 0.985. From the hundredth report on, new loads are ignored
            // and the value just decays until finishStep clears the count.
            m_wheelFeedback = (m_wheelFeedbackCount * m_wheelFeedback + h) * 0.99f / (m_wheelFeedbackCount + 1.0f);
            m_wheelFeedbackCount += 1.0f;
        } else {
            m_wheelFeedback *= 0.99f;
        }
        if (std::fabs(m_wheelFeedback) < 0.001f)
            m_wheelFeedback = 0.0f;
        if (type & kEngineFlagHelicopter)
            m_wheelFeedback = engineClamp(m_wheelFeedback, -1.25f, 1.25f);
    }
    return h;
}

// Sides are only added here, and a wheel on the centre line adds neither.
void EngineBase::reportWheelSide(float lateralPosition)
{
    if (lateralPosition < 0.0f)
        m_wheelSides |= physics::kWheelSideLeft;
    else if (lateralPosition > 0.0f)
        m_wheelSides |= physics::kWheelSideRight;
}

void EngineBase::startEngine()
{
    if (m_criticalDamage)
        return;
    // Cancels a run-out still in progress; otherwise its end would switch off the updates of an
    // engine that has just been restarted.
    m_shutdownTimer = -1.0f;
    m_isRunning = true;
    updateFlags(world::OFHasUpdate, 0);
}

void EngineBase::stopEngine()
{
    m_isRunning = false;
    // Updates go on for another half second, until runOut brings the timer to 0 and clears the
    // update flag.
    m_shutdownTimer = 0.5f;
}

void EngineBase::handleEvent(int event, int a, int b)
{
    RotationalBundle::handleEvent(event, a, b);
    const int type = getEngineType();
    switch (event) {
    case kEngineEventActivate:
        if (type & kEngineFlagRocket)
            startEngine();
        break;
    case kEngineEventDeactivate:
        if (type & kEngineFlagRocket)
            stopEngine();
        break;
    case kEngineEventPlayerEnters:
        startEngine();
        break;
    case kEngineEventPlayerLeaves: {
        if (type & kEngineFlagPropelled) {
            world::IObject* root = world::getRoot(this);
            math::Vec3 normal;
            // A propelled engine stops when its player leaves on the ground. In the air it keeps
            // running, unless it is critically damaged.
            if (root && world::ObjectUtils::isTouchingGround(root, normal, 0.0f))
                stopEngine();
            else if (!m_criticalDamage)
                m_isRunning = true;
        } else {
            stopEngine();
        }
        break;
    }
    case kEngineEventDestroyed: {
        m_isRunning = false;
        m_shutdownTimer = -1.0f;
        // Unlike stopEngine, destruction ends the updates at once, without a run-out.
        updateFlags(0, world::OFHasUpdate);
        if (auto* armor = world::findArmorComponent(this))
            if (armor->isCriticallyDamaged())
                m_criticalDamage = true;
        break;
    }
    default:
        // Events not handled here leave before the sound is told anything.
        return;
    }
    tellSoundState(event == kEngineEventDestroyed);
}

void EngineBase::tellSoundState(bool destroyed)
{
    // The flag is set when the local game has no client-side game, or when
    // that client game reports its state flag. This dedicated server never
    // has a client-side game, whether a game is registered or not, so the
    // sound always hears true.
    if (m_engineSound)
        m_engineSound->setRunning(m_isRunning, m_template->m_constantRpm || destroyed, true);
}

// Fills m_input for the step: the record's values while the engine can run, zero otherwise. The
// order matters: the remote input replaces x first, accumulation then turns z into a held
// throttle, and the reverse filter works on the final values.
void EngineBase::handlePlayerInput(world::IPlayer*, const io::PlayerInputFrame& record, float dt, int)
{
    if (m_isRunning && !m_criticalDamage) {
        setInputFromRecord(record);
        const int remote = m_template->m_remoteEngineInput;
        if (remote != world::kNoPlayerInput) {
            // The range test comes before the shift, so a bad index cannot shift the mask by an
            // illegal amount. An input not marked valid reads as 0.
            const bool valid = remote >= 0 && remote < world::kNoPlayerInput && (record.validMask >> remote & 1u);
            m_input.x = valid ? record.values[remote] : 0.0f;
        }
        if (m_template->getAccumulate() != 0.0f) {
            // The throttle builds up and stays when the input is released. At full input and steps
            // of 0.02 s it gains 0.05 a step, so 0 to 1 takes 0.4 s.
            m_accumulatedInput =
                engineClamp(m_accumulatedInput + kEngineAccumulateRate * dt * m_input.z, -1.0f, 1.0f);
            m_input.z = m_accumulatedInput;
        }
    } else {
        m_input = math::Vec3();
    }
    if (!m_template->m_canReverse)
        for (int axis = 0; axis < 3; ++axis) {
            float& in = axis == 0 ? m_input.x : axis == 1 ? m_input.y : m_input.z;
            // An input against the sign of its axis's acceleration would mean reverse. With an
            // acceleration of -10, an input of 0.5 is dropped and -0.5 is kept; an acceleration of
            // 0 filters nothing.
            if (in * engineAxis(m_template->m_acceleration, axis) < 0.0f)
                in = 0.0f;
        }
}

physics::IPhysicsNode* EngineBase::rootNode()
{
    return physics::getPhysicsNode(world::getRoot(this));
}

float EngineBase::rotationFraction(int axis) const
{
    const float max = engineAxis(m_template->m_maxRotation, axis);
    if (!(max > 0.0f))
        return 0.0f;
    return engineAxis(m_rotation, axis) / max;
}

void EngineBase::runRotationSteps(float dt)
{
    for (int axis = 0; axis < 3; ++axis)
        if (engineAxis(m_template->m_maxSpeed, axis) != 0.0f)
            updateAxis(axis, dt);
    applyRotation(m_rotation);
}

// True only in the step in which the run-out ends, so a caller can act on that moment once. With
// flag 4 set, the timer is left alone.
bool EngineBase::runOut(float dt, int flags)
{
    if ((flags & 4) || !(m_shutdownTimer > 0.0f))
        return false;
    m_shutdownTimer -= dt;
    if (m_shutdownTimer > 0.0f)
        return false;
    m_shutdownTimer = -1.0f;
    updateFlags(0, world::OFHasUpdate);
    return true;
}

void EngineBase::driveCollective(physics::IPhysicsNode* node, float dt)
{
    const int type = getEngineType();
    EngineTemplate* t = m_template;
    if ((type & kEngineFlagHelicopter) && m_isRunning) {
        const float test = t->m_remoteEngineInput != world::kNoPlayerInput ? m_input.x : m_input.z;
        const float verticalSpeed = node ? std::fabs(node->getVelocity().y) : 0.0f;
        const bool descent = t->m_decreaseAngleToZero && test < 0.07f &&
                             verticalSpeed < t->m_decreaseAngleToZeroVerticalVel;
        const float sign = t->m_acceleration.z > 0.0f ? 1.0f : -1.0f;
        // With the input near zero and little vertical speed, the angle drops to 0 at once,
        // without the rate limit. Without a physics node the speed counts as 0.
        if (descent) {
            m_collectiveAngle = 0.0f;
        } else {
            // Input moves the angle away from the default by the distance between default and
            // maximum. With 2 and 10 degrees, an input of 0.5 aims at 6 degrees and -1 at -6. An
            // attack speed of 20 then allows 1 degree per step of 0.05 s.
            const float target = (t->getDefaultAngleOfAttack() +
                                  engineClamp(sign * m_input.z, -1.0f, 1.0f) *
                                      (t->getMaxAngleOfAttack() - t->getDefaultAngleOfAttack())) *
                                 kEngineDegToRad;
            const float rate = t->m_attackSpeed;
            if (rate > 0.0f) {
                const float step = rate * kEngineDegToRad * dt;
                const float delta = target - m_collectiveAngle;
                // Landing on the target when it is within one step keeps the angle from swinging
                // around it.
                m_collectiveAngle = std::fabs(delta) <= step ? target : m_collectiveAngle + (delta > 0 ? step : -step);
            } else {
                m_collectiveAngle = target;
            }
        }
        // The throttle has now gone into the angle, so the rotor itself gets full input in the
        // direction of its acceleration. This must follow the target's computation, which needs
        // the player's own value.
        m_input.z = sign;
    }
    if (type & kEngineFlagRocket)
        m_input.z = 1.0f;
}

float EngineBase::applyHeat(float d)
{
    const float increment = m_template->m_heatIncrement;
    if (!(increment > 0.0f))
        return d;
    // Heat and cooling are applied per call. With an increment of 0.02, a cooling of 0.005 and
    // full drive, the heat grows by 0.015 a call and reaches 1 on the 67th, where the engine stops
    // running and the drive becomes 0.
    m_heat += increment * std::fabs(d);
    m_heat -= m_template->m_coolingFactor;
    if (m_heat >= 1.0f) {
        m_isRunning = false;
        m_heat = 1.0f;
        return 0.0f;
    }
    if (m_heat < 0.0f)
        m_heat = 0.0f;
    return d;
}

void EngineBase::updateEngineSound()
{
    physics::IPhysicsNode* node = m_engineSound ? rootNode() : nullptr;
    if (node) {
        const math::Vec3 velocity = node->getVelocity();
        m_engineSound->setVelocity(&velocity);
    }
    const bool helicopter = getEngineType() & kEngineFlagHelicopter;
    // Computed even without a sound, because the engine light uses it too. A helicopter's
    // collective of 0.1 rad gives 0.7, and -0.25 and 0.25 rad already reach the ends 0 and 1.
    m_outputLevel = helicopter ? 0.5f + engineClamp(2.0f * m_collectiveAngle, -0.5f, 0.5f)
                               : engineClamp(m_rpm, -1.0f, 1.0f);
    if (!m_engineSound)
        return;
    if (m_isRunning)
        m_engineSound->update(m_input.z != 0.0f, m_input.z, getProbedMaterial());
}

void EngineBase::finishStep(int flags)
{
    if (!(flags & 4))
        updateEngineSound();
    if (world::IObject* light = engineLight()) {
        auto* source = static_cast<world::LightSourceObject*>(light);
        auto* lightTemplate = static_cast<world::LightSourceTemplate*>(
            light->getTemplate() ? light->getTemplate()->castToClass(world::kClassIdLightSourceTemplate) : nullptr);
        // Only spot lights follow the engine. They keep a tenth of their intensity at output 0 and
        // reach all of it at 1 or -1.
        if (lightTemplate && lightTemplate->getLightType() == world::LTSpot)
            source->setIntensityScale(engineClamp(0.1f + 0.9f * std::fabs(m_outputLevel), 0.0f, 1.0f));
    }
    // Saved before clearing, so the finished step's feedback stays readable while the next step's
    // reports start from zero.
    m_lastWheelFeedback = m_wheelFeedback;
    m_wheelFeedback = 0.0f;
    m_wheelFeedbackCount = 0.0f;
}

// --- network state ---------------------------------------------------------------

int EngineBase::getNumberOfGears()
{
    return m_template->getNumberOfGears();
}

float EngineBase::getMinRpm()
{
    return m_template->m_newCar2.minRpm;
}

float EngineBase::getMaxRpm()
{
    return m_template->m_newCar2.maxRpm;
}

float EngineBase::getFourthValueScale()
{
    return m_template->getMaxAngleOfAttack() * kEngineDegToRad;
}

float EngineBase::getEngineValue(int which)
{
    // These numbers must match those in setEngineValue, or a value read from one engine lands in
    // another field when set. Unknown numbers read as 0.
    switch (which) {
    case 1: return m_heat;
    case 2: return m_accumulatedInput;
    case 3: return m_outputLevel;
    case 4: return m_collectiveAngle;
    default: return 0.0f;
    }
}

void EngineBase::setEngineValue(int which, float value)
{
    // A value that is not finite is dropped and the old one kept, since heat and accumulated input
    // feed their own next value and would not recover. Finite values are stored without a range
    // check.
    if (!std::isfinite(value))
        return;
    switch (which) {
    case 1: m_heat = value; break;
    case 2: m_accumulatedInput = value; break;
    case 3: m_outputLevel = value; break;
    case 4: m_collectiveAngle = value; break;
    default: break;
    }
}

void EngineBase::setExternalInput(float input)
{
    if (!std::isfinite(input))
        return;
    m_externalInput = input;
    // The flag tells a given input of 0 apart from no input at all; resetEngine clears both.
    m_hasExternalInput = true;
}

void EngineBase::setWheelSpeedSamples(float sum, int count)
{
    // Sum and count are taken or refused together, so they keep describing the same samples.
    if (!std::isfinite(sum) || count < 0)
        return;
    m_wheelSpeedSum = sum;
    m_wheelSpeedCount = count;
}

void EngineBase::setRpm(float rpm)
{
    if (std::isfinite(rpm))
        m_rpm = rpm;
}

// --- what the wheels ask ------------------------------------------------------------

int EngineBase::getStateBits()
{
    return m_isRunning ? physics::kEngineStateDriving : 0;
}

const physics::WheelEngineTuning& EngineBase::getTuning()
{
    // Refills the shared member from the template on each call. The caller gets a reference to it,
    // so the next call overwrites what it sees.
    const EngineTemplate::NewCar2& c = m_template->m_newCar2;
    m_tuning.differential = m_template->m_differential;
    m_tuning.maxRpm = c.maxRpm;
    m_tuning.wheelInertia = c.wheelInertia;
    m_tuning.engineFeedbackMod = c.engineFeedbackMod;
    m_tuning.brakeTorque = c.brakeTorque;
    m_tuning.engineBrakeTorque = c.engineBrakeTorque;
    m_tuning.frictionTorque = c.frictionTorque;
    m_tuning.frictionMod = c.frictionMod;
    m_tuning.slopeTorqueMod = c.slopeTorqueMod;
    physics::TyreCurves& k = m_tuning.curves;
    k.longFrictionMod = c.wheelLongFrictionMod;
    k.longDriveFrictionMod = c.wheelLongDriveFrictionMod;
    k.longPeakAt = c.wheelLongPeakAt;
    k.longMinDynamicFriction = c.wheelLongMinDynamicFriction;
    k.longScale = c.wheelLongScale;
    k.latFrictionMod = c.wheelLatFrictionMod;
    k.latDriveFrictionMod = c.wheelLatDriveFrictionMod;
    k.latPeakAt = c.wheelLatPeakAt;
    k.latMinDynamicFriction = c.wheelLatMinDynamicFriction;
    k.latScale = c.wheelLatScale;
    k.latBrakeMod = m_template->m_friLatBrakeMod;
    return m_tuning;
}

void EngineBase::addGroundForce(const math::Vec3& change, const math::Vec3& forward)
{
    reportWheelLoad(change, forward);
}

void EngineBase::addWheelFeedback(float value)
{
    if (!std::isfinite(value))
        return;
    // The clutch weighs the sample but not the count: at clutch 0.5 a speed of 8 adds 4 and one
    // sample, and at 0 it adds nothing yet still counts.
    m_wheelSpeedSum += value * m_clutch;
    ++m_wheelSpeedCount;
}

} // namespace game
