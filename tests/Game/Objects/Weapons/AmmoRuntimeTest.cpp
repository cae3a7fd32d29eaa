// The ammo runtime on a real firearm with a real single-fire runtime:
// magazines, spending, the reload timers and the round-by-round chain, the
// wait after a shot, resupply with its remainder, activation rules,
// restocking, limits and the linked magazine.

#include "FireArmTestSupport.h"

#include "Game/Objects/Game/EventCounter.h"
#include "Game/Objects/Weapons/AmmoCompRuntime.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Runs the ammo runtime inside a working firearm. A test calls arm() first, since ammo(), act()
// and shoot() all go through the weapon it makes; then it sends actions or calls the runtime
// directly, moves time on with step() and reads the magazines and the ammo state.
class AmmoRuntimeTest : public firearmtest::FireArmFixture {
protected:
    void SetUp() override
    {
        FireArmFixture::SetUp();
        // Creating bullet makes it the template that later commands act on, so activeSafe has to
        // turn them back to rifle before the projectile and the components are set.
        run("ObjectTemplate.create GenericProjectile bullet\n"
            "ObjectTemplate.activeSafe GenericFireArm rifle\n"
            "ObjectTemplate.projectileTemplate bullet\n"
            "ObjectTemplate.createComponent SingleFireComp\nObjectTemplate.fire.addFireRate 0\n"
            "ObjectTemplate.createComponent DefaultAmmoComp\n");
    }
    void TearDown() override
    {
        // Tests that detach the weapon themselves set the pointer to null, so the weapon is not
        // detached a second time here.
        if (weapon)
            weapon->detach(&player, nullptr);
        FireArmFixture::TearDown();
    }

    // The script is run before the weapon is made, because the runtime builds its magazines from
    // the template. The activeSafe line is needed since a test may have created another template
    // in between. Settings stay on the rifle template after the weapon is gone, so a second arm()
    // in the same test starts from them.
    game::GenericFireArm* arm(const std::string& script = "")
    {
        run("ObjectTemplate.activeSafe GenericFireArm rifle\n" + script);
        weapon = makeWeapon(false);
        weapon->attach(&player, nullptr);
        weapon->select();
        return weapon;
    }
    game::AmmoCompRuntime* ammo() const
    {
        // The extension is read as the IAmmoComp interface that the id stands for and only then
        // cast down to the runtime, which lets the compiler adjust the address between the two
        // classes.
        return static_cast<game::AmmoCompRuntime*>(
            static_cast<game::IAmmoComp*>(weapon->getExtension(game::kIdAmmoComp, game::kIdAmmoComp)));
    }
    void act(int action)
    {
        // The input is put on the player before the action is handled. It is PIFire for the reload
        // action as well.
        player.currentInput = io::PIFire;
        weapon->handleAction(action, &player);
    }
    // Fires once and lets the shot end.
    void shoot()
    {
        act(game::ECEPressed);
        for (int n = 0; n < 10; ++n)
            step(weapon);
    }
    // A manual reload request (the reload input).
    void requestReload() { act(10); }

    firearmtest::FireArmPlayer player{"p", 0, 1};
    game::GenericFireArm* weapon = nullptr;
};

