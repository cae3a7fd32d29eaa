/*
 * Answers the AI library's questions about the running game, translating between world objects and
 * their AI counterparts. The collectors gather world objects in the shared work list m_work
 * through a filter, and appendCounterparts turns that list into AI objects and empties it. Line
 * tests use the object manager's ray cast with filters that leave out whole object trees, and
 * isLineBlocked asks the terrain first. The area queries read copies that refreshCombatAreas has
 * to fill beforehand. update is meant to be called repeatedly and wears down badly damaged
 * vehicles that nobody occupies. Where a global manager is absent, queries return a plain default.
 */
#include "AI/AIInterface/AIObjectEnvironment.h"

#include "AI/AIInterface/AIInterfaceCache.h"
#include "AI/AIInterface/AIObjectFilters.h"
#include "AI/AIInterface/AITemplate.h"
#include "AI/AIInterface/AITemplateManager.h"
#include "AI/AIInterface/QVKnowledge/AIObject.h"
#include "AI/Interface/IAIObject.h"
#include "AI/Interface/IAIPlayer.h"
#include "AI/Interface/IAITerrain.h"
#include "AI/Interface/IQVTimer.h"
#include "Core/Math/Random.h"
#include "Game/Common/AISystem.h"
#include "Game/GameLogic/CombatArea.h"
#include "Game/GameLogic/CombatAreaManager.h"
#include "Game/GameLogic/GameLogic.h"
#include "Game/GameLogic/IDamageModel.h"
#include "Game/GameLogic/Player.h"
#include "Game/GameLogic/SpawnSystem/ObjectSpawnerTemplate.h"
#include "Game/Objects/Base/SimpleObjectTemplate.h"
#include "Game/Objects/GameLogicComp/ArmorTemplate.h"
#include "Game/Objects/Game/GameTemplateAccess.h"
#include "Game/Objects/Game/IObjectSpawner.h"
#include "Physics/FaceTree.h"
#include "Physics/ICollisionMesh.h"
#include "Scene/Object/IArmorComponent.h"
#include "Scene/Object/IObject.h"
#include "Scene/Object/IObjectTemplate.h"
#include "Scene/Object/IObjectTemplateManager.h"
#include "Scene/Object/IPlayer.h"
#include "Scene/Object/IPlayerControlObject.h"
#include "Scene/Object/IPlayerManager.h"
#include "Scene/Object/ObjectFlags.h"
#include "Scene/Object/ObjectHierarchy.h"
#include "Scene/Object/ObjectUtils.h"

#include <algorithm>
#include <set>

