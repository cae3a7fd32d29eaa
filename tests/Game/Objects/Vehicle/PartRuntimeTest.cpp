// The runtime objects of the spring, floating bundle, wing, landing gear and
// rotor parts on a vehicle without a physics node of its own: the engine a
// wheel finds, the destroying ground material, the hull's depth offset, the
// wing's flap and lift angles, the gear's moves and snap, and the rotor's
// spin, spin-down and blurred look.

#include "VehiclePartTestSupport.h"
#include "../Base/ViewTestSupport.h"

#include "Core/SimulationClock.h"
#include "Game/Objects/Vehicle/EngineBase.h"
#include "Game/Objects/Vehicle/FloatingBundleObject.h"
#include "Game/Objects/Vehicle/LandingGearObject.h"
#include "Game/Objects/Vehicle/LandingGearTemplate.h"
#include "Game/Objects/Vehicle/RotorObject.h"
#include "Game/Objects/Vehicle/SpringObject.h"
#include "Game/Objects/Vehicle/WingObject.h"
#include "IO/Input/InputNames.h"
#include "Physics/FloatingBundlePhysicsNode.h"
#include "Physics/IPhysicsNode.h"
#include "Physics/PhysicsNode.h"
#include "Scene/Object/ObjectUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

// Thirty steps make one second. The gear test counts on this: 11 steps are about 0.37 s, inside
// its 0.5 s delay, and 31 steps are about 1.03 s, past it.
constexpr float kPartTestStep = 1.0f / 30.0f;

// A game that records the objects it is asked to destroy and the
// networkables it is asked to make.
class RecordingGame : public worldtest::TestGame {
public:
    // Only notes the pointer and reports success. The object stays alive, so a test can go on
    // using the vehicle it has just had "destroyed".
    bool destroyObject(world::IObject* object) override
    {
        destroyed.push_back(object);
        return true;
    }
    // Notes the template name and class id and makes nothing. The name rather than the pointer is
    // kept, so the list can be compared with plain text.
    bool createNetworkable(world::IObject* object, int classId) override
    {
        networkables.emplace_back(object->getTemplate()->getName(), classId);
        return true;
    }
    std::vector<world::IObject*> destroyed;
    std::vector<std::pair<std::string, int>> networkables;
};

// Each test describes a small vehicle in script lines, builds it with buildVehicle, picks out its
// parts and drives them by hand with events, input and updates. No game loop runs, so a part moves
// only when the test calls it, and the clock moves only when the test sets or advances the tick.
class PartRuntimeTest : public vehicleparttest::VehiclePartFixture {
protected:
    // The vehicle goes first, while the base fixture it was built from is still up. The gear
    // switch and the tick are shared by the whole process, so leaving either changed would leak
    // into the next test: a switch left on would raise its gear.
    void TearDown() override
    {
        if (vehicle)
            vehicle->destroy(true);
        game::landingGearDebugForceUp() = false;
        core::setTick(0);
        VehiclePartFixture::TearDown();
    }
    // Builds the vehicle "vehicle" whose parts the lines added.
    void buildVehicle(const std::string& lines)
    {
        // The lines must create a Bundle named "vehicle", because the lookup below relies on that
        // name and class. A template has to be created before an addTemplate line refers to it, so
        // the tests list the innermost parts first and the vehicle last.
        run(lines);
        vehicle = new viewtest::StandInVehicle(
            static_cast<world::BundleTemplate*>(templates->findTemplate("vehicle", world::kClassIdBundleTemplate)));
        vehicle->initialize();
    }
    // Depth-first search that begins with the object itself, so it can return `from`. It gives
    // nullptr when nothing in the tree is a T. `from` must not be null, as its children are walked
    // when it is not a match.
    template <class T>
    T* find(world::IObject* from)
    {
        if (auto* found = dynamic_cast<T*>(from))
            return found;
        // One child's whole subtree is searched before its next sibling. A part deep under the
        // first child therefore wins over a direct child further along.
        for (world::IObject* c = from->getFirstChild(); c; c = c->getNextSibling())
            if (T* found = find<T>(c))
                return found;
        return nullptr;
    }

