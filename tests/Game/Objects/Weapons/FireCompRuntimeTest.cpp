// The trigger side every fire component shares, run on a real firearm:
// fire-rate modes, the end of a shot and its refires, the seeded start
// delay, and the tilt refusal.

#include "FireArmTestSupport.h"

#include "Core/Math/Matrix.h"
#include "Game/Objects/Weapons/FireComponents/FireCompRuntime.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

// A fire runtime with the shared behaviour only; the test starts shots and
// start delays itself.
class PlainFireRuntime final : public game::FireCompRuntime {
public:
    explicit PlainFireRuntime(game::FireComp* component) : FireCompRuntime(component) {}
    using FireCompRuntime::beginStartDelay;
    using FireCompRuntime::setState;
};

// Built on the single-fire template component, so the tests can set real rates, delays and limits
// on the rifle, while the runtime it makes is the plain one above. A weapon of a template that
// holds it runs just the shared trigger code.
class PlainFire final : public game::SingleFireComp {
public:
    core::IRefCounted* createRuntimeComponent() override
    {
        // The cast picks IObjectExtension as the base whose IRefCounted pointer is handed out.
        return static_cast<world::IObjectExtension*>(new PlainFireRuntime(this));
    }
};

// Puts a PlainFire on the rifle template before each test. A test sets it up through component and
// then makes a weapon with makeFire; the tilt limit and the ignored button are also changed after
// the weapon exists, and the runtime must follow them.
class FireCompRuntimeTest : public firearmtest::FireArmFixture {
protected:
    void SetUp() override
    {
        FireArmFixture::SetUp();
        component = new PlainFire;
        // The template holds its own reference from here on, so the one from new is given back on
        // the next line. The plain pointer is good only as long as the rifle keeps this component.
        rifle->setComponent(component->getFamilyId(), static_cast<world::ITemplateComponent*>(component));
        component->release();
    }

    // A weapon of the rifle template and its fire runtime.
    PlainFireRuntime* makeFire(game::GenericFireArm** weaponOut = nullptr)
    {
        game::GenericFireArm* weapon = makeWeapon(false);
        if (weaponOut)
            *weaponOut = weapon;
        // The result is cast first to the interface that the second id names and only then down to
        // the runtime. The downcast is unchecked, so the rifle must hold a PlainFire; a missing
        // extension comes out as null, which the tests assert against.
        auto* family = static_cast<game::IFireComp*>(weapon->getExtension(game::kIdFireComp, game::kIdFireComp));
        return static_cast<PlainFireRuntime*>(family);
    }

    PlainFire* component = nullptr;
};

TEST_F(FireCompRuntimeTest, FireRateModesFollowTheTemplateList)
{
    struct Case {
        std::vector<int> rates;
        int first;
        std::vector<int> afterSwitches; // the mode after each nextFireRate
        bool switches;
        bool hasBurst;
    };
    // An empty list gives mode 2, the automatic one, and has nothing to switch to. With {0, 1, 2}
    // the switches give 1, 2 and then wrap round to 0. With {2, 0} the first entry leads, so the
    // list order counts and not the numeric order.
    const Case cases[] = {
        {{}, 2, {2, 2}, false, false},
        {{1}, 1, {1}, false, true},
        {{0, 1, 2}, 0, {1, 2, 0, 1}, true, true},
        {{2, 0}, 2, {0, 2}, true, false},
    };
    for (const Case& c : cases) {
        // Each case puts a fresh component on the rifle in place of the fixture's, so no rates are
        // left over from the case before; the fixture's pointer is not used in this test.
        PlainFire* fire = new PlainFire;
        for (int rate : c.rates)
            fire->addFireRate(rate);
        rifle->setComponent(fire->getFamilyId(), static_cast<world::ITemplateComponent*>(fire));
        fire->release();
        PlainFireRuntime* runtime = makeFire();
        ASSERT_NE(runtime, nullptr);
        EXPECT_EQ(runtime->getFireRate(), c.first);
        for (int expected : c.afterSwitches) {
            // With one mode or none the call returns false and the mode stays as it was.
            EXPECT_EQ(runtime->nextFireRate(), c.switches);
            EXPECT_EQ(runtime->getFireRate(), expected);
        }
        EXPECT_TRUE(runtime->hasFireRate(runtime->getFireRate()));
        EXPECT_EQ(runtime->hasFireRate(game::FRBurst), c.hasBurst);
    }
}

