#pragma once
// The triangles of a triangulated surface: a singly linked list of triples
// of edge indexes whose nodes live in one growable block and link to each
// other by index. A terrain triangulation adds hundreds of thousands of
// triangles; one block (reserved once by the triangulation) keeps that to a
// few allocations instead of one per triangle. Triangles are visited in the
// order they were added.

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <type_traits>
#include <vector>

namespace ai {

// A triangle of a triangulated surface: three indexes into its edges, which
// close into a triangle.
struct AITerrainTriangle {
    int edges[3] = {-1, -1, -1};
};

class AITerrainTriangles {
    // No next node.
    static constexpr std::uint32_t kEnd = 0xffffffffu;

    struct Node {
        AITerrainTriangle value;
        std::uint32_t next = kEnd;
    };

    template <typename Value, typename Nodes>
    class Iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = AITerrainTriangle;
        using difference_type = std::ptrdiff_t;
        using pointer = Value*;
        using reference = Value&;

        Iterator() = default;
        Iterator(Nodes* nodes, std::uint32_t at) : m_nodes(nodes), m_at(at) {}
        // An iterator converts to its read-only form.
        template <typename OtherValue, typename OtherNodes,
                  typename = std::enable_if_t<std::is_const_v<Value> && !std::is_const_v<OtherValue>>>
        Iterator(const Iterator<OtherValue, OtherNodes>& other) : m_nodes(other.m_nodes), m_at(other.m_at)
        {
        }

        reference operator*() const { return (*m_nodes)[m_at].value; }
        pointer operator->() const { return &(*m_nodes)[m_at].value; }
        Iterator& operator++()
        {
            m_at = (*m_nodes)[m_at].next;
            return *this;
        }
        Iterator operator++(int)
        {
            Iterator before = *this;
            ++*this;
            return before;
        }
        friend bool operator==(const Iterator& a, const Iterator& b) { return a.m_at == b.m_at; }
        friend bool operator!=(const Iterator& a, const Iterator& b) { return a.m_at != b.m_at; }

    private:
        template <typename, typename>
        friend class Iterator;
        Nodes* m_nodes = nullptr;
        std::uint32_t m_at = kEnd;
    };

public:
    using value_type = AITerrainTriangle;
    using size_type = std::size_t;
    using reference = AITerrainTriangle&;
    using const_reference = const AITerrainTriangle&;
    using iterator = Iterator<AITerrainTriangle, std::vector<Node>>;
    using const_iterator = Iterator<const AITerrainTriangle, const std::vector<Node>>;

    AITerrainTriangles() = default;
    template <typename InputIt>
    AITerrainTriangles(InputIt first, InputIt last)
    {
        for (; first != last; ++first)
            push_back(*first);
    }

    // Makes room for `count` triangles in all without another allocation.
    void reserve(std::size_t count) { m_nodes.reserve(count); }
    std::size_t capacity() const { return m_nodes.capacity(); }
    // The bytes one triangle takes in the block.
    static constexpr std::size_t nodeBytes() { return sizeof(Node); }

    // Triangles are only ever added at the end, so the first node is the
    // head and the last the tail. The block holds at most 2^32 - 1 nodes;
    // the triangulation's budget keeps far below that. Inlined into the
    // triangulation's loop: a call per triangle costs more than the copy.
    [[gnu::always_inline]] void push_back(const AITerrainTriangle& triangle)
    {
        if (!m_nodes.empty())
            m_nodes.back().next = static_cast<std::uint32_t>(m_nodes.size());
        m_nodes.push_back(Node{triangle, kEnd});
    }

    void clear() { m_nodes.clear(); }

    std::size_t size() const { return m_nodes.size(); }
    bool empty() const { return m_nodes.empty(); }

    AITerrainTriangle& front() { return m_nodes.front().value; }
    const AITerrainTriangle& front() const { return m_nodes.front().value; }
    AITerrainTriangle& back() { return m_nodes.back().value; }
    const AITerrainTriangle& back() const { return m_nodes.back().value; }

    iterator begin() { return {&m_nodes, head()}; }
    iterator end() { return {&m_nodes, kEnd}; }
    const_iterator begin() const { return {&m_nodes, head()}; }
    const_iterator end() const { return {&m_nodes, kEnd}; }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }

private:
    std::uint32_t head() const { return m_nodes.empty() ? kEnd : 0; }

    std::vector<Node> m_nodes;
};

} // namespace ai
