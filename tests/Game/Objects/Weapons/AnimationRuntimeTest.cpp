// The animation runtimes on a real soldier and firearm: the flags handed to
// the holder's animation instance, the shift animation that holds the
// firearm busy and refuses fire, and the thrown weapon's wind-up.

#include "AimTestSupport.h"

#include "../../../Scene/Object/NeutralPlayer.h"
#include "Animation/BoneAnimation/IAnimationSystem.h"
#include "Game/Objects/Weapons/AimComponents/AnimationCompRuntime.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// An animation instance that records the flag calls ("set 1", "clear 2",
// "send 4", "reset").
class FlagRecorder final : public anim::IAnimationSystemInstance {
public:
    // The recorder has no animation system behind it. Only the resets and the three message calls
    // are written down; the other methods do nothing or give a neutral answer, so a runtime
    // calling them leaves no trace in the lists the tests compare.
    anim::AnimationSystem* getSystem() const override { return nullptr; }
    void reset() override { calls.push_back("reset"); }
    void update(world::IObject*, float) override {}
    void applyToSkeleton(anim::Skeleton&, bool) override {}
    void requestReset(bool) override { calls.push_back("requestReset"); }
    bool playTrigger(const std::string&, bool) override { return false; }
    bool playPostTrigger(const std::string&, bool) override { return false; }
    void setRootTrigger(const std::string&, bool) override {}
    void copyFrom(anim::AnimationSystemInstance&, bool) override {}
    void setPose(int) override {}
    // The tests tell three kinds of call apart: "set" turns a flag on until "clear" takes it off,
    // and "send" passes it once.
    std::uint32_t setMessage(std::uint32_t bits) override { return record("set", bits); }
    std::uint32_t sendMessage(std::uint32_t bits) override { return record("send", bits); }
    std::uint32_t clearMessage(std::uint32_t bits) override { return record("clear", bits); }
    void setMovement(float, const math::Vec3&, float, const math::Vec3&) override {}
    void setSurface(float, float) override {}
    void getPlaybackPosition(float&, float&, bool) const override {}
    void syncFrom(const anim::AnimationSystemInstance&) override {}
    void setTimeOverride(float) override {}
    float getTimeOverride() const override { return 0.0f; }
    bool isInputBlocked() const override { return false; }
    float getSpeedFactor() const override { return 1.0f; }
    void clearPlayingBundles() override {}
    void clearPostRootBundles() override {}
    bool writeState(net::BitStream&) const override { return false; }
    bool readState(net::BitStream&) override { return false; }

    std::vector<std::string> take()
    {
        std::vector<std::string> taken;
        // Swapping with an empty list hands out the calls and clears the record at once, so each
        // check sees only what happened since the one before.
        taken.swap(calls);
        return taken;
    }

private:
    std::uint32_t record(const char* what, std::uint32_t bits)
    {
        // The number is the bit value in decimal and not the position of the bit: "set 4" is the
        // third bit.
        calls.push_back(std::string(what) + " " + std::to_string(bits));
        return bits;
    }
    std::vector<std::string> calls;
};

using Calls = std::vector<std::string>;

// gun() has to run before animatedWeapon(), which makes a firearm from that template in the
// soldier's hands and gives its animation runtime the recorder. The tests then call the runtime's
// events directly and compare the recorded calls, order included.
class AnimationRuntimeTest : public aimtest::AimFixture {
protected:
    template <class Runtime>
    Runtime* animatedWeapon(game::GenericFireArm** out = nullptr)
    {
        game::GenericFireArm* fireArm = nullptr;
        auto* animation = weaponWith<Runtime, game::IAnimationComp>(game::kIdAnimationComp, true, &fireArm);
        fireArm->setOwner(&player);
        fireArm->select();
        animation->setAnimationState(&flags);
        // Drops the calls made while the weapon was being set up, so that a test's first check
        // starts from an empty record.
        flags.take();
        if (out)
            *out = fireArm;
        return animation;
    }

    worldtest::NeutralPlayer player;
    FlagRecorder flags;
};

TEST_F(AnimationRuntimeTest, AShiftAfterAShotHoldsTheFirearmForTheShiftDelay)
{
    gun("DefaultAnimationComp", "ObjectTemplate.animation.useShiftAnimation 1\n"
                                "ObjectTemplate.animation.shiftDelay 1.0");
    game::GenericFireArm* fireArm = nullptr;
    auto* animation = animatedWeapon<game::DefaultAnimationCompRuntime>(&fireArm);
    ASSERT_NE(animation, nullptr);
    core::setTick(100);
    // A shift is made only while rounds are left in a limited magazine, so the runtime has to be
    // told of some before the shot completes.
    animation->setRoundsInMagazine(5);
    animation->onShotComplete(100);
    EXPECT_FALSE(animation->onFireInput(false, false)) << "no fire while a shift waits";
    fireArm->update(1.0f / 30.0f, 0);
    // The shift starts in the update and not when the shot completes. Flag 4, which is held while
    // zoomed, is cleared before the shift is sent as flag 32.
    EXPECT_EQ(flags.take(), (Calls{"clear 4", "send 32"}));
    EXPECT_TRUE(animation->isBusy());
    // The notice of a started shift can be taken once. The firearm's own update has already done
    // so, and that is how it knows to stay busy.
    EXPECT_FALSE(animation->takeShiftStarted()) << "the firearm took it";
    int busySteps = 0;
    while (fireArm->isBusy(nullptr, false) && busySteps < 100) {
        ++busySteps;
        // The tick has to move on with each update, or the delay would not run out. The limit of
        // 100 ends the loop if the firearm stays busy.
        core::advanceTicks(1);
        fireArm->update(1.0f / 30.0f, 0);
    }
    // A shiftDelay of 1.0 second is 30 steps.
    EXPECT_EQ(busySteps, 30);
    EXPECT_TRUE(animation->onFireInput(false, false));

    // An emptied or unlimited magazine shifts nothing.
    for (int rounds : {0, -1}) {
        animation->setRoundsInMagazine(rounds);
        animation->onShotComplete(0);
        EXPECT_FALSE(animation->isShiftPending()) << rounds;
    }
}

