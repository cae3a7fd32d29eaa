#pragma once
// Building the save lines of the effect templates: "ObjectTemplate.<name> "
// and the value in the console's text form, each line ended by a newline.

#include "Core/Math/Random.h"
#include "Core/Math/Vector.h"
#include "IO/Console/ConsoleNames.h"
#include "IO/Console/ConsoleTypes.h"

#include <charconv>
#include <cstring>
#include <string>

namespace world::effectsave {

// Whether the value's save text differs from the other's: a value that is
// written only when it is not its default must read back to a value that is
// not the default either, so the texts are compared, not the values.
inline bool differsInText(float value, float other)
{
    if (value == other)
        return false;
    char a[32], b[32];
    const auto ra = std::to_chars(a, a + sizeof(a), value, std::chars_format::general, 6);
    const auto rb = std::to_chars(b, b + sizeof(b), other, std::chars_format::general, 6);
    return ra.ptr - a != rb.ptr - b || std::memcmp(a, b, static_cast<std::size_t>(ra.ptr - a)) != 0;
}

inline bool differsInText(const math::Vec3& v, float other)
{
    return differsInText(v.x, other) || differsInText(v.y, other) || differsInText(v.z, other);
}

inline void start(std::string& text, const char* name)
{
    text += "ObjectTemplate.";
    text += name;
    text += ' ';
}

inline void floatLine(std::string& text, const char* name, float value)
{
    start(text, name);
    io::appendConsoleFloat(text, value);
    text += '\n';
}

inline void intLine(std::string& text, const char* name, int value)
{
    start(text, name);
    io::appendConsoleInt(text, value);
    text += '\n';
}

inline void u32Line(std::string& text, const char* name, unsigned value)
{
    start(text, name);
    io::appendConsoleU32(text, value);
    text += '\n';
}

inline void boolLine(std::string& text, const char* name, bool value)
{
    start(text, name);
    text += value ? "1\n" : "0\n";
}

// A text value as one console argument: quoted when it holds a blank, so a
// name set through a quoted argument reads back whole, or begins with '>',
// which would read as a redirection.
inline void appendTextValue(std::string& text, const std::string& value)
{
    bool blank = !value.empty() && value[0] == '>';
    for (char c : value)
        blank = blank || io::isConsoleBlank(c) || io::isConsoleSpace(c);
    if (!blank) {
        text += value;
        return;
    }
    text += '"';
    text += value;
    text += '"';
}

inline void textLine(std::string& text, const char* name, const std::string& value)
{
    start(text, name);
    appendTextValue(text, value);
    text += '\n';
}

inline void vecLine(std::string& text, const char* name, const float* values, int count)
{
    start(text, name);
    io::appendConsoleFloats(text, values, count);
    text += '\n';
}

inline void vec3Line(std::string& text, const char* name, const math::Vec3& v)
{
    const float values[3] = {v.x, v.y, v.z};
    vecLine(text, name, values, 3);
}

inline void vec4Line(std::string& text, const char* name, const math::Vec4& v)
{
    const float values[4] = {v.x, v.y, v.z, v.w};
    vecLine(text, name, values, 4);
}

inline void vec2Line(std::string& text, const char* name, const math::Vec2& v)
{
    const float values[2] = {v.x, v.y};
    vecLine(text, name, values, 2);
}

// The distribution's text form: type name, a, b and the sign flag.
inline void distributionLine(std::string& text, const char* name, const math::RandomDistribution& d)
{
    start(text, name);
    text += math::randomDistributionTypeName(d.type);
    text += '/';
    io::appendConsoleFloat(text, d.a);
    text += '/';
    io::appendConsoleFloat(text, d.b);
    text += d.randomSign ? "/1\n" : "/0\n";
}

} // namespace world::effectsave
