// The world's collision and terrain questions answered from real collision
// meshes and a real terrain: ray casts over objects and the ground, the
// collision levels, radius, box and materials of objects, line hits handed
// to collectors, the titan inside test and the terrain height.
#include "CollisionSceneSupport.h"

#include "Scene/Object/ObjectCollisionUtils.h"
#include "Scene/Object/ObjectFilters.h"
#include "Scene/Object/ObjectUtils.h"
#include "Scene/Object/WorldQueryServices.h"
#include "Scene/Object/WorldServices.h"

using math::Vec3;

namespace {

constexpr float kGround = 1.0f;

void expectVecNear(const Vec3& expected, const Vec3& actual, float tolerance = 1e-4f)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
}

class WorldCollisionTest : public physicstest::CollisionScene {
protected:
    void SetUp() override
    {
        CollisionScene::SetUp();
        ASSERT_TRUE(scene->makeFlatTerrain(kGround));
    }
    void TearDown() override
    {
        for (world::IObject* o : plain)
            if (!o->isObjectDestroyed())
                o->destroy(true);
        scene->objects->processDestroyedObjects();
        CollisionScene::TearDown();
    }

    // An object of the plain base behaviour (its radius and box come from
    // its collision and children), with the collision of the scene mesh or
    // none.
    world::IObject* plainObject(const char* mesh, const Vec3& position)
    {
        auto* o = new worldtest::CountingObject(nullptr);
        o->setAbsolutePosition(position);
        if (mesh) {
            physics::CollisionMesh* collision = scene->collisionOf(mesh);
            o->setExtension(world::kExtCollision, collision);
            collision->release();
        }
        plain.push_back(o);
        return o;
    }
    // The faces of the mesh's level of the type get the material (and the
    // level a face tree that knows it).
    void setFaceMaterial(const std::string& mesh, int type, std::uint16_t material)
    {
        physics::CollisionLod* lod = scene->meshes.at(mesh).at(0)->getLod(0, type);
        for (physics::CollisionFace& face : lod->faces)
            face.material = material;
        lod->faceTree = std::make_unique<physics::FaceTree>();
        physics::buildFaceTree(lod->vertices, lod->faces, lod->faceFlags, type, *lod->faceTree);
    }

    std::vector<world::IObject*> plain;
};

TEST_F(WorldCollisionTest, RayCastFindsTheNearestOfObjectsAndTerrain)
{
    world::IObject* crate = meshObject("crate", Vec3(0, kGround + 3.0f, 0), 10.0f);
    world::IObject* plank = meshObject("plank", Vec3(10, kGround + 5.0f, 0), 10.0f);
    scene->objects->processCullerUpdates();
    world::ObjectFilter filter(world::OFHasCollision);
    struct Case {
        Vec3 start;
        Vec3 delta;
        bool terrain;
        bool hits;
        world::IObject* object;
        Vec3 point;
        Vec3 normal;
    };
    const Case cases[] = {
        // Straight down onto the crate's top, the terrain beyond it.
        {Vec3(0, 10, 0), Vec3(0, -20, 0), true, true, crate, Vec3(0, kGround + 3.5f, 0), Vec3(0, 1, 0)},
        // Sideways into the plank's end.
        {Vec3(0, kGround + 5.0f, 0), Vec3(20, 0, 0), true, true, plank, Vec3(8, kGround + 5.0f, 0), Vec3(-1, 0, 0)},
        // Beside every object: the terrain, with no object.
        {Vec3(5, 10, 5), Vec3(0, -20, 0), true, true, nullptr, Vec3(5, kGround, 5), Vec3(0, 1, 0)},
        // The same without the terrain finds nothing.
        {Vec3(5, 10, 5), Vec3(0, -20, 0), false, false, nullptr, Vec3(), Vec3()},
        // Starting inside the crate, the ray hits where it leaves.
        {Vec3(0, kGround + 3.0f, 0), Vec3(0, 5, 0), false, true, crate, Vec3(0, kGround + 3.5f, 0), Vec3(0, 1, 0)},
        // Ending short of the crate.
        {Vec3(0, 10, 0), Vec3(0, -5, 0), true, false, nullptr, Vec3(), Vec3()},
    };
    for (const Case& c : cases) {
        world::IObject* object = plank;
        Vec3 point(-1, -1, -1), normal;
        EXPECT_EQ(c.hits, scene->objects->rayCast(&object, &point, &normal, nullptr, c.start, c.delta, &filter, true,
                                                  0, c.terrain, 0, false))
            << c.start.x << ' ' << c.start.y << ' ' << c.delta.y;
        if (!c.hits)
            continue;
        EXPECT_EQ(c.object, object);
        expectVecNear(c.point, point);
        expectVecNear(c.normal, normal);
    }
}

