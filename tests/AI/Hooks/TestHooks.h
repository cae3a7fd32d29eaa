#pragma once
// What the test hooks library (libbotmind_testhooks.so: the AI library's
// sources with these hooks) lets an in-process test read inside the loaded
// library. The test finds the table through the exported function
// botmindTestHooks.

#include <cstdint>

namespace ai::test {

struct BotmindTestHooks {
    // The library's interface-table entry of a name; null when none.
    void* (*interfaceEntry)(const char* name);
    // The seed of the library's random generator; 0 when there is none.
    std::uint32_t (*randomSeed)();
    // Whether the object- and weapon-information tables exist.
    bool (*handleTablesExist)();
    // The number of the library's services alive now.
    int (*liveServices)();
};

using BotmindTestHooksFunction = const BotmindTestHooks* (*)();

} // namespace ai::test
