// The decal, env map, emitter, particle and sprite particle templates through
// the console as content scripts use them: what each saves, what the saved
// text makes again, the values their commands keep and refuse, the decal
// and env map managers' definitions (doubles registered under the managers'
// names), the pre-cache pass and the emitters' chains.

#include "Core/ClassManager.h"
#include "Game/Objects/Base/BundleTemplate.h"
#include "Game/Objects/Base/TemplatePhysics.h"
#include "Scene/Effects/Decal.h"
#include "Scene/Effects/DecalDefinition.h"
#include "Scene/Effects/Emitter.h"
#include "Scene/Effects/EnvMap.h"
#include "Scene/Effects/EnvMapDefinition.h"
#include "Scene/Effects/Particle.h"
#include "Scene/Effects/SpriteParticle.h"
#include "Scene/Object/SaveRefusal.h"

#include "EffectWorld.h"
#include "../Object/NeutralControlObject.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

// Each test drives a fresh effect world: run() feeds it console lines, find() reaches the template
// behind a name, and the world's save() gives the text to compare. Creating a template also makes
// it the active one, so the ObjectTemplate lines that follow a create line act on it until another
// is created or activated. The world starts before each test and stops after it, and the save
// refusal, kept outside the world, is taken in between. With no decal or env map manager
// registered, those two kinds drop what they are told. Later tests register doubles to see the
// values arrive.
class EffectTemplatesTest : public ::testing::Test {
protected:
    void SetUp() override { w.start(); }
    void TearDown() override
    {
        // A refusal is held by the world namespace, not by w, so stopping the world is not relied
        // on to clear it. Taking it here keeps one test's refused save from being read by the
        // next; the two strings are thrown away.
        std::string what, property;
        world::takeSaveRefusal(what, property);
        w.stop();
    }

    // Runs the lines (one per "\n") and answers what they printed, the
    // address a create line answers left out.
    std::string run(const std::string& lines)
    {
        // Answers are joined with nothing between them. "size 2\nsize" that gives "0" therefore
        // shows two things at once: the setter printed nothing and the getter printed 0.
        std::string out;
        std::size_t start = 0;
        // A newline at the very end of the text adds no empty line, because start then equals the
        // size and the loop stops. A blank line in the middle, as in a saved chain of emitters, is
        // still handed to the console as an empty line.
        while (start < lines.size()) {
            std::size_t end = lines.find('\n', start);
            if (end == std::string::npos)
                end = lines.size();
            const std::string line = lines.substr(start, end - start);
            const std::string answer = w.line(line);
            // rfind with position 0 matches at the start alone, so it is a prefix test. Create
            // lines still run; their answer is dropped because an address differs from run to run
            // and could not be compared.
            if (line.rfind("ObjectTemplate.create ", 0) != 0)
                out += answer;
            start = end + 1;
        }
        return out;
    }

    // The cast is unchecked, so classId has to be the id that belongs to T. Null comes back both
    // for an unknown name and for a template of another class, which is why callers assert on it
    // before use.
    template <class T>
    T* find(const std::string& name, int classId)
    {
        world::IObjectTemplate* t = w.templates->findTemplate(name);
        return t ? static_cast<T*>(t->castToClass(classId)) : nullptr;
    }

    effecttest::EffectWorld w;
};

// saveInSeparateFile 1 is there without any line setting it: a decal starts with it on, and the
// env map rows show the same.
const char* const kDecalHead = "ObjectTemplate.activeSafe Decal d\nObjectTemplate.saveInSeparateFile 1\n";
// What a decal answers while no manager gives it a definition: zeros and an empty texture name,
// but isStatic 1. The texture line is written even when empty and so ends in a space.
// decalNormalMapName is missing because it appears in the text once it has a value.
const char* const kFreshDecal = "ObjectTemplate.isStatic 1\nObjectTemplate.randomSize 0\nObjectTemplate.size 0\n"
                                "ObjectTemplate.color 0/0/0\nObjectTemplate.decalTextureName \n"
                                "ObjectTemplate.randomRotation 0\nObjectTemplate.rotation 0\n"
                                "ObjectTemplate.randomColorIntensity 0\nObjectTemplate.animationEnable 0\n"
                                "ObjectTemplate.animationSpeed 0\nObjectTemplate.setAnimationFrameWidthRelative 0\n"
                                "ObjectTemplate.setAnimationFrameHeightRelative 0\n"
                                "ObjectTemplate.animationRandomizedStartFrame 0\n"
                                "ObjectTemplate.animationFrameCount 0\nObjectTemplate.animationFrameCountX 0\n";
// An emitter writes hasMobilePhysics 0 from the start, while a particle writes the line when it is
// switched on.
const char* const kEmitterHead = "ObjectTemplate.activeSafe Emitter e\nObjectTemplate.hasMobilePhysics 0\n";
// The two rotation lines stand in every expected emitter text below, set or not. The snap line
// follows them directly but is left out here, since its value differs between rows.
const char* const kEmitterTail = "ObjectTemplate.startRotation CRD_NONE/0/0/0\nObjectTemplate.zRotation CRD_NONE/0/0/0\n";
const char* const kParticleHead = "ObjectTemplate.activeSafe Particle p\n";
// These five lines are written with their starting values; a particle's other values appear after
// they differ from their defaults. Rows that change one of the five, or add a line between them,
// have to spell the block out.
const char* const kFreshParticle = "ObjectTemplate.usedOnTransparentSurface 0\nObjectTemplate.collisionGroups 56\n"
                                   "ObjectTemplate.sizeModifier 1/1/1\nObjectTemplate.transparencyGraph 0/0/0/1\n"
                                   "ObjectTemplate.transparency CRD_NONE/0/0/0\n";

