/*
 * Drives a vehicle by applying a part's forces to the physics node of the tree's root.
 * handlePlayerInput stores one input value; update turns it into a turning force and a thrust,
 * lets regulate correct pitch, roll and position, and then clears it. The regulators work on
 * member cells of this object: regulate fills in angles, positions and rates, and the regulators
 * write their outputs back. Their gains come from the template and are renewed at initialization,
 * on return from the object cache and when the template flags a change. setController names the
 * object that can serve as target and the player who gets the distance warning.
 */
#include "Game/Objects/Vehicle/ForceObjectRuntime.h"

#include "Core/Math/Matrix.h"
#include "Core/SimulationClock.h"
#include "Game/Objects/Vehicle/ForceObjectTemplate.h"
#include "IO/Input/InputFrame.h"
#include "Physics/IHeightmapCluster.h"
#include "Physics/IPhysicsNode.h"
#include "Physics/HeightmapCluster.h"
#include "Scene/Object/ObjectHierarchy.h"
#include "Scene/Object/IArmorComponent.h"
#include "Scene/Object/IObjectManager.h"
#include "Scene/Object/IPlayer.h"
#include "Scene/Object/IPlayerControlObject.h"
#include "Scene/Object/IPlayerManager.h"
#include "Scene/Object/ObjectFilters.h"
#include "Scene/Object/ObjectFlags.h"
#include "Scene/Object/ObjectUtils.h"
#include "Scene/Object/WorldServices.h"

#include <algorithm>
#include <cmath>

