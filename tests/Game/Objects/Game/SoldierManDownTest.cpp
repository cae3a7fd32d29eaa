// A soldier's death with a player in it: the player whose own soldier this
// is goes man-down when the armor is wounded, learns his killer and may
// spawn after the man-down time; once per death a bot asks for a medic on
// the server; the worn kit is handed to the rules (which drop it) only once
// the ragdoll has lain still for the template's delay.

#include "KitTestSupport.h"
#include "SoldierWorld.h"

#include "Animation/BoneAnimation/RagDoll.h"
#include "Animation/BoneAnimation/RagDollManager.h"
#include "Core/SimulationClock.h"
#include "Game/Objects/Game/Soldier.h"
#include "Game/Objects/Game/SoldierRules.h"
#include "Physics/IHeightmapCluster.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using game::Soldier;
using world::IObject;

constexpr float kManDownStep = 1.0f / 30.0f;

// A player that keeps his default soldier, spawn tick, killer and bot flag.
class ManDownPlayer final : public kittest::UnlockPlayer {
public:
    using UnlockPlayer::UnlockPlayer;
    IObject* getDefaultVehicle() override { return defaultVehicle; }
    bool isManDown() const override { return manDown; }
    void setSpawnTick(int tick) override { spawnTick = tick; }
    bool setKillerIndex(int i) override
    {
        killer = i;
        return true;
    }
    bool isAIPlayer() const override { return ai; }

    IObject* defaultVehicle = nullptr;
    int spawnTick = -1;
    int killer = -1;
    bool ai = false;
};

class SoldierManDownTest : public kittest::KitFixture {
protected:
    void SetUp() override
    {
        KitFixture::SetUp();
        game::setSoldierRules(&rules);
        ragdolls = std::make_unique<anim::RagDollManager>();
        savedRagdolls = anim::g_ragDollManager;
        anim::g_ragDollManager = ragdolls.get();
        ASSERT_TRUE(ragdolls->loadSkeleton(skeletons + "soldier_3p.skeleton"));
        for (int bone : {0, 2, 3, 6, 15, 16, 31, 47})
            ASSERT_TRUE(ragdolls->addParticle(bone, 1.0f)) << bone;
        for (auto [a, b] : {std::pair{0, 2}, {2, 3}, {3, 47}, {0, 6}, {0, 15}, {0, 16}, {16, 31}})
            ragdolls->addConstraint(a, b);
        physics::g_heightmapCluster = &ground;
        run("ObjectTemplate.create Soldier sol\n"
            "ObjectTemplate.skeleton1P " + skeletons + "soldier_1p.skeleton\n"
            "ObjectTemplate.skeleton3P " + skeletons + "soldier_3p.skeleton\n"
            "ObjectTemplate.ragdollLandedDelay 2\n"
            "ObjectTemplate.inventorySize 10");
        soldierObject = objects->createObject(templates->findTemplate("sol"), 0, nullptr);
        ASSERT_NE(soldierObject, nullptr);
        made.push_back(soldierObject);
        s = static_cast<Soldier*>(game::asGameSoldier(soldierObject));
        soldierObject->setAbsolutePosition(math::Vec3(5.0f, 1.0f, 3.0f));
        soldierObject->setExtension(world::kExtArmor, &armor);
        core::setTick(1000);
    }
    void TearDown() override
    {
        if (s && s->getKit())
            s->dropKit();
        if (soldierObject)
            soldierObject->setExtension(world::kExtArmor, nullptr);
        KitFixture::TearDown();
        physics::g_heightmapCluster = nullptr;
        anim::g_ragDollManager = savedRagdolls;
        ragdolls.reset();
        game::setSoldierRules(nullptr);
        core::setTick(0);
    }

    // The player enters his own soldier and puts a kit on.
    IObject* seatWithKit()
    {
        if (!templates->findTemplate("kit_a")) {
            kitFireArm("rifle", 3);
            kit("kit_a", {"rifle"});
        }
        player.manDown = false;
        player.defaultVehicle = soldierObject;
        EXPECT_TRUE(s->enter(&player));
        IObject* k = objects->createObject(templates->findTemplate("kit_a"), 0, nullptr);
        made.push_back(k);
        s->setKit(&player, k);
        EXPECT_EQ(s->getKit(), k);
        return k;
    }
    void step()
    {
        core::advanceTicks(1);
        ragdolls->update(false, math::Vec3(), math::Vec3(0.0f, 0.0f, 1.0f), kManDownStep);
        s->update(kManDownStep, 0);
    }

    soldierworld::RecordingRules rules;
    soldierworld::StandInArmor armor;
    kittest::RayGround ground;
    std::unique_ptr<anim::RagDollManager> ragdolls;
    anim::RagDollManager* savedRagdolls = nullptr;
    // Outlive the soldier, which holds them while entered.
    ManDownPlayer player{"p", 4};
    ManDownPlayer attacker{"a", 9};
    IObject* soldierObject = nullptr;
    Soldier* s = nullptr;
};

