#pragma once
// A template fixture with the game templates module started and stand-in
// template classes registered under the class ids of kinds the test plays
// (templates that answer a kind's class id and face, made through
// ObjectTemplate.create like the program's own).

#include "../Base/TemplateTestSupport.h"
#include "GameTemplateWorld.h"

#include "Core/ClassManager.h"
#include "Core/IModule.h"

#include <string>
#include <utility>
#include <vector>

namespace gametemplatetest {

// Registers the class records it was given.
class StandInClassesModule final : public core::RefCounted<core::IModule> {
public:
    explicit StandInClassesModule(std::vector<core::ClassInfo> records) : m_records(std::move(records)) {}
    void* queryInterface(int id) override
    {
        return id == core::kIdRefCounted || id == core::kIdModule ? static_cast<core::IModule*>(this) : nullptr;
    }
    void registerClasses(std::vector<core::ClassInfo>& classes) override
    {
        classes.insert(classes.end(), m_records.begin(), m_records.end());
    }
    void registerSingletons(std::vector<core::SingletonInfo>&) override {}
    bool init() override { return true; }
    bool deinit() override { return true; }

private:
    std::vector<core::ClassInfo> m_records;
};

class StandInKindsFixture : public templatetest::TemplateFixture {
protected:
    explicit StandInKindsFixture(std::vector<core::ClassInfo> records) : m_records(std::move(records)) {}
    void SetUp() override
    {
        GameTemplates::registerCommands();
        TemplateFixture::SetUp();
        gameTemplates.start(*this);
        standIns = new StandInClassesModule(m_records);
        classes->registerServer(standIns);
    }
    void TearDown() override
    {
        gameTemplates.stop(*this);
        classes->unregisterServer(standIns);
        standIns->release();
        TemplateFixture::TearDown();
    }
    // Creates a template of the type and answers it as T (null when it is
    // not one).
    template <class T>
    T* made(const std::string& type, const std::string& name)
    {
        run("ObjectTemplate.create " + type + " " + name);
        world::IObjectTemplate* t = templates->findTemplate(name);
        return t ? dynamic_cast<T*>(t) : nullptr;
    }

    GameTemplates gameTemplates;
    StandInClassesModule* standIns = nullptr;

private:
    std::vector<core::ClassInfo> m_records;
};

} // namespace gametemplatetest
