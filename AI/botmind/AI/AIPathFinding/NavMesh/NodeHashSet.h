#pragma once
// A set of search nodes keyed by their polygon or cluster number: a fixed
// array of buckets, each the tail of a chain through the nodes' own links,
// with the non-empty buckets chained in a list headed by the bucket that
// last became non-empty. The open overflow set and the closed set of a
// path search are such sets.

#include <cstdint>
#include <vector>

namespace ai {

template <class Node>
class NodeHashSet {
public:
    NodeHashSet() = default;
    explicit NodeHashSet(int buckets) { setBucketCount(buckets); }

    void setBucketCount(int buckets)
    {
        m_buckets.assign(static_cast<std::size_t>(buckets > 0 ? buckets : 1), Bucket());
        m_head = -1;
        m_count = 0;
    }
    int bucketCount() const { return static_cast<int>(m_buckets.size()); }
    int size() const { return m_count; }
    bool empty() const { return m_count == 0; }

    int bucketOf(std::int32_t id) const
    {
        const int n = bucketCount();
        int b = id % n;
        if (b < 0)
            b += n;
        return b;
    }

    void add(Node* node)
    {
        const int b = bucketOf(node->id());
        Bucket& bucket = m_buckets[b];
        node->next = nullptr;
        node->prev = bucket.tail;
        if (bucket.tail) {
            bucket.tail->next = node;
        } else {
            bucket.prevBucket = -1;
            bucket.nextBucket = m_head;
            if (m_head >= 0)
                m_buckets[m_head].prevBucket = b;
            m_head = b;
        }
        bucket.tail = node;
        ++m_count;
    }

    void remove(Node* node)
    {
        const int b = bucketOf(node->id());
        Bucket& bucket = m_buckets[b];
        if (node->next)
            node->next->prev = node->prev;
        else
            bucket.tail = node->prev;
        if (node->prev)
            node->prev->next = node->next;
        node->prev = node->next = nullptr;
        --m_count;
        if (!bucket.tail) {
            if (bucket.prevBucket >= 0)
                m_buckets[bucket.prevBucket].nextBucket = bucket.nextBucket;
            else
                m_head = bucket.nextBucket;
            if (bucket.nextBucket >= 0)
                m_buckets[bucket.nextBucket].prevBucket = bucket.prevBucket;
            bucket.prevBucket = bucket.nextBucket = -1;
        }
    }

    Node* find(std::int32_t id) const
    {
        for (Node* node = m_buckets[bucketOf(id)].tail; node; node = node->prev)
            if (node->id() == id)
                return node;
        return nullptr;
    }

    // Visits the non-empty buckets from the list head and, inside each, the
    // nodes from the tail towards older ones. The visitor answers false to
    // stop.
    template <class Visitor>
    void forEach(Visitor&& visit) const
    {
        for (int b = m_head; b >= 0; b = m_buckets[b].nextBucket)
            for (Node* node = m_buckets[b].tail; node; node = node->prev)
                if (!visit(node))
                    return;
    }

    // Unlinks every node.
    void clear()
    {
        for (int b = m_head; b >= 0;) {
            Bucket& bucket = m_buckets[b];
            for (Node* node = bucket.tail; node;) {
                Node* older = node->prev;
                node->prev = node->next = nullptr;
                node = older;
            }
            const int next = bucket.nextBucket;
            bucket = Bucket();
            b = next;
        }
        m_head = -1;
        m_count = 0;
    }

private:
    struct Bucket {
        Node* tail = nullptr;
        int prevBucket = -1;
        int nextBucket = -1;
    };

    std::vector<Bucket> m_buckets;
    int m_head = -1;
    int m_count = 0;
};

} // namespace ai
