/*
 * Runs a projectile's fuse and its blast. While armed, update counts down to a periodic check of
 * the target distance and the trigger radius; a match makes trigger queue a detonate message
 * instead of exploding on the spot. The detonate method then applies the water and
 * destroyed-parent tests, lifts the blast point off the surface and passes a filled
 * ProjectileExplosion to the game rules. The replenish variant hooks into victim validation, so
 * accepting a victim also replenishes it, and it remembers that victim for a second round at
 * detonation.
 */
#include "Game/Objects/Weapons/ProjectileComponents/DetonationCompRuntime.h"

#include "Core/SimulationClock.h"
#include "Core/Vars.h"
#include "Game/Objects/Game/Soldier.h"
#include "Game/Objects/Weapons/GenericProjectile.h"
#include "Game/Objects/Weapons/ProjectileComponents/ComponentHandles.h"
#include "Game/Objects/Weapons/ProjectileRules.h"
#include "Physics/IPhysicsNode.h"
#include "Scene/Object/IArmorComponent.h"
#include "Scene/Object/IObjectManager.h"
#include "Scene/Object/IObjectTemplate.h"
#include "Scene/Object/IPlayer.h"
#include "Scene/Object/IPlayerControlObject.h"
#include "Scene/Object/IPlayerControlObjectTemplate.h"
#include "Scene/Object/ObjectFilters.h"
#include "Scene/Object/ObjectFlags.h"
#include "Scene/Object/ObjectUtils.h"

#include <algorithm>
#include <cmath>

