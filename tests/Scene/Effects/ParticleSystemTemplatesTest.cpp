// The five particle-system templates through the console as content scripts
// use them: what each saves on a server without a particle-system manager
// and what that text makes again, which of the shared command names reach
// which type, and, with a recording manager registered under the manager's
// name, the definitions they get, what they hand on, when they refresh them
// and when they give them back.

#include "Core/ClassManager.h"
#include "IO/Console/ConsoleMethod.h"
#include "Scene/Effects/EffectsModule.h"
#include "Scene/Effects/MeshParticleSystem.h"
#include "Scene/Effects/ParticleSystemManager.h"
#include "Scene/Effects/SpriteParticleSystem.h"
#include "Scene/Object/SaveRefusal.h"

#include "EffectWorld.h"
#include "ParticleSystemManagerDouble.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace particlesystemtest {
namespace {

using effecttest::ManagerRegistration;
using effecttest::RecordingDefinition;
using effecttest::RecordingManager;

// Gives each test its own started world, so templates made by one test are not there in the next.
// A test may stop and start the world itself, but must leave it started, because TearDown stops it
// once more.
class ParticleSystemTemplatesTest : public ::testing::Test {
protected:
    void SetUp() override { w.start(); }
    void TearDown() override
    {
        // Takes a save refusal that a test left unread, so that it is not answered to a later
        // test. The two strings only receive it.
        std::string what, property;
        world::takeSaveRefusal(what, property);
        w.stop();
    }

    // Runs the lines (one per "\n") and answers what they printed, the
    // address a create line answers left out.
    std::string run(const std::string& lines)
    {
        // Answers are joined without a separator. Setters print nothing when they work, so after
        // several setters and one reader the result is just the value read, and an empty result
        // means that no line but a create printed anything.
        std::string out;
        std::istringstream in(lines);
        std::string line;
        // A last line without "\n" is run too, and a trailing "\n" adds no empty line.
        while (std::getline(in, line)) {
            const std::string answer = w.line(line);
            if (line.rfind("ObjectTemplate.create ", 0) != 0)
                out += answer;
        }
        return out;
    }

