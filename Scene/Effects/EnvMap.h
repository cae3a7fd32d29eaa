#pragma once
// The environment map template (type "EnvMap"): a proxy over the env map
// definition that the env map manager makes for the template's name. Without
// one (the dedicated server registers no "EnvMapManager") isStatic answers 1
// and the size 0, and a set value is dropped. It makes no object.

#include "Game/Objects/Base/SimpleObjectTemplate.h"

#include <string>

namespace world {

class EnvMapDefinition;

constexpr int kClassIdEnvMap = 38024;

class EnvMap final : public SimpleObjectTemplate {
public:
    EnvMap();

    int addRef() override;
    int getRefCount() override;
    int release() override;
    void* queryInterface(int interfaceId) override;
    int getClassId() override;
    IObjectTemplate* castToClass(int classId) override;
    // Marks the template to be saved in its own file and asks the env map
    // manager, when there is one, for the definition.
    void postCreate() override;
    bool write(io::IStream& stream) override;
    bool read(io::IStream& stream) override;
    // Makes nothing and changes no flag.
    IObject* createObject() override;
    // The common template lines, then isStatic and size.
    bool saveConsoleLines(std::ostream& stream) override;
    std::uint32_t getDefaultFlags() const override { return TFSaveInSeparateFile; }

    void setIsStatic(bool value);
    bool getIsStatic();
    // Only the definition knows a size; 0 without one. No property command
    // sets it: the reader of the saved size line does.
    void setSize(float value);
    float getSize();

    EnvMapDefinition* getDefinition() const { return m_definition; }
    void noteDroppedValue(const char* property);
    const std::string& getDroppedValue() const { return m_droppedValue; }

private:
    ~EnvMap() override;

    int m_ownRefCount = 1;
    EnvMapDefinition* m_definition = nullptr;
    std::string m_droppedValue;
};

} // namespace world
