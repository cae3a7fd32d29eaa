// The player's score record: point pools, fractional score, counters, the
// rank and its notice to the name-tag manager, and the script names.

#include "Core/SimulationClock.h"
#include "Game/GameLogic/NametagManager.h"
#include "Game/GameLogic/Player.h"
#include "Game/GameLogic/PlayerScore.h"
#include "Game/Common/IProjectile.h"
#include "Physics/ResponseServices.h"
#include "Scene/Object/Object.h"
#include "Scene/Object/NeutralPlayer.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace game {
namespace {

// The pools are all-or-nothing: a take either gets the full amount or is refused and leaves the
// pool as it was, so a caller never receives a partial amount.
TEST(PlayerScoreTest, PoolsGiveOnlyWhatTheyHold)
{
    PlayerScore s;
    s.addRepairPoints(4.9f);
    // 5.0 is more than the 4.9 held, so the take is refused. The next check shows that the refused
    // attempt removed nothing.
    EXPECT_FALSE(s.takeRepairPoints(5.0f));
    EXPECT_FLOAT_EQ(s.getRepairPoints(), 4.9f);
    EXPECT_TRUE(s.takeRepairPoints(4.9f));
    EXPECT_FLOAT_EQ(s.getRepairPoints(), 0.0f);

    s.addHealPoints(2.0f);
    s.addReplenishPoints(1.0f);
    EXPECT_TRUE(s.takeHealPoints(1.5f));
    // The first take left 2.0 - 1.5 = 0.5, which cannot cover 1.0.
    EXPECT_FALSE(s.takeHealPoints(1.0f));
    EXPECT_FLOAT_EQ(s.getHealPoints(), 0.5f);
    EXPECT_FALSE(s.takeReplenishPoints(1.5f));
    EXPECT_TRUE(s.takeReplenishPoints(1.0f));
}

// Whole points are cut off towards zero and the remainder keeps its sign. Rounding down instead
// would turn -1.5 into -2 with +0.5 left, where this table wants -1 with -0.5 left.
TEST(PlayerScoreTest, FractionalScoreMovesItsWholePartTowardsZero)
{
    struct Case {
        float frac;
        // What applyFractionalScore returns: true only when at least one whole point moved into
        // the score.
        bool applied;
        int score;
        float rest;
    };
    for (const Case c : {Case{-1.5f, true, -1, -0.5f}, Case{2.75f, true, 2, 0.75f}, Case{0.99f, false, 0, 0.99f},
                         Case{-0.99f, false, 0, -0.99f}, Case{1.0f, true, 1, 0.0f}}) {
        PlayerScore s;
        s.addFractionalScore(c.frac);
        EXPECT_EQ(s.applyFractionalScore(), c.applied) << c.frac;
        EXPECT_EQ(s.score, c.score) << c.frac;
        EXPECT_FLOAT_EQ(s.getFracScore(), c.rest) << c.frac;
    }
}

// The smallest projectile the score record can ask whether a hit still counts. The record stamps
// it with the tick of the counted hit, and that stamp is what blocks a second count.
class StandInProjectile final : public IProjectileHitCount {
public:
    bool countsHits() override { return counts; }
    bool isHitCounted() override { return tick != 0; }
    void setHitCountedTick(unsigned t) override { tick = t; }
    bool counts = true;
    // Zero means that no hit has been counted, so a test must set the clock to a nonzero tick
    // before it counts one.
    unsigned tick = 0;
};

TEST(PlayerScoreTest, ShotsAndHitsCountPerWeaponAndAProjectileCountsOnce)
{
    PlayerScore s;
    s.countShot(7, 1);
    s.countShot(7, 3);
    s.countShot(9, 1);
    // Shots add up per weapon, 1 + 3 = 4 for weapon 7, while bulletsFired sums over the weapons: 4
    // + 1 = 5.
    EXPECT_EQ(s.shotsByWeapon.at(7), 4);
    int fired = 0;
    ASSERT_TRUE(s.getValue("bulletsFired", fired));
    EXPECT_EQ(fired, 5);
    // Weapon 9 already has one shot, so the plain sum would be 70001. The count stops at 65535 and
    // does not wrap round.
    s.countShot(9, 70000);
    EXPECT_EQ(s.shotsByWeapon.at(9), 65535) << "a 16-bit count stays at its top";

    // At tick 0 the stamp would look the same as no stamp, and the second hit below would count
    // again.
    core::setTick(77);
    StandInProjectile shell;
    s.countProjectileHit(3, 1, &shell);
    EXPECT_EQ(shell.tick, 77u);
    s.countProjectileHit(3, 1, &shell);
    EXPECT_EQ(s.hitsByProjectile.at(3), 1) << "the same projectile counts once";
    StandInProjectile dud;
    dud.counts = false;
    s.countProjectileHit(4, 1, &dud);
    EXPECT_EQ(s.hitsByProjectile.count(4), 0u);
    // Without a projectile there is no stamp to consult, so the hit counts. It is the only one for
    // type 4, and together with the shell's single hit it gives the total of 2.
    s.countProjectileHit(4, 1, nullptr);
    int hits = 0;
    ASSERT_TRUE(s.getValue("bulletsGivingDamage", hits));
    EXPECT_EQ(hits, 2);
    // The tick is set outside the test's own objects and would carry over into later tests if it
    // were not put back.
    core::setTick(0);
}

// A projectile object that keeps its own first-hit record.
class CountedShell final : public world::Object, public IProjectile {
public:
    explicit CountedShell(bool countsHits) : world::Object(nullptr), counts(countsHits) {}
    // The cast to IProjectile has to come before the conversion to void*: with two base classes
    // the IProjectile part can lie at another address than the object itself. Other ids go to the
    // base class.
    void* queryInterface(int id) override
    {
        return id == physics::kIdProjectile ? static_cast<IProjectile*>(this) : world::Object::queryInterface(id);
    }
    void detonate(bool) override {}
    bool countsHits() override { return counts; }
    unsigned getFirstHitTick() override { return tick; }
    void setFirstHitTick(unsigned value) override { tick = value; }
    bool getHasDetonated() override { return false; }
    int getDetonationMaterial() override { return 0; }
    math::Vec3 getDetonationPoint() override { return {}; }
    world::IObject* getHitObject() override { return nullptr; }
    void setDetonation(int, const math::Vec3&, unsigned, world::IObject*) override {}
    void stopFlight() override {}
    world::IObject* getLocalPrediction(float&) override { return nullptr; }

