/*
 * Builds face trees over small triangle sets and checks both their layout and their answers. Soup
 * gathers vertices, faces and flags, and build() turns them into the tree, so faces have to be
 * added first. The layout tests look at nodes and leaf lists, while the query tests compare
 * raycast with a brute-force oracle and collect with a direct scan of the faces. The rest sends
 * trees through a byte stream and shoots rays at a closed box whose answers are known.
 */
#include "CollisionOracle.h"
#include "Core/ByteStream.h"
#include "Physics/FaceTree.h"
#include "Physics/FaceTreeBuilder.h"
#include "Physics/GeometricQueries.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

using namespace physics;
using physics::test::OracleMesh;
using physics::test::Rng;

namespace {

struct Soup {
    std::vector<Vec3> vertices;
    std::vector<CollisionFace> faces;
    std::vector<std::uint8_t> flags;
    FaceTree tree;

    // Each face gets three vertices of its own. The indices are taken from the vertex count before
    // the insert, so the loop has to come first. They are 16 bits wide, which limits a soup to
    // 65536 vertices, or 21845 faces.
    void add(const Vec3& a, const Vec3& b, const Vec3& c)
    {
        CollisionFace f;
        for (int i = 0; i < 3; ++i)
            f.v[i] = static_cast<std::uint16_t>(vertices.size() + i);
        f.material = static_cast<std::uint16_t>(faces.size() % 5);
        vertices.insert(vertices.end(), {a, b, c});
        faces.push_back(f);
        flags.push_back(0);
    }
    void random(unsigned seed, int count, float extent, float size)
    {
        Rng rng(seed);
        for (int i = 0; i < count; ++i) {
            const Vec3 centre = rng.vec(-extent, extent);
            add(centre + rng.vec(-size, size), centre + rng.vec(-size, size), centre + rng.vec(-size, size));
        }
    }
    void build(int slot = 0) { buildFaceTree(vertices, faces, flags, slot, tree); }
    // The result points into this Soup and is valid only as long as the Soup and its vectors live.
    OracleMesh oracle() const { return OracleMesh{&vertices, &faces}; }
};

// Every leaf's face indices, by side of the root.
std::vector<int> leafSizes(const FaceTree& tree)
{
    // Holds counts only, in node order with side 0 first. A side that leads to another node is
    // skipped, while an empty leaf adds a 0.
    std::vector<int> sizes;
    for (const FaceTreeNode& n : tree.nodes())
        for (int side = 0; side < 2; ++side)
            if (n.isLeaf(side))
                sizes.push_back(n.leafCount(side));
    return sizes;
}

} // namespace

TEST(FaceTreeBuilder, DepthLimits)
{
    const std::size_t counts[] = {1, 7, 100, 1000, 5000};
    const int slot0[] = {3, 5, 8, 11, 13};
    const int other[] = {4, 7, 12, 16, 19};
    // The limit depends on the slot as well as the face count: 5000 faces allow 13 in slot 0 but
    // 19 in slot 2.
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(faceTreeDepthLimit(counts[i], 0), slot0[i]) << counts[i];
        EXPECT_EQ(faceTreeDepthLimit(counts[i], 2), other[i]) << counts[i];
    }
}

TEST(FaceTreeBuilder, SmallMeshIsOneLeafUnderAWrappingRoot)
{
    Soup s;
    s.random(1, 6, 5, 1);
    s.build();
    ASSERT_EQ(s.tree.nodes().size(), 1u);
    const FaceTreeNode& root = s.tree.nodes()[0];
    EXPECT_EQ(root.axis(), 0);
    EXPECT_TRUE(root.isLeaf(0) && root.isLeaf(1));
    EXPECT_EQ(root.leafCount(0), 6);
    EXPECT_EQ(root.leafCount(1), 0);
    // The plane lies at the largest x of the box, so all six faces fall on side 0 and side 1 is an
    // empty leaf.
    EXPECT_FLOAT_EQ(root.split, s.tree.getMax().x);
}

