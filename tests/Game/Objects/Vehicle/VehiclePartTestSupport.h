#pragma once
// A template world (TemplateWorld.h) with the vehicle part template module
// registered and initialised as the program does, and an optional stand-in
// sound template kind so the parts' sound children can be made.

#include "../Base/TemplateTestSupport.h"

#include "Core/IModule.h"
#include "Game/Objects/Base/SimpleObjectTemplate.h"
#include "Game/Objects/Vehicle/VehiclePartTemplateModule.h"

namespace vehicleparttest {

class PartSoundKindModule : public core::RefCounted<core::IModule> {
public:
    void* queryInterface(int id) override
    {
        return id == core::kIdRefCounted || id == core::kIdModule ? static_cast<core::IModule*>(this) : nullptr;
    }
    void registerClasses(std::vector<core::ClassInfo>& classes) override
    {
        classes.push_back({world::kClassIdSoundTemplate, "test.SoundTemplate",
                           &core::createInstance<world::SimpleObjectTemplate>});
    }
    void registerSingletons(std::vector<core::SingletonInfo>&) override {}
    bool init() override { return true; }
    bool deinit() override { return true; }
};

class VehiclePartFixture : public templatetest::TemplateFixture {
protected:
    void SetUp() override
    {
        game::runVehiclePartTemplateRegistrations();
        TemplateFixture::SetUp();
        parts = new game::VehiclePartTemplateModule();
        classes->registerServer(parts);
        parts->init();
    }
    void TearDown() override
    {
        templates->deleteTemplates(false);
        if (sounds) {
            classes->unregisterServer(sounds);
            sounds->release();
        }
        parts->deinit();
        classes->unregisterServer(parts);
        parts->release();
        TemplateFixture::TearDown();
    }
    void addSoundKind()
    {
        sounds = new PartSoundKindModule();
        classes->registerServer(sounds);
    }
    // The template's save is the same after every template was deleted and
    // the template made again from its type name and the saved lines.
    void expectRoundTrip(const std::string& type, const std::string& name)
    {
        const std::string saved = save(name);
        templates->deleteTemplates(false);
        const std::string answers = withoutAddresses(run("ObjectTemplate.create " + type + " " + name + "\n" + saved));
        EXPECT_EQ(answers, "") << saved;
        EXPECT_EQ(save(name), saved);
    }

    game::VehiclePartTemplateModule* parts = nullptr;
    PartSoundKindModule* sounds = nullptr;
};

} // namespace vehicleparttest
