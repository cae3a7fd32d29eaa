/*
 * Answers whether a player may spawn at a point now, and where he stands, which way he faces and
 * which vehicle he enters. While a live carrier is linked, positions are taken from it instead of
 * the point. getSpawnPosition stores its result in m_lastSpawnPosition, which getSpawnRotation
 * reads, so with scattering the position has to be asked for before the rotation. The scatter
 * draws come from one generator shared by all points. Moves, flag changes and carrier changes mark
 * the spawn group's position dirty, so the group must be resolvable through the spawn manager.
 */
#include "Game/GameLogic/SpawnSystem/SpawnPoint.h"

#include "Core/Math/Matrix.h"
#include "Core/Math/Random.h"
#include "Core/SimulationClock.h"
#include "Core/Vars.h"
#include "Game/GameLogic/GameLogic.h"
#include "Game/Objects/Game/IControlPoint.h"
#include "Game/GameLogic/SpawnSystem/SpawnGroup.h"
#include "Game/GameLogic/SpawnSystem/SpawnManager.h"
#include "Game/GameLogic/SpawnSystem/SpawnPointTemplate.h"
#include "Game/Objects/Game/ObjectTreeFunctions.h"
#include "Physics/IHeightmapCluster.h"
#include "Scene/Object/IArmorComponent.h"
#include "Scene/Object/IObjectManager.h"
#include "Scene/Object/IObjectTemplate.h"
#include "Scene/Object/IPlayer.h"
#include "Scene/Object/IPlayerControlObject.h"
#include "Scene/Object/IPlayerControlObjectTemplate.h"
#include "Scene/Object/ObjectFilters.h"
#include "Scene/Object/ObjectFlags.h"
#include "Scene/Object/ObjectHierarchy.h"
#include "Scene/Object/ObjectUtils.h"

#include <algorithm>
#include <cmath>
#include <deque>

