// The level geometry of the AI's object environment: the collision
// geometry of the static objects, ladders and destroyable obstacles within
// a box, and the boxes of what the spawners there make.

#include "AI/AIInterface/AIMeshBuilder.h"
#include "AI/AIInterface/AIObjectEnvironment.h"
#include "AI/AIInterface/AIObjectFilters.h"
#include "AI/AIInterface/QVKnowledge/AIObject.h"
#include "AI/Interface/IAIObject.h"
#include "AI/Interface/IAITerrain.h"
#include "AI/AIInterface/AIInterfaceCache.h"
#include "Core/Math/Bounds.h"
#include "Game/GameLogic/GameLogic.h"
#include "Game/GameLogic/SpawnSystem/ObjectSpawnerTemplate.h"
#include "Game/Common/IGameServer.h"
#include "Game/Objects/Game/GameTemplateAccess.h"
#include "Game/Objects/Game/IObjectSpawner.h"
#include "Game/Objects/Game/TriggerAreaTemplateAccess.h"
#include "Physics/FaceTree.h"
#include "Physics/ICollisionMesh.h"
#include "Scene/Object/IObject.h"
#include "Scene/Object/IObjectTemplate.h"
#include "Scene/Object/IObjectTemplateManager.h"
#include "Scene/Object/IPlayerControlObject.h"
#include "Scene/Object/ObjectFlags.h"

#include <algorithm>

