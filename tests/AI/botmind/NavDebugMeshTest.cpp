// The navigation debug meshes: batches and the cut into triangle meshes at
// 21845 triangles, colours by material and cluster from a seeded
// generator, and the generator's `.vbf` meshes with their refusals.

#include "NavMeshFixtures.h"

#include "AI/AIPathFinding/NavMesh/NavDebugMesh.h"
#include "AI/AIPathFinding/NavMesh/QuadTreeManager.h"
#include "AI/Main/AIRandomGenerator.h"
#include "Core/ByteStream.h"

#include <gtest/gtest.h>

namespace {

using ai::test::MeshPolygon;

// Two generators put through this must give the same sequence: the colour test lets the code under
// test draw from one and predicts the colours from the other.
void seed(ai::AIRandomGenerator& random)
{
    random.setSeed(4242);
    random.seedFromTimer();
}

// n quads of four corners side by side along x.
std::vector<MeshPolygon> strip(int n, int corners)
{
    std::vector<MeshPolygon> mesh;
    for (int i = 0; i < n; ++i) {
        const float x = static_cast<float>(i);
        MeshPolygon p;
        p.corners = {{x, 0, 0}, {x, 0, 1}, {x + 1, 0, 1}};
        // Polygon i covers x from i to i + 1. The fourth corner (x + 1, 0, 0) closes the unit
        // square; with corners set to 3 the polygon stays the triangle of the first three points.
        if (corners == 4)
            p.corners.push_back({x + 1, 0, 0});
        mesh.push_back(p);
    }
    return mesh;
}

// Adds up the triangles of all meshes and hands back the largest mesh's count through largest. On
// the way it checks the layout each mesh must keep: every polygon is a triangle, its indices start
// at 3 * t, and no index reaches past the mesh's own vertices.
int triangles(const std::vector<ai::NavDebugMesh>& meshes, int& largest)
{
    int total = 0;
    largest = 0;
    for (const ai::NavDebugMesh& m : meshes) {
        total += m.polygonCount;
        largest = std::max(largest, m.polygonCount);
        EXPECT_EQ(m.indexCount, 3 * m.polygonCount);
        for (int t = 0; t < m.polygonCount; ++t) {
            EXPECT_EQ(m.polygonSize[t], 3);
            EXPECT_EQ(m.polygonStart[t], 3 * t);
        }
        for (std::int32_t i : m.indices)
            EXPECT_TRUE(i >= 0 && i < m.vertexCount);
    }
    return total;
}

TEST(NavDebugMeshes, MeshesAreCutIntoRunsOfAtMost21845Triangles)
{
    struct Case {
        int polygons;
        int corners;
        int meshes;
    };
    // 11000 quads: one batch, cut after 10922 quads (21844 triangles);
    // 21846 triangles: two batches of 21845 and 1.
    for (const Case c : {Case{11000, 4, 2}, Case{21846, 3, 2}, Case{21845, 3, 1}}) {
        SCOPED_TRACE(c.polygons);
        ai::QuadTreeManager manager;
        auto tree = ai::test::makeTree(0, strip(c.polygons, c.corners));
        auto graph = ai::test::graphOfTree(*tree);
        manager.addIsland(std::move(tree), std::move(graph));
        ai::AIRandomGenerator random;
        seed(random);
        ai::NavDebugMeshes debug;
        debug.buildDebugMeshes(manager, {}, random);
        int largest = 0;
        // A polygon of n corners is fanned into n - 2 triangles, so 11000 quads must give 22000
        // and no triangle may be lost at a cut.
        EXPECT_EQ(triangles(debug.getPolygonMeshes(), largest), c.polygons * (c.corners - 2));
        EXPECT_LE(largest, 21845);
        EXPECT_EQ(static_cast<int>(debug.getPolygonMeshes().size()), c.meshes);
        // A fanned quad keeps its corners: the first triangle of the first
        // mesh is (corner 0, 1, 2) of the first polygon.
        const ai::NavDebugMesh& m = debug.getPolygonMeshes()[0];
        // Vertices are three floats each, so the index is scaled by 3. Corner 2 of the first
        // polygon is (1, 0, 1).
        const float* v = &m.vertices[3 * static_cast<std::size_t>(m.indices[2])];
        EXPECT_EQ(v[0], 1.0f);
        EXPECT_EQ(v[2], 1.0f);
    }
}

TEST(NavDebugMeshes, ColoursFollowMaterialsClustersAndTheCombatArea)
{
    std::vector<MeshPolygon> mesh = strip(5, 4);
    const int materials[5] = {1, 3, 4, 2, 1};
    for (int i = 0; i < 5; ++i) {
        mesh[i].material = materials[i];
        mesh[i].cluster = i < 2 ? 0 : 1;
    }
    ai::QuadTreeManager manager;
    auto tree = ai::test::makeTree(0, mesh);
    auto graph = ai::test::graphOfTree(*tree);
    // The cluster has to be closed before addIsland, since the graph is moved into the manager
    // there.
    graph->setClusterOpen(1, 0);
    manager.addIsland(std::move(tree), std::move(graph));
    ai::AIRandomGenerator random, expected;
    seed(random);
    seed(expected);
    ai::NavDebugMeshes debug;
    // The last quad lies outside the combat area (x above 4.5).
    debug.buildDebugMeshes(manager, [](const math::Vec3& p) { return p.x < 4.5f; }, random);
    const ai::NavDebugMesh& m = debug.getPolygonMeshes().at(0);
    const std::uint32_t bases[4] = {0x80C000, 0xE0E000, 0x6020E0, 0xE00000};
    for (int q = 0; q < 4; ++q) {
        // One draw per quad, shared by its two triangles, so the draws must be taken in quad
        // order. The mask allows at most 0x1F per byte, and no byte of the bases exceeds 0xE0, so
        // the addition cannot carry into the next channel.
        const std::uint32_t colour = bases[q] + (expected.nextUInt() & 0x1F1F1F1Fu);
        EXPECT_EQ(m.colours[2 * q], colour) << q;
        EXPECT_EQ(m.colours[2 * q + 1], colour) << q;
        EXPECT_EQ(m.materials[2 * q], materials[q]);
    }
    // With two triangles per quad, entry 8 is the first triangle of the fifth quad, the one
    // outside the area.
    EXPECT_EQ(m.colours[8], 0u);

    // Reseeding both brings them back in step, however many draws the fifth quad took above.
    seed(random);
    seed(expected);
    debug.buildDebugClusterMeshes(manager, random);
    const ai::NavDebugMesh& c = debug.getClusterMeshes().at(0);
    // The open cluster takes one draw for its base colour before the draws for its quads. Clearing
    // the low five bits of each byte leaves room for the per-quad variation.
    const std::uint32_t open = expected.nextUInt() & 0xFFFFFFu;
    for (int q = 0; q < 2; ++q)
        EXPECT_EQ(c.colours[2 * q], (open & 0xE0E0E0E0u) + (expected.nextUInt() & 0x1F1F1F1Fu));
    // The closed cluster has a fixed red base and uses up no draw for it: the very next number is
    // already the variation of quad 2.
    EXPECT_EQ(c.colours[4], (0xFF0000u & 0xE0E0E0E0u) + (expected.nextUInt() & 0x1F1F1F1Fu));
    EXPECT_EQ(c.materials[0], 1);
    // Quad 2 has material 4 in the tree, so the value in a cluster mesh is not the polygon's
    // material.
    EXPECT_EQ(c.materials[4], 2);
}

TEST(NavDebugMeshes, GeneratorMeshesBeyondTheIslandsGetMaterialNineAndBadFilesAreRefused)
{
    ai::QuadTreeManager manager;
    auto tree = ai::test::makeTree(0, strip(1, 3));
    auto graph = ai::test::graphOfTree(*tree);
    manager.addIsland(std::move(tree), std::move(graph));
    core::ByteWriter vbf;
    vbf.i32(2);
    // Both meshes are written with the same content: 3 vertices and 2 triangles as counts, then
    // nine floats, six indices and one byte per triangle.
    for (int mesh = 0; mesh < 2; ++mesh) {
        vbf.i32(3);
        vbf.i32(2);
        for (float c : {0.f, 0.f, 0.f, 0.f, 0.f, 1.f, 1.f, 0.f, 1.f})
            vbf.f32(c);
        for (int i : {0, 1, 2, 0, 2, 1})
            vbf.i32(i);
        vbf.u8(2);
        vbf.u8(3);
    }
    ai::AIRandomGenerator random;
    seed(random);
    ai::NavDebugMeshes debug;
    std::string error;
    const std::string& bytes = vbf.data();
    ASSERT_TRUE(debug.loadDebugMeshes(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), manager, {},
                                      random, error))
        << error;
    ASSERT_EQ(debug.getPolygonMeshes().size(), 2u);
    // Island 0 has one polygon: its second triangle and every triangle of
    // mesh 1 are off the mesh.
    EXPECT_EQ(debug.getPolygonMeshes()[0].materials, (std::vector<std::uint8_t>{2, 9}));
    // Mesh 1 repeats the bytes of mesh 0 and still comes out as 9, so the result depends on the
    // match with the islands.
    EXPECT_EQ(debug.getPolygonMeshes()[1].materials, (std::vector<std::uint8_t>{9, 9}));
    // Masking off the random low five bits of each byte leaves only the base colour to compare.
    EXPECT_EQ(debug.getPolygonMeshes()[0].colours[0] & ~0x1F1F1F1Fu, 0x0080C0u & ~0x1F1F1F1Fu);

    std::string badIndex = bytes;
    // Past the mesh count (4 bytes), the two counts (8) and nine floats (36), byte 48 begins the
    // first index. The changed index lies beyond the three vertices.
    badIndex[4 + 8 + 36] = 7;
    // The three refusals: the last byte missing, an index out of range, and a file that ends right
    // after its mesh count.
    for (const std::string& bad : {bytes.substr(0, bytes.size() - 1), badIndex, std::string("\x01\x00\x00\x00", 4)}) {
        EXPECT_FALSE(debug.loadDebugMeshes(reinterpret_cast<const std::uint8_t*>(bad.data()), bad.size(), manager, {},
                                           random, error));
        EXPECT_NE(error.find("vbf"), std::string::npos);
        // The good load above left two meshes, so a refused file must also drop what was loaded
        // before.
        EXPECT_TRUE(debug.getPolygonMeshes().empty());
    }
}

} // namespace
