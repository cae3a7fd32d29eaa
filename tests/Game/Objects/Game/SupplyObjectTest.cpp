// Supply objects: the template's defaults, commands and save; the pools and
// their draws; the tick's timing, teams, reach, categories, wreck rule,
// damage, healing and ammunition, self-destruction and regrowth.

#include "SupplyTestSupport.h"

#include "Game/Common/ISupplyDropManager.h"
#include "Game/Objects/Game/SupplyObject.h"
#include "Game/Objects/Game/SupplyObjectTemplate.h"
#include "Game/Objects/Game/SupplyTargets.h"
#include "Game/Common/IProjectile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using game::SupplyObject;
using game::SupplyObjectTemplate;

// A projectile a supply object can hang under: its shooter, what it sticks
// to, and whether it went off.
class HangingProjectile final : public worldtest::CountingObject, public game::IProjectile {
public:
    using CountingObject::CountingObject;
    // The cast matters because the class has two bases: the void pointer has to point at the
    // projectile part, which is not where the object part begins. Other ids go on to the base
    // class.
    void* queryInterface(int id) override
    {
        return id == 38081 ? static_cast<game::IProjectile*>(this) : CountingObject::queryInterface(id);
    }
    // Counts instead of setting a flag, so that a test can tell one detonation from several;
    // getHasDetonated() follows from the count.
    void detonate(bool) override { ++detonations; }
    world::IPlayer* getOwningPlayer() override { return shooter; }
    world::IObject* getStuckToObject() override { return stuckTo; }
    bool getHasDetonated() override { return detonations > 0; }
    int getDetonationMaterial() override { return 0; }
    math::Vec3 getDetonationPoint() override { return math::Vec3(); }
    world::IObject* getHitObject() override { return nullptr; }
    void setDetonation(int, const math::Vec3&, unsigned, world::IObject*) override {}
    void stopFlight() override {}
    world::IObject* getLocalPrediction(float&) override { return nullptr; }
    // Not owned. A test points it at a player of its own, and null means that nobody fired the
    // projectile.
    world::IPlayer* shooter = nullptr;
    world::IObject* stuckTo = nullptr;
    int detonations = 0;

protected:
    ~HangingProjectile() override = default;
};

// A player who keeps replenish points as a player's score does.
class ReplenishingPlayer final : public worldtest::NeutralPlayer {
public:
    using NeutralPlayer::NeutralPlayer;
    void addScorePoints(int pool, float points) override
    {
        // Points for other pools are dropped, so the number below shows replenish points and
        // nothing else.
        if (pool == world::SPReplenish)
            replenish += points;
    }
    bool takeScorePoints(int pool, float points) override
    {
        // Written as a negated comparison so that a NaN is refused as well. Points are taken in
        // full or not at all.
        if (pool != world::SPReplenish || !(replenish >= points))
            return false;
        replenish -= points;
        return true;
    }
    float replenish = 0.0f;
};

// Adds supply objects and hanging projectiles to the shared supply fixture. Most tests call tick()
// directly, which serves once at full strength; the timing tests use advance() so that the
// object's own timer does the calling.
class SupplyObjectTest : public supplytest::SupplyFixture {
protected:
    SupplyObjectTemplate* supplyTemplate(const std::string& name)
    {
        world::IObjectTemplate* t = templates->findTemplate(name);
        // Null for an unknown name as well as for a template of another class.
        return t ? static_cast<SupplyObjectTemplate*>(t->castToClass(game::kClassIdSupplyObjectTemplate)) : nullptr;
    }
    // A supply object of a fresh template made from the lines, at the
    // origin; the template is the last one made.
    SupplyObject* supply(const std::string& lines)
    {
        // The count starts anew with each test, so the first object of a test always comes from
        // crate1, a name that tests may use directly.
        const std::string name = "crate" + std::to_string(++templateCount);
        run("ObjectTemplate.create SupplyObject " + name + "\n" + lines);
        return game::asSupplyObject(create(name));
    }
    // A projectile (a template of the projectile class) in the world.
    HangingProjectile* projectile()
    {
        // Made on first use and shared by all projectiles of the test; tests without one never
        // create it.
        if (!projectileTemplate)
            projectileTemplate = new worldtest::TestTemplate("supplyTestProjectile", 38201);
        auto* p = new HangingProjectile(projectileTemplate);
        objects->registerObject(p);
        // Noted in the fixture's list, so a test need not delete its projectiles.
        made.push_back(p);
        return p;
    }
    void TearDown() override
    {
        // The objects go first and the template after them, since the projectiles were built from
        // it.
        SupplyFixture::TearDown();
        if (projectileTemplate)
            projectileTemplate->release();
    }
    int templateCount = 0;
    worldtest::TestTemplate* projectileTemplate = nullptr;
};

