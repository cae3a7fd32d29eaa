// The special ammo components on a real firearm: the active defence's
// sphere on the vehicle while the weapon fires, the camouflage fades, the
// pulse meter's scan and report, and the replenishing tool's ability,
// magazines and replenish step through the game rules.

#include "FireArmTestSupport.h"

#include "../Game/SoldierWorld.h"
#include "../GameLogicComp/RealArmorSupport.h"

#include "../../../Scene/Object/NeutralPlayerManager.h"
#include "Game/Objects/Game/ISoldier.h"
#include "Game/Objects/Game/PlayerControlObject.h"
#include "Game/Objects/Game/PlayerControlObjectTemplate.h"
#include "Game/Objects/Weapons/AmmoComponents/ActiveDefenseAmmoCompRuntime.h"
#include "Game/Objects/Weapons/AmmoComponents/CamouflageAmmoCompRuntime.h"
#include "Game/Objects/Weapons/AmmoComponents/PulseMeterAmmoCompRuntime.h"
#include "Game/Objects/Weapons/AmmoComponents/ReplenishingAmmoCompRuntime.h"
#include "Game/Objects/Weapons/ProjectileRules.h"
#include "Game/Objects/Weapons/TargetComponents/TargetingRules.h"
#include "Core/Vars.h"
#include "Scene/Object/IArmorComponent.h"
#include "Scene/Object/IObjectTemplate.h"
#include "Scene/Object/IPlayerControlObject.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// A vehicle whose bounds reach 4 m.
class SizedVehicle final : public game::PlayerControlObject {
public:
    using PlayerControlObject::PlayerControlObject;
    // The active defence test measures against this radius: a sphere asked for at 10 comes back as
    // 3.9, just inside the 4 m, while one of 2.5 fits and stays as it is.
    float getBoundingRadius() override { return 4.0f; }
};

// Rules that replenish every target they are asked about and count it.
class CountingReplenishRules final : public game::IProjectileRules {
public:
    // A query asks whether the target could be replenished, so it gets the same yes but leaves the
    // counter and the last values alone. That keeps applied equal to the number of real replenish
    // calls.
    bool replenishTarget(int type, world::IObject* target, float strength, world::IPlayer*, int, bool query) override
    {
        if (!query) {
            ++applied;
            lastType = type;
            lastTarget = target;
            lastStrength = strength;
        }
        return true;
    }
    int applied = 0;
    // Starts at -1 because 0 is a type the tests expect; a call that never came cannot pass for
    // one of type 0.
    int lastType = -1;
    world::IObject* lastTarget = nullptr;
    float lastStrength = 0.0f;
};

// Rules that replenish every target and count the calls for each.
class PerTargetReplenishRules final : public game::IProjectileRules {
public:
    // Queries are answered but not counted, so an object that was merely asked about gets no entry
    // in the map.
    bool replenishTarget(int, world::IObject* target, float, world::IPlayer*, int, bool query) override
    {
        if (!query)
            ++applied[target];
        return true;
    }
    // The pointers serve as keys and are not followed here.
    std::map<world::IObject*, int> applied;
};

// A player whose default vehicle can be set.
class HolderPlayer final : public firearmtest::FireArmPlayer {
public:
    using FireArmPlayer::FireArmPlayer;
    world::IObject* getDefaultVehicle() override { return defaultVehicle; }
    float getReplenishStrengthBonus() override { return strengthBonus; }
    bool isReplenishPaused() override { return replenishPaused; }
    // Kept in a plain field, so a test can read back what the camouflage last reported for the
    // player.
    void setVisibilityValue(float value) override { visibility = value; }
    float getVisibilityValue() override { return visibility; }
    world::IObject* defaultVehicle = nullptr;
    float strengthBonus = 0.0f;
    bool replenishPaused = false;
    float visibility = 1.0f;
};

