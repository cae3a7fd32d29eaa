// The readings of a player's input record that the input handling shares.

#include "Game/Common/PlayerInput.h"
#include "Game/GameLogic/InputRoutines.h"

#include <gtest/gtest.h>

namespace game {
namespace {

struct SprintCase {
    const char* name;
    bool throttleFlag;
    float throttle;
    int sprintInput;   // PINone: none
    bool sprintFlag;
    float sprintValue;
    bool expected;
};

TEST(InputRoutinesTest, SprintNeedsForwardThrottleAndAPressedSprintInput)
{
    const SprintCase cases[] = {
        {"sprint", true, 0.3f, PISprint, true, 1.0f, true},
        {"alternative sprint", true, 0.3f, PIAltSprint, true, 1.0f, true},
        {"standing", true, 0.0f, PISprint, true, 1.0f, false},
        {"backwards", true, -1.0f, PISprint, true, 1.0f, false},
        {"throttle value without its flag", false, 1.0f, PISprint, true, 1.0f, false},
        {"sprint value without its flag", true, 1.0f, PISprint, false, 1.0f, false},
        {"sprint half pressed", true, 1.0f, PISprint, true, 0.5f, false},
        {"no sprint", true, 1.0f, PINone, false, 0.0f, false},
    };
    for (const SprintCase& c : cases) {
        PlayerInput input;
        input.values[PIThrottle] = c.throttle;
        input.setValid(PIThrottle, c.throttleFlag);
        if (c.sprintInput != PINone) {
            input.values[c.sprintInput] = c.sprintValue;
            input.setValid(c.sprintInput, c.sprintFlag);
        }
        EXPECT_EQ(isSprintRequested(input), c.expected) << c.name;
    }
}

} // namespace
} // namespace game