    // Owned by the test and destroyed in TearDown. Null means there is nothing to destroy, so a
    // test that destroys its vehicle early must also clear this.
    viewtest::StandInVehicle* vehicle = nullptr;
};

TEST_F(PartRuntimeTest, WheelFindsTheNearestEngineAboveItAndDestroysOnMaterial666)
{
    // The wheel hangs under the motor, while `loose` is only the motor's sibling. Being in the
    // same vehicle as an engine is not enough: it has to be among the parents.
    buildVehicle("ObjectTemplate.create Spring wheel\n"
                 "ObjectTemplate.create Engine motor\nObjectTemplate.engineType c_ETCar\n"
                 "ObjectTemplate.addTemplate wheel\n"
                 "ObjectTemplate.create Spring loose\n"
                 "ObjectTemplate.create Bundle vehicle\nObjectTemplate.addTemplate motor\n"
                 "ObjectTemplate.addTemplate loose\n");
    auto* engine = find<game::EngineBase>(vehicle);
    ASSERT_NE(engine, nullptr);
    auto* wheel = find<game::SpringObject>(engine);
    ASSERT_NE(wheel, nullptr);
    // The engine is asked for twice, since the second answer must match the first. The cast picks
    // the engine's wheel interface, which is the type the wheel hands out.
    EXPECT_EQ(wheel->getEngine(), static_cast<physics::IWheelEngine*>(engine));
    EXPECT_EQ(wheel->getEngine(), static_cast<physics::IWheelEngine*>(engine));
    ASSERT_NE(physics::getPhysicsNode(wheel), nullptr);
    EXPECT_TRUE(wheel->hasSpringNode());
    // A wheel with no engine above it drives nothing.
    game::SpringObject* loose = nullptr;
    // Looks at direct children only. The find helper would go down into the motor first and return
    // the wheel there instead of the loose one.
    for (world::IObject* c = vehicle->getFirstChild(); c; c = c->getNextSibling())
        if (auto* s = dynamic_cast<game::SpringObject*>(c))
            loose = s;
    ASSERT_NE(loose, nullptr);
    EXPECT_EQ(loose->getEngine(), nullptr);

    // Occupancy follows events 2 and 3.
    wheel->handleEvent(2, 0, 0);
    EXPECT_TRUE(wheel->isOccupied());
    wheel->handleEvent(3, 0, 0);
    EXPECT_FALSE(wheel->isOccupied());

    RecordingGame recording;
    world::setWorldGame(&recording);
    const math::Vec3 up(0.0f, 1.0f, 0.0f);
    // Material 666 must pass the root vehicle to the game, not the wheel that touched the ground,
    // and must do it once. The hit is still noted as the wheel's contact material.
    EXPECT_TRUE(wheel->onHit(nullptr, math::Vec3(), up, math::Vec3(), 666, 0, nullptr, nullptr));
    ASSERT_EQ(recording.destroyed.size(), 1u);
    EXPECT_EQ(recording.destroyed[0], static_cast<world::IObject*>(vehicle));
    EXPECT_EQ(wheel->getContactMaterial(), 666);
    // On a client the contact is only swallowed.
    recording.server = false;
    // The list still holds the entry from the server's hit, so a size of 1 means this second hit
    // added nothing. The return value is true in both cases.
    EXPECT_TRUE(wheel->onHit(nullptr, math::Vec3(), up, math::Vec3(), 666, 0, nullptr, nullptr));
    EXPECT_EQ(recording.destroyed.size(), 1u);
    // Other ground is an ordinary contact until the next update.
    wheel->onHit(nullptr, math::Vec3(), up, math::Vec3(0.0f, -0.5f, 0.0f), 3, 0, nullptr, nullptr);
    EXPECT_TRUE(wheel->hasContact());
    EXPECT_EQ(wheel->getContactMaterial(), 3);
    // A contact lasts until an update clears it, so it has to be reported again by a new hit to
    // stay set.
    wheel->update(kPartTestStep, 3);
    EXPECT_FALSE(wheel->hasContact());
    world::setWorldGame(&game);
}

