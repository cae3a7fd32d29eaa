// The sound module with its inert sound manager, the Sound template (its
// property commands, "Low"-quality rules, text forms and save refusals) and
// the "Sound" console commands, run through the program's console over the
// world modules and the sound module.

#include "Core/DebugMessage.h"
#include "IO/Console/ConsoleMethod.h"
#include "Scene/Object/IObjectTemplateManager.h"
#include "Scene/Object/SaveRefusal.h"
#include "Scene/Sound/InertSound.h"
#include "Scene/Sound/SoundModule.h"
#include "Scene/Sound/SoundTemplate.h"
#include "Scene/Sound/SoundTextForms.h"
#include "Scene/Sound/SoundTransformProviders.h"

#include "RecordingSound.h"
#include "SoundWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Receives each message from the debug callback and keeps only its text. The data pointer must be
// the std::vector<std::string> handed over at registration, because it is cast without any check;
// SetUp passes the fixture's log.
void collectLog(int, const std::string&, const std::string&, int, const std::string&, const std::string& text,
                const std::string&, void* data)
{
    static_cast<std::vector<std::string>*>(data)->push_back(text);
}

// Joins the test case with the module world, so a test body can call line(), templates, registry
// and soundModule directly. Every test gets a fresh fixture, and with it a freshly started world.
class SoundTest : public ::testing::Test, public soundtest::SoundWorld {
protected:
    // The world is started first and the callback is set afterwards, so log holds only messages
    // sent after start() has returned.
    void SetUp() override
    {
        start();
        core::setDebugCallback(8, &collectLog, &log);
    }
    // The callback is cleared before stop(), under the same first argument 8 that SetUp used. It
    // points at log, a member that goes with the fixture, so it must not stay registered after the
    // test.
    void TearDown() override
    {
        core::setDebugCallback(8, nullptr, nullptr);
        stop();
    }

    // Looks the template up by name and answers null when there is none. The static_cast relies on
    // the class id given to castToClass, so the id and the target type have to be changed
    // together.
    sound::SoundTemplate* soundTemplate(const std::string& name)
    {
        world::IObjectTemplate* t = templates->findTemplate(name);
        return t ? static_cast<sound::SoundTemplate*>(t->castToClass(sound::kClassIdSoundTemplate)) : nullptr;
    }

    // The debug callback holds the address of this vector from SetUp to TearDown, so it has to
    // stay a member and not become a local of a test.
    std::vector<std::string> log;
};

// Walks through the manager that is in place when no real one is published, and checks that its
// calls answer fixed values and can be made with null arguments. The last part takes the module
// down and up again to see the manager go and come back.
TEST_F(SoundTest, TheInertManagerAnswersNeutralValuesAndSharedObjects)
{
    sound::ISoundManager* m = sound::getSoundManager();
    ASSERT_NE(m, nullptr);
    // Asked for its own id the manager answers itself, and for an id it does not know it answers
    // null.
    EXPECT_EQ(m->queryInterface(sound::kIdSoundManager), m);
    EXPECT_EQ(m->queryInterface(50020), nullptr);
    sound::ISoundSystem* system = m->getSoundSystem();
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(m->getSoundSystem(), system);
    sound::ISound* a = m->createSound(nullptr, nullptr);
    // The owner is just the address of another object, reinterpreted so that it is not null. This
    // works only as long as the inert manager never follows the pointer.
    sound::ISound* b = m->createSound(system->createSoundData(), reinterpret_cast<world::IObject*>(&game));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b) << "one shared inert sound for any data and owner";
    // Compares addresses: createSoundData gives the same object on each of these calls, and the
    // shared sound refers to that very object.
    EXPECT_EQ(a->getSoundData(), system->createSoundData());
    EXPECT_EQ(system->getQuality(), 0);
    for (int group : {0, 1, 4, 99})
        EXPECT_EQ(m->getVolumeForGroup(group), 0.0f);
    const math::Vec3 anywhere{1e6f, -3.0f, 2.0f};
    EXPECT_TRUE(m->isPositionOutdoor(&anywhere));
    EXPECT_EQ(m->getProperty("anything"), "");
    EXPECT_TRUE(m->loadMusic("x.ogg"));
    EXPECT_EQ(m->initialize(1, "a", 2), 0);
    EXPECT_EQ(m->getTinnitusLevel(0), 0);
    EXPECT_EQ(system->getMasterVolume(), 0.0f);
    EXPECT_TRUE(system->playMusic());
    EXPECT_FALSE(system->stopMusic(1.0f));
    sound::ISoundData* data = system->createSoundData();
    EXPECT_STREQ(data->getName(), "");
    ASSERT_NE(data->getPosition(), nullptr);
    EXPECT_EQ(data->getPosition()->x, 0.0f);
    // Starts at 7 so that the 0 expected below shows that getFileNames writes the count even
    // though it answers null for the names.
    int count = 7;
    EXPECT_EQ(data->getFileNames(&count), nullptr);
    EXPECT_EQ(count, 0);

    // The published singleton stays null while the game runs.
    EXPECT_EQ(classes->getSingleton("Sound"), nullptr);
    // A second init refuses; deinit then init makes a manager again.
    EXPECT_FALSE(soundModule->init());
    // After deinit no manager is left, and init, refused a moment ago while one existed, succeeds
    // again. Ending on init leaves the module initialised, as the test found it.
    EXPECT_TRUE(soundModule->deinit());
    EXPECT_EQ(sound::getSoundManager(), nullptr);
    EXPECT_TRUE(soundModule->init());
    EXPECT_NE(sound::getSoundManager(), nullptr);
}

