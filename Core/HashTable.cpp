/*
 * Implements a chained hash table that takes a bucket index with each call, plus a set of names
 * built on it. The usual path is to get the index from bucketOf and pass it on with the key to a
 * find, insert or unlink call. The hash folds ASCII case, so spellings that differ only in that
 * way share a bucket, and both the exact and the case-ignoring search can work on the same chain.
 * The table owns its linked nodes and deletes them through HashNode's virtual destructor.
 */
#include "Core/HashTable.h"

#include "Core/StringUtils.h"

namespace core {

// For "a" the letter folds to 65, both shifts start at 16 and 15, and h becomes (65 << 16) >> 14 =
// 260, which the last line leaves as it is; "A" gives the same. The arithmetic relies on unsigned
// 32-bit wraparound.
std::uint32_t hashStringNoCase(const std::string& s)
{
    std::uint32_t h = 0;
    std::uint32_t p = 0x38462;
    std::uint32_t q = 0x9BA2;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // The signed cast gives bytes above 127 the same negative value on every platform,
        // whatever the signedness of plain char, so hashes agree.
        int c = static_cast<signed char>(s[i]);
        if (c >= 'a' && c <= 'z')
            c -= 32;
        // Shift counts stay within 8..23 and 12..18; the shifts are done on
        // the unsigned 32-bit pattern of c.
        const int shiftX = static_cast<int>(p & 7) - static_cast<int>(q & 7) + 16;
        const int shiftY = static_cast<int>(q & 3) - static_cast<int>(p & 3) + 15;
        const std::uint32_t x = static_cast<std::uint32_t>(c) << shiftX;
        const std::uint32_t y = h << shiftY;
        p -= 0x76DCBACCu;
        q += 0x57542289u;
        h += ((x + y) >> 14) | static_cast<std::uint32_t>(i);
    }
    return h + (h >> 16);
}

bool lessNoCase(const std::string& a, const std::string& b)
{
    return compareNoCase(a.c_str(), b.c_str()) < 0;
}

// A count of 0 becomes 1, which keeps the modulo in bucketOf from dividing by zero. The trailing
// parentheses on the array allocation null every chain head.
HashTable::HashTable(int allocatorTag, unsigned bucketCount)
    : m_bucketCount(bucketCount == 0 ? 1 : bucketCount), m_allocatorTag(allocatorTag)
{
    m_buckets = new HashNode*[m_bucketCount]();
}

HashTable::~HashTable()
{
    clear();
    delete[] m_buckets;
}

unsigned HashTable::bucketOf(const std::string& key) const
{
    return hashStringNoCase(key) % m_bucketCount;
}

// Compares case exactly. The bucket must be the one the node was inserted under, since other
// chains are not searched; an index out of range finds nothing.
HashNode* HashTable::find(const std::string& key, int bucket) const
{
    if (!validBucket(bucket))
        return nullptr;
    for (HashNode* node = m_buckets[bucket]; node; node = node->next) {
        if (node->key == key)
            return node;
    }
    return nullptr;
}

HashNode* HashTable::findNoCase(const std::string& key, int bucket) const
{
    if (!validBucket(bucket))
        return nullptr;
    for (HashNode* node = m_buckets[bucket]; node; node = node->next) {
        if (equalsNoCase(node->key, key))
            return node;
    }
    return nullptr;
}

bool HashTable::contains(const std::string& key, int bucket) const
{
    return find(key, bucket) != nullptr;
}

bool HashTable::containsNoCase(const std::string& key, int bucket) const
{
    return findNoCase(key, bucket) != nullptr;
}

HashNode* HashTable::head(int bucket) const
{
    return validBucket(bucket) ? m_buckets[bucket] : nullptr;
}

// Takes over the node in every case: with a bad bucket it is deleted, so the caller must not use
// it after such a call. Duplicates are not checked, and a newer node hides an older one with the
// same key from find.
void HashTable::insertFront(int bucket, HashNode* node)
{
    if (!node)
        return;
    if (!validBucket(bucket)) {
        delete node;
        return;
    }
    node->next = m_buckets[bucket];
    m_buckets[bucket] = node;
}

HashNode* HashTable::unlink(const std::string& key, int bucket)
{
    if (!validBucket(bucket))
        return nullptr;
    // Walking the links rather than the nodes lets the head and a middle node be removed by the
    // same assignment.
    for (HashNode** link = &m_buckets[bucket]; *link; link = &(*link)->next) {
        HashNode* node = *link;
        if (node->key == key) {
            *link = node->next;
            node->next = nullptr;
            return node;
        }
    }
    return nullptr;
}

// Keeps the bucket array, so the table can be filled again afterwards.
void HashTable::clear()
{
    for (unsigned i = 0; i < m_bucketCount; ++i) {
        HashNode* node = m_buckets[i];
        while (node) {
            HashNode* next = node->next;
            delete node;
            node = next;
        }
        m_buckets[i] = nullptr;
    }
}

namespace {

struct StringNode : HashNode {
    explicit StringNode(const std::string& k) : HashNode(k) {}
    std::string value;
};

} // namespace

// The exact check means that "Name" and "NAME" can both be members, in the same chain.
bool StringHashTable::insert(const std::string& key)
{
    const int bucket = static_cast<int>(bucketOf(key));
    if (contains(key, bucket))
        return false;
    insertFront(bucket, new StringNode(key));
    return true;
}

bool StringHashTable::remove(const std::string& key)
{
    // unlink hands the node over, so it has to be freed here; for an absent key it is null, which
    // delete accepts.
    HashNode* node = unlink(key, static_cast<int>(bucketOf(key)));
    delete node;
    return node != nullptr;
}

// Leaves value untouched when the key is absent.
bool StringHashTable::find(const std::string& key, std::string& value) const
{
    const HashNode* node = HashTable::find(key, static_cast<int>(bucketOf(key)));
    if (!node)
        return false;
    // The cast holds only for nodes made by insert; a node of another type added through
    // insertFront must not be looked up this way.
    value = static_cast<const StringNode*>(node)->value;
    return true;
}

bool StringHashTable::has(const std::string& key) const
{
    return contains(key, static_cast<int>(bucketOf(key)));
}

} // namespace core