TEST_F(SupplyObjectTest, DefaultTemplateSavesNothingOfItsOwnAndServesNobody)
{
    SupplyObject* crate = supply("");
    ASSERT_NE(crate, nullptr);
    const std::string saved = save("crate1");
    EXPECT_EQ(saved.find("ObjectTemplate.team"), std::string::npos);
    EXPECT_EQ(saved.find("ObjectTemplate.radius"), std::string::npos);
    EXPECT_EQ(saved.find("ObjectTemplate.heal"), std::string::npos);
    supplytest::SupplyTarget* near = soldier(1.0f, 0.0f, 1);
    // Three seconds are well past the first tick at one second, so silence here means that nothing
    // is served, not that no tick has run.
    advance(3.0f);
    EXPECT_TRUE(rules.heals.empty());
    EXPECT_TRUE(rules.damage.empty());
    EXPECT_TRUE(weaponsOf[near]->offered.empty());
    EXPECT_TRUE(rules.destroyed.empty());
    // Both sizes default to -1, which stands for unlimited, and an unlimited pool does not count
    // as empty.
    EXPECT_FALSE(crate->isHealStorageEmpty());
    EXPECT_FALSE(crate->isAmmoStorageEmpty());
    // The three numbers are the heal, ammunition and shared pools, in that order, followed by the
    // team.
    EXPECT_EQ(crate->getDebugText(), "-1.0/-1.0/0.0 team:0");
}

TEST_F(SupplyObjectTest, SaveWritesChangedValuesInOrderAndReadsBack)
{
    // barIcon comes first here but near the end of the expected text, which shows that the save
    // follows its own order and not that of the commands.
    const std::string lines = "ObjectTemplate.barIcon 4\nObjectTemplate.team 2\nObjectTemplate.radius 5\n"
                              "ObjectTemplate.workOnSoldiers 0\nObjectTemplate.workOnVehicles 1\n"
                              "ObjectTemplate.healSpeed 5\nObjectTemplate.damageSpeed 1.5\n"
                              "ObjectTemplate.refillAmmoSpeed 3\nObjectTemplate.restoreSpeed 1\n"
                              "ObjectTemplate.healStorageSize 10\nObjectTemplate.ammoStorageSize 100\n"
                              "ObjectTemplate.sharedStorageSize 7\nObjectTemplate.destroyWhenEmptyStorage 1\n"
                              "ObjectTemplate.teamFromClosestCP 1\nObjectTemplate.visibleOn3dMap 1\n"
                              "ObjectTemplate.3dMapIcon 3\nObjectTemplate.addVehicleType VCSea\n"
                              "ObjectTemplate.addVehicleType VCAir\n";
    run("ObjectTemplate.create SupplyObject crate\n" + lines);
    const std::string expected = "ObjectTemplate.team 2\nObjectTemplate.radius 5\nObjectTemplate.workOnSoldiers 0\n"
                                 "ObjectTemplate.workOnVehicles 1\nObjectTemplate.healSpeed 5\n"
                                 "ObjectTemplate.damageSpeed 1.5\nObjectTemplate.refillAmmoSpeed 3\n"
                                 "ObjectTemplate.restoreSpeed 1\nObjectTemplate.healStorageSize 10\n"
                                 "ObjectTemplate.ammoStorageSize 100\nObjectTemplate.sharedStorageSize 7\n"
                                 "ObjectTemplate.destroyWhenEmptyStorage 1\nObjectTemplate.teamFromClosestCP 1\n"
                                 "ObjectTemplate.visibleOn3dMap 1\nObjectTemplate.3dMapIcon 3\n"
                                 "ObjectTemplate.barIcon 4\nObjectTemplate.addVehicleType VCSea\n"
                                 "ObjectTemplate.addVehicleType VCAir\n";
    const std::string first = save("crate");
    ASSERT_GE(first.size(), expected.size());
    // Only the tail is compared, because the save begins with lines that do not belong to supply
    // objects.
    EXPECT_EQ(first.substr(first.size() - expected.size()), expected);
    // The saved lines build the same template again.
    run("ObjectTemplate.create SupplyObject copy\n" + expected);
    const std::string second = save("copy");
    EXPECT_EQ(second.substr(second.size() - expected.size()), expected);
}

TEST_F(SupplyObjectTest, ValuesThatAreNotFiniteAreRefusedAndTheOldValueKept)
{
    // 1e39 is above the largest float, about 3.4e38, so stored as it is it would become infinity.
    run("ObjectTemplate.create SupplyObject crate\nObjectTemplate.healSpeed 5\nObjectTemplate.healStorageSize 1e39\n"
        "ObjectTemplate.restoreSpeed -1e39");
    SupplyObjectTemplate* t = supplyTemplate("crate");
    ASSERT_NE(t, nullptr);
    // Asks just for a finite number, without fixing which one remains after such a command.
    EXPECT_TRUE(std::isfinite(t->getHealStorageSize()));
    EXPECT_TRUE(std::isfinite(t->getRestoreSpeed()));
    const float bad[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()};
    for (float value : bad) {
        t->setHealSpeed(value);
        t->setAmmoStorageSize(value);
        t->setRadius(value);
    }
    // The heal speed keeps the 5 set by command, while the other two keep their defaults of -1 and
    // 2.
    EXPECT_EQ(t->getHealSpeed(), 5.0f);
    EXPECT_EQ(t->getAmmoStorageSize(), -1.0f);
    EXPECT_EQ(t->getRadius(), 2.0f);
}

