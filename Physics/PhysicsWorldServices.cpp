/*
 * Implements the world's physics and collision interfaces with a single object that holds no data
 * of its own. The world passes nodes, responses and meshes as untyped pointers; each method casts
 * them back and forwards the call to the object itself, to the node or response manager, or to the
 * terrain. Line queries against meshes share lineHit, and vertex queries share verticesOf. Calls
 * that need a manager or the terrain do nothing or report no result while its global pointer is
 * null. registerWorldServices must run before the world can reach any of this.
 */
#include "Physics/PhysicsWorldServices.h"

#include "Core/Math/Bounds.h"
#include "Physics/CollisionMeshTemplate.h"
#include "Physics/ICollisionMesh.h"
#include "Physics/IHeightmapCluster.h"
#include "Physics/IPhysicsNode.h"
#include "Physics/IResponsePhysics.h"
#include "Physics/LatencyCompensation.h"
#include "Physics/PhysicsNodeManager.h"
#include "Physics/ResponseManager.h"
#include "Scene/Object/IObject.h"
#include "Scene/Object/ObjectUtils.h"
#include "Scene/Object/WorldQueryServices.h"
#include "Scene/Object/WorldServices.h"

namespace physics {

namespace {

// The cast is only valid if the pointer was an ICollisionMesh* when it became void*. A pointer to
// a derived class may have another address and must be converted to the interface first.
ICollisionMesh* meshOf(void* collision)
{
    return static_cast<ICollisionMesh*>(collision);
}

// One hit of a segment on a collision mesh.
struct LineHit {
    Vec3 point;
    Vec3 normal;
    float endDepth = 0.0f;
    // For a segment of length 10, a hit at t = 0.3 gives -7 and one at t = 0.8 gives -2, so the
    // smaller value is the hit closer to the start.
    float distance = 0.0f; // |segment| (t - 1): the nearer hit is the smaller
    int material = 0;
    CollisionHit record;
};

// The segment start .. start + delta against the object's collision of the
// type, placed by the object's absolute transformation. A line test finds
// the nearest face the segment crosses in either direction (a segment that
// starts inside the mesh hits where it leaves); oneSided keeps the faces it
// enters only. firstOnly takes the first hit found.
bool lineHit(ICollisionMesh* mesh, world::IObject* object, int type, const Vec3& start, const Vec3& delta,
             bool firstOnly, bool oneSided, LineHit& out)
{
    const Mat4& matrix = object->getAbsoluteTransformation();
    const Mat4& inverse = object->getInvAbsoluteTransformation();
    LineHit entry;
    // This pass looks for faces the segment enters; the last but one argument selects the
    // direction, and the pass below sends false for faces it leaves.
    const bool entered = mesh->intersectRay(type, false, matrix, inverse, start, delta, entry.normal, entry.point,
                                            entry.endDepth, entry.distance, &entry.material, &entry.record, true,
                                            firstOnly);
    // The second pass is skipped for one-sided tests, and also when any hit will do and one is
    // already known. With firstOnly set and no entry found, it still runs.
    if (!oneSided && !(entered && firstOnly)) {
        LineHit exit;
        // The leaving hit wins only if it is strictly nearer; at equal distance the entering face
        // is kept.
        if (mesh->intersectRay(type, false, matrix, inverse, start, delta, exit.normal, exit.point, exit.endDepth,
                               exit.distance, &exit.material, &exit.record, false, firstOnly) &&
            (!entered || exit.distance < entry.distance)) {
            out = exit;
            return true;
        }
    }
    // On a miss, out stays as the caller left it.
    if (entered)
        out = entry;
    return entered;
}

// As with meshOf, the void pointer must come from an IPhysicsNode*.
IPhysicsNode* nodeOf(void* node)
{
    return static_cast<IPhysicsNode*>(node);
}

// The void pointer must come from an IResponsePhysics*.
IResponsePhysics* responseOf(void* response)
{
    return static_cast<IResponsePhysics*>(response);
}

class WorldServices final : public world::IWorldPhysics, public world::IWorldCollision {
public:
    // --- physics nodes ------------------------------------------------------------
    void addNode(void* node) override
    {
        // Without a manager the call is dropped and not queued, so a node offered too early has to
        // be added again.
        if (g_physicsNodeManager)
            g_physicsNodeManager->addNode(nodeOf(node));
    }
    void removeNode(void* node) override
    {
        if (g_physicsNodeManager)
            g_physicsNodeManager->removeNode(nodeOf(node));
    }
    // The calls that go straight to a node do not test the pointer; the caller must pass a valid
    // one.
    void resetNode(void* node, bool full) override { nodeOf(node)->reset(full); }
    void setNodeEnabled(void* node, bool enabled) override { nodeOf(node)->setIsActive(enabled); }
    void setNodeFrozen(void* node, bool frozen) override { nodeOf(node)->setIsDisabled(frozen); }
    bool isNodeMobile(void* node) override { return nodeOf(node)->isMobile(); }
    void createNodeHistory(void* node) override { nodeOf(node)->createHistory(); }
    int getNodeRestState(void* node) override { return nodeOf(node)->getSleepCounter(); }
    void setNodeRestState(void* node, int state) override { nodeOf(node)->setSleepCounter(state); }
    void updateNode(void* node, float dt) override
    {
        // The node must not be null here: the manager takes null as the request to step every
        // eligible registered node.
        if (g_physicsNodeManager)
            g_physicsNodeManager->update(dt, 0, nodeOf(node));
    }

