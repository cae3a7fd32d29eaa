#pragma once
// The ragdoll definition shared by every ragdoll: the template particles,
// the constraint lists (by particle index, the same in every ragdoll), the
// bone-to-particle table, the bone links of the skeleton write-back, gravity
// and the impact criteria. Level scripts build it; ragdolls only read it.

#include "Core/Math/Vector.h"

#include <bitset>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace anim {

class Skeleton;

struct RagDollParticle {
    math::Vec3 position;
    math::Vec3 oldPosition;
    math::Vec3 acceleration;
    math::Vec3 lastDisplacement;
    math::Vec3 netTarget;
    math::Vec3 force;
    std::int32_t bone = -1;
    float mass = 1.0f;
    float radius = 0.1f;
    bool networked = false;
    bool collided = false;
};

struct RagDollDistanceConstraint {
    std::int32_t a, b;
    float rest;
};

struct RagDollMinDistanceConstraint {
    std::int32_t a, b;
    float value;
};

// b is the joint; limit is signed: >= 0 keeps the joint from closing below
// the angle, < 0 keeps it from opening beyond it.
struct RagDollAngularConstraint {
    std::int32_t a, b, c;
    float restAB, restBC, limit;
};

struct RagDollDihedralConstraint {
    std::int32_t a, b, c, d;
    float restAB, restBC, restCD, limit;
};

struct RagDollParticlePair {
    std::int32_t a, b;
};

struct RagDollBoneLink {
    std::int32_t bone, from, to;
};

class RagDollDefinition {
public:
    static constexpr int kMaxBones = 128;
    // The bone whose particle is the middle particle.
    static constexpr int kMiddleBone = 6;

    RagDollDefinition();
    ~RagDollDefinition();
    RagDollDefinition(const RagDollDefinition&) = delete;
    RagDollDefinition& operator=(const RagDollDefinition&) = delete;

    // Appends a template particle for the bone and points the bone at it.
    // The radius follows the bone (body, knee or default size). Refused, with
    // a message in error, for a bone outside 0..127 or a mass that is not a
    // positive finite number.
    bool addParticle(int bone, float mass, std::string& error);

    // The particle index of a bone, -1 when it has none (or is out of range).
    int particleOfBone(int bone) const
    {
        return (bone >= 0 && bone < kMaxBones) ? boneToParticle[static_cast<std::size_t>(bone)] : -1;
    }
    int midParticle() const { return particleOfBone(kMiddleBone); }

    // Distance between the two bones' absolute translations in the definition
    // skeleton; a negative bone (or one the skeleton lacks) stands for the
    // origin. 0 without a skeleton.
    float boneDistance(int boneA, int boneB) const;

    // The skeleton the definition was built for: its rest pose gives every
    // rest length. Null until one is loaded.
    std::unique_ptr<Skeleton> skeleton;

    bool drawConstraints = false;
    float gravity = -30.0f;
    std::vector<RagDollBoneLink> boneLinks;
    std::vector<RagDollParticle> particles;
    std::vector<RagDollParticlePair> bonePairs;
    std::bitset<kMaxBones> lockedBones;
    std::vector<std::int32_t> linkModes = std::vector<std::int32_t>(kMaxBones, 0);
    std::vector<RagDollDistanceConstraint> distanceConstraints;
    std::vector<RagDollParticlePair> capsules;
    std::vector<RagDollParticlePair> joints;
    std::vector<RagDollAngularConstraint> angularConstraints;
    std::vector<RagDollDihedralConstraint> dihedralConstraints;
    std::vector<RagDollMinDistanceConstraint> minDistanceConstraints;
    float minImpactStrength = -1.0f;
    float minImpactInterval = 0.0f;
    std::vector<std::int32_t> boneToParticle = std::vector<std::int32_t>(kMaxBones, -1);
};

// The joint limits of a definition, measured with the law of cosines on the
// rest lengths (angles in degrees). The angular limit is the distance between
// the outer particles when the joint has that angle, negated for a negative
// angle; the dihedral limit ignores the angle's sign.
float angularConstraintLimit(float restAB, float restBC, float angleDegrees);
float dihedralConstraintLimit(float restAB, float restCD, float angleDegrees);

} // namespace anim
