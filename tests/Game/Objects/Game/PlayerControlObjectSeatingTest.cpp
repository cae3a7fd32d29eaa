// Entering and leaving a vehicle's positions, the team the vehicle takes
// from its occupants, the exit search, and the vehicle's upkeep: input
// scaling by EMP and critical damage, keep-awake, decay, the kill material
// and the ammunition status.

#include "PcoTestSupport.h"

#include "PcoStandInFireArm.h"

#include "Core/IRefCounted.h"
#include "Game/Objects/Weapons/WeaponRuntimeComponents.h"
#include "Scene/Object/ObjectFlags.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using game::PlayerControlObject;
using pcotest::SeatPlayer;

// An armor with an EMP level and a critical-damage flag.
class EmpArmor final : public world::IArmorComponent {
public:
    int addRef() override { return ++refs; }
    int getRefCount() override { return refs; }
    int release() override { return --refs; }
    void* queryInterface(int id) override { return id == world::kExtArmor ? this : nullptr; }
    int getEmpLevel() override { return level; }
    void setEmpLevel(int value) override { level = value; }
    bool takesEmpDamage() override { return takes; }
    int getEmpDamageNumStep() override { return steps; }
    bool isCriticallyDamaged() override { return critical; }
    int refs = 1;
    int level = 0;
    int steps = 4;
    bool takes = true;
    bool critical = false;
};

class PcoSeatingTest : public pcotest::PcoFixture {
protected:
    // A soldier object for the player to bring in.
    world::IObject* soldierFor(SeatPlayer& player)
    {
        if (!templates->findTemplate("sol"))
            run("ObjectTemplate.create Soldier sol");
        player.vehicle = objects->createObject(templates->findTemplate("sol"), 0, nullptr);
        return player.vehicle;
    }
    void makeCar(const std::string& extra = "")
    {
        run("ObjectTemplate.create PlayerControlObject gunner\n"
            "ObjectTemplate.create PlayerControlObject car\n" + extra +
            "ObjectTemplate.addTemplate gunner");
    }
};

TEST_F(PcoSeatingTest, EnteringSetsTheTeamOfEveryPositionAndLeavingRestoresTheDefault)
{
    makeCar();
    PlayerControlObject* car = make("car");
    ASSERT_NE(car, nullptr);
    PlayerControlObject* gunner = position(car, 1);
    car->setDefaultTeam(1);
    SeatPlayer& rider = seatPlayer("rider", 3, 2);
    world::IObject* soldier = soldierFor(rider);
    ASSERT_TRUE(gunner->enter(&rider));
    EXPECT_TRUE(gunner->isOccupied(false));
    EXPECT_TRUE(car->isOccupied(true));
    EXPECT_FALSE(car->isOccupied(false));
    EXPECT_EQ(rider.vehicle, static_cast<world::IObject*>(gunner));
    EXPECT_EQ(gunner->getChildVehicle(), soldier);
    EXPECT_EQ(soldier->getParent(), static_cast<world::IObject*>(gunner)) << "without a seat it sits in the position";
    EXPECT_TRUE(soldier->getFlags() & world::OFIsDisabled);
    EXPECT_EQ(car->getTeam(), 2);
    EXPECT_EQ(gunner->getTeam(), 2);

    // The entered position's default team (0) comes back when it empties.
    gunner->exit();
    EXPECT_FALSE(gunner->isOccupied(false));
    EXPECT_EQ(gunner->getChildVehicle(), nullptr);
    EXPECT_EQ(soldier->getParent(), nullptr);
    EXPECT_FALSE(soldier->getFlags() & world::OFIsDisabled);
    EXPECT_EQ(rider.vehicle, soldier) << "the player is handed back to his soldier";
    EXPECT_EQ(car->getTeam(), 0);
    EXPECT_EQ(gunner->getKeepAwakeTimer(), 3.0f);
    // exit and exitKilled on an empty position do nothing.
    gunner->exit();
    gunner->exitKilled();
    EXPECT_FALSE(gunner->isOccupied(false));

    // With dontClearTeamOnExit the team stays.
    run("ObjectTemplate.active gunner\nObjectTemplate.dontClearTeamOnExit 1");
    ASSERT_TRUE(gunner->enter(&rider));
    gunner->exit();
    EXPECT_EQ(car->getTeam(), 2);
}

// A zoom that records its resets and whether the weapon still had its
// owner then.
class ResetRecordingZoom final : public core::RefCounted<game::IZoomComp> {
public:
    explicit ResetRecordingZoom(pcotest::PcoStandInFireArm& weapon) : m_weapon(weapon) {}
    void* queryInterface(int id) override
    {
        return id == game::kIdZoomComp || id == game::kIdWeaponComponent ? static_cast<game::IZoomComp*>(this) : nullptr;
    }
    void resetShot() override { resetsWithOwner.push_back(m_weapon.owner != nullptr); }
    std::vector<bool> resetsWithOwner;

private:
    pcotest::PcoStandInFireArm& m_weapon;
};

