#pragma once

// Console display names of the vector types. The math module registers these
// with the console's type-alias registry at start-up, in this order.

namespace math {

struct ConsoleTypeAlias {
    const char* typeName;
    const char* alias;
};

inline constexpr ConsoleTypeAlias kConsoleTypeAliases[] = {
    {"Vec2", "vec2"}, {"Vec2&", "vec2"}, {"const Vec2&", "vec2"},
    {"Vec3", "vec3"}, {"Vec3&", "vec3"}, {"const Vec3&", "vec3"},
    {"Vec4", "vec4"}, {"Vec4&", "vec4"}, {"const Vec4&", "vec4"},
};

} // namespace math
