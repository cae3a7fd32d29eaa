// The weapon template component base: class ids a component answers, the
// seconds-to-steps rule, the save inside the template writer's frame, and
// one console name shared by commands of several component classes.

#include "WeaponTestSupport.h"

#include "Core/IModule.h"
#include "Game/Objects/Weapons/WeaponTemplateComponent.h"
#include "IO/Console/ConsoleBinding.h"
#include "IO/Console/ConsoleMethod.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

using game::WeaponSaveText;
using game::WeaponTemplateComponent;

// Three fire-family stand-ins: Alpha, Beta derived from Alpha, and Gamma.
class AlphaComp : public WeaponTemplateComponent {
public:
    // The component<T>() helper of the fixture reads this pair: kFamilyId picks the slot on the
    // template, kClassId is then asked of whatever sits there.
    static constexpr int kFamilyId = game::kFamilyIdFireComp;
    static constexpr int kClassId = 38990;

    // Delegates to the protected constructor, so a derived class can pass its own id and still
    // pick up the answers registered there.
    AlphaComp() : AlphaComp(kClassId) {}
    void setDelay(float seconds)
    {
        delay = seconds;
        // Kept beside the seconds so a test can check the conversion through the command: 1.25 s
        // gives 37.5, stored as 37.
        steps = game::secondsToSteps(seconds);
    }
    float getDelay() { return delay; }

    float delay = 0.0f;
    int steps = 0;

protected:
    // The id passed in becomes the component's own class id, while kClassId in the body is Alpha's
    // whatever was passed. A Beta built through here therefore reports 38991 and also answers
    // 38990 and the fire base.
    explicit AlphaComp(int classId) : WeaponTemplateComponent(kFamilyId, classId)
    {
        answersClass(kClassId);
        answersClass(game::kClassIdFireComp);
    }
    // A delay equal to the default 0 writes no line, which is why the Beta block in the save test
    // has no fire.testDelay.
    void appendSaveLines(WeaponSaveText& text) override { text.valueUnless("fire.testDelay", delay, 0.0f); }
};

class BetaComp : public AlphaComp {
public:
    // Hides Alpha's constant. No answersClass call is needed for it, because the base answers the
    // id given to its constructor.
    static constexpr int kClassId = 38991;

    BetaComp() : AlphaComp(kClassId) {}
    void setOwnDelay(float seconds) { ownDelay = seconds; }
    float getOwnDelay() { return ownDelay; }

    // Negative means not set. Zero is a real value and is saved, as the check in appendSaveLines
    // starts at 0.
    float ownDelay = -1.0f;

protected:
    void appendSaveLines(WeaponSaveText& text) override
    {
        // The ancestor's lines go first, so a derived component adds to the block instead of
        // replacing it.
        AlphaComp::appendSaveLines(text);
        if (ownDelay >= 0.0f)
            text.value("fire.testOwnDelay", ownDelay);
        // The condition is fixed to true so that the line form of a flag, "fire.testFlag 1", shows
        // in each save of a Beta.
        text.flagIf("fire.testFlag", true);
        text.value("fire.testSpot", math::Vec3(1.5f, 0.0f, -2.0f));
    }
};

class GammaComp : public WeaponTemplateComponent {
public:
    static constexpr int kFamilyId = game::kFamilyIdFireComp;
    static constexpr int kClassId = 38992;

    // Same family as Alpha and Beta but no ancestor in common below the base, so a cast from one
    // to the other must fail.
    GammaComp() : WeaponTemplateComponent(kFamilyId, kClassId) { answersClass(game::kClassIdFireComp); }
    void setDelay(float seconds) { delay = seconds; }
    float getDelay() { return delay; }

    float delay = 0.0f;
};

// A component of another family, to see the cast refuse a family base.
class DeltaComp : public WeaponTemplateComponent {
public:
    static constexpr int kFamilyId = game::kFamilyIdAmmoComp;
    static constexpr int kClassId = 38993;

    DeltaComp() : WeaponTemplateComponent(kFamilyId, kClassId) { answersClass(game::kClassIdAmmoComp); }
};

class StandInModule final : public core::RefCounted<core::IModule> {
public:
    // The result travels as void*, so it must be the address of the IModule part. Both ids
    // therefore get the same converted pointer.
    void* queryInterface(int id) override
    {
        return id == core::kIdRefCounted || id == core::kIdModule ? static_cast<core::IModule*>(this) : nullptr;
    }
    // Pairs each class id with a name and a factory. Scripts use the part after the last dot, so
    // "createComponent BetaComp" reaches the second entry.
    void registerClasses(std::vector<core::ClassInfo>& out) override
    {
        out.push_back({AlphaComp::kClassId, "vosk.zum.world.TemplateComponent.AlphaComp",
                       &core::createInstance<AlphaComp>});
        out.push_back({BetaComp::kClassId, "vosk.zum.world.TemplateComponent.BetaComp",
                       &core::createInstance<BetaComp>});
        out.push_back({GammaComp::kClassId, "vosk.zum.world.TemplateComponent.GammaComp",
                       &core::createInstance<GammaComp>});
        out.push_back({DeltaComp::kClassId, "vosk.zum.world.TemplateComponent.DeltaComp",
                       &core::createInstance<DeltaComp>});
    }
    void registerSingletons(std::vector<core::SingletonInfo>&) override {}
    bool init() override { return true; }
    bool deinit() override { return true; }
};

