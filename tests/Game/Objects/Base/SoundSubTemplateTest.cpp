// The sound sub-templates of templates made with the sound module present:
// real Sound templates named "S_<template>_<sound>", marked as
// sub-templates, recorded once in the template's sound list and, for a
// bundle, once among its children; saved with the bundle.

#include "TemplateTestSupport.h"
#include "../../../Scene/Sound/RecordingSound.h"

#include "Game/Objects/Base/BundleTemplate.h"
#include "Game/Objects/Base/RotationalBundleTemplate.h"
#include "Scene/Sound/RotationSoundComponent.h"
#include "Scene/Sound/SoundModule.h"
#include "Scene/Sound/SoundTemplate.h"

namespace {

class SoundSubTemplateTest : public templatetest::TemplateFixture {
protected:
    void SetUp() override
    {
        sound::runSoundStartupRegistrations();
        TemplateFixture::SetUp();
        sounds = new world::SoundModule();
        classes->registerServer(sounds);
        ASSERT_TRUE(sounds->init());
    }
    void TearDown() override
    {
        // The templates go before the sound manager they were made with.
        templates->deleteTemplates(false);
        sounds->deinit();
        classes->unregisterServer(sounds);
        sounds->release();
        TemplateFixture::TearDown();
    }
    world::SoundModule* sounds = nullptr;
};

TEST_F(SoundSubTemplateTest, ATemplatesNamedSoundIsARealSoundTemplateRecordedOnce)
{
    line("ObjectTemplate.create RotationalBundle rb");
    auto* rb = static_cast<world::RotationalBundleTemplate*>(templates->findTemplate("rb"));
    ASSERT_NE(rb, nullptr);
    world::IObjectTemplate* sub = templates->findTemplate("S_rb_RotationRpm");
    ASSERT_NE(sub, nullptr);
    EXPECT_NE(sub->castToClass(sound::kClassIdSoundTemplate), nullptr);
    EXPECT_NE(sub->queryInterface(sound::kIdSoundTemplate), nullptr);
    EXPECT_TRUE(sub->getFlags() & world::TFSubTemplate);
    EXPECT_TRUE(sub->getFlags() & sound::kSoundTemplateFlag);

    // Asked again: the same template, nothing recorded twice.
    EXPECT_EQ(rb->createSubTemplate("RotationRpm"), sub);
    EXPECT_EQ(rb->getSoundTemplateNames(), (std::vector<std::string>{"S_rb_RotationRpm"}));
    EXPECT_EQ(rb->getTemplateCount(), 1);
    EXPECT_EQ(rb->getTemplateName(0), "S_rb_RotationRpm");

    // The bundle's save writes its sound child's common lines.
    const std::string text = save("rb");
    EXPECT_NE(text.find("ObjectTemplate.addTemplate S_rb_RotationRpm\n"), std::string::npos) << text;
    EXPECT_EQ(save("S_rb_RotationRpm"), "ObjectTemplate.activeSafe Sound S_rb_RotationRpm\n");
}

} // namespace

namespace {

TEST_F(SoundSubTemplateTest, TheRotationSoundTemplateIsAThreeDimensionalEndlessLoop)
{
    // A recording manager, so that the sound data keeps what it is given.
    soundtest::PublishedSound published;
    line("ObjectTemplate.create Bundle wheel");
    auto* wheel = static_cast<world::BundleTemplate*>(templates->findTemplate("wheel"));
    ASSERT_NE(wheel, nullptr);
    sound::ISoundTemplate* t = sound::prepareRotationSoundTemplate(wheel->createSubTemplate("Rotation"));
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(published.sound.banks.size(), 1u);
    EXPECT_TRUE(published.sound.banks[0]->is3d);
    EXPECT_EQ(published.sound.banks[0]->loopCount, 0);
    EXPECT_EQ(sound::prepareRotationSoundTemplate(nullptr), nullptr);
    templates->deleteTemplates(false);
}

} // namespace