// What each template saves after its lines, one row per case; every save
// that is not refused makes the same text again when it runs on a fresh
// world's template of the same name.
TEST_F(EffectTemplatesTest, SavesWriteThePartsLinesAndRunBackToTheSameText)
{
    // The usual emitter ending. A fresh emitter and one told 0.5 both end in snap 1, because
    // smaller values are raised to 1; the row with 2.5 builds its own ending from kEmitterTail.
    const std::string snap1 = std::string(kEmitterTail) + "ObjectTemplate.zRotationSnap 1\n";
    // Several rows pin when a line is left out. emitterSpeedScale 3 is written only along with
    // addEmitterSpeed 1. A timeToLive that differs from the default in its last part (emitter,
    // CRD_NONE/0.1/0/1) or in its second number (particle, CRD_NONE/10/3/0) counts as the default.
    // One alternate template brings out all five slots, the empty ones included, and emptying it
    // takes them all away again. Material indices without a name or id are skipped: setting 2 and
    // 4 writes just those two.
    const struct {
        // Printed with a failing check, to tell the rows apart inside the one loop.
        const char* name;
        // The first line has to be the create line with the template's name as its last word,
        // because the loop cuts the name out of it.
        const char* lines;
        // The whole text, compared exactly, so the order of the lines counts as well. "<refused>"
        // is what save answers when it will not write: the decal with size 2 has no definition to
        // hold the 2, and a text with size 0 would lose it. Size 0 equals what the decal answers
        // anyway, so that row is saved.
        std::string expected;
    } rows[] = {
        {"fresh decal", "ObjectTemplate.create Decal d", std::string(kDecalHead) + kFreshDecal},
        {"decal size", "ObjectTemplate.create Decal d\nObjectTemplate.size 2", "<refused>"},
        {"decal zero size", "ObjectTemplate.create Decal d\nObjectTemplate.size 0",
         std::string(kDecalHead) + kFreshDecal},
        {"decal texture", "ObjectTemplate.create Decal d\nObjectTemplate.decalTextureName t.dds", "<refused>"},
        {"fresh env map", "ObjectTemplate.create EnvMap m",
         "ObjectTemplate.activeSafe EnvMap m\nObjectTemplate.saveInSeparateFile 1\nObjectTemplate.isStatic 1\n"
         "ObjectTemplate.size 0\n"},
        {"env map static", "ObjectTemplate.create EnvMap m\nObjectTemplate.isStatic 0", "<refused>"},
        {"env map size", "ObjectTemplate.create EnvMap m\nObjectTemplate.size 16", "<refused>"},
        {"fresh emitter", "ObjectTemplate.create Emitter e",
         std::string(kEmitterHead) + "ObjectTemplate.template \n" + snap1},
        {"snap below 1", "ObjectTemplate.create Emitter e\nObjectTemplate.zRotationSnap 0.5",
         std::string(kEmitterHead) + "ObjectTemplate.template \n" + snap1},
        {"snap above 1", "ObjectTemplate.create Emitter e\nObjectTemplate.zRotationSnap 2.5",
         std::string(kEmitterHead) + "ObjectTemplate.template \n" + kEmitterTail + "ObjectTemplate.zRotationSnap 2.5\n"},
        {"one alternate", "ObjectTemplate.create Emitter e\nObjectTemplate.alternateTemplate3 other",
         std::string(kEmitterHead) +
             "ObjectTemplate.template \nObjectTemplate.alternateTemplate0 \nObjectTemplate.alternateTemplate1 \n"
             "ObjectTemplate.alternateTemplate2 \nObjectTemplate.alternateTemplate3 other\n"
             "ObjectTemplate.alternateTemplate4 \n" +
             snap1},
        {"alternate emptied", "ObjectTemplate.create Emitter e\nObjectTemplate.alternateTemplate3 other\n"
                              "ObjectTemplate.alternateTemplate3 \"\"",
         std::string(kEmitterHead) + "ObjectTemplate.template \n" + snap1},
        {"speed off", "ObjectTemplate.create Emitter e\nObjectTemplate.emitterSpeedScale 3",
         std::string(kEmitterHead) + "ObjectTemplate.template \n" + snap1},
        {"speed on", "ObjectTemplate.create Emitter e\nObjectTemplate.emitterSpeedScale 3\n"
                     "ObjectTemplate.addEmitterSpeed 1",
         std::string(kEmitterHead) +
             "ObjectTemplate.template \nObjectTemplate.addEmitterSpeed 1\nObjectTemplate.emitterSpeedScale 3\n" +
             snap1},
        {"sign only", "ObjectTemplate.create Emitter e\nObjectTemplate.timeToLive CRD_NONE/0.1/0/1",
         std::string(kEmitterHead) + "ObjectTemplate.template \n" + snap1},
        {"emitter values",
         "ObjectTemplate.create Emitter e\nObjectTemplate.timeToLive CRD_UNIFORM/1/2/0\n"
         "ObjectTemplate.delay CRD_NONE/0/0.5/0\nObjectTemplate.lodDistance 120\nObjectTemplate.startAtCreation 1\n"
         "ObjectTemplate.rotationalSpeedInUp CRD_NORMAL/0/3/1\nObjectTemplate.showInThirdPerson 1\n"
         "ObjectTemplate.noPhysics 1\nObjectTemplate.intensityOverTime 10/2|20/4\nObjectTemplate.looping 1\n"
         "ObjectTemplate.useGeomPart 3\nObjectTemplate.IntensityAtSpeed 7\nObjectTemplate.hasOverDamage 1",
         std::string(kEmitterHead) +
             "ObjectTemplate.template \nObjectTemplate.useGeomPart 3\nObjectTemplate.looping 1\n"
             "ObjectTemplate.startAtCreation 1\nObjectTemplate.lodDistance 120\n"
             "ObjectTemplate.delay CRD_NONE/0/0.5/0\nObjectTemplate.timeToLive CRD_UNIFORM/1/2/0\n"
             "ObjectTemplate.intensityOverTime 10/2|20/4\nObjectTemplate.IntensityAtSpeed 7\n"
             "ObjectTemplate.rotationalSpeedInUp CRD_NORMAL/0/3/1\n" +
             snap1 +
             "ObjectTemplate.hasOverDamage 1\nObjectTemplate.noPhysics 1\nObjectTemplate.showInThirdPerson 1\n"},
        {"fresh particle", "ObjectTemplate.create Particle p", std::string(kParticleHead) + kFreshParticle},
        // 16 is written too: without the line it would read back as 56.
        {"groups 16", "ObjectTemplate.create Particle p\nObjectTemplate.collisionGroups 16",
         std::string(kParticleHead) +
             "ObjectTemplate.usedOnTransparentSurface 0\nObjectTemplate.collisionGroups 16\n"
             "ObjectTemplate.sizeModifier 1/1/1\n"
             "ObjectTemplate.transparencyGraph 0/0/0/1\nObjectTemplate.transparency CRD_NONE/0/0/0\n"},
        {"inertia", "ObjectTemplate.create Particle p\nObjectTemplate.inertiaModifier 2/1/1",
         std::string(kParticleHead) +
             "ObjectTemplate.usedOnTransparentSurface 0\nObjectTemplate.collisionGroups 56\n"
             "ObjectTemplate.inertiaModifier 2/1/1\nObjectTemplate.sizeModifier 1/1/1\n"
             "ObjectTemplate.transparencyGraph 0/0/0/1\nObjectTemplate.transparency CRD_NONE/0/0/0\n"},
        {"inertia 1", "ObjectTemplate.create Particle p\nObjectTemplate.inertiaModifier 1/1/1",
         std::string(kParticleHead) + kFreshParticle},
        // Written whenever the text would read back otherwise: 0/0/0 is no
        // default, a value that prints as its default is one.
        {"no size", "ObjectTemplate.create Particle p\nObjectTemplate.sizeModifier 0/0/0",
         std::string(kParticleHead) +
             "ObjectTemplate.usedOnTransparentSurface 0\nObjectTemplate.collisionGroups 56\n"
             "ObjectTemplate.sizeModifier 0/0/0\nObjectTemplate.transparencyGraph 0/0/0/1\n"
             "ObjectTemplate.transparency CRD_NONE/0/0/0\n"},
        {"near defaults", "ObjectTemplate.create Particle p\nObjectTemplate.mass 0.0010000001\n"
                          "ObjectTemplate.timeToLive CRD_NONE/10.000001/0/0\n"
                          "ObjectTemplate.centerOfCollisionOffset 1e-30/0/0",
         std::string(kParticleHead) +
             "ObjectTemplate.usedOnTransparentSurface 0\nObjectTemplate.collisionGroups 56\n"
             "ObjectTemplate.centerOfCollisionOffset 1e-30/0/0\nObjectTemplate.sizeModifier 1/1/1\n"
             "ObjectTemplate.transparencyGraph 0/0/0/1\nObjectTemplate.transparency CRD_NONE/0/0/0\n"},
        {"quoted names", "ObjectTemplate.create Particle p\nObjectTemplate.geometry \"a b\"\n"
                         "ObjectTemplate.collisionMesh meshes/\nObjectTemplate.mapMaterial 0 \"c d\" 1",
         std::string(kParticleHead) +
             "ObjectTemplate.geometry \"a b\"\nObjectTemplate.usedOnTransparentSurface 0\n"
             "ObjectTemplate.collisionMesh meshes/\nObjectTemplate.mapMaterial 0 \"c d\" 1\n"
             "ObjectTemplate.collisionGroups 56\nObjectTemplate.sizeModifier 1/1/1\n"
             "ObjectTemplate.transparencyGraph 0/0/0/1\nObjectTemplate.transparency CRD_NONE/0/0/0\n"},
        {"two extensions", "ObjectTemplate.create Particle p\nObjectTemplate.collisionMesh m/rock.a.col",
         std::string(kParticleHead) +
             "ObjectTemplate.usedOnTransparentSurface 0\nObjectTemplate.collisionMesh m/rock.a.col\n"
             "ObjectTemplate.collisionGroups 56\nObjectTemplate.sizeModifier 1/1/1\n"
             "ObjectTemplate.transparencyGraph 0/0/0/1\nObjectTemplate.transparency CRD_NONE/0/0/0\n"},
        {"redirect sign", "ObjectTemplate.create Emitter e\nObjectTemplate.template a/>b",
         std::string(kEmitterHead) + "ObjectTemplate.template a/>b\n" + snap1},
        {"redirect first", "ObjectTemplate.create Particle p\nObjectTemplate.collisionMesh m/>c.col",
         std::string(kParticleHead) +
             "ObjectTemplate.usedOnTransparentSurface 0\nObjectTemplate.collisionMesh \">c\"\n"
             "ObjectTemplate.collisionGroups 56\nObjectTemplate.sizeModifier 1/1/1\n"
             "ObjectTemplate.transparencyGraph 0/0/0/1\nObjectTemplate.transparency CRD_NONE/0/0/0\n"},
        {"ttl b only", "ObjectTemplate.create Particle p\nObjectTemplate.timeToLive CRD_NONE/10/3/0",
         std::string(kParticleHead) + kFreshParticle},
        {"mech legs", "ObjectTemplate.create Particle p\nObjectTemplate.physicsType MechLegs\n"
                      "ObjectTemplate.physicsType 7",
         std::string(kParticleHead) +
             "ObjectTemplate.usedOnTransparentSurface 0\nObjectTemplate.collisionGroups 56\n"
             "ObjectTemplate.physicsType MechLegs\nObjectTemplate.sizeModifier 1/1/1\n"
             "ObjectTemplate.transparencyGraph 0/0/0/1\nObjectTemplate.transparency CRD_NONE/0/0/0\n"},
        {"particle values",
         "ObjectTemplate.create Particle p\nObjectTemplate.geometry g1\nObjectTemplate.collisionMesh Meshes/m1.col\n"
         "ObjectTemplate.mapMaterial 2 x 5\nObjectTemplate.mapMaterial 4 \"\" 6\nObjectTemplate.collisionEffectName fx\nObjectTemplate.mass 2\n"
         "ObjectTemplate.centerOfCollisionOffset 0/1/0\nObjectTemplate.hasMobilePhysics 1\n"
         "ObjectTemplate.isSleeping 1\nObjectTemplate.grip 5\nObjectTemplate.hasCollisionPhysics 1\n"
         "ObjectTemplate.size CRD_UNIFORM/1/2/0\nObjectTemplate.gravityModifier CRD_NONE/0.5/0/0\n"
         "ObjectTemplate.floaterMod 0.25\nObjectTemplate.drag CRD_NONE/1/0/0\nObjectTemplate.sizeModifier 0/2/0\n"
         "ObjectTemplate.dragOffset 1/0/0\nObjectTemplate.alphaOverTime 0/1|100/0\n"
         "ObjectTemplate.sizeOverTime 50/3\nObjectTemplate.transparencyGraph 1/-2/0.5/1\n"
         "ObjectTemplate.Transparency CRD_UNIFORM/0/1/0\nObjectTemplate.usedOnTransparentSurface 1",
         std::string(kParticleHead) +
             "ObjectTemplate.geometry g1\nObjectTemplate.usedOnTransparentSurface 1\n"
             "ObjectTemplate.collisionMesh m1\nObjectTemplate.mapMaterial 2 x 5\n"
             "ObjectTemplate.mapMaterial 4 \"\" 6\n"
             "ObjectTemplate.collisionGroups 56\nObjectTemplate.collisionEffectName fx\n"
             "ObjectTemplate.dragOffset 1/0/0\nObjectTemplate.mass 2\n"
             "ObjectTemplate.centerOfCollisionOffset 0/1/0\nObjectTemplate.hasMobilePhysics 1\n"
             "ObjectTemplate.isSleeping 1\nObjectTemplate.grip 5\nObjectTemplate.hasCollisionPhysics 1\n"
             "ObjectTemplate.size CRD_UNIFORM/1/2/0\nObjectTemplate.gravityModifier CRD_NONE/0.5/0/0\n"
             "ObjectTemplate.floaterMod 0.25\nObjectTemplate.drag CRD_NONE/1/0/0\n"
             "ObjectTemplate.sizeModifier 0/2/0\nObjectTemplate.sizeOverTime 50/3\n"
             "ObjectTemplate.alphaOverTime 0/1|100/0\nObjectTemplate.transparencyGraph 1/-2/0.5/1\n"
             "ObjectTemplate.transparency CRD_UNIFORM/0/1/0\n"},
        {"sprite particle", "ObjectTemplate.create SpriteParticle s", "ObjectTemplate.activeSafe SpriteParticle s\n"},
    };
    // The collision mesh rows show how names are shortened. Meshes/m1.col is written as m1,
    // without folder and extension, but m/rock.a.col with its two extensions and meshes/ with no
    // file name stay whole. A name is quoted if it holds a space or begins with the > sign, so
    // m/>c.col becomes ">c" in quotes, while a/>b keeps its sign in the middle and needs none.
    for (const auto& row : rows) {
        // "ObjectTemplate.create <type> <name>" opens every row.
        const std::string lines = row.lines;
        // For "ObjectTemplate.create Decal d\nObjectTemplate.size 2" this is the part before the
        // newline, and the name after its last space is "d". A row of one line has no newline;
        // find then gives npos and substr takes the whole row.
        const std::string createLine = lines.substr(0, lines.find('\n'));
        const std::string name = createLine.substr(createLine.rfind(' ') + 1);
        // An empty answer means that no line of the row was met with an error message, so a
        // misspelt command in the table fails here and not later as a puzzling save text.
        EXPECT_EQ(run(row.lines), "") << row.name;
        // Has to be taken before the world is stopped, as the template goes with it. The string
        // outlives the world and serves as both the script and the expected result of the second
        // half.
        const std::string first = w.save(name);
        EXPECT_EQ(first, row.expected) << row.name;
        if (first != "<refused>") {
            // The saved text run on the template made again, in a fresh
            // world, makes the same template.
            w.stop();
            w.start();
            // The saved text opens with activeSafe and has no create line of its own, so the row's
            // create line goes in front. The row's other lines are left out on purpose: whatever
            // the second save shows must come from the saved text.
            EXPECT_EQ(run(createLine + "\n" + first), "") << row.name;
            EXPECT_EQ(w.save(name), first) << row.name;
        } else {
            std::string what, property;
            // Taking the refusal here also leaves none behind for a later row to find. The refusal
            // names the template; which property it blames is not compared.
            EXPECT_TRUE(world::takeSaveRefusal(what, property)) << row.name;
            EXPECT_EQ(what, name) << row.name;
        }
        // The rows reuse the names d, m, e and p, so each one needs a world in which they are
        // free.
        w.stop();
        w.start();
    }
}