// Aim rays that hit one object.
class AimAtRules final : public game::ITargetingRules {
public:
    // The terrain is never hit, so nothing can stand between the tool and the aimed object.
    bool castTerrainRay(const math::Vec3&, const math::Vec3&, math::Vec3&) override { return false; }
    // The ray's direction and the filter play no part: whatever aimed points to is hit at the
    // ray's far end. With aimed null the call reports a miss and hands back a null object.
    bool castObjectRay(const math::Vec3&, const math::Vec3& to, world::ObjectFilter&, world::IObject*& object,
                       math::Vec3& hit) override
    {
        object = aimed;
        hit = to;
        return aimed != nullptr;
    }
    world::IObject* aimed = nullptr;
};

class SpecialAmmoRuntimeTest : public firearmtest::FireArmFixture {
protected:
    void SetUp() override
    {
        FireArmFixture::SetUp();
        // The last create leaves the holder as the template that script lines act on, which is why
        // arm() makes the rifle active again before it runs a test's script.
        run("ObjectTemplate.create GenericProjectile shell\n"
            "ObjectTemplate.activeSafe GenericFireArm rifle\n"
            "ObjectTemplate.projectileTemplate shell\n"
            "ObjectTemplate.create SimpleObject holder\n");
        // Gives each test the same starting tick, wherever the test before it left the clock.
        core::setTick(100);
    }
    void TearDown() override
    {
        // Detached first, while the player, the rules and the parent object are still there. Tests
        // that have already detached their weapon set the pointer to null, so it is not done
        // twice.
        if (weapon)
            weapon->detach(&player, nullptr);
        // The pulse test points this at a manager on its own stack, which no longer exists once
        // the test body has returned.
        world::g_playerManager = nullptr;
        game::setProjectileRules(nullptr);
        game::setTargetingRules(nullptr);
        FireArmFixture::TearDown();
    }

    // A selected weapon under the parent (none: none) after the script.
    game::GenericFireArm* arm(const std::string& script, world::IObject* parent = nullptr)
    {
        // The script has to run before makeWeapon, so that the components and values it sets are
        // in the template when the weapon is made from it.
        run("ObjectTemplate.activeSafe GenericFireArm rifle\n" + script);
        weapon = makeWeapon(false);
        // Parented before attach and select, so the weapon already hangs under its holder when
        // those two run.
        if (parent)
            parent->addChild(weapon);
        weapon->attach(&player, nullptr);
        weapon->select();
        return weapon;
    }
    template <class Runtime>
    Runtime* ammo() const
    {
        // The extension comes back without a type, so it is first cast to the interface it was
        // asked for by id. The dynamic_cast then gives null if the weapon carries another kind of
        // ammo component, which the tests assert against.
        return dynamic_cast<Runtime*>(
            static_cast<game::IAmmoComp*>(weapon->getExtension(game::kIdAmmoComp, game::kIdAmmoComp)));
    }
    world::IObject* object(const std::string& templateName)
    {
        world::IObject* made_ = templates->findTemplate(templateName)->createObject();
        made_->initialize();
        // Goes into the fixture's list, so a test does not delete the object itself. The
        // underscore keeps the local name apart from that list.
        made.push_back(made_);
        return made_;
    }
    // The camouflage's own steps at the next ticks.
    static void stepCamouflage(game::CamouflageAmmoCompRuntime& camouflage, int steps)
    {
        // Tick and time step advance together, a thirtieth of a second each, so 15 steps are half
        // a second. The component's update is called directly; the rest of the weapon does not
        // run.
        for (int n = 0; n < steps; ++n) {
            core::advanceTicks(1);
            camouflage.update(1.0f / 30.0f, 0);
        }
    }
    void press()
    {
        // Set before the action is sent, because the action itself says that something was pressed
        // but not which input.
        player.currentInput = io::PIFire;
        weapon->handleAction(game::ECEPressed, &player);
    }
    // The rules stand-ins registered and the player as a medic soldier with
    // a full ability; the soldier's body, null when none could be made.
    game::ISoldier* becomeMedic()
    {
        // Must run before armMedicTool, which hangs the weapon under the medicSoldier set here. A
        // test with rules of its own registers them after this call, or they would be replaced.
        game::setProjectileRules(&replenishRules);
        game::setTargetingRules(&aimRules);
        run("ObjectTemplate.create Soldier medic\n");
        world::IObject* soldier = object("medic");
        medicSoldier = soldier;
        auto* body = game::asGameSoldier(soldier);
        if (body)
            body->setKitValue(1.0f);
        // Both pointers name the same soldier, so the tool finds the medic whether it asks for the
        // player's default vehicle or for his current one.
        player.defaultVehicle = soldier;
        player.vehicle = soldier;
        return body;
    }
    // A medic tool in the medic soldier's hands, aiming along its view.
    void armMedicTool(const std::string& script)
    {
        // The caller's lines come last, after the component exists, so they can add values or
        // override the ones given here. With onlyActiveWhileFiring set, the tool finds targets
        // while idle but replenishes nothing until the trigger is pressed.
        arm("ObjectTemplate.createComponent SingleFireComp\nObjectTemplate.createComponent ReplenishingAmmoComp\n"
            "ObjectTemplate.ammo.abilityMaterial 3\nObjectTemplate.ammo.abilityRadius 5\n"
            "ObjectTemplate.ammo.onlyActiveWhileFiring 1\n" + script,
            medicSoldier);
    }
    void putMedicToolAway()
    {
        // Detaches before letting go of the soldier. The cleared pointers keep TearDown from
        // detaching again and the player from holding a soldier that is about to be deleted.
        weapon->detach(&player, nullptr);
        weapon = nullptr;
        player.defaultVehicle = nullptr;
        player.vehicle = nullptr;
    }