TEST_F(PartRuntimeTest, EnginesAndWheelsThatNameANetworkableInfoGetTheirGhosts)
{
    RecordingGame recording;
    // Has to be in place before the vehicle is built, because the networkables are asked for
    // during buildVehicle. Setting it afterwards would record nothing.
    world::setWorldGame(&recording);
    // plain_wheel differs from wheel only in having no networkableInfo line. It must be missing
    // from the record, which shows that the info and not the kind of part decides.
    buildVehicle("ObjectTemplate.create Spring wheel\nObjectTemplate.networkableInfo part_info\n"
                 "ObjectTemplate.create Spring plain_wheel\n"
                 "ObjectTemplate.create Engine motor\nObjectTemplate.networkableInfo part_info\n"
                 "ObjectTemplate.addTemplate wheel\nObjectTemplate.addTemplate plain_wheel\n"
                 "ObjectTemplate.create Bundle vehicle\nObjectTemplate.addTemplate motor\n");
    // The recording game is a local of this test, so the fixture's game takes its place again as
    // soon as the build is over.
    world::setWorldGame(&game);
    const std::vector<std::pair<std::string, int>> expected = {{"motor", 39011}, {"wheel", 39004}};
    // Sorted by name, then class id, so the test does not depend on whether the motor or its wheel
    // asks first.
    auto sorted = recording.networkables;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, expected);
}

TEST_F(PartRuntimeTest, HullWithoutPitchRangeKeepsItsOffsetAtZero)
{
    // Both parts take the same pitch input and have a speed and an acceleration. Only `tilting`
    // has a rotation range, -10 to 10 in y, so a difference in the outcome comes down to the
    // range.
    buildVehicle("ObjectTemplate.create FloatingBundle hull\nObjectTemplate.inputToPitch PIPitch\n"
                 "ObjectTemplate.maxSpeed 0/1/0\nObjectTemplate.acceleration 0/10/0\n"
                 "ObjectTemplate.create FloatingBundle tilting\nObjectTemplate.inputToPitch PIPitch\n"
                 "ObjectTemplate.maxRotation 0/10/0\nObjectTemplate.minRotation 0/-10/0\n"
                 "ObjectTemplate.maxSpeed 0/5/0\nObjectTemplate.acceleration 0/50/0\n"
                 "ObjectTemplate.create Bundle vehicle\nObjectTemplate.addTemplate hull\n"
                 "ObjectTemplate.addTemplate tilting\n");
    auto* hull = dynamic_cast<game::FloatingBundleObject*>(vehicle->getFirstChild());
    ASSERT_NE(hull, nullptr);
    auto* tilting = dynamic_cast<game::FloatingBundleObject*>(hull->getNextSibling());
    ASSERT_NE(tilting, nullptr);
    viewtest::StandInPlayer driver{0};
    // One second of full pitch input. Each step hands over the input before the update that acts
    // on it.
    for (int i = 0; i < 30; ++i)
        for (game::FloatingBundleObject* part : {hull, tilting}) {
            part->handlePlayerInput(&driver, viewtest::record({{io::PIPitch, 1.0f}}), kPartTestStep, 3);
            part->update(kPartTestStep, 3);
        }
    EXPECT_EQ(hull->getBuoyancyOffset(), 0.0f);
    auto* node = dynamic_cast<physics::FloatingBundlePhysicsNode*>(physics::getPhysicsNode(tilting));
    ASSERT_NE(node, nullptr);
    // Positive input turns the part towards positive y, and the offset is that angle with its sign
    // changed, so it ends below zero. The physics node must carry the very same number, not a
    // separately computed one.
    EXPECT_LT(tilting->getBuoyancyOffset(), 0.0f);
    EXPECT_EQ(node->getDepthOffset(), tilting->getBuoyancyOffset());
    EXPECT_EQ(tilting->getBuoyancyOffset(), -tilting->getRotation().y);
    // No line sets the hull height, so this is the template's default.
    EXPECT_FLOAT_EQ(hull->getHullHeight(), 1.0f);
}

