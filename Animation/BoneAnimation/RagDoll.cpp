/*
 * Moves a body of point particles from its skeleton pose through fixed sub-steps and reports where
 * its middle particle ends up. initFromSkeleton has to fill the particles first, since until then
 * each bone lookup yields -1 and update only returns the stored position. In an awake update, time
 * collects in an accumulator, and each step due adds forces, integrates, then relaxes constraints
 * and collisions, in that order. The sleep test follows and may stop the stepping until wake is
 * called. Forces and impacts pass through the particles and a pending record, so callers add or
 * take them between updates.
 */
#include "Animation/BoneAnimation/RagDoll.h"

#include "Animation/BoneAnimation/RagDollManager.h"
#include "Animation/BoneAnimation/RagDollSettings.h"
#include "Animation/BoneAnimation/Skeleton.h"
#include "Core/DebugMessage.h"
#include "Core/Math/Matrix.h"
#include "Scene/Object/IObject.h"

#include <cmath>

namespace anim {

using math::Vec3;

namespace {

// Time between the wake checks of a sleeping ragdoll.
constexpr float kWakeCheckInterval = 0.033333335f;
// Bones pulled back by a whole-body push.
bool isLegBone(int bone)
{
    return bone == 1 || bone == 2 || bone == 4 || bone == 6 || bone == 7 || bone == 9;
}

Vec3 normalized(Vec3 v)
{
    v.normalize();
    return v;
}

} // namespace

RagDoll::RagDoll(const RagDollDefinition& definition, Skeleton* skeleton)
    : m_definition(definition), m_skeleton(skeleton)
{
    const RagDollSettings& settings = RagDollSettings::checked();
    m_sleepTimer = *settings.sleep;
    m_gravityOverTime = *settings.gravityOverTime;
    // Starting at twice the interval lets the very first impact pass the interval test in
    // recordImpact.
    m_timeSinceImpact = 2.0f * definition.minImpactInterval;
}

RagDoll::RagDoll(RagDollManager& manager, Skeleton* skeleton, world::ObjectHandlePtr owner)
    : RagDoll(manager.definition(), skeleton)
{
    m_sharedDefinition = manager.sharedDefinition();
    m_manager = &manager;
    m_owner = std::move(owner);
}

RagDoll::~RagDoll()
{
    if (m_manager)
        m_manager->forget(this);
}

void RagDoll::setOwner(world::IObject* owner)
{
    m_owner = world::ObjectHandlePtr(owner ? owner->getHandle() : nullptr);
}

Vec3 RagDoll::clampInheritedVelocity(const Vec3& velocity)
{
    const float limit = *RagDollSettings::checked().maxInheritSpeed;
    Vec3 v = velocity;
    if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z))
        return Vec3();
    // A negative limit switches the clamp off. With a limit of 10, a velocity of length 25 keeps
    // its direction and becomes length 10, while a non-finite one has already become zero above.
    if (limit >= 0.0f && v.lengthSquared() > limit * limit)
        v.setLength(limit);
    return v;
}

int RagDoll::particleOfBone(int bone) const
{
    // The definition's index is also checked against the live particles, so the result can index
    // m_particles directly whenever it is not -1.
    const int index = m_definition.particleOfBone(bone);
    return (index >= 0 && static_cast<std::size_t>(index) < m_particles.size()) ? index : -1;
}

int RagDoll::checkedMidParticle() const
{
    const int midParticle = particleOfBone(RagDollDefinition::kMiddleBone);
    // The index is still returned after the assertion, so callers test for -1 themselves.
    QV_ASSERT(midParticle != -1) << "the ragdoll definition gives bone 6 no particle";
    return midParticle;
}

const Vec3& RagDoll::boneParticlePosition(int bone) const
{
    const int index = particleOfBone(bone);
    // The reference points into m_particles and holds only while that vector is not rebuilt. A
    // bone without a particle counts as the zero vector.
    return index >= 0 ? m_particles[static_cast<std::size_t>(index)].position : Vec3::zero();
}

const RagDollParticle* RagDoll::getMidParticle() const
{
    const int index = checkedMidParticle();
    return index >= 0 ? &m_particles[static_cast<std::size_t>(index)] : nullptr;
}