    CountingReplenishRules replenishRules;
    AimAtRules aimRules;
    // Null until becomeMedic has run; arm() would then leave the weapon without a parent.
    world::IObject* medicSoldier = nullptr;

    HolderPlayer player{"p", 0, 1};
    game::GenericFireArm* weapon = nullptr;
    // A soldier's armor: only that he has one matters here. It outlives the
    // objects TearDown deletes.
    soldierworld::StandInArmor mateArmor;
};

TEST_F(SpecialAmmoRuntimeTest, TheActiveDefenceArmsTheVehicleOnlyWhileItsWeaponFires)
{
    run("ObjectTemplate.create PlayerControlObject tank\n");
    // The template is fetched because the test builds the vehicle itself: createObject would not
    // give a SizedVehicle, and the 4 m radius would be missing.
    auto* tankTemplate = static_cast<game::PlayerControlObjectTemplate*>(
        templates->findTemplate("tank")->castToClass(game::kClassIdPlayerControlObjectTemplate));
    ASSERT_NE(tankTemplate, nullptr);
    struct Case {
        const char* radius;
        float expected;
    };
    // The first sphere is larger than the vehicle and is cut to 4 - 0.1 = 3.9; the second fits and
    // keeps its 2.5.
    for (const Case c : {Case{"10", 3.9f}, Case{"2.5", 2.5f}}) {
        SCOPED_TRACE(c.radius);
        // Made with new instead of object(), so initializing it and listing it in made are done by
        // hand.
        auto* tank = new SizedVehicle(tankTemplate);
        tank->initialize();
        made.push_back(tank);
        arm(std::string("ObjectTemplate.createComponent SingleFireComp\n"
                        "ObjectTemplate.createComponent ActiveDefenseAmmoComp\n"
                        "ObjectTemplate.ammo.detonateMaterial 7\nObjectTemplate.ammo.protectionRadius ") +
                c.radius + "\n",
            tank);
        ASSERT_NE(ammo<game::ActiveDefenseAmmoCompRuntime>(), nullptr);
        int material = 0;
        float radius = 0.0f;
        step(weapon);
        EXPECT_FALSE(tank->getActiveDefense(material, radius)) << "not armed while idle";
        press();
        step(weapon);
        ASSERT_TRUE(tank->getActiveDefense(material, radius)) << "armed while firing";
        EXPECT_EQ(material, 7);
        EXPECT_NEAR(radius, c.expected, 1e-5f);
        // No release is sent; ten steps are enough for the shot to end without one.
        for (int n = 0; n < 10; ++n)
            step(weapon);
        EXPECT_FALSE(tank->getActiveDefense(material, radius)) << "switched off once the shot ends";
        press();
        step(weapon);
        ASSERT_TRUE(tank->getActiveDefense(material, radius));
        // No step runs between this and the check, so deselect itself has to switch the defence
        // off, in the middle of a shot.
        weapon->deselect();
        EXPECT_FALSE(tank->getActiveDefense(material, radius)) << "switched off when put away";
        // The next case arms a new weapon under a new tank, so this one is let go first.
        weapon->detach(&player, nullptr);
        weapon = nullptr;
    }
}