// Sets each property by a console line and reads it back by another. Some values come back
// clamped, some as given, and some as the inert data's own answer, which shows that the data did
// not keep them.
TEST_F(SoundTest, TemplatePropertiesClampAndReadBackWhatTheInertDataKeeps)
{
    // The new template becomes the active one, which is why the ObjectTemplate lines below name no
    // template.
    line("ObjectTemplate.create Sound s");
    ASSERT_NE(soundTemplate("s"), nullptr);
    EXPECT_EQ(line("ObjectTemplate.volume"), "0") << "fresh: the inert data's value, not 1";
    EXPECT_EQ(line("ObjectTemplate.pitch"), "0");
    // One step of the table: the line that sets a property, the line that reads it, and the text
    // the read must print.
    struct Case {
        const char* set;
        const char* read;
        const char* expected;
    };
    // Clamping shows in volume 7, which reads 1, in minDistance 0, which reads 0.01, and in pitch
    // 0.1, which reads 0.2. A loopCount of 3 reads 0 because the inert data does not keep it. All
    // rows act on the same template, so a value set in one row is still there in the next.
    const Case cases[] = {
        {"ObjectTemplate.volume 0.5", "ObjectTemplate.volume", "0.5"},
        {"ObjectTemplate.volume 7", "ObjectTemplate.volume", "1"},
        {"ObjectTemplate.minDistance 0", "ObjectTemplate.minDistance", "0.01"},
        {"ObjectTemplate.pitch 0.1", "ObjectTemplate.pitch", "0.2"},
        {"ObjectTemplate.loopCount 3", "ObjectTemplate.loopCount", "0"},
        {"ObjectTemplate.halfVolumeDistance 0", "ObjectTemplate.halfVolumeDistance", "0"},
        {"ObjectTemplate.reverbLevel 4", "ObjectTemplate.reverbLevel", "1"},
        {"ObjectTemplate.soundRadius 12.5", "ObjectTemplate.soundRadius", "12.5"},
        {"ObjectTemplate.isTitanAmbient 1", "ObjectTemplate.isTitanAmbient", "1"},
        {"ObjectTemplate.soundFilename a.wav,b.wav", "ObjectTemplate.soundFilename", ""},
        {"ObjectTemplate.volumeEnvelope 1/2/3/4/1/1/5/6/7/", "ObjectTemplate.volumeEnvelope", "0/1/0/1/0/0/"},
        {"ObjectTemplate.pitchEnvelope 1/2/3/4/0/0/", "ObjectTemplate.pitchEnvelope", "0/1/0.1/3.0/0/0/"},
        {"ObjectTemplate.pan 0.5", "ObjectTemplate.pan", "0"},
        {"ObjectTemplate.position 1/2/3", "ObjectTemplate.position", "0/0/0"},
        {"ObjectTemplate.coneInnerAngle 90", "ObjectTemplate.coneInnerAngle", "0"},
        {"ObjectTemplate.lowSamples 3", "ObjectTemplate.lowSamples", "0"},
        {"ObjectTemplate.randomMode 2", "ObjectTemplate.randomMode", "0"},
        {"ObjectTemplate.volumeGroup 4", "ObjectTemplate.volumeGroup", "0"},
    };
    for (const Case& c : cases) {
        line(c.set);
        EXPECT_EQ(line(c.read), c.expected) << c.set;
    }
    // Ranges and steps are reported to the console's queries.
    io::IConsoleMethod* volume = registry.findMethod("ObjectTemplate", "volume");
    ASSERT_NE(volume, nullptr);
    EXPECT_EQ(volume->getCategory(), 17);
    // getDelta and getRange fill the variable they are given and work in text, so the step is
    // compared as "0.01" and the upper end of the range as "100000".
    std::string delta;
    volume->getDelta(delta);
    EXPECT_EQ(delta, "0.01");
    io::IConsoleMethod* loop = registry.findMethod("ObjectTemplate", "loopCount");
    ASSERT_NE(loop, nullptr);
    std::pair<std::string, std::string> range;
    loop->getRange(range);
    EXPECT_EQ(range.second, "100000");
}

