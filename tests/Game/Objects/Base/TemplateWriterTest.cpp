// The template text writer: the lines each kind writes, and the round trip
// write → run on a fresh manager → write again, byte for byte.

#include "TemplateTestSupport.h"

#include "Game/Objects/Base/BundleTemplate.h"
#include "Scene/Object/IObject.h"

#include <sstream>

using namespace world;

namespace {

// Checks that a template's saved console text is exact and that running it rebuilds the same
// template. Script passed to run() builds templates in the running world, save() turns one into
// text, and the text is compared with a literal or run again and saved a second time. Property
// lines act on the active template, so the order of script lines matters: a create line selects
// the template that the lines after it change. How a text opens depends on two flags:
// createdInEditor gives a create line, while saveInSeparateFile, or neither flag, gives an
// activeSafe line that needs the template to exist already.
class TemplateWriterTest : public templatetest::TemplateFixture {
protected:
    // Writes the templates, deletes every template, creates the templates
    // the text only activates, runs the text and writes again.
    void roundTrip(const std::vector<std::pair<std::string, std::string>>& kinds)
    {
        // All texts are joined before anything is deleted, in the order of the list. The second
        // pass uses the same order, so the two strings can be compared whole.
        std::string first;
        for (const auto& k : kinds)
            first += save(k.second);
        // Wipes every template, so values found in the second text can only come from running the
        // first one or from the defaults.
        templates->deleteTemplates(false);
        for (const auto& k : kinds)
            templates->createTemplate(k.first, k.second);
        // Texts that open with a create line answer with an address, which is filtered out.
        // Anything left over is a line the console answered unexpectedly, such as an unknown
        // command.
        EXPECT_EQ(withoutAddresses(run(first)), "");
        std::string second;
        for (const auto& k : kinds)
            second += save(k.second);
        EXPECT_EQ(first, second);
    }
};

TEST_F(TemplateWriterTest, DefaultsWriteTwoLines)
{
    // Made directly through the manager, so neither createdInEditor nor saveInSeparateFile is set
    // and the text opens with activeSafe. The hasMobilePhysics line is written even though nothing
    // changed it.
    templates->createTemplate("SimpleObject", "plain");
    EXPECT_EQ(save("plain"), "ObjectTemplate.activeSafe SimpleObject plain\nObjectTemplate.hasMobilePhysics 0\n");
}

TEST_F(TemplateWriterTest, LinesOfTheSimpleObjectKind)
{
    // The order here differs from the expected text on purpose of the check: grip is given before
    // hasMobilePhysics but saved after it, because the writer follows its own order and not the
    // script's.
    run("ObjectTemplate.create SimpleObject crate\n"
        "ObjectTemplate.geometry crate\n"
        "ObjectTemplate.setCollisionMesh objects/crates/Crate.cm\n"
        "ObjectTemplate.mapMaterial 0 wood 12\n"
        "ObjectTemplate.drag 0\nObjectTemplate.dragOffset 1/0/0\n"
        "ObjectTemplate.mass 50\n"
        "ObjectTemplate.grip 1\n"
        "ObjectTemplate.hasMobilePhysics 1\n");
    templates->findTemplate("crate")->updateFlags(TFCreatedInEditor, 0);
    // The mesh path objects/crates/Crate.cm comes back as Crate, without folder and extension. The
    // drag of 0 and the dragOffset given with it leave no line at all.
    EXPECT_EQ(save("crate"), "ObjectTemplate.create SimpleObject crate\n"
                             "ObjectTemplate.createdInEditor 1\n"
                             "ObjectTemplate.geometry crate\n"
                             "ObjectTemplate.setCollisionMesh Crate\n"
                             "ObjectTemplate.mapMaterial 0 wood 12\n"
                             "ObjectTemplate.mass 50\n"
                             "ObjectTemplate.hasMobilePhysics 1\n"
                             "ObjectTemplate.grip 1\n");
    // Adds the second flag while createdInEditor is still set. The expected opening changes from
    // create to activeSafe, so saveInSeparateFile takes precedence and the createdInEditor line
    // gives way to its own.
    templates->findTemplate("crate")->updateFlags(TFSaveInSeparateFile, 0);
    // 81 is the length of the two expected lines, 45 + 36 characters with their line ends. It has
    // to change with either text.
    EXPECT_EQ(save("crate").substr(0, 81), "ObjectTemplate.activeSafe SimpleObject crate\n"
                                           "ObjectTemplate.saveInSeparateFile 1\n");
}

TEST_F(TemplateWriterTest, RoundTripPerKind)
{
    run("ObjectTemplate.create SimpleObject rock\n"
        "ObjectTemplate.networkableInfo RockInfo\n"
        "ObjectTemplate.cullRadiusScale 1.5\n"
        "ObjectTemplate.geometry rocks/rock\n"
        "ObjectTemplate.collisionMesh rock\n"
        "ObjectTemplate.mapMaterial 1 stone 4\n"
        "ObjectTemplate.drag 0.25\nObjectTemplate.dragOffset 0/1/0\n"
        "ObjectTemplate.dragModifier 1/2/1\nObjectTemplate.mass 123.5\n"
        "ObjectTemplate.inertiaModifier 0.5/0.5/0.5\nObjectTemplate.inertiaModifierForWreck 1/1/1\n"
        "ObjectTemplate.gravityModifier 0.8\nObjectTemplate.floaterMod 2\n"
        "ObjectTemplate.treeCollisionDiameter 3\nObjectTemplate.isMajorActor 1\n"
        "ObjectTemplate.centerOfCollisionOffset 0/0.5/0\nObjectTemplate.hasCollisionPhysics 1\n"
        "ObjectTemplate.hasMobilePhysics 1\nObjectTemplate.physicsType Point\nObjectTemplate.isSleeping 1\n"
        "ObjectTemplate.handleCollisionSpeed 4\nObjectTemplate.relativePositionOffset 1/0/0\n"
        "ObjectTemplate.grip 16\nObjectTemplate.collisionGroups 3\nObjectTemplate.aiTemplate RockAI\n"
        "ObjectTemplate.material 9\nObjectTemplate.centerOfMassOffset 0/-0.25/0\n"
        "ObjectTemplate.teamSpecificVisibility 1\n"
        "ObjectTemplate.animatedUVTranslation 1\nObjectTemplate.animatedUVTranslationSpeed 0.1/0\n"
        "ObjectTemplate.animatedUVTranslationMax 0.5/0.5\nObjectTemplate.animatedUVTranslationSize 4/4\n"
        "ObjectTemplate.animatedUVTranslationReverse 1\nObjectTemplate.animatedUVTranslationIndex 2\n"
        "ObjectTemplate.animatedUVRotation 1\nObjectTemplate.animatedUVRotationRadius 0.4\n"
        "ObjectTemplate.animatedUVRotationScale 2/2\nObjectTemplate.animatedUVRotationIndex 1\n"
        "ObjectTemplate.animatedUVRotationReverse 1\n"
        "ObjectTemplate.rotateAsAnimatedUV 1\nObjectTemplate.rotateAsAnimatedUVReverse 1\n"
        "ObjectTemplate.rotateAsAnimatedUVObject wheel\n"
        "ObjectTemplate.hasGlow 1\nObjectTemplate.glowFrequency 2\nObjectTemplate.glowType 3\n"
        "ObjectTemplate.glowOffset 0.5\nObjectTemplate.otherCollisionLod 1\n"
        "ObjectTemplate.saveInSeparateFile 1\n");
    // The createdInEditor flag makes this template's text open with create, so the round trip
    // below covers both kinds of opening. It also lets the wheel be written as a child of the
    // cart.
    run("ObjectTemplate.create SimpleObject wheel\nObjectTemplate.mass 20\nObjectTemplate.createdInEditor 1\n");
    // A child saved neither on its own nor as a sub-template is not written.
    run("ObjectTemplate.create SimpleObject pebble\n");
    // The children are added as pebble, wheel, rock. setPosition and setRotation apply to the
    // child added last, so they belong to the wheel and the rock stays without a placement.
    run("ObjectTemplate.create Bundle cart\nObjectTemplate.saveInSeparateFile 1\nObjectTemplate.addTemplate pebble\n"
        "ObjectTemplate.bundleSkeleton cart.ske\nObjectTemplate.bundleAnimationSystem cart.inc\n"
        "ObjectTemplate.addTemplate wheel\nObjectTemplate.setPosition 1/0/2\nObjectTemplate.setRotation 0/90/0\n"
        "ObjectTemplate.addTemplate rock\n");
    // The child offset of 0.0005 is small enough for the writer to treat as no offset.
    run("ObjectTemplate.create DynamicBundle jeep\nObjectTemplate.respawnDelay 0\n"
        "ObjectTemplate.addTemplate cart\nObjectTemplate.setPosition 0/0.0005/0\n");
    const std::string jeep = save("jeep");
    EXPECT_NE(jeep.find("ObjectTemplate.respawnDelay 0\n"), std::string::npos);
    // The rem line directly after addTemplate proves that no setPosition line was written for the
    // tiny offset.
    EXPECT_NE(jeep.find("rem -------------------------------------\nObjectTemplate.addTemplate cart\nrem"),
              std::string::npos)
        << jeep;
    // The wheel follows the opening rem line at once, which shows that the pebble, added before
    // it, was skipped.
    EXPECT_NE(save("cart").find("rem -------------------------------------\n"
                                "ObjectTemplate.addTemplate wheel\nObjectTemplate.setPosition 1/0/2\n"
                                "ObjectTemplate.setRotation 0/90/0\nObjectTemplate.addTemplate rock\nrem"),
              std::string::npos)
        << save("cart");
    // The pebble is deleted and not made again. That does no harm, since the cart's text doesn't
    // mention it.
    roundTrip({{"SimpleObject", "rock"}, {"SimpleObject", "wheel"}, {"Bundle", "cart"}, {"DynamicBundle", "jeep"}});
}

TEST_F(TemplateWriterTest, RoundTripOfATemplateMadeInTheEditor)
{
    run("ObjectTemplate.create Bundle shed\nObjectTemplate.geometry shed\n");
    templates->findTemplate("shed")->updateFlags(TFCreatedInEditor, 0);
    const std::string first = save("shed");
    // Unlike roundTrip(), nothing is created by hand here: the create line in the text has to
    // bring the template back. Its answer is a 16-digit address plus the line end that run() adds,
    // hence 17 characters.
    templates->deleteTemplates(false);
    // The flag line sets the flag again through the world console's flag
    // command; only the create line answers.
    EXPECT_EQ(run(first).size(), 17u);
    ASSERT_NE(templates->findTemplate("shed"), nullptr);
    EXPECT_TRUE(templates->findTemplate("shed")->getFlags() & TFCreatedInEditor);
    EXPECT_EQ(save("shed"), first);
}

} // namespace

