#pragma once
// The ragdoll tuning values: tweak variables made once with their defaults
// and read through their addresses, so a change from the console acts at the
// next use. Main thread only.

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

    // The sub-step length: ragdoll_dT, or 1/90 s when it is not a positive
    // finite number.
    float stepLength() const;
    // Most sub-steps one update may run; the rest of a longer backlog is
    // dropped.
    static constexpr int kMaxStepsPerUpdate = 32;
    static constexpr float kDefaultStepLength = 1.0f / 90.0f;
};

} // namespace anim
