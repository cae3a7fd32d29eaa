// The A* engine and its parts: the open tree, the two-tier open set, the
// limits, the polygon and cluster levels (step costs, re-parenting, goal
// sets, portals) and the found path record; polygon paths checked against
// Dijkstra over the same mesh on random grids.

#include "PathFindingFixtures.h"

#include "AI/AIPathFinding/NavMesh/ClusterSearchMap.h"
#include "AI/AIPathFinding/NavMesh/IPathFinding.h"
#include "AI/AIPathFinding/NavMesh/NavPath.h"
#include "AI/AIPathFinding/NavMesh/OpenTree.h"
#include "AI/AIPathFinding/NavMesh/PathSearch.h"
#include "AI/AIPathFinding/NavMesh/PolygonSearchMap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <queue>
#include <set>

namespace ai {
namespace {

using test::cellCentre;
using test::cellMesh;
using test::makeTree;
using test::MeshPolygon;

// ---------------------------------------------------------------------
// The found path record.

TEST(NavPathRecord, UnsetOrMissingPointsLeaveTheOutputsAlone)
{
    NavPath path;
    math::Vec3 position(7, 8, 9);
    int value = 42;
    EXPECT_FALSE(path.getPoint(0, position, value, nullptr));
    path.points.push_back(NavPathPoint{3, NavPath::kUnset});
    EXPECT_FALSE(path.getPoint(0, position, value, nullptr));
    EXPECT_FALSE(path.getPoint(-1, position, value, nullptr));
    EXPECT_FALSE(path.getPoint(1, position, value, nullptr));
    EXPECT_EQ(position.x, 7.0f);
    EXPECT_EQ(value, 42);
    EXPECT_EQ(path.pointAtOffset(0, nullptr).x, 0.0f);
    path.clear();
    EXPECT_EQ(path.size(), 0);
    EXPECT_EQ(path.points.capacity(), 0u);
}

TEST(NavPathRecord, PointToSegmentDistance)
{
    const math::Vec3 a(0, 0, 0), b(10, 0, 0);
    struct Case {
        math::Vec3 p, a, b;
        float expected;
    };
    const Case cases[] = {
        {{5, 3, 0}, a, b, 3.0f},                              // beside the middle
        {{-3, 4, 0}, a, b, 5.0f},                             // before a: to a
        {{13, 0, 4}, a, b, 5.0f},                             // past b: to b
        {{2, 0, 0}, a, b, 0.0f},                              // on it
        {{100, 50, 0}, a, math::Vec3(0.0005f, 0, 0), 0.0f},  // segment below 0.001: 0 for every point
        {{-4, -4, 0}, a, a, 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(pointToSegmentDistance(c.p, c.a, c.b), c.expected, 1e-5f) << c.p.x << " " << c.p.y;
}

// ---------------------------------------------------------------------
// The open tree against a sorted model, with removals by id.

struct TreeNode {
    TreeNode* prev = nullptr;
    TreeNode* next = nullptr;
    float f = 0.0f;
    int key = 0;
    std::int32_t id() const { return key; }
};

TEST(OpenTree, PopsInOrderOfFWithTiesInArrivalOrderAcrossRemovals)
{
    std::mt19937 random(5);
    for (int round = 0; round < 200; ++round) {
        OpenTree<TreeNode> tree(21);
        std::vector<TreeNode> nodes(40);
        std::vector<std::pair<float, int>> model; // (f, arrival)
        std::uniform_int_distribution<int> fOf(0, 6);
        for (int i = 0; i < 40; ++i) {
            nodes[i].key = i;
            nodes[i].f = static_cast<float>(fOf(random));
            tree.insert(&nodes[i]);
            model.emplace_back(nodes[i].f, i);
        }
        // Remove a few by id, the minimum among them sometimes.
        std::uniform_int_distribution<int> pick(0, 39);
        std::set<int> removed;
        for (int k = 0; k < 10; ++k) {
            const int id = pick(random);
            EXPECT_EQ(tree.remove(id), removed.insert(id).second);
        }
        std::stable_sort(model.begin(), model.end(),
                         [](const auto& x, const auto& y) { return x.first < y.first; });
        std::vector<int> expected, got;
        for (const auto& [f, id] : model)
            if (!removed.count(id))
                expected.push_back(id);
        while (TreeNode* node = tree.popMin())
            got.push_back(node->key);
        ASSERT_EQ(got, expected) << "round " << round;
        EXPECT_TRUE(tree.empty());
        // The cells made stay for the next use.
        const int cells = tree.cellCount();
        for (TreeNode& node : nodes)
            tree.insert(&node);
        EXPECT_EQ(tree.cellCount(), cells);
    }
}

// ---------------------------------------------------------------------
// The engine over a graph given in the test: fixed f per node, no
// improvement, successors in the listed order.

struct GraphNode {
    GraphNode* prev = nullptr;
    GraphNode* next = nullptr;
    GraphNode* parent = nullptr;
    float g = 0.0f;
    float f = 0.0f;
    std::int32_t depth = 0;
    std::int32_t key = 0;
    std::int32_t id() const { return key; }
};

class GraphMap {
public:
    using Node = GraphNode;
    GraphMap() : m_pool(1 << 16), m_visited(31, 1 << 16) {}

    std::vector<std::vector<int>> edges;
    std::vector<float> fOf;
    int goal = -1;
    int poolLimitHit = 0;

    Node* make(int id)
    {
        Node* node = m_pool.take();
        node->key = id;
        node->f = fOf[id];
        return node;
    }
    int allocated() const { return m_pool.allocated(); }

    void installRequest() {}
    void dropRequestSettings() {}
    void setGoal(Node* node)
    {
        goal = node->key;
        m_pool.give(node);
    }
    void giveNode(Node* node) { m_pool.give(node); }
    bool registerOpen(Node* node) { return m_visited.registerOpen(node); }
    void markClosed(Node* node) { m_visited.markClosed(node); }
    void clearVisited()
    {
        m_visited.clear([this](Node* node) { m_pool.give(node); });
    }
    bool outOfNodes() const { return false; }
    Node* firstSuccessor(Node* q, int& counter, SuccessorKind& kind, int depth)
    {
        counter = 0;
        return nextSuccessor(q, counter, kind, depth);
    }
    Node* nextSuccessor(Node* q, int& counter, SuccessorKind& kind, int)
    {
        const auto& list = edges[static_cast<std::size_t>(q->key)];
        if (counter >= static_cast<int>(list.size()))
            return nullptr;
        Node* s = make(list[counter++]);
        s->parent = q;
        s->depth = q->depth + 1;
        if (const auto* entry = m_visited.find(s->key))
            kind = entry->open ? SuccessorKind::InOpen : SuccessorKind::InClosed;
        else
            kind = s->key == goal ? SuccessorKind::Goal : SuccessorKind::New;
        return s;
    }
    bool improve(Node*, Node*, int) { return false; }
    void buildResult(Node* result, std::vector<int>& ids)
    {
        for (Node* node = result; node; node = node->parent)
            ids.insert(ids.begin(), node->key);
    }

private:
    NodePool<Node> m_pool;
    VisitedTable<Node> m_visited;
};

// A star: node 0 leads to nodes 1..n (no further successors); the goal
// (node n + 1) is out of reach.
std::unique_ptr<PathSearch<GraphMap>> star(const std::vector<float>& leafF, int capacity)
{
    auto search = std::make_unique<PathSearch<GraphMap>>();
    search->configure(capacity, 31);
    GraphMap& map = search->map();
    const int n = static_cast<int>(leafF.size());
    map.edges.assign(static_cast<std::size_t>(n) + 2, {});
    map.fOf.assign(static_cast<std::size_t>(n) + 2, 0.0f);
    for (int i = 1; i <= n; ++i) {
        map.edges[0].push_back(i);
        map.fOf[i] = leafF[i - 1];
    }
    EXPECT_EQ(search->start(map.make(0), map.make(n + 1)), Running);
    return search;
}

TEST(PathSearchEngine, ARefillDropsEveryEntryTiedAtTheLargestF)
{
    // Thirty leaves with one f: the refill takes 21, then each later tie
    // drops all held entries at that f for itself; one node moves.
    auto tied = star(std::vector<float>(30, 5.0f), 21);
    tied->expandOne();
    tied->expandOne();
    EXPECT_EQ(tied->openTreeSize(), 0);
    EXPECT_EQ(tied->overflowSize(), 29);
    // Distinct f: 21 move, the best of them is expanded.
    std::vector<float> distinct;
    for (int i = 0; i < 30; ++i)
        distinct.push_back(static_cast<float>(30 - i));
    auto spread = star(distinct, 21);
    spread->expandOne();
    spread->expandOne();
    EXPECT_EQ(spread->openTreeSize(), 20);
    EXPECT_EQ(spread->overflowSize(), 9);
    EXPECT_EQ(spread->threshold()->f, 21.0f); // the worst moved
    // Every leaf is expanded once, then the open set runs dry.
    while (spread->state == Running)
        spread->expandOne();
    EXPECT_EQ(spread->state, Failed);
    EXPECT_EQ(spread->expansions, 31);
}

TEST(PathSearchEngine, LimitsAndTheSameStartAndGoal)
{
    // A chain 0 -> 1 -> ... -> 9 with the goal 9.
    auto chain = [](int maxExpansions, int maxDepth) {
        auto search = std::make_unique<PathSearch<GraphMap>>();
        search->configure(21, 31);
        search->maxExpansions = maxExpansions;
        search->maxDepth = maxDepth;
        GraphMap& map = search->map();
        map.edges.assign(10, {});
        map.fOf.assign(10, 1.0f);
        for (int i = 0; i < 9; ++i)
            map.edges[i] = {i + 1};
        search->start(map.make(0), map.make(9));
        while (search->state == Running)
            search->expandOne();
        return search;
    };
    struct Case {
        int maxExpansions, maxDepth;
        SearchState expected;
        int expansions;
    };
    const Case cases[] = {
        {0, -1, Found, 8},  // no limits: node 8 generates the goal after 8 whole expansions
        {9, -1, Found, 8},
        {8, -1, Failed, 8}, // expansion limit reached first
        {0, 3, Failed, 4},  // a node of depth 3 was expanded
    };
    for (const Case& c : cases) {
        auto search = chain(c.maxExpansions, c.maxDepth);
        EXPECT_EQ(search->state, c.expected) << c.maxExpansions << " " << c.maxDepth;
        EXPECT_EQ(search->expansions, c.expansions) << c.maxExpansions << " " << c.maxDepth;
        if (c.expected == Found) {
            std::vector<int> ids;
            ASSERT_TRUE(search->buildResult(ids));
            EXPECT_EQ(ids, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
        }
    }
    // Start and goal the same: found at once, the result is the start.
    auto same = std::make_unique<PathSearch<GraphMap>>();
    same->configure(21, 31);
    GraphMap& map = same->map();
    map.edges.assign(2, {});
    map.fOf.assign(2, 0.0f);
    EXPECT_EQ(same->start(map.make(1), map.make(1)), Found);
    std::vector<int> ids;
    ASSERT_TRUE(same->buildResult(ids));
    EXPECT_EQ(ids, std::vector<int>{1});
    // Nodes go back to the pool at the next start: repeated searches do not
    // grow it.
    const int allocated = map.allocated();
    for (int i = 0; i < 50; ++i)
        same->start(map.make(0), map.make(1));
    EXPECT_EQ(map.allocated(), allocated);
}

// ---------------------------------------------------------------------
// The polygon level.

// A polygon search over the tree with the table.
struct PolygonSearchFixture {
    explicit PolygonSearchFixture(std::unique_ptr<NavQuadTree> t, int nodeLimit = PolygonSearchMap::kNodeLimit)
        : tree(std::move(t)), search(nodeLimit)
    {
        search.configure(21, 1031);
        search.map().setTree(tree.get());
        search.map().setCostTable(&table);
    }
    SearchState run(int from, const math::Vec3& a, int to, const math::Vec3& b)
    {
        path.clear();
        search.reset();
        search.start(search.map().makeNode(from, a), search.map().makeNode(to, b));
        while (search.state == Running)
            search.expandOne();
        if (search.state == Found)
            search.buildResult(path);
        return search.state;
    }
    std::unique_ptr<NavQuadTree> tree;
    MaterialCostTable table;
    PathSearch<PolygonSearchMap> search;
    PolygonPath path;
};

TEST(PolygonSearch, PathsEnterAtEdgeMidpointsAndAvoidImpassableGround)
{
    // A 5 x 3 strip; the middle column is impassable (material 0) except
    // in the top row.
    PolygonSearchFixture f(makeTree(0, cellMesh({{0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}},
                                                {{1, 1, 0, 1, 1}, {1, 1, 0, 1, 1}, {1, 1, 1, 1, 1}})));
    ASSERT_EQ(f.run(0, cellCentre(0, 0), 4, cellCentre(4, 0)), Found);
    ASSERT_GE(f.path.entries.size(), 5u);
    EXPECT_EQ(f.path.entries.front().polygon, 0);
    EXPECT_EQ(f.path.entries.front().previous, -1);
    EXPECT_EQ(f.path.entries.back().polygon, 4);
    bool crossedTop = false;
    for (std::size_t i = 1; i < f.path.entries.size(); ++i) {
        const PolygonPathEntry& e = f.path.entries[i];
        EXPECT_NE(f.tree->getMaterial(e.polygon), 0);
        EXPECT_EQ(e.previous, f.path.entries[i - 1].polygon);
        // On the shared edge, at its midpoint: one coordinate whole, the other half.
        const float fx = e.point.x - std::floor(e.point.x), fz = e.point.z - std::floor(e.point.z);
        EXPECT_TRUE((fx == 0.0f && fz == 0.5f) || (fx == 0.5f && fz == 0.0f)) << e.point.x << " " << e.point.z;
        crossedTop = crossedTop || e.polygon == 12;
    }
    EXPECT_TRUE(crossedTop);
    // The same polygon: found at once with the start node alone.
    EXPECT_EQ(f.run(3, cellCentre(3, 0), 3, math::Vec3(3.2f, 0, 0.7f)), Found);
    ASSERT_EQ(f.path.entries.size(), 1u);
    EXPECT_EQ(f.path.cost, 0.0f);
    // Walled off: the open set runs dry.
    PolygonSearchFixture walled(makeTree(0, cellMesh({{0, 0, 0}}, {{1, 0, 1}})));
    EXPECT_EQ(walled.run(0, cellCentre(0, 0), 2, cellCentre(2, 0)), Failed);
    // A material without a cost entry is impassable.
    PolygonSearchFixture unknown(makeTree(0, cellMesh({{0, 0, 0}}, {{1, 9, 1}})));
    EXPECT_EQ(unknown.run(0, cellCentre(0, 0), 2, cellCentre(2, 0)), Failed);
}

TEST(PolygonSearch, APoolThatCannotGrowFailsTheSearch)
{
    std::vector<std::vector<int>> strip(1, std::vector<int>(2000, 0));
    PolygonSearchFixture small(makeTree(0, cellMesh(strip)), 600);
    EXPECT_EQ(small.run(0, cellCentre(0, 0), 1999, cellCentre(1999, 0)), Failed);
    EXPECT_LE(small.search.map().nodesAllocated(), 600);
    // Within the limit the pool serves again and again.
    EXPECT_EQ(small.run(0, cellCentre(0, 0), 400, cellCentre(400, 0)), Found);
    EXPECT_EQ(small.path.entries.size(), 401u);
    EXPECT_EQ(small.run(0, cellCentre(0, 0), 400, cellCentre(400, 0)), Found);
    EXPECT_LE(small.search.map().nodesAllocated(), 600);
}

TEST(PolygonSearch, AnImpassableStartStillExpandsWithCostMinusOne)
{
    PolygonSearchFixture f(makeTree(0, cellMesh({{0, 0, 0}}, {{0, 1, 1}})));
    ASSERT_EQ(f.run(0, cellCentre(0, 0), 2, cellCentre(2, 0)), Found);
    ASSERT_EQ(f.path.entries.size(), 3u);
    EXPECT_EQ(f.path.entries[1].polygon, 1);
    // Leaving the impassable start: the child's cost so far is -1; the rest
    // adds up from there (1 to the next edge, 0.5 to the goal point).
    EXPECT_NEAR(f.path.cost, -1.0f + 1.0f + 0.5f, 1e-5f);
}

TEST(PolygonSearch, StepCostFormulas)
{
    // Two flat squares and a ramp rising along +x (normal leaning to -x).
    std::vector<MeshPolygon> mesh = cellMesh({{0, 0}});
    MeshPolygon ramp{{{2, 0, 0}, {2, 0, 1}, {3, 1, 1}, {3, 1, 0}}};
    mesh.push_back(ramp);
    PolygonSearchFixture f(makeTree(0, mesh));
    PolygonSearchMap& map = f.search.map();
    const math::Vec3 a(0.5f, 0, 0.5f), b(1.5f, 0, 0.5f);
    // Infantry: flat ground costs the distance times the material cost.
    EXPECT_NEAR(map.stepCost(a, 0, b, 1), 1.0f, 1e-6f);
    EXPECT_NEAR(map.stepCost(a, 0, math::Vec3(0.7f, 0, 0.5f), 1), 0.2f, 1e-6f); // at most 0.35: no slope term
    // Uphill onto the 45-degree ramp: 1 + (pi/4) * 2/pi = 1.5 times.
    EXPECT_NEAR(map.stepCost(a, 0, b, 2), 1.5f, 1e-4f);
    // Downhill (the ramp behind): plain distance.
    EXPECT_NEAR(map.stepCost(b, 0, a, 2), 1.0f, 1e-6f);
    // Vehicle: flat and parallel normals: (2 - 1)^2 + len * c * (4 - 3)^2.
    map.setVehicleCostFlag(true);
    EXPECT_NEAR(map.stepCost(a, 0, b, 1), 1.0f + 1.0f, 1e-5f);
    EXPECT_NEAR(map.stepCost(a, 0, math::Vec3(0.6f, 0, 0.5f), 1), 0.1f, 1e-6f); // below 0.25
    // From flat onto the 45-degree ramp: u = 0, turn (2)^2 = 4; t = 1.
    EXPECT_NEAR(map.stepCost(a, 0, b, 2), 4.0f + 1.0f, 1e-4f);
    // From the ramp (normal y 0.707, t = 0): slope factor 16.
    EXPECT_NEAR(map.stepCost(a, 2, b, 2), 1.0f + 16.0f, 1e-3f);
    // Material 5 costs 1000; material 0 is impassable.
    map.setVehicleCostFlag(false);
    f.tree->setMaterial(0, 5);
    EXPECT_NEAR(map.stepCost(a, 0, b, 1), 1000.0f, 1e-2f);
    f.tree->setMaterial(0, 0);
    EXPECT_EQ(map.stepCost(a, 0, b, 1), -1.0f);
}

TEST(PolygonSearch, ReparentingNeedsAGainOfMoreThanHalfAUnit)
{
    // q (polygon 1) borders existing (polygon 2); the way through q's
    // shared edge gives f'. existing keeps its parent unless f' + 0.5 is
    // below its f.
    PolygonSearchFixture f(makeTree(0, cellMesh({{0, 0, 0, 0}})));
    PolygonSearchMap& map = f.search.map();
    f.search.start(map.makeNode(0, cellCentre(0, 0)), map.makeNode(3, cellCentre(3, 0)));
    PolygonSearchNode* start = map.makeNode(0, cellCentre(0, 0));
    PolygonSearchNode* q = map.makeNode(1, math::Vec3(1, 0, 0.5f));
    q->parent = q->predecessor = start;
    q->g = 0.5f;
    q->depth = 1;
    // Through q: M = (2, 0, 0.5), g' = 0.5 + 1, f' = 1.5 + 1.5 = 3.
    struct Case {
        float existingF;
        bool improved;
    };
    for (const Case c : {Case{3.4f, false}, Case{3.5f, false}, Case{3.6f, true}}) {
        PolygonSearchNode* existing = map.makeNode(2, math::Vec3(2, 0, 0.9f));
        existing->parent = existing->predecessor = start;
        existing->f = c.existingF;
        EXPECT_EQ(map.improve(existing, q, -1), c.improved) << c.existingF;
        if (c.improved) {
            EXPECT_EQ(existing->parent, q);
            EXPECT_NEAR(existing->f, 3.0f, 1e-5f);
            EXPECT_EQ(existing->entry.z, 0.5f);
            EXPECT_EQ(existing->depth, 2);
        }
        // Never the predecessor, the start node, or to the depth limit.
        existing->f = 100.0f;
        EXPECT_FALSE(map.improve(existing, q, 2));
        EXPECT_FALSE(map.improve(start, q, -1));
        map.giveNode(existing);
    }
}

TEST(PolygonSearch, AGoalSetEndsAtAnyOfItsPolygonsAndAllowedClustersFence)
{
    // A 6 x 1 strip in clusters 0 0 1 1 2 2.
    PolygonSearchFixture f(makeTree(0, cellMesh({{0, 0, 1, 1, 2, 2}})));
    f.search.map().setGoalSet({3, 4});
    ASSERT_EQ(f.run(0, cellCentre(0, 0), 5, cellCentre(5, 0)), Found);
    EXPECT_EQ(f.path.entries.back().polygon, 3);
    // f of the reached goal uses the goal node's point: 0.5 + 2 + (5.5 - 3).
    EXPECT_NEAR(f.path.cost, 0.5f + 2.0f + 2.5f, 1e-4f);
    f.search.map().dropRequestSettings();
    // Clusters 0 and 1 only: polygon 5 (cluster 2) cannot be reached.
    f.search.map().setPendingAllowedClusters({0, 1});
    EXPECT_EQ(f.run(0, cellCentre(0, 0), 5, cellCentre(5, 0)), Failed);
    // The set lasts one request.
    EXPECT_EQ(f.run(0, cellCentre(0, 0), 5, cellCentre(5, 0)), Found);
}

// The shape the mine marks take on open ground: the goal lies on a long
// thin polygon inside the marked zone, two marked polygons away from the
// start, and the strip's only unmarked neighbour is at its far end, 95 m
// from the goal.
//
//   z 10..11   G (goal strip, x 0..100)                 | E (x 100..101)
//   z 8.5..10  M2 (x 0..10)   [hole x 10..100]          | C (x 100..101,
//   z 7..8.5   M1 (x 0..10)                             |    z 0..10)
//   z 0..7     S (start, x 0..10) | B (x 10..100)       |
enum ThinStrip { kS, kM1, kM2, kG, kB, kC, kE };
std::vector<MeshPolygon> thinGoalStrip(int stripMaterial, int besideMaterial)
{
    auto quad = [](float x0, float z0, float x1, float z1, int material) {
        MeshPolygon p{{{x0, 0, z0}, {x0, 0, z1}, {x1, 0, z1}, {x1, 0, z0}}};
        p.material = material;
        return p;
    };
    MeshPolygon strip{{{0, 0, 10}, {0, 0, 11}, {100, 0, 11}, {100, 0, 10}, {10, 0, 10}}};
    strip.material = stripMaterial;
    MeshPolygon corner{{{100, 0, 0}, {100, 0, 7}, {100, 0, 10}, {101, 0, 10}, {101, 0, 0}}};
    return {quad(0, 0, 10, 7, 1),   quad(0, 7, 10, 8.5f, besideMaterial), quad(0, 8.5f, 10, 10, besideMaterial),
            strip,                  quad(10, 0, 100, 7, 1),               corner,
            quad(100, 10, 101, 11, 1)};
}

TEST(PolygonSearch, AGoalOnMinedGroundIsEnteredTheStraightWay)
{
    constexpr int kMined = PolygonSearchMap::kMinedMaterial;
    const math::Vec3 start(5, 0, 3), goal(5, 0, 10.5f);
    struct Case {
        const char* what;
        int strip, beside;
        bool straight; // through M1 and M2, else round by E
    };
    const Case cases[] = {
        // The goal and the polygons before it marked by one mine: in
        // through M1 and M2 at plain cost, not round by E (about 197 m).
        {"goal in the zone", kMined, kMined, true},
        // Plain ground: the same way.
        {"no mine", 1, 1, true},
        // Only M1 and M2 mined: the goal is off the zone, so the walk
        // still keeps off it.
        {"zone beside the goal", 1, kMined, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PolygonSearchFixture f(makeTree(0, thinGoalStrip(c.strip, c.beside)));
        ASSERT_EQ(f.run(kS, start, kG, goal), Found);
        std::vector<int> polygons;
        for (const PolygonPathEntry& e : f.path.entries)
            polygons.push_back(e.polygon);
        if (c.straight) {
            EXPECT_EQ(polygons, (std::vector<int>{kS, kM1, kM2, kG}));
            // 4 + 1.5 + 1.5 + 0.5 m, each at plain cost.
            EXPECT_NEAR(f.path.cost, 7.5f, 1e-3f);
        } else {
            EXPECT_EQ(polygons, (std::vector<int>{kS, kB, kC, kE, kG}));
            EXPECT_GT(f.path.cost, 190.0f);
            EXPECT_LT(f.path.cost, 200.0f);
        }
    }
    // The next request on the same search, to a goal off the zone, finds
    // the zone's cost again.
    PolygonSearchFixture f(makeTree(0, thinGoalStrip(kMined, kMined)));
    ASSERT_EQ(f.run(kS, start, kG, goal), Found);
    EXPECT_EQ(f.search.map().goalZone(), (std::vector<std::int32_t>{kM1, kM2, kG}));
    ASSERT_EQ(f.run(kM1, math::Vec3(5, 0, 7.5f), kS, start), Found);
    EXPECT_TRUE(f.search.map().goalZone().empty());
    // From M1 (the start): 0.5 m to S's edge and the 4 m step on to the
    // goal point, both at M1's 1000.
    EXPECT_NEAR(f.path.cost, 4500.0f, 1e-1f);
}

// ---------------------------------------------------------------------
// Random grids against Dijkstra over the same mesh.

// The cheapest cost of a path from the start point to the goal point that
// enters every polygon at the midpoint of the crossed edge (the cost model
// of the polygon level), or -1 when the goal cannot be reached.
float dijkstra(const NavQuadTree& tree, const PolygonSearchMap& map, const MaterialCostTable& table, int from,
               const math::Vec3& a, int to, const math::Vec3& b)
{
    if (from == to)
        return 0.0f;
    using State = std::pair<int, int>; // polygon, polygon entered from (-1: the start)
    std::map<State, float> best;
    std::map<State, math::Vec3> point;
    using Item = std::pair<float, State>;
    std::priority_queue<Item, std::vector<Item>, std::greater<Item>> open;
    best[{from, -1}] = 0.0f;
    point[{from, -1}] = a;
    open.push({0.0f, {from, -1}});
    float answer = -1.0f;
    while (!open.empty()) {
        const auto [g, state] = open.top();
        open.pop();
        if (g > best[state])
            continue;
        if (answer >= 0.0f && g >= answer)
            break;
        const int p = state.first;
        const NavPolygon& polygon = tree.getPolygons()[p];
        for (int edge = 0; edge < polygon.vertexCount; ++edge) {
            const int q = tree.getNeighbour(p, edge);
            if (q < 0 || !table.isPassable(tree.getMaterial(q)))
                continue;
            const math::Vec3 m = (tree.getPolygonVertex(p, edge) + tree.getPolygonVertexWrapped(p, edge + 1)) * 0.5f;
            const float step = map.stepCost(point[state], p, m, q);
            if (step < 0.0f)
                continue;
            if (q == to) {
                const float total = g + step + map.stepCost(m, p, b, to);
                if (answer < 0.0f || total < answer)
                    answer = total;
                continue;
            }
            const State next{q, p};
            const auto known = best.find(next);
            if (known == best.end() || g + step < known->second) {
                best[next] = g + step;
                point[next] = m;
                open.push({g + step, next});
            }
        }
    }
    return answer;
}

TEST(PolygonSearch, RandomGridsAgreeWithDijkstra)
{
    std::mt19937 random(2024);
    int found = 0, unreachable = 0, optimal = 0;
    double worst = 1.0;
    for (int round = 0; round < 200; ++round) {
        std::uniform_int_distribution<int> size(6, 16);
        const int columns = size(random), rows = size(random);
        auto tree = makeTree(0, test::randomGrid(random, columns, rows, 0.2));
        ASSERT_NE(tree, nullptr);
        PolygonSearchFixture f(std::move(tree));
        f.table.setCost(2, 1.5f);
        f.table.setCost(3, 2.0f);
        f.table.setCost(4, 3.0f);
        std::uniform_int_distribution<int> pick(0, f.tree->getPolygonCount() - 1);
        for (int pair = 0; pair < 5; ++pair) {
            const int from = pick(random), to = pick(random);
            const math::Vec3 a = f.tree->getPolygonCentre(from), b = f.tree->getPolygonCentre(to);
            const float reference = dijkstra(*f.tree, f.search.map(), f.table, from, a, to, b);
            const SearchState state = f.run(from, a, to, b);
            if (reference < 0.0f) {
                EXPECT_EQ(state, Failed) << "round " << round;
                ++unreachable;
                continue;
            }
            ASSERT_EQ(state, Found) << "round " << round << " " << from << " -> " << to;
            ++found;
            // The cost reported is the cost of the path returned...
            float walked = 0.0f;
            for (std::size_t i = 0; i + 1 < f.path.entries.size(); ++i) {
                const PolygonPathEntry& e = f.path.entries[i];
                const PolygonPathEntry& n = f.path.entries[i + 1];
                EXPECT_EQ(n.previous, e.polygon);
                walked += f.search.map().stepCost(e.point, e.polygon, n.point, n.polygon);
            }
            if (f.path.entries.size() >= 2)
                walked += f.search.map().stepCost(f.path.entries.back().point,
                                                  f.path.entries[f.path.entries.size() - 2].polygon, b, to);
            EXPECT_NEAR(f.path.cost, walked, 1e-4f * std::max(1.0f, walked)) << "round " << round;
            // ... and never cheaper than the best there is.
            EXPECT_GE(f.path.cost, reference * (1.0f - 1e-4f)) << "round " << round;
            const double ratio = reference > 0.0f ? f.path.cost / reference : 1.0;
            if (ratio <= 1.0 + 1e-4)
                ++optimal;
            worst = std::max(worst, ratio);
        }
    }
    EXPECT_GT(found, 300);
    EXPECT_GT(unreachable, 0);
    RecordProperty("optimal", optimal);
    RecordProperty("found", found);
    std::printf("found %d (optimal %d), unreachable %d, worst cost / best %.4f\n", found, optimal, unreachable, worst);
}

} // namespace
} // namespace ai
