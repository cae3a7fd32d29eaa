/*
 * Passes what the game reports about projectiles, touches and vehicle weapons on to the AI
 * library, and follows moving objects in a table of trackers. Most reports take the same path:
 * world objects are resolved to their AI counterparts, a projectile is packed into a record, and
 * the library's handler is looked up and called. A report is dropped when a piece it needs is
 * missing. Several projectile reports also end in the mine manager. Trackers work apart from this:
 * startTracking fills a slot, repeated updateTrackers calls advance it, and the results count once
 * isTrackingDone answers true.
 */
#include "AI/AIInterface/AICollisionForwarder.h"

#include "AI/AIInterface/WeaponTemplate.h"

#include "AI/Interface/IAIMineManager.h"
#include "AI/Interface/IAISettings.h"
#include "Game/Objects/Base/SimpleObjectTemplate.h"
#include "Game/Common/IProjectile.h"
#include "Game/Objects/Weapons/ProjectileComponents.h"
#include "Game/Objects/Weapons/ProjectileDetonationComponents.h"
#include "Game/Objects/Weapons/ProjectileComponents/DetonationCompRuntime.h"
#include "Scene/Object/IObject.h"
#include "Scene/Object/IObjectManager.h"
#include "Scene/Object/IObjectTemplate.h"
#include "Scene/Object/IPlayer.h"
#include "Scene/Object/IPlayerControlObject.h"
#include "Scene/Object/ObjectFlags.h"
#include "Scene/Object/ObjectUtils.h"

#include <algorithm>

namespace ai {

namespace {

// Shared answer of the pointer-returning queries for an index without a tracker, so their callers
// need no null test.
const math::Vec3 kZero;

// The mine manager's kinds and sizes: a circle around a vehicle mine, a
// wedge ahead of a directional one.
constexpr int kMineKindCircle = 1;
constexpr float kMineCircleRadius = 9.0f;
constexpr int kMineKindWedge = 0;
constexpr float kMineWedgeReach = 7.5f;

// Looked up afresh for each report instead of being kept in a member. The result can be null, so
// each caller tests it before use.
IAICollisionHandler* libraryHandler()
{
    return AIInterfaceCache::get<IAICollisionHandler>(AIInterfaceCache::IAICollisionHandler);
}

// The AI object of a world object (its AI counterpart), null for none.
IAIObject* aiObjectOf(world::IObject* object)
{
    if (!object)
        return nullptr;
    // The cast is unchecked: whatever an object offers under kExtAICounterpart must be an
    // IAIObject.
    return static_cast<IAIObject*>(object->getExtension(world::kExtAICounterpart, world::kExtAICounterpart));
}

int objectIdOf(world::IObject* object)
{
    return static_cast<int>(object->getObjectId());
}

// The index of the player in the first player-controlled object at or
// above the object; -1 without one, and for an auto controller.
int victimIndexOf(world::IObject* object)
{
    world::IPlayerControlObject* control = nullptr;
    world::findPlayerControlAncestor(object, &control);
    world::IPlayer* player = control ? control->getOccupingPlayer() : nullptr;
    // With -1 for auto controllers, the callers' test for an index of 0 or more leaves them out
    // together with objects that have no player.
    if (!player || player->isAutoController())
        return -1;
    return player->getIndex();
}

// The object and the projectile are two views of the same thing and must both be non-null. Source
// and target may be null and are stored as they come.
AIProjectileRecord projectileRecordOf(world::IObject* object, game::IProjectile* projectile, IAIObject* source,
                                      IAIObject* target)
{
    AIProjectileRecord record;
    record.projectileId = objectIdOf(object);
    record.source = source;
    record.target = target;
    record.position = world::worldPositionOf(object);
    record.dangerRadius = projectile->getExplosionRadius();
    record.strength = projectile->getExplosionDamage();
    record.spent = !projectile->isLaunched();
    return record;
}

// The AI object of what fired the projectile: the root of its launcher.
IAIObject* shooterOf(game::IProjectile* projectile)
{
    world::IObject* launcher = projectile->getLauncher();
    return launcher ? aiObjectOf(world::getRoot(launcher)) : nullptr;
}

// Height (y) does not count.
float horizontalDistanceSquared(const math::Vec3& a, const math::Vec3& b)
{
    const float dx = a.x - b.x;
    const float dz = a.z - b.z;
    return dx * dx + dz * dz;
}

} // namespace

AICollisionForwarder::AICollisionForwarder()
{
    // The table is sized here and nowhere else. Without settings the count stays -1 and the table
    // stays empty, so tracker() refuses every index for the life of this object.
    if (auto* settings = AIInterfaceCache::get<IAISettings>(AIInterfaceCache::IAISettings))
        m_count = settings->getMaxNBotsAndAutoControllers();
    if (m_count > 0)
        m_trackers.resize(static_cast<std::size_t>(m_count));
}

// The bounds check for all methods that take a tracker index. The returned pointer stays valid
// while the forwarder lives, because the table is not resized after construction.
AICollisionForwarder::Tracker* AICollisionForwarder::tracker(int index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= m_trackers.size())
        return nullptr;
    return &m_trackers[static_cast<std::size_t>(index)];
}

