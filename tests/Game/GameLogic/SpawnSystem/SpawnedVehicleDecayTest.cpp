// Abandoned vehicles made by a real object spawner, on the server game
// logic's soldier rules: standing near the spawner keeps the countdown
// restarted, far from it the vehicle decays by half the spawner's decay
// damage every half second; a living soldier within three blast radii of
// the vehicle's armor pauses the countdown without restarting it, a dead
// one does not; without armor nobody pauses it; once the spawner is gone
// the decay is half a point; a titan's part never decays. The round's reset
// keeps the level's own vehicles listed for the next round.

#include "ObjectSpawnerFixture.h"

#include "Game/GameLogic/GameLogicSoldierRules.h"
#include "Game/Common/ITitanManager.h"
#include "Game/Objects/Game/PlayerControlObject.h"
#include "Game/Objects/GameLogicComp/TemplateComponentModule.h"
#include "../../../Scene/Object/NeutralPlayerManager.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>

namespace {

// Titans whose parts the test names.
class PartTitans final : public game::ITitanManager {
public:
    game::ITitanPhysicsSync* getTitan(int) override { return nullptr; }
    bool isTitanPart(world::IObject* object) override { return object == part; }
    world::IObject* part = nullptr;
};

class SpawnedVehicleDecayTest : public spawntest::ObjectSpawnerFixture {
protected:
    void SetUp() override
    {
        game::runTemplateComponentRegistrations();
        ObjectSpawnerFixture::SetUp();
        components = new game::TemplateComponentModule();
        classes->registerServer(components);
        components->init();
        game::setSoldierRules(&soldierRules);
        savedPlayers = world::g_playerManager;
        world::g_playerManager = &players;
        // A vehicle whose armor blasts 4 units wide, and a spawner 20 units
        // of whose vehicles count as near; it gives 2 s to live and waits
        // long before a next vehicle.
        run("ObjectTemplate.create PlayerControlObject tank\n"
            "ObjectTemplate.createComponent Armor\n"
            "ObjectTemplate.armor.maxHitPoints 100\n"
            "ObjectTemplate.armor.hitPoints 100\n"
            "ObjectTemplate.armor.explosionRadius 4\n"
            "ObjectTemplate.create ObjectSpawner tanks\n"
            "ObjectTemplate.setObjectTemplate 0 tank\n"
            "ObjectTemplate.timeToLive 2\n"
            "ObjectTemplate.distance 20\n"
            "ObjectTemplate.minSpawnDelay 1000\n"
            "ObjectTemplate.maxSpawnDelay 1000\n"
            "ObjectTemplate.create ObjectSpawner jeeps\n"
            "ObjectTemplate.setObjectTemplate 0 jeep\n"
            "ObjectTemplate.timeToLive 2\n"
            "ObjectTemplate.minSpawnDelay 1000\n"
            "ObjectTemplate.maxSpawnDelay 1000\n");
    }
    void TearDown() override
    {
        world::g_playerManager = savedPlayers;
        game::setSoldierRules(nullptr);
        // The module leaves while the world still stands.
        templates->deleteTemplates(false);
        components->deinit();
        classes->unregisterServer(components);
        components->release();
        ObjectSpawnerFixture::TearDown();
    }

    // The vehicle the spawner of that template makes at (0, 1, 0).
    game::PlayerControlObject* spawned(const std::string& spawnerName, game::ObjectSpawner*& made)
    {
        made = spawner(spawnerName);
        if (!made)
            return nullptr;
        made->update(0.1f, 0);
        return game::asPlayerControlObject(byId(made->getLastSpawnedId()));
    }
    // Steps of 0.5 s; the damage the logic recorded meanwhile.
    std::vector<std::pair<world::IObject*, float>> stepFor(float seconds)
    {
        serverLogic().damage.clear();
        for (float t = 0.0f; t < seconds; t += 0.5f)
            objects->update(0.5f, 0, 3);
        return serverLogic().damage;
    }
    // A player whose soldier stands at (x, 1, 0).
    pcotest::SeatPlayer& soldierAt(float x, bool alive = true)
    {
        pcotest::SeatPlayer& p = seated.emplace_back("p" + std::to_string(seated.size()),
                                                     static_cast<int>(seated.size()), 1);
        p.vehicle = placed("sol", x, 0.0f);
        p.alive = alive;
        players.players.push_back(&p);
        return p;
    }

