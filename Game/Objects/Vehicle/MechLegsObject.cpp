/*
 * Turns driver input into a movement state, and the state into walking speed, turning and sideways
 * pushes on the root's physics node. handlePlayerInput stores the axes and updateMoveState picks
 * one state from them; update then works from that state, whether it came from local input or from
 * setLegValues. The resulting walk velocity is kept for the collision response, which reads it
 * through getGroundVelocity. Foot contacts are counters that probeFeet refills and update runs
 * down, and they decide which sideways push is given.
 */
#include "Game/Objects/Vehicle/MechLegsObject.h"

#include "Core/Math/Matrix.h"
#include "Core/SimulationClock.h"
#include "Game/Objects/Networkables/MechLegsNetworkable.h"
#include "Game/Objects/Vehicle/ForceObjectRuntime.h"
#include "Game/Objects/Vehicle/MechLegsTemplate.h"
#include "IO/Input/InputFrame.h"
#include "IO/Input/InputNames.h"
#include "Physics/ICollisionMesh.h"
#include "Physics/IHeightmapCluster.h"
#include "Physics/IPhysicsNode.h"
#include "Physics/IResponsePhysics.h"
#include "Physics/HeightmapCluster.h"
#include "Physics/ResponseServices.h"
#include "Scene/Object/ObjectHierarchy.h"
#include "Scene/Object/IArmorComponent.h"
#include "Scene/Object/IObjectManager.h"
#include "Scene/Object/IPlayer.h"
#include "Scene/Object/IPlayerControlObject.h"
#include "Scene/Object/IPlayerManager.h"
#include "Scene/Object/ObjectFilters.h"
#include "Scene/Object/ObjectFlags.h"
#include "Scene/Object/ObjectUtils.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace game {

namespace {

// Both rates are the share of the gap to the target speed closed in one update; 1.0 reaches the
// target at once.
constexpr float kLegsAccelerationRate = 0.9f;
constexpr float kLegsDecelerationRate = 1.0f;
constexpr float kLegsTurnRate = 0.25f;
constexpr int kLegsInputHoldTicks = 10;
constexpr float kLegsProbeSide = 1.7f;
constexpr float kLegsProbeDepth = 2.3f;
constexpr float kLegsTerrainProbe = 1.0f;
constexpr float kLegsObjectProbeRadius = 0.5f;
constexpr int kLegsFootHoldTicks = 10;
constexpr float kLegsNoFootSpeedLimit = 6.0f;
constexpr int kLegsNoFootPushTicks = 30;
constexpr float kLegsDeadZone = 0.001f;
constexpr int kLegsEventPlayerEntered = 2;
constexpr int kLegsEventDestroyed = 24;
constexpr int kLegsEventRevived = 25;

// Yields 0 for an axis that is not marked valid or not finite, so callers can compare signs
// without further checks. With limits of -1 and 1, an input of 1.5 becomes 1 and 0.0005 falls in
// the dead zone and becomes 0.
float legsAxis(const io::PlayerInputFrame& record, int action, float low, float high)
{
    if (!(record.validMask >> action & 1u))
        return 0.0f;
    const float v = record.values[action];
    if (!std::isfinite(v))
        return 0.0f;
    const float c = std::clamp(v, low, high);
    return std::fabs(c) < kLegsDeadZone ? 0.0f : c;
}

// Searches depth first, testing a child before its own children and then its siblings. The object
// passed in is not tested itself.
world::IObject* legsFindKeepUp(world::IObject* object)
{
    for (world::IObject* c = object->getFirstChild(); c; c = c->getNextSibling()) {
        if (auto* force = dynamic_cast<ForceObjectRuntime*>(c))
            if (force->getKeepUp())
                return c;
        if (world::IObject* found = legsFindKeepUp(c))
            return found;
    }
    return nullptr;
}

} // namespace

MechLegsObject::MechLegsObject(MechLegsTemplate* objectTemplate) : Bundle(objectTemplate), m_template(objectTemplate)
{
    objectTemplate->createPhysicsNode(this);
    if (objectTemplate->getHasCollisionPhysics())
        updateFlags(world::OFHasCollision, 0);
    objectTemplate->createResponsePhysics(this);
    resetLegs();
}

float MechLegsObject::getLength()
{
    return m_template->getLength();
}

float MechLegsObject::getStepHeight()
{
    return m_template->getStepHeight();
}

float MechLegsObject::getRadius()
{
    return m_template->getRadius();
}

