// The four effect bundles and the effect properties block through the
// console as content scripts use them: what each saves and what the saved
// text makes again, the "Start" sound of an effect bundle, which commands
// reach which kind, the ramp factor, the casts and factories, and the
// effects module's command runs.

#include "Core/ClassManager.h"
#include "IO/Console/ConsoleMethod.h"
#include "IO/Console/ConsoleObjects.h"
#include "Scene/Effects/EffectBundle.h"
#include "Scene/Effects/Emitter.h"
#include "Scene/Effects/SimpleEffectBundles.h"
#include "Scene/Object/SaveRefusal.h"

#include "EffectWorld.h"
#include "../../IO/File/FileTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// Gives each test a started world with its console and templates. Tests drive it by script lines
// through run, then look at the printed answer, the saved text or the template itself, fetched
// with find.
class EffectBundlesTest : public ::testing::Test {
protected:
    void SetUp() override { w.start(); }
    void TearDown() override
    {
        // The refusal is taken through a free function and not through the world, so stopping the
        // world may not clear it. Taking it here keeps one test's refusal from showing up in the
        // next.
        std::string what, property;
        world::takeSaveRefusal(what, property);
        w.stop();
    }

    // Runs the lines (one per "\n") and answers what they printed, the
    // address a create line answers left out.
    std::string run(const std::string& lines)
    {
        std::string out;
        std::size_t start = 0;
        while (start < lines.size()) {
            std::size_t end = lines.find('\n', start);
            // The last line needs no newline. After it, start is beyond the end of the text and
            // the loop stops; a newline at the very end adds no empty line.
            if (end == std::string::npos)
                end = lines.size();
            const std::string line = lines.substr(start, end - start);
            // Answers are joined with nothing between them, so a test that expects one exact
            // answer must have the other lines print nothing.
            const std::string answer = w.line(line);
            if (line.rfind("ObjectTemplate.create ", 0) != 0)
                out += answer;
            start = end + 1;
        }
        return out;
    }

    // Answers null when the name is unknown or the template does not cast to classId. T must be
    // the class that classId stands for, as the static_cast checks nothing.
    template <class T>
    T* find(const std::string& name, int classId)
    {
        world::IObjectTemplate* t = w.templates->findTemplate(name);
        return t ? static_cast<T*>(t->castToClass(classId)) : nullptr;
    }

    effecttest::EffectWorld w;
};

// These constants are the pieces of a saved EffectBundle named b, in the order a save writes them:
// head, the optional properties section between kBegin and kEnd, start and stop events, tail.
// Lines for values that are written only when changed, such as addWorkOnMaterial or lodDistance,
// fall between or after the pieces. The rows compare whole texts, so order and spacing count.
const char* const kBundleHead = "ObjectTemplate.activeSafe EffectBundle b\nObjectTemplate.hasMobilePhysics 0\n"
                                "rem -------------------------------------\n"
                                "ObjectTemplate.addTemplate S_b_Start\n"
                                "rem -------------------------------------\n";
const char* const kBundleEvents = "ObjectTemplate.setStartOnEffects 0\nObjectTemplate.setStopOnEffects 0\n";
// A distribution is written as its type and three numbers. In CRD_UNIFORM/1/2/0 the second number,
// 2, is the one read back as field b in a later test.
const char* const kBundleTail = "ObjectTemplate.timeToLive CRD_NONE/1/0/0\nObjectTemplate.randomAgeFactor CRD_NONE/1/0/0\n"
                                "ObjectTemplate.startAtCreation 0\nObjectTemplate.speedFromPhysics 0\n";
// The section as saved when only alphaIntensityUsed was set to 1. One changed property brings out
// the Range and Used lines of all six modifiers, including those still at their defaults, which
// are 1/1 except for StartAge's 0/0.
const char* const kSectionRanges =
    "ObjectTemplate.AlphaIntensityRange 1/1\nObjectTemplate.AlphaIntensityUsed 1\n"
    "ObjectTemplate.EmitScaleFactorRange 1/1\nObjectTemplate.EmitScaleFactorUsed 0\n"
    "ObjectTemplate.EmitSpeedScaleRange 1/1\nObjectTemplate.EmitSpeedScaleUsed 0\n"
    "ObjectTemplate.AgeScaleFactorRange 1/1\nObjectTemplate.AgeScaleFactorUsed 0\n"
    "ObjectTemplate.StartAgeRange 0/0\nObjectTemplate.StartAgeUsed 0\n"
    "ObjectTemplate.SoundIntensityRange 1/1\nObjectTemplate.SoundIntensityUsed 0\n";
