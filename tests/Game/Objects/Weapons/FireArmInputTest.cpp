// The firearm's input path: raw input events through the counters, the
// busy case, the trigger check and the firing's heat and notices.

#include "FireArmTestSupport.h"

#include <algorithm>

namespace firearmtest {
namespace {

class FireArmInputTest : public FireArmFixture {
protected:
    int count(const std::string& entry) const { return static_cast<int>(std::count(log.begin(), log.end(), entry)); }

    FireArmPlayer player{"p", 0, 1};
};

TEST_F(FireArmInputTest, InputDownIsPressedThenHeldThenReleasedAfterItStops)
{
    game::GenericFireArm* weapon = makeWeapon();
    weapon->attach(&player, nullptr);
    weapon->select();
    log.clear();
    player.currentInput = 8;
    weapon->handleEvent(game::ECEInputDown, 0, 0);
    EXPECT_EQ(count("fire.pressed"), 1);
    EXPECT_EQ(count("fire.launch"), 1);
    weapon->handleEvent(game::ECEInputDown, 0, 0);
    EXPECT_EQ(count("fire.held"), 1);
    EXPECT_EQ(count("fire.launch"), 2);
    EXPECT_EQ(count("fire.input primary"), 0);
    // The counter runs out two steps after the last input: released.
    step(weapon);
    step(weapon);
    EXPECT_EQ(count("fire.input primary"), 1);

    // A suppressed event and an unselected weapon are ignored.
    log.clear();
    weapon->handleEvent(game::ECEInputDown, 0, 1);
    weapon->deselect();
    weapon->handleEvent(game::ECEInputDown, 0, 0);
    EXPECT_EQ(count("fire.launch"), 0);
    weapon->detach(&player, nullptr);
}

TEST_F(FireArmInputTest, PressingDuringTheUseDelayNeverFires)
{
    rifle->setDelayToUse(0.5f);
    game::GenericFireArm* weapon = makeWeapon();
    weapon->attach(&player, nullptr);
    weapon->select();
    // The step hands each input to the weapon in turn, so the player's
    // input is set again before each event, as the player does.
    for (int i = 0; i < 15; ++i) {
        player.currentInput = 8;
        weapon->handleEvent(game::ECEInputDown, 0, 0);
        step(weapon);
    }
    EXPECT_EQ(count("fire.launch"), 0);
    player.currentInput = 8;
    weapon->handleEvent(game::ECEInputDown, 0, 0);
    EXPECT_EQ(count("fire.launch"), 1);
    weapon->detach(&player, nullptr);
}

TEST_F(FireArmInputTest, TheTriggerCheckRefusesForAnyComponentAndDryFiresWithoutAmmo)
{
    game::GenericFireArm* weapon = makeWeapon();
    weapon->select();
    struct Case {
        const char* refuser;
        bool fires;
    };
    for (const Case& c : {Case{"", true}, Case{"zoom", false}, Case{"target", false}, Case{"animation", false},
                          Case{"ammo", false}}) {
        parts.zoom->allowsFire = std::string(c.refuser) != "zoom";
        parts.target->allowsFire = std::string(c.refuser) != "target";
        parts.animation->allowsFire = std::string(c.refuser) != "animation";
        parts.ammo->allowsFire = std::string(c.refuser) != "ammo";
        log.clear();
        EXPECT_EQ(weapon->tryFire(false, false), c.fires) << c.refuser;
    }
    // The ammo refusal switches the weapon to the input it was fired with.
    EXPECT_EQ(count("fire.input primary"), 1);
}

TEST_F(FireArmInputTest, AFiringThatLaunchesAddsHeatAndReportsToAmmoAndSound)
{
    rifle->setHeatAddWhenFire(0.6f);
    rifle->setOverheatPenalty(2.0f);
    game::GenericFireArm* weapon = makeWeapon();
    weapon->select();
    weapon->setHeat(0.5f);
    parts.fire->fireState = 4;
    parts.fire->roundsPerLaunch = 3;
    weapon->fire(0, false);
    EXPECT_FLOAT_EQ(weapon->getHeat(), 2.0f);
    EXPECT_EQ(count("ammo.fired 3"), 1);
    EXPECT_EQ(count("sound.fired 3"), 1);

    // No launch state, no heat; an overheated weapon refuses the trigger.
    parts.fire->fireState = 1;
    weapon->setHeat(0.2f);
    weapon->fire(1, false);
    EXPECT_FLOAT_EQ(weapon->getHeat(), 0.2f);
    weapon->setHeat(1.5f);
    EXPECT_FALSE(weapon->isReady());
}

TEST_F(FireArmInputTest, SustainedFireHoldsEveryStepWithoutAPlayer)
{
    rifle->setForceSustainedFire(true);
    game::GenericFireArm* weapon = makeWeapon();
    weapon->select();
    log.clear();
    for (int i = 0; i < 5; ++i)
        step(weapon);
    EXPECT_EQ(count("fire.launch"), 0) << "without a player the input is none";
    weapon->setForcedInputs(true, false);
    for (int i = 0; i < 5; ++i)
        step(weapon);
    EXPECT_EQ(count("fire.held"), 5);
    EXPECT_EQ(count("fire.launch"), 5);
}

} // namespace
} // namespace firearmtest