TEST(FaceTreeBuilder, PlanarFaceGoesToOneSideAndSpanningFaceToBoth)
{
    // Eight small faces left and right of x = 0, one face lying in x = 0 and
    // one large face crossing the whole box.
    Soup s;
    // These faces take indices 0 to 7, which makes the planar face 8 and the spanning face 9 in
    // the counts below.
    for (int i = 0; i < 4; ++i) {
        const float z = static_cast<float>(i);
        s.add(Vec3(-4, 0, z), Vec3(-3, 0, z), Vec3(-4, 1, z));
        s.add(Vec3(3, 0, z), Vec3(4, 0, z), Vec3(4, 1, z));
    }
    s.add(Vec3(0, 0, 0), Vec3(0, 1, 0), Vec3(0, 0, 1));
    s.add(Vec3(-4, 0.5f, 1), Vec3(4, 0.5f, 1), Vec3(0, 0.5f, 2));
    s.build();
    // The index list covers all leaves together, so a face held by two leaves appears in it twice.
    std::multiset<int> listed(s.tree.faceIndices().begin(), s.tree.faceIndices().end());
    EXPECT_EQ(listed.count(8), 1u) << "a planar face is listed once";
    EXPECT_GE(listed.count(9), 2u) << "a spanning face is listed on both sides";
}

TEST(FaceTreeBuilder, NoLeafHoldsMoreThan255Faces)
{
    // 300 copies of one triangle cannot be parted by any plane.
    Soup s;
    // Every plane sends all copies the same way, and 300 is more than one leaf may hold, so the
    // builder cannot keep the limit by choosing planes alone.
    for (int i = 0; i < 300; ++i)
        s.add(Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(0, 1, 1));
    s.random(3, 200, 5, 1);
    s.build();
    for (int size : leafSizes(s.tree))
        EXPECT_LE(size, 255);
}

TEST(FaceTree, BuiltTreeAgreesWithBruteForce)
{
    for (unsigned seed : {11u, 12u}) {
        Soup s;
        s.random(seed, 1500, 20, 3);
        s.build(seed == 11 ? 0 : 1);
        Rng rng(seed + 100);
        int hits = 0;
        for (int i = 0; i < 1500; ++i) {
            const Vec3 origin = rng.vec(-25, 25);
            const Vec3 segment = rng.vec(-30, 30);
            // The periods 3 and 2 run through all four flag combinations within six rays.
            const bool twoSided = i % 3 == 0;
            const bool backFace = i % 2 == 0;
            float expected;
            int face;
            const bool want = test::oracleRay(s.oracle(), origin, segment, twoSided, backFace, expected, face);
            Vec3 hit;
            float distance, depth;
            const CollisionTriangle* got =
                s.tree.raycast(origin, segment, twoSided, backFace, false, hit, distance, depth);
            ASSERT_EQ(got != nullptr, want) << "ray " << i;
            // The distances are compared only on a hit. Which face was hit is not compared.
            if (want) {
                ++hits;
                EXPECT_NEAR(distance, expected, 1e-3f) << "ray " << i;
            }
        }
        // Without enough hits, agreement on misses alone would prove little.
        EXPECT_GT(hits, 100);
    }
}

TEST(FaceTree, CollectFindsEveryFaceOnceAndPointQueriesIgnoreTheFilter)
{
    Soup s;
    s.random(21, 800, 10, 2);
    s.build();
    Rng rng(22);
    for (int i = 0; i < 200; ++i) {
        const Vec3 a = rng.vec(-12, 12);
        // Every fourth query has equal ends and so becomes a point query, which has no direction
        // to filter faces by.
        const Vec3 b = i % 4 == 0 ? a : a + rng.vec(-4, 4);
        const float r = rng.uniform(0.1f, 2.0f);
        std::vector<const CollisionTriangle*> out;
        s.tree.collect(a, b, r, false, out);
        std::set<const CollisionTriangle*> unique(out.begin(), out.end());
        // Spanning faces are listed in several leaves, so collect has to drop the repeats itself.
        ASSERT_EQ(unique.size(), out.size()) << "a face was collected twice";
        const bool point = a == b;
        const Vec3 d = b - a;
        // Every face within r of the segment that passes the filter is there.
        for (std::size_t f = 0; f < s.faces.size(); ++f) {
            const CollisionTriangle& tri = s.tree.triangles()[f];
            Vec3 c[3];
            s.tree.corners(tri, c);
            float t0, t1;
            float dist = 1e30f;
            for (int e = 0; e < 3; ++e)
                dist = std::min(dist, segmentSegmentDistance(a, b, c[e], c[(e + 1) % 3], t0, t1));
            // Faces right at the radius are left out, as rounding could decide them either way.
            // Faces farther off are not checked, so collect may return more than the exact set.
            if (dist > r * 0.99f)
                continue; // (faces touched through their inside are covered by the ray test)
            // A segment running along or parallel to the face, from behind, must not collect it,
            // however near it is.
            if (!point && Vec3::dot(d, tri.normal) >= 0.0f) {
                EXPECT_EQ(unique.count(&tri), 0u);
                continue;
            }
            EXPECT_EQ(unique.count(&tri), 1u) << "query " << i << " face " << f;
        }
    }
}

