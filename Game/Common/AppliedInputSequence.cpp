#include "Game/Common/AppliedInputSequence.h"

namespace game {

namespace {
// Main thread only, like the simulation step that sets and reads it.
int g_appliedInputSequence = 0;
} // namespace

int getAppliedInputSequence()
{
    return g_appliedInputSequence;
}

void setAppliedInputSequence(int sequence)
{
    g_appliedInputSequence = sequence;
}

} // namespace game
