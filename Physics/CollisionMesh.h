#pragma once
// The collision of one world object: binds the object to one geometry of a
// collision mesh, remembers which sub-geometry the object uses, and answers
// the mesh queries (nearest ray hit, sphere contacts at rest or moving,
// thick-segment contacts) in world space.

#include "Core/IRefCounted.h"
#include "Core/Math/Matrix.h"

#include <cstdint>
#include <string>
#include <vector>

namespace math {
class AABB;
}

namespace physics {

class CollisionMesh;
class CollisionMeshTemplate;
struct CollisionFace;

using math::Mat4;
using math::Vec3;

inline constexpr int kIdCollisionMesh = 830002;

// Where an instance waits for its sub-geometry switch to be applied in the
// next physics step (the collision manager).
class GeometrySelectionQueue {
public:
    virtual void queueGeometrySelection(CollisionMesh* mesh) = 0;

protected:
    ~GeometrySelectionQueue() = default;
};

// What a ray hit.
struct CollisionHit {
    std::uint8_t lodType = 0;
    std::uint8_t subGeometry = 0;
    std::uint16_t face = 0;
};

class CollisionMesh final : public core::RefCounted<core::IRefCounted> {
public:
    CollisionMesh(CollisionMeshTemplate* mesh, GeometrySelectionQueue* queue);

    void* queryInterface(int interfaceId) override;

    void resetGeometry();
    CollisionMeshTemplate* getTemplate() const { return m_template; }
    std::string getName() const;
    bool hasCollisionLod(int type);
    bool hasSecondGeometry() const;
    bool selectGeometry(bool second);
    bool applyGeometrySelection();
    int getCurrentGeometry() const { return m_current; }
    bool getFaceNeighbours(int sub, int type, int face, std::uint16_t (&out)[3]) const;

    int getVertexCount(int type);
    const Vec3* getVertices(int type);
    std::uint16_t getVertexMaterial(int type, int vertex);
    int getFaceCount(int type);
    const CollisionFace* getFaces(int type);
    float getRadius(int type);
    const math::AABB& getBoundingBox(int type);
    int getSteepEdgeCount(int type);
    const std::uint16_t* getSteepEdges(int type);
    float getFirstRadius() const;
    bool getBounds(Vec3& min, Vec3& max) const;
    bool sharesLod(int subA, int typeA, int subB, int typeB) const;

    // Nearest hit of the world segment origin .. origin + segment. matrix:
    // the object's world matrix, inverse its inverse.
    bool intersectRay(int type, bool twoSided, const Mat4& matrix, const Mat4& inverse, const Vec3& origin,
                      const Vec3& segment, Vec3& normal, Vec3& point, float& endDepth, float& distance,
                      int* material, CollisionHit* hit, bool frontFaces, bool stopAtFirst);
    // The same on the sub-geometry a pending selection will switch to.
    bool intersectRayPending(int type, bool twoSided, const Mat4& matrix, const Mat4& inverse, const Vec3& origin,
                             const Vec3& segment, Vec3& normal, Vec3& point, float& endDepth, float& distance,
                             int* material, CollisionHit* hit, bool frontFaces, bool stopAtFirst);
    // Contacts of a sphere of radius r at centre, moving by motion (at rest
    // when shorter than 0.01), appended to the parallel lists.
    bool collideSphere(int type, int unused, const Mat4& matrix, const Mat4& inverse, const Vec3& centre,
                       const Vec3& motion, float r, std::vector<Vec3>& normals, std::vector<Vec3>& points,
                       std::vector<float>& depths, std::vector<float>& seconds, std::vector<int>* materials,
                       std::vector<std::uint8_t>* kinds);
    // Contacts of the thick segment start .. start + segment of radius r.
    bool collideCapsule(int type, const Mat4& matrix, const Mat4& inverse, const Vec3& start, const Vec3& segment,
                        float r, std::vector<Vec3>& normals, std::vector<Vec3>& points, std::vector<float>& depths);
    void drawDebug(int type, const Mat4& matrix, bool mesh, bool box, bool pivot);

private:
    ~CollisionMesh() override = default;
    void freshSelect();
    bool rayOn(int sub, int type, bool twoSided, const Mat4& matrix, const Mat4& inverse, const Vec3& origin,
               const Vec3& segment, Vec3& normal, Vec3& point, float& endDepth, float& distance, int* material,
               CollisionHit* hit, bool frontFaces, bool stopAtFirst);

    CollisionMeshTemplate* m_template;
    GeometrySelectionQueue* m_queue;
    bool m_fresh = true;
    int m_current = 0;
    bool m_pending = false;
    int m_target = 0;
    bool m_queued = false;
};

} // namespace physics
