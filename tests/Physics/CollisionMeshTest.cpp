#include "CollisionOracle.h"
#include "MeshFixtures.h"
#include "Physics/CollisionMesh.h"
#include "Physics/FaceTreeBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace physics;
using physics::test::loadFixture;
using physics::test::meshFixtures;
using physics::test::OracleMesh;
using physics::test::Rng;

namespace {

struct RecordingQueue : GeometrySelectionQueue {
    std::vector<CollisionMesh*> queued;
    void queueGeometrySelection(CollisionMesh* mesh) override { queued.push_back(mesh); }
};

// A placed object: rotated about a tilted axis and moved away from the origin.
struct Placement {
    Mat4 matrix;
    Mat4 inverse;
    Placement()
    {
        matrix.setRotationAboutAxis(Vec3(0.3f, 1.0f, 0.2f), 37.0f);
        matrix.setTranslation(Vec3(100, -20, 55));
        inverse.setInverseOrthonormal(matrix);
    }
    Vec3 toWorld(const Vec3& local) const
    {
        Vec3 out;
        matrix.transformPoint(local, out);
        return out;
    }
    Vec3 dirToWorld(const Vec3& local) const
    {
        Vec3 out;
        matrix.rotateVector(local, out);
        return out;
    }
};

class CollisionMeshQueries : public ::testing::Test {
protected:
    void SetUp() override { meshFixtures(); }

    // Runs the ray, sphere and capsule queries of one instance against the
    // brute-force answers over every face of its first LOD.
    void agreeWithOracle(CollisionMesh& mesh, unsigned seed)
    {
        const CollisionLod* lod = mesh.getTemplate()->getLod(0, 0);
        ASSERT_NE(lod, nullptr);
        const OracleMesh oracle{&lod->vertices, &lod->faces};
        const Placement place;
        Rng rng(seed);
        int rayHits = 0, sphereHits = 0, capsuleHits = 0;
        for (int i = 0; i < 600; ++i) {
            const Vec3 o = rng.vec(-14, 14);
            const Vec3 d = rng.vec(-20, 20);
            const bool front = i % 2 == 0;
            float expected;
            int face;
            const bool want = test::oracleRay(oracle, o, d, false, !front, expected, face);
            Vec3 normal, point;
            float endDepth, distance;
            int material = -1;
            CollisionHit hit;
            const bool got = mesh.intersectRay(0, false, place.matrix, place.inverse, place.toWorld(o),
                                               place.dirToWorld(d), normal, point, endDepth, distance, &material,
                                               &hit, front, false);
            ASSERT_EQ(got, want) << "ray " << i;
            if (got) {
                ++rayHits;
                EXPECT_NEAR(distance, expected, 2e-3f);
                EXPECT_EQ(material, lod->faces[hit.face].material);
            }

            const Vec3 c = rng.vec(-12, 12);
            const Vec3 m = i % 3 == 0 ? Vec3() : rng.vec(-2, 2);
            const float r = rng.uniform(0.2f, 1.5f);
            std::vector<Vec3> normals, points;
            std::vector<float> depths, seconds;
            mesh.collideSphere(0, 0, place.matrix, place.inverse, place.toWorld(c), place.dirToWorld(m), r, normals,
                               points, depths, seconds, nullptr, nullptr);
            std::sort(depths.begin(), depths.end());
            const std::vector<float> want2 = test::oracleSphere(oracle, place.matrix, c, m, r);
            ASSERT_EQ(depths.size(), want2.size()) << "sphere " << i;
            for (std::size_t k = 0; k < depths.size(); ++k)
                EXPECT_NEAR(depths[k], want2[k], 1e-4f);
            sphereHits += !depths.empty();

            const Vec3 a = rng.vec(-12, 12);
            const Vec3 v = i % 5 == 0 ? Vec3() : rng.vec(-3, 3);
            normals.clear();
            points.clear();
            depths.clear();
            mesh.collideCapsule(0, place.matrix, place.inverse, place.toWorld(a), place.dirToWorld(v), r, normals,
                                points, depths);
            std::sort(depths.begin(), depths.end());
            const std::vector<float> want3 = test::oracleCapsule(oracle, a, a + v, r);
            ASSERT_EQ(depths.size(), want3.size()) << "capsule " << i;
            capsuleHits += !depths.empty();
        }
        EXPECT_GT(rayHits, 50);
        EXPECT_GT(sphereHits, 50);
        EXPECT_GT(capsuleHits, 50);
    }

