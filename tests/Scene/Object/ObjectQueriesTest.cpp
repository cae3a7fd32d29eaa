// The object manager's grid and queries: placement during and after a level
// load, detaching entries when cullers go, children of reported objects,
// ray casts against objects and terrain through a collision stand-in, the
// near-miss search and the statistics text.

#include "WorldTestSupport.h"
#include "BallObject.h"

#include "Core/Math/Bounds.h"
#include "Core/Math/Matrix.h"
#include "Scene/Object/ICuller.h"
#include "Scene/Object/ICullerObject.h"
#include "Scene/Object/ObjectCollisionUtils.h"
#include "Scene/Object/ObjectFilters.h"
#include "Scene/Object/WorldQueryServices.h"

#include <cmath>

namespace {

using math::Vec3;
using world::IObject;
using world::ObjectList;

using worldtest::Ball;

// Meshes are the objects' spheres; the terrain is the plane y = groundY.
class SphereCollision : public world::IWorldCollision {
public:
    // Solves the ray against the sphere around c with a unit direction, so t is a distance in
    // world units. With start (0, 10, 0), delta (0, 0, 40) and a ball of radius 2 at (0, 10, 20),
    // b = -20, disc = 400 - (400 - 4) = 4 and t = 20 - 2 = 18, a hit at z = 18. delta must not be
    // zero, because it is divided by its length.
    bool queryObjectLine(IObject* object, int, const Vec3& start, const Vec3& delta, bool, bool, Vec3& point,
                         Vec3& normal) override
    {
        const Vec3 c = object->getAbsolutePosition();
        const float r = object->getPhysicBoundingRadius();
        const float len = delta.length();
        const Vec3 u = delta / len;
        const Vec3 v = Vec3::vectorTo(c, start);
        const float b = Vec3::dot(u, v);
        // Negative when the infinite line passes the centre at more than r; zero is a graze and
        // still counts as a hit.
        const float disc = b * b - (v.lengthSquared() - r * r);
        if (disc < 0)
            return false;
        // Of the two roots the smaller one is where the line enters the sphere.
        float t = -b - std::sqrt(disc);
        if (t < 0)
            t = 0;
        // Rejects a sphere that the line would meet only past its end: a ball at t = 18 is no hit
        // for a delta of length 10.
        if (t > len)
            return false;
        point = Vec3(start.x + u.x * t, start.y + u.y * t, start.z + u.z * t);
        normal = Vec3::vectorTo(c, point);
        normal.normalize();
        ++meshTests;
        return true;
    }
    bool querySoldierLine(IObject*, const Vec3&, const Vec3&, Vec3&, Vec3&) override { return false; }
    void collectObjectLineHits(IObject*, int, const Vec3&, const Vec3&, void*, void*) override {}
    // Takes an absolute end point, unlike queryObjectLine, which takes an offset from the start.
    bool terrainRayTest(const Vec3& start, const Vec3& end, int, Vec3& point, Vec3& normal) override
    {
        // The product is positive when both ends lie on the same side of the plane, so the segment
        // does not cross it.
        if ((start.y - groundY) * (end.y - groundY) > 0)
            return false;
        // Fraction of the segment at which y reaches groundY: from y = 10 down to y = -10 it is 10
        // / 20 = 0.5, the midpoint.
        const float t = (start.y - groundY) / (start.y - end.y);
        point = Vec3(start.x + (end.x - start.x) * t, groundY, start.z + (end.z - start.z) * t);
        normal = Vec3(0, 1, 0);
        return true;
    }
    bool terrainHeightAt(float, float, float& height, Vec3& normal) override
    {
        height = groundY;
        normal = Vec3(0, 1, 0);
        return true;
    }
    Vec3 getNodeVelocity(void*) override { return Vec3(); }
    Vec3 getNodeVelocityAtPoint(void*, const Vec3&) override { return Vec3(); }
    void setNodeGroundVelocity(void*, const Vec3&) override {}
    void setNodeGroundObject(void*, IObject*) override {}
    float getCollisionExtentY(IObject*, int) override { return 0; }
    bool getSoldierPose(IObject*, int&, float&) override { return false; }
    int getResponseClassId(void*) override { return 50221; }
    bool getMeshVertices(const void*, int, std::vector<Vec3>&) override { return false; }
    bool getCollisionVertices(IObject*, int, std::vector<Vec3>&) override { return false; }
    void setLatencyCompensationEnabled(bool enabled) override { latencyOn = enabled; }
    float getLatencyCompensationMaxTime() override { return 0.3f; }