namespace game {

namespace {

constexpr float kForcePi = 3.14159265358979f;
constexpr float kForceTicksPerSecond = 30.0f;
// A gain pair this close to (0, 0) means "no regulator".
constexpr float kForceZeroPair = 1.1920929e-7f;
// Below this the counter force waits.
constexpr float kForceCounterSpeed = 4.0f;
constexpr float kForceKeepUpScale = 15.0f;
constexpr float kForcePositionScale = 30.0f;
// Mass given to the regulators when the root has no physics node.
constexpr float kForceNoNodeMass = 100.0f;
constexpr float kForceHeadingSpeed = 0.01f;
constexpr float kForceHeadingGain = 2.0f;
constexpr float kForceHeadingBlend = 0.15f;

// Adds the absolute values, so a pair such as (0, 0.5) still counts as a regulator; both parts
// must be practically zero to turn it off.
bool forcePairIsZero(const math::Vec2& pair)
{
    return std::fabs(pair.x) + std::fabs(pair.y) <= kForceZeroPair;
}

bool forceOccupied(world::IPlayerControlObject* control)
{
    return control && control->getOccupingPlayer() != nullptr;
}

// Null when there is no player manager, so callers must test the result or compare it with a
// player known to exist.
world::IPlayer* forceLocalPlayer()
{
    return world::g_playerManager ? world::g_playerManager->getLocalPlayer() : nullptr;
}

} // namespace

// An object whose template waits for the start message begins inactive, and update does nothing
// until FOEActivate arrives.
ForceObjectRuntime::ForceObjectRuntime(ForceObjectTemplate* objectTemplate)
    : SimpleObject(objectTemplate), m_template(objectTemplate), m_isActive(!objectTemplate->m_enableOnStartMessage)
{
}

ForceObjectRuntime::~ForceObjectRuntime() = default;

void ForceObjectRuntime::initialize()
{
    // The base goes first. The gains are set here and not in the constructor because they depend
    // on the mass of the tree's root.
    SimpleObject::initialize();
    setupRegulators();
}

void ForceObjectRuntime::disableCachedObject()
{
    SimpleObject::disableCachedObject();
    // Forgets a running start delay, so the object waits the full time again after its return.
    m_startTick = -1;
    // Must happen while m_controllerPlayer is still known, or the player would keep a warning for
    // an object that is gone. resetState later drops the player without sending anything.
    if (m_warningSent)
        switchWarning(false);
    m_warningSent = false;
}

void ForceObjectRuntime::restoreFromObjectCache()
{
    SimpleObject::restoreFromObjectCache();
    setupRegulators();
}

// Clears what belongs to one life of the object. A start tick of -1 means no delay is running, and
// a controller player of -1 means nobody is to be warned.
void ForceObjectRuntime::resetState()
{
    m_inputValue = 0.0f;
    m_startTick = -1;
    m_pitchAngle = m_pitchRate = m_pitchOutput = 0.0f;
    m_rollAngle = m_rollRate = m_rollOutput = 0.0f;
    m_controller = world::ObjectHandlePtr();
    for (int i = 0; i < 3; ++i)
        m_position[i] = m_positionRate[i] = m_positionOutputs[i] = 0.0f;
    m_positionOutput = math::Vec3();
    m_isActive = !m_template->m_enableOnStartMessage;
    m_warningSent = false;
    m_controllerIsLocal = false;
    m_controllerPlayer = -1;
}

void ForceObjectRuntime::setupRegulators()
{
    updateFlags(world::OFHasUpdate, 0);
    // Comes before the gains, so that the regulators are set up on cells that hold 0 and not
    // values from an earlier life.
    resetState();
    applyRegulatorGains();
}

void ForceObjectRuntime::applyRegulatorGains()
{
    world::IObject* root = world::getRoot(this);
    physics::IPhysicsNode* node = physics::getPhysicsNode(root);
    const float mass = node ? node->getMass() : kForceNoNodeMass;
    // Creates, renews or drops one angular regulator. The regulator is given the addresses of this
    // object's cells, and its later update() calls take no arguments, so those members must stay
    // in place as long as the regulator exists.
    auto angular = [&](std::unique_ptr<math::AngularRegulator>& regulator, const math::Vec2& pair, float* value,
                       float* rate, float* output) {
        if (forcePairIsZero(pair)) {
            regulator.reset();
            return;
        }
        if (!regulator)
            regulator = std::make_unique<math::AngularRegulator>();
        regulator->init(mass, value, rate, output, math::Pole{pair.x, pair.y});
        // The setpoint is pi because regulate shifts its angles by half a turn: a level part has a
        // pitch of pi and a roll of -pi, which is the same direction a full turn away.
        regulator->setSetpoint(kForcePi);
    };
    angular(m_pitchRegulator, m_template->getRegulatePitch(), &m_pitchAngle, &m_pitchRate, &m_pitchOutput);
    angular(m_rollRegulator, m_template->getRegulateRoll(), &m_rollAngle, &m_rollRate, &m_rollOutput);
    for (int axis = 0; axis < 3; ++axis) {
        const math::Vec2 pair = m_template->getRegulation(axis);
        std::unique_ptr<math::Regulator>& regulator = m_positionRegulators[axis];
        if (forcePairIsZero(pair)) {
            regulator.reset();
            // regulate joins all three outputs into one force whether or not the axis has a
            // regulator, so a stale output would go on pushing.
            m_positionOutputs[axis] = 0.0f;
            continue;
        }
        if (!regulator)
            regulator = std::make_unique<math::Regulator>();
        regulator->init(mass, &m_position[axis], &m_positionRate[axis], &m_positionOutputs[axis],
                        math::Pole{pair.x, pair.y});
        // A placeholder; regulate sets the real target of each axis before every update.
        regulator->setSetpoint(0.0f);
    }
    m_template->m_regulationChanged = false;
}

void ForceObjectRuntime::handlePlayerInput(world::IPlayer*, const io::PlayerInputFrame& record, float, int)
{
    const int action = m_template->getInput();
    float value = 0.0f;
    // The range test comes first, so the shift stays within the mask. For action 3 bit 3 must be
    // set; if it is not, the value stays 0 and also wipes what an earlier frame left.
    if (action >= 0 && action < ForceObjectTemplate::kNoInput && (record.validMask >> action & 1u))
        value = record.values[action];
    // A client's packed axis can carry far more than a full deflection.
    m_inputValue = std::isfinite(value) ? std::clamp(value, -1.0f, 1.0f) : 0.0f;
}

void ForceObjectRuntime::handleEvent(int event, int, int)
{
    switch (event) {
    case FOEActivate:
        m_isActive = true;
        break;
    case FOEDeactivate:
    case FOERevived:
        // Both events return to the starting state, not plainly to off: an object that does not
        // wait for the start message stays active even after FOEDeactivate.
        m_isActive = !m_template->m_enableOnStartMessage;
        break;
    case FOEDestroyed:
        // Off whatever the template says, until one of the other events turns it on again.
        m_isActive = false;
        break;
    default:
        break;
    }
}

void* ForceObjectRuntime::queryInterface(int interfaceId)
{
    if (interfaceId == kIdControlledObject)
        return static_cast<IControlledObject*>(this);
    return world::SimpleObject::queryInterface(interfaceId);
}

// Stores a handle, not a pointer, so a controller that disappears is later seen as null. Passing
// null clears the controller.
void ForceObjectRuntime::setController(world::IObject* object)
{
    m_controller = object ? world::ObjectHandlePtr(object->getHandle()) : world::ObjectHandlePtr();
    // Set back first, so that a new controller without a player does not inherit the old one's
    // index.
    m_controllerPlayer = -1;
    m_controllerIsLocal = false;
    world::IObject* root = object ? world::getRoot(object) : nullptr;
    // A player is looked up only if the controller's root is a soldier. For others the index stays
    // -1: they still serve as target and for the distance check, but no warning is sent.
    if (root && root->queryInterface(world::kIdSoldier)) {
        auto* control = static_cast<world::IPlayerControlObject*>(root->queryInterface(world::kIdPlayerControlObject));
        if (world::IPlayer* player = control ? control->getOccupingPlayer() : nullptr) {
            m_controllerPlayer = player->getIndex();
            m_controllerIsLocal = player == forceLocalPlayer();
        }
    }
}

math::Vec3 ForceObjectRuntime::getTargetPosition()
{
    return m_template->getTargetPosition();
}

bool ForceObjectRuntime::getKeepUp()
{
    return m_template->getKeepUp();
}

std::uint32_t ForceObjectRuntime::getRelativeYCollisionGroupInverse()
{
    return m_template->getRelativeYCollisionGroupInverse();
}

float ForceObjectRuntime::getRegulationTolerance()
{
    return m_template->getRegulationTolerance();
}

void ForceObjectRuntime::update(float dt, int)
{
    world::IPlayerControlObject* control = static_cast<world::IPlayerControlObject*>(world::getPlayerControlObject(this));
    // Outside a server game with a local player, only the part whose vehicle that player occupies
    // is worked on here. With no local player the update goes on.
    if (!world::isServerGame()) {
        world::IPlayer* local = forceLocalPlayer();
        if (local && (!control || control->getOccupingPlayer() != local))
            return;
    }
    if (!m_isActive)
        return;
    if (m_template->m_onlyWhenOccupied && !forceOccupied(control)) {
        // Leaving the vehicle cancels the delay, so the next player to enter waits the full time.
        m_startTick = -1;
        return;
    }
    if (m_template->m_startDelay > 0.0f) {
        const int now = static_cast<int>(core::getTick());
        if (m_startTick < 0) {
            const float ticks = m_template->m_startDelay * kForceTicksPerSecond;
            // A delay of 2 seconds first seen at tick 100 gives 160, and updates return until
            // then. The upper bound keeps the conversion to int in range, and a delay that is not
            // finite counts as 0 ticks.
            m_startTick = now + (std::isfinite(ticks) ? static_cast<int>(std::min(ticks, 1.0e9f)) : 0);
            return;
        }
        if (now < m_startTick)
            return;
    }
    world::IObject* root = world::getRoot(this);
    physics::IPhysicsNode* node = physics::getPhysicsNode(root);
    if (!node)
        return;

    const math::Mat4& world = getAbsoluteTransformation();
    // Row 2 is the forward axis. The absolute setting takes it from the part's own transformation,
    // the other case from the world one, which includes the parents' rotation.
    const math::Vec3 d = m_template->m_useAbsoluteDirection ? getTransformation().getRow(2) : world.getRow(2);

    const math::Vec3& spin = m_template->m_rotationalForce;
    const math::Vec3 v = spin * m_inputValue;
    const float r = root->getPhysicBoundingRadius();
    if (m_inputValue != 0.0f && (spin.x != 0.0f || spin.y != 0.0f || spin.z != 0.0f) && math::isFiniteVector(v) &&
        std::isfinite(r)) {
        // Two opposite forces at opposite offsets turn the body without pushing it. With r = 2 and
        // v.x = 3, -3 along z at x = 2 and +3 at x = -2 make a torque of 12 about the y axis, so
        // the x component turns about y.
        if (v.x != 0.0f) {
            node->addForceAtOffset(math::Vec3(r, 0.0f, 0.0f), math::Vec3(0.0f, 0.0f, -v.x));
            node->addForceAtOffset(math::Vec3(-r, 0.0f, 0.0f), math::Vec3(0.0f, 0.0f, v.x));
        }
        // The same pair with its arms along y, which turns about the x axis.
        if (v.y != 0.0f) {
            node->addForceAtOffset(math::Vec3(0.0f, r, 0.0f), math::Vec3(0.0f, 0.0f, -v.y));
            node->addForceAtOffset(math::Vec3(0.0f, -r, 0.0f), math::Vec3(0.0f, 0.0f, v.y));
        }
        // Arms along x and forces along y, which turns about the z axis.
        if (v.z != 0.0f) {
            node->addForceAtOffset(math::Vec3(r, 0.0f, 0.0f), math::Vec3(0.0f, -v.z, 0.0f));
            node->addForceAtOffset(math::Vec3(-r, 0.0f, 0.0f), math::Vec3(0.0f, v.z, 0.0f));
        }
    }

    // A counter force works only against motion opposite to d. At 10 units of speed against d it
    // goes on; at 3, or when moving along d, the step ends here without thrust or regulation. The
    // turning force above has already been applied.
    if (m_template->m_isCounterForce && -math::Vec3::dot(d, node->getVelocity()) < kForceCounterSpeed) {
        m_inputValue = 0.0f;
        return;
    }
    // Only the first part depends on the input. A force of 500 at half input plus a constant 100
    // gives 350, and with no input the constant 100 remains.
    const float e = m_template->m_force * m_inputValue + m_template->m_constantForce;
    if (e != 0.0f && std::isfinite(e))
        node->addForceAtPosition(world.getTranslation(), d * e);

    if (!m_template->getStopRegulateWhenUnoccupied() || forceOccupied(control)) {
        // Regulation may remove the vehicle, this part with it.
        world::ObjectHandlePtr self(getHandle());
        regulate(dt);
        // If the handle has gone empty, this object may no longer be used, not even to clear the
        // input below.
        if (!self.get())
            return;
    }
    // The input is good for one step; without a new frame the next step gets no push from it.
    m_inputValue = 0.0f;
}

void ForceObjectRuntime::regulate(float)
{
    world::IObject* root = world::getRoot(this);
    physics::IPhysicsNode* node = physics::getPhysicsNode(root);
    if (!node)
        return;
    world::IObject* controller = m_controller.get();
    // A sleeping vehicle is left alone unless its controller's own root is awake. The state is
    // tested again because nothing may have woken it.
    if (node->isSleeping()) {
        physics::IPhysicsNode* controllerNode =
            controller ? physics::getPhysicsNode(world::getRoot(controller)) : nullptr;
        if (controllerNode && !controllerNode->isSleeping())
            node->wakeUp();
        if (node->isSleeping())
            return;
    }
    if (m_template->m_regulationChanged)
        applyRegulatorGains();

    const float mass = node->getMass();
    // A mass of zero or less gives 0, which turns the corrections off instead of dividing by zero.
    const float inverseMass = mass > 0.0f ? 1.0f / mass : 0.0f;
    const math::Mat4& world = getAbsoluteTransformation();
    const math::Vec3 forward = world.getRow(2);
    const math::Vec3 right = world.getRow(0);
    const math::Vec3& angular = node->getAngularVelocity();

    if (m_pitchRegulator) {
        // A level part gives pi, the setpoint; with forward.y at 0.5 the angle is about 2.618. The
        // clamp keeps rounding just above 1 from making asin return NaN.
        m_pitchAngle = kForcePi - std::asin(std::clamp(forward.y, -1.0f, 1.0f));
        m_pitchRate = angular.x;
        // Reads the angle and rate cells set just above and writes m_pitchOutput, so those must be
        // filled first.
        m_pitchRegulator->update();
        if (!std::isfinite(m_pitchOutput))
            m_pitchOutput = 0.0f;
        const math::Vec3 a(m_pitchOutput * inverseMass, 0.0f, 0.0f);
        if (math::isFiniteVector(a))
            node->addAngularAcceleration(a);
    }
    if (m_rollRegulator) {
        // Mirrored against the pitch: level is -pi, and right.y at 0.5 gives about -2.618.
        m_rollAngle = std::asin(std::clamp(right.y, -1.0f, 1.0f)) - kForcePi;
        m_rollRate = angular.z;
        m_rollRegulator->update();
        if (!std::isfinite(m_rollOutput))
            m_rollOutput = 0.0f;
        const math::Vec3 a(0.0f, 0.0f, m_rollOutput * inverseMass);
        if (math::isFiniteVector(a))
            node->addAngularAcceleration(a);
    }

    const bool keepUp = m_template->getKeepUp();
    const std::uint32_t mode = m_template->getRelativeYCollisionGroupInverse();
    const math::Vec3 partPosition = world.getTranslation();
    math::Vec3 position;
    math::Vec3 rate;
    math::Vec3 t;
    bool heightAdjusted = false;
    if (keepUp) {
        // Works with the offset from the root to this part and wants it to point straight up at
        // the same length: an offset of (3, 4, 0) gets the target (0, 5, 0). The cross product is
        // the speed of that offset due to the vehicle's rotation.
        position = partPosition - root->getAbsolutePosition();
        rate = math::Vec3::cross(angular, position);
        t = math::Vec3(0.0f, position.length(), 0.0f);
    } else {
        position = partPosition;
        rate = node->getVelocity();
        t = m_template->getTargetPosition();
        const float tolerance = m_template->getRegulationTolerance();
        if (mode == 1) {
            if (physics::g_heightmapCluster) {
                const float h = physics::g_heightmapCluster->getHeight(partPosition.x, partPosition.z);
                // Acts only when the part is too high. With ground at 50, a target of 10 and a
                // tolerance of 2, a part at 63 is 13 above ground, so the target becomes 60; at 61
                // nothing is adjusted and no position force follows.
                if (std::isfinite(h) && partPosition.y - h > t.y + tolerance) {
                    t.y = h + t.y;
                    heightAdjusted = true;
                }
            }
        } else if (mode >= 2) {
            if (world::IObjectManager* objects = world::g_objectManager) {
                // Leaves the vehicle's own tree out, so that the ray does not hit the vehicle it
                // starts from.
                world::ExcludeTreeFilter filter(root, false, world::OFIsRoot | world::OFHasCollision);
                world::IObject* hitObject = nullptr;
                math::Vec3 hit, normal;
                // The ray is as long as the wanted height plus the tolerance, so a hit means the
                // surface is within reach. It slants if the target has x or z parts.
                const math::Vec3 delta(-t.x, -(t.y + tolerance), -t.z);
                if (math::isFiniteVector(delta) &&
                    objects->rayCast(&hitObject, &hit, &normal, nullptr, partPosition, delta, &filter,
                                     (mode & 0x40) != 0, 0, (mode & 0x1) != 0, 0, (mode & 0x80) != 0) &&
                    std::isfinite(hit.y)) {
                    t.y = hit.y + t.y;
                    heightAdjusted = true;
                }
            }
        }
        // Exactly zero stands for no fixed target, so the controller's position is taken. With no
        // controller either, the vehicle may be destroyed, after which nothing here may be
        // touched.
        if (t.x == 0.0f && t.y == 0.0f && t.z == 0.0f) {
            if (controller) {
                t = controller->getAbsolutePosition();
            } else if (m_template->m_destroyWhenTargetLost) {
                destroyVehicle();
                return;
            }
        }
        const float toleranceXZ = m_template->getPositionToleranceXZ();
        if (mode == 0 && toleranceXZ != 0.0f) {
            const float dx = t.x - partPosition.x;
            const float dz = t.z - partPosition.z;
            const float s = std::sqrt(dx * dx + dz * dz);
            // Inside the tolerance circle the target moves to the part itself, so there is no
            // sideways pull. Outside, it is drawn in by the tolerance: 20 away with a tolerance of
            // 5 aims at a point 15 away.
            if (s < toleranceXZ) {
                t.x = partPosition.x;
                t.z = partPosition.z;
            } else if (s > 0.0f) {
                const float k = toleranceXZ / s;
                t.x -= dx * k;
                t.z -= dz * k;
            }
        }
    }
    // The position regulators read these cells, so they must be filled before the update calls
    // below.
    m_position[0] = position.x;
    m_position[1] = position.y;
    m_position[2] = position.z;
    m_positionRate[0] = rate.x;
    m_positionRate[1] = rate.y;
    m_positionRate[2] = rate.z;

    if (controller) {
        world::IArmorComponent* armor = world::findArmorComponent(this);
        // With a controller set, a damage state above 1 ends the position control here; pitch and
        // roll have already been corrected.
        if (armor && armor->getDamageState() > 1)
            return;
        const float warning = m_template->m_warningDistance;
        const float limit = m_template->m_destroyDistance;
        if (warning != 0.0f || limit != 0.0f) {
            // Squared distance, compared with squared limits to save the root: a limit of 100 is
            // tested as 10000.
            const float q = (partPosition - t).lengthSquared();
            if (q > limit * limit) {
                destroyVehicle();
                return;
            }
            if (m_controllerPlayer >= 0) {
                // m_warningSent makes this fire only on crossing the distance, once on the way out
                // and once on the way back, and not on every step.
                if (q > warning * warning && !m_warningSent)
                    switchWarning(true);
                else if (q <= warning * warning && m_warningSent)
                    switchWarning(false);
            }
        }
    }

    const float targets[3] = {t.x, t.y, t.z};
    for (int axis = 0; axis < 3; ++axis)
        if (m_positionRegulators[axis]) {
            m_positionRegulators[axis]->setSetpoint(targets[axis]);
            m_positionRegulators[axis]->update();
            // Gains out of all measure give no force rather than an endless one.
            if (!std::isfinite(m_positionOutputs[axis]))
                m_positionOutputs[axis] = 0.0f;
        }
    // An axis without a regulator adds 0, since applyRegulatorGains cleared its output.
    m_positionOutput = math::Vec3(m_positionOutputs[0], m_positionOutputs[1], m_positionOutputs[2]);

    if (keepUp) {
        const math::Vec3 f = m_positionOutput * (kForceKeepUpScale * inverseMass);
        if (math::isFiniteVector(f) && math::isFiniteVector(position)) {
            // A pair of opposite forces again, which rights the vehicle without moving it as a
            // whole.
            node->addForceAtOffset(position, f);
            node->addForceAtOffset(-position, -f);
        }
        return;
    }
    // A height mode that found nothing to adjust gives no force, although the regulators have been
    // updated.
    if (mode != 0 && !heightAdjusted)
        return;
    const math::Vec3 f = m_positionOutput * (kForcePositionScale * inverseMass);
    if (math::isFiniteVector(f))
        node->addForceAtPosition(position, f);

    // For a controlled vehicle of this kind the heading is turned towards the horizontal direction
    // of travel and the body is held upright.
    if (m_template->m_destroyWhenTargetLost && controller) {
        const math::Vec3 u(rate.x, 0.0f, rate.z);
        if (u.length() > kForceHeadingSpeed) {
            math::Vec3 f2 = root->getAbsoluteTransformation().getRow(2);
            f2.y = 0.0f;
            math::Vec3 uh = u;
            if (f2.normalize() == 0 && uh.normalize() == 0) {
                // The sine of the angle from the heading to the direction of travel. Facing z and
                // moving along x gives 1, so a is a quarter turn.
                const float c = std::clamp(f2.z * uh.x - f2.x * uh.z, -1.0f, 1.0f);
                float a = kForcePi / 2.0f - std::acos(c);
                // The sine cannot tell front from back, so travel to the rear is mirrored: 30
                // degrees becomes 150, and -30 becomes -150.
                if (math::Vec3::dot(f2, uh) < 0.0f)
                    a = (a < 0.0f ? -kForcePi : kForcePi) - a;
                math::Vec3 w = node->getAngularVelocity();
                // The wanted yaw rate is twice the angle, and each call closes 15 percent of the
                // gap: from rest with an angle of 0.5 the wanted rate is 1 and w.y becomes 0.15.
                w.y += (a * kForceHeadingGain - w.y) * kForceHeadingBlend;
                if (math::isFiniteVector(w))
                    node->setAngularVelocity(w);
            }
        } else {
            // Almost no horizontal speed gives no usable direction, so all turning is stopped.
            node->setAngularVelocity(math::Vec3());
        }
        // Rebuilds the rotation from the flattened right axis, with up along y; for right (1, 0,
        // 0) forward becomes (0, 0, 1). This removes pitch and roll at once, while the position
        // row stays as it was.
        math::Mat4 level = root->getAbsoluteTransformation();
        math::Vec3 r = level.getRow(0);
        r.y = 0.0f;
        if (r.normalize() == 0) {
            level.setRow(0, r);
            level.setRow(1, math::Vec3(0.0f, 1.0f, 0.0f));
            level.setRow(2, math::Vec3(-r.z, 0.0f, r.x));
            root->setAbsoluteTransformation(level);
        }
    }
}

void ForceObjectRuntime::switchWarning(bool on)
{
    // Recorded before the early return, so the crossing test in regulate works even when no
    // message is sent.
    m_warningSent = on;
    // A local controller hears the warning sound; the sounds come with the
    // sound module. Anyone else is told through the game.
    if (m_controllerIsLocal || m_controllerPlayer < 0)
        return;
    if (world::IWorldGame* game = world::getWorldGame())
        game->sendRemoteVehicleWarning(m_controllerPlayer, on);
}

// The root takes this part with it, so callers return at once and use no members afterwards.
void ForceObjectRuntime::destroyVehicle()
{
    world::IObject* root = world::getRoot(this);
    world::IWorldGame* game = world::getWorldGame();
    // The game goes first; a true result means it has taken care of the object and the direct way
    // below is not needed.
    if (game && game->destroyObject(root))
        return;
    // Without a game server the object goes at once; its memory stays until
    // the object manager's next pass.
    root->destroy(true);
}

} // namespace game