TEST_F(AnimationRuntimeTest, ShotsAmmunitionStatesAndZoomBecomeFlags)
{
    gun("DefaultAnimationComp", "ObjectTemplate.animation.loopingFire 0.5");
    auto* animation = animatedWeapon<game::DefaultAnimationCompRuntime>();
    // With looping fire the launch itself sends nothing. The flag follows the fire input, being
    // set when it is selected and cleared when it is let go.
    animation->onProjectileLaunched(game::ShotRecord());
    animation->onFireInputSelected(true);
    animation->onFireInputSelected(false);
    EXPECT_EQ(flags.take(), (Calls{"set 1", "clear 1"})) << "looping fire holds flag 1";
    for (int state : {0, 3, 4, 6, 5})
        animation->onAmmoStateChanged(state);
    // Five states give only four calls, so one of them adds nothing. Flag 2 is cleared, sent once,
    // then held and let go again for the states of a round-by-round reload.
    EXPECT_EQ(flags.take(), (Calls{"clear 2", "send 2", "set 2", "clear 2"}));
    animation->onFireRateChanged(1);
    animation->onZoomLevel(2);
    animation->onZoomLevel(0);
    EXPECT_EQ(flags.take(), (Calls{"send 8", "set 4", "clear 4"}));
    // The runtime follows the template as it changes: with looping fire off, each launch now sends
    // flag 1 once.
    run("ObjectTemplate.animation.loopingFire 0");
    animation->onProjectileLaunched(game::ShotRecord());
    EXPECT_EQ(flags.take(), (Calls{"send 1"}));
    animation->activate();
    EXPECT_EQ(flags.take(), (Calls{"reset"}));
    // Forgotten at deactivation: nothing more reaches it.
    animation->deactivate(false);
    animation->onProjectileLaunched(game::ShotRecord());
    EXPECT_TRUE(flags.take().empty());
}

TEST_F(AnimationRuntimeTest, AThrownWeaponWindsUpOnceAndThrowsWeakOrFull)
{
    gun("ThrownAnimationComp", "");
    world::ITemplateComponent* component = templates->findTemplate("gun")->getComponent(game::AnimationComp::kFamilyId);
    ASSERT_NE(component, nullptr);
    // The component answers to its own class and to the common animation class with the same
    // pointer, but not to the default class beside it, so a wrong cast gives null.
    EXPECT_EQ(component->castToClass(game::kClassIdThrownAnimationComp), component);
    EXPECT_EQ(component->castToClass(game::kClassIdAnimationComp), component);
    EXPECT_EQ(component->castToClass(game::kClassIdDefaultAnimationComp), nullptr);
    const std::string saved = save("gun");
    EXPECT_NE(saved.find("ObjectTemplate.createComponent ThrownAnimationComp\n"), std::string::npos) << saved;
    EXPECT_EQ(saved.find("ObjectTemplate.animation."), std::string::npos) << "nothing but the base line, at its default";
    auto* animation = animatedWeapon<game::ThrownAnimationCompRuntime>();
    ASSERT_NE(animation, nullptr);
    animation->onFireState(0);
    animation->onFireState(2);
    animation->onFireState(2);
    // State 0 holds flag 8. The first state 2 sends flag 16 and clears 8; the second only clears 8
    // again, as the wind-up has already been sent.
    EXPECT_EQ(flags.take(), (Calls{"set 8", "send 16", "clear 8", "clear 8"}));
    game::ShotRecord weak;
    // A strength this low counts as a weak throw and sends flag 4, while an untouched record is a
    // full throw and sends flag 1. The zoom level adds no call for this class.
    weak.strength = 0.01f;
    animation->onProjectileLaunched(weak);
    animation->onProjectileLaunched(game::ShotRecord());
    animation->onZoomLevel(1);
    EXPECT_EQ(flags.take(), (Calls{"send 4", "send 1"}));
    animation->onAmmoStateChanged(3);
    animation->onFireState(0);
    EXPECT_EQ(flags.take(), (Calls{"reset", "send 2", "set 8"})) << "a reload forgets the wind-up";
    animation->deactivate(false);
    animation->onFireState(2);
    // Deactivation resets the instance, which the default runtime does not do, and then lets go of
    // it, so the state 2 that follows is not recorded.
    EXPECT_EQ(flags.take(), (Calls{"reset"}));
}

} // namespace