// The values the commands keep, answer and refuse.
TEST_F(EffectTemplatesTest, CommandsKeepAndRefuseValuesAsTheirTemplatesSay)
{
    run("ObjectTemplate.create Decal d");
    // The decal has no definition, so 2 goes nowhere and the read answers 0. No error is printed;
    // what remains is the name of the dropped value, checked below, and a later save would be
    // refused.
    EXPECT_EQ(run("ObjectTemplate.size 2\nObjectTemplate.size"), "0");
    EXPECT_EQ(run("ObjectTemplate.isStatic"), "1");
    EXPECT_EQ(find<world::Decal>("d", world::kClassIdDecal)->getDroppedValue(), "size");
    run("ObjectTemplate.create EnvMap m");
    EXPECT_EQ(run("ObjectTemplate.isStatic"), "1");
    // With another kind active, neither kind's commands answer.
    run("ObjectTemplate.create SimpleObject plain");
    // The same line answered 1 while the decal and the env map were active. Commands are looked up
    // for the active template's kind, and a plain simple object has neither of these.
    EXPECT_EQ(run("ObjectTemplate.isStatic"), "Unknown object or method!");
    EXPECT_EQ(run("ObjectTemplate.decalTextureName"), "Unknown object or method!");

    run("ObjectTemplate.create Emitter e");
    auto* e = find<world::Emitter>("e", world::kClassIdEmitter);
    ASSERT_NE(e, nullptr);
    // Values below 1 are raised to 1 when set, so the getter already answers 1 and not the 0.5
    // that was given.
    EXPECT_EQ(run("ObjectTemplate.zRotationSnap 0.5\nObjectTemplate.zRotationSnap"), "1");
    EXPECT_EQ(run("ObjectTemplate.zRotationSnap 2.5\nObjectTemplate.zRotationSnap"), "2.5");
    // Slots 3 and 0 are filled, and the count is 2: it counts names in use, not the highest index
    // plus one, which would be 4. The slot number is part of the command name.
    run("ObjectTemplate.alternateTemplate3 a\nObjectTemplate.alternateTemplate0 b");
    EXPECT_EQ(e->getAlternateTemplateCount(), 2);
    EXPECT_EQ(run("ObjectTemplate.alternateTemplate3"), "a");
    // A quoted empty name clears the slot, and the count follows it down from 2 to 1 and then to
    // 0.
    run("ObjectTemplate.alternateTemplate3 \"\"");
    EXPECT_EQ(e->getAlternateTemplateCount(), 1);
    run("ObjectTemplate.alternateTemplate0 \"\"");
    EXPECT_EQ(e->getAlternateTemplateCount(), 0);
    EXPECT_EQ(run("ObjectTemplate.intensityOverTime 10/2|20/4\nObjectTemplate.intensityOverTime"), "10/2|20/4");
    // Values between two points are interpolated linearly. 15 lies halfway from 10 to 20, so the
    // result is halfway from 2 to 4, which is 3.
    EXPECT_FLOAT_EQ(e->m_intensityOverTime.getValue(15), 3.0f);
    // A graph text that does not read is refused; the graph stays.
    for (const char* bad : {"10/2|120/4", "10/2|20/1e40", "10/x", "5"})
        EXPECT_EQ(run(std::string("ObjectTemplate.intensityOverTime ") + bad + "\nObjectTemplate.intensityOverTime"),
                  "10/2|20/4")
            << bad;

    run("ObjectTemplate.create Particle p");
    auto* p = find<world::Particle>("p", world::kClassIdParticle);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(run("ObjectTemplate.physicsType"), "Point");
    // Numbers are no names for a physics type and change nothing. It is tried from Point here and
    // from MechLegs below, so that falling back to the starting value would be noticed too.
    EXPECT_EQ(run("ObjectTemplate.physicsType 7\nObjectTemplate.physicsType"), "Point");
    EXPECT_EQ(run("ObjectTemplate.physicsType MechLegs\nObjectTemplate.physicsType"), "MechLegs");
    EXPECT_EQ(run("ObjectTemplate.physicsType 2\nObjectTemplate.physicsType 4\nObjectTemplate.physicsType"),
              "MechLegs");
    // Point physics is set from the start and wins over response physics.
    EXPECT_EQ(run("ObjectTemplate.physicsType Mesh\nObjectTemplate.hasResponsePhysics 1\nObjectTemplate.physicsType"),
              "Point");
    // Index 2 on an empty list makes it three long. Entries 0 and 1 are fillers with an empty name
    // and id 0, which a save leaves out.
    EXPECT_EQ(run("ObjectTemplate.mapMaterial 2 x 5"), "");
    ASSERT_EQ(p->getMaterialMappings().size(), 3u);
    EXPECT_EQ(p->getMaterialMappings()[0].name, "");
    EXPECT_EQ(p->getMaterialMappings()[0].id, 0);
    EXPECT_EQ(p->getMaterialMappings()[1].id, 0);
    EXPECT_EQ(p->getMaterialMappings()[2].name, "x");
    EXPECT_EQ(p->getMaterialMappings()[2].id, 5);
    // The ids are 0, 0 and 5, and the answer is 5, so the fillers do not decide the material.
    EXPECT_EQ(p->getMaterial(), 5);
    // Computed once: a later mapping does not move it; setting it does.
    run("ObjectTemplate.mapMaterial 0 y 9");
    EXPECT_EQ(p->getMaterialId(), 5);
    p->setMaterial(7);
    EXPECT_EQ(p->getMaterialId(), 7);
    // An index above 1023 is refused and allocates nothing.
    run("ObjectTemplate.mapMaterial 1024 z 1\nObjectTemplate.mapMaterial 4000000000 z 1");
    EXPECT_EQ(p->getMaterialMappings().size(), 3u);
    // The highest index that is taken. The list grows to 1024 entries with the gap filled, so this
    // is also the largest it can get through the command.
    run("ObjectTemplate.mapMaterial 1023 z 1");
    EXPECT_EQ(p->getMaterialMappings().size(), 1024u);
    // The spelling with a capital letter sets the same value that the small one reads. Saves write
    // the small one.
    EXPECT_EQ(run("ObjectTemplate.Transparency CRD_UNIFORM/0/1/0\nObjectTemplate.transparency"),
              "CRD_UNIFORM/0/1/0");
    // These graphs keep a point at 101, whereas the emitter's graph above refused one at 120.
    for (const char* graph : {"sizeOverTime", "gravityModifierOverTime", "dragOverTime", "alphaOverTime"})
        EXPECT_EQ(run(std::string("ObjectTemplate.") + graph + " 0/0|101/2\nObjectTemplate." + graph), "0/0|101/2")
            << graph;
    // The loop left 0/0|101/2 in the alpha graph. At 50 the value is 2 * 50 / 101, that is
    // 100/101.
    EXPECT_FLOAT_EQ(p->m_alphaOverTime.getValue(50), 100.0f / 101.0f);
}