namespace game {

namespace {

constexpr int kDetonationLadderClass = 40006;
// Dynamic, collidable roots.
constexpr std::uint32_t kDetonationVictimFlags = 0x01000108;
constexpr float kDetonationDegreesToRadians = 0.0174533f;

// Holds pointers rather than values: the code reads through them at each use, so a changed
// variable takes effect without another lookup.
struct DetonationVars {
    float* triggerFrequency;
    float* offset;
    float* offsetSpeedMod;
    float* offsetSpeedModMax;
    int* debug;
};

const DetonationVars& detonationVars()
{
    // Being a local static, this looks the variables up once, on the first call, and later calls
    // reuse the pointers.
    static const DetonationVars vars{
        core::Vars::getFloat("weapon-detonationTriggerFreq", 0.25f),
        core::Vars::getFloat("detonation-collface-offset", 0.07f),
        core::Vars::getFloat("detonation-collface-offset-speedmod", 0.05f),
        core::Vars::getFloat("detonation-collface-offset-speedmod-max", 500.0f),
        core::Vars::getInt("weapon-detonationDebug", 0),
    };
    return vars;
}

// The object behind the handle while it is neither released nor destroyed.

world::IObject* detonationOwnLiveObject(world::IObject* object)
{
    return object && !object->isObjectDestroyed() ? object : nullptr;
}

// The trigger-radius query: dynamic collidable roots that are player-
// controlled objects.
class DetonationVictimFilter final : public world::ObjectFilter {
public:
    DetonationVictimFilter() : world::ObjectFilter(kDetonationVictimFlags) {}
    bool test(world::IObject* object) override
    {
        return testFlags(object) && object->queryInterface(world::kIdPlayerControlObject);
    }
};

// Line-of-sight obstacles: collidable objects outside the projectile's tree.
class DetonationSightFilter final : public world::ObjectFilter {
public:
    explicit DetonationSightFilter(world::IObject* ownRoot)
        : world::ObjectFilter(world::OFHasCollision), m_ownRoot(ownRoot)
    {
    }
    bool test(world::IObject* object) override
    {
        // Without the root comparison, the projectile or the object carrying it could block its
        // own line of sight.
        return testFlags(object) && world::getRoot(object) != m_ownRoot;
    }

private:
    world::IObject* m_ownRoot;
};

// The root of the first object on the line, or null for none.
world::IObject* detonationFirstRootOnLine(const math::Vec3& from, const math::Vec3& to, world::IObject* ownRoot)
{
    if (!world::g_objectManager)
        return nullptr;
    DetonationSightFilter filter(ownRoot);
    world::ObjectList hits;
    // The second argument is the offset to the end point, not the end point itself.
    world::g_objectManager->queryLine(from, to - from, hits, &filter, true, 8, true);
    return hits.empty() ? nullptr : world::getRoot(hits.front());
}

float detonationFiniteOr(float value, float fallback)
{
    return std::isfinite(value) ? value : fallback;
}

} // namespace

// --- DetonationCompRuntime ---------------------------------------------------------

core::IRefCounted* DetonationCompRuntime::create(DefaultDetonationComp* component)
{
    return asCreated(new DetonationCompRuntime(component));
}

// The countdown starts at a full period, so the first check waits that long instead of running on
// the first update.
DetonationCompRuntime::DetonationCompRuntime(DefaultDetonationComp* component)
    : ComponentRuntime(component), m_triggerCountdown(*detonationVars().triggerFrequency)
{
}

GenericProjectile* DetonationCompRuntime::getProjectile() const
{
    return asGenericProjectile(getOwner());
}

bool DetonationCompRuntime::needsUpdate()
{
    return getTemplate()->m_detonateDistanceToTarget > 0.0f || getTemplate()->m_triggerRadius > 0.0f;
}

// Clears only the detonated flag; the target and the running countdown carry over.
void DetonationCompRuntime::onLaunch()
{
    m_hasDetonated = false;
}

// Keeps a handle and not a raw pointer, so update can tell when the target is gone. Passing null
// clears the target.
void DetonationCompRuntime::setTarget(world::IObject* target)
{
    m_target = target ? world::ObjectHandlePtr(target->getHandle()) : world::ObjectHandlePtr();
}

// Copies the template's blast values and adds who is responsible. Without an owning player the
// team is -1, and a destroyed launcher or launch origin becomes null. The hit object is taken as
// given, so the caller must filter out a destroyed one.
ProjectileExplosion DetonationCompRuntime::makeExplosion(const math::Vec3& position, world::IObject* hitObject) const
{
    const DefaultDetonationComp* t = getTemplate();
    ProjectileExplosion e;
    e.position = position;
    e.radius = t->m_explosionRadius;
    e.material = t->m_explosionMaterial;
    e.damage = t->m_explosionDamage;
    e.force = t->m_explosionForce;
    e.yMod = t->m_explosionYMod;
    e.hitObject = hitObject;
    if (GenericProjectile* projectile = getProjectile()) {
        e.projectile = projectile;
        e.owningPlayer = projectile->getOwningPlayer();
        e.team = e.owningPlayer ? e.owningPlayer->getTeam() : -1;
        e.launcher = detonationOwnLiveObject(projectile->getLauncher());
        e.launchOrigin = detonationOwnLiveObject(projectile->getNoCollisionObject());
        e.teamKill = projectile->isWithinTeamKillTime();
    }
    return e;
}

// The order matters: both tests that can smother the blast return before m_hasDetonated is set, so
// a smothered projectile does not count as detonated.
void DetonationCompRuntime::detonate(world::IObject* hitObject, int /*hitMaterial*/, const math::Vec3& position,
                                     int /*hitTick*/, const math::Vec3& normal, int /*effect*/)
{
    GenericProjectile* projectile = getProjectile();
    if (!projectile)
        return;
    const DefaultDetonationComp* t = getTemplate();
    physics::IPhysicsNode* node = physics::getPhysicsNode(projectile);

    math::Vec3 unitNormal;
    const float normalLength = normal.length();
    if (normalLength > 0.0f && std::isfinite(normalLength))
        unitNormal = normal * (1.0f / normalLength);
    // The minus sign makes an approach positive: a velocity of (0, -100, 0) against a normal of
    // (0, 1, 0) gives 100. Without a physics node the speed is 0.
    const float impactSpeed =
        node ? detonationFiniteOr(-math::Vec3::dot(node->getVelocity(), unitNormal), 0.0f) : 0.0f;

    // Only a depth strictly above the limit smothers the blast. Without a physics node the depth
    // counts as 0.
    const float depth = node ? node->getWaterDepth() : 0.0f;
    if (depth > t->m_maxDepthForExplosion)
        return;
    if (t->m_preventDetonationFromDestroyedParent) {
        world::IObject* root = world::getRoot(projectile);
        // The armor looked at is that of the root the projectile hangs on. A root without armor
        // never prevents the blast; any damage state other than 0 does.
        auto* armor = root ? static_cast<world::IArmorComponent*>(root->getExtension(world::kExtArmor, world::kExtArmor))
                           : nullptr;
        if (armor && armor->getDamageState() != 0)
            return;
    }

    // Set ahead of the material test below, so a projectile without an explosion still counts as
    // detonated.
    m_hasDetonated = true;
    const DetonationVars& vars = detonationVars();
    // With the default values, an impact speed of 100 gives 0.07 + 100 / 500 * 0.05 = 0.08. From
    // 500 upwards the ratio is capped at 1 and the offset stays at 0.12.
    float offset = *vars.offset;
    // A limit at or below 0 leaves the speed term out.
    if (*vars.offsetSpeedModMax > 0.0f)
        offset += std::min(std::fabs(impactSpeed) / *vars.offsetSpeedModMax, 1.0f) * *vars.offsetSpeedMod;
    math::Vec3 point = position;
    // The lifted point is used only if it is finite; otherwise the blast stays at the position
    // passed in.
    const math::Vec3 moved = point + unitNormal * offset;
    if (math::isFiniteVector(moved))
        point = moved;

    // Material -1 means no explosion, the same test hasExplosionMaterial makes.
    if (t->m_explosionMaterial == -1)
        return;
    ProjectileExplosion explosion = makeExplosion(point, detonationOwnLiveObject(hitObject));
    if (t->m_isEMPWeapon) {
        // An EMP blast drops the team-kill mark that makeExplosion took from the projectile.
        explosion.teamKill = false;
        projectileRules().explodeEMP(explosion);
    } else {
        projectileRules().explode(explosion);
    }
    // The material end effect is a client's: the server shows none.
}

// Queues the detonate message with zero delay rather than calling detonate. Without an object
// manager only the notice to the rules goes out.
void DetonationCompRuntime::trigger()
{
    GenericProjectile* projectile = getProjectile();
    if (world::g_objectManager)
        world::g_objectManager->addTimedCallback(projectile, kProjectileDetonate, 0.0f);
    projectileRules().notifyMineTriggered(projectile);
}

// Returns true when a periodic check ran, whether or not anything set it off, and false while the
// countdown is still running.
bool DetonationCompRuntime::update(float dt, int /*flags*/)
{
    GenericProjectile* projectile = getProjectile();
    if (!projectile)
        return false;
    const DefaultDetonationComp* t = getTemplate();
    const DetonationVars& vars = detonationVars();
    // Sits ahead of the countdown, so the debug blast, with material -1, is sent on each update
    // and not only on checks.
    if (*vars.debug != 0) {
        ProjectileExplosion debug = makeExplosion(projectile->getAbsolutePosition(), nullptr);
        debug.material = -1;
        projectileRules().explode(debug);
    }

    // A non-finite step counts as 0. A step of minus infinity would otherwise leave the countdown
    // infinite, and no check would run again.
    m_triggerCountdown -= detonationFiniteOr(dt, 0.0f);
    if (m_triggerCountdown >= 0.0f)
        return false;
    // Starts a full period afresh and drops the overshoot. With a period of 0.25 and steps of 0.1,
    // the check runs on the third update, when the countdown reaches -0.05.
    m_triggerCountdown = *vars.triggerFrequency;

    const math::Vec3 position = projectile->getAbsolutePosition();
    if (t->m_detonateDistanceToTarget > 0.0f) {
        // A target that is gone skips the fuse but still lets the radius check below run. A match
        // returns at once, so one check can't trigger twice.
        if (world::IObject* target = liveObjectOf(m_target);
            target && (target->getAbsolutePosition() - position).length() < t->m_detonateDistanceToTarget) {
            trigger();
            return true;
        }
    }

    if (t->m_triggerRadius != 0.0f && t->m_triggerRadius > 0.0f && world::g_objectManager) {
        DetonationVictimFilter filter;
        world::ObjectList found;
        world::g_objectManager->querySphere(position, t->m_triggerRadius, found, &filter, false);
        for (world::IObject* candidate : found) {
            world::IObject* victim = candidate;
            if (world::templateClassOf(candidate) == kDetonationLadderClass) {
                auto* ladder =
                    static_cast<world::IPlayerControlObject*>(candidate->queryInterface(world::kIdPlayerControlObject));
                // A ladder stands in for the soldier on it, who is then judged as the victim. An
                // empty ladder gives null, which isValidVictim turns down.
                victim = ladder ? ladder->getOccupyingSoldier() : nullptr;
            }
            if (isValidVictim(victim)) {
                trigger();
                // Stopping at the first match is needed for more than speed: the replenish
                // override acts on a victim as it accepts it, so going on would replenish several
                // and queue several detonations.
                break;
            }
        }
    }
    return true;
}

// Runs the cheap tests first and leaves the line queries until type, team and position have
// passed. Callers may pass null or a destroyed object; both are refused.
bool DetonationCompRuntime::isValidVictim(world::IObject* victim)
{
    GenericProjectile* projectile = getProjectile();
    const DefaultDetonationComp* t = getTemplate();
    if (!projectile || !victim || victim->isObjectDestroyed() || t->getTriggerType() == MTYNone)
        return false;
    // The node supplies the speed for the last test, so an object without physics can't set the
    // mine off.
    physics::IPhysicsNode* node = physics::getPhysicsNode(victim);
    if (!node)
        return false;

    const int victimClass = world::templateClassOf(victim);
    const bool soldier = victimClass == world::kClassIdSoldierTemplate;
    switch (t->getTriggerType()) {
    case MTYPersonnel:
        if (!soldier)
            return false;
        break;
    case MTYVehicle: {
        if (soldier || victimClass == kDetonationLadderClass)
            return false;
        world::IObjectTemplate* victimTemplate = victim->getTemplate();
        // Of the parachutes, only those whose template is player-controlled are refused here.
        if (victimClass == world::kClassIdParachuteTemplate && victimTemplate &&
            victimTemplate->queryInterface(world::kIdPlayerControlObjectTemplate))
            return false;
        break;
    }
    case MTYPco:
        break;
    default:
        return false;
    }

    // A victim without an occupying player skips the team comparison, as does a projectile without
    // an owner.
    if (auto* control = static_cast<world::IPlayerControlObject*>(victim->queryInterface(world::kIdPlayerControlObject))) {
        world::IPlayer* player = control->getOccupingPlayer();
        // The server setting the friendly test also reads is not kept yet:
        // it counts as clear.
        if (player && (player->isAIPlayer() || t->m_allowFriendlyFireDetonation)) {
            world::IPlayer* owner = projectile->getOwningPlayer();
            if (owner && owner->getTeam() == player->getTeam())
                return false;
        }
    }

    if (!passesPositionTest(victim, soldier))
        return false;
    if (!hasLineOfSight(victim, soldier))
        return false;
    // The speed is that of the victim alone, not relative to the mine. A minimum of 0 lets a
    // standing victim pass.
    return node->getVelocity().length() >= t->m_triggerVictimMinSpeed;
}

// Uses one of three tests: the cone when a trigger angle is set, no further test for a soldier
// without one, and a box test for other victims.
bool DetonationCompRuntime::passesPositionTest(world::IObject* victim, bool soldier)
{
    GenericProjectile* projectile = getProjectile();
    const DefaultDetonationComp* t = getTemplate();
    const math::Vec3 position = projectile->getAbsolutePosition();
    const math::Vec3 victimPosition = victim->getAbsolutePosition();
    const world::BoundingBox* box = victim->getPhysicBoundingBox();
    if (t->getTriggerAngle() > 0.0f) {
        // A cone along the projectile's forward axis, widened by the
        // victim's collision size.
        math::Vec3 local;
        projectile->getInvAbsoluteTransformation().transformPoint(victimPosition, local);
        // A negative z lies behind the projectile. The test uses the victim's origin, so a large
        // victim whose origin is behind fails even if part of it reaches forward.
        if (!box || !box->valid || local.z < 0.0f)
            return false;
        // The angle is measured from the axis to the edge. At 45 degrees and 2 units ahead the
        // spread is about 2, so a victim 2 units wide passes with x up to about 3. Sideways and
        // vertical offsets are tested separately, which makes the cross-section square, not round.
        const float spread = std::tan(kDetonationDegreesToRadians * t->getTriggerAngle()) * std::fabs(local.z);
        const float halfWidth = 0.5f * (box->max.x - box->min.x);
        const float halfHeight = 0.5f * (box->max.y - box->min.y);
        return std::fabs(local.x) - halfWidth <= spread && std::fabs(local.y) - halfHeight <= spread;
    }
    if (soldier)
        return true;
    const math::Vec3 toVictim = victimPosition - position;
    const float distance = toVictim.length();
    math::Vec3 point = position;
    // Steps from the mine towards the victim's origin, but no further than the trigger radius.
    // With a radius of 3 and an origin 5 away, the point lies 3 along the line, and the victim
    // passes if its box contains it. An origin nearer than 3 is itself the point.
    if (distance > 0.0f && std::isfinite(distance))
        point = position + toVictim * (std::min(distance, t->m_triggerRadius) / distance);
    math::Vec3 local;
    // The box is compared in the victim's own axes, so the point has to be brought into them
    // first.
    victim->getInvAbsoluteTransformation().transformPoint(point, local);
    if (!box || !box->valid)
        return false;
    // No airborne report exists for physics nodes yet: every victim counts as
    // grounded.
    return local.x >= box->min.x && local.x <= box->max.x && local.y >= box->min.y && local.y <= box->max.y &&
           local.z >= box->min.z && local.z <= box->max.z;
}

// A free line or one that meets the victim first passes. Only a soldier gets a second try, aimed
// at a body part instead of the origin.
bool DetonationCompRuntime::hasLineOfSight(world::IObject* victim, bool soldier)
{
    GenericProjectile* projectile = getProjectile();
    world::IObject* ownRoot = world::getRoot(projectile);
    const math::Vec3 position = projectile->getAbsolutePosition();
    world::IObject* blocker = detonationFirstRootOnLine(position, victim->getAbsolutePosition(), ownRoot);
    if (!blocker || blocker == victim)
        return true;
    if (!soldier)
        return false;
    auto* body = dynamic_cast<Soldier*>(victim);
    if (!body)
        return false;
    // Stricter than the first line: it must actually meet the victim, and a line that hits nothing
    // fails.
    return detonationFirstRootOnLine(position, body->getBodyPartPosition(2), ownRoot) == victim;
}

// --- ReplenishDetonationRuntime ----------------------------------------------------

core::IRefCounted* ReplenishDetonationRuntime::create(ReplenishDetonationComp* component)
{
    return asCreated(new ReplenishDetonationRuntime(component));
}

// Forgets the last victim as well, so a detonation after a new launch can't replenish one from the
// flight before.
void ReplenishDetonationRuntime::onLaunch()
{
    DetonationCompRuntime::onLaunch();
    m_lastVictim = world::ObjectHandlePtr();
    m_lastReplenishTick = 0;
}

// The base returns nothing, so the second replenish below runs even when the blast itself was
// smothered.
void ReplenishDetonationRuntime::detonate(world::IObject* hitObject, int hitMaterial, const math::Vec3& position,
                                          int hitTick, const math::Vec3& normal, int effect)
{
    DetonationCompRuntime::detonate(hitObject, hitMaterial, position, hitTick, normal, effect);
    const int now = static_cast<int>(core::getTick());
    // Tick 0 marks that no victim was accepted. One accepted at tick 200 is replenished again by a
    // detonation up to tick 204, but not at 205.
    if (m_lastReplenishTick != 0 && now < m_lastReplenishTick + 5)
        if (world::IObject* victim = liveObjectOf(m_lastVictim))
            replenish(victim, false);
}

bool ReplenishDetonationRuntime::isValidVictim(world::IObject* victim)
{
    // The base tests come first because replenish acts on the victim; it must not run for one that
    // fails them. A victim the rules refuse to replenish does not set the mine off and is not
    // remembered.
    if (!DetonationCompRuntime::isValidVictim(victim) || !replenish(victim, true))
        return false;
    m_lastVictim = world::ObjectHandlePtr(victim->getHandle());
    m_lastReplenishTick = static_cast<int>(core::getTick());
    return true;
}

bool ReplenishDetonationRuntime::replenish(world::IObject* victim, bool flag)
{
    const ReplenishDetonationComp* t = replenishTemplate();
    world::IObject* armored = victim;
    // Climbs from the victim to the nearest object with armor, itself included, and ends at null
    // if there is none.
    while (armored && !armored->getExtension(world::kExtArmor, world::kExtArmor))
        armored = armored->getParent();
    // Written as a negated comparison so that a NaN strength is refused along with 0 and below.
    // Off the server this returns false, so there isValidVictim accepts nobody and the trigger
    // radius never fires.
    if (!armored || !(t->m_replenishingStrength > 0.0f) || !projectileRules().isServer())
        return false;
    GenericProjectile* projectile = getProjectile();
    if (!projectile)
        return false;
    return projectileRules().replenish(t->m_replenishingType == 0, armored, t->m_replenishingStrength,
                                       projectile->getOwningPlayer(), projectile->getLauncherValue(), flag);
}

} // namespace game