    float groundY = 0.0f;
    int meshTests = 0;
    bool latencyOn = false;
};

class ObjectQueriesTest : public worldtest::WorldFixture {
protected:
    void SetUp() override
    {
        WorldFixture::SetUp();
        world::setWorldCollision(&collision);
        manager->initGrid(math::Vec2(-500, -500), math::Vec2(500, 500), 0, Vec3());
    }
    void TearDown() override
    {
        // The check keeps a destroyed ball from being destroyed twice. It reads the object, so a
        // ball must not be freed before this point.
        for (IObject* b : balls)
            if (!b->isObjectDestroyed())
                b->destroy(true);
        manager->processDestroyedObjects();
        WorldFixture::TearDown();
        world::setWorldCollision(nullptr);
    }
    // Makes a ball that is flagged for the grid but has no culler entry until processCullerUpdates
    // runs. Passing 0 for flags leaves out collision, which sends the ball to the cullers for
    // objects without it. The pointer is borrowed: TearDown destroys the ball.
    Ball* ball(const Vec3& p, float r, std::uint32_t flags = world::OFHasCollision, bool solid = true)
    {
        auto* b = new Ball(r, solid);
        b->setAbsolutePosition(p);
        b->updateFlags(world::OFIsInGrid | flags, 0);
        balls.push_back(b);
        return b;
    }
    SphereCollision collision;
    std::vector<IObject*> balls;
};

TEST_F(ObjectQueriesTest, PlacementFollowsTheLevelLoadAndCollision)
{
    EXPECT_TRUE(collision.latencyOn) << "a server game switches latency compensation on";
    // While the level loads, the flags alone choose the culler: static for collision, a separate
    // one for no collision, dynamic for OFIsDynamic.
    game.levelLoaded = false;
    Ball* placed = ball(Vec3(10, 5, 10), 1);
    Ball* decor = ball(Vec3(20, 5, 10), 1, 0);
    Ball* mover = ball(Vec3(30, 5, 10), 1, world::OFHasCollision | world::OFIsDynamic);
    manager->processCullerUpdates();
    EXPECT_FALSE(manager->isStaticCullerBuilt());
    EXPECT_EQ(placed->getCullerObject()->getCuller(), manager->getStaticCuller());
    EXPECT_EQ(decor->getCullerObject()->getCuller(), manager->getNoCollisionCuller());
    EXPECT_EQ(mover->getCullerObject()->getCuller(), manager->getDynamicCuller());
    game.levelLoaded = true;
    // The first pass with the level loaded builds the static culler. Balls made after it go to the
    // dynamic cullers even without OFIsDynamic, which is why late and placed have equal flags and
    // end in different cullers.
    manager->processCullerUpdates();
    EXPECT_TRUE(manager->isStaticCullerBuilt());
    Ball* late = ball(Vec3(40, 5, 10), 1);
    Ball* lateDecor = ball(Vec3(50, 5, 10), 1, 0);
    manager->processCullerUpdates();
    EXPECT_EQ(late->getCullerObject()->getCuller(), manager->getDynamicCuller());
    EXPECT_EQ(lateDecor->getCullerObject()->getCuller(), manager->getNoCollisionDynamicCuller());
    // A disabled object leaves its culler at the next pass.
    late->updateFlags(world::OFIsDisabled, 0);
    manager->queueCullerUpdate(late);
    manager->processCullerUpdates();
    EXPECT_EQ(late->getCullerObject(), nullptr);
}

TEST_F(ObjectQueriesTest, NewGridDetachesEveryEntryAndPlacesObjectsAgain)
{
    Ball* a = ball(Vec3(10, 5, 10), 1);
    Ball* b = ball(Vec3(12, 5, 10), 1, world::OFHasCollision | world::OFIsDynamic);
    manager->processCullerUpdates();
    ASSERT_TRUE(a->getCullerObject() && b->getCullerObject());
    // After initGrid this pointer serves for the comparison of addresses and must not be followed.
    world::ICuller* oldDynamic = manager->getDynamicCuller();
    manager->initGrid(math::Vec2(-500, -500), math::Vec2(500, 500), 0, Vec3());
    EXPECT_EQ(a->getCullerObject(), nullptr);
    EXPECT_EQ(b->getCullerObject(), nullptr);
    EXPECT_NE(manager->getDynamicCuller(), oldDynamic);
    manager->processCullerUpdates();
    ASSERT_NE(a->getCullerObject(), nullptr);
    EXPECT_EQ(a->getCullerObject()->getCuller(), manager->getDynamicCuller()) << "placed after the load";
    ObjectList list;
    // Both balls are one unit from the centre at x = 11, so a count of two shows that each is back
    // in the grid, and none twice.
    manager->querySphere(Vec3(11, 5, 10), 3, list, nullptr, false);
    EXPECT_EQ(list.size(), 2u);
}

TEST_F(ObjectQueriesTest, ChildrenFollowUnlessRootsOnlyAndBoxAppends)
{
    Ball* parent = ball(Vec3(10, 5, 10), 3);
    // The children get neither OFIsInGrid nor a place through ball(), so a query can report them
    // only by way of their parent.
    auto* child = new Ball(1);
    parent->addChild(child);
    auto* disabled = new Ball(1);
    parent->addChild(disabled);
    disabled->updateFlags(world::OFIsDisabled, 0);
    parent->updateFlags(world::OFHasChildren, 0);
    manager->processCullerUpdates();
    ObjectList list;
    // The disabled child is left out, and the parent comes before its child in the list.
    manager->querySphere(Vec3(10, 5, 10), 1, list, nullptr, false);
    EXPECT_EQ(list, (ObjectList{parent, child}));
    world::ObjectFlagFilter roots(world::OFIsRoot);
    // The list still holds parent and child from the query before, so the single entry expected
    // here also shows that querySphere replaces the content. The filter is applied to children
    // too, and the child is no root.
    manager->querySphere(Vec3(10, 5, 10), 1, list, &roots, false);
    EXPECT_EQ(list, ObjectList{parent});
    ObjectList box{child};
    // Both corners have y = 0 while the ball spans y = 2 to 8, so the match rests on x and z
    // alone.
    manager->queryBox(Vec3(9, 0, 9), Vec3(11, 0, 11), box, nullptr);
    EXPECT_EQ(box, (ObjectList{child, parent})) << "queryBox appends and adds no children";
}

TEST_F(ObjectQueriesTest, RayCastTakesTheNearerOfObjectAndTerrain)
{
    Ball* target = ball(Vec3(0, 10, 20), 2);
    manager->processCullerUpdates();
    world::ObjectFlagFilter solid(world::OFHasCollision);
    IObject* hit = nullptr;
    Vec3 point, normal;
    // The vector after the start is an offset, not an end point. The ray stays at y = 10, never
    // meets the ground, and enters the ball at z = 20 - 2 = 18.
    EXPECT_TRUE(manager->rayCast(&hit, &point, &normal, nullptr, Vec3(0, 10, 0), Vec3(0, 0, 40), &solid, true, 0,
                                 true, 0, false));
    EXPECT_EQ(hit, target);
    EXPECT_NEAR(point.z, 18.0f, 1e-3f);
    // The ground rises across the path: the terrain is nearer.
    EXPECT_TRUE(manager->rayCast(&hit, &point, &normal, nullptr, Vec3(0, 10, 0), Vec3(0, -20, 40), &solid, true, 0,
                                 true, 0, false));
    // hit still held target from the first cast, so null shows that a terrain hit resets it. The
    // ray reaches y = 0 halfway, at z = 20, ten units below the ball's centre.
    EXPECT_EQ(hit, nullptr);
    EXPECT_NEAR(point.y, 0.0f, 1e-4f);
    // A sphere beyond the segment's end is a culler candidate but no hit.
    EXPECT_FALSE(manager->rayCast(&hit, &point, &normal, nullptr, Vec3(0, 10, 0), Vec3(0, 0, 10), &solid, true, 0,
                                  false, 0, false));
    EXPECT_FALSE(manager->rayCast(&hit, &point, &normal, nullptr, Vec3(0, 10, 0), Vec3(0, 0, 0), &solid, true, 0,
                                  true, 0, false))
        << "a zero-length ray finds nothing";
    // Start and offset again: a length of 40 passes the ball's near side at z = 18, a length of 10
    // stops short of it.
    EXPECT_TRUE(manager->isLineBlocked(Vec3(0, 10, 0), Vec3(0, 0, 40), nullptr, nullptr));
    EXPECT_FALSE(manager->isLineBlocked(Vec3(0, 10, 0), Vec3(0, 0, 10), nullptr, nullptr));
    EXPECT_EQ(world::ObjectUtils::findFirstObjectOnLine(target, false, Vec3(0, 10, 0), Vec3(0, 10, 40)), nullptr)
        << "an object's own tree is not on its line";
}

TEST_F(ObjectQueriesTest, ALineToAnObjectIsBlockedOnlyByAnotherObjectsCollision)
{
    Ball* target = ball(Vec3(0, 10, 20), 2);
    auto* part = new Ball(1);
    target->addChild(part);
    target->updateFlags(world::OFHasChildren, 0);
    manager->processCullerUpdates();
    // No other ball exists yet, so the target and its part are all that the line could meet.
    EXPECT_FALSE(world::ObjectUtils::isLineToObjectBlocked(Vec3(0, 10, 0), target)) << "its own tree never blocks";
    Ball* wall = ball(Vec3(0, 10, 10), 1);
    manager->processCullerUpdates();
    // The wall's near side is at z = 9, between the start and the target. From z = 15 the line
    // runs away from it, and a null target counts as not blocked.
    EXPECT_TRUE(world::ObjectUtils::isLineToObjectBlocked(Vec3(0, 10, 0), target));
    EXPECT_FALSE(world::ObjectUtils::isLineToObjectBlocked(Vec3(0, 10, 15), target)) << "from beyond the wall";
    EXPECT_FALSE(world::ObjectUtils::isLineToObjectBlocked(Vec3(0, 10, 0), nullptr));
    (void)wall;
}

TEST_F(ObjectQueriesTest, NearMissWithChanceZeroTakesTheNearestCandidateOfEitherCuller)
{
    // The order of the steps decides the cullers: farStatic is placed during the load, the second
    // pass builds the static tree, and nearDynamic, made after that, goes to the dynamic culler.
    // The two asserts below guard this, as the test would otherwise compare entries of a single
    // culler.
    game.levelLoaded = false;
    // A placed object far along the shot and a dynamic one near its start:
    // the sort compares both in one unit.
    Ball* farStatic = ball(Vec3(0, 10, 5), 30);
    manager->processCullerUpdates();
    game.levelLoaded = true;
    manager->processCullerUpdates(); // the first pass after the load builds the static tree
    Ball* nearDynamic = ball(Vec3(0, 10, 2), 30);
    manager->processCullerUpdates();
    ASSERT_EQ(farStatic->getCullerObject()->getCuller(), manager->getStaticCuller());
    ASSERT_EQ(nearDynamic->getCullerObject()->getCuller(), manager->getDynamicCuller());
    world::ObjectFlagFilter roots(world::OFIsRoot);
    IObject* missed = nullptr;
    Vec3 position, direction;
    ASSERT_TRUE(manager->findNearMiss(&missed, &position, &direction, 0, Vec3(0, 10, 0), Vec3(0, 0, 10), &roots,
                                      nullptr, 0.0f));
    // Both spheres of radius 30 contain the start, and their centres lie 2 and 5 units along the
    // shot, so the dynamic one must win although the static one was placed first.
    EXPECT_EQ(missed, nearDynamic);
    // start - position = (0, 0, -2) normalised, turned a quarter round y.
    EXPECT_NEAR(direction.x, 1.0f, 1e-5f);
    EXPECT_NEAR(direction.z, 0.0f, 1e-5f);
    // A shot without length has no direction to pass anything by, so nothing is found.
    EXPECT_FALSE(manager->findNearMiss(&missed, &position, &direction, 0, Vec3(0, 10, 0), Vec3(), &roots, nullptr,
                                       0.0f));
}

TEST_F(ObjectQueriesTest, StatisticsTextCountsPerClassAndIsBounded)
{
    ball(Vec3(10, 5, 10), 1);
    Ball* off = ball(Vec3(20, 5, 10), 1);
    off->updateFlags(world::OFIsDisabled, 0);
    manager->processCullerUpdates();
    const std::string text = manager->getStatsText(1, nullptr);
    // The heading counts both registered balls, the disabled one included, while the class row
    // below counts one.
    EXPECT_NE(text.find("ObjManStats. 2 "), std::string::npos) << text;
    EXPECT_NE(text.find("Template nameTot  On   Root Grid"), std::string::npos) << text;
    // One class row: Tot 1, On 1, Root 1, Grid 1 (the disabled object counts nowhere).
    EXPECT_NE(text.find("\n  1    1    1    1    0"), std::string::npos) << text;
    // A mode that the text does not know gives an empty string, not an error.
    EXPECT_EQ(manager->getStatsText(3, nullptr), "");
    EXPECT_NE(manager->getStatsText(2, nullptr).find("Incache: 0"), std::string::npos);
}

} // namespace