TEST_F(SpecialAmmoRuntimeTest, CamouflageFadesOverThirtyTicksFromWhereTheLastFadeStood)
{
    world::IObject* soldier = object("holder");
    // The first argument sets flags and the second clears them. The flag starts out set so that
    // its clearing at the end of the fade shows.
    soldier->updateFlags(game::CamouflageAmmoCompRuntime::kSeenFlag, 0);
    arm("ObjectTemplate.createComponent SingleFireComp\nObjectTemplate.createComponent CamouflageAmmoComp\n",
        soldier);
    auto* camouflage = ammo<game::CamouflageAmmoCompRuntime>();
    ASSERT_NE(camouflage, nullptr);
    auto stepAlpha = [&](int steps) {
        stepCamouflage(*camouflage, steps);
        return camouflage->getAlpha();
    };
    EXPECT_TRUE(camouflage->onFireInput(false, false));
    EXPECT_TRUE(camouflage->isCamouflaged());
    // Each step takes 1/30 off: 1 - 15/30 = 0.5. The seen flag stays on while any of the soldier
    // still shows.
    EXPECT_NEAR(stepAlpha(15), 0.5f, 1e-5f);
    EXPECT_TRUE(soldier->getFlags() & game::CamouflageAmmoCompRuntime::kSeenFlag);
    // A second press keeps the fade going.
    EXPECT_TRUE(camouflage->onFireInput(false, false));
    EXPECT_TRUE(camouflage->isCamouflaged());
    // Goes on from the half: 0.5 - 6/30 = 0.3. A fade started anew by the second press would stand
    // at 0.8.
    EXPECT_NEAR(stepAlpha(6), 0.3f, 1e-5f);
    EXPECT_NEAR(stepAlpha(3), 0.2f, 1e-5f);
    // Switching the input away fades back in from where it stood.
    camouflage->onFireInputSelected(false);
    // The state flips at once, while the alpha still has its way back to go.
    EXPECT_FALSE(camouflage->isCamouflaged());
    EXPECT_NEAR(stepAlpha(1), 0.2f + 1.0f / 30.0f, 1e-5f);
    // With the step before, 24 steps in all: 0.2 + 24/30 = 1. Coming back from part way takes less
    // than the full thirty.
    EXPECT_NEAR(stepAlpha(23), 1.0f, 1e-5f);
    // Fully faded out, the soldier is no longer shown to others.
    camouflage->onFireInput(false, false);
    EXPECT_NEAR(stepAlpha(30), 0.0f, 1e-5f);
    EXPECT_FALSE(soldier->getFlags() & game::CamouflageAmmoCompRuntime::kSeenFlag);
    // Checked without another step: putting the weapon away ends the camouflage and shows the
    // soldier again immediately, without waiting for the fade.
    weapon->deselect();
    EXPECT_FALSE(camouflage->isCamouflaged());
    EXPECT_TRUE(soldier->getFlags() & game::CamouflageAmmoCompRuntime::kSeenFlag);
    // An empty device does not camouflage.
    weapon->setMagazineRounds(0, 0);
    EXPECT_FALSE(camouflage->onFireInput(false, false));
}