TEST_F(WorldCollisionTest, CollisionLevelsRadiusAndBoxComeFromTheMesh)
{
    world::IObject* plank = plainObject("plank", Vec3(0, 10, 0));
    // The scene's box file maps types 0 to 3 to its two levels.
    for (int type = 0; type < 6; ++type)
        EXPECT_EQ(type < 4, plank->hasCollisionOfType(type)) << type;
    const float r = std::sqrt(2.0f * 2.0f + 0.25f * 0.25f + 0.5f * 0.5f);
    EXPECT_NEAR(r, plank->getBoundingRadius(), 1e-5f);
    EXPECT_NEAR(r, plank->getPhysicBoundingRadius(), 1e-5f);
    const world::BoundingBox* box = plank->getBoundingBox(true);
    expectVecNear(Vec3(-2, -0.25f, -0.5f), box->min);
    expectVecNear(Vec3(2, 0.25f, 0.5f), box->max);

    // An object without collision takes its bounds from its children only.
    world::IObject* holder = plainObject(nullptr, Vec3(0, 20, 0));
    EXPECT_FALSE(holder->hasCollisionOfType(0));
    EXPECT_EQ(0.0f, holder->getPhysicBoundingRadius());
    world::IObject* crate = plainObject("crate", Vec3());
    holder->addChild(crate);
    crate->setPosition(Vec3(3, 0, 0));
    EXPECT_NEAR(3.0f + std::sqrt(0.75f), holder->getPhysicBoundingRadius(), 1e-5f);
    box = holder->getBoundingBox(true);
    expectVecNear(Vec3(2.5f, -0.5f, -0.5f), box->min);
    expectVecNear(Vec3(3.5f, 0.5f, 0.5f), box->max);
}

TEST_F(WorldCollisionTest, BoundsCollectionsTakeTheFirstLevelsBoxAndTheObjectAllLevels)
{
    // Level 1 of the plank reaches higher than level 0.
    scene->meshes.at("plank").at(0)->getLod(0, 1)->box.set(Vec3(-2, -0.25f, -0.5f), Vec3(2, 3, 0.5f));
    world::IObject* plank = plainObject("plank", Vec3(10, 5, 0));
    const world::BoundingBox* own = plank->getBoundingBox(true);
    expectVecNear(Vec3(2, 3, 0.5f), own->max);

    world::ObjectList in{plank}, out;
    world::ObjectFilter filter(0);
    math::AABB box;
    scene->objects->collectListWithBounds(in, out, &box, &filter);
    ASSERT_EQ(1u, out.size());
    expectVecNear(Vec3(8, 4.75f, -0.5f), box.getMin());
    expectVecNear(Vec3(12, 5.25f, 0.5f), box.getMax());
}

TEST_F(WorldCollisionTest, MaterialSearchLooksAtTheFacesOfTheLevel)
{
    setFaceMaterial("plank", 0, 7);
    world::IObject* holder = plainObject("crate", Vec3(0, 20, 0));
    world::IObject* plank = plainObject("plank", Vec3());
    holder->addChild(plank);
    struct Case {
        int materialA;
        int materialB;
        int type;
        world::IObject* found;
    };
    const Case cases[] = {
        {7, 9, 0, plank},   // the plank's faces of level 0
        {9, 7, 0, plank},   // either material
        {7, 9, 1, nullptr}, // level 1 keeps its material (wood)
        {physicsscene::kMaterialWood, 9, 1, holder}, // the holder is searched first
        {5, 9, 0, nullptr},
        {7, 9, 4, nullptr}, // no such level
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.found, world::ObjectUtils::findObjectWithMaterial(holder, c.materialA, c.materialB, c.type))
            << c.materialA << ' ' << c.type;
}

