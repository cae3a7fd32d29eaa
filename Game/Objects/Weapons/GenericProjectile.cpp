/*
 * Runs a weapon projectile through one flight at a time, from launch to end, with its thrust,
 * steering and camera switch. launch() rebuilds the flight state, informs the components and posts
 * timed messages to the object itself, which come back through handleEvent() to start the flight
 * or end its life. In each step update() passes the seek component's target on to the follow and
 * detonation components, and steer() turns the outcome into acceleration. endFlight() undoes a
 * launch, whether it comes from destroy() or from parking in the cache. m_launched pairs the two,
 * m_ended silences the stepping and m_inFlight gates the thrust. Component pointers are fetched by
 * initialize() and by the cache restore, so one of these has to run before launch().
 */
#include "Game/Objects/Weapons/GenericProjectile.h"

#include "Core/Math/Random.h"
#include "Core/SimulationClock.h"
#include "Core/System.h"
#include "Game/Common/PhysicsUpdate.h"
#include "Game/Objects/Base/PhysicsTypes.h"
#include "Game/Objects/Weapons/AICollisionNotice.h"
#include "Game/Objects/Weapons/GenericFireArm.h"
#include "Game/Objects/Weapons/GenericProjectileTemplate.h"
#include "Game/Objects/Weapons/ProjectileRules.h"
#include "Physics/IPhysicsNode.h"
#include "Physics/IResponsePhysics.h"
#include "Physics/ResponsePhysics.h"
#include "Physics/ResponseServices.h"
#include "Scene/Object/ICamera.h"
#include "Scene/Object/IObjectManager.h"
#include "Scene/Object/IPlayer.h"
#include "Scene/Object/IPlayerControlObject.h"
#include "Scene/Object/IPlayerManager.h"
#include "Scene/Object/ObjectFlags.h"

#include <cmath>