// Creates the same kinds of template at quality 0 and at quality 2, the one treated as low here,
// and compares what they load and flag. Suffixes match in any letter case: "_reload3p" is skipped
// just as "_Deploy3P" is.
TEST_F(SoundTest, LowQualitySkipsThirdPersonReloadsAndFlagsOutdoorFirstPersonFire)
{
    // Has to exist before the first create line, because the templates take their data from the
    // published sound system and the casts to RecordingData below rest on that.
    soundtest::PublishedSound published;
    for (int quality : {0, 2}) {
        published.sound.quality = quality;
        SCOPED_TRACE(quality);
        // The quality becomes part of the names, giving gun0_reload3p and gun2_reload3p, so the
        // second pass does not meet the templates of the first.
        const std::string q = std::to_string(quality);
        line("ObjectTemplate.create Sound gun" + q + "_reload3p");
        line("ObjectTemplate.create Sound gun" + q + "_Deploy3P");
        line("ObjectTemplate.create Sound gun" + q + "_Fire1P_Outdoor");
        line("ObjectTemplate.create Sound _Reload3P");
        sound::SoundTemplate* reload = soundTemplate("gun" + q + "_reload3p");
        sound::SoundTemplate* deploy = soundTemplate("gun" + q + "_Deploy3P");
        sound::SoundTemplate* fire = soundTemplate("gun" + q + "_Fire1P_Outdoor");
        sound::SoundTemplate* bare = soundTemplate("_Reload3P");
        ASSERT_TRUE(reload && deploy && fire && bare);
        reload->preCache();
        // createObject gives no object at either quality, so the difference has to be read from
        // the loads counter: preCache and createObject together count 2 at quality 0 and none at
        // quality 2.
        EXPECT_EQ(reload->createObject(), nullptr);
        const bool low = quality == 2;
        auto* reloadData = static_cast<soundtest::RecordingData*>(reload->getSoundData());
        EXPECT_EQ(reloadData->loads, low ? 0 : 2);
        EXPECT_EQ((reload->getFlags() & world::TFTemplateHasBeenUsed) != 0, !low);
        EXPECT_EQ(deploy->getSkipLoad(), low);
        // This name is the suffix and nothing else, so it is not skipped even in the pass with
        // quality 2.
        EXPECT_FALSE(bare->getSkipLoad()) << "the name must be longer than the suffix";
        EXPECT_EQ(static_cast<soundtest::RecordingData*>(fire->getSoundData())->flags, low ? 2 : 0);
        EXPECT_TRUE(fire->getFlags() & sound::kSoundTemplateFlag);
        // This name carries no quality, so it must be free again before the next pass creates it.
        line("ObjectTemplate.delete _Reload3P");
    }
    // The recorder's data goes with the templates, before the recorder.
    templates->deleteTemplates(false);
}

