/*
 * Works out what a blast reaches, pushes it at once and stores the damage to be dealt later.
 * applyExplosion collects the objects in the radius, traces lines to them and sends each through
 * applyExplosionToObject and applyExplosionForce, with the soldiers after everything else. That
 * order matters, because soldierExposure asks the queue whether the cover in front of a soldier is
 * about to be destroyed. The queue is double: applyQueuedExplosionDamage swaps the two halves and
 * turns the waiting entries into damage calls, so queued damage has no effect until it is called.
 * EMP blasts follow a shorter path without line tests or queue and act on the armor directly.
 */
#include "Game/GameLogic/ExplosionDamage.h"

#include "Core/EventManager.h"
#include "Game/Common/IPythonHost.h"
#include "Game/GameLogic/CollisionDamage.h"
#include "Game/GameLogic/GameLogic.h"
#include "Game/GameLogic/IDamageModel.h"
#include "Game/Objects/Game/ITriggerObject.h"
#include "Game/Objects/Game/TriggerManager.h"
#include "Game/Objects/Game/GameTemplateAccess.h"
#include "Game/Objects/Game/IDestroyableWindowsBundle.h"
#include "Game/Objects/Game/Soldier.h"
#include "Game/Common/IProjectile.h"
#include "Game/Objects/Weapons/ProjectileResponseAnswers.h"
#include "Game/Objects/Weapons/ProjectileRules.h"
#include "Core/Math/Matrix.h"
#include "Core/Math/Random.h"
#include "Physics/IPhysicsNode.h"
#include "Physics/LatencyCompensation.h"
#include "Physics/ResponseServices.h"
#include "Physics/SoldierPhysicsNode.h"
#include "Scene/Object/IArmorComponent.h"
#include "Scene/Object/IObject.h"
#include "Scene/Object/IObjectManager.h"
#include "Scene/Object/IObjectTemplate.h"
#include "Scene/Object/IPlayer.h"
#include "Scene/Object/IPlayerControlObject.h"
#include "Scene/Object/ISoldier.h"
#include "Scene/Object/ObjectFilters.h"
#include "Scene/Object/ObjectFlags.h"
#include "Scene/Object/ObjectUtils.h"

#include <algorithm>
#include <cmath>