namespace {

TEST_F(ObjectQueriesTest, CollectionsWithBoundsGrowTheirBox)
{
    game.levelLoaded = false;
    Ball* placed = ball(Vec3(10, 5, 10), 1);
    manager->processCullerUpdates();
    game.levelLoaded = true;
    manager->processCullerUpdates();
    // Made after the static tree was built, so this ball is found by the dynamic collection and
    // placed by the static one.
    Ball* shown = ball(Vec3(14, 5, 10), 1, world::OFHasCollision | 0x4000000u);
    manager->processCullerUpdates();

    ObjectList list;
    math::AABB box;
    manager->collectSphereWithBoundsStatic(Vec3(10, 5, 10), 10, list, &box, nullptr);
    EXPECT_EQ(list, ObjectList{placed});
    // Without a mesh box the first object seeds the box at its position +- 0.1.
    EXPECT_NEAR(box.getMin().x, 9.9f, 1e-5f);
    EXPECT_NEAR(box.getMax().z, 10.1f, 1e-5f);
    // The list is emptied but the box is kept on purpose: the second collection has to grow it,
    // not start again.
    list.clear();
    manager->collectSphereWithBoundsDynamic(Vec3(10, 5, 10), 10, list, &box, nullptr);
    EXPECT_EQ(list, ObjectList{shown});
    // An always-shown moving object adds a cube of half side sqrt(2) x radius.
    EXPECT_NEAR(box.getMax().x, 14.0f + 1.4142135f, 1e-4f);
    // The added cube begins at x = 14 - 1.414 = 12.586, so the lower edge stays where the first
    // ball put it.
    EXPECT_NEAR(box.getMin().x, 9.9f, 1e-5f);
}

} // namespace