TEST_F(PartRuntimeTest, WingFlapAndLiftAngles)
{
    // The flap is set to 10 in each case. The even split then expects 10 * 1 / (1 + 1) = 5, and
    // with flapLift 0 the flap adds nothing, which leaves 0 - 3 = -3.
    const struct {
        const char* lines;
        float lift;
    } cases[] = {
        // flapLift 0: the lift angle is -pitchOffset whatever the flap.
        {"ObjectTemplate.flapLift 0\nObjectTemplate.pitchOffset 3\n", -3.0f},
        // wingLift + flapLift 0: the same, without a NaN.
        {"ObjectTemplate.flapLift 0\nObjectTemplate.wingLift 0\nObjectTemplate.pitchOffset 3\n", -3.0f},
        // An even split: half the flap.
        {"ObjectTemplate.flapLift 1\nObjectTemplate.wingLift 1\n", 5.0f},
    };
    for (const auto& c : cases) {
        buildVehicle(std::string("ObjectTemplate.create Wing wing\n") + c.lines +
                     "ObjectTemplate.maxRotation 0/10/0\nObjectTemplate.minRotation 0/-10/0\n"
                     "ObjectTemplate.create Bundle vehicle\nObjectTemplate.addTemplate wing\n");
        auto* wing = dynamic_cast<game::WingObject*>(vehicle->getFirstChild());
        ASSERT_NE(wing, nullptr);
        // Idle in a vehicle until a player enters.
        EXPECT_FALSE(wing->getFlags() & world::OFHasUpdate);
        // Event 4 is what wakes the wing. Before it the update flag is off, so a game loop would
        // pass the wing by.
        wing->handleEvent(4, 0, 0);
        EXPECT_TRUE(wing->getFlags() & world::OFHasUpdate);
        // The rotation is set directly at its upper limit, so the expected angles don't depend on
        // how fast input would have turned the wing.
        wing->setRotation(math::Vec3(0.0f, 10.0f, 0.0f));
        wing->update(kPartTestStep, 3);
        EXPECT_FLOAT_EQ(wing->getFlapAngle(), 10.0f) << c.lines;
        EXPECT_FLOAT_EQ(wing->getLiftAngle(), c.lift) << c.lines;
        // Matters most for the case where both lift factors are 0, since a division by their sum
        // would give infinity or NaN.
        EXPECT_TRUE(std::isfinite(wing->getRegulatorLift(math::Vec3(0.0f, 0.0f, 50.0f), 2.0f)));
        // The vehicle is destroyed before the templates it was built from. The pointer is cleared
        // so that TearDown does not destroy it again, and the templates are deleted so that the
        // next case can create "wing" and "vehicle" anew.
        vehicle->destroy(true);
        vehicle = nullptr;
        templates->deleteTemplates(false);
    }
}