TEST_F(SupplyObjectTest, PoolsAndDraws)
{
    struct Case {
        const char* what;
        float healSize, shared, healSpeed;
        float setHeal, setShared; // NaN: keep the start values
        float draw;               // 0: none
        float heal, sharedAfter;
        bool empty;
    };
    // Negative numbers and 0 are real pool values in this table, so a NaN is the one mark left for
    // "do not change". It has to be tested with isnan, since it compares unequal even to itself.
    const float keep = std::numeric_limits<float>::quiet_NaN();
    // A tick heals by a fifth of the speed, so speed 10 means 2 per tick. A limited pool is short
    // when it holds that much or less, and the storage counts as empty when the shared pool is
    // short too. With a heal pool of 1 and a shared pool of 10, a draw of 2 comes wholly from the
    // shared pool, leaving 8.
    const Case cases[] = {
        {"unlimited pays from the shared pool", -1.0f, 0.0f, 5.0f, keep, keep, 1.0f, -1.0f, -1.0f, false},
        {"a pool above the amount pays", 5.0f, 0.0f, 10.0f, keep, keep, 2.0f, 3.0f, 0.0f, false},
        {"two heals of 2 from 5 leave 1: empty", 5.0f, 0.0f, 10.0f, 1.0f, keep, 0.0f, 1.0f, 0.0f, true},
        {"a pool equal to a tick counts as empty", 5.0f, 0.0f, 10.0f, 2.0f, keep, 0.0f, 2.0f, 0.0f, true},
        {"the shared pool pays the whole draw", 5.0f, 10.0f, 10.0f, 1.0f, 10.0f, 2.0f, 1.0f, 8.0f, false},
        {"a negative size other than -1 is limited", -0.5f, 0.0f, 1.0f, keep, keep, 0.0f, -0.5f, 0.0f, true},
    };
    for (const Case& c : cases) {
        SupplyObject* crate = supply("ObjectTemplate.healStorageSize " + std::to_string(c.healSize) +
                                     "\nObjectTemplate.sharedStorageSize " + std::to_string(c.shared) +
                                     "\nObjectTemplate.healSpeed " + std::to_string(c.healSpeed));
        ASSERT_NE(crate, nullptr) << c.what;
        // Pools marked as kept are written back with the value they already have, because
        // setStorages() always sets all three.
        crate->setStorages(std::isnan(c.setHeal) ? crate->getHealStorage() : c.setHeal, crate->getAmmoStorage(),
                           std::isnan(c.setShared) ? crate->getSharedStorage() : c.setShared);
        // Rows without a draw check how the given pools are judged, so nothing may be taken from
        // them first.
        if (c.draw != 0.0f)
            crate->takeFromHealStorage(c.draw);
        EXPECT_FLOAT_EQ(crate->getHealStorage(), c.heal) << c.what;
        EXPECT_FLOAT_EQ(crate->getSharedStorage(), c.sharedAfter) << c.what;
        EXPECT_EQ(crate->isHealStorageEmpty(), c.empty) << c.what;
        crate->destroy(true);
    }
    // The ammunition pool draws the same way: equal counts as short.
    SupplyObject* crate = supply("ObjectTemplate.ammoStorageSize 3\nObjectTemplate.sharedStorageSize 5");
    // The pool holds exactly the 3 that are wanted, which is not enough: it must hold more. The
    // shared pool pays instead and goes from 5 to 2.
    crate->takeFromAmmoStorage(3.0f);
    EXPECT_FLOAT_EQ(crate->getAmmoStorage(), 3.0f);
    EXPECT_FLOAT_EQ(crate->getSharedStorage(), 2.0f);
}

TEST_F(SupplyObjectTest, FirstTickOneSecondAfterStartThenEveryFifthOfASecond)
{
    SupplyObject* crate = supply("ObjectTemplate.healSpeed 5");
    ASSERT_NE(crate, nullptr);
    soldier(1.0f, 0.0f, 1);
    // One frame of 1/30 second short of the first tick.
    advance(29.0f / 30.0f);
    EXPECT_TRUE(rules.heals.empty());
    advance(1.0f / 30.0f);
    EXPECT_EQ(rules.heals.size(), 1u);
    advance(1.0f);
    // One further second adds five ticks of 0.2 seconds to the first one: 1 + 5 = 6.
    EXPECT_EQ(rules.heals.size(), 6u);
    // The timer must end with the object, or a later tick would run on an object that is gone.
    crate->destroy(true);
    advance(1.0f);
    EXPECT_EQ(rules.heals.size(), 6u) << "destroy cancels the ticks";
}

TEST_F(SupplyObjectTest, LimitedHealStoragePaysEachHealUntilOneOrLessIsLeft)
{
    SupplyObject* crate = supply("ObjectTemplate.healSpeed 5\nObjectTemplate.healStorageSize 10");
    supplytest::SupplyTarget* s = soldier(1.0f, 0.0f, 1);
    float expected = 10.0f;
    for (int tick = 0; tick < 12; ++tick) {
        // Called directly, so the one-second wait before the first tick plays no part.
        crate->tick(SupplyObject::kTick);
        // Follows the pool's rule: with speed 5 a tick costs 1, paid only while more than 1 is
        // left. The value goes from 10 down to 1 and then stays there.
        if (expected > 1.0f)
            expected -= 1.0f;
        EXPECT_FLOAT_EQ(crate->getHealStorage(), expected) << tick;
    }
    // Nine of the twelve ticks heal, each by 1 point, which takes the soldier from 50 to 59.
    EXPECT_EQ(rules.heals.size(), 9u);
    EXPECT_FLOAT_EQ(s->armor.hitPoints, 59.0f);
    EXPECT_EQ(rules.heals[0].materials, 7324) << "materials 73 and 24";
    // A heal the rules refuse is not paid.
    SupplyObject* other = supply("ObjectTemplate.healSpeed 5\nObjectTemplate.healStorageSize 10");
    rules.acceptRepair = false;
    other->tick(SupplyObject::kTick);
    // The pool is charged after the rules have accepted the heal, so a refusal costs nothing.
    EXPECT_FLOAT_EQ(other->getHealStorage(), 10.0f);
}

