#pragma once
// The response of objects that collide but never move by physics (physics
// type Mesh without mobile physics), and the base of every response class:
// the reference count, active flag, owning object, collision mask and the
// cached link of the response chain. Its contact operations do nothing; it
// is never listed with the response manager.

#include "Physics/IResponsePhysics.h"

#include <vector>

namespace physics {

class StaticResponse : public IResponsePhysics {
public:
    StaticResponse();

    int addRef() override;
    int getRefCount() override;
    int release() override;
    void* queryInterface(int interfaceId) override;

    void setIsActive(bool active) override;
    bool isActive() override;
    void resetContacts() override;
    int getClassId() override;
    void handleCollision(world::IObject* self, world::IObject* other, float dt, bool secondary) override;
    void handleTerrain(float dt) override;
    void addContact(const math::Vec3& offset, const math::Vec3& velocity, const math::Vec3& normal, float depth,
                    int material, int otherMaterial) override;
    void applyContacts(IPhysicsNode* node) override;
    void applyGrip(IPhysicsNode* node) override;
    void attach(world::IObject* object) override;
    world::IObject* getObject() override;
    void setLastCollisionFrame(int frame) override;
    int getLastCollisionFrame() override;
    void addCollisionMask(std::uint32_t bits) override;
    void removeCollisionMask(std::uint32_t bits) override;
    std::uint32_t getCollisionMask() override;
    void setCollisionMask(std::uint32_t mask) override;
    void invalidateResponseChain() override;
    IResponsePhysics* getNextResponse() override;
    IResponsePhysics* peekNextResponse() override;
    void setNextResponse(IResponsePhysics* next) override;
    void clearNextResponse() override;
    bool isCollidable() override;
    bool hasCollisionLod(int lod) override;
    ICollisionMesh* getCollisionMesh() override;
    bool getTerrainContact(math::Vec3& pointOut) override;
    std::uint8_t getGrip() override;
    void setGrip(std::uint8_t grip) override;
    void setGroundVelocity(const math::Vec3& velocity) override;
    const math::Vec3& getGroundVelocity() override;
    const math::Vec3& getPenetrationCorrection() override;
    IResponsePhysics* getRootResponse() override;
    bool isPoseChangeAllowed(world::IObject* soldier, world::IObject* other, float dt) override;
    bool isBodySpaceFree(const math::Mat4& transform, bool flag) override;
    void updateEffects(float dt) override;

protected:
    ~StaticResponse() override;

    int m_refCount = 1;
    bool m_active = true;
    world::IObject* m_object = nullptr;
    std::uint32_t m_collisionMask = 0;
    bool m_nextResponseInvalid = true;
    IResponsePhysics* m_nextResponse = nullptr;
};

} // namespace physics
