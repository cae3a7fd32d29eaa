// The server's rules of a hit: the smallest damage, the health cap, credit,
// team protection, team-damage reports, damage passed to the parent; hit
// indicators and hit counts; repair, heal and ammunition scoring; kits.

#include "GameLogicTestSupport.h"
#include "AI/Interface/IAI.h"
#include "Game/Common/AISystem.h"
#include "RulesTestSupport.h"

#include "Core/EventManager.h"
#include "Core/SimulationClock.h"
#include "Game/Common/ObjectEvents.h"
#include "Game/Common/ObjectStateEvents.h"
#include "Game/Common/PostRemoteEvent.h"
#include "Game/GameLogic/CombatArea.h"
#include "Game/GameLogic/CombatAreaManager.h"
#include "Game/Objects/GameLogicComp/ArmorRules.h"
#include "Game/Common/ITitanManager.h"
#include "Game/GameServer/PlayerManager.h"
#include "Game/GameLogic/ServerGameLogic.h"
#include "Game/Objects/Weapons/ProjectileRules.h"
#include "Game/ServerSettings/ServerSettings.h"
#include "Game/Objects/GameLogicComp/GameLogicComponentRules.h"
#include "Game/Objects/GameLogicComp/GameLogicRuntimes.h"
#include "Game/Objects/GameLogicComp/PythonTemplate.h"
#include "Game/Objects/GameLogicComp/TeamChangeTemplate.h"
#include "Scene/Object/ITeamChangeComponent.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <limits>
#include <memory>

namespace game::test {
namespace {

using rulestest::RulesArmor;
using rulestest::RulesDamageModel;
using rulestest::RulesObject;
using rulestest::RulesPlayer;

class ServerDamageTest : public ::testing::Test {
protected:
    // Status 1 is the state in which these tests expect damage to count. The table in the first
    // test shows status 3 taking none, so a test that needs another status sets it after this has
    // run.
    void SetUp() override
    {
        logic = &g.createServerGameLogic();
        logic->setGameStatus(1, 0.0f);
    }
    // Objects go first, while the fixture's members still exist: they hold plain pointers to
    // armors that the deque below owns. gtest runs this body before it destroys the fixture, which
    // gives that order.
    void TearDown() override
    {
        rulestest::releaseObjects(objects);
    }
    // The raw pointer returned is also kept in objects until TearDown, so a test must not release
    // it itself. With a null armor the extension stays unset, which is how tests get a target that
    // has no hit points of its own.
    RulesObject* object(RulesObject::Kind kind, int team, RulesArmor* armor = nullptr)
    {
        auto* o = new RulesObject(kind, team);
        objects.push_back(o);
        if (armor)
            o->setExtension(world::kExtArmor, armor);
        return o;
    }
    // The deque holds unique_ptrs, so an armor keeps its address when more are added, and the
    // pointer handed out stays valid until the fixture is destroyed. Tests change its public
    // fields after it has been put on an object.
    RulesArmor* armor(float hp, float max)
    {
        armors.push_back(std::make_unique<RulesArmor>(hp, max));
        return armors.back().get();
    }
    // The index is what turns up in notices and script arguments, so tests give the people in one
    // scene different numbers. Players made here are not entered in the game's player list; tests
    // of rules that walk that list use g.addPlayer instead.
    RulesPlayer* player(int index, int team)
    {
        players.push_back(std::make_unique<RulesPlayer>(index, team));
        return players.back().get();
    }
    // Fills in three fields and leaves the rest of the call at its defaults. A null attacker
    // stands for an unknown one. Tests that need a kind, sources, a damaging object or the
    // propagated flag set them on the returned copy.
    DamageCall hit(world::IObject* target, float damage, world::IPlayer* attacker)
    {
        DamageCall call;
        call.object = target;
        call.damage = damage;
        call.attacker = attacker;
        return call;
    }
    // The team-damage notices sent: {kind, victim, attacker} and receiver.
    struct Notice {
        int kind, victim, attacker, receiver;
        // Lets a test compare a whole list of notices in one check, which covers their order and
        // number as well as their contents.
        bool operator==(const Notice&) const = default;
    };
    // Reads back what has been sent to single players since the test began, in sending order.
    // Nothing is cleared, so a later check in the same test still sees earlier notices.
    std::vector<Notice> teamDamageNotices() const
    {
        std::vector<Notice> out;
        for (const auto& [receiver, event] : g.env.server.sentToPlayer) {
            auto* post = dynamic_cast<PostRemoteEvent*>(event);
            // The length test has to come before the copy below, which reads 12 bytes whatever the
            // payload holds. Events of other types, other ids or other sizes are passed over
            // without failing the test.
            if (!post || post->getEngineEventId() != ECGameLogicGLTeamDamage || post->getLength() != 12)
                continue;
            std::int32_t v[3];
            // Three 32-bit integers make up the 12 bytes: kind, victim, attacker. Copying them out
            // avoids any assumption about how the payload is aligned.
            std::memcpy(v, post->getPayload(), 12);
            out.push_back({v[0], v[1], v[2], receiver});
        }
        return out;
    }

    // Compares the full list of amounts since the last clear, in order. A hit that reaches the
    // model with zero damage counts as an entry, so {0} and an empty list mean different things.
    void expectApplied(const std::vector<float>& expected) const
    {
        // Stops here when the counts differ, since the loop would otherwise index past the end of
        // applied. ASSERT leaves only this helper; the calling test carries on.
        ASSERT_EQ(model.applied.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i)
            EXPECT_FLOAT_EQ(model.applied[i], expected[i]) << "damage " << i;
    }

