#pragma once
// The ring of past transforms that latency compensation reads: one entry per
// step, 16 entries, looked back into by an age in seconds with interpolation
// between the two entries around that age.

#include "Core/Math/Vector.h"

namespace math {
struct Mat4;
}

namespace physics {

constexpr int kHistoryLength = 16;
constexpr float kHistoryRate = 29.999998f;
constexpr int kHistoryLookBackLimit = 14;

// The two entries around an age and the weight of the newer one: the
// transform is entry older + (entry newer - entry older) * t.
struct HistoryBlend {
    int older = 0;
    int newer = 0;
    float t = 0.0f;
};

// For an age above 0, with index the next entry to be written.
HistoryBlend historyBlend(float age, int index);

// The transform t of the way from the older entry to the newer one (slerp
// of the rotations, linear translation).
void interpolateHistory(const math::Vec3& olderPosition, const math::Quat& olderRotation,
                        const math::Vec3& newerPosition, const math::Quat& newerRotation, float t, math::Mat4& out);

} // namespace physics
