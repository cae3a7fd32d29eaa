/*
 * Picks the two ring entries around a moment in the past and blends them into one matrix, with the
 * ring wrapping at its ends.
 */
#include "Physics/TransformHistory.h"

#include "Core/Math/Matrix.h"

#include <algorithm>
#include <cmath>

namespace physics {

HistoryBlend historyBlend(float age, int index)
{
    const float steps = age * kHistoryRate;
    float whole = std::floor(steps);
    const float fraction = steps - whole;
    // An age far beyond the ring (or not a number) looks back the limit.
    if (!(whole < static_cast<float>(kHistoryLookBackLimit)))
        whole = static_cast<float>(kHistoryLookBackLimit);
    const int n = static_cast<int>(whole);
    HistoryBlend blend;
    blend.t = 1.0f - fraction;
    // With index 5 and age 0.05, steps is about 1.5, so n is 1, newer is 3, older is 2 and t about
    // 0.5. With index 0, i is -2 and wraps to 14.
    int i = index - 1 - n;
    if (i < 0)
        i += kHistoryLength;
    if (i < 0 || i >= kHistoryLength)
        i = kHistoryLength - 1;
    blend.newer = i;
    blend.older = i - 1 < 0 ? kHistoryLength - 1 : i - 1;
    return blend;
}

void interpolateHistory(const math::Vec3& olderPosition, const math::Quat& olderRotation,
                        const math::Vec3& newerPosition, const math::Quat& newerRotation, float t, math::Mat4& out)
{
    math::Quat q;
    q.slerp(olderRotation, newerRotation, t);
    q.toMatrix(out);
    out.setTranslation(olderPosition + (newerPosition - olderPosition) * t);
}

} // namespace physics