const char* const kBegin = "rem begin Auto-generated effectProperties-part.\n";
const char* const kEnd = "rem end Auto-generated effectProperties-part.\n";

// What each bundle saves, one row per case; every save makes the same text
// again, with no error line, when it runs on a fresh world's template of the
// same name.
TEST_F(EffectBundlesTest, SavesWriteTheirLinesAndRunBackToTheSameText)
{
    // What an untouched bundle saves. Rows whose commands only set a default again expect this
    // same text.
    const std::string fresh = std::string(kBundleHead) + kBundleEvents + kBundleTail;
    // Some rows sit on an edge. lodDistance is written only when it differs from 501, and
    // 501.00001 counts as 501, which is also the nearest 32-bit float to it. A material added
    // twice is saved twice. A "From" range of 0/0 counts as not set, while 0/2 brings out the
    // whole section with one extra line.
    const struct {
        const char* name;
        // Scripts may use names that the save spells differently: startOnEffects comes back as
        // setStartOnEffects, and minDistanceUnderWaterSurface with a small w. Running the saved
        // text again shows that both spellings are accepted.
        const char* lines;
        std::string expected;
    } rows[] = {
        {"fresh bundle", "ObjectTemplate.create EffectBundle b", fresh},
        {"lod 501", "ObjectTemplate.create EffectBundle b\nObjectTemplate.lodDistance 501", fresh},
        {"lod 500", "ObjectTemplate.create EffectBundle b\nObjectTemplate.lodDistance 500",
         fresh + "ObjectTemplate.lodDistance 500\n"},
        {"lod near 501", "ObjectTemplate.create EffectBundle b\nObjectTemplate.lodDistance 501.00001", fresh},
        {"two materials", "ObjectTemplate.create EffectBundle b\nObjectTemplate.addWorkOnMaterial 3\n"
                          "ObjectTemplate.addWorkOnMaterial 3",
         std::string(kBundleHead) + "ObjectTemplate.addWorkOnMaterial 3\nObjectTemplate.addWorkOnMaterial 3\n" +
             kBundleEvents + kBundleTail},
        {"alpha used", "ObjectTemplate.create EffectBundle b\nObjectTemplate.alphaIntensityUsed 1",
         std::string(kBundleHead) + kBegin + kSectionRanges + kEnd + kBundleEvents + kBundleTail},
        {"from 0/0", "ObjectTemplate.create EffectBundle b\nObjectTemplate.emitSpeedScaleFromAcceleration 0/0", fresh},
        {"from 0/2", "ObjectTemplate.create EffectBundle b\nObjectTemplate.emitSpeedScaleFromAcceleration 0/2",
         std::string(kBundleHead) + kBegin +
             "ObjectTemplate.AlphaIntensityRange 1/1\nObjectTemplate.AlphaIntensityUsed 0\n"
             "ObjectTemplate.EmitScaleFactorRange 1/1\nObjectTemplate.EmitScaleFactorUsed 0\n"
             "ObjectTemplate.EmitSpeedScaleRange 1/1\nObjectTemplate.EmitSpeedScaleUsed 0\n"
             "ObjectTemplate.EmitSpeedScaleFromAcceleration 0/2\n"
             "ObjectTemplate.AgeScaleFactorRange 1/1\nObjectTemplate.AgeScaleFactorUsed 0\n"
             "ObjectTemplate.StartAgeRange 0/0\nObjectTemplate.StartAgeUsed 0\n"
             "ObjectTemplate.SoundIntensityRange 1/1\nObjectTemplate.SoundIntensityUsed 0\n" +
             kEnd + kBundleEvents + kBundleTail},
        {"bundle values",
         "ObjectTemplate.create EffectBundle b\nObjectTemplate.minDistanceUnderWaterSurface 2\n"
         "ObjectTemplate.maxDistanceUnderWaterSurface 4.5\nObjectTemplate.startOnEffects 7\n"
         "ObjectTemplate.stopOnEffects -2\nObjectTemplate.timeToLive CRD_UNIFORM/1/2/0\n"
         "ObjectTemplate.randomAgeFactor CRD_NORMAL/0.5/0.25/1\nObjectTemplate.startAtCreation 1\n"
         "ObjectTemplate.speedFromPhysics 1\nObjectTemplate.cameraShake 1\nObjectTemplate.cameraShakeRadius 10\n"
         "ObjectTemplate.cameraShakeForce 0.5\nObjectTemplate.emitFrequencyScaleFactorLowerBound 0.2\n"
         "ObjectTemplate.startLodPercentageOfLodDistance 0\nObjectTemplate.AgeScaleFactorRange 2/3\n"
         "ObjectTemplate.startAgeFromSpeed 1/5",
         std::string(kBundleHead) + kBegin +
             "ObjectTemplate.AlphaIntensityRange 1/1\nObjectTemplate.AlphaIntensityUsed 0\n"
             "ObjectTemplate.EmitScaleFactorRange 1/1\nObjectTemplate.EmitScaleFactorUsed 0\n"
             "ObjectTemplate.EmitSpeedScaleRange 1/1\nObjectTemplate.EmitSpeedScaleUsed 0\n"
             "ObjectTemplate.AgeScaleFactorRange 2/3\nObjectTemplate.AgeScaleFactorUsed 0\n"
             "ObjectTemplate.StartAgeRange 0/0\nObjectTemplate.StartAgeUsed 0\n"
             "ObjectTemplate.StartAgeFromSpeed 1/5\n"
             "ObjectTemplate.SoundIntensityRange 1/1\nObjectTemplate.SoundIntensityUsed 0\n" +
             kEnd +
             "ObjectTemplate.minDistanceUnderwaterSurface 2\nObjectTemplate.maxDistanceUnderwaterSurface 4.5\n"
             "ObjectTemplate.setStartOnEffects 7\nObjectTemplate.setStopOnEffects -2\n"
             "ObjectTemplate.timeToLive CRD_UNIFORM/1/2/0\nObjectTemplate.randomAgeFactor CRD_NORMAL/0.5/0.25/1\n"
             "ObjectTemplate.startAtCreation 1\nObjectTemplate.speedFromPhysics 1\n"
             "ObjectTemplate.emitFrequencyScaleFactorLowerBound 0.2\n"
             "ObjectTemplate.startLodPercentageOfLodDistance 0\nObjectTemplate.cameraShake 1\n"
             "ObjectTemplate.cameraShakeRadius 10\nObjectTemplate.cameraShakeForce 0.5\n"},
        {"fresh wheel", "ObjectTemplate.create WheelEffectBundle b",
         "ObjectTemplate.activeSafe WheelEffectBundle b\nObjectTemplate.hasMobilePhysics 0\n"
         "ObjectTemplate.emitDirectionZFromSpeedDof 1\n"},
        {"wheel values", "ObjectTemplate.create WheelEffectBundle b\nObjectTemplate.emitDirectionZFromSpeedDof 0\n"
                         "ObjectTemplate.soundIntensityFromSpeed 0.5/-1\nObjectTemplate.soundIntensityUsed 1",
         std::string("ObjectTemplate.activeSafe WheelEffectBundle b\nObjectTemplate.hasMobilePhysics 0\n") + kBegin +
             "ObjectTemplate.AlphaIntensityRange 1/1\nObjectTemplate.AlphaIntensityUsed 0\n"
             "ObjectTemplate.EmitScaleFactorRange 1/1\nObjectTemplate.EmitScaleFactorUsed 0\n"
             "ObjectTemplate.EmitSpeedScaleRange 1/1\nObjectTemplate.EmitSpeedScaleUsed 0\n"
             "ObjectTemplate.AgeScaleFactorRange 1/1\nObjectTemplate.AgeScaleFactorUsed 0\n"
             "ObjectTemplate.StartAgeRange 0/0\nObjectTemplate.StartAgeUsed 0\n"
             "ObjectTemplate.SoundIntensityRange 1/1\nObjectTemplate.SoundIntensityUsed 1\n"
             "ObjectTemplate.SoundIntensityFromSpeed 0.5/-1\n" +
             kEnd + "ObjectTemplate.emitDirectionZFromSpeedDof 0\n"},
        {"fresh air draft", "ObjectTemplate.create AirDraftEffectBundle b",
         "ObjectTemplate.activeSafe AirDraftEffectBundle b\nObjectTemplate.hasMobilePhysics 0\n"
         "ObjectTemplate.maxDistance 0\nObjectTemplate.startDistance 0\nObjectTemplate.engineInfluence 0\n"
         "ObjectTemplate.alignEffectTransformation 0\nObjectTemplate.engineName \n"},
        {"air draft values", "ObjectTemplate.create AirDraftEffectBundle b\nObjectTemplate.maxDistance 30\n"
                             "ObjectTemplate.startDistance 2\nObjectTemplate.engineInfluence 0.75\n"
                             "ObjectTemplate.engineName rotor_1\nObjectTemplate.alignEffectTransformation 1",
         "ObjectTemplate.activeSafe AirDraftEffectBundle b\nObjectTemplate.hasMobilePhysics 0\n"
         "ObjectTemplate.maxDistance 30\nObjectTemplate.startDistance 2\nObjectTemplate.engineInfluence 0.75\n"
         "ObjectTemplate.alignEffectTransformation 1\nObjectTemplate.engineName rotor_1\n"},
        {"fresh ground", "ObjectTemplate.create GroundEffectBundle b",
         "ObjectTemplate.activeSafe GroundEffectBundle b\nObjectTemplate.hasMobilePhysics 0\n"
         "ObjectTemplate.maxTriggerDistance 3\n"},
        {"ground value", "ObjectTemplate.create GroundEffectBundle b\nObjectTemplate.maxTriggerDistance 12.5",
         "ObjectTemplate.activeSafe GroundEffectBundle b\nObjectTemplate.hasMobilePhysics 0\n"
         "ObjectTemplate.maxTriggerDistance 12.5\n"},
    };
    for (const auto& row : rows) {
        const std::string lines = row.lines;
        // With a single line, find answers npos and substr takes the whole text.
        const std::string createLine = lines.substr(0, lines.find('\n'));
        // Setting a value prints nothing and run drops the create line's answer, so any text here
        // is an error line.
        EXPECT_EQ(run(row.lines), "") << row.name;
        const std::string first = w.save("b");
        EXPECT_EQ(first, row.expected) << row.name;
        // The restart removes template b, so the second save can only show what the saved text
        // itself brought back.
        w.stop();
        w.start();
        // The saved text opens with activeSafe and not with create, so the row's create line runs
        // first to make the template.
        EXPECT_EQ(run(createLine + "\n" + first), "") << row.name;
        EXPECT_EQ(w.save("b"), first) << row.name;
        // The next row creates b again and must not find this one's values.
        w.stop();
        w.start();
    }
}

