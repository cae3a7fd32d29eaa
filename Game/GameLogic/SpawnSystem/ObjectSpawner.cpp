/*
 * Keeps a set of objects alive at one place in the world, with the work done on the server.
 * update() walks a list of slots, frees those whose object is gone or wrecked, and lets one empty
 * slot per step run the shared timer down or call spawn(). spawn() tests the place, has the game
 * server create the object, sets it on the ground, moves soldiers out of it and draws the next
 * delay. holdStep() then pins the newest object to the spawner until its engine is throttled up.
 * Spawned objects are remembered by id and looked up again on use, since other code may destroy
 * them at any time.
 */
#include "Game/GameLogic/SpawnSystem/ObjectSpawner.h"

#include "Core/DebugMessage.h"
#include "Core/Math/Matrix.h"
#include "Core/Math/Random.h"
#include "Core/SimulationClock.h"
#include "Core/Vars.h"
#include "Game/GameLogic/GameLogic.h"
#include "Game/GameLogic/SpawnSystem/ObjectSpawnerTemplate.h"
#include "Game/Common/IGameServer.h"
#include "Game/Objects/Game/ObjectTreeFunctions.h"
#include "Game/Objects/Game/PlayerControlObjectTemplate.h"
#include "Game/Objects/Vehicle/IEngine.h"
#include "Physics/CollisionMeshTemplate.h"
#include "Physics/ICollisionManager.h"
#include "Physics/ICollisionMesh.h"
#include "Physics/IHeightmapCluster.h"
#include "Physics/IPhysicsNode.h"
#include "Scene/Object/IArmorComponent.h"
#include "Scene/Object/IObjectManager.h"
#include "Scene/Object/IObjectTemplateManager.h"
#include "Scene/Object/IPlayer.h"
#include "Scene/Object/IPlayerControlObject.h"
#include "Scene/Object/ObjectFilters.h"
#include "Scene/Object/ObjectFlags.h"
#include "Scene/Object/ObjectHierarchy.h"
#include "Scene/Object/ObjectUtils.h"
#include "Scene/Object/WorldQueryServices.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>

