// Rotational bundle objects: stepping of each axis (both steppings), limits
// and wrapping, remembered input, snapping, rest and the update list, input
// actions, EMP damping, and parts without a parent.

#include "TemplateTestSupport.h"
#include "ViewTestSupport.h"

#include "Core/Vars.h"
#include "Game/Objects/Base/RotationalBundle.h"
#include "Game/Objects/Base/RotationalBundleTemplate.h"
#include "IO/Input/InputNames.h"
#include "Scene/Object/ObjectUtils.h"

#include <cmath>

using namespace world;
using viewtest::record;

namespace {

// A thirtieth of a second; the expected angles in the tables follow from it. A rate of 90 degrees
// a second gives 3 degrees a step, 720 gives 24, and half a second is 15 steps.
constexpr float kStep = 1.0f / 30.0f;

class RotationalBundleTest : public templatetest::TemplateFixture {
protected:
    // The vehicle is null if a test stopped before build() made it. It goes before the base
    // fixture is torn down, because its templates come from there. One test sets "rot-use-old" to
    // 0, and without the reset the tests after it would run with that stepping.
    void TearDown() override
    {
        if (vehicle)
            vehicle->destroy(true);
        core::Vars::assign("rot-use-old", "1");
        TemplateFixture::TearDown();
    }
    // A vehicle whose one part is the rotational bundle "part", set up by
    // the script lines.
    RotationalBundle* build(const std::string& partLines)
    {
        // The order matters: property lines act on the active template, so partLines must stand
        // between the two create commands. Its last line needs its own line break, or the next
        // command would be joined to it.
        run("ObjectTemplate.create RotationalBundle part\n" + partLines +
            "ObjectTemplate.create Bundle vehicle\nObjectTemplate.addTemplate part\n");
        vehicle = new viewtest::StandInVehicle(
            static_cast<BundleTemplate*>(templates->findTemplate("vehicle", kClassIdBundleTemplate)));
        vehicle->initialize();
        // The vehicle template holds one child template, so the first child is the part. The cast
        // is not checked at run time; a missing child comes back as null.
        return static_cast<RotationalBundle*>(vehicle->getFirstChild());
    }
    // One frame as the tests see it: the input is stored first, then update() moves the part by
    // it. Tests that need just one half call that half themselves.
    void step(RotationalBundle* part, const io::PlayerInputFrame& input)
    {
        part->handlePlayerInput(&driver, input, kStep, 0);
        part->update(kStep, 0);
    }

