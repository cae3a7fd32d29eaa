/*
 * Converts unlock branches to and from their names and offers both directions to the console as an
 * enum type.
 */
#include "Game/Common/UnlockBranch.h"

#include "IO/Console/ConsoleTypes.h"

namespace game {

namespace {

// Indexed by the enum value, so the order must match UnlockBranch and the bounds of 4 below must
// match the length.
const char* const kUnlockBranchNames[] = {"UB_First", "UB_Second", "UB_Player", "UB_SquadLeader"};

void printUnlockBranch(int value, std::string& out)
{
    out += unlockBranchName(value);
}

} // namespace

std::string unlockBranchName(int value)
{
    return value >= 0 && value < 4 ? kUnlockBranchNames[value] : "None";
}

bool parseUnlockBranch(std::string_view word, int& value)
{
    for (int i = 0; i < 4; ++i) {
        if (word == kUnlockBranchNames[i]) {
            value = i;
            return true;
        }
    }
    value = UB_First;
    return false;
}

void registerUnlockBranchConsoleType()
{
    // Static, because the registry is given this object's address. The lookup by name below avoids
    // registering it twice.
    static io::ConsoleType type;
    static bool made = false;
    if (!made) {
        made = true;
        static const io::ConsoleEnumInfo info{&parseUnlockBranch, &printUnlockBranch};
        io::makeConsoleEnumType(type, "UnlockBranch", info);
    }
    if (!io::findConsoleType(type.name))
        io::registerConsoleType(&type);
}

} // namespace game