TEST(FaceTree, WriteAndReadBackKeepsTheTreeAndA255Leaf)
{
    Soup s;
    s.random(31, 400, 10, 2);
    s.build();
    core::ByteWriter out;
    s.tree.write(out);
    FaceTree copy;
    core::ByteReader in(reinterpret_cast<const std::uint8_t*>(out.data().data()), out.data().size());
    std::string error;
    // The mesh is passed in again because the tree is read against existing vertices, faces and
    // flags.
    ASSERT_TRUE(copy.read(in, s.vertices, s.faces, s.flags, error)) << error;
    // The reader must use up exactly what write() produced, or data following the tree would be
    // read from the wrong place.
    EXPECT_EQ(in.remaining(), 0u);
    ASSERT_EQ(copy.nodes().size(), s.tree.nodes().size());
    EXPECT_EQ(copy.faceIndices(), s.tree.faceIndices());

    // One node whose first leaf holds 255 faces.
    Soup big;
    big.random(32, 255, 3, 1);
    core::ByteWriter w;
    // Writes the stream by hand, starting with a box from -10 to 10. The faces reach at most 4
    // from the origin on each axis, so they lie inside it.
    for (int i = 0; i < 6; ++i)
        w.f32(i < 3 ? -10.0f : 10.0f);
    w.i32(1);
    w.f32(20.0f);
    w.u32(0u | 4u | 8u | (255u << 16));
    w.u32(0);
    w.u32(255);
    w.i32(255);
    for (int i = 0; i < 255; ++i)
        w.u16(static_cast<std::uint16_t>(i));
    FaceTree tree;
    core::ByteReader r(reinterpret_cast<const std::uint8_t*>(w.data().data()), w.data().size());
    ASSERT_TRUE(tree.read(r, big.vertices, big.faces, big.flags, error)) << error;
    EXPECT_EQ(tree.nodes()[0].leafCount(0), 255);
    std::vector<const CollisionTriangle*> all;
    // A point query with radius 100 reaches the whole mesh and skips the direction filter, so all
    // 255 faces must come back.
    tree.collect(Vec3(0, 0, 0), Vec3(0, 0, 0), 100.0f, false, all);
    EXPECT_EQ(all.size(), 255u);
}

TEST(FaceTree, ClosedBoxFrontAndBackFaces)
{
    // A unit box with outward normals (stored normal (C - B) x (B - A)).
    Soup s;
    const Vec3 p[8] = {Vec3(-1, -1, -1), Vec3(-1, -1, 1), Vec3(-1, 1, -1), Vec3(-1, 1, 1),
                       Vec3(1, -1, -1),  Vec3(1, -1, 1),  Vec3(1, 1, -1),  Vec3(1, 1, 1)};
    const int quads[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
    // The corners go in reverse order to turn the normals outward. For the first quad A, B, C are
    // p[3], p[1], p[0], and (0, 0, -2) x (0, -2, 0) = (-4, 0, 0) points away from the box.
    for (const auto& q : quads) {
        s.add(p[q[2]], p[q[1]], p[q[0]]);
        s.add(p[q[3]], p[q[2]], p[q[0]]);
    }
    s.build();
    Vec3 hit;
    float distance, depth;
    // The second argument is an offset, not an end point: the ray runs from x = -5 to x = 5 and
    // crosses both walls.
    ASSERT_TRUE(s.tree.raycast(Vec3(-5, 0.2f, 0.1f), Vec3(10, 0, 0), false, false, false, hit, distance, depth));
    EXPECT_NEAR(hit.x, -1.0f, 1e-5f);
    // The back-face query passes the nearer wall, which faces the ray, and reports the far one at
    // x = 1.
    ASSERT_TRUE(s.tree.raycast(Vec3(-5, 0.2f, 0.1f), Vec3(10, 0, 0), false, true, false, hit, distance, depth));
    EXPECT_NEAR(hit.x, 1.0f, 1e-5f);
    // From inside only the back-face query sees a wall.
    EXPECT_FALSE(s.tree.raycast(Vec3(0, 0.2f, 0.1f), Vec3(5, 0, 0), false, false, false, hit, distance, depth));
    EXPECT_TRUE(s.tree.raycast(Vec3(0, 0.2f, 0.1f), Vec3(5, 0, 0), false, true, false, hit, distance, depth));
    // Too short to hit anything.
    EXPECT_FALSE(s.tree.raycast(Vec3(-1.00000005f, 0.2f, 0.1f), Vec3(1e-7f, 0, 0), false, false, false, hit,
                                distance, depth));
}