TEST_F(AmmoRuntimeTest, MagazinesAreBuiltFromTheTemplate)
{
    struct Case {
        const char* script;
        std::vector<int> magazines;
    };
    // Each vector starts with the loaded magazine, and -1 rounds means unlimited. The defaults
    // give five magazines of 30. A count of 0 leaves one unlimited magazine, and a count of -1
    // gives a single magazine of the set size.
    const Case cases[] = {
        {"", {30, 30, 30, 30, 30}},
        {"ObjectTemplate.ammo.nrOfMags 0\n", {-1}},
        {"ObjectTemplate.ammo.nrOfMags -1\n", {30}},
        {"ObjectTemplate.ammo.nrOfMags -1\nObjectTemplate.ammo.magSize -1\n", {-1}},
        {"ObjectTemplate.ammo.nrOfMags 2\nObjectTemplate.ammo.magSize -1\n", {-1, -1}},
        // A size below -1 holds nothing.
        {"ObjectTemplate.ammo.nrOfMags 2\nObjectTemplate.ammo.magSize -4\n", {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        // Creating the component again brings back its default settings, so that a count or size
        // set by one case does not reach the next.
        run("ObjectTemplate.activeSafe GenericFireArm rifle\nObjectTemplate.createComponent DefaultAmmoComp\n");
        arm(c.script);
        EXPECT_EQ(ammo()->getMagazines(), c.magazines);
        weapon->detach(&player, nullptr);
        weapon = nullptr;
    }
    // A count past the cap keeps the cap.
    run("ObjectTemplate.activeSafe GenericFireArm rifle\nObjectTemplate.createComponent DefaultAmmoComp\n");
    // Without a cap this count would ask for a list of two thousand million entries. restock()
    // works from the same template number, so it is checked against the cap as well.
    arm("ObjectTemplate.ammo.nrOfMags 2000000000\n");
    EXPECT_EQ(ammo()->getMagazineCount(), game::AmmoComp::kMaxMagazines);
    ammo()->restock();
    EXPECT_EQ(ammo()->getMagazineCount(), game::AmmoComp::kMaxMagazines);
}

TEST_F(AmmoRuntimeTest, AReloadPutsTheRoundsInAt42TicksAndEndsAt60)
{
    arm();
    shoot();
    ASSERT_EQ(ammo()->getMagazineRounds(0), 29);
    requestReload();
    // The request only marks the state. The reload itself begins in a later step, which is why the
    // loop below looks for its start and does not count from here.
    EXPECT_EQ(ammo()->getAmmoState(), game::ASReloadRequested);
    unsigned started = 0;
    unsigned roundsIn = 0;
    unsigned over = 0;
    // Notes the tick at which each stage is first seen. Zero stands for "not seen yet", and the
    // later stages are looked for only once the reload has started, so a ready state before the
    // start is not taken for its end.
    for (int n = 0; n < 120 && !over; ++n) {
        step(weapon);
        if (!started && ammo()->getAmmoState() == game::ASWholeMagazine)
            started = core::getTick();
        if (started && !roundsIn && ammo()->getMagazineRounds(0) == 30)
            roundsIn = core::getTick();
        if (started && ammo()->getAmmoState() == game::ASReady)
            over = core::getTick();
    }
    ASSERT_NE(started, 0u);
    // The rounds appear before the reload is over: with the default 60 steps they are in after 42,
    // and the weapon is ready 18 ticks later.
    EXPECT_EQ(roundsIn - started, 42u);
    EXPECT_EQ(over - started, 60u);
    // The magazine with 29 rounds is dropped whole and the next one takes its place, so five
    // magazines become four and the 29 rounds are lost.
    EXPECT_EQ(ammo()->getMagazines(), (std::vector<int>{30, 30, 30, 30}));
    // Three more reloads use the spares up.
    for (int reload = 0; reload < 3; ++reload) {
        shoot();
        requestReload();
        for (int n = 0; n < 80; ++n)
            step(weapon);
    }
    EXPECT_EQ(ammo()->getMagazineCount(), 1);
    shoot();
    // One magazine is left and it has 29 of 30 rounds, so there is room for a round but no spare
    // to reload from.
    EXPECT_FALSE(ammo()->canReload());
    EXPECT_FALSE(ammo()->allowReload(1));
}

TEST_F(AmmoRuntimeTest, ARoundByRoundReloadRunsItsChain)
{
    arm("ObjectTemplate.ammo.magSize 8\nObjectTemplate.ammo.reloadAmount 1\n"
        "ObjectTemplate.ammo.firstShotExtraTime 0.5\nObjectTemplate.ammo.lastShotExtraTime 0.2\n");
    // With 5 of 8 rounds loaded, three single rounds are missing, which sets the length of the
    // chain.
    ammo()->setMagazineRounds(0, 5);
    requestReload();
    std::vector<int> states;
    std::vector<unsigned> starts;
    for (int n = 0; n < 600; ++n) {
        step(weapon);
        const int state = ammo()->getAmmoState();
        // Two rounds loaded one after the other share state 5 and differ only in their end tick.
        // Comparing the state alone would join them into one entry, so a change of either counts
        // as a new stage.
        if (state > game::ASReloadRequested && (states.empty() || states.back() != state || ammo()->getReloadEndTick() != starts.back())) {
            states.push_back(state);
            starts.push_back(ammo()->getReloadEndTick());
        }
    }
    EXPECT_EQ(states, (std::vector<int>{4, 5, 5, 6}));
    ASSERT_EQ(starts.size(), 4u);
    // Each round loaded uses up a whole spare: of five entries, three go into filling 5 up to 8,
    // which leaves the full magazine and one spare.
    EXPECT_EQ(ammo()->getMagazines(), (std::vector<int>{8, 8})) << "three rounds used three entries";
    EXPECT_EQ(ammo()->getAmmoState(), game::ASReady);
}

TEST_F(AmmoRuntimeTest, AReloadWaitsTheMinimumTimeAfterAShot)
{
    arm("ObjectTemplate.ammo.magSize 1\nObjectTemplate.ammo.autoReload 1\n"
        "ObjectTemplate.ammo.minimumTimeUntilReload 1.0\n");
    act(game::ECEPressed);
    ASSERT_EQ(ammo()->getMagazineRounds(0), 0);
    unsigned shotEnd = 0;
    unsigned reloadStart = 0;
    for (int n = 0; n < 100 && !reloadStart; ++n) {
        step(weapon);
        if (!shotEnd && ammo()->getAmmoState() == game::ASShotFired)
            shotEnd = core::getTick();
        // This relies on the order of the state values: the requested state and the reload states
        // lie above the one for a fired shot.
        if (ammo()->getAmmoState() >= game::ASReloadRequested)
            reloadStart = core::getTick();
    }
    ASSERT_NE(shotEnd, 0u);
    // A minimum time of 1.0 second is 30 steps. The single shot empties the magazine and
    // autoReload asks for the reload, but it has to wait out this time.
    EXPECT_EQ(reloadStart - shotEnd, 30u) << "the pending reload is taken 30 ticks after the shot";
}

TEST_F(AmmoRuntimeTest, AShotNeverSpendsMoreThanIsLoaded)
{
    arm("ObjectTemplate.ammo.magSize 2\n");
    ammo()->onFired(4, 3);
    // Taking 3 from 2 must stop at 0. A result of -1 would read as an unlimited magazine.
    EXPECT_EQ(ammo()->getMagazineRounds(0), 0);
    EXPECT_TRUE(ammo()->isMagazineEmpty());
    EXPECT_FALSE(ammo()->onFireInput(false, false));
    act(game::ECEPressed);
    auto* fire = static_cast<game::IFireComp*>(weapon->getExtension(game::kIdFireComp, game::kIdFireComp));
    EXPECT_EQ(fire->getFireState(), 0) << "an empty weapon does not fire";
    EXPECT_EQ(ammo()->getMagazineRounds(0), 0);
    // Unlimited magazines never run out.
    ammo()->setMagazineRounds(0, -1);
    ammo()->onFired(4, 5);
    EXPECT_EQ(ammo()->getMagazineRounds(0), -1);
    EXPECT_FALSE(ammo()->needsAmmo());
}

TEST_F(AmmoRuntimeTest, ReplenishingGivesShareAndCarriesTheRemainder)
{
    arm();
    ammo()->setMagazineCount(3);
    // The answer is the part of the offer that was not used: 0 when the weapon took ammunition,
    // and the whole 40 when it was already full.
    EXPECT_EQ(ammo()->replenishAmmo(100.0f, false), 0.0f);
    EXPECT_EQ(ammo()->getMagazineCount(), 5);
    EXPECT_EQ(ammo()->replenishAmmo(40.0f, false), 40.0f) << "a full weapon needs nothing";

    ammo()->setMagazineCount(3);
    // Moves on by more than a second, so that no remainder of the first gift is counted into the
    // calls below.
    core::advanceTicks(40);
    std::vector<float> answers;
    std::vector<int> counts;
    for (int call = 0; call < 3; ++call) {
        answers.push_back(ammo()->replenishAmmo(10.0f, false));
        counts.push_back(ammo()->getMagazineCount());
    }
    EXPECT_EQ(answers, (std::vector<float>{0.0f, 0.0f, 0.0f}));
    // An offer of 10 is ten percent of five magazines, or 0.5 for each call. The sum runs 0.5,
    // 1.0, 1.5; exactly 1.0 does not give a magazine yet, and the third call gives one and keeps
    // 0.5.
    EXPECT_EQ(counts, (std::vector<int>{3, 3, 4}));
    EXPECT_FLOAT_EQ(ammo()->getReplenishRemainder(), 0.5f);
    // More than a second later the remainder starts over.
    core::advanceTicks(31);
    ammo()->replenishAmmo(10.0f, false);
    // Had the old 0.5 been carried over, the remainder would now be 1.0.
    EXPECT_FLOAT_EQ(ammo()->getReplenishRemainder(), 0.5f);
    // Offers that are no number change nothing.
    EXPECT_TRUE(std::isnan(ammo()->replenishAmmo(std::nanf(""), false)));
    // This huge offer is made in test mode, so it is answered as used while the count stays at 4.
    EXPECT_EQ(ammo()->replenishAmmo(1.0e30f, true), 0.0f);
    EXPECT_EQ(ammo()->getMagazineCount(), 4);
}

TEST_F(AmmoRuntimeTest, ThePlayersBonusAndRestockPermissionShapeTheMagazines)
{
    struct Case {
        const char* script;
        const char* bonusFor;
        int mags;
        int size;
    };
    // The first bonus naming the weapon's template adds its extras; an
    // unlimited number takes none.
    const Case cases[] = {
        {"", "rifle", 7, 40},
        {"", "Rifle", 5, 30},
        {"", "pistol", 5, 30},
        {"ObjectTemplate.ammo.nrOfMags -1\nObjectTemplate.ammo.magSize -1\n", "rifle", -1, -1},
        {"ObjectTemplate.ammo.nrOfMags 255\n", "rifle", game::AmmoComp::kMaxMagazines, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.script) + c.bonusFor);
        // The second entry is the first to name "rifle" and adds 2 magazines and 10 rounds: 5 + 2
        // = 7 and 30 + 10 = 40. The third entry must not be added on top. Names are compared with
        // case, so "Rifle" gives nothing, and 255 + 2 is held at the cap.
        player.bonuses = {{0, 4, 4, "pistol"}, {0, 2, 10, c.bonusFor}, {0, 9, 9, c.bonusFor}};
        arm(c.script);
        EXPECT_EQ(ammo()->getNrOfMags(), c.mags);
        EXPECT_EQ(ammo()->getMagSize(), c.size);
        weapon->detach(&player, nullptr);
        weapon = nullptr;
        // The case's script changed the shared rifle template, so the default numbers are put back
        // before the next weapon is made.
        run("ObjectTemplate.activeSafe GenericFireArm rifle\nObjectTemplate.ammo.nrOfMags 5\n"
            "ObjectTemplate.ammo.magSize 30\n");
    }

    player.bonuses = {{0, 1, 0, "rifle"}};
    arm();
    ammo()->setMagazineCount(2);
    ammo()->setMagazineRounds(0, 3);
    player.restockAllowed = false;
    ammo()->restock();
    EXPECT_EQ(ammo()->getMagazines(), (std::vector<int>{3, 30}));
    player.restockAllowed = true;
    ammo()->restock();
    // With permission the restock fills up to the template's numbers plus the bonus: 5 + 1
    // magazines of 30 + 0 rounds.
    EXPECT_EQ(ammo()->getMagazines(), (std::vector<int>(6, 30)));
    player.bonuses.clear();
}

TEST_F(AmmoRuntimeTest, AGiftOfAmmunitionTellsThePlayerWhenItWasResupplied)
{
    arm();
    ammo()->setMagazineCount(3);
    core::setTick(500);
    EXPECT_EQ(ammo()->replenishAmmo(100.0f, true), 0.0f);
    EXPECT_TRUE(player.resupplyTicks.empty()) << "a test changes nothing";
    EXPECT_EQ(ammo()->replenishAmmo(100.0f, false), 0.0f);
    // The player is told the tick of the gift itself, 500, and not merely that there was one.
    EXPECT_EQ(player.resupplyTicks, (std::vector<unsigned>{500}));
    core::setTick(600);
    EXPECT_EQ(ammo()->replenishAmmo(100.0f, false), 100.0f) << "a full weapon takes nothing";
    EXPECT_EQ(player.resupplyTicks.size(), 1u);
}

TEST_F(AmmoRuntimeTest, AddingAmmunitionInTestModeChangesNothing)
{
    arm("ObjectTemplate.ammo.magSize 10\n");
    ammo()->setMagazineCount(2);
    ammo()->setMagazineRounds(0, 4);
    struct Case {
        unsigned count;
        bool asMagazines;
        bool asRounds;
        unsigned left;
        std::vector<int> after;
    };
    // The weapon starts with {4, 10} and may hold five magazines. Nine magazines fill the three
    // free places and leave 6. Twenty rounds fill only the loaded magazine, which has room for 6,
    // and leave 14. With neither flag set, the count is taken as magazines here.
    const Case cases[] = {
        {2, false, false, 0, {4, 10, 10, 10}}, {9, true, false, 6, {4, 10, 10, 10, 10}},
        {3, false, true, 0, {7, 10}},          {20, false, true, 14, {10, 10}},
    };
    for (const Case& c : cases) {
        const std::vector<int> start = ammo()->getMagazines();
        // The test call comes first and must give the same answer as the real call after it, while
        // leaving the magazines alone.
        EXPECT_EQ(ammo()->addAmmo(c.count, true, c.asMagazines, c.asRounds), c.left);
        EXPECT_EQ(ammo()->getMagazines(), start) << "test mode";
        EXPECT_EQ(ammo()->addAmmo(c.count, false, c.asMagazines, c.asRounds), c.left);
        EXPECT_EQ(ammo()->getMagazines(), c.after);
        ammo()->setMagazineCount(2);
        ammo()->setMagazineRounds(0, 4);
    }
}

TEST_F(AmmoRuntimeTest, ActivationKeepsOnlyAVehicleWeaponsReload)
{
    run("ObjectTemplate.create SimpleObject turret\n");
    arm();
    shoot();
    requestReload();
    step(weapon);
    step(weapon);
    ASSERT_EQ(ammo()->getAmmoState(), game::ASWholeMagazine);
    // Without a parent (as a soldier's weapon is put away) the reload goes.
    ammo()->deactivate(true);
    EXPECT_EQ(ammo()->getAmmoState(), game::ASReady);
    EXPECT_EQ(ammo()->getReloadEndTick(), 0u);

    world::IObject* turret = templates->findTemplate("turret")->createObject();
    made.push_back(turret);
    // Being a child of another object is what sets a vehicle weapon apart here; the same
    // deactivate(true) that dropped the reload before must now keep it.
    turret->addChild(weapon);
    shoot();
    requestReload();
    step(weapon);
    step(weapon);
    ASSERT_EQ(ammo()->getAmmoState(), game::ASWholeMagazine);
    const unsigned end = ammo()->getReloadEndTick();
    ammo()->deactivate(true);
    EXPECT_EQ(ammo()->getAmmoState(), game::ASWholeMagazine) << "a vehicle weapon reloads on";
    EXPECT_EQ(ammo()->getReloadEndTick(), end);
    ammo()->deactivate(false);
    // Passing false drops the reload even though the weapon still has a parent.
    EXPECT_EQ(ammo()->getAmmoState(), game::ASReady);
    // The template is changed while the weapon exists, and activate() must follow the new setting:
    // with reloadWithoutPlayer off, no reload is running afterwards.
    run("ObjectTemplate.activeSafe GenericFireArm rifle\nObjectTemplate.ammo.reloadWithoutPlayer 0\n");
    ammo()->activate();
    EXPECT_EQ(ammo()->getReloadEndTick(), 0u);
    turret->removeChild(weapon);
}

TEST_F(AmmoRuntimeTest, RestockAndLimitsFollowTheTemplate)
{
    arm("ObjectTemplate.ammo.nrOfMags 3\nObjectTemplate.ammo.magSize 10\n");
    ammo()->setMagazineCount(1);
    ammo()->setMagazineRounds(0, 2);
    ammo()->restock();
    EXPECT_EQ(ammo()->getMagazines(), (std::vector<int>{10, 10, 10}));
    ammo()->setMagazineCount(6);
    ammo()->setMagazineRounds(0, 40);
    ammo()->applyTemplateLimits();
    // Here the limits cut down what is too much: six magazines become three, and the loaded 40
    // rounds become 10.
    EXPECT_EQ(ammo()->getMagazines(), (std::vector<int>{10, 10, 10}));
    run("ObjectTemplate.activeSafe GenericFireArm rifle\nObjectTemplate.ammo.nrOfMags 0\n");
    ammo()->applyTemplateLimits();
    EXPECT_EQ(ammo()->getMagazineCount(), 1) << "the loaded magazine stays";
}

TEST_F(AmmoRuntimeTest, ALinkedWeaponMirrorsTheLoadedMagazine)
{
    run("ObjectTemplate.create GenericFireArm twin\nObjectTemplate.createComponent DefaultAmmoComp\n"
        "ObjectTemplate.create SimpleObject mount\n");
    world::IObject* mount = templates->findTemplate("mount")->createObject();
    made.push_back(mount);
    world::IObject* twin = templates->findTemplate("twin")->createObject();
    made.push_back(twin);
    mount->addChild(twin);
    twin->initialize();
    // The link names the other weapon in capitals although its template is "twin", so this name is
    // matched without regard to case, unlike the names of the player's bonuses.
    run("ObjectTemplate.activeSafe GenericFireArm rifle\nObjectTemplate.ammo.magLinkWeapon TWIN\n");
    weapon = game::asGenericFireArm(rifle->createObject());
    made.push_back(weapon);
    // The weapon is made by hand and not by arm(), so that it sits on the mount beside twin before
    // it is initialised, attached and selected.
    mount->addChild(weapon);
    weapon->initialize();
    weapon->attach(&player, nullptr);
    weapon->select();
    ammo()->onFired(4, 7);
    game::IFireArm* linked = game::asFireArm(twin);
    ASSERT_NE(linked, nullptr);
    // Only the rifle fired, yet twin shows 30 - 7 = 23 rounds as well.
    EXPECT_EQ(linked->getMagazineRounds(0), 23);
    EXPECT_EQ(linked->getMagazineCount(), 5);
    mount->removeChild(weapon);
    mount->removeChild(twin);
}

} // namespace

namespace {

TEST_F(AmmoRuntimeTest, TheTotalOfHugeMagazinesIsHeldAtTheTopOfTheRange)
{
    arm("ObjectTemplate.ammo.nrOfMags 3\nObjectTemplate.ammo.magSize 2147483647\n");
    // Three magazines of this size add up to far more than an int can hold, and signed overflow is
    // undefined, so the total has to stop at the largest int.
    EXPECT_EQ(weapon->getTotalRounds(), 2147483647);
    // The next arm() overwrites the pointer and TearDown detaches only the weapon it finds there,
    // so the first one is detached here.
    weapon->detach(&player, nullptr);
    arm("ObjectTemplate.ammo.nrOfMags 3\nObjectTemplate.ammo.magSize 7\n");
    EXPECT_EQ(weapon->getTotalRounds(), 21);
}

} // namespace
