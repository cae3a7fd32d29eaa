/*
 * Keeps alias strings in a map ordered without regard to case, so a lookup succeeds whatever
 * letter case the name was registered in.
 */
#include "IO/Console/ReflectionRegistry.h"

#include "IO/Console/ConsoleNames.h"

namespace io {

ReflectionRegistry* g_reflectionRegistry = nullptr;

bool ReflectionRegistry::Less::operator()(std::string_view a, std::string_view b) const
{
    return compareNoCase(a, b) < 0;
}

void ReflectionRegistry::registerTypeAlias(const char* typeName, const char* alias)
{
    if (!typeName)
        return;
    // A null alias is stored as an empty string, so lookup returns "" for it and null only for
    // unregistered names.
    m_typeAliases[typeName] = alias ? alias : "";
}

const char* ReflectionRegistry::lookupTypeAlias(const char* typeName) const
{
    if (!typeName)
        return nullptr;
    auto it = m_typeAliases.find(std::string_view(typeName));
    return it == m_typeAliases.end() ? nullptr : it->second.c_str();
}

} // namespace io
