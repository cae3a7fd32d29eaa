#pragma once
// SimpleObjectTemplate: the template kind "SimpleObject", the concrete base of
// nearly every template kind. It adds the geometry and collision mesh names,
// the material map, the physics settings objects get their physics node and
// response from, the animated-UV and glow settings and the anchor values, and
// creates SimpleObjects.

#include "Core/Math/Vector.h"
#include "Game/Objects/Base/PhysicsTypes.h"
#include "Game/Objects/Base/TemplatePhysics.h"
#include "Scene/Object/ObjectTemplate.h"

#include <cstdint>
#include <string>
#include <vector>

namespace world {

constexpr int kClassIdSimpleObjectTemplate = 38014;
// The geometry interface of a simple object template.
constexpr int kIdGeometryTemplate = 50024;

enum PhysicsFlagBits : std::uint8_t {
    PFIsSleeping = 0x1,
    PFHasMobilePhysics = 0x2,
    PFHasCollisionPhysics = 0x4,
    PFHasPointPhysics = 0x8,
    PFHasRotationalPointPhysics = 0x10,
    PFHasResponsePhysics = 0x20,
};

// A growing index from a script stops here.
constexpr unsigned kMaxMaterialMapIndex = 1023;

class SimpleObjectTemplate : public ObjectTemplate {
public:
    SimpleObjectTemplate();

    int addRef() override;
    int getRefCount() override;
    int release() override;
    void* queryInterface(int interfaceId) override;
    int getClassId() override;
    IObjectTemplate* castToClass(int classId) override;
    IObject* createObject() override;
    void createPhysicsNode(IObject* object) override;
    void createResponsePhysics(IObject* object) override;
    void setCollisionMesh(const std::string& name) override;
    std::string getCollisionMesh() override;
    math::Vec3 getAnchor() override;
    void setAnchor(const math::Vec3& anchor) override;
    math::Vec3 getAnchorOffset() override;
    void setAnchorOffset(const math::Vec3& offset) override;
    math::Vec3 getAnchorPoint() override;
    void setIsOvergrowth(bool value) override;
    bool getIsOvergrowth() override;
    void* getMaterialMap() override;
    void setMaterial(int index) override;
    int getMaterial() override;

    int getGeometryPart() const { return m_geometryPart; }
    virtual void setGeometryPart(int part);
    int getCollisionPart() const { return m_collisionPart; }
    virtual void setCollisionPart(int part);
    virtual void setDestroyableWindowsTemplate(const std::string& name);
    virtual std::string getDestroyableWindowsTemplate();
    // The sound sub-template "S_<name>_<soundName>" (made or reused, marked
    // as a sub-template and recorded in the list of sound templates), or
    // null when no sound template can be made.
    virtual IObjectTemplate* createSubTemplate(const std::string& soundName);
    // The names of the sound templates made through createSubTemplate.
    const std::vector<std::string>& getSoundTemplateNames() const { return m_soundTemplateNames; }

    // The geometry interface's operations.
    void setGeometry(const std::string& name) { m_geometry = name; }
    const std::string& getGeometry() const { return m_geometry; }
    // Entry index gets the id (and, when it is new, the name); the map grows
    // as needed up to kMaxMaterialMapIndex; a larger index is refused.
    bool mapMaterial(unsigned index, const std::string& name, unsigned id);
    const std::vector<MaterialMapEntry>& materialMap() const { return m_materialMap; }
    void setRelativePositionOffset(const math::Vec3& offset) { m_relativePositionOffset = offset; }
    math::Vec3 getRelativePositionOffset() const { return m_relativePositionOffset; }
    void setHasMobilePhysics(bool value) { setPhysicsFlag(PFHasMobilePhysics, value); }
    bool getHasMobilePhysics() const { return m_physicsFlags & PFHasMobilePhysics; }

    float getTreeCollisionDiameter() const { return m_treeCollisionDiameter; }
    // A negative value is stored as 0.
    void setTreeCollisionDiameter(float value);
    // Point, then rotational point, then response physics decide the kind;
    // without any of them the kind stays.
    void updatePhysicsTypeFromFlags();
    // Always null: the server plays no sounds.
    void* createSound(IObject* object, const std::string& name);