TEST_F(WorldCollisionTest, RayCastAllHandsTheHitToTheCollectors)
{
    setFaceMaterial("crate", 0, 12);
    meshObject("crate", Vec3(0, kGround + 3.0f, 0), 10.0f);
    scene->objects->processCullerUpdates();
    world::ObjectFilter filter(world::OFHasCollision);
    int material = -1;
    world::CollisionHit hit;
    hit.face = 999;
    EXPECT_TRUE(scene->objects->rayCastAll(&material, &hit, Vec3(0.2f, 10, 0.1f), Vec3(0, -20, 0), 0, &filter, true));
    EXPECT_EQ(12, material);
    EXPECT_EQ(0, hit.lodType);
    EXPECT_EQ(0, hit.subGeometry);
    // The top face is the fourth quad: triangles 6 and 7.
    EXPECT_TRUE(hit.face == 6 || hit.face == 7) << hit.face;

    // A ray past the crate writes nothing; either collector may be left out.
    material = -1;
    hit.face = 999;
    scene->objects->rayCastAll(&material, &hit, Vec3(3, 10, 0), Vec3(0, -20, 0), 0, &filter, true);
    EXPECT_EQ(-1, material);
    EXPECT_EQ(999, hit.face);
    EXPECT_TRUE(scene->objects->rayCastAll(nullptr, &hit, Vec3(0, 10, 0), Vec3(0, -20, 0), 0, &filter, true));
    EXPECT_NE(999, hit.face);
}

TEST_F(WorldCollisionTest, OneSidedLineQueriesCountOnlyFacesEntered)
{
    world::IObject* crate = plainObject("crate", Vec3(0, 5, 0));
    world::IWorldCollision* collision = world::getWorldCollision();
    ASSERT_NE(nullptr, collision);
    struct Case {
        Vec3 start;
        bool oneSided;
        bool hits;
        float y;
    };
    const Case cases[] = {
        {Vec3(0, 0, 0), false, true, 4.5f}, {Vec3(0, 0, 0), true, true, 4.5f},
        {Vec3(0, 5, 0), false, true, 5.5f}, {Vec3(0, 5, 0), true, false, 0.0f},
    };
    for (const Case& c : cases) {
        Vec3 point, normal;
        EXPECT_EQ(c.hits, collision->queryObjectLine(crate, 0, c.start, Vec3(0, 10, 0), false, c.oneSided, point,
                                                     normal))
            << c.start.y << ' ' << c.oneSided;
        if (c.hits) {
            EXPECT_NEAR(c.y, point.y, 1e-4f);
        }
    }
    // A level the object lacks, or an object without collision, is never hit.
    Vec3 point, normal;
    EXPECT_FALSE(collision->queryObjectLine(crate, 4, Vec3(0, 0, 0), Vec3(0, 10, 0), false, false, point, normal));
    world::IObject* bare = plainObject(nullptr, Vec3(0, 5, 0));
    EXPECT_FALSE(collision->queryObjectLine(bare, 0, Vec3(0, 0, 0), Vec3(0, 10, 0), false, false, point, normal));
}

TEST_F(WorldCollisionTest, PointInsideATitanHull)
{
    scene->meshes["hull"] = physicsscene::makeBoxMesh("hull", Vec3(4, 2, 6), 0, 6);
    world::IObject* hull = plainObject("hull", Vec3(0, 30, 0));
    world::IObject* titan = plainObject(nullptr, Vec3(0, 30, 0));
    titan->addChild(hull);
    struct Case {
        Vec3 point;
        bool inside;
    };
    const Case cases[] = {
        {Vec3(0, 30, 0), true},     {Vec3(3, 31.5f, -5), true}, {Vec3(0, 25, 0), false},
        {Vec3(6, 30, 0), false},    {Vec3(0, 40, 0), false},    {Vec3(3, 27.9f, 5), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.inside, world::ObjectUtils::isPointInsideTitan(c.point, hull)) << c.point.x << ' ' << c.point.y;
        EXPECT_EQ(c.inside, world::ObjectUtils::isPointInsideTitan(c.point, titan)) << c.point.x << ' ' << c.point.y;
    }
}

TEST_F(WorldCollisionTest, PointInsideATurnedTitanHull)
{
    // A turned hull: the first query hits its faces at points that rounding
    // leaves on either side of the face, which must not decide the answer.
    scene->meshes["hull"] = physicsscene::makeBoxMesh("hull", Vec3(4, 2, 6), 0, 6);
    world::IObject* hull = plainObject("hull", Vec3());
    math::Mat4 turnY, turnX, m;
    turnY.setRotationY(40.0f);
    turnX.setRotationX(17.0f);
    m.multiply(turnY, turnX);
    m.setTranslation(Vec3(0, 30, 0));
    hull->setAbsoluteTransformation(m);
    int wrongBelow = 0, wrongInside = 0;
    for (int i = -10; i <= 10; ++i)
        for (int k = -10; k <= 10; ++k) {
            if (world::ObjectUtils::isPointInsideTitan(Vec3(i * 0.4f, 22.0f, k * 0.6f), hull))
                ++wrongBelow;
            Vec3 inside;
            m.transformPoint(Vec3(i * 0.38f, (i + k) * 0.09f, k * 0.57f), inside);
            if (!world::ObjectUtils::isPointInsideTitan(inside, hull))
                ++wrongInside;
        }
    EXPECT_EQ(0, wrongBelow);
    EXPECT_EQ(0, wrongInside);
}

