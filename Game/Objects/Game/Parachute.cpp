/*
 * Runs a parachute from opening to removal. A timed event renews itself to refresh the descent
 * state, while on the server an accepted hit starts m_landingCountdown, which update() runs down.
 * The end of the countdown puts the player out and posts the removal event, whose handler frees a
 * soldier still attached and destroys the object. A positive m_landingCountdown also serves as the
 * landed mark, and m_removed stops further landings and state updates.
 */
#include "Game/Objects/Game/Parachute.h"

#include "Animation/BoneAnimation/AnimationSystemInstance.h"
#include "Core/Math/Matrix.h"
#include "Core/Vars.h"
#include "Game/Common/PhysicsUpdate.h"
#include "Game/Objects/MaterialSystem/Material.h"
#include "Game/Objects/MaterialSystem/MaterialManager.h"
#include "Game/Common/IGameServer.h"
#include "Game/Objects/Game/ObjectTreeFunctions.h"
#include "Game/Objects/Game/ParachuteTemplate.h"
#include "Game/Objects/Game/Soldier.h"
#include "Game/Objects/Game/SoldierRules.h"
#include "Physics/HeightmapCluster.h"
#include "Physics/IPhysicsNode.h"
#include "Scene/Object/IPlayer.h"
#include "Scene/Object/ObjectFlags.h"
#include "Scene/Object/ObjectManager.h"
#include "Scene/Object/WorldServices.h"

#include <cmath>