namespace ai {

namespace {

// Least game time between two decay passes in update(), in the units of the timer's getGameTime().
constexpr double kDecayInterval = 4.0;

// The list is static because players() hands out a reference, which must stay valid after the
// call. It lets callers loop without checking for a player manager.
const std::vector<world::IPlayer*>& noPlayers()
{
    static const std::vector<world::IPlayer*> none;
    return none;
}

const std::vector<world::IPlayer*>& players()
{
    return world::g_playerManager ? world::g_playerManager->getPlayers() : noPlayers();
}

// Ids of zero or below mean "no object", so callers can pass such an id to exclude nothing. The
// sign is tested before the cast, which would turn -1 into a huge unsigned id.
world::IObject* objectById(int id)
{
    return world::g_objectManager && id > 0 ? world::g_objectManager->getObjectById(static_cast<std::uint32_t>(id))
                                            : nullptr;
}

world::IPlayerControlObject* playerControlPart(world::IObject* object)
{
    return object ? static_cast<world::IPlayerControlObject*>(world::getPlayerControlObject(object)) : nullptr;
}

// Class id of the object's template, or 0 when the object or its template is missing.
int templateClass(world::IObject* object)
{
    world::IObjectTemplate* t = object ? object->getTemplate() : nullptr;
    return t ? t->getClassId() : 0;
}

// Hidden from the AI.
bool isHidden(world::IObject* object)
{
    return !object || object->getNotInAI();
}

// A value in (0, 1] from the game's shared generator.
float randomUnit()
{
    // The low eight bits are dropped because a float holds 24 significant bits. A draw of 0 gives
    // 2/16777216, so the result is above zero. A draw of 0x7FFFFFFF gives 8388607 * 2 + 2 =
    // 16777216, which is exactly 1.
    const std::uint32_t r = static_cast<std::uint32_t>(math::sharedRandom().next());
    return static_cast<float>((r >> 8) * 2u + 2u) * (1.0f / 16777216.0f);
}

// A random index into n entries (n >= 1).
std::size_t randomIndex(std::size_t n)
{
    const float u = randomUnit();
    // Rounds to the nearest index: with n = 3, u = 0.2 gives 0.9 and so 0, u = 0.5 gives 1.5 and
    // so 1, and u = 1 gives 2.5 and so 2. An n of 0 would wrap n - 1, so callers check for an
    // empty range first.
    const std::size_t i = static_cast<std::size_t>(u * static_cast<float>(n - 1) + 0.5f);
    return std::min(i, n - 1);
}

// Walks the tree depth first, a parent before its children. A part without a mesh is left out, but
// its children are still visited.
void collectCollidableParts(world::IObject* object, std::vector<world::IObject*>& out)
{
    if (!object)
        return;
    if (physics::getCollisionMeshWithLod(object, 0))
        out.push_back(object);
    for (world::IObject* child = object->getFirstChild(); child; child = child->getNextSibling())
        collectCollidableParts(child, out);
}

} // namespace

// Second half of each collector. An object can pass the filter on its flags alone and still have
// no counterpart; it is dropped here. Duplicates are not removed, and entries already in out are
// kept.
void AIObjectEnvironment::appendCounterparts(std::vector<IAIObject*>& out)
{
    out.reserve(out.size() + m_work.size());
    for (world::IObject* object : m_work)
        if (IAIObject* counterpart = aiCounterpart(object))
            out.push_back(counterpart);
    // Emptied at once so that no world pointers linger in the member after the query.
    m_work.clear();
}

void AIObjectEnvironment::collectAIObjectsInVolume(std::vector<IAIObject*>& out, const math::Frustum& volume,
                                                   IAIObjectPredicate* predicate)
{
    if (!world::g_objectManager)
        return;
    AIObjectFilter filter(predicate);
    // m_work is shared by several methods, so each clears it before filling it. The predicate runs
    // while the list is being filled and must not call back into a method that uses it.
    m_work.clear();
    world::g_objectManager->queryFrustum(volume, m_work, &filter, true);
    appendCounterparts(out);
}

void AIObjectEnvironment::collectAIObjectsNear(std::vector<IAIObject*>& out, const math::Vec3& centre, float radius,
                                               IAIObjectPredicate* predicate)
{
    if (!world::g_objectManager)
        return;
    AIObjectFilter filter(predicate);
    m_work.clear();
    world::g_objectManager->querySphere(centre, radius, m_work, &filter, false);
    appendCounterparts(out);
}

void AIObjectEnvironment::collectAllAIObjects(std::vector<IAIObject*>& out, IAIObjectPredicate* predicate)
{
    if (!world::g_objectManager)
        return;
    AIObjectFilter filter(predicate);
    m_work.clear();
    // Takes only objects without a parent. A ladder inside its container is still found, because
    // aiCounterpart looks through the container's children.
    for (const auto& entry : world::g_objectManager->getRegisteredObjects())
        if (entry.second && !entry.second->getParent() && filter.test(entry.second))
            m_work.push_back(entry.second);
    appendCounterparts(out);
}

void AIObjectEnvironment::getAIDestroyableObjects(std::vector<AIDestroyableObject>& out)
{
    if (!world::g_objectManager)
        return;
    DestroyableFilter filter;
    for (const auto& entry : world::g_objectManager->getRegisteredObjects()) {
        world::IObject* object = entry.second;
        if (!object || object->getParent() || !filter.test(object))
            continue;
        // Neither the template nor the interface is checked for null here: DestroyableFilter::test
        // has already refused objects lacking either one. Loosening that filter would need checks
        // here.
        auto* access = static_cast<game::IDestroyableObjectTemplateAccess*>(
            object->getTemplate()->queryInterface(game::kIdDestroyableObjectTemplateAccess));
        AIDestroyableObject record;
        record.initiallyWalkable = access->getInitiallyWalkable() ? 1 : 0;
        record.minCorner = access->getMinCorner();
        record.maxCorner = access->getMaxCorner();
        record.transform = object->getAbsoluteTransformation();
        out.push_back(record);
    }
}

void AIObjectEnvironment::getPlayerIndexList(std::vector<int>& out)
{
    for (world::IPlayer* player : players())
        if (player)
            out.push_back(player->getIndex());
}

int AIObjectEnvironment::countHumanPlayers()
{
    int count = 0;
    for (world::IPlayer* player : players())
        if (player && !player->isAIPlayer())
            ++count;
    return count;
}

// Lists what living, non-spectating players control. A counterpart that is not primary, such as a
// secondary position, is replaced by its primary object. These owners are appended after the
// directly controlled ones.
void AIObjectEnvironment::collectControlledAIObjects(std::vector<IAIObject*>& out, IAIObjectPredicate* predicate)
{
    std::vector<IAIObject*> owners;
    // Used only to test membership. The vector beside it keeps the order of the players, whereas
    // iterating the set would give an order that depends on addresses.
    std::set<IAIObject*> seen;
    for (world::IPlayer* player : players()) {
        if (!player || !player->isAlive() || player->getIsSpectator() || !player->getVehicle())
            continue;
        IAIObject* counterpart = aiCounterpart(player->getVehicle());
        if (!counterpart || !counterpart->hasPhysical())
            continue;
        if (counterpart->isPrimary()) {
            if (!predicate || predicate->accept(counterpart))
                out.push_back(counterpart);
        } else if (IAIObject* owner = counterpart->getPrimaryObject()) {
            // Two players in secondary positions of the same owner give one entry in owners, since
            // the second insert reports that nothing was added.
            if (seen.insert(owner).second)
                owners.push_back(owner);
        }
    }
    // Owners were reached through another object, so the hidden test and the predicate are applied
    // to them here, once per owner. An owner without a world object counts as hidden.
    for (IAIObject* owner : owners)
        if (!isHidden(owner->getObject()) && (!predicate || predicate->accept(owner)))
            out.push_back(owner);
}

// Keyed by player index. The counterpart is stored as it is, without going up to its primary
// object as collectControlledAIObjects does. An entry already in out under the same index is
// overwritten, and other entries stay.
void AIObjectEnvironment::collectControlledAIObjectsByPlayer(std::map<int, IAIObject*>& out,
                                                             IAIObjectPredicate* predicate)
{
    for (world::IPlayer* player : players()) {
        if (!player || !player->isAlive() || !player->getVehicle())
            continue;
        IAIObject* counterpart = aiCounterpart(player->getVehicle());
        if (counterpart && counterpart->hasPhysical() && (!predicate || predicate->accept(counterpart)))
            out[player->getIndex()] = counterpart;
    }
}

IAIObject* AIObjectEnvironment::getLocalPlayerVehicleAIObject()
{
    world::IPlayer* local = world::g_playerManager ? world::g_playerManager->getLocalPlayer() : nullptr;
    return local ? AIObject::of(local->getVehicle()) : nullptr;
}

// Leaves out untouched and returns false when there is no local player or the player has no
// vehicle.
bool AIObjectEnvironment::getLocalPlayerPosition(math::Vec3& out)
{
    world::IPlayer* local = world::g_playerManager ? world::g_playerManager->getLocalPlayer() : nullptr;
    world::IObject* vehicle = local ? local->getVehicle() : nullptr;
    if (!vehicle)
        return false;
    out = vehicle->getPosition();
    return true;
}

bool AIObjectEnvironment::getLocalPlayerTransform(math::Mat4& out)
{
    world::IPlayer* local = world::g_playerManager ? world::g_playerManager->getLocalPlayer() : nullptr;
    world::IObject* vehicle = local ? local->getVehicle() : nullptr;
    if (!vehicle)
        return false;
    out = vehicle->getAbsoluteTransformation();
    return true;
}

// Gives 0 when there is no local player.
int AIObjectEnvironment::getLocalPlayerIndex()
{
    world::IPlayer* local = world::g_playerManager ? world::g_playerManager->getLocalPlayer() : nullptr;
    return local ? local->getIndex() : 0;
}

// Rebuilds the member list and returns a reference to it. The next call overwrites the contents,
// so a caller that needs them longer must copy them.
const std::vector<int>& AIObjectEnvironment::getConnectedHumanPlayers()
{
    m_connectedHumans.clear();
    for (world::IPlayer* player : players())
        if (player && player->isConnected() && !player->isAIPlayer())
            m_connectedHumans.push_back(player->getIndex());
    return m_connectedHumans;
}

bool AIObjectEnvironment::playerExists(int index)
{
    return world::g_playerManager && world::g_playerManager->getPlayer(index) != nullptr;
}

// Searches in rising index order and wraps around. With players 1, 3 and 5 and index 3, the order
// tried is 5, 1, 3, so the given player comes back only if no other one fits. The result is -1 if
// no connected human exists.
int AIObjectEnvironment::findNextConnectedHuman(int index)
{
    std::vector<world::IPlayer*> ordered;
    for (world::IPlayer* player : players())
        if (player)
            ordered.push_back(player);
    if (ordered.empty())
        return -1;
    // The wrap-around search needs rising indices, and nothing here relies on the manager's list
    // being ordered.
    std::sort(ordered.begin(), ordered.end(),
              [](world::IPlayer* a, world::IPlayer* b) { return a->getIndex() < b->getIndex(); });
    // The first player after the index, then round to the index itself.
    std::size_t start = 0;
    // start ends up equal to the size when no index is higher. The modulo below then brings it
    // back to the first player: 3 % 3 = 0.
    while (start < ordered.size() && ordered[start]->getIndex() <= index)
        ++start;
    for (std::size_t step = 0; step < ordered.size(); ++step) {
        world::IPlayer* player = ordered[(start + step) % ordered.size()];
        if (!player->isAIPlayer() && player->isConnected())
            return player->getIndex();
    }
    return -1;
}

// Common base of rayTestPoint and rayTestHeight. Excluding an object excludes its whole tree, so a
// ray that starts inside a vehicle is not stopped by another part of the same vehicle.
bool AIObjectEnvironment::rayTest(const math::Vec3& from, const math::Vec3& to, int excluded, math::Vec3& hit)
{
    if (!world::g_objectManager)
        return false;
    world::IObject* excludedObject = objectById(excluded);
    world::IObject* excludedRoot = excludedObject ? world::getRoot(excludedObject) : nullptr;
    world::ExcludeRootFilter filter(excludedRoot, kAIFilterFlags);
    world::ObjectFilter everything(kAIFilterFlags);
    world::IObject* object = nullptr;
    math::Vec3 normal;
    // The cast takes a start and a vector, hence to - from. Without an excluded root the plain
    // flag filter is used, so the root filter is not handed to the cast with a null root.
    return world::g_objectManager->rayCast(&object, &hit, &normal, nullptr, from, to - from,
                                           excludedRoot ? static_cast<world::ObjectFilter*>(&filter) : &everything,
                                           true, 0, true, 0, false);
}

// hitPoint is optional and is written only on a hit.
bool AIObjectEnvironment::rayTestPoint(const math::Vec3& from, const math::Vec3& to, int excluded,
                                       math::Vec3* hitPoint)
{
    math::Vec3 hit;
    if (!rayTest(from, to, excluded, hit))
        return false;
    if (hitPoint)
        *hitPoint = hit;
    return true;
}

namespace {

// Passes through the trees of the listed roots.
class ExcludeRootsFilter final : public world::ObjectFilter {
public:
    ExcludeRootsFilter(const std::vector<world::IObject*>& roots, std::uint32_t requiredFlags)
        : ObjectFilter(requiredFlags), m_roots(roots)
    {
    }
    bool test(world::IObject* object) override
    {
        if (!testFlags(object))
            return false;
        world::IObject* root = world::getRoot(object);
        return std::find(m_roots.begin(), m_roots.end(), root) == m_roots.end();
    }
    // Judges a whole tree by its root. It has to agree with test(): a tree refused here must hold
    // nothing that test() would accept, which is so because both search the same list.
    bool mayAcceptTreeOf(world::IObject* root) override
    {
        return std::find(m_roots.begin(), m_roots.end(), root) == m_roots.end();
    }

private:
    // Held by reference, so the vector must outlive the filter. In rayTestIgnoring both are locals
    // and the vector is declared first.
    const std::vector<world::IObject*>& m_roots;
};

} // namespace

// Like rayTestPoint, but for several ignored objects. Ids that resolve to no object are skipped,
// and a null id array means that nothing is ignored.
bool AIObjectEnvironment::rayTestIgnoring(const math::Vec3& from, const math::Vec3& to, const int* ignoredIds,
                                          int ignoredCount, math::Vec3* hitPoint)
{
    if (!world::g_objectManager)
        return false;
    std::vector<world::IObject*> roots;
    for (int i = 0; ignoredIds && i < ignoredCount; ++i)
        if (world::IObject* object = objectById(ignoredIds[i]))
            roots.push_back(world::getRoot(object));
    ExcludeRootsFilter filter(roots, kAIFilterFlags);
    world::IObject* object = nullptr;
    math::Vec3 hit;
    math::Vec3 normal;
    if (!world::g_objectManager->rayCast(&object, &hit, &normal, nullptr, from, to - from, &filter, true, 0, true, 0,
                                         false))
        return false;
    if (hitPoint)
        *hitPoint = hit;
    return true;
}

// The terrain is asked before the objects. If it blocks the line, the object test is skipped and
// seeThroughCloser stays false, whatever see-through objects may lie on the way.
bool AIObjectEnvironment::isLineBlocked(const math::Vec3& from, const math::Vec3& to, int excluded, bool soldiersToo,
                                        bool& seeThroughCloser)
{
    seeThroughCloser = false;
    if (auto* terrain = AIInterfaceCache::get<IAITerrain>(AIInterfaceCache::IAITerrain)) {
        math::Vec3 position, normal;
        float endDistance = 0.0f;
        if (terrain->lineQuery(from, to, position, endDistance, normal, nullptr))
            return true;
    }
    return rayTestNearest(from, to, excluded, soldiersToo, seeThroughCloser);
}

// Height is the y coordinate of the hit, and hitHeight keeps its old value on a miss.
bool AIObjectEnvironment::rayTestHeight(const math::Vec3& from, const math::Vec3& to, int excluded, float& hitHeight)
{
    math::Vec3 hit;
    if (!rayTest(from, to, excluded, hit))
        return false;
    hitHeight = hit.y;
    return true;
}

bool AIObjectEnvironment::canReachBallistically(IAIObject*, const math::Vec3&, const math::Vec3&, int)
{
    // The trajectory's highest point comes from the AI library's aiming
    // service, which no library registers: no trajectory counts as free.
    return false;
}

// Picks a random part that has a collision mesh, then a random face of it, then a random point on
// that face. Parts and faces are chosen by count and not weighted by area. An object without such
// parts gives its own position as the world point.
void AIObjectEnvironment::getRandomSurfacePoint(IAIObject* aiObject, math::Vec3& pointInObject,
                                                math::Vec3& pointInWorld)
{
    world::IObject* object = aiObject ? aiObject->getObject() : nullptr;
    pointInObject = math::Vec3();
    if (!object) {
        pointInWorld = math::Vec3();
        return;
    }
    m_work.clear();
    collectCollidableParts(object, m_work);
    if (m_work.empty()) {
        pointInWorld = object->getPosition();
        return;
    }
    world::IObject* part = m_work[randomIndex(m_work.size())];
    m_work.clear();
    // Not null, because collectCollidableParts kept only parts that returned a mesh for this same
    // level of detail, 0.
    physics::ICollisionMesh* mesh = physics::getCollisionMeshWithLod(part, 0);
    const int vertexCount = mesh->getVertexCount(0);
    const math::Vec3* vertices = mesh->getVertices(0);
    const int faceCount = mesh->getFaceCount(0);
    const physics::CollisionFace* faces = mesh->getFaces(0);
    math::Vec3 local;
    if (faceCount > 0 && faces && vertices) {
        const physics::CollisionFace& face = faces[randomIndex(static_cast<std::size_t>(faceCount))];
        float s = randomUnit();
        float t = randomUnit();
        // s and t span a parallelogram, and the face is the half where s + t is at most 1. Points
        // in the other half are folded back: 0.8 and 0.6 become 0.2 and 0.4. The result stays
        // evenly spread over the face.
        if (s + t > 1.0f) {
            s = 1.0f - s;
            t = 1.0f - t;
        }
        const auto vertex = [&](int i) {
            const int v = face.v[i];
            return v < vertexCount ? vertices[v] : math::Vec3();
        };
        const math::Vec3 a = vertex(0), b = vertex(1), c = vertex(2);
        local = a + (b - a) * s + (c - a) * t;
    } else if (vertexCount > 0 && vertices) {
        // A mesh without usable faces falls back to one of its vertices.
        local = vertices[randomIndex(static_cast<std::size_t>(vertexCount))];
    }
    // The point is in the space of the chosen part, which may be a child. It goes through world
    // space so that pointInObject is relative to the object the caller asked about.
    part->getAbsoluteTransformation().transformPoint(local, pointInWorld);
    object->getInvAbsoluteTransformation().transformPoint(pointInWorld, pointInObject);
}

bool AIObjectEnvironment::getSoldierWeaponPose(math::Vec3& position, math::Vec3& direction, IAIPlayer* player)
{
    world::IPlayer* p = player ? player->getPlayer() : nullptr;
    world::IObject* soldier = p ? p->getVehicle() : nullptr;
    // A missing player or vehicle gives class 0 and is turned away here as well, so soldier is not
    // null below. This relies on the soldier class id not being 0.
    if (templateClass(soldier) != world::kClassIdSoldierTemplate)
        return false;
    auto* control = static_cast<world::IPlayerControlObject*>(soldier->queryInterface(world::kIdPlayerControlObject));
    world::IObject* weapon = control ? control->getWeapon(0) : nullptr;
    if (!weapon)
        return false;
    const math::Mat4& m = weapon->getAbsoluteTransformation();
    position = m.getTranslation();
    // Row 2 of the weapon's transformation serves as the direction and is passed on without being
    // normalised.
    direction = m.getRow(2);
    return true;
}

bool AIObjectEnvironment::getSoldierWeaponPose2(math::Vec3& position, math::Vec3& direction, IAIPlayer* player)
{
    return getSoldierWeaponPose(position, direction, player);
}

void AIObjectEnvironment::getGroundBelow(IAIObject*, const math::Vec3& point, float& height, math::Vec3& normal,
                                         float& objectValue)
{
    // The physics nodes of this program keep no such value.
    objectValue = 0.0f;
    // Only the terrain is asked, at the point's x and z; the point's own height plays no part.
    // Without a terrain the ground counts as flat at height 0.
    if (auto* terrain = AIInterfaceCache::get<IAITerrain>(AIInterfaceCache::IAITerrain)) {
        std::uint8_t material = 0;
        height = terrain->getHeightNormalMaterial(point.x, point.z, normal, material);
    } else {
        height = 0.0f;
        normal = math::Vec3(0.0f, 1.0f, 0.0f);
    }
}

void AIObjectEnvironment::getMobileSpawnerPositions(std::vector<math::Vec3>& out)
{
    AITemplateManager* aiTemplates = AITemplateManager::get();
    world::IObjectTemplateManager* templates = world::g_objectTemplateManager;
    if (!world::g_objectManager || !aiTemplates || !templates)
        return;
    for (const auto& entry : world::g_objectManager->getRegisteredObjects()) {
        world::IObject* object = entry.second;
        if (!object || object->getParent() || isHidden(object))
            continue;
        auto* spawner = dynamic_cast<game::ObjectSpawnerTemplate*>(object->getTemplate());
        // The cast also lets through classes derived from the spawner template; the id check drops
        // those that report a different id.
        if (!spawner || spawner->getClassId() != game::kClassIdObjectSpawnerTemplate)
            continue;
        for (int slot = 0; slot < game::IObjectSpawnerTemplateAccess::kTeams; ++slot) {
            const std::string name = spawner->getObjectTemplate(slot);
            auto* simple = name.empty() ? nullptr
                                        : dynamic_cast<world::SimpleObjectTemplate*>(templates->findTemplate(name));
            AITemplate* aiTemplate = simple ? aiTemplates->findTemplate(simple->m_aiTemplate) : nullptr;
            // The position is added once for each slot that qualifies, so one spawner can appear
            // more than once in out.
            if (aiTemplate && !(aiTemplate->types & 1u) && aiTemplate->hasMobilePlugIn())
                out.push_back(object->getPosition());
        }
    }
}

IAIObject* AIObjectEnvironment::getAIObjectByName(const std::string& name)
{
    return world::g_objectManager ? AIObject::of(world::g_objectManager->findObjectByName(name)) : nullptr;
}

// An id without an object is not free, whereas an object that has no control part cannot be
// occupied and counts as free.
bool AIObjectEnvironment::isObjectFree(int objectId)
{
    world::IObject* object = objectById(objectId);
    if (!object)
        return false;
    world::IPlayerControlObject* control = playerControlPart(object);
    return !control || !control->isOccupied(false);
}

void AIObjectEnvironment::collectTeamOwnedObjects(std::vector<AITeamOwnedObject>& out, int team)
{
    for (world::IPlayer* player : players()) {
        auto* owner = dynamic_cast<game::Player*>(player);
        if (!owner || owner->getTeam() != team)
            continue;
        for (const world::ObjectHandlePtr& handle : owner->getOwnedObjects()) {
            // The player holds handles, and one that no longer leads to an object is skipped.
            world::IObject* object = handle.get();
            if (!object)
                continue;
            world::IObject* root = world::getRoot(object);
            out.push_back(AITeamOwnedObject{static_cast<int>(object->getObjectId()), object->getPosition(),
                                            root ? root->getObjectId() : 0});
        }
    }
}

bool AIObjectEnvironment::refreshCombatAreas()
{
    // Cleared before the manager is checked, so that no areas of a former level remain when there
    // is no manager. A true result only means that a manager was there; the list may still be
    // empty.
    m_combatAreas.clear();
    if (!game::g_combatAreaManager)
        return false;
    for (const auto& area : game::g_combatAreaManager->getAreas())
        if (area && area->usedByPathFinding)
            m_combatAreas.push_back(*area);
    return true;
}

bool AIObjectEnvironment::isInsideCombatArea(const math::Vec3& point)
{
    // Every area of this game counts as a normal one.
    if (m_combatAreas.empty())
        return true;
    for (const game::CombatArea& area : m_combatAreas)
        if (area.contains(point))
            return true;
    return false;
}

// 255 stands for "no area". Otherwise it is the team of the first copied area, cut down to one
// byte.
std::uint8_t AIObjectEnvironment::getFirstAreaFlag()
{
    return m_combatAreas.empty() ? 255 : static_cast<std::uint8_t>(m_combatAreas.front().team);
}

void AIObjectEnvironment::getFirstAreaPoints(std::list<math::Vec2>& out)
{
    out.clear();
    if (m_combatAreas.empty())
        return;
    const game::CombatArea& area = m_combatAreas.front();
    if (!area.usesPolygon()) {
        // The corners run counter-clockwise with x to the right and y up: min (0, 0) and max (10,
        // 5) give (0, 0), (10, 0), (10, 5), (0, 5).
        out = {area.min, math::Vec2(area.max.x, area.min.y), area.max, math::Vec2(area.min.x, area.max.y)};
        return;
    }
    const std::vector<math::Vec2>& points = area.getPoints();
    // A clockwise polygon is copied backwards, so callers get one winding whichever way the area
    // was defined.
    if (area.isPolygonClockwise())
        out.assign(points.rbegin(), points.rend());
    else
        out.assign(points.begin(), points.end());
}

void AIObjectEnvironment::update()
{
    auto* timer = AIInterfaceCache::get<IQVTimer>(AIInterfaceCache::IQVTimer);
    if (!timer)
        return;
    const double now = timer->getGameTime();
    // The clock has gone back, as when game time starts over. With a last pass at 120 and now at
    // 3, the mark returns to 0 and the next pass comes once the time exceeds 4. Without this,
    // decay would pause until 120 was passed again.
    if (now < m_lastDecay)
        m_lastDecay = 0.0;
    if (!(now - m_lastDecay > kDecayInterval))
        return;
    // Set before the server check, so the mark advances on clients too, although only a server
    // deals the damage.
    m_lastDecay = now;
    auto* logic = dynamic_cast<game::GameLogic*>(game::g_gameLogic);
    if (!logic || !logic->isServer())
        return;
    // Damage may take objects out of the registry.
    std::vector<world::IObject*> vehicles;
    for (const auto& entry : logic->getPlayerControlObjects())
        if (entry.second && templateClass(entry.second) != world::kClassIdSoldierTemplate)
            vehicles.push_back(entry.second);
    for (world::IObject* object : vehicles) {
        world::IPlayerControlObject* control = playerControlPart(object);
        if (!control || control->isOccupied(true))
            continue;
        world::IArmorComponent* armor = game::findOwnArmor(object);
        world::IObjectTemplate* t = object->getTemplate();
        auto* armorTemplate =
            t ? dynamic_cast<game::ArmorTemplate*>(t->getComponentByClassId(game::ArmorTemplate::kClassId)) : nullptr;
        if (!armor || !armorTemplate || !armorTemplate->getCanBeDestroyed())
            continue;
        const float maximum = armor->getMaxHitPoints();
        // The first test guards the division against a maximum of zero. Only vehicles below 33
        // percent decay; those at or above it are left alone.
        if (!(maximum > 0.0f) || !(armor->getHitPoints() / maximum < 0.33f))
            continue;
        game::DamageCall call;
        call.object = object;
        // A tenth of the maximum per pass. With a maximum of 200 and 60 hit points left (0.3),
        // each pass asks for 20 damage, so three passes use up the rest if the full amount is
        // taken off.
        call.damage = 0.1f * maximum;
        logic->damageObject(call);
    }
}

// The filter refuses see-through objects, so the ray goes on behind them, but it remembers the
// nearest one. The return value therefore tells only of a hit on something solid.
bool AIObjectEnvironment::rayTestNearest(const math::Vec3& from, const math::Vec3& to, int excluded, bool,
                                         bool& seeThroughCloser)
{
    seeThroughCloser = false;
    if (!world::g_objectManager)
        return false;
    world::IObject* excludedObject = objectById(excluded);
    SeeThroughFilter filter(from, excludedObject ? world::getRoot(excludedObject) : nullptr,
                            game::isAIRunning());
    world::IObject* object = nullptr;
    math::Vec3 hit, normal;
    if (!world::g_objectManager->rayCast(&object, &hit, &normal, nullptr, from, to - from, &filter, true, 0, false, 0,
                                         false))
        return false;
    // Both sides are squared distances from the start: a see-through object 6 away and a hit 10
    // away compare as 36 < 100 and give true. The filter measures to the object's position, not to
    // the spot where the ray meets it.
    seeThroughCloser = filter.getNearestSeeThrough() < math::Vec3::vectorTo(from, hit).lengthSquared();
    return true;
}

} // namespace ai
