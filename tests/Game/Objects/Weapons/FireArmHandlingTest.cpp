// The firearm's action handling around the trigger: the obstruction rays
// in front of the muzzle, the change to another weapon near a titan, the
// vehicle that keeps an input for itself, the fire-rate switch and the
// interrupted shot, and the zoom step the zoom component asks for.

#include "FireArmTestSupport.h"

#include "Game/Common/IProjectile.h"
#include "Scene/Object/IRadioEvents.h"
#include "Scene/Object/ObjectFilters.h"
#include "Scene/Object/ObjectManager.h"
#include "Scene/Object/WorldQueryServices.h"

#include "../../../Scene/Object/NeutralControlObject.h"

#include <algorithm>
#include <cmath>

namespace firearmtest {
namespace {

// An object manager that records each ray and hits with the one whose
// number (from 1) is hitRay; it also notes whether the filter let the
// excluded object through.
class RayObjects final : public world::ObjectManager {
public:
    bool rayCast(world::IObject** object, math::Vec3*, math::Vec3*, int*, const math::Vec3& start,
                 const math::Vec3& delta, world::ObjectFilter* filter, bool, int, bool, int, bool) override
    {
        rays.push_back({start, delta});
        if (filter && excluded)
            excludedPassed = excludedPassed || filter->test(excluded);
        *object = nullptr;
        return static_cast<int>(rays.size()) == hitRay;
    }
    std::vector<std::pair<math::Vec3, math::Vec3>> rays;
    int hitRay = 0;
    world::IObject* excluded = nullptr;
    bool excludedPassed = false;
};

// A vehicle (or soldier) the player controls: it lists its weapons and can
// keep one input for its own weapon toggle.
class HandlingVehicle final : public worldtest::NeutralControlObject {
public:
    using NeutralControlObject::NeutralControlObject;
    const std::vector<world::IObject*>& getAllWeapons() override { return weapons; }
    bool isSpecialToggleWeaponInput(int action) override { return action == claimedInput; }
    std::vector<world::IObject*> weapons;
    int claimedInput = -1;

private:
    ~HandlingVehicle() override = default;
};

// The object's radio component: records the weapon's notices.
class RadioStandIn final : public core::RefCounted<core::IRefCounted>, public world::IRadioEvents {
public:
    explicit RadioStandIn(CallLog& callLog) : log(callLog) {}
    void* queryInterface(int id) override
    {
        return id == world::kExtRadio ? static_cast<world::IRadioEvents*>(this) : nullptr;
    }
    void onDestroyed() override {}
    void onEvent(int) override {}
    void onWeaponShot() override { log.push_back("radio.shot"); }
    void onWeaponReloadDone() override { log.push_back("radio.reloadDone"); }
    void onWeaponDryFire(bool pressed) override { log.push_back(pressed ? "radio.dryFire pressed" : "radio.dryFire"); }
    void onWeaponTrigger(bool pressed) override { log.push_back(pressed ? "radio.trigger pressed" : "radio.trigger"); }
    void onWeaponEmptyClick() override { log.push_back("radio.emptyClick"); }
    void onWeaponInputChanged() override { log.push_back("radio.input"); }
    CallLog& log;
};

class TwoTitans final : public world::IWorldTitans {
public:
    world::IObject* getTitan(int team) override { return team == 1 ? first : team == 2 ? second : nullptr; }
    bool isTitan(world::IObject* object) override { return object && (object == first || object == second); }
    world::IObject* first = nullptr;
    world::IObject* second = nullptr;
};

class FireArmHandlingTest : public FireArmFixture {
protected:
    void SetUp() override
    {
        FireArmFixture::SetUp();
        vehicleTemplate = new worldtest::TestTemplate("jeep", world::kClassIdPlayerControlTemplate);
        titanTemplate = new worldtest::TestTemplate("titan");
        vehicle = new HandlingVehicle(vehicleTemplate);
        player.vehicle = vehicle;
    }
    void TearDown() override
    {
        world::setWorldTitans(nullptr);
        vehicle->release();
        for (world::IObject* titan : titanObjects)
            titan->release();
        vehicleTemplate->release();
        titanTemplate->release();
        FireArmFixture::TearDown();
    }
    int count(const std::string& entry) const { return static_cast<int>(std::count(log.begin(), log.end(), entry)); }