    game::TemplateComponentModule* components = nullptr;
    game::GameLogicSoldierRules soldierRules{serverLogic()};
    worldtest::NeutralPlayerManager players;
    world::IPlayerManager* savedPlayers = nullptr;
    std::deque<pcotest::SeatPlayer> seated;
};

TEST_F(SpawnedVehicleDecayTest, NearItsSpawnerItWaitsFarAwayItDecaysByHalfTheSpawnersDamage)
{
    game::ObjectSpawner* s = nullptr;
    game::PlayerControlObject* tank = spawned("tanks", s);
    ASSERT_NE(tank, nullptr);
    ASSERT_EQ(tank->getSpawnerId(), static_cast<int>(s->getObjectId()));
    ASSERT_NE(game::armorOfObject(tank), nullptr);
    EXPECT_EQ(game::armorOfObject(tank)->getExplosionRadius(), 4.0f);

    // At the spawner: nothing for 30 s, and the countdown stays whole.
    EXPECT_TRUE(stepFor(30.0f).empty());
    EXPECT_EQ(tank->getTimeToLive(), 2.0f);

    // 19 units away it is still near; 21 units away it decays once its
    // 2 s ran out: 25 (0.5 x the spawner's 50) every 0.5 s step.
    moveTo(tank, 19.0f, 0.0f);
    EXPECT_TRUE(stepFor(10.0f).empty());
    moveTo(tank, 21.0f, 0.0f);
    int firstDecayStep = 0;
    std::size_t decaySteps = 0;
    for (int step = 1; step <= 20; ++step) {
        const auto damage = stepFor(0.5f);
        ASSERT_LE(damage.size(), 1u) << "one decay at step " << step;
        for (const auto& d : damage) {
            EXPECT_EQ(d.first, static_cast<world::IObject*>(tank));
            EXPECT_FLOAT_EQ(d.second, 25.0f);
            if (!firstDecayStep)
                firstDecayStep = step;
            ++decaySteps;
        }
    }
    // The 5 s check falls on the first step after the move (the stretches
    // before took 40 s); it and the next three steps run the 2 s countdown
    // down, so the decay starts at step 4 and hits at every step after it.
    EXPECT_EQ(firstDecayStep, 4);
    EXPECT_EQ(decaySteps, 17u);

    // Back near the spawner the countdown restarts and the decay stops.
    moveTo(tank, 0.0f, 0.0f);
    stepFor(0.5f);
    EXPECT_EQ(tank->getTimeToLive(), 2.0f);
    EXPECT_TRUE(stepFor(10.0f).empty());

    // Without the spawner (destroyed) the decay is half a point.
    s->destroy(true);
    const auto plain = stepFor(10.0f);
    ASSERT_FALSE(plain.empty());
    for (const auto& d : plain)
        EXPECT_FLOAT_EQ(d.second, 0.5f);
}

TEST_F(SpawnedVehicleDecayTest, ALivingSoldierWithinThreeBlastRadiiPausesTheCountdownWithoutRestartingIt)
{
    game::ObjectSpawner* s = nullptr;
    game::PlayerControlObject* tank = spawned("tanks", s);
    ASSERT_NE(tank, nullptr);
    moveTo(tank, 100.0f, 0.0f);
    // Far from the spawner the countdown runs down to 1 s.
    serverLogic().damage.clear();
    int steps = 0;
    while (tank->getTimeToLive() > 1.0f && steps++ < 40)
        objects->update(0.5f, 0, 3);
    ASSERT_EQ(tank->getTimeToLive(), 1.0f);

    // A dead soldier 1 unit away does not stop it; a living one 11 units
    // away (within 3 x 4) does, and the second half of the countdown is
    // kept.
    pcotest::SeatPlayer& dead = soldierAt(101.0f, false);
    ASSERT_NE(dead.vehicle, nullptr);
    pcotest::SeatPlayer& near = soldierAt(111.0f);
    ASSERT_NE(near.vehicle, nullptr);
    EXPECT_TRUE(stepFor(20.0f).empty());
    EXPECT_GT(tank->getTimeToLive(), 0.0f);
    EXPECT_LT(tank->getTimeToLive(), 2.0f) << "paused, not restarted";

    // 13 units away he is too far: the countdown ends and the decay begins.
    moveTo(near.vehicle, 113.0f, 0.0f);
    const auto damage = stepFor(10.0f);
    ASSERT_FALSE(damage.empty());
    EXPECT_FLOAT_EQ(damage.front().second, 25.0f);
}

TEST_F(SpawnedVehicleDecayTest, WithoutArmorNoSoldierPausesTheDecay)
{
    game::ObjectSpawner* s = nullptr;
    game::PlayerControlObject* jeep = spawned("jeeps", s);
    ASSERT_NE(jeep, nullptr);
    ASSERT_EQ(game::armorOfObject(jeep), nullptr);
    // The spawner's default distance is 50.
    moveTo(jeep, 60.0f, 0.0f);
    soldierAt(60.0f);
    const auto damage = stepFor(10.0f);
    ASSERT_FALSE(damage.empty());
    EXPECT_FLOAT_EQ(damage.front().second, 25.0f);
}

TEST_F(SpawnedVehicleDecayTest, ATitansPartNeverDecays)
{
    game::ObjectSpawner* s = nullptr;
    game::PlayerControlObject* jeep = spawned("jeeps", s);
    ASSERT_NE(jeep, nullptr);
    moveTo(jeep, 60.0f, 0.0f);
    PartTitans titans;
    titans.part = jeep;
    game::ITitanManager* saved = game::g_titanManager;
    game::g_titanManager = &titans;
    EXPECT_TRUE(stepFor(20.0f).empty());
    EXPECT_EQ(jeep->getTimeToLive(), 2.0f);
    // Off the titan it decays.
    titans.part = nullptr;
    EXPECT_FALSE(stepFor(10.0f).empty());
    game::g_titanManager = saved;
}

TEST_F(SpawnedVehicleDecayTest, TheRoundsResetKeepsTheLevelsVehiclesListedAndEndsTheRoundsOwn)
{
    world::IObject* levels = placed("jeep", 10.0f, 10.0f);
    world::IObject* rounds = placed("jeep", -10.0f, 10.0f);
    ASSERT_NE(levels, nullptr);
    ASSERT_NE(rounds, nullptr);
    serverLogic().markLevelObject(levels);
    const int levelsId = static_cast<int>(levels->getObjectId());
    const int roundsId = static_cast<int>(rounds->getObjectId());
    const auto& listed = serverLogic().getPlayerControlObjects();
    ASSERT_EQ(listed.count(levelsId), 1u) << "a vehicle joins the list when it enters the world";
    ASSERT_EQ(listed.count(roundsId), 1u);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        serverLogic().reset();
        // The use key and the upkeep search this list in the next round.
        ASSERT_EQ(listed.count(levelsId), 1u);
        EXPECT_EQ(listed.at(levelsId), levels);
        EXPECT_EQ(byId(levelsId), levels);
        EXPECT_EQ(listed.count(roundsId), 0u);
        EXPECT_EQ(byId(roundsId), nullptr) << "a vehicle made during the round goes with it";
    }
}

} // namespace
