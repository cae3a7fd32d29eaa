#pragma once
// The collision side of a world object (interface and object extension
// 50220): what a contact does to the object's motion. The response manager
// stamps each response with the collision frame in which it was handled,
// the contact search hands it the pairs it may touch (handleCollision), and
// the response then tests the terrain, applies what it gathered to the
// object's physics node and, for some kinds, the wheel grip. An object holds
// at most one response; the responses of an object tree form a chain from
// the root's response through its collidable descendants'.
//
// The base keeps the links of the response manager's lists; only the
// manager writes them.

#include "Core/IRefCounted.h"
#include "Core/Math/Vector.h"

#include <cstdint>

namespace math {
struct Mat4;
}

namespace world {
class IObject;
}

namespace physics {

class IPhysicsNode;
class ICollisionMesh;
class ResponsePhysicsManager;

constexpr int kIdResponsePhysics = 50220;

// Class ids of the response kinds (getClassId).
constexpr int kClassIdResponsePhysics = 50221;
constexpr int kClassIdPointResponse = 50222;
constexpr int kClassIdRotationalPointResponse = 50223;
constexpr int kClassIdStaticResponse = 50224;
constexpr int kClassIdSoldierResponse = 50225;
constexpr int kClassIdMechLegsResponse = 50226;

// Bits of the collision mask (template property collisionGroups). Two
// objects whose masks share a bit are not paired (soldiers always pair with
// soldiers).
constexpr std::uint32_t kCollisionMaskIgnoreTerrain = 0x1;
constexpr std::uint32_t kCollisionMaskSoldierIgnores = 0x10;
constexpr std::uint32_t kCollisionMaskTeam1PassThrough = 0x100;
constexpr std::uint32_t kCollisionMaskTeam2PassThrough = 0x200;

// The template property grip (low 8 bits).
enum PhysicsGripFlags : std::uint8_t {
    PGFNoGrip = 1,
    PGFContactGrip = 2,
    PGFRollGrip = 4,
    PGFEngineGrip = 8,
    PGFRollGripWhenOccupied = 16,
    PGFDummyGrip = 32,
    PGFStaticFriction = 64,
    PGFEngineDummyGrip = 128,
};

class IResponsePhysics : public core::IRefCounted {
public:
    virtual void setIsActive(bool active) = 0;
    // An inactive response takes part in nothing.
    virtual bool isActive() = 0;
    virtual void resetContacts() = 0;
    virtual int getClassId() = 0;
    // A pair found by the contact search; secondary marks the call made for
    // the other side of a pair.
    virtual void handleCollision(world::IObject* self, world::IObject* other, float dt, bool secondary) = 0;
    virtual void handleTerrain(float dt) = 0;
    virtual void addContact(const math::Vec3& offset, const math::Vec3& velocity, const math::Vec3& normal,
                            float depth, int material, int otherMaterial) = 0;
    virtual void applyContacts(IPhysicsNode* node) = 0;
    virtual void applyGrip(IPhysicsNode* node) = 0;
    // The owning object; the response takes no reference to it.
    virtual void attach(world::IObject* object) = 0;
    virtual world::IObject* getObject() = 0;
    virtual void setLastCollisionFrame(int frame) = 0;
    virtual int getLastCollisionFrame() = 0;
    virtual void addCollisionMask(std::uint32_t bits) = 0;
    virtual void removeCollisionMask(std::uint32_t bits) = 0;
    virtual std::uint32_t getCollisionMask() = 0;
    virtual void setCollisionMask(std::uint32_t mask) = 0;
    // The response chain of the object tree, cached in each response. Only
    // the root's response builds it (getNextResponse on an invalid link);
    // invalidateResponseChain clears the links from this response on.
    virtual void invalidateResponseChain() = 0;
    virtual IResponsePhysics* getNextResponse() = 0;
    virtual IResponsePhysics* peekNextResponse() = 0;
    virtual void setNextResponse(IResponsePhysics* next) = 0;
    virtual void clearNextResponse() = 0;
    // Active, the object has collision and is not disabled, and it has a
    // collision mesh (point kinds and mech legs need none).
    virtual bool isCollidable() = 0;
    virtual bool hasCollisionLod(int lod) = 0;
    virtual ICollisionMesh* getCollisionMesh() = 0;
    virtual bool getTerrainContact(math::Vec3& pointOut) = 0;
    virtual std::uint8_t getGrip() = 0;
    virtual void setGrip(std::uint8_t grip) = 0;
    virtual void setGroundVelocity(const math::Vec3& velocity) = 0;
    virtual const math::Vec3& getGroundVelocity() = 0;
    virtual const math::Vec3& getPenetrationCorrection() = 0;
    // The response of the object's root, or null.
    virtual IResponsePhysics* getRootResponse() = 0;
    virtual bool isPoseChangeAllowed(world::IObject* soldier, world::IObject* other, float dt) = 0;
    virtual bool isBodySpaceFree(const math::Mat4& transform, bool flag) = 0;
    // Called by the root object's own update, not by the manager.
    virtual void updateEffects(float dt) = 0;

    // The manager's list this response is in (0: none), and its neighbours
    // there.
    std::uint8_t getListId() const { return m_listId; }
    IResponsePhysics* getPreviousInList() const { return m_previousInList; }
    IResponsePhysics* getNextInList() const { return m_nextInList; }

protected:
    IResponsePhysics() = default;
    // A response still listed reports it and is unlinked.
    ~IResponsePhysics() override;

private:
    friend class ResponsePhysicsManager;

    IResponsePhysics* m_previousInList = nullptr;
    IResponsePhysics* m_nextInList = nullptr;
    std::uint8_t m_listId = 0;
    ResponsePhysicsManager* m_listOwner = nullptr;
};

// The response an object keeps as extension 50220, or null.
IResponsePhysics* getResponse(world::IObject* object);

// The shared zero vector of the getters of quantities a response lacks.
const math::Vec3& zeroResponseVector();

} // namespace physics