// Leaving a position brings its weapons' zoom back while the occupant still
// owns them, and hands the player back to his soldier.
TEST_F(PcoSeatingTest, LeavingResetsTheZoomOfThePositionsWeaponsWhileTheyAreStillHeld)
{
    makeCar();
    PlayerControlObject* car = make("car");
    ASSERT_NE(car, nullptr);
    PlayerControlObject* gunner = position(car, 1);
    auto* gun = new pcotest::PcoStandInFireArm(8);
    auto* zoom = new ResetRecordingZoom(*gun);
    gun->setExtension(game::kIdZoomComp, zoom);
    zoom->release();
    gunner->addWeapon(gun);
    SeatPlayer& rider = seatPlayer("rider", 3, 2);
    world::IObject* soldier = soldierFor(rider);
    ASSERT_TRUE(gunner->enter(&rider));
    EXPECT_TRUE(zoom->resetsWithOwner.empty());
    gunner->exit();
    EXPECT_EQ(zoom->resetsWithOwner, std::vector<bool>{true});
    EXPECT_EQ(gun->owner, nullptr);
    EXPECT_EQ(rider.vehicle, soldier);
    ASSERT_TRUE(gunner->enter(&rider));
    gunner->exitKilled();
    EXPECT_EQ(zoom->resetsWithOwner, (std::vector<bool>{true, true})) << "a killed occupant's too";
    gun->release();
}

TEST_F(PcoSeatingTest, ABotMakesRoomAHumanDoesNotAndMixedTeamsAreReported)
{
    makeCar();
    PlayerControlObject* car = make("car");
    ASSERT_NE(car, nullptr);
    SeatPlayer& bot = seatPlayer("bot", 254, 1);
    bot.changeFlags({world::PFIsAi, 0});
    soldierFor(bot);
    SeatPlayer& human = seatPlayer("human", 2, 1);
    soldierFor(human);
    SeatPlayer& other = seatPlayer("other", 4, 2);
    soldierFor(other);

    const int botRefs = bot.refs;
    ASSERT_TRUE(car->enter(&bot));
    ASSERT_TRUE(car->enter(&human));
    EXPECT_EQ(car->getOccupingPlayer(), static_cast<world::IPlayer*>(&human));
    EXPECT_EQ(bot.refs, botRefs + 1) << "the car lets the bot go; his soldier holds him";
    EXPECT_FALSE(car->enter(&other)) << "a human keeps his seat";
    EXPECT_EQ(car->getOccupingPlayer(), static_cast<world::IPlayer*>(&human));
    EXPECT_FALSE(car->enter(nullptr));

    // Two teams in one vehicle: reported at level 8, the later team wins.
    iotest::LogCapture log;
    ASSERT_TRUE(position(car, 1)->enter(&other));
    EXPECT_EQ(log.count("Someone of team 2 is in a vehicle owned by team 1"), 1);
    EXPECT_EQ(car->getTeam(), 2);

    // An occupied position going into the object cache is reported at level
    // 8 and reset; the player stays set.
    {
        iotest::LogCapture cacheLog;
        PlayerControlObject* gunner = position(car, 1);
        gunner->disableCachedObject();
        EXPECT_EQ(cacheLog.count("disableCachedObject():gunner still occuppied"), 1);
        EXPECT_EQ(cacheLog.count("disableCachedObject():gunner player still set, playerId: 4"), 1);
        EXPECT_FALSE(gunner->isOccupied(false));
        gunner->restoreFromObjectCache();
    }

    // A player who refuses the position leaves it marked occupied.
    car->exit();
    human.accept = false;
    EXPECT_FALSE(car->enter(&human));
    EXPECT_TRUE(car->isOccupied(false));
    human.accept = true;
    car->exit();
    position(car, 1)->exit();
}

TEST_F(PcoSeatingTest, RestrictedExitTakesTheLastPassingPointWithoutGround)
{
    makeCar("ObjectTemplate.hasRestrictedExit 1\nObjectTemplate.soldierExitPosition 2/0/0\n");
    PlayerControlObject* car = make("car");
    ASSERT_NE(car, nullptr);
    EXPECT_FALSE(car->computeExitPosition()) << "a restricted exit needs a seated soldier";
    SeatPlayer& rider = seatPlayer("rider", 3, 1);
    soldierFor(rider);
    ASSERT_TRUE(car->enter(&rider));

    // No ground anywhere: the mirrored point is the last that passed.
    math::Vec3 at;
    ASSERT_TRUE(car->computeExitPosition());
    ASSERT_TRUE(car->getExitPosition(at));
    EXPECT_FLOAT_EQ(at.x, -2.0f);
    EXPECT_FLOAT_EQ(at.y, 0.5f);
    // Aircraft take the first point without a ground probe.
    run("ObjectTemplate.active car\nObjectTemplate.vehicleCategory VCAir");
    ASSERT_TRUE(car->computeExitPosition());
    car->getExitPosition(at);
    EXPECT_FLOAT_EQ(at.x, 2.0f);
    // The soldier leaves at the point found.
    world::IObject* soldier = car->getChildVehicle();
    car->exit();
    EXPECT_FLOAT_EQ(soldier->getAbsolutePosition().x, 2.0f);

    run("ObjectTemplate.dontAllowExit 1");
    EXPECT_FALSE(car->computeExitPosition());
}