    iotest::ManagerFixture files;
};

TEST_F(CollisionMeshQueries, TreesReadFromFilesAgreeWithBruteForce)
{
    CollisionGeometries g = loadFixture("v10_random");
    CollisionMesh* mesh = new CollisionMesh(g[0].get(), nullptr);
    agreeWithOracle(*mesh, 41);
    mesh->release();
}

TEST_F(CollisionMeshQueries, TreesBuiltByTheBuilderAgreeWithBruteForce)
{
    CollisionGeometries g = loadFixture("v10_random");
    CollisionLod* lod = g[0]->getLod(0, 0);
    lod->faceTree = std::make_unique<FaceTree>();
    buildFaceTree(lod->vertices, lod->faces, lod->faceFlags, 0, *lod->faceTree);
    CollisionMesh* mesh = new CollisionMesh(g[0].get(), nullptr);
    agreeWithOracle(*mesh, 42);
    mesh->release();
}

TEST_F(CollisionMeshQueries, LodWithoutTreeAndUnloadedTemplateAnswerNothing)
{
    CollisionGeometries g = loadFixture("v10_random");
    CollisionMesh* mesh = new CollisionMesh(g[0].get(), nullptr);
    ASSERT_TRUE(mesh->hasCollisionLod(1));
    const Mat4 id;
    Vec3 normal, point;
    float depth, dist;
    // Straight down through the quad of the LOD without a tree.
    EXPECT_FALSE(mesh->intersectRay(1, true, id, id, Vec3(0, 5, 0), Vec3(0, -10, 0), normal, point, depth, dist,
                                    nullptr, nullptr, true, false));
    std::vector<Vec3> normals, points;
    std::vector<float> depths, seconds;
    EXPECT_FALSE(mesh->collideSphere(1, 0, id, id, Vec3(0, 0.1f, 0), Vec3(), 1.0f, normals, points, depths, seconds,
                                     nullptr, nullptr));
    EXPECT_FALSE(mesh->collideCapsule(1, id, id, Vec3(-2, 0.1f, 0), Vec3(4, 0, 0), 1.0f, normals, points, depths));
    EXPECT_TRUE(points.empty());
    mesh->release();

    CollisionMeshTemplate unloaded("x/", "never");
    CollisionMesh* none = new CollisionMesh(&unloaded, nullptr);
    EXPECT_FALSE(none->hasCollisionLod(0));
    EXPECT_TRUE(none->selectGeometry(true));
    none->release();
}

TEST_F(CollisionMeshQueries, HitRecordNamesTheFaceEvenFaceZero)
{
    CollisionGeometries g = loadFixture("v9_types02");
    CollisionMesh* mesh = new CollisionMesh(g[0].get(), nullptr);
    const Mat4 id;
    Vec3 normal, point;
    float depth, dist;
    int material = -1;
    CollisionHit hit;
    hit.face = 77;
    // Face 0 covers x > z of the quad, face 1 the rest.
    ASSERT_TRUE(mesh->intersectRay(0, false, id, id, Vec3(0.5f, 1, -0.5f), Vec3(0, -2, 0), normal, point, depth, dist,
                                   &material, &hit, true, false));
    EXPECT_EQ(hit.face, 0);
    EXPECT_EQ(material, 0);
    EXPECT_EQ(normal, Vec3(0, 1, 0));
    EXPECT_FLOAT_EQ(dist, -1.0f);
    ASSERT_TRUE(mesh->intersectRay(2, false, id, id, Vec3(-0.5f, 1, 0.5f), Vec3(0, -2, 0), normal, point, depth, dist,
                                   &material, &hit, true, false));
    EXPECT_EQ(hit.face, 1);
    EXPECT_EQ(hit.lodType, 2);
    EXPECT_EQ(material, 1);
    mesh->release();
}

TEST_F(CollisionMeshQueries, SphereAtRestReportsKindsAndMovingSlowIsAtRest)
{
    CollisionGeometries g = loadFixture("v9_types02");
    CollisionMesh* mesh = new CollisionMesh(g[0].get(), nullptr);
    const Mat4 id;
    std::vector<Vec3> normals, points;
    std::vector<float> depths, seconds;
    std::vector<int> materials;
    std::vector<std::uint8_t> kinds;
    ASSERT_TRUE(mesh->collideSphere(0, 0, id, id, Vec3(0.5f, 0.3f, -0.5f), Vec3(0.005f, 0, 0), 0.5f, normals, points,
                                    depths, seconds, &materials, &kinds));
    ASSERT_EQ(kinds.size(), depths.size());
    EXPECT_EQ(kinds[0], 0);
    EXPECT_NEAR(depths[0], -0.2f, 1e-5f);
    EXPECT_EQ(seconds[0], depths[0]);
    // Moving: no kinds.
    normals.clear(), points.clear(), depths.clear(), seconds.clear(), materials.clear(), kinds.clear();
    ASSERT_TRUE(mesh->collideSphere(0, 0, id, id, Vec3(0.5f, 1, -0.5f), Vec3(0, -0.8f, 0), 0.5f, normals, points,
                                    depths, seconds, &materials, &kinds));
    EXPECT_TRUE(kinds.empty());
    EXPECT_EQ(normals[0], Vec3(0, 1, 0));
    EXPECT_NEAR(depths[0], -0.3f, 1e-5f);
    mesh->release();
}

TEST_F(CollisionMeshQueries, GeometrySelection)
{
    CollisionGeometries one = loadFixture("v9_types02");
    RecordingQueue queue;
    CollisionMesh* fresh = new CollisionMesh(one[0].get(), &queue);
    EXPECT_FALSE(fresh->hasSecondGeometry());
    EXPECT_FALSE(fresh->selectGeometry(true));
    EXPECT_TRUE(fresh->selectGeometry(false));
    fresh->release();

    CollisionGeometries two = loadFixture("v10_random");
    CollisionMesh* mesh = new CollisionMesh(two[0].get(), &queue);
    ASSERT_TRUE(mesh->hasSecondGeometry());
    EXPECT_TRUE(mesh->selectGeometry(false)); // clears fresh
    EXPECT_TRUE(mesh->selectGeometry(true));
    EXPECT_TRUE(mesh->selectGeometry(true));
    ASSERT_EQ(queue.queued.size(), 1u);
    EXPECT_EQ(mesh->getCurrentGeometry(), 0);
    // The pending query already sees the box of sub-geometry 1.
    const Mat4 id;
    Vec3 normal, point;
    float depth, dist;
    EXPECT_TRUE(mesh->intersectRayPending(0, false, id, id, Vec3(-5, 0.2f, 0.1f), Vec3(10, 0, 0), normal, point,
                                          depth, dist, nullptr, nullptr, true, false));
    EXPECT_NEAR(point.x, -1.0f, 1e-5f);
    mesh->applyGeometrySelection();
    EXPECT_EQ(mesh->getCurrentGeometry(), 1);
    EXPECT_EQ(mesh->getFaceCount(0), 12);
    // From inside the closed box only the back faces are hit.
    EXPECT_FALSE(mesh->intersectRay(0, false, id, id, Vec3(0, 0.2f, 0.1f), Vec3(5, 0, 0), normal, point, depth, dist,
                                    nullptr, nullptr, true, false));
    EXPECT_TRUE(mesh->intersectRay(0, false, id, id, Vec3(0, 0.2f, 0.1f), Vec3(5, 0, 0), normal, point, depth, dist,
                                   nullptr, nullptr, false, false));
    mesh->resetGeometry();
    EXPECT_EQ(mesh->getCurrentGeometry(), 0);
    mesh->release();
}

} // namespace
