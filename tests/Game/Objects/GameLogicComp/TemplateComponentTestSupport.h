#pragma once
// A template world with the template component module registered and
// initialised as the program does: content script lines create templates
// with ability, team change, radio and script-event components.

#include "../Base/TemplateTestSupport.h"

#include "Game/Objects/GameLogicComp/TemplateComponentModule.h"

#include <gtest/gtest.h>

#include <string>

namespace componenttest {

// Content scripts on a template world with the template component module
// registered and initialised as the program does.
class TemplateComponentsFixture : public templatetest::TemplateFixture {
protected:
    void SetUp() override
    {
        game::runTemplateComponentRegistrations();
        TemplateFixture::SetUp();
        module = new game::TemplateComponentModule();
        classes->registerServer(module);
        module->init();
    }
    void TearDown() override
    {
        templates->deleteTemplates(false);
        module->deinit();
        classes->unregisterServer(module);
        module->release();
        TemplateFixture::TearDown();
    }

    template <class T>
    T* component(const std::string& name = "thing")
    {
        world::IObjectTemplate* t = templates->findTemplate(name);
        world::ITemplateComponent* c = t ? t->getComponent(T::kFamilyId) : nullptr;
        return c ? static_cast<T*>(c->castToClass(T::kClassId)) : nullptr;
    }

    // The lines the component wrote inside its block of the template's save.
    std::string componentLines(const std::string& className)
    {
        const std::string all = save("thing");
        const std::string head = "ObjectTemplate.createComponent " + className + "\n";
        const std::size_t start = all.find(head);
        if (start == std::string::npos)
            return "(no block)";
        const std::size_t from = start + head.size();
        const std::size_t end = all.find("rem ---EndComp ---\n", from);
        return all.substr(from, end == std::string::npos ? std::string::npos : end - from);
    }

    // Saves, reads the text back on an empty manager and saves again.
    void expectRoundTrip()
    {
        const std::string first = save("thing");
        templates->deleteTemplates(false);
        const std::string answers = run("ObjectTemplate.create SimpleObject thing\n" + first);
        EXPECT_EQ(withoutAddresses(answers), "") << first;
        EXPECT_EQ(save("thing"), first);
    }

    void thingWith(const std::string& className)
    {
        templates->deleteTemplates(false);
        run("ObjectTemplate.create SimpleObject thing\nObjectTemplate.createComponent " + className);
    }

    game::TemplateComponentModule* module = nullptr;
};

} // namespace componenttest
