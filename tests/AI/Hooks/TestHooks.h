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
    // The records the tables hold now: object records by kind, and weapon
    // records.
    void (*countRecords)(int* direct, int* perceived, int* weapons);
    // The kind of the record a handle names (0 direct, 1 perceived); -1 for
    // none.
    int (*recordKind)(int handle);
    // The overall strength of the record's Unit part; -1 without one.
    float (*unitStrength)(int handle);
    // The number of weapon records the record's Armament part holds; -1
    // without one.
    int (*armedWeapons)(int handle);
    // Refreshes the record at the time and answers its Unit part's overall
    // strength; -1 without a record or Unit part.
    float (*refreshedStrength)(int handle, double now);
    // Makes the information environment over the given ground rectangle for
    // two sides (the level's main loop, which would make it, is not part of
    // the library yet) and has both sides re-read their named interfaces;
    // false when one exists.
    bool (*startEnvironment)(float originX, float originZ, float width, float depth);
    // The units the side knows within radius of the point: up to capacity
    // handles into out; answers their number.
    int (*findUnits)(int side, float x, float z, float radius, int* out, int capacity);
    // Exports the running level's meshes for the navigation generator
    // (the path-finding commands that would are not part of the library
    // yet), with fixed infantry and vehicle parameters; false when the
    // game's interfaces are missing or the export fails.
    bool (*exportNavigation)();
    // Builds the map from the generator's output of the running level
    // (portal costs as straight lines), saves it and loads it back. Answers
    // the polygon count, -1 when the build fails, -2 when the files do not
    // load back to the same mesh, -3 when the generator's debug meshes do
    // not load one per island; `inside` gets the number of walkable
    // polygons whose centre lies within a static object's box.
    int (*buildNavigation)(const char* mapName, int* inside);
};

using BotmindTestHooksFunction = const BotmindTestHooks* (*)();

} // namespace ai::test
