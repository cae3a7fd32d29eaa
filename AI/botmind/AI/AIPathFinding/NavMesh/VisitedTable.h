#pragma once
// Every node a path search has generated as open, by polygon or cluster
// number, with its open and closed flags. Entries come from a free list and
// go back to it when the table is cleared; the non-empty buckets are
// chained so that clearing visits only those.

#include "AI/AIPathFinding/NavMesh/SearchTypes.h"

#include <cstdint>
#include <vector>

namespace ai {

template <class Node>
class VisitedTable {
public:
    struct Entry {
        std::uint8_t open = 0;
        std::uint8_t closed = 0;
        Node* node = nullptr;
        Entry* next = nullptr;
        Entry* prev = nullptr; // free-list link of the entry pool

        std::int32_t id() const { return node->id(); }
    };

    VisitedTable(int buckets, int entryLimit)
        : m_buckets(static_cast<std::size_t>(buckets), Bucket()), m_entries(entryLimit)
    {
    }

    int bucketOf(std::int32_t id) const
    {
        const int n = static_cast<int>(m_buckets.size());
        int b = id % n;
        if (b < 0)
            b += n;
        return b;
    }

    Entry* find(std::int32_t id) const
    {
        for (Entry* e = m_buckets[bucketOf(id)].first; e; e = e->next)
            if (e->node->id() == id)
                return e;
        return nullptr;
    }

    // Sets the open flag of the node's entry, making the entry (closed
    // clear) when there is none. False when no entry could be made.
    bool registerOpen(Node* node)
    {
        const std::int32_t id = node->id();
        if (Entry* e = find(id)) {
            e->open = 1;
            return true;
        }
        Entry* e = m_entries.take();
        if (!e)
            return false;
        e->open = 1;
        e->closed = 0;
        e->node = node;
        Bucket& bucket = m_buckets[bucketOf(id)];
        if (!bucket.first) {
            bucket.nextNonEmpty = m_nonEmpty;
            m_nonEmpty = bucketOf(id);
        }
        e->next = bucket.first;
        bucket.first = e;
        return true;
    }

    void markClosed(Node* node)
    {
        if (Entry* e = find(node->id())) {
            e->open = 0;
            e->closed = 1;
        }
    }

    // Hands every registered node to `release` and empties the table.
    template <class Release>
    void clear(Release&& release)
    {
        for (int b = m_nonEmpty; b >= 0;) {
            Bucket& bucket = m_buckets[b];
            for (Entry* e = bucket.first; e;) {
                Entry* next = e->next;
                release(e->node);
                m_entries.give(e);
                e = next;
            }
            const int following = bucket.nextNonEmpty;
            bucket = Bucket();
            b = following;
        }
        m_nonEmpty = -1;
    }

    int entriesAllocated() const { return m_entries.allocated(); }

private:
    struct Bucket {
        Entry* first = nullptr;
        int nextNonEmpty = -1;
    };

    std::vector<Bucket> m_buckets;
    NodePool<Entry> m_entries;
    int m_nonEmpty = -1;
};

} // namespace ai
