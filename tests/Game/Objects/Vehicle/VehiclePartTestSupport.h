#pragma once
// A template world (TemplateWorld.h) with the vehicle part template module
// registered and initialised as the program does, and an optional stand-in
// sound template kind so the parts' sound children can be made.

#include "../Base/SoundKindStandIn.h"
#include "../Base/TemplateTestSupport.h"

#include "Game/Objects/Vehicle/VehiclePartTemplateModule.h"

namespace vehicleparttest {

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
        sounds = new templatetest::SoundKindStandIn();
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
    templatetest::SoundKindStandIn* sounds = nullptr;
};

} // namespace vehicleparttest