namespace {

TEST_F(ObjectQueriesTest, TouchingGroundByTerrainOrByAnObjectBelow)
{
    // The lowest point of low is at y = -0.5, under the ground plane. The lowest point of high is
    // at y = 19, and the top of floor is at y = 18, which leaves a gap of one unit.
    Ball* low = ball(Vec3(0, 0.5f, 0), 1);
    Ball* high = ball(Vec3(50, 20, 50), 1);
    Ball* floor = ball(Vec3(50, 16, 50), 2);
    manager->processCullerUpdates();
    Vec3 normal;
    EXPECT_TRUE(world::ObjectUtils::isTouchingGround(low, normal, 0.0f));
    EXPECT_FALSE(world::ObjectUtils::isTouchingGround(high, normal, 0.0f)) << "the line down stops short of the floor";
    // A negative last argument lengthens the line down: with -2 it bridges the gap of one unit
    // that 0 does not.
    EXPECT_TRUE(world::ObjectUtils::isTouchingGround(high, normal, -2.0f)) << "a longer reach meets the floor";
    // The line comes down through the centre of floor, so it meets the very top, where the normal
    // points straight up.
    EXPECT_EQ(normal.y, 1.0f);
    IObject* hit = nullptr;
    // Takes two absolute points. Going down from y = 30 the line would meet high first, at y = 21,
    // then floor at y = 18; it ends at y = 10, before the terrain.
    EXPECT_TRUE(world::ObjectUtils::rayTest(Vec3(50, 30, 50), Vec3(50, 10, 50), high, hit, false));
    EXPECT_EQ(hit, floor) << "the ignored object is passed through";
    EXPECT_FALSE(world::ObjectUtils::isObjectPenetrating(low, high)) << "without responses nothing penetrates";
}

} // namespace
