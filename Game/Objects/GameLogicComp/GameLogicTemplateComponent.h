#pragma once
// The shared base of the template components of the template component
// module (ability, team change, radio, script events): reference count,
// class and family ids, the prepare-once flag cleared by the first runtime
// component, the console-save face and the lookup its property commands use
// to reach the active template's component.

#include "Scene/Object/IObject.h"
#include "Scene/Object/IObjectTemplate.h"
#include "Scene/Object/ObjectUtils.h"

#include <iosfwd>
#include <string>

namespace game {

// Save lines "ObjectTemplate.<name> <value>\n".
class ComponentSaveLines {
public:
    void value(const char* name, float value);
    void value(const char* name, int value);
    void value(const char* name, const std::string& value);
    void flag(const char* name, bool value) { this->value(name, value ? 1 : 0); }
    const std::string& text() const { return m_text; }

private:
    std::string m_text;
};

class GameLogicTemplateComponent : public world::ITemplateComponent {
public:
    int addRef() override;
    int getRefCount() override;
    int release() override;
    // 1, 50379 and the family id give the component; 923378943 its
    // console-save face.
    void* queryInterface(int interfaceId) override;
    int getClassId() override { return m_classId; }
    int getFamilyId() override { return m_familyId; }
    // Runs the one-time preparation on the first call, then makes the
    // runtime component.
    core::IRefCounted* createRuntimeComponent() override;
    void attachToObject(world::IObject*) override {}
    void detachFromObject(world::IObject*) override {}
    void setOwnerTemplate(world::IObjectTemplate*) override {}
    world::ITemplateComponent* castToClass(int classId) override;

    bool preparePending() const { return m_preparePending; }
    // Writes the component's lines in one write; true when the stream took
    // them all.
    bool saveConsoleLines(std::ostream& stream);

protected:
    GameLogicTemplateComponent(int familyId, int classId);
    ~GameLogicTemplateComponent() override;

    virtual void prepare() {}
    virtual core::IRefCounted* makeRuntime() = 0;
    virtual void appendSaveLines(ComponentSaveLines& lines) = 0;

private:
    int m_refCount = 1;
    int m_familyId;
    int m_classId;
    bool m_preparePending = true;
    world::ConsoleSaveableOf<GameLogicTemplateComponent> m_consoleSaveable{*this};
};

// The active template's component of T's family when it is of T's class.
template <class T>
T* activeGameLogicComponent()
{
    return static_cast<T*>(world::getActiveTemplateComponentOfClass(T::kFamilyId, T::kClassId));
}

} // namespace game
