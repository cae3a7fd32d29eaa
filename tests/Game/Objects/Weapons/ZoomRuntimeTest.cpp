// The zoom runtimes on a real soldier and firearm: levels stepped by the
// zoom press, the player's field of view (gliding or after a delay), the
// busy time after a change, zoom-out after a shot and on reload, fine
// tuning, the prone-only rule, and the camera toggle's fire permission.

#include "AimTestSupport.h"

#include "../../../Scene/Object/NeutralPlayer.h"
#include "Game/Objects/Game/EventCounter.h"
#include "Game/Objects/Weapons/AimComponents/ZoomCompRuntime.h"
#include "IO/Input/InputNames.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

using game::DefaultZoomCompRuntime;

// A player that records the fields of view it is given.
class FovPlayer final : public worldtest::NeutralPlayer {
public:
    // Stored as field of view first, glide time second. A time of 0 is a jump.
    void setFieldOfView(float fieldOfView, float time) override { given.emplace_back(fieldOfView, time); }
    std::vector<std::pair<float, float>> given;
};

class ZoomRuntimeTest : public aimtest::AimFixture {
protected:
    void SetUp() override
    {
        AimFixture::SetUp();
        // Set after the base set-up, which has to run before soldierObject is read.
        player.vehicle = soldierObject;
    }
    // A selected firearm of "gun" in the player's hands; its zoom.
    template <class Runtime = DefaultZoomCompRuntime>
    Runtime* zoomWeapon(game::GenericFireArm** out = nullptr)
    {
        game::GenericFireArm* fireArm = nullptr;
        auto* zoom = weaponWith<Runtime, game::IZoomComp>(game::kIdZoomComp, true, &fireArm);
        fireArm->setOwner(&player);
        fireArm->select();
        if (out)
            *out = fireArm;
        return zoom;
    }

    // Shared by each weapon made in one test, so the recorded list keeps growing and later checks
    // look at its last entry.
    FovPlayer player;
};

TEST_F(ZoomRuntimeTest, APressStepsTheLevelAndTheFieldOfViewGlidesOverTheZoomDelay)
{
    // The factor list starts with an entry 0, so one added factor makes two levels: 0 with the
    // camera's own view and 1 with 20.
    gun("DefaultZoomComp", "ObjectTemplate.zoom.addZoomFactor 20");
    game::GenericFireArm* fireArm = nullptr;
    DefaultZoomCompRuntime* zoom = zoomWeapon(&fireArm);
    ASSERT_NE(zoom, nullptr);
    ASSERT_EQ(fireArm->getOwner(false), &player);
    core::setTick(100);
    fireArm->stepZoom(game::ECEPressed);
    EXPECT_EQ(zoom->getZoomLevel(), 1);
    EXPECT_EQ(fireArm->getZoomLevel(), 1);
    ASSERT_EQ(player.given.size(), 1u);
    // The 0.5 is the default zoom delay in seconds, used here as the glide time.
    EXPECT_EQ(player.given[0], std::make_pair(20.0f, 0.5f));
    // Busy for the 15 steps of the zoom delay.
    core::setTick(114);
    // The press came at tick 100 and the delay is 15 steps, so 114 is the last busy tick and 115
    // the first free one.
    EXPECT_TRUE(zoom->isBusy());
    EXPECT_TRUE(fireArm->isBusy(nullptr, true));
    core::setTick(115);
    EXPECT_FALSE(zoom->isBusy());
    // Level 1 is the last one, so the next press wraps round to 0.
    fireArm->stepZoom(game::ECEPressed);
    EXPECT_EQ(zoom->getZoomLevel(), 0);
    EXPECT_EQ(player.given.back(), std::make_pair(0.0f, 0.5f)) << "the camera's own field of view";

    // A held input does not step again; one level alone does nothing.
    fireArm->stepZoom(game::ECEHeld);
    EXPECT_EQ(zoom->getZoomLevel(), 0);
    gun("DefaultZoomComp", "");
    // With nothing added, the list holds just its starting 0 and there is no other level to go to.
    DefaultZoomCompRuntime* single = zoomWeapon();
    single->handleZoomAction(game::ECEPressed);
    EXPECT_EQ(single->getZoomLevel(), 0);
}