    bool hasPhysicsFlag(std::uint8_t flag) const { return m_physicsFlags & flag; }
    // The physics flags a kind sets when it is made; a cleared one is saved
    // as a "0" line.
    virtual std::uint8_t getDefaultPhysicsFlags() const { return 0; }
    void setPhysicsFlag(std::uint8_t flag, bool value);
    // The three physics methods: set or clear the bit, then update the kind.
    void setHasPointPhysics(bool value);
    void setHasRotationalPointPhysics(bool value);
    void setHasResponsePhysics(bool value);
    bool getHasCollisionPhysics() const { return hasPhysicsFlag(PFHasCollisionPhysics); }
    void setHasCollisionPhysics(bool value) { setPhysicsFlag(PFHasCollisionPhysics, value); }
    bool getIsSleeping() const { return hasPhysicsFlag(PFIsSleeping); }
    void setIsSleeping(bool value) { setPhysicsFlag(PFIsSleeping, value); }
    int getPhysicsType() const { return m_physicsType; }
    // The collision level of detail against other objects; -1 when unset.
    int getOtherCollisionLod() const { return m_otherCollisionLod; }
    // Stores kinds 0 to 4; other values change nothing.
    void setPhysicsType(int value);
    int getAnimatedUVRotation() const { return m_animatedUVRotation ? 1 : 0; }
    void setAnimatedUVRotation(int value) { m_animatedUVRotation = value != 0; }
    bool usesAnimatedUV() const { return m_animatedUVTranslation || m_animatedUVRotation || m_rotateAsAnimatedUV; }
    // The node and response kind objects of this template get.
    PhysicsNodeKind selectPhysicsKind();

    // The template's console lines after the base lines (text writer).
    bool saveConsoleLines(std::ostream& stream) override;

    // Values the property commands read and write directly.
    int m_geometryPart = -1;
    int m_collisionPart = 0;
    float m_drag = 0.0f;
    math::Vec3 m_dragOffset;
    math::Vec3 m_dragModifier{1, 1, 1};
    float m_mass = 1.0f;
    math::Vec3 m_centerOfMassOffset;
    math::Vec3 m_centerOfCollisionOffset;
    math::Vec3 m_inertiaModifier{1, 1, 1};
    math::Vec3 m_inertiaModifierForWreck{2, 2, 2};
    float m_gravityModifier = 1.0f;
    float m_floaterMod = 1.0f;
    float m_treeCollisionDiameter = 0.0f;
    int m_otherCollisionLod = -1;
    bool m_isMajorActor = false;
    std::uint8_t m_physicsFlags = 0;
    int m_physicsType = PTNone;
    int m_grip = PGFContactGrip;
    int m_physicsFrequency = 0;
    unsigned m_collisionGroups = 0;
    int m_material = -1;
    bool m_isPortalPassing = false;
    math::Vec3 m_portalPassingPosition;
    bool m_animatedUVTranslation = false;
    math::Vec2 m_animatedUVTranslationSpeed;
    math::Vec2 m_animatedUVTranslationMax{0.2f, 0.0f};
    math::Vec2 m_animatedUVTranslationSize{8.0f, 0.0f};
    int m_animatedUVTranslationIndex = 0;
    bool m_animatedUVTranslationReverse = false;
    bool m_animatedUVRotation = false;
    math::Vec2 m_animatedUVRotationScale{1.0f, 1.0f};
    int m_animatedUVRotationIndex = 0;
    float m_animatedUVRotationRadius = 0.3f;
    bool m_animatedUVRotationReverse = false;
    bool m_rotateAsAnimatedUV = false;
    std::string m_rotateAsAnimatedUVObject;
    bool m_rotateAsAnimatedUVReverse = false;
    std::string m_aiTemplate;
    float m_handleCollisionSpeed = 1.0f;
    int m_teamSpecificVisibility = -1;
    bool m_hasGlow = false;
    float m_glowFrequency = -1.0f;
    float m_glowOffset = -1.0f;
    int m_glowType = -1;

protected:
    ~SimpleObjectTemplate() override;

    // Runs the first-object preparation of the material flags.
    void prepareMaterials();

    int m_refCount = 1;
    std::string m_geometry;
    std::string m_collisionMesh;
    std::vector<MaterialMapEntry> m_materialMap;
    std::vector<std::string> m_soundTemplateNames;
    math::Vec3 m_relativePositionOffset;
    math::Vec3 m_anchor;
    math::Vec3 m_anchorOffset;
    bool m_isOvergrowth = false;
    bool m_materialsPrepared = false;
};

} // namespace world
