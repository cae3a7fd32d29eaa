#pragma once
// The shared base of the weapon template components (fire, ammo, deviation,
// recoil, zoom, animation, target, sound, gun sway). A template component
// only holds configuration; the firearm template files it under its family
// key. The base gives every component its reference count, its family and
// the class ids it answers (its own, its family base and, for derived
// components, their ancestors), the console-save face whose text the
// template writer frames, the seconds-to-steps rule of derived delays and
// the lookup the property commands use to reach the active template's
// component of a class.
//
// Several property commands may share one console name, one per component
// class (for example a show-after-reload delay on three fire classes). Each
// is registered on activeWeaponComponent<ItsClass>; the console calls the
// first registered command that is active, so the name works on whichever
// class the active template's component is. When no component of any of
// those classes is there, no command is active and the console answers
// "Unknown object or method!" without touching anything.

#include "Core/Math/Vector.h"
#include "Game/Objects/Weapons/WeaponComponentIds.h"
#include "Scene/Object/IObject.h"
#include "Scene/Object/IObjectTemplate.h"
#include "Scene/Object/ObjectUtils.h"

#include <iosfwd>
#include <string>

namespace game {

// Steps of the 30 Hz simulation in a delay of seconds, truncated toward
// zero. A non-finite delay counts as 0; delays beyond the int range are held
// at its ends.
int secondsToSteps(float seconds);

// The text a component's save writes: lines of "ObjectTemplate.", the
// property name, a blank and the value, each ended by a line break. Floats
// take the stream's default form ("%g"), vectors x/y/z, flags 1.
class WeaponSaveText {
public:
    void value(const char* name, float value);
    void value(const char* name, int value);
    void value(const char* name, const std::string& value);
    void value(const char* name, const math::Vec3& value);
    // A line whose value is the text as given (an enumeration name, a
    // distribution's text form, several values joined by the caller).
    void raw(const char* name, const std::string& text);
    void flag(const char* name) { raw(name, "1"); }

    // The line only when the value differs from what is skipped.
    void valueUnless(const char* name, float value, float skipped)
    {
        if (value != skipped)
            this->value(name, value);
    }
    void valueUnless(const char* name, int value, int skipped)
    {
        if (value != skipped)
            this->value(name, value);
    }
    void flagIf(const char* name, bool set)
    {
        if (set)
            flag(name);
    }
    void textUnlessEmpty(const char* name, const std::string& text)
    {
        if (!text.empty())
            value(name, text);
    }

    const std::string& text() const { return m_text; }

private:
    void begin(const char* name);

    std::string m_text;
};

class WeaponTemplateComponent : public world::ITemplateComponent {
public:
    int addRef() override;
    int getRefCount() override;
    int release() override;
    // 1, 50379 and 50351 give the component; 923378943 its console-save face.
    void* queryInterface(int interfaceId) override;
    int getClassId() override { return m_classId; }
    int getFamilyId() override { return m_familyId; }
    // The runtime halves come later: no component makes one yet.
    core::IRefCounted* createRuntimeComponent() override { return nullptr; }
    void attachToObject(world::IObject*) override {}
    void detachFromObject(world::IObject*) override {}
    // Called when a template files the component; components that prepare
    // derived data override onAttachToTemplate.
    void setOwnerTemplate(world::IObjectTemplate* owner) override { onAttachToTemplate(owner); }
    // This component for its own class id and every class id it answers.
    world::ITemplateComponent* castToClass(int classId) override;

    // Loads what the component will need while the game runs (the firearm
    // template asks its target component).
    virtual void preCache() {}

    // Writes the component's own lines in one write; true when the stream
    // took them all.
    bool saveConsoleLines(std::ostream& stream);

protected:
    WeaponTemplateComponent(int familyId, int classId);
    ~WeaponTemplateComponent() override;

    // Adds a class id that castToClass answers (the family base, or the
    // class a component derives from).
    void answersClass(int classId);
    virtual void onAttachToTemplate(world::IObjectTemplate*) {}
    // A derived component appends its base's lines first, then its own.
    virtual void appendSaveLines(WeaponSaveText&) {}

private:
    static constexpr int kMaxClassIds = 4;

    int m_refCount = 1;
    int m_familyId;
    int m_classId;
    int m_classIds[kMaxClassIds] = {};
    int m_classIdCount = 0;
    world::ConsoleSaveableOf<WeaponTemplateComponent> m_consoleSaveable{*this};
};

// The active template's component of T's family when it casts to T's class
// (T::kFamilyId, T::kClassId); null for every missing step. Property
// commands bind to it with builder.on(&activeWeaponComponent<T>).
template <class T>
T* activeWeaponComponent()
{
    return static_cast<T*>(world::getActiveTemplateComponentOfClass(T::kFamilyId, T::kClassId));
}

} // namespace game
