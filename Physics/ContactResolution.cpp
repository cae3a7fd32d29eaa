#include "Physics/ContactResolution.h"

#include "Physics/IPhysicsNode.h"

#include <algorithm>
#include <cmath>

namespace physics {

namespace {

constexpr float kMeanFlush = 1e-6f;
constexpr float kMinTotalMass = 1e-6f;
constexpr float kMinApproachSum = 0.0001f;
constexpr float kMinSlidingSquared = 0.001f;

float mergeComponent(float accumulator, float value)
{
    if (accumulator == 0.0f)
        return value;
    if ((accumulator > 0.0f && value > 0.0f) || (accumulator < 0.0f && value < 0.0f))
        return std::fabs(value) > std::fabs(accumulator) ? value : accumulator;
    return accumulator + value;
}

// The first body's share: the other's mass over the total. Bodies without
// a usable total mass share evenly.
float massShare(float massA, float massB, bool clamp)
{
    const float total = massA + massB;
    float a = total > kMinTotalMass && std::isfinite(total) ? massB / total : 0.5f;
    if (!std::isfinite(a))
        a = 0.5f;
    if (clamp)
        a = std::clamp(a, kMinMassShare, kMaxMassShare);
    return a;
}

void wakeIfSleeping(IPhysicsNode& node)
{
    if (node.isSleeping())
        node.wakeUp();
}

} // namespace

void mergeCorrection(math::Vec3& accumulator, const math::Vec3& value)
{
    accumulator.x = mergeComponent(accumulator.x, value.x);
    accumulator.y = mergeComponent(accumulator.y, value.y);
    accumulator.z = mergeComponent(accumulator.z, value.z);
}

void addToRunningMean(math::Vec3& mean, int count, const math::Vec3& value)
{
    const float n = static_cast<float>(count);
    mean = (mean * n + value) * (1.0f / (n + 1.0f));
    mean.zeroSmallComponents(kMeanFlush);
}

MassShares splitByMass(IPhysicsNode& a, IPhysicsNode& b, bool aStatic, bool bStatic, bool particle, float vn)
{
    MassShares s;
    const bool majorA = a.isMajorActor();
    const bool majorB = b.isMajorActor();
    if (majorA && !majorB) {
        s = {0.0f, -1.0f, 0.0f, -1.0f};
        if (!aStatic)
            wakeIfSleeping(b);
        return s;
    }
    if (!majorA && majorB) {
        s = {1.0f, 0.0f, 1.0f, 0.0f};
        if (!bStatic)
            wakeIfSleeping(a);
        return s;
    }
    const float massA = a.getMass();
    const float massB = b.getMass();
    if (a.isSleeping()) {
        s.a = 0.0f;
        s.b = -1.0f;
    } else if (b.isSleeping()) {
        s.a = 1.0f;
        s.b = 0.0f;
    } else {
        s.a = massShare(massA, massB, !particle);
        s.b = s.a - 1.0f;
    }
    s.ca = s.a;
    s.cb = s.b;
    if (!particle) {
        if ((a.getSleepCounter() != 0 || aStatic) && b.getSleepCounter() == 0 && !bStatic) {
            if (massB * 1.0f < -(massA * vn)) {
                b.wakeUp();
                s.a = massShare(massA, massB, true);
                s.b = s.a - 1.0f;
            }
        } else if (a.getSleepCounter() == 0 && !aStatic) {
            if (massA * 1.0f < -(massB * vn)) {
                a.wakeUp();
                s.a = massShare(massA, massB, true);
                s.b = s.a - 1.0f;
            }
        }
        if (std::fabs(vn) > kHardImpactSpeed && !aStatic && !bStatic) {
            s.ca = 0.5f;
            s.cb = -0.5f;
        }
    }
    return s;
}

void contactVelocityChanges(const std::vector<ContactRecord>& records, std::vector<math::Vec3>& changes)
{
    changes.clear();
    float sum = 0.0f;
    for (const ContactRecord& r : records)
        sum += std::max(0.0f, r.approachSpeed);
    const float k = sum > kMinApproachSum ? 1.0f / sum : sum;
    for (const ContactRecord& r : records) {
        const float v = std::max(0.0f, r.approachSpeed);
        const math::Vec3 w = r.reversedVelocity * (k * v);
        const float e = k * v * r.approachSpeed;
        const math::Vec3 tangent = w - r.normal * e;
        math::Vec3 t;
        float friction = r.friction;
        if (tangent.lengthSquared() > kMinSlidingSquared) {
            t = tangent;
            t.normalize();
            math::Vec3 direction = w;
            direction.normalize();
            const float c = math::Vec3::dot(direction, r.normal);
            friction = (1.0f - c * c * c) * r.friction * 1.0f;
        }
        math::Vec3 dv = (r.normal + t * friction) * ((r.elasticity * 1.0f + 1.0f) * e);
        if (dv.lengthSquared() > kMaxVelocityChange * kMaxVelocityChange)
            dv.setLength(kMaxVelocityChange);
        changes.push_back(dv);
    }
}

} // namespace physics