// Creating an effect bundle makes its "Start" sound template once, as a
// child of the bundle; the sound saves with no refusal.
TEST_F(EffectBundlesTest, AnEffectBundleMakesItsStartSoundOnce)
{
    // Two templates are expected on top of this count: the bundle and its sound.
    const std::size_t before = w.templates->getTemplates().size();
    run("ObjectTemplate.create EffectBundle B");
    // The sound's name is built from the bundle's, as S_, the name and _Start, with the case kept.
    world::IObjectTemplate* start = w.templates->findTemplate("S_B_Start");
    ASSERT_NE(start, nullptr);
    EXPECT_TRUE(start->getFlags() & world::TFSubTemplate);
    auto* bundle = find<world::EffectBundle>("B", world::kClassIdEffectBundle);
    ASSERT_NE(bundle, nullptr);
    EXPECT_TRUE(bundle->getFlags() & world::TFPreCacheObject);
    ASSERT_EQ(bundle->getTemplateCount(), 1);
    EXPECT_EQ(bundle->getTemplateName(0), "S_B_Start");
    EXPECT_EQ(w.templates->getTemplates().size(), before + 2);

    // A second create of the name makes the bundle active: no second sound,
    // no second child.
    run("ObjectTemplate.create EffectBundle B");
    EXPECT_EQ(w.templates->getTemplates().size(), before + 2);
    EXPECT_EQ(bundle->getTemplateCount(), 1);

    // The save helper answers "<refused>" when a template refuses; the check below makes sure that
    // no refusal was recorded either.
    EXPECT_NE(w.save("S_B_Start"), "<refused>");
    std::string what, property;
    EXPECT_FALSE(world::takeSaveRefusal(what, property)) << what << " " << property;
    // Asking this template for an object answers null here, so callers must be ready for that.
    EXPECT_EQ(bundle->createObject(), nullptr);
}

