/*
 * Keeps the registry of console commands and finds them by object and command name without regard
 * to case. registerMethods enters each command in a hash index under its joined names and in a
 * plain list that keeps the registration order. findMethod probes the index for the name as given,
 * then for a property behind a get or set prefix. The commands belong to their ConsoleMethodList,
 * so a list must be unregistered before it is destroyed. Apart from that, the code holds display
 * names for types and the process-wide current object.
 */
#include "IO/Console/ConsoleObjects.h"

#include "Core/HashTable.h"
#include "IO/Console/ConsoleNames.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <deque>

namespace io {

ConsoleObjects* g_consoleObjects = nullptr;

namespace {

// Keys are compared folded (A-Z as a-z). A probe is folded into a buffer on
// the stack and hashed eight bytes at a time.
constexpr std::size_t kProbeCapacity = 256;

// Reads n bytes, at most 8, and leaves the rest of the word zero. The memcpy allows any alignment.
inline std::uint64_t load64(const char* p, std::size_t n)
{
    std::uint64_t v = 0;
    std::memcpy(&v, p, n);
    return v;
}

// The key must already be folded, or names that differ only in case get different hashes. Mixing
// in the size tells a short tail from the same tail followed by zero bytes, which load64 makes
// equal.
std::uint32_t hashFolded(const char* key, std::size_t size)
{
    std::uint64_t h = 0x9E3779B97F4A7C15ull ^ size;
    std::size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        h ^= load64(key + i, 8);
        h *= 0xFF51AFD7ED558CCDull;
        h ^= h >> 32;
    }
    if (i < size) {
        h ^= load64(key + i, size - i);
        h *= 0xC4CEB9FE1A85EC53ull;
        h ^= h >> 29;
    }
    return static_cast<std::uint32_t>(h ^ (h >> 32));
}

// Folds eight bytes at once: each byte in 'A'..'Z' (and below 0x80) gets
// its 0x20 bit set.
inline std::uint64_t foldWord(std::uint64_t w)
{
    constexpr std::uint64_t kOnes = 0x0101010101010101ull;
    constexpr std::uint64_t kHigh = 0x8080808080808080ull;
    const std::uint64_t low = w & ~kHigh;
    // Adding 0x3F sets the top bit from 'A' on (0x41 + 0x3F = 0x80), and adding 0x25 sets it from
    // '[' on (0x5B + 0x25 = 0x80), so only A to Z has the first without the second. As low has its
    // top bits cleared, no sum passes 0xBE and nothing carries into the next byte.
    const std::uint64_t atLeastA = low + (0x80 - 'A') * kOnes;
    const std::uint64_t aboveZ = low + (0x80 - 'Z' - 1) * kOnes;
    const std::uint64_t upper = atLeastA & ~aboveZ & ~w & kHigh;
    // Moves the 0x80 marker down to 0x20, turning 'A' (0x41) into 'a' (0x61).
    return w | (upper >> 2);
}

inline void foldInto(char* out, std::string_view s)
{
    std::size_t i = 0;
    for (; i + 8 <= s.size(); i += 8) {
        std::uint64_t w;
        std::memcpy(&w, s.data() + i, 8);
        w = foldWord(w);
        std::memcpy(out + i, &w, 8);
    }
    // Must fold exactly as foldWord does: insert stores keys made here, and find looks them up
    // with a probe folded by words.
    for (; i < s.size(); ++i)
        out[i] = static_cast<char>(foldConsoleChar(s[i]));
}

std::string folded(std::string_view s)
{
    std::string out(s.size(), '\0');
    foldInto(out.data(), s);
    return out;
}

} // namespace

// Commands by key: open addressing over entries that keep the commands of
// one key in order of registration. Lookups take the key in two parts and
// never allocate.
class ConsoleObjects::Index {
public:
    struct Entry {
        std::uint32_t hash;
        std::string foldedKey;
        std::vector<IConsoleMethod*> methods;
    };

    void insert(const std::string& key, IConsoleMethod* method)
    {
        std::string f = folded(key);
        const std::uint32_t h = hashFolded(f.data(), f.size());
        if (Entry* e = find(h, f.data(), f.size()))
            e->methods.push_back(method);
        else {
            // Keeps at least half of the slots free, so a probe for an absent key meets a free one
            // and stops. The 33rd key gives 66 > 64 and doubles the table to 128. Growing comes
            // before the push_back, because grow places every entry and would place the new one
            // twice.
            if ((m_entries.size() + 1) * 2 > m_slots.size())
                grow();
            m_entries.push_back(Entry{h, std::move(f), {method}});
            place(static_cast<std::int32_t>(m_entries.size() - 1));
        }
    }