TEST_F(SoldierManDownTest, TheKitIsHandedOverOnceTheRagdollHasSettled)
{
    IObject* k = seatWithKit();
    armor.state = 1;
    soldierObject->handleEvent(24, 0, 0);
    ASSERT_TRUE(player.manDown);
    step();
    ASSERT_NE(s->getRagdoll(), nullptr);

    // The body falls and comes to rest; the kit stays on until it has lain
    // still for two seconds.
    int steps = 1;
    while (!s->isRagdollSettled() && steps < 3000) {
        EXPECT_EQ(s->getKit(), k) << "step " << steps;
        EXPECT_TRUE(rules.manDown.empty());
        step();
        ++steps;
    }
    ASSERT_TRUE(s->isRagdollSettled()) << "the ragdoll never came to rest";
    EXPECT_GE(steps, 60) << "at least the landed delay";
    ASSERT_EQ(rules.manDown.size(), 1u);
    EXPECT_EQ(rules.manDown[0].kit, k);
    EXPECT_EQ(rules.manDown[0].player, &player);
    EXPECT_EQ(rules.manDown[0].soldier, soldierObject);
    EXPECT_EQ(s->getKit(), nullptr) << "the rules dropped it";
    EXPECT_EQ(k->getParent(), nullptr);
    for (int i = 0; i < 30; ++i)
        step();
    EXPECT_EQ(rules.manDown.size(), 1u) << "nothing left to hand over";
}

TEST_F(SoldierManDownTest, NoHandOverWithoutAManDownPlayerOrOffTheServer)
{
    struct Case {
        const char* what;
        int armorState;
        bool server;
    };
    const Case cases[] = {
        {"dead outright: the player is not man-down", 2, true},
        {"a client leaves it to the server", 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        IObject* k = seatWithKit();
        rules.server = c.server;
        armor.state = c.armorState;
        soldierObject->handleEvent(24, 0, 0);
        for (int i = 0; i < 900 && !(s->getRagdoll() && s->isRagdollSettled()); ++i)
            step();
        ASSERT_NE(s->getRagdoll(), nullptr);
        ASSERT_TRUE(s->isRagdollSettled());
        for (int i = 0; i < 10; ++i)
            step();
        EXPECT_TRUE(rules.manDown.empty());
        EXPECT_EQ(s->getKit(), k);
        soldierObject->handleEvent(25, 0, 0);
        s->dropKit();
        s->exit(&player);
        rules.server = true;
    }
}

TEST_F(SoldierManDownTest, DeathMarksTheOwnPlayerManDownAndABotAsksForAMedicOncePerDeath)
{
    struct Case {
        const char* what;
        int armorState;
        bool ownSoldier, controls, ai, server, attackerAlive;
        bool manDown;
        int killer;
        std::size_t requests;
    };
    const Case cases[] = {
        {"wounded bot", 1, true, true, true, true, true, true, 9, 1},
        {"wounded human: his own client asks", 1, true, true, false, true, true, true, 9, 0},
        {"a dead attacker is no killer", 1, true, true, true, true, false, true, -1, 1},
        {"dead outright", 2, true, true, true, true, true, false, 9, 1},
        {"controls another object", 1, true, false, true, true, true, false, 9, 1},
        {"not his own soldier", 1, false, true, true, true, true, false, -1, 0},
        {"a client sends nothing for bots", 1, true, true, true, false, true, true, 9, 0},
    };
    seatWithKit();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        player.manDown = false;
        player.spawnTick = -1;
        player.killer = -1;
        player.ai = c.ai;
        player.defaultVehicle = c.ownSoldier ? soldierObject : nullptr;
        player.vehicle = c.controls ? soldierObject : nullptr;
        rules.server = c.server;
        rules.requests.clear();
        attacker.alive = c.attackerAlive;
        armor.lastAttacker = &attacker;
        armor.state = c.armorState;
        rules.manDownSeconds = 15.0f;

        soldierObject->handleEvent(24, 0, 0);
        EXPECT_EQ(player.manDown, c.manDown);
        EXPECT_EQ(player.spawnTick, c.manDown ? 1000 + 15 * 30 : -1);
        EXPECT_EQ(player.killer, c.killer);
        ASSERT_EQ(rules.requests.size(), c.requests);
        if (c.requests) {
            EXPECT_EQ(rules.requests[0], (std::pair<world::IPlayer*, int>{&player, 55}));
        }
        // A second death notice before the revival asks no more.
        soldierObject->handleEvent(24, 0, 0);
        EXPECT_EQ(rules.requests.size(), c.requests);
        // The revival makes the next death ask again.
        soldierObject->handleEvent(25, 0, 0);
    }

    // The player himself as the last attacker is no killer; a man-down
    // time that is not a number waits nothing.
    player.manDown = false;
    player.killer = -1;
    player.defaultVehicle = player.vehicle = soldierObject;
    rules.server = true;
    armor.lastAttacker = &player;
    armor.state = 1;
    rules.manDownSeconds = std::numeric_limits<float>::quiet_NaN();
    soldierObject->handleEvent(24, 0, 0);
    EXPECT_TRUE(player.manDown);
    EXPECT_EQ(player.killer, -1);
    EXPECT_EQ(player.spawnTick, 1000);
    soldierObject->handleEvent(25, 0, 0);
    player.vehicle = nullptr;
}

} // namespace

// A soldier put into the object cache (abandoned, or cleared away at a
// round's end) takes its kit off first: the kit is left in the world, with
// its items, and the soldier wears none.
TEST_F(SoldierManDownTest, ASoldierPutIntoTheCacheLeavesItsKitInTheWorld)
{
    IObject* k = seatWithKit();
    ASSERT_EQ(k->getParent(), soldierObject);
    s->exit(&player);
    soldierObject->disableCachedObject();
    EXPECT_EQ(s->getKit(), nullptr);
    EXPECT_EQ(k->getParent(), nullptr);
    EXPECT_NE(k->getFirstChild(), nullptr) << "the kit keeps its items";
}