    GameLogicEnvironment g;
    // Stands in for the damage model. Tests read applied for the amounts that got through the
    // rules and set hitAnswer to choose whether a hit is reported as one.
    RulesDamageModel model;
    ServerGameLogic* logic = nullptr;
    std::deque<std::unique_ptr<RulesArmor>> armors;
    std::deque<std::unique_ptr<RulesPlayer>> players;
    // Raw pointers that TearDown releases. Unlike the two lists above, destroying this vector
    // would free none of the objects.
    std::vector<RulesObject*> objects;
};

// A table of single hits without an attacker, so that neither credit nor team rules play a part
// and only the size of the damage, the armor's level and the game status decide.
TEST_F(ServerDamageTest, SmallDamageAndTheHealthCap)
{
    // The level is the armor's childrenLevel, the hit points below which direct damage may not
    // take it. An empty applied list means the hit never reached the model, not that it arrived as
    // zero.
    struct Case {
        const char* what;
        float hp, max, level, damage;
        int status;
        std::vector<float> applied;
    };
    // The cap leaves hit points minus level: with 60 points and level 25, at most 35 gets through,
    // so 50 is cut to 35 while 20 passes whole. At 30 points and level 30 nothing is left to take.
    // A level of -100 keeps the cap out of the other rows.
    const Case cases[] = {
        {"0.05 is below the smallest damage", 100, 100, -100, 0.05f, 1, {}},
        {"0.1 applies", 100, 100, -100, 0.1f, 1, {0.1f}},
        {"end of game still takes damage", 100, 100, -100, 5, 2, {5}},
        {"pregame takes none", 100, 100, -100, 5, 3, {}},
        {"the cap cuts 50 to 35", 60, 100, 25, 50, 1, {35}},
        {"at the level only children hurt it", 30, 100, 30, 10, 1, {}},
        {"a hit below the cap stays", 60, 100, 25, 20, 1, {20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        logic->setGameStatus(c.status, 0.0f);
        // Rows share one model, so the amounts of the previous row have to go before the next hit.
        // Armor and object are made anew for each row, which keeps hit points from carrying over.
        model.applied.clear();
        RulesArmor* a = armor(c.hp, c.max);
        a->childrenLevel = c.level;
        logic->damageObject(hit(object(RulesObject::Vehicle, 1, a), c.damage, nullptr));
        expectApplied(c.applied);
    }
}

// With 0 of 100 hit points the part is already destroyed. The ordinary hit of 10 must vanish and
// the one of kind -5 must arrive, so only 20 is expected. The titan manager is what tells the
// rules that this object is a titan's part.
TEST_F(ServerDamageTest, ADestroyedTitanPartTakesOnlyDamageMeantForIt)
{
    struct Titans final : ITitanManager {
        ITitanPhysicsSync* getTitan(int) override { return nullptr; }
        bool isTitanPart(world::IObject* o) override { return o == part; }
        world::IObject* part = nullptr;
    } titans;
    // The global points at a local, so it has to be cleared before the test ends. The checks that
    // can fail come after that, and nothing in between returns early.
    g_titanManager = &titans;
    RulesObject* part = object(RulesObject::Vehicle, 1, armor(0, 100));
    titans.part = part;
    logic->damageObject(hit(part, 10, nullptr));
    DamageCall meant = hit(part, 20, nullptr);
    meant.kind = -5;
    logic->damageObject(meant);
    g_titanManager = nullptr;
    expectApplied({20.0f});
}

// Same armor state as the table's row that takes nothing, 30 points at level 30. The propagated
// flag, which marks damage passed on from another part, is the one difference, and it lets the
// full 10 through.
TEST_F(ServerDamageTest, ChildrenStillHurtAPartAtItsLevel)
{
    RulesArmor* parentArmor = armor(30, 100);
    parentArmor->childrenLevel = 30;
    RulesObject* parent = object(RulesObject::Vehicle, 1, parentArmor);
    DamageCall passed = hit(parent, 10, nullptr);
    passed.propagated = true;
    logic->damageObject(passed);
    expectApplied({10.0f});
}

// Three hits, three entries. A mate's hit on an armor that refuses its own team still reaches the
// model, but with 0. Propagated damage from the same mate keeps its 40, and once ownTeam is set a
// direct hit counts in full.
TEST_F(ServerDamageTest, TeamProtectionAppliesAZeroHitAndSparesPropagatedDamage)
{
    RulesPlayer* victim = player(1, 2);
    RulesPlayer* mate = player(2, 2);
    RulesArmor* a = armor(100, 100);
    a->ownTeam = false;
    RulesObject* soldier = object(RulesObject::Soldier, 2, a);
    soldier->seat(victim);
    logic->damageObject(hit(soldier, 40, mate));
    DamageCall passed = hit(soldier, 40, mate);
    passed.propagated = true;
    logic->damageObject(passed);
    a->ownTeam = true;
    logic->damageObject(hit(soldier, 5, mate));
    expectApplied({0.0f, 40.0f, 5.0f});
}

// Team protection makes the choice of attacker visible. Credited to the tank's driver of team 2,
// the hit on a team 1 vehicle keeps its 10. With no attacker and no damaging object, the
// remembered team 1 player is taken and the same hit drops to 0.
TEST_F(ServerDamageTest, CreditFallsToTheDamagingObjectsOccupantThenTheRememberedAttacker)
{
    RulesPlayer* driver = player(3, 2);
    RulesPlayer* remembered = player(4, 1);
    RulesArmor* a = armor(100, 100);
    a->ownTeam = false;
    a->lastAttacker = remembered;
    RulesObject* target = object(RulesObject::Vehicle, 1, a);
    RulesObject* tank = object(RulesObject::Vehicle, 2);
    tank->seat(driver);
    DamageCall byTank = hit(target, 10, nullptr);
    byTank.damagingObject = tank;
    logic->damageObject(byTank);
    // Unknown attacker: the remembered one, of the target's team.
    logic->damageObject(hit(target, 10, nullptr));
    expectApplied({10.0f, 0.0f});
}

// A part passes damage to its parent in two ways, and both are percentages that end up as a
// separate entry behind the part's own. The three scenes share one parent, so hit points lost in
// the first matter in the second.
TEST_F(ServerDamageTest, ParentTakesWreckDamageOnceAndAliveDamageWhileThePartLives)
{
    RulesArmor* parentArmor = armor(400, 400);
    RulesObject* parent = object(RulesObject::Vehicle, 1, parentArmor);
    RulesArmor* partArmor = armor(20, 100);
    // The parent's share when this part turns into a wreck: 10 percent of 400 hit points is the 40
    // expected after the part's own 30. The second hit finds a wreck already and adds 5 for the
    // part alone.
    partArmor->parentWreck = 10;
    RulesObject* part = object(RulesObject::Plain, 1, partArmor);
    part->attach(parent);
    logic->damageObject(hit(part, 30, nullptr)); // alive -> wreck
    logic->damageObject(hit(part, 5, nullptr));  // still a wreck
    expectApplied({30.0f, 40.0f, 5.0f});

    // Alive damage: parent hit points x (share / hit points before x damage).
    model.applied.clear();
    // With the parent down to 400 - 40 = 360, the expected share is 360 x (10 / 50 x 5) = 360 x 1
    // = 360. The check therefore also relies on the 40 from the scene above having been taken off
    // the parent.
    RulesArmor* liveArmor = armor(50, 50);
    liveArmor->parentAlive = 10;
    RulesObject* live = object(RulesObject::Plain, 1, liveArmor);
    live->attach(parent);
    logic->damageObject(hit(live, 5, nullptr));
    ASSERT_EQ(model.applied.size(), 2u);
    EXPECT_FLOAT_EQ(model.applied[1], 360.0f * (10.0f / 50.0f * 5.0f));

    // A part without an armor of its own hits its parent's armor only once.
    model.applied.clear();
    // The hit on a part without armor has to find the parent's armor. A second entry would mean
    // that the damage was applied directly and then passed on to the parent once more.
    RulesObject* bare = object(RulesObject::Plain, 1);
    bare->attach(parent);
    logic->damageObject(hit(bare, 7, nullptr));
    expectApplied({7.0f});
}

// Hits by an enemy and by the victim himself come first and must stay silent, which shows that the
// notice depends on the attacker being another player of the same team. Afterwards the armor must
// hold no record of the mate, so the same hit cannot be reported again.
TEST_F(ServerDamageTest, TeamDamageOnASoldierIsReportedToBothAndForgotten)
{
    RulesPlayer* victim = player(5, 1);
    RulesPlayer* mate = player(6, 1);
    RulesPlayer* enemy = player(7, 2);
    RulesArmor* a = armor(100, 100);
    RulesObject* soldier = object(RulesObject::Soldier, 1, a);
    soldier->seat(victim);
    logic->damageObject(hit(soldier, 10, enemy));
    logic->damageObject(hit(soldier, 10, victim));
    EXPECT_TRUE(teamDamageNotices().empty());
    logic->damageObject(hit(soldier, 10, mate));
    // Notice kind 0 with victim 5 and attacker 6 goes to the attacker first and then to the
    // victim. The order is part of the check.
    EXPECT_EQ(teamDamageNotices(), (std::vector<Notice>{{0, 5, 6, 6}, {0, 5, 6, 5}}));
    EXPECT_EQ(g.scripts.count(GEPlayerTeamDamagePoint, {6, static_cast<int>(soldier->getObjectId())}), 1);
    for (const world::DamageRecord& r : a->soldierRecords)
        EXPECT_NE(r.attacker, mate);
}

// Damage by one mate adds up over several hits: 240 of 1000 is 24 percent and stays quiet, 10 more
// makes 25 percent and sets off the report. The records are empty afterwards, so counting starts
// afresh.
TEST_F(ServerDamageTest, TeamDamageToAVehicleWaitsForTheLimit)
{
    RulesPlayer* driver = player(8, 2);
    RulesPlayer* mate = player(9, 2);
    RulesArmor* a = armor(1000, 1000);
    RulesObject* vehicle = object(RulesObject::Vehicle, 2, a);
    RulesObject* seat = object(RulesObject::Vehicle, 2);
    // The driver sits in a separate seat object and not in the vehicle itself. The victim in the
    // notice, player 8, can only be found by going through the vehicle's positions.
    vehicle->positions.push_back(seat);
    seat->seat(driver);
    logic->damageObject(hit(vehicle, 240, mate)); // 24 % of the maximum
    EXPECT_TRUE(teamDamageNotices().empty());
    logic->damageObject(hit(vehicle, 10, mate)); // 25 %
    EXPECT_EQ(teamDamageNotices(), (std::vector<Notice>{{1, 8, 9, 9}, {1, 8, 9, 8}}));
    EXPECT_TRUE(a->vehicleRecords.empty());
}

// Looks at the return value of damageObject alone. One call struct is altered step by step, so
// each refusal has a single cause: first the missing second source, then, with that source back in
// place, a target of team 0.
TEST_F(ServerDamageTest, TheAnswerNeedsAttackerSourcesAndATeamRoot)
{
    RulesPlayer* attacker = player(1, 1);
    RulesObject* source = object(RulesObject::Plain, 0);
    RulesObject* teamed = object(RulesObject::Vehicle, 2, armor(100, 100));
    RulesObject* neutral = object(RulesObject::Vehicle, 0, armor(100, 100));
    DamageCall call = hit(teamed, 1, attacker);
    call.sourceA = source;
    call.sourceB = source;
    EXPECT_TRUE(logic->damageObject(call));
    call.sourceB = nullptr;
    EXPECT_FALSE(logic->damageObject(call));
    call.sourceB = source;
    call.object = neutral;
    EXPECT_FALSE(logic->damageObject(call));
}

// All three entry points share one outcome: the shooter's launcher id goes on his hit list and his
// indicator shows, provided the model answers that the hit counted. The refused hit leaves both
// untouched, hence three of each.
TEST_F(ServerDamageTest, HitsShowTheIndicatorAndCountOnlyWhenTheModelReportsOne)
{
    RulesPlayer* shooter = player(1, 1);
    HitRecord record;
    record.shooter = shooter;
    record.launcherId = 77;
    EXPECT_TRUE(logic->explosionDamage(record));
    EXPECT_TRUE(logic->projectileHitObject(record));
    EXPECT_TRUE(logic->projectileHitTerrain(record));
    model.hitAnswer = false;
    EXPECT_FALSE(logic->projectileHitObject(record));
    EXPECT_EQ(shooter->hits, (std::vector<int>{77, 77, 77}));
    EXPECT_EQ(shooter->indicators, 3);
    // Turning the setting off hides the indicator but not the count: hits grow to 4 while
    // indicators stay at 3.
    g_serverSettings->hitIndicator = false;
    model.hitAnswer = true;
    logic->explosionDamage(record);
    EXPECT_EQ(shooter->indicators, 3);
    EXPECT_EQ(shooter->hits.size(), 4u);
    // Switched on again so that the two calls below are turned down for their arguments, a zero
    // and a null player, and not because of the setting.
    g_serverSettings->hitIndicator = true;
    logic->showHitIndicator(0, shooter);
    logic->showHitIndicator(1, nullptr);
    EXPECT_EQ(shooter->indicators, 3);
}

// The wounded state has opposite effects by team: a mate counts only when he is down, an enemy
// only while he is up. A vehicle is refused whatever its team. Of the five hits two get through,
// and the model and the medic's hit list must agree on that.
TEST_F(ServerDamageTest, MedicalHitsTakeWoundedMatesAndHealthyEnemiesOnly)
{
    RulesPlayer* medic = player(1, 1);
    RulesPlayer* mate = player(2, 1);
    RulesPlayer* enemy = player(3, 2);
    RulesObject* mateSoldier = object(RulesObject::Soldier, 1);
    RulesObject* enemySoldier = object(RulesObject::Soldier, 2);
    mateSoldier->seat(mate);
    enemySoldier->seat(enemy);
    HitRecord record;
    record.shooter = medic;
    record.target = mateSoldier;
    EXPECT_FALSE(logic->projectileHitSoldier(record));
    mate->manDown = true;
    EXPECT_TRUE(logic->projectileHitSoldier(record));
    record.target = enemySoldier;
    EXPECT_TRUE(logic->projectileHitSoldier(record));
    enemy->manDown = true;
    EXPECT_FALSE(logic->projectileHitSoldier(record));
    record.target = object(RulesObject::Vehicle, 2);
    EXPECT_FALSE(logic->projectileHitSoldier(record));
    EXPECT_EQ(model.soldierHits, 2);
    EXPECT_EQ(medic->hits.size(), 2u);
}

// The object that decides is contact.b, the one struck. Without contact.a the collision still
// reaches the model, recorded here as a null entry; without contact.b nothing does. Three contacts
// thus leave two entries.
TEST_F(ServerDamageTest, CollisionDamageReachesTheModelWithOrWithoutASecondObject)
{
    RulesObject* a = object(RulesObject::Vehicle, 1);
    RulesObject* b = object(RulesObject::Vehicle, 2);
    CollisionContact contact;
    contact.a = a;
    contact.b = b;
    logic->collisionDamage(contact);
    contact.a = nullptr;
    logic->collisionDamage(contact);
    contact.a = a;
    contact.b = nullptr;
    logic->collisionDamage(contact);
    EXPECT_EQ(model.collisions, (std::vector<world::IObject*>{a, nullptr})) << "nothing without a struck object";
}

// Two repairs of 50 on an armor of 100 make up the full hundred percent that one point costs, so
// the first call must give no point and the second exactly one. The driver is a team mate of the
// engineer, which the score depends on.
TEST_F(ServerDamageTest, RepairingAMatesVehicleByAHundredPercentScoresOnce)
{
    core::setGameTime(12.0);
    RulesPlayer* engineer = player(1, 1);
    RulesPlayer* driver = player(2, 1);
    RulesArmor* a = armor(0.0f, 100);
    RulesObject* vehicle = object(RulesObject::Vehicle, 1, a);
    vehicle->seat(driver);
    GameLogic::SupportCall call;
    call.object = vehicle;
    call.player = engineer;
    call.amount = 50.0f;
    // Receives the amount that was put to use. Callers with no interest in it pass null, as later
    // tests do.
    float out = 0.0f;
    EXPECT_TRUE(logic->repairObject(call, &out));
    EXPECT_FLOAT_EQ(out, 50.0f);
    EXPECT_EQ(g.scripts.count(GEPlayerRepairPoint, {1, static_cast<int>(vehicle->getObjectId())}), 0);
    EXPECT_TRUE(logic->repairObject(call, &out));
    EXPECT_EQ(g.scripts.count(GEPlayerRepairPoint, {1, static_cast<int>(vehicle->getObjectId())}), 1);
    // Nothing more to repair: nothing more scored.
    EXPECT_TRUE(logic->repairObject(call, &out));
    EXPECT_EQ(g.scripts.count(GEPlayerRepairPoint, {1, static_cast<int>(vehicle->getObjectId())}), 1);
    // Matches the game time set at the top, so the support time is taken from the simulation
    // clock.
    EXPECT_FLOAT_EQ(engineer->supportTimes[world::SKRepair], 12.0f);
    // Full: a query says no more, and nothing more is scored.
    call.query = true;
    EXPECT_FALSE(logic->repairObject(call, &out));
    // One point has used up the hundred that was collected. The tolerance allows for rounding in
    // the repeated float sums.
    EXPECT_NEAR(engineer->pools[world::SPRepair], 0.0f, 1e-3f);
}

// Two flags keep the repair event to one per return to life. The first is cleared and the second
// set when the event goes out, and the second has to be cleared by a new destruction before the
// event can go out again.
TEST_F(ServerDamageTest, AWreckRepairedBackToLifeRaisesItsTemplatesRepairEventOncePerReturn)
{
    RulesPlayer* engineer = player(1, 1);
    RulesPlayer* driver = player(2, 1);
    RulesArmor* a = armor(-5.0f, 100);
    a->wreck = 50.0f;
    RulesObject* vehicle = object(RulesObject::Vehicle, 1, a);
    vehicle->seat(driver);
    auto* scriptTemplate = new PythonTemplate();
    scriptTemplate->setOnRepairEvent(GEVehicleRepair);
    auto* scriptEvents = new ScriptEventRuntime(scriptTemplate);
    // The test gives up its own reference once the runtime has been made from the template, and
    // does the same with the runtime after the vehicle has it. The raw scriptEvents pointer used
    // further down relies on the vehicle keeping the extension.
    scriptTemplate->release();
    vehicle->setExtension(kClassIdScriptEventRuntime, scriptEvents);
    scriptEvents->release();
    // Destroyed once: the destroy rule marked the first flag.
    scriptEvents->setFirstFlag(true);
    const std::vector<int> repaired{static_cast<int>(vehicle->getObjectId()), 1};

    GameLogic::SupportCall call;
    call.object = vehicle;
    call.player = engineer;
    // Too little to lift the armor out of the wreck state from -5, so the object is repaired but
    // no event is raised. The next call with 20 brings it back.
    call.amount = 2.0f;
    ASSERT_TRUE(logic->repairObject(call, nullptr));
    EXPECT_EQ(g.scripts.count(GEVehicleRepair, repaired), 0) << "still a wreck";
    call.amount = 20.0f;
    ASSERT_TRUE(logic->repairObject(call, nullptr));
    EXPECT_EQ(a->getDamageState(), 0);
    EXPECT_EQ(g.scripts.count(GEVehicleRepair, repaired), 1);
    // Destruction may be told again; the repair is not, until then.
    EXPECT_FALSE(scriptEvents->getFirstFlag());
    EXPECT_TRUE(scriptEvents->getSecondFlag());
    ASSERT_TRUE(logic->repairObject(call, nullptr));
    // Back below zero, but with the second flag still set. The vehicle returns to life without a
    // further event, which shows that the flag decides and not the hit points alone.
    a->hp = -1.0f;
    ASSERT_TRUE(logic->repairObject(call, nullptr));
    EXPECT_EQ(g.scripts.count(GEVehicleRepair, repaired), 1);
    // Destroyed again (the destroy rule clears the second flag): the next
    // return is told.
    a->hp = -1.0f;
    scriptEvents->setSecondFlag(false);
    ASSERT_TRUE(logic->repairObject(call, nullptr));
    EXPECT_EQ(g.scripts.count(GEVehicleRepair, repaired), 2);
    // A query changes nothing and tells nothing.
    a->hp = -1.0f;
    scriptEvents->setSecondFlag(false);
    // Hit points and flag are set up as for a return that would be told, so the unchanged count of
    // 2 is down to the query.
    call.query = true;
    logic->repairObject(call, nullptr);
    EXPECT_EQ(g.scripts.count(GEVehicleRepair, repaired), 2);
}

// Repair and score are separate matters: both objects go from 0 to 100 hit points, yet the
// engineer's pool stays at 0 and no point is raised for either.
TEST_F(ServerDamageTest, RepairScoresNothingForOnesOwnOrAnEnemysObject)
{
    RulesPlayer* engineer = player(1, 1);
    RulesPlayer* enemy = player(2, 2);
    RulesArmor* own = armor(0, 100);
    RulesObject* mine = object(RulesObject::Vehicle, 1, own);
    mine->seat(engineer);
    RulesArmor* theirs = armor(0, 100);
    RulesObject* enemyTank = object(RulesObject::Vehicle, 2, theirs);
    enemyTank->seat(enemy);
    GameLogic::SupportCall call;
    call.player = engineer;
    call.amount = 100.0f;
    // Needed for the first object because the engineer sits in it himself.
    call.allowSelf = true;
    call.object = mine;
    EXPECT_TRUE(logic->repairObject(call, nullptr));
    call.object = enemyTank;
    EXPECT_TRUE(logic->repairObject(call, nullptr));
    EXPECT_FLOAT_EQ(own->hp, 100.0f);
    EXPECT_FLOAT_EQ(theirs->hp, 100.0f);
    EXPECT_FLOAT_EQ(engineer->pools[world::SPRepair], 0.0f);
    EXPECT_EQ(g.scripts.count(GEPlayerRepairPoint, {1, static_cast<int>(mine->getObjectId())}), 0);
    EXPECT_EQ(g.scripts.count(GEPlayerRepairPoint, {1, static_cast<int>(enemyTank->getObjectId())}), 0);
    // Sitting in it, it may not be repaired unless allowed.
    call.object = mine;
    call.allowSelf = false;
    // Lowered so that there is something to repair. The refusal then comes from the engineer's
    // seat in it and not from a full armor.
    own->hp = 10.0f;
    EXPECT_FALSE(logic->repairObject(call, nullptr));
}

// Three repairs, one event. The first comes before an AI is registered, the second reaches a bot's
// tank with the AI running, the third a human's tank. Amounts of 5 on 10 of 100 hit points keep
// the tanks from filling up.
TEST_F(ServerDamageTest, TheAiHearsOfItsPlayersObjectBeingRepaired)
{
    class AiEars final : public core::IEventHandler {
    public:
        void handleEvent(int, int eventId, core::Event*, void* data) override
        {
            // Event 23 carries a 32-bit integer, which the expected list shows to be the index of
            // the player in the repaired object, here 6. A null pointer is skipped before it could
            // be read.
            if (eventId == 23 && data)
                heard.push_back(*static_cast<std::int32_t*>(data));
        }
        std::vector<int> heard;
    } ears;
    class RunningAI final : public ai::IAI {
    public:
        bool init(bool, bool) override { return true; }
        bool shutdown() override { return true; }
        bool terminate() override { return true; }
        void applyMenuSettings(bool) override {}
        void update(double) override {}
        bool isInitialized() override { return true; }
        bool isInitializing() override { return false; }
        bool isLimited() override { return false; }
        bool isSinglePlayer() override { return false; }
    } running;
    core::g_eventManager->registerEventHandler(core::kEventCategoryAI, &ears, 0);
    RulesPlayer* engineer = player(1, 1);
    RulesPlayer* bot = player(6, 1);
    RulesPlayer* human = player(7, 1);
    bot->flags = world::PFIsAi;
    RulesObject* botTank = object(RulesObject::Vehicle, 1, armor(10, 100));
    RulesObject* humanTank = object(RulesObject::Vehicle, 1, armor(10, 100));
    botTank->seat(bot);
    humanTank->seat(human);
    GameLogic::SupportCall call;
    call.player = engineer;
    call.amount = 5.0f;
    call.object = botTank;
    // Not while the AI does not run.
    logic->repairObject(call, nullptr);
    // Both this pointer and the handler refer to locals of the test, so each is withdrawn below
    // before the check and before the locals go out of scope.
    game::setAIObject(&running);
    logic->repairObject(call, nullptr);
    call.object = humanTank;
    logic->repairObject(call, nullptr);
    game::setAIObject(nullptr);
    core::g_eventManager->unregisterEventHandler(core::kEventCategoryAI, &ears);
    EXPECT_EQ(ears.heard, std::vector<int>{6});
}

// The same entry as for vehicles, but a soldier as target turns the hundred percent into a heal
// point. The repair pool must stay at 0, so the two kinds of support are counted apart.
TEST_F(ServerDamageTest, HealingAMateScoresHealPoints)
{
    RulesPlayer* medic = player(1, 2);
    RulesPlayer* mate = player(2, 2);
    RulesArmor* a = armor(0, 100);
    RulesObject* soldier = object(RulesObject::Soldier, 2, a);
    soldier->seat(mate);
    GameLogic::SupportCall call;
    call.object = soldier;
    call.player = medic;
    call.amount = 100.0f;
    EXPECT_TRUE(logic->repairObject(call, nullptr));
    EXPECT_EQ(g.scripts.count(GEPlayerHealPoint, {1, static_cast<int>(soldier->getObjectId())}), 1);
    EXPECT_FLOAT_EQ(medic->pools[world::SPRepair], 0.0f);
}

// An amount of 150 is cut to 100, which is reported through out and is enough for one point. The
// mate sits in a seat of the vehicle, so his team counts through its positions. An amount of 0 is
// refused and sets the giver's support time back from 30 to 0.
TEST_F(ServerDamageTest, AmmunitionScoresForAMateAndARefusalClearsTheGiversTime)
{
    core::setGameTime(30.0);
    RulesPlayer* support = player(1, 1);
    RulesPlayer* mate = player(2, 1);
    RulesObject* vehicle = object(RulesObject::Vehicle, 1);
    RulesObject* seat = object(RulesObject::Vehicle, 1);
    vehicle->positions.push_back(seat);
    seat->seat(mate);
    GameLogic::SupportCall call;
    call.object = vehicle;
    call.player = support;
    call.amount = 150.0f; // capped at 100
    float out = 0.0f;
    EXPECT_TRUE(logic->giveAmmo(call, &out));
    EXPECT_FLOAT_EQ(out, 100.0f);
    EXPECT_EQ(g.scripts.count(GEPlayerGiveAmmoPoint, {1, static_cast<int>(vehicle->getObjectId())}), 1);
    EXPECT_FLOAT_EQ(support->supportTimes[world::SKAmmunition], 30.0f);
    call.amount = 0.0f;
    EXPECT_FALSE(logic->giveAmmo(call, &out));
    EXPECT_FLOAT_EQ(support->supportTimes[world::SKAmmunition], 0.0f);
}

// Taking and dropping send one event each, in that order, so they sit at before and before + 1.
// The drop carries the holder's index and the place of the kit, whose z of 3 is checked.
TEST_F(ServerDamageTest, KitsAreTakenAndDroppedWithTheirEvents)
{
    RulesPlayer* holder = player(3, 1);
    RulesObject* soldier = object(RulesObject::Soldier, 1);
    RulesObject* kit = object(RulesObject::Kit, 1);
    kit->setAbsolutePosition({1.0f, 2.0f, 3.0f});
    const std::size_t before = g.env.server.sent.size();
    logic->giveKit(kit, holder, soldier);
    EXPECT_EQ(soldier->kits, std::vector<world::IObject*>{kit});
    EXPECT_EQ(g.scripts.count(GEPickupKit, {3, static_cast<int>(kit->getObjectId())}), 1);
    logic->dropKit(kit, holder, soldier);
    EXPECT_TRUE(soldier->kits.empty());
    // Has to hold before the two entries are indexed. The last check uses the same count to show
    // that a receiver who is no soldier leaves no trace.
    ASSERT_EQ(g.env.server.sent.size(), before + 2);
    EXPECT_EQ(g.env.server.sent[before]->getTypeId(), HandlePickupEvent::kTypeId);
    auto* drop = dynamic_cast<HandleDropEvent*>(g.env.server.sent[before + 1]);
    ASSERT_NE(drop, nullptr);
    EXPECT_EQ(drop->playerIndex, 3);
    EXPECT_FLOAT_EQ(drop->position.z, 3.0f);
    // Not a soldier: nothing.
    logic->giveKit(kit, holder, kit);
    EXPECT_EQ(g.env.server.sent.size(), before + 2);
}

TEST_F(ServerDamageTest, SoldiersReachTheServerRules)
{
    ISoldierRules* rules = getSoldierRules();
    // Stops the test when nothing is registered, as the calls below go through this pointer.
    ASSERT_NE(rules, nullptr) << "the server's game logic answers soldiers";
    EXPECT_TRUE(rules->isServer());
    // The player-controllable list: a soldier joins and leaves.
    RulesObject* soldier = object(RulesObject::Soldier, 1, armor(100.0f, 100.0f));
    rules->addPlayerControlObject(soldier);
    EXPECT_EQ(logic->getPlayerControlObjects().count(static_cast<int>(soldier->getObjectId())), 1u);
    rules->removePlayerControlObject(soldier);
    EXPECT_TRUE(logic->getPlayerControlObjects().empty());
    // Drowning damage goes through the damage rules; a non-finite amount
    // is refused.
    auto* a = static_cast<RulesArmor*>(soldier->getExtension(world::kExtArmor, world::kExtArmor));
    // About 1.11 hit points a step: 100 over 3 seconds at 30 steps a second. After one step some
    // 98.89 remain, and the NaN that follows must leave them as they are, since one NaN would
    // spoil the hit points for good.
    const float perStep = 100.0f / 3.0f / 30.0f;
    rules->applyDamage(soldier, perStep, nullptr, soldier->getAbsolutePosition());
    EXPECT_NEAR(a->getHitPoints(), 100.0f - perStep, 1e-3f);
    rules->applyDamage(soldier, std::numeric_limits<float>::quiet_NaN(), nullptr, soldier->getAbsolutePosition());
    EXPECT_NEAR(a->getHitPoints(), 100.0f - perStep, 1e-3f);
    // The level's cold breath.
    logic->setUseColdBreath(false);
    EXPECT_FALSE(rules->usesColdBreath());
    logic->setUseColdBreath(true);
    EXPECT_TRUE(rules->usesColdBreath());
    // A hit material's radio message goes out through the game server.
    rules->postRadioMessage(2, "medic", soldier);
    ASSERT_EQ(g.env.server.radioPosts.size(), 1u);
    EXPECT_EQ(g.env.server.radioPosts[0], (StandInGameServer::RadioPost{13, "medic", 2}));
    // The man-down hand-over drops the kit.
    RulesPlayer* holder = player(3, 1);
    RulesObject* kit = object(RulesObject::Kit, 1);
    logic->giveKit(kit, holder, soldier);
    ASSERT_EQ(soldier->kits, std::vector<world::IObject*>{kit});
    rules->onManDown(kit, holder, soldier);
    EXPECT_TRUE(soldier->kits.empty());
    // A soldier may go down without a kit, so null has to be accepted.
    rules->onManDown(nullptr, holder, soldier);
    // A bot's call for a medic goes to the game server; the man-down time
    // is the server's setting.
    rules->radioRequest(holder, 55);
    // Without a player there is nobody to ask for, so the list below holds the holder's request
    // alone.
    rules->radioRequest(nullptr, 55);
    EXPECT_EQ(g.env.server.radioRequests, (std::vector<std::pair<int, int>>{{3, 55}}));
    ServerSettings settings;
    ServerSettings* savedSettings = g_serverSettings;
    // Swaps in a settings object of the test's own and puts the earlier one back at the end,
    // before the local is destroyed. Only an EXPECT lies between, so a failure cannot skip the
    // restoring line.
    g_serverSettings = &settings;
    settings.setManDownTime(12.0f);
    EXPECT_FLOAT_EQ(rules->manDownTime(), 12.0f);
    g_serverSettings = savedSettings;
}

// The component runtimes' rules on the server: a part speaks for its
// vehicle's team, a capture hands the vehicle over and tells the clients,
// team messages go out on the team channel and a driver's messages only to
// an AI driver (a human driver's own client sends them).
TEST_F(ServerDamageTest, TemplateComponentsReachTheServerRules)
{
    // Runtimes hang on parts, so the rules have to climb from a part to the vehicle it is attached
    // to. The part has team 0 of its own and answers 1 through its parent, while the loose object
    // with no parent stays at 0.
    IGameLogicComponentRules* rules = getGameLogicComponentRules();
    ASSERT_NE(rules, nullptr) << "the server's game logic answers component runtimes";
    EXPECT_TRUE(rules->isServer());
    RulesObject* vehicle = object(RulesObject::Vehicle, 1);
    RulesObject* part = object(RulesObject::Plain, 0);
    part->attach(vehicle);
    RulesObject* enemy = object(RulesObject::Soldier, 2);
    RulesObject* loose = object(RulesObject::Plain, 0);
    EXPECT_EQ(rules->objectTeam(part), 1);
    EXPECT_EQ(rules->objectTeam(loose), 0);
    EXPECT_EQ(rules->attackerTeam(enemy), 2);
    EXPECT_EQ(rules->attackerTeam(loose), 0);
    EXPECT_EQ(rules->attackerTeam(nullptr), 0);

    // The capture: the vehicle changes hands and every client hears of it.
    const std::size_t before = g.env.server.sent.size();
    // An object with no vehicle above it cannot change hands. The call says so and sends nothing,
    // which is why the count is compared before the real capture.
    EXPECT_FALSE(rules->changeObjectTeam(loose, enemy, 2));
    EXPECT_EQ(g.env.server.sent.size(), before);
    ASSERT_TRUE(rules->changeObjectTeam(part, enemy, 2));
    EXPECT_EQ(vehicle->team, 2);
    EXPECT_EQ(rules->objectTeam(part), 2);
    ASSERT_EQ(g.env.server.sent.size(), before + 1);
    auto* change = dynamic_cast<ChangePcoTeamEvent*>(g.env.server.sent.back());
    ASSERT_NE(change, nullptr);
    EXPECT_EQ(change->team, 2);

    rules->postRadioMessage(2, "vehicle_damaged", part);
    ASSERT_FALSE(g.env.server.radioPosts.empty());
    EXPECT_EQ(g.env.server.radioPosts.back(), (StandInGameServer::RadioPost{13, "vehicle_damaged", 2}));

    EXPECT_FALSE(rules->driverTakesMessages(part)) << "nobody drives";
    RulesPlayer* driver = player(5, 2);
    vehicle->seat(driver);
    EXPECT_FALSE(rules->driverTakesMessages(part)) << "a human driver's client sends its own";
    // The same driver, seat and part as a line earlier, so the answer turns on this flag alone.
    driver->ai = true;
    EXPECT_TRUE(rules->driverTakesMessages(part));
    rules->sendDriverRadioMessage(part, "AUTO_reloading", true);
    // An empty text and an object with no driver are both dropped, so of the three calls one
    // message is left.
    rules->sendDriverRadioMessage(part, "", false);
    rules->sendDriverRadioMessage(loose, "lost", false);
    ASSERT_EQ(g.env.server.radioSends.size(), 1u);
    EXPECT_EQ(g.env.server.radioSends[0], (StandInGameServer::RadioSend{10, "AUTO_reloading", 5, 1, true}));
}

// Covers the two ways a vehicle can be taken through its component, by hits and by the tool. Both
// draw on the same points, and when those run out the vehicle changes team and the points are
// refilled.
TEST_F(ServerDamageTest, TeamHitsAndTheTeamChangeToolTakeAVehicleThroughItsComponent)
{
    auto* component = new TeamChangeTemplate();
    RulesObject* vehicle = object(RulesObject::Vehicle, 1);
    // The runtime arrives with a reference that belongs to the test. The vehicle takes its own
    // through setExtension, so the two releases below leave the runtime alive for the rest of the
    // test.
    core::IRefCounted* made = component->createRuntimeComponent();
    vehicle->setExtension(world::kExtTeamChange, made);
    made->release();
    component->release();
    // The lookup asks for the extension interface, so the result is cast to that type first and to
    // the concrete runtime after. With several base classes a direct cast could end up at the
    // wrong address.
    auto* runtime = static_cast<TeamChangeRuntime*>(static_cast<world::IObjectExtension*>(
        vehicle->getExtension(kClassIdTeamChangeRuntime, world::kIdObjectExtension)));
    ASSERT_NE(runtime, nullptr);
    world::ITeamChangeComponent* face = world::findTeamChange(vehicle);
    ASSERT_EQ(face, static_cast<world::ITeamChangeComponent*>(runtime)) << "the rules find the runtime itself";

    // Two half hits by team 2: the vehicle goes over, refills, and the
    // clients hear of it; hits by nobody's team never take it.
    RulesObject* enemy = object(RulesObject::Soldier, 2);
    RulesObject* nobody = object(RulesObject::Soldier, 0);
    const std::size_t before = g.env.server.sent.size();
    // Takes 5 of the 10 points, a tenth of the damage, so the vehicle holds. The second hit brings
    // the points to 0, hands it to team 2 and refills them to 10.
    runtime->takeTeamDamage(50.0f, enemy);
    EXPECT_EQ(vehicle->team, 1);
    EXPECT_FLOAT_EQ(face->getValue(), 5.0f);
    runtime->takeTeamDamage(50.0f, enemy);
    EXPECT_EQ(vehicle->team, 2);
    EXPECT_FLOAT_EQ(face->getValue(), 10.0f);
    ASSERT_EQ(g.env.server.sent.size(), before + 1);
    auto* change = dynamic_cast<ChangePcoTeamEvent*>(g.env.server.sent.back());
    ASSERT_NE(change, nullptr);
    EXPECT_EQ(change->team, 2);
    // Four hits of 50 would be enough for two captures if team 0 counted. Neither the team nor the
    // number of sent events may move.
    for (int hit = 0; hit < 4; ++hit)
        runtime->takeTeamDamage(50.0f, nobody);
    EXPECT_EQ(vehicle->team, 2);
    EXPECT_EQ(g.env.server.sent.size(), before + 1);

    // The team-change tool of a team 1 player works the same points through
    // the support rule; it stamps his time only while the points move.
    runtime->setChangePoints(10.0f);
    core::setGameTime(40.0);
    RulesPlayer* engineer = player(3, 1);
    GameLogic::SupportCall call;
    call.object = vehicle;
    call.player = engineer;
    // A tenth of it again goes off the points: 10 - 6 = 4 after the first use. The second asks for
    // 6 with 4 left, so the vehicle goes to team 1 with the points back at 10. A third use is
    // refused, as the vehicle is now his own.
    call.amount = 60.0f;
    EXPECT_TRUE(logic->changeObjectTeam(call, nullptr));
    EXPECT_FLOAT_EQ(face->getValue(), 4.0f);
    EXPECT_FLOAT_EQ(engineer->supportTimes[world::SKTeamChange], 40.0f);
    EXPECT_TRUE(logic->changeObjectTeam(call, nullptr));
    EXPECT_EQ(vehicle->team, 1) << "points run out under team 1";
    EXPECT_FLOAT_EQ(face->getValue(), 10.0f);
    EXPECT_FALSE(logic->changeObjectTeam(call, nullptr)) << "his own team's vehicle";
    call.amount = std::numeric_limits<float>::quiet_NaN();
    // Set by hand, because a vehicle of the player's own team would be refused anyway and the NaN
    // would go untested.
    vehicle->team = 2;
    logic->changeObjectTeam(call, nullptr);
    EXPECT_FLOAT_EQ(face->getValue(), 10.0f) << "a non-finite amount moves nothing";
}

// Goes through the interface that projectiles use, as the soldier test does for soldiers, and
// checks the list, the damage, the destroy call and the titan question in turn.
TEST_F(ServerDamageTest, ProjectilesReachTheServerRules)
{
    IProjectileRules* rules = getProjectileRules();
    ASSERT_NE(rules, nullptr) << "the server's game logic answers projectiles";
    EXPECT_TRUE(rules->isServer());
    // The projectile list keeps only the object's own entry.
    RulesObject* shell = object(RulesObject::Vehicle, 1);
    RulesObject* other = object(RulesObject::Vehicle, 1);
    rules->addProjectile(shell);
    EXPECT_EQ(logic->getProjectiles().count(static_cast<int>(shell->getObjectId())), 1u);
    // A second entry, under its own id, which has to survive the removal of the first and of a
    // null object. A size of 1 at the end shows that removal goes by the object and not by
    // clearing the list.
    logic->addProjectile(static_cast<int>(other->getObjectId()), other);
    rules->removeProjectile(shell);
    rules->removeProjectile(nullptr);
    EXPECT_EQ(logic->getProjectiles().size(), 1u);
    // A hit on the wrong material damages through the damage rules; a
    // non-finite amount is refused.
    RulesObject* target = object(RulesObject::Vehicle, 1, armor(100.0f, 100.0f));
    // Infinity is turned away before the damage rules, so not even a zero entry appears. The same
    // target then takes 30, which rules out the target as the reason.
    rules->damageObject(target, std::numeric_limits<float>::infinity(), target->getAbsolutePosition());
    expectApplied({});
    rules->damageObject(target, 30.0f, target->getAbsolutePosition());
    expectApplied({30.0f});
    // Objects go through the game server's destroy.
    std::vector<world::IObject*> destroyed;
    // Destruction is left to the game server, and this hook notes what it was asked to destroy.
    // The object itself stays in the fixture's list and is released in TearDown as usual.
    g.env.server.onDestroy = [&](world::IObject* o) {
        destroyed.push_back(o);
        return true;
    };
    rules->destroyObject(other);
    EXPECT_EQ(destroyed, std::vector<world::IObject*>{other});
    // Titans are the titan manager's objects.
    struct Titans final : ITitanManager {
        ITitanPhysicsSync* getTitan(int) override { return nullptr; }
        world::IObject* getTitanObject(int team) override { return team == 2 ? titan : nullptr; }
        world::IObject* titan = nullptr;
    } titans;
    titans.titan = target;
    // Asked before a manager is registered: with none there can be no titan, and the null global
    // has to be tolerated.
    EXPECT_FALSE(rules->isTitan(target));
    g_titanManager = &titans;
    EXPECT_TRUE(rules->isTitan(target));
    EXPECT_FALSE(rules->isTitan(shell));
    g_titanManager = nullptr;
}

// The second call must return 2 objects and not 5, so the list is emptied before it is filled
// again. A null template gives an empty list without asking the server, which leaves made at 3 + 2
// = 5.
TEST_F(ServerDamageTest, CreateObjectsReusesItsList)
{
    int made = 0;
    g.env.server.onCreate = [&](const ObjectCreationRecord& r) -> world::IObject* {
        EXPECT_TRUE(r.readyClientsOnly);
        ++made;
        return object(RulesObject::Plain, 0);
    };
    // The stand-in server never reads the template.
    auto* someTemplate = reinterpret_cast<world::IObjectTemplate*>(&made);
    EXPECT_EQ(logic->createObjects(someTemplate, 3).size(), 3u);
    EXPECT_EQ(logic->createObjects(someTemplate, 2).size(), 2u);
    EXPECT_TRUE(logic->createObjects(nullptr, 2).empty());
    EXPECT_EQ(made, 5);
}

// A medic's tool on a soldier: wounded ones are healed and, once healthy,
// revived and raised to the minimum health; healthy ones are hurt.
TEST_F(ServerDamageTest, AReviveHealsAWoundedSoldierAndHurtsAHealthyOne)
{
    // The medic has index 5 and the wounded man index 2. Both show up again below, as arguments of
    // the script event and as the receiver of the message.
    RulesPlayer* medic = player(5, 1);
    RulesPlayer* wounded = player(2, 1);
    RulesArmor* health = armor(-10.0f, 100.0f);
    RulesObject* soldier = object(RulesObject::Soldier, 1, health);
    soldier->seat(wounded);
    wounded->manDown = true;
    wounded->spawnTick = 900;

    // Not enough healing: still wounded, nobody told.
    EXPECT_FALSE(logic->revivePlayer(nullptr, soldier, 0.0f, 5.0f, 30.0f, medic, 0, 0));
    EXPECT_FLOAT_EQ(health->hp, -5.0f);
    EXPECT_TRUE(wounded->manDown);

    // Healthy again: raised to the minimum, up and told.
    const std::size_t before = g.env.server.sentToPlayer.size();
    // 15 more makes 10, which counts as healthy, and the minimum of 30 then replaces it. Getting
    // up also clears the spawn tick.
    EXPECT_TRUE(logic->revivePlayer(nullptr, soldier, 0.0f, 15.0f, 30.0f, medic, 0, 0));
    EXPECT_FLOAT_EQ(health->hp, 30.0f);
    EXPECT_FALSE(wounded->manDown);
    EXPECT_EQ(wounded->spawnTick, 0);
    EXPECT_EQ(g.scripts.count(GEPlayerRevived, {2, 5}), 1);
    ASSERT_EQ(g.env.server.sentToPlayer.size(), before + 1);
    const auto& [receiver, event] = g.env.server.sentToPlayer.back();
    EXPECT_EQ(receiver, 5);
    auto* call = dynamic_cast<PostRemoteEvent*>(event);
    ASSERT_NE(call, nullptr);
    EXPECT_EQ(call->getChannel(), 2);
    EXPECT_EQ(call->getEngineEventId(), 56);
    // Built from pointer and length because the payload is compared as exactly six characters,
    // with no terminating zero.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(call->getPayload()), call->getLength()), "get_up");

    // Healthy: the tool hurts him, no more than the armor allows.
    health->reviveAllowance = 15.0f;
    EXPECT_TRUE(logic->revivePlayer(nullptr, soldier, 40.0f, 15.0f, 30.0f, medic, 0, 0));
    expectApplied({15.0f});
    health->reviveAllowance = 1000.0f;
    EXPECT_TRUE(logic->revivePlayer(nullptr, soldier, 4.0f, 15.0f, 30.0f, medic, 0, 0));
    expectApplied({15.0f, 4.0f});
    EXPECT_EQ(g.scripts.count(GEPlayerRevived, {2, 5}), 1);
}

// Five refusals: a soldier at -60, far below the -10 from which others are revived, a vehicle, a
// soldier without armor, no target at all, and a round in status 3. The hit points must be
// unchanged, so a refusal may not heal along the way either.
TEST_F(ServerDamageTest, AReviveNeedsAPlayedRoundAndALivingSoldier)
{
    RulesPlayer* medic = player(5, 1);
    RulesArmor* destroyed = armor(-60.0f, 100.0f);
    RulesObject* gone = object(RulesObject::Soldier, 1, destroyed);
    RulesArmor* hull = armor(-10.0f, 100.0f);
    RulesObject* tank = object(RulesObject::Vehicle, 1, hull);
    RulesObject* bare = object(RulesObject::Soldier, 1);
    RulesArmor* wound = armor(-10.0f, 100.0f);
    RulesObject* soldier = object(RulesObject::Soldier, 1, wound);
    EXPECT_FALSE(logic->revivePlayer(nullptr, gone, 10.0f, 50.0f, 30.0f, medic, 0, 0));
    EXPECT_FALSE(logic->revivePlayer(nullptr, tank, 10.0f, 50.0f, 30.0f, medic, 0, 0));
    EXPECT_FALSE(logic->revivePlayer(nullptr, bare, 10.0f, 50.0f, 30.0f, medic, 0, 0));
    EXPECT_FALSE(logic->revivePlayer(nullptr, nullptr, 10.0f, 50.0f, 30.0f, medic, 0, 0));
    logic->setGameStatus(3, 0.0f);
    EXPECT_FALSE(logic->revivePlayer(nullptr, soldier, 10.0f, 50.0f, 30.0f, medic, 0, 0));
    EXPECT_FLOAT_EQ(destroyed->hp, -60.0f);
    EXPECT_FLOAT_EQ(hull->hp, -10.0f);
    EXPECT_FLOAT_EQ(wound->hp, -10.0f);
    EXPECT_TRUE(model.applied.empty());
}

// Outside the combat areas a soldier is hurt by rate x n x n x dt once the
// allowed time is overrun, n the allowances overrun; back inside, or dead,
// the count starts again.
TEST_F(ServerDamageTest, StayingOutsideTheCombatAreasHurtsMoreTheLongerItLasts)
{
    // Areas take part only while their use is switched on. The square reaches 10 units from the
    // origin, so x = 50 is well outside.
    CombatAreaManager& areas = *logic->getCombatAreaManager();
    areas.setUse(true);
    CombatArea* area = areas.createArea("field");
    area->min = {-10.0f, -10.0f};
    area->max = {10.0f, 10.0f};
    areas.setTimeAllowedOutside(2.0f);
    areas.setDamage(5.0f);
    // Added through g, because the update goes over the game's players. The soldier is both his
    // seat and his default vehicle.
    StandInPlayer* runner = g.addPlayer("Runner", 1);
    RulesObject* soldier = object(RulesObject::Soldier, 1, armor(100.0f, 100.0f));
    soldier->seat(runner);
    runner->defaultVehicle = soldier;
    soldier->setAbsolutePosition({50.0f, 0.0f, 0.0f});

    // Time outside adds up over calls, and the allowance of 2 seconds has to be exceeded, not just
    // reached. At 2.5 seconds n is 1 and the damage 5 x 1 x 0.5 = 2.5; at 4.5 seconds n is 2 and
    // the damage 5 x 4 x 2 = 40. Together 42.5, so the soldier is still above zero.
    logic->updateCombatAreas(1.5f); // 1.5 s: allowed
    logic->updateCombatAreas(0.5f); // 2.0 s: not above the allowance
    EXPECT_TRUE(model.applied.empty());
    logic->updateCombatAreas(0.5f); // 2.5 s: n 1
    logic->updateCombatAreas(2.0f); // 4.5 s: n 2
    expectApplied({5.0f * 1 * 1 * 0.5f, 5.0f * 2 * 2 * 2.0f});

    soldier->setAbsolutePosition({0.0f, 0.0f, 0.0f});
    logic->updateCombatAreas(0.5f);
    EXPECT_FLOAT_EQ(runner->outsideTime, 0.0f);
    soldier->setAbsolutePosition({50.0f, 0.0f, 0.0f});
    // Shows that the count began again at 0 after the visit inside: it reads 1.0 and not 5.5.
    // Death then clears it as well, and no further damage is recorded.
    logic->updateCombatAreas(1.0f);
    EXPECT_FLOAT_EQ(runner->outsideTime, 1.0f);
    runner->alive = false;
    logic->updateCombatAreas(1.0f);
    EXPECT_FLOAT_EQ(runner->outsideTime, 0.0f);
    EXPECT_EQ(model.applied.size(), 2u);
}

// In the titan mode a player inside the enemy titan whose core holds dies,
// checked for him once in 64 ticks at his place in the player list.
TEST_F(ServerDamageTest, APlayerInsideTheEnemyTitanDiesInTheTitanMode)
{
    struct Titans final : ITitanManager {
        ITitanPhysicsSync* getTitan(int) override { return nullptr; }
        world::IObject* getTitanObject(int team) override { return team == 2 ? titan : nullptr; }
        bool isArmoredCoreIntact(int) override { return coreIntact; }
        bool isInsideTitan(world::IObject* o, int team) override { return team == 2 && o == inside; }
        world::IObject* titan = nullptr;
        world::IObject* inside = nullptr;
        bool coreIntact = true;
    } titans;
    titans.titan = object(RulesObject::Vehicle, 2);
    g_titanManager = &titans;
    // This mode name switches the rule on. The test changes it later, with all else in place, to
    // see the rule stay silent.
    g.env.server.gameMode = "gpm_ti";
    StandInPlayer* first = g.addPlayer("First", 1);
    StandInPlayer* boarder = g.addPlayer("Boarder", 1);
    RulesObject* soldier = object(RulesObject::Soldier, 1, armor(100.0f, 100.0f));
    soldier->seat(boarder);
    boarder->defaultVehicle = soldier;
    titans.inside = soldier;
    // The place in the list picks the tick on which a player is looked at, so the boarder must be
    // at index 1 for the slots below to mean what they say.
    ASSERT_EQ(g.players().getPlayers().at(1), boarder);
    (void)first;

    // Moves the clock on until its low six bits equal the slot, then runs one update and returns
    // the amounts from that update alone. If the slot already fits, the clock stands still and the
    // update runs again on the same tick. A step time of 0 keeps time spent outside an area from
    // adding damage.
    auto stepTo = [&](unsigned slot) {
        while ((core::getTick() & 63u) != slot)
            core::advanceTicks(1);
        model.applied.clear();
        logic->updateCombatAreas(0.0f);
        return model.applied;
    };
    EXPECT_TRUE(stepTo(0).empty()) << "another player's tick";
    // Slot 1 is the boarder's, and the amount is far beyond any armor here, so it kills outright.
    EXPECT_EQ(stepTo(1), std::vector<float>{10000000000.0f});
    titans.coreIntact = false;
    EXPECT_TRUE(stepTo(1).empty()) << "the core is gone";
    titans.coreIntact = true;
    g.env.server.gameMode = "gpm_cq";
    EXPECT_TRUE(stepTo(1).empty()) << "not the titan mode";
    g.env.server.gameMode = "gpm_ti";
    boarder->team = 2;
    EXPECT_TRUE(stepTo(1).empty()) << "his own titan";
    g_titanManager = nullptr;
}

// Damage that an armor deals to itself leaves through these rules and comes back in by the normal
// entry. The flags have to survive the trip, and the part at its level shows whether they did.
TEST_F(ServerDamageTest, AnArmorsOwnDamageComesBackThroughTheEntryWithItsFlags)
{
    IArmorRules* rules = getArmorRules();
    ASSERT_NE(rules, nullptr) << "the server game logic registers the armor's rules";
    EXPECT_TRUE(rules->isServer());
    EXPECT_EQ(rules->gameStatus(), 1);
    // At its level only children (and the armor's own critical and decay
    // damage, which passes as propagated) still hurt the part.
    RulesArmor* a = armor(30, 100);
    a->childrenLevel = 30;
    RulesObject* part = object(RulesObject::Vehicle, 1, a);
    ArmorDamage water;
    water.object = part;
    water.amount = 3.0f;
    // Without flags this is direct damage, so at 30 points and level 30 it is stopped. The decay
    // below starts as a copy, and with flags 2 and 3 set it passes as propagated.
    water.kind = -1;
    rules->sendDamage(water);
    ArmorDamage decay = water;
    decay.amount = 2.0f;
    decay.kind = -5;
    decay.flags[2] = 1;
    decay.flags[3] = 1;
    rules->sendDamage(decay);
    // A copy of the damage that has just passed, with only the amount made non-finite. That leaves
    // the NaN as the reason it is missing from the expected list.
    ArmorDamage broken = decay;
    broken.amount = std::numeric_limits<float>::quiet_NaN();
    rules->sendDamage(broken);
    expectApplied({2.0f});
    EXPECT_EQ(rules->networkIdOf(part), -1) << "no networkable";
    EXPECT_FALSE(rules->isTitanPart(part));
}

} // namespace
} // namespace game::test