// A stand-in for the collision manager's side of the template physics.
struct MeshRecorder final : world::ITemplatePhysics {
    core::IRefCounted* createPhysicsNode(world::PhysicsNodeKind, world::IObject*,
                                         const world::SimpleObjectTemplate&) override
    {
        return nullptr;
    }
    core::IRefCounted* createResponse(world::PhysicsNodeKind, world::IObject*,
                                      const world::SimpleObjectTemplate&) override
    {
        return nullptr;
    }
    void registerResponseObject(world::IObject*) override {}
    core::IRefCounted* createCollision(const std::string&, int, const world::SimpleObjectTemplate&) override
    {
        return nullptr;
    }
    void registerCollisionMesh(const std::string& mesh) override { meshes.push_back(mesh); }
    bool materialHasWaterPhysics(int) override { return false; }
    std::vector<std::string> meshes;
};

TEST_F(EffectTemplatesTest, AParticleAnnouncesItsCollisionMeshAndTheGeometryInterfaceNamesItsGeometry)
{
    MeshRecorder recorder;
    // The pointer is to a local variable, so it must be taken back before the test ends. That is
    // done straight after the script and ahead of the checks, because a failing ASSERT returns at
    // once and would skip a reset placed further down.
    world::setTemplatePhysics(&recorder);
    run("ObjectTemplate.create Particle p\nObjectTemplate.collisionMesh Meshes/rock.col\nObjectTemplate.geometry g");
    world::setTemplatePhysics(nullptr);
    // The mesh is announced once, under the full name as given. The shortened form belongs to the
    // save text; the getter below answers the full name as well.
    EXPECT_EQ(recorder.meshes, std::vector<std::string>{"Meshes/rock.col"});
    EXPECT_EQ(run("ObjectTemplate.collisionMesh"), "Meshes/rock.col");
    world::IObjectTemplate* t = w.templates->findTemplate("p");
    auto* geometry = static_cast<world::IParticleGeometry*>(t->queryInterface(world::kIdParticleGeometry));
    ASSERT_NE(geometry, nullptr);
    EXPECT_EQ(geometry->getGeometry(), "g");
    // Only its own classes: the simple object's commands stay inactive.
    EXPECT_EQ(t->castToClass(world::kClassIdSimpleObjectTemplate), nullptr);
    EXPECT_EQ(t->queryInterface(world::kIdGeometryTemplate), nullptr);
}