class WeaponComponentTest : public weapontest::WeaponFixture {
protected:
    // The base set-up must run first, since the class registry used here belongs to it. The
    // commands are built completely before they are handed to the console registry in one call.
    void SetUp() override
    {
        WeaponFixture::SetUp();
        module = new StandInModule();
        classes->registerServer(module);
        // Beta's own command comes first under the shared name, then
        // Alpha's (which Beta also answers), then Gamma's.
        io::ConsoleCommandBuilder b(commands);
        b.object("ObjectTemplate", 2, 16);
        // The function given to on() finds the active template's component of that class. When it
        // finds none, the command does not count as active and the next one under the same name is
        // tried, so registration order decides between classes that both match.
        b.on(&game::activeWeaponComponent<BetaComp>).property("fire.testDelay", &BetaComp::getOwnDelay,
                                                               &BetaComp::setOwnDelay);
        b.on(&game::activeWeaponComponent<AlphaComp>).property("fire.testDelay", &AlphaComp::getDelay,
                                                                &AlphaComp::setDelay);
        b.on(&game::activeWeaponComponent<GammaComp>).property("fire.testDelay", &GammaComp::getDelay,
                                                                &GammaComp::setDelay);
        registry.registerMethods(commands);
    }
    // Undoes SetUp from the outside in: the commands go first, then the templates, whose
    // components came from this module's factories, then the module's classes, and the base
    // fixture last.
    void TearDown() override
    {
        registry.unregisterMethods(commands);
        templates->deleteTemplates(false);
        classes->unregisterServer(module);
        WeaponFixture::TearDown();
    }

    // Gives null when the template is missing, the family slot is empty or the component is of an
    // unrelated class. An ancestor matches too: component<AlphaComp> on a template holding a Beta
    // returns that Beta.
    template <class T>
    T* component(const std::string& name)
    {
        world::IObjectTemplate* t = templates->findTemplate(name);
        world::ITemplateComponent* c = t ? t->getComponent(T::kFamilyId) : nullptr;
        return c ? static_cast<T*>(c->castToClass(T::kClassId)) : nullptr;
    }

    io::ConsoleMethodList commands;
    StandInModule* module = nullptr;
};

TEST_F(WeaponComponentTest, ComponentAnswersItsClassItsAncestorsAndItsFamilyBaseOnly)
{
    // Creating a template makes it the active one, so the second line adds its component to gun
    // without naming it.
    run("ObjectTemplate.create GenericFireArm gun\nObjectTemplate.createComponent BetaComp");
    world::IObjectTemplate* gun = templates->findTemplate("gun");
    ASSERT_NE(gun, nullptr);
    world::ITemplateComponent* beta = gun->getComponent(game::kFamilyIdFireComp);
    ASSERT_NE(beta, nullptr);
    EXPECT_EQ(beta->getClassId(), BetaComp::kClassId);
    EXPECT_EQ(beta->getFamilyId(), game::kFamilyIdFireComp);
    EXPECT_EQ(beta->castToClass(BetaComp::kClassId), beta);
    EXPECT_EQ(beta->castToClass(AlphaComp::kClassId), beta);
    EXPECT_EQ(beta->castToClass(game::kClassIdFireComp), beta);
    // Sharing the fire family is not enough: Gamma's id was not registered by Beta or Alpha.
    EXPECT_EQ(beta->castToClass(GammaComp::kClassId), nullptr);
    EXPECT_EQ(beta->castToClass(game::kClassIdAmmoComp), nullptr);
    EXPECT_EQ(beta->createRuntimeComponent(), nullptr);
    EXPECT_EQ(beta->queryInterface(game::kIdWeaponTemplateComponent), beta);
    EXPECT_EQ(beta->queryInterface(world::kIdTemplateComponent), beta);
    EXPECT_NE(beta->queryInterface(world::kIdConsoleSaveable), nullptr);
    EXPECT_EQ(beta->queryInterface(game::kFamilyIdAmmoComp), nullptr);

    // A second fire component replaces the first; another family sits beside.
    run("ObjectTemplate.createComponent AlphaComp\nObjectTemplate.createComponent DeltaComp");
    // Fetched again because the slot now holds another object. The beta pointer is not read after
    // the replacement.
    world::ITemplateComponent* alpha = gun->getComponent(game::kFamilyIdFireComp);
    ASSERT_NE(alpha, nullptr);
    EXPECT_EQ(alpha->getClassId(), AlphaComp::kClassId);
    // Answers run from a class up to its ancestors, not down to classes derived from it.
    EXPECT_EQ(alpha->castToClass(BetaComp::kClassId), nullptr);
    world::ITemplateComponent* delta = gun->getComponent(game::kFamilyIdAmmoComp);
    ASSERT_NE(delta, nullptr);
    EXPECT_EQ(delta->castToClass(game::kClassIdAmmoComp), delta);
    EXPECT_EQ(delta->castToClass(game::kClassIdFireComp), nullptr);
}