namespace game {

namespace {

// The flag that launch and stop change with the visibility.
constexpr std::uint32_t kProjectileVisualUpdateFlag = world::OFHasVisualUpdate;
// The messages children get at the start and the stop of a flight.
constexpr int kProjectileChildStartA = 68;
constexpr int kProjectileChildStartB = 0;
constexpr int kProjectileChildStopA = 1;
constexpr int kProjectileChildStopB = 69;
// A local copy lives this long whatever its template says.
constexpr float kProjectileLocalCopySeconds = 1.0f;

math::RandomGenerator& projectileRandom()
{
    // One generator, built on first use with a fixed seed and shared by all projectiles, so each
    // draw depends on how many were made before it.
    static math::RandomGenerator generator(1);
    return generator;
}

template <class Component>
Component* projectileComponentOf(world::IObject* object, int runtimeId)
{
    return static_cast<Component*>(object->getExtension(runtimeId, runtimeId));
}

world::ObjectHandlePtr projectileHandleOf(world::IObject* object)
{
    return object ? world::ObjectHandlePtr(object->getHandle()) : world::ObjectHandlePtr();
}

// The nearest player-control object at or above the object.
world::IPlayerControlObject* projectileControlAbove(world::IObject* object)
{
    // Stays null when the search finds no control object, so callers test the result.
    world::IPlayerControlObject* control = nullptr;
    world::findPlayerControlAncestor(object, &control);
    return control;
}

bool projectileIsGone(world::IObject* object)
{
    return !object || object->isObjectDestroyed();
}

} // namespace

// queryInterface() hands out a void pointer that was first converted to IProjectile, so it must be
// cast back to exactly that type. With two base classes the address may differ from that of the
// whole object.
IProjectile* asProjectile(world::IObject* object)
{
    return object ? static_cast<IProjectile*>(object->queryInterface(physics::kIdProjectile)) : nullptr;
}

// The class id yields the address of the GenericProjectile itself, not of its IProjectile base,
// hence the different cast from the one in asProjectile().
GenericProjectile* asGenericProjectile(world::IObject* object)
{
    if (!object || !object->queryInterface(physics::kIdProjectile))
        return nullptr;
    return static_cast<GenericProjectile*>(object->queryInterface(kClassIdGenericProjectileObject));
}

GenericProjectile::GenericProjectile(GenericProjectileTemplate* objectTemplate)
    : Bundle(objectTemplate), m_template(objectTemplate), m_currentDamage(objectTemplate->getDamage())
{
    if (objectTemplate->getPhysicsType() == world::PTMesh) {
        if (physics::IPhysicsNode* node = physics::getPhysicsNode(this)) {
            // A template value of -1 means unset and selects level 2; another value, such as 0 or
            // 3, is taken as it is.
            const int lod = objectTemplate->getOtherCollisionLod();
            node->setOtherCollisionLod(lod == -1 ? 2 : lod);
        }
    }
}

// Gives back the reference that setOwningPlayer() took, for a projectile destroyed without having
// been parked first.
GenericProjectile::~GenericProjectile()
{
    if (m_owningPlayer)
        m_owningPlayer->release();
}

void* GenericProjectile::queryInterface(int interfaceId)
{
    switch (interfaceId) {
    case physics::kIdProjectile:
        return static_cast<IProjectile*>(this);
    case kClassIdGenericProjectileObject:
        return this;
    default:
        return Bundle::queryInterface(interfaceId);
    }
}

// --- components -------------------------------------------------------------------

void GenericProjectile::fetchComponents()
{
    // A component the object lacks leaves a null pointer here, which is why every use elsewhere
    // tests the pointer first.
    m_collision = projectileComponentOf<ICollisionComp>(this, kIdProjCollisionComp);
    m_detonation = projectileComponentOf<IDetonationComp>(this, kIdProjDetonationComp);
    m_seek = projectileComponentOf<ISeekComp>(this, kIdProjSeekComp);
    m_follow = projectileComponentOf<IFollowComp>(this, kIdProjFollowComp);
    m_ricochet = projectileComponentOf<IRicochetComp>(this, kIdProjRicochetComp);
    m_penetrate = projectileComponentOf<IPenetrateComp>(this, kIdProjPenetrateComp);
    m_sound = projectileComponentOf<IProjSoundComp>(this, kIdProjSoundComp);
    if (m_sound)
        m_sound->attach(m_template);
}

// The pointers stay null while the object is parked; restoreFromObjectCache() fetches them again.
void GenericProjectile::clearComponents()
{
    m_collision = nullptr;
    m_detonation = nullptr;
    m_seek = nullptr;
    m_follow = nullptr;
    m_ricochet = nullptr;
    m_penetrate = nullptr;
    m_sound = nullptr;
}

// --- life ---------------------------------------------------------------------------

void GenericProjectile::initialize()
{
    Bundle::initialize();
    // The second argument holds the flags to clear. The object stays out of the update and the
    // grid until launch() sets the flags that flight needs.
    updateFlags(0, world::OFHasUpdate | world::OFIsInGrid);
    updateDescendantFlags(0, world::OFHasUpdate | world::OFIsInGrid);
    // A networkable projectile starts out as ended, so update() and the start and detonate
    // messages do nothing until launch() clears the mark.
    if (getNetworkable())
        m_ended = true;
    fetchComponents();
    m_projectileCamera = nullptr;
    m_projectileCameraObject = nullptr;
    if (m_template->getUseProjectileCamera()) {
        // The first direct child that answers as a camera wins. Both pointers are kept: the
        // interface gives the camera id, and the object is what the player control adds, removes
        // and compares.
        for (world::IObject* child = getFirstChild(); child; child = child->getNextSibling()) {
            auto* camera = static_cast<world::ICamera*>(child->queryInterface(world::kIdCamera));
            if (camera) {
                m_projectileCamera = camera;
                m_projectileCameraObject = child;
                break;
            }
        }
    }
}

// Parking cleared the component pointers, so they are fetched anew. The local-copy mark is dropped
// too, as it would otherwise shorten the next flight's life to that of a copy.
void GenericProjectile::restoreFromObjectCache()
{
    Bundle::restoreFromObjectCache();
    m_isLocalCopy = false;
    fetchComponents();
}

void GenericProjectile::disableCachedObject()
{
    // The flight has to end before the components are cleared, because endFlight() still calls the
    // collision and sound components.
    endFlight(false);
    Bundle::disableCachedObject();
    clearComponents();
    // A parked projectile keeps no player alive; the next launch names its
    // owner again.
    setOwningPlayer(nullptr);
}

void GenericProjectile::destroy(bool calledDirectly)
{
    // The argument is inverted: a direct call ends the flight with removeFromWorld false. That
    // value goes to the collision component's onStop() and changes nothing else in endFlight().
    endFlight(!calledDirectly);
    Bundle::destroy(calledDirectly);
}

bool GenericProjectile::simulatedHere()
{
    return projectileRules().isServer() || !getNetworkable();
}

bool GenericProjectile::templateIsNetworked()
{
    // Asks the template, not the object: a template counts as networked once it names network
    // info, while simulatedHere() asks the object's own network state.
    return !m_template->getNetworkableInfo().empty();
}

float GenericProjectile::secondsSinceLaunch() const
{
    // One tick is a thirtieth of a second, so 45 ticks after launch give 1.5 seconds.
    return static_cast<float>(core::getTick() - m_launchTick) * 0.033333335f;
}

float GenericProjectile::drawTimeToLive()
{
    return m_template->getTimeToLive().sample(projectileRandom());
}

void GenericProjectile::cancelOwnMessages()
{
    if (world::g_objectManager)
        world::g_objectManager->removeTimedCallbacks(this);
}

// Both messages go to one child before the next is served, and the loop itself reaches direct
// children only.
void GenericProjectile::sendToChildren(int first, int second)
{
    for (world::IObject* child = getFirstChild(); child; child = child->getNextSibling()) {
        child->handleEvent(first, 0, 0);
        child->handleEvent(second, 0, 0);
    }
}

// --- launch -------------------------------------------------------------------------

void GenericProjectile::launch()
{
    // A second call during a flight changes nothing; endFlight() has to clear m_launched before
    // the object can be launched again.
    if (m_launched)
        return;
    // Whatever a former flight of this pooled object left waiting.
    cancelOwnMessages();
    m_launched = true;
    m_userValue = 0;
    m_occupants.clear();

    // Flag changes are collected in these two masks and applied at the very end, after the
    // components have had their launch calls.
    std::uint32_t setMask = 0;
    std::uint32_t clearMask = 0;
    const bool guided = m_follow || m_seek;
    // A copy is a projectile marked as local, or a networkable one away from the server. A guided
    // copy flies without collision; an unguided one keeps it.
    const bool copy = m_isLocalCopy || (!projectileRules().isServer() && getNetworkable());
    if (copy && guided)
        clearMask |= world::OFHasCollision;
    else
        setMask |= world::OFHasCollision;

    m_launchClockTime = core::g_system ? static_cast<float>(core::g_system->getTime()) : 0.0f;
    m_launchGameTime = static_cast<float>(core::getGameTime());
    m_ended = false;
    if (m_detonation)
        m_detonation->onLaunch();
    m_launchTick = core::getTick();
    m_hitMaterial = 0;
    // Far enough in the past to count as no recent hit: onTimeToLive() compares the current tick
    // with this value plus 10, and -990 lies below every tick.
    m_hitTick = -1000;
    m_currentDamage = m_template->getDamage();
    m_hitNormal = math::Vec3(0.0f, 0.0f, 1.0f);
    m_hitObject = world::ObjectHandlePtr();
    m_hitPosition = math::Vec3();
    m_firstHitTick = 0;
    m_countsHits = false;
    // The rest of the flight state, so no relaunch inherits it.
    m_hasCollided = false;
    m_activeDefenseHit = false;
    m_inFlight = false;
    m_startPosition = getAbsolutePosition();

    if (m_template->getInvisible())
        clearMask |= kProjectileVisualUpdateFlag | world::OFIsInGrid | world::OFIsVisible;
    else
        setMask |= world::OFIsInGrid | world::OFIsVisible;

    // A former flight may have gone through stop(), which disables physics for the whole tree, so
    // it is reset and switched on again before the components launch.
    resetObjectTreePhysics(this, false);
    if (isObjectPhysicsDisabled(this))
        enableObjectTreePhysics(this, false);

    if (m_sound)
        m_sound->onLaunch();
    if (m_seek)
        m_seek->onLaunch();
    if (m_follow)
        m_follow->onLaunch();

    // A follow component with target activation holds the flight back: update() starts it once the
    // seek component has found a target. Otherwise the flight begins at once or, with a positive
    // start delay, through a timed message.
    if (!(m_follow && m_follow->hasTargetActivation())) {
        const float delay = m_template->getStartDelay();
        if (delay <= 0.0f)
            startFlight();
        else if (world::g_objectManager)
            world::g_objectManager->addTimedCallback(this, kProjectileStartFlight, delay);
    }

    // The life time counts from launch, not from the start of the flight. With a start delay of
    // 0.5 seconds and a life of 3, about 2.5 seconds of flight remain.
    const float timeToLive = m_isLocalCopy ? kProjectileLocalCopySeconds : drawTimeToLive();
    if (world::g_objectManager)
        world::g_objectManager->addTimedCallback(this, kProjectileTimeToLive, timeToLive);

    // Components that step, and thrust, need the per-step update.
    const bool wantsUpdate = (m_collision && m_collision->needsUpdate()) ||
                             (m_detonation && m_detonation->needsUpdate()) || (m_seek && m_seek->needsUpdate()) ||
                             (m_follow && m_follow->needsUpdate()) || m_template->getAcceleration() > 0.0f;
    if (wantsUpdate)
        setMask |= world::OFHasUpdate;

    ++m_launchCount;
    if (m_template->getAddToProjectileList())
        projectileRules().addProjectile(this);

    if (m_collision)
        m_collision->onLaunch();
    // Flags go to the projectile and to its descendants alike, first those to set, then those to
    // clear.
    updateFlags(setMask, 0);
    updateDescendantFlags(setMask, 0);
    updateFlags(0, clearMask);
    updateDescendantFlags(0, clearMask);
}

// Records the start position again, replacing the one launch() took. The rest runs on the server
// for a networkable projectile with an owner, so the launcher, the carrier and the owner have to
// be set before this call.
void GenericProjectile::onLaunched()
{
    m_startPosition = getAbsolutePosition();
    if (!m_owningPlayer || !projectileRules().isServer() || !getNetworkable())
        return;
    world::IObject* launcher = m_launcher.get();
    world::IObject* carrier = m_noCollisionObject.get();
    world::IPlayerControlObject* control = projectileControlAbove(carrier);
    IFireArm* fireArm = asFireArm(launcher);
    // The missile is announced only if launcher and carrier still exist, the carrier sits under a
    // player control and the launcher is a fire arm with an item index. The camera start below
    // doesn't depend on this.
    if (!projectileIsGone(launcher) && !projectileIsGone(carrier) && control && fireArm) {
        const int itemIndex = fireArm->getItemIndex();
        if (itemIndex != -1) {
            const bool fromDefaultVehicle =
                control->getOccupingPlayer() != nullptr || carrier == m_owningPlayer->getDefaultVehicle();
            projectileRules().announceMissile(this, m_owningPlayer->getIndex(), itemIndex, fromDefaultVehicle);
        }
    }
    startProjectileCamera();
}

void GenericProjectile::startFlight()
{
    m_inFlight = true;
    sendToChildren(kProjectileChildStartA, kProjectileChildStartB);
    if (physics::IPhysicsNode* node = physics::getPhysicsNode(this))
        node->wakeUp();
    // Guidance waits for the seek component's tracking delay: a flight started at tick 1000 with a
    // delay of 15 may follow from tick 1015.
    if (m_follow && m_seek)
        m_follow->setStartTick(static_cast<int>(core::getTick()) + m_seek->getTrackingDelayTicks());
}

// Halts thrust and tells the children, but leaves m_ended alone. The projectile therefore goes on
// being updated, and a target gained later can start the flight again.
void GenericProjectile::stopFlight()
{
    m_inFlight = false;
    sendToChildren(kProjectileChildStopA, kProjectileChildStopB);
    if (physics::IPhysicsNode* node = physics::getPhysicsNode(this))
        node->wakeUp();
}

// --- per step -----------------------------------------------------------------------

void GenericProjectile::update(float dt, int flags)
{
    if ((flags & 4) || m_ended)
        return;
    bool steered = false;
    world::IObject* target = nullptr;
    // With a launch at tick 1000 and an arming delay of 30, this turns true at tick 1030. Until
    // then seeking, following and detonation are held back, while collision already runs.
    const bool armed = core::getTick() >= m_launchTick + static_cast<unsigned>(m_template->getArmingDelayTicks());
    // False on a client whose template is networked; such a projectile skips the component updates
    // in the block below.
    const bool driven = !(!projectileRules().isServer() && templateIsNetworked());
    if (driven) {
        if (armed) {
            int followDelay = 0;
            if (m_seek) {
                m_seek->update(dt, flags);
                target = m_seek->getTarget();
                followDelay = m_seek->getTrackingDelayTicks();
            }
            if (m_follow) {
                // The follow component still holds the target of the previous step, so comparing
                // it with the new one shows whether a target was gained or lost. This has to be
                // read before setTarget() below overwrites it.
                const bool followHasTarget = m_follow->getTarget() != nullptr;
                if (m_follow->hasTargetActivation()) {
                    // With target activation the flight follows the target: losing it stops the
                    // thrust, gaining one starts it.
                    if (!target && followHasTarget)
                        stopFlight();
                    else if (target && !followHasTarget)
                        startFlight();
                } else if (target && !followHasTarget) {
                    // The motor already runs here, so a newly gained target just restarts the
                    // tracking delay before guidance sets in.
                    m_follow->setStartTick(static_cast<int>(core::getTick()) + followDelay);
                }
                m_follow->setTarget(target);
                if (m_inFlight)
                    steered = m_follow->update(dt, flags);
            }
        }
        if (m_collision)
            m_collision->update(dt, flags);
        if (armed && m_detonation) {
            // The target is null without a seek component or when that component has found
            // nothing.
            m_detonation->setTarget(target);
            m_detonation->update(dt, flags);
        }
    }
    // Tested a second time, so that a flight ended during the component updates gets no steering.
    if (m_ended)
        return;
    // Serves the local copy on a client, where the block above is skipped for a networked
    // template.
    if (m_isLocalCopy && m_collision)
        m_collision->update(dt, flags);
    steer(steered, m_follow);
}

// Needs a physics node, a positive acceleration and a running flight; without acceleration there
// is no braking either. steered is true only if the follow component's update said so, so follow
// can't be null wherever steered holds.
void GenericProjectile::steer(bool steered, IFollowComp* follow)
{
    physics::IPhysicsNode* node = physics::getPhysicsNode(this);
    const float acceleration = m_template->getAcceleration();
    if (!node || !(acceleration > 0.0f) || !m_inFlight)
        return;
    const bool hasDirection = m_template->getHasDirection();
    if (steered && hasDirection) {
        if (const math::Mat4* orientation = follow->getOrientation()) {
            // The speed is read before the node is reset and given back along the new forward
            // axis. A missile at 80 that turns by 10 degrees still flies at 80, from the same
            // position.
            const float speed = node->getVelocity().length();
            math::Mat4 transform = *orientation;
            transform.setTranslation(getAbsolutePosition());
            setAbsoluteTransformation(transform);
            node->reset(true);
            node->setVelocity(orientation->getRow(2) * speed);
        }
    }
    // Read after the turn above, so that thrust acts along the new heading.
    const math::Vec3 forward = getAbsoluteTransformation().getRow(2);
    const math::Vec3 v = node->getVelocity();
    const float speed = v.length();
    // At rest the direction of motion is undefined: no thrust and no
    // braking this step.
    if (!(speed > 0.0f) || !std::isfinite(speed))
        return;
    const math::Vec3 direction = v * (1.0f / speed);
    // The part of the velocity that points along the nose: 50 when flying straight ahead at 50, 0
    // when sliding sideways and -50 when moving backwards.
    const float along = math::Vec3::dot(direction, forward) * speed;

    float limit = m_template->getMaxSpeed();
    // A negative target speed means the follow component sets none, and the template's maximum
    // stands. Zero counts as a real limit.
    if (follow && follow->getTargetSpeed() >= 0.0f)
        limit = follow->getTargetSpeed();

    // Without a follow component this is true, so an unguided projectile never reaches the braking
    // below. A magnetic one without a target doesn't thrust. The others thrust below the limit,
    // and a non-magnetic one only while it isn't moving backwards. With a limit of 100 and a speed
    // of 120, a guided projectile goes on to the braking.
    bool thrust;
    if (!follow)
        thrust = true;
    else if (follow->isMagnetic() && !follow->getTarget())
        thrust = false;
    else
        thrust = speed < limit && (follow->isMagnetic() || along >= 0.0f);

    if (thrust) {
        // The limit is tested again for the unguided case, which skipped it above. A limit of 0
        // allows no thrust at all.
        if (speed <= limit && limit > 0.0f) {
            // A projectile without a heading of its own is pushed along the follow component's
            // direction, and gets no push while it isn't steered. One with a heading is pushed
            // along its nose.
            if (steered && !hasDirection) {
                node->wakeUp();
                node->addAcceleration(follow->getDirection() * acceleration);
            } else if (hasDirection) {
                node->wakeUp();
                node->addAcceleration(forward * acceleration);
            }
        }
        return;
    }
    // Braking applies only while the projectile moves forward, so it can't begin to push one that
    // already goes backwards. With a heading it acts against the nose, else against the motion.
    const float braking = m_template->getDeAcceleration();
    if (along > 0.0f && braking > 0.0f) {
        if (hasDirection)
            node->addAcceleration(forward * -braking);
        else if (steered)
            node->addAcceleration(direction * -braking);
    }
}

// --- messages -----------------------------------------------------------------------

void GenericProjectile::handleEvent(int event, int a, int b)
{
    switch (event) {
    case kProjectileStartFlight:
        // The delayed start can arrive after stop() has ended the flight, and must not set it
        // moving again.
        if (!m_ended)
            startFlight();
        return;
    case kProjectileDestroyed:
    case kProjectileTimeToLive:
        onTimeToLive();
        return;
    case kProjectileDetonate:
        if (!m_ended)
            detonate(false);
        return;
    case kProjectileRemove:
        remove();
        return;
    default:
        Bundle::handleEvent(event, a, b);
    }
}

void GenericProjectile::onTimeToLive()
{
    // A local copy never detonates here. If setLinkedProjectile() has cleared m_mayRemove, the
    // timeout is ignored, and the projectile that holds the link deletes the copy instead.
    if (m_isLocalCopy) {
        if (m_mayRemove)
            remove();
        return;
    }
    if (!m_ended && simulatedHere()) {
        physics::IPhysicsNode* node = physics::getPhysicsNode(this);
        // A projectile still moving, with no hit in the last 10 ticks, gets hit data for a burst
        // in the air: no object, material 0, its own position and a normal facing back along its
        // nose. After a hit at tick 500 the real data stands through tick 510 and is replaced from
        // 511 on.
        if (node && node->getVelocity().length() > 1.0f &&
            static_cast<int>(core::getTick()) > m_hitTick + 10) {
            m_hitMaterial = 0;
            m_hitNormal = getAbsoluteTransformation().getRow(2) * -1.0f;
            m_hitObject = world::ObjectHandlePtr();
            m_hitPosition = getAbsolutePosition();
        }
    }
    // Both outcomes pass through handleEvent(), so the detonate and remove messages have one path
    // whether they are timed or direct.
    if (m_template->getHasOnTimeEffect() && !m_ended)
        handleEvent(kProjectileDetonate, 0, 0);
    else
        handleEvent(kProjectileRemove, 0, 0);
}

// A networkable object on a client isn't destroyed here but only stopped and hidden.
void GenericProjectile::remove()
{
    if (simulatedHere())
        projectileRules().destroyObject(this);
    else
        stop();
}

// m_launched stays set, so a later endFlight() still does the full cleanup, such as leaving the
// projectile list and informing the fire arm.
void GenericProjectile::stop()
{
    m_ended = true;
    updateFlags(0, world::OFIsVisible | world::OFHasCollision | world::OFIsInGrid | kProjectileVisualUpdateFlag);
    updateDescendantFlags(0, world::OFIsVisible | world::OFIsInGrid | kProjectileVisualUpdateFlag);
    disableObjectTreePhysics(this, false);
    // Only a projectile without a parent has its velocities cleared; one attached to another
    // object keeps what its node reports.
    if (!getParent()) {
        if (physics::IPhysicsNode* node = physics::getPhysicsNode(this)) {
            node->setVelocity(math::Vec3());
            node->setAngularVelocity(math::Vec3());
        }
    }
    stopFlight();
}

void GenericProjectile::endFlight(bool removeFromWorld)
{
    // This comes before the launch test, so a linked projectile is deleted even if this one was
    // never launched or has already ended. The handle is emptied before the deletion, so the link
    // is gone by the time that call runs.
    if (world::IObject* linked = m_linkedProjectile.get()) {
        m_linkedProjectile = world::ObjectHandlePtr();
        if (world::g_objectManager)
            world::g_objectManager->deleteObject(linked);
    }
    // Makes repeated calls harmless: parking an object whose flight destroy() has already ended
    // does nothing more here.
    if (!m_launched)
        return;
    // Nothing this flight sent itself may reach the next one.
    cancelOwnMessages();
    m_ended = true;
    m_launched = false;
    m_hitMaterial = 0;
    m_hitTick = -1000;
    m_hitObject = world::ObjectHandlePtr();
    if (m_collision)
        m_collision->onStop(removeFromWorld);
    if (m_sound)
        m_sound->stop();
    if (m_template->getAddToProjectileList())
        projectileRules().removeProjectile(this);
    // The AI report, the fire arm and the camera are served while m_launcher is still set; it is
    // emptied last. Clearing it earlier would leave the fire arm uninformed and the projectile
    // camera active.
    reportProjectileToAI(this, nullptr, 0);
    if (GenericFireArm* fireArm = asGenericFireArm(m_launcher.get()))
        fireArm->onProjectileEnded(this);
    restoreLauncherCamera();
    // Lifts the hold that setLinkedProjectile() may have placed, so the next flight of this object
    // can time out normally.
    m_mayRemove = true;
    stopFlight();
    m_hasCollided = false;
    m_launcher = world::ObjectHandlePtr();
}

// --- handles and values ---------------------------------------------------------------

void GenericProjectile::setLauncher(world::IObject* launcher)
{
    m_launcher = projectileHandleOf(launcher);
}

// The projectile holds one reference to its owner. The new player's is taken before the old one's
// is given back, and naming the same player again leaves the count as it is.
void GenericProjectile::setOwningPlayer(world::IPlayer* player)
{
    if (player == m_owningPlayer)
        return;
    if (player)
        player->addRef();
    if (m_owningPlayer)
        m_owningPlayer->release();
    m_owningPlayer = player;
}

void GenericProjectile::setNoCollisionObject(world::IObject* object)
{
    // The handle is stored in every case, because onLaunched() and the camera switch use it as the
    // object that carries the launcher. Only the physics exemption below depends on the template.
    m_noCollisionObject = projectileHandleOf(object);
    if (!object || !m_template->getNoInitialCollisionWithLauncher())
        return;
    physics::IResponsePhysics* response = physics::getResponse(this);
    // The class id proves the concrete type before the cast. The root is exempted, not the named
    // part.
    if (response && response->getClassId() == physics::kClassIdResponsePhysics)
        static_cast<physics::ResponsePhysics*>(response)->setNoCollisionObject(world::getRoot(object));
}

void GenericProjectile::setIgnoreList(const std::vector<world::IObject*>& objects)
{
    m_ignoreList.clear();
    for (world::IObject* object : objects)
        m_ignoreList.push_back(projectileHandleOf(object));
}

// Entries aren't filtered, so the result has the length and order of the list that was set, and
// callers must expect null entries.
std::vector<world::IObject*> GenericProjectile::getIgnoreList()
{
    std::vector<world::IObject*> objects;
    for (const world::ObjectHandlePtr& handle : m_ignoreList)
        objects.push_back(handle.get());
    return objects;
}

bool GenericProjectile::isOwnedByLocalPlayer()
{
    return m_owningPlayer && world::g_playerManager && world::g_playerManager->getLocalPlayer() == m_owningPlayer;
}

bool GenericProjectile::isWithinTeamKillTime()
{
    // A limit of -1 means the window never closes. With a limit of 5 and a launch at game time
    // 100, the answer is true up to, but not at, 105.
    const float limit = m_template->getTimeToRemoveTK();
    if (limit == -1.0f)
        return true;
    return static_cast<float>(core::getGameTime()) - m_launchGameTime < limit;
}

float GenericProjectile::getTimeToLiveLeft()
{
    return drawTimeToLive() + m_launchGameTime - static_cast<float>(core::getGameTime());
}

bool GenericProjectile::hasDirection()
{
    return m_template->getHasDirection();
}

int GenericProjectile::getTracerInterval()
{
    return m_template->getTracerInterval();
}

float GenericProjectile::getHitImpactModifier()
{
    return m_template->getHitImpactModifier();
}

bool GenericProjectile::getIncreaseRadius()
{
    return m_template->getIncreaseRadius();
}

float GenericProjectile::getTemplateDamage()
{
    return m_template->getDamage();
}

float GenericProjectile::getWaterDepth()
{
    physics::IPhysicsNode* node = physics::getPhysicsNode(this);
    return node ? node->getWaterDepth() : 0.0f;
}

float GenericProjectile::getBoundingRadius()
{
    // While launched, a positive tracer scaler replaces the bundle's own radius: a scaler of 2, a
    // size modifier of 1.5 and a maximum scaler of 4 give 12.
    const float scaler = m_template->getTracerScaler();
    if (m_launched && scaler > 0.0f)
        return scaler * m_template->getTracerSizeModifier() * m_template->getMaxTracerScaler();
    return Bundle::getBoundingRadius();
}

// Passing null only forgets the link and deletes nothing. A different projectile replaces the
// previous one, which is deleted; naming the same one again keeps it.
void GenericProjectile::setLinkedProjectile(world::IObject* projectile)
{
    if (!projectile) {
        m_linkedProjectile = world::ObjectHandlePtr();
        return;
    }
    if (world::IObject* previous = m_linkedProjectile.get())
        if (previous != projectile && world::g_objectManager)
            world::g_objectManager->deleteObject(previous);
    m_linkedProjectile = projectileHandleOf(projectile);
    // The linked projectile must outlive its own timer as a local copy, since this one now decides
    // when it goes.
    if (GenericProjectile* linked = asGenericProjectile(projectile))
        linked->m_mayRemove = false;
    // This projectile stops thrusting and loses its visibility and collision, but m_ended stays as
    // it was, so it is still stepped.
    stopFlight();
    updateFlags(0, world::OFHasCollision | world::OFIsVisible);
}

// --- projectile camera ----------------------------------------------------------------

void GenericProjectile::startProjectileCamera()
{
    if (m_owningPlayer && m_template->getUseProjectileCamera())
        switchLauncherCamera();
}

// Does nothing unless the owner, the carrier, the launcher and the projectile camera all exist and
// the control has an active camera, since without one there would be no view to return to.
void GenericProjectile::switchLauncherCamera()
{
    world::IObject* launcher = m_launcher.get();
    if (!m_owningPlayer || projectileIsGone(m_noCollisionObject.get()) || projectileIsGone(launcher) ||
        !m_projectileCamera)
        return;
    world::IPlayerControlObject* control = projectileControlAbove(launcher);
    world::IObject* current = control ? control->getActiveCamera() : nullptr;
    auto* currentCamera = current ? static_cast<world::ICamera*>(current->queryInterface(world::kIdCamera)) : nullptr;
    if (!currentCamera)
        return;
    // Has to be read before the switch below; restoreLauncherCamera() returns to this id.
    m_savedCameraId = currentCamera->getCameraId();
    control->addCamera(m_projectileCameraObject);
    control->setActiveCamera(m_projectileCamera->getCameraId());
}

bool GenericProjectile::isProjectileCameraActive()
{
    if (!m_projectileCamera)
        return false;
    world::IPlayerControlObject* control = projectileControlAbove(m_launcher.get());
    return control && control->getActiveCamera() == m_projectileCameraObject;
}

void GenericProjectile::restoreLauncherCamera()
{
    world::IObject* launcher = m_launcher.get();
    if (m_projectileCamera && !projectileIsGone(launcher)) {
        if (world::IPlayerControlObject* control = projectileControlAbove(launcher)) {
            // The view goes back only if the projectile camera is still the active one, so a
            // camera chosen in the meantime is kept. The projectile camera is taken off the
            // control either way, because its object belongs to this projectile.
            if (control->getActiveCamera() == m_projectileCameraObject)
                control->setActiveCamera(m_savedCameraId);
            control->removeCamera(m_projectileCameraObject);
        }
    }
    m_savedCameraId = -1;
}

} // namespace game
