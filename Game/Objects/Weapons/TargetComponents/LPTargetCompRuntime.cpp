/*
 * Steers painting and guided weapons by moving a target object made on the server and switching it
 * on and off with the lock. activate makes that object the component's current target; without a
 * current target a guidance step only clears the lock. guidanceStep is the centre: a shot,
 * aimGuidance and, for wire guidance, update all lead to it, and it decides the lock, casts the
 * aim rays and moves the object. Its results go through setTarget, which runs the shared logic
 * before touching the object. Launch, release and wire guidance share the active missile and the
 * missile list, both kept as handles that can read null.
 */
#include "Game/Objects/Weapons/TargetComponents/LPTargetCompRuntime.h"

#include "Core/DebugMessage.h"
#include "Game/Objects/Game/ITargetObject.h"
#include "Game/Objects/Game/TargetObjectTemplate.h"
#include "Game/Objects/Weapons/GenericFireArm.h"
#include "Game/Common/IProjectile.h"
#include "Game/Objects/Weapons/TargetComponents/TargetingRules.h"
#include "Scene/Object/IObjectManager.h"
#include "Scene/Object/IPlayer.h"
#include "Scene/Object/IPlayerControlObject.h"
#include "Scene/Object/ObjectFilters.h"
#include "Scene/Object/ObjectFlags.h"
#include "Scene/Object/ObjectUtils.h"

#include <algorithm>
#include <cmath>