    void remove(const std::string& key, IConsoleMethod* method)
    {
        const std::string f = folded(key);
        Entry* e = find(hashFolded(f.data(), f.size()), f.data(), f.size());
        if (!e)
            return;
        auto it = std::find(e->methods.begin(), e->methods.end(), method);
        if (it != e->methods.end())
            e->methods.erase(it);
    }

    // The parts are joined without a separator, as in registerMethods, so a whole key with an
    // empty second part finds the same entry. The result is valid only until the next insert,
    // which may move the entries.
    const Entry* find(std::string_view first, std::string_view second) const
    {
        const std::size_t size = first.size() + second.size();
        if (size > kProbeCapacity) {
            std::string f = folded(first);
            f += folded(second);
            return const_cast<Index*>(this)->find(hashFolded(f.data(), f.size()), f.data(), f.size());
        }
        // Both parts side by side, folded eight bytes at a time (the zero
        // bytes after the key fold to zero).
        char probe[kProbeCapacity + 8];
        std::memcpy(probe, first.data(), first.size());
        std::memcpy(probe + first.size(), second.data(), second.size());
        // The loop loads whole words: with 13 key bytes its second step reads bytes 8 to 15, so 13
        // to 15 must be set. At 256 bytes the zeros fill the 8 spare ones.
        std::memset(probe + size, 0, 8);
        for (std::size_t i = 0; i < size; i += 8) {
            const std::uint64_t w = foldWord(load64(probe + i, 8));
            std::memcpy(probe + i, &w, 8);
        }
        return const_cast<Index*>(this)->find(hashFolded(probe, size), probe, size);
    }

private:
    Entry* find(std::uint32_t h, const char* key, std::size_t size)
    {
        if (m_slots.empty())
            return nullptr;
        // Works as a remainder because the slot count is a power of two, 64 or a doubling of it.
        const std::size_t mask = m_slots.size() - 1;
        for (std::size_t i = h & mask;; i = (i + 1) & mask) {
            const std::int32_t slot = m_slots[i];
            if (slot < 0)
                return nullptr;
            Entry& e = m_entries[static_cast<std::size_t>(slot)];
            if (e.hash == h && e.foldedKey.size() == size && std::memcmp(e.foldedKey.data(), key, size) == 0)
                return &e;
        }
    }

    void place(std::int32_t index)
    {
        const std::size_t mask = m_slots.size() - 1;
        std::size_t i = m_entries[static_cast<std::size_t>(index)].hash & mask;
        while (m_slots[i] >= 0)
            i = (i + 1) & mask;
        m_slots[i] = index;
    }

    void grow()
    {
        m_slots.assign(m_slots.empty() ? 64 : m_slots.size() * 2, -1);
        for (std::size_t k = 0; k < m_entries.size(); ++k)
            place(static_cast<std::int32_t>(k));
    }

    // Entries are never removed: a key whose commands are all unregistered
    // keeps an empty entry, ready for the next registration.
    std::vector<Entry> m_entries;
    // Each slot holds a position in m_entries, or -1 when free. Positions stay right when the
    // vector moves its entries; pointers would not.
    std::vector<std::int32_t> m_slots;
};

// Display names of type names: a chained hash table of 3011 buckets keyed
// without regard to case.
class ConsoleObjects::AliasTable {
public:
    struct Node : core::HashNode {
        Node(const std::string& key, const std::string& display) : core::HashNode(key), displayName(display) {}
        std::string displayName;
    };

    AliasTable() : m_table(0, core::HashTable::kDefaultBucketCount) {}

    const Node* find(const std::string& typeName) const
    {
        const int bucket = static_cast<int>(m_table.bucketOf(typeName));
        return static_cast<const Node*>(m_table.findNoCase(typeName, bucket));
    }

    bool insert(const std::string& typeName, const std::string& displayName)
    {
        // The first display name given for a type stays; a later one is refused.
        if (find(typeName))
            return false;
        m_table.insertFront(static_cast<int>(m_table.bucketOf(typeName)), new Node(typeName, displayName));
        return true;
    }

private:
    core::HashTable m_table;
};