// The count goes 1, 2 and back to 0 at the third shot end, which is the one that asks for no
// refire.
TEST_F(FireCompRuntimeTest, ABurstOfThreeAsksForTwoRefiresThenStartsAgain)
{
    component->setBurstSize(3);
    component->addFireRate(game::FRBurst);
    PlainFireRuntime* fire = makeFire();
    ASSERT_NE(fire, nullptr);
    std::vector<bool> refires;
    for (int shot = 0; shot < 3; ++shot) {
        fire->setState(game::FSShooting);
        // Moves the clock on, so each shot ends at a tick of its own and a finish tick left from
        // the shot before would fail the check.
        core::advanceTicks(3);
        fire->onShotComplete(static_cast<int>(core::getTick()));
        EXPECT_EQ(fire->getFireState(), game::FSIdle);
        EXPECT_TRUE(fire->takeShotFinished());
        EXPECT_FALSE(fire->takeShotFinished()) << "read and cleared";
        EXPECT_EQ(fire->getShotFinishedTick(), static_cast<int>(core::getTick()));
        refires.push_back(fire->takeRefireRequest());
    }
    EXPECT_EQ(refires, (std::vector<bool>{true, true, false}));
    EXPECT_EQ(fire->getBurstCount(), 0);
    // A refused refire ends the burst: the next shot end starts a new one.
    fire->onShotComplete(0);
    EXPECT_EQ(fire->getBurstCount(), 1);
    EXPECT_TRUE(fire->takeRefireRequest());
    // Called at a count of 1, which would otherwise lead to another refire. After it the next shot
    // end asks for nothing and brings the count back to 0.
    fire->endBurst(true);
    fire->onShotComplete(0);
    EXPECT_FALSE(fire->takeRefireRequest());
    EXPECT_EQ(fire->getBurstCount(), 0);
}

// No rate is added, so the empty list gives the automatic mode. The refire depends on the tick of
// the last noteInput matching the tick of the shot end; one tick of difference is enough to stop
// it.
TEST_F(FireCompRuntimeTest, AutomaticFireRefiresOnlyWhileTheInputArrivesThatTick)
{
    PlainFireRuntime* fire = makeFire();
    ASSERT_NE(fire, nullptr);
    ASSERT_EQ(fire->getFireRate(), game::FRAutomatic);
    core::advanceTicks(5);
    fire->noteInput(io::PIFire, core::getTick());
    fire->onShotComplete(0);
    EXPECT_TRUE(fire->takeRefireRequest());
    // Noting an input does not press the trigger: only the refire decision reads it.
    EXPECT_FALSE(fire->isTriggerHeld());
    core::advanceTicks(1);
    fire->onShotComplete(0);
    EXPECT_FALSE(fire->takeRefireRequest()) << "the input was last reported a tick ago";
    // An input that fires and is ignored at once never refires by itself.
    component->setIgnoreFireButton(io::PIFire);
    fire->noteInput(io::PIFire, core::getTick());
    fire->onShotComplete(0);
    EXPECT_FALSE(fire->takeRefireRequest());
}

// At 30 ticks a second the range of 0.5 to 2 seconds is 15 to 60 ticks. Two weapons with the same
// seed must draw the same number although they start at different ticks.
TEST_F(FireCompRuntimeTest, TheStartDelayRepeatsForASeedAndFiresOnceWhenDue)
{
    math::RandomDistribution delay;
    delay.type = math::RandomDistribution::CRD_UNIFORM;
    delay.a = 0.5f;
    delay.b = 2.0f;
    component->setFireStartDelay(delay);
    std::vector<int> drawn;
    for (int attempt = 0; attempt < 2; ++attempt) {
        game::GenericFireArm* weapon = nullptr;
        PlainFireRuntime* fire = makeFire(&weapon);
        ASSERT_NE(fire, nullptr);
        weapon->setFireSeed(77);
        // The second attempt starts at least 110 ticks after the first, so a draw that depended on
        // the clock and not just on the seed could show up as a difference.
        core::advanceTicks(static_cast<unsigned>(10 + attempt * 100));
        EXPECT_FALSE(fire->beginStartDelay()) << "the trigger is not held";
        ASSERT_TRUE(fire->onFireInput(false, false));
        ASSERT_TRUE(fire->beginStartDelay());
        EXPECT_FALSE(fire->beginStartDelay()) << "one delay at a time";
        EXPECT_EQ(fire->getFireState(), game::FSStartDelay);
        const int ticks = fire->getStartDelayTicks();
        EXPECT_GE(ticks, 15);
        EXPECT_LE(ticks, 60);
        drawn.push_back(ticks);
        core::advanceTicks(static_cast<unsigned>(ticks));
        EXPECT_FALSE(fire->pollDelayedFire()) << "due only once more than the drawn ticks passed";
        core::advanceTicks(1);
        // wantsToFire takes the elapsed delay itself: it moves the state on and lets go of the
        // trigger, so the poll below finds nothing left to answer.
        EXPECT_TRUE(fire->wantsToFire());
        EXPECT_EQ(fire->getFireState(), game::FSStartDelayElapsed);
        EXPECT_FALSE(fire->isTriggerHeld());
        EXPECT_FALSE(fire->pollDelayedFire()) << "answered once";
    }
    EXPECT_EQ(drawn[0], drawn[1]);

    // Switching the input cancels a running delay.
    PlainFireRuntime* fire = makeFire();
    fire->onFireInput(false, false);
    ASSERT_TRUE(fire->beginStartDelay());
    EXPECT_FALSE(fire->allowReload(0)) << "no reload while a shot is under way";
    fire->onFireInputSelected(true);
    EXPECT_EQ(fire->getFireState(), game::FSIdle);
    EXPECT_TRUE(fire->allowReload(0));
    // 200 ticks are more than the longest possible delay of 60, so a delay that had survived the
    // switch would be due by now.
    core::advanceTicks(200);
    EXPECT_FALSE(fire->pollDelayedFire());
}