// The active template's kind selects the command.
TEST_F(EffectBundlesTest, CommandsReachTheKindsThatHaveThem)
{
    run("ObjectTemplate.create EffectBundle e");
    // This command belongs to the wheel bundle. With an EffectBundle active, the console answers
    // as if the command did not exist.
    const std::string unknown = run("ObjectTemplate.emitDirectionZFromSpeedDof 0");
    EXPECT_NE(unknown.find("Unknown object or method!"), std::string::npos) << unknown;
    run("ObjectTemplate.timeToLive CRD_UNIFORM/1/2/0");
    auto* e = find<world::EffectBundle>("e", world::kClassIdEffectBundle);
    EXPECT_EQ(e->m_timeToLive.type, math::RandomDistribution::CRD_UNIFORM);
    EXPECT_EQ(e->m_timeToLive.b, 2.0f);
    // The first line sets and prints nothing, and the second, without an argument, prints the
    // value. The two spellings therefore reach the same field.
    EXPECT_EQ(run("ObjectTemplate.setStartOnEffects 5\nObjectTemplate.startOnEffects"), "5");
    // Without its argument the method adds nothing (the console answers
    // its count of arguments).
    EXPECT_EQ(run("ObjectTemplate.addWorkOnMaterial"), "Too few arguments, the min no of arguments is 1!");
    EXPECT_TRUE(e->m_workOnMaterials.empty());

    // Creating m also makes it the active template, so the same timeToLive line now reaches the
    // emitter's field instead of the bundle's.
    run("ObjectTemplate.create Emitter m\nObjectTemplate.timeToLive CRD_UNIFORM/1/2/0");
    auto* m = find<world::Emitter>("m", world::kClassIdEmitter);
    EXPECT_EQ(m->m_timeToLive.type, math::RandomDistribution::CRD_UNIFORM);
    EXPECT_EQ(m->m_timeToLive.b, 2.0f);

    run("ObjectTemplate.create WheelEffectBundle wh\nObjectTemplate.alphaIntensityUsed 1");
    auto* wheel = find<world::WheelEffectBundle>("wh", world::kClassIdWheelEffectBundle);
    EXPECT_TRUE(wheel->getAlphaIntensityUsed());
    EXPECT_EQ(run("ObjectTemplate.alphaIntensityUsed"), "1");
    // 1 is the wheel bundle's default, as nothing has set it here.
    EXPECT_EQ(run("ObjectTemplate.emitDirectionZFromSpeedDof"), "1");

    run("ObjectTemplate.create AirDraftEffectBundle a\nObjectTemplate.emitScaleFactorFromAltitude 3/4");
    auto* air = find<world::AirDraftEffectBundle>("a", world::kClassIdAirDraftEffectBundle);
    // The second number of the pair is y: 3/4 gives x = 3 and y = 4.
    EXPECT_EQ(air->getEmitScaleFactorFromAltitude().y, 4.0f);
    EXPECT_EQ(run("ObjectTemplate.emitScaleFactorFromAltitude"), "3/4");

    run("ObjectTemplate.create GroundEffectBundle g");
    // A ground bundle does not serve the effect property commands that the other three bundles
    // share.
    const std::string none = run("ObjectTemplate.alphaIntensityUsed 1");
    EXPECT_NE(none.find("Unknown object or method!"), std::string::npos) << none;
    EXPECT_EQ(run("ObjectTemplate.maxTriggerDistance"), "3");
}