void MechLegsObject::resetLegs()
{
    updateFlags(world::OFHasUpdate, 0);
    m_throttle = m_turn = m_crouch = m_action = 0.0f;
    m_isSprinting = false;
    m_speed = 0.0f;
    m_walkVelocity = math::Vec3();
    m_moveState = MLSIdle;
    m_isMoving = false;
    m_stateChangeTick = 0;
    m_leftFootTicks = m_rightFootTicks = 0;
    m_isActive = true;
    // The handle and its flag are cleared together, so the next getKeepUpForceObject searches the
    // tree again.
    m_keepUpForceObject = world::ObjectHandlePtr();
    m_keepUpLookedUp = false;
    m_pushForce = -kMechLegsBalancePush;
}

void MechLegsObject::onInitialize()
{
    if (!m_template->getNetworkableInfo().empty())
        world::ObjectUtils::createNetworkable(this, kClassIdMechLegsNetworkable);
}

void MechLegsObject::restoreFromObjectCache()
{
    Bundle::restoreFromObjectCache();
    m_stateChangeTick = 0;
    resetLegs();
}

void MechLegsObject::setLegValues(int state, bool flagA, bool flagB)
{
    // The interface allows states up to 15 but only 0 to 5 exist here, so a received 9 becomes 5,
    // MLSCrouch. The stored axes are left alone; for a vehicle driven by the local player, update
    // works the state out from them again.
    m_moveState = std::clamp(state, static_cast<int>(MLSIdle), static_cast<int>(MLSCrouch));
    m_isMoving = flagA;
    m_isSprinting = flagB;
}

int MechLegsObject::getFootContacts() const
{
    return (m_leftFootTicks > 0 ? 1 : 0) | (m_rightFootTicks > 0 ? 2 : 0);
}

world::IObject* MechLegsObject::getKeepUpForceObject()
{
    if (!m_keepUpLookedUp) {
        // Set before the search, so a vehicle without such an object is searched only once until
        // the next reset.
        m_keepUpLookedUp = true;
        if (world::IObject* found = legsFindKeepUp(world::getRoot(this)))
            m_keepUpForceObject = world::ObjectHandlePtr(found->getHandle());
    }
    return m_keepUpForceObject.get();
}

void MechLegsObject::handleEvent(int event, int a, int b)
{
    physics::IResponsePhysics* response = physics::getResponse(this);
    switch (event) {
    case kLegsEventPlayerEntered:
        // Clearing the tick ends the input hold, so a new driver's first input need not wait for a
        // state change made before he entered.
        m_stateChangeTick = 0;
        break;
    case kLegsEventDestroyed:
        if (response)
            response->setIsActive(false);
        break;
    case kLegsEventRevived:
        if (response)
            response->setIsActive(true);
        break;
    default:
        break;
    }
    Bundle::handleEvent(event, a, b);
}

void MechLegsObject::handlePlayerInput(world::IPlayer*, const io::PlayerInputFrame& received, float, int)
{
    // A damaged walker whose armor slows it takes its movement input scaled
    // down by the damage state.
    io::PlayerInputFrame record = received;
    if (auto* armor = world::findArmorComponent(this))
        if (armor->slowsWhenDamaged()) {
            const int states = armor->getNumberOfDamageStates();
            // With 4 damage states, state 1 leaves 0.75 of the input and state 3 leaves 0.25. An
            // armor reporting no states leaves the input whole and avoids a division by zero.
            const float scale = states > 0 ? 1.0f - static_cast<float>(armor->getDamageState()) / states : 1.0f;
            for (int action : {io::PIThrottle, io::PIYaw, io::PICrouch})
                record.values[action] *= scale;
        }
    const int now = static_cast<int>(core::getTick());
    // After a state change the three movement axes stay frozen for 10 ticks: a change at tick 100
    // lets new values in from tick 110. Releasing a key is held back as well. Action and sprint
    // below are taken from each record regardless.
    if (now - m_stateChangeTick >= kLegsInputHoldTicks) {
        m_throttle = legsAxis(record, io::PIThrottle, -1.0f, 1.0f);
        m_turn = legsAxis(record, io::PIYaw, -1.0f, 1.0f);
        m_crouch = legsAxis(record, io::PICrouch, 0.0f, 1.0f);
    }
    updateMoveState();
    m_action = legsAxis(record, io::PIAction, -1.0f, 1.0f);
    m_isSprinting = (record.validMask >> io::PISprint & 1u) && std::isfinite(record.values[io::PISprint]) &&
                    record.values[io::PISprint] != 0.0f;
}

