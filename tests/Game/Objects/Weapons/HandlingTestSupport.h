#pragma once
// What the tests of the deviation, recoil, sway, zoom, animation, target
// and sound components share: a firearm template with one component made
// by the script, the component's own lines of the save, and the save read
// back on a fresh template manager.

#include "WeaponTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace weapontest {

// The console's answer to a command that is not active.
constexpr const char* kUnknownCommand = "Unknown object or method!";

class HandlingFixture : public WeaponFixture {
protected:
    // A firearm "gun" holding the named component; the script's answers.
    std::string gunWith(const std::string& component, const std::string& lines = std::string())
    {
        return withoutAddresses(run("ObjectTemplate.create GenericFireArm gun\nObjectTemplate.createComponent " +
                                    component + "\n" + lines));
    }

    template <class T>
    T* component(const std::string& name = "gun")
    {
        world::IObjectTemplate* t = templates->findTemplate(name);
        world::ITemplateComponent* c = t ? t->getComponent(T::kFamilyId) : nullptr;
        return c ? static_cast<T*>(c->castToClass(T::kClassId)) : nullptr;
    }

    // The lines between the component's createComponent line and its end
    // line; "(no block)" when the save holds no block of that component.
    std::string componentLines(const std::string& component, const std::string& name = "gun")
    {
        const std::string saved = save(name);
        const std::string head = "ObjectTemplate.createComponent " + component + "\n";
        const std::size_t start = saved.find(head);
        if (start == std::string::npos)
            return "(no block)";
        const std::size_t from = start + head.size();
        const std::size_t end = saved.find("rem ---EndComp ---\n", from);
        return saved.substr(from, end - from);
    }

    // Saves the component's lines, deletes every template, runs them on a
    // new firearm of the empty manager and expects no answer and the same
    // lines again.
    void expectComponentReadsBack(const std::string& component)
    {
        const std::string first = componentLines(component);
        ASSERT_NE(first, "(no block)");
        templates->deleteTemplates(false);
        EXPECT_EQ(gunWith(component, first), "") << first;
        EXPECT_EQ(componentLines(component), first);
    }
};

} // namespace weapontest
