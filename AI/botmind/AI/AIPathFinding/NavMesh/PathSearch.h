#pragma once
// The A* engine shared by the polygon and the cluster level. A search slot
// holds the state, the limits and the two-tier open set (a small sorted
// tree of the most promising nodes and an unsorted overflow set behind a
// threshold), the closed set and the result; everything level-specific
// (successors, costs, heuristic, improving a known node, the result record)
// is the search map's. `step` expands nodes until a wall-clock deadline, so
// the scheduler can spread a search over frames.

#include "AI/AIPathFinding/NavMesh/NodeHashSet.h"
#include "AI/AIPathFinding/NavMesh/OpenTree.h"
#include "AI/AIPathFinding/NavMesh/SearchTypes.h"
#include "AI/Interface/IQVTimer.h"

#include <cstdint>
#include <vector>

namespace ai {

// What the scheduler sees of a search slot of either level.
class PathSearchSlot {
public:
    virtual ~PathSearchSlot() = default;

    // Tree capacity and bucket count; empties the search.
    virtual void configure(int treeCapacity, int bucketCount) = 0;
    // Expands nodes while the state is Running and the clock is below the
    // deadline (seconds on the timer's real-time clock).
    virtual void step(double deadline, IQVTimer& clock) = 0;
    // Empties the open set and the visited nodes; state and limits stay.
    virtual void reset() = 0;
    // Drops the settings a requester made for its requests.
    virtual void dropRequestSettings() = 0;

    SearchState state = Idle;
    std::int32_t maxExpansions = 0;
    std::int32_t maxDepth = -1;
    std::int32_t expansions = 0;
    std::int32_t treeCapacity = 0;
    std::int32_t bucketCount = 0;
    std::int32_t owner = -1;
};

template <class Map>
class PathSearch final : public PathSearchSlot {
public:
    using Node = typename Map::Node;

    template <class... MapArguments>
    explicit PathSearch(MapArguments&&... arguments) : m_map(std::forward<MapArguments>(arguments)...)
    {
    }
    ~PathSearch() override { reset(); }

    Map& map() { return m_map; }
    const Map& map() const { return m_map; }
    Node* result() const { return m_result; }
    Node* threshold() const { return m_threshold; }
    int openTreeSize() const { return m_tree.size(); }
    int overflowSize() const { return m_overflow.size(); }
    int closedSize() const { return m_closed.size(); }
    int treeCellCount() const { return m_tree.cellCount(); }

    void configure(int capacity, int buckets) override
    {
        reset();
        expansions = 0;
        treeCapacity = capacity;
        bucketCount = buckets;
        m_tree.reserveCells(capacity);
        m_overflow.setBucketCount(buckets);
        m_closed.setBucketCount(buckets);
        m_refill.reserve(static_cast<std::size_t>(capacity) + 1);
    }

    // Starts a search from `start` to `goal` (both from the map's pool; the
    // search owns them from here). Found at once when both name the same
    // polygon or cluster; Failed when the map cannot take the nodes.
    template <class... Extra>
    SearchState start(Node* start, Node* goal, Extra&&... requestSettings)
    {
        reset();
        m_map.installRequest(std::forward<Extra>(requestSettings)...);
        if (start->id() == goal->id()) {
            m_map.giveNode(goal);
            m_result = start;
            if (!m_map.registerOpen(start)) {
                m_map.giveNode(start);
                m_result = nullptr;
                state = Failed;
                return state;
            }
            state = Found;
            return state;
        }
        m_map.setGoal(goal);
        if (!insertOpen(start)) {
            m_map.giveNode(start);
            state = Failed;
            return state;
        }
        state = Running;
        return state;
    }

    void step(double deadline, IQVTimer& clock) override
    {
        while (state == Running) {
            if (!(clock.getRealTime() < deadline))
                return;
            expandOne();
        }
    }