namespace ai {

namespace {

// The level of detail the AI's geometry is read from.
constexpr int kGeometryLod = 3;

// A non-null result both classifies the object as a destroyable that the AI uses and gives access
// to its corners and walkable flag. The class id is tested before the interface is asked for, and
// a null object is accepted.
game::IDestroyableObjectTemplateAccess* aiDestroyable(world::IObject* object)
{
    world::IObjectTemplate* t = object ? object->getTemplate() : nullptr;
    if (!t || t->getClassId() != game::kClassIdDestroyableObjectTemplate)
        return nullptr;
    auto* access = static_cast<game::IDestroyableObjectTemplateAccess*>(
        t->queryInterface(game::kIdDestroyableObjectTemplateAccess));
    return access && access->getUsedByAi() ? access : nullptr;
}

world::IPlayerControlObject* geometryPlayerControl(world::IObject* object)
{
    return object ? static_cast<world::IPlayerControlObject*>(object->queryInterface(world::kIdPlayerControlObject))
                  : nullptr;
}

// Copies the mesh's arrays at the fixed level of detail and leaves the move to world space to
// buildMesh. Negative counts become 0 and a null array leaves its list empty. With no vertices,
// buildMesh skips each face, since no index is in range.
AIMeshRecord collisionMesh(physics::ICollisionMesh* mesh, const math::Mat4& transform)
{
    const int vertexCount = std::max(mesh->getVertexCount(kGeometryLod), 0);
    const math::Vec3* vertices = mesh->getVertices(kGeometryLod);
    const int faceCount = std::max(mesh->getFaceCount(kGeometryLod), 0);
    const physics::CollisionFace* faces = mesh->getFaces(kGeometryLod);
    std::vector<math::Vec3> points;
    if (vertices)
        points.assign(vertices, vertices + vertexCount);
    std::vector<std::array<int, 3>> triangles;
    if (faces)
        for (int i = 0; i < faceCount; ++i)
            triangles.push_back({faces[i].v[0], faces[i].v[1], faces[i].v[2]});
    return buildMesh(points, triangles, transform);
}

// The flag any tells whether min and max already hold a vertex. The first one replaces them, so
// their starting values never stretch the box. Vertices (2,0,5) and (4,1,3) give min (2,0,3) and
// max (4,1,5). A mesh without vertices changes nothing.
void grow(math::Vec3& min, math::Vec3& max, const AIMeshRecord& mesh, bool& any)
{
    for (const math::Vec3& v : mesh.vertices) {
        if (!any) {
            min = max = v;
            any = true;
            continue;
        }
        min = math::Vec3(std::min(min.x, v.x), std::min(min.y, v.y), std::min(min.z, v.z));
        max = math::Vec3(std::max(max.x, v.x), std::max(max.y, v.y), std::max(max.z, v.z));
    }
}

} // namespace

bool AIObjectEnvironment::collectLevelGeometry(AIAreaRectangle& areas, std::vector<AIGeometryRecord>& staticObjects,
                                               std::vector<AIGeometryRecord>& spawners,
                                               std::vector<AIDestroyableGeometry>& destroyables,
                                               std::vector<AIGeometryRecord>& ladders,
                                               std::vector<AIMeshRecord>& walkable)
{
    auto* terrain = AIInterfaceCache::get<IAITerrain>(AIInterfaceCache::IAITerrain);
    math::Vec3 min, max;
    if (terrain) {
        // The terrain limits only x and z; the huge y range keeps height from excluding objects.
        min = math::Vec3(static_cast<float>(terrain->getMinX()), -1.0e9f, static_cast<float>(terrain->getMinZ()));
        max = math::Vec3(static_cast<float>(terrain->getMaxX()), 1.0e9f, static_cast<float>(terrain->getMaxZ()));
    }
    return collectGeometryInBox(min, max, areas, staticObjects, spawners, destroyables, ladders, walkable);
}

// Queries the box for objects, widens the area rectangle, then sorts each object into a list. The
// lists are appended to and not cleared, so a caller who wants this box alone must pass empty
// ones.
bool AIObjectEnvironment::collectGeometryInBox(const math::Vec3& min, const math::Vec3& max, AIAreaRectangle& areas,
                                               std::vector<AIGeometryRecord>& staticObjects,
                                               std::vector<AIGeometryRecord>& spawners,
                                               std::vector<AIDestroyableGeometry>& destroyables,
                                               std::vector<AIGeometryRecord>& ladders,
                                               std::vector<AIMeshRecord>& /*walkable*/)
{
    // 1.
    world::ObjectList found;
    // With no object manager, found stays empty and only the combat areas below have an effect.
    if (world::g_objectManager) {
        CollidableFilter collidable;
        SpawnerFilter spawner;
        world::g_objectManager->queryBox(min, max, found, &collidable);
        world::g_objectManager->queryBox(min, max, found, &spawner);
    }
    // 2.
    for (const game::CombatArea& area : m_combatAreas) {
        // Combat areas count here whether or not they touch the queried box. One without a polygon
        // is stood for by its two opposite corners, which is enough to find its extremes.
        std::vector<math::Vec2> points = area.getPoints();
        if (!area.usesPolygon())
            points = {area.min, area.max};
        // The rectangle is only widened, so the values it arrives with matter. Entering with x
        // from 30 to 40, points at x 10 and 50 leave it at 10 to 50. The y of these 2D points is
        // world z.
        for (const math::Vec2& p : points) {
            areas.minX = std::min(areas.minX, p.x);
            areas.minZ = std::min(areas.minZ, p.y);
            areas.maxX = std::max(areas.maxX, p.x);
            areas.maxZ = std::max(areas.maxZ, p.y);
        }
    }
    // 3.
    auto* logic = dynamic_cast<game::GameLogic*>(game::g_gameLogic);
    world::IObjectTemplateManager* templates = world::g_objectTemplateManager;
    std::vector<world::IObject*> seen;
    for (world::IObject* object : found) {
        world::IObjectTemplate* t = object ? object->getTemplate() : nullptr;
        // An object may pass both filters and so turn up twice; the seen list keeps its geometry
        // from being recorded again.
        if (!t || object->getNotInAI() || std::find(seen.begin(), seen.end(), object) != seen.end())
            continue;
        seen.push_back(object);
        const math::Mat4& transform = object->getAbsoluteTransformation();
        if (auto* spawnerTemplate = dynamic_cast<game::ObjectSpawnerTemplate*>(t)) {
            // A template of a derived spawner class is dropped here and does not fall through to
            // the static objects.
            if (t->getClassId() != game::kClassIdObjectSpawnerTemplate)
                continue;
            AIGeometryRecord record;
            record.templateName = t->getName();
            bool any = false;
            // The size of what a spawner makes is read from a real object, so each team slot with
            // a known template has one created, measured and destroyed again within its pass of
            // the loop.
            for (int slot = 0; slot < game::IObjectSpawnerTemplateAccess::kTeams; ++slot) {
                const std::string name = spawnerTemplate->getObjectTemplate(slot);
                world::IObjectTemplate* spawned = name.empty() || !templates ? nullptr : templates->findTemplate(name);
                // The position passed here does not affect the result: only the mesh's own
                // bounding box is read, and the spawner's transform places it.
                world::IObject* made = spawned && logic ? logic->createObject(spawned, math::Vec3(), math::Vec3())
                                                        : nullptr;
                if (!made)
                    continue;
                world::IPlayerControlObject* control = geometryPlayerControl(made);
                // A discarded object adds no box but must still reach the destruction below, which
                // is why this is a flag and not a continue.
                const bool discard = (control && control->isOccupied(true)) || aiDestroyable(made);
                physics::ICollisionMesh* mesh = discard ? nullptr : physics::getCollisionMeshWithLod(made, kGeometryLod);
                if (mesh) {
                    const math::AABB& box = mesh->getBoundingBox(kGeometryLod);
                    record.meshes.push_back(buildBoxMesh(box.getMin(), box.getMax(), transform));
                    // The box just added is already in world space, so the record's bounds grow to
                    // enclose the boxes of all slots.
                    grow(record.min, record.max, record.meshes.back(), any);
                }
                // Made through the game server; it takes it back too.
                if (game::IGameServer* server = game::findGameServer())
                    server->destroyObject(made);
                else
                    made->destroy(true);
            }
            // When no slot gave a mesh, the spawner is left out, as its bounds were never set.
            if (any)
                spawners.push_back(std::move(record));
            continue;
        }
        // Vehicles are no level geometry.
        if (geometryPlayerControl(object) || !isInsideCombatArea(object->getPosition()))
            continue;
        physics::ICollisionMesh* mesh = physics::getCollisionMeshWithLod(object, kGeometryLod);
        if (!mesh)
            continue;
        // The destroyable's box comes from its template's corners, not from the collision mesh.
        // One that is initially walkable is recorded twice, here and again as ordinary geometry
        // below; the others stop here.
        if (game::IDestroyableObjectTemplateAccess* destroyable = aiDestroyable(object)) {
            AIDestroyableGeometry record;
            record.templateName = t->getName();
            record.initiallyWalkable = destroyable->getInitiallyWalkable() ? 1 : 0;
            record.box = buildBoxMesh(destroyable->getMinCorner(), destroyable->getMaxCorner(), transform);
            destroyables.push_back(std::move(record));
            if (!destroyable->getInitiallyWalkable())
                continue;
        }
        // Ladders and static objects get the same kind of record; only the class id at the end
        // picks the list.
        AIGeometryRecord record;
        record.templateName = t->getName();
        IAIObject* aiObject = AIObject::of(object);
        // An object without an AI object gets the value 0.
        record.aiValue = aiObject ? aiObject->getControlValue() : 0.0f;
        // The detailed mesh goes first and its bounding box second. The record's bounds are then
        // taken over both, so they are set even if the detailed mesh has no vertices.
        record.meshes.push_back(collisionMesh(mesh, transform));
        const math::AABB& box = mesh->getBoundingBox(kGeometryLod);
        record.meshes.push_back(buildBoxMesh(box.getMin(), box.getMax(), transform));
        bool any = false;
        for (const AIMeshRecord& m : record.meshes)
            grow(record.min, record.max, m, any);
        (t->getClassId() == game::kClassIdLadderTemplate ? ladders : staticObjects).push_back(std::move(record));
    }
    // The result is true even when nothing was found; only the lists show whether there was
    // geometry.
    return true;
}

} // namespace ai
