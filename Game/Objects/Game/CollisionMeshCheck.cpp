/*
 * Counts how often the triangles of a collision mesh use each edge and logs the edges used more
 * than twice. The search is a plain function over vertex and face arrays, and the world check runs
 * it on one collision level of each registered object with a mesh. Nothing in the meshes is
 * changed; the results are log lines and a total.
 */
#include "Game/Objects/Game/CollisionMeshCheck.h"

#include "Core/DebugMessage.h"
#include "Physics/FaceTree.h"
#include "Physics/ICollisionMesh.h"
#include "Scene/Object/IObject.h"
#include "Scene/Object/IObjectManager.h"
#include "Scene/Object/IObjectTemplate.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>

namespace game {

namespace {

core::DebugMessage collisionMeshCheckReport(const char* expression)
{
    return core::DebugMessage(core::DLLog, "Game/Objects/Game/CollisionMeshCheck", 0, expression);
}

std::string collisionMeshCheckTemplateName(world::IObject* object)
{
    world::IObjectTemplate* objectTemplate = object->getTemplate();
    return objectTemplate ? objectTemplate->getName() : std::string();
}

} // namespace

// Missing vertex or face arrays give an empty result.
std::vector<CollisionEdgeOveruse> findOverusedCollisionEdges(const math::Vec3* vertices, int vertexCount,
                                                             const physics::CollisionFace* faces, int faceCount)
{
    std::vector<CollisionEdgeOveruse> overused;
    if (!vertices || !faces)
        return overused;
    std::map<std::pair<std::uint16_t, std::uint16_t>, int> uses;
    for (int f = 0; f < faceCount; ++f) {
        const physics::CollisionFace& face = faces[f];
        // Skips the whole face, since its indices are later used to read the vertex list.
        if (face.v[0] >= vertexCount || face.v[1] >= vertexCount || face.v[2] >= vertexCount)
            continue;
        for (int e = 0; e < 3; ++e) {
            std::uint16_t a = face.v[e];
            std::uint16_t b = face.v[(e + 1) % 3];
            // Orders the pair so that neighbouring faces, which may run along an edge in opposite
            // directions, share one key: 5-2 and 2-5 both count as 2-5.
            if (a > b)
                std::swap(a, b);
            const int count = ++uses[{a, b}];
            // Reports each use from the third on. An edge shared by four faces therefore gives two
            // entries, with counts 3 and 4, and adds two to the total.
            if (count > 2)
                overused.push_back({count, vertices[a], vertices[b]});
        }
    }
    return overused;
}

// Answers 0 when there is no object manager.
int checkCollisionMeshes(int collisionLod)
{
    world::IObjectManager* manager = world::g_objectManager;
    if (!manager)
        return 0;
    int errors = 0;
    for (const auto& entry : manager->getRegisteredObjects()) {
        world::IObject* object = entry.second;
        physics::ICollisionMesh* mesh = object ? physics::getCollisionMesh(object) : nullptr;
        if (!mesh)
            continue;
        const std::string name = collisionMeshCheckTemplateName(object);
        collisionMeshCheckReport("").stream()
            << "Checking collision mesh " << name << " on lodlevel " << collisionLod;
        if (!mesh->hasCollisionLod(collisionLod)) {
            // A missing level is logged but does not add to the error total.
            collisionMeshCheckReport("object->hasCollisionLod(type) == true").stream()
                << "Object " << name << " has no collision LOD " << collisionLod;
            continue;
        }
        for (const CollisionEdgeOveruse& edge :
             findOverusedCollisionEdges(mesh->getVertices(collisionLod), mesh->getVertexCount(collisionLod),
                                        mesh->getFaces(collisionLod), mesh->getFaceCount(collisionLod))) {
            collisionMeshCheckReport("").stream()
                << "ERROR: " << edge.count << " found using edge " << edge.a.x << "/" << edge.a.y << "/" << edge.a.z
                << "\t\t" << edge.b.x << "/" << edge.b.y << "/" << edge.b.z;
            ++errors;
        }
    }
    collisionMeshCheckReport("").stream() << "Total number of errors: " << errors;
    return errors;
}

} // namespace game