TEST_F(SpecialAmmoRuntimeTest, APulseWithANegativeFieldOfViewRevealsEveryPlayerWithinReach)
{
    run("ObjectTemplate.create Soldier scanner_soldier\n");
    world::IObject* soldier = object("scanner_soldier");
    ASSERT_NE(game::asGameSoldier(soldier), nullptr);
    worldtest::NeutralPlayerManager players;
    world::g_playerManager = &players;
    std::vector<std::unique_ptr<firearmtest::FireArmPlayer>> others;
    // Distances from the scanner, who stays where he was made. 50.005 and 50.02 lie on either side
    // of the 50.01 limit, which is the view distance of 50 plus a small margin.
    const float distances[] = {10.0f, 50.0f, 50.005f, 50.02f, 120.0f};
    for (int i = 0; i < 5; ++i) {
        auto other = std::make_unique<firearmtest::FireArmPlayer>("o" + std::to_string(i), i + 1, 2);
        world::IObject* body = object("holder");
        body->setAbsolutePosition(math::Vec3(distances[i], 0.0f, 0.0f));
        other->vehicle = body;
        // The raw pointer is taken before the move below. It stays good, since moving a unique_ptr
        // does not move the player it owns.
        players.players.push_back(other.get());
        others.push_back(std::move(other));
    }
    // He stands at 50 m, within reach, so being dead is the one thing that keeps him out of the
    // result.
    others[1]->alive = false;
    arm("ObjectTemplate.createComponent SingleFireComp\nObjectTemplate.createComponent PulseMeterAmmoComp\n"
        "ObjectTemplate.pulse.fov -1\nObjectTemplate.pulse.viewDistance 50\n",
        soldier);
    auto* pulse = ammo<game::PulseMeterAmmoCompRuntime>();
    ASSERT_NE(pulse, nullptr);
    pulse->onShotComplete(static_cast<int>(core::getTick()));
    // The numbers are the i + 1 given to each player: 1 at 10 m and 3 at 50.005 m. Number 2 is
    // dead, 4 and 5 are too far away.
    EXPECT_EQ(pulse->getRevealed(), (std::vector<int>{1, 3})) << "the living players within 50.01";
    EXPECT_TRUE(pulse->isPulseActive());
    // The tick stands still here, so the updates alone run the sweep down. It is active after 29
    // of them and over after 31; the thirtieth, right at one second, is left unchecked.
    for (int n = 0; n < 29; ++n)
        pulse->update(1.0f / 30.0f, 0);
    EXPECT_TRUE(pulse->isPulseActive());
    pulse->update(1.0f / 30.0f, 0);
    pulse->update(1.0f / 30.0f, 0);
    EXPECT_FALSE(pulse->isPulseActive()) << "a sweep lasts one second";
    // A field of view of 0 finds nobody.
    run("ObjectTemplate.activeSafe GenericFireArm rifle\nObjectTemplate.pulse.fov 0\n");
    // The weapon was made before the script changed the field of view, so the component takes the
    // value from its template at each pulse.
    pulse->onShotComplete(static_cast<int>(core::getTick()));
    EXPECT_TRUE(pulse->getRevealed().empty());
    weapon->detach(&player, nullptr);
    weapon = nullptr;
    // The bodies stay in the fixture's list after these players are gone, so each player drops his
    // first.
    for (auto& other : others)
        other->vehicle = nullptr;
}

