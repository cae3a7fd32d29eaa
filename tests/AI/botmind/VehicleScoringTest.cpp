// Vehicle scoring for a bot: the refusals (recent use, claims, ledges,
// control, side, health), the weapon sum and its armour bonus, transport,
// the claim bonus, the objective test with a test double of what the bot's
// squad tells, and the library's own answers from the running squads.

#include "AI/AIBotActionPlan/VehicleScoring.h"
#include "AI/AIStrategicEntity/AIStrategicObjectManager.h"
#include "AI/AIStrategicEntity/BotSquad.h"
#include "AI/Main/InformationTypes.h"
#include "AI/Main/LibraryScoringContext.h"
#include "NavExportWorld.h"
#include "PlanFixtures.h"
#include "ScriptedComponents.h"
#include "SquadFixtures.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace ai {
namespace {

using math::Vec2;
using math::Vec3;
using test::ScriptedAIObject;

// The bot's squad as the test sets it.
class SquadContext final : public IVehicleScoringContext {
public:
    const AIStrategicObject* getSquadObjective(const Bot&) override { return objective; }
    bool getSquadMemberPosition(const Bot&, Vec3& position) override
    {
        position = memberPosition;
        return hasPosition;
    }
    bool findMember(int playerId, int, const Bot&, Member& found) override
    {
        if (playerId != member.playerId)
            return false;
        found = member;
        return true;
    }
    bool hasSensedDanger(const Bot&) override { return danger; }
    bool unitKnowledgeQuery(const ObjectInformation&) override { return knowledge; }

    const AIStrategicObject* objective = nullptr;
    Vec3 memberPosition;
    bool hasPosition = true;
    Member member;
    bool danger = false;
    bool knowledge = false;
};

// A heavy tank (one seat) of side 1 at (500, 0, 500) with one weapon of
// strength 1 against every type, a soldier of its own, and the bot (player
// 7, side 1) as a soldier elsewhere. Game time 100.
class VehicleScoringTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(f.initialised);
        f.world.classes().registerSimpleSingleton("IAITerrain", static_cast<IAITerrain*>(&terrain));
        AIInterfaceTable::fetch();
        for (float& s : gun.strengths)
            s = 1.0f;
        armament.weapons[0] = &gun;
        physical.strengthType = 2; // heavy armour
        tank.unit = &unit;
        tank.physical = &physical;
        tank.mobile = &mobile;
        tank.armament = &armament;
        tank.parts = {&seat};
        tank.place(500.0f, 0.0f, 500.0f);
        seat.carrier = &tank;
        seat.unit = &seatUnit;
        seat.physical = &seatPhysical;
        seat.place(500.0f, 0.0f, 500.0f);
        botSoldier.unit = &botUnit;
        botSoldier.physical = &botPhysical;
        botSoldier.mobile = &botMobile;
        botSoldier.place(0.0f, 0.0f, 0.0f);
        rebuild();
    }
    void TearDown() override { vehicle_scoring::setContext(nullptr); }
    // Records made after the scripted parts are set.
    void rebuild(std::uint32_t tankTypes = 0u)
    {
        tankHandle = f.record(tank, tankTypes, 1, {PITUnit, PITPhysical, PITMobile, PITArmament});
        seatHandle = f.record(seat, 0u, 1, {PITUnit, PITPhysical});
        f.own(f.record(botSoldier, informationTypeBit(ITSoldier), 1, {PITUnit, PITPhysical, PITMobile}));
    }
    ObjectInformation& tankRecord() { return *f.at(tankHandle); }
    float score(const ObjectInformation* current = nullptr, bool excludeControlled = false)
    {
        return scoreVehicle(*f.bot, tankRecord(), excludeControlled, current, 1);
    }

    test::PlanFixture f;
    test::ExportTerrain terrain;
    ScriptedAIObject tank, seat, botSoldier;
    test::ScriptedUnit unit, seatUnit, botUnit;
    test::ScriptedPhysical physical, seatPhysical, botPhysical;
    test::ScriptedMobile mobile, botMobile;
    test::ScriptedArmament armament;
    test::ScriptedWeapon gun;
    int tankHandle = -1;
    int seatHandle = -1;
};

// weapons 8 + heavy armour 10, doubled for an armed vehicle; transport
// 10 m/s x 1.5 x 0.5 x 0.3; health 1.
constexpr float kBaseScore = 2.0f * (8.0f + 10.0f) + 10.0f * 1.5f * 0.5f * 0.3f;

