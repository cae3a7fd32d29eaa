// The deviation and recoil components: which class each command reaches,
// the argument counts of the group setters, the exponent clamp, the frame
// count refusal, the derived recoil rates, and the saves read back.

#include "HandlingTestSupport.h"

#include "FileTestSupport.h"
#include "Game/Objects/Weapons/DeviationComponents.h"
#include "Game/Objects/Weapons/RecoilComponents.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using game::SimpleDeviationComp;
using game::SoldierBasedRecoilComp;
using game::SoldierDeviationComp;
using game::TargetDeviationComp;
using game::WeaponBasedRecoilComp;

using DeviationRecoilTest = weapontest::HandlingFixture;

// line() gives back the console's text: empty for a value that was accepted, the value itself for
// a command without an argument, or the unknown-command message. Each command is therefore set and
// then read, which shows that it reached the component and did not just pass quietly.
TEST_F(DeviationRecoilTest, EachDeviationCommandReachesOnlyItsClasses)
{
    // For each class: the commands it answers and those it does not.
    const struct {
        const char* component;
        const char* answered;
        // Each of these is a real command of another deviation class, so the refusal comes from
        // the class held and not from a misspelt name.
        const char* unknown;
    } cases[] = {
        {"SoldierDeviationComp", "deviation.devModLie", "deviation.radius"},
        {"SimpleDeviationComp", "deviation.devModZoom", "deviation.devModStand"},
        {"TargetDeviationComp", "deviation.radius", "deviation.devModZoom"},
    };
    for (const auto& c : cases) {
        // Clears the previous case's gun, so that no component of another class is left to answer.
        templates->deleteTemplates(false);
        EXPECT_EQ(gunWith(c.component), "");
        EXPECT_EQ(line(std::string("ObjectTemplate.") + c.answered + " 0.25"), "") << c.component;
        EXPECT_EQ(line(std::string("ObjectTemplate.") + c.answered), "0.25") << c.component;
        // The group is right and the command exists, but the component held is of the wrong class.
        // That has to look the same to a script as a command that does not exist.
        EXPECT_EQ(line(std::string("ObjectTemplate.") + c.unknown + " 3"), weapontest::kUnknownCommand) << c.component;
        EXPECT_EQ(line("ObjectTemplate.deviation.minDev 0.5"), "") << "every class answers the base";
        EXPECT_EQ(line("ObjectTemplate.deviation.minDev"), "0.5") << c.component;
    }

    // The two zoom modifiers exist for two classes and reach the one held.
    templates->deleteTemplates(false);
    gunWith("SoldierDeviationComp", "ObjectTemplate.deviation.devModZoom 0.75\n"
                                    "ObjectTemplate.deviation.minDevModZoom 0.5");
    // The lookup is by type, so a non-null result also proves which class the gun holds.
    ASSERT_NE(component<SoldierDeviationComp>(), nullptr);
    EXPECT_FLOAT_EQ(component<SoldierDeviationComp>()->m_devModZoom, 0.75f);
    EXPECT_FLOAT_EQ(component<SoldierDeviationComp>()->m_minDevModZoom, 0.5f);
    // The same command text as before must now store into a different class, which has its own
    // m_devModZoom field.
    gunWith("SimpleDeviationComp", "ObjectTemplate.deviation.devModZoom 0.25");
    ASSERT_NE(component<SimpleDeviationComp>(), nullptr);
    EXPECT_FLOAT_EQ(component<SimpleDeviationComp>()->m_devModZoom, 0.25f);

    // No deviation component, or no firearm: nothing answers.
    run("ObjectTemplate.create GenericFireArm bare");
    // A firearm without components refuses plain values, group setters and recoil commands alike,
    // so each of the three kinds is tried once.
    EXPECT_EQ(line("ObjectTemplate.deviation.minDev 1"), weapontest::kUnknownCommand);
    EXPECT_EQ(line("ObjectTemplate.deviation.setFireDev 1 2 3"), weapontest::kUnknownCommand);
    EXPECT_EQ(line("ObjectTemplate.recoil.recoilSize 1"), weapontest::kUnknownCommand);
}

