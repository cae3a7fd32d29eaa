#pragma once
// The collision of one world object as physics, responses, spawners and the
// AI see it (object extension and interface 830002): which collision levels
// of detail it has, their geometry, and the ray, sphere and thick-segment
// queries in world space.

#include "Core/IRefCounted.h"
#include "Core/Math/Matrix.h"
#include "Physics/SharedHandle.h"
#include "Scene/Object/CollisionHit.h"

#include <cstdint>
#include <string>
#include <vector>

namespace math {
class AABB;
}

namespace world {
class IObject;
class IObjectTemplate;
}

namespace physics {

class CollisionMesh;
class CollisionMeshTemplate;
class ICollisionMesh;
struct CollisionFace;

using math::Mat4;
using math::Vec3;

inline constexpr int kIdCollisionMesh = 830002;

using CollisionMeshHandle = SharedHandle<ICollisionMesh>;

// Where an instance waits for its sub-geometry switch to be applied in the
// next physics step (the collision manager).
class GeometrySelectionQueue {
public:
    virtual void queueGeometrySelection(CollisionMesh* mesh) = 0;

protected:
    ~GeometrySelectionQueue() = default;
};

// What a ray hit.
using CollisionHit = world::CollisionHit;

class ICollisionMesh : public core::IRefCounted {
public:
    virtual void resetGeometry() = 0;
    // The instance's shared handle, made on first request; it reads null once
    // the instance is gone. Holders take their own reference
    // (SharedHandleRef).
    virtual CollisionMeshHandle* getHandle() = 0;
    virtual CollisionMeshTemplate* getTemplate() const = 0;
    // The template's folder followed by the mesh name.
    virtual std::string getName() const = 0;
    // Builds the template's material remap table from the object template's
    // material map (once per collision mesh template).
    virtual void setMaterialMap(world::IObjectTemplate* objectTemplate) = 0;
    virtual bool hasCollisionLod(int type) = 0;
    virtual bool hasSecondGeometry() const = 0;
    virtual bool selectGeometry(bool second) = 0;
    virtual bool applyGeometrySelection() = 0;
    virtual bool getFaceNeighbours(int sub, int type, int face, std::uint16_t (&out)[3]) const = 0;
    virtual int getVertexCount(int type) = 0;
    virtual const Vec3* getVertices(int type) = 0;
    virtual std::uint16_t getVertexMaterial(int type, int vertex) = 0;
    virtual int getFaceCount(int type) = 0;
    virtual const CollisionFace* getFaces(int type) = 0;
    virtual float getRadius(int type) = 0;
    virtual const math::AABB& getBoundingBox(int type) = 0;
    // Nearest hit of the world segment origin .. origin + segment. matrix:
    // the object's world matrix, inverse its inverse.
    virtual bool intersectRay(int type, bool twoSided, const Mat4& matrix, const Mat4& inverse, const Vec3& origin,
                              const Vec3& segment, Vec3& normal, Vec3& point, float& endDepth, float& distance,
                              int* material, CollisionHit* hit, bool frontFaces, bool stopAtFirst) = 0;
    // The same on the sub-geometry a pending selection will switch to.
    virtual bool intersectRayPending(int type, bool twoSided, const Mat4& matrix, const Mat4& inverse,
                                     const Vec3& origin, const Vec3& segment, Vec3& normal, Vec3& point,
                                     float& endDepth, float& distance, int* material, CollisionHit* hit,
                                     bool frontFaces, bool stopAtFirst) = 0;
    // Contacts of a sphere of radius r at centre, moving by motion (at rest
    // when shorter than 0.01), appended to the parallel lists.
    virtual bool collideSphere(int type, int unused, const Mat4& matrix, const Mat4& inverse, const Vec3& centre,
                               const Vec3& motion, float r, std::vector<Vec3>& normals, std::vector<Vec3>& points,
                               std::vector<float>& depths, std::vector<float>& seconds,
                               std::vector<int>* materials, std::vector<std::uint8_t>* kinds) = 0;
    // Contacts of the thick segment start .. start + segment of radius r.
    virtual bool collideCapsule(int type, const Mat4& matrix, const Mat4& inverse, const Vec3& start,
                                const Vec3& segment, float r, std::vector<Vec3>& normals, std::vector<Vec3>& points,
                                std::vector<float>& depths) = 0;
    virtual void drawDebug(int type, const Mat4& matrix, bool mesh, bool box, bool pivot) = 0;
    virtual int getSteepEdgeCount(int type) = 0;
    virtual const std::uint16_t* getSteepEdges(int type) = 0;
    virtual float getFirstRadius() const = 0;
    virtual bool getBounds(Vec3& min, Vec3& max) const = 0;
    virtual bool sharesLod(int subA, int typeA, int subB, int typeB) const = 0;

protected:
    ~ICollisionMesh() override = default;
};

// The collision mesh an object keeps as extension 830002, or null.
ICollisionMesh* getCollisionMesh(world::IObject* object);
// The same when the mesh has the level of detail of the type; null otherwise.
ICollisionMesh* getCollisionMeshWithLod(world::IObject* object, int type);

} // namespace physics
