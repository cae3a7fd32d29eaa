/*
 * Builds the template particles of a ragdoll and measures the lengths that its constraints are
 * made of. Bone distances come from the loaded skeleton, and the two limit functions turn such
 * distances and an angle into a single length.
 */
#include "Animation/BoneAnimation/RagDollDefinition.h"

#include "Animation/BoneAnimation/RagDollSettings.h"
#include "Animation/BoneAnimation/Skeleton.h"

#include <cmath>

namespace anim {

// Defined here, where Skeleton is a complete type: the header only declares it, and the unique_ptr
// needs the full type to delete it.
RagDollDefinition::RagDollDefinition() = default;
RagDollDefinition::~RagDollDefinition() = default;

float RagDollDefinition::boneDistance(int boneA, int boneB) const
{
    if (!skeleton)
        return 0.0f;
    auto at = [this](int bone) {
        return (bone >= 0 && bone < skeleton->getBoneCount()) ? skeleton->getAbsolute(bone).getTranslation()
                                                              : math::Vec3();
    };
    return (at(boneB) - at(boneA)).length();
}

bool RagDollDefinition::addParticle(int bone, float mass, std::string& error)
{
    if (bone < 0 || bone >= kMaxBones) {
        error = "ragdoll particle bone " + std::to_string(bone) + " is outside 0..127";
        return false;
    }
    // The solvers divide by masses and add two inverses: both stay finite.
    if (!std::isfinite(mass) || mass <= 0.0f || !std::isfinite(2.0f / mass)) {
        // A positive mass can end here too: for 1e-39, 2 / mass exceeds the largest float.
        error = "ragdoll particle of bone " + std::to_string(bone) + " needs a mass above 0 whose inverse is finite";
        return false;
    }
    // The radius is copied from the settings now, so changing them later leaves existing particles
    // as they are.
    const RagDollSettings& settings = RagDollSettings::checked();
    RagDollParticle particle;
    particle.position = math::Vec3();
    particle.oldPosition = math::Vec3();
    particle.bone = bone;
    particle.mass = mass;
    if (bone == 1 || bone == 6 || bone == 15 || bone == 31)
        particle.radius = *settings.bodyBoneSize;
    else if (bone == 2 || bone == 7)
        particle.radius = *settings.kneeBoneSize;
    else
        particle.radius = *settings.boneSize;
    particles.push_back(particle);
    // A second particle for the same bone takes over the table entry; the first stays in the list,
    // and constraints already made keep its index.
    boneToParticle[static_cast<std::size_t>(bone)] = static_cast<std::int32_t>(particles.size() - 1);
    return true;
}

namespace {
constexpr float kDegreesToRadians = 0.017453292f;
}

float angularConstraintLimit(float restAB, float restBC, float angleDegrees)
{
    const float c = std::cos(std::fabs(angleDegrees) * kDegreesToRadians);
    // With rests 3 and 4 at 90 degrees the limit is 5, and at -90 it is -5. The fmax keeps
    // rounding from handing sqrt a negative number.
    const float limit = std::sqrt(std::fmax(0.0f, restBC * restBC + restAB * restAB - 2.0f * restAB * restBC * c));
    return angleDegrees < 0.0f ? -limit : limit;
}

float dihedralConstraintLimit(float restAB, float restCD, float angleDegrees)
{
    const float c = std::cos(angleDegrees * kDegreesToRadians);
    return std::sqrt(std::fmax(0.0f, restCD * restCD + restAB * restAB - 2.0f * restAB * restCD * c));
}

} // namespace anim