void RagDoll::initFromSkeleton(const math::Mat4& worldTransform, const Vec3& velocity)
{
    const RagDollSettings& settings = RagDollSettings::checked();
    m_particles.clear();
    // Velocity is not stored but implied by the gap between position and oldPosition. A speed of 2
    // along x leaves oldPosition 0.03 behind.
    const Vec3 carried = velocity * 0.015f;
    const int enabled = *settings.netBoneEnable;
    const int boneCount = m_skeleton ? m_skeleton->getBoneCount() : 0;
    for (std::size_t i = 0; i < m_definition.particles.size(); ++i) {
        RagDollParticle particle = m_definition.particles[i];
        Vec3 local;
        // A bone the skeleton does not have keeps the default local position, so its particle
        // starts at the origin of worldTransform.
        if (particle.bone >= 0 && particle.bone < boneCount)
            local = m_skeleton->getAbsolute(particle.bone).getTranslation();
        worldTransform.transformPoint(local, particle.position);
        particle.oldPosition = particle.position - carried;
        const int bone = particle.bone;
        // The setting is a bit mask over four bones: a value of 10 (2 + 8) selects bones 6 and 31.
        const bool wanted = (bone == 1 && (enabled & 1)) || (bone == 6 && (enabled & 2)) ||
                            (bone == 15 && (enabled & 4)) || (bone == 31 && (enabled & 8));
        // One networked particle per bone: the one the bone points at.
        particle.networked = wanted && m_definition.particleOfBone(bone) == static_cast<int>(i);
        m_particles.push_back(particle);
    }
    // The body starts where it fell: a ragdoll that never moves (a
    // definition without constraints or without a middle particle) reports
    // that place, not the world's origin, to the soldier who follows it.
    const int mid = particleOfBone(RagDollDefinition::kMiddleBone);
    m_lastMidPosition = mid >= 0 ? m_particles[static_cast<std::size_t>(mid)].position : worldTransform.getTranslation();
}

const Vec3& RagDoll::update(float dt)
{
    // A negative time only refreshes the middle position: the body that
    // follows its ragdoll asks this every step, and it needs no settings.
    if (dt < 0.0f) {
        // Tested before the middle particle is looked up, so a definition without constraints
        // never reaches that assertion.
        if (m_definition.distanceConstraints.empty())
            return m_lastMidPosition;
        const int mid = checkedMidParticle();
        if (mid >= 0)
            m_lastMidPosition = m_particles[static_cast<std::size_t>(mid)].position;
        return m_lastMidPosition;
    }
    const RagDollSettings& settings = RagDollSettings::checked();
    float stepLength = settings.stepLength();
    if (m_lod >= 1)
        stepLength *= 1.5f;
    dt *= *settings.slowMotion;
    if (m_definition.distanceConstraints.empty())
        return m_lastMidPosition;
    const int mid = checkedMidParticle();
    if (mid < 0)
        return m_lastMidPosition;
    // A linked ragdoll that has no network state yet stays where it is; only the reported position
    // is refreshed.
    if (!std::isfinite(dt) || dt < 0.0f || (m_linked && m_awaitingFirstState)) {
        m_lastMidPosition = m_particles[static_cast<std::size_t>(mid)].position;
        return m_lastMidPosition;
    }
    // The link runs out in scaled time and only while awake. A timer that is already 0 does not
    // end the link here.
    if (m_linked && m_awake && m_linkTimer > 0.0f) {
        m_linkTimer -= dt;
        if (m_linkTimer <= 0.0f) {
            m_linkTimer = 0.0f;
            setLinked(false);
        }
    }
    if (m_awake) {
        ride();
        m_stepAccumulator += dt;
        m_timeSinceImpact += dt;
        if (m_stepAccumulator >= stepLength) {
            // With a step of 0.02 and 0.05 accumulated, two steps run and 0.01 is carried over.
            // The cap is compared as a float so that a huge quotient is never converted to int.
            const float due = std::floor(m_stepAccumulator / stepLength);
            int steps = RagDollSettings::kMaxStepsPerUpdate;
            if (due < static_cast<float>(steps))
                steps = static_cast<int>(due);
            m_stepAccumulator -= static_cast<float>(steps) * stepLength;
            // A backlog beyond the cap is dropped, keeping the phase.
            if (m_stepAccumulator >= stepLength)
                m_stepAccumulator = std::fmod(m_stepAccumulator, stepLength);
            for (int i = 0; i < steps; ++i) {
                if (m_gravityOverTime > 0.0f)
                    m_gravityRampTime = std::fmin(m_gravityRampTime + stepLength, m_gravityOverTime);
                // integrate consumes and clears what applyForces gathered, so a force from
                // addForce acts in one sub-step only, and waits in the particle if no step is due.
                applyForces();
                integrate(stepLength);
                satisfyConstraints();
            }
        }
        sleepTest(dt);
    } else {
        // While asleep the accumulator serves as the timer of the wake check, and it is back at 0
        // when stepping resumes.
        m_stepAccumulator += dt;
        if (m_stepAccumulator >= kWakeCheckInterval) {
            m_stepAccumulator = 0.0f;
            if (isNearbyObjectMoving())
                wake();
        }
    }
    return m_lastMidPosition;
}