// One second is 30 steps and the fraction is dropped toward zero: 0.25 s is 7.5 and gives 7, while
// -0.25 s gives -7, not -8. NaN and both infinities give 0. Finite values beyond the int range
// stop at its ends, where a plain cast would be undefined.
TEST(WeaponSteps, SecondsBecomeTruncatedSteps)
{
    const struct {
        float seconds;
        int steps;
    } cases[] = {
        {0.0f, 0},
        {0.02f, 0},
        {0.05f, 1},
        {0.2f, 6},
        {0.25f, 7},
        {1.25f, 37},
        {1.5f, 45},
        {-0.25f, -7},
        {std::numeric_limits<float>::quiet_NaN(), 0},
        {std::numeric_limits<float>::infinity(), 0},
        {-std::numeric_limits<float>::infinity(), 0},
        {1e30f, std::numeric_limits<int>::max()},
        {-1e30f, std::numeric_limits<int>::min()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(game::secondsToSteps(c.seconds), c.steps) << c.seconds;
}

TEST_F(WeaponComponentTest, SharedNameReachesTheFirstActiveClassAndNothingWithoutOne)
{
    run("ObjectTemplate.create GenericFireArm gun");
    // No fire component: no command under the name is active.
    EXPECT_EQ(line("ObjectTemplate.fire.testDelay 1.25"), "Unknown object or method!");
    // Reading is refused in the same way as writing, since both need an active command.
    EXPECT_EQ(line("ObjectTemplate.fire.testDelay"), "Unknown object or method!");

    run("ObjectTemplate.createComponent AlphaComp\nObjectTemplate.fire.testDelay 1.25");
    AlphaComp* alpha = component<AlphaComp>("gun");
    ASSERT_NE(alpha, nullptr);
    EXPECT_FLOAT_EQ(alpha->delay, 1.25f);
    EXPECT_EQ(alpha->steps, 37);
    // Without an argument the same name calls the getter, so the seconds come back as given, not
    // rebuilt from the 37 steps.
    EXPECT_EQ(line("ObjectTemplate.fire.testDelay"), "1.25");

    // Beta answers Alpha's class too, but its own command was registered
    // first and wins.
    run("ObjectTemplate.createComponent BetaComp\nObjectTemplate.fire.testDelay 0.5");
    BetaComp* beta = component<BetaComp>("gun");
    ASSERT_NE(beta, nullptr);
    EXPECT_FLOAT_EQ(beta->ownDelay, 0.5f);
    // The inherited delay still has its starting value, which proves that Alpha's setter did not
    // run as well.
    EXPECT_FLOAT_EQ(beta->delay, 0.0f);

    run("ObjectTemplate.createComponent GammaComp\nObjectTemplate.fire.testDelay 2");
    GammaComp* gamma = component<GammaComp>("gun");
    ASSERT_NE(gamma, nullptr);
    EXPECT_FLOAT_EQ(gamma->delay, 2.0f);

    // A template of another kind carries no weapon component.
    run("ObjectTemplate.create SimpleObject rock");
    EXPECT_EQ(line("ObjectTemplate.fire.testDelay 3"), "Unknown object or method!");
    // Gamma still sits on gun. The command looks at the active template, now rock, so the 3 must
    // not reach it.
    EXPECT_FLOAT_EQ(gamma->delay, 2.0f);
}

TEST_F(WeaponComponentTest, SaveLinesSitInsideTheWritersFrame)
{
    run("ObjectTemplate.create GenericFireArm gun\n"
        "ObjectTemplate.createComponent BetaComp\n"
        "ObjectTemplate.fire.testDelay 0.125");
    const std::string saved = save("gun");
    // The block holds no fire.testDelay line: the 0.125 went to Beta's own delay, and Alpha's
    // stayed at its default.
    const std::string block = "rem ---BeginComp:BetaComp ---\n"
                              "ObjectTemplate.createComponent BetaComp\n"
                              "ObjectTemplate.fire.testOwnDelay 0.125\n"
                              "ObjectTemplate.fire.testFlag 1\n"
                              "ObjectTemplate.fire.testSpot 1.5/0/-2\n"
                              "rem ---EndComp ---\n";
    // Searched for rather than compared whole, because the firearm writes lines of its own around
    // the block.
    EXPECT_NE(saved.find(block), std::string::npos) << saved;

    // A stream that refuses bytes fails the save.
    BetaComp* beta = component<BetaComp>("gun");
    ASSERT_NE(beta, nullptr);
    std::ostringstream refusing;
    refusing.setstate(std::ios::badbit);
    EXPECT_FALSE(beta->saveConsoleLines(refusing));
}

} // namespace