TEST_F(EffectTemplatesTest, OnlySpriteParticlesMakeObjectsAndThePreCachePassTakesEachOnce)
{
    // Created together so that one pre-cache pass meets both the kinds that take part and those
    // that do not.
    run("ObjectTemplate.create Particle p\nObjectTemplate.create SpriteParticle s\nObjectTemplate.create Decal d\n"
        "ObjectTemplate.create EnvMap m\nObjectTemplate.create Emitter e");
    world::IObjectTemplate* p = w.templates->findTemplate("p");
    world::IObjectTemplate* s = w.templates->findTemplate("s");
    world::IObjectTemplate* d = w.templates->findTemplate("d");
    world::IObjectTemplate* m = w.templates->findTemplate("m");
    EXPECT_EQ(p->createObject(), nullptr);
    EXPECT_EQ(m->createObject(), nullptr);
    // A creation that gives nothing must not count as use, so the flag stays clear.
    EXPECT_EQ(m->getFlags() & world::TFTemplateHasBeenUsed, 0u);
    EXPECT_EQ(w.templates->findTemplate("e")->createObject(), nullptr);

    world::IObject* a = s->createObject();
    world::IObject* b = s->createObject();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // Two separate objects of one class, so the template does not hand out a shared instance.
    EXPECT_NE(a, b);
    EXPECT_EQ(a->getClassId(), b->getClassId());
    EXPECT_NE(a->getFlags() & world::OFIsDynamic, 0u);
    EXPECT_FLOAT_EQ(a->getBoundingRadius(), 1.0f);
    a->destroyQuietly();
    b->destroyQuietly();
    // Done before the ids are counted, so that clearing away these two objects is not still
    // pending when the pass runs.
    w.objects->processDestroyedObjects();

    EXPECT_NE(d->getFlags() & world::TFPreCacheObject, 0u);
    EXPECT_NE(s->getFlags() & world::TFPreCacheObject, 0u);
    EXPECT_EQ(m->getFlags() & world::TFPreCacheObject, 0u);
    // The first pass makes one sprite particle and marks both used; the
    // second makes none.
    const std::uint32_t before = w.objects->allocateObjectId();
    w.templates->preCacheTemplates();
    const std::uint32_t afterFirst = w.objects->allocateObjectId();
    EXPECT_EQ(afterFirst - before, 2u);
    EXPECT_NE(d->getFlags() & world::TFTemplateHasBeenUsed, 0u);
    EXPECT_NE(s->getFlags() & world::TFTemplateHasBeenUsed, 0u);
    w.templates->preCacheTemplates();
    EXPECT_EQ(w.objects->allocateObjectId() - afterFirst, 1u);
}