// Counts down while the middle particle moves no more than sleepDelta between two updates; a
// larger move refills the timer. With a sleep time of 2 and updates of 0.1, about 20 still updates
// in a row put the body to sleep. A setting of 0 or less keeps it awake. The middle particle must
// exist, which update checks beforehand.
void RagDoll::sleepTest(float dt)
{
    const RagDollSettings& settings = RagDollSettings::get();
    const Vec3& mid = m_particles[static_cast<std::size_t>(particleOfBone(RagDollDefinition::kMiddleBone))].position;
    const float sleep = *settings.sleep;
    if (sleep > 0.0f) {
        const float delta = *settings.sleepDelta;
        if ((mid - m_lastMidPosition).lengthSquared() > delta * delta) {
            m_sleepTimer = sleep;
        } else {
            m_sleepTimer -= dt;
            if (m_sleepTimer <= 0.0f) {
                m_sleepTimer = 0.0f;
                m_awake = false;
            }
        }
    }
    m_lastMidPosition = mid;
}

void RagDoll::applyForces()
{
    // With a ramp of 2 seconds, gravity is at a quarter of its strength after 0.5 seconds of
    // steps. Without a ramp it is full from the start.
    const float ramp = m_gravityOverTime > 0.0f ? m_gravityRampTime / m_gravityOverTime : 1.0f;
    const float gravity = ramp * m_definition.gravity;
    for (RagDollParticle& particle : m_particles) {
        particle.acceleration += particle.force * (1.0f / particle.mass);
        particle.acceleration.y += gravity;
    }
}

void RagDoll::integrate(float h)
{
    const float interpolate = *RagDollSettings::get().netInterpolate;
    const float h2 = h * h;
    for (RagDollParticle& particle : m_particles) {
        if (m_linked && particle.networked) {
            particle.oldPosition = particle.position;
            // Closes a fixed share of the remaining gap per sub-step: at 0.25, a gap of 1 shrinks
            // to 0.75, then to 0.5625.
            particle.position += (particle.netTarget - particle.position) * interpolate;
        } else {
            const Vec3 displacement = (particle.position - particle.oldPosition) + particle.acceleration * h2;
            particle.oldPosition = particle.position;
            // The move is the mean of this step's displacement and the previous one: 0.04 after
            // 0.02 moves the particle 0.03. The unaveraged value is kept for the next step and for
            // the strength in recordImpact.
            particle.position += (displacement + particle.lastDisplacement) * 0.5f;
            particle.lastDisplacement = displacement;
        }
        particle.acceleration = Vec3();
        particle.force = Vec3();
    }
}

void RagDoll::satisfyConstraints()
{
    const RagDollSettings& settings = RagDollSettings::get();
    // Taken after integration, so that networked particles can be put back after each iteration
    // and the others have to adapt to them.
    std::vector<Vec3>& held = m_heldPositions;
    held.clear();
    if (m_linked)
        for (const RagDollParticle& particle : m_particles)
            held.push_back(particle.position);
    if (*settings.useObjectCollision != 0 || *settings.useCapsuleCollision != 0)
        gatherNearbyObjects();
    const int iterations = *settings.iterations;
    for (int i = 0; i < iterations; ++i) {
        if (*settings.useConstraints != 0) {
            solveAngularConstraints();
            solveDihedralConstraints();
            solveLegConstraints();
            solveMinDistanceConstraints();
            solveDistanceConstraints();
        }
        collide();
        if (m_linked) {
            for (std::size_t p = 0; p < m_particles.size(); ++p) {
                if (m_particles[p].networked) {
                    m_particles[p].position = held[p];
                    m_particles[p].oldPosition = held[p];
                }
            }
        }
    }
    // The list is shared by all ragdolls and holds plain pointers, so it is emptied before the
    // step ends.
    s_nearbyObjects.clear();
}

