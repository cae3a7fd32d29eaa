// A kit's abilities worked from inside a vehicle, through the server's game
// logic: a medic heals the mates near his vehicle and shares the amount
// between them, a support soldier gives each the whole amount, an engineer
// repairs root objects only; projectiles, enemies, one's own vehicle and a
// player on foot get nothing.

#include "GameLogicTestSupport.h"
#include "RulesTestSupport.h"

#include "Game/GameLogic/Player.h"
#include "Game/GameLogic/ServerGameLogic.h"
#include "Game/Objects/Game/KitTemplate.h"
#include "Game/Objects/GameLogicComp/AbilityTemplate.h"
#include "Scene/Object/ObjectManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <functional>
#include <memory>

namespace game::test {
namespace {

using rulestest::RulesArmor;
using rulestest::RulesObject;
using rulestest::RulesPlayer;
using rulestest::RulesProjectile;
using rulestest::RulesTemplate;

// Every sphere query answers the objects the test put near.
class KitAbilityNearObjects final : public world::ObjectManager {
public:
    void querySphere(const math::Vec3&, float, world::ObjectList& list, world::ObjectFilter*, bool) override
    {
        list.insert(list.end(), near.begin(), near.end());
    }
    std::vector<world::IObject*> near;
};

class KitAbilityInVehicleTest : public ::testing::Test {
protected:
    enum Ability { Heal = 1, Repair = 2, Ammo = 4 };

    void SetUp() override
    {
        logic = &g.createServerGameLogic();
        logic->setGameStatus(1, 0.0f);
        previousObjects = world::g_objectManager;
        objects = new KitAbilityNearObjects();
        world::g_objectManager = objects;
        soldierTemplate = new RulesTemplate(38035, 1);
        vehicleTemplate = new RulesTemplate(50370, 2);
        kitTemplate = new KitTemplate();
        kitTemplate->setAbilityInVehicleRadius(15.0f);
        kitTemplate->setAbilityInVehicleStrength(10.0f);
        ability = new AbilityTemplate();
        kitTemplate->setComponent(kFamilyIdAbility, ability);

        player = new Player(1);
        player->setTeam(1);
        player->setIsAlive(true);
        ownSoldier = object(RulesObject::Soldier, 1, nullptr, soldierTemplate);
        kit = object(RulesObject::Plain, 1, nullptr, kitTemplate);
        ownSoldier->addChild(kit);
        ownVehicle = object(RulesObject::Vehicle, 1, armor(50, 100), vehicleTemplate);
        ownVehicle->autoUseAbility = true;
        ownVehicle->abilityFactor = 2.0f;
        player->setDefaultVehicle(ownSoldier);
        player->setVehicle(ownVehicle, 0, true);
    }
    void TearDown() override
    {
        player->release();
        ownSoldier->removeChild(kit);
        rulestest::releaseObjects(objects_);
        for (RulesProjectile* p : projectiles) {
            p->destroy(false);
            p->release();
        }
        world::g_objectManager = previousObjects;
        objects->shutdown();
        objects->release();
        ability->release();
        kitTemplate->release();
        vehicleTemplate->release();
        soldierTemplate->release();
    }
    void setAbilities(int which)
    {
        ability->setHasHealingAbility((which & Heal) != 0);
        ability->setHasRepairingAbility((which & Repair) != 0);
        ability->setHasAmmoAbility((which & Ammo) != 0);
    }
    RulesObject* object(RulesObject::Kind kind, int team, RulesArmor* a, world::IObjectTemplate* t)
    {
        auto* o = new RulesObject(kind, team, t);
        objects_.push_back(o);
        if (a)
            o->setExtension(world::kExtArmor, a);
        return o;
    }
    RulesArmor* armor(float hp, float max)
    {
        armors.push_back(std::make_unique<RulesArmor>(hp, max));
        return armors.back().get();
    }
    RulesPlayer* other(int index, int team)
    {
        others.push_back(std::make_unique<RulesPlayer>(index, team));
        return others.back().get();
    }
    // A soldier of a player of the team, wounded to the hit points given.
    RulesObject* soldierOf(int index, int team, float hp)
    {
        RulesPlayer* p = other(index, team);
        RulesObject* s = object(RulesObject::Soldier, team, armor(hp, 100), soldierTemplate);
        s->seat(p);
        p->soldier = s;
        return s;
    }
    RulesObject* vehicle(int team, float hp)
    {
        return object(RulesObject::Vehicle, team, armor(hp, 100), vehicleTemplate);
    }
    static float hp(RulesObject* o) { return static_cast<RulesArmor*>(findOwnArmor(o))->hp; }

