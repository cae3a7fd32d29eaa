#pragma once
// The text form of the physics type that templates and scripts use:
// "None", "Point", "RotationalPoint", "Mesh", "MechLegs" for 0 to 4.

#include <iosfwd>
#include <string>

namespace physics {

// The name of the type; any value outside 1..4 is "None".
const char* physicsTypeName(int type);
void writePhysicsType(std::ostream& stream, int type);
// Reads one token. A token of at most three characters that reads as a
// decimal number stands for that number's name ("3" is "Mesh", "7" is
// "None"). Names are compared with letter case; no match gives 0. False
// when the stream held no token.
bool readPhysicsType(std::istream& stream, int& type);
// The same for one token given as text.
int physicsTypeFromToken(const std::string& token);

} // namespace physics