TEST_F(SupplyObjectTest, TeamsReachAndCategories)
{
    struct Case {
        const char* what;
        const char* lines;
        int targetTeam;
        float distance;
        const char* vehicle; // null: a soldier
        bool served;
    };
    // Team 0 serves both sides, any other team just its own. An empty category list admits every
    // vehicle, and one entry limits it to what is listed. The last row turns vehicles on and uses
    // a soldier's template, which must still not pass as a vehicle.
    const Case cases[] = {
        {"team 0 serves team 1", "", 1, 1.0f, nullptr, true},
        {"team 0 serves team 2", "", 2, 1.0f, nullptr, true},
        {"team 2 serves team 2", "ObjectTemplate.team 2", 2, 1.0f, nullptr, true},
        {"team 2 does not serve team 1", "ObjectTemplate.team 2", 1, 1.0f, nullptr, false},
        {"at the radius", "", 1, 2.0f, nullptr, true},
        {"beyond the radius", "", 1, 2.5f, nullptr, false},
        {"soldiers off", "ObjectTemplate.workOnSoldiers 0", 1, 1.0f, nullptr, false},
        {"vehicles off by default", "", 1, 1.0f, "supplyTestJeep", false},
        {"vehicles of every category", "ObjectTemplate.workOnVehicles 1", 1, 1.0f, "supplyTestJeep", true},
        {"a listed category", "ObjectTemplate.workOnVehicles 1\nObjectTemplate.addVehicleType VCLand", 1, 1.0f,
         "supplyTestJeep", true},
        {"an unlisted category", "ObjectTemplate.workOnVehicles 1\nObjectTemplate.addVehicleType VCLand", 1, 1.0f,
         "supplyTestBoat", false},
        {"a soldier is no vehicle", "ObjectTemplate.workOnVehicles 1\nObjectTemplate.workOnSoldiers 0", 1, 1.0f,
         "supplyTestSoldier", false},
    };
    for (const Case& c : cases) {
        // The record of heals belongs to the rules and outlives each crate, so it has to be
        // emptied before a row can be judged.
        rules.heals.clear();
        SupplyObject* crate = supply(std::string("ObjectTemplate.healSpeed 5\n") + c.lines);
        ASSERT_NE(crate, nullptr) << c.what;
        if (c.vehicle)
            vehicle(c.vehicle, c.distance, 0.0f, c.targetTeam);
        else
            soldier(c.distance, 0.0f, c.targetTeam);
        crate->tick(SupplyObject::kTick);
        EXPECT_EQ(!rules.heals.empty(), c.served) << c.what;
        crate->destroy(true);
        // Targets of this row would otherwise be served by the next crate as well.
        playerManager.players.clear();
        rules.pcos.clear();
    }
}

TEST_F(SupplyObjectTest, TeamFromTheClosestControlPointIsTakenEachTick)
{
    SupplyObject* crate = supply("ObjectTemplate.teamFromClosestCP 1\nObjectTemplate.team 1\nObjectTemplate.healSpeed 5");
    soldier(1.0f, 0.0f, 1);
    // Differs from the template's team 1, so the soldier of team 1 would be healed if the crate
    // took the point's team only after serving.
    rules.controlPointTeam = 2;
    crate->tick(SupplyObject::kTick);
    EXPECT_EQ(crate->getTeam(), 2);
    EXPECT_TRUE(rules.heals.empty());
    crate->resetStorage();
    // A reset brings back the template's team; the closest control point is asked again at the
    // next tick.
    EXPECT_EQ(crate->getTeam(), 1);
}

TEST_F(SupplyObjectTest, OnAWreckNobodyIsServed)
{
    // Healing and damage are both on, so that the wreck rule is checked for each of them.
    run("ObjectTemplate.create SupplyObject crate\nObjectTemplate.healSpeed 5\nObjectTemplate.damageSpeed 5");
    supplytest::SupplyTarget* carrier = vehicle("supplyTestJeep", 0.0f, 0.0f, 0);
    SupplyObject* crate = game::asSupplyObject(create("crate"));
    carrier->addChild(crate);
    soldier(1.0f, 0.0f, 1);
    // The wreck state is read from the object the crate hangs on, not from the crate.
    carrier->armor.wreck = true;
    crate->tick(SupplyObject::kTick);
    EXPECT_TRUE(rules.heals.empty());
    EXPECT_TRUE(rules.damage.empty());
    // The same crate and soldier work once the wreck is undone, which proves that nothing else had
    // stopped the first tick.
    carrier->armor.wreck = false;
    crate->tick(SupplyObject::kTick);
    EXPECT_FALSE(rules.heals.empty());
    carrier->removeChild(crate);
}

