#pragma once
// The answer texts of the AI template managers, made with one allocation
// (scripts make templates by the thousand).

#include <cstring>
#include <string>

namespace ai {

inline std::string joined(const char* before, const std::string& name, const char* after)
{
    const std::size_t a = std::strlen(before), b = std::strlen(after);
    std::string text;
    text.reserve(a + name.size() + b);
    text.append(before, a).append(name).append(after, b);
    return text;
}

} // namespace ai
