#pragma once
// The unlock branch of kit and item templates and its console type
// "UnlockBranch": the names UB_First, UB_Second, UB_Player and
// UB_SquadLeader for 0 to 3.

#include "IO/Console/ConsoleBinding.h"

#include <string>
#include <string_view>

namespace game {

enum UnlockBranch : int {
    UB_First = 0,
    UB_Second = 1,
    UB_Player = 2,
    UB_SquadLeader = 3,
};

// The name of 0 to 3, "None" for any other value.
std::string unlockBranchName(int value);
// 0 to 3 for the four names; any other word gives 0 and false.
bool parseUnlockBranch(std::string_view word, int& value);
// Registers the console type "UnlockBranch" (once).
void registerUnlockBranchConsoleType();

} // namespace game

QV_CONSOLE_TYPE_NAME(game::UnlockBranch, "UnlockBranch")
