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
    // A bot for the player of the index (its object for the side) with one
    // plan: a parallel of If(ObjectDistance(object, 20 m, horizontally)) {a
    // serial of two counting statements, the first finishing at once} else
    // {a 2 s wait}, and a never-taken branch with a trigger and a pose.
    // False when a plan runs already or the player has no object record.
    bool (*startPlan)(int playerIndex, int side, int objectHandle);
    // One step of the plan through the bot's interpreter table; the flags
    // as the plan reported them. False without a plan.
    bool (*stepPlan)(bool* ok, bool* finished);
    // The steps of counting statement 0 or 1; -1 without a plan.
    int (*planSteps)(int which);
    // The plan's print (as the plan dump writes it) into out; its length.
    int (*printPlan)(char* out, int capacity);
    // Deletes the plan and its bot (the game's player stays).
    void (*endPlan)();
    // A strategic area for every control point of the game ("CP" and its
    // id), then the navigation-ready refresh from the game; up to capacity
    // areas as (x, y, z, half diagonal, side 1 status) into out. Answers
    // the number of areas made; -1 without the strategic object manager.
    int (*areasFromControlPoints)(float* out, int capacity);
};

using BotmindTestHooksFunction = const BotmindTestHooks* (*)();

} // namespace ai::test
