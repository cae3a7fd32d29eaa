#pragma once
// One climber's movement on a ladder, step by step: the input that drives
// it (throttle, action to step off, sprint to slide down), the move along
// the ladder's up axis, the limits and exits at the top, the bottom and the
// ground, and the rays cast around the climber that stop it at obstacles
// and let it step off where there is room. The ladder container runs one
// step per simulation step; where the climber may stand is asked of a
// placement test the caller gives.

#include "Core/Math/Matrix.h"

#include <functional>

namespace game {

class Ladder;

// Where a soldier can be put: true when the transform is free for it.
using LadderPlacementTest = std::function<bool(const math::Mat4&)>;

struct LadderClimber {
    // The action input's value: non-zero asks to step off.
    float exitRequest = 0.0f;
    // -1 to 1, or the skid value while sliding.
    float climbInput = 0.0f;
    // 0 to 3 (LadderExit).
    int exitType = 0;
    // Kept within -30..30 and brought back to 0 over the steps.
    float impulse = 0.0f;
    bool sliding = false;
    bool movingUp = false;
    bool movingDown = false;
};

// The input of one step: the action's value (0 when not valid), whether
// sprint is pressed (above 0.5, or the alternate sprint non-zero), the
// throttle's value (0 when not valid). Sliding starts on sprint while
// moving down, away from the get-off phase near the top.
void ladderTakeInput(LadderClimber& climber, Ladder& ladder, float height, float action, bool sprint,
                     float throttle);
// Adds to the impulse, kept within -30..30.
void ladderAddImpulse(LadderClimber& climber, float value);

// The transform of the move of one step (the container's transform moved
// along its up axis), with the flags moving up and down set from the input
// and the look: looking down by the down-angle limit or more, or sliding,
// turns the input around.
math::Mat4 ladderClimbMove(LadderClimber& climber, Ladder& ladder, const math::Mat4& current, float lookDownDegrees,
                           float dt);

// 0 free, 1 a hit below or behind the climber (step off to the side), 2 a
// hit above (no movement). Without a climber every ray is cast.
int ladderExitRayTest(Ladder& ladder, const math::Mat4& transform, const LadderClimber* climber,
                      const LadderPlacementTest& canPlace);

enum LadderStepResult : int {
    LSRMoved = 0,   // the container takes the new transform
    LSRStayed = 1,  // nothing moves this step
    LSRExited = 2,  // the climber was put down at the exit (exit type kept)
};

// One step of the climb (the container's update after its base update).
// out receives the container's new transform when moved.
LadderStepResult ladderClimbStep(LadderClimber& climber, Ladder& ladder, const math::Mat4& current,
                                 float lookDownDegrees, float dt, const LadderPlacementTest& canPlace,
                                 math::Mat4& out);

} // namespace game