namespace {

// Every kind, with each template flag turned away from the kind's default,
// the physics flags turned too where the kind has them, children on the
// bundle kinds and the camera values set, is saved, read back by a second
// instance and saved again to the same text.
TEST_F(TemplateWriterTest, EveryKindRoundTripsThroughASecondInstance)
{
    // createdInEditor and saveInSeparateFile are left out because they change how the text opens,
    // not just one property line.
    static const std::pair<const char*, std::uint32_t> kFlags[] = {
        {"createNotInGrid", TFCreateNotInGrid}, {"createInvisible", TFCreateInvisible},
        {"createVisibleInEditor", TFCreateVisibleInEditor}, {"isNotSaveable", TFIsNotSaveable},
        {"isDestructable", TFIsDestructable}, {"castsDynamicShadow", TFCastsDynamicShadow},
        {"hasRelativeOffset", TFHasRelativeOffset}};
    std::vector<std::pair<int, std::string>> kinds;
    templates->listTemplateClasses(kinds);
    // Stops the test if few kinds are registered, since the loop below would otherwise pass with
    // little or nothing checked.
    ASSERT_GE(kinds.size(), 10u);
    // One part has each of the two flags that get a child written, so both addTemplate lines reach
    // the saved text.
    run("ObjectTemplate.create SimpleObject partA\nObjectTemplate.saveInSeparateFile 1\n"
        "ObjectTemplate.create SimpleObject partB\nObjectTemplate.createdInEditor 1\n");
    std::vector<std::pair<std::string, std::string>> made = {{"SimpleObject", "partA"}, {"SimpleObject", "partB"}};
    for (const auto& kind : kinds) {
        const std::string name = "k_" + kind.second;
        run("ObjectTemplate.create " + kind.second + " " + name + "\n");
        IObjectTemplate* t = templates->findTemplate(name);
        ASSERT_NE(t, nullptr) << kind.second;
        made.emplace_back(kind.second, name);
        std::string lines;
        // Reads the current flag and writes the opposite, so a kind that starts with a flag set
        // gets 0 and the others get 1.
        for (const auto& flag : kFlags)
            lines += std::string("ObjectTemplate.") + flag.first + ((t->getFlags() & flag.second) ? " 0\n" : " 1\n");
        for (const char* physics : {"hasCollisionPhysics", "hasMobilePhysics"}) {
            // A property name without a value reads it. A kind without the property answers
            // something other than 0 or 1 and is skipped.
            const std::string now = line(std::string("ObjectTemplate.") + physics);
            if (now == "0" || now == "1")
                lines += std::string("ObjectTemplate.") + physics + (now == "1" ? " 0\n" : " 1\n");
        }
        if (t->castToClass(38001))
            lines += "ObjectTemplate.addTemplate partA\nObjectTemplate.setPosition 1/2/3\n"
                     "ObjectTemplate.addTemplate partB\n";
        // Sent to every kind. Kinds without these properties answer with an error text, which is
        // ignored because the result of run() is dropped.
        lines += "ObjectTemplate.worldFOV 1.25\nObjectTemplate.insideFOV 0.75\n"
                 "ObjectTemplate.fOV 1.5\nObjectTemplate.speed 12\nObjectTemplate.height 90\n";
        run(lines);
    }
    // Confirms that the flips took effect, in both directions: one flag is now on and two are off.
    ASSERT_TRUE(templates->findTemplate("k_LightSource")->getFlags() & TFCastsDynamicShadow);
    ASSERT_FALSE(templates->findTemplate("k_LightSource")->getFlags() & TFCreateNotInGrid);
    ASSERT_FALSE(templates->findTemplate("k_FreeCamera")->getFlags() & TFCreateNotInGrid);
    std::string first;
    for (const auto& m : made)
        first += save(m.second);

    // A second instance: content makes the templates, the saved text runs.
    TearDown();
    // Has to follow the TearDown() above, as the test framework calls TearDown() once more after
    // the body. Only names and text cross the restart; pointers from the first instance must not
    // be used.
    SetUp();
    for (const auto& m : made)
        templates->createTemplate(m.first, m.second);
    // Clears the active template, so the text has to select its first template itself.
    templates->setActiveTemplate(nullptr);
    EXPECT_EQ(withoutAddresses(run(first)), "");
    std::string second;
    for (const auto& m : made)
        second += save(m.second);
    EXPECT_EQ(second, first);
    auto* bundle = dynamic_cast<BundleTemplate*>(templates->findTemplate("k_Bundle"));
    ASSERT_NE(bundle, nullptr);
    EXPECT_EQ(bundle->getTemplateCount(), 2);
}

} // namespace