TEST_F(PartRuntimeTest, GearGoesUpWithTheDebugSwitchAndSnapsAfterIdleTicks)
{
    buildVehicle("ObjectTemplate.create LandingGear gear\n"
                 "ObjectTemplate.maxRotation 90/0/0\nObjectTemplate.minRotation 0/0/0\n"
                 "ObjectTemplate.maxSpeed 1/0/0\nObjectTemplate.acceleration 90/0/0\n"
                 "ObjectTemplate.gearUpDelay 0.5\n"
                 "ObjectTemplate.create Bundle vehicle\nObjectTemplate.addTemplate gear\n");
    auto* gear = dynamic_cast<game::LandingGearObject*>(vehicle->getFirstChild());
    ASSERT_NE(gear, nullptr);
    // A large jump from tick 0 counts as a long idle time, which is what makes the next update
    // snap instead of move.
    core::setTick(100);
    // The first update comes long after tick 0: the gear snaps down.
    gear->update(kPartTestStep, 3);
    EXPECT_FALSE(gear->isGearUp());
    EXPECT_EQ(gear->getRotation().x, 0.0f);
    // Without a ground below, only speed or the switch raises it; the up
    // delay runs first.
    game::landingGearDebugForceUp() = true;
    // One tick per update keeps the gap below the more than 5 idle ticks that cause a snap.
    // Without this care the gear would jump and the delay could not be seen.
    core::advanceTicks(1);
    gear->update(kPartTestStep, 3);
    // The gear counts as up as soon as it is told to go up, before it has turned at all. Use the
    // rotation, not this flag, to tell where it is.
    EXPECT_TRUE(gear->isGearUp());
    EXPECT_FALSE(gear->isGearWaiting());
    // Still within its up delay after a third of a second.
    for (int i = 0; i < 10; ++i) {
        core::advanceTicks(1);
        gear->update(kPartTestStep, 3);
    }
    EXPECT_EQ(gear->getRotation().x, 0.0f);
    // The 31 updates since the switch cover about 1.03 s. Taking off the 0.5 s delay leaves about
    // half a second of movement, enough to leave 0 but not to reach 90. The waiting flag is false
    // when the delay starts and true once it has run out.
    for (int i = 0; i < 20; ++i) {
        core::advanceTicks(1);
        gear->update(kPartTestStep, 3);
    }
    EXPECT_TRUE(gear->isGearWaiting());
    const float moving = gear->getRotation().x;
    EXPECT_GT(moving, 0.0f);
    EXPECT_LT(moving, 90.0f);
    // After more than 5 idle ticks it jumps to the end of its range.
    core::advanceTicks(6);
    gear->update(kPartTestStep, 3);
    EXPECT_EQ(gear->getRotation().x, 90.0f);
}

TEST_F(PartRuntimeTest, RotorSpinsWithItsEngineSwitchesLookAndSpinsDownOver3s)
{
    // Both rotors are siblings of the engine, not its children, so they can find it only by
    // engineName. The orphan names an engine that is not in the vehicle.
    buildVehicle("ObjectTemplate.create Engine heli_engine\nObjectTemplate.engineType c_ETHelicopter\n"
                 "ObjectTemplate.create Rotor rotor\nObjectTemplate.engineName heli_engine\n"
                 "ObjectTemplate.tolerance 0.2\nObjectTemplate.changeLodAt 0.5\n"
                 "ObjectTemplate.create Rotor orphan\nObjectTemplate.engineName nothing_here\n"
                 "ObjectTemplate.create Bundle vehicle\nObjectTemplate.addTemplate heli_engine\n"
                 "ObjectTemplate.addTemplate rotor\nObjectTemplate.addTemplate orphan\n");
    auto* engine = find<game::EngineBase>(vehicle);
    auto* rotor = dynamic_cast<game::RotorObject*>(engine->getNextSibling());
    ASSERT_NE(rotor, nullptr);
    auto* orphan = dynamic_cast<game::RotorObject*>(rotor->getNextSibling());
    ASSERT_NE(orphan, nullptr);
    // No player has entered yet, so after one update the rotor has dropped its update flag. From
    // here on the test calls spin itself.
    rotor->update(kPartTestStep, 3);
    orphan->update(kPartTestStep, 3);
    EXPECT_FALSE(rotor->getFlags() & world::OFHasUpdate);
    EXPECT_EQ(rotor->getEngine(), engine);
    EXPECT_EQ(orphan->getEngine(), nullptr);

    engine->handleEvent(game::kEngineEventPlayerEnters, 0, 0);
    engine->setRotation(math::Vec3(0.0f, 0.0f, 3.0f));
    // The look: sharp below changeLodAt + 0.1, blurred from it, sharp
    // again at changeLodAt - 0.1.
    const struct {
        float rpm;
        int state;
    } looks[] = {{0.2f, 0}, {0.55f, 0}, {0.6f, 1}, {0.45f, 1}, {0.4f, 0}};
    // The order of the rows matters. With changeLodAt 0.5 and tolerance 0.2 the band runs from 0.4
    // to 0.6, and inside it the look stays as it was: 0.55 is still sharp coming from 0.2, while
    // 0.45 is still blurred coming from 0.6.
    for (const auto& look : looks) {
        engine->setRpm(look.rpm);
        rotor->spin(kPartTestStep);
        EXPECT_EQ(rotor->getLodState(), look.state) << look.rpm;
    }
    EXPECT_NE(rotor->getAngle(2), 0.0f);
    // With no engine to follow, spin must leave the angle exactly where it was.
    orphan->spin(kPartTestStep);
    EXPECT_EQ(orphan->getAngle(2), 0.0f);

    // Stopped: the spin rate falls linearly from the last rate over 3 s.
    engine->handleEvent(game::kEngineEventDestroyed, 0, 0);
    float last = rotor->getAngle(2);
    rotor->spin(1.5f);
    EXPECT_FLOAT_EQ(rotor->getSpinDownTimer(), 1.5f);
    // Rates are per thirtieth of a second, so 1.5 s counts as 45 steps. The timer drops from 3 to
    // 1.5 first, and the lowered rate then holds for the whole call: 1.5 / 3 = 0.5 of the engine's
    // z rotation of 3, which is 1.5 a step. Averaging the rate over the call would give more.
    const float halfRate = (rotor->getAngle(2) - last) / (1.5f * 30.0f);
    EXPECT_NEAR(halfRate, 0.5f * 3.0f * 1.0f, 1e-3f);
    // Longer than the 1.5 s left, so this call runs the spin-down past its end. The angle is read
    // only afterwards, and one more step must not change it at all.
    rotor->spin(2.0f);
    last = rotor->getAngle(2);
    rotor->spin(kPartTestStep);
    EXPECT_EQ(rotor->getAngle(2), last);
}