void RagDoll::wake()
{
    // Without a refilled timer, the first still update would put the body straight back to sleep.
    m_sleepTimer = *RagDollSettings::checked().sleep;
    m_awake = true;
}

void RagDoll::addForce(int bone, const Vec3& force, bool again)
{
    const RagDollSettings& settings = RagDollSettings::checked();
    if (*settings.enableForce == 0 || (m_forceApplied && !again))
        return;
    // Set even when the bone turns out to have no particle, so a later call without again is
    // ignored in that case too.
    m_forceApplied = true;
    wake();
    if (bone >= 0) {
        const int index = particleOfBone(bone);
        if (index >= 0)
            m_particles[static_cast<std::size_t>(index)].force += force;
        return;
    }
    const float scale = *settings.expRotateForce;
    // The legs are pushed against the body's forward direction, whatever the direction of force;
    // the other particles follow force.
    const Vec3 swing = getBodyForward() * scale;
    const Vec3 push = force * scale;
    for (RagDollParticle& particle : m_particles) {
        if (isLegBone(particle.bone))
            particle.force -= swing;
        else
            particle.force += push;
    }
}

const RagDollImpact* RagDoll::takeImpact()
{
    if (m_definition.minImpactStrength < 0.0f || !m_impactPending)
        return nullptr;
    m_impactPending = false;
    // The interval is counted from the moment an impact is taken, not from when it was recorded.
    // The returned pointer refers to a member that a later recordImpact overwrites.
    m_timeSinceImpact = 0.0f;
    return &m_impact;
}

void RagDoll::recordImpact(const RagDollParticle& particle, const Vec3& normal, int material)
{
    // The part of the last step's displacement that goes into the surface: (0, -0.05, 0) against a
    // normal of (0, 1, 0) gives 0.05. It is a distance per sub-step, not a speed.
    const float strength = -Vec3::dot(particle.lastDisplacement, normal);
    if (m_timeSinceImpact < m_definition.minImpactInterval || strength < m_definition.minImpactStrength)
        return;
    if (!m_impactPending) {
        // The last taken impact is still stored here, so its strength is cleared before new ones
        // compete with it.
        m_impact.strength = 0.0f;
        m_impactPending = true;
    }
    if (m_impact.strength < strength) {
        m_impact.strength = strength;
        m_impact.material = material;
    }
}

Vec3 RagDoll::getBodyForward() const
{
    const Vec3& p1 = boneParticlePosition(1);
    const Vec3& p6 = boneParticlePosition(6);
    const Vec3& p31 = boneParticlePosition(31);
    // The operand order fixes the sign: with bone 1 at (1, 0, 0), bone 6 at (-1, 0, 0) and bone 31
    // at (0, 1, 0), forward is (0, 0, -1) and getBodyUp gives (0, 1, 0).
    return normalized(Vec3::cross(p6 - p31, p31 - p1));
}

Vec3 RagDoll::getHipAxis() const { return normalized(boneParticlePosition(1) - boneParticlePosition(6)); }

Vec3 RagDoll::getBodyUp() const { return normalized(Vec3::cross(getHipAxis(), getBodyForward())); }

Vec3 RagDoll::getLowestPoint() const
{
    // Bones without a particle take no part.
    const RagDollParticle* lowest = nullptr;
    for (int bone : {9, 4, 47}) {
        const int index = particleOfBone(bone);
        if (index < 0)
            continue;
        const RagDollParticle& particle = m_particles[static_cast<std::size_t>(index)];
        if (!lowest || particle.position.y < lowest->position.y)
            lowest = &particle;
    }
    // On equal heights the bone listed first wins; with none of the three present, the result is a
    // default vector rather than a place on the body.
    return lowest ? lowest->position : Vec3();
}

} // namespace anim
