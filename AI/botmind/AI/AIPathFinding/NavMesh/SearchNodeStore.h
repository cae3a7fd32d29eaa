#pragma once
// What both levels of the path search (polygons and clusters) keep of their
// nodes: the pool nodes are taken from and given back to, the table of the
// nodes visited, the goal node and whether a search ran out of nodes. A
// level derives from it and adds its graph, its costs and its successors.

#include "AI/AIPathFinding/NavMesh/SearchTypes.h"
#include "AI/AIPathFinding/NavMesh/VisitedTable.h"

#include <algorithm>
#include <vector>

namespace ai {

template <class SearchNode>
class SearchNodeStore {
public:
    using Node = SearchNode;

    SearchNodeStore(int nodeLimit, int visitedBuckets) : m_nodes(nodeLimit), m_visited(visitedBuckets, nodeLimit) {}
    SearchNodeStore(const SearchNodeStore&) = delete;
    SearchNodeStore& operator=(const SearchNodeStore&) = delete;

    int nodesAllocated() const { return m_nodes.allocated(); }
    int entriesAllocated() const { return m_visited.entriesAllocated(); }

    // Engine side.
    void giveNode(Node* node) { m_nodes.give(node); }
    // False (and the search is out of nodes) when the table has no room.
    bool registerOpen(Node* node)
    {
        if (m_visited.registerOpen(node))
            return true;
        m_outOfNodes = true;
        return false;
    }
    void markClosed(Node* node) { m_visited.markClosed(node); }
    bool outOfNodes() const { return m_outOfNodes; }

protected:
    ~SearchNodeStore() = default;

    // The goal of a search: the first one is kept; a later one hands its
    // place to the kept node (copyPlace(kept, later)) and goes back.
    template <typename CopyPlace>
    void keepGoal(Node* goal, CopyPlace&& copyPlace)
    {
        if (m_goal) {
            copyPlace(*m_goal, *goal);
            m_nodes.give(goal);
        } else {
            m_goal = goal;
        }
    }
    // Every visited node and the goal go back to the pool; the search is no
    // longer out of nodes.
    void releaseVisited()
    {
        m_visited.clear([this](Node* node) { m_nodes.give(node); });
        if (m_goal)
            m_nodes.give(m_goal);
        m_goal = nullptr;
        m_outOfNodes = false;
    }
    // A fresh node for a successor; null (and the search is out of nodes)
    // when the pool cannot grow.
    Node* takeSuccessor()
    {
        Node* node = m_nodes.take();
        if (!node)
            m_outOfNodes = true;
        return node;
    }
    // The nodes from the search's start to the result, in that order.
    const std::vector<Node*>& chainTo(Node* result)
    {
        m_chain.clear();
        for (Node* node = result; node; node = node->parent)
            m_chain.push_back(node);
        std::reverse(m_chain.begin(), m_chain.end());
        return m_chain;
    }

    Node* m_goal = nullptr;
    NodePool<Node> m_nodes;
    VisitedTable<Node> m_visited;

private:
    std::vector<Node*> m_chain;
    bool m_outOfNodes = false;
};

} // namespace ai
