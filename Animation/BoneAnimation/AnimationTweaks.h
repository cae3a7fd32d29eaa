#pragma once
// The tweak variables of the animation system instances, their playing
// bundles and the movement triggers: created once (at start-up) and read
// through their live values, so a change through the console acts at once.

namespace anim {

struct AnimationTweaks {
    float* smoothSet;        // anim_smoothSet: direction smoothing rate
    float* surfaceInterpolate; // anim_surfaceInterpolate: slope smoothing factor
    int* skipSync;           // anim_skipSync: no time synchronisation when not 0
    int* debugToFile;        // anim_debugToFile: kept for scripts, read by nothing
    float* offsetBackwardTime; // anim_offsetBackwardTime: phase of a backward blend
    float* test;             // anim_test: the middle band of a walk start
    float* startLeftOffset;  // anim_startLeftOffset
    float* startRightOffset; // anim_startRightOffset
    float* test2;            // anim_test2: base weight of a slope bundle
    int* test3;              // anim_test3: whether the side slope weighs in
};

// Creates the variables on the first call.
const AnimationTweaks& animationTweaks();

} // namespace anim