// Only the projectiles it holds that stick to its root go off on a wreck.
TEST_F(SupplyObjectTest, OnAWreckTheProjectilesStuckToItsRootGoOff)
{
    run("ObjectTemplate.create SupplyObject crate\nObjectTemplate.healSpeed 5");
    supplytest::SupplyTarget* carrier = vehicle("supplyTestJeep", 0.0f, 0.0f, 0);
    SupplyObject* crate = game::asSupplyObject(create("crate"));
    carrier->addChild(crate);
    // Three cases side by side: stuck to the root, stuck to the crate itself, and stuck to
    // nothing. All three hang under the crate, so being its child is not what decides.
    HangingProjectile* onRoot = projectile();
    HangingProjectile* onCrate = projectile();
    HangingProjectile* flying = projectile();
    onRoot->stuckTo = carrier;
    onCrate->stuckTo = crate;
    for (HangingProjectile* p : {onRoot, onCrate, flying})
        crate->addChild(p);
    crate->tick(SupplyObject::kTick);
    // A tick on an intact carrier must leave even the matching projectile alone.
    EXPECT_EQ(onRoot->detonations, 0) << "no wreck yet";
    carrier->armor.wreck = true;
    crate->tick(SupplyObject::kTick);
    EXPECT_EQ(onRoot->detonations, 1);
    EXPECT_EQ(onCrate->detonations, 0);
    EXPECT_EQ(flying->detonations, 0);
    for (HangingProjectile* p : {onRoot, onCrate, flying})
        crate->removeChild(p);
    carrier->removeChild(crate);
}

// Hung under a projectile, the crate serves for its shooter: he is the
// healer, and ammunition taken by a teammate's or an empty seat's weapons
// earns him replenish points; each time they reach the rules' limit the
// scripts hear of it with the seat. His own and an enemy's seats earn
// nothing.
TEST_F(SupplyObjectTest, UnderAProjectileItsShooterHealsAndEarnsReplenishPoints)
{
    // At 10 per second a tick refills 2, so a limit of 3 is passed on the second tick and not on
    // the first.
    rules.ammoScoreLimit = 3.0f;
    ReplenishingPlayer shooter("shooter", 9, 1);
    HangingProjectile* bag = projectile();
    bag->shooter = &shooter;
    SupplyObject* crate = supply("ObjectTemplate.refillAmmoSpeed 10\nObjectTemplate.healSpeed 5");
    bag->addChild(crate);
    supplytest::SupplyTarget* mate = soldier(1.0f, 0.0f, 1);
    // The player that soldier() has just added sits in his own body, which makes him a teammate of
    // the shooter.
    mate->occupant = players.back().get();
    crate->tick(SupplyObject::kTick);
    ASSERT_EQ(rules.heals.size(), 1u);
    EXPECT_EQ(rules.heals[0].healer, &shooter);
    // One point for each unit the weapon took.
    EXPECT_FLOAT_EQ(shooter.replenish, 2.0f);
    EXPECT_TRUE(rules.rewards.empty());
    crate->tick(SupplyObject::kTick);
    // The second tick brings the points to 4. The limit of 3 is taken off for one reward, and 1
    // carries over to the next.
    ASSERT_EQ(rules.rewards.size(), 1u);
    EXPECT_EQ(rules.rewards[0].provider, &shooter);
    EXPECT_EQ(rules.rewards[0].position, mate);
    EXPECT_FLOAT_EQ(shooter.replenish, 1.0f);

    // A weapon that takes nothing earns nothing.
    weaponsOf[mate]->room = 0.0f;
    crate->tick(SupplyObject::kTick);
    // Points follow what was taken, not what was offered.
    EXPECT_FLOAT_EQ(shooter.replenish, 1.0f);
    weaponsOf[mate]->room = 1.0e9f;
    // The seat keeps its weapon and its place; just the occupant changes from here on, so a
    // difference in points comes from him.
    mate->occupant = &shooter;
    crate->tick(SupplyObject::kTick);
    EXPECT_FLOAT_EQ(shooter.replenish, 1.0f) << "his own seat";
    ReplenishingPlayer enemy("enemy", 8, 2);
    mate->occupant = &enemy;
    crate->tick(SupplyObject::kTick);
    EXPECT_FLOAT_EQ(shooter.replenish, 1.0f) << "an enemy's seat";
    mate->occupant = nullptr;
    crate->tick(SupplyObject::kTick);
    // 1 carried over plus 2 makes exactly 3. Reaching the limit is enough, so it is taken off and
    // leaves 0.
    EXPECT_FLOAT_EQ(shooter.replenish, 0.0f) << "an empty seat earns; the limit is reached again";
    EXPECT_EQ(rules.rewards.size(), 2u);

    // Not under a projectile: nobody heals on the crate's behalf.
    bag->removeChild(crate);
    // Earlier heals name the shooter, so they are cleared before the first entry is looked at
    // again.
    rules.heals.clear();
    crate->tick(SupplyObject::kTick);
    ASSERT_FALSE(rules.heals.empty());
    // The crate still serves without a projectile above it, but the heal names no healer and the
    // ammunition earns no points.
    EXPECT_EQ(rules.heals[0].healer, nullptr);
    EXPECT_FLOAT_EQ(shooter.replenish, 0.0f);
    EXPECT_EQ(rules.rewards.size(), 2u);
}