// Overwrites whole records, object pointers and positions included, whereas clearAllTrackers only
// lowers two flags and leaves the old results readable.
void AICollisionForwarder::resetTrackers()
{
    std::fill(m_trackers.begin(), m_trackers.end(), Tracker{});
}

// Handles a projectile's hit in two orders. With an object hit, a player found above it is offered
// to the handler first, then the shot is reported, then the mine. Without one, the mine comes
// first and the shot follows with victim index -1. A projectile without a shooter still reaches
// the handler and the mine manager, but no shot is reported for it.
void AICollisionForwarder::reportProjectileHit(world::IObject* projectile, world::IObject* objectHit, int value)
{
    game::IProjectile* shot = projectile ? game::asProjectile(projectile) : nullptr;
    if (!shot)
        return;
    world::IObject* launcher = shot->getLauncher();
    IAIObject* shooter = shooterOf(shot);
    if (objectHit) {
        // The victim's AI object is taken from the root of what was hit, while the player is
        // searched upwards from the hit part itself, so a hit on one part of a larger object finds
        // the player controlling that part.
        IAIObject* victim = aiObjectOf(world::getRoot(objectHit));
        int victimIndex = victimIndexOf(objectHit);
        if (victimIndex >= 0) {
            const int id = objectIdOf(projectile);
            const math::Vec3 position = world::worldPositionOf(projectile);
            AIHitRecord hit;
            hit.projectileId = id;
            hit.objectHit = objectHit;
            hit.victim = victim;
            hit.source = shooter;
            hit.position = position;
            hit.value = value;
            IAICollisionHandler* handler = libraryHandler();
            // The handler decides whether the hit counts. If player 3 was hit and it accepts,
            // onBotHit follows and the shot below carries index 3; if it refuses, onBotHit is
            // skipped and the shot carries -1.
            if (handler && handler->onPlayerHitObject(victimIndex, id, position, hit, shooter)) {
                // The record is a local whose address is handed over, so a handler that wants to
                // keep it beyond the call has to copy it.
                const AIProjectileRecord record = projectileRecordOf(projectile, shot, shooter, victim);
                handler->onBotHit(shooter, victimIndex, static_cast<float>(value), position, &record);
            } else {
                victimIndex = -1;
            }
        }
        if (shooter)
            reportShot(launcher, shooter, projectile, victimIndex);
    }
    reportMine(projectile);
    if (!objectHit && shooter)
        reportShot(launcher, shooter, projectile, -1);
}

// Expects a non-null projectile; the callers make sure by testing asProjectile first. Anything
// that is not an armed mine is passed over silently, which lets them call this for every
// projectile.
void AICollisionForwarder::reportMine(world::IObject* projectile)
{
    auto* mines = AIInterfaceCache::get<IAIMineManager>(AIInterfaceCache::IAIMineManager);
    if (!mines)
        return;
    game::IProjectile* shot = game::asProjectile(projectile);
    auto* fuse = static_cast<game::IDetonationComp*>(
        projectile->getExtension(game::kIdProjDetonationComp, game::kIdProjDetonationComp));
    world::IObjectTemplate* objectTemplate = projectile->getTemplate();
    world::ITemplateComponent* component =
        objectTemplate ? objectTemplate->getComponent(game::kFamilyIdDetonationComp) : nullptr;
    // Gives null both for a missing component and for one of another class; either way nothing is
    // added.
    auto* detonation = dynamic_cast<game::DefaultDetonationComp*>(component);
    // Armed: a mine's trigger that is still in flight and has not gone off.
    if (!shot || !fuse || !detonation || detonation->getTriggerType() == game::MTYNone || !shot->isLaunched() ||
        fuse->getHasDetonated())
        return;
    const int id = objectIdOf(projectile);
    const math::Mat4& transform = projectile->getAbsoluteTransformation();
    // The vehicle trigger is tested first and needs no particular class id. The wedge asks for the
    // exact id, so a component that passes the cast above but reports another id adds nothing.
    if (detonation->getTriggerType() == game::MTYVehicle)
        mines->addMine(kMineKindCircle, id, transform, kMineCircleRadius);
    else if (component->getClassId() == game::kClassIdDefaultDetonationComp)
        mines->addMine(kMineKindWedge, id, transform, kMineWedgeReach);
}