// Uses the recording data to see what the text properties pass on after parsing, which the inert
// data cannot show because it keeps neither lists nor envelopes.
TEST_F(SoundTest, FileListsAndEnvelopesReachTheSoundDataInTheirTextForms)
{
    soundtest::PublishedSound published;
    line("ObjectTemplate.create Sound s");
    auto* data = static_cast<soundtest::RecordingData*>(soundTemplate("s")->getSoundData());
    using Names = std::vector<std::string>;
    // A separator at the end adds no name, so "a,b," gives two, while one at the start or two in a
    // row give an empty name. A pair of quotes alone stands for one empty name.
    const std::pair<const char*, Names> lists[] = {
        {"a,b,", Names{"a", "b"}},
        {"\"\"", Names{""}},
        {",a", Names{"", "a"}},
        {"x,,y", Names{"x", "", "y"}},
    };
    for (const auto& [text, names] : lists) {
        line(std::string("ObjectTemplate.soundFilename ") + text);
        EXPECT_EQ(data->files, names) << text;
    }
    EXPECT_EQ(line("ObjectTemplate.soundFilename"), "x,,y");

    // The order is a, b, c, d, the flag, the number of points and then three numbers for each
    // point. Here the count is 2, so six numbers follow.
    line("ObjectTemplate.volumeEnvelope 0.5/1/0/2/1/2/1/2/3/4/5/6/");
    ASSERT_TRUE(data->volumeEnvelope.set);
    EXPECT_EQ(data->volumeEnvelope.points, (std::vector<float>{1, 2, 3, 4, 5, 6}));
    EXPECT_TRUE(data->volumeEnvelope.flag);
    // Texts that do not hold what they declare leave the envelope as it was.
    for (const char* bad : {"0/1/0/1/0/2/1/2/3/4/5/6", "0/1/0/1/0/4000000000/1/2/3/", "0/1/0/1/0/1/1/nan/3/",
                            "0/1/0/1/0/1/1/1e99/3/"}) {
        // The four texts fail in turn for a missing separator after the last 6, for declaring
        // 4000000000 points while giving one, for a nan, and for 1e99, which is beyond the range
        // of a float.
        line(std::string("ObjectTemplate.volumeEnvelope ") + bad);
        EXPECT_EQ(data->volumeEnvelope.points, (std::vector<float>{1, 2, 3, 4, 5, 6})) << bad;
    }
    // One without points is applied as far as it was read.
    line("ObjectTemplate.volumeEnvelope 0.25/3");
    // The text stops after two numbers: a and b take them, c reads 0, and the six point numbers
    // from before are gone.
    EXPECT_EQ(data->volumeEnvelope.a, 0.25f);
    EXPECT_EQ(data->volumeEnvelope.b, 3.0f);
    EXPECT_EQ(data->volumeEnvelope.c, 0.0f);
    EXPECT_TRUE(data->volumeEnvelope.points.empty());

    // A half-volume distance of 0 passes twice the minimum distance on.
    line("ObjectTemplate.minDistance 4");
    line("ObjectTemplate.halfVolumeDistance 0");
    // With the minimum distance at 4 the data receives 2 * 4 = 8, while the property itself still
    // reads back the 0 that was set. A value other than 0, such as 20 below, is passed on
    // unchanged.
    EXPECT_EQ(data->halfVolumeDistance, 8.0f);
    EXPECT_EQ(line("ObjectTemplate.halfVolumeDistance"), "0");
    line("ObjectTemplate.halfVolumeDistance 20");
    EXPECT_EQ(data->halfVolumeDistance, 20.0f);
    templates->deleteTemplates(false);
}

