#pragma once
// The process-wide table of type-name aliases that the math module fills at
// start-up ("Vec3", "Vec3&" and "const Vec3&" as "vec3", and the same for
// Vec2 and Vec4). Names are compared without regard to case.

#include <map>
#include <string>
#include <string_view>

namespace io {

class ReflectionRegistry {
public:
    // Stores or replaces the alias of a type name (a null name is ignored).
    void registerTypeAlias(const char* typeName, const char* alias);
    // The alias, or null when none is registered.
    const char* lookupTypeAlias(const char* typeName) const;

private:
    struct Less {
        using is_transparent = void;
        bool operator()(std::string_view a, std::string_view b) const;
    };
    std::map<std::string, std::string, Less> m_typeAliases;
};

// The registry of the process; null until created (createConsoleSingletons).
extern ReflectionRegistry* g_reflectionRegistry;

} // namespace io
