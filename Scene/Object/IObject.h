#pragma once
// The world object interface: what every thing in the game world offers (its
// flags, its place in an object tree, transformations, bounding volumes,
// extensions, destruction and the object-cache protocol), and the interfaces
// of the extensions an object carries.

#include "Core/IRefCounted.h"
#include "Core/Math/Vector.h"
#include "Scene/Object/CollisionHit.h"
#include "Scene/Object/ObjectFlags.h"

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace math {
struct Mat4;
}

namespace world {

class IObject;
class IObjectTemplate;
class ICullerObject;
struct ObjectHandle;

// A bounding box record: corners, validity byte and six further floats.
struct BoundingBox {
    math::Vec3 min;
    math::Vec3 max;
    std::uint8_t valid = 1;
    float extra[6] = {};
};

// The second interface of objects and templates: writes the console lines
// that rebuild the thing.
class IConsoleSaveable : public core::IRefCounted {
public:
    virtual bool save(std::ostream& stream) = 0;

protected:
    ~IConsoleSaveable() override = default;
};

// The console-save interface of an owner that writes its lines with
// saveConsoleLines; counted and queried through the owner.
template <class Owner>
class ConsoleSaveableOf final : public IConsoleSaveable {
public:
    explicit ConsoleSaveableOf(Owner& owner) : m_owner(owner) {}
    int addRef() override { return m_owner.addRef(); }
    int getRefCount() override { return m_owner.getRefCount(); }
    int release() override { return m_owner.release(); }
    void* queryInterface(int interfaceId) override { return m_owner.queryInterface(interfaceId); }
    bool save(std::ostream& stream) override { return m_owner.saveConsoleLines(stream); }

private:
    Owner& m_owner;
};

// An extension that follows the life of its object (interface 50043).
class IObjectExtension : public core::IRefCounted {
public:
    virtual int getClassId() = 0;
    virtual void setObject(IObject* object) = 0;
    virtual void start(IObject* object) = 0;
    virtual void stop() = 0;
    virtual bool needsUpdate() = 0;
    // Stepped with its object's update while the object carries
    // OFHasExtensionUpdate (one of its extensions answered needsUpdate).
    virtual void onObjectUpdate(float /*dt*/) {}

protected:
    ~IObjectExtension() override = default;
};

// A per-step tick (interface 50025).
class ITickObject {
public:
    virtual void tick() = 0;

protected:
    ~ITickObject() = default;
};

class IObject : public core::IRefCounted {
public:
    virtual int getClassId() = 0;
    // The object's handle record with one reference added for the caller.
    virtual ObjectHandle* getHandle() = 0;
    virtual void initialize() = 0;
    virtual void disableCachedObject() = 0;
    virtual void restoreFromObjectCache() = 0;
    virtual std::uint32_t getObjectCacheID() = 0;
    virtual void setObjectCacheID(std::uint32_t id) = 0;
    virtual void destroy(bool calledDirectly) = 0;
    virtual void destroyQuietly() = 0;
    virtual bool isObjectDestroyed() = 0;
    virtual void setCullerObject(ICullerObject* entry) = 0;
    virtual ICullerObject* getCullerObject() = 0;
    virtual void setLatencyCullerObject(ICullerObject* entry) = 0;
    virtual ICullerObject* getLatencyCullerObject() = 0;
    virtual void setExtension(int id, core::IRefCounted* extension) = 0;
    // The extension of the id viewed as interfaceId; adds no reference.
    virtual void* getExtension(int id, int interfaceId) = 0;
    virtual void updateFlags(std::uint32_t setFlags, std::uint32_t clearFlags) = 0;
    virtual const std::string& getName() = 0;
    virtual void setName(const std::string& name) = 0;
    virtual math::Vec3 getAbsolutePosition() = 0;
    virtual void setAbsolutePosition(const math::Vec3& position) = 0;
    virtual const math::Vec3& getAbsolutePositionSecondary() = 0;
    virtual void setAbsolutePositionSecondary(const math::Vec3& position) = 0;
    virtual const math::Vec3& getRotationSecondary() = 0;
    virtual void setRotationSecondary(const math::Vec3& rotation) = 0;
    virtual const math::Mat4& getAbsoluteTransformation() = 0;
    virtual const math::Mat4& getInvAbsoluteTransformation() = 0;
    virtual void setAbsoluteTransformation(const math::Mat4& transformation) = 0;
    virtual void zeroTransformation() = 0;
    virtual const math::Mat4& getRenderTransformation() = 0;
    virtual float getBoundingRadius() = 0;
    virtual float getPhysicBoundingRadius() = 0;
    virtual float getExtraBoundingRadius() = 0;
    virtual const BoundingBox* getBoundingBox(bool refresh) = 0;
    virtual const BoundingBox* getPhysicBoundingBox() = 0;
    virtual void updateVisual(float dt, int flags) = 0;
    virtual void handleFrameUpdate(float dt) = 0;
    virtual void update(float dt, int flags) = 0;
    // A contact of the object's collision with another object (null for
    // the terrain and water): the velocity of the contact, the normal of the
    // surface hit, the contact point's offset from this object, this
    // object's material and the other's, and the faces touched of this
    // object's mesh and of the other's (null when unknown). False vetoes the
    // contact.
    virtual bool onHit(IObject* other, const math::Vec3& velocity, const math::Vec3& normal,
                       const math::Vec3& offset, int material, int otherMaterial, const CollisionHit* hit,
                       const CollisionHit* otherHit) = 0;
    virtual void updateVisualTransformation() = 0;
    virtual int getPhysicsFrequency() = 0;
    virtual int getUpdateGroup() = 0;
    virtual void setUpdateGroup(int group) = 0;
    virtual int getGeometryPart() = 0;
    virtual bool hasCollisionOfType(int type) = 0;
    virtual int getMaterial() = 0;
    virtual bool setDestroyedLook(bool destroyed) = 0;
    // The networkable member (the extension's networkable interface) or null.
    virtual void* getNetworkable() = 0;
    virtual IObject* getAttachedObject() = 0;
    virtual math::Vec3 getPosition() = 0;
    virtual void setPosition(const math::Vec3& position) = 0;
    virtual const math::Mat4& getTransformation() = 0;
    virtual void setTransformation(const math::Mat4& transformation) = 0;
    virtual IObject* getFirstChild() = 0;
    virtual void addChild(IObject* child) = 0;
    virtual void removeChild(IObject* child) = 0;
    virtual void clearRootCache() = 0;
    virtual void handleEvent(int event, int a, int b) = 0;
    virtual std::uint8_t getInheritedValue() = 0;
    virtual void setInheritedValue(std::uint8_t value) = 0;
    virtual std::uint8_t getChildIndex() = 0;
    virtual void setChildIndex(std::uint8_t index) = 0;
    virtual void setIntAttribute(int value) = 0;
    virtual int getIntAttribute() = 0;
    virtual void setIsOvergrowth(bool value) = 0;
    virtual bool getIsOvergrowth() = 0;
    virtual void setNotInAI(bool value) = 0;
    virtual bool getNotInAI() = 0;
    virtual void setLightSourceMask(int mask) = 0;
    virtual int getLightSourceMask() = 0;
    virtual bool getDisableChildren() = 0;
    virtual void setDisableChildren(bool value) = 0;
    virtual std::string getDebugText() = 0;
    virtual void appendValue(int value) = 0;
    virtual const std::vector<int>& getValueList() = 0;
    virtual void renewObjectId() = 0;
    virtual void releaseFromWorld() = 0;
    virtual void appendSibling(IObject* object) = 0;
    virtual void removeSibling(IObject* object) = 0;
    virtual void setParent(IObject* parent) = 0;
    virtual std::uint8_t getByteAttribute() = 0;
    virtual void setByteAttribute(std::uint8_t value) = 0;
    virtual void updateDescendantFlags(std::uint32_t setFlags, std::uint32_t clearFlags) = 0;
    virtual void onInitialize() = 0;

    // Direct reads of the members every walk needs.
    std::uint32_t getFlags() const { return m_flags; }
    IObjectTemplate* getTemplate() const { return m_template; }
    IObject* getParent() const { return m_parent; }
    IObject* getNextSibling() const { return m_nextSibling; }
    std::uint32_t getObjectId() const { return m_objectId; }
    // The object manager's mark for an object waiting in its culler-update
    // queue.
    bool isCullerUpdateQueued() const { return m_cullerUpdateQueued != 0; }
    void setCullerUpdateQueued(bool queued) { m_cullerUpdateQueued = queued ? 1 : 0; }
    // The root found by getRoot (ObjectUtils), cleared by clearRootCache.
    IObject* getCachedRoot() const { return m_cachedRoot; }
    void setCachedRoot(IObject* root) { m_cachedRoot = root; }

protected:
    ~IObject() override = default;

    std::uint32_t m_flags = 0;
    IObjectTemplate* m_template = nullptr;
    IObject* m_parent = nullptr;
    IObject* m_nextSibling = nullptr;
    IObject* m_firstChild = nullptr;
    IObject* m_cachedRoot = nullptr;
    std::uint32_t m_objectId = 0;
    std::uint8_t m_cullerUpdateQueued = 0;
};

} // namespace world
