#pragma once
// The registry of weapon-held objects: an ordered map from a key the weapon
// code chooses to the object it keeps there. The game server makes one when
// it is built and frees it when it goes; the first registry made is the
// program's (getObjectRegistry), and destroying that one leaves the program
// without a registry until another is made.

#include <cstddef>
#include <cstdint>
#include <map>

namespace world {

class IObject;

class ObjectRegistry {
public:
    ObjectRegistry();
    ~ObjectRegistry();
    ObjectRegistry(const ObjectRegistry&) = delete;
    ObjectRegistry& operator=(const ObjectRegistry&) = delete;

    // Files the object under the key; false (nothing changed) for a null
    // object or a key already in use.
    bool add(std::uint32_t key, IObject* object);
    // False when the key was not filed.
    bool remove(std::uint32_t key);
    // The object of the key, or null.
    IObject* find(std::uint32_t key) const;
    std::size_t size() const { return m_entries.size(); }
    void clear() { m_entries.clear(); }
    const std::map<std::uint32_t, IObject*>& entries() const { return m_entries; }

private:
    std::map<std::uint32_t, IObject*> m_entries;
};

// The program's registry, or null.
ObjectRegistry* getObjectRegistry();

} // namespace world
