#pragma once
// The arithmetic with which mesh object responses resolve the contacts of a
// step: merging push-outs so that pushes the same way do not add up, running
// means, the split of a contact between two bodies by their masses, and the
// velocity change of each contact record.

#include "Core/Math/Vector.h"

#include <vector>

namespace physics {

class IPhysicsNode;

// One contact gathered during a step.
struct ContactRecord {
    math::Vec3 offset;           // contact point minus the object's position
    math::Vec3 normal;
    math::Vec3 reversedVelocity; // the negated velocity at the contact point
    float approachSpeed = 0.0f;  // -(normal . velocity): positive moving in
    float elasticity = 0.0f;     // mean of the two materials'
    float friction = 0.0f;       // pair friction of the two materials
};

// Component by component: an accumulator component of 0 takes the new
// value; of the same sign the larger magnitude wins; otherwise both add.
void mergeCorrection(math::Vec3& accumulator, const math::Vec3& value);

// mean := (mean x count + value) / (count + 1), components below 1e-6 in
// magnitude flushed to 0.
void addToRunningMean(math::Vec3& mean, int count, const math::Vec3& value);

// Shares of the relative velocity (a for the first body, b for the second)
// and of the position correction (ca, cb).
struct MassShares {
    float a = 0.0f;
    float b = 0.0f;
    float ca = 0.0f;
    float cb = 0.0f;
};

inline constexpr float kMinMassShare = 0.05f;
inline constexpr float kMaxMassShare = 0.95f;
// Above this normal speed the correction is split half and half.
inline constexpr float kHardImpactSpeed = 10.0f;

// Splits a contact between node a (the body whose response handles it) and
// node b; vn is the relative velocity along the contact normal. Wakes a
// sleeping body that the impact must move. A particle pair is split by
// mass without the clamp or the wake-up by momentum.
MassShares splitByMass(IPhysicsNode& a, IPhysicsNode& b, bool aStatic, bool bStatic, bool particle, float vn);

// Above this length a contact's velocity change is shortened to it.
inline constexpr float kMaxVelocityChange = 1000.0f;

// The velocity change of every record: each record's share of the total
// approach speed, bounced by its elasticity, with friction against its
// sliding direction. Records moving away get none.
void contactVelocityChanges(const std::vector<ContactRecord>& records, std::vector<math::Vec3>& changes);

// Cuts back the velocity change of each contact record of a mesh body
// where it would create energy, taking the change as the node will
// integrate it (vertical impulses halved, the angular impulse turned by the
// box inertia). Two bounds, the smaller wins: an approaching contact leaves
// with a separating speed along its normal of at most its elasticity times
// its approach speed, and the body's kinetic energy seen from the contact's
// partner (moving with the partner's velocity at the contact point) does
// not rise. A change within both bounds is left as it is.
void keepConservative(IPhysicsNode& node, const std::vector<ContactRecord>& records,
                      std::vector<math::Vec3>& changes);

} // namespace physics