    // Expands one node regardless of any clock.
    void expandOne()
    {
        Node* q = popBest();
        if (!q) {
            state = Failed;
            return;
        }
        const std::int32_t parentId = q->parent ? q->parent->id() : 0;
        int counter = 0;
        SuccessorKind kind = SuccessorKind::Skip;
        for (Node* s = m_map.firstSuccessor(q, counter, kind, maxDepth); s;
             s = m_map.nextSuccessor(q, counter, kind, maxDepth)) {
            if (q->parent && s->id() == parentId) {
                m_map.giveNode(s);
                continue;
            }
            switch (kind) {
            case SuccessorKind::New:
                if (!insertOpen(s)) {
                    m_map.giveNode(s);
                    failOutOfMemory();
                    return;
                }
                break;
            case SuccessorKind::InOpen: {
                const std::int32_t id = s->id();
                Node* existing = m_overflow.find(id);
                const bool inOverflow = existing != nullptr;
                if (!existing)
                    existing = m_tree.find(id);
                if (existing && m_map.improve(existing, q, maxDepth)) {
                    if (inOverflow)
                        m_overflow.remove(existing);
                    else
                        m_tree.remove(id);
                    insertOpen(existing);
                }
                m_map.giveNode(s);
                break;
            }
            case SuccessorKind::InClosed: {
                Node* existing = m_closed.find(s->id());
                if (existing && m_map.improve(existing, q, maxDepth)) {
                    m_closed.remove(existing);
                    insertOpen(existing);
                }
                m_map.giveNode(s);
                break;
            }
            case SuccessorKind::Goal:
                s->parent = q;
                if (!m_map.registerOpen(s)) {
                    m_map.giveNode(s);
                    failOutOfMemory();
                    return;
                }
                m_result = s;
                close(q);
                state = Found;
                return;
            case SuccessorKind::Skip:
                m_map.giveNode(s);
                break;
            }
        }
        if (m_map.outOfNodes()) {
            failOutOfMemory();
            return;
        }
        close(q);
        ++expansions;
        if (expansions == maxExpansions || q->depth == maxDepth)
            state = Failed;
    }

    void reset() override
    {
        expansions = 0;
        m_threshold = nullptr;
        m_tree.clear();
        m_overflow.clear();
        m_closed.clear();
        m_map.clearVisited();
        m_result = nullptr;
    }

    void dropRequestSettings() override { m_map.dropRequestSettings(); }

    // Fills the record when the search has found its goal.
    template <class Record>
    bool buildResult(Record& record)
    {
        if (state != Found || !m_result)
            return false;
        m_map.buildResult(m_result, record);
        return true;
    }

private:
    bool insertOpen(Node* node)
    {
        if (!m_map.registerOpen(node))
            return false;
        if (!m_tree.empty() && m_threshold && node->f < m_threshold->f) {
            if (m_tree.size() >= treeCapacity) {
                while (Node* moved = m_tree.popMin())
                    m_overflow.add(moved);
            }
            m_tree.insert(node);
        } else {
            m_overflow.add(node);
        }
        return true;
    }

    void close(Node* node)
    {
        m_map.markClosed(node);
        m_closed.add(node);
    }

    Node* popBest()
    {
        while (m_tree.empty()) {
            if (m_overflow.empty())
                return nullptr;
            refill();
        }
        return m_tree.popMin();
    }

    // Moves the best nodes of the overflow set into the tree: at most the
    // tree capacity of them, fewer when a later node ties the largest f
    // held (every entry at that f then gives way to it).
    void refill()
    {
        std::vector<Node*>& held = m_refill; // ascending f, equal f in arrival order
        held.clear();
        const std::size_t capacity = static_cast<std::size_t>(treeCapacity > 0 ? treeCapacity : 1);
        std::size_t seen = 0;
        m_overflow.forEach([&](Node* node) {
            if (seen++ < capacity) {
                auto at = held.end();
                while (at != held.begin() && node->f < (*(at - 1))->f)
                    --at;
                held.insert(at, node);
                return true;
            }
            const float largest = held.back()->f;
            if (node->f > largest)
                return true;
            while (!held.empty() && held.back()->f == largest)
                held.pop_back();
            auto at = held.end();
            while (at != held.begin() && node->f < (*(at - 1))->f)
                --at;
            held.insert(at, node);
            return true;
        });
        for (Node* node : held) {
            m_overflow.remove(node);
            m_tree.insert(node);
        }
        m_threshold = held.empty() ? nullptr : held.back();
    }

    // The node being expanded left the open set but stays registered in
    // the visited table, which hands it back at the next reset.
    void failOutOfMemory() { state = Failed; }

    Map m_map;
    Node* m_threshold = nullptr;
    OpenTree<Node> m_tree;
    NodeHashSet<Node> m_overflow;
    NodeHashSet<Node> m_closed;
    Node* m_result = nullptr;
    std::vector<Node*> m_refill;
};

} // namespace ai
