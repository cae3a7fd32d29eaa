#pragma once
// A small chained hash map from unsigned keys to values with a fixed bucket
// count: bucket = key modulo the count, new nodes go to the front of their
// bucket.

#include <cstdint>
#include <vector>

namespace game {

template <class T>
class IntHashMap {
public:
    explicit IntHashMap(std::uint32_t buckets) : m_heads(buckets ? buckets : 1, nullptr) {}
    ~IntHashMap() { clear(); }
    IntHashMap(const IntHashMap&) = delete;
    IntHashMap& operator=(const IntHashMap&) = delete;

    bool find(std::uint32_t key, T& value) const
    {
        for (Node* n = m_heads[key % m_heads.size()]; n; n = n->next)
            if (n->key == key) {
                value = n->value;
                return true;
            }
        return false;
    }
    bool contains(std::uint32_t key) const
    {
        T ignored{};
        return find(key, ignored);
    }
    // False when the key is present.
    bool insert(std::uint32_t key, const T& value)
    {
        if (contains(key))
            return false;
        Node*& head = m_heads[key % m_heads.size()];
        head = new Node{head, key, value};
        ++m_size;
        return true;
    }
    bool erase(std::uint32_t key)
    {
        for (Node** at = &m_heads[key % m_heads.size()]; *at; at = &(*at)->next)
            if ((*at)->key == key) {
                Node* gone = *at;
                *at = gone->next;
                delete gone;
                --m_size;
                return true;
            }
        return false;
    }
    void clear()
    {
        for (Node*& head : m_heads)
            while (head) {
                Node* gone = head;
                head = head->next;
                delete gone;
            }
        m_size = 0;
    }
    std::size_t size() const { return m_size; }

private:
    struct Node {
        Node* next;
        std::uint32_t key;
        T value;
    };
    std::vector<Node*> m_heads;
    std::size_t m_size = 0;
};

} // namespace game
