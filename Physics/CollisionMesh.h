/*
 * Keeps per-object state apart from the mesh data, which stays in the CollisionMeshTemplate. The
 * placement of the object is not stored: ray, sphere and capsule queries take its matrix and the
 * inverse on each call. Sub-geometry switches are split into a request and a later apply, so
 * queries between the two still see the current geometry, except intersectRayPending.
 */
#pragma once
// The collision of one world object: binds the object to one geometry of a
// collision mesh, remembers which sub-geometry the object uses, and answers
// the mesh queries (nearest ray hit, sphere contacts at rest or moving,
// thick-segment contacts) in world space.

#include "Physics/ICollisionMesh.h"

namespace physics {

// The destructor is private, so instances live on the heap and end through their reference count,
// not by a plain delete.
class CollisionMesh final : public core::RefCounted<ICollisionMesh> {
public:
    // The template must not be null, since the methods use it unchecked. The queue may be null; a
    // switch on a used mesh then waits until someone calls applyGeometrySelection.
    CollisionMesh(CollisionMeshTemplate* mesh, GeometrySelectionQueue* queue);

    void* queryInterface(int interfaceId) override;

    void resetGeometry() override;
    CollisionMeshHandle* getHandle() override;
    CollisionMeshTemplate* getTemplate() const override { return m_template; }
    std::string getName() const override;
    void setMaterialMap(world::IObjectTemplate* objectTemplate) override;
    bool hasCollisionLod(int type) override;
    bool hasSecondGeometry() const override;
    bool selectGeometry(bool second) override;
    bool applyGeometrySelection() override;
    int getCurrentGeometry() const { return m_current; }
    bool isSelectionQueued() const { return m_queued; }
    bool getFaceNeighbours(int sub, int type, int face, std::uint16_t (&out)[3]) const override;

    int getVertexCount(int type) override;
    const Vec3* getVertices(int type) override;
    std::uint16_t getVertexMaterial(int type, int vertex) override;
    int getFaceCount(int type) override;
    const CollisionFace* getFaces(int type) override;
    float getRadius(int type) override;
    const math::AABB& getBoundingBox(int type) override;
    int getSteepEdgeCount(int type) override;
    const std::uint16_t* getSteepEdges(int type) override;
    float getFirstRadius() const override;
    bool getBounds(Vec3& min, Vec3& max) const override;
    bool sharesLod(int subA, int typeA, int subB, int typeB) const override;

    bool intersectRay(int type, bool twoSided, const Mat4& matrix, const Mat4& inverse, const Vec3& origin,
                      const Vec3& segment, Vec3& normal, Vec3& point, float& endDepth, float& distance,
                      int* material, CollisionHit* hit, bool frontFaces, bool stopAtFirst) override;
    bool intersectRayPending(int type, bool twoSided, const Mat4& matrix, const Mat4& inverse, const Vec3& origin,
                             const Vec3& segment, Vec3& normal, Vec3& point, float& endDepth, float& distance,
                             int* material, CollisionHit* hit, bool frontFaces, bool stopAtFirst) override;
    bool collideSphere(int type, int unused, const Mat4& matrix, const Mat4& inverse, const Vec3& centre,
                       const Vec3& motion, float r, std::vector<Vec3>& normals, std::vector<Vec3>& points,
                       std::vector<float>& depths, std::vector<float>& seconds, std::vector<int>* materials,
                       std::vector<std::uint8_t>* kinds) override;
    bool collideCapsule(int type, const Mat4& matrix, const Mat4& inverse, const Vec3& start, const Vec3& segment,
                        float r, std::vector<Vec3>& normals, std::vector<Vec3>& points,
                        std::vector<float>& depths) override;
    void drawDebug(int type, const Mat4& matrix, bool mesh, bool box, bool pivot) override;

private:
    ~CollisionMesh() override;
    void freshSelect();
    bool rayOn(int sub, int type, bool twoSided, const Mat4& matrix, const Mat4& inverse, const Vec3& origin,
               const Vec3& segment, Vec3& normal, Vec3& point, float& endDepth, float& distance, int* material,
               CollisionHit* hit, bool frontFaces, bool stopAtFirst);

    // Null until getHandle is first called.
    CollisionMeshHandle* m_handle = nullptr;
    // Plain pointer, neither counted nor freed here, so the template must outlive this object.
    CollisionMeshTemplate* m_template;
    GeometrySelectionQueue* m_queue;
    // True until a selection succeeds on a loaded template; while it is set, a switch bypasses the
    // queue.
    bool m_fresh = true;
    // Sub-geometry in use, 0 or 1; changed only by applyGeometrySelection.
    int m_current = 0;
    bool m_pending = false;
    // Last requested sub-geometry; differs from m_current only while m_pending is set.
    int m_target = 0;
    // Keeps the mesh from being queued twice before the switch is applied.
    bool m_queued = false;
};

} // namespace physics