    GameLogicEnvironment g;
    ServerGameLogic* logic = nullptr;
    world::IObjectManager* previousObjects = nullptr;
    KitAbilityNearObjects* objects = nullptr;
    RulesTemplate* soldierTemplate = nullptr;
    RulesTemplate* vehicleTemplate = nullptr;
    KitTemplate* kitTemplate = nullptr;
    AbilityTemplate* ability = nullptr;
    Player* player = nullptr;
    RulesObject* ownSoldier = nullptr;
    RulesObject* kit = nullptr;
    RulesObject* ownVehicle = nullptr;
    std::vector<RulesObject*> objects_;
    std::vector<RulesProjectile*> projectiles;
    std::deque<std::unique_ptr<RulesArmor>> armors;
    std::deque<std::unique_ptr<RulesPlayer>> others;
};

TEST_F(KitAbilityInVehicleTest, AMedicSharesTheHealBetweenTheMatesTheGameLogicAccepts)
{
    setAbilities(Heal);
    RulesObject* mateA = soldierOf(2, 1, 40.0f);
    RulesObject* mateB = soldierOf(3, 1, 50.0f);
    RulesObject* healthy = soldierOf(4, 1, 100.0f);
    RulesObject* enemy = soldierOf(5, 2, 10.0f);
    RulesObject* mateTank = vehicle(1, 30.0f);
    objects->near = {ownVehicle, mateA, mateB, healthy, enemy, mateTank};
    // Through the per-step update of a living player: factor 2 x strength
    // 10 shared by the two wounded mates.
    player->update(0.1f);
    EXPECT_FLOAT_EQ(hp(mateA), 50.0f);
    EXPECT_FLOAT_EQ(hp(mateB), 60.0f);
    EXPECT_FLOAT_EQ(hp(healthy), 100.0f);
    EXPECT_FLOAT_EQ(hp(enemy), 10.0f);
    // Healing treats soldiers; vehicles only take ammunition.
    EXPECT_FLOAT_EQ(hp(mateTank), 30.0f);
    EXPECT_FLOAT_EQ(hp(ownVehicle), 50.0f);
    // Again; then with one wounded mate left he takes the whole amount.
    player->updateKitAbilities();
    EXPECT_FLOAT_EQ(hp(mateA), 60.0f);
    EXPECT_FLOAT_EQ(hp(mateB), 70.0f);
    static_cast<RulesArmor*>(findOwnArmor(mateB))->hp = 100.0f;
    player->updateKitAbilities();
    EXPECT_FLOAT_EQ(hp(mateA), 80.0f);
}

TEST_F(KitAbilityInVehicleTest, SoldiersInVehiclesAreReachedFromOnesOwnVehicleOrWithTheUnlockedRange)
{
    setAbilities(Heal);
    // A mate in a seat of one's own vehicle and one in another vehicle:
    // neither soldier is found by the query, only their seats.
    RulesObject* seat = object(RulesObject::Vehicle, 1, nullptr, vehicleTemplate);
    ownVehicle->addChild(seat);
    RulesObject* passenger = soldierOf(2, 1, 40.0f);
    seat->seat(passenger->occupant);
    RulesObject* otherTank = vehicle(1, 100.0f);
    RulesObject* driver = soldierOf(3, 1, 40.0f);
    otherTank->seat(driver->occupant);
    objects->near = {ownVehicle, seat, otherTank};
    player->updateKitAbilities();
    EXPECT_FLOAT_EQ(hp(passenger), 60.0f);
    EXPECT_FLOAT_EQ(hp(driver), 40.0f);
    // With a range from the kit's unlocks both are reached, and share.
    world::AbilityRecord record;
    record.range = 5.0f;
    player->mergeAbilityRecord(record);
    player->updateKitAbilities();
    EXPECT_FLOAT_EQ(hp(passenger), 70.0f);
    EXPECT_FLOAT_EQ(hp(driver), 50.0f);
    ownVehicle->removeChild(seat);
}

TEST_F(KitAbilityInVehicleTest, AmmunitionAloneGivesEachTheWholeAmount)
{
    setAbilities(Ammo);
    kitTemplate->setAbilityInVehicleStrength(30.0f);
    RulesObject* mateTank = vehicle(1, 100.0f);
    RulesObject* neutralTank = vehicle(0, 100.0f);
    RulesObject* enemyTank = vehicle(2, 100.0f);
    RulesObject* mate = soldierOf(2, 1, 100.0f);
    RulesObject* enemy = soldierOf(3, 2, 100.0f);
    // Short of ammunition, all of them (15 is full).
    for (RulesObject* o : {ownVehicle, mateTank, neutralTank, enemyTank, mate, enemy})
        o->ammoStatus = 0;
    objects->near = {ownVehicle, mateTank, neutralTank, enemyTank, mate, enemy};
    player->updateKitAbilities();
    // Each accepted one was asked once (the query offers nothing) and then
    // given factor 2 x strength 30.
    const std::vector<float> whole{60.0f};
    EXPECT_EQ(mateTank->offered, whole);
    EXPECT_EQ(neutralTank->offered, whole);
    EXPECT_EQ(mate->offered, whole);
    EXPECT_TRUE(enemyTank->offered.empty());
    EXPECT_TRUE(enemy->offered.empty());
    EXPECT_TRUE(ownVehicle->offered.empty());
}

TEST_F(KitAbilityInVehicleTest, AnEngineerRepairsRootsOfHisTeamOrNoneButNoProjectile)
{
    setAbilities(Repair);
    auto* projectile = new RulesProjectile();
    projectiles.push_back(projectile);
    RulesArmor* projectileArmor = armor(10.0f, 100.0f);
    projectile->setExtension(world::kExtArmor, projectileArmor);
    RulesObject* mateTank = vehicle(1, 40.0f);
    RulesObject* neutralTank = vehicle(0, 40.0f);
    RulesObject* enemyTank = vehicle(2, 40.0f);
    RulesObject* turret = vehicle(1, 40.0f);
    mateTank->addChild(turret);
    objects->near = {ownVehicle, projectile, mateTank, turret, neutralTank, enemyTank};
    player->updateKitAbilities();
    // One's own vehicle is refused by the game logic, so the two others
    // share the 20.
    EXPECT_FLOAT_EQ(hp(mateTank), 50.0f);
    EXPECT_FLOAT_EQ(hp(neutralTank), 50.0f);
    EXPECT_FLOAT_EQ(hp(turret), 40.0f);
    EXPECT_FLOAT_EQ(hp(enemyTank), 40.0f);
    EXPECT_FLOAT_EQ(hp(ownVehicle), 50.0f);
    EXPECT_FLOAT_EQ(projectileArmor->hp, 10.0f);
    mateTank->removeChild(turret);
}

TEST_F(KitAbilityInVehicleTest, NothingWithoutTheVehiclesLeaveTheKitsAbilityOrAVehicle)
{
    setAbilities(Heal);
    RulesObject* mate = soldierOf(2, 1, 40.0f);
    objects->near = {mate};
    struct Case {
        const char* what;
        std::function<void()> arrange;
        std::function<void()> undo;
    };
    const Case cases[] = {
        {"on foot: the vehicle is the soldier, who allows it", [&] {
             ownSoldier->autoUseAbility = true;
             player->setVehicle(ownSoldier, 0, true);
         },
         [&] { player->setVehicle(ownVehicle, 0, true); }},
        {"the vehicle does not let the kit work", [&] { ownVehicle->autoUseAbility = false; },
         [&] { ownVehicle->autoUseAbility = true; }},
        {"a kit without abilities", [&] { setAbilities(0); }, [&] { setAbilities(Heal); }},
        {"a kit without an ability component", [&] { kitTemplate->setComponent(kFamilyIdAbility, nullptr); },
         [&] { kitTemplate->setComponent(kFamilyIdAbility, ability); }},
        {"a non-finite radius", [&] { kitTemplate->setAbilityInVehicleRadius(std::nanf("")); },
         [&] { kitTemplate->setAbilityInVehicleRadius(15.0f); }},
        {"a dead player", [&] { player->setIsAlive(false); }, [&] { player->setIsAlive(true); }},
    };
    for (const Case& c : cases) {
        c.arrange();
        player->update(0.1f);
        EXPECT_FLOAT_EQ(hp(mate), 40.0f) << c.what;
        c.undo();
    }
    // The same world with everything in place heals.
    player->update(0.1f);
    EXPECT_FLOAT_EQ(hp(mate), 60.0f);
}

} // namespace
} // namespace game::test