// Looks for an AI counterpart on the touched object itself, not on its root. Without one the
// impact is skipped, but the mine is still reported.
void AICollisionForwarder::reportProjectileContact(world::IObject* object, world::IObject* projectile)
{
    game::IProjectile* shot = projectile ? game::asProjectile(projectile) : nullptr;
    if (!shot)
        return;
    if (IAIObject* touched = aiObjectOf(object)) {
        const AIProjectileRecord record = projectileRecordOf(projectile, shot, shooterOf(shot), touched);
        // A non-null record makes reportThreeValues choose onProjectileImpact over
        // onProjectilePassed.
        reportThreeValues(touched, record.position, &record);
    }
    reportMine(projectile);
}

void AICollisionForwarder::reportObjectContact(world::IObject* object, world::IObject* partner)
{
    IAIObject* first = aiObjectOf(object);
    IAIObject* second = aiObjectOf(partner);
    IAICollisionHandler* handler = libraryHandler();
    // Both sides need an AI counterpart; contact with plain scenery is dropped.
    if (first && second && handler)
        handler->onObjectsTouched(first, second);
}

// The victim supplies only the position; who was hit is given by playerIndex. The handler gets a
// value of 0 and no projectile record, so it must accept a null record in onBotHit.
void AICollisionForwarder::reportPlayerHit(int playerIndex, float /*ignored*/, world::IObject* victim,
                                           world::IObject* source)
{
    IAIObject* sourceAI = aiObjectOf(source);
    IAICollisionHandler* handler = libraryHandler();
    if (!victim || !sourceAI || !handler)
        return;
    handler->onBotHit(sourceAI, playerIndex, 0.0f, world::worldPositionOf(victim), nullptr);
}

// Reports a hit only if the root of the player's vehicle has a simple object template whose name
// the AI weapon templates know, and both vehicle and target have AI counterparts.
void AICollisionForwarder::reportVehicleWeaponHit(const VehicleWeaponHit& hit)
{
    if (!hit.player)
        return;
    world::IObject* vehicle = world::getRoot(hit.player->getVehicle());
    world::IObjectTemplate* vehicleTemplate =
        vehicle && vehicle->getTemplate() ? vehicle->getTemplate()->castToClass(world::kClassIdSimpleObjectTemplate)
                                          : nullptr;
    if (!vehicleTemplate)
        return;
    WeaponTemplateManager* weaponTemplates = WeaponTemplateManager::get();
    if (!weaponTemplates || !weaponTemplates->findTemplate(vehicleTemplate->getName()))
        return;
    IAIObject* vehicleAI = aiObjectOf(vehicle);
    IAIObject* targetAI = aiObjectOf(world::getRoot(hit.target));
    IAICollisionHandler* handler = libraryHandler();
    if (!vehicleAI || !targetAI || !handler)
        return;
    // The damage is stored twice, in second and in value: weapon index 2 with damage 35 gives
    // first 2.0, second 35 and value 35.
    AIContactRecord contact;
    contact.playerId = hit.player->getIndex();
    contact.first = static_cast<float>(hit.weaponIndex);
    contact.second = hit.damage;
    contact.other = targetAI;
    contact.value = hit.damage;
    contact.pending = true;
    handler->onContact(contact);
}

// Secondary hits are treated exactly like primary ones; the handler cannot tell them apart.
void AICollisionForwarder::reportVehicleWeaponHitSecondary(const VehicleWeaponHit& hit)
{
    reportVehicleWeaponHit(hit);
}

void AICollisionForwarder::reportShot(world::IObject* /*launcher*/, IAIObject* shooter, world::IObject* projectile,
                                      int victimIndex)
{
    game::IProjectile* shot = projectile ? game::asProjectile(projectile) : nullptr;
    if (!shot || !shooter)
        return;
    // The record names no target: the victim travels only as the index passed beside it.
    const AIProjectileRecord record = projectileRecordOf(projectile, shot, shooter, nullptr);
    reportFiveValues(shooter, record.projectileId, victimIndex, record.position, record);
}

// The object only decides whether the report is sent; it is not handed to the handler, which can
// find the shooter in the record's source.
void AICollisionForwarder::reportFiveValues(IAIObject* object, int projectileId, int victimIndex,
                                            const math::Vec3& position, const AIProjectileRecord& projectile)
{
    IAICollisionHandler* handler = libraryHandler();
    if (object && handler)
        handler->onBotShotAt(projectileId, victimIndex, position, &projectile);
}

void AICollisionForwarder::reportThreeValues(IAIObject* object, const math::Vec3& position,
                                             const AIProjectileRecord* projectile)
{
    IAICollisionHandler* handler = libraryHandler();
    if (!object || !handler)
        return;
    // The presence of a record picks the event: with one it is an impact, without one the
    // projectile merely passed.
    if (projectile)
        handler->onProjectileImpact(object, position, projectile);
    else
        handler->onProjectilePassed(object, position);
}