namespace game {

namespace {

constexpr int kSpawnPointClassIdSoldier = 38035;
constexpr int kSpawnPointClassIdVehicle = 50370;
// Taken off the base height when the point's root is a soldier, and off a probed place before the
// blocked-line test, so both ends of that line are lowered alike.
constexpr float kSpawnPointSoldierLowering = 0.875f;
constexpr float kSpawnPointTestHeight = 4.0f;
constexpr float kSpawnPointDegToRad = 0.017453292f;

// The scattering draws of every spawn point.
math::RandomGenerator& spawnPointScatterGenerator()
{
    // The seed 1 lasts only until the first spawn point is built, since the constructor sets the
    // state anew.
    static math::RandomGenerator generator(1);
    return generator;
}

SpawnManager* spawnPointManager()
{
    // Gives null both when there is no manager and when it is of another type, so callers test the
    // result.
    return dynamic_cast<SpawnManager*>(g_spawnManager);
}

bool spawnPointIsServer()
{
    return g_gameLogic && g_gameLogic->isServer();
}

float spawnPointGround(float x, float z)
{
    physics::IHeightmapCluster* cluster = physics::g_heightmapCluster;
    // Without a heightmap the ground counts as height 0.
    return cluster ? cluster->getHeight(x, z) : 0.0f;
}

// The vector turned about the vertical axis by degrees.
math::Vec3 spawnPointTurn(const math::Vec3& v, float degrees)
{
    // Turning (0, 0, -3) by 90 degrees gives c = 0 and s = 1, hence (-3, 0, 0); the height is
    // untouched.
    const float a = degrees * kSpawnPointDegToRad;
    const float c = std::cos(a), s = std::sin(a);
    return math::Vec3(v.x * c + v.z * s, v.y, -v.x * s + v.z * c);
}

void spawnPointAngles(world::IObject* object, float& first, float& second, float& third)
{
    object->getAbsoluteTransformation().getYawPitchRoll(first, second, third);
}

} // namespace

// The last spawn time starts one delay before zero, so a delay of 5 ends at -5 + 5 = 0 and doesn't
// hold a new point back. This reads m_spawnPreventionDelay, which must therefore stay declared
// before m_lastSpawnTime.
SpawnPoint::SpawnPoint(SpawnPointTemplate* t)
    : world::Object(t), m_spawnTemplate(t), m_spawnPreventionDelay(t ? t->spawnPreventionDelay : 0.0f),
      m_lastSpawnTime(-m_spawnPreventionDelay), m_enabled(t ? t->enabled : true)
{
    const int id = t ? t->getTemplateId() : 0;
    // Template id 41 seeds with 42. The sum is unsigned so that the largest id can't overflow, and
    // the mask keeps the seed from going negative. As the generator is shared, building a point
    // restarts the draws of the existing points too.
    spawnPointScatterGenerator().setState(static_cast<std::int32_t>((static_cast<std::uint32_t>(id) + 1u) & 0x7fffffffu));
}

void* SpawnPoint::queryInterface(int interfaceId)
{
    // The cast matters: ISpawnPoint is a second base with its own address inside the object, and a
    // plain this would hand out the wrong one through void*.
    if (interfaceId == kIdSpawnPoint)
        return static_cast<ISpawnPoint*>(this);
    return world::Object::queryInterface(interfaceId);
}

void SpawnPoint::initialize()
{
    world::Object::initialize();
    // Only a parentless point made on the server outside level loading registers itself here, and
    // it starts without a group.
    if (spawnPointIsServer() && !getParent() && !world::ObjectUtils::getIsLoadingLevel())
        if (SpawnManager* manager = spawnPointManager())
            manager->addSpawnPoint(this, kNoSpawnGroup);
}

void SpawnPoint::destroy(bool calledDirectly)
{
    // The manager lets go of the point before the base class destroys it. Neither the server nor
    // the parent is checked, so removal is also requested for points that initialize never added.
    if (!world::ObjectUtils::getIsLoadingLevel())
        if (SpawnManager* manager = spawnPointManager())
            manager->removeSpawnPoint(this);
    world::Object::destroy(calledDirectly);
}

// The group is resolved at each call, because a point tied to a control point follows that control
// point's group. Without a manager or a matching group nothing happens.
void SpawnPoint::markGroupDirty()
{
    if (SpawnManager* manager = spawnPointManager())
        if (SpawnGroup* group = manager->getGroup(static_cast<std::uint32_t>(getGroup())))
            group->markPositionDirty();
}

void SpawnPoint::setPosition(const math::Vec3& position)
{
    // The move comes first, so a group that recomputes after being marked sees the new place.
    world::Object::setPosition(position);
    markGroupDirty();
}

void SpawnPoint::updateFlags(std::uint32_t setFlags, std::uint32_t clearFlags)
{
    world::Object::updateFlags(setFlags, clearFlags);
    markGroupDirty();
}

// Uses the bare standing place, without the offset or scattering that getSpawnPosition applies.
bool SpawnPoint::placeObject(world::IObject* object)
{
    if (!object)
        return false;
    // The object is a root (a soldier, a vehicle): it is placed in the world.
    object->setAbsolutePosition(standingPosition());
    return true;
}

bool SpawnPoint::isInSpawnPreventionDelay()
{
    return static_cast<float>(core::getGameTime()) < m_lastSpawnTime + m_spawnPreventionDelay;
}

// A control point id in the template outranks m_group: while a manager exists, setGroup has no
// visible effect on such a point.
int SpawnPoint::getGroup()
{
    if (!m_spawnTemplate || m_spawnTemplate->controlPointId == -1)
        return m_group;
    SpawnManager* manager = spawnPointManager();
    return manager ? static_cast<int>(manager->getControlPointGroupId(m_spawnTemplate->controlPointId,
                                                                      m_spawnTemplate->group))
                   : m_group;
}

int SpawnPoint::getControlPointId()
{
    return m_spawnTemplate ? m_spawnTemplate->controlPointId : -1;
}

// Either flag is enough, so clearing the object's own flag can't switch off what the template asks
// for.
bool SpawnPoint::getEnterOnSpawn()
{
    return (m_spawnTemplate && m_spawnTemplate->enterOnSpawn) || m_enterOnSpawn;
}

bool SpawnPoint::getAIEnterOnSpawn()
{
    return m_spawnTemplate && m_spawnTemplate->aiEnterOnSpawn;
}

bool SpawnPoint::getOnlyForAI()
{
    return m_spawnTemplate && m_spawnTemplate->onlyForAI;
}

bool SpawnPoint::getOnlyForHuman()
{
    return m_spawnTemplate && m_spawnTemplate->onlyForHuman;
}

world::IObject* SpawnPoint::getRootObject()
{
    return world::getRoot(this);
}

math::Vec3 SpawnPoint::getObjectPosition()
{
    return standingPosition();
}

// m_carrier is not cleared when the carrier is unusable; the state is judged afresh at each call.
world::IObject* SpawnPoint::liveCarrier() const
{
    world::IObject* carrier = m_carrier.get();
    if (!carrier || carrier->isObjectDestroyed() || (carrier->getFlags() & world::OFIsLocatedInObjectCache))
        return nullptr;
    return carrier;
}

math::Vec3 SpawnPoint::standingPosition()
{
    world::IObject* carrier = liveCarrier();
    return (carrier ? carrier : static_cast<world::IObject*>(this))->getAbsoluteTransformation().getTranslation();
}

void SpawnPoint::linkToCarrier(world::IObject* carrier)
{
    m_carrier = world::ObjectHandlePtr(carrier ? carrier->getHandle() : nullptr);
    // Unlinking drops the pod and vehicle choices, while linking to another carrier keeps them.
    if (!carrier) {
        m_spawnInPod = false;
        m_spawnVehicle.clear();
    }
    markGroupDirty();
}

// Runs a chain of tests in which the first failure refuses the spawn. Some branches return a final
// answer early, so a test added at the end would not reach vehicle-entering or scattering points.
bool SpawnPoint::canSpawn(bool ai, int team)
{
    m_lowPoseFound = false;
    if (!m_enabled)
        return false;
    // Groups from kFirstFreeSpawnGroupId upward aren't tied to one control point here; instead the
    // team must hold at least one somewhere. Without a GameLogic none can be found and the spawn
    // is refused.
    if (getGroup() > static_cast<int>(kFirstFreeSpawnGroupId) - 1) {
        bool holdsOne = false;
        if (auto* logic = dynamic_cast<GameLogic*>(g_gameLogic))
            for (const auto& entry : logic->getControlPoints())
                if (entry.second && entry.second->getTeam() == team) {
                    holdsOne = true;
                    break;
                }
        if (!holdsOne)
            return false;
        // A paradrop is tried once, straight above the base. The scratch position is thrown away,
        // but a success still overwrites m_lastSpawnPosition.
        if (m_paraDrop) {
            math::Vec3 scratch;
            if (!getSpawnPosition(scratch, ai, true))
                return false;
        }
    }
    if ((ai && getOnlyForHuman()) || (!ai && getOnlyForAI()))
        return false;
    // On a beacon the beacon's state counts, not that of the soldier the
    // point belongs to.
    world::IObject* carrier = liveCarrier();
    // Any damage state other than 0 refuses the spawn; an object without an armour component
    // passes.
    if (world::IArmorComponent* armor = world::findArmorComponent(carrier ? carrier : this))
        if (armor->getDamageState() != 0 || armor->isCriticallyDamaged())
            return false;
    const math::Vec3 at = standingPosition();
    // Exactly -1 switches the test off. Water counts as ground when it is higher: with ground 12,
    // water 20 and the point at 25, the height is 5, so a minimum of 10 refuses.
    if (m_spawnTemplate && m_spawnTemplate->minHeightAboveGround != -1.0f) {
        float ground = spawnPointGround(at.x, at.z);
        if (physics::IHeightmapCluster* cluster = physics::g_heightmapCluster)
            ground = std::max(ground, cluster->getWaterHeight(at));
        if (at.y - ground < m_spawnTemplate->minHeightAboveGround)
            return false;
    }
    // For these points the vehicle search alone decides, and nobody standing nearby is looked for.
    // A bot searches 15 units around, a human 5; getVehicleToEnter must use the same distances.
    if ((getAIEnterOnSpawn() && ai) || getEnterOnSpawn())
        return findEnterableVehicle(at, team, ai ? 15.0f : 5.0f, nullptr, false, false, true) != nullptr;
    // Scattering points look for a free place themselves later, so the occupancy test at the
    // standing place is left out.
    if (m_spawnTemplate && (m_spawnTemplate->scatterSpawnPositions || m_spawnTemplate->allowSpawnCloseToVehicle))
        return true;
    world::IObjectManager* objects = world::g_objectManager;
    if (!objects)
        return true;
    world::ObjectFilter roots(world::OFIsRoot | world::OFIsActive);
    world::ObjectList found;
    objects->querySphere(at, 1.0f, found, &roots, false);
    world::ObjectList more;
    objects->querySphereNoCollision(at, 1.0f, more, &roots);
    // An object returned by both queries is merely judged twice.
    found.insert(found.end(), more.begin(), more.end());
    world::IObject* ownRoot = world::getRoot(this);
    for (world::IObject* object : found) {
        // A point mounted on a soldier or vehicle must not be blocked by its own root.
        if (!object || world::getRoot(object) == ownRoot)
            continue;
        const int kind = world::templateClassOf(object);
        if (kind == kSpawnPointClassIdSoldier) {
            auto* control = static_cast<world::IPlayerControlObject*>(world::getPlayerControlObject(object));
            world::IPlayer* occupant = control ? control->getOccupingPlayer() : nullptr;
            // A soldier without a living player doesn't block the point.
            if (occupant && occupant->isAlive())
                return false;
        } else if (kind == kSpawnPointClassIdVehicle) {
            auto* t = object->getTemplate()
                          ? static_cast<world::IPlayerControlObjectTemplate*>(
                                object->getTemplate()->queryInterface(world::kIdPlayerControlObjectTemplate))
                          : nullptr;
            // A vehicle whose template lacks the player control interface refuses the spawn, as
            // does one that disables close spawn points.
            return t && !t->getDisableCloseSpawnPoints();
        }
    }
    return true;
}

// Repeats the search of canSpawn instead of remembering its result, so it can still return null if
// the vehicle has gone in between. The seat found may be a part of a vehicle, hence the step up to
// the root.
world::IObject* SpawnPoint::getVehicleToEnter(bool ai, int team)
{
    world::IPlayerControlObject* seat = nullptr;
    const math::Vec3 at = standingPosition();
    if (getEnterOnSpawn())
        seat = findEnterableVehicle(at, team, ai ? 15.0f : 5.0f, nullptr, false, false, true);
    else if (ai && getAIEnterOnSpawn())
        seat = findEnterableVehicle(at, team, 15.0f, nullptr, false, false, true);
    world::IObject* object = world::asObject(seat);
    return object ? world::getRoot(object) : nullptr;
}

math::Vec3 SpawnPoint::getPosition(bool ai)
{
    math::Vec3 position;
    if (getSpawnPosition(position, ai, false))
        return position;
    // Failure is told by kMissingSpawnPosition on all three axes, which callers have to recognise.
    return math::Vec3(kMissingSpawnPosition, kMissingSpawnPosition, kMissingSpawnPosition);
}

// Without scattering this always succeeds with the standing place plus the offset. With scattering
// the offset is not applied; up to five places around the base are tested, and on failure the base
// is returned with false while m_lastSpawnPosition keeps its old value.
bool SpawnPoint::getSpawnPosition(math::Vec3& position, bool, bool singleTry)
{
    position = standingPosition();
    const math::Vec3 offset = m_spawnTemplate ? m_spawnTemplate->spawnPositionOffset : math::Vec3(0.0f, 1.02f, 0.0f);
    if (!m_spawnTemplate || !m_spawnTemplate->scatterSpawnPositions || getEnterOnSpawn()) {
        position = position + offset;
        m_lastSpawnPosition = position;
        return true;
    }
    math::Vec3 base = position;
    world::IObject* root = world::getRoot(this);
    if (root && root->queryInterface(world::kIdSoldier))
        base.y -= kSpawnPointSoldierLowering;
    float first = 0.0f, second = 0.0f, third = 0.0f;
    spawnPointAngles(this, first, second, third);
    const float yaw = -third;
    math::RandomGenerator& random = spawnPointScatterGenerator();
    const float u1 = random.unit();
    const float u2 = random.unit();
    // Spreads the first direction up to 70 degrees to either side of the point's yaw: a draw of
    // 0.75 gives 105 - 70 = 35 degrees.
    float angle = yaw + 140.0f * u1 - 70.0f;
    const float minDist = core::Vars::readFloat(kVarSpawnPointScatterMinDist);
    const float maxDist = core::Vars::readFloat(kVarSpawnPointScatterMaxDist);
    const float d = minDist + (maxDist - minDist) * u2;
    math::Vec3 vector(0.0f, 0.0f, -d);
    float testHeight = kSpawnPointTestHeight;
    if (m_paraDrop) {
        base.y += kSpawnPointParaDropHeight;
        // The ray then reaches down to height 0: a base raised from 40 to 190 is probed over 190
        // units.
        testHeight = base.y;
    }
    // Every try turns the vector the tries before turned; a single try is
    // the last, at the base itself.
    for (int k = singleTry ? 4 : 0; k < 5; ++k) {
        math::Vec3 candidate = base;
        if (!singleTry) {
            // Both the angle and the vector accumulate. From a first angle of 10, the vector's
            // total turns are 10, 92, 318, 760 and 1490 degrees, that is directions 10, 92, 318,
            // 40 and 50.
            angle += 72.0f * static_cast<float>(k);
            vector = spawnPointTurn(vector, angle);
            candidate = base + vector;
        }
        if (placementTest(base, candidate, testHeight)) {
            // Without the AI's path-finding courier a bot's place is judged
            // as a human's.
            position = candidate;
            m_lastSpawnPosition = candidate;
            return true;
        }
    }
    position = base;
    return false;
}

// Looks for footing under the candidate and, failing that, under the point halfway to the base. On
// success candidate is overwritten with the accepted place; on failure it is left alone.
bool SpawnPoint::placementTest(const math::Vec3& base, math::Vec3& candidate, float testHeight)
{
    world::IObjectManager* objects = world::g_objectManager;
    world::IObject* root = world::getRoot(this);
    world::ExcludeRootFilter filter(root, world::OFHasCollision);
    // This setting belongs to the shared object manager and is put back to -1 at the end, so the
    // loop must leave by break, not by return.
    if (objects)
        objects->setRayCastCollisionType(core::Vars::readInt(kVarSpawnPointScatterTestLod));
    const float terrainOffset = core::Vars::readFloat(kVarSpawnPointTerrainOffset);
    // For a base at x = 10 and a candidate at x = 16 the probes stand at 16 and 13.
    const math::Vec3 probes[2] = {base + (candidate - base), base + (candidate - base) * 0.5f};
    bool accepted = false;
    for (math::Vec3 p : probes) {
        const float ground = spawnPointGround(p.x, p.z);
        world::IObject* hitObject = nullptr;
        math::Vec3 hit, normal;
        int part = 0;
        const bool hitSomething = objects && objects->rayCast(&hitObject, &hit, &normal, &part, p,
                                                              math::Vec3(0.0f, -testHeight, 0.0f), &filter, true, 0,
                                                              false, 0, false);
        if (!hitSomething) {
            // The ground lies beyond the ray's reach: from 30 with a test height of 4, ground at
            // 20 is skipped, while ground at 27 is taken.
            if (candidate.y - testHeight > ground)
                continue;
            p.y = (m_paraDrop ? p.y : ground) + terrainOffset;
        } else if (m_paraDrop) {
            // A drop needs the full paradrop height free above whatever was hit, and this verdict
            // ends the search without trying the second probe.
            accepted = p.y - hit.y >= kSpawnPointParaDropHeight;
            if (accepted)
                candidate = p;
            break;
        } else {
            // The higher surface wins, so a place over an object stands on it and not on the
            // terrain underneath.
            p.y = std::max(ground, hit.y) + terrainOffset;
        }
        const math::Vec3 lowered(p.x, p.y - kSpawnPointSoldierLowering, p.z);
        // Something between the base and the place, such as a wall, rules this probe out.
        if (objects && objects->isLineBlocked(base, lowered - base, &filter, nullptr))
            continue;
        candidate = p;
        // A soldier's pose fit would be asked here; the soldier offers no
        // such test, so a soldier's point is judged as any other.
        accepted = true;
        break;
    }
    if (objects)
        objects->setRayCastCollisionType(-1);
    return accepted;
}

math::Vec3 SpawnPoint::getSpawnRotation()
{
    const math::Vec3 offset = m_spawnTemplate ? m_spawnTemplate->spawnPositionOffset : math::Vec3();
    float first = 0.0f, second = 0.0f, third = 0.0f;
    spawnPointAngles(this, first, second, third);
    if (m_spawnTemplate && m_spawnTemplate->scatterSpawnPositions && !getEnterOnSpawn()) {
        // Points from the last spawn position back to the spawn point, so a scattered player faces
        // it. Closer than 1 unit the direction is not used and the point's own angles apply.
        math::Vec3 direction = (standingPosition() + offset) - m_lastSpawnPosition;
        const float length = direction.length();
        if (length >= 1.0f) {
            direction = direction * (1.0f / length);
            // Rounding may push x just past 1, where asin has no value, hence the clamp. asin
            // alone covers only the half with z >= 0: x = 0.6, z = -0.8 gives about 36.9, mirrored
            // to 143.1.
            float yaw = std::asin(std::clamp(direction.x, -1.0f, 1.0f)) * 57.29747f;
            if (direction.z < 0.0f)
                yaw = 180.0f - yaw;
            return math::Vec3(yaw, 0.0f, 0.0f);
        }
    }
    return math::Vec3(-third, -second, -first);
}

// Appends to out without clearing it. Children are queued whether or not their parent is a spawn
// point, so nested points are found at any depth.
void collectSpawnPoints(world::IObject* root, std::vector<world::IObject*>& out)
{
    if (!root)
        return;
    std::deque<world::IObject*> queue{root};
    while (!queue.empty()) {
        world::IObject* object = queue.front();
        queue.pop_front();
        if (object->getTemplate() && object->queryInterface(kIdSpawnPoint))
            out.push_back(object);
        for (world::IObject* child = object->getFirstChild(); child; child = child->getNextSibling())
            queue.push_back(child);
    }
}

} // namespace game
