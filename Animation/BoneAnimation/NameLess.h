#pragma once
// The order of the animation tables keyed by name: names compare without
// regard to letter case, as content spells them either way.

#include <string>

namespace anim {

struct NameLess {
    bool operator()(const std::string& a, const std::string& b) const;
};

} // namespace anim
