#pragma once
// The collision response of mobile mesh objects (vehicles, their parts and
// loose props). Each step it finds its object's contacts against other mesh
// objects (handleCollision) and against the terrain and water
// (handleTerrain), reports them to both objects' hit callbacks, splits each
// contact between the two bodies by mass, and at the end of the step turns
// the gathered contact records into one merged position correction and a
// velocity change per contact (applyContacts). It also keeps the strongest
// recent collision per kind (with or without a collision sound) for the
// material effects, the no-collision object of weapons and vehicles, and
// rights overturned vehicles.

#include "Physics/ContactResolution.h"
#include "Physics/PointResponse.h"
#include "Scene/Object/ObjectHandle.h"

#include <cstdint>
#include <vector>

namespace physics {

class ICollisionMesh;

constexpr const char* kClassResponsePhysics = "vosk.zum.world.ResponsePhysics.Basic";

// Material ids with a fixed meaning for mesh responses.
constexpr int kMaterialWater = 1;
constexpr int kMaterialAlwaysHit = 666;
constexpr int kMaterialFloatingPoint = 7000;
constexpr int kMaterialRoofPoint = 8000;

class ResponsePhysics : public PointResponse {
public:
    // The strongest recent collision of one kind.
    struct CollisionRecord {
        int state = 0; // 0 inactive, 1 pending, 2 played
        int material = -1;
        int otherMaterial = -1;
        void* sound = nullptr;
        float strength = 0.0f;
        float timer = 0.0f;
        math::Vec3 position;
        math::Vec3 normal{0.0f, 1.0f, 0.0f};
        math::Vec3 direction{0.0f, -1.0f, 0.0f};
    };

    static constexpr float kHitSpeedSquared = 0.1f;
    static constexpr float kSmallObjectRadius = 0.3f;
    static constexpr float kEdgeForce = 3.0f;
    static constexpr float kUprightCosine = 0.8660254f;
    static constexpr float kUprightReach = 1.5f;
    static constexpr float kStuckDepth = 0.5f;
    static constexpr float kStuckDamageScale = 100.0f;

    ResponsePhysics();

    void resetContacts() override;
    int getClassId() override;
    void handleCollision(world::IObject* self, world::IObject* other, float dt, bool secondary) override;
    void handleTerrain(float dt) override;
    void addContact(const math::Vec3& offset, const math::Vec3& velocity, const math::Vec3& normal, float depth,
                    int material, int otherMaterial) override;
    void applyContacts(IPhysicsNode* node) override;
    // Wheels (objects with a spring node): the tyre force of the step's
    // ground contact (WheelGrip.h).
    void applyGrip(IPhysicsNode* node) override;
    void updateEffects(float dt) override;
    bool getTerrainContact(math::Vec3& point) override;
    std::uint8_t getGrip() override;
    void setGrip(std::uint8_t grip) override;
    const math::Vec3& getPenetrationCorrection() override;

    // The object whose collisions with this object are ignored: on the
    // server for two ticks (null keeps the previous one), elsewhere until
    // changed (null clears it).
    void setNoCollisionObject(world::IObject* object);
    bool isNoCollisionObject(world::IObject* object);
    bool isNoCollisionPeriodRunning();
    // A no-collision object is set and its period still runs.
    bool isNoCollisionActive();

    // The last heavier object this object hit, or null (also once it is
    // gone: hasHeavierContact tells).
    world::IObject* getHeavierContact() const;
    bool hasHeavierContact() const { return m_heavierContact.record() != nullptr; }
    void clearHeavierContact();

    // Rights the overturned tree of object on flat ground below it; false
    // when there is none.
    static bool placeUpright(world::IObject* object);

    // Keeps the collision in the sound or the effect record when that
    // record is free and weaker.
    void recordCollisionEffect(int material, int otherMaterial, const math::Vec3& velocity, float strength,
                               const math::Vec3& point, const math::Vec3& normal);

    // Read access for the tests and the wheel grip.
    const std::vector<ContactRecord>& getContacts() const { return m_contacts; }
    int getContactCount() const { return m_contactCount; }
    const math::Vec3& getAverageNormal() const { return m_averageNormal; }
    const math::Vec3& getAverageVelocity() const { return m_averageVelocity; }
    const math::Vec3& getAverageOffset() const { return m_averageOffset; }
    const math::Vec3& getRootCorrection() const { return m_rootCorrection; }
    float getStuckDamageFactor() const { return m_stuckDamageFactor; }
    int getStuckCounter() const { return m_stuckCounter; }
    const CollisionRecord& getEffectRecord() const { return m_effect; }
    const CollisionRecord& getSoundRecord() const { return m_sound; }
    float getPairFriction() const { return m_pairFriction; }
    float getElasticity() const { return m_elasticity; }
    float getResistance() const { return m_resistance; }
    std::uint8_t getContactGrip() const { return m_contactGrip; }
    void setContactGrip(std::uint8_t grip) { m_contactGrip = grip; }

protected:
    ~ResponsePhysics() override;

    // One report per response when a contact or push-out that is not a
    // finite number is dropped.
    void reportNonFinite(const char* what);

    math::Vec3 m_penetrationCorrection;
    math::Vec3 m_rootCorrection;
    math::Vec3 m_averageNormal;
    math::Vec3 m_averageVelocity;
    math::Vec3 m_averageOffset;
    int m_contactCount = 0;
    float m_pairFriction = 1.0f;
    float m_elasticity = 0.0f;
    float m_resistance = 0.0f;
    std::uint8_t m_contactGrip = 0;
    std::uint8_t m_grip = 1;
    world::ObjectHandlePtr m_heavierContact;
    std::uint32_t m_noCollisionEnd = 0;
    world::ObjectHandlePtr m_noCollisionObject;
    math::Vec3 m_terrainContactPoint;
    bool m_touchesTerrain = false;
    int m_helicopter = -1;
    float m_stuckMaximum = 0.0f;
    int m_stuckCounter = -1;
    float m_stuckDamageFactor = 0.0f;
    bool m_nonFiniteReported = false;
    std::vector<ContactRecord> m_contacts;
    CollisionRecord m_effect;
    CollisionRecord m_sound;
};

} // namespace physics