    // --- collision responses (the response manager's) --------------------------------
    void addResponseObject(world::IObject* object) override
    {
        if (g_responsePhysicsManager)
            g_responsePhysicsManager->addResponse(object);
    }
    void removeResponseObject(world::IObject* object) override
    {
        if (g_responsePhysicsManager)
            g_responsePhysicsManager->removeResponse(object);
        // A child's response leaving (or going with its extension) must not
        // stay in the chain its root cached.
        if (object && object->getParent())
            if (IResponsePhysics* root = getResponse(world::getRoot(object)))
                root->invalidateResponseChain();
    }
    // The chain of responses is cached, so a change in the object tree must drop it.
    void onTreeChanged(void* response) override { responseOf(response)->invalidateResponseChain(); }
    void resetResponse(void* response) override { responseOf(response)->resetContacts(); }
    void setResponseEnabled(void* response, bool enabled) override { responseOf(response)->setIsActive(enabled); }
    void zeroResponseVelocity(void* response) override { responseOf(response)->setGroundVelocity(math::Vec3()); }
    void updateResponses(world::IObject* object, float dt) override
    {
        // Passes the object on to the manager's collide, in contrast to the other response calls,
        // which go to the response itself.
        if (g_responsePhysicsManager)
            g_responsePhysicsManager->collide(dt, object);
    }
    void updateResponseEffects(void* response, float dt) override { responseOf(response)->updateEffects(dt); }
    world::IObject* getParentResponseObject(void* response) override
    {
        IResponsePhysics* root = responseOf(response)->getRootResponse();
        // A response that is its own root has no parent response, so the answer is null and not
        // the object itself.
        return root && root != responseOf(response) ? root->getObject() : nullptr;
    }

    // --- collision instances (the object's collision mesh) ------------------------------
    void resetCollision(void* collision) override
    {
        // Objects may have no collision mesh, so null is accepted by the methods of this group and
        // answered with nothing, false or 0.
        if (collision)
            meshOf(collision)->resetGeometry();
    }
    bool collisionHasType(void* collision, int type) override
    {
        return collision && meshOf(collision)->hasCollisionLod(type);
    }
    float getCollisionRadius(void* collision) override
    {
        return collision ? meshOf(collision)->getFirstRadius() : 0.0f;
    }
    bool getCollisionBox(void* collision, math::Vec3& min, math::Vec3& max) override
    {
        return collision && meshOf(collision)->getBounds(min, max);
    }
    bool getCollisionLevelBox(void* collision, int type, math::Vec3& min, math::Vec3& max) override
    {
        // Checked before the box is fetched; when the type is absent, min and max keep their old
        // values.
        if (!collision || !meshOf(collision)->hasCollisionLod(type))
            return false;
        const math::AABB& box = meshOf(collision)->getBoundingBox(type);
        min = box.getMin();
        max = box.getMax();
        return true;
    }
    bool collisionHasMaterial(void* collision, int type, int materialA, int materialB) override
    {
        ICollisionMesh* mesh = meshOf(collision);
        if (!mesh || !mesh->hasCollisionLod(type))
            return false;
        const CollisionMeshTemplate* geometry = mesh->getTemplate();
        const CollisionFace* faces = mesh->getFaces(type);
        const int count = mesh->getFaceCount(type);
        for (int i = 0; faces && i < count; ++i) {
            // A face stores a material number that the template may map to another one. The
            // comparison uses the mapped number, or the raw one when the mesh has no template.
            const int material = geometry ? geometry->mapMaterial(faces[i].material) : faces[i].material;
            if (material == materialA || material == materialB)
                return true;
        }
        return false;
    }