namespace game {

namespace {

// Shares of the three body points tested by soldierExposure, which add up to 1. A soldier whose
// first and last points are reached takes 0.5 + 0.15 = 0.65 of the blast.
constexpr float kSoldierPointWeights[3] = {0.5f, 0.35f, 0.15f};
constexpr float kSoldierLineOffsetFactor = 0.02f;
constexpr float kSoldierLineOffsetMax = 0.5f;
// The push of an object without armor: this over its mass (at least the
// second), at most the third.
constexpr float kUnarmoredForceScale = 10000.0f;
constexpr float kUnarmoredMinMass = 100.0f;
constexpr float kUnarmoredForceMax = 500.0f;
// A soldier touching something takes this share of the push.
constexpr float kSoldierContactPushShare = 0.1f;
// A soldier's push varies by this base and step per draw of 0..99.
constexpr float kSoldierPushBase = 0.8f;
// With the base above, a draw of 0 gives 0.8 of the push and a draw of 99 gives 0.8 + 0.495 =
// 1.295.
constexpr float kSoldierPushStep = 0.005f;
// Push components smaller than this are dropped; a push shorter than the
// root of the second is none.
constexpr float kPushComponentFloor = 0.001f;
constexpr float kPushLengthSquaredFloor = 0.01f;

// The C library's generator the soldiers' pushes draw from.
math::CLibraryRandom& explosionPushRandom()
{
    // One generator lives across all calls, so each push takes the next value of the same
    // sequence.
    static math::CLibraryRandom generator(1);
    return generator;
}

bool explosionIsProjectile(world::IObject* object)
{
    return object && object->queryInterface(physics::kIdProjectile);
}

// The template id of the launcher of the projectile, 0 when the source is
// gone, no projectile or was launched by nothing.
int explosionLauncherId(world::IObject* source)
{
    auto* projectile = source ? static_cast<IProjectile*>(source->queryInterface(physics::kIdProjectile)) : nullptr;
    world::IObject* launcher = projectile ? projectile->getLauncher() : nullptr;
    world::IObjectTemplate* t = launcher ? launcher->getTemplate() : nullptr;
    return t ? t->getTemplateId() : 0;
}

math::Vec3 explosionPositionOf(world::IObject* object)
{
    return world::worldPositionOf(object);
}

// Objects with collision, leaving out projectiles and the blast's source.
class ExplosionLineFilter final : public world::ObjectFilter {
public:
    explicit ExplosionLineFilter(world::IObject* source) : ObjectFilter(world::OFHasCollision), m_source(source) {}
    bool test(world::IObject* object) override
    {
        // Projectiles never count as cover, and leaving out the source keeps the lines from ending
        // on the object they start at.
        return testFlags(object) && object != m_source && !explosionIsProjectile(object);
    }

private:
    world::IObject* m_source;
};

// Armored objects with collision.
class ExplosionTargetFilter final : public world::ObjectFilter {
public:
    ExplosionTargetFilter() : ObjectFilter(world::OFHasCollision) {}
    // Asks for armor on the object itself, so a part that only borrows a parent's armor is not
    // found by this filter.
    bool test(world::IObject* object) override { return testFlags(object) && findOwnArmor(object); }
};

// The soldiers seated in the object's player-controlled tree that are not
// switched off join the list (each once).
void explosionAddSeatedSoldiers(world::IObject* object, std::vector<world::IObject*>& soldiers)
{
    // Starts from whichever part the blast found and climbs to the player control above it, so
    // hitting any part of a vehicle reaches its crew. An object without such a control adds
    // nobody.
    world::IPlayerControlObject* control = nullptr;
    world::findPlayerControlAncestor(object, &control);
    if (!control)
        return;
    for (world::IObject* seat : control->getPositionObjects()) {
        auto* seatControl =
            seat ? static_cast<world::IPlayerControlObject*>(seat->queryInterface(world::kIdPlayerControlObject))
                 : nullptr;
        world::IObject* soldier = seatControl ? seatControl->getOccupyingSoldier() : nullptr;
        // Several parts of one vehicle can lead to the same crew; without the search a soldier
        // would be damaged once for each part found.
        if (soldier && !(soldier->getFlags() & world::OFIsDisabled) &&
            std::find(soldiers.begin(), soldiers.end(), soldier) == soldiers.end())
            soldiers.push_back(soldier);
    }
}

} // namespace

// Carries the hit over unchanged, under the blast's own terms: the shooter becomes the attacker,
// the projectile the source and the target the hit object.
ExplosionRecord ExplosionDamage::recordOf(const HitRecord& hit)
{
    ExplosionRecord r;
    r.position = hit.position;
    r.radius = hit.radius;
    r.material = hit.material;
    r.damage = hit.damage;
    r.attacker = hit.shooter;
    r.sourceArmor = hit.sourceArmor;
    r.attackerTeam = hit.attackerTeam;
    r.furtherA = hit.furtherA;
    r.furtherB = hit.furtherB;
    r.force = hit.force;
    r.source = hit.projectile;
    r.hitObject = hit.target;
    r.verticalScale = hit.verticalScale;
    r.includeSource = hit.includeSource;
    return r;
}

bool ExplosionDamage::hitOf(const ProjectileExplosion& e, HitRecord& hit)
{
    // Tested before anything is written, so a refused explosion leaves hit as it was. Fields not
    // set below, such as the source armor, keep the caller's values.
    if (!math::isFiniteVector(e.position) || !std::isfinite(e.radius) || !std::isfinite(e.damage) ||
        !std::isfinite(e.force) || !std::isfinite(e.yMod))
        return false;
    hit.position = e.position;
    hit.radius = e.radius;
    hit.material = e.material;
    hit.damage = e.damage;
    hit.shooter = e.owningPlayer;
    world::IObjectTemplate* launcher = e.launcher ? e.launcher->getTemplate() : nullptr;
    hit.launcherId = launcher ? launcher->getTemplateId() : 0;
    hit.attackerTeam = e.team;
    hit.furtherA = e.launcher;
    hit.furtherB = e.launchOrigin;
    hit.force = e.force;
    hit.projectile = e.projectile;
    hit.target = e.hitObject;
    hit.verticalScale = e.yMod;
    return true;
}

// Full strength up to the inner part of the radius, then a straight fall to zero at the edge. If
// the inner part of a radius of 10 were 2, a distance of 6 would give 1 - (6 - 2) / 8 = 0.5.
float ExplosionDamage::explosionFalloff(float radius, float d)
{
    const float inner = kInnerFraction * radius;
    if (d < inner)
        return 1.0f;
    const float span = radius - inner;
    // Written as a negated test so that a span that isn't a number gives 0 as well and never
    // reaches the division.
    if (!(span > 0.0f))
        return 0.0f;
    return std::clamp(1.0f - (d - inner) / span, 0.0f, 1.0f);
}

// v stretches the height difference only. From the origin to (3, 2, 0) with v = 2 the height
// counts as 4 and the result is 5, so a v above 1 makes the blast reach less far up and down.
float ExplosionDamage::distance(const math::Vec3& e, const math::Vec3& p, float v)
{
    const float dx = p.x - e.x, dy = v * (p.y - e.y), dz = p.z - e.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Two answers are needed: blocked with a null result means the line was stopped by something that
// is no object, while a free line also returns null. Callers must therefore test blocked first.
// Without an object manager every line is free.
world::IObject* ExplosionDamage::firstHit(const math::Vec3& from, const math::Vec3& to,
                                          const ExplosionRecord& record, bool& blocked)
{
    blocked = false;
    if (!world::g_objectManager)
        return nullptr;
    ExplosionLineFilter filter(record.source);
    world::IObject* hit = nullptr;
    math::Vec3 position, normal;
    const math::Vec3 delta(to.x - from.x, to.y - from.y, to.z - from.z);
    blocked = world::g_objectManager->rayCast(&hit, &position, &normal, nullptr, from, delta, &filter, true, 0, true,
                                              0, false);
    return blocked ? hit : nullptr;
}

// Decides whether a hit counts as one on an enemy. The team comes from the root's control, so
// objects without a control or without a team never count.
bool ExplosionDamage::isEnemyHit(world::IObject* victim, int attackerTeam)
{
    world::IPlayerControlObject* control = nullptr;
    world::findPlayerControlAncestor(world::getRoot(victim), &control);
    if (!control || control->getTeam() < 1 || control->getTeam() == attackerTeam)
        return false;
    // A soldier must also have a living player; hitting a body doesn't count.
    if (world::asSoldier(victim)) {
        world::IPlayer* player = control->getOccupingPlayer();
        if (!player || !player->isAlive())
            return false;
    }
    return true;
}

bool ExplosionDamage::applyExplosionToObject(world::IObject* object, const math::Vec3& point,
                                             const math::Vec3& secondPoint, float radius,
                                             const ExplosionRecord& record, float factor)
{
    // The damage goes to the object that carries the armor, which need not be the one the blast
    // found.
    world::IObject* victim = findArmoredObject(object);
    world::IArmorComponent* armor = findOwnArmor(victim);
    // The armor named as the blast's own source is spared.
    if (!armor || armor == record.sourceArmor)
        return false;
    const float matMod = CollisionDamage::damageMod(record.material, armor->getDefaultMaterial());
    // The nearer of the two points decides, and a distance equal to the radius is already out of
    // reach.
    const float d = std::min(distance(record.position, point, record.verticalScale),
                             distance(record.position, secondPoint, record.verticalScale));
    if (!(d < radius))
        return false;
    // A falloff of 0.5, a factor of 1, a material modifier of 0.8 and a damage of 100 give 40.
    // Amounts of 0.1 or less are dropped.
    const float amount = explosionFalloff(radius, d) * factor * matMod * record.damage;
    if (!(amount > 0.1f) || !std::isfinite(amount))
        return false;
    Queued entry;
    // Objects are stored as handles, because they may be gone before the queue is worked off; a
    // handle then yields null instead of a dangling pointer.
    entry.victim = world::ObjectHandlePtr(victim->getHandle());
    if (record.source)
        entry.source = world::ObjectHandlePtr(record.source->getHandle());
    entry.amount = amount;
    entry.attackerTeam = record.attackerTeam;
    entry.position = record.position;
    entry.attacker = record.attacker;
    if (record.furtherA)
        entry.furtherA = world::ObjectHandlePtr(record.furtherA->getHandle());
    if (record.furtherB)
        entry.furtherB = world::ObjectHandlePtr(record.furtherB->getHandle());
    m_queues[m_current].push_back(std::move(entry));
    // Tells the caller about the hit right away, although the damage itself is still waiting in
    // the queue.
    return isEnemyHit(victim, record.attackerTeam);
}

// Sums only the half of the queue being filled, which holds the damage stored since the last swap.
// Several blasts in that time add up.
float ExplosionDamage::queuedAmountFor(world::IObject* object) const
{
    float sum = 0.0f;
    for (const Queued& q : m_queues[m_current]) {
        if (q.victim.get() == object)
            sum += q.amount;
    }
    return sum;
}

float ExplosionDamage::soldierExposure(world::IObject* soldier, const ExplosionRecord& record, float offset)
{
    // If the object is not a Soldier, all three points fall back to its position and the weights
    // still apply.
    auto* body = dynamic_cast<Soldier*>(soldier);
    const math::Vec3 e = record.position;
    const math::Vec3 toSoldier = explosionPositionOf(soldier);
    // The two axes across the line from the blast to the soldier.
    math::Vec3 forward(toSoldier.x - e.x, toSoldier.y - e.y, toSoldier.z - e.z);
    // Level and at right angles to the line: a forward of (0, 0, 4) gives (-4, 0, 0), which
    // becomes (-1, 0, 0) once its length is divided out.
    math::Vec3 side(-forward.z, 0.0f, forward.x);
    float sideLength = std::sqrt(side.x * side.x + side.z * side.z);
    // A blast straight above or below the soldier has no level direction to turn, so a fixed axis
    // is used and a division by zero is avoided.
    if (!(sideLength > 0.0f)) {
        side = math::Vec3(1.0f, 0.0f, 0.0f);
        sideLength = 1.0f;
    }
    side = math::Vec3(side.x / sideLength, 0.0f, side.z / sideLength);
    // The cross product of forward and side. Its sign doesn't matter, since the starts below are
    // shifted both ways along it.
    math::Vec3 up(forward.y * side.z - forward.z * side.y, forward.z * side.x - forward.x * side.z,
                  forward.x * side.y - forward.y * side.x);
    const float upLength = std::sqrt(up.x * up.x + up.y * up.y + up.z * up.z);
    up = upLength > 0.0f ? math::Vec3(up.x / upLength, up.y / upLength, up.z / upLength) : math::Vec3(0, 1, 0);
    const auto reaches = [&](const math::Vec3& from, const math::Vec3& to, world::IObject*& blocker) {
        bool blocked = false;
        world::IObject* hit = firstHit(from, to, record, blocked);
        if (!blocked)
            return true;
        // A line that ends on the soldier, or on anything sharing his root such as the vehicle he
        // sits in, has reached him.
        if (hit && world::getRoot(hit) == world::getRoot(soldier))
            return true;
        blocker = hit;
        return false;
    };
    float exposure = 0.0f;
    bool centreBlocked = false;
    for (int kind = 0; kind < 3; ++kind) {
        const math::Vec3 point = body ? body->getBodyPartPosition(kind) : toSoldier;
        world::IObject* blocker = nullptr;
        bool clear = false;
        // After one straight line has been blocked, the remaining points are tried only from the
        // shifted starts.
        if (!centreBlocked) {
            clear = reaches(e, point, blocker);
            centreBlocked = !clear;
        }
        if (!clear) {
            // Moves the start of the line and not its end, so a blast lying just behind a small
            // edge can still reach the point. The first free line settles it.
            const math::Vec3 offsets[4] = {
                math::Vec3(side.x * offset, side.y * offset, side.z * offset),
                math::Vec3(-side.x * offset, -side.y * offset, -side.z * offset),
                math::Vec3(up.x * offset, up.y * offset, up.z * offset),
                math::Vec3(-up.x * offset, -up.y * offset, -up.z * offset)};
            for (const math::Vec3& o : offsets) {
                if (reaches(math::Vec3(e.x + o.x, e.y + o.y, e.z + o.z), point, blocker)) {
                    clear = true;
                    break;
                }
            }
        }
        if (clear) {
            exposure += kSoldierPointWeights[kind];
            continue;
        }
        // Cover that this frame's queued damage destroys hides half.
        world::IObject* cover = findArmoredObject(blocker);
        world::IArmorComponent* coverArmor = findOwnArmor(cover);
        // Of several blocked lines, the last one names the cover. With the first point free, the
        // second behind doomed cover and the third hidden, the exposure is 0.5 + 0.175 = 0.675.
        // The test for more than zero leaves out cover without hit points that nothing has damaged
        // in this queue.
        if (coverArmor && queuedAmountFor(cover) >= coverArmor->getHitPoints() && queuedAmountFor(cover) > 0.0f)
            exposure += 0.5f * kSoldierPointWeights[kind];
    }
    return exposure;
}

float ExplosionDamage::compensationAge(const ExplosionRecord& record)
{
    // Queries and test points of a projectile's blast go back to the time
    // its shooter saw.
    if (!physics::LatencyCompensation::getIsEnabled() ||
        !explosionIsProjectile(record.source))
        return 0.0f;
    const float age = physics::LatencyCompensation::getTime(projectileOwningLatencyPlayer(record.source));
    // Zero means the present. A negative or non-finite time is turned into it, so callers only
    // have to test for an age above zero.
    return std::isfinite(age) && age > 0.0f ? age : 0.0f;
}

math::Vec3 ExplosionDamage::testPointOf(world::IObject* object, float age)
{
    // An object without a physics node or without stored history is tested where it is now, and so
    // is one whose stored position isn't finite.
    physics::IPhysicsNode* node = age > 0.0f ? physics::getPhysicsNode(object) : nullptr;
    if (node && node->hasHistory()) {
        const math::Vec3 then = node->getHistoricMatrix(age, nullptr).getTranslation();
        if (math::isFiniteVector(then))
            return then;
    }
    return explosionPositionOf(object);
}

void ExplosionDamage::queryBlastObjects(const ExplosionRecord& record, float age, bool rootsOnly,
                                        std::vector<world::IObject*>& out)
{
    // Emptied first, so that a missing object manager leaves no results of an earlier query
    // behind.
    out.clear();
    if (!world::g_objectManager)
        return;
    ExplosionTargetFilter armored;
    world::ObjectFilter roots(world::OFIsRoot);
    // EMP blasts ask for root objects, other blasts for objects with armor of their own.
    world::ObjectFilter* filter = rootsOnly ? &roots : static_cast<world::ObjectFilter*>(&armored);
    if (age > 0.0f)
        world::g_objectManager->querySphereLatencyCompensated(record.position, record.radius, out, filter);
    else
        world::g_objectManager->querySphere(record.position, record.radius, out, filter, false);
}

void ExplosionDamage::breakWindowsOf(world::IObject* object)
{
    world::IObjectTemplate* objectTemplate = object->getTemplate();
    if (objectTemplate && objectTemplate->getClassId() == kClassIdDestroyableWindowsBundleTemplate)
        if (auto* windows = dynamic_cast<world::IDestroyableWindowsBundle*>(object))
            windows->setBrokenWindows(0);
}

bool ExplosionDamage::isInsideBlastCone(world::IObject* soldier, world::IObject* source)
{
    auto* projectile = source ? static_cast<IProjectile*>(source->queryInterface(physics::kIdProjectile)) : nullptr;
    const float angle = projectile ? projectile->getExplosionConeAngle() : 0.0f;
    // Without a projectile or without a cone angle the blast goes all ways, so each soldier is
    // inside.
    if (!(angle > 0.0f))
        return true;
    if (!soldier->hasCollisionOfType(1))
        return false;
    math::Vec3 local;
    // In the source's own frame the cone opens along z, and a soldier with negative z is behind
    // it.
    source->getInvAbsoluteTransformation().transformPoint(explosionPositionOf(soldier), local);
    if (!(local.z >= 0.0f))
        return false;
    // Half of the soldier's box widens the test, so touching the cone with a side is enough.
    // Without a box he is treated as a point.
    float halfWidth = 0.0f, halfHeight = 0.0f;
    if (const world::BoundingBox* box = soldier->getPhysicBoundingBox()) {
        halfWidth = 0.5f * std::fabs(box->max.x - box->min.x);
        halfHeight = 0.5f * std::fabs(box->max.y - box->min.y);
    }
    // The cone is tested in width and height separately, so its section is square. At 45 degrees
    // and z = 10 the reach is 10, and a soldier at x = 10.3 with a half width of 0.4 is still
    // inside.
    const float reach = std::tan(std::min(angle, 180.0f) * math::kDegToRad) * local.z;
    return std::fabs(local.x) - halfWidth <= reach && std::fabs(local.y) - halfHeight <= reach;
}

bool ExplosionDamage::isDirectionalBlast(const ExplosionRecord& record)
{
    auto* projectile =
        record.source ? static_cast<IProjectile*>(record.source->queryInterface(physics::kIdProjectile)) : nullptr;
    // The sign is read from the projectile's own force, so a blast whose source isn't a projectile
    // is never directional.
    return projectile && projectile->getExplosionForce() < 0.0f;
}

bool ExplosionDamage::applyExplosion(const ExplosionRecord& record)
{
    const float radius = record.radius;
    if (!(radius > 0.0f) || !math::isFiniteVector(record.position))
        return false;
    // A material of -1 marks a blast that neither notifies triggers, damages nor pushes; it still
    // breaks windows.
    if (record.material != -1)
        applyExplosionShake(record);
    const float age = compensationAge(record);
    std::vector<world::IObject*> found;
    queryBlastObjects(record, age, false, found);
    std::vector<world::IObject*> soldiers;
    bool enemyHit = false;
    for (world::IObject* object : found) {
        if (object == record.source && !record.includeSource)
            continue;
        // Soldiers are only noted here and handled once the other objects have queued their
        // damage, because their exposure depends on how much of it their cover receives.
        if (world::asSoldier(object)) {
            if (std::find(soldiers.begin(), soldiers.end(), object) == soldiers.end())
                soldiers.push_back(object);
            continue;
        }
        const math::Vec3 point = testPointOf(object, age);
        bool blocked = false;
        world::IObject* hit = firstHit(record.position, point, record, blocked);
        // A line that stops at the object or at a part whose armor is the object's counts as free.
        // One stopped by something without an object counts as covered.
        const bool occluded = blocked && (!hit || (hit != object && findArmoredObject(hit) != object));
        float factor = 1.0f;
        if (occluded) {
            // A covered object is skipped entirely if it is attached to a parent or small against
            // the radius, and with it its windows and its crew. Larger ones stick out from behind
            // cover and take a reduced share. A projectile attached to something is judged by size
            // alone.
            if ((object->getParent() && !explosionIsProjectile(object)) ||
                object->getBoundingRadius() < radius / kOccludedSizeDivisor)
                continue;
            factor = kOccludedFactor;
        }
        if (record.material != -1) {
            // The call stands before the or; the other way round, the first enemy hit would keep
            // later objects from being damaged.
            enemyHit = applyExplosionToObject(object, point, point, radius, record, factor) || enemyHit;
            applyExplosionForce(object, point, point, radius, record, factor, true);
        }
        // Every window of a bundle in reach breaks.
        breakWindowsOf(object);
        // The seated soldiers of a vehicle are reached through it.
        explosionAddSeatedSoldiers(object, soldiers);
    }
    // A radius of 10 shifts the starts by 0.2, and from a radius of 25 on the shift stays at 0.5.
    const float offset = std::min(kSoldierLineOffsetFactor * radius, kSoldierLineOffsetMax);
    for (world::IObject* soldier : soldiers) {
        // The exposure only scales damage and push, and neither reaches a
        // soldier whose point lies at the radius or beyond, nor comes of a
        // blast without material: its lines are not traced then.
        if (record.material == -1)
            break;
        const math::Vec3 point = explosionPositionOf(soldier);
        if (!(distance(record.position, point, record.verticalScale) < radius))
            continue;
        if (!isInsideBlastCone(soldier, record.source))
            continue;
        const float exposure = soldierExposure(soldier, record, offset);
        if (exposure > 0.0f) {
            enemyHit = applyExplosionToObject(soldier, point, point, radius, record, exposure) || enemyHit;
            applyExplosionForce(soldier, point, point, radius, record, exposure, true);
        }
    }
    // A blast that includes its source answers false even when it hit an enemy.
    return enemyHit && !record.includeSource;
}

// Pushes the object and returns whether the push was large enough to count. The direction mixes
// the line away from the blast with the object's own facing axis, and the strength is limited
// twice.
bool ExplosionDamage::applyExplosionForce(world::IObject* object, const math::Vec3& point,
                                          const math::Vec3& secondPoint, float radius,
                                          const ExplosionRecord& record, float factor, bool apply)
{
    // Only a root object is pushed; attached parts move with it, so pushing them too would count
    // the blast more than once.
    physics::IPhysicsNode* node = object && !object->getParent() ? physics::getPhysicsNode(object) : nullptr;
    if (!node || !node->isMobile())
        return false;
    const bool directional = isDirectionalBlast(record);
    const float d = std::min(distance(record.position, point, record.verticalScale),
                             distance(record.position, secondPoint, record.verticalScale));
    if (!(d < radius))
        return false;
    world::IArmorComponent* armor = findArmor(object);
    if (armor && armor == record.sourceArmor)
        return false;
    // Without armor, a mass of 400 gives 25, while a mass of 50 is raised to 100 and gives 100, so
    // light objects aren't flung without bound.
    const float modifier =
        armor ? armor->getExplosionForceMod() : kUnarmoredForceScale / std::max(node->getMass(), kUnarmoredMinMass);
    const float maximum = armor ? armor->getExplosionForceMax() : kUnarmoredForceMax;
    const bool soldier = world::asSoldier(object) != nullptr;
    // A directional blast is marked by its negative force; its strength
    // takes the size of that force.
    float strength = (directional ? kDirectionalStrength * std::fabs(record.force)
                                  : explosionFalloff(radius, d) * modifier * record.force) *
                     factor;
    if (soldier)
        if (auto* soldierNode = dynamic_cast<physics::SoldierPhysicsNode*>(node); soldierNode &&
                                                                                soldierNode->getContactCount() > 0)
            strength *= kSoldierContactPushShare;
    strength = std::min(strength, maximum);
    // Away from the blast, along the object's axis that faces it most.
    math::Vec3 away = math::normalised(math::Vec3(point.x - record.position.x,
                                                  record.verticalScale * (point.y - record.position.y),
                                                  point.z - record.position.z));
    const math::Mat4& m = object->getAbsoluteTransformation();
    math::Vec3 axis;
    // Starts below any possible value, so that the first row is taken and the axis is always set.
    float best = -1.0f;
    for (int row = 0; row < 3; ++row) {
        const math::Vec3 a = math::normalised(m.getRow(row));
        const float along = math::Vec3::dot(a, away);
        if (std::fabs(along) > best) {
            best = std::fabs(along);
            // The axis is turned to point away from the blast. With unrotated axes and an away of
            // (0.6, 0, -0.8), the z row wins by size and the axis becomes (0, 0, -1).
            axis = along < 0.0f ? math::Vec3(-a.x, -a.y, -a.z) : a;
        }
    }
    if (soldier) {
        // A soldier is thrown upwards, by a varying strength.
        away.y += kSoldierPushUp;
        strength *= kSoldierPushBase + static_cast<float>(explosionPushRandom().next() % 100) * kSoldierPushStep;
    }
    // The speed the object already has uses up part of the limit, so repeated blasts can't drive
    // it ever faster. With a maximum of 20 and a speed of 15 at most 5 remain; at 20 or more
    // nothing is left and the push is refused below. This also limits the soldier's random factor,
    // which comes after the first limit.
    strength = std::min(strength, maximum - node->getVelocity().length());
    // A directional blast pushes along the object's axis alone; other blasts use the sum of both
    // directions, which is normalised next so that only strength sets the length.
    math::Vec3 push = directional ? axis : math::Vec3(axis.x + away.x, axis.y + away.y, axis.z + away.z);
    push = math::normalised(push);
    push = math::Vec3(push.x * strength, push.y * strength, push.z * strength);
    for (float* c : {&push.x, &push.y, &push.z})
        if (std::fabs(*c) < kPushComponentFloor)
            *c = 0.0f;
    if (!(strength > 0.0f) || !math::isFiniteVector(push) || math::Vec3::dot(push, push) < kPushLengthSquaredFloor)
        return false;
    // The soldier's body reacts to the push (its ragdoll takes it).
    if (auto* body = dynamic_cast<Soldier*>(object))
        body->addExplosionForce(push);
    // Without apply the physics node is left alone, but a soldier's body has already been given
    // the push above.
    if (!apply)
        return true;
    node->wakeUp();
    if (!directional) {
        // The impulse also weakens with distance: at 4 it is a quarter of the push, and closer
        // than 1 it isn't raised any further.
        const float near = 1.0f / std::max(d, 1.0f);
        node->applyImpulseAtPosition(point, math::Vec3(push.x * near, push.y * near, push.z * near));
        return true;
    }
    // Half the push goes through the centre; the other half turns the
    // object about the line across its up axis and the push, as though it
    // acted at the lever's end, no faster than the largest turn.
    node->applyImpulseAtOffset(math::Vec3(), math::Vec3(push.x * kDirectionalLinearShare,
                                                        push.y * kDirectionalLinearShare,
                                                        push.z * kDirectionalLinearShare));
    // Up crossed with the push gives the line the object turns about; a push straight along its up
    // axis gives no turn.
    math::Vec3 turn = math::Vec3::cross(math::normalised(m.getRow(1)), push);
    turn *= kDirectionalTurnShare / kDirectionalTurnLever;
    if (turn.length() > kDirectionalMaxTurn)
        turn.setLength(kDirectionalMaxTurn);
    if (math::isFiniteVector(turn))
        node->addAngularVelocity(turn);
    return true;
}

void ExplosionDamage::applyExplosionShake(const ExplosionRecord& record)
{
    // Passes the blast's source to the triggers that listen for explosions; nothing happens
    // without a trigger manager.
    if (g_triggerManager)
        g_triggerManager->notifyTriggers(TEKExplosion, record.source);
}

void ExplosionDamage::applyQueuedExplosionDamage()
{
    std::vector<Queued>& due = m_queues[m_current];
    // The swap comes first because a damage call can set off another blast. Its entries then go
    // into the other half and wait for the next call, instead of growing the vector this loop is
    // walking through.
    m_current = 1 - m_current;
    for (const Queued& q : due) {
        world::IObject* victim = q.victim.get();
        // The victim was removed after the blast, so its damage lapses.
        if (!victim)
            continue;
        // The direction points at where the victim is now, which may differ from where the blast
        // found it.
        const math::Vec3 at = explosionPositionOf(victim);
        DamageCall call;
        call.object = victim;
        call.damage = q.amount;
        call.attacker = q.attacker;
        call.damagingObject = q.source.get();
        call.passed = explosionLauncherId(call.damagingObject);
        call.damagingTeam = q.attackerTeam;
        call.sourceA = q.furtherA.get();
        call.sourceB = q.furtherB.get();
        call.position = q.position;
        call.direction = math::Vec3(at.x - q.position.x, at.y - q.position.y, at.z - q.position.z);
        call.kind = -1;
        // DamageRules reads these two as the armor flag and as friendly damage that counts, so a
        // blast that kills a teammate can mark the killer.
        call.passedA = 1;
        call.passedB = 1;
        m_logic.damageObject(call);
    }
    due.clear();
}

bool ExplosionDamage::applyEmpToObject(world::IObject* object, const math::Vec3& point, float radius,
                                       const ExplosionRecord& record)
{
    world::IObject* victim = findArmoredObject(object);
    world::IArmorComponent* armor = findOwnArmor(victim);
    if (!armor || armor == record.sourceArmor)
        return false;
    const float d = distance(record.position, point, record.verticalScale);
    float amount = 0.0f;
    // Armor that ignores the radius takes the modified damage at any distance; the rest lose
    // strength evenly from the centre. A damage of 50 with a radius of 10 gives 30 at a distance
    // of 4.
    if (armor->getEmpDamageIgnoreRadius()) {
        amount = armor->getEmpDamageIgnoreRadiusModifier() * record.damage;
    } else {
        if (!(d < radius) || !(radius > 0.0f))
            return false;
        amount = (1.0f - d / radius) * record.damage;
    }
    if (!(amount > 0.1f) || !std::isfinite(amount))
        return false;
    const int before = armor->getEmpLevel();
    armor->addEmpDamage(amount);
    const int after = armor->getEmpLevel();
    // Scripts hear of the blast only when it lifts the armor to a higher level; damage that stays
    // within a level is added silently.
    if (after > before)
        dispatchScriptEvent(kScriptEventEmp, {ScriptValue::player(record.attacker), ScriptValue::object(victim),
                                              ScriptValue::object(record.source), after});
    // The start event is paired with a timed end event on the same object, which is how the effect
    // stops. Both go to the object that was found, not to the one carrying the armor.
    object->handleEvent(kObjectEventEmpStart, 0, 0);
    if (world::g_objectManager)
        world::g_objectManager->addTimedCallback(object, kObjectEventEmpEnd, kEmpEffectTime);
    return isEnemyHit(victim, record.attackerTeam);
}

bool ExplosionDamage::applyEmpExplosion(const ExplosionRecord& record)
{
    const float radius = record.radius;
    if (!(radius > 0.0f) || !math::isFiniteVector(record.position))
        return false;
    const float age = compensationAge(record);
    std::vector<world::IObject*> found;
    // Only roots are queried, so one vehicle isn't charged again for each of its parts.
    queryBlastObjects(record, age, true, found);
    bool enemyHit = false;
    for (world::IObject* object : found) {
        if (object == record.source && !record.includeSource)
            continue;
        // No line is traced here, so cover gives no protection from an EMP blast. Without a
        // material the loop has no effect.
        if (record.material != -1)
            enemyHit = applyEmpToObject(object, testPointOf(object, age), radius, record) || enemyHit;
    }
    return enemyHit && !record.includeSource;
}

} // namespace game