TEST_F(PartRuntimeTest, GearGoesUpWithSpeedOverNoGroundAndStaysUpWithoutGroundBelow)
{
    buildVehicle("ObjectTemplate.create LandingGear gear\n"
                 "ObjectTemplate.maxRotation 90/0/0\nObjectTemplate.maxSpeed 1/0/0\nObjectTemplate.acceleration 90/0/0\n"
                 "ObjectTemplate.create Bundle vehicle\nObjectTemplate.addTemplate gear\n");
    auto* gear = dynamic_cast<game::LandingGearObject*>(vehicle->getFirstChild());
    ASSERT_NE(gear, nullptr);
    // The vehicle's extension keeps the node alive after the test gives up its own reference. The
    // release must therefore come after setExtension, and `node` stays usable in the loop below
    // for as long as the vehicle has it.
    auto* node = new physics::PhysicsNode();
    node->attach(vehicle);
    vehicle->setExtension(world::kExtPhysicsNode, node);
    node->release();
    // Nothing below: the height is unbounded, so the speed alone raises it,
    // and without ground within gearDownHeight it never comes down.
    const struct {
        float speed;
        bool up;
    } steps[] = {{50.0f, false}, {70.0f, true}, {65.0f, true}, {60.0f, true}, {10.0f, true}};
    // The gear carries its state from row to row, so the rows cannot be reordered. No line sets
    // gearUpSpeed; the default lies above 50 and no higher than 70. Slowing down to 10 does not
    // bring the gear back.
    for (const auto& s : steps) {
        node->setVelocity(math::Vec3(0.0f, 0.0f, s.speed));
        core::advanceTicks(1);
        gear->update(kPartTestStep, 3);
        EXPECT_EQ(gear->isGearUp(), s.up) << s.speed;
    }
    // A huge number stands for "no ground found", so callers can compare heights without a special
    // case.
    EXPECT_GT(gear->measureHeight(), 1e30f);
}

} // namespace