TEST_F(SupplyObjectTest, DamageHasMaterialTwelveAndPointsAwayAndTitansAreLeftAlone)
{
    // A tick needs 1 for healing, so a pool of 0.5 counts as empty from the start.
    SupplyObject* crate = supply("ObjectTemplate.damageSpeed 5\nObjectTemplate.healSpeed 5\nObjectTemplate.healStorageSize 0.5");
    supplytest::SupplyTarget* s = soldier(0.0f, 1.5f, 1);
    crate->tick(SupplyObject::kTick);
    ASSERT_EQ(rules.damage.size(), 1u);
    EXPECT_FLOAT_EQ(rules.damage[0].amount, 1.0f);
    EXPECT_EQ(rules.damage[0].materials, 12);
    // The soldier stands 1.5 along z from the crate, so the unit vector away from it is (0, 0, 1).
    EXPECT_FLOAT_EQ(rules.lastDirection.z, 1.0f);
    EXPECT_TRUE(rules.heals.empty()) << "an empty heal storage stops healing, not damage";
    rules.titan = s;
    crate->tick(SupplyObject::kTick);
    // Still the one entry from before: with the soldier marked as a titan the second tick did no
    // damage.
    EXPECT_EQ(rules.damage.size(), 1u);
}

TEST_F(SupplyObjectTest, AmmunitionIsOfferedPerWeaponAndPaidByWhatWasTaken)
{
    // Speed 10 makes 2 units per tick, offered from a pool of 5.
    SupplyObject* crate = supply("ObjectTemplate.refillAmmoSpeed 10\nObjectTemplate.ammoStorageSize 5");
    supplytest::SupplyTarget* s = soldier(1.0f, 0.0f, 1);
    supplytest::SupplyWeapon* weapon = weaponsOf[s];
    weapon->room = 0.5f;
    crate->tick(SupplyObject::kTick);
    ASSERT_EQ(weapon->offered.size(), 1u);
    EXPECT_FLOAT_EQ(weapon->offered[0], 2.0f);
    // The weapon had room for 0.5 of the 2 offered, and just that is paid: 5 - 0.5 = 4.5.
    EXPECT_FLOAT_EQ(crate->getAmmoStorage(), 4.5f);
    // A weapon that answers nonsense is taken to have taken nothing.
    weapon->room = 1.0e9f;
    // An infinite answer, if believed, would drain the pool for good or push it to infinity.
    weapon->extraReturned = std::numeric_limits<float>::infinity();
    crate->tick(SupplyObject::kTick);
    EXPECT_FLOAT_EQ(crate->getAmmoStorage(), 4.5f);
    EXPECT_TRUE(std::isfinite(crate->getSharedStorage()));
    // Pools at or below one tick's amount stop the offers.
    weapon->extraReturned = 0.0f;
    // Exactly one tick's amount and nothing shared: equal counts as empty here too.
    crate->setStorages(crate->getHealStorage(), 2.0f, 0.0f);
    // The weapon already has offers from the ticks above, so the test compares the count instead
    // of expecting none.
    const std::size_t offers = weapon->offered.size();
    crate->tick(SupplyObject::kTick);
    EXPECT_EQ(weapon->offered.size(), offers);
}

TEST_F(SupplyObjectTest, SeatsOccupiedBySoldiersAreSkippedAndSeatWeaponsServed)
{
    SupplyObject* crate = supply("ObjectTemplate.workOnVehicles 1\nObjectTemplate.refillAmmoSpeed 10");
    supplytest::SupplyTarget* jeep = vehicle("supplyTestJeep", 1.0f, 0.0f, 0);
    supplytest::SupplyTarget* driver = target("supplyTestJeep", 1.0f, 0.0f, 0);
    supplytest::SupplyTarget* gunner = target("supplyTestJeep", 1.0f, 0.0f, 0);
    jeep->addChild(driver);
    jeep->addChild(gunner);
    // Lists both parts as seats of the jeep, so the weapons are looked for on them and not on the
    // jeep itself.
    jeep->seats = {{0, driver}, {1, gunner}};
    // Any object will do, as what matters is that the driver's seat has a soldier in it. The
    // gunner's seat has none and is served.
    driver->seatedSoldier = gunner;
    crate->tick(SupplyObject::kTick);
    EXPECT_TRUE(weaponsOf[jeep]->offered.empty()) << "the vehicle's seats carry the weapons";
    EXPECT_TRUE(weaponsOf[driver]->offered.empty());
    EXPECT_EQ(weaponsOf[gunner]->offered.size(), 1u);
    jeep->removeChild(driver);
    jeep->removeChild(gunner);
}