TEST_F(EffectBundlesTest, TheRampFactorRisesAndFalls)
{
    auto* e = static_cast<world::EffectBundle*>(
        w.templates->createTemplate(world::kClassIdEffectBundle, "ramp")->castToClass(world::kClassIdEffectBundle));
    const world::EffectProperties& p = *e;
    // With a below b the factor climbs from 0 at a to 1 at b: for 10/20, the value 15 gives (15 -
    // 10) / 10 = 0.5. With a above b it runs the other way: for 20/10, the value 25 gives 0 and 5
    // gives 1. Outside the range it stays at 0 or 1. With a equal to b there is no slope to divide
    // by, only a step: 1 below 3, and 0 from 3 on.
    const struct {
        float a, b, value, expected;
    } rows[] = {
        {10, 20, 5, 0},   {10, 20, 15, 0.5f}, {10, 20, 20, 1}, {10, 20, 10, 0},
        {20, 10, 25, 0},  {20, 10, 15, 0.5f}, {20, 10, 5, 1},  {20, 10, 20, 0},
        {3, 3, 3, 0},     {3, 3, 100, 0},     {3, 3, 2.9f, 1},
    };
    // Exact comparison works for these rows because 0, 0.5 and 1 have exact float values.
    for (const auto& r : rows)
        EXPECT_EQ(p.getRampFactor(r.value, math::Vec2(r.a, r.b)), r.expected) << r.a << " " << r.b << " " << r.value;
    // Modifier numbers count from 0 in the order of the saved section: AlphaIntensity is 0,
    // StartAge 4 and SoundIntensity 5. Number 6 is past the last one and gives an empty name.
    EXPECT_STREQ(world::EffectProperties::getModifierName(4), "StartAge");
    EXPECT_STREQ(world::EffectProperties::getSourceName(5), "SpeedInDof");
    EXPECT_STREQ(world::EffectProperties::getModifierName(6), "");
}