TEST_F(EffectTemplatesTest, EmittersSaveAndPreCacheWhatTheyEmitOncePerPass)
{
    // An emitted ordinary template follows after a blank line; one saved in
    // its own file does not.
    run("ObjectTemplate.create SimpleObject rock\nObjectTemplate.mass 3\n"
        "ObjectTemplate.create SimpleObject own\nObjectTemplate.saveInSeparateFile 1\n"
        "ObjectTemplate.create Emitter e\nObjectTemplate.template rock\n"
        "ObjectTemplate.create Emitter f\nObjectTemplate.template own");
    const std::string rock = w.save("rock");
    const std::string e = w.save("e");
    // The text of rock saved alone has to be the end of e's text, with one newline before it. As
    // e's last line ends in a newline too, the two together make the blank line.
    EXPECT_EQ(e.substr(e.size() - rock.size() - 1), "\n" + rock);
    const std::string f = w.save("f");
    EXPECT_EQ(f.find("SimpleObject own"), std::string::npos) << f;

    // A closed chain: each emitter is written once in a save and pre-cached
    // once in a pass.
    run("ObjectTemplate.create Emitter self\nObjectTemplate.template self\n"
        "ObjectTemplate.create Emitter one\nObjectTemplate.template two\nObjectTemplate.alternateTemplate0 s\n"
        "ObjectTemplate.create Emitter two\nObjectTemplate.template one\nObjectTemplate.alternateTemplate1 s\n"
        "ObjectTemplate.create SpriteParticle s");
    const std::string self = w.save("self");
    // The first and the last match fall on the same place when the line occurs once. A second copy
    // of the emitter would move the last match further on.
    EXPECT_EQ(self.find("activeSafe Emitter self"), self.rfind("activeSafe Emitter self")) << self;
    const std::string one = w.save("one");
    EXPECT_NE(one.find("\n\nObjectTemplate.activeSafe Emitter two\n"), std::string::npos) << one;
    EXPECT_EQ(one.find("activeSafe Emitter one"), one.rfind("activeSafe Emitter one")) << one;
    // The chain's save text makes the same chain again on the templates
    // made as content makes them.
    w.line("ObjectTemplate.delete two");
    w.line("ObjectTemplate.delete one");
    EXPECT_EQ(run("ObjectTemplate.create Emitter one\nObjectTemplate.create Emitter two\n" + one), "");
    EXPECT_EQ(w.save("one"), one);

    // Pre-caching "one": its sprite particle is made once by its own
    // pre-cache and once more for the emitter; "two" names it again and
    // makes nothing more.
    const std::uint32_t before = w.objects->allocateObjectId();
    w.templates->findTemplate("one")->preCache();
    // Three means two objects and the id taken by the counting call itself. If "two" also made its
    // own sprite particle, the difference would be 4.
    EXPECT_EQ(w.objects->allocateObjectId() - before, 3u);
    // Has no result to compare; the point is that it returns. An emitter that emits itself would
    // otherwise send the pre-cache round without end.
    w.templates->findTemplate("self")->preCache();
}

