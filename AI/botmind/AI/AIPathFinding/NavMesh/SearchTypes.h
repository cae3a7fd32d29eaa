#pragma once
// The states of a path search and the kinds of successor a search map hands
// back, the search nodes of the polygon and cluster levels, and the pool
// the nodes come from. Nodes are never freed during a search; the pool only
// grows, and a pool that cannot grow any more makes the search fail.

#include "Core/Math/Vector.h"

#include <cstdint>
#include <memory>
#include <new>
#include <vector>

namespace ai {

enum SearchState : std::int32_t { Idle = 0, Running = 1, Found = 2, Failed = 3 };

enum class SuccessorKind : std::int32_t { New = 0, InOpen = 1, InClosed = 2, Goal = 3, Skip = 4 };

struct PolygonSearchNode {
    PolygonSearchNode* prev = nullptr;
    PolygonSearchNode* next = nullptr;
    PolygonSearchNode* parent = nullptr;
    PolygonSearchNode* predecessor = nullptr;
    std::int32_t polygon = -1;
    float g = 0.0f;
    float f = 0.0f;
    std::int32_t depth = 0;
    math::Vec3 entry;

    std::int32_t id() const { return polygon; }
};

struct ClusterSearchNode {
    ClusterSearchNode* prev = nullptr;
    ClusterSearchNode* next = nullptr;
    ClusterSearchNode* parent = nullptr;
    float g = 0.0f;
    float f = 0.0f;
    std::uint16_t cluster = 0;
    std::int16_t entryPortal = -1;
    std::int32_t depth = 0;

    std::int32_t id() const { return cluster; }
};

// Nodes handed out from blocks and taken back onto a free list chained
// through their `next` links. At most `limit` nodes are ever made.
template <class Node>
class NodePool {
public:
    static constexpr int kBlockSize = 512;

    explicit NodePool(int limit) : m_limit(limit) {}
    NodePool(const NodePool&) = delete;
    NodePool& operator=(const NodePool&) = delete;

    // A node with default fields; null when the pool cannot grow.
    Node* take()
    {
        if (!m_free && !grow())
            return nullptr;
        Node* node = m_free;
        m_free = node->next;
        *node = Node();
        return node;
    }
    void give(Node* node)
    {
        node->prev = nullptr;
        node->next = m_free;
        m_free = node;
    }
    // The number of nodes ever made.
    int allocated() const { return m_allocated; }
    int limit() const { return m_limit; }

private:
    bool grow()
    {
        if (m_allocated >= m_limit)
            return false;
        const int count = m_limit - m_allocated < kBlockSize ? m_limit - m_allocated : kBlockSize;
        std::unique_ptr<Node[]> block(new (std::nothrow) Node[static_cast<std::size_t>(count)]);
        if (!block)
            return false;
        try {
            m_blocks.push_back(std::move(block));
        } catch (const std::bad_alloc&) {
            return false;
        }
        Node* nodes = m_blocks.back().get();
        for (int i = count - 1; i >= 0; --i) {
            nodes[i].next = m_free;
            m_free = &nodes[i];
        }
        m_allocated += count;
        return true;
    }

    std::vector<std::unique_ptr<Node[]>> m_blocks;
    Node* m_free = nullptr;
    int m_allocated = 0;
    int m_limit;
};

} // namespace ai
