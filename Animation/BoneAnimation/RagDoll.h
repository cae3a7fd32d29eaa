#pragma once
// A ragdoll: the body of a dead soldier (or of any object that asks for one)
// simulated as point particles held together by constraints, advanced in
// fixed sub-steps with position-based (Verlet) integration. The particle
// template, the constraint lists and the bone-to-particle table come from the
// shared definition; each ragdoll keeps only its own particle states.
//
// Main thread only: ragdolls share process-wide scratch state and must not
// be updated concurrently.

#include "Animation/BoneAnimation/RagDollDefinition.h"
#include "Core/Math/Vector.h"
#include "Scene/Object/ObjectHandle.h"

#include <memory>
#include <vector>

namespace math {
struct Mat4;
}
namespace net {
class BitStream;
}
namespace world {
class IObject;
}

namespace anim {

class Skeleton;
class RagDollManager;

struct RagDollImpact {
    float strength = 0.0f;
    std::int32_t material = 0;
};

class RagDoll {
public:
    // The ragdoll reads the definition and writes the skeleton; it owns
    // neither. It has no particles until initFromSkeleton.
    RagDoll(const RagDollDefinition& definition, Skeleton* skeleton);
    // A ragdoll of the manager (RagDollManager::createRagDoll): it shares the
    // manager's definition, so the definition outlives a manager that is
    // made anew while the ragdoll still lives, and holds one reference of
    // its owner's handle.
    RagDoll(RagDollManager& manager, Skeleton* skeleton, world::ObjectHandlePtr owner);
    // Leaves the manager's instance set and releases the owner handle.
    ~RagDoll();
    RagDoll(const RagDoll&) = delete;
    RagDoll& operator=(const RagDoll&) = delete;

    // The object the ragdoll belongs to, held by its weak handle (null:
    // none, or once it is gone). A vehicle the owner is part of never
    // carries the ragdoll.
    void setOwner(world::IObject* owner);
    world::IObject* getOwner() const { return m_owner.get(); }

    // The length of an inherited velocity is limited to
    // ragdoll-max-inherit-speed (direction kept).
    static math::Vec3 clampInheritedVelocity(const math::Vec3& velocity);

    // Places the particles at the skeleton's bone positions (absolutes
    // transformed by worldTransform), moving with velocity.
    void initFromSkeleton(const math::Mat4& worldTransform, const math::Vec3& velocity);
    // Rebuilds the skeleton's absolute transforms from the particles along
    // the definition's bone links, then carries the locked bones by their
    // parents. A link the skeleton or the particles cannot serve is skipped
    // (reported once per ragdoll).
    void updateSkeleton();

    // Advances by dt seconds and returns the middle particle's position at
    // the end. A negative dt only refreshes that position.
    const math::Vec3& update(float dt);
    // A force on one bone's particle (bone >= 0) or a push of the whole body
    // that swings the legs back (bone < 0). Once only unless again is set.
    void addForce(int bone, const math::Vec3& force, bool again);
    void wake();
    // The strongest impact since the last call, or null when none is
    // pending or impact reporting is off.
    const RagDollImpact* takeImpact();
    void recordImpact(const RagDollParticle& particle, const math::Vec3& normal, int material);

    // Body frame, from the particles of bones 1, 6 and 31 (unit vectors).
    math::Vec3 getBodyForward() const;
    math::Vec3 getHipAxis() const;
    math::Vec3 getBodyUp() const;
    // The lowest of the particles of bones 9, 4 and 47.
    math::Vec3 getLowestPoint() const;
    // Null when the definition gives the middle bone no particle.
    const RagDollParticle* getMidParticle() const;

    // One step's relaxation: solvers and collision, ragdoll_iterations times.
    void satisfyConstraints();
    // Collision with the world (objects through the object manager, the
    // terrain and water through the heightmap cluster; either may be absent).
    // The objects near the middle particle, gathered once per step into
    // s_nearbyObjects; rejected entries are left null.
    void gatherNearbyObjects();
    // The collision pass of one relaxation iteration.
    void collide();
    void collideCapsules();
    void separateShins();
    void solveAngularConstraints();
    void solveDihedralConstraints();
    void solveLegConstraints();
    void solveMinDistanceConstraints();
    void solveDistanceConstraints();

