// Light source templates and light objects: the stored limits, the light
// type, the saved lines, switching by events and flicker.

#include "TemplateTestSupport.h"

#include "Game/Objects/Base/LightSourceObject.h"
#include "Game/Objects/Base/LightSourceTemplate.h"
#include "IO/File/MemStream.h"

#include <sstream>

using namespace world;

namespace {

// Checks light source templates through console lines and the light objects made from them by
// calling their event and frame functions directly. Setting lines act on the active template,
// which is the one created last, so a light's lines have to run before another template is
// created. Events switch a light on or off according to its affectingType, and frame updates then
// end a flash or apply the flicker. The flicker draws come from one shared generator, which the
// tests seed again whenever they need a known value.
class LightTest : public templatetest::TemplateFixture {
protected:
    void TearDown() override
    {
        for (IObject* o : made)
            o->destroy(true);
        // Runs after the destroy calls and before the base teardown, with a time step of 0.
        objects->update(0.0f, 0, 3);
        TemplateFixture::TearDown();
    }
    // Leaves the new template active, so the lines that follow in a test apply to it. The cast
    // relies on the type named in the line.
    LightSourceTemplate* lightTemplate(const std::string& name)
    {
        line("ObjectTemplate.create LightSource " + name);
        return static_cast<LightSourceTemplate*>(templates->findTemplate(name));
    }
    // The template must already exist, because the lookup result is used without a null check. Its
    // values should be set before this call, since initialize runs here.
    LightSourceObject* makeLight(const std::string& name)
    {
        auto* light = static_cast<LightSourceObject*>(templates->findTemplate(name)->createObject());
        light->initialize();
        made.push_back(light);
        return light;
    }
    // The save function is reached through the template's interface, so any kind of template that
    // offers it can be passed.
    std::string savedText(IObjectTemplate* t)
    {
        std::ostringstream text;
        static_cast<IConsoleSaveable*>(t->queryInterface(kIdConsoleSaveable))->save(text);
        return text.str();
    }
    std::vector<IObject*> made;
};

TEST_F(LightTest, StoredLimitsAndLightType)
{
    LightSourceTemplate* t = lightTemplate("lamp");
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(t->getFlags() & TFCreateNotInGrid);
    // Each row sets a value and reads back what was stored. Range 250 is cut to 100 while -3 is
    // kept, so this limit works only upwards. Direction 0/0/-5 has length 5 and is stored as
    // 0/0/-1. The last row depends on the one before it: "Sun" is not a known type and leaves spot
    // in place.
    const struct {
        const char* set;
        const char* get;
        const char* answer;
    } cases[] = {
        {"ObjectTemplate.attenuationRange1 250", "ObjectTemplate.attenuationRange1", "100"},
        {"ObjectTemplate.attenuationRange2 -3", "ObjectTemplate.attenuationRange2", "-3"},
        {"ObjectTemplate.coneAngle1 200", "ObjectTemplate.coneAngle1", "180"},
        {"ObjectTemplate.fov 181", "ObjectTemplate.fov", "180"},
        {"ObjectTemplate.flicker 3", "ObjectTemplate.flicker", "1"},
        {"ObjectTemplate.flicker -1", "ObjectTemplate.flicker", "0"},
        {"ObjectTemplate.direction 0/0/-5", "ObjectTemplate.direction", "0/0/-1"},
        {"ObjectTemplate.color 0.5/0.25/1", "ObjectTemplate.color", "0.5/0.25/1"},
        {"ObjectTemplate.lightType spot", "ObjectTemplate.lightType", "spot"},
        {"ObjectTemplate.lightType Sun", "ObjectTemplate.lightType", "spot"},
    };
    for (const auto& c : cases) {
        // Setting prints nothing, even when the value is limited or ignored. Reading back is the
        // only way to notice it.
        EXPECT_EQ(line(c.set), "") << c.set;
        EXPECT_EQ(line(c.get), c.answer) << c.set;
    }
    EXPECT_EQ(t->getLightType(), LTSpot);
    EXPECT_EQ(t->getProjector(), nullptr) << "no projector class exists here";
    // Type names are matched without regard to case.
    line("ObjectTemplate.lightType SPOTPROJECTOR");
    EXPECT_EQ(t->getLightType(), LTSpotProjector);
    EXPECT_EQ(t->getProjector(), nullptr);

    // No binary form.
    io::IMemStream* stream = io::newMemStream();
    // Both directions answer false, so such a template can be kept only through its saved lines.
    EXPECT_FALSE(t->write(*stream));
    EXPECT_FALSE(t->read(*stream));
    stream->release();

    // Creating the crate makes it the active template, and the light's properties are then refused
    // for it.
    line("ObjectTemplate.create SimpleObject crate");
    EXPECT_EQ(line("ObjectTemplate.flicker"), "Unknown object or method!") << "inactive on other kinds";
}

TEST_F(LightTest, SavedLines)
{
    LightSourceTemplate* fresh = lightTemplate("fresh");
    EXPECT_EQ(line("ObjectTemplate.lightType"), "") << "no name given yet";
    const std::string text = savedText(fresh);
    // The console answers an empty type for a template that was never given one, but the saved
    // text names Point.
    EXPECT_NE(text.find("ObjectTemplate.lightType Point\nObjectTemplate.isDynamic 0\n"), std::string::npos) << text;
    EXPECT_NE(text.find("ObjectTemplate.attenuationRange1 4\nObjectTemplate.attenuationRange2 5\n"
                        "ObjectTemplate.color 1/1/1\nObjectTemplate.speccolor 1/1/1\n"),
              std::string::npos);
    EXPECT_NE(text.find("ObjectTemplate.intensity 0.7\nObjectTemplate.flicker 0\nObjectTemplate.scale 1/1/1\n"),
              std::string::npos);
    EXPECT_EQ(text.find("ObjectTemplate.direction"), std::string::npos) << "direction is not saved";
    EXPECT_EQ(text.find("ObjectTemplate.geometry"), std::string::npos);

    LightSourceTemplate* spot = lightTemplate("spotlight");
    // Three values that differ from the defaults, so that the comparison further down cannot pass
    // on defaults alone.
    run("ObjectTemplate.lightType spot\nObjectTemplate.flicker 0.25\nObjectTemplate.affectingType 2\n");
    const std::string spotText = savedText(spot);
    // The saved name has its own spelling: "spot" was typed and "Spot" is written.
    EXPECT_NE(spotText.find("ObjectTemplate.lightType Spot\n"), std::string::npos);
    EXPECT_NE(spotText.find("ObjectTemplate.affectingType 2\n"), std::string::npos);
    EXPECT_NE(spotText.find("ObjectTemplate.flicker 0.25\n"), std::string::npos);

    // Running the saved lines on a new template rebuilds an equal one.
    templates->deleteTemplate(spot);
    run("ObjectTemplate.create LightSource spotlight\n" + spotText);
    auto* rebuilt = templates->findTemplate("spotlight");
    ASSERT_NE(rebuilt, nullptr);
    // Comparing the two texts covers every saved property at once. A property that is not saved,
    // such as direction, would not be noticed here.
    EXPECT_EQ(savedText(rebuilt), spotText);
}

TEST_F(LightTest, EventsSwitchTheLight)
{
    lightTemplate("flash");
    // With affectingType 1, event 0 starts a flash that ends by itself. The line has to come
    // before the light is made.
    line("ObjectTemplate.affectingType 1");
    LightSourceObject* flash = makeLight("flash");
    EXPECT_FALSE(flash->isEnabled()) << "no light manager: off after initialisation";
    EXPECT_EQ(flash->getClassId(), kClassIdLightSourceObject);
    // The radius equals the default attenuationRange2 of 5 although the light is off. Only
    // switching it off after the flash brings the radius to 0.
    EXPECT_EQ(flash->getBoundingRadius(), 5.0f);
    flash->handleEvent(0, 0, 0);
    EXPECT_TRUE(flash->isEnabled());
    // The flash counts frame updates, so the light needs them even without flicker.
    EXPECT_TRUE(flash->getFlags() & OFHasFrameUpdate);
    flash->handleFrameUpdate(0.03f);
    EXPECT_TRUE(flash->isEnabled());
    flash->handleFrameUpdate(0.03f);
    EXPECT_FALSE(flash->isEnabled()) << "a flash lasts two frame updates";
    EXPECT_TRUE(flash->getFlags() & OFIsDisabled);
    EXPECT_EQ(flash->getBoundingRadius(), 0.0f);

    lightTemplate("toggle");
    LightSourceObject* toggle = makeLight("toggle");
    // A template with no affectingType set ignores these four events and reacts to 18, which flips
    // the state on each call.
    for (int ignored : {0, 1, 4, 5}) {
        toggle->handleEvent(ignored, 0, 0);
        EXPECT_FALSE(toggle->isEnabled()) << ignored;
    }
    toggle->handleEvent(18, 0, 0);
    EXPECT_TRUE(toggle->isEnabled());
    EXPECT_FALSE(toggle->getFlags() & OFHasFrameUpdate) << "no flicker, no switching rule: no frame update";
    toggle->handleEvent(18, 0, 0);
    EXPECT_FALSE(toggle->isEnabled());

    lightTemplate("door");
    // With affectingType 4, event 4 switches on and event 5 switches off. Event 18, which flips
    // the light above, has no effect.
    line("ObjectTemplate.affectingType 4");
    LightSourceObject* door = makeLight("door");
    door->handleEvent(18, 0, 0);
    EXPECT_FALSE(door->isEnabled());
    door->handleEvent(4, 0, 0);
    EXPECT_TRUE(door->isEnabled());
    door->handleEvent(5, 0, 0);
    EXPECT_FALSE(door->isEnabled());

    // The Object.* light commands act on the active light.
    objects->setActiveObject(door);
    // The object's own commands apply the same upper limits as the template: 300 becomes 100 and
    // 190 becomes 180. Setting lines add nothing to the output, so it holds just the two answers.
    EXPECT_EQ(run("Object.attenuationRange2 300\nObject.attenuationRange2\nObject.coneAngle2 190\n"
                  "Object.coneAngle2\nObject.setAsSkyLight\n"),
              "100\n180\n");
}

// Flicker: h = (r / 32767 - 1) x flicker + 1 for a 15-bit draw r.
TEST_F(LightTest, FlickerFactorAndFrameUpdate)
{
    // For draw 8192 and flicker 1, 8192 / 32767 is about 0.25, which gives 0.25 - 1 + 1 = 0.25.
    // For 16384 and flicker 0.5 it is (0.500015 - 1) x 0.5 + 1 = 0.750008. The largest draw gives
    // 1 for any flicker, and draw 0 gives 1 - flicker.
    const struct {
        int draw;
        float flicker;
        float factor;
    } cases[] = {
        {0, 1.0f, 0.0f},         {32767, 1.0f, 1.0f},  {0, 0.25f, 0.75f},
        {16384, 0.5f, 0.75001f}, {8192, 1.0f, 0.25f}, {32767, 0.3f, 1.0f},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(lightFlickerFactor(c.draw, c.flicker), c.factor, 1e-4f) << c.draw << " " << c.flicker;

    // The draws come from the project's own 15-bit generator: the same seed
    // gives the same sequence, every draw within 0..32767.
    seedLightFlicker(12345);
    std::vector<int> first;
    for (int i = 0; i < 50; ++i)
        first.push_back(nextLightFlickerDraw());
    seedLightFlicker(12345);
    for (int i = 0; i < 50; ++i) {
        const int draw = nextLightFlickerDraw();
        EXPECT_EQ(draw, first[i]);
        EXPECT_GE(draw, 0);
        EXPECT_LE(draw, 32767);
    }

    // Each frame the ranges follow the template's ranges times the factor
    // and the intensity scale.
    lightTemplate("candle");
    // The set flicker is what makes the light ask for frame updates once it is on.
    run("ObjectTemplate.flicker 0.5\nObjectTemplate.attenuationRange1 8\nObjectTemplate.attenuationRange2 10\n");
    LightSourceObject* candle = makeLight("candle");
    candle->handleEvent(18, 0, 0);
    EXPECT_TRUE(candle->getFlags() & OFHasFrameUpdate);
    candle->setIntensityScale(2.0f);
    EXPECT_EQ(candle->getIntensityScale(), 1.0f) << "clamped to 0..1";
    // Replaces the clamped value 1 with the scale that the expected ranges below are computed
    // with.
    candle->setIntensityScale(0.5f);
    seedLightFlicker(777);
    for (int i = 0; i < 20; ++i) {
        // The generator is seeded twice with the same value. The first time the test reads the
        // draw itself; the second time the frame update gets that same draw. This relies on the
        // update taking the first draw after the seed for this light.
        seedLightFlicker(777 + i);
        const int draw = nextLightFlickerDraw();
        seedLightFlicker(777 + i);
        candle->handleFrameUpdate(0.03f);
        const float h = lightFlickerFactor(draw, 0.5f);
        EXPECT_FLOAT_EQ(candle->getAttenuationRange1(), h * 8.0f * 0.5f);
        EXPECT_FLOAT_EQ(candle->getAttenuationRange2(), h * 10.0f * 0.5f);
        // With flicker 0.5 the factor lies between 0.5 and 1, so a range of 10 at half intensity
        // stays between 2.5 and 5.
        EXPECT_GE(candle->getAttenuationRange2(), 0.5f * 10.0f * 0.5f);
        EXPECT_LE(candle->getAttenuationRange2(), 10.0f * 0.5f);
    }

    // Without flicker the ranges are left as they are.
    lightTemplate("steady");
    LightSourceObject* steady = makeLight("steady");
    steady->handleEvent(18, 0, 0);
    steady->setIntensityScale(0.5f);
    steady->handleFrameUpdate(0.03f);
    // The range stays at its default 5 and is not halved: the intensity scale reaches the ranges
    // only in the frame update of a flickering light.
    EXPECT_EQ(steady->getAttenuationRange2(), 5.0f);
}

TEST_F(LightTest, FrustumFollowsTheLight)
{
    lightTemplate("beam");
    run("ObjectTemplate.lightType Spot\nObjectTemplate.attenuationRange2 20\nObjectTemplate.coneAngle2 40\n");
    LightSourceObject* beam = makeLight("beam");
    math::Mat4 m;
    m.setTranslation(math::Vec3(1, 2, 3));
    beam->setAbsoluteTransformation(m);
    const math::Frustum& f = beam->getFrustum();
    // The far plane is taken from attenuationRange2 and the opening angle from coneAngle2.
    EXPECT_EQ(f.getFar(), 20.0f);
    EXPECT_EQ(f.getFov(), 40.0f);
    EXPECT_EQ(f.getTransform().getTranslation(), math::Vec3(1, 2, 3));
    // The direction is given in the light's own frame and with length 3. The expected value below
    // is the rotated unit axis, so the length must be dropped and the object's rotation applied.
    beam->setDirection(math::Vec3(0, 0, 3));
    m.setRotationDegrees(90.0f, 0.0f, 0.0f);
    beam->setAbsoluteTransformation(m);
    math::Vec3 expected;
    m.rotateVector(math::Vec3(0, 0, 1), expected);
    EXPECT_NEAR((beam->getWorldDirection() - expected).length(), 0.0f, 1e-5f);
}

} // namespace