    // A weapon held by the player, selected, its log cleared.
    game::GenericFireArm* heldWeapon()
    {
        game::GenericFireArm* weapon = makeWeapon();
        weapon->attach(&player, nullptr);
        weapon->select();
        held.push_back(weapon);
        log.clear();
        return weapon;
    }
    void dropAll()
    {
        for (game::GenericFireArm* weapon : held)
            weapon->detach(&player, nullptr);
        held.clear();
    }
    world::IObject* titanAt(float x, float y, float z)
    {
        auto* titan = new worldtest::CountingObject(titanTemplate);
        titan->setAbsolutePosition(math::Vec3(x, y, z));
        titanObjects.push_back(titan);
        return titan;
    }

    FireArmPlayer player{"p", 0, 1};
    worldtest::TestTemplate* vehicleTemplate = nullptr;
    worldtest::TestTemplate* titanTemplate = nullptr;
    HandlingVehicle* vehicle = nullptr;
    std::vector<world::IObject*> titanObjects;
    std::vector<game::GenericFireArm*> held;
};

TEST_F(FireArmHandlingTest, FiveObstructionRaysOfTheSpanBetweenNearAndFarAroundTheMuzzle)
{
    rifle->setCheckObstruction(0.2f, 1.0f, 0.05f);
    game::GenericFireArm* weapon = heldWeapon();
    // The muzzle at (10, 2, 5), looking along +x (right -z, up +y).
    math::Mat4 muzzle = math::Mat4::identity();
    muzzle.setRow(0, math::Vec3(0.0f, 0.0f, -1.0f));
    muzzle.setRow(1, math::Vec3(0.0f, 1.0f, 0.0f));
    muzzle.setRow(2, math::Vec3(1.0f, 0.0f, 0.0f));
    muzzle.m[12] = 10.0f;
    muzzle.m[13] = 2.0f;
    muzzle.m[14] = 5.0f;
    parts.fire->muzzle = muzzle;

    world::IObjectManager* kept = world::g_objectManager;
    auto* rays = new RayObjects();
    rays->excluded = vehicle;
    world::g_objectManager = rays;

    // Nothing in the way: five rays of length 0.8 from 0.2 in front of the
    // muzzle, the centre first, then the corners of the radius in order.
    EXPECT_FALSE(weapon->isObstructed());
    ASSERT_EQ(rays->rays.size(), 5u);
    const float corners[5][2] = {{0, 0}, {0.05f, 0.05f}, {-0.05f, 0.05f}, {-0.05f, -0.05f}, {0.05f, -0.05f}};
    for (int i = 0; i < 5; ++i) {
        const auto& [start, delta] = rays->rays[static_cast<std::size_t>(i)];
        EXPECT_NEAR(start.x, 10.2f, 1e-5f) << i;
        EXPECT_NEAR(start.z, 5.0f - corners[i][0], 1e-5f) << i;
        EXPECT_NEAR(start.y, 2.0f + corners[i][1], 1e-5f) << i;
        EXPECT_NEAR(delta.x, 0.8f, 1e-5f) << i;
        EXPECT_NEAR(delta.y, 0.0f, 1e-6f) << i;
        EXPECT_NEAR(delta.z, 0.0f, 1e-6f) << i;
    }
    EXPECT_FALSE(rays->excludedPassed) << "the owner's own object never blocks his muzzle";

    // The first ray that hits ends the test.
    rays->rays.clear();
    rays->hitRay = 3;
    EXPECT_TRUE(weapon->isObstructed());
    EXPECT_EQ(rays->rays.size(), 3u);

    // An obstructed weapon neither fires on a press nor passes the trigger
    // check; the press is handled as a release.
    player.currentInput = 8;
    rays->hitRay = 1;
    rays->rays.clear();
    weapon->handleAction(game::ECEPressed, &player);
    EXPECT_EQ(count("fire.launch"), 0);
    EXPECT_EQ(count("fire.input primary"), 1);
    rays->rays.clear();
    EXPECT_FALSE(weapon->tryFire(false, false));

    // A clear line fires, its five rays cast once for the press; without an
    // owner no ray is cast at all.
    rays->hitRay = 0;
    rays->rays.clear();
    weapon->handleAction(game::ECEPressed, &player);
    EXPECT_EQ(count("fire.launch"), 1);
    EXPECT_EQ(rays->rays.size(), 5u);
    dropAll();
    rays->rays.clear();
    EXPECT_FALSE(weapon->isObstructed());
    EXPECT_TRUE(rays->rays.empty());

    world::g_objectManager = kept;
    rays->shutdown();
    rays->release();
}

TEST_F(FireArmHandlingTest, APressNearATitanChangesToTheNamedWeaponOnItsAlternativeInput)
{
    run("ObjectTemplate.create GenericFireArm Titan_Breacher\n");
    game::GenericFireArmTemplate* breacherTemplate = fireArm("Titan_Breacher");
    ASSERT_NE(breacherTemplate, nullptr);
    rifle->setIfTitanChangeToWeapon("titan_breacher", 30.0f);

    // The breacher is a firearm of the vehicle's own list; its stand-ins are
    // made first, so the rifle's stand-ins stay in parts.
    game::GenericFireArmTemplate* rifleTemplate = rifle;
    rifle = breacherTemplate;
    game::GenericFireArm* breacher = heldWeapon();
    breacher->deselect();
    parts.fire->name = "breacher";
    rifle = rifleTemplate;
    game::GenericFireArm* weapon = heldWeapon();
    vehicle->weapons = {weapon, breacher};
    vehicle->setAbsolutePosition(math::Vec3(0.0f, 500.0f, 0.0f));

    TwoTitans titans;
    world::setWorldTitans(&titans);
    struct Case {
        const char* what;
        bool firstTitan;
        math::Vec3 first;
        bool secondTitan;
        math::Vec3 second;
        bool changes;
    };
    // The distance is horizontal only; team 1's titan must exist, and a
    // missing team 2 titan is not taken to stand at the origin.
    const Case cases[] = {
        {"far from both", true, {100, 0, 0}, true, {0, 0, 100}, false},
        {"above team 1's titan", true, {29, -400, 0}, true, {0, 0, 100}, true},
        {"near team 2's titan", true, {100, 0, 0}, true, {0, 0, 29}, true},
        {"no team 1 titan", false, {0, 0, 0}, true, {0, 0, 0}, false},
        {"near the origin, no team 2 titan", true, {100, 0, 0}, false, {0, 0, 0}, false},
    };
    for (const Case& c : cases) {
        titans.first = c.firstTitan ? titanAt(c.first.x, c.first.y, c.first.z) : nullptr;
        titans.second = c.secondTitan ? titanAt(c.second.x, c.second.y, c.second.z) : nullptr;
        breacher->deselect();
        log.clear();
        player.currentInput = 8;
        weapon->handleAction(game::ECEPressed, &player);
        EXPECT_EQ(breacher->isSelected(), c.changes) << c.what;
        // On a change the rifle leaves the press to the breacher, which
        // takes it as a press of its alternative input.
        EXPECT_EQ(count("fire.launch"), c.changes ? 0 : 1) << c.what;
        EXPECT_EQ(count("breacher.pressed alt"), c.changes ? 1 : 0) << c.what;
        EXPECT_EQ(count("breacher.launch"), c.changes ? 1 : 0) << c.what;
        EXPECT_EQ(player.currentInput, c.changes ? 31 : 8) << c.what;
    }

    // Two weapons that name each other, both taking any input as primary:
    // the change happens once and ends.
    breacherTemplate->setIfTitanChangeToWeapon("rifle", 30.0f);
    weapon->setForcedInputs(true, false);
    breacher->setForcedInputs(true, false);
    titans.first = titanAt(0, 0, 0);
    breacher->deselect();
    log.clear();
    player.currentInput = 8;
    weapon->handleAction(game::ECEPressed, &player);
    EXPECT_TRUE(breacher->isSelected());
    // The breacher fires the press as its forced primary and as its
    // alternative input, and changes back to nothing.
    EXPECT_EQ(count("breacher.launch"), 2);
    EXPECT_EQ(count("fire.launch"), 0);
    dropAll();
}

TEST_F(FireArmHandlingTest, AVehicleKeepsItsToggleInputAndOnlyAPlayerControlVehicleCan)
{
    game::GenericFireArm* weapon = heldWeapon();
    vehicle->claimedInput = 8;
    player.currentInput = 8;
    weapon->handleAction(game::ECEPressed, &player);
    EXPECT_EQ(count("fire.launch"), 0);
    // Another input is the weapon's.
    vehicle->claimedInput = 31;
    player.currentInput = 8;
    weapon->handleAction(game::ECEPressed, &player);
    EXPECT_EQ(count("fire.launch"), 1);
    // An object of another class keeps nothing.
    worldtest::TestTemplate* other = new worldtest::TestTemplate("crate");
    auto* crate = new HandlingVehicle(other);
    crate->claimedInput = 8;
    player.vehicle = crate;
    weapon->handleAction(game::ECEPressed, &player);
    EXPECT_EQ(count("fire.launch"), 2);
    player.vehicle = vehicle;
    crate->release();
    other->release();
    dropAll();
}

TEST_F(FireArmHandlingTest, TheFireRateSwitchTheInterruptedShotAndTheRequestedZoomStep)
{
    game::GenericFireArm* weapon = heldWeapon();
    // Action 11 switches the rate; the animation and sound hear the new one
    // while the fire component has another, and the hold-off is extended.
    weapon->handleAction(11, &player);
    weapon->handleAction(11, &player);
    weapon->handleAction(11, &player);
    EXPECT_EQ((CallLog{log.begin(), log.end()}),
              (CallLog{"animation.fireRate 1", "sound.fireRate 1", "animation.fireRate 2", "sound.fireRate 2"}));
    EXPECT_EQ(weapon->getHoldOffUntil(), core::getTick() + 15);

    // Action 27 interrupts the fire component's shot.
    log.clear();
    weapon->handleAction(27, &player);
    EXPECT_EQ(log, CallLog{"fire.interrupted"});

    // A zoom step the zoom component asks for in its update is a press:
    // the level rises with its cue, and the object's reset component hears 0.
    log.clear();
    parts.zoom->toggleRequest = true;
    step(weapon);
    EXPECT_EQ(parts.zoom->level, 1);
    EXPECT_EQ(count("sound.zoomCue"), 1);
    EXPECT_EQ(count("reset 0"), 1);
    dropAll();
}

TEST_F(FireArmHandlingTest, ALaunchCountsItsLeadingObjectsAsShotsAndTellsTheAnimation)
{
    run("ObjectTemplate.create GenericProjectile pellet");
    game::GenericFireArm* weapon = heldWeapon();
    // A batch of three: the first leads, the last two trail.
    std::vector<world::IObject*> pellets;
    for (int i = 0; i < 3; ++i) {
        pellets.push_back(templates->findTemplate("pellet")->createObject());
        made.push_back(pellets.back());
        game::asProjectile(pellets.back())->setCountsHits(true);
    }
    parts.fire->shotObjects = pellets;
    parts.fire->trailing = 2;
    parts.fire->fireState = 4;
    parts.ammo->magazines = {17, 30};
    weapon->fire(0, false);
    const std::vector<bool> counts{true, false, false};
    for (std::size_t i = 0; i < pellets.size(); ++i)
        EXPECT_EQ(game::asProjectile(pellets[i])->countsHits(), counts[i]) << i;
    EXPECT_EQ(player.shots, (std::vector<std::pair<int, int>>{{rifle->getTemplateId(), 1}}));
    EXPECT_EQ(count("animation.rounds 17"), 1);
    EXPECT_EQ(count("animation.fired 1"), 1);

    // Entered in state 3 the launch tells the animation nothing; a weapon
    // that is not launching counts no shot.
    log.clear();
    weapon->fire(3, false);
    EXPECT_EQ(count("animation.fired 1"), 0);
    parts.fire->fireState = 2;
    weapon->fire(0, false);
    EXPECT_EQ(player.shots.size(), 2u);
    EXPECT_EQ(count("animation.fired 1"), 0);
    parts.fire->shotObjects.clear();
    dropAll();
}

TEST_F(FireArmHandlingTest, TheRadioComponentHearsShotsTriggersDryFireReloadsInputChangesAndClicks)
{
    game::GenericFireArm* weapon = heldWeapon();
    attachPart(weapon, world::kExtRadio, new RadioStandIn(log));
    auto radioLog = [&] {
        CallLog heard;
        for (const std::string& entry : log)
            if (entry.rfind("radio.", 0) == 0)
                heard.push_back(entry);
        log.clear();
        return heard;
    };
    // A press that launches: the trigger (pressed), then the shot.
    parts.fire->fireState = 4;
    player.currentInput = 8;
    weapon->handleAction(game::ECEPressed, &player);
    EXPECT_EQ(radioLog(), (CallLog{"radio.trigger pressed", "radio.shot"}));
    // Held without ammunition: a dry fire (not pressed) and the input the
    // weapon falls back to, then the trigger.
    parts.ammo->allowsFire = false;
    EXPECT_FALSE(weapon->tryFire(true, false));
    EXPECT_EQ(radioLog(), (CallLog{"radio.input", "radio.dryFire", "radio.trigger"}));
    parts.ammo->allowsFire = true;
    // A finished reload.
    parts.fire->fireState = 0;
    parts.ammo->reloadDone = true;
    step(weapon);
    EXPECT_EQ(radioLog(), CallLog{"radio.reloadDone"});
    // A press while busy on a weapon that has no magazines to load clicks.
    parts.ammo->busy = true;
    parts.ammo->maxMagazines = -1;
    player.currentInput = 8;
    weapon->handleAction(game::ECEPressed, &player);
    EXPECT_EQ(radioLog(), CallLog{"radio.emptyClick"});
    dropAll();
}

} // namespace
} // namespace firearmtest