    effecttest::EffectWorld w;
};

// What all five types write after the flags and priorities. The values are the zeros a template
// answers without a definition, except for emitterType, which the template keeps itself. The
// comparison is on the whole text, so the order of the lines counts as much as their values.
const std::string kBaseLines = "ObjectTemplate.emitterType Standard\nObjectTemplate.isLocalSystem 0\n"
                               "ObjectTemplate.noRotationFromParent 0\nObjectTemplate.emitRadius 0/0/0\n"
                               "ObjectTemplate.emitRangeX CRD_NONE/0/0/0\nObjectTemplate.emitRangeY CRD_NONE/0/0/0\n"
                               "ObjectTemplate.emitRangeZ CRD_NONE/0/0/0\nObjectTemplate.randomRadialDirection 0\n"
                               "ObjectTemplate.radialDirection 0\nObjectTemplate.emitFrequency 0\n"
                               "ObjectTemplate.preWarmTime 0\nObjectTemplate.emitTime 0\nObjectTemplate.emitDelay 0\n"
                               "ObjectTemplate.isLooping 0\nObjectTemplate.emitSpeed 0\n"
                               "ObjectTemplate.emitDirection 0/0/0\nObjectTemplate.timeToLive 0\n"
                               "ObjectTemplate.randomTimeToLive 0\nObjectTemplate.windAffectionFactor 0\n"
                               "ObjectTemplate.forceToWaterSurface 0\nObjectTemplate.waterSurfaceOffset 0\n"
                               "ObjectTemplate.rotationGraph 0/0/0/0\nObjectTemplate.alignRotationToSpeed 0\n"
                               "ObjectTemplate.transparencyGraph 0/0/0/0\nObjectTemplate.gravity 0\n"
                               "ObjectTemplate.gravityGraph 0/0/0/0\nObjectTemplate.airResistanceGraph 0/0/0/0\n"
                               "ObjectTemplate.emitSpeedGraph 0/0/0/0\nObjectTemplate.randomSpeed 0\n"
                               "ObjectTemplate.randomDirectionAngle 0/0/0\nObjectTemplate.airResistance 0\n"
                               "ObjectTemplate.collisionEnable 0\nObjectTemplate.collisionSpeedAlongNormal 0\n"
                               "ObjectTemplate.collisionSpeedAlongPlane 0\n";
// Kept apart from kBaseLines so that a row can change a view flag. The three flags start at 1 and
// are held by the template itself; the priorities read Low because there is no definition to ask.
const std::string kFlagsAndPriorities = "ObjectTemplate.showInFirstPerson 1\nObjectTemplate.showInThirdPerson 1\n"
                                        "ObjectTemplate.showInZoomedMode 1\nObjectTemplate.emitPrio Low\n"
                                        "ObjectTemplate.lodDistance Low\nObjectTemplate.qualityLevel Low\n";
// Written by the four types other than ParticleSystemEmitter. lightAffectionFactor 0 has its line
// because a value must be below 0 to be left out, while isStaticSystem has none because it is
// written only when set.
const std::string kRenderedLines = "ObjectTemplate.randomSize 0\nObjectTemplate.particleMaxSize 0\n"
                                   "ObjectTemplate.sizeGraph 0/0/0/0\nObjectTemplate.randomIntensity 0\n"
                                   "ObjectTemplate.lightMapIntensityOffset 0\nObjectTemplate.lightAffectionFactor 0\n"
                                   "ObjectTemplate.color1 0/0/0\nObjectTemplate.color2 0/0/0\n"
                                   "ObjectTemplate.colorBlendGraph 0/0/0/0\nObjectTemplate.alphaCull 0\n";
// Shared by the sprite and the non-screen-aligned type, whose rotations are single angles. The
// relative frame sizes are saved under their method names, and the empty texture name leaves a
// space at the end of its line, which the comparison needs.
const std::string kSpriteTail = "ObjectTemplate.randomRotation 0\nObjectTemplate.randomRotationSpeed 0\n"
                                "ObjectTemplate.rotationSpeed 0\nObjectTemplate.pivotOffset 0/0\n"
                                "ObjectTemplate.selfShadowIntensity 0\nObjectTemplate.particleShaderType 0\n"
                                "ObjectTemplate.textureName \nObjectTemplate.animationEnable 0\n"
                                "ObjectTemplate.animationSpeed 0\nObjectTemplate.animationPlayOnce 0\n"
                                "ObjectTemplate.setAnimationFrameWidthRelative 0\n"
                                "ObjectTemplate.setAnimationFrameHeightRelative 0\n"
                                "ObjectTemplate.animationRandomizedStartFrame 0\nObjectTemplate.animationFrameCount 0\n"
                                "ObjectTemplate.animationFrameCountX 0\n";
// The mesh has rotations of three parts and a drawOrder of its own, which comes after blendMode
// here and not after particleType as in the sprite.
const std::string kMeshTail = "ObjectTemplate.randomRotation 0/0/0\nObjectTemplate.randomRotationSpeed 0/0/0\n"
                              "ObjectTemplate.rotationSpeed 0/0/0\nObjectTemplate.directionalScale 0\n"
                              "ObjectTemplate.blendMode AlphaBlend\nObjectTemplate.drawOrder Front\n"
                              "ObjectTemplate.writeZ 0\nObjectTemplate.geometry \n";
// The trail has no rotation lines, and it lacks animationPlayOnce and
// animationRandomizedStartFrame, so it cannot share the sprite's tail.
const std::string kTrailTail = "ObjectTemplate.textureName \nObjectTemplate.particleShaderType 0\n"
                               "ObjectTemplate.animationEnable 0\nObjectTemplate.animationSpeed 0\n"
                               "ObjectTemplate.setAnimationFrameWidthRelative 0\n"
                               "ObjectTemplate.setAnimationFrameHeightRelative 0\n"
                               "ObjectTemplate.animationFrameCount 0\nObjectTemplate.animationFrameCountX 0\n"
                               "ObjectTemplate.fadeInFactor 0\nObjectTemplate.fadeOutFactor 0\n"
                               "ObjectTemplate.textureTileFactor 0\nObjectTemplate.textureOffsetVelocity 0\n"
                               "ObjectTemplate.numPlanes 0\nObjectTemplate.minTrailVelocity 0\n";
// The emitter has no rendered lines, so this follows kBaseLines directly.
const std::string kEmitterTail = "ObjectTemplate.randomRotation 0/0/0\nObjectTemplate.randomRotationSpeed 0/0/0\n"
                                 "ObjectTemplate.rotationSpeed 0/0/0\nObjectTemplate.speedFromParticle 0\n"
                                 "ObjectTemplate.particleSystemTemplate \n";

// A saved text starts by selecting its template and does not make it, so the tests put a create
// line in front when they run it back.
std::string head(const char* type, const char* name)
{
    return std::string("ObjectTemplate.activeSafe ") + type + " " + name + "\n";
}

// A fresh template's save without a definition, its flags and priorities
// line replaced by flags.
std::string fresh(const char* type, const char* name, const std::string& flags = kFlagsAndPriorities,
                  const std::string& base = kBaseLines)
{
    // Copied into a string so that the comparisons below are on the text and not on pointers.
    const std::string t = type;
    std::string text = head(type, name) + flags + base;
    // The emitter has no colour, size or intensity commands, so this block is skipped for it.
    if (t != "ParticleSystemEmitter")
        text += kRenderedLines;
    // Only the sprite writes particleType and drawOrder in front of the shared tail. The last
    // branch is the emitter's, and any name not listed would end there too.
    if (t == "SpriteParticleSystem")
        text += "ObjectTemplate.particleType Sorted\nObjectTemplate.drawOrder Front\n" + kSpriteTail;
    else if (t == "NonScreenAlignedParticleSystem")
        text += kSpriteTail;
    else if (t == "MeshParticleSystem")
        text += kMeshTail;
    else if (t == "TrailSystem")
        text += kTrailTail;
    else
        text += kEmitterTail;
    return text;
}

// Changes the first match only and returns the text unchanged when there is none. With
// "emitterType Standard" and "emitterType Radial" it turns a fresh text into the one expected
// after that command.
std::string replaced(std::string text, const std::string& from, const std::string& to)
{
    const std::size_t at = text.find(from);
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

// What each template saves after its lines, one row per case, on a server
// without a particle-system manager; every save that is not refused makes
// the same text again when it runs on a fresh world's template.
TEST_F(ParticleSystemTemplatesTest, SavesWriteThePartsLinesAndRunBackToTheSameText)
{
    // Each row starts with its create line, because the loop takes the template's name from there.
    // A row expects "<refused>" when a value was set that differs from what the template answers
    // without a definition: emitFrequency 12 would be lost, while emitFrequency 0 loses nothing.
    const struct {
        const char* name;
        const char* lines;
        std::string expected;
    } rows[] = {
        {"fresh sprite", "ObjectTemplate.create SpriteParticleSystem s", fresh("SpriteParticleSystem", "s")},
        {"fresh non-screen-aligned", "ObjectTemplate.create NonScreenAlignedParticleSystem n",
         fresh("NonScreenAlignedParticleSystem", "n")},
        {"fresh mesh", "ObjectTemplate.create MeshParticleSystem m", fresh("MeshParticleSystem", "m")},
        {"fresh trail", "ObjectTemplate.create TrailSystem t", fresh("TrailSystem", "t")},
        {"fresh emitter", "ObjectTemplate.create ParticleSystemEmitter e", fresh("ParticleSystemEmitter", "e")},
        {"emitter type in lower case", "ObjectTemplate.create TrailSystem t\nObjectTemplate.emitterType radial",
         replaced(fresh("TrailSystem", "t"), "emitterType Standard", "emitterType Radial")},
        {"unknown emitter type after Box",
         "ObjectTemplate.create ParticleSystemEmitter e\nObjectTemplate.emitterType Box\n"
         "ObjectTemplate.emitterType Sideways",
         replaced(fresh("ParticleSystemEmitter", "e"), "emitterType Standard", "emitterType Box")},
        {"view flags", "ObjectTemplate.create MeshParticleSystem m\nObjectTemplate.showInZoomedMode 0\n"
                       "ObjectTemplate.showInFirstPerson 0",
         fresh("MeshParticleSystem", "m",
               replaced(replaced(kFlagsAndPriorities, "showInZoomedMode 1", "showInZoomedMode 0"),
                        "showInFirstPerson 1", "showInFirstPerson 0"))},
        // Values a template without a definition answers anyway are kept.
        {"zero values", "ObjectTemplate.create SpriteParticleSystem s\nObjectTemplate.emitFrequency 0\n"
                        "ObjectTemplate.emitPrio LOW\nObjectTemplate.emitPrio Urgent\n"
                        "ObjectTemplate.particleType Sideways\nObjectTemplate.drawOrder front\n"
                        "ObjectTemplate.emitRangeX CRD_NONE/0/0/0\nObjectTemplate.textureName \"\"\n"
                        "ObjectTemplate.lightAffectionFactor 0",
         fresh("SpriteParticleSystem", "s")},
        {"emit frequency", "ObjectTemplate.create SpriteParticleSystem s\nObjectTemplate.emitFrequency 12",
         "<refused>"},
        {"priority", "ObjectTemplate.create TrailSystem t\nObjectTemplate.QualityLevel high", "<refused>"},
        {"particle type", "ObjectTemplate.create SpriteParticleSystem s\nObjectTemplate.particleType Additive",
         "<refused>"},
        {"texture", "ObjectTemplate.create NonScreenAlignedParticleSystem n\nObjectTemplate.textureName t.dds",
         "<refused>"},
        {"mesh rotation", "ObjectTemplate.create MeshParticleSystem m\nObjectTemplate.randomRotation 1/2/3",
         "<refused>"},
        {"emitted template", "ObjectTemplate.create ParticleSystemEmitter e\n"
                             "ObjectTemplate.particleSystemTemplate nowhere",
         "<refused>"},
        {"relative width", "ObjectTemplate.create TrailSystem t\nObjectTemplate.setAnimationFrameWidthRelative 0.5",
         "<refused>"},
        {"light affection reader", "ObjectTemplate.create MeshParticleSystem m\n"
                                   "ObjectTemplate.lightAffectionFactor 0.5",
         "<refused>"},
        {"wind reader", "ObjectTemplate.create SpriteParticleSystem s\nObjectTemplate.windAgingFactor 2",
         "<refused>"},
    };
    for (const auto& row : rows) {
        const std::string lines = row.lines;
        // With a single line find answers npos and substr then takes the whole text, so rows
        // without further commands need no special case.
        const std::string createLine = lines.substr(0, lines.find('\n'));
        // The name is the word after the last space: "ObjectTemplate.create TrailSystem t" gives
        // "t".
        const std::string name = createLine.substr(createLine.rfind(' ') + 1);
        // Unknown names and values that cannot be kept print nothing either; the loss is reported
        // by the save.
        EXPECT_EQ(run(row.lines), "") << row.name;
        const std::string first = w.save(name);
        EXPECT_EQ(first, row.expected) << row.name;
        std::string what, property;
        // Asked after a good save as well, which shows that such a save leaves no refusal behind.
        const bool refused = world::takeSaveRefusal(what, property);
        EXPECT_EQ(refused, first == "<refused>") << row.name;
        if (refused) {
            // The refusal names the template; of the property it is only checked that there is
            // one.
            EXPECT_EQ(what, name) << row.name;
            EXPECT_FALSE(property.empty()) << row.name;
        } else {
            // The second run gets a new world, so no value left over from the first template can
            // make the two texts agree.
            w.stop();
            w.start();
            // The create line has to come first, since the saved text only selects a template that
            // exists. Each saved line must then be accepted without an answer.
            EXPECT_EQ(run(createLine + "\n" + first), "") << row.name;
            // Compared with the first save and not with the table, so this check still tells
            // something when the table's text is off.
            EXPECT_EQ(w.save(name), first) << row.name;
        }
        // Several rows use the same template name, so each one starts from a world without
        // templates.
        w.stop();
        w.start();
    }
}

// What the commands answer on a server without a manager, and which of the
// commands that share a name the active type reaches.
TEST_F(ParticleSystemTemplatesTest, CommandsAnswerZeroValuesAndFollowTheActiveType)
{
    // No manager is registered in this test, so the template has no definition behind it and its
    // properties have nowhere to go.
    run("ObjectTemplate.create TrailSystem t");
    // The reader answers the name as it was typed, while the save writes the spelling of the list,
    // "Radial".
    EXPECT_EQ(run("ObjectTemplate.emitterType radial\nObjectTemplate.emitterType"), "radial");
    // A name outside the list leaves the type as it was, so Box is still answered.
    EXPECT_EQ(run("ObjectTemplate.emitterType Box\nObjectTemplate.emitterType nothing\nObjectTemplate.emitterType"),
              "Box");
    // The 12 has no definition to go to, so it is dropped and the reader answers 0. The template
    // remembers the property's name, which is checked below.
    EXPECT_EQ(run("ObjectTemplate.emitFrequency 12\nObjectTemplate.emitFrequency"), "0");
    // High is dropped in the same way, and priority 0 reads as Low.
    EXPECT_EQ(run("ObjectTemplate.emitPrio High\nObjectTemplate.emitPrio"), "Low");
    EXPECT_EQ(run("ObjectTemplate.lodDistance"), "Low");
    // The dropped distribution reads as type 0, which the console prints by its name, CRD_NONE.
    EXPECT_EQ(run("ObjectTemplate.emitRangeX CRD_UNIFORM/1/2/1\nObjectTemplate.emitRangeX"), "CRD_NONE/0/0/0");
    // The view flags belong to the template and not to the definition, so this value is kept
    // without a manager.
    EXPECT_EQ(run("ObjectTemplate.showInZoomedMode 0\nObjectTemplate.showInZoomedMode"), "0");
    EXPECT_EQ(run("ObjectTemplate.textureName"), "");
    EXPECT_EQ(run("ObjectTemplate.color1"), "0/0/0");
    // The cast is valid because t was created as a TrailSystem, which derives from
    // ParticleSystemBase.
    auto* t = static_cast<world::ParticleSystemBase*>(w.templates->findTemplate("t"));
    // Box is number 3, and the unknown name after it has not changed that.
    EXPECT_EQ(t->getEmitterType(), 3);
    // Three values were dropped above: emitFrequency, then emitPrio, then emitRangeX. The first
    // one stays recorded.
    EXPECT_EQ(t->getDroppedValue(), "emitFrequency");
    EXPECT_FALSE(t->getShowInZoomedMode());
    EXPECT_TRUE(t->getShowInThirdPerson());

    // Which commands the active template makes active.
    const char* const unknown = "Unknown object or method!";
    // Creating a template makes it active, so each command is looked up for the type of its row.
    // Decal and Emitter are effect templates of another sort and must not reach the particle
    // system commands. The trail here is called t2 because t exists already.
    const struct {
        const char* create;
        const char* command;
        bool active;
    } rows[] = {
        {"Decal d", "emitFrequency", false},
        {"Emitter fx", "emitterType", false},
        {"ParticleSystemEmitter e", "sizeGraph", false},
        {"ParticleSystemEmitter e", "color1", false},
        {"ParticleSystemEmitter e", "textureName", false},
        {"ParticleSystemEmitter e", "emitFrequency", true},
        {"ParticleSystemEmitter e", "transparencyGraph", true},
        {"ParticleSystemEmitter e", "particleSystemTemplate", true},
        {"SpriteParticleSystem s", "numPlanes", false},
        {"SpriteParticleSystem s", "textureName", true},
        {"SpriteParticleSystem s", "nearCullingEnable", true},
        {"SpriteParticleSystem s", "blendMode", false},
        {"NonScreenAlignedParticleSystem n", "particleType", false},
        {"NonScreenAlignedParticleSystem n", "animationPlayOnce", true},
        {"MeshParticleSystem m", "textureName", false},
        {"MeshParticleSystem m", "isStaticSystem", true},
        {"TrailSystem t2", "animationPlayOnce", false},
        {"TrailSystem t2", "numPlanes", true},
    };
    for (const auto& row : rows) {
        // The templates stay in the world after their row, and the lookups below select s, n, m
        // and e by name. Where a name comes again, the test needs only that the template exists
        // and is active.
        run(std::string("ObjectTemplate.create ") + row.create);
        // Without an argument an active command reads its value, while an inactive one gives the
        // unknown text.
        const std::string answer = run(std::string("ObjectTemplate.") + row.command);
        EXPECT_EQ(answer == unknown, !row.active) << row.create << " " << row.command << ": " << answer;
    }

    // Each type reaches its own copy of a shared name.
    auto copyFor = [&](const char* name, const char* command) {
        // The registry answers the copy that belongs to the active template, so the template must
        // be selected before the lookup.
        run(std::string("ObjectTemplate.active ") + name);
        return w.registry.findMethod("ObjectTemplate", command);
    };
    io::IConsoleMethod* sprite = copyFor("s", "textureName");
    io::IConsoleMethod* nonScreenAligned = copyFor("n", "textureName");
    io::IConsoleMethod* trail = copyFor("t", "textureName");
    // Stops the test on a null, since two missing commands would otherwise be compared as if they
    // were copies.
    ASSERT_TRUE(sprite && nonScreenAligned && trail);
    // The two types save the same texture lines but still have separate command objects for them.
    EXPECT_NE(sprite, nonScreenAligned);
    EXPECT_NE(sprite, trail);
    // One command name takes a vector or a single angle depending on the type, so a script line
    // with 1/2/3 is right for the mesh and a line with 30 for the sprite.
    EXPECT_EQ(std::string(copyFor("m", "randomRotation")->getArgumentType(0)), "Vec3");
    EXPECT_EQ(std::string(copyFor("s", "randomRotation")->getArgumentType(0)), "float");
    EXPECT_EQ(std::string(copyFor("e", "randomRotation")->getArgumentType(0)), "Vec3");
    // The colour has a return type of its own instead of plain Vec3.
    EXPECT_EQ(std::string(copyFor("s", "color1")->getReturnType()), "Vec3ColorFloatIntensity");
    // Both types have this command, the emitter through its own copy although it has no rendered
    // commands.
    EXPECT_NE(copyFor("e", "transparencyGraph"), copyFor("m", "transparencyGraph"));
}

// The module lists the five class records after the sprite particle and
// before the env map, names their types, and its runs hold the counts of
// its table (run 6 holds the particle systems' 28 commands).
TEST_F(ParticleSystemTemplatesTest, TheModuleRegistersTheTypesAndTheirCommandsInTheirPlaces)
{
    std::vector<core::ClassInfo> classes;
    // A separate module, apart from the one the world runs, is made just to list its class
    // records.
    auto* module = new world::EffectsModule();
    module->registerClasses(classes);
    // Given back with release and not with delete. The vector holds the records by value, so they
    // can be read afterwards.
    module->release();
    std::vector<std::string> names;
    // Keeps what follows the last dot. For a name without a dot rfind answers npos, and npos + 1
    // is 0, so the whole name is taken.
    for (const core::ClassInfo& c : classes)
        names.push_back(c.className.substr(c.className.rfind('.') + 1));
    // The vectors are compared element by element, so a type registered in another place fails as
    // well as a missing one.
    const std::vector<std::string> expected = {"EffectBundle",
                                               "WheelEffectBundle",
                                               "AirDraftEffectBundle",
                                               "GroundEffectBundle",
                                               "Decal",
                                               "Emitter",
                                               "Particle",
                                               "SpriteParticle",
                                               "SpriteParticleSystem",
                                               "MeshParticleSystem",
                                               "TrailSystem",
                                               "ParticleSystemEmitter",
                                               "NonScreenAlignedParticleSystem",
                                               "EnvMap"};
    EXPECT_EQ(names, expected);
    // The ids are written as numbers and not as the kClassId constants used further down, so the
    // test does not follow along when a type is given another id.
    for (const auto& [classId, name] : std::vector<std::pair<int, std::string>>{
             {38095, "SpriteParticleSystem"},
             {38096, "MeshParticleSystem"},
             {38097, "TrailSystem"},
             {38098, "ParticleSystemEmitter"},
             {38199, "NonScreenAlignedParticleSystem"}})
        EXPECT_EQ(w.templates->getTemplateTypeName(classId), name) << classId;

    std::map<int, int> perCategory;
    // Goes through the list of the whole module, so the object name and access mask are checked
    // for the other effect commands too.
    for (io::IConsoleMethod* m : world::effectsCommandList()) {
        EXPECT_STREQ(m->getObjectName(), "objectTemplate");
        EXPECT_EQ(m->getAccessMask(), 2);
        ++perCategory[m->getCategory()];
    }
    // A category without commands reads as 0 here, since operator[] adds the missing entry, and so
    // fails its check. Commands in a category other than these five are not noticed.
    EXPECT_EQ(perCategory[21], 27);
    EXPECT_EQ(perCategory[22], 16);
    EXPECT_EQ(perCategory[23], 28);
    EXPECT_EQ(perCategory[19], 18);
    EXPECT_EQ(perCategory[1], 33);
}

// --- with a particle-system manager ------------------------------------------------

// Each template gets a definition of its kind under its name and starts it
// with its kind's settings; a second postCreate gives the first back, and
// so does the template's end.
TEST_F(ParticleSystemTemplatesTest, TemplatesGetDefinitionsOfTheirKindAndGiveThemBack)
{
    // Declared before the registration, so the registration ends first and the registry does not
    // point at a dead manager.
    RecordingManager manager;
    // Has to come before the create lines, because a template asks for its definition while it is
    // being created.
    ManagerRegistration registration(*w.classes, manager);
    run("ObjectTemplate.create SpriteParticleSystem s\nObjectTemplate.create MeshParticleSystem m\n"
        "ObjectTemplate.create TrailSystem t\nObjectTemplate.create ParticleSystemEmitter e\n"
        "ObjectTemplate.create NonScreenAlignedParticleSystem n");
    // The calls are the full list after creation, in order. The kinds differ in their start: the
    // sprite sets its particle type and refreshes before the emitter type, the trail sets a
    // radius, and the non-screen-aligned type sends nothing.
    const struct {
        const char* name;
        int kind;
        std::vector<std::string> calls;
    } rows[] = {
        {"s", 0, {"ParticleType 0", "refresh", "emitterType 0", "refresh"}},
        {"m", 1, {"emitterType 0", "BlendMode 0", "refresh", "refresh"}},
        {"t", 2, {"emitterType 0", "EmitRadius 1/1/0", "refresh", "refresh"}},
        {"e", 3, {"emitterType 0", "refresh"}},
        {"n", 4, {}},
    };
    // Five templates give five live definitions; the lookups below rely on that.
    ASSERT_EQ(manager.made.size(), 5u);
    for (const auto& row : rows) {
        RecordingDefinition* d = manager.find(row.name);
        ASSERT_NE(d, nullptr) << row.name;
        EXPECT_EQ(d->kind, row.kind) << row.name;
        // The whole list is compared, so an extra refresh or a changed order fails as well.
        EXPECT_EQ(d->calls, row.calls) << row.name;
    }
    // The radius set when the trail started is now held by a definition, so it reads 1/1/0 and not
    // the 0/0/0 seen without a manager.
    EXPECT_EQ(run("ObjectTemplate.active t\nObjectTemplate.emitRadius"), "1/1/0");
    // The emitter type is handed on after a name outside the list too.
    run("ObjectTemplate.emitterType RadialDirection\nObjectTemplate.emitterType somewhere");
    // RadialDirection is number 1. The unknown name leaves the number alone but the template still
    // sends it, so the last two entries are equal.
    EXPECT_EQ(std::vector<std::string>(manager.find("t")->calls.end() - 2, manager.find("t")->calls.end()),
              (std::vector<std::string>{"emitterType 1", "emitterType 1"}));

    world::IObjectTemplate* sprite = w.templates->findTemplate("s");
    // Called a second time on a finished template, which must swap its definition for a new one
    // and not keep both.
    sprite->postCreate();
    EXPECT_EQ(manager.released, std::vector<std::string>{"s"});
    // Five, less the one given back, plus the new one, is five again.
    ASSERT_EQ(manager.made.size(), 5u);
    // The old definition is gone, so find answers the new one, which must have been through the
    // same starting calls.
    EXPECT_EQ(manager.find("s")->calls, rows[0].calls);
    // The template must hold the new definition, because the old one has been destroyed.
    EXPECT_EQ(static_cast<world::ParticleSystemBase*>(sprite)->getDefinition(), manager.find("s"));

    // The active template is let go first, so that it is not still selected when the templates are
    // deleted.
    w.templates->setActiveTemplate(nullptr);
    // Done here and not left to TearDown, because the manager is a local of the test and ends
    // before the world is stopped.
    w.templates->deleteTemplates(false);
    // One release from the second postCreate and one for each of the five templates make six.
    EXPECT_EQ(manager.released.size(), 6u);
}

// Every property command hands its value to the definition and reads it
// back; the setters refresh the definition except where the tables say not.
TEST_F(ParticleSystemTemplatesTest, CommandsForwardToTheDefinitionAndRefreshIt)
{
    RecordingManager manager;
    // Held by pointer so that it can be ended in the middle of the test, before its world is
    // stopped.
    auto registration = std::make_unique<ManagerRegistration>(*w.classes, manager);
    // One command with the value to set, the text expected when it is read, and the number of
    // refresh calls the setter makes.
    struct Row {
        const char* command;
        const char* value;
        const char* answer; // null: as given; "": a method, not read
        int refreshes;
    };
    // Run for all five types. The odd spellings, such as LodDistance with HIGH, show that case
    // does not matter for commands or listed names, and that the answer uses the list's spelling.
    // isLooping, the priorities and the radial values are among those that reach the definition
    // without a refresh.
    const std::vector<Row> base = {
        {"isLocalSystem", "1", nullptr, 1},
        {"noRotationFromParent", "1", nullptr, 1},
        {"emitFrequency", "12", nullptr, 1},
        {"emitTime", "2.5", nullptr, 1},
        {"emitDelay", "0.5", nullptr, 1},
        {"isLooping", "1", nullptr, 0},
        {"emitPrio", "medium", "Medium", 0},
        {"LodDistance", "HIGH", "High", 0},
        {"QualityLevel", "Medium", nullptr, 0},
        {"preWarmTime", "3", nullptr, 1},
        {"randomSpeed", "0.25", nullptr, 1},
        {"emitSpeed", "7", nullptr, 1},
        {"emitSpeedGraph", "1/2/3/4", nullptr, 1},
        {"emitDirection", "0/1/0", nullptr, 1},
        {"randomDirectionAngle", "10/20/30", nullptr, 1},
        {"emitRangeX", "CRD_UNIFORM/-1/1/0", nullptr, 1},
        {"emitRangeY", "CRD_NORMAL/0/2/1", nullptr, 1},
        {"emitRangeZ", "CRD_EXPONENTIAL/1/0/0", nullptr, 1},
        {"emitRadius", "2/3/4", nullptr, 1},
        {"radialDirection", "0.5", nullptr, 0},
        {"randomRadialDirection", "0.75", nullptr, 0},
        {"timeToLive", "4", nullptr, 1},
        {"randomTimeToLive", "1.5", nullptr, 1},
        {"alignRotationToSpeed", "1", nullptr, 1},
        {"rotationGraph", "0/1/0/1", nullptr, 1},
        {"gravity", "-9.8", nullptr, 1},
        {"gravityGraph", "1/0/0/1", nullptr, 1},
        {"airResistance", "0.1", nullptr, 1},
        {"airResistanceGraph", "0/0/1/1", nullptr, 1},
        {"windAffectionFactor", "0.3", nullptr, 1},
        {"collisionEnable", "1", nullptr, 1},
        {"collisionSpeedAlongNormal", "0.2", nullptr, 1},
        {"collisionSpeedAlongPlane", "0.8", nullptr, 1},
        {"forceToWaterSurface", "1", nullptr, 1},
        {"waterSurfaceOffset", "0.05", nullptr, 1},
        {"transparencyGraph", "1/-1/0/1", nullptr, 1},
    };
    // For the four types that draw something. lightMapIntensityOffset is the one row of this group
    // without a refresh.
    const std::vector<Row> rendered = {
        {"isStaticSystem", "1", nullptr, 1},
        {"color1", "1/0.5/0", nullptr, 1},
        {"color2", "0/0.5/1", nullptr, 1},
        {"colorBlendGraph", "0/1/0/0", nullptr, 1},
        {"randomIntensity", "0.2", nullptr, 1},
        {"lightMapIntensityOffset", "0.1", nullptr, 0},
        {"lightAffectionFactor", "0.6", nullptr, 1},
        {"alphaCull", "0.01", nullptr, 1},
        {"particlemaxsize", "5", nullptr, 1},
        {"randomSize", "0.4", nullptr, 1},
        {"sizeGraph", "1/1/0/1", nullptr, 1},
    };
    // For the sprite, the non-screen-aligned type and the trail. The two relative sizes are
    // methods and have no reader, which their empty answer marks.
    const std::vector<Row> textured = {
        {"textureName", "fx/smoke.dds", nullptr, 1},
        {"particleShaderType", "2", nullptr, 1},
        {"animationEnable", "1", nullptr, 1},
        {"animationSpeed", "12", nullptr, 1},
        {"animationFrameWidth", "64", nullptr, 1},
        {"animationFrameHeight", "32", nullptr, 1},
        {"setAnimationFrameWidthRelative", "0.25", "", 1},
        {"setAnimationFrameHeightRelative", "0.5", "", 1},
        {"animationFrameCount", "16", nullptr, 1},
        {"animationFrameCountX", "4", nullptr, 1},
    };
    // Shared by the sprite and the non-screen-aligned type. The rotations take one angle here,
    // against the vectors in the mesh and emitter groups.
    const std::vector<Row> sprites = {
        {"animationPlayOnce", "1", nullptr, 1},
        {"animationRandomizedStartFrame", "1", nullptr, 1},
        {"selfShadowIntensity", "0.7", nullptr, 1},
        {"randomRotation", "30", nullptr, 1},
        {"randomRotationSpeed", "5", nullptr, 1},
        {"rotationSpeed", "90", nullptr, 1},
        {"pivotOffset", "0.5/-0.5", nullptr, 1},
    };
    // Near culling and the wind values are handed on without a refresh, unlike the particle type
    // and the draw order.
    const std::vector<Row> spriteOnly = {
        {"particleType", "pointsprite", "PointSprite", 1},
        {"drawOrder", "back", "Back", 1},
        {"nearCullingEnable", "1", nullptr, 0},
        {"windAgingFactor", "2", nullptr, 0},
        {"windSpeedAgeDistance", "40", nullptr, 0},
    };
    // drawOrder is here as well as in the sprite's group, since each of the two types has it. The
    // geometry name is handed on without a refresh.
    const std::vector<Row> mesh = {
        {"blendMode", "additive", "Additive", 1},
        {"drawOrder", "Back", nullptr, 1},
        {"writeZ", "1", nullptr, 1},
        {"geometry", "fx/debris", nullptr, 0},
        {"directionalScale", "1.5", nullptr, 1},
        {"randomRotation", "1/2/3", nullptr, 1},
        {"randomRotationSpeed", "4/5/6", nullptr, 1},
        {"rotationSpeed", "7/8/9", nullptr, 1},
    };
    const std::vector<Row> trail = {
        {"fadeInFactor", "0.1", nullptr, 1},
        {"fadeOutFactor", "0.9", nullptr, 1},
        {"textureTileFactor", "2", nullptr, 1},
        {"textureOffsetVelocity", "0.5", nullptr, 1},
        {"numPlanes", "3", nullptr, 1},
        {"minTrailVelocity", "1.25", nullptr, 1},
    };
    // "nowhere" names no template in this world; the name is passed on as text and is read back
    // unchanged.
    const std::vector<Row> emitter = {
        {"particleSystemTemplate", "nowhere", nullptr, 0},
        {"randomRotation", "1/2/3", nullptr, 1},
        {"randomRotationSpeed", "4/5/6", nullptr, 1},
        {"rotationSpeed", "7/8/9", nullptr, 1},
        {"speedFromParticle", "0.5", nullptr, 1},
    };
    // The groups are pointers to the vectors above, so those must live as long as this table.
    // Together they say which commands each type is tested with.
    const struct {
        const char* type;
        const char* name;
        std::vector<const std::vector<Row>*> groups;
    } types[] = {
        {"SpriteParticleSystem", "s", {&base, &rendered, &textured, &sprites, &spriteOnly}},
        {"NonScreenAlignedParticleSystem", "n", {&base, &rendered, &textured, &sprites}},
        {"MeshParticleSystem", "m", {&base, &rendered, &mesh}},
        {"TrailSystem", "t", {&base, &rendered, &textured, &trail}},
        {"ParticleSystemEmitter", "e", {&base, &emitter}},
    };
    // Keyed by template name. The texts are kept because the worlds they come from are stopped
    // before they are run again.
    std::map<std::string, std::string> saves;
    for (const auto& type : types) {
        // Creating the template also makes it active, so the commands of its groups go to it and
        // to its definition.
        run(std::string("ObjectTemplate.create ") + type.type + " " + type.name);
        RecordingDefinition* d = manager.find(type.name);
        ASSERT_NE(d, nullptr) << type.type;
        for (const auto* group : type.groups)
            for (const Row& row : *group) {
                // The list already holds the starting calls and those of earlier rows, so only
                // entries after this point belong to the command.
                const std::size_t before = d->calls.size();
                EXPECT_EQ(run(std::string("ObjectTemplate.") + row.command + " " + row.value), "")
                    << type.type << " " << row.command;
                int refreshes = 0;
                for (std::size_t i = before; i < d->calls.size(); ++i)
                    refreshes += d->calls[i] == "refresh" ? 1 : 0;
                // One entry for the value plus the refreshes and nothing else: emitFrequency adds
                // two entries and isLooping adds one.
                EXPECT_EQ(d->calls.size() - before, 1u + static_cast<std::size_t>(refreshes))
                    << type.type << " " << row.command;
                EXPECT_EQ(refreshes, row.refreshes) << type.type << " " << row.command;
                // A null answer and a filled one are both read back, and just the empty text is
                // skipped. The null is tested first, since it must not be dereferenced.
                if (!row.answer || *row.answer) {
                    EXPECT_EQ(run(std::string("ObjectTemplate.") + row.command), row.answer ? row.answer : row.value)
                        << type.type << " " << row.command;
                }
            }
        // A method run without its argument does nothing.
        const std::size_t before = d->calls.size();
        // The answer is not checked, because the groups of the mesh and the emitter do not list
        // this command; what counts for each type is that its definition sees no call.
        run("ObjectTemplate.setAnimationFrameWidthRelative");
        EXPECT_EQ(d->calls.size(), before) << type.type;
        // Saved after all groups have run, so the text carries their values. With a definition
        // behind the template nothing was dropped, and the save must not be refused.
        saves[type.name] = w.save(type.name);
        EXPECT_NE(saves[type.name], "<refused>") << type.type;
    }
    // The values held by the definitions; the sprite's rotation is one
    // angle, the mesh's a vector.
    EXPECT_FLOAT_EQ(manager.find("s")->RandomRotation, 30.0f);
    // The mesh's 1/2/3 went through the vector overload, so its last part is found in z of the
    // vector field.
    EXPECT_FLOAT_EQ(manager.find("m")->randomRotationVector.z, 3.0f);
    // This value cannot be read through the console, so it is checked in the definition itself.
    EXPECT_FLOAT_EQ(manager.find("t")->AnimationFrameHeightRelative, 0.5f);
    EXPECT_EQ(manager.find("e")->ParticleSystemTemplate, "nowhere");
    // Names reach the definition as numbers: "pointsprite" has arrived as 1, and so have
    // "additive" and "back" below.
    EXPECT_EQ(manager.find("s")->ParticleType, 1);
    EXPECT_EQ(manager.find("m")->BlendMode, 1);
    EXPECT_EQ(manager.find("s")->DrawOrder, 1);
    // The sprite writes near culling and both wind lines, the rendered
    // kinds the static-system line.
    for (const char* line : {"ObjectTemplate.nearCullingEnable 1\n", "ObjectTemplate.windAgingFactor 2\n",
                             "ObjectTemplate.windSpeedAgeDistance 40\n", "ObjectTemplate.isStaticSystem 1\n",
                             "ObjectTemplate.particleType PointSprite\n", "ObjectTemplate.lightAffectionFactor 0.6\n",
                             "ObjectTemplate.emitPrio Medium\n", "ObjectTemplate.lodDistance High\n",
                             "ObjectTemplate.pivotOffset 0.5/-0.5\n"})
        EXPECT_NE(saves["s"].find(line), std::string::npos) << line;
    // Searched as one piece, so the four lines must stand next to each other in this order.
    EXPECT_NE(saves["m"].find("ObjectTemplate.blendMode Additive\nObjectTemplate.drawOrder Back\n"
                              "ObjectTemplate.writeZ 1\nObjectTemplate.geometry fx/debris\n"),
              std::string::npos);
    // A negative light affection and a wind ageing factor of 0 leave their
    // lines out.
    run("ObjectTemplate.active s\nObjectTemplate.lightAffectionFactor -1\nObjectTemplate.windAgingFactor 0\n"
        "ObjectTemplate.isStaticSystem 0\nObjectTemplate.nearCullingEnable 0");
    // The sprite had to be selected again for the lines above, as the emitter was created last.
    // Its windSpeedAgeDistance still holds 40, yet that line goes too, because it is written only
    // together with the ageing factor.
    const std::string trimmed = w.save("s");
    for (const char* gone : {"lightAffectionFactor", "windAgingFactor", "windSpeedAgeDistance", "isStaticSystem",
                             "nearCullingEnable"})
        EXPECT_EQ(trimmed.find(gone), std::string::npos) << gone;
    run("ObjectTemplate.lightAffectionFactor 0.6\nObjectTemplate.windAgingFactor 2\n"
        "ObjectTemplate.isStaticSystem 1\nObjectTemplate.nearCullingEnable 1");

    // Each saved text, run on a template made again in a fresh world with a
    // manager, saves again the same text.
    registration.reset();
    // The first registration is ended before this loop, since its destructor needs the registry of
    // the world it was made in. The first manager lives to the end of the test, so the definitions
    // of the old templates are still there when that world stops.
    for (const auto& type : types) {
        w.stop();
        w.start();
        RecordingManager again;
        // Made after start, so that it goes into the new world's registry, and before the create
        // line, so that the template finds a manager and its values are kept.
        ManagerRegistration second(*w.classes, again);
        const std::string text = saves[type.name];
        // The create line is followed by the saved text, which selects the template and sets each
        // value. An empty result shows that each saved line was accepted.
        EXPECT_EQ(run(std::string("ObjectTemplate.create ") + type.type + " " + type.name + "\n" + text), "")
            << type.type;
        // The values now come from a definition of the second manager, so equal texts mean that
        // they passed through the script lines.
        EXPECT_EQ(w.save(type.name), text) << type.type;
        // The templates must end while this round's manager lives: it is destroyed with the loop
        // body, ahead of the next stop.
        w.templates->setActiveTemplate(nullptr);
        w.templates->deleteTemplates(false);
    }
}

// The templates make no objects; a mesh's first use marks it and
// pre-caches it, the later ones do nothing.
TEST_F(ParticleSystemTemplatesTest, TemplatesAreMarkedUsedAndMakeNoObject)
{
    for (const char* type : {"SpriteParticleSystem", "MeshParticleSystem", "TrailSystem", "ParticleSystemEmitter",
                             "NonScreenAlignedParticleSystem"}) {
        run(std::string("ObjectTemplate.create ") + type + " x");
        world::IObjectTemplate* t = w.templates->findTemplate("x");
        ASSERT_NE(t, nullptr) << type;
        // The flag is clear after creation, so the check after createObject shows that this call
        // has set it.
        EXPECT_EQ(t->getFlags() & world::TFTemplateHasBeenUsed, 0u) << type;
        // A null is the normal result here and not a failure; the call still marks the template as
        // used.
        EXPECT_EQ(t->createObject(), nullptr) << type;
        EXPECT_NE(t->getFlags() & world::TFTemplateHasBeenUsed, 0u) << type;
        // A second call on a marked template must give the same result.
        EXPECT_EQ(t->createObject(), nullptr) << type;
        // A template answers itself for the common template id and, in the next check, for its own
        // class id.
        EXPECT_EQ(t->castToClass(world::kClassIdObjectTemplate), t) << type;
        EXPECT_EQ(t->castToClass(t->getClassId()), t) << type;
        // The id of a sibling type gives null, so code that asks for one particle system type
        // cannot be handed another.
        for (int other : {world::kClassIdSpriteParticleSystem, world::kClassIdMeshParticleSystem,
                          world::kClassIdTrailSystem, world::kClassIdParticleSystemEmitter,
                          world::kClassIdNonScreenAlignedParticleSystem})
            if (other != t->getClassId()) {
                EXPECT_EQ(t->castToClass(other), nullptr) << type << " " << other;
            }
        // Each round uses the name x again, so the template is removed before the next one is
        // created.
        w.templates->setActiveTemplate(nullptr);
        w.templates->deleteTemplates(false);
    }
    // A mesh pre-cached before any use comes out marked, with no object.
    run("ObjectTemplate.create MeshParticleSystem m");
    world::IObjectTemplate* m = w.templates->findTemplate("m");
    // Called before any createObject, so the flag checked next must come from preCache itself.
    m->preCache();
    EXPECT_NE(m->getFlags() & world::TFTemplateHasBeenUsed, 0u);
    // The template is marked already, so this call takes the path of a later use and still gives
    // no object.
    EXPECT_EQ(m->createObject(), nullptr);
}

} // namespace
} // namespace particlesystemtest