TEST_F(EffectBundlesTest, CastsAndFactoriesAnswerAsTheirKindsSay)
{
    world::IObjectTemplate* e = w.templates->createTemplate(world::kClassIdEffectBundle, "e");
    world::IObjectTemplate* wh = w.templates->createTemplate(world::kClassIdWheelEffectBundle, "wh");
    world::IObjectTemplate* g = w.templates->createTemplate(world::kClassIdGroundEffectBundle, "g");
    ASSERT_TRUE(e && wh && g);
    // Each id that the bundle answers must give back the same pointer.
    for (int id : {38004, 38001, 38014, 37999})
        EXPECT_EQ(e->castToClass(id), e) << id;
    // A wheel bundle does not answer these two ids, which an EffectBundle does, so it can never be
    // taken for an EffectBundle by a cast.
    EXPECT_EQ(wh->castToClass(38001), nullptr);
    EXPECT_EQ(wh->castToClass(38004), nullptr);
    for (int id : {38020, 38014, 37999})
        EXPECT_EQ(wh->castToClass(id), wh) << id;
    EXPECT_EQ(g->castToClass(38022), g);
    EXPECT_EQ(g->castToClass(38021), nullptr);

    std::vector<core::ClassInfo> classes;
    auto* module = new world::EffectsModule();
    module->registerClasses(classes);
    // The class entries are used after the module is released, so their factories must not depend
    // on that module object.
    module->release();
    ASSERT_EQ(classes.size(), 14u);
    world::IObjectTemplate* outer = e;
    for (const core::ClassInfo& c : classes) {
        // A factory given an outer object makes nothing and answers null, even for an interface it
        // otherwise serves.
        EXPECT_EQ(c.factory(world::kIdObjectTemplate, outer), nullptr) << c.className;
        // An interface the template does not answer: null, and the new
        // template is gone (nothing registered, nothing leaked).
        EXPECT_EQ(c.factory(123456789, nullptr), nullptr) << c.className;
        void* made = c.factory(world::kIdObjectTemplate, nullptr);
        ASSERT_NE(made, nullptr) << c.className;
        auto* t = static_cast<world::IObjectTemplate*>(made);
        EXPECT_EQ(t->getClassId(), c.classId) << c.className;
        // The caller owns the one reference that the factory hands out: a single release brings
        // the count to 0.
        EXPECT_EQ(t->release(), 0) << c.className;
    }
    // e was passed as the outer object to every factory, and none of them may have kept a
    // reference to it.
    EXPECT_EQ(e->getRefCount(), 1);
}