// Checks the two text functions without the console: a text that was read is written back
// character for character, final separator included, and the two kinds of refusal are told apart.
TEST_F(SoundTest, EnvelopeTextsRoundTrip)
{
    sound::SoundEnvelope e;
    ASSERT_EQ(sound::readSoundEnvelope("1.5/2/0.1/3/1/2/1/2/3/4/5/6.25/", e), sound::EnvelopeRead::Applied);
    EXPECT_EQ(sound::writeSoundEnvelope(e.a, e.b, e.c, e.d, e.flag, e.pointCount(), e.points.data()),
              "1.5/2/0.1/3/1/2/1/2/3/4/5/6.25/");
    EXPECT_EQ(sound::readSoundEnvelope("0/1/0/inf/0/0/", e), sound::EnvelopeRead::NotFinite);
    EXPECT_EQ(sound::readSoundEnvelope("0/1/0/1/0/1/1/2/3", e), sound::EnvelopeRead::Incomplete)
        << "the last point's separator is missing";
}

// A save succeeds only while no console line has set a value that the data failed to keep. A
// refused save writes nothing and leaves the template's name and the property for takeSaveRefusal.
TEST_F(SoundTest, SavesWriteOnlyTheCommonLinesAndRefuseValuesTheDataDropped)
{
    line("ObjectTemplate.create Sound fresh");
    line("ObjectTemplate.saveInSeparateFile 1");
    std::ostringstream text;
    // The interface is asked for by id and then cast, so the id and the type in the cast must
    // belong together.
    auto* saveable = static_cast<world::IConsoleSaveable*>(
        soundTemplate("fresh")->queryInterface(world::kIdConsoleSaveable));
    ASSERT_NE(saveable, nullptr);
    ASSERT_TRUE(saveable->save(text));
    EXPECT_EQ(text.str(), "ObjectTemplate.activeSafe Sound fresh\nObjectTemplate.saveInSeparateFile 1\n");
    // Values that code sets on the data do not count.
    soundTemplate("fresh")->getSoundData()->setIs3dSound(true);
    soundTemplate("fresh")->getSoundData()->setLoopCount(1);
    EXPECT_TRUE(saveable->save(text));

    struct Case {
        const char* name;
        const char* set;
        const char* dropped;
    };
    // Each row creates its own template, so a refusal recorded for one cannot be mistaken for that
    // of another. The third column is the property name the refusal must report.
    const Case cases[] = {
        {"named", "ObjectTemplate.soundFilename a.wav", "soundFilename"},
        {"loud", "ObjectTemplate.volume 0.5", "volume"},
        {"looped", "ObjectTemplate.loopCount 3", "loopCount"},
        {"panned", "ObjectTemplate.pan 0.5", "pan"},
        {"shaped", "ObjectTemplate.pitchEnvelope 0/1/0.1/3/0/1/1/1/1/", "pitchEnvelope"},
    };
    for (const Case& c : cases) {
        line(std::string("ObjectTemplate.create Sound ") + c.name);
        line(c.set);
        line("ObjectTemplate.volume 0"); // a later kept value does not clear the refusal
        std::ostringstream out;
        auto* s = static_cast<world::IConsoleSaveable*>(soundTemplate(c.name)->queryInterface(world::kIdConsoleSaveable));
        EXPECT_FALSE(s->save(out)) << c.name;
        EXPECT_EQ(out.str(), "") << c.name;
        std::string what, property;
        ASSERT_TRUE(world::takeSaveRefusal(what, property)) << c.name;
        EXPECT_EQ(what, c.name);
        EXPECT_EQ(property, c.dropped);
    }
    // An empty file name and a zero volume are kept (the data answers them).
    line("ObjectTemplate.create Sound quiet");
    line("ObjectTemplate.soundFilename \"\"");
    line("ObjectTemplate.volume 0");
    std::ostringstream quiet;
    EXPECT_TRUE(static_cast<world::IConsoleSaveable*>(soundTemplate("quiet")->queryInterface(world::kIdConsoleSaveable))
                    ->save(quiet));
}