namespace game {

namespace {

constexpr int kIdObjectSpawnerSecondary = 50356;
constexpr int kObjectSpawnerGameStatusPregame = 3;
// Seconds until the next try after a failed spawn.
constexpr float kObjectSpawnerRetryDelay = 1.0f;
// Throttle size, in either direction, from which a held object is let go.
constexpr float kObjectSpawnerHeldThrottle = 0.1f;
constexpr float kObjectSpawnerPushMargin = 0.5f;

// The program's draws for spawn delays.
math::RandomGenerator& objectSpawnerRandom()
{
    // One generator with a fixed seed serves all spawners, so a spawner's delay depends on how
    // many draws were made before it, and the sequence starts the same in each run.
    static math::RandomGenerator generator(1);
    return generator;
}

bool objectSpawnerIsWreck(world::IObject* object)
{
    // An object without an armor component never counts as a wreck, and neither does null.
    world::IArmorComponent* armor = object ? world::findArmorComponent(object) : nullptr;
    return armor && armor->getDamageState() == 1;
}

// Gives the object the team of the vehicle the spawner is mounted on (the
// player-controllable part of the spawner's root); nothing without one.
void objectSpawnerCarryTeam(world::IObject* spawner, world::IObject* object)
{
    world::IObject* root = world::getRoot(spawner);
    auto* carrier =
        root ? static_cast<world::IPlayerControlObject*>(root->queryInterface(world::kIdPlayerControlObject)) : nullptr;
    if (auto* simple = dynamic_cast<world::SimpleObject*>(object); simple && carrier)
        simple->setCarrierTeam(static_cast<std::uint8_t>(carrier->getTeam()));
}

// The root objects within the radius, with and without collision.
world::ObjectList objectSpawnerQuery(const math::Vec3& centre, float radius)
{
    // Two queries are needed because objects without collision come from a separate call. The
    // lists are joined as they are, so a caller that must handle an object once has to drop
    // duplicates itself.
    world::ObjectList found;
    world::IObjectManager* objects = world::g_objectManager;
    if (!objects)
        return found;
    world::ObjectList more;
    world::ObjectFilter active(world::OFIsActive);
    objects->querySphere(centre, radius, found, &active, false);
    objects->querySphereNoCollision(centre, radius, more, &active);
    found.insert(found.end(), more.begin(), more.end());
    return found;
}

// What a box may stand on: static root objects with collision (moving ones
// are dropped themselves), never the object being placed.
constexpr std::uint32_t kObjectSpawnerGroundRequired = world::OFIsRoot | world::OFHasCollision;
constexpr std::uint32_t kObjectSpawnerGroundExcluded = world::OFIsDynamic;

class ObjectSpawnerGroundFilter final : public world::ObjectFlagMaskFilter {
public:
    explicit ObjectSpawnerGroundFilter(world::IObject* placed)
        : ObjectFlagMaskFilter(kObjectSpawnerGroundRequired, kObjectSpawnerGroundExcluded), m_placed(placed)
    {
    }
    bool test(world::IObject* object) override
    {
        // Compares roots, so that a child part of the placed object is left out too. Without this
        // the ray would hit the object's own geometry and stand it on itself. The placed object is
        // null when a spot is tested before anything is created.
        return object && (!m_placed || world::getRoot(object) != m_placed) && ObjectFlagMaskFilter::test(object);
    }

private:
    world::IObject* m_placed;
};

// Guards the ray cast and the height lookup: one NaN or infinite part makes the vector unusable.
bool objectSpawnerFinite(const math::Vec3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Stands a box on what lies below the position: the box reaches from
// `bottom` to `top` along the up axis. A ray from the box's top to its
// bottom that hits a surface puts the bottom on the hit; else a bottom
// below the terrain is lifted onto the terrain. True when the position
// changed.
bool objectSpawnerStandOnGround(math::Vec3& position, const math::Vec3& up, float bottom, float top,
                                world::IObject* placed)
{
    // Both offsets follow the given up axis, so a tilted box is tested along its own axis and not
    // straight down.
    const math::Vec3 topOffset = up * top;
    const math::Vec3 bottomOffset = up * bottom;
    if (!objectSpawnerFinite(position) || !objectSpawnerFinite(topOffset) || !objectSpawnerFinite(bottomOffset))
        return false;
    if (world::IObjectManager* objects = world::g_objectManager) {
        ObjectSpawnerGroundFilter filter(placed);
        world::IObject* hitObject = nullptr;
        math::Vec3 hit, normal;
        int part = 0;
        if (objects->rayCast(&hitObject, &hit, &normal, &part, position + topOffset, bottomOffset - topOffset, &filter,
                             true, 0, false, 0, false) &&
            objectSpawnerFinite(hit)) {
            // The bottom offset is usually negative, so taking it away raises the position: with
            // up (0, 1, 0), a bottom of -1 and a hit at height 9.5, the position ends at 10.5.
            position = hit - bottomOffset;
            return true;
        }
    }
    physics::IHeightmapCluster* terrain = physics::g_heightmapCluster;
    if (!terrain)
        return false;
    const float ground = terrain->getHeight(position.x, position.z);
    // The terrain only lifts, it never lowers: at height 10 with a bottom of -1 the box ends at 9,
    // so ground at 9.5 moves the position to 10.5, while ground at 8 leaves it alone.
    if (!std::isfinite(ground) || position.y + bottomOffset.y >= ground)
        return false;
    position.y = ground - bottomOffset.y;
    return true;
}

GameLogic* objectSpawnerLogic()
{
    return dynamic_cast<GameLogic*>(g_gameLogic);
}

} // namespace

// Copies the template's starting values, with fallbacks for a null template. m_startTeam is set
// from m_team, which relies on m_team being declared before it, since members are initialised in
// declaration order.
ObjectSpawner::ObjectSpawner(ObjectSpawnerTemplate* t)
    : world::SimpleObject(t), m_spawnerTemplate(t), m_controlPointId(t ? t->controlPointId : -1),
      m_active(t ? t->activeAtStart : true), m_team(t ? t->team : 0), m_startTeam(m_team),
      m_remainingToSpawn(t ? t->nrOfObjectToSpawn : -1), m_spawnOffset(t ? t->spawnOffset : math::Vec3()),
      m_holding(t && t->holdObject)
{
    // Away from the server the slot list stays empty and no timer is set, as update() does no
    // spawning there.
    if (!isServer())
        return;
    updateFlags(world::OFHasUpdate, world::OFIsVisible);
    if (t && !t->spawnNoticeTemplateName.empty() && world::g_objectTemplateManager)
        m_spawnNoticeTemplate = world::g_objectTemplateManager->findTemplate(t->spawnNoticeTemplateName);
    // One slot for each object that may exist at the same time; -1 marks a slot as empty.
    m_spawnedIds.assign(static_cast<std::size_t>(t ? t->maxNrOfObjectSpawned : 1), -1);
    if (m_active) {
        if (t && t->spawnDelayAtStart)
            drawDelay();
        else
            m_spawnTimer = -1.0f;
    }
}

// Without game logic the answer is false, so such a spawner stays idle.
bool ObjectSpawner::isServer() const
{
    return g_gameLogic && g_gameLogic->isServer();
}

void* ObjectSpawner::queryInterface(int interfaceId)
{
    // Two interface ids lead to the same face.
    if (interfaceId == kIdObjectSpawner || interfaceId == kIdObjectSpawnerSecondary)
        return static_cast<IObjectSpawner*>(this);
    if (interfaceId == world::kIdConsoleSaveable)
        return static_cast<world::IConsoleSaveable*>(&m_spawnerSaveable);
    return world::SimpleObject::queryInterface(interfaceId);
}

void ObjectSpawner::initialize()
{
    world::SimpleObject::initialize();
    // The spawner is never seen.
    if (isServer())
        updateFlags(0, world::OFIsVisible);
    if (GameLogic* logic = objectSpawnerLogic())
        logic->addObjectSpawner(static_cast<int>(getObjectId()), this);
    // A spawner that waits for an event starts inactive whatever activeAtStart says. This comes
    // after the constructor has set the timer, so with activeAtStart the delay is already in place
    // when the event arrives.
    if (m_spawnerTemplate && m_spawnerTemplate->activateOnEvent != -1)
        m_active = false;
}

void ObjectSpawner::restoreFromObjectCache()
{
    // Mirrors disableCachedObject(): a spawner is listed with the game logic while in use and
    // taken off the list while it rests in the cache.
    if (GameLogic* logic = objectSpawnerLogic())
        logic->addObjectSpawner(static_cast<int>(getObjectId()), this);
    world::SimpleObject::restoreFromObjectCache();
}

void ObjectSpawner::disableCachedObject()
{
    if (GameLogic* logic = objectSpawnerLogic())
        logic->removeObjectSpawner(static_cast<int>(getObjectId()));
    world::SimpleObject::disableCachedObject();
}

void ObjectSpawner::destroy(bool calledDirectly)
{
    // Takes the spawner off the game logic's list before the base tears the object down; otherwise
    // the list would keep a pointer to a destroyed spawner.
    if (GameLogic* logic = objectSpawnerLogic())
        logic->removeObjectSpawner(static_cast<int>(getObjectId()));
    world::IPlayerControlObject* control = nullptr;
    // The last object may outlive its spawner, so it is told that it is no longer attached. With
    // the spawner gone, holdStep() can't do this later.
    world::findPlayerControlAncestor(objectById(m_lastSpawnedId), &control);
    if (control)
        control->setSpawnerAttached(false);
    world::SimpleObject::destroy(calledDirectly);
}

void ObjectSpawner::handleEvent(int event, int a, int b)
{
    if (m_spawnerTemplate) {
        // The template stores event numbers without the offset, and -1 switches the check off. If
        // both settings name the same event, the first branch wins and the spawner becomes active.
        if (m_spawnerTemplate->activateOnEvent != -1 && event == m_spawnerTemplate->activateOnEvent + kObjectSpawnerEventOffset)
            m_active = true;
        else if (m_spawnerTemplate->deActivateOnEvent != -1 &&
                 event == m_spawnerTemplate->deActivateOnEvent + kObjectSpawnerEventOffset)
            m_active = false;
    }
    world::SimpleObject::handleEvent(event, a, b);
}

// Returns the spawner to its state at the start of a round, including the team set before play
// began.
void ObjectSpawner::reset()
{
    ObjectSpawnerTemplate* t = m_spawnerTemplate;
    m_active = t ? t->activeAtStart : true;
    m_lastSpawnedId = -1;
    m_remainingToSpawn = t ? t->nrOfObjectToSpawn : -1;
    m_team = m_startTeam;
    m_holding = t && t->holdObject;
    // spawn() drops the update flag once its count runs out, so it must be set again here or a
    // used-up spawner would stay idle in the next round.
    updateFlags(world::OFHasUpdate, world::OFIsVisible);
    // Forgets the spawned objects without destroying them; clearing them from the world is not
    // done here.
    for (std::int32_t& id : m_spawnedIds)
        id = -1;
    if (m_active) {
        if (t && t->spawnDelayAtStart)
            drawDelay();
        else
            m_spawnTimer = -1.0f;
    }
    // Comes last, so that the event rule overrides activeAtStart just as in initialize().
    if (t && t->activateOnEvent != -1)
        m_active = false;
}

// Before play the new team also becomes the one reset() returns to, and the timer is made due at
// once. During play the change affects later spawns, and objects already out follow it when
// forwardTeamChange is set.
void ObjectSpawner::setTeam(int team)
{
    m_team = team;
    if (g_gameLogic && g_gameLogic->getGameStatus() == kObjectSpawnerGameStatusPregame) {
        m_startTeam = team;
        m_spawnTimer = -1.0f;
        return;
    }
    if (!m_spawnerTemplate || !m_spawnerTemplate->forwardTeamChange)
        return;
    for (std::int32_t id : m_spawnedIds) {
        world::IPlayerControlObject* control = nullptr;
        world::findPlayerControlAncestor(objectById(id), &control);
        if (!control)
            continue;
        world::IPlayer* occupant = control->getOccupingPlayer();
        // A human player is put out before the vehicle changes sides, so that nobody is left
        // sitting in a vehicle of the other team. An automatic controller stays in.
        if (occupant && !occupant->isAutoController())
            if (IGameServer* game = findGameServer())
                game->exitVehicle(occupant, true, true);
        // Skips vehicles that already have the team, which avoids a needless change.
        if (control->getTeam() != team)
            control->setTeam(team);
    }
}

void ObjectSpawner::setIsActive(bool active)
{
    m_active = active;
    // A timer of exactly -1 means that a spawn is due at once, and that is kept. Otherwise a new
    // delay is drawn, both when switching on and when switching off.
    if (m_spawnTimer != -1.0f)
        drawDelay();
}

// Falls back to 30 to 60 seconds without a template. The factor is 1 - u, so u = 1 gives the
// shortest delay: with 30 and 60, u = 0.25 gives 30 + 30 * 0.75 = 52.5 seconds.
void ObjectSpawner::drawDelay()
{
    const float minDelay = m_spawnerTemplate ? m_spawnerTemplate->minSpawnDelay : 30.0f;
    const float maxDelay = m_spawnerTemplate ? m_spawnerTemplate->maxSpawnDelay : 60.0f;
    const auto r = static_cast<std::uint32_t>(objectSpawnerRandom().next());
    // u lies in (0, 1]; the delay in [min, max).
    const double u = (2.0 * static_cast<double>(r >> 8) + 2.0) * std::ldexp(1.0, -24);
    m_spawnTimer = static_cast<float>(minDelay + (maxDelay - minDelay) * (1.0 - u));
}

world::IObject* ObjectSpawner::objectById(int id) const
{
    if (id == -1 || !world::g_objectManager)
        return nullptr;
    world::IObject* object = world::g_objectManager->getObjectById(static_cast<std::uint32_t>(id));
    // An object may still be found by its id after it was destroyed, so callers get null for it
    // and can treat gone and destroyed alike.
    return object && !object->isObjectDestroyed() ? object : nullptr;
}

math::Vec3 ObjectSpawner::spawnPosition()
{
    const math::Vec3 p = getAbsolutePosition();
    // The offset is added along the world axes; turning the spawner does not turn it.
    return math::Vec3(p.x + m_spawnOffset.x, p.y + m_spawnOffset.y, p.z + m_spawnOffset.z);
}

void ObjectSpawner::update(float dt, int flags)
{
    world::SimpleObject::update(dt, flags);
    if (!isServer() || !m_spawnerTemplate || !m_active || m_remainingToSpawn == 0) {
        // Drops the use request, so that a press on an idle spawner doesn't set off a spawn when
        // it becomes active later.
        m_useRequested = false;
        return;
    }
    ObjectSpawnerTemplate& t = *m_spawnerTemplate;
    // Asked for the present team: a team without a usable template neither fills nor frees slots
    // in this step.
    const bool noTemplate = t.getObjectTemplate(m_team).empty() || !t.resolvedTemplate(m_team);
    bool serve = true;
    for (std::int32_t& slot : m_spawnedIds) {
        if (noTemplate)
            continue;
        if (slot != -1) {
            // A spawner with a delay of -1 spawns its objects once.
            if (t.minSpawnDelay == -1.0f || t.maxSpawnDelay == -1.0f) {
                m_useRequested = false;
                return;
            }
            world::IObject* held = objectById(slot);
            // A wreck frees its slot although it still exists. The slot is filled in a later step
            // at the earliest, because the loop moves on from here.
            if (!held || objectSpawnerIsWreck(held))
                slot = -1;
            continue;
        }
        // One timer serves all slots, so just the first empty slot may use it in a step; letting
        // more in would run it down several times as fast. The loop goes on so that later slots
        // are still checked for lost objects.
        if (!serve)
            continue;
        world::IObject* last = objectById(m_lastSpawnedId);
        // With a timer of 0.05 and steps of 0.033 it goes to 0.017 and then to -0.016, and the
        // spawn is tried in the third step.
        if (m_spawnTimer <= 0.0f) {
            // Clears the last object's wreck from the spot before the new object is made there.
            if (last && objectSpawnerIsWreck(last) &&
                math::distance(last->getAbsolutePosition(), getAbsolutePosition()) < t.radius)
                if (IGameServer* game = findGameServer())
                    game->destroyObject(last);
            // With a use radius set, a due spawner waits for a request. The request lasts for one
            // update, so a press while the timer still runs is lost.
            if (t.useButtonRadius <= 0.0f || m_useRequested) {
                const int id = spawn();
                slot = id;
                m_lastSpawnedId = id;
                // spawn() draws a new delay when it succeeds. After a failure the timer would
                // still be due and the whole test would run again in the next step, so it is set
                // to a short wait.
                if (id == -1)
                    m_spawnTimer = kObjectSpawnerRetryDelay;
            }
        } else {
            if (m_lastSpawnedId != -1 && !last)
                m_lastSpawnedId = -1;
            // The timer waits while the last object stands within the radius.
            const bool waiting = last && !objectSpawnerIsWreck(last) &&
                                 math::distance(last->getAbsolutePosition(), getAbsolutePosition()) <= t.radius;
            if (!waiting)
                m_spawnTimer -= dt;
        }
        serve = false;
    }
    // Runs after the slots, so that an object made in this step is already held in place in the
    // same step.
    holdStep();
    m_useRequested = false;
}

// Handles the last spawned object alone. It is let go when it is wrecked, has no engine or its
// throttle reaches 0.1 either way, and m_holding then stays false until the next spawn or reset.
void ObjectSpawner::holdStep()
{
    world::IObject* held = m_holding ? objectById(m_lastSpawnedId) : nullptr;
    if (!held)
        return;
    if (objectSpawnerIsWreck(held)) {
        m_holding = false;
    } else {
        world::IObject* engine = nullptr;
        findFirstEngine(held, engine);
        auto* engineFace = engine ? dynamic_cast<IEngine*>(engine) : nullptr;
        // The absolute value is taken so that reversing frees the object as well.
        if (!engineFace || std::fabs(engineFace->getThrottleInput()) >= kObjectSpawnerHeldThrottle)
            m_holding = false;
    }
    // The carrier (the spawner's root, a ship's deck) hands the held object
    // its own motion at the object's place, while held and when let go.
    world::IObject* root = world::getRoot(this);
    physics::IPhysicsNode* rootNode = root ? physics::getPhysicsNode(root) : nullptr;
    // The velocity is taken at the object's place and not at the carrier's centre, because on a
    // turning carrier the two differ.
    const math::Vec3 carried = rootNode ? rootNode->getVelocityAtPoint(held->getAbsolutePosition()) : math::Vec3();
    physics::IPhysicsNode* heldNode = physics::getPhysicsNode(held);
    auto* heldSimple = dynamic_cast<world::SimpleObject*>(held);
    if (m_holding) {
        if (heldNode) {
            // Clears the node before the carrier's velocity is set; in the other order the reset
            // could undo it.
            heldNode->reset(false);
            heldNode->setVelocity(carried);
        }
        // Takes the spawner's facing but the offset position, and is repeated each step, so the
        // object follows a moving carrier.
        math::Mat4 at = getAbsoluteTransformation();
        at.setTranslation(spawnPosition());
        held->setAbsoluteTransformation(at);
        objectSpawnerCarryTeam(this, held);
        return;
    }
    if (heldNode) {
        heldNode->setSleepCounter(0);
        // The freed object keeps the carrier's speed; starting from rest, it would be left behind
        // by a moving deck.
        heldNode->setVelocity(carried);
    }
    world::IPlayerControlObject* control = nullptr;
    world::findPlayerControlAncestor(held, &control);
    if (control)
        control->setSpawnerAttached(false);
    // Takes back the team that objectSpawnerCarryTeam() gave it while it was held.
    if (heldSimple)
        heldSimple->setCarrierTeam(0);
}

// Returns 0 when the spot is free, 1 when empty vehicles stand in it, which are then listed in
// blockers, and -1 when an occupied one does. On -1 the list may be partly filled and must not be
// used.
int ObjectSpawner::testBlockers(const math::Vec3& at, float testRadius, std::vector<world::IObject*>& blockers)
{
    world::IObjectManager* objects = world::g_objectManager;
    // A radius of zero switches the test off; spawn() passes that for objects that aren't
    // vehicles.
    if (!objects || testRadius <= 0.0f)
        return 0;
    std::vector<world::IObject*> seen;
    const world::ObjectList found = objectSpawnerQuery(at, kObjectSpawnerBlockerQueryRadius);
    world::IWorldTitans* titans = world::getWorldTitans();
    for (world::IObject* object : found) {
        // The query can return an object twice, and a duplicate in blockers would be destroyed
        // twice. Child parts are skipped because their root stands for them.
        if (!object || object == this || object->getParent() ||
            std::find(seen.begin(), seen.end(), object) != seen.end())
            continue;
        seen.push_back(object);
        world::IPlayerControlObject* control = nullptr;
        world::findPlayerControlAncestor(object, &control);
        // Soldiers don't block a spawn; pushSoldiersAway() moves them once the object exists.
        if (!control || world::isSoldier(object))
            continue;
        if (titans && world::ObjectUtils::findFirstTitanHull(object))
            continue;
        // The query uses a fixed radius, so the template's own radius is applied here. A vehicle
        // exactly at the radius is not in the way.
        if (math::distance(object->getAbsolutePosition(), at) >= testRadius)
            continue;
        // One occupied vehicle settles the result, since it must not be cleared away.
        if (control->getOccupingPlayer())
            return -1;
        blockers.push_back(object);
    }
    return blockers.empty() ? 0 : 1;
}

// Returns the new object's id, or -1 when nothing was made; update() stores the result as both the
// slot and the last id. It reads the template without a null check, which update() has done before
// the call.
int ObjectSpawner::spawn()
{
    ObjectSpawnerTemplate& t = *m_spawnerTemplate;
    world::IObjectTemplate* objectTemplate = t.resolvedTemplate(m_team);
    if (t.getObjectTemplate(m_team).empty() || !objectTemplate)
        return -1;
    // Without teamOnVehicle the object is created for team 0, although the spawner's team still
    // chose the template.
    const int spawnTeam = t.teamOnVehicle ? m_team : 0;
    // The blocking test, for vehicles: a vehicle standing within the
    // spawner's radius of the spot (the spot stood on the ground with the
    // object's collision box, when it has one) is in the way.
    float testRadius = 0.0f;
    if (objectTemplate->castToClass(kClassIdPlayerControlObjectTemplate))
        testRadius = t.radius;
    std::vector<world::IObject*> blockers;
    const int blocked = testBlockers(testPosition(), testRadius, blockers);
    if (blocked < 0)
        return -1;
    if (blocked > 0) {
        // The first blocked tries are just counted, which gives the vehicles in the way time to
        // leave. The count goes back to zero when a try finds the spot free, so a spot that stays
        // blocked past the limit is cleared on each further try.
        if (m_blockedTries < kObjectSpawnerBlockedTriesBeforeClear) {
            ++m_blockedTries;
            return -1;
        }
        const world::ObjectList soldiers = objectSpawnerQuery(getAbsolutePosition(), kObjectSpawnerSoldierGuardRadius);
        // A soldier near the spawner may be about to use the vehicle or be hurt by its
        // destruction, so the clearing waits for a later try.
        for (world::IObject* s : soldiers)
            if (s && world::isSoldier(s) &&
                math::distance(s->getAbsolutePosition(), getAbsolutePosition()) < kObjectSpawnerSoldierGuardRadius)
                return -1;
        if (IGameServer* game = findGameServer())
            for (world::IObject* blocker : blockers)
                game->destroyObject(blocker);
        // Nothing is spawned in the try that clears the spot; the next one tests the place again.
        return -1;
    }
    m_blockedTries = 0;

    IGameServer* game = findGameServer();
    if (!game)
        return -1;
    ObjectCreationRecord record;
    record.objectTemplate = objectTemplate;
    record.position = spawnPosition();
    // The game server turns the object by the angles negated and in
    // reverse order; so handed over, the new object faces as the spawner.
    math::Vec3 angles;
    getAbsoluteTransformation().getRotation(angles);
    // Angles of (10, 20, 30) are handed over as (-30, -20, -10).
    record.rotation = math::Vec3(-angles.z, -angles.y, -angles.x);
    record.team = spawnTeam;
    world::IObject* made = game->createObject(record);
    if (made) {
        // Static objects stay exactly where the spawner puts them.
        if (made->getFlags() & world::OFIsDynamic)
            dropToGround(made);
        pushSoldiersAway(made);
        // A count of 2 goes to 1 and then to 0, which ends the updates until reset(). The start
        // value -1 is never counted down, so such a spawner has no limit.
        if (m_remainingToSpawn > 0 && --m_remainingToSpawn == 0)
            updateFlags(0, world::OFHasUpdate);
        drawDelay();
        world::IPlayerControlObject* control = nullptr;
        world::findPlayerControlAncestor(made, &control);
        if (control) {
            // The vehicle keeps the spawner's id and its time to live; an object without a control
            // part gets neither.
            control->setSpawnerId(static_cast<int>(getObjectId()));
            control->setTimeToLive(t.timeToLive);
            if (t.holdObject) {
                control->setSpawnerAttached(true);
                objectSpawnerCarryTeam(this, made);
            }
        }
    }
    // Set even when creation failed, which does no harm: the last id is then -1 and holdStep()
    // finds nothing to hold.
    m_holding = t.holdObject;
    return made ? static_cast<int>(made->getObjectId()) : -1;
}

// Reads the collision bounds from the team's template, so the spot can be tested before an object
// exists. On false, min and max must not be used.
bool ObjectSpawner::teamMeshBounds(int team, math::Vec3& min, math::Vec3& max)
{
    if (team < 0 || team >= ObjectSpawnerTemplate::kTeams || !m_spawnerTemplate)
        return false;
    const auto i = static_cast<std::size_t>(team);
    if (!m_meshLookUp[i])
        return false;
    physics::ICollisionManager* collisions = physics::g_collisionManager;
    if (!collisions) {
        // Static, so the message appears once per run and not once per spawner. The look-up flag
        // is left alone, as a later call may find a manager.
        static bool reported = false;
        if (!reported) {
            reported = true;
            QV_DEBUG_MESSAGE(8, "ObjectSpawner: no collision manager; spawns are neither tested nor placed on the ground");
        }
        return false;
    }
    world::IObjectTemplate* objectTemplate = m_spawnerTemplate->resolvedTemplate(team);
    const std::string name = objectTemplate ? objectTemplate->getCollisionMesh() : std::string();
    physics::CollisionMeshTemplate* mesh = name.empty() ? nullptr : collisions->findCollisionMesh(name);
    if (!mesh || !mesh->getBounds(min, max)) {
        // Remembers that this team has no usable mesh, so later spawns return early and don't
        // search again.
        m_meshLookUp[i] = false;
        return false;
    }
    return true;
}

// Gives the place where the object would come to rest. Without mesh bounds it is the plain spawn
// position, and the blocking test is made there.
math::Vec3 ObjectSpawner::testPosition()
{
    math::Vec3 at = spawnPosition();
    math::Vec3 min, max;
    if (teamMeshBounds(m_team, min, max))
        objectSpawnerStandOnGround(at, getAbsoluteTransformation().getRow(1), min.y, max.y, nullptr);
    return at;
}

// Does for the finished object what testPosition() does beforehand, but with its own mesh and up
// axis. Without a mesh the object stays where it was created.
void ObjectSpawner::dropToGround(world::IObject* object)
{
    if (!object)
        return;
    physics::ICollisionMesh* mesh = physics::getCollisionMeshWithLod(object, 0);
    if (!mesh)
        return;
    const math::AABB& box = mesh->getBoundingBox(0);
    math::Vec3 at = object->getAbsolutePosition();
    if (!objectSpawnerStandOnGround(at, object->getAbsoluteTransformation().getRow(1), box.getMin().y,
                                    box.getMax().y, world::getRoot(object)))
        return;
    object->setAbsolutePosition(at);
    // The physics node holds a position of its own; left at the old one, it could pull the object
    // back.
    if (physics::IPhysicsNode* node = physics::getPhysicsNode(object))
        node->setPosition(at);
}

void ObjectSpawner::pushSoldiersAway(world::IObject* object)
{
    world::IObjectManager* objects = world::g_objectManager;
    // An object without collision geometry has no radius of its own; it
    // clears the spawner's radius instead.
    float radius = object->getBoundingRadius();
    // Written as a negated comparison so that a NaN radius takes the fallback too.
    if (!(radius > 0.0f) && m_spawnerTemplate)
        radius = m_spawnerTemplate->radius;
    if (!objects || !(radius > 0.0f))
        return;
    const math::Vec3 centre = object->getAbsolutePosition();
    world::ObjectList found = objectSpawnerQuery(centre, radius);
    // Sorting brings duplicates together for unique(), so a soldier found by both queries is
    // pushed once. The order by address has no other meaning.
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    world::IPlayerControlObject* control = nullptr;
    world::findPlayerControlAncestor(object, &control);
    const int tries = *core::Vars::getInt(kVarObjectSpawnerNumTries, 7);
    const float inner = radius * *core::Vars::getFloat(kVarObjectSpawnerInnerCircle, 0.3f);
    for (world::IObject* soldier : found) {
        if (!soldier || soldier == object || !world::isSoldier(soldier))
            continue;
        math::Vec3 p = soldier->getAbsolutePosition();
        float hx = p.x - centre.x, hz = p.z - centre.z;
        float horizontal = std::sqrt(hx * hx + hz * hz);
        if (horizontal > 0.0f) {
            hx /= horizontal;
            hz /= horizontal;
        } else {
            // A soldier straight above or below the centre gives no direction, and dividing by
            // zero would make the position NaN, so the x axis is used.
            hx = 1.0f;
            hz = 0.0f;
        }
        // First brings a soldier near the centre out to the inner circle. With a radius of 4 and
        // the default 0.3 the circle is 1.2 wide, so a soldier 1 away at the same height moves by
        // 0.2.
        if (math::distance(p, centre) < inner) {
            const float by = inner - math::distance(p, centre);
            p = math::Vec3(p.x + hx * by, p.y, p.z + hz * by);
            soldier->setAbsolutePosition(p);
            horizontal += by;
        }
        // Steps outward until the soldier stands clear of the new object.
        const float reach = radius + kObjectSpawnerPushMargin - horizontal;
        // Measures in three dimensions although the push is level, so a soldier high above the
        // object may already be clear.
        const auto overlaps = [&](const math::Vec3& at) { return math::distance(at, centre) < radius; };
        math::Vec3 placed = p;
        // From 1.2 with a radius of 4, the reach is 4 + 0.5 - 1.2 = 3.3. With 7 tries, step 5 ends
        // at about 3.56, which still overlaps, and step 6 at about 4.03, where the loop stops. The
        // last step would end half a unit outside the radius.
        for (int i = 1; i <= tries && overlaps(placed); ++i) {
            const float along = reach * static_cast<float>(i) / static_cast<float>(tries);
            placed = math::Vec3(p.x + hx * along, p.y, p.z + hz * along);
            soldier->setAbsolutePosition(placed);
        }
        math::Vec3 exit;
        // The last resort for a soldier who still overlaps, for instance when the number of tries
        // is set to zero: the vehicle's own exit position, if it has one.
        if (overlaps(placed) && control && control->getExitPosition(exit))
            soldier->setAbsolutePosition(exit);
    }
}

bool ObjectSpawner::saveConsoleLines(std::ostream& stream)
{
    // The base writes to a buffer first, because its text decides whether this object is saved at
    // all.
    std::ostringstream base;
    if (!world::Object::saveConsoleLines(base))
        return false;
    std::string text = base.str();
    // An object the base leaves out of the file gets no lines of its own.
    if (text.empty())
        return true;
    // An id of -1 means that no control point is set, and a spawner without one gets no line.
    if (m_controlPointId != -1)
        text += "Object.setControlPointId " + std::to_string(m_controlPointId) + "\n";
    if (m_team != 0)
        text += "Object.setVisibleTeam " + std::to_string(m_startTeam) + "\n";
    stream << text;
    return static_cast<bool>(stream);
}

} // namespace game