TEST_F(ZoomRuntimeTest, AFieldOfViewDelayJumpsLaterAndZoomingOutIsAtOnce)
{
    // A delay of 0.2 s is 6 steps. Set like this, it replaces the glide with a later jump. The
    // default is negative and means no such delay.
    gun("DefaultZoomComp", "ObjectTemplate.zoom.addZoomFactor 40\n"
                           "ObjectTemplate.zoom.changeFovDelay 0.2");
    game::GenericFireArm* fireArm = nullptr;
    DefaultZoomCompRuntime* zoom = zoomWeapon(&fireArm);
    core::setTick(10);
    // Pressed at tick 10, so the change is due at 16: the update at 15 must do nothing and the one
    // at 16 must apply it.
    zoom->handleZoomAction(game::ECEPressed);
    EXPECT_TRUE(player.given.empty());
    EXPECT_TRUE(zoom->isFovChangePending());
    core::setTick(15);
    zoom->update(1.0f / 30.0f, 0);
    EXPECT_TRUE(player.given.empty());
    core::setTick(16);
    zoom->update(1.0f / 30.0f, 0);
    ASSERT_EQ(player.given.size(), 1u);
    EXPECT_EQ(player.given[0], std::make_pair(40.0f, 0.0f));
    zoom->handleZoomAction(game::kZoomDropEvent);
    EXPECT_EQ(zoom->getZoomLevel(), 0);
    // No update ran between the drop and this check, so zooming out did not wait for the 6 steps.
    EXPECT_EQ(player.given.back(), std::make_pair(0.0f, 0.0f));
    // Set directly (no glide); the reload drops the level.
    fireArm->setZoomLevelDirect(1);
    EXPECT_EQ(player.given.back(), std::make_pair(40.0f, 0.0f));
    // The reload drops the zoom because zoomOutOnReload is on unless a template turns it off.
    zoom->onAmmoStateChanged(2);
    EXPECT_EQ(zoom->getZoomLevel(), 0);
}

TEST_F(ZoomRuntimeTest, ZoomOutAfterFireStepsToTheNextLevelOnceTheWeaponIsFree)
{
    // Two added factors give levels 0, 1 and 2. The zoom delay is set to 0 so that the press
    // leaves no busy time, and the busy state checked after the shot can come only from the
    // pending zoom-out.
    gun("DefaultZoomComp", "ObjectTemplate.zoom.addZoomFactor 40\n"
                           "ObjectTemplate.zoom.addZoomFactor 20\n"
                           "ObjectTemplate.zoom.zoomOutAfterFire 1\n"
                           "ObjectTemplate.zoom.zoomDelay 0");
    game::GenericFireArm* fireArm = nullptr;
    DefaultZoomCompRuntime* zoom = zoomWeapon(&fireArm);
    core::setTick(5);
    zoom->handleZoomAction(game::ECEPressed);
    ASSERT_EQ(zoom->getZoomLevel(), 1);
    zoom->onShotComplete(5);
    EXPECT_TRUE(zoom->isBusy());
    core::advanceTicks(1);
    // Updated through the firearm, not the zoom, to show that the weapon passes its update on to
    // the component.
    fireArm->update(1.0f / 30.0f, 0);
    EXPECT_EQ(zoom->getZoomLevel(), 2) << "to the next level, not to 0";
    EXPECT_FALSE(zoom->isBusy());
}