TEST_F(SupplyObjectTest, DestroyWhenEmptyStorage)
{
    struct Case {
        const char* what;
        const char* lines;
        bool destroyed;
    };
    // A pool counts only if its speed is above 0, and each pool that counts must be empty.
    // Refilling at 5 needs 1 per tick, so an ammunition pool of 1 is already empty. With both
    // speeds at 0 no pool counts, and the crate stays although both are at 0.
    const Case cases[] = {
        {"refilling alone, ammunition empty", "ObjectTemplate.refillAmmoSpeed 5\nObjectTemplate.ammoStorageSize 1",
         true},
        {"refilling alone, heal pool irrelevant",
         "ObjectTemplate.refillAmmoSpeed 5\nObjectTemplate.ammoStorageSize 1\nObjectTemplate.healStorageSize 50",
         true},
        {"healing with an unlimited pool", "ObjectTemplate.healSpeed 5\nObjectTemplate.ammoStorageSize 0", false},
        {"both on, one not empty",
         "ObjectTemplate.healSpeed 5\nObjectTemplate.healStorageSize 50\nObjectTemplate.refillAmmoSpeed 5\n"
         "ObjectTemplate.ammoStorageSize 0",
         false},
        {"both speeds 0", "ObjectTemplate.healStorageSize 0\nObjectTemplate.ammoStorageSize 0", false},
    };
    for (const Case& c : cases) {
        rules.destroyed.clear();
        SupplyObject* crate = supply(std::string("ObjectTemplate.destroyWhenEmptyStorage 1\n") + c.lines);
        ASSERT_NE(crate, nullptr) << c.what;
        crate->tick(SupplyObject::kTick);
        // Checks for a single request naming this very crate, since the rules here just record the
        // request and the object lives on.
        EXPECT_EQ(rules.destroyed.size() == 1 && rules.destroyed[0] == crate, c.destroyed) << c.what;
        crate->destroy(true);
    }
    // On a parent the parent goes.
    run("ObjectTemplate.create SupplyObject crate\nObjectTemplate.destroyWhenEmptyStorage 1\n"
        "ObjectTemplate.healSpeed 5\nObjectTemplate.healStorageSize 0");
    supplytest::SupplyTarget* chute = target("supplyTestJeep", 0.0f, 0.0f, 0);
    SupplyObject* crate = game::asSupplyObject(create("crate"));
    chute->addChild(crate);
    rules.destroyed.clear();
    crate->tick(SupplyObject::kTick);
    ASSERT_EQ(rules.destroyed.size(), 1u);
    // The parent is handed to the rules in place of the crate, with no separate request for the
    // crate.
    EXPECT_EQ(rules.destroyed[0], chute);
    chute->removeChild(crate);
}

TEST_F(SupplyObjectTest, RegrowthIsOnePercentATickWithoutUpperBound)
{
    SupplyObject* crate = supply("ObjectTemplate.restoreSpeed 1\nObjectTemplate.ammoStorageSize 100\n"
                                 "ObjectTemplate.healStorageSize 10");
    // Each tick adds a hundredth of the size times the restore speed: 1 for the ammunition pool
    // and 0.1 for the heal pool. Both start full, so five ticks take them to 105 and 10.5, above
    // their sizes.
    for (int tick = 0; tick < 5; ++tick)
        crate->tick(SupplyObject::kTick);
    // Allows a small error because the value is the sum of five float additions.
    EXPECT_NEAR(crate->getAmmoStorage(), 105.0f, 1e-3f);
    EXPECT_NEAR(crate->getHealStorage(), 10.5f, 1e-4f);
    // Nothing grows past a finite value.
    run("ObjectTemplate.ammoStorageSize 3e38\nObjectTemplate.restoreSpeed 3e38");
    // The commands above went to the crate's own template, the last one made. Size times speed is
    // far beyond the float range and the pool is already near its top, so an unchecked growth
    // would give infinity.
    crate->setStorages(3.0e38f, 3.0e38f, 0.0f);
    crate->tick(SupplyObject::kTick);
    EXPECT_TRUE(std::isfinite(crate->getAmmoStorage()));
}

// Records the crates' contacts.
class RecordingDrops final : public game::ISupplyDropManager {
public:
    bool requestSupplyDrop(int, float, float) override { return false; }
    // Keeps the order of the arguments, the crate first and what it touched second.
    bool onSupplyObjectContact(world::IObject* crate, world::IObject* other) override
    {
        contacts.emplace_back(crate, other);
        return true;
    }
    std::vector<std::pair<world::IObject*, world::IObject*>> contacts;
};

TEST_F(SupplyObjectTest, AHitOfAMovingCrateMarksItLandedAndTellsTheSupplyDrops)
{
    RecordingDrops drops;
    // The manager is a global pointer and the recorder a local object, so the old value must be
    // put back before the recorder goes out of scope.
    game::ISupplyDropManager* saved = game::g_supplyDropManager;
    game::g_supplyDropManager = &drops;
    SupplyObject* still = supply("");
    // Mobile physics is what separates the two crates; apart from it both come from default
    // templates and get the same hit.
    SupplyObject* falling = supply("ObjectTemplate.hasMobilePhysics 1");
    supplytest::SupplyTarget* ground = target("supplyTestJeep", 0.0f, 0.0f, 0);
    const math::Vec3 zero(0.0f, 0.0f, 0.0f);
    // A crate that cannot move has nothing to land from, so the hit must neither set its flag nor
    // reach the drop manager.
    still->onHit(ground, zero, zero, zero, 0, 0, nullptr, nullptr);
    EXPECT_FALSE(still->getHasLanded());
    EXPECT_TRUE(drops.contacts.empty());
    falling->onHit(ground, zero, zero, zero, 0, 0, nullptr, nullptr);
    EXPECT_TRUE(falling->getHasLanded());
    // One hit gives one contact, and it comes from the falling crate alone.
    ASSERT_EQ(drops.contacts.size(), 1u);
    EXPECT_EQ(drops.contacts[0].first, falling);
    EXPECT_EQ(drops.contacts[0].second, ground);
    game::g_supplyDropManager = saved;
}