// The command list: 240 commands in 14 runs with the categories and the
// counts per target kind of the module's table; then the save-line readers.
TEST_F(EffectBundlesTest, TheModuleListsItsCommandsByRunCategoryAndTarget)
{
    // One template of each kind, to ask each command which kinds it serves.
    const char* const kinds[] = {"EffectBundle",       "WheelEffectBundle",  "AirDraftEffectBundle",
                                 "GroundEffectBundle", "Decal",              "Emitter",
                                 "Particle",           "SpriteParticle",     "SpriteParticleSystem",
                                 "MeshParticleSystem", "TrailSystem",        "ParticleSystemEmitter",
                                 "NonScreenAlignedParticleSystem", "EnvMap"};
    for (const char* kind : kinds)
        run(std::string("ObjectTemplate.create ") + kind + " t_" + kind);
    // Entry i tells which kinds command i of the list serves, as their names joined by "+" in the
    // order of the kinds array. A command for both the first and the second kind gives
    // "EffectBundle+WheelEffectBundle".
    std::vector<std::string> served;
    for (io::IConsoleMethod* m : world::effectsCommandList()) {
        std::string set;
        for (const char* kind : kinds) {
            // A command decides whether it is active by looking at the active template, so each
            // kind's template is made active before asking.
            run(std::string("ObjectTemplate.active t_") + kind);
            if (m->isActive())
                set += std::string(set.empty() ? "" : "+") + kind;
        }
        served.push_back(set);
    }
    // These texts are compared with the joined names above, so their order must follow the kinds
    // array.
    const std::string ps = "SpriteParticleSystem+MeshParticleSystem+TrailSystem+ParticleSystemEmitter+"
                           "NonScreenAlignedParticleSystem";
    // The particle systems without ParticleSystemEmitter.
    const std::string rendered = "SpriteParticleSystem+MeshParticleSystem+TrailSystem+NonScreenAlignedParticleSystem";
    const std::string props = "EffectBundle+WheelEffectBundle+AirDraftEffectBundle";
    using Counts = std::map<std::string, int>;
    // The rows follow the command list from its start, one row for each stretch of commands in the
    // same category. A row's counts add up to the length of its stretch: the row for category 21
    // covers 25 + 1 + 1 = 27 commands. Moving a command to another stretch breaks the test, but
    // changing the order inside one does not, unless the category changes.
    const struct {
        int category;
        Counts counts;
    } table[] = {
        {0, {{"EnvMap", 1}, {"Decal", 18}, {"Emitter", 30}, {"Particle", 26}}},
        {21, {{ps, 25}, {rendered, 1}, {"SpriteParticleSystem", 1}}},
        {22, {{"MeshParticleSystem", 4}, {"SpriteParticleSystem", 4}, {"NonScreenAlignedParticleSystem", 2},
              {"TrailSystem", 5}, {"ParticleSystemEmitter", 1}}},
        {23, {{"SpriteParticleSystem", 10}, {"TrailSystem", 8}, {"NonScreenAlignedParticleSystem", 10}}},
        {19, {{ps, 2}, {rendered, 10}, {"ParticleSystemEmitter", 1}, {"TrailSystem", 3},
              {"SpriteParticleSystem", 1}, {"NonScreenAlignedParticleSystem", 1}}},
        {1, {{ps, 12}, {"MeshParticleSystem", 4}, {"ParticleSystemEmitter", 4}, {"SpriteParticleSystem", 4},
             {"NonScreenAlignedParticleSystem", 4}, {"AirDraftEffectBundle", 4}, {"GroundEffectBundle", 1}}},
        {25, {{"EffectBundle", 10}, {"WheelEffectBundle", 1}}},
        {26, {{props, 7}}},
        {27, {{props, 5}}},
        {28, {{props, 8}}},
        {29, {{props, 3}}},
        {30, {{props, 3}}},
        {31, {{props, 3}}},
        {32, {{"EffectBundle", 3}}},
    };
    const io::ConsoleMethodList& list = world::effectsCommandList();
    std::size_t at = 0;
    // Inside this loop, run is the table row and hides the fixture's run method.
    for (const auto& run : table) {
        Counts counts;
        int total = 0;
        for (const auto& [kind, n] : run.counts)
            total += n;
        // at carries on from row to row. The check against the list's size makes a list that is
        // too short fail on its counts instead of being read past its end.
        for (int i = 0; i < total && at < list.size(); ++i, ++at) {
            EXPECT_EQ(list[at]->getCategory(), run.category) << at;
            ++counts[served[at]];
        }
        EXPECT_EQ(counts, run.counts) << "category " << run.category;
    }
    // The table's counts add up to 240, so this fails only when the list ended early.
    EXPECT_EQ(at, 240u);
    // The readers follow, in category "Default"; the bundles' three close
    // the list.
    ASSERT_GE(list.size(), 243u);
    // 0 is also the category of the first stretch, so the readers are told apart by their place in
    // the list and not by category.
    for (std::size_t i = 240; i < list.size(); ++i)
        EXPECT_EQ(list[i]->getCategory(), 0) << i;
    EXPECT_EQ(served[list.size() - 3], "EffectBundle");
    EXPECT_EQ(served[list.size() - 2], "EffectBundle");
    EXPECT_EQ(served[list.size() - 1], "AirDraftEffectBundle");
    std::set<std::string> typeNames;
    for (int id : {38004, 38020, 38021, 38022})
        typeNames.insert(w.templates->getTemplateTypeName(id));
    EXPECT_EQ(typeNames,
              (std::set<std::string>{"EffectBundle", "WheelEffectBundle", "AirDraftEffectBundle", "GroundEffectBundle"}));
}