TEST_F(DeviationRecoilTest, GroupSettersTakeExactlyTheirArgumentCount)
{
    // Turn and speed take four values, misc and fire take three. The groups are given in a
    // different order from the one expected below, since the save has its own fixed order with
    // fire first.
    gunWith("SoldierDeviationComp", "ObjectTemplate.deviation.setTurnDev 1 2 3 4\n"
                                    "ObjectTemplate.deviation.setSpeedDev 5 6 7 8\n"
                                    "ObjectTemplate.deviation.setMiscDev 9 10 11\n"
                                    "ObjectTemplate.deviation.setFireDev 0.5 0 0.25");
    SoldierDeviationComp* d = component<SoldierDeviationComp>();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(componentLines("SoldierDeviationComp"), "ObjectTemplate.deviation.setFireDev 0.5 0 0.25\n"
                                                      "ObjectTemplate.deviation.setTurnDev 1 2 3 4\n"
                                                      "ObjectTemplate.deviation.setSpeedDev 5 6 7 8\n"
                                                      "ObjectTemplate.deviation.setMiscDev 9 10 11\n");

    // Too few or too many values store nothing.
    const char* wrongCounts[] = {
        "ObjectTemplate.deviation.setTurnDev 7 7 7",
        "ObjectTemplate.deviation.setTurnDev 7 7 7 7 7",
        "ObjectTemplate.deviation.setMiscDev 7 7",
        "ObjectTemplate.deviation.setFireDev 7",
    };
    // Every wrong line uses 7, which matches none of the values checked. The first and last turn
    // values are both read, so a setter that stored some values before noticing the wrong count
    // would be caught.
    for (const char* text : wrongCounts) {
        // The returned text is ignored on purpose: this loop pins down only that the stored values
        // stay as they were.
        line(text);
        EXPECT_EQ(d->getTurnDev()[0], 1.0f) << text;
        EXPECT_EQ(d->getTurnDev()[3], 4.0f) << text;
        EXPECT_EQ(d->getMiscDev()[0], 9.0f) << text;
        EXPECT_EQ(d->getFireDev()[0], 0.5f) << text;
    }
}

