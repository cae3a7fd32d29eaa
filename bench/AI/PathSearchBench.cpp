// Polygon-level A* on a mesh of 20,000 triangles (a 100 x 100 grid over
// rolling ground) for 1,000 random pairs of polygons, beside
// boost::astar_search over the same polygon graph (edges between polygons
// sharing a side, weighted by the distance between their centres) with
// the same straight-line heuristic. One iteration is one search; the path
// search also counts its allocations per search once its pools are warm.

#include "NavMeshFixtures.h"
#include "Support/CountingAllocator.h"

#include "AI/AIPathFinding/NavMesh/PathSearch.h"
#include "AI/AIPathFinding/NavMesh/PolygonPath.h"
#include "AI/AIPathFinding/NavMesh/PolygonSearchMap.h"
#include "AI/Interface/IQVTimer.h"

#include <benchmark/benchmark.h>
#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/astar_search.hpp>

#include <cmath>
#include <random>
#include <utility>
#include <vector>

namespace {

// Compares two searches over one mesh whose heights stay within 7 m of zero. The mesh and the list
// of polygon pairs are built on first use and then shared, so both benchmarks take the same pairs
// in the same order. The first drives a single reused search object, giving it the tree and the
// costs before any node is made. The second copies the centres and shared sides into a Boost graph
// ahead of the timing, and leaves each search by an exception once the goal comes up.
float ground(float x, float z) { return std::sin(x * 0.05f) * 4.0f + std::cos(z * 0.07f) * 3.0f; }

const ai::NavQuadTree& meshTree()
{
    static std::unique_ptr<ai::NavQuadTree> tree =
        ai::test::makeTree(0, ai::test::gridMesh(100, 2.0f, 0.0f, 0.0f, ground));
    return *tree;
}

const std::vector<std::pair<int, int>>& pairs()
{
    static std::vector<std::pair<int, int>> list = [] {
        std::mt19937 random(17);
        // Both bounds are inclusive, hence the - 1. The two ends of a pair may turn out equal.
        std::uniform_int_distribution<int> pick(0, meshTree().getPolygonCount() - 1);
        std::vector<std::pair<int, int>> out;
        for (int i = 0; i < 1000; ++i)
            out.emplace_back(pick(random), pick(random));
        return out;
    }();
    return list;
}

// A clock that never moves: every search runs to its end in one step.
class StillClock final : public ai::IQVTimer {
public:
    double getGameTime() override { return 0.0; }
    double getTickLength() override { return 0.0; }
    double getElapsedTime() override { return 0.0; }
    double getRealTime() override { return 0.0; }
    bool setPaused(bool) override { return false; }
    bool isPaused() override { return false; }
    void reset() override {}
};

void BM_PolygonPathSearch(benchmark::State& state)
{
    const ai::NavQuadTree& tree = meshTree();
    const auto& list = pairs();
    ai::MaterialCostTable costs;
    StillClock clock;
    ai::PathSearch<ai::PolygonSearchMap> search;
    search.configure(21, 1031);
    search.map().setTree(&tree);
    search.map().setCostTable(&costs);
    ai::PolygonPath path;
    long found = 0;
    auto one = [&](std::size_t i) {
        const auto [from, to] = list[i % list.size()];
        search.reset();
        search.start(search.map().makeNode(from, tree.getPolygonCentre(from)),
                     search.map().makeNode(to, tree.getPolygonCentre(to)));
        search.step(1.0, clock);
        // The same path object serves every search, so the previous result is removed before the
        // new one is built.
        path.clear();
        if (search.buildResult(path))
            ++found;
    };
    // Warm-up: every pair once, so that the pools and arrays have grown.
    for (std::size_t i = 0; i < list.size(); ++i)
        one(i);
    const long long before = benchsupport::countedAllocations();
    std::size_t i = 0;
    for (auto _ : state)
        one(i++);
    const long long after = benchsupport::countedAllocations();
    state.counters["allocations_per_search"] =
        static_cast<double>(after - before) / static_cast<double>(state.iterations());
    // found also counts the warm-up, so those 1,000 searches belong in the divisor: 4,000 timed
    // searches and 5,000 found give 1.0.
    state.counters["found_share"] = static_cast<double>(found) / static_cast<double>(state.iterations() + list.size());
    state.counters["searches_per_second"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                               benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PolygonPathSearch)->Unit(benchmark::kMicrosecond);

using Graph = boost::adjacency_list<boost::vecS, boost::vecS, boost::undirectedS, boost::no_property,
                                    boost::property<boost::edge_weight_t, float>>;

// astar_search has no return value or stop flag for a reached goal, so this exception is the way
// out of it.
struct FoundGoal {};

class GoalVisitor : public boost::default_astar_visitor {
public:
    explicit GoalVisitor(std::size_t goal) : m_goal(goal) {}
    // A vertex is examined when it leaves the queue, and with a consistent heuristic its distance
    // is final by then. Stopping when the goal is merely discovered could report a longer route
    // than the shortest.
    template <class G>
    void examine_vertex(std::size_t v, const G&)
    {
        if (v == m_goal)
            throw FoundGoal();
    }

private:
    std::size_t m_goal;
};

class StraightLine : public boost::astar_heuristic<Graph, float> {
public:
    StraightLine(const std::vector<math::Vec3>& centres, std::size_t goal) : m_centres(centres), m_goal(goal) {}
    // Edges weigh the straight distance between centres, so by the triangle inequality this never
    // exceeds the cost that remains.
    float operator()(std::size_t v) const { return (m_centres[m_goal] - m_centres[v]).length(); }

private:
    // Held by reference because Boost takes the heuristic by value: a copy would otherwise carry
    // all the centres with it. The vector has to outlive the search.
    const std::vector<math::Vec3>& m_centres;
    std::size_t m_goal;
};

void BM_BoostAstarSearch(benchmark::State& state)
{
    const ai::NavQuadTree& tree = meshTree();
    const auto& list = pairs();
    const int n = tree.getPolygonCount();
    std::vector<math::Vec3> centres(static_cast<std::size_t>(n));
    for (int p = 0; p < n; ++p)
        centres[p] = tree.getPolygonCentre(p);
    Graph graph(static_cast<std::size_t>(n));
    for (int p = 0; p < n; ++p)
        for (int e = 0; e < tree.getPolygons()[p].vertexCount; ++e) {
            const int q = tree.getNeighbour(p, e);
            // A shared side is met from both of its polygons, but the graph is undirected, so only
            // the lower number adds it: the side between 5 and 9 is added at p = 5 and skipped at
            // p = 9. A negative q never passes either.
            if (q > p)
                boost::add_edge(p, q, (centres[q] - centres[p]).length(), graph);
        }
    // Allocated once for all searches. astar_search resets the entries of every vertex when it
    // starts, so nothing is left over from the last pair, and even a short search pays for the
    // whole graph.
    std::vector<std::size_t> predecessor(static_cast<std::size_t>(n));
    std::vector<float> distance(static_cast<std::size_t>(n));
    long found = 0;
    std::size_t i = 0;
    for (auto _ : state) {
        const auto [from, to] = list[i++ % list.size()];
        try {
            boost::astar_search(graph, static_cast<std::size_t>(from),
                                StraightLine(centres, static_cast<std::size_t>(to)),
                                boost::predecessor_map(&predecessor[0])
                                    .distance_map(&distance[0])
                                    .visitor(GoalVisitor(static_cast<std::size_t>(to))));
        } catch (const FoundGoal&) {
            // The exception is the success case; a normal return means the queue ran empty without
            // meeting the goal. If from equals to, the start is examined first and counts as
            // found.
            ++found;
        }
        benchmark::DoNotOptimize(distance[static_cast<std::size_t>(to)]);
    }
    state.counters["found_share"] = static_cast<double>(found) / static_cast<double>(state.iterations());
    state.counters["searches_per_second"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                               benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BoostAstarSearch)->Unit(benchmark::kMicrosecond);

} // namespace