// Doubles of the decal and env map managers, registered under their names.
struct RecordingDecal final : world::DecalDefinition {
    void refresh() override { ++refreshes; }
// Makes one setter, one getter and a public member that has the value's own name and starts at
// zero or false. The colour and the texture names are written out below because they are passed by
// reference.
#define QV_VALUE(Type, Name)                                                                                   \
    void set##Name(Type v) override { Name = v; }                                                            \
    Type get##Name() override { return Name; }                                                               \
    Type Name{};
    QV_VALUE(float, Size)
    QV_VALUE(float, RandomSize)
    QV_VALUE(float, RandomColorIntensity)
    QV_VALUE(bool, IsStatic)
    QV_VALUE(float, RandomRotation)
    QV_VALUE(float, Rotation)
    QV_VALUE(bool, AnimationEnable)
    QV_VALUE(bool, AnimationRandomizedStartFrame)
    QV_VALUE(float, AnimationSpeed)
    QV_VALUE(int, AnimationFrameWidth)
    QV_VALUE(int, AnimationFrameHeight)
    QV_VALUE(float, AnimationFrameWidthRelative)
    QV_VALUE(float, AnimationFrameHeightRelative)
    QV_VALUE(int, AnimationFrameCount)
    QV_VALUE(int, AnimationFrameCountX)
#undef QV_VALUE
    void setColor(const math::Vec3& v) override { color = v; }
    // The colour comes back through the argument, unlike the other getters, which return their
    // value.
    void getColor(math::Vec3& v) override { v = color; }
    void setDecalTextureName(const std::string& v) override { texture = v; }
    std::string getDecalTextureName() override { return texture; }
    void setDecalNormalMapName(const std::string& v) override { normalMap = v; }
    std::string getDecalNormalMapName() override { return normalMap; }
    math::Vec3 color;
    std::string texture, normalMap;
    int refreshes = 0;
};

// Every call hands out the same definition, which the double owns, so a second decal would share
// its values with the first. The names show which templates asked and how often.
struct DecalManagerDouble final : world::IDecalManager {
    world::DecalDefinition* createDefinition(const std::string& name) override
    {
        names.push_back(name);
        return &definition;
    }
    RecordingDecal definition;
    std::vector<std::string> names;
};

// Starts at 64, not 0, so that a save showing 64 proves the size was read from the definition and
// not from the proxy's answer without a manager, which is 0.
struct RecordingEnvMap final : world::EnvMapDefinition {
    void setSize(float v) override { size = v; }
    float getSize() override { return size; }
    void setIsStatic(bool v) override { isStatic = v; }
    bool getIsStatic() override { return isStatic; }
    float size = 64.0f;
    bool isStatic = true;
};

struct EnvMapManagerDouble final : world::IEnvMapManager {
    world::EnvMapDefinition* createDefinition(const std::string& name) override
    {
        names.push_back(name);
        return &definition;
    }
    RecordingEnvMap definition;
    std::vector<std::string> names;
};

