#pragma once
// Chained hash tables of a fixed bucket count keyed by name, and the engine's
// case-folding name hash.

#include <cstdint>
#include <string>

namespace core {

// Name hash that folds a-z to A-Z (bytes above 127 are not folded); "" hashes
// to 0.
std::uint32_t hashStringNoCase(const std::string& s);
// Case-insensitive less-than for ordered name maps.
bool lessNoCase(const std::string& a, const std::string& b);
struct LessNoCase {
    bool operator()(const std::string& a, const std::string& b) const { return lessNoCase(a, b); }
};

// A chain node. Owners derive their own nodes to add what a node holds.
struct HashNode {
    HashNode* next = nullptr;
    std::string key;

    explicit HashNode(const std::string& k) : key(k) {}
    virtual ~HashNode() = default;
};

// Owns the bucket array and every node in its chains. Its owner picks the
// bucket of a key (usually hashStringNoCase(key) % bucket count).
class HashTable {
public:
    static constexpr unsigned kDefaultBucketCount = 3011;

    // allocatorTag is kept for the owners' bookkeeping only.
    explicit HashTable(int allocatorTag = 0, unsigned bucketCount = kDefaultBucketCount);
    virtual ~HashTable();
    HashTable(const HashTable&) = delete;
    HashTable& operator=(const HashTable&) = delete;

    unsigned getBucketCount() const { return m_bucketCount; }
    int getAllocatorTag() const { return m_allocatorTag; }
    // hashStringNoCase(key) modulo the bucket count.
    unsigned bucketOf(const std::string& key) const;

    // True when the bucket's chain holds the key (exactly / ignoring case).
    bool contains(const std::string& key, int bucket) const;
    bool containsNoCase(const std::string& key, int bucket) const;

    HashNode* find(const std::string& key, int bucket) const;
    HashNode* findNoCase(const std::string& key, int bucket) const;
    HashNode* head(int bucket) const;
    // Puts node at the front of the bucket's chain; the table owns it then.
    void insertFront(int bucket, HashNode* node);
    // Takes the first node with exactly this key out of the chain and hands
    // it to the caller; null when none.
    HashNode* unlink(const std::string& key, int bucket);
    // Frees every node.
    void clear();

private:
    bool validBucket(int bucket) const { return bucket >= 0 && static_cast<unsigned>(bucket) < m_bucketCount; }

    HashNode** m_buckets = nullptr;
    unsigned m_bucketCount = 0;
    int m_allocatorTag = 0;
};

// A set of names (each node carries an unused value text).
class StringHashTable : public HashTable {
public:
    StringHashTable() : HashTable(0, kDefaultBucketCount) {}
    explicit StringHashTable(unsigned bucketCount) : HashTable(0, bucketCount) {}

    // False when the key is present already.
    bool insert(const std::string& key);
    // False when the key is absent.
    bool remove(const std::string& key);
    using HashTable::find;
    // True when present; value receives the node's value text.
    bool find(const std::string& key, std::string& value) const;
    // True when the key is present (exact comparison).
    bool has(const std::string& key) const;
};

} // namespace core
