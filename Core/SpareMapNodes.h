#pragma once
// Spare nodes for node-based maps whose size rises and falls around a level
// (object registries, timed object messages, parked objects): an erased
// entry's node is kept here and the next insertion reuses it, so such a map
// stops allocating once it has reached its usual size. At most `limit`
// nodes are kept; beyond that an erased node is freed as usual. The nodes
// kept belong to no map; one reserve may serve several maps of one type.

#include <cstddef>
#include <iterator>
#include <utility>
#include <vector>

namespace core {

template <class Map>
class SpareMapNodes {
public:
    using Node = typename Map::node_type;
    using Key = typename Map::key_type;
    using Mapped = typename Map::mapped_type;

    explicit SpareMapNodes(std::size_t limit = 4096) : m_limit(limit) {}
    SpareMapNodes(const SpareMapNodes&) = delete;
    SpareMapNodes& operator=(const SpareMapNodes&) = delete;

    // Erases the entry and keeps its node; answers the next position.
    typename Map::iterator erase(Map& map, typename Map::iterator it)
    {
        auto next = std::next(it);
        keep(map.extract(it));
        return next;
    }

    // Erases the entry of the key when there is one (maps of unique keys).
    bool eraseKey(Map& map, const Key& key)
    {
        auto it = map.find(key);
        if (it == map.end())
            return false;
        erase(map, it);
        return true;
    }

    // map[key] = value, a new entry taking a kept node when there is one
    // (maps of unique keys).
    void assign(Map& map, const Key& key, const Mapped& value)
    {
        auto it = map.lower_bound(key);
        if (it != map.end() && !map.key_comp()(key, it->first)) {
            it->second = value;
            return;
        }
        if (m_spare.empty()) {
            map.emplace_hint(it, key, value);
            return;
        }
        Node node = take();
        node.key() = key;
        node.mapped() = value;
        map.insert(it, std::move(node));
    }

    // Adds an entry; in a multimap it goes after the entries of an equal key.
    typename Map::iterator insert(Map& map, const Key& key, Mapped value)
    {
        if (m_spare.empty())
            return map.emplace(key, std::move(value));
        Node node = take();
        node.key() = key;
        node.mapped() = std::move(value);
        return map.insert(std::move(node));
    }

    // Keeps a node extracted by the caller (after it let go of what the
    // node's value holds).
    void keep(Node&& node)
    {
        if (node && m_spare.size() < m_limit)
            m_spare.push_back(std::move(node));
    }

    std::size_t size() const { return m_spare.size(); }
    void clear() { m_spare.clear(); }

private:
    Node take()
    {
        Node node = std::move(m_spare.back());
        m_spare.pop_back();
        return node;
    }

    std::vector<Node> m_spare;
    std::size_t m_limit;
};

} // namespace core