TEST_F(EffectTemplatesTest, WithManagersTheProxiesForwardToTheirDefinitionsAndRefreshThem)
{
    DecalManagerDouble decals;
    EnvMapManagerDouble envMaps;
    // The registry is given the address of a pointer and not the object, so these two variables
    // have to live as long as the registration. They have the interface types because the void**
    // cast converts nothing: what is read through it must already be a pointer to the interface.
    world::IDecalManager* decalPointer = &decals;
    world::IEnvMapManager* envMapPointer = &envMaps;
    for (auto [name, pointer] : {std::pair<const char*, void**>{"DecalManager", reinterpret_cast<void**>(&decalPointer)},
                                 {"EnvMapManager", reinterpret_cast<void**>(&envMapPointer)}}) {
        core::SingletonInfo info;
        info.name = name;
        info.pptr = pointer;
        info.flags = core::SRFExternal;
        w.classes->registerSingleton(info);
    }

    // The managers must be registered by now, because a template asks for its definition as it is
    // created. The names recorded right after this line show it, and the decal has already been
    // refreshed once.
    run("ObjectTemplate.create Decal d\nObjectTemplate.create EnvMap m");
    EXPECT_EQ(decals.names, std::vector<std::string>{"d"});
    EXPECT_EQ(envMaps.names, std::vector<std::string>{"m"});
    RecordingDecal& def = decals.definition;
    EXPECT_EQ(def.refreshes, 1);

    // The env map was created last and is active, so the decal has to be chosen again before its
    // commands will answer.
    run("ObjectTemplate.active d");
    // Every setter refreshes, except the random colour intensity's.
    const struct {
        const char* line;
        const char* read;
        const char* answer;
        int refreshes;
    } rows[] = {
        {"size 2", "size", "2", 1},
        {"randomSize 0.5", "randomSize", "0.5", 1},
        {"randomColorIntensity 0.25", "randomColorIntensity", "0.25", 0},
        {"color 1/0.5/0", "color", "1/0.5/0", 1},
        {"isStatic 0", "isStatic", "0", 1},
        {"randomRotation 30", "randomRotation", "30", 1},
        {"rotation 45", "rotation", "45", 1},
        {"decalTextureName t.dds", "decalTextureName", "t.dds", 1},
        {"decalNormalMapName n.dds", "decalNormalMapName", "n.dds", 1},
        {"animationEnable 1", "animationEnable", "1", 1},
        {"animationRandomizedStartFrame 1", "animationRandomizedStartFrame", "1", 1},
        {"animationSpeed 12", "animationSpeed", "12", 1},
        {"animationFrameWidth 64", "animationFrameWidth", "64", 1},
        {"animationFrameHeight 32", "animationFrameHeight", "32", 1},
        {"setAnimationFrameWidthRelative 0.25", nullptr, nullptr, 1},
        {"setAnimationFrameHeightRelative 0.5", nullptr, nullptr, 1},
        {"animationFrameCount 16", "animationFrameCount", "16", 1},
        {"animationFrameCountX 4", "animationFrameCountX", "4", 1},
    };
    for (const auto& row : rows) {
        // Refreshes are compared as a difference, since the count already stands at 1 from the
        // creation and goes on growing from row to row.
        const int before = def.refreshes;
        EXPECT_EQ(run(std::string("ObjectTemplate.") + row.line), "") << row.line;
        EXPECT_EQ(def.refreshes - before, row.refreshes) << row.line;
        if (row.read) {
            EXPECT_EQ(run(std::string("ObjectTemplate.") + row.read), row.answer) << row.line;
        }
    }
    EXPECT_FLOAT_EQ(def.AnimationFrameWidthRelative, 0.25f);
    EXPECT_FLOAT_EQ(def.AnimationFrameHeightRelative, 0.5f);
    // The text is now built from the definition's values. decalNormalMapName has its line because
    // it is set. animationFrameWidth 64 and animationFrameHeight 32 were set as well but are not
    // written; only the relative sizes are.
    EXPECT_EQ(w.save("d"), std::string(kDecalHead) +
                               "ObjectTemplate.isStatic 0\nObjectTemplate.randomSize 0.5\nObjectTemplate.size 2\n"
                               "ObjectTemplate.color 1/0.5/0\nObjectTemplate.decalTextureName t.dds\n"
                               "ObjectTemplate.randomRotation 30\nObjectTemplate.rotation 45\n"
                               "ObjectTemplate.randomColorIntensity 0.25\n"
                               "ObjectTemplate.decalNormalMapName n.dds\nObjectTemplate.animationEnable 1\n"
                               "ObjectTemplate.animationSpeed 12\n"
                               "ObjectTemplate.setAnimationFrameWidthRelative 0.25\n"
                               "ObjectTemplate.setAnimationFrameHeightRelative 0.5\n"
                               "ObjectTemplate.animationRandomizedStartFrame 1\n"
                               "ObjectTemplate.animationFrameCount 16\nObjectTemplate.animationFrameCountX 4\n");

    run("ObjectTemplate.active m\nObjectTemplate.isStatic 0");
    EXPECT_FALSE(envMaps.definition.isStatic);
    // isStatic 0 was refused in a save without a manager; with a definition to hold it, it is
    // written like any other value.
    EXPECT_EQ(w.save("m"), "ObjectTemplate.activeSafe EnvMap m\nObjectTemplate.saveInSeparateFile 1\n"
                           "ObjectTemplate.isStatic 0\nObjectTemplate.size 64\n");
    // The registry still points at this function's local variables, so both entries are removed
    // before those go out of scope.
    w.classes->unregisterSingleton("DecalManager");
    w.classes->unregisterSingleton("EnvMapManager");
}


// A controllable stand-in that records the decals handed to it.
class DecalKeeper final : public worldtest::NeutralControlObject {
public:
    using NeutralControlObject::NeutralControlObject;
    void setDecalHolder(world::IObject* object) override { holder = object; }
    void addDecalRequest(const math::Mat4& request) override { requests.push_back(request); }
    world::IObject* holder = nullptr;
    std::vector<math::Mat4> requests;
};

TEST_F(EffectTemplatesTest, ABundlesDecalChildrenGoToTheNearestControllableObjectAbove)
{
    // setPosition applies to the child added last, so 1/2/3 belongs to the decal and the plate
    // stays where it is.
    run("ObjectTemplate.create Decal tag\nObjectTemplate.create SimpleObject plate\n"
        "ObjectTemplate.create Bundle b\nObjectTemplate.addTemplate plate\nObjectTemplate.addTemplate tag\n"
        "ObjectTemplate.setPosition 1/2/3");
    world::IObjectTemplate* t = w.templates->findTemplate("b");
    auto* bundle = static_cast<world::BundleTemplate*>(t->queryInterface(world::kIdBundleTemplate));
    ASSERT_NE(bundle, nullptr);
    world::IObject* object = t->createObject();
    ASSERT_NE(object, nullptr);
    // Without a controllable object above, nothing is handed on.
    bundle->attachDecalChildren(object);
    auto* keeper = new DecalKeeper(nullptr);
    // Makes the keeper the bundle object's parent, which is where the search upwards finds it.
    keeper->addChild(object);
    bundle->attachDecalChildren(object);
    // The holder is the bundle's object itself, not the decal template or the keeper.
    EXPECT_EQ(keeper->holder, object);
    // One request for two children: the plate is no decal and is passed over.
    ASSERT_EQ(keeper->requests.size(), 1u);
    // The bundle was never moved, so the request's position is simply the one the script gave the
    // decal child.
    const math::Vec3 p = keeper->requests[0].getTranslation();
    EXPECT_FLOAT_EQ(p.x, 1.0f);
    EXPECT_FLOAT_EQ(p.y, 2.0f);
    EXPECT_FLOAT_EQ(p.z, 3.0f);
    // The keeper came from new, but it is destroyed the way world objects are, followed by the
    // pass that clears destroyed objects, while the world is still running.
    keeper->destroyQuietly();
    w.objects->processDestroyedObjects();
}
} // namespace
