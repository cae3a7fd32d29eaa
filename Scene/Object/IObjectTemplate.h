#pragma once
// The object template interface: the shared, named description from which
// world objects are created; the template flag word; and the interface of
// the template components a template carries.

#include "Core/IRefCounted.h"
#include "Core/Math/Vector.h"

#include <cstdint>
#include <map>
#include <string>

namespace io {
class IStream;
}

namespace world {

class IObject;
class IObjectTemplate;

enum TemplateFlags : std::uint32_t {
    TFSaveInSeparateFile = 0x1,
    TFCreateNotInGrid = 0x2,
    TFCreateInvisible = 0x4,
    TFCreateVisibleInEditor = 0x8,
    TFIsNotSaveable = 0x10,
    TFTemplateHasBeenUsed = 0x20,
    TFPreCacheObject = 0x40,
    TFCreatedInEditor = 0x80,
    TFIsDestructable = 0x200,
    TFSubTemplate = 0x400,
    TFCastsDynamicShadow = 0x800,
    TFHasRelativeOffset = 0x1000,
    TFHighIdRange = 0x2000,
    TFMarkedForDeletion = 0x4000,
};

// The class id every template answers.
constexpr int kClassIdObjectTemplate = 37999;

// A template component (interface 50379), kept by its template under its
// family id.
class ITemplateComponent : public core::IRefCounted {
public:
    virtual int getClassId() = 0;
    virtual int getFamilyId() = 0;
    // A new counted runtime component, or null.
    virtual core::IRefCounted* createRuntimeComponent() = 0;
    virtual void attachToObject(IObject* object) = 0;
    virtual void detachFromObject(IObject* object) = 0;
    virtual void setOwnerTemplate(IObjectTemplate* owner) = 0;
    virtual ITemplateComponent* castToClass(int classId) = 0;

protected:
    ~ITemplateComponent() override = default;
};

using TemplateComponentMap = std::map<int, ITemplateComponent*>;

// One entry of a template's material map (the script line
// "mapMaterial <index> <name> <id>"): entry i gives material index i of the
// template's meshes its material id. getMaterialMap answers a
// std::vector<MaterialMapEntry>, or null for a template without one.
struct MaterialMapEntry {
    std::string name;
    int id = 0;
};

class IObjectTemplate : public core::IRefCounted {
public:
    virtual int getClassId() = 0;
    // Called once by the template manager after the template is created,
    // named and numbered.
    virtual void postCreate() = 0;
    virtual bool write(io::IStream& stream) = 0;
    virtual bool read(io::IStream& stream) = 0;
    virtual void setName(const std::string& name) = 0;
    virtual const std::string& getName() = 0;
    virtual void setTemplateId(int id) = 0;
    virtual int getTemplateId() = 0;
    virtual std::uint32_t getFlags() = 0;
    virtual void updateFlags(std::uint32_t setFlags, std::uint32_t clearFlags) = 0;
    // This template when it is of the class (or derives from it), else null.
    virtual IObjectTemplate* castToClass(int classId) = 0;
    // One new world object of this template (the caller owns its reference).
    virtual IObject* createObject() = 0;
    virtual void setComponent(int familyId, core::IRefCounted* component) = 0;
    virtual ITemplateComponent* getComponent(int familyId) = 0;
    virtual ITemplateComponent* getComponentByClassId(int classId) = 0;
    virtual void createRuntimeComponents(IObject* object) = 0;
    virtual void removeRuntimeComponents(IObject* object) = 0;
    virtual void preCache() = 0;
    virtual void setCullRadiusScale(float value) = 0;
    virtual float getCullRadiusScale() = 0;
    virtual void createPhysicsNode(IObject* object) = 0;
    virtual void destroyPhysicsNode(IObject* object) = 0;
    virtual void createResponsePhysics(IObject* object) = 0;
    virtual void destroyResponsePhysics(IObject* object) = 0;
    virtual void setNetworkableInfo(const std::string& name) = 0;
    virtual const std::string& getNetworkableInfo() = 0;
    virtual void setCollisionMesh(const std::string& name) = 0;
    virtual std::string getCollisionMesh() = 0;
    virtual math::Vec3 getAnchor() = 0;
    virtual void setAnchor(const math::Vec3& anchor) = 0;
    virtual math::Vec3 getAnchorOffset() = 0;
    virtual void setAnchorOffset(const math::Vec3& offset) = 0;
    virtual math::Vec3 getAnchorPoint() = 0;
    virtual void setIsOvergrowth(bool value) = 0;
    virtual bool getIsOvergrowth() = 0;
    virtual void* getMaterialMap() = 0;
    virtual const TemplateComponentMap& getComponents() = 0;
    virtual void setMaterial(int index) = 0;
    virtual int getMaterial() = 0;
    virtual void setMaterialFlags(std::uint32_t value) = 0;
    virtual std::uint32_t getMaterialFlags() = 0;
    virtual int getBoneIndex() = 0;
    virtual void setBoneIndex(int index) = 0;
    virtual void setForcePreCacheObject(bool value) = 0;
    virtual bool getForcePreCacheObject() = 0;

protected:
    ~IObjectTemplate() override = default;
};

} // namespace world