// The angles lie on both sides of the limit of 30: 0 and 20 pass, 45 and a full turn-over of 180
// do not. The press itself is refused too, not just the query.
TEST_F(FireCompRuntimeTest, FireInputIsRefusedWhenTheHolderIsTiltedPastTheLimit)
{
    component->setMaximumVehicleTiltForFire(30.0f);
    game::GenericFireArm* weapon = nullptr;
    PlainFireRuntime* fire = makeFire(&weapon);
    ASSERT_NE(fire, nullptr);
    struct Case {
        float roll;
        bool accepted;
    };
    for (const Case& c : {Case{0.0f, true}, Case{20.0f, true}, Case{45.0f, false}, Case{180.0f, false}}) {
        math::Mat4 tilt;
        tilt.setIdentity();
        tilt.setRotationZ(c.roll);
        weapon->setAbsoluteTransformation(tilt);
        EXPECT_EQ(fire->canFireAtCurrentTilt(), c.accepted) << c.roll;
        EXPECT_EQ(fire->onFireInput(false, false), c.accepted) << c.roll;
    }
    // The weapon is still rolled by 180 from the last case, so only the limit of 0 can make the
    // answer true.
    component->setMaximumVehicleTiltForFire(0.0f);
    EXPECT_TRUE(fire->canFireAtCurrentTilt()) << "no limit";
}

TEST_F(FireCompRuntimeTest, TheFirearmReportsAFinishedShotAndRefiresWhenTheAmmoAgrees)
{
    component->setBurstSize(3);
    component->addFireRate(game::FRBurst);
    world::IObject* object = rifle->createObject();
    game::GenericFireArm* weapon = game::asGenericFireArm(object);
    ASSERT_NE(weapon, nullptr);
    auto* ammo = attachPart(object, game::kIdAmmoComp, new firearmtest::AmmoStandIn("ammo", log));
    attachPart(object, game::kIdZoomComp, new firearmtest::ZoomStandIn("zoom", log));
    object->initialize();
    made.push_back(object);
    weapon->select();
    auto* fire = static_cast<PlainFireRuntime*>(
        static_cast<game::IFireComp*>(weapon->getExtension(game::kIdFireComp, game::kIdFireComp)));
    ASSERT_NE(fire, nullptr);
    core::advanceTicks(100);

    // The step that ends a shot: the finish goes to ammo and zoom with its
    // tick; the refire is put to the ammo component as a fresh press.
    const auto shotSteps = [&] {
        log.clear();
        fire->setState(game::FSShooting);
        fire->onShotComplete(0);
        // Read before the step, as the notices must carry this very tick.
        const std::string tick = std::to_string(fire->getShotFinishedTick());
        step(weapon);
        firearmtest::CallLog seen;
        // Other calls are logged during a step as well. The finish entries end in their tick and
        // are matched by part, the press by its whole text; the order of the log is kept.
        for (const std::string& entry : log)
            if (entry.find("shotComplete") != std::string::npos || entry == "ammo.pressed")
                seen.push_back(entry);
        return std::make_pair(tick, seen);
    };
    auto [tick, seen] = shotSteps();
    EXPECT_EQ(seen, (firearmtest::CallLog{"ammo.shotComplete " + tick, "zoom.shotComplete " + tick, "ammo.pressed"}));
    EXPECT_EQ(fire->getBurstCount(), 1);

    // Refused by the ammo: the burst ends, so the next shot end starts over.
    ammo->allowsFire = false;
    fire->resetBurst();
    std::tie(tick, seen) = shotSteps();
    EXPECT_EQ(seen.back(), "ammo.pressed");
    // A count of 2 is one short of the burst size of 3, so the next shot end completes the burst
    // and asks for no refire.
    EXPECT_EQ(fire->getBurstCount(), 2) << "one shot into the burst, then ended";
    EXPECT_FALSE(fire->takeRefireRequest());

    // A busy weapon lets the request lapse without asking the ammo.
    ammo->allowsFire = true;
    fire->resetBurst();
    ammo->busy = true;
    std::tie(tick, seen) = shotSteps();
    EXPECT_EQ(seen, (firearmtest::CallLog{"ammo.shotComplete " + tick, "zoom.shotComplete " + tick}));
    EXPECT_FALSE(fire->takeRefireRequest()) << "taken in the step";
}

} // namespace
