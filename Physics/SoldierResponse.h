#pragma once
// The collision response of soldiers. A soldier collides as a vertical stack
// of spheres whose number and spacing follow its pose, and touches the
// terrain with the first five vertices of its collision mesh as feet probes.
// Every pair with a soldier in it comes here: mesh objects, other soldiers
// and projectiles (tested against the soldier's posed skeleton and recorded
// in the projectile's response). At the end of the step the soldier is
// moved out of what it touches, re-tested until free, bounced, checked for
// being crushed or having passed through a titan, and given its ground
// grip; the response also answers whether a pose change or a body position
// is possible.

#include "Physics/PhysicsGripFlags.h"
#include "Physics/PointResponse.h"

#include <vector>

namespace physics {

class SoldierResponse : public PointResponse {
public:
    // Materials and contact rules.
    static constexpr int kSoldierMaterial = 47;
    static constexpr int kWaterMaterial = 1;
    static constexpr float kFeetBelowPosition = 1.0f;
    static constexpr float kNearMissRadius = 2.0f;
    static constexpr float kSmallProjectileRadius = 0.6f;
    static constexpr float kPushFactor = 2.5f;
    static constexpr float kWallNormalY = 0.95f;
    static constexpr float kStandingMargin = 0.04f;
    static constexpr float kSwimStart = 0.99f;
    static constexpr float kSwimEnd = 0.9f;
    static constexpr float kBuoyancyDepth = 0.3f;
    static constexpr int kFeetProbes = 5;
    static constexpr std::uint8_t kStickingBit = PGFStaticFriction;
    // Resolution.
    static constexpr int kResolutionPasses = 8;
    static constexpr int kPassesWithoutTerrainDepth = 3;
    static constexpr float kPassStep = 0.033333335f;
    static constexpr float kPassScale = 0.999f;
    static constexpr float kCrushSpeedSquared = 3.0f;
    static constexpr float kCrushMass = 100.0f;
    static constexpr float kCrushDepth = -0.05f;
    static constexpr float kKillDamage = 1000.0f;
    // Grip.
    static constexpr float kStaticGrip = 2.3567998f;
    static constexpr float kKineticGrip = 1.5712f;

    // The stack of spheres a soldier collides with in its current pose.
    struct Body {
        float radius = 0.25f;
        float height = 1.7f;
        int spheres = 5;
        float spacing = 0.0f;
        // The centre height of sphere i over the soldier's position.
        float sphereOffset(int i) const { return -kFeetBelowPosition + radius + static_cast<float>(i) * spacing; }
    };

    SoldierResponse();

    void resetContacts() override;
    int getClassId() override;
    void handleCollision(world::IObject* self, world::IObject* other, float dt, bool secondary) override;
    void handleTerrain(float dt) override;
    void addContact(const math::Vec3& offset, const math::Vec3& velocity, const math::Vec3& normal, float depth,
                    int material, int otherMaterial) override;
    void applyContacts(IPhysicsNode* node) override;
    void applyGrip(IPhysicsNode* node) override;
    void setLastCollisionFrame(int frame) override;
    int getLastCollisionFrame() override;
    bool getTerrainContact(math::Vec3& pointOut) override;
    std::uint8_t getGrip() override;
    void setGrip(std::uint8_t grip) override;
    void setGroundVelocity(const math::Vec3& velocity) override;
    const math::Vec3& getGroundVelocity() override;
    const math::Vec3& getPenetrationCorrection() override;
    bool isPoseChangeAllowed(world::IObject* soldier, world::IObject* other, float dt) override;
    bool isBodySpaceFree(const math::Mat4& transform, bool flag) override;

    // The start of a step's contact search: no standing surface is found
    // yet (the mark tells what the last step found, not any step before it).
    void beginContactStep();
    void addSoldierContact(const math::Vec3& velocity, const math::Vec3& normal, float depth, int material,
                           int otherMaterial);
    // The deepest penetration (0 or negative).
    float collideWithMesh(world::IObject* self, world::IObject* other, float dt, float scale,
                          bool useContactNormals);
    void collideWithSoldier(world::IObject* self, world::IObject* other, float dt, float scale);
    void collideWithProjectile(world::IObject* self, world::IObject* other, float dt);
    // The deepest penetration (0 or negative).
    float collideWithTerrain(float dt, float scale);
    void checkCrush();
    bool isCapsuleFree(const math::Vec3& start, const math::Vec3& top, float radius, world::IObject* other);
    void pushSoldier(const math::Vec3& velocity);

    // The object's collision mesh has that collision LOD type.
    static bool hasCollisionLodOf(world::IObject* object, int type);
    // The body of the soldier's current pose.
    Body getBody();
    // The height of the soldier's body in a pose.
    static float poseHeight(int pose, float standHeight);

    int getContactCount() const { return m_contactCount; }
    const math::Vec3& getGroundNormal() const { return m_groundNormal; }
    bool isOnGround() const { return m_onGround; }
    bool isSwimming() const { return m_swimming; }
    std::uint8_t getContactGrip() const { return m_contactGrip; }
    const math::Vec3& getMeanContactVelocity() const { return m_meanContactVelocity; }
    const math::Vec3& getNormalVelocity() const { return m_normalVelocity; }
    float getPairFriction() const { return m_pairFriction; }

protected:
    ~SoldierResponse() override;

private:
    // The step's resolution passes, the bounce and the crush checks.
    void resolve(IPhysicsNode* node, const math::Vec3& normalVelocity, float elasticity);
    // Root objects with collision around a point (object flag 8 also
    // required when mobileOnly), projectiles left out. The search reaches
    // the soldier's bounding radius, or at least the given reach.
    void findCandidates(const math::Vec3& centre, bool mobileOnly, std::vector<world::IObject*>& out,
                        float minimumReach = 0.0f);
    void checkPassThroughTitans(IPhysicsNode* node);
    // The soldier's team (of the first player-controlled object at or above
    // it), 0 for none.
    int team();
    // The other's mask lets the soldier's team pass.
    bool teamPassesThrough(std::uint32_t otherMask);

    math::Vec3 m_penetrationCorrection;
    math::Vec3 m_normalVelocity;
    math::Vec3 m_groundVelocity;
    math::Vec3 m_meanContactVelocity;
    math::Vec3 m_groundNormal{0.0f, 0.5f, 0.0f};
    int m_contactCount = 0;
    float m_pairFriction = 1.0f;
    float m_elasticity = 0.0f;
    float m_resistance = 0.0f;
    std::uint8_t m_contactGrip = 0;
    std::uint8_t m_grip = 1;
    int m_soldierLastCollisionFrame = 0;
    math::Vec3 m_terrainContactPoint;
    bool m_touchesTerrain = false;
    bool m_onGround = false;
    bool m_swimming = false;
    // A hit on this soldier found no armor to tell (reported once).
    bool m_missingArmorReported = false;
};

} // namespace physics