namespace game {

namespace {

// The descent states a seat animation is told about.
constexpr std::uint32_t kParachuteStateBits = PDSHigh | PDSNearGround | PDSLanded;

float parachuteMassOf(world::IObject* object)
{
    physics::IPhysicsNode* node = object ? physics::getPhysicsNode(object) : nullptr;
    // An object without a physics node counts as mass 1, which keeps the comparison in hitLands()
    // defined.
    return node ? node->getMass() : 1.0f;
}

} // namespace

Parachute::Parachute(ParachuteTemplate* objectTemplate)
    : PlayerControlObject(objectTemplate), m_isPod(objectTemplate && objectTemplate->getIsPod())
{
}

void* Parachute::queryInterface(int interfaceId)
{
    if (interfaceId == kIdParachuteObject)
        return static_cast<IParachuteObject*>(this);
    return PlayerControlObject::queryInterface(interfaceId);
}

bool Parachute::landingDisabled() const
{
    // The variable is looked up once, but its value is read on each call, so a change during play
    // takes effect.
    static int* const debug = core::Vars::getInt("parachute-debug", 0);
    return debug && *debug == 1;
}

void Parachute::postEvent(int event, float delay)
{
    // Without an object manager the event is dropped.
    if (world::g_objectManager)
        world::g_objectManager->addTimedCallback(this, event, delay);
}

void Parachute::initialize()
{
    // Starts the chain of state updates; from then on handleEvent() posts the next one each time.
    postEvent(PAEStateUpdate, kParachuteStatePeriod);
    PlayerControlObject::initialize();
    if (landingDisabled())
        disableObjectTreePhysicsShallow(this, false);
}

void Parachute::restoreFromObjectCache()
{
    // A cached object does not pass through initialize() here, so the chain of state updates is
    // started again.
    postEvent(PAEStateUpdate, kParachuteStatePeriod);
    PlayerControlObject::restoreFromObjectCache();
}

void Parachute::disableCachedObject()
{
    // Cleared before the object is cached, so that a reused parachute does not begin as landed or
    // removed.
    m_landingCountdown = -1.0f;
    m_descentState = PDSNone;
    m_previousDescentState = PDSNone;
    m_removed = false;
    PlayerControlObject::disableCachedObject();
}

void Parachute::setState(int state)
{
    // The periodic update comes through here even without a change, so after two equal updates the
    // previous state equals the current one.
    m_previousDescentState = m_descentState;
    m_descentState = state;
}

void Parachute::setDescentState(int state)
{
    if (state == m_descentState)
        return;
    setState(state);
    showDescentState();
}

void Parachute::updateDescentState()
{
    // Only the server derives the state from the height; elsewhere the value last set is just
    // shown again.
    if (vehicleRulesSayServer()) {
        const math::Vec3 position = getAbsolutePosition();
        // Without a terrain the ground lies at height 0.
        const float ground =
            physics::g_heightmapCluster ? physics::g_heightmapCluster->getHeight(position.x, position.z) : 0.0f;
        const float height = position.y - ground;
        // A running countdown outranks the height, so a landed parachute does not fall back to a
        // descent state.
        if (m_landingCountdown > 0.0f)
            setState(PDSLanded);
        else
            setState(height < kParachuteNearGroundHeight ? PDSNearGround : PDSHigh);
    }
    showDescentState();
}

void Parachute::showDescentState()
{
    if (anim::AnimationSystemInstance* seat = getSeatAnimation()) {
        // The state bits are cleared first, since a message set earlier would otherwise remain
        // beside the new one.
        seat->clearMessage(kParachuteStateBits);
        seat->setMessage(static_cast<std::uint32_t>(m_descentState) & kParachuteStateBits);
    }
}

bool Parachute::enter(world::IPlayer* player)
{
    if (!PlayerControlObject::enter(player))
        return false;
    setTeam(player->getTeam());
    // A pod keeps its full orientation and skips the levelling.
    if (m_isPod)
        return true;
    // Upright, keeping the position and the heading.
    const math::Mat4& now = getAbsoluteTransformation();
    float yaw = 0.0f, pitch = 0.0f, roll = 0.0f;
    now.getYawPitchRoll(yaw, pitch, roll);
    math::Mat4 level;
    // A heading of 90 with pitch 20 and roll 5 becomes 90, 0, 0.
    level.setRotationDegrees(yaw, 0.0f, 0.0f);
    level.setTranslation(now.getTranslation());
    setAbsoluteTransformation(level);
    return true;
}

math::Vec3 Parachute::ownVelocity() const
{
    physics::IPhysicsNode* node = physics::getPhysicsNode(const_cast<Parachute*>(this));
    return node ? node->getVelocity() : math::Vec3();
}

void Parachute::exit()
{
    // An empty parachute has nobody to let out and stays.
    if (!m_player)
        return;
    // Soldier, position and velocity are read before the base exit, which may empty the seat. The
    // velocity is handed to him afterwards so that he does not stop in the air.
    world::IObject* soldier = m_childVehicle.get();
    if (soldier) {
        // He leaves where he hangs, moving as the parachute does.
        m_exitPosition = soldier->getAbsolutePosition();
        m_exitPositionSet = true;
    }
    const math::Vec3 velocity = ownVelocity();
    PlayerControlObject::exit();
    if (soldier)
        if (physics::IPhysicsNode* node = physics::getPhysicsNode(soldier))
            node->setVelocity(velocity);
    if (vehicleRulesSayServer())
        postEvent(PAERemove, kParachuteRemovalDelay);
}

void Parachute::exitKilled()
{
    if (!m_player)
        return;
    PlayerControlObject::exitKilled();
    // A countdown already running is kept, so a death after touchdown does not delay the release.
    if (!(m_landingCountdown > 0.0f))
        m_landingCountdown = kParachuteLandingDelay;
    setState(PDSLanded);
    showDescentState();
}

bool Parachute::hitLands(world::IObject* other, const math::Vec3& velocity) const
{
    float impact = velocity.length();
    // A parachute of mass 100 against an object of mass 20 exceeds 4 x 20, so the impact is set to
    // 1 whatever the speed; against mass 30 the real speed counts.
    if (other && parachuteMassOf(const_cast<Parachute*>(this)) > 4.0f * parachuteMassOf(other))
        impact = 1.0f;
    // Written as a negated comparison so that a NaN impact is refused too. A hit without an object
    // skips this test and lands.
    if (other && !(impact >= kParachuteMinimumImpact))
        return false;
    // On a flagged object the landing counts only while its root moves slowly enough; a root
    // without a physics node does not qualify.
    if (other && (other->getFlags() & kParachuteMovingObjectFlag)) {
        world::IObject* root = world::getRoot(other);
        physics::IPhysicsNode* node = root ? physics::getPhysicsNode(root) : nullptr;
        return node && node->getVelocity().length() <= kParachuteMovingObjectSpeed;
    }
    return true;
}

bool Parachute::onHit(world::IObject* other, const math::Vec3& velocity, const math::Vec3& normal,
                      const math::Vec3& offset, int material, int otherMaterial, const world::CollisionHit* hit,
                      const world::CollisionHit* otherHit)
{
    // Further hits during the countdown do not restart it. The base class gets the hit in either
    // case.
    if (vehicleRulesSayServer() && !(m_landingCountdown > 0.0f) && !landingDisabled() && !m_removed &&
        hitLands(other, velocity)) {
        Material* surface = g_materialManager && otherMaterial >= 0
                                ? g_materialManager->getMaterialById(static_cast<unsigned>(otherMaterial))
                                : nullptr;
        m_landingCountdown = surface && surface->getType() == 1 ? kParachuteLandingDelayKind1 : kParachuteLandingDelay;
        // The countdown runs in the update, which an empty parachute does
        // not get otherwise.
        updateFlags(world::OFHasUpdate, 0);
    }
    return PlayerControlObject::onHit(other, velocity, normal, offset, material, otherMaterial, hit, otherHit);
}

void Parachute::update(float dt, int flags)
{
    if (m_landingCountdown > 0.0f) {
        m_landingCountdown -= dt;
        if (m_landingCountdown <= 0.0f) {
            // The step that crosses zero, such as 0.05 less 0.1, sets the idle value -1 first, so
            // the release runs once per landing.
            m_landingCountdown = -1.0f;
            releaseAfterLanding();
        }
    }
    PlayerControlObject::update(dt, flags);
}

void Parachute::releaseAfterLanding()
{
    if (!vehicleRulesSayServer() || m_removed)
        return;
    if (world::IPlayer* player = m_player) {
        // The reference keeps the player valid through the server call, after which he is still
        // compared and released.
        player->addRef();
        if (IGameServer* server = findGameServer())
            server->exitVehicle(player, true, true);
        // Covers a missing server or one that left him aboard. The base exit is called directly,
        // so this path does not post a second removal.
        if (m_player == player)
            PlayerControlObject::exit();
        player->release();
    }
    // Hidden and without collision for the delay until the removal event.
    updateFlags(0, world::OFIsVisible | world::OFHasCollision);
    postEvent(PAERemove, kParachuteRemovalDelay);
}

void Parachute::removeParachute()
{
    // Several removal events may be pending, from exit() and from the landing; those after the
    // first end here.
    if (m_removed)
        return;
    if (world::IObject* soldier = m_childVehicle.get()) {
        // Leaving the seat may drop the last other reference, so the soldier is held until he is
        // fully set up.
        soldier->addRef();
        if (world::IObject* seat = soldier->getParent())
            seat->removeChild(soldier);
        disablePhysicsRecursive(soldier);
        if (auto* own = dynamic_cast<Soldier*>(soldier)) {
            own->setDiedInVehicle(true);
            own->exitVehicle();
        }
        soldier->updateFlags(world::OFHasCollision, 0);
        if (physics::IPhysicsNode* node = physics::getPhysicsNode(soldier))
            node->setVelocity(ownVelocity());
        m_childVehicle = world::ObjectHandlePtr();
        soldier->release();
    }
    // Set before the destruction, so that an event arriving during it does not start the removal
    // again.
    m_removed = true;
    world::IWorldGame* game = world::getWorldGame();
    if (game && game->destroyObject(this))
        return;
    // Without a game server the rules remove it.
    if (ISoldierRules* rules = getSoldierRules())
        rules->destroyObject(this);
}

void Parachute::handleEvent(int event, int a, int b)
{
    switch (event) {
    case PAEStateUpdate:
        // Returning before the new post is what ends the chain of state updates.
        if (m_removed)
            return;
        postEvent(PAEStateUpdate, kParachuteStatePeriod);
        updateDescentState();
        return;
    case PAERemove:
        removeParachute();
        return;
    default:
        PlayerControlObject::handleEvent(event, a, b);
    }
}

} // namespace game
