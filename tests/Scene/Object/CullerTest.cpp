// The two culler kinds: placement rules, entries and stamps, and seeded
// random scenes checked against a brute-force oracle after the object
// manager's culler pass.

#include "WorldTestSupport.h"
#include "BallObject.h"
#include "ListQuadTreeCuller.h"

#include "Core/Math/Bounds.h"
#include "Core/Math/Matrix.h"
#include "Core/Math/Random.h"
#include "Scene/Object/BinTreeCuller.h"
#include "Scene/Object/ICullerObject.h"
#include "Scene/Object/ObjectFilters.h"
#include "Scene/Object/QuadTreeCuller.h"
#include "memcore/GlobalNew.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <limits>
#include <set>

namespace {

using worldtest::WorldFixture;
using world::ICuller;
using world::IObject;
using world::ObjectList;
using math::Vec3;

// An object whose both radii are fixed.
using worldtest::Ball;

class CullerTest : public WorldFixture {
protected:
    void TearDown() override
    {
        for (IObject* b : balls)
            b->destroy(true);
        manager->processDestroyedObjects();
        WorldFixture::TearDown();
    }
    Ball* ball(const Vec3& p, float r)
    {
        auto* b = new Ball(r);
        b->setAbsolutePosition(p);
        balls.push_back(b);
        return b;
    }
    ICuller* makeQuadTree()
    {
        auto* culler = new world::QuadTreeCuller();
        culler->init(Vec3(0, 0, 0), 500, 32, std::sqrt(2.0f) * 1000 + 1000);
        return culler;
    }
    std::vector<IObject*> balls;
};

// --- quad tree ------------------------------------------------------------------

// Non-finite positions are refused; an object on the ground at height 0 is
// stored and found like any other (also when it moves there).
TEST_F(CullerTest, QuadTreeRefusesNonFinitePositionsAndKeepsHeightZero)
{
    ICuller* culler = makeQuadTree();
    Ball* b = ball(Vec3(10, 0, 10), 1);
    EXPECT_EQ(culler->insert(Vec3(10, NAN, 10), 1, b), nullptr);
    EXPECT_EQ(culler->insert(Vec3(INFINITY, 5, 10), 1, b), nullptr);
    EXPECT_EQ(culler->getNumberOfObjects(), 0);
    for (const float y : {0.0f, 0.0001f, -0.0f}) {
        world::ICullerObject* e = culler->insert(Vec3(10, y, 10), 1, b);
        ASSERT_NE(e, nullptr) << "height " << y;
        EXPECT_EQ(e->getCuller(), culler);
        EXPECT_EQ(culler->getNumberOfObjects(), 1);
        std::vector<IObject*> found;
        culler->querySphere(Vec3(10, 0, 10), 0.5f, found, nullptr);
        EXPECT_EQ(found, std::vector<IObject*>{b}) << "height " << y;
        e->remove();
        EXPECT_EQ(culler->getNumberOfObjects(), 0);
    }
    world::ICullerObject* moved = culler->insert(Vec3(10, 3, 10), 1, b);
    ASSERT_NE(moved, nullptr);
    EXPECT_NE(culler->update(moved, Vec3(20, 0, 20), 1), nullptr) << "moved down to height 0";
    EXPECT_EQ(culler->getNumberOfObjects(), 1);
    culler->release();
}

TEST_F(CullerTest, QuadTreeWithoutInitStoresNothing)
{
    auto* culler = new world::QuadTreeCuller();
    Ball* b = ball(Vec3(1, 1, 1), 1);
    EXPECT_EQ(culler->insert(Vec3(1, 1, 1), 1, b), nullptr);
    ObjectList list;
    culler->querySphere(Vec3(1, 1, 1), 10, list, nullptr);
    EXPECT_TRUE(list.empty());
    culler->release();
}

TEST_F(CullerTest, QuadTreeReportsAnEntryInSeveralNodesOncePerQuery)
{
    ICuller* culler = makeQuadTree();
    // On the level's centre lines, so it sits in several nodes; and one far
    // outside the level, kept by the root.
    Ball* centre = ball(Vec3(0, 5, 0), 3);
    Ball* far = ball(Vec3(50000, 5, 50000), 1);
    world::ICullerObject* e1 = culler->insert(centre->getAbsolutePosition(), 3, centre);
    world::ICullerObject* e2 = culler->insert(far->getAbsolutePosition(), 1, far);
    ASSERT_TRUE(e1 && e2);
    EXPECT_EQ(culler->getNumberOfObjects(), 2);
    ObjectList list;
    culler->querySphere(Vec3(0, 5, 0), 5, list, nullptr);
    EXPECT_EQ(list, ObjectList{centre});
    culler->querySphereSameStamp(Vec3(0, 5, 0), 5, list, nullptr);
    EXPECT_EQ(list.size(), 1u) << "same generation reports nothing twice";
    culler->querySphere(Vec3(0, 5, 0), 5, list, nullptr);
    EXPECT_EQ(list.size(), 2u) << "a new generation reports it again";
    list.clear();
    culler->querySphere(Vec3(50000, 5, 50000), 2, list, nullptr);
    EXPECT_EQ(list, ObjectList{far});
    e1->remove();
    e2->remove();
    culler->release();
}

TEST_F(CullerTest, QuadTreeUpdateKeepsTheEntryBelowTheThreshold)
{
    ICuller* culler = makeQuadTree();
    Ball* b = ball(Vec3(100, 5, 100), 1);
    world::ICullerObject* e = culler->insert(b->getAbsolutePosition(), 1, b);
    b->setAbsolutePosition(Vec3(100.3f, 5, 100));
    EXPECT_EQ(e->update(b->getAbsolutePosition(), 1), e);
    b->setAbsolutePosition(Vec3(100.4f, 5, 100));
    world::ICullerObject* moved = e->update(b->getAbsolutePosition(), 1);
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(culler->getNumberOfObjects(), 1);
    moved->remove();
    culler->release();
}

TEST_F(CullerTest, ZeroLengthAndNonFiniteSegmentsFindNothing)
{
    ICuller* quad = makeQuadTree();
    ICuller* bin = new world::BinTreeCuller();
    Ball* b = ball(Vec3(5, 5, 5), 2);
    world::ICullerObject* e1 = quad->insert(b->getAbsolutePosition(), 2, b);
    world::ICullerObject* e2 = bin->insert(b->getAbsolutePosition(), 2, b);
    for (ICuller* c : {quad, bin}) {
        world::CullerLinePairList pairs;
        c->queryLine(Vec3(5, 5, 5), Vec3(0, 0, 0), pairs);
        c->queryLine(Vec3(5, 5, 5), Vec3(0.0001f, 0, 0), pairs);
        c->queryLine(Vec3(5, 5, 5), Vec3(NAN, 0, 1), pairs);
        EXPECT_TRUE(pairs.empty());
        c->queryLine(Vec3(0, 5, 5), Vec3(10, 0, 0), pairs);
        ASSERT_EQ(pairs.size(), 1u);
    }
    // A sphere beyond the segment's end on its line is still a candidate.
    world::CullerLinePairList pairs;
    quad->queryLine(Vec3(-20, 5, 5), Vec3(10, 0, 0), pairs);
    EXPECT_EQ(pairs.size(), 1u);
    // Distances: the quad tree along the unit direction, the bin tree times |delta|.
    pairs.clear();
    quad->queryLine(Vec3(0, 5, 5), Vec3(10, 0, 0), pairs);
    bin->queryLine(Vec3(0, 5, 5), Vec3(10, 0, 0), pairs);
    ASSERT_EQ(pairs.size(), 2u);
    EXPECT_FLOAT_EQ(pairs[0].distance, 5.0f);
    EXPECT_FLOAT_EQ(pairs[1].distance, 50.0f);
    e1->remove();
    e2->remove();
    quad->release();
    bin->release();
}

// --- bin tree -------------------------------------------------------------------

TEST_F(CullerTest, BinTreeKeepsItsLeafAndCollectsEverything)
{
    auto* culler = new world::BinTreeCuller();
    Ball* a = ball(Vec3(1, 1, 1), 1);
    Ball* b = ball(Vec3(1, 1, 1), 3);
    Ball* c = ball(Vec3(40, 1, 1), 1);
    world::ICullerObject* ea = culler->insert(Vec3(1, 1, 1), 1, a);
    world::ICullerObject* eb = culler->insert(Vec3(1, 1, 1), 3, b);
    EXPECT_EQ(culler->getNumberOfObjects(), 0) << "the bin tree never counts";
    EXPECT_EQ(culler->insert(Vec3(NAN, 1, 1), 1, c), nullptr);
    world::ICullerObject* ec = culler->insert(Vec3(40, 1, 1), 1, c);
    EXPECT_EQ(ec->update(Vec3(400, 1, 1), 1), ec) << "update keeps the leaf whatever the distance";
    world::ObjectFlagFilter none(world::OFIsDynamic); // a filter that accepts nothing
    ObjectList list;
    culler->querySphere(Vec3(0, 0, 0), 1, list, &none);
    EXPECT_TRUE(list.empty());
    culler->collectAll(list);
    EXPECT_EQ(list.size(), 3u) << "collectAll applies no filter";
    list.clear();
    culler->querySphere(Vec3(400, 1, 1), 0.5f, list, nullptr);
    EXPECT_EQ(list, ObjectList{c});
    ea->remove();
    eb->remove();
    ec->remove();
    culler->release();
}

TEST_F(CullerTest, BinTreeStaysShallowForObjectsPlacedInOrder)
{
    auto* culler = new world::BinTreeCuller();
    std::vector<world::ICullerObject*> entries;
    std::vector<Ball*> balls;
    // A line of objects placed in order, as a level lists them, would build
    // a chain as deep as the line is long.
    const int count = 4096;
    for (int i = 0; i < count; ++i) {
        const Vec3 p(float(i) * 10, 1, float(i % 7));
        balls.push_back(ball(p, 1));
        entries.push_back(culler->insert(p, 1, balls.back()));
    }
    // Each object is found at its own position (every sphere above it holds
    // it) and the whole tree at once.
    auto everyObjectFound = [&](int step) {
        for (int i = 0; i < count; i += step) {
            ObjectList list;
            culler->querySphere(balls[i]->getAbsolutePosition(), 0, list, nullptr);
            EXPECT_NE(std::find(list.begin(), list.end(), balls[i]), list.end()) << i;
        }
        ObjectList all;
        culler->querySphere(Vec3(0, 0, 0), 1e6f, all, nullptr);
        EXPECT_EQ(all.size(), std::size_t(count / step));
    };
    EXPECT_LE(culler->getHeight(), 2 * 12 + 1);
    everyObjectFound(1);
    // Taking every other object out keeps it shallow too.
    for (int i = 1; i < count; i += 2)
        entries[i]->remove();
    EXPECT_LE(culler->getHeight(), 2 * 11 + 1);
    everyObjectFound(2);
    culler->optimize();
    const int afterOptimize = culler->getHeight();
    EXPECT_LE(afterOptimize, 2 * 11 + 1);
    everyObjectFound(2);
    culler->optimize(); // balanced already: nothing changes
    EXPECT_EQ(culler->getHeight(), afterOptimize);
    for (int i = 0; i < count; i += 2)
        entries[i]->remove();
    EXPECT_EQ(culler->getHeight(), 0);
    culler->release();
}

TEST_F(CullerTest, AnObjectIsFoundAtItsOwnPositionBesideOneFarAway)
{
    // Spheres fitted around a point 1e9 away must still hold the near ones
    // whatever the float rounding of their centres.
    const float nearCoordinates[] = {0.0f, 1.0f, 3.7f, -12.25f, 1234.5f, 0.001f};
    for (float x : nearCoordinates) {
        auto* culler = new world::BinTreeCuller();
        Ball* farBall = ball(Vec3(1e9f, 1, 1e9f), 1);
        Ball* nearBall = ball(Vec3(x, 1, -x), 0.5f);
        Ball* other = ball(Vec3(x + 2, 1, 3), 0.5f);
        world::ICullerObject* e1 = culler->insert(farBall->getAbsolutePosition(), 1, farBall);
        world::ICullerObject* e2 = culler->insert(nearBall->getAbsolutePosition(), 0.5f, nearBall);
        world::ICullerObject* e3 = culler->insert(other->getAbsolutePosition(), 0.5f, other);
        for (Ball* b : {nearBall, other, farBall}) {
            ObjectList list;
            culler->querySphere(b->getAbsolutePosition(), 0.0f, list, nullptr);
            EXPECT_NE(std::find(list.begin(), list.end(), b), list.end()) << x;
        }
        e1->remove();
        e2->remove();
        e3->remove();
        culler->release();
    }
}

// --- random scenes against the oracle ------------------------------------------------

struct Scene {
    std::vector<Ball*> balls;
};

float segmentDistanceSquared(const Vec3& c, const Vec3& s, const Vec3& d, bool ray)
{
    const float len2 = d.lengthSquared();
    float t = Vec3::dot(Vec3::vectorTo(s, c), d) / len2;
    t = std::max(t, 0.0f);
    if (!ray)
        t = std::min(t, 1.0f);
    const Vec3 p(s.x + d.x * t, s.y + d.y * t, s.z + d.z * t);
    return Vec3::vectorTo(p, c).lengthSquared();
}

float boxMeasure(const Vec3& min, const Vec3& max, const Vec3& p)
{
    const float dx = p.x < min.x ? min.x - p.x : (p.x > max.x ? p.x - max.x : 0.0f);
    const float dz = p.z < min.z ? min.z - p.z : (p.z > max.z ? p.z - max.z : 0.0f);
    return dx * dx + dz * dz;
}

// The objects a culler reported, each checked for being reported once.
std::set<IObject*> once(const ObjectList& list)
{
    std::set<IObject*> s(list.begin(), list.end());
    EXPECT_EQ(s.size(), list.size()) << "an object reported twice";
    return s;
}

// Checks reports against the oracle: every "must" object is there, every
// reported object is at least "allowed".
template <class Must, class Allowed>
int checkAgainstOracle(const std::set<IObject*>& got, const std::vector<Ball*>& scene, Must must, Allowed allowed,
                        const char* what)
{
    int musts = 0;
    for (Ball* b : scene) {
        if (must(b)) {
            ++musts;
            EXPECT_TRUE(got.count(b)) << what << ": missed object " << b->getObjectId();
        }
        if (got.count(b)) {
            EXPECT_TRUE(allowed(b)) << what << ": object " << b->getObjectId() << " reported beyond the looseness";
        }
    }
    return musts;
}

class CullerOracleTest : public CullerTest, public ::testing::WithParamInterface<int> {};

TEST_P(CullerOracleTest, QueriesAgreeWithBruteForce)
{
    const int count = GetParam();
    math::RandomGenerator random(12345 + count);
    manager->initGrid(math::Vec2(-1000, -1000), math::Vec2(1000, 1000), 0, Vec3());
    game.levelLoaded = false;
    std::vector<Ball*> scene;
    for (int i = 0; i < count; ++i) {
        Ball* b = ball(Vec3(random.uniform(-1000, 1000), random.uniform(1, 200), random.uniform(-1000, 1000)),
                       random.uniform(0.5f, 20));
        b->updateFlags(world::OFIsInGrid | world::OFHasCollision | (i % 2 ? world::OFIsDynamic : 0u), 0);
        scene.push_back(b);
    }
    manager->processCullerUpdates(); // static placement while loading
    game.levelLoaded = true;
    manager->processCullerUpdates(); // the load has ended: the static tree is rebalanced
    ASSERT_TRUE(manager->isStaticCullerBuilt());
    // Move a third of the objects, some by less than the quad tree notices.
    std::map<Ball*, Vec3> storedAt;
    for (Ball* b : scene)
        storedAt[b] = b->getAbsolutePosition();
    for (int i = 0; i < count; i += 3) {
        Ball* b = scene[i];
        const bool jitter = (i / 3) % 4 == 0;
        const float step = jitter ? 0.2f : 60.0f;
        Vec3 p = b->getAbsolutePosition();
        p.x += random.uniform(-step, step);
        p.z += random.uniform(-step, step);
        b->setAbsolutePosition(p);
        if (!jitter)
            storedAt[b] = p;
    }
    manager->processCullerUpdates();

    std::vector<Ball*> quadScene, binScene;
    for (Ball* b : scene) {
        ASSERT_NE(b->getCullerObject(), nullptr);
        (b->getCullerObject()->getCuller() == manager->getDynamicCuller() ? quadScene : binScene).push_back(b);
    }
    // The bin tree takes every move.
    for (Ball* b : binScene)
        storedAt[b] = b->getAbsolutePosition();
    EXPECT_EQ(quadScene.size(), size_t(count / 2));
    // An object that only jittered is found through its old place: the
    // oracle demands it only with a margin of the jitter.
    auto slack = [&](Ball* b) {
        return Vec3::vectorTo(storedAt[b], b->getAbsolutePosition()).length();
    };
    constexpr float kEps = 1e-3f;
    // How many objects the oracle demanded per query kind, so that a test
    // that demands nothing shows.
    std::map<std::string, int> demanded;

    for (int q = 0; q < 40; ++q) {
        const Vec3 c(random.uniform(-1000, 1000), random.uniform(0, 200), random.uniform(-1000, 1000));
        const float radius = random.uniform(1, 150);
        for (auto [culler, part] : {std::pair{manager->getDynamicCuller(), &quadScene},
                                    std::pair{manager->getStaticCuller(), &binScene}}) {
            const bool quad = culler == manager->getDynamicCuller();
            ObjectList list;
            culler->querySphere(c, radius, list, nullptr);
            demanded["sphere"] += checkAgainstOracle(
                once(list), *part,
                [&](Ball* b) {
                    const float d = Vec3::vectorTo(c, b->getAbsolutePosition()).length();
                    return d < b->radius + radius - kEps - 2 * slack(b);
                },
                [&](Ball* b) {
                    const Vec3 at = quad ? b->getAbsolutePosition() : storedAt[b];
                    return Vec3::vectorTo(c, at).length() <= b->radius + radius + kEps;
                },
                "sphere");

            const Vec3 bmin(c.x - radius, 0, c.z - radius * 0.5f), bmax(c.x + radius, 0, c.z + radius * 0.5f);
            list.clear();
            culler->queryBox(bmin, bmax, list, nullptr);
            demanded["box"] += checkAgainstOracle(
                once(list), *part,
                [&](Ball* b) {
                    return std::sqrt(boxMeasure(bmin, bmax, b->getAbsolutePosition())) < b->radius - kEps - 2 * slack(b);
                },
                [&](Ball* b) {
                    const Vec3 at = quad ? b->getAbsolutePosition() : storedAt[b];
                    return std::sqrt(boxMeasure(bmin, bmax, at)) <= b->radius + kEps;
                },
                "box");

            // Every other segment aims through an object.
            Vec3 delta(random.uniform(-400, 400), random.uniform(-50, 50), random.uniform(-400, 400));
            if (q % 2 == 0 && !part->empty()) {
                delta = Vec3::vectorTo(c, (*part)[q % part->size()]->getAbsolutePosition());
                delta *= 1.5f;
            }
            world::CullerLinePairList pairs;
            culler->queryLine(c, delta, pairs);
            ObjectList lineObjects;
            for (auto& p : pairs)
                lineObjects.push_back(p.object);
            demanded["line"] += checkAgainstOracle(
                once(lineObjects), *part,
                [&](Ball* b) {
                    const float r = b->radius - 2 * slack(b) - kEps;
                    return r > 0 && segmentDistanceSquared(b->getAbsolutePosition(), c, delta, false) < r * r;
                },
                [&](Ball* b) {
                    // Spheres past the segment's end on its forward ray may come too.
                    const Vec3 at = quad ? b->getAbsolutePosition() : storedAt[b];
                    const float r = b->radius + kEps;
                    return segmentDistanceSquared(at, c, delta, true) <= r * r;
                },
                "line");

            // A camera looking somewhere around, tilted down.
            math::Frustum frustum;
            math::Mat4 view = math::Mat4::makeBasis(
                c, Vec3(random.uniform(-1, 1), random.uniform(-0.8f, -0.1f), random.uniform(-1, 1)), Vec3(0, 1, 0));
            ASSERT_EQ(frustum.setPerspective(1.2f, 1.3f, 1.0f, random.uniform(100, 600), view), 0);
            ObjectList inside, toTest;
            for (Ball* b : *part)
                b->updateFlags(world::OFIsVisible, 0);
            culler->queryFrustum(frustum, inside, toTest, nullptr);
            ObjectList all = inside;
            all.insert(all.end(), toTest.begin(), toTest.end());
            const math::AABB& bounds = frustum.getBounds();
            demanded["frustum"] += checkAgainstOracle(
                once(all), *part,
                [&](Ball* b) {
                    return slack(b) == 0.0f && frustum.containsPoint(b->getAbsolutePosition());
                },
                [&](Ball* b) {
                    if (!quad)
                        return frustum.containsSphere(storedAt[b], b->radius + kEps);
                    // The quad tree works on the footprint seen from above,
                    // node by node (nodes of at most twice the leaf size here).
                    return std::sqrt(boxMeasure(bounds.getMin(), bounds.getMax(), b->getAbsolutePosition())) <=
                           b->radius + 160.0f;
                },
                "frustum");
            if (!quad)
                for (IObject* o : inside) {
                    auto* b = static_cast<Ball*>(o);
                    bool full = false;
                    EXPECT_TRUE(frustum.classifySphere(storedAt[b], b->radius, full) && full)
                        << "the bin tree's inside list holds only spheres wholly inside";
                }
        }
    }
    for (const char* kind : {"sphere", "box", "line", "frustum"})
        EXPECT_GT(demanded[kind], 0) << kind;
}

INSTANTIATE_TEST_SUITE_P(SceneSizes, CullerOracleTest, ::testing::Values(60, 600, 3000));

// The quad tree against the list-based tree it replaced, on one seeded run
// of insertions, moves (jitters, long moves, moves off the level and to a
// position that is not finite) and removals over objects of the sizes a
// match has (soldiers and projectiles, vehicles, large props, a few far
// outside the level), with every query kind in between, filtered and not:
// both answer the same objects in the same order, with the same distances.
TEST_F(CullerTest, QuadTreeAnswersAsTheListTreeItReplaced)
{
    math::RandomGenerator random(9091);
    auto* fresh = new world::QuadTreeCuller();
    auto* listTree = new cullerreference::ListQuadTreeCuller();
    ICuller* trees[2] = {fresh, listTree};
    for (ICuller* tree : trees)
        tree->init(Vec3(0, 0, 0), 500, 32, std::sqrt(2.0f) * 1000 + 1000);
    const float nan = std::numeric_limits<float>::quiet_NaN();

    auto randomRadius = [&] {
        const float kind = random.uniform(0, 1);
        if (kind < 0.7f)
            return random.uniform(0.1f, 2.0f);
        if (kind < 0.9f)
            return random.uniform(3.0f, 40.0f);
        return random.uniform(60.0f, 400.0f);
    };
    auto randomPlace = [&] {
        if (random.uniform(0, 1) < 0.05f)
            return Vec3(random.uniform(3000, 9000), random.uniform(1, 50), random.uniform(-9000, 9000));
        return Vec3(random.uniform(-1200, 1200), random.uniform(1, 100), random.uniform(-1200, 1200));
    };
    constexpr int kObjects = 400;
    std::vector<Ball*> objects;
    std::vector<world::ICullerObject*> entries[2];
    for (int i = 0; i < kObjects; ++i) {
        Ball* b = ball(randomPlace(), randomRadius());
        b->updateFlags(i % 3 ? world::OFIsVisible : 0u, 0);
        b->updateFlags(i % 4 ? world::OFHasCollision : 0u, 0);
        objects.push_back(b);
        entries[0].push_back(nullptr);
        entries[1].push_back(nullptr);
    }
    world::ObjectFlagFilter collisionFilter(world::OFHasCollision);

    int compared = 0, nonEmpty = 0;
    auto compareLists = [&](const ObjectList (&lists)[2], const char* what, int step) {
        ++compared;
        if (!lists[0].empty())
            ++nonEmpty;
        ASSERT_EQ(lists[0], lists[1]) << what << " at step " << step;
    };
    for (int step = 0; step < 6000; ++step) {
        const int i = static_cast<int>(random.uniform(0, kObjects - 0.01f));
        Ball* b = objects[static_cast<std::size_t>(i)];
        const float action = random.uniform(0, 1);
        if (action < 0.45f) {
            if (!entries[0][i]) {
                const float r = random.uniform(0, 1) < 0.05f ? 0.0f : b->radius; // 0 becomes 1
                for (int t = 0; t < 2; ++t)
                    entries[t][i] = trees[t]->insert(b->getAbsolutePosition(), r, b);
            } else {
                // A move: a jitter the tree ignores, a run, a jump, or off into
                // a position that is not finite.
                Vec3 p = b->getAbsolutePosition();
                const float kind = random.uniform(0, 1);
                const float reach = kind < 0.3f ? 0.25f : (kind < 0.8f ? 15.0f : 800.0f);
                p.x += random.uniform(-reach, reach);
                p.z += random.uniform(-reach, reach);
                if (kind > 0.99f)
                    p.x = nan;
                b->setAbsolutePosition(p);
                const float r = random.uniform(0, 1) < 0.1f ? 0.0f : b->radius; // 0: the object's own
                for (int t = 0; t < 2; ++t)
                    entries[t][i] = trees[t]->update(entries[t][i], p, r);
                if (!std::isfinite(p.x))
                    b->setAbsolutePosition(randomPlace());
            }
        } else if (action < 0.55f) {
            for (int t = 0; t < 2; ++t) {
                if (entries[t][i])
                    entries[t][i]->remove();
                entries[t][i] = nullptr;
            }
        } else {
            const Vec3 c = random.uniform(0, 1) < 0.5f ? objects[static_cast<std::size_t>(
                                                             random.uniform(0, kObjects - 0.01f))]
                                                             ->getAbsolutePosition()
                                                       : randomPlace();
            const float q = random.uniform(0, 1) < 0.8f ? random.uniform(0.5f, 12.0f) : random.uniform(20, 300);
            world::ObjectFilter* filter = step % 2 ? &collisionFilter : nullptr;
            const Vec3 delta = random.uniform(0, 1) < 0.5f ? Vec3(random.uniform(-2, 2), random.uniform(-60, -1),
                                                                    random.uniform(-2, 2))
                                                            : Vec3(random.uniform(-500, 500), random.uniform(-50, 50),
                                                                   random.uniform(-500, 500));
            math::Frustum frustum;
            const math::Mat4 view = math::Mat4::makeBasis(
                c, Vec3(random.uniform(-1, 1), random.uniform(-0.8f, -0.1f), random.uniform(-1, 1)), Vec3(0, 1, 0));
            ASSERT_EQ(frustum.setPerspective(1.2f, 1.3f, 1.0f, random.uniform(50, 400), view), 0);
            ObjectList spheres[2], sameStamp[2], boxes[2], inside[2], toTest[2], lineObjects[2];
            world::CullerLinePairList pairs[2];
            for (int t = 0; t < 2; ++t) {
                trees[t]->querySphere(c, q, spheres[t], filter);
                // A second sphere in the same generation leaves out what the
                // first reported.
                sameStamp[t] = spheres[t];
                trees[t]->querySphereSameStamp(Vec3(c.x + q, c.y, c.z), q, sameStamp[t], nullptr);
                trees[t]->nextQueryStamp();
                trees[t]->querySphereSameStamp(c, q * 0.5f, sameStamp[t], filter);
                trees[t]->queryBox(Vec3(c.x - q, 0, c.z - 2 * q), Vec3(c.x + q, 0, c.z + q), boxes[t], filter);
                trees[t]->queryLine(c, delta, pairs[t]);
                for (const auto& pair : pairs[t])
                    lineObjects[t].push_back(pair.object);
                trees[t]->queryFrustum(frustum, inside[t], toTest[t], step % 3 ? filter : nullptr);
            }
            compareLists(spheres, "sphere", step);
            compareLists(sameStamp, "same-stamp spheres", step);
            compareLists(boxes, "box", step);
            compareLists(lineObjects, "line", step);
            for (std::size_t k = 0; k < pairs[0].size(); ++k)
                ASSERT_EQ(pairs[0][k].distance, pairs[1][k].distance) << "line distance at step " << step;
            compareLists(inside, "frustum inside", step);
            compareLists(toTest, "frustum to test", step);
        }
        ASSERT_EQ(trees[0]->getNumberOfObjects(), trees[1]->getNumberOfObjects()) << "step " << step;
        for (int t = 0; t < 2; ++t)
            ASSERT_EQ(entries[0][i] == nullptr, entries[1][i] == nullptr) << "step " << step;
    }
    // The run asked enough queries that found something to mean anything.
    EXPECT_GT(nonEmpty, compared / 4);
    for (int t = 0; t < 2; ++t) {
        for (world::ICullerObject* e : entries[t])
            if (e)
                e->remove();
        EXPECT_EQ(trees[t]->getNumberOfObjects(), 0);
        trees[t]->release();
    }
}

// Objects that move every step, and leave the grid and come back, reuse the
// trees' entries and their own handle records: once both trees hold them,
// the culler passes allocate nothing, and queries still find each object
// where it went.
TEST_F(CullerTest, MovingObjectsAllocateNothingOnceTheTreesHoldThem)
{
    // While the level loads, objects go to the tree of their kind: the
    // static ones to the bin tree, the dynamic ones to the quad tree.
    manager->initGrid(math::Vec2(-1000, -1000), math::Vec2(1000, 1000), 0, Vec3());
    game.levelLoaded = false;
    std::vector<Ball*> scene;
    for (int i = 0; i < 40; ++i) {
        Ball* b = ball(Vec3(-900.0f + 40.0f * i, 10, 0), 1);
        b->updateFlags(world::OFIsInGrid | world::OFHasCollision | (i % 2 ? world::OFIsDynamic : 0u), 0);
        scene.push_back(b);
    }
    auto round = [&](int r) {
        for (std::size_t i = 0; i < scene.size(); ++i) {
            Ball* b = scene[i];
            // Each object flies on along z; every fifth leaves the grid for
            // a round, as a pooled projectile does between flights.
            b->setAbsolutePosition(Vec3(-900.0f + 40.0f * static_cast<float>(i), 10, (r % 50) * 30.0f - 700.0f));
            if ((i + static_cast<std::size_t>(r)) % 5 == 0)
                b->updateFlags(0, world::OFIsInGrid);
            else
                b->updateFlags(world::OFIsInGrid, 0);
        }
        manager->processCullerUpdates();
    };
    for (int r = 0; r < 20; ++r)
        round(r);
    const long long before = core::countedNewCalls();
    for (int r = 20; r < 520; ++r)
        round(r);
    EXPECT_EQ(core::countedNewCalls() - before, 0);

    // Objects 2 (bin tree) and 3 (quad tree) are in the grid after the last
    // round, found where they went and not where they started.
    for (Ball* probe : {scene[2], scene[3]}) {
        ASSERT_NE(probe->getCullerObject(), nullptr);
        ICuller* culler = probe->getCullerObject()->getCuller();
        ObjectList found;
        culler->querySphere(probe->getAbsolutePosition(), 2, found, nullptr);
        EXPECT_NE(std::find(found.begin(), found.end(), probe), found.end());
        found.clear();
        culler->querySphere(Vec3(probe->getAbsolutePosition().x, 10, 900), 2, found, nullptr);
        EXPECT_EQ(std::find(found.begin(), found.end(), probe), found.end());
    }
    EXPECT_NE(scene[2]->getCullerObject()->getCuller(), scene[3]->getCullerObject()->getCuller());
}

} // namespace
