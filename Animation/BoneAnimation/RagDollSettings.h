#pragma once
// The ragdoll tuning values: tweak variables made once with their defaults
// and read through their addresses, so a change from the console acts at the
// next use. Main thread only.
//
// Scripts may set any number; checked() brings every value back into its
// range (a value that is not finite takes its default), and the entry points
// of ragdoll work (making, updating, pushing a ragdoll, the manager's frame,
// a definition's particle, a network state) call it before they read:
//   ragdoll_iterations 0..16, ragdoll-max-inherit-speed 0..1000 m/s,
//   ragdoll_net_interpolate 0..1, ragdoll_gravityOverTime 0..60 s,
//   ragdoll_slowMotion 0..10 (ragdoll_dT: see stepLength),
//   ragdoll_clientMaxUpdateTime 0..1000 ms, ragdoll_sleep 0..60 s,
//   ragdoll_sleepDelta 0..10, ragdoll_completeCollRadius 0..10 m,
//   ragdoll_expRotateForce -100..100, the three bone sizes 0..1 m,
//   ragdoll_collMid 0..1, the three leg angles -100..100, the two leg
//   factors -10..10. The switches (flags and the networked-bone mask) take
//   any integer.

namespace anim {

struct RagDollSettings {
    float* maxInheritSpeed;
    int* netDebug;
    int* netBoneEnable;
    float* netInterpolate;
    float* gravityOverTime;
    float* dT;
    float* slowMotion;
    int* enableForce;
    int* iterations;
    float* clientMaxUpdateTime;
    float* sleep;
    float* sleepDelta;
    int* useObjectCollision;
    int* useCapsuleCollision;
    float* completeCollRadius;
    int* useLandCollision;
    int* useConstraints;
    int* useAngularConstraints;
    float* expRotateForce;
    float* boneSize;
    float* kneeBoneSize;
    float* bodyBoneSize;
    float* collMid;
    float* legBackAngle;
    float* legForwardAngle;
    float* legForwardFactor;
    float* legPointForwardAngle;
    float* legPointForwardFactor;

    // Creates the variables on the first call.
    static const RagDollSettings& get();
    // get(), with every value brought into its range first.
    static const RagDollSettings& checked();
    static constexpr int kMaxIterations = 16;

    // The sub-step length: ragdoll_dT, or 1/90 s when it is not a positive
    // finite number.
    float stepLength() const;
    // Most sub-steps one update may run; the rest of a longer backlog is
    // dropped.
    static constexpr int kMaxStepsPerUpdate = 32;
    static constexpr float kDefaultStepLength = 1.0f / 90.0f;
};

} // namespace anim
