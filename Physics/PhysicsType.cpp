/*
 * Converts physics type numbers to names and back through one shared table, so a written type from
 * 0 to 4 reads back unchanged.
 */
#include "Physics/PhysicsType.h"

#include <cstdio>
#include <istream>
#include <ostream>

namespace physics {

namespace {

// The index is the type number, so the order must not change.
const char* const kNames[] = {"None", "Point", "RotationalPoint", "Mesh", "MechLegs"};

} // namespace

const char* physicsTypeName(int type)
{
    return type >= 1 && type <= 4 ? kNames[type] : kNames[0];
}

void writePhysicsType(std::ostream& stream, int type)
{
    stream << physicsTypeName(type);
}

int physicsTypeFromToken(const std::string& token)
{
    std::string word = token;
    int number = 0;
    // sscanf stops at the first character that does not fit, so "2x" also counts as 2 and becomes
    // "RotationalPoint".
    if (token.size() <= 3 && std::sscanf(token.c_str(), "%d", &number) == 1)
        word = physicsTypeName(number);
    for (int i = 0; i < 5; ++i)
        if (word == kNames[i])
            return i;
    return 0;
}

bool readPhysicsType(std::istream& stream, int& type)
{
    std::string token;
    if (!(stream >> token)) {
        type = 0;
        return false;
    }
    type = physicsTypeFromToken(token);
    return true;
}

} // namespace physics