TEST_F(PcoSeatingTest, EmpAndCriticalDamageScaleTheSteering)
{
    run("ObjectTemplate.create PlayerControlObject car");
    PlayerControlObject* car = make("car");
    ASSERT_NE(car, nullptr);
    EmpArmor armor;
    car->setExtension(world::kExtArmor, &armor);
    auto scaled = [&](int level, int steps) {
        armor.level = level;
        armor.steps = steps;
        io::PlayerInputFrame input;
        for (int a : {0, 1, 2, 3, 8})
            input.values[a] = 1.0f;
        input.validMask = 0x10F; // yaw, pitch, roll, throttle, fire
        input.values[5] = 1.0f;  // mouse-look Y without its bit
        car->applyDamageScaling(input);
        EXPECT_EQ(input.values[8], 1.0f) << "fire is not steering";
        EXPECT_EQ(input.values[5], 1.0f) << "a value without its bit is left alone";
        EXPECT_EQ(input.values[0], input.values[3]);
        return input.values[3];
    };
    const struct {
        int level;
        int steps;
        float factor;
    } cases[] = {{0, 4, 1.0f}, {1, 4, 0.75f}, {2, 4, 0.5f}, {4, 4, 0.0f}, {3, 0, 1.0f}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(scaled(c.level, c.steps), c.factor) << c.level << " of " << c.steps;

    // Critical damage scales on top of EMP.
    run("ObjectTemplate.active car\nObjectTemplate.scaleInputOnCriticalDamage 1\n"
        "ObjectTemplate.criticalDamageScaleModifier 0.5");
    armor.critical = true;
    EXPECT_FLOAT_EQ(scaled(2, 4), 0.25f);
    armor.takes = false;
    EXPECT_FLOAT_EQ(scaled(2, 4), 0.5f);
    car->setExtension(world::kExtArmor, nullptr);
}

TEST_F(PcoSeatingTest, KeepAwakeDecayAndTheKillMaterial)
{
    run("ObjectTemplate.create PlayerControlObject car");
    PlayerControlObject* car = make("car");
    ASSERT_NE(car, nullptr);
    SeatPlayer& rider = seatPlayer("rider", 3, 1);
    soldierFor(rider);
    ASSERT_TRUE(car->enter(&rider));
    EXPECT_TRUE(car->getFlags() & world::OFHasUpdate);
    car->exit();
    // Without a physics node the timer runs 3 s, then the updates stop.
    int steps = 0;
    while ((car->getFlags() & world::OFHasUpdate) && steps < 200) {
        car->update(1.0f / 30.0f, 3);
        ++steps;
    }
    EXPECT_NEAR(steps, 90, 1);
    EXPECT_EQ(car->getKeepAwakeTimer(), -1.0f);

    // A vehicle given 1 s to live decays by 0.5 every 0.5 s from then on:
    // over 4 s, at 1, 1.5, ... 4 s.
    car->setTimeToLive(1.0f);
    objects->update(0.5f, 0, 3);
    EXPECT_TRUE(rules.damage.empty());
    for (int i = 0; i < 7; ++i)
        objects->update(0.5f, 0, 3);
    ASSERT_EQ(rules.damage.size(), 7u);
    EXPECT_FLOAT_EQ(rules.totalDamage, 3.5f);
    // An occupant stops the decay.
    ASSERT_TRUE(car->enter(&rider));
    rules.damage.clear();
    for (int i = 0; i < 20; ++i)
        objects->update(0.5f, 0, 3);
    EXPECT_TRUE(rules.damage.empty());
    EXPECT_EQ(car->getTimeToLive(), 1.0f) << "entering restarts the countdown";
    car->exit();

    // Material 666 destroys the vehicle on the server, not on a client.
    const math::Vec3 zero;
    EXPECT_TRUE(car->onHit(nullptr, zero, zero, zero, 0, game::kPcoKillMaterial, nullptr, nullptr));
    ASSERT_FALSE(rules.damage.empty());
    EXPECT_EQ(rules.damage.back().second, game::kPcoKillDamage);
    rules.server = false;
    rules.damage.clear();
    EXPECT_FALSE(car->onHit(nullptr, zero, zero, zero, 0, game::kPcoKillMaterial, nullptr, nullptr));
    EXPECT_TRUE(rules.damage.empty());
}

} // namespace
