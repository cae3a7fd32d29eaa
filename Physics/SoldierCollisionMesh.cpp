// The built-in collision mesh of soldiers ("Soldier_CollisionMesh"), which
// replaces a file for that name.

#include "Physics/CollisionMeshTemplate.h"

namespace physics {

namespace {

// One bottom point, a ring of four, a ring of eight at height 0 and four at the top. Faces refer
// to these by position, so the order matters.
const Vec3 kSoldierVertices[17] = {
    {0.0f, -1.0f, 0.0f},   {-0.2f, -0.6f, -0.2f}, {0.2f, -0.6f, -0.2f}, {0.2f, -0.6f, 0.2f},
    {-0.2f, -0.6f, 0.2f},  {-0.4f, 0.0f, -0.2f},  {-0.2f, 0.0f, -0.4f}, {0.2f, 0.0f, -0.4f},
    {0.4f, 0.0f, -0.2f},   {0.4f, 0.0f, 0.2f},    {0.2f, 0.0f, 0.4f},   {-0.2f, 0.0f, 0.4f},
    {-0.4f, 0.0f, 0.2f},   {0.0f, 0.8f, -0.4f},   {0.4f, 0.8f, 0.0f},   {0.0f, 0.8f, 0.4f},
    {-0.4f, 0.8f, 0.0f},
};

// Each number is an index into kSoldierVertices and must stay within 0 to 16.
const std::uint16_t kSoldierFaces[30][3] = {
    {1, 0, 2},   {2, 0, 3},   {3, 0, 4},   {4, 0, 1},   {5, 1, 6},    {6, 1, 7},    {7, 1, 2},   {7, 2, 8},
    {8, 2, 9},   {9, 2, 3},   {9, 3, 10},  {10, 3, 11}, {11, 3, 4},   {11, 4, 12},  {12, 4, 5},  {5, 4, 1},
    {7, 13, 6},  {8, 13, 7},  {14, 13, 8}, {9, 14, 8},  {10, 14, 9},  {15, 14, 10}, {11, 15, 10}, {12, 15, 11},
    {16, 15, 12}, {5, 16, 12}, {6, 16, 5}, {13, 16, 6}, {16, 13, 15}, {15, 13, 14},
};

constexpr std::uint16_t kSoldierMaterial = 24;

std::unique_ptr<CollisionLod> makeSoldierLod()
{
    auto lod = std::make_unique<CollisionLod>();
    lod->vertices.assign(std::begin(kSoldierVertices), std::end(kSoldierVertices));
    for (const auto& f : kSoldierFaces) {
        CollisionFace face;
        face.v[0] = f[0];
        face.v[1] = f[1];
        face.v[2] = f[2];
        face.material = kSoldierMaterial;
        lod->faces.push_back(face);
    }
    // One flag entry per face, so this has to follow the loop that adds the faces.
    lod->faceFlags.assign(lod->faces.size(), 0);
    // Starts from a real vertex, so the box holds nothing but the mesh: here from (-0.4, -1, -0.4)
    // to (0.4, 0.8, 0.4).
    math::AABB box(lod->vertices[0], lod->vertices[0]);
    for (const Vec3& p : lod->vertices)
        box.addPoint(p);
    box.updateDerived();
    lod->box = box;
    lod->radius = box.getRadiusAboutOrigin();
    return lod;
}

} // namespace

void CollisionMeshTemplate::buildSoldierMesh()
{
    // Drops any geometry held before. The two levels have equal content but are built separately,
    // because each is owned by its own unique_ptr.
    m_subGeometries.clear();
    m_subGeometries.resize(1);
    SubGeometry& sub = m_subGeometries[0];
    sub.lods.push_back(makeSoldierLod());
    sub.lods.push_back(makeSoldierLod());
    const int types[kCollisionLodTypes] = {0, 0, 0, 0, -1, -1};
    for (int t = 0; t < kCollisionLodTypes; ++t)
        sub.types[t] = types[t];
}

} // namespace physics
