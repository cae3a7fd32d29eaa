#pragma once
// Object: the engine's world object, the base of every runtime object class.
// It keeps the flag word, the object tree links, lazily computed
// transformations and bounding volumes, the extensions attached to it, and
// runs the destruction and object-cache protocols with the object manager.

#include "Core/Math/Matrix.h"
#include "Scene/Object/IObject.h"

#include <map>

namespace world {

class IObjectManager;

// Set while an object is destroyed with destroyQuietly: components consult
// it and skip their game-logic notification.
bool isDestroyingQuietly();
// Sends "ECNetworkNENetworkableDestroyed" at once for an object that has a
// networkable.
void sendNetworkableDestroyed(IObject* object);

class Object : public IObject {
public:
    // Registers with the object manager; takes a counted reference to the
    // template (which may be null for an object made without one).
    explicit Object(IObjectTemplate* objectTemplate);

    int addRef() override;
    int getRefCount() override;
    int release() override;
    void* queryInterface(int interfaceId) override;
    int getClassId() override;

    ObjectHandle* getHandle() override;
    void initialize() override;
    void disableCachedObject() override;
    void restoreFromObjectCache() override;
    std::uint32_t getObjectCacheID() override;
    void setObjectCacheID(std::uint32_t id) override;
    void destroy(bool calledDirectly) override;
    void destroyQuietly() override;
    bool isObjectDestroyed() override;
    void setCullerObject(ICullerObject* entry) override;
    ICullerObject* getCullerObject() override;
    void setLatencyCullerObject(ICullerObject* entry) override;
    ICullerObject* getLatencyCullerObject() override;
    void setExtension(int id, core::IRefCounted* extension) override;
    void* getExtension(int id, int interfaceId) override;
    // Steps every object extension, in id order (the object's update with
    // OFHasExtensionUpdate). An extension may remove the object meanwhile.
    void updateObjectExtensions(float dt);
    void updateFlags(std::uint32_t setFlags, std::uint32_t clearFlags) override;
    const std::string& getName() override;
    void setName(const std::string& name) override;
    math::Vec3 getAbsolutePosition() override;
    void setAbsolutePosition(const math::Vec3& position) override;
    const math::Vec3& getAbsolutePositionSecondary() override;
    void setAbsolutePositionSecondary(const math::Vec3& position) override;
    const math::Vec3& getRotationSecondary() override;
    void setRotationSecondary(const math::Vec3& rotation) override;
    const math::Mat4& getAbsoluteTransformation() override;
    const math::Mat4& getInvAbsoluteTransformation() override;
    void setAbsoluteTransformation(const math::Mat4& transformation) override;
    void zeroTransformation() override;
    const math::Mat4& getRenderTransformation() override;
    float getBoundingRadius() override;
    float getPhysicBoundingRadius() override;
    float getExtraBoundingRadius() override;
    const BoundingBox* getBoundingBox(bool refresh) override;
    const BoundingBox* getPhysicBoundingBox() override;
    void updateVisual(float dt, int flags) override;
    void handleFrameUpdate(float dt) override;
    void update(float dt, int flags) override;
    bool onHit(IObject* other, const math::Vec3& velocity, const math::Vec3& normal, const math::Vec3& offset,
               int material, int otherMaterial, const CollisionHit* hit, const CollisionHit* otherHit) override;
    void updateVisualTransformation() override;
    int getPhysicsFrequency() override;
    int getUpdateGroup() override;
    void setUpdateGroup(int group) override;
    int getGeometryPart() override;
    bool hasCollisionOfType(int type) override;
    int getMaterial() override;
    bool setDestroyedLook(bool destroyed) override;
    void* getNetworkable() override;
    IObject* getAttachedObject() override;
    math::Vec3 getPosition() override;
    void setPosition(const math::Vec3& position) override;
    const math::Mat4& getTransformation() override;
    void setTransformation(const math::Mat4& transformation) override;
    IObject* getFirstChild() override;
    void addChild(IObject* child) override;
    void removeChild(IObject* child) override;
    void clearRootCache() override;
    void handleEvent(int event, int a, int b) override;
    std::uint8_t getInheritedValue() override;
    void setInheritedValue(std::uint8_t value) override;
    std::uint8_t getChildIndex() override;
    void setChildIndex(std::uint8_t index) override;
    void setIntAttribute(int value) override;
    int getIntAttribute() override;
    void setIsOvergrowth(bool value) override;
    bool getIsOvergrowth() override;
    void setNotInAI(bool value) override;
    bool getNotInAI() override;
    void setLightSourceMask(int mask) override;
    int getLightSourceMask() override;
    bool getDisableChildren() override;
    void setDisableChildren(bool value) override;
    std::string getDebugText() override;
    void appendValue(int value) override;
    const std::vector<int>& getValueList() override;
    void renewObjectId() override;
    void releaseFromWorld() override;
    void appendSibling(IObject* object) override;
    void removeSibling(IObject* object) override;
    void setParent(IObject* parent) override;
    std::uint8_t getByteAttribute() override;
    void setByteAttribute(std::uint8_t value) override;
    void updateDescendantFlags(std::uint32_t setFlags, std::uint32_t clearFlags) override;
    void onInitialize() override;

    // Writes the console lines that rebuild the object.
    bool saveConsoleLines(std::ostream& stream);

protected:
    ~Object() override;

    void markTransformationDirty();
    void markBoundingRadiusDirty();

    int m_physicsFrequency = 0;

private:

    static constexpr int kFixedExtensionCount = 20;
    static int fixedSlotOf(int id);
    void* fixedMember(int id) const;
    void tellRootResponseTreeChanged();
    void cutHandleLoose();
    void disableStep(bool disabled);
    void computeBox(BoundingBox& box, bool physic);
    float tellRadius(bool physic);
    void queueRootCullerUpdate(IObject* root);

    IObjectManager* m_manager = nullptr;
    std::vector<int> m_valueList;
    void* m_auxiliary = nullptr;
    ICullerObject* m_cullerObject = nullptr;
    ICullerObject* m_latencyCullerObject = nullptr;
    std::uint32_t m_objectCacheId = 0;
    void* m_fixed[kFixedExtensionCount] = {};
    // Bit i set: the maps hold an extension under the fixed id of slot i.
    std::uint32_t m_fixedRegistered = 0;
    ObjectHandle* m_handle = nullptr;
    ConsoleSaveableOf<Object> m_consoleSaveable;
    int m_refCount = 1;
    math::Mat4 m_absolute;
    math::Mat4* m_inverseAbsolute = nullptr;
    math::Mat4* m_relative = nullptr; // owned for a child; null (identity) for a root
    math::Vec3 m_positionSecondary;
    math::Vec3 m_rotationSecondary;
    float m_boundingRadius = 0.0f;
    float m_physicBoundingRadius = 0.0f;
    std::map<int, core::IRefCounted*> m_extensions;
    std::map<int, core::IRefCounted*> m_objectExtensions;
    std::string m_name;
    int m_updateGroup = 0;
    std::uint32_t m_originalFlags = 0;
    BoundingBox* m_boundingBox = nullptr;
    BoundingBox* m_physicBoundingBox = nullptr;
    std::uint8_t m_inheritedValue = 255;
    std::uint8_t m_childIndex = 255;
    std::uint8_t m_byteAttribute = 255;
    bool m_isObjectDestroyed = false;
    bool m_isOvergrowth = false;
    bool m_notInAI = false;
    bool m_disableChildren = false;
    int m_intAttribute = 0;
};

} // namespace world
