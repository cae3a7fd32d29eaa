// The registry of weapon-held objects and the program's pointer to it.

#include "Scene/Object/ObjectRegistry.h"

namespace world {

namespace {
ObjectRegistry* g_objectRegistry = nullptr;
} // namespace

ObjectRegistry::ObjectRegistry()
{
    // A second registry made while the first lives works as a plain map, but getObjectRegistry
    // keeps returning the first.
    if (!g_objectRegistry)
        g_objectRegistry = this;
}

ObjectRegistry::~ObjectRegistry()
{
    // The end of a registry that is not the program's must leave the pointer alone, or the one
    // still in use would be lost.
    if (g_objectRegistry == this)
        g_objectRegistry = nullptr;
}

bool ObjectRegistry::add(std::uint32_t key, IObject* object)
{
    if (!object)
        return false;
    return m_entries.emplace(key, object).second;
}

bool ObjectRegistry::remove(std::uint32_t key)
{
    // Only the map entry goes; the object itself is not released here.
    return m_entries.erase(key) != 0;
}

IObject* ObjectRegistry::find(std::uint32_t key) const
{
    auto it = m_entries.find(key);
    return it == m_entries.end() ? nullptr : it->second;
}

ObjectRegistry* getObjectRegistry()
{
    return g_objectRegistry;
}

} // namespace world