TEST_F(DeviationRecoilTest, DeviationSavesAndReadsBack)
{
    // A fresh soldier deviation writes its three groups with zeros; a fresh
    // simple deviation writes nothing.
    gunWith("SoldierDeviationComp");
    // The fire group is missing because it is written only when it holds something other than
    // zero. The other three are written regardless.
    EXPECT_EQ(componentLines("SoldierDeviationComp"), "ObjectTemplate.deviation.setTurnDev 0 0 0 0\n"
                                                      "ObjectTemplate.deviation.setSpeedDev 0 0 0 0\n"
                                                      "ObjectTemplate.deviation.setMiscDev 0 0 0\n");
    run("ObjectTemplate.create GenericFireArm plain\nObjectTemplate.createComponent SimpleDeviationComp");
    EXPECT_EQ(componentLines("SimpleDeviationComp", "plain"), "");

    // Every value away from its default, in the order of the save.
    templates->deleteTemplates(false);
    // The values are set in a jumbled order, so the expected text below shows the order of the
    // save and not that of the script. The fire group has a single value of 1e-05, which is enough
    // for its line to be written.
    gunWith("SoldierDeviationComp", "ObjectTemplate.deviation.devModZoom 0.3\n"
                                    "ObjectTemplate.deviation.devModStand 0.8\n"
                                    "ObjectTemplate.deviation.minDev 0.125\n"
                                    "ObjectTemplate.deviation.subProjectileDev 2\n"
                                    "ObjectTemplate.deviation.setFireDev 0 0 1e-05\n"
                                    "ObjectTemplate.deviation.devModCrouch 0.6\n"
                                    "ObjectTemplate.deviation.devModLie 0.4\n"
                                    "ObjectTemplate.deviation.minDevModZoom 0.2\n"
                                    "ObjectTemplate.deviation.setTurnDev 1.5 0 0 -2");
    // The speed and misc groups were not set, yet they appear with zeros between the others. The
    // two zoom modifiers come last.
    EXPECT_EQ(componentLines("SoldierDeviationComp"), "ObjectTemplate.deviation.setFireDev 0 0 1e-05\n"
                                                      "ObjectTemplate.deviation.minDev 0.125\n"
                                                      "ObjectTemplate.deviation.subProjectileDev 2\n"
                                                      "ObjectTemplate.deviation.setTurnDev 1.5 0 0 -2\n"
                                                      "ObjectTemplate.deviation.setSpeedDev 0 0 0 0\n"
                                                      "ObjectTemplate.deviation.setMiscDev 0 0 0\n"
                                                      "ObjectTemplate.deviation.devModStand 0.8\n"
                                                      "ObjectTemplate.deviation.devModCrouch 0.6\n"
                                                      "ObjectTemplate.deviation.devModLie 0.4\n"
                                                      "ObjectTemplate.deviation.devModZoom 0.3\n"
                                                      "ObjectTemplate.deviation.minDevModZoom 0.2\n");
    expectComponentReadsBack("SoldierDeviationComp");

    // Each text serves both as the script and as the expected save, so its lines have to stay in
    // save order. A minDevModZoom of 0 is written because it is not the default: a fresh simple
    // deviation saves nothing.
    const struct {
        const char* component;
        const char* lines;
    } others[] = {
        {"SimpleDeviationComp", "ObjectTemplate.deviation.minDev 0.5\n"
                                "ObjectTemplate.deviation.devModZoom 0.25\n"
                                "ObjectTemplate.deviation.minDevModZoom 0\n"},
        {"TargetDeviationComp", "ObjectTemplate.deviation.setFireDev 1 2 3\n"
                                "ObjectTemplate.deviation.radius 12.5\n"},
    };
    for (const auto& o : others) {
        templates->deleteTemplates(false);
        gunWith(o.component, o.lines);
        EXPECT_EQ(componentLines(o.component), o.lines);
        expectComponentReadsBack(o.component);
    }
}

TEST_F(DeviationRecoilTest, SoldierRecoilClampsTheExponentAndRefusesAnEmptyGraph)
{
    gunWith("SoldierBasedRecoilComp");
    SoldierBasedRecoilComp* r = component<SoldierBasedRecoilComp>();
    ASSERT_NE(r, nullptr);
    // A fresh component starts with an exponent of 2, before any clamping is tried.
    EXPECT_EQ(line("ObjectTemplate.recoil.recoilGraphExponent"), "2");
    // Values are held between 0 and 10: 12 becomes 10 and -1 becomes 0. The limit itself and a
    // fraction inside the range are kept as given.
    const struct {
        const char* value;
        const char* stored;
    } exponents[] = {{"12", "10"}, {"-1", "0"}, {"10", "10"}, {"0.5", "0.5"}};
    for (const auto& e : exponents) {
        line(std::string("ObjectTemplate.recoil.recoilGraphExponent ") + e.value);
        EXPECT_EQ(line("ObjectTemplate.recoil.recoilGraphExponent"), e.stored) << e.value;
    }

    // Stores a known count first, so that the refusals below can be seen to leave it alone. Unlike
    // the exponent, a bad count is refused and not moved to the nearest limit.
    run("ObjectTemplate.recoil.recoilGraphFrameCount 12");
    for (const char* refused : {"0", "-3"}) {
        // A new capture for each value keeps the counts separate, so exactly one message is
        // expected per refusal. It must name the command and the count that stays.
        iotest::LogCapture log;
        line(std::string("ObjectTemplate.recoil.recoilGraphFrameCount ") + refused);
        EXPECT_EQ(r->getRecoilGraphFrameCount(), 12) << refused;
        EXPECT_EQ(log.count("recoil.recoilGraphFrameCount"), 1) << refused;
        EXPECT_EQ(log.count("the count stays 12"), 1) << refused;
    }
    // One is the smallest count accepted, right next to the refused 0.
    run("ObjectTemplate.recoil.recoilGraphFrameCount 1");
    EXPECT_EQ(line("ObjectTemplate.recoil.recoilGraphFrameCount"), "1");

    // The weapon-based commands are not this class's.
    EXPECT_EQ(line("ObjectTemplate.recoil.recoilSpeed 2"), weapontest::kUnknownCommand);
}