TEST_F(EffectBundlesTest, AfterDeinitNoEffectCommandIsFound)
{
    run("ObjectTemplate.create EffectBundle e");
    // Checks first that the command works, so that the failure after deinit means something.
    EXPECT_EQ(run("ObjectTemplate.lodDistance"), "501");
    auto* module = new world::EffectsModule();
    // This is a new module object, yet its deinit removes the commands that the world's start put
    // in: the console's commands are shared and not kept per module.
    module->deinit();
    // One command is the EffectBundle's own and the other comes from the properties block shared
    // by three bundles.
    for (const char* line : {"ObjectTemplate.lodDistance", "ObjectTemplate.alphaIntensityUsed"}) {
        const std::string answer = run(line);
        EXPECT_NE(answer.find("Unknown object or method!"), std::string::npos) << line << ": " << answer;
    }
    // Puts the commands back before the test ends. The template e stayed alive in between, so its
    // value can be read again.
    module->init();
    module->release();
    EXPECT_EQ(run("ObjectTemplate.lodDistance"), "501");
}

// The world console's template save writes a bundle with no recorded file
// to Objects/Effects/<name>/Effects.con with its "Start" sound; it refuses
// when a child refuses, keeping the file, and refuses a name that is no
// plain file name, writing nothing.
TEST_F(EffectBundlesTest, TheSaverWritesABundleToItsEffectsFileAndRefusesOtherNames)
{
    namespace fs = std::filesystem;
    iotest::ManagerFixture files;
    const std::string mod = iotest::workFolder() + "/effect_bundle_saves";
    // A folder left by an earlier run would spoil the list of written files at the end.
    fs::remove_all(mod);
    fs::create_directories(mod);
    // The saves below land under this folder.
    files->addSearchPath(mod);
    {
        // Each block has its own capture, so its counts cover only that block's lines.
        iotest::LogCapture log;
        // Only the save prints here: 1 when the file was written, 0 when it was refused.
        EXPECT_EQ(run("ObjectTemplate.create EffectBundle fire\nObjectTemplate.saveInSeparateFile 1\n"
                      "ObjectTemplate.lodDistance 200\nObjectTemplate.save"),
                  "1");
        // Leaving out the first letter matches both "Error" and "error".
        EXPECT_EQ(log.count("rror"), 0);
        const std::string text = iotest::readFile(mod + "/Objects/Effects/fire/Effects.con");
        EXPECT_NE(text.find("ObjectTemplate.activeSafe EffectBundle fire\n"), std::string::npos) << text;
        EXPECT_NE(text.find("ObjectTemplate.addTemplate S_fire_Start\n"), std::string::npos) << text;
        EXPECT_NE(text.find("ObjectTemplate.lodDistance 200\n"), std::string::npos) << text;
        // The child sound is saved into the bundle's own file.
        EXPECT_NE(text.find("Sound S_fire_Start"), std::string::npos) << text;
    }
    {
        // A child whose save refuses (a value the server could not keep)
        // refuses the bundle's: the file keeps its bytes.
        iotest::LogCapture log;
        // The frequency set here is what makes smoke refuse its save.
        run("ObjectTemplate.create SpriteParticleSystem smoke\nObjectTemplate.emitFrequency 12");
        const std::string before = iotest::readFile(mod + "/Objects/Effects/fire/Effects.con");
        // Creating smoke made it the active template, so fire must be made active again before the
        // child is added and the save is run.
        EXPECT_EQ(run("ObjectTemplate.active fire\nObjectTemplate.addTemplate smoke\nObjectTemplate.save"), "0");
        EXPECT_EQ(log.count("smoke refuses its save"), 1);
        // The refusal must come before the old file is touched: an unchanged text shows that it
        // was neither emptied nor partly written.
        EXPECT_EQ(iotest::readFile(mod + "/Objects/Effects/fire/Effects.con"), before);
    }
    // One name climbs out of its folder and the other is a full path. Used as they are, both would
    // lead the save away from Objects/Effects.
    for (const std::string name : {std::string("../x"), mod + "/abs"}) {
        iotest::LogCapture log;
        run("ObjectTemplate.create EffectBundle " + name + "\nObjectTemplate.saveInSeparateFile 1");
        EXPECT_EQ(run("ObjectTemplate.save"), "0") << name;
        EXPECT_EQ(log.count("no plain file name"), 1) << name;
    }
    std::vector<std::string> written;
    // Searches the whole work folder, one level above mod, so that a file written beside the
    // intended place is found too.
    for (const auto& entry : fs::recursive_directory_iterator(iotest::workFolder()))
        if (entry.is_regular_file() && entry.path().filename() == "Effects.con")
            written.push_back(fs::relative(entry.path(), iotest::workFolder()).string());
    // The saver's one accepted bundle is the only Effects.con that may exist.
    EXPECT_EQ(written, std::vector<std::string>{"effect_bundle_saves/Objects/Effects/fire/Effects.con"});
}

} // namespace