void MechLegsObject::updateMoveState()
{
    // Crouch wins over throttle, and throttle over turning, so turning is a state of its own only
    // when standing; while walking, update reads m_turn directly.
    int state = MLSIdle;
    if (m_crouch > 0.0f)
        state = MLSCrouch;
    else if (m_throttle > 0.0f)
        state = MLSForward;
    else if (m_throttle < 0.0f)
        state = MLSBackward;
    else if (m_turn > 0.0f)
        state = MLSTurnRight;
    else if (m_turn < 0.0f)
        state = MLSTurnLeft;
    if (state != m_moveState) {
        m_moveState = state;
        // Stamped only on a real change; stamping on each call would keep the input hold in
        // handlePlayerInput from ever running out.
        m_stateChangeTick = static_cast<int>(core::getTick());
    }
    switch (m_moveState) {
    case MLSForward:
        m_isMoving = m_throttle > 0.0f;
        break;
    case MLSBackward:
        m_isMoving = m_throttle < 0.0f;
        break;
    case MLSTurnLeft:
        m_isMoving = m_turn < 0.0f;
        break;
    case MLSTurnRight:
        m_isMoving = m_turn > 0.0f;
        break;
    case MLSCrouch:
        m_isMoving = m_crouch > 0.0f;
        break;
    default:
        m_isMoving = false;
        break;
    }
    if (world::IPlayerControlObject* control = static_cast<world::IPlayerControlObject*>(world::getPlayerControlObject(this)))
        control->setAuxiliaryFlag(m_isMoving && m_moveState == MLSCrouch);
}

bool MechLegsObject::probeObjects(const math::Vec3& probe)
{
    world::IObjectManager* objects = world::g_objectManager;
    if (!objects)
        return false;
    // The walker's own tree is left out, or its own parts could count as ground under the feet.
    world::ExcludeTreeFilter filter(world::getRoot(this), false, world::OFIsRoot | world::OFHasCollision);
    world::ObjectList list;
    // The sphere query only gathers candidates; the collision mesh test below decides. Its contact
    // lists are needed for the call but not read, since one touching object is enough.
    objects->querySphere(probe, kLegsObjectProbeRadius, list, &filter, false);
    std::vector<math::Vec3> normals, points;
    std::vector<float> depths, seconds;
    for (world::IObject* other : list) {
        physics::ICollisionMesh* mesh = physics::getCollisionMeshWithLod(other, 1);
        if (!mesh)
            continue;
        normals.clear();
        points.clear();
        depths.clear();
        seconds.clear();
        if (mesh->collideSphere(1, 0, other->getAbsoluteTransformation(), other->getInvAbsoluteTransformation(), probe,
                                math::Vec3(), kLegsObjectProbeRadius, normals, points, depths, seconds, nullptr,
                                nullptr))
            return true;
    }
    return false;
}

void MechLegsObject::probeFeet()
{
    const math::Mat4& m = getAbsoluteTransformation();
    const math::Vec3 origin = m.getTranslation();
    const math::Vec3 right = m.getRow(0);
    const math::Vec3 up = m.getRow(1);
    // For an upright walker at height 10 the probe points lie at 7.7. The terrain ray runs from
    // there down to 6.7, and the object sphere, centred at 7.2 with radius 0.5, reaches down to
    // 6.7 too. The ray goes straight down in the world, while the other offsets tilt with the
    // body.
    const math::Vec3 probes[2] = {origin - right * kLegsProbeSide - up * kLegsProbeDepth,
                                  origin + right * kLegsProbeSide - up * kLegsProbeDepth};
    int* counters[2] = {&m_leftFootTicks, &m_rightFootTicks};
    for (int i = 0; i < 2; ++i) {
        const math::Vec3& p = probes[i];
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
            continue;
        if (physics::g_heightmapCluster) {
            math::Vec3 hit, normal;
            float distance = 0.0f;
            std::uint8_t material = 0;
            if (physics::g_heightmapCluster->rayTest(p, p - math::Vec3(0.0f, kLegsTerrainProbe, 0.0f), hit, distance,
                                                     normal, material, false))
                *counters[i] = kLegsFootHoldTicks;
        }
        if (probeObjects(p - up * kLegsObjectProbeRadius))
            *counters[i] = kLegsFootHoldTicks;
    }
}