TEST_F(DeviationRecoilTest, SoldierRecoilSavesOnlyWithARecoilForce)
{
    // The values are accepted and stored while the force is off, although the save leaves them
    // out. They turn up in the second save below without being set again.
    gunWith("SoldierBasedRecoilComp", "ObjectTemplate.recoil.zoomModifier 0.5\n"
                                      "ObjectTemplate.recoil.recoilForceUp CRD_UNIFORM/0.5/1.5/1\n"
                                      "ObjectTemplate.recoil.goBackOnRecoil 0");
    EXPECT_EQ(componentLines("SoldierBasedRecoilComp"), "") << "no line while the recoil force is off";

    run("ObjectTemplate.recoil.hasRecoilForce 1\n"
        "ObjectTemplate.recoil.recoilForceLeftRight CRD_NONE/-0.25/0/0\n"
        "ObjectTemplate.recoil.recoilGraphFrameCount 4\n"
        "ObjectTemplate.recoil.recoilGraphExponent 3.5\n"
        "ObjectTemplate.recoil.recoilGraphTotalMovement 1.25");
    // Turning the force on brings out the three values set earlier together with the new ones, in
    // the order of the save. The goBackOnRecoil line is there because 0 is not its default.
    EXPECT_EQ(componentLines("SoldierBasedRecoilComp"),
              "ObjectTemplate.recoil.hasRecoilForce 1\n"
              "ObjectTemplate.recoil.goBackOnRecoil 0\n"
              "ObjectTemplate.recoil.recoilForceUp CRD_UNIFORM/0.5/1.5/1\n"
              "ObjectTemplate.recoil.recoilForceLeftRight CRD_NONE/-0.25/0/0\n"
              "ObjectTemplate.recoil.zoomModifier 0.5\n"
              "ObjectTemplate.recoil.recoilGraphFrameCount 4\n"
              "ObjectTemplate.recoil.recoilGraphExponent 3.5\n"
              "ObjectTemplate.recoil.recoilGraphTotalMovement 1.25\n");
    expectComponentReadsBack("SoldierBasedRecoilComp");

    // At their defaults the two forces write nothing.
    templates->deleteTemplates(false);
    // With nothing but the switch set, the save is one line, so the graph settings, the zoom
    // modifier and goBackOnRecoil are also left out at their defaults.
    gunWith("SoldierBasedRecoilComp", "ObjectTemplate.recoil.hasRecoilForce 1");
    EXPECT_EQ(componentLines("SoldierBasedRecoilComp"), "ObjectTemplate.recoil.hasRecoilForce 1\n");
}

