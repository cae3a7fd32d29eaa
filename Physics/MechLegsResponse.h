#pragma once
// The collision response of the walking legs of a vehicle. Each step it
// finds where a sphere at the bottom of the legs touches other objects and
// where a probe under the legs meets the terrain, reports the hits, and
// pushes a position correction, contact impulses, a ground-grip force and
// angular damping into the node of the vehicle (the legs' root object).
// Legs that are their own root object have no vehicle to act on and do
// nothing. Contacts other responses hand to the legs are dropped.

#include "Physics/ResponsePhysics.h"

#include <vector>

namespace physics {

class IMechLegsPart;


class MechLegsResponse : public ResponsePhysics {
public:
    static constexpr float kMinUpDot = -1.0f;
    static constexpr float kStepNormalFactor = 10.0f;
    static constexpr int kHitMaterial = 4250;
    static constexpr int kHardHitMaterial = 4251;
    static constexpr float kHardHitSpeed = 20.0f;
    static constexpr float kHitSpeedSquared = 0.1f;
    static constexpr float kMinObjectRadius = 0.5f;
    static constexpr float kMinWeightSum = 0.0001f;
    static constexpr float kMaxVelocityChange = 1000.0f;
    static constexpr int kSupportRecords = 2;
    static constexpr float kGripLimit = 1.0f;
    static constexpr float kGripScale = 30.0f;
    static constexpr float kAngularDamping = 0.25f;

    // part: the legs part that creates the response.
    explicit MechLegsResponse(IMechLegsPart* part);

    int getClassId() override;
    void* queryInterface(int interfaceId) override;
    void resetContacts() override;
    void handleCollision(world::IObject* self, world::IObject* other, float dt, bool secondary) override;
    void handleTerrain(float dt) override;
    void addContact(const math::Vec3& offset, const math::Vec3& velocity, const math::Vec3& normal, float depth,
                    int material, int otherMaterial) override;
    void applyContacts(IPhysicsNode* node) override;
    void applyGrip(IPhysicsNode* node) override;
    bool getTerrainContact(math::Vec3& point) override;

    // One contact of the legs.
    struct Record {
        math::Vec3 offset; // from the body origin
        math::Vec3 normal;
        math::Vec3 velocity; // the reversed relative velocity share
        float weight = 0.0f; // approach speed share
        float elasticity = 0.0f;
    };
    const std::vector<Record>& getRecords() const { return m_records; }
    const math::Vec3& getPositionCorrection() const { return m_positionCorrection; }
    const math::Vec3& getContactNormal() const { return m_contactNormal; }
    const math::Vec3& getGroundNormal() const { return m_groundNormal; }

protected:
    ~MechLegsResponse() override;

private:
    // The node of the legs' root object; null for legs that are their own
    // root.
    IPhysicsNode* vehicleNode();
    void addRecord(const math::Vec3& offset, const math::Vec3& normal, const math::Vec3& velocity, float weight,
                   int material, int otherMaterial);

    IMechLegsPart* m_part;
    math::Vec3 m_positionCorrection;
    math::Vec3 m_contactNormal;
    math::Vec3 m_groundNormal;
    std::vector<Record> m_records;
};

} // namespace physics