TEST_F(VehicleScoringTest, AHealthyFreeTankScoresItsWeaponsAndTransport)
{
    EXPECT_FLOAT_EQ(weaponValue(*f.bot, tankRecord(), 1), 18.0f);
    EXPECT_FLOAT_EQ(transportValue(tankRecord(), 1, *f.bot), 7.5f);
    EXPECT_FLOAT_EQ(score(), kBaseScore);
}

TEST_F(VehicleScoringTest, RefusalsAndBonuses)
{
    struct Case {
        const char* what;
        std::function<void()> setUp;
        float expected;
        bool current = false;
        bool excludeControlled = false;
    };
    const Case cases[] = {
        {"used 3 s ago", [&] { unit.sideTime = 97.0; }, 0.0f},
        {"used 8 s ago", [&] { unit.sideTime = 92.0; }, kBaseScore},
        {"an aircraft used 3 s ago",
         [&] {
             unit.sideTime = 97.0;
             rebuild(informationTypeBit(ITAir));
         },
         kBaseScore},
        {"on a ledge 9 above the ground", [&] { tank.place(500.0f, 9.0f, 500.0f); }, 0.0f},
        {"the bot's own on a ledge", [&] { tank.place(500.0f, 9.0f, 500.0f); }, kBaseScore, true},
        {"claimed by the bot", [&] { tankRecord().setClaim(7); }, kBaseScore * 1.15f},
        {"claimed by another player", [&] { tankRecord().setClaim(8); }, 0.0f},
        {"controlled, controlled ones excluded", [&] { unit.occupied = true; }, 0.0f, false, true},
        {"of the other side",
         [&] {
             tank.team = 2;
         },
         0.0f},
        {"another vehicle at 20 %", [&] { physical.hitPoints = 20.0f; }, 0.0f},
        {"the bot's own at 20 %", [&] { physical.hitPoints = 20.0f; }, 0.2f * kBaseScore, true},
        {"the bot's own at 8 %", [&] { physical.hitPoints = 8.0f; }, 0.0f, true},
        {"an exposed soldier", [&] { unit.exposed = true; }, kBaseScore - 2.0f * 5.0f},
        {"light armour", [&] { physical.strengthType = 1; }, kBaseScore - 2.0f * 6.0f},
        {"a weapon sum of 1", [&] { gun.strengths[0] = -6.0f; }, 2.0f * (1.0f + 10.0f) + 2.25f},
        {"weapons of zero strength",
         [&] {
             for (float& s : gun.strengths)
                 s = 0.0f;
         },
         2.25f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tank.place(500.0f, 0.0f, 500.0f);
        tank.team = 1;
        unit = test::ScriptedUnit();
        physical.hitPoints = 100.0f;
        physical.strengthType = 2;
        for (float& s : gun.strengths)
            s = 1.0f;
        rebuild();
        c.setUp();
        EXPECT_FLOAT_EQ(score(c.current ? &tankRecord() : nullptr, c.excludeControlled), c.expected);
    }
}

TEST_F(VehicleScoringTest, ASoldierIsNeverRefusedForHealth)
{
    // A soldier at 5 % health, used by its side a second ago: worth its
    // transport (10 m/s x 0.5 x 0.3) times its health.
    ScriptedAIObject soldier;
    test::ScriptedUnit soldierUnit;
    test::ScriptedPhysical soldierPhysical;
    test::ScriptedMobile soldierMobile;
    soldier.unit = &soldierUnit;
    soldier.physical = &soldierPhysical;
    soldier.mobile = &soldierMobile;
    soldierPhysical.hitPoints = 5.0f;
    soldierUnit.sideTime = 99.0;
    const int handle = f.record(soldier, informationTypeBit(ITSoldier), 1, {PITUnit, PITPhysical, PITMobile});
    EXPECT_FLOAT_EQ(scoreVehicle(*f.bot, *f.at(handle), false, nullptr, 1), 0.05f * 1.5f);
    // Without weapons and without the game's knowledge query, no weapon value.
    EXPECT_EQ(weaponValue(*f.bot, *f.at(handle), 1), 0.0f);
}

// A light-armoured vehicle without weapons of its own (no Armament) is
// worth the weapons the bot carries when the game's unit knowledge says so:
// their strengths against every type, as for any mobile candidate, plus the
// armour bonus. Without that answer, or with a bot that carries nothing, it
// brings no firepower.
TEST_F(VehicleScoringTest, AnUnarmedVehicleCountsTheBotsOwnWeaponsWhenTheGameSaysSo)
{
    ScriptedAIObject walker;
    test::ScriptedUnit walkerUnit;
    test::ScriptedPhysical walkerPhysical;
    test::ScriptedMobile walkerMobile;
    walker.unit = &walkerUnit;
    walker.physical = &walkerPhysical;
    walker.mobile = &walkerMobile;
    walkerPhysical.strengthType = 1; // light armour
    walker.place(520.0f, 0.0f, 500.0f);
    ObjectInformation& walkerRecord = *f.at(f.record(walker, 0u, 1, {PITUnit, PITPhysical, PITMobile}));

    test::ScriptedWeapon rifle;
    test::ScriptedArmament kit;
    for (float& s : rifle.strengths)
        s = 0.5f;
    rifle.strengths[0] = 0.75f; // against infantry
    kit.weapons[0] = &rifle;
    botSoldier.armament = &kit;
    f.own(f.record(botSoldier, informationTypeBit(ITSoldier), 1, {PITUnit, PITPhysical, PITMobile, PITArmament}));

    SquadContext game;
    vehicle_scoring::setContext(&game);
    EXPECT_EQ(weaponValue(*f.bot, walkerRecord, 1), 0.0f) << "the game's query answers no";
    game.knowledge = true;
    EXPECT_FLOAT_EQ(weaponValue(*f.bot, walkerRecord, 1), 7.0f * 0.5f + 0.75f + 4.0f);
    walkerUnit.exposed = true;
    EXPECT_FLOAT_EQ(weaponValue(*f.bot, walkerRecord, 1), 7.0f * 0.5f + 0.75f + 2.0f);
    botSoldier.armament = nullptr;
    f.own(f.record(botSoldier, informationTypeBit(ITSoldier), 1, {PITUnit, PITPhysical, PITMobile}));
    EXPECT_EQ(weaponValue(*f.bot, walkerRecord, 1), 0.0f) << "the bot carries no weapons";
}

// The objective: a takeable control point area at (700, 0, 700), not owned.
class ObjectiveScoringTest : public VehicleScoringTest {
protected:
    void SetUp() override
    {
        VehicleScoringTest::SetUp();
        test::ScriptedGame::ControlPoint point;
        point.position = Vec3(700, 0, 700);
        point.radius = 10.0f;
        f.world.game.controlPoints[3] = point;
        ASSERT_TRUE(areas.createArea("goal", Vec2(650, 650), Vec2(700, 700), 0, 1, ""));
        goal = areas.findArea("goal");
        goal->setObjectTypeFlags(std::uint32_t{1} << AIStrategicObject::ControlPoint);
        goal->setControlPoint(3, false);
        goal->setStatus(1, StatusMap::Neutral);
        squad.objective = goal;
        squad.memberPosition = Vec3(660, 0, 700); // 40 m from the order position
        vehicle_scoring::setContext(&squad);
    }
    bool near(bool& atControlPoint, bool& isNear)
    {
        return isNearObjective(tankRecord(), 1, *f.bot, atControlPoint, isNear);
    }

    AIStrategicObjectManager areas;
    AIStrategicObject* goal = nullptr;
    SquadContext squad;
};

TEST_F(ObjectiveScoringTest, ABotNearItsObjectiveGetsNoTransportValue)
{
    bool atControlPoint = true, isNear = false;
    EXPECT_TRUE(near(atControlPoint, isNear));
    EXPECT_TRUE(isNear);
    EXPECT_FALSE(atControlPoint);
    EXPECT_FLOAT_EQ(score(), 2.0f * 18.0f);

    // 80 m away: not near, transport counts again.
    squad.memberPosition = Vec3(620, 0, 700);
    EXPECT_FALSE(near(atControlPoint, isNear));
    EXPECT_FALSE(isNear);
    EXPECT_FLOAT_EQ(score(), kBaseScore);

    // Owned, untakeable, or without a member position: not near.
    squad.memberPosition = Vec3(660, 0, 700);
    goal->setStatus(1, StatusMap::Owned);
    EXPECT_FALSE(near(atControlPoint, isNear));
    goal->setStatus(1, StatusMap::Neutral);
    f.world.game.controlPoints[3].takeable = false;
    EXPECT_FALSE(near(atControlPoint, isNear));
    f.world.game.controlPoints[3].takeable = true;
    squad.hasPosition = false;
    EXPECT_FALSE(near(atControlPoint, isNear));
}

TEST_F(ObjectiveScoringTest, TheBotsOwnVehicleIsNearWithinFiveMetres)
{
    f.own(tankHandle);
    squad.memberPosition = Vec3(0, 0, 0);
    bool atControlPoint = false, isNear = false;
    tank.place(697.0f, 0.0f, 700.0f); // on the point, 3 m from the order position
    EXPECT_TRUE(near(atControlPoint, isNear));
    EXPECT_TRUE(atControlPoint);
    EXPECT_FALSE(isNear); // left as it was
    tank.place(690.0f, 0.0f, 700.0f);
    EXPECT_FALSE(near(atControlPoint, isNear));
}

TEST_F(ObjectiveScoringTest, TransportBySeatDependsOnWhoHasTheVehicle)
{
    ObjectInformation& seatRecord = *f.at(seatHandle);
    // Nobody drives it and nobody claimed it, unused for long: worthless.
    EXPECT_EQ(transportValue(seatRecord, 1, *f.bot), 0.0f);
    // Claimed by player 9 of the bot's squad with the same objective: x 5.
    tankRecord().setClaim(9);
    squad.member = {9, true, goal};
    EXPECT_FLOAT_EQ(transportValue(seatRecord, 1, *f.bot), 10.0f * 5.0f * 0.5f);
    // Of another squad with the same objective: x 1.
    squad.member = {9, false, goal};
    EXPECT_FLOAT_EQ(transportValue(seatRecord, 1, *f.bot), 10.0f * 0.5f);
    // With another objective, or the member being the bot: worthless.
    squad.member = {9, true, nullptr};
    EXPECT_EQ(transportValue(seatRecord, 1, *f.bot), 0.0f);
    tankRecord().setClaim(7);
    squad.member = {7, true, goal};
    EXPECT_EQ(transportValue(seatRecord, 1, *f.bot), 0.0f);
    // Used by its side 2 s ago and no member record: x 1.
    tankRecord().clearClaim();
    unit.sideTime = 98.0;
    EXPECT_FLOAT_EQ(transportValue(seatRecord, 1, *f.bot), 5.0f);
}

// The library's context, installed with the running squads, answers from
// the bot's squad record and the squad manager.
TEST_F(VehicleScoringTest, TheLibraryContextReadsTheRunningSquads)
{
    test::SquadFixture squads;
    const auto join = [&](int id, int squadNumber, int place, const Vec3& at) {
        squads.world.addPlayer(id, 1, true, at);
        squads.world.joinGameSquad(squadNumber, id);
        squads.manager.onMemberAssigned(id, place, squadNumber);
    };
    join(7, 1, 1, Vec3(660, 0, 700)); // the bot
    join(9, 1, 2, Vec3(662, 0, 700));
    join(11, 2, 1, Vec3(0, 0, 0));
    AIStrategicObject area("goal", Vec2(650, 650), Vec2(700, 700), 0.0f, 1.0f, 1, 1);
    squads.world.area = &area;
    squads.manager.getSquad(1, 1)->setOrder(squads.world, SOKAttack, Vec3(700, 0, 700), 0, true);
    squads.updateSquad(1, 1, 1.0);
    ASSERT_EQ(squads.manager.getSquad(1, 1)->getObjective(), &area);

    IVehicleScoringContext& context = *libraryScoringContext();
    // Without its record the bot has no squad.
    Vec3 position;
    EXPECT_EQ(context.getSquadObjective(*f.bot), nullptr);
    EXPECT_FALSE(context.getSquadMemberPosition(*f.bot, position));

    f.bot->setSquadMember(squads.manager.findMember(7, 1));
    EXPECT_EQ(context.getSquadObjective(*f.bot), &area);
    ASSERT_TRUE(context.getSquadMemberPosition(*f.bot, position));
    EXPECT_FLOAT_EQ(position.x, 660.0f);

    IVehicleScoringContext::Member member;
    ASSERT_TRUE(context.findMember(9, 1, *f.bot, member));
    EXPECT_EQ(member.playerId, 9);
    EXPECT_TRUE(member.inBotsSquad);
    EXPECT_EQ(member.objective, &area);
    ASSERT_TRUE(context.findMember(11, 1, *f.bot, member));
    EXPECT_FALSE(member.inBotsSquad);
    EXPECT_EQ(member.objective, nullptr);
    EXPECT_FALSE(context.findMember(11, 2, *f.bot, member)) << "the other side's squads";
    EXPECT_FALSE(context.findMember(12, 1, *f.bot, member));
    f.bot->setSquadMember(nullptr);
    ASSERT_TRUE(context.findMember(9, 1, *f.bot, member));
    EXPECT_FALSE(member.inBotsSquad) << "a bot without squad shares none";

    // Nothing sensed threatens the bot; the game's knowledge query is
    // whether the candidate's unit is empty.
    EXPECT_FALSE(context.hasSensedDanger(*f.bot));
    EXPECT_FALSE(context.unitKnowledgeQuery(*f.at(seatHandle)));
    seatUnit.empty = true;
    EXPECT_TRUE(context.unitKnowledgeQuery(*f.at(seatHandle)));
}

} // namespace
} // namespace ai