TEST_F(WorldCollisionTest, TerrainHeightAndRayTest)
{
    world::IWorldCollision* collision = world::getWorldCollision();
    float height = -1.0f;
    Vec3 normal;
    ASSERT_TRUE(collision->terrainHeightAt(10.0f, -20.0f, height, normal));
    EXPECT_NEAR(kGround, height, 1e-4f);
    expectVecNear(Vec3(0, 1, 0), normal);
    // Outside the heightmaps: height 0, normal up.
    ASSERT_TRUE(collision->terrainHeightAt(500.0f, 0.0f, height, normal));
    EXPECT_EQ(0.0f, height);
    Vec3 point;
    EXPECT_TRUE(collision->terrainRayTest(Vec3(3, 5, 3), Vec3(3, -5, 3), 0, point, normal));
    expectVecNear(Vec3(3, kGround, 3), point);
    EXPECT_FALSE(collision->terrainRayTest(Vec3(3, 5, 3), Vec3(3, 2, 3), 0, point, normal));

    // With no terrain nothing is found.
    physics::IHeightmapCluster* saved = physics::g_heightmapCluster;
    physics::g_heightmapCluster = nullptr;
    EXPECT_FALSE(collision->terrainHeightAt(10.0f, -20.0f, height, normal));
    EXPECT_FALSE(collision->terrainRayTest(Vec3(3, 5, 3), Vec3(3, -5, 3), 0, point, normal));
    physics::g_heightmapCluster = saved;
    scene->cluster->reset();
    EXPECT_FALSE(collision->terrainHeightAt(10.0f, -20.0f, height, normal));
}

TEST_F(WorldCollisionTest, ObjectStandingOnTheGroundOrOnAnObject)
{
    // A body whose lowest point is below the terrain, one resting on a
    // crate, and one in the air.
    meshObject("crate", Vec3(20, kGround + 0.5f, 0), 10.0f);
    world::IObject* low = plainObject("pebble", Vec3(0, kGround + 0.2f, 0));
    world::IObject* onCrate = meshObject("pebble", Vec3(20, kGround + 1.1f, 0), 1.0f);
    world::IObject* flying = plainObject("pebble", Vec3(0, kGround + 5.0f, 0));
    scene->objects->processCullerUpdates();
    Vec3 normal(9, 9, 9);
    EXPECT_TRUE(world::ObjectUtils::isTouchingGround(low, normal, 0.0f));
    expectVecNear(Vec3(0, 1, 0), normal);
    EXPECT_TRUE(world::ObjectUtils::isTouchingGround(onCrate, normal, -0.3f));
    EXPECT_FALSE(world::ObjectUtils::isTouchingGround(flying, normal, 0.0f));
}

TEST_F(WorldCollisionTest, VerticesAndExtentOfALevel)
{
    world::IObject* plank = plainObject("plank", Vec3(0, 5, 0));
    world::IWorldCollision* collision = world::getWorldCollision();
    std::vector<Vec3> vertices;
    ASSERT_TRUE(collision->getCollisionVertices(plank, 1, vertices));
    ASSERT_EQ(8u, vertices.size());
    expectVecNear(Vec3(-2, -0.25f, -0.5f), vertices[0]);
    EXPECT_FALSE(collision->getCollisionVertices(plank, 4, vertices));
    EXPECT_NEAR(-0.25f, collision->getCollisionExtentY(plank, 1), 1e-6f);
    EXPECT_EQ(0.0f, collision->getCollisionExtentY(plank, 5));
    physics::CollisionMesh* mesh = scene->collisionOf("crate");
    vertices.clear();
    EXPECT_TRUE(collision->getMeshVertices(mesh, 1, vertices));
    EXPECT_EQ(8u, vertices.size());
    EXPECT_FALSE(collision->getMeshVertices(mesh, 5, vertices));
    mesh->release();
}

} // namespace