TEST_F(ZoomRuntimeTest, FineTuningMovesTheFirstZoomedLevelInSteps)
{
    gun("DefaultZoomComp", "ObjectTemplate.zoom.addZoomFactor 40\n"
                           "ObjectTemplate.zoom.addZoomFactor 20\n"
                           "ObjectTemplate.zoom.useZoomFineTuning 1\n"
                           "ObjectTemplate.zoom.zoomFineTuningNeedsUnlock 0\n"
                           "ObjectTemplate.zoom.zoomFineTuneSteps 4");
    DefaultZoomCompRuntime* zoom = zoomWeapon();
    // The level goes 1, 0, 1. Without fine tuning the three levels would give 1, 2, 0, so ending
    // on 1 tells the two rules apart.
    for (int press = 0; press < 3; ++press)
        zoom->handleZoomAction(game::ECEPressed);
    EXPECT_EQ(zoom->getZoomLevel(), 1) << "only levels 0 and 1 with fine tuning";
    io::PlayerInputFrame next;
    // An input needs its bit in the mask as well as a value.
    next.validMask = 1ull << io::PINextItem;
    next.values[io::PINextItem] = 1.0f;
    zoom->handleFineTuneInput(next);
    // The range between the two entries, 40 - 20, split into 4 steps is 5 per input, and the view
    // narrows from 40 to 35.
    EXPECT_FLOAT_EQ(zoom->getFineTuneOffset(), 5.0f);
    EXPECT_FLOAT_EQ(zoom->getZoomFov(1), 35.0f);
    // Eleven inputs would add up to 55, but the offset stops at the full range of 20.
    for (int i = 0; i < 10; ++i)
        zoom->handleFineTuneInput(next);
    EXPECT_FLOAT_EQ(zoom->getZoomFov(1), 20.0f) << "held at the second entry";
    io::PlayerInputFrame previous;
    previous.validMask = 1ull << io::PIPrevItem;
    previous.values[io::PIPrevItem] = 1.0f;
    // Four inputs bring the offset from 20 back to 0, and the other six must not take it below.
    for (int i = 0; i < 10; ++i)
        zoom->handleFineTuneInput(previous);
    EXPECT_FLOAT_EQ(zoom->getFineTuneOffset(), 0.0f);
    // No step count makes no step (and no division).
    run("ObjectTemplate.zoom.zoomFineTuneSteps 0");
    zoom->handleFineTuneInput(next);
    EXPECT_FLOAT_EQ(zoom->getFineTuneOffset(), 0.0f);
}

TEST_F(ZoomRuntimeTest, OnlyZoomWhenProneRefusesAStandingOrCrouchingSoldier)
{
    gun("DefaultZoomComp", "ObjectTemplate.zoom.addZoomFactor 20");
    auto* component = static_cast<game::ZoomComp*>(templates->findTemplate("gun")->getComponent(game::ZoomComp::kFamilyId));
    // Set on the component directly, before the weapon is made from the template.
    component->m_onlyZoomWhenProne = true;
    DefaultZoomCompRuntime* zoom = zoomWeapon();
    // Pose 2 is the prone one, the only one of the three that lets zoom input through.
    for (int pose : {0, 1, 2}) {
        soldier->setPose(pose);
        EXPECT_EQ(zoom->acceptsZoomInput(), pose == 2) << pose;
    }
}

TEST_F(ZoomRuntimeTest, TheCameraToggleAllowsFireOnlyWhenItMay)
{
    gun("ToggleCameraComp", "ObjectTemplate.zoom.allowUntoggledFire 0");
    auto* toggle = zoomWeapon<game::ToggleCameraCompRuntime>();
    ASSERT_NE(toggle, nullptr);
    EXPECT_TRUE(toggle->isAimReady()) << "no change camera";
    // The weapon already exists here, so the runtime has to read the camera id from its template
    // at the time of the question.
    run("ObjectTemplate.zoom.changeCameraId 3");
    EXPECT_FALSE(toggle->isAimReady()) << "no position with that camera active";
    EXPECT_FALSE(toggle->onFireInput(false, false));
    run("ObjectTemplate.zoom.allowUntoggledFire 1");
    // The camera is still not toggled; the flag alone turns the same fire input from refused to
    // allowed.
    EXPECT_TRUE(toggle->onFireInput(false, false));
    // Without a position above the weapon a press changes nothing.
    toggle->handleZoomAction(game::ECEPressed);
    EXPECT_EQ(toggle->getSavedCameraId(), 0);
}

} // namespace
