#pragma once
// The physics kind and grip kind a simple object template gives its objects,
// and their console value types "PhysicsType" and "PhysicsGripFlags".

#include "Physics/PhysicsGripFlags.h"

#include <string>
#include <string_view>

namespace world {

enum PhysicsType : int {
    PTNone = 0,
    PTPoint = 1,
    PTRotationalPoint = 2,
    PTMesh = 3,
    PTMechLegs = 4,
};

using PhysicsGripFlags = physics::PhysicsGripFlags;
using enum physics::PhysicsGripFlags;

// "None" … "MechLegs"; the number for a value outside the kinds.
void appendPhysicsTypeText(int value, std::string& out);
// A kind name (letter case ignored) or a number; false (value 0) otherwise.
bool readPhysicsType(std::string_view text, int& value);

// The name of a single grip bit; "PGFNoGrip" for every other value.
const char* physicsGripName(int value);
// One word: a grip name, the name prefixed "c_", or a number of at most three
// digits read as the name its value writes as. False (value PGFNoGrip) when
// nothing matches.
bool readPhysicsGrip(std::string_view text, int& value);

// Adds the two console value types (once; later calls do nothing).
void registerPhysicsConsoleTypes();

// Defines the console constants "c_PGFNoGrip" .. "c_PGFEngineDummyGrip" with
// their grip values: the console resolves every "c_" word before a command
// sees it, so without them a prefixed grip name would fail as an unknown
// constant instead of reading as its grip.
void definePhysicsGripConstants();

} // namespace world