TEST_F(DeviationRecoilTest, WeaponRecoilSpeedsGiveRatesAndSaveBack)
{
    gunWith("WeaponBasedRecoilComp");
    WeaponBasedRecoilComp* r = component<WeaponBasedRecoilComp>();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(componentLines("WeaponBasedRecoilComp"), "");

    // The rate is 3.14 divided by the speed, and the GB rate is half of that: a speed of 2 gives
    // 1.57 and 0.785. A speed of 0 gives a rate of 0 in place of a division by zero, and a
    // negative speed keeps its sign.
    const struct {
        float speed, rate, rateGB;
    } speeds[] = {{2.0f, 1.57f, 0.785f}, {0.0f, 0.0f, 0.0f}, {-3.14f, -1.0f, -0.5f}};
    for (const auto& s : speeds) {
        r->setRecoilSpeed(s.speed);
        r->setRecoilSpeedGB(s.speed);
        EXPECT_FLOAT_EQ(r->getRecoilRate(), s.rate) << s.speed;
        EXPECT_FLOAT_EQ(r->getRecoilRateGB(), s.rateGB) << s.speed;
    }
    // A speed so small that the division overflows keeps a finite rate.
    r->setRecoilSpeed(1e-39f);
    // 3.14 / 1e-39 is about 3e39, beyond the largest float of about 3.4e38, so a plain division
    // would give infinity.
    EXPECT_TRUE(std::isfinite(r->getRecoilRate()));

    run("ObjectTemplate.recoil.recoilSpeed 4\n"
        "ObjectTemplate.recoil.recoilSpeedGB 0.5\n"
        "ObjectTemplate.recoil.recoilForce 0.2\n"
        "ObjectTemplate.recoil.recoilSize 0.1\n"
        "ObjectTemplate.recoil.cameraRecoilSpeed 6\n"
        "ObjectTemplate.recoil.cameraRecoilSize 0.05");
    // The console commands must derive the rates just as the direct setters do: 3.14 / 4 = 0.785
    // here, and 1.57 / 0.5 = 3.14 for the GB rate.
    EXPECT_FLOAT_EQ(r->getRecoilRate(), 0.785f);
    EXPECT_FLOAT_EQ(r->getRecoilRateGB(), 3.14f);
    // Reading the command gives the speed that was entered, not the rate derived from it. The save
    // below also writes speeds, so reading it back derives the same rates again.
    EXPECT_EQ(line("ObjectTemplate.recoil.recoilSpeedGB"), "0.5");
    EXPECT_EQ(componentLines("WeaponBasedRecoilComp"), "ObjectTemplate.recoil.recoilSize 0.1\n"
                                                       "ObjectTemplate.recoil.recoilSpeed 4\n"
                                                       "ObjectTemplate.recoil.recoilSpeedGB 0.5\n"
                                                       "ObjectTemplate.recoil.recoilForce 0.2\n"
                                                       "ObjectTemplate.recoil.cameraRecoilSpeed 6\n"
                                                       "ObjectTemplate.recoil.cameraRecoilSize 0.05\n");
    expectComponentReadsBack("WeaponBasedRecoilComp");
    EXPECT_EQ(line("ObjectTemplate.recoil.hasRecoilForce 1"), weapontest::kUnknownCommand);
}

TEST_F(DeviationRecoilTest, ComponentsAnswerTheirClassAndFamilyBase)
{
    // The family number finds the component on the template, the class id names the exact class,
    // and the base is shared by all classes of one family.
    const struct {
        const char* name;
        int family, classId, base;
    } cases[] = {
        {"SoldierDeviationComp", 50428, 38113, 38102}, {"SimpleDeviationComp", 50428, 38114, 38102},
        {"TargetDeviationComp", 50428, 38126, 38102},  {"SoldierBasedRecoilComp", 50424, 38115, 38103},
        {"WeaponBasedRecoilComp", 50424, 38116, 38103},
    };
    // One gun serves all the cases. Each new component therefore has to take the place of the
    // previous one in its family, or the class id check would see the old one.
    run("ObjectTemplate.create GenericFireArm gun");
    for (const auto& c : cases) {
        line(std::string("ObjectTemplate.createComponent ") + c.name);
        world::ITemplateComponent* comp = templates->findTemplate("gun")->getComponent(c.family);
        ASSERT_NE(comp, nullptr) << c.name;
        EXPECT_EQ(comp->getClassId(), c.classId) << c.name;
        EXPECT_EQ(comp->castToClass(c.classId), comp) << c.name;
        EXPECT_EQ(comp->castToClass(c.base), comp) << c.name;
        // Asks for a class the component is not. That is 38113, except for the class that has this
        // id itself, which is asked for 38114.
        EXPECT_EQ(comp->castToClass(c.classId == 38113 ? 38114 : 38113), nullptr) << c.name;
        // Each makes a runtime half that answers its family's runtime id.
        core::IRefCounted* runtime = comp->createRuntimeComponent();
        ASSERT_NE(runtime, nullptr) << c.name;
        // The runtime half is checked through the id of its family, 50428 for deviation and
        // otherwise recoil, since the classes of a family share one runtime interface.
        EXPECT_NE(runtime->queryInterface(c.family == 50428 ? game::kIdDeviationComp : game::kIdRecoilComp), nullptr)
            << c.name;
        // The caller owns the reference that createRuntimeComponent returns, so it is released
        // here.
        runtime->release();
    }
}

} // namespace