TEST_F(SpecialAmmoRuntimeTest, TheReplenishingToolsMagazinesFollowTheAbility)
{
    struct Case {
        const char* script;
        float ability;
        int loaded;
        int maxMagazines;
        int magazines;
    };
    // The counts agree with ability divided by cost: 1 / 0.25 = 4 and 100 / 10 = 10, both under
    // nrOfMags. The maximum agrees with what an ability of 1 pays for, plus one: 4 + 1 = 5, and 1
    // / 10 rounded down to 0, plus 1.
    const Case cases[] = {
        {"ObjectTemplate.ammo.abilityCost 0.25\nObjectTemplate.ammo.nrOfMags 10\n", 1.0f, 1, 5, 4},
        {"ObjectTemplate.ammo.abilityCost 10\nObjectTemplate.ammo.nrOfMags 20\nObjectTemplate.ammo.magSize 1\n", 100.0f,
         1, 1, 10},
        // Without a cost one magazine counts, the list keeps its entries.
        {"ObjectTemplate.ammo.nrOfMags 3\n", 0.0f, 30, 1, 3},
    };
    run("ObjectTemplate.create Soldier medic\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        world::IObject* soldier = object("medic");
        auto* body = game::asGameSoldier(soldier);
        ASSERT_NE(body, nullptr);
        body->setKitValue(c.ability);
        player.defaultVehicle = soldier;
        // The component is created before the case's script runs, because the script's ammo lines
        // set values on it.
        run("ObjectTemplate.activeSafe GenericFireArm rifle\nObjectTemplate.createComponent ReplenishingAmmoComp\n");
        arm(c.script, soldier);
        auto* tool = ammo<game::ReplenishingAmmoCompRuntime>();
        ASSERT_NE(tool, nullptr);
        weapon->setMagazineRounds(0, c.loaded);
        EXPECT_FLOAT_EQ(tool->getAbility(), c.ability);
        EXPECT_EQ(tool->getMaxMagazines(), c.maxMagazines);
        EXPECT_EQ(tool->getMagazineCount(), c.magazines);
        weapon->detach(&player, nullptr);
        weapon = nullptr;
        player.defaultVehicle = nullptr;
    }
}

TEST_F(SpecialAmmoRuntimeTest, TheReplenishingStepHealsTheTargetAimedAtAndDrainsTheAbility)
{
    game::ISoldier* body = becomeMedic();
    ASSERT_NE(body, nullptr);
    CountingReplenishRules& rules = replenishRules;
    AimAtRules& aim = aimRules;
    aim.aimed = object("holder");
    // Both values are per second and a step is 1/30 of one: 60 / 30 = 2 strength and 0.3 / 30 =
    // 0.01 ability for each step.
    armMedicTool("ObjectTemplate.ammo.abilityDrain 0.3\nObjectTemplate.ammo.abilityStrength 60\n");
    auto* tool = ammo<game::ReplenishingAmmoCompRuntime>();
    ASSERT_NE(tool, nullptr);
    EXPECT_FALSE(tool->onFireInput(false, false)) << "nothing aimed at yet";
    // A little over a second of steps, time enough for the tool to search and pick up its target.
    for (int n = 0; n < 32; ++n)
        step(weapon);
    ASSERT_EQ(tool->getTargets(), (std::vector<world::IObject*>{aim.aimed}));
    EXPECT_FALSE(tool->isReplenishing()) << "held back until it fires";
    EXPECT_EQ(rules.applied, 0);
    press();
    step(weapon);
    EXPECT_TRUE(tool->isReplenishing());
    for (int n = 0; n < 9; ++n)
        step(weapon);
    // A lower bound, as the exact number of calls is not the point; the ability check below works
    // from the number actually counted. Ten calls would leave 0.9.
    EXPECT_GE(rules.applied, 10);
    EXPECT_EQ(rules.lastType, 0);
    EXPECT_EQ(rules.lastTarget, aim.aimed);
    EXPECT_FLOAT_EQ(rules.lastStrength, 2.0f) << "the strength per step";
    EXPECT_NEAR(body->getKitValue(), 1.0f - 0.01f * static_cast<float>(rules.applied), 1e-4f);
    // Too little ability left refuses the tool.
    body->setKitValue(0.05f);
    // The aim has not changed, so the refusal comes from the ability and not from a lack of
    // targets.
    EXPECT_FALSE(tool->onFireInput(false, false));
    // Without a material the tool does nothing.
    body->setKitValue(1.0f);
    const int before = rules.applied;
    run("ObjectTemplate.activeSafe GenericFireArm rifle\nObjectTemplate.ammo.abilityMaterial -1\n");
    for (int n = 0; n < 5; ++n)
        step(weapon);
    EXPECT_EQ(rules.applied, before);
    putMedicToolAway();
}