void AICollisionForwarder::reportExplosion(int objectId, world::IObject* projectile, float first, float second)
{
    game::IProjectile* shot = projectile ? game::asProjectile(projectile) : nullptr;
    // Negative ids are stopped before the cast, which would turn -1 into 4294967295 and look up an
    // unrelated id.
    world::IObject* object =
        world::g_objectManager && objectId >= 0 ? world::g_objectManager->getObjectById(static_cast<std::uint32_t>(objectId))
                                                : nullptr;
    const int playerIndex = object ? victimIndexOf(object) : -1;
    IAICollisionHandler* handler = libraryHandler();
    if (!shot || playerIndex < 0 || !handler)
        return;
    const AIProjectileRecord record = projectileRecordOf(projectile, shot, shooterOf(shot), aiObjectOf(object));
    // Here first and second go through unchanged, while source and strength come from the record.
    // The mine report below is reached only when a player was found and a handler exists.
    handler->onBotTouched(playerIndex, first, second, record.source, record.strength);
    reportMine(projectile);
}

void AICollisionForwarder::clearAllTrackers()
{
    for (std::size_t i = 0; i < m_trackers.size(); ++i)
        clearTracker(static_cast<int>(i));
}

// Advances each running tracker by one step. Inactive and finished ones are skipped, so their
// results stay fixed and their object is no longer touched.
void AICollisionForwarder::updateTrackers()
{
    for (Tracker& t : m_trackers) {
        if (!t.active || t.done || !t.object)
            continue;
        const math::Vec3 p = t.object->getPosition();
        const float d = horizontalDistanceSquared(t.startPosition, p);
        // Raised before the distance test, so the step that ends the tracking still counts towards
        // the peak.
        t.peakHeight = std::max(t.peakHeight, p.y);
        // Ends once the object is as far from its start as the target was, in whatever direction.
        // With the start at the origin and the target at (30, 0, 40) the threshold is 2500: at
        // (18, 5, 24) the distance is 900 and only lastPosition moves; at (33, 0, 44) it is 3025,
        // which sets endPosition and done. The two positions thus lie on either side of the
        // crossing.
        if (d < t.threshold) {
            t.lastPosition = p;
        } else {
            t.done = true;
            t.endPosition = p;
        }
    }
}

// Restarts a slot whatever it was doing. The object is not owned, so the slot must be cleared or
// reset before the object goes away, or the next update reads a dead pointer. The end position is
// left as it was until the tracking finishes.
void AICollisionForwarder::startTracking(int index, world::IObject* object, const math::Vec3& target)
{
    Tracker* t = tracker(index);
    if (!t || !object)
        return;
    t->active = true;
    t->done = false;
    t->object = object;
    t->target = target;
    t->startPosition = object->getPosition();
    t->lastPosition = t->startPosition;
    // Squared, to match the distance in updateTrackers. A target straight above or below the start
    // gives 0, and the first update then finishes the tracking.
    t->threshold = horizontalDistanceSquared(t->startPosition, target);
    t->peakHeight = t->startPosition.y;
}

// Stops the updates but keeps the object, positions and peak height, so the queries still answer
// with the old values.
void AICollisionForwarder::clearTracker(int index)
{
    if (Tracker* t = tracker(index)) {
        t->active = false;
        t->done = false;
    }
}

bool AICollisionForwarder::isTrackingDone(int index)
{
    Tracker* t = tracker(index);
    return t && t->done;
}

// For an index without a tracker both outputs are left untouched, so callers should set them
// beforehand.
void AICollisionForwarder::getTrackingResult(int index, math::Vec3& lastPosition, math::Vec3& endPosition)
{
    if (Tracker* t = tracker(index)) {
        lastPosition = t->lastPosition;
        endPosition = t->endPosition;
    }
}

// Points into the table, so the value behind it changes with later updates; copy it to keep a
// snapshot.
const math::Vec3* AICollisionForwarder::getLastPosition(int index)
{
    Tracker* t = tracker(index);
    return t ? &t->lastPosition : &kZero;
}

// Meaningful only after isTrackingDone has answered true; until then it shows what the slot held
// before.
const math::Vec3* AICollisionForwarder::getEndPosition(int index)
{
    Tracker* t = tracker(index);
    return t ? &t->endPosition : &kZero;
}

const math::Vec3* AICollisionForwarder::getTarget(int index)
{
    Tracker* t = tracker(index);
    return t ? &t->target : &kZero;
}

// Never below the height at the start, since startTracking begins from there. The 0 for a bad
// index cannot be told from a real height of 0.
float AICollisionForwarder::getPeakHeight(int index)
{
    Tracker* t = tracker(index);
    return t ? t->peakHeight : 0.0f;
}

} // namespace ai
