// The animated bundle: its commands reach its own data (not the soldier
// template's commands of the same names), its skeleton and animation systems
// with their save read back, and the object's instances, selector and pose.

#include "SoldierTestSupport.h"

#include "Animation/BoneAnimation/AnimationSystemInstance.h"
#include "Animation/BoneAnimation/Skeleton.h"
#include "Game/Objects/Game/AnimatedBundle.h"
#include "Game/Objects/Game/AnimatedBundleTemplate.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using game::AnimatedBundle;
using game::AnimatedBundleTemplate;

// Drives the animated bundle through script commands, then checks the template and object behind
// them: the stored system names, the skeleton, the saved text, and the instances and pose of a
// created object. Scripts given to run create the templates, and bundle() finds one by name and
// casts it for direct access. The template and animation system registries belong to the soldier
// fixture, so what a soldier template holds shows up beside the bundle's own data.
class AnimatedBundleTest : public soldiertest::SoldierFixture {
protected:
    // Null comes back for an unknown name and also for a template of another kind, so callers
    // check a single result before using it.
    AnimatedBundleTemplate* bundle(const std::string& name)
    {
        world::IObjectTemplate* t = templates->findTemplate(name);
        return t ? static_cast<AnimatedBundleTemplate*>(t->castToClass(game::kClassIdAnimatedBundleTemplate))
                 : nullptr;
    }
};

TEST_F(AnimatedBundleTest, CommandsReachTheBundleNotTheSoldier)
{
    // Both kinds have a command called animationSystem1P, and the active template, the one created
    // last, decides which is meant. The soldier gets its value first, so a command that went to
    // the wrong template would overwrite it.
    run("ObjectTemplate.create Soldier sol\nObjectTemplate.animationSystem1P Animations/Soldier1P.con\n"
        "ObjectTemplate.create AnimatedBundle gun\nObjectTemplate.animationSystem1P Animations/Gun1P.con\n"
        "ObjectTemplate.animationSystem3P Animations/Gun3P.con");
    AnimatedBundleTemplate* t = bundle("gun");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->getClassId(), 38044);
    EXPECT_NE(t->castToClass(world::kClassIdBundleTemplate), nullptr);
    EXPECT_EQ(t->getAnimationSystem1P(), "Animations/Gun1P.con");
    EXPECT_EQ(line("ObjectTemplate.animationSystem1P"), "Animations/Gun1P.con");
    auto* soldierTemplate = static_cast<game::SoldierTemplate*>(
        templates->findTemplate("sol")->castToClass(game::kClassIdSoldierTemplate));
    EXPECT_EQ(soldierTemplate->getAnimationSystem1P(), "Animations/Soldier1P.con");
    EXPECT_EQ(line("ObjectTemplate.skeleton1P x"), "Unknown object or method!");
    EXPECT_EQ(line("ObjectTemplate.team 1"), "Unknown object or method!");

    // A new system releases the old one; deleting the template releases both.
    run("ObjectTemplate.animationSystem3P Animations/Other.con");
    // Gun3P.con is no longer listed, since the bundle was its only holder. The soldier's system
    // stays, as its template still exists.
    EXPECT_EQ(systems.listSystems(),
              "Animations/Gun1P.con\nAnimations/Other.con\nAnimations/Soldier1P.con\n");
}

TEST_F(AnimatedBundleTest, ObjectHasTwoInstancesASelectorAndAPose)
{
    // Only a first-person system is given, so the object has one instance present and one missing
    // for the checks below.
    run("ObjectTemplate.create AnimatedBundle gun\nObjectTemplate.animationSystem1P Animations/Gun1P.con\n"
        "ObjectTemplate.skeleton " + skeletons + "soldier_1p.skeleton");
    AnimatedBundleTemplate* t = bundle("gun");
    ASSERT_NE(t, nullptr);
    world::IObject* object = objects->createObject(t, 0, nullptr);
    ASSERT_NE(object, nullptr);
    auto* animated = static_cast<game::IAnimatedObject*>(object->queryInterface(game::kIdAnimatedObject));
    ASSERT_NE(animated, nullptr);
    auto* b = static_cast<AnimatedBundle*>(animated);
    ASSERT_NE(b->getInstance1P(), nullptr);
    EXPECT_EQ(b->getInstance3P(), nullptr) << "no third-person system";
    ASSERT_NE(b->getPose(), nullptr);
    EXPECT_EQ(b->getPose()->getBoneCount(), 55);

    // The order matters: 0 selects the existing instance between selectors that give null, so 2
    // coming right after it shows that a selector without an instance clears the earlier choice.
    struct {
        int selector;
        anim::AnimationSystemInstance* expected;
    } cases[] = {{1, nullptr}, {0, b->getInstance1P()}, {2, nullptr}, {-1, nullptr}};
    for (const auto& c : cases) {
        animated->selectAnimationInstance(c.selector);
        EXPECT_EQ(animated->getSelectedAnimationInstance(), c.expected) << c.selector;
    }
    // Values reach the instances that exist.
    animated->requestAnimationReset(0);
    // The third-person instance is null here, so these calls have to skip it; the test checks no
    // more than that they return.
    animated->setAnimationPose(2);
    objects->deleteObject(object);
}

TEST_F(AnimatedBundleTest, SaveKeepsTheSkeletonAndSystemsAndReadsBack)
{
    run("ObjectTemplate.create AnimatedBundle gun\nObjectTemplate.skeleton " + skeletons +
        "soldier_1p.skeleton\nObjectTemplate.animationSystem3P Animations/Gun3P.con");
    const std::string saved = save("gun");
    EXPECT_NE(saved.find("ObjectTemplate.skeleton " + skeletons + "soldier_1p.skeleton\n"), std::string::npos)
        << saved;
    EXPECT_NE(saved.find("ObjectTemplate.animationSystem3P Animations/Gun3P.con\n"), std::string::npos);
    EXPECT_EQ(saved.find("animationSystem1P"), std::string::npos) << "no first-person system held";
    // All templates go before the text is read back, so the values found afterwards can only come
    // from the saved text. Template pointers from before this line are no longer valid.
    templates->deleteTemplates(false);
    run("ObjectTemplate.create AnimatedBundle gun\n" + saved);
    AnimatedBundleTemplate* t = bundle("gun");
    ASSERT_NE(t, nullptr);
    EXPECT_NE(t->getSkeleton(), nullptr);
    // Saving the rebuilt template must give the same text again, which also covers values the test
    // doesn't check one by one.
    EXPECT_EQ(save("gun"), saved);

    iotest::LogCapture log;
    // A failed load doesn't keep the earlier skeleton: the template ends up with none, and its
    // save leaves the line out.
    run("ObjectTemplate.skeleton " + skeletons + "missing.skeleton");
    EXPECT_EQ(t->getSkeleton(), nullptr);
    EXPECT_EQ(save("gun").find("ObjectTemplate.skeleton"), std::string::npos);
}

} // namespace