TEST_F(SpecialAmmoRuntimeTest, AMedicToolHealsAnEnemyOnlyWhenTeamsAreIgnored)
{
    ASSERT_NE(becomeMedic(), nullptr);
    run("ObjectTemplate.create PlayerControlObject enemy_tank\n");
    world::IObject* tank = object("enemy_tank");
    auto* control = static_cast<world::IPlayerControlObject*>(tank->queryInterface(world::kIdPlayerControlObject));
    ASSERT_NE(control, nullptr);
    control->setTeam(2);
    // Confirms that the team took hold; otherwise an empty target list would say nothing about
    // enemies.
    ASSERT_EQ(control->getTeam(), 2);
    aimRules.aimed = tank;
    armMedicTool("");
    auto* tool = ammo<game::ReplenishingAmmoCompRuntime>();
    ASSERT_NE(tool, nullptr);
    // The trigger is not pressed in this test: searching for targets goes on without it, and the
    // list of targets is all that is judged.
    for (int n = 0; n < 32; ++n)
        step(weapon);
    EXPECT_TRUE(tool->getTargets().empty()) << "an enemy is not healed";
    // Returns a pointer to the variable itself, so writing through it changes the setting for
    // everything that reads it. It has to go back to 0, or later tests would run with teams
    // ignored.
    int* ignoreTeam = core::Vars::getInt("replenish-ignoreteam", 0);
    *ignoreTeam = 1;
    for (int n = 0; n < 32; ++n)
        step(weapon);
    *ignoreTeam = 0;
    // No step has run since the variable was set back, so the list still holds what the last
    // search found.
    EXPECT_EQ(tool->getTargets(), (std::vector<world::IObject*>{tank})) << "with replenish-ignoreteam 1 it is";
    putMedicToolAway();
}

// Aimed at what a soldier carries (his weapon, his camera), the tool
// treats the soldier, who has the armor, and not the part.
TEST_F(SpecialAmmoRuntimeTest, AimedAtASoldiersPartTheToolTreatsTheSoldier)
{
    ASSERT_NE(becomeMedic(), nullptr);
    PerTargetReplenishRules rules;
    // Comes after becomeMedic, which registers the counting rules, and replaces them with ones
    // that tell the soldier from the part.
    game::setProjectileRules(&rules);
    run("ObjectTemplate.create Soldier mate\n");
    world::IObject* mate = object("mate");
    mate->setExtension(world::kExtArmor, &mateArmor);
    world::IObject* carried = object("holder");
    mate->addChild(carried);
    aimRules.aimed = carried;
    armMedicTool("");
    auto* tool = ammo<game::ReplenishingAmmoCompRuntime>();
    ASSERT_NE(tool, nullptr);
    for (int n = 0; n < 32; ++n)
        step(weapon);
    EXPECT_EQ(tool->getTargets(), (std::vector<world::IObject*>{mate}));
    press();
    for (int n = 0; n < 10; ++n)
        step(weapon);
    EXPECT_GE(rules.applied[mate], 10);
    // Looked up with count, because the index operator would itself add an entry for the part.
    EXPECT_EQ(rules.applied.count(carried), 0u) << "the part itself is never treated";
    putMedicToolAway();
    // Both objects are listed in made separately, so they are parted before the teardown deletes
    // them.
    mate->removeChild(carried);
}