    // Set by build() and destroyed in TearDown(), so a test does not destroy it itself.
    viewtest::StandInVehicle* vehicle = nullptr;
    // The vehicle may point to this as its occupant. As a fixture member it outlives the vehicle,
    // which is gone by the end of TearDown().
    viewtest::StandInPlayer driver{0};
};

TEST_F(RotationalBundleTest, TurretStepsToItsLimitAndBack)
{
    RotationalBundle* turret =
        build("ObjectTemplate.automaticReset 1\nObjectTemplate.maxSpeed 1/0/0\nObjectTemplate.acceleration 90/0/0\n"
              "ObjectTemplate.maxRotation 45/0/0\nObjectTemplate.inputToYaw PIYaw\n");
    ASSERT_NE(turret, nullptr);
    vehicle->occupant = &driver;
    // Steps with full input, then with none; the yaw after each.
    struct Row {
        int steps;
        float input;
        float yaw;
    };
    // The rows go on from each other. Each step moves 90 / 30 = 3 degrees: 3, 6, then 13 more
    // steps make 6 + 39 = 45, where the limit holds it. With no input automaticReset takes it
    // back: 42, then 42 - 39 = 3, then 0, where it stays.
    const Row rows[] = {{1, 1.0f, 3.0f}, {1, 1.0f, 6.0f}, {13, 1.0f, 45.0f}, {5, 1.0f, 45.0f},
                        {1, 0.0f, 42.0f}, {13, 0.0f, 3.0f}, {1, 0.0f, 0.0f},  {5, 0.0f, 0.0f}};
    for (const Row& row : rows) {
        for (int i = 0; i < row.steps; ++i)
            step(turret, record({{io::PIYaw, row.input}}));
        EXPECT_NEAR(turret->getRotation().x, row.yaw, 1e-3f) << row.steps << " x " << row.input;
    }
    EXPECT_EQ(turret->getRotationSpeed().x, 0.0f);
    // The transformation carries the yaw.
    math::Vec3 triple = rotationTriple(turret->getTransformation());
    // The last row left the yaw at 0, so the triple read from the matrix must show 0 as well.
    EXPECT_NEAR(triple.x, 0.0f, 1e-3f);
}

TEST_F(RotationalBundleTest, ContinuousRotationWrapsWithinAFullTurn)
{
    RotationalBundle* rotor =
        build("ObjectTemplate.maxSpeed 1/0/0\nObjectTemplate.continousRotationSpeed 720/0/0\n");
    EXPECT_TRUE(rotor->isContinuous());
    // The flag is looked for on the root, so a part that turns continuously has to make itself
    // known to the whole object.
    EXPECT_TRUE(getRoot(rotor)->getFlags() & kFlagHasContinuousRotation);
    // Step count, yaw.
    const std::pair<int, float> rows[] = {{1, 24.0f}, {5, 120.0f}, {14, 336.0f}, {16, 24.0f}, {30, 0.0f}, {31, 24.0f}};
    // The count runs on across the rows, so the step numbers are totals. At 24 degrees a step, 14
    // steps give 336, 16 give 384, which is 24 after a full turn, and 30 give 720, which is 0.
    int done = 0;
    for (const auto& [steps, yaw] : rows) {
        for (; done < steps; ++done) {
            rotor->update(kStep, 0);
            // Checked after every single step. Exactly 360 is allowed, because step 15 lands on
            // it.
            ASSERT_LE(std::fabs(rotor->getRotation().x), 360.0f);
        }
        // 360 and 0 are the same turn.
        float d = std::fmod(rotor->getRotation().x - yaw, 360.0f);
        // Takes the shorter way round. A rotation of 359.99 against an expected 0 leaves a
        // difference of 359.99, which becomes -0.01 and passes.
        d = d > 180.0f ? d - 360.0f : d < -180.0f ? d + 360.0f : d;
        EXPECT_NEAR(d, 0.0f, 1e-2f) << steps;
    }
    // Without the idle rule: it never leaves the update list.
    for (int i = 0; i < 60; ++i)
        rotor->update(kStep, 0);
    // Those 60 steps are two seconds, well past the half second of rest after which an idle part
    // leaves the list.
    EXPECT_TRUE(rotor->getFlags() & OFHasUpdate);
}

TEST_F(RotationalBundleTest, ExcessInputIsSpreadOverSteps)
{
    // Acceleration high enough that the speed reaches its target at once:
    // the speed shows the effective input times maxSpeed.
    RotationalBundle* part = build("ObjectTemplate.maxSpeed 30/0/0\nObjectTemplate.acceleration 100000/0/0\n"
                                   "ObjectTemplate.inputToYaw PIYaw\nObjectTemplate.rememberExcessInput 1\n");
    vehicle->occupant = &driver;
    // An input of 3 is spent at most 1 per step: the first step uses 1 and keeps 2, the next two
    // use 1 each, and the fourth has nothing left. The speed is therefore 30 three times and then
    // 0.
    const std::pair<float, float> rows[] = {{3.0f, 30.0f}, {0.0f, 30.0f}, {0.0f, 30.0f}, {0.0f, 0.0f}};
    for (const auto& [input, speed] : rows) {
        step(part, record({{io::PIYaw, input}}));
        EXPECT_EQ(part->getRotationSpeed().x, speed) << input;
    }
    // Input of the other sign drops what is left.
    step(part, record({{io::PIYaw, 3.0f}}));
    // Of the 3 given, 1 was used in this step and 2 wait for later ones.
    EXPECT_EQ(part->getExcessInput().x, 2.0f);
    step(part, record({{io::PIYaw, -0.5f}}));
    EXPECT_EQ(part->getExcessInput().x, 0.0f);
    // The speed is -0.5 * 30 = -15, so the new input acts alone. Had the 2 been added, the sum of
    // 1.5 would still have driven the part forward at 30.
    EXPECT_EQ(part->getRotationSpeed().x, -15.0f);
}

TEST_F(RotationalBundleTest, SnapToZeroAndPINone)
{
    RotationalBundle* part = build("ObjectTemplate.maxSpeed 30/30/0\nObjectTemplate.acceleration 60/60/0\n"
                                   "ObjectTemplate.inputToYaw PIYaw\nObjectTemplate.snapToZeroOnNoInput 1\n");
    vehicle->occupant = &driver;
    // Both axes get full input, but the script binds yaw alone. Pitch has a speed and an
    // acceleration too, so the missing input action is what keeps it still.
    for (int i = 0; i < 10; ++i)
        step(part, record({{io::PIYaw, 1.0f}, {io::PIPitch, 1.0f}}));
    EXPECT_GT(part->getRotation().x, 0.0f);
    // Pitch has no input action (PINone): it never moved.
    EXPECT_EQ(part->getRotation().y, 0.0f);
    EXPECT_EQ(part->getInput().y, 0.0f);
    // A single step without input must bring both the angle and the speed to exactly 0, with no
    // gradual return.
    step(part, record({{io::PIYaw, 0.0f}}));
    EXPECT_EQ(part->getRotation().x, 0.0f);
    EXPECT_EQ(part->getRotationSpeed().x, 0.0f);
}

TEST_F(RotationalBundleTest, SecondSteppingReturnsExactlyToRest)
{
    // Set before build(), so that the part is made and stepped under the same value.
    core::Vars::assign("rot-use-old", "0");
    RotationalBundle* part = build("ObjectTemplate.automaticReset 1\nObjectTemplate.maxSpeed 90/0/0\n"
                                   "ObjectTemplate.acceleration 90/0/0\nObjectTemplate.inputToYaw PIYaw\n");
    vehicle->occupant = &driver;
    // Puts the part away from rest without any input, so that what follows is the return alone.
    part->setRotation(math::Vec3(10.0f, 0.0f, 0.0f));
    float previous = 10.0f;
    int steps = 0;
    // The limit of 200 steps ends the loop if the part never reaches exactly 0. Inside, the angle
    // must shrink at every step and not pass below 0, which rules out both stalling and
    // overshooting.
    while (part->getRotation().x != 0.0f && steps < 200) {
        step(part, record({}));
        EXPECT_LT(part->getRotation().x, previous);
        EXPECT_GE(part->getRotation().x, 0.0f);
        previous = part->getRotation().x;
        ++steps;
    }
    EXPECT_EQ(part->getRotation().x, 0.0f);
    EXPECT_EQ(part->getRotationSpeed().x, 0.0f);
    // One more step shows that rest is stable and the part does not start to swing again.
    step(part, record({}));
    EXPECT_EQ(part->getRotation().x, 0.0f);
}

TEST_F(RotationalBundleTest, NoMaxSpeedNoMotion)
{
    // No maxSpeed is given, while acceleration, input and the regulate settings are. None of these
    // may move the part by themselves.
    RotationalBundle* part = build("ObjectTemplate.acceleration 90/90/90\nObjectTemplate.inputToYaw PIYaw\n"
                                   "ObjectTemplate.regulateVector 1/0/0\nObjectTemplate.regulateFromParent 0\n");
    vehicle->occupant = &driver;
    for (int i = 0; i < 10; ++i)
        step(part, record({{io::PIYaw, 1.0f}}));
    // The exact comparison also fails for NaN, so a bad division would show up here.
    EXPECT_EQ(part->getRotation().x, 0.0f);
    EXPECT_EQ(part->getRotationSpeed().x, 0.0f);
}

TEST_F(RotationalBundleTest, RestTakesThePartOffTheUpdateListUntilInput)
{
    RotationalBundle* part =
        build("ObjectTemplate.maxSpeed 30/0/0\nObjectTemplate.acceleration 60/0/0\nObjectTemplate.inputToYaw PIYaw\n");
    step(part, record({{io::PIYaw, 1.0f}}));
    // update() goes on using the stored input, so it has to be cleared once before the loop, which
    // calls update() alone.
    part->handlePlayerInput(&driver, record({}), kStep, 0);
    // Slowing down counts as motion; then half a second of rest.
    int steps = 0;
    while ((part->getFlags() & OFHasUpdate) && steps < 200) {
        part->update(kStep, 0);
        ++steps;
    }
    EXPECT_FALSE(part->getFlags() & OFHasUpdate);
    // Half a second of rest is 15 steps of 1/30. Slowing down comes before it and adds its own
    // steps, so this is a lower bound.
    EXPECT_GE(steps, 15);
    part->handlePlayerInput(&driver, record({{io::PIYaw, 1.0f}}), kStep, 0);
    // Input alone puts the part back on the list, with no update() in between, and the idle timer
    // is full again.
    EXPECT_TRUE(part->getFlags() & OFHasUpdate);
    EXPECT_EQ(part->getIdleTimer(), 0.5f);
    // An occupied position keeps it on the list.
    part->handlePlayerInput(&driver, record({}), kStep, 0);
    // The input was cleared first, so the occupied position is the one thing left to hold the part
    // on the list. The 60 steps are four times the idle time.
    vehicle->positionOccupied = true;
    for (int i = 0; i < 60; ++i)
        part->update(kStep, 0);
    EXPECT_TRUE(part->getFlags() & OFHasUpdate);
}

TEST_F(RotationalBundleTest, EmpDampsTheRecordAxes)
{
    RotationalBundle* part = build("ObjectTemplate.maxSpeed 30/0/0\nObjectTemplate.acceleration 60/0/0\n"
                                   "ObjectTemplate.inputToYaw PIThrottle\n");
    viewtest::StandInArmor armor;
    // The armor is a local object while the vehicle lives until TearDown(), so the extension has
    // to be taken off again before the test ends.
    vehicle->setExtension(kExtArmor, &armor);
    // Level, steps, input that reaches the axis.
    struct Row {
        int level;
        int numStep;
        float input;
    };
    // The input is scaled by 1 - level / numStep: 1 of 4 leaves 0.75 and 4 of 4 leaves nothing.
    // With numStep 0 there is nothing to divide by and the input passes whole.
    const Row rows[] = {{0, 4, 1.0f}, {1, 4, 0.75f}, {4, 4, 0.0f}, {2, 0, 1.0f}};
    for (const Row& row : rows) {
        armor.level = row.level;
        armor.numStep = row.numStep;
        // No update() follows, so the damping must already be in the input that
        // handlePlayerInput() stores.
        part->handlePlayerInput(&driver, record({{io::PIThrottle, 1.0f}}), kStep, 0);
        EXPECT_EQ(part->getInput().x, row.input) << row.level << "/" << row.numStep;
    }
    vehicle->setExtension(kExtArmor, nullptr);
}

TEST_F(RotationalBundleTest, ZeroMultiplyAndNoParentKeepTransformsFinite)
{
    RotationalBundle* part = build("ObjectTemplate.maxSpeed 30/0/0\nObjectTemplate.acceleration 60/0/0\n"
                                   "ObjectTemplate.inputToYaw PIYaw\nObjectTemplate.multiply 0\n"
                                   "ObjectTemplate.ignoreParentRotation 1/1/1\n");
    vehicle->occupant = &driver;
    for (int i = 0; i < 5; ++i) {
        step(part, record({{io::PIYaw, 1.0f}}));
        math::Mat4 turn;
        turn.setRotationDegrees(10.0f * i, 0.0f, 0.0f);
        // The parent takes a new heading after each step, from 0 to 40 degrees, so that cancelling
        // its turn on all three axes is exercised together with the zero multiply.
        vehicle->setAbsoluteTransformation(turn);
    }
    for (float f : part->getAbsoluteTransformation().m)
        EXPECT_TRUE(std::isfinite(f));
    EXPECT_TRUE(std::isfinite(part->getRotation().x));

    // A rotational bundle without a parent.
    IObject* alone = templates->findTemplate("part")->createObject();
    // Made from the part's own template and initialized with no vehicle above it, so input, update
    // and transformation have to cope without a parent.
    alone->initialize();
    auto* loose = static_cast<RotationalBundle*>(alone);
    loose->handlePlayerInput(&driver, record({{io::PIYaw, 1.0f}}), kStep, 0);
    loose->update(kStep, 0);
    for (float f : alone->getAbsoluteTransformation().m)
        EXPECT_TRUE(std::isfinite(f));
    // It hangs under no vehicle, so TearDown() would not reach it.
    alone->destroy(true);
}

TEST_F(RotationalBundleTest, PartsThatCancelTheParentsTurn)
{
    RotationalBundle* part = build("ObjectTemplate.maxSpeed 30/0/0\nObjectTemplate.acceleration 60/0/0\n"
                                   "ObjectTemplate.inputToYaw PIYaw\nObjectTemplate.ignoreParentRotation 1/0/0\n");
    EXPECT_TRUE(part->ignoresParentRotation());
    vehicle->occupant = &driver;
    // Row 2 is the direction the part faces, copied before the parent turns.
    const math::Vec3 forward = part->getAbsoluteTransformation().getRow(2);
    vehicle->setAbsoluteTransformation(rotationFromTriple(math::Vec3(30.0f, 0.0f, 0.0f)));
    // The part keeps facing where it faced; its rotation state took the
    // difference.
    const math::Vec3 after = part->getAbsoluteTransformation().getRow(2);
    // Both rows have unit length, so a dot product of 1 means the same direction. No step is run:
    // moving the parent is enough to trigger the correction.
    EXPECT_NEAR(math::Vec3::dot(forward, after), 1.0f, 1e-4f);
    // The size is compared without its sign, since the point is that the part took up all 30
    // degrees.
    EXPECT_NEAR(std::fabs(part->getRotation().x), 30.0f, 1e-2f);
}

} // namespace
