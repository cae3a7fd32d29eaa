/*
 * Works out how two bodies in contact share the response and how their velocities change.
 * splitByMass gives the signed shares and may wake a sleeping body, while mergeCorrection and
 * addToRunningMean combine values from several contacts. contactVelocityChanges turns the contact
 * records into one change per record, and keepConservative then scales those changes down for a
 * given node. These two work by index, so the second needs the same records in the same order as
 * the first.
 */
#include "Physics/ContactResolution.h"

#include "Physics/IPhysicsNode.h"
#include "Physics/PhysicsNode.h"
#include "Core/Math/Matrix.h"

#include <algorithm>
#include <cmath>

namespace physics {

namespace {

constexpr float kMeanFlush = 1e-6f;
constexpr float kMinTotalMass = 1e-6f;
constexpr float kMinApproachSum = 0.0001f;
constexpr float kMinSlidingSquared = 0.001f;

// Values of the same sign do not add up, the larger one stays: 2 and 3 give 3. Opposite signs are
// summed: 2 and -3 give -1. The result can depend on order: 2, 3, -1 ends at 2, but 2, -1, 3 ends
// at 3.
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
    // The lighter body gets the larger share: masses 100 and 300 give the first body 0.75. A NaN
    // total fails the comparison and ends at 0.5.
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

// count is the number of values already in the mean, and the caller advances it. Mean 2 over 3
// values with a new 6 gives (6 + 6) / 4 = 3; with count 0 the old mean drops out.
void addToRunningMean(math::Vec3& mean, int count, const math::Vec3& value)
{
    const float n = static_cast<float>(count);
    mean = (mean * n + value) * (1.0f / (n + 1.0f));
    mean.zeroSmallComponents(kMeanFlush);
}

// The first body's share is positive and the second's is that share minus 1, so the two pushes
// oppose each other and their sizes add up to 1. A lone major actor takes nothing and its partner
// everything; two major actors are split like ordinary bodies.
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
    // The first body is tested first, so when both sleep the second one takes the whole share.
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
    // Copied before the wake tests: a body woken below changes a and b, but not ca and cb.
    s.ca = s.a;
    s.cb = s.b;
    if (!particle) {
        if ((a.getSleepCounter() != 0 || aStatic) && b.getSleepCounter() == 0 && !bStatic) {
            // Needs a negative vn: with masses 10 and 20 the second body wakes once vn is below
            // -2. The share is then computed again from the masses, replacing the 0 or 1 given for
            // sleep.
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
        // A hard impact between two non-static bodies sets ca and cb to an even split whatever the
        // masses; a and b keep their values.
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
    // Weights each record by its part of the total approach speed: 3 and 1 give 0.75 and 0.25, so
    // e is 2.25 and 0.25. For a tiny sum, k is the sum itself, which avoids dividing by almost
    // zero and leaves the changes negligible.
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
            // c is the cosine between the motion and the normal. Head-on contact, c near 1, has
            // almost no friction, c = 0.5 has 0.875 of it, and a grazing one has it in full.
            friction = (1.0f - c * c * c) * r.friction * 1.0f;
        }
        math::Vec3 dv = (r.normal + t * friction) * ((r.elasticity * 1.0f + 1.0f) * e);
        if (dv.lengthSquared() > kMaxVelocityChange * kMaxVelocityChange)
            dv.setLength(kMaxVelocityChange);
        changes.push_back(dv);
    }
}

void keepConservative(IPhysicsNode& node, const std::vector<ContactRecord>& records, std::vector<math::Vec3>& changes)
{
    using math::Vec3;
    if (changes.size() != records.size())
        return;
    // The body's axes, its inverse inertia per axis as the node applies it
    // (and the inertia that goes with it), and the lever of its centre of
    // mass.
    const math::Mat4& m = node.getMatrix();
    const Vec3 axes[3] = {m.getRow(0), m.getRow(1), m.getRow(2)};
    const Vec3 inverse = node.getInverseInertia();
    const Vec3 modifier = node.getInertiaModifier();
    const float inverseOf[3] = {inverse.x, inverse.y, inverse.z};
    const float modifierOf[3] = {modifier.x, modifier.y, modifier.z};
    float f[3];
    float inertia[3];
    for (int k = 0; k < 3; ++k) {
        // A modifier near zero counts as 1 to avoid the division. An axis whose factor is unusable
        // gets 0 here and in inertia, so it adds neither spin nor energy.
        const float divisor = modifierOf[k] > 1e-6f ? modifierOf[k] : 1.0f;
        f[k] = inverseOf[k] / (PhysicsNode::kInertiaFactor * divisor);
        if (!std::isfinite(f[k]) || f[k] < 0.0f)
            f[k] = 0.0f;
        inertia[k] = f[k] > 0.0f ? 1.0f / f[k] : 0.0f;
    }
    Vec3 lever;
    if (const Vec3* c = node.getCenterOfMassOffset())
        m.rotateVector(-*c, lever);
    // Read once, so each record is judged against the same starting motion and not against the
    // effect of earlier records.
    const Vec3 v = node.getVelocity();
    const Vec3 w = node.getAngularVelocity();

    for (std::size_t i = 0; i < records.size(); ++i) {
        const ContactRecord& r = records[i];
        Vec3& change = changes[i];
        if (!(r.approachSpeed > 0.0f) || change == Vec3())
            continue;
        // What this record's change does to the body as the node integrates it.
        const Vec3 dv(change.x, change.y * PhysicsNode::kVerticalImpulseFactor, change.z);
        const Vec3 angularImpulse = Vec3::cross(r.offset + lever, change);
        Vec3 dw;
        // Projects the angular impulse on each body axis, scales it by that axis's inverse inertia
        // and adds the result up in the frame of the axes.
        for (int k = 0; k < 3; ++k)
            dw += axes[k] * (Vec3::dot(angularImpulse, axes[k]) * f[k]);
        float share = 1.0f;
        // The separating speed along the normal stays within the elasticity.
        const float gained = Vec3::dot(r.normal, dv + Vec3::cross(dw, r.offset));
        const float allowed = (1.0f + std::max(r.elasticity, 0.0f)) * r.approachSpeed;
        // With approach speed 2 and elasticity 0.5 the limit is 3, so a gain of 4 is scaled by
        // 0.75.
        if (gained > allowed)
            share = allowed / gained;
        // The kinetic energy seen from the partner (moving with its velocity
        // at the point: the body's there minus the record's relative one)
        // does not rise: E(s) = E + s b + s^2 a.
        const Vec3 partner = v + Vec3::cross(w, r.offset) + r.reversedVelocity;
        float a = Vec3::dot(dv, dv);
        float b = Vec3::dot(v - partner, dv);
        for (int k = 0; k < 3; ++k) {
            const float along = Vec3::dot(dw, axes[k]);
            a += inertia[k] * along * along;
            b += inertia[k] * Vec3::dot(w, axes[k]) * along;
        }
        a *= 0.5f;
        // The energy is back at its start when s = -b / a: b = -2 and a = 4 allow half the change,
        // while b = -6 gives 1.5 and sets no limit. With b at 0 or above any change would add
        // energy, so the share is 0.
        if (a > 0.0f)
            share = std::min(share, b < 0.0f ? -b / a : 0.0f);
        if (!std::isfinite(share))
            share = 0.0f;
        // Changes are only ever reduced, never enlarged, and never reversed.
        if (share < 1.0f)
            change = change * std::max(share, 0.0f);
    }
}

} // namespace physics