TEST_F(SpecialAmmoRuntimeTest, TheStrengthBonusRaisesTheReplenishingAndThePauseFlagHoldsItBack)
{
    ASSERT_NE(becomeMedic(), nullptr);
    aimRules.aimed = object("holder");
    armMedicTool("ObjectTemplate.ammo.abilityDrain 0.3\nObjectTemplate.ammo.abilityStrength 60\n");
    auto* tool = ammo<game::ReplenishingAmmoCompRuntime>();
    ASSERT_NE(tool, nullptr);
    // Paused, the tool searches nothing and heals nothing.
    player.replenishPaused = true;
    // More than the 32 steps that find a target below, so the empty list is due to the pause and
    // not to too short a wait.
    for (int n = 0; n < 40; ++n)
        step(weapon);
    EXPECT_TRUE(tool->getTargets().empty()) << "no search while paused";
    player.replenishPaused = false;
    for (int n = 0; n < 32; ++n)
        step(weapon);
    ASSERT_EQ(tool->getTargets(), (std::vector<world::IObject*>{aimRules.aimed}));
    press();
    step(weapon);
    // Makes sure a call has come before lastStrength is read.
    ASSERT_GT(replenishRules.applied, 0);
    EXPECT_FLOAT_EQ(replenishRules.lastStrength, 2.0f) << "no bonus: the strength per step";
    struct Case {
        float bonus;
        float strength;
    };
    // The bonus is a factor: 2 * 1.5 = 3, while zero and negative values leave the 2. With 1.5
    // first, the drop back to 2 shows that a new call was made for the next case.
    for (const Case c : {Case{1.5f, 3.0f}, Case{0.0f, 2.0f}, Case{-2.0f, 2.0f}}) {
        SCOPED_TRACE(c.bonus);
        player.strengthBonus = c.bonus;
        step(weapon);
        EXPECT_FLOAT_EQ(replenishRules.lastStrength, c.strength) << "only a positive bonus counts";
    }
    // A pause set while replenishing stops the next step.
    const int before = replenishRules.applied;
    // The tool still has its target and was replenishing a step ago, so a count that stands still
    // comes from the pause.
    player.replenishPaused = true;
    for (int n = 0; n < 5; ++n)
        step(weapon);
    EXPECT_EQ(replenishRules.applied, before);
    player.replenishPaused = false;
    putMedicToolAway();
}

TEST_F(SpecialAmmoRuntimeTest, CamouflageFadesTheSoldiersTransparencyAndThePlayersVisibility)
{
    run("ObjectTemplate.create Soldier sneaky\n");
    world::IObject* soldier = object("sneaky");
    game::ISoldier* body = game::asGameSoldier(soldier);
    ASSERT_NE(body, nullptr);
    game::ArmorGLComp* armor = armortest::installArmor(soldier, 100.0f, 0.0f, 3);
    arm("ObjectTemplate.createComponent SingleFireComp\nObjectTemplate.createComponent CamouflageAmmoComp\n",
        soldier);
    auto* camouflage = ammo<game::CamouflageAmmoCompRuntime>();
    ASSERT_NE(camouflage, nullptr);
    auto steps = [&](int count) { stepCamouflage(*camouflage, count); };
    // Despite the name, 1 means fully visible here and 0 fully faded.
    EXPECT_FLOAT_EQ(body->getTransparency(), 1.0f);
    ASSERT_TRUE(camouflage->onFireInput(false, false));
    steps(15);
    EXPECT_NEAR(body->getTransparency(), 0.5f, 1e-5f) << "half faded";
    // The player's visibility does not follow the fade gradually: it is still 1 at half and has
    // dropped to 0 by the end.
    EXPECT_FLOAT_EQ(player.visibility, 1.0f) << "still seen";
    EXPECT_FLOAT_EQ(weapon->getCamouflageFactor(), 1.0f) << "no protection level";
    steps(15);
    EXPECT_NEAR(body->getTransparency(), 0.0f, 1e-5f);
    EXPECT_FLOAT_EQ(player.visibility, 0.0f) << "hidden below a fifth";
    // A raised protection level strengthens the camouflage.
    armor->setEmpLevel(2);
    // The level is picked up in the component's update, so one step has to pass before the factor
    // changes. Level 2 gives 3, and level 0 brings it back to 1.
    steps(1);
    EXPECT_FLOAT_EQ(weapon->getCamouflageFactor(), 3.0f);
    armor->setEmpLevel(0);
    steps(1);
    EXPECT_FLOAT_EQ(weapon->getCamouflageFactor(), 1.0f);
    // Switching away ends the camouflage: fully seen again after the fade.
    camouflage->onFireInputSelected(false);
    // From fully faded the way back takes all thirty steps: 0 + 30/30 = 1.
    steps(30);
    EXPECT_NEAR(body->getTransparency(), 1.0f, 1e-5f);
    EXPECT_FLOAT_EQ(player.visibility, 1.0f);
}

} // namespace