    // --- world queries: collision meshes and the terrain -----------------------------
    bool queryObjectLine(world::IObject* object, int collisionType, const math::Vec3& start, const math::Vec3& delta,
                         bool firstOnly, bool oneSided, math::Vec3& point, math::Vec3& normal) override
    {
        ICollisionMesh* mesh = getCollisionMeshWithLod(object, collisionType);
        LineHit hit;
        // point and normal are written only on a hit, so the caller must check the result before
        // reading them.
        if (!mesh || !lineHit(mesh, object, collisionType, start, delta, firstOnly, oneSided, hit))
            return false;
        point = hit.point;
        normal = hit.normal;
        return true;
    }
    // Soldiers have a collision of their own, which the soldier subsystem
    // answers; until it registers, no soldier is hit.
    bool querySoldierLine(world::IObject*, const math::Vec3&, const math::Vec3&, math::Vec3&, math::Vec3&) override
    {
        return false;
    }
    void collectObjectLineHits(world::IObject* object, int collisionType, const math::Vec3& start,
                               const math::Vec3& delta, void* collectorA, void* collectorB) override
    {
        ICollisionMesh* mesh = getCollisionMeshWithLod(object, collisionType);
        LineHit hit;
        // Delivers at most one hit, the nearest in either direction, since both firstOnly and
        // oneSided are false.
        if (!mesh || !lineHit(mesh, object, collisionType, start, delta, false, false, hit))
            return;
        // The collectors are untyped: A must point to an int and B to a CollisionHit. Either may
        // be null if that part is not wanted.
        if (collectorA)
            *static_cast<int*>(collectorA) = hit.material;
        if (collectorB)
            *static_cast<CollisionHit*>(collectorB) = hit.record;
    }
    bool terrainRayTest(const math::Vec3& start, const math::Vec3& end, int argument, math::Vec3& point,
                        math::Vec3& normal) override
    {
        if (!g_heightmapCluster)
            return false;
        // The interface has no place for the distance and the material, so both are received here
        // and dropped.
        float endDistance = 0.0f;
        std::uint8_t material = 0;
        return g_heightmapCluster->rayTest(start, end, point, endDistance, normal, material, argument != 0);
    }
    bool terrainHeightAt(float x, float z, float& height, math::Vec3& normal) override
    {
        // A cluster without a primary heightmap counts as no terrain, and height and normal are
        // left untouched.
        if (!g_heightmapCluster || !g_heightmapCluster->getPrimaryHeightmap())
            return false;
        std::uint8_t material = 0;
        height = g_heightmapCluster->getHeightAndNormal(x, z, normal, material);
        return true;
    }
    float getCollisionExtentY(world::IObject* object, int collisionType) override
    {
        ICollisionMesh* mesh = getCollisionMeshWithLod(object, collisionType);
        // Gives the y of the box's lower corner, not its height. A result of 0 can also mean that
        // the object has no mesh of this type.
        return mesh ? mesh->getBoundingBox(collisionType).getMin().y : 0.0f;
    }
    // A soldier's pose belongs to the soldier subsystem.
    bool getSoldierPose(world::IObject*, int&, float&) override { return false; }
    int getResponseClassId(void* response) override { return responseOf(response)->getClassId(); }
    bool getMeshVertices(const void* mesh, int level, std::vector<math::Vec3>& vertices) override
    {
        // The const is cast away only because verticesOf takes a non-const mesh.
        return verticesOf(static_cast<ICollisionMesh*>(const_cast<void*>(mesh)), level, vertices);
    }
    bool getCollisionVertices(world::IObject* object, int level, std::vector<math::Vec3>& vertices) override
    {
        return verticesOf(getCollisionMeshWithLod(object, level), level, vertices);
    }

    // --- node velocities for the world queries ---------------------------------------
    math::Vec3 getNodeVelocity(void* node) override { return nodeOf(node)->getVelocity(); }
    math::Vec3 getNodeVelocityAtPoint(void* node, const math::Vec3& point) override
    {
        return nodeOf(node)->getVelocityAtPoint(point);
    }
    void setNodeGroundVelocity(void* node, const math::Vec3& velocity) override
    {
        // The node's reference velocity is what the world calls ground velocity. A
        // PointPhysicsNode lets it expire after kReferenceLifetime steps, so a lasting ground must
        // be reported again and again.
        nodeOf(node)->setReferenceVelocity(velocity);
    }
    void setNodeGroundObject(void* node, world::IObject* object) override
    {
        // Expires like the ground velocity; a PointPhysicsNode ignores null, so passing null does
        // not clear the object early.
        nodeOf(node)->setReferenceObject(object);
    }

    // --- latency compensation ----------------------------------------------------------
    void setLatencyCompensationEnabled(bool enabled) override { LatencyCompensation::setIsEnabled(enabled); }
    float getLatencyCompensationMaxTime() override { return LatencyCompensation::getMaxTime(); }

private:
    // Replaces the contents of vertices. A missing mesh or level gives false and leaves the vector
    // as it was, while a level that exists but has no vertices gives true and an empty vector.
    static bool verticesOf(ICollisionMesh* mesh, int level, std::vector<math::Vec3>& vertices)
    {
        if (!mesh || !mesh->hasCollisionLod(level))
            return false;
        const Vec3* v = mesh->getVertices(level);
        const int count = mesh->getVertexCount(level);
        // With a null pointer or a count of 0 the range is empty, so assign reads nothing.
        vertices.assign(v, v + (v && count > 0 ? count : 0));
        return true;
    }
};

// Has static lifetime, so the pointers handed to the world stay valid while the program runs, and
// nobody must delete it.
WorldServices g_services;

} // namespace

void registerWorldServices()
{
    // The same object is registered twice, once for each interface it implements.
    world::setWorldPhysics(&g_services);
    world::setWorldCollision(&g_services);
}

void unregisterWorldServices()
{
    // Each slot is cleared only if it still holds this object, so services that someone else
    // registered in the meantime stay in place.
    if (world::getWorldPhysics() == &g_services)
        world::setWorldPhysics(nullptr);
    if (world::getWorldCollision() == &g_services)
        world::setWorldCollision(nullptr);
}

} // namespace physics