    bool counts;
    // Stays 0 until the first counted hit; the dud must still show 0 at the end.
    unsigned tick = 0;
};

// The player counts what the damage rules report: a projectile's first hit
// under the launcher's template id, nothing for a projectile that counts no
// hits, and a hit without a projectile object.
TEST(PlayerScoreTest, ThePlayerCountsAProjectilesFirstHitFromItsOwnRecord)
{
    core::setTick(40);
    auto* player = new Player(0);
    auto* shell = new CountedShell(true);
    auto* dud = new CountedShell(false);
    auto* plain = new world::Object(nullptr);
    // Traced through the loop: the shell counts once for 5 and is then already stamped, the dud
    // adds nothing for 6, and the plain object and the null pointer each add one for 7. This gives
    // {5: 1, 7: 2}.
    const struct {
        world::IObject* projectile;
        int launcher;
    } hits[] = {{shell, 5}, {shell, 5}, {dud, 6}, {plain, 7}, {nullptr, 7}};
    for (const auto& hit : hits)
        player->countProjectileHit(hit.launcher, hit.projectile);
    // Copied into an ordered map of ints so that the comparison does not depend on the record's
    // own container or counter type.
    const auto& counted = player->getScore()->hitsByProjectile;
    const std::map<int, int> got(counted.begin(), counted.end());
    const std::map<int, int> expected{{5, 1}, {7, 2}};
    EXPECT_EQ(got, expected);
    EXPECT_EQ(shell->tick, 40u);
    EXPECT_EQ(dud->tick, 0u);
    for (world::IObject* o : std::vector<world::IObject*>{shell, dud, plain})
        o->destroy(true);
    player->release();
    core::setTick(0);
}

// Records which players the score record hands over.
class RankRecorder final : public NametagManager {
public:
    void rankChanged(world::IPlayer* player) override { seen.push_back(player); }
    // Pointers only, in the order of the notices; the recorder does not own the players.
    std::vector<world::IPlayer*> seen;
};

TEST(PlayerScoreTest, ANewRankIsMinusOneAndASetRankIsHandedToTheNametagManager)
{
    RankRecorder recorder;
    // The manager is reached through a global pointer. The recorder lives on this test's stack, so
    // the old pointer must be back in place before the test ends.
    INametagManager* saved = g_nametagManager;
    g_nametagManager = &recorder;
    PlayerScore s;
    EXPECT_EQ(s.getRank(), -1);
    worldtest::NeutralPlayer neutral;
    world::IPlayer* player = &neutral;
    EXPECT_TRUE(s.setRank(12, player));
    // 48 is one above the highest rank. The refusal must keep 12 and send no notice, which is why
    // the recorder ends with a single entry.
    EXPECT_FALSE(s.setRank(48, player));
    EXPECT_EQ(s.getRank(), 12);
    EXPECT_EQ(recorder.seen, std::vector<world::IPlayer*>{player});
    g_nametagManager = saved;
}

TEST(PlayerScoreTest, ResetClearsEverythingButTheRankAndScriptNamesReachTheValues)
{
    PlayerScore s;
    for (const char* name : {"score", "rplScore", "skillScore", "cmdScore", "deaths", "kills", "TKs"})
        EXPECT_TRUE(s.setValue(name, 3, nullptr)) << name;
    EXPECT_FALSE(s.setValue("bulletsFired", 3, nullptr)) << "a sum is read only";
    EXPECT_FALSE(s.setValue("nonsense", 3, nullptr));
    EXPECT_TRUE(s.setValue("rank", 4, nullptr));
    s.addHealPoints(1.0f);
    s.addFractionalScore(0.5f);
    // Makes bulletsFired 1 before the reset, so the 0 read afterwards shows that the per-weapon
    // counts were cleared too.
    s.countShot(1, 1);
    s.keyCounts[1] = 2;
    s.addRecord(1, 2, 3);
    s.reset();
    // Starts at a value no check expects, so a getValue that returned true without writing would
    // be noticed.
    int v = -1;
    for (const char* name : {"score", "rplScore", "skillScore", "cmdScore", "deaths", "kills", "TKs", "bulletsFired"}) {
        ASSERT_TRUE(s.getValue(name, v)) << name;
        EXPECT_EQ(v, 0) << name;
    }
    ASSERT_TRUE(s.getValue("rank", v));
    EXPECT_EQ(v, 4);
    EXPECT_EQ(s.getHealPoints(), 0.0f);
    EXPECT_EQ(s.getFracScore(), 0.0f);
    EXPECT_TRUE(s.keyCounts.empty());
}

TEST(NametagManagerTest, TheInertManagerIsMadeOnceAndAnswersItsFixedValues)
{
    INametagManager* saved = g_nametagManager;
    // With the pointer empty, ensureNametagManager has to make a manager and store it in the
    // global.
    g_nametagManager = nullptr;
    INametagManager* made = ensureNametagManager();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(g_nametagManager, made);
    EXPECT_EQ(ensureNametagManager(), made) << "never replaced";
    // The manager is used again after this call, so release must not destroy it.
    EXPECT_EQ(made->release(), 1) << "not counted";
    EXPECT_EQ(made->queryInterface(1), nullptr);
    EXPECT_TRUE(made->isAvailable());
    EXPECT_FALSE(made->removeGroupedObject(nullptr));
    made->addPlayer(nullptr);
    made->setTeamNames("a", "b");
    EXPECT_TRUE(made->getEntries().empty());
    EXPECT_EQ(made->value36(), 0);
    g_nametagManager = saved;
}

} // namespace
} // namespace game