namespace firearmtest {
namespace {

class FireArmReloadTest : public FireArmFixture {};

TEST_F(FireArmReloadTest, AReloadRequestStartsOnlyWhenEveryComponentAllowsIt)
{
    game::GenericFireArm* weapon = makeWeapon();
    FireArmPlayer player("p", 0, 1);
    weapon->attach(&player, nullptr);
    weapon->select();
    parts.zoom->allowsReload = false;
    log.clear();
    weapon->handleAction(10, &player);
    EXPECT_EQ(std::count(log.begin(), log.end(), "ammo.startReload"), 0);

    parts.zoom->allowsReload = true;
    weapon->handleAction(10, &player);
    EXPECT_EQ(std::count(log.begin(), log.end(), "ammo.startReload"), 1);
    for (const char* told : {"fire.ammoState 2", "zoom.ammoState 2", "sound.ammoState 2", "animation.ammoState 2",
                             "target.ammoState 2", "reset 0"})
        EXPECT_EQ(std::count(log.begin(), log.end(), told), 1) << told;
    // Reloading already: a second request changes nothing.
    weapon->handleAction(10, &player);
    EXPECT_EQ(std::count(log.begin(), log.end(), "ammo.startReload"), 1);

    // The finished reload reaches fire, ammo, animation and sound.
    log.clear();
    parts.ammo->reloadDone = true;
    step(weapon);
    for (const char* told : {"fire.reloadDone", "ammo.reloadDone", "animation.reloadDone", "sound.reloadDone"})
        EXPECT_EQ(std::count(log.begin(), log.end(), told), 1) << told;

    // An empty magazine reloads on its own when fire, zoom and target agree.
    parts.ammo->state = 0;
    parts.ammo->autoReload = true;
    log.clear();
    step(weapon);
    EXPECT_EQ(std::count(log.begin(), log.end(), "ammo.startReload"), 1);
    weapon->detach(&player, nullptr);
}

} // namespace
} // namespace firearmtest

namespace firearmtest {
namespace {

class FireArmZoomTest : public FireArmFixture {};

TEST_F(FireArmZoomTest, TheZoomInputStepsTheLevelWithACueOnlyWhenItChanges)
{
    rifle->setDelayToUse(1.0f);
    game::GenericFireArm* weapon = makeWeapon();
    FireArmPlayer player("p", 0, 1);
    weapon->attach(&player, nullptr);
    weapon->select();
    log.clear();
    // The zoom input is handled while the use delay runs (the zoom allows
    // firing while zoomed), without a shot.
    player.currentInput = 31;
    for (int i = 0; i < 3; ++i)
        weapon->handleAction(7, &player);
    EXPECT_EQ(parts.zoom->level, 2);
    EXPECT_EQ(std::count(log.begin(), log.end(), "sound.zoomCue"), 2);
    EXPECT_EQ(std::count(log.begin(), log.end(), "fire.launch"), 0);
    EXPECT_EQ(std::count(log.begin(), log.end(), "reset 0"), 3);

    log.clear();
    weapon->setZoomLevel(2);
    weapon->setZoomLevel(0);
    EXPECT_EQ(log, (CallLog{"zoom.level 0", "sound.zoomCue"}));
    weapon->detach(&player, nullptr);
}

} // namespace
} // namespace firearmtest