ConsoleObjects::ConsoleObjects() : m_methods(new Index), m_typeAliases(new AliasTable) {}

ConsoleObjects::~ConsoleObjects() = default;

bool ConsoleObjects::registerMethods(const ConsoleMethodList& list)
{
    for (IConsoleMethod* method : list) {
        std::string key = method->getObjectName();
        key += method->getName();
        m_methods->insert(key, method);
        m_methodList.push_back(method);
    }
    return true;
}

bool ConsoleObjects::unregisterMethods(const ConsoleMethodList& list)
{
    for (IConsoleMethod* method : list) {
        // The key is read from the command itself, so the commands must still be alive here.
        std::string key = method->getObjectName();
        key += method->getName();
        m_methods->remove(key, method);
        auto it = std::find(m_methodList.begin(), m_methodList.end(), method);
        if (it != m_methodList.end())
            m_methodList.erase(it);
    }
    return true;
}

IConsoleMethod* ConsoleObjects::findActive(std::string_view first, std::string_view second) const
{
    const Index::Entry* e = m_methods->find(first, second);
    if (!e)
        return nullptr;
    // Several commands may share a key; the earliest registered one that is active now answers.
    for (IConsoleMethod* method : e->methods)
        if (method->isActive())
            return method;
    return nullptr;
}

IConsoleMethod* ConsoleObjects::findActive(std::string_view key) const { return findActive(key, {}); }

IConsoleMethod* ConsoleObjects::findMethod(std::string_view objectName, std::string_view name) const
{
    // Goes first so that a command really named getRange is found under its own name. Otherwise
    // getUseRelativePaths leaves UseRelativePaths, which matches the property useRelativePaths,
    // and the kind decides whether it may be read or set.
    if (IConsoleMethod* method = findActive(objectName, name))
        return method;
    // substr(3) would throw on a shorter name.
    if (name.size() < 3)
        return nullptr;
    const std::string_view rest = name.substr(3);
    if (startsWithNoCase(name, "get")) {
        IConsoleMethod* method = findActive(objectName, rest);
        if (method && (method->getKind() == CMKProperty || method->getKind() == CMKReadOnlyProperty))
            return method;
        return nullptr;
    }
    if (startsWithNoCase(name, "set")) {
        IConsoleMethod* method = findActive(objectName, rest);
        if (method && (method->getKind() == CMKProperty || method->getKind() == CMKWriteOnlyProperty))
            return method;
        return nullptr;
    }
    return nullptr;
}

bool ConsoleObjects::addTypeAlias(const std::string& typeName, const std::string& displayName)
{
    return m_typeAliases->insert(typeName, displayName);
}

bool ConsoleObjects::lookupTypeAlias(const std::string& typeName, std::string& displayName) const
{
    const AliasTable::Node* node = m_typeAliases->find(typeName);
    if (!node)
        return false;
    // Written only on a hit; after a miss displayName keeps what it held.
    displayName = node->displayName;
    return true;
}

std::string ConsoleObjects::resolveTypeAlias(const std::string& typeName) const
{
    std::string display;
    return lookupTypeAlias(typeName, display) ? display : typeName;
}

namespace {

ConsoleCurrentObject& currentObjectState()
{
    static ConsoleCurrentObject state;
    return state;
}

// The lower-cased copies live for the rest of the process: commands keep
// pointers to them.
std::deque<std::string>& objectNameCopies()
{
    static std::deque<std::string> copies;
    return copies;
}

} // namespace

void ConsoleObjects::setCurrentObject(const char* objectName, int accessMask, int category)
{
    if (!objectName)
        objectName = "";
    std::string copy = objectName;
    // Only the first letter changes: PlayerControl becomes playerControl.
    if (!copy.empty() && copy[0] >= 'A' && copy[0] <= 'Z')
        copy[0] = static_cast<char>(copy[0] + 32);
    // Appending to a deque leaves its elements in place, so c_str pointers to earlier copies stay
    // valid; a vector could move short strings along with their characters.
    objectNameCopies().push_back(std::move(copy));
    ConsoleCurrentObject& state = currentObjectState();
    state.name = objectName;
    state.lowerName = objectNameCopies().back().c_str();
    state.accessMask = accessMask;
    state.category = category;
}

const ConsoleCurrentObject& currentConsoleObject() { return currentObjectState(); }

} // namespace io