void MechLegsObject::update(float dt, int flags)
{
    Bundle::update(dt, flags);
    if (!m_isActive)
        return;
    world::IPlayerControlObject* control = static_cast<world::IPlayerControlObject*>(world::getPlayerControlObject(this));
    world::IPlayer* local = world::g_playerManager ? world::g_playerManager->getLocalPlayer() : nullptr;
    if (local && control && control->getOccupingPlayer() == local)
        updateMoveState();
    if (world::IArmorComponent* armor = world::findArmorComponent(this))
        if (armor->isInFinalState())
            if (world::IObject* keepUp = getKeepUpForceObject())
                keepUp->handleEvent(kLegsEventDestroyed, 0, 0);
    // Legs whose control object has no occupant stop walking. Without a control object the state
    // is left as it is.
    if (control && !control->isOccupied(false) && m_moveState != MLSIdle)
        m_moveState = MLSIdle;

    // The target depends on the state alone, not on how far the throttle is pushed: 7.5 forward,
    // 9.75 sprinting, -4.5 backward. Turning and crouching have a target of 0.
    float target = 0.0f;
    if (m_moveState == MLSForward)
        target = kMechLegsForwardSpeed * (m_isSprinting ? kMechLegsSprintFactor : 1.0f);
    else if (m_moveState == MLSBackward)
        target = -kMechLegsBackwardSpeed;
    const float turnDirection = m_moveState == MLSTurnRight ? 1.0f : m_moveState == MLSTurnLeft ? -1.0f : 0.0f;
    // Must be read before m_speed changes: slowing to 0 takes a single step, so afterwards the
    // flag could never be true.
    const bool stopping = m_speed > 0.0f && target == 0.0f;
    const float rate = std::fabs(m_speed) > std::fabs(target) ? kLegsDecelerationRate : kLegsAccelerationRate;
    // From rest towards 7.5 the speed goes 6.75, then 7.425. From 7.5 to backward it is -4.5 after
    // one step, because the larger present speed selects the full rate.
    m_speed += rate * (target - m_speed);
    if (std::fabs(m_speed) < kLegsDeadZone || !std::isfinite(m_speed))
        m_speed = 0.0f;

    world::IObject* root = world::getRoot(this);
    // Turning and pushes act on the root's node. Legs that are themselves the root get none, but
    // their speed and foot contacts are still kept up to date.
    physics::IPhysicsNode* node = root != this ? physics::getPhysicsNode(root) : nullptr;
    const math::Mat4& m = getAbsoluteTransformation();
    const math::Vec3 right = m.getRow(0);
    const math::Vec3 up = m.getRow(1);
    math::Vec3 walk = m.getRow(2) * m_speed;
    m_walkVelocity = math::isFiniteVector(walk) ? walk : math::Vec3();
    if (node) {
        if (m_moveState != MLSIdle)
            node->wakeUp();
        // Coming to a stop from forward walking, the speed is already 0 here, so this clears the
        // body's whole velocity, the vertical part included.
        if (stopping)
            node->setVelocity(m_walkVelocity);
        float turn = 0.0f;
        if (turnDirection != 0.0f)
            turn = turnDirection * kLegsTurnRate;
        else if (m_moveState == MLSForward && m_turn != 0.0f)
            turn = m_turn * kLegsTurnRate;
        else if (m_moveState == MLSBackward && m_turn != 0.0f)
            turn = -m_turn * kLegsTurnRate;
        if (turn != 0.0f)
            node->addAngularVelocity(up * turn);
    }

    probeFeet();
    // Read before the counters run down, so one touch counts for 10 updates, the one that found it
    // included. This bridges short gaps between contacts.
    const bool left = m_leftFootTicks > 0;
    const bool rightFoot = m_rightFootTicks > 0;
    m_leftFootTicks = std::max(m_leftFootTicks - 1, 0);
    m_rightFootTicks = std::max(m_rightFootTicks - 1, 0);
    if (!node)
        return;
    const int now = static_cast<int>(core::getTick());
    // Standing on the left foot alone pushes to the right and the other way round, towards the
    // side without contact. The push waits while a period started by the branch below is still
    // running.
    if (now >= m_nextPushTick && left != rightFoot) {
        node->addForceAtOffset(math::Vec3(), right * (left ? kMechLegsBalancePush : -kMechLegsBalancePush));
    } else if (!left && !rightFoot && std::fabs(node->getVelocity().y) < kLegsNoFootSpeedLimit) {
        // The direction is chosen once per period and pushed every step.
        if (now >= m_nextPushTick) {
            // A negative right.y means the right side is the lower one, so the push goes towards
            // the lower side; a level body is pushed to the left.
            m_pushForce = right.y < 0.0f ? kMechLegsBalancePush : -kMechLegsBalancePush;
            m_nextPushTick = now + kLegsNoFootPushTicks;
        }
        node->addForceAtOffset(math::Vec3(), right * m_pushForce);
    }
}

} // namespace game