    // Network state: a 9-bit payload length, then the networked particles.
    // writeNetState returns false (and writes an empty state) when the
    // payload would not fit the length field.
    bool writeNetState(net::BitStream& stream) const;
    // False when the state does not match this ragdoll's networked particles
    // or is cut short: the stream is left after the state as its length
    // field gives it and the ragdoll is unchanged.
    bool readNetState(net::BitStream& stream);
    static void skipNetState(net::BitStream& stream);
    void setLinked(bool linked);

    std::vector<RagDollParticle>& particles() { return m_particles; }
    const std::vector<RagDollParticle>& particles() const { return m_particles; }
    const RagDollDefinition& definition() const { return m_definition; }
    Skeleton* skeleton() const { return m_skeleton; }
    int particleOfBone(int bone) const;
    // The manager that made the ragdoll; null for one made without a
    // manager or after its manager was destroyed.
    RagDollManager* manager() const { return m_manager; }

    bool isAwake() const { return m_awake; }
    bool hadCollision() const { return m_hadCollision; }
    void setHadCollision() { m_hadCollision = true; }
    const math::Vec3& getLastMidPosition() const { return m_lastMidPosition; }
    bool isLinked() const { return m_linked; }
    bool isAwaitingFirstState() const { return m_awaitingFirstState; }
    float getLinkTimer() const { return m_linkTimer; }
    float getSleepTimer() const { return m_sleepTimer; }
    float getStepAccumulator() const { return m_stepAccumulator; }
    float getGravityRampTime() const { return m_gravityRampTime; }
    int getLod() const { return m_lod; }
    void setLod(int lod) { m_lod = lod; }

    // The gathered objects, shared by every ragdoll (main thread only).
    static std::vector<world::IObject*> s_nearbyObjects;

private:
    friend class RagDollManager;
    // The middle particle's index after the check (-1 reported).
    int checkedMidParticle() const;
    const math::Vec3& boneParticlePosition(int bone) const;
    void applyForces();
    void integrate(float h);
    void sleepTest(float dt);
    // Carries the particles with the vehicle under the middle particle.
    void ride();
    // The check of a sleeping ragdoll: true when a moving object is near.
    bool isNearbyObjectMoving();
    void collideWithObjects();
    void collideWithLand();
    void reportLink(const RagDollBoneLink& link, const char* why);

    // Scratch lists of the capsule test, shared by every ragdoll.
    static std::vector<math::Vec3> s_contactNormals;
    static std::vector<math::Vec3> s_contactPoints;
    static std::vector<float> s_contactDepths;

    std::vector<RagDollParticle> m_particles;
    // Positions held while linked, kept between sub-steps to spare the allocation.
    std::vector<math::Vec3> m_heldPositions;
    // Set for a ragdoll of a manager: keeps m_definition alive.
    std::shared_ptr<const RagDollDefinition> m_sharedDefinition;
    const RagDollDefinition& m_definition;
    Skeleton* m_skeleton;
    RagDollManager* m_manager = nullptr;
    world::ObjectHandlePtr m_owner;
    bool m_forceApplied = false;
    bool m_awake = true;
    math::Vec3 m_lastMidPosition;
    float m_sleepTimer;
    RagDollImpact m_impact;
    bool m_impactPending = false;
    float m_timeSinceImpact;
    float m_stepAccumulator = 0.0f;
    float m_gravityOverTime;
    float m_gravityRampTime = 0.0f;
    int m_lod = 0;
    float m_linkTimer = 0.0f;
    bool m_linked = false;
    bool m_awaitingFirstState = true;
    bool m_hadCollision = false;
    bool m_linkReported = false;
};

} // namespace anim