TEST_F(SupplyObjectTest, ResetStorageAndTheLandedFlag)
{
    SupplyObject* crate = supply("ObjectTemplate.healStorageSize 10\nObjectTemplate.sharedStorageSize 3");
    // Brings the pool from 10 to 6, so that the reset has something to restore.
    crate->takeFromHealStorage(4.0f);
    // The server keeps its own landed flag; a client takes the network's,
    // which its network state hands over through the supply face.
    auto* face = static_cast<game::ISupplyObjectState*>(crate->queryInterface(game::kIdSupplyObjectState));
    ASSERT_NE(face, nullptr);
    face->setHitFlag(true);
    // The rules act as a server by default, and there the flag from outside is ignored.
    EXPECT_FALSE(face->getHasLanded());
    // From here the same call comes to a client, which accepts it.
    rules.server = false;
    face->setHitFlag(true);
    EXPECT_TRUE(face->getHasLanded());
    crate->resetStorage();
    // The reset clears the landed flag as well as filling the pools from the template.
    EXPECT_FALSE(crate->getHasLanded());
    EXPECT_FLOAT_EQ(crate->getHealStorage(), 10.0f);
    EXPECT_FLOAT_EQ(crate->getSharedStorage(), 3.0f);
    EXPECT_NE(crate->getFlags() & world::OFHasUpdate, 0u);
}

TEST_F(SupplyObjectTest, TheSampleSuppliesLoadCleanlyAndTheirSavesBuildThemAgain)
{
    std::ifstream in(std::string(QV_SOURCE_ROOT) + "/mods/qv7300/Objects/props/supplies.con", std::ios::binary);
    std::ostringstream script;
    script << in.rdbuf();
    // A file that cannot be opened gives empty text, which would load without complaint, so this
    // stops the test before that can look like success.
    ASSERT_FALSE(script.str().empty());
    EXPECT_EQ(withoutAddresses(run(script.str())), "");
    const std::string names[] = {"sample_supply_depot", "sample_supply_crate"};
    const std::string types[] = {"SupplyDepot", "SupplyObject"};
    std::string first[2];
    for (int i = 0; i < 2; ++i)
        first[i] = save(names[i]);
    EXPECT_NE(first[0].find("ObjectTemplate.setHealth -1 0.5 0.25\n"), std::string::npos);
    // Removes the originals, so that the same names can be created anew and no old value can slip
    // into the second save.
    templates->deleteTemplates(false);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(withoutAddresses(run("ObjectTemplate.create " + types[i] + " " + names[i] + "\n" + first[i])), "")
            << first[i];
        // Here the whole text is compared, not just its tail, because name and type are the same
        // in both saves.
        EXPECT_EQ(save(names[i]), first[i]) << types[i];
    }
    SupplyObjectTemplate* crate = supplyTemplate("sample_supply_crate");
    ASSERT_NE(crate, nullptr);
    // Guards against a value lost before the first save: the two saves would still agree then, but
    // the size would not be 100.
    EXPECT_FLOAT_EQ(crate->getHealStorageSize(), 100.0f);
}

// A support soldier's ammunition offer to a seat or soldier: the smallest
// part one of its firearms would not take; only a carried-out offer fills.
TEST_F(SupplyObjectTest, AnOfferToWeaponsAnswersTheSmallestRestAndFillsOnlyWhenCarriedOut)
{
    supplytest::SupplyTarget* s = soldier(1.0f, 0.0f, 1);
    supplytest::SupplyWeapon* full = weaponsOf[s];
    full->room = 0.0f;
    auto* empty = new supplytest::SupplyWeapon();
    empty->room = 30.0f;
    // A null entry and an object that is no weapon are mixed in; both must be skipped without
    // changing the answer.
    std::vector<world::IObject*> weapons{full, nullptr, s, empty};
    // With nobody to take anything, the whole offer is left over.
    EXPECT_FLOAT_EQ(game::supplyOfferToWeapons({}, 40.0f, true), 40.0f);
    EXPECT_FLOAT_EQ(game::supplyOfferToWeapons({full}, 40.0f, true), 40.0f);
    // The full weapon would leave all 40, the empty one 40 - 30 = 10, and the smaller rest is the
    // answer. The last argument is false, so the room stays at 30.
    EXPECT_FLOAT_EQ(game::supplyOfferToWeapons(weapons, 40.0f, false), 10.0f);
    EXPECT_FLOAT_EQ(empty->room, 30.0f);
    // Now the offer is carried out: the empty weapon takes all 20, the rest is 0, and its room
    // shrinks from 30 to 10.
    EXPECT_FLOAT_EQ(game::supplyOfferToWeapons(weapons, 20.0f, true), 0.0f);
    EXPECT_FLOAT_EQ(empty->room, 10.0f);
    // This weapon was made by the test and is not in the fixture's list, so the test gives up its
    // own reference.
    empty->release();
}

} // namespace
