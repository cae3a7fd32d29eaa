#pragma once
// The response of mobile objects of physics type Point, such as
// projectiles: the object is a point moving along the segment it covered in
// the step. Of all contacts of a step it keeps the one farthest back along
// that segment (the first surface crossed) and hands it to the object's hit
// callback in applyContacts; light objects it hits are pushed. The reaction
// itself is the object's.

#include "Physics/ICollisionMesh.h"
#include "Physics/StaticResponse.h"
#include "Scene/Object/ObjectHandle.h"

namespace physics {

// The contact a point response keeps for one step.
struct PointContact {
    // Squared distance from the object's position to the contact point;
    // negative while nothing is recorded.
    float key = -1.0f;
    // The object hit (empty for the terrain and water); held by handle so
    // that a contact kept past its step never reaches a released object.
    world::ObjectHandlePtr object;
    math::Vec3 point;
    math::Vec3 ownPosition;
    math::Vec3 otherPosition;
    math::Vec3 relativeVelocity;
    float weight = 0.0f;
    // Signed distance of the segment's end from the surface hit.
    float endDistance = 0.0f;
    math::Vec3 normal;
    int ownMaterial = 0;
    int otherMaterial = 0;
    bool hasHit = false;
    CollisionHit hit;
};

class PointResponse : public StaticResponse {
public:
    // The mass below which a point object pushes what it hits.
    static constexpr float kPushMassLimit = 100.0f;
    // The speed change of a push is this over the mass.
    static constexpr float kPushImpulse = 10.0f;
    // Moves a contact point off a water surface.
    static constexpr float kWaterOffset = 0.001f;

    PointResponse();

    int getClassId() override;
    void handleCollision(world::IObject* self, world::IObject* other, float dt, bool secondary) override;
    void handleTerrain(float dt) override;
    void applyContacts(IPhysicsNode* node) override;
    void setLastCollisionFrame(int frame) override;
    int getLastCollisionFrame() override;

    const PointContact& getContact() const { return m_contact; }
    float getWaterDepth() const { return m_waterDepth; }

    // Keeps the contact when its point lies farther from the own object's
    // position than the one kept (ties keep the first). other may be null.
    bool recordContact(world::IObject* self, world::IObject* other, const math::Vec3& point, float endDistance,
                       const math::Vec3& normal, int otherMaterial, const CollisionHit* hit,
                       const math::Vec3& relativeVelocity);

protected:
    ~PointResponse() override;

    // Stores a contact whose key was already found to win.
    void storeContact(float key, world::IObject* self, world::IObject* other, const math::Vec3& point,
                      float endDistance, const math::Vec3& normal, int otherMaterial, const CollisionHit* hit,
                      const math::Vec3& relativeVelocity);
    // The water depth of a terrain or water contact just stored, moving
    // vertically by verticalDisplacement; other materials also hand it to
    // the node.
    void updateWaterDepth(IPhysicsNode* node, float verticalDisplacement);

    int m_lastCollisionFrame = 0;
    PointContact m_contact;
    float m_waterDepth = 0.0f;
};

} // namespace physics
