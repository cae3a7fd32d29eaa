#pragma once
// A count of the changes that can alter which AI weapon information a list
// of weapons yields and which slot each goes to: a weapon information
// attached to a weapon or destroyed, its alternate select switched, a weapon
// template's values set. Whoever keeps what it read from weapon information
// (the Armament's slots) reads again once the count has moved, so it never
// hands out information that has been freed meanwhile. Main thread only.

#include <cstdint>

namespace ai {

class WeaponChangeCount {
public:
    // Never 0, so 0 can stand for "read nothing yet".
    static std::uint64_t current() { return s_count; }
    static void note() { ++s_count; }

private:
    static inline std::uint64_t s_count = 1;
};

} // namespace ai