// Runs every "Sound" line three ways: against the inert manager, for addMenuSound against the
// recorder, and once more after deinit, when the names must be unknown. Setters print nothing, and
// of the rest only the four property reads print a value.
TEST_F(SoundTest, TheSoundObjectCallsTheManagerAndPrintsNoDeclaredResults)
{
    struct Case {
        const char* line;
        const char* expected;
    };
    const Case cases[] = {
        {"Sound.masterVolume 0.8", ""},      {"Sound.masterVolume", "0"},
        {"Sound.dopplerEffect 2", ""},       {"Sound.dopplerEffect", "0"},
        {"Sound.interactiveMode 1", ""},     {"Sound.interactiveMode", "0"},
        {"Sound.showStats 1", ""},           {"Sound.showStats", "0"},
        {"Sound.getAllSoundTemplates", ""},  {"Sound.getVolumeForGroup 1", ""},
        {"Sound.initialize 1 a 2", ""},      {"Sound.getProperty x", ""},
        {"Sound.loadMusic m.ogg", ""},       {"Sound.playMusic", ""},
        {"Sound.stopMusic 2", ""},           {"Sound.tweakTemplate t 1 2 3 4 5 6", ""},
        {"Sound.tinnitusSetup t 1 2 3 4", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(line(c.line), c.expected) << c.line;
    // The declared return type stays visible in the registry even though the console line printed
    // nothing.
    io::IConsoleMethod* init = registry.findMethod("Sound", "initialize");
    ASSERT_NE(init, nullptr);
    EXPECT_STREQ(init->getReturnType(), "SoundInitResult");
    EXPECT_STREQ(registry.findMethod("Sound", "getVolumeForGroup")->getReturnType(), "float");

    {
        // The block ends the publication before the module is taken down below.
        soundtest::PublishedSound published;
        // Two, four and five arguments are accepted. What is left out becomes 1.0 for the third
        // and 0 for the last two, so "a b" is recorded as a|b|1.000000|0|0. The calls with one and
        // with six arguments leave no entry.
        line("Sound.addMenuSound a b");
        line("Sound.addMenuSound a b 0.5 1");
        line("Sound.addMenuSound a b 0.5 1 1");
        line("Sound.addMenuSound a");
        line("Sound.addMenuSound a b 0.5 1 1 1");
        EXPECT_EQ(published.sound.menuSounds,
                  (std::vector<std::string>{"a|b|1.000000|0|0", "a|b|0.500000|1|0", "a|b|0.500000|1|1"}));
    }

    // deinit takes the "Sound" object away from the console, so the same lines now end in the
    // error text. init brings it back before the fixture stops the world.
    soundModule->deinit();
    for (const Case& c : cases)
        EXPECT_EQ(line(c.line), "Unknown object or method!") << c.line;
    EXPECT_EQ(line("Sound.addMenuSound a b"), "Unknown object or method!");
    soundModule->init();
}

} // namespace

namespace {

// Both providers hand out the object's own matrix by reference, which is why addresses are
// compared. Elements 12 to 14 hold the position, so x = 3 is found at index 12 and z = 5 at index
// 14.
TEST_F(SoundTest, TransformProvidersAnswerTheObjectsPlace)
{
    auto* t = new worldtest::TestTemplate("speaker");
    auto* object = new worldtest::CountingObject(t);
    object->setAbsolutePosition(math::Vec3{3.0f, 4.0f, 5.0f});
    sound::ObjectSoundTransformProvider plain(object);
    sound::PhysicsSoundTransformProvider moving(object);
    const math::Mat4& m = plain.getTransform();
    EXPECT_EQ(&m, &object->getAbsoluteTransformation());
    EXPECT_EQ(m.m[12], 3.0f);
    EXPECT_EQ(m.m[14], 5.0f);
    EXPECT_EQ(plain.getVelocity(), nullptr);
    EXPECT_EQ(&moving.getTransform(), &object->getAbsoluteTransformation());
    EXPECT_EQ(moving.getVelocity(), nullptr) << "no physics node";
    // The object was built on the template, so it is released first. The providers still hold the
    // object's address and are not called after this point.
    object->release();
    t->release();
}

} // namespace
