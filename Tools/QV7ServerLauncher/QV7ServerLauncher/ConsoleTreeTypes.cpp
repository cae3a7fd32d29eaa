/*
 * Turns console type names into editor kinds and style flags, and takes dotted command names and
 * leading numbers apart. The functions keep no state; kindForConsoleType only adds bits to flags,
 * so a caller wanting a clean set starts from 0.
 */
#include "Tools/QV7ServerLauncher/QV7ServerLauncher/ConsoleTreeTypes.h"

#include "Core/StringUtils.h"

#include <climits>

namespace launcher {

int kindForConsoleType(const std::string& typeName, unsigned& flags, bool hasRange)
{
    auto is = [&](const char* name) { return core::equalsNoCase(typeName, name); };
    auto endsWith = [&](const char* tail) { return endsWithNoCase(typeName, tail); };
    if (is("float")) {
        flags |= TreeFlagFloat | TreeFlagLiveUpdate;
        return hasRange ? 10 : 3;
    }
    if (is("int"))
        return 10;
    if (is("uint")) {
        flags |= TreeFlagUnsigned;
        return 10;
    }
    if (is("U32"))
        return 10;
    if (is("std::string"))
        return 3;
    if (is("bool"))
        return 5;
    // Matching the tail lets a qualified name such as "math::Vec2" through. "Vec3Color" does not
    // end in "Vec3" and so still reaches its own rule below.
    if (endsWith("Vec2")) {
        flags |= TreeFlagBundle2;
        return 6;
    }
    if (endsWith("Vec3")) {
        flags |= TreeFlagBundle3;
        return 6;
    }
    if (endsWith("Vec4")) {
        flags |= TreeFlagBundle4;
        return 6;
    }
    if (endsWith("RandomDistribution")) {
        flags |= TreeFlagRandomDistribution;
        return 6;
    }
    if (is("Vec3Color")) {
        flags |= TreeFlagColorInt;
        return 7;
    }
    if (is("Vec3ColorFloat")) {
        flags |= TreeFlagColorFloat;
        return 7;
    }
    if (is("Vec3ColorFloatIntensity")) {
        flags |= TreeFlagColorIntensity;
        return 7;
    }
    if (is("COLORREF")) {
        flags |= TreeFlagColorRef;
        return 7;
    }
    if (is("CurveEnvelope")) {
        flags |= TreeFlagLiveUpdate;
        return 8;
    }
    if (is("ExecuteButton")) {
        flags |= TreeFlagAction;
        return 2;
    }
    if (is("ComboItem")) {
        flags |= TreeFlagComboItem;
        return 4;
    }
    if (is("Slider"))
        return 9;
    if (is("TexturePalette")) {
        flags |= TreeFlagAction;
        return 3;
    }
    // A range matters only for float and for names that no rule above knows.
    return hasRange ? 4 : 0;
}

std::string beforeFirstDot(const std::string& text)
{
    // Without a dot, find gives npos and the whole text is returned.
    return text.substr(0, text.find('.'));
}

std::string afterLastDot(const std::string& text)
{
    const std::size_t dot = text.rfind('.');
    // "a.b.c" gives "c". No dot and a final dot both give an empty text, which callers take as
    // "not dotted".
    return dot == std::string::npos ? std::string() : text.substr(dot + 1);
}

bool endsWithNoCase(const std::string& text, const std::string& tail)
{
    // The size test comes first because the unsigned subtraction would wrap for a text shorter
    // than the tail.
    return text.size() >= tail.size() && core::equalsNoCase(text.substr(text.size() - tail.size()), tail);
}

int readLeadingInt(const std::string& text)
{
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r' ||
                               text[i] == '\v' || text[i] == '\f'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    long long value = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        value = value * 10 + (text[i] - '0');
        // Holding the value at 2147483648 keeps the next multiplication in range however many
        // digits follow. The one step above INT_MAX lets "-2147483648" come out exactly; without
        // the sign, the last check lowers it to INT_MAX.
        if (value > static_cast<long long>(INT_MAX) + 1)
            value = static_cast<long long>(INT_MAX) + 1;
        ++i;
    }
    if (negative)
        value = -value;
    if (value > INT_MAX)
        value = INT_MAX;
    return static_cast<int>(value);
}

} // namespace launcher