namespace game {

namespace {

ITargetObject* paintAsTargetObject(world::IObject* object)
{
    return object ? static_cast<ITargetObject*>(object->queryInterface(kIdTargetObject)) : nullptr;
}

ITargetObjectTemplate* paintTargetTemplateOf(world::IObjectTemplate* objectTemplate)
{
    return objectTemplate ? static_cast<ITargetObjectTemplate*>(objectTemplate->queryInterface(kClassIdTargetObjectTemplate))
                          : nullptr;
}

// Treats an object that is marked destroyed but still reachable through its handle the same as one
// that is gone, so callers have a single null test.
world::IObject* paintLive(const world::ObjectHandlePtr& handle)
{
    world::IObject* object = handle.get();
    return object && !object->isObjectDestroyed() ? object : nullptr;
}

// Objects with collision whose root is neither the weapon's root nor the
// missile.
class PaintRayFilter final : public world::ObjectFilter {
public:
    PaintRayFilter(world::IObject* weaponRoot, world::IObject* missile)
        : world::ObjectFilter(world::OFHasCollision), m_weaponRoot(weaponRoot), m_missile(missile)
    {
    }
    // The root is compared, not the object itself, so parts attached to the shooter's vehicle or
    // to the missile are passed over too. A null missile excludes nothing.
    bool test(world::IObject* object) override
    {
        if (!testFlags(object))
            return false;
        world::IObject* root = world::getRoot(object);
        return root != m_weaponRoot && (!m_missile || root != m_missile);
    }

private:
    world::IObject* m_weaponRoot;
    world::IObject* m_missile;
};

// Both sides need a player control ancestor. Scenery and other objects without one never count as
// the same team, so the aim ray can still paint them.
bool paintSameTeam(world::IObject* a, world::IObject* b)
{
    world::IPlayerControlObject* first = nullptr;
    world::IPlayerControlObject* second = nullptr;
    world::findPlayerControlAncestor(a, &first);
    world::findPlayerControlAncestor(b, &second);
    return first && second && first->getTeam() == second->getTeam();
}

} // namespace

const LPTargetComp* LPTargetCompRuntime::paintTemplate() const
{
    return static_cast<const LPTargetComp*>(getTemplate());
}

std::vector<world::IObject*> LPTargetCompRuntime::getGuidedMissiles() const
{
    std::vector<world::IObject*> list;
    for (const world::ObjectHandlePtr& missile : m_guidedMissiles)
        list.push_back(missile.get());
    return list;
}

world::IObject* LPTargetCompRuntime::getActiveMissile()
{
    return paintLive(m_activeMissile);
}

void LPTargetCompRuntime::setActiveMissile(world::IObject* missile)
{
    m_activeMissile = world::ObjectHandlePtr(missile ? missile->getHandle() : nullptr);
}

// --- the painted target object ----------------------------------------------------

void LPTargetCompRuntime::createTargetObject()
{
    // Made once: the firearm links its components again when it comes back
    // from the object cache.
    if (m_targetObject.get() || !targetingRules().isServer())
        return;
    auto* t = const_cast<LPTargetComp*>(paintTemplate());
    world::IObjectTemplate* objectTemplate = t->getTargetObjectTemplate();
    if (!objectTemplate)
        return;
    ITargetObjectTemplate* targetTemplate = paintTargetTemplateOf(objectTemplate);
    world::IObject* object = nullptr;
    if (targetTemplate && targetTemplate->getTargetType() == kTargetKindFireArmTarget) {
        // The weapon's own unique target: a local object.
        object = objectTemplate->createObject();
        if (object)
            object->initialize();
    } else {
        object = targetingRules().createNetworkedObject(objectTemplate);
        // A laser-guided target starts switched off; setTarget switches it on with the first lock,
        // or onProjectileLaunched with the first missile.
        if (ITargetObject* target = paintAsTargetObject(object))
            if (t->getTargetSystem() == TSLaserGuided)
                target->setIsActive(false, false);
    }
    m_targetObject = world::ObjectHandlePtr(object ? object->getHandle() : nullptr);
}

void LPTargetCompRuntime::destroyTargetObject()
{
    if (world::IObject* object = m_targetObject.get()) {
        // The handle is cleared before the object is destroyed and before setTarget runs. The
        // setTarget below then finds no painted object and can't call into the one just destroyed.
        m_targetObject = world::ObjectHandlePtr();
        targetingRules().destroyObject(object);
        setTarget(nullptr, false, nullptr);
    }
}

void LPTargetCompRuntime::init(const WeaponComponentInitArgs& args)
{
    // The target object is made before the shared init resolves the links to the other weapon and
    // the connection effect.
    createTargetObject();
    TargetCompRuntime::init(args);
}

void LPTargetCompRuntime::notifyLaunchedObjects()
{
    destroyTargetObject();
}

void LPTargetCompRuntime::onHolderDestroyed()
{
    destroyTargetObject();
}

// --- guidance ---------------------------------------------------------------------

bool LPTargetCompRuntime::sightIsClear(const math::Vec3& from, world::IObject* missile, float d)
{
    const math::Vec3 missilePosition = missile->getAbsolutePosition();
    math::Vec3 terrainHit;
    if (targetingRules().castTerrainRay(from, missilePosition, terrainHit))
        return false;
    GenericFireArm* fireArm = getFireArm();
    world::IObject* root = fireArm ? world::getRoot(fireArm) : nullptr;
    const float rootRadius = root ? root->getBoundingRadius() : 0.0f;
    const float missileRadius = missile->getBoundingRadius();
    // When the spheres touch or overlap there is no stretch left to test, and the ends of the ray
    // would swap over. With radii 3 and 1 and d = 4 the sight counts as clear.
    if (!(missileRadius + rootRadius < d))
        return true;
    const math::Vec3 direction = math::normalised(missilePosition - from);
    const math::Vec3 start = from + direction * rootRadius;
    const math::Vec3 end = missilePosition - direction * missileRadius;
    PaintRayFilter filter(root, missile);
    world::IObject* hit = nullptr;
    math::Vec3 point;
    return !targetingRules().castObjectRay(start, end, filter, hit, point) || hit == missile;
}

// Runs one guidance step along the line from one point to the other: settle the lock, find what
// the line meets, then hand the result to setTarget and move the target object. The early exits
// leave the object where it was.
void LPTargetCompRuntime::guidanceStep(const math::Vec3& from, const math::Vec3& to)
{
    // Stamped before the early exits, so a step that ends without painting still counts towards
    // the wire guidance interval.
    m_lastGuidanceTick = now();
    // Points that coincide give no direction to normalise further down.
    if (std::fabs(from.x - to.x) <= kGuidanceEpsilon && std::fabs(from.y - to.y) <= kGuidanceEpsilon &&
        std::fabs(from.z - to.z) <= kGuidanceEpsilon)
        return;
    const LPTargetComp* t = paintTemplate();
    const int system = t->getTargetSystem();
    // Laser- and TV-guided steps lock at once. A wire-guided step locks only with a live active
    // missile, so without one the setTarget calls below pass an unlocked state.
    bool lock = system != TSWireGuided;
    if (system == TSWireGuided)
        if (world::IObject* missile = getActiveMissile()) {
            const math::Vec3 toMissile = missile->getAbsolutePosition() - from;
            const float d = toMissile.length();
            // A missile farther from the sight than the maximum distance ends guidance. It is not
            // passed on to a newer missile, as it is when the sight is blocked.
            if (d > t->m_maxDistance) {
                unlock();
                return;
            }
            // With m_dontLooseGuidanceOnObstruction set, the sight rays are not cast at all and
            // only the range can end the guidance.
            if (t->m_dontLooseGuidanceOnObstruction || sightIsClear(from, missile, d)) {
                lock = true;
            } else {
                // Guidance passes to the next newer missile; the newest
                // losing sight unlocks.
                auto it = std::find_if(m_guidedMissiles.begin(), m_guidedMissiles.end(),
                                       [missile](const world::ObjectHandlePtr& h) { return h.get() == missile; });
                if (it == m_guidedMissiles.end() || it + 1 == m_guidedMissiles.end()) {
                    unlock();
                    return;
                }
                // The list is oldest first, so the following entry is the next newer missile. Its
                // own range and sight are not looked at until the next step.
                setActiveMissile((it + 1)->get());
                lock = true;
            }
        }
    if (!getTarget()) {
        setTarget(nullptr, false, nullptr);
        return;
    }
    GenericFireArm* fireArm = getFireArm();
    world::IObject* weaponRoot = fireArm ? world::getRoot(fireArm) : nullptr;
    const math::Vec3 direction = math::normalised(to - from);
    const math::Vec3 far = from + direction * t->m_maxDistance;
    math::Vec3 terrainHit;
    // The terrain hit shortens the object ray, so an object behind a hill can't be painted. If the
    // ray reaches 1000 and terrain is met at 300, objects are searched only over the first 300.
    const bool terrain = targetingRules().castTerrainRay(from, far, terrainHit);
    // Read again here because the active missile may have changed above; the filter must leave out
    // the one now being guided.
    PaintRayFilter filter(weaponRoot, getActiveMissile());
    world::IObject* hit = nullptr;
    math::Vec3 hitPoint;
    bool objectHit = targetingRules().castObjectRay(from, terrain ? terrainHit : far, filter, hit, hitPoint);
    world::IObject* hitRoot = objectHit ? world::getRoot(hit) : nullptr;
    // A friendly hit is treated as no hit. The ray is not cast again past it, so the point falls
    // back to the terrain hit or to the given end point.
    if (objectHit && fireArm && paintSameTeam(hitRoot, fireArm))
        objectHit = false;
    // Wire guidance keeps this end point whatever the rays meet, because the missile must follow
    // the sight line. A hit then only supplies the lock object.
    math::Vec3 painted = to;
    if (objectHit) {
        if (system != TSWireGuided)
            painted = hitPoint;
        // The root of the hit object goes along as the lock object, which lets the shared
        // setTarget warn the vehicle being painted.
        setTarget(getTarget(), lock, hitRoot);
    } else {
        if (system != TSWireGuided && terrain)
            painted = terrainHit;
        setTarget(getTarget(), lock, nullptr);
    }
    // The painted point is in world space (the object is a root).
    if (world::IObject* targetObject = m_targetObject.get())
        targetObject->setAbsolutePosition(painted);
}

// Builds a sight line for wire-guided weapons and feeds it to guidanceStep. The line starts at the
// owner's camera, or at the weapon itself when there is no owner or camera.
void LPTargetCompRuntime::wireGuidanceStep()
{
    const LPTargetComp* t = paintTemplate();
    if (t->getTargetSystem() != TSWireGuided)
        return;
    // At most one step a tick, and no more often than the interval asks.
    const long long interval = std::max(1, secondsToSteps(t->m_updateInterval));
    if (now() < m_lastGuidanceTick + interval)
        return;
    GenericFireArm* fireArm = getFireArm();
    if (!fireArm)
        return;
    world::IObject* sight = fireArm;
    if (world::IPlayer* player = fireArm->getOwner(false))
        if (world::IObject* camera = player->getCamera())
            sight = camera;
    const math::Vec3 origin = sight->getAbsolutePosition();
    const math::Vec3 direction = sight->getAbsoluteTransformation().getRow(2);
    world::IObject* missile = getActiveMissile();
    const math::Vec3 p = missile ? missile->getAbsolutePosition() : origin;
    // Projects the missile onto the sight line to get its distance along it, ignoring how far it
    // has strayed to the side. Without a missile p is the origin and the result is 0.
    const float t0 = math::Vec3::dot(p - origin, direction);
    // A missile 120 along the line with a look-ahead of 20 gives an aim point at 140. One still
    // behind the sight, at -5, is held to 0 and gives 20, so the point never falls behind the
    // look-ahead distance.
    const float along = std::max(0.0f, t0) + t->m_wireGuidedLookAheadDistance;
    guidanceStep(origin, origin + direction * along);
}

void LPTargetCompRuntime::update(float dt, int flags)
{
    // Guidance goes first, so the shared update checks range and activity against the freshly
    // moved target object.
    wireGuidanceStep();
    TargetCompRuntime::update(dt, flags);
}

void LPTargetCompRuntime::aimGuidance(const math::Vec3& from, const math::Vec3& to)
{
    // The TV-guided camera is the clients' business.
    guidanceStep(from, to);
}

// --- missiles ---------------------------------------------------------------------

void LPTargetCompRuntime::onProjectileLaunched(const ShotRecord& shot)
{
    if (world::IObject* launched = shot.launchedObject) {
        // A missile already being guided keeps its place; later ones wait in the list until it is
        // released or loses sight.
        if (!getActiveMissile())
            setActiveMissile(launched);
        // Entries of missiles that are gone make room.
        m_guidedMissiles.erase(std::remove_if(m_guidedMissiles.begin(), m_guidedMissiles.end(),
                                              [](const world::ObjectHandlePtr& h) { return !h.get(); }),
                               m_guidedMissiles.end());
        m_guidedMissiles.emplace_back(launched->getHandle());
        IProjectile* projectile = asProjectile(launched);
        if (!projectile)
            QV_ERROR << "Guided projectile is not really a projectile: "
                     << (launched->getTemplate() ? launched->getTemplate()->getName() : std::string());
        if (world::IObject* targetObject = m_targetObject.get()) {
            // The object is switched on before the projectile receives it as its target.
            if (ITargetObject* target = paintAsTargetObject(targetObject))
                target->setIsActive(true, false);
            if (projectile)
                projectile->setTarget(targetObject);
        }
    }
    // Runs for a shot without a launched object too, painting along the shot line. It comes after
    // the active missile is set, since a wire-guided step needs that missile to lock.
    guidanceStep(shot.shotLineStart, shot.shotLineEnd);
}

// Drops a missile from the list and makes the oldest live one active, whichever was active before.
// Only when none is left does it unlock and bring up the linked weapon on the player's vehicle.
void LPTargetCompRuntime::releaseLaunchedObject(world::IObject* object)
{
    auto it = std::find_if(m_guidedMissiles.begin(), m_guidedMissiles.end(),
                           [object](const world::ObjectHandlePtr& h) { return h.get() == object; });
    if (it != m_guidedMissiles.end())
        m_guidedMissiles.erase(it);
    for (const world::ObjectHandlePtr& missile : m_guidedMissiles)
        if (world::IObject* oldest = paintLive(missile)) {
            setActiveMissile(oldest);
            // Leaving here keeps the lock and the current weapon while another missile is in
            // flight.
            return;
        }
    m_guidedMissiles.clear();
    unlock();
    setActiveMissile(nullptr);
    if (world::IObject* linked = getLockChangeWeapon())
        if (world::IPlayerControlObject* vehicle = getPlayersVehicle())
            vehicle->activateWeapon(linked);
}

void LPTargetCompRuntime::onAmmoStateChanged(int)
{
    unlock();
    // The missiles stay in m_guidedMissiles, so a later release can still make one of them active
    // again.
    if (paintTemplate()->m_disableGuidanceOnReload)
        setActiveMissile(nullptr);
}

// --- input and selection ----------------------------------------------------------

void LPTargetCompRuntime::onFireInputSelected(bool)
{
    const int system = paintTemplate()->getTargetSystem();
    world::IObject* targetObject = m_targetObject.get();
    // Wire- and TV-guided targets get no switch-off timer. On clients the target object is null,
    // so nothing is scheduled there.
    if (system == TSWireGuided || system == TSTVGuided || !targetObject || !world::g_objectManager)
        return;
    if (ITargetObjectTemplate* objectTemplate = paintTargetTemplateOf(targetObject->getTemplate()))
        world::g_objectManager->addTimedCallback(targetObject, kTargetObjectSwitchOffEvent,
                                                 objectTemplate->getTimeToLive());
}

bool LPTargetCompRuntime::onFireInput(bool held, bool alternate)
{
    if (alternate) {
        // The alternate press ends here on both sides and never reaches the weapon switch in the
        // shared onFireInput; only the server changes the lock.
        if (targetingRules().isServer())
            unlock();
        return true;
    }
    if (paintTemplate()->m_disableFireWhenActiveMissile && getActiveMissile())
        return false;
    return TargetCompRuntime::onFireInput(held, alternate);
}

// Runs the shared logic, then makes the painted object's active flag follow the requested lock.
// The shared update drops a lock whose target object is inactive, so the two have to agree.
void LPTargetCompRuntime::setTarget(world::IObject* target, bool locked, world::IObject* lockObject)
{
    TargetCompRuntime::setTarget(target, locked, lockObject);
    ITargetObject* painted = paintAsTargetObject(m_targetObject.get());
    if (!painted)
        return;
    if (locked) {
        painted->setIsActive(true, false);
        GenericFireArm* fireArm = getFireArm();
        // Marks the object with the low eight bits of the owner's player index; index 258 would be
        // stored as 2.
        if (world::IPlayer* player = fireArm ? fireArm->getOwner(true) : nullptr)
            painted->setTargetValue(static_cast<std::uint8_t>(player->getIndex() & 0xFF));
    } else if (painted->isTargetActive()) {
        painted->setIsActive(false, false);
    }
}

void LPTargetCompRuntime::activate()
{
    // Must come before the shared activate, which writes the owner's index into the current
    // target. replaceTarget changes only the target and leaves the lock state alone.
    replaceTarget(m_targetObject.get());
    TargetCompRuntime::activate();
}

void LPTargetCompRuntime::deactivate(bool value)
{
    // A missile that holds the launcher's view gives it back.
    if (IProjectile* missile = asProjectile(getActiveMissile()); missile && missile->isProjectileCameraActive())
        missile->restoreLauncherCamera();
    setActiveMissile(nullptr);
    unlock();
    TargetCompRuntime::deactivate(value);
}

} // namespace game
