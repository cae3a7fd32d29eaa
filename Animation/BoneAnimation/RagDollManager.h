#pragma once
// The ragdoll manager: the one owner of the ragdoll definition, which level
// scripts build through the RagDoll console commands, and the keeper of every
// live ragdoll, which it makes on request and advances once per frame. The
// animation module makes it at init, makes it anew when a level is unloaded
// (so a definition lasts one level) and destroys it at deinit.
//
// Main thread only.

#include "Animation/BoneAnimation/RagDollDefinition.h"
#include "Core/Math/Vector.h"

#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace math {
struct Mat4;
}
namespace world {
class IObject;
}

namespace anim {

class RagDoll;
class Skeleton;

class RagDollManager {
public:
    // The name of the constraint script that saveConstraints writes.
    static constexpr const char* kConstraintScript = "ragDollConstraints.inc";

    // Makes the global manager unless one exists.
    static void create();
    // Destroys the global manager, if any, and clears the global pointer.
    static void destroy();

    RagDollManager();
    // Ragdolls still alive are detached: they keep the definition (shared)
    // and stop reporting to this manager.
    ~RagDollManager();
    RagDollManager(const RagDollManager&) = delete;
    RagDollManager& operator=(const RagDollManager&) = delete;

    // A ragdoll of the definition with its particles at the skeleton's bone
    // positions (absolutes placed by worldTransform), moving with the
    // inherited velocity (its length limited to ragdoll-max-inherit-speed).
    // The owner (may be null) is held by its handle. The caller owns the
    // result and destroys it.
    RagDoll* createRagDoll(const math::Mat4& worldTransform, const math::Vec3& velocity, Skeleton* skeleton,
                           world::IObject* owner);

    // Advances every live ragdoll by dt. With a view point the ragdolls run
    // nearest first (ragdolls behind the viewer count three times their
    // distance), beyond the third awake one at reduced detail and, once the
    // update used its time budget, linked ones at minimal detail. Without
    // one (the server) every ragdoll runs at full detail and its skeleton
    // follows its particles after the update.
    void update(bool hasView, const math::Vec3& viewPosition, const math::Vec3& viewDirection, float dt);

    // Distance between the two bones in the definition skeleton (a negative
    // bone is the origin); 0 without a skeleton.
    float boneDistance(int boneA, int boneB) const;

    // --- definition commands ------------------------------------------------------
    // A command that names bones translates them into particles; unless said
    // otherwise it does nothing when a bone has no particle. A bone outside
    // 0..127, a mass at or below 0 and a measuring command without a loaded
    // skeleton are refused with a log line.

    // Loads the definition skeleton unless one is loaded; false when it is
    // not (already loaded or the file could not be read).
    bool loadSkeleton(const std::string& fileName);
    bool addParticle(int bone, float mass);
    void addBone(int x, int y);
    // Locks bones first..last inclusive (nothing when first > last).
    void lockBones(int first, int last);
    void addBoneLink(int bone, int from, int to);
    void setLinkMode(int bone, int value);
    // A distance constraint at the bones' rest distance; for a pair that has
    // one (either order) only the rest length is measured again.
    void addConstraint(int boneA, int boneB);
    // Removes the first distance constraint of the pair (either order).
    void removeConstraint(int boneA, int boneB);
    // Joint limit at boneB; same three particles in the same order: only the
    // limit is replaced.
    void addAngularConstraint(int boneA, int boneB, int boneC, float angle);
    void addDihedralAngleConstraint(int boneA, int boneB, int boneC, int boneD, float angle);
    void addDistanceLessThanConstraint(int boneA, int boneB, float value);
    void addCapsuleCollision(int boneA, int boneB);
    void addJointConstraint(int boneA, int boneB);
    void setParticleCollisionCriteria(float minStrength, float minInterval);
    // Writes the distance constraints as a script of addConstraint lines
    // (two bones a line; loading it measures the rest lengths again). False,
    // with a log line, when the file cannot be written.
    bool saveConstraints() const;

    // A force on the most recently created ragdoll that still lives.
    void addForce(int bone, const math::Vec3& force);
    void setActive(bool active) { m_active = active; }
    void requestReset() { m_resetRequested = true; }
    void setDrawConstraints(bool draw) { m_definition->drawConstraints = draw; }
    void setGravity(float gravity) { m_definition->gravity = gravity; }

    bool isActive() const { return m_active; }
    bool isResetRequested() const { return m_resetRequested; }
    const RagDollDefinition& definition() const { return *m_definition; }
    const std::shared_ptr<RagDollDefinition>& sharedDefinition() const { return m_definition; }
    const std::set<RagDoll*>& instances() const { return m_ragDollInstances; }
    // Null when none was created or it has been destroyed.
    RagDoll* lastCreated() const { return m_lastCreated; }

private:
    friend class RagDoll;
    // A ragdoll of this manager is being destroyed.
    void forget(RagDoll* ragdoll);
    // The particle of a bone named by a command; -1 when it has none. A bone
    // outside 0..127 is reported for the command.
    int particleFor(const char* command, int bone) const;
    // False, with a log line for the command, without a skeleton.
    bool haveSkeleton(const char* command) const;

    bool m_active = false;
    bool m_resetRequested = false;
    bool m_reportedNoMiddle = false;
    std::shared_ptr<RagDollDefinition> m_definition;
    RagDoll* m_lastCreated = nullptr;
    std::set<RagDoll*> m_ragDollInstances;
    // The update's order, kept to spare the allocation each frame.
    std::vector<std::pair<float, RagDoll*>> m_order;
};

// The manager while the animation module is initialised; null otherwise.
extern RagDollManager* g_ragDollManager;

} // namespace anim
