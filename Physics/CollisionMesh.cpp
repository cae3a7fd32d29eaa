/*
 * Runs the collision queries of one object against the shared mesh data of its template. A query
 * carries its input from world to mesh space with the caller's matrices, tests the face tree of
 * one sub-geometry and LOD type, and carries the results back. Which sub-geometry is used follows
 * from selectGeometry, which records a target, and applyGeometrySelection, which makes it current;
 * a fresh mesh switches at once, a used one waits in the queue. Sphere and capsule contacts are
 * appended to the caller's vectors.
 */
#include "Physics/CollisionMesh.h"

#include "Physics/CollisionMeshTemplate.h"
#include "Physics/GeometricQueries.h"
#include "Scene/Object/IObject.h"

#include <cmath>

namespace physics {

namespace {

// One candidate list for every instance: the sphere and capsule queries are
// not reentrant.
std::vector<const CollisionTriangle*>& candidates()
{
    static std::vector<const CollisionTriangle*> list;
    return list;
}

// The translation comes off before the inverse turns the vector, so only the rotation of the
// inverse is relied on. With translation (3,0,0) and no rotation, the world point (5,0,0) becomes
// (2,0,0).
Vec3 toLocalPoint(const Mat4& matrix, const Mat4& inverse, const Vec3& p)
{
    Vec3 out;
    inverse.rotateVector(p - matrix.getTranslation(), out);
    return out;
}

// Undoes toLocalPoint in the opposite order: rotate first, then add the translation.
Vec3 toWorldPoint(const Mat4& matrix, const Vec3& p)
{
    Vec3 out;
    matrix.rotateVector(p, out);
    return out + matrix.getTranslation();
}

} // namespace

CollisionMesh::CollisionMesh(CollisionMeshTemplate* mesh, GeometrySelectionQueue* queue)
    : m_template(mesh), m_queue(queue)
{
}

CollisionMesh::~CollisionMesh()
{
    // Holders of the handle may outlive the mesh. Its object pointer is cleared first so that they
    // find null instead of a dead mesh, and only then is the handle given up.
    if (m_handle) {
        m_handle->object = nullptr;
        CollisionMeshHandle::release(m_handle);
    }
}

void* CollisionMesh::queryInterface(int interfaceId)
{
    // The cast fixes which base the void pointer refers to; getCollisionMesh casts it back to
    // ICollisionMesh, so both must name the same type. No reference is added here.
    if (interfaceId == core::kIdRefCounted || interfaceId == kIdCollisionMesh)
        return static_cast<ICollisionMesh*>(this);
    return nullptr;
}

// The handle is created on the first request, and later calls return the same one.
CollisionMeshHandle* CollisionMesh::getHandle()
{
    if (!m_handle)
        m_handle = CollisionMeshHandle::create(this);
    return m_handle;
}

// The map is stored with the template, so it also affects other instances that share this
// template.
void CollisionMesh::setMaterialMap(world::IObjectTemplate* objectTemplate)
{
    m_template->setMaterialMap(objectTemplate);
}

// Setting m_fresh first lets a switch back from target 1 to sub-geometry 0 take effect at once
// instead of going through the queue.
void CollisionMesh::resetGeometry()
{
    m_fresh = true;
    selectGeometry(false);
}

std::string CollisionMesh::getName() const
{
    return m_template->getFolder() + m_template->getName();
}

// Settles a mesh nobody has selected a geometry for on sub-geometry 0 before its data is read.
// While the template is not loaded, the mesh stays fresh and the next lookup tries again.
void CollisionMesh::freshSelect()
{
    if (m_fresh)
        selectGeometry(false);
}

bool CollisionMesh::hasCollisionLod(int type)
{
    if (!m_template->isLoaded())
        return false;
    freshSelect();
    return m_template->hasCollisionLod(m_current, type);
}

bool CollisionMesh::hasSecondGeometry() const
{
    return m_template->getSubGeometryCount() > 1;
}

// Returns false only when the second geometry is asked for and the template has just one. True
// before the template is loaded does not mean that the request was recorded.
bool CollisionMesh::selectGeometry(bool second)
{
    if (!m_template->isLoaded())
        return true;
    if (second && m_template->getSubGeometryCount() <= 1)
        return false;
    const int requested = second ? 1 : 0;
    // The comparison is with the last request, not with the geometry in use. On a used mesh with
    // both at 0, asking for 1 sets the target to 1 and queues the mesh; asking for 0 before the
    // queue runs sets the target back to 0 without queueing it again, and the later apply leaves
    // m_current at 0.
    if (requested == m_target) {
        m_fresh = false;
        return true;
    }
    m_pending = true;
    m_target = requested;
    if (m_fresh) {
        applyGeometrySelection();
    } else if (!m_queued && m_queue) {
        m_queue->queueGeometrySelection(this);
        m_queued = true;
    }
    return true;
}

// Does nothing without a pending switch, so a repeated call is harmless. The result is false
// either way and does not tell whether a switch took place.
bool CollisionMesh::applyGeometrySelection()
{
    if (m_pending) {
        m_current = m_target;
        m_pending = false;
        m_fresh = false;
        m_queued = false;
    }
    return false;
}

// The sub-geometry comes from the caller instead of m_current, so a face recorded in a
// CollisionHit can still be looked up after a switch.
bool CollisionMesh::getFaceNeighbours(int sub, int type, int face, std::uint16_t (&out)[3]) const
{
    return m_template->getFaceNeighbours(sub, type, face, out);
}

int CollisionMesh::getVertexCount(int type)
{
    freshSelect();
    return m_template->getVertexCount(m_current, type);
}

const Vec3* CollisionMesh::getVertices(int type)
{
    freshSelect();
    return m_template->getVertices(m_current, type);
}

std::uint16_t CollisionMesh::getVertexMaterial(int type, int vertex)
{
    freshSelect();
    return m_template->getVertexMaterial(m_current, type, vertex);
}

int CollisionMesh::getFaceCount(int type)
{
    freshSelect();
    return m_template->getFaceCount(m_current, type);
}

const CollisionFace* CollisionMesh::getFaces(int type)
{
    freshSelect();
    return m_template->getFaces(m_current, type);
}

float CollisionMesh::getRadius(int type)
{
    freshSelect();
    return m_template->getRadius(m_current, type);
}

const math::AABB& CollisionMesh::getBoundingBox(int type)
{
    freshSelect();
    return m_template->getBoundingBox(m_current, type);
}

int CollisionMesh::getSteepEdgeCount(int type)
{
    return m_template->getSteepEdgeCount(m_current, type);
}

const std::uint16_t* CollisionMesh::getSteepEdges(int type)
{
    return m_template->getSteepEdges(m_current, type);
}

float CollisionMesh::getFirstRadius() const
{
    return m_template->getFirstRadius();
}

bool CollisionMesh::getBounds(Vec3& min, Vec3& max) const
{
    return m_template->getBounds(min, max);
}

bool CollisionMesh::sharesLod(int subA, int typeA, int subB, int typeB) const
{
    return m_template->sharesLod(subA, typeA, subB, typeB);
}

// Outputs are written only on a hit; a missing LOD, a missing face tree and a miss all return
// false and leave them untouched.
bool CollisionMesh::rayOn(int sub, int type, bool twoSided, const Mat4& matrix, const Mat4& inverse,
                          const Vec3& origin, const Vec3& segment, Vec3& normal, Vec3& point, float& endDepth,
                          float& distance, int* material, CollisionHit* hit, bool frontFaces, bool stopAtFirst)
{
    const CollisionLod* lod = m_template->getLod(sub, type);
    if (!lod || !lod->faceTree)
        return false;
    const Vec3 localOrigin = toLocalPoint(matrix, inverse, origin);
    Vec3 localSegment;
    // The segment is a direction with length, so it is rotated but never translated.
    inverse.rotateVector(segment, localSegment);
    Vec3 localHit;
    float depth, dist;
    const CollisionTriangle* tri =
        lod->faceTree->raycast(localOrigin, localSegment, twoSided, !frontFaces, stopAtFirst, localHit, dist, depth);
    if (!tri)
        return false;
    matrix.rotateVector(tri->normal, normal);
    point = toWorldPoint(matrix, localHit);
    endDepth = depth;
    distance = dist;
    if (material)
        *material = m_template->mapMaterial(tri->material);
    if (hit) {
        // Sub-geometry, LOD type and face index together identify the triangle, in the form
        // getFaceNeighbours expects. The face index must fit in 16 bits.
        hit->lodType = static_cast<std::uint8_t>(type);
        hit->subGeometry = static_cast<std::uint8_t>(sub);
        hit->face = static_cast<std::uint16_t>(lod->faceTree->indexOf(tri));
    }
    return true;
}

bool CollisionMesh::intersectRay(int type, bool twoSided, const Mat4& matrix, const Mat4& inverse,
                                 const Vec3& origin, const Vec3& segment, Vec3& normal, Vec3& point, float& endDepth,
                                 float& distance, int* material, CollisionHit* hit, bool frontFaces, bool stopAtFirst)
{
    return rayOn(m_current, type, twoSided, matrix, inverse, origin, segment, normal, point, endDepth, distance,
                 material, hit, frontFaces, stopAtFirst);
}

// Tests the geometry the mesh is about to use: with a switch from 0 to 1 still queued,
// intersectRay tests 0 and this tests 1. Once the switch is applied, both test the same one.
bool CollisionMesh::intersectRayPending(int type, bool twoSided, const Mat4& matrix, const Mat4& inverse,
                                        const Vec3& origin, const Vec3& segment, Vec3& normal, Vec3& point,
                                        float& endDepth, float& distance, int* material, CollisionHit* hit,
                                        bool frontFaces, bool stopAtFirst)
{
    if (!m_template->hasCollisionLod(m_target, type))
        return false;
    return rayOn(m_target, type, twoSided, matrix, inverse, origin, segment, normal, point, endDepth, distance,
                 material, hit, frontFaces, stopAtFirst);
}

// Appends contacts and keeps what the vectors already hold; the result tells whether this call
// added any. Face contacts are gathered in mesh space and converted afterwards, while the edge
// contacts of the fallback are stored in world space directly.
bool CollisionMesh::collideSphere(int type, int, const Mat4& matrix, const Mat4& inverse, const Vec3& centre,
                                  const Vec3& motion, float r, std::vector<Vec3>& normals, std::vector<Vec3>& points,
                                  std::vector<float>& depths, std::vector<float>& seconds,
                                  std::vector<int>* materials, std::vector<std::uint8_t>* kinds)
{
    CollisionLod* lod = m_template->getLod(m_current, type);
    if (!lod || !lod->faceTree)
        return false;
    FaceTree& tree = *lod->faceTree;
    const Vec3 w = toLocalPoint(matrix, inverse, centre);
    Vec3 d;
    inverse.rotateVector(motion, d);
    const Vec3 e = w + d;
    // Squared lengths are compared to avoid a square root. A motion of 0.005 gives 0.000025, below
    // 0.0001, and counts as rest.
    const bool atRest = motion.lengthSquared() < 0.01f * 0.01f;
    std::vector<const CollisionTriangle*>& list = candidates();
    list.clear();
    if (atRest)
        tree.collect(w, w, 1.5f * r, false, list);
    else
        tree.collect(w, e, 1.01f * r, false, list);
    // Marks where the contacts of this call begin, so that the conversion loop does not transform
    // entries of earlier calls a second time.
    const std::size_t first = points.size();
    for (const CollisionTriangle* tri : list) {
        Vec3 c[3];
        tree.corners(*tri, c);
        if (atRest) {
            Vec3 point, normal;
            float depth;
            int kind;
            // A depth of exactly 0 counts as contact. The negated form also rejects NaN, which a
            // plain depth > 0 test would let through.
            if (!sphereTriangle(c, tri->normal, tri->flags, e, r, point, normal, depth, kind) || !(depth <= 0.0f))
                continue;
            points.push_back(point);
            normals.push_back(normal);
            depths.push_back(depth);
            // A resting contact has no separate second value; the depth is repeated so that
            // seconds stays as long as depths.
            seconds.push_back(depth);
            if (materials)
                materials->push_back(m_template->mapMaterial(tri->material));
            if (kinds)
                kinds->push_back(static_cast<std::uint8_t>(kind));
        } else {
            Vec3 point;
            float depth, back;
            // Moving contacts use the normal of the triangle itself and add nothing to kinds, so
            // kinds is filled only at rest.
            if (!sweptPointTriangle(c, tri->normal, w, e, r, point, depth, back) || !(depth <= 0.0f))
                continue;
            points.push_back(point);
            normals.push_back(tri->normal);
            depths.push_back(depth);
            seconds.push_back(back);
            if (materials)
                materials->push_back(m_template->mapMaterial(tri->material));
        }
    }
    for (std::size_t i = first; i < points.size(); ++i) {
        points[i] = toWorldPoint(matrix, points[i]);
        Vec3 n;
        matrix.rotateVector(normals[i], n);
        normals[i] = n;
    }
    // Edges are tried only if the moving sphere touched no face, using the same candidates. Here
    // the distance must be below 0; exactly 0 is no contact.
    if (!atRest && points.size() == first) {
        for (const CollisionTriangle* tri : list) {
            Vec3 c[3];
            tree.corners(*tri, c);
            Vec3 point, normal;
            float dist, depth;
            if (!sweptSphereTriangleEdges(c, w, e, r, point, normal, dist, depth) || !(dist < 0.0f))
                continue;
            Vec3 n;
            matrix.rotateVector(normal, n);
            // World-space normals that point down are flattened to the horizontal: (0.6,-0.8,0)
            // becomes (0.6,0,0) and then (1,0,0). One pointing straight down has nothing left to
            // normalize, so its contact is dropped.
            if (n.y < 0.0f) {
                n.y = 0.0f;
                if (n.x * n.x + n.z * n.z < kGeomEpsilon)
                    continue;
                n.normalize();
            }
            points.push_back(toWorldPoint(matrix, point));
            normals.push_back(n);
            depths.push_back(dist);
            seconds.push_back(depth);
            if (materials)
                materials->push_back(m_template->mapMaterial(tri->material));
        }
    }
    return points.size() > first;
}

// Tests the thick segment against triangle edges and appends contacts in world space, keeping
// earlier entries. It shares the candidate list with collideSphere, which is why the list is
// cleared first.
bool CollisionMesh::collideCapsule(int type, const Mat4& matrix, const Mat4& inverse, const Vec3& start,
                                   const Vec3& segment, float r, std::vector<Vec3>& normals,
                                   std::vector<Vec3>& points, std::vector<float>& depths)
{
    CollisionLod* lod = m_template->getLod(m_current, type);
    if (!lod || !lod->faceTree)
        return false;
    FaceTree& tree = *lod->faceTree;
    const Vec3 a = toLocalPoint(matrix, inverse, start);
    Vec3 v;
    inverse.rotateVector(segment, v);
    const Vec3 b = a + v;
    std::vector<const CollisionTriangle*>& list = candidates();
    list.clear();
    tree.collect(a, b, r, false, list);
    const std::size_t first = points.size();
    for (const CollisionTriangle* tri : list) {
        Vec3 c[3];
        tree.corners(*tri, c);
        Vec3 point, normal;
        float depth;
        if (!capsuleTriangleEdges(c, a, b, r, point, normal, depth))
            continue;
        Vec3 n;
        matrix.rotateVector(normal, n);
        points.push_back(toWorldPoint(matrix, point));
        normals.push_back(n);
        depths.push_back(depth);
    }
    return points.size() > first;
}

void CollisionMesh::drawDebug(int type, const Mat4& matrix, bool mesh, bool box, bool pivot)
{
    m_template->drawDebug(m_current, type, matrix, mesh, box, pivot);
}

ICollisionMesh* getCollisionMesh(world::IObject* object)
{
    return object ? static_cast<ICollisionMesh*>(object->getExtension(world::kExtCollision, kIdCollisionMesh))
                  : nullptr;
}

// Also gives null while the template is not loaded. The LOD check can settle a fresh mesh on
// sub-geometry 0.
ICollisionMesh* getCollisionMeshWithLod(world::IObject* object, int type)
{
    ICollisionMesh* mesh = getCollisionMesh(object);
    return mesh && mesh->hasCollisionLod(type) ? mesh : nullptr;
}

} // namespace physics
