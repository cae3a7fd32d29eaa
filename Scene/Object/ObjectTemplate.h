#pragma once
// ObjectTemplate: the base of every template kind. It holds what every
// template has (name, template id, flags, networkable-info name, cull radius
// scale, material flags, bone index) and the template components it carries,
// one per family, and attaches their runtime parts to the objects it makes.

#include "Scene/Object/IObject.h"
#include "Scene/Object/IObjectTemplate.h"

#include <iosfwd>

namespace world {

class ObjectTemplate : public IObjectTemplate {
public:
    ObjectTemplate();

    // Answers 1, 50020 and the console-save interface; kinds add their own ids.
    void* queryInterface(int interfaceId) override;
    int getClassId() override;
    void postCreate() override;
    bool write(io::IStream& stream) override;
    // The binary form: a length-prefixed networkable-info name and the flags.
    // False (networkableInfo empty) for a record that ends early or whose
    // length passes the bytes that remain.
    bool read(io::IStream& stream) override;
    void setName(const std::string& name) override;
    const std::string& getName() override;
    void setTemplateId(int id) override;
    int getTemplateId() override;
    std::uint32_t getFlags() override;
    void updateFlags(std::uint32_t setFlags, std::uint32_t clearFlags) override;
    IObjectTemplate* castToClass(int classId) override;
    void setComponent(int familyId, core::IRefCounted* component) override;
    ITemplateComponent* getComponent(int familyId) override;
    ITemplateComponent* getComponentByClassId(int classId) override;
    void createRuntimeComponents(IObject* object) override;
    void removeRuntimeComponents(IObject* object) override;
    void preCache() override;
    void setCullRadiusScale(float value) override;
    float getCullRadiusScale() override;
    void createPhysicsNode(IObject* object) override;
    void destroyPhysicsNode(IObject* object) override;
    void createResponsePhysics(IObject* object) override;
    void destroyResponsePhysics(IObject* object) override;
    void setNetworkableInfo(const std::string& name) override;
    const std::string& getNetworkableInfo() override;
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
    const TemplateComponentMap& getComponents() override;
    void setMaterial(int index) override;
    int getMaterial() override;
    void setMaterialFlags(std::uint32_t value) override;
    std::uint32_t getMaterialFlags() override;
    int getBoneIndex() override;
    void setBoneIndex(int index) override;
    void setForcePreCacheObject(bool value) override;
    bool getForcePreCacheObject() override;

    // Adds the component of the class "vosk.zum.world.TemplateComponent."
    // + name; an unknown name does nothing.
    void createComponent(const std::string& name);
    // Removes the component of that class's family, whatever its class.
    void deleteComponent(const std::string& name);

    // Writes the console lines that rebuild the template: the create or
    // activeSafe line, the flags and the component blocks. Kinds append their
    // own lines after their base's. False when the stream refuses bytes.
    virtual bool saveConsoleLines(std::ostream& stream);

    // The template flags a kind sets when it is made. The writer writes a
    // cleared one of these as a "0" line, so the text reads back to it.
    virtual std::uint32_t getDefaultFlags() const { return 0; }

protected:
    ~ObjectTemplate() override;

    std::string m_name;
    std::string m_networkableInfo;
    int m_templateId = 0;
    std::uint32_t m_flags = 0;
    TemplateComponentMap m_components;
    float m_cullRadiusScale = 1.0f;
    std::uint32_t m_materialFlags = 0;
    int m_boneIndex = -1;
    bool m_forcePreCacheObject = false;

private:
    ConsoleSaveableOf<ObjectTemplate> m_consoleSaveable{*this};
};

// Hands text to the stream in one write; false when it takes fewer bytes.
bool writeConsoleText(std::ostream& stream, const std::string& text);
// Appends the save line "ObjectTemplate.<name> <value>".
void appendTemplateLine(std::string& text, const char* name, const std::string& value);
// A float in the save lines' form (six significant digits).
std::string templateFloatText(float value);

} // namespace world
