// The evaluation of strategic areas for a side, with test doubles of the
// side's strategic AI and of its squads: statuses with and without a control
// point, the changed flag, strengths, temperatures, wanted strength, the
// strategy's modifiers, the defence, attack and threat values, squad
// assignment and the release of surplus units.

#include "AI/AIStrategicEntity/AIStrategicObjectManager.h"
#include "AI/AIStrategicEntity/StrategicSide.h"
#include "AI/AIStrategicEntity/Strategy.h"
#include "AI/Main/AI.h"
#include "AI/Main/AIInterfaceTable.h"
#include "AI/Main/InformationEnvironment.h"
#include "AI/Main/InformationFactory.h"
#include "AI/Main/ObjectHandleTable.h"
#include "AI/Main/ObjectInformation.h"
#include "AI/Main/PredefinedCurves.h"
#include "AI/Main/UnitInformation.h"
#include "PlanFixtures.h"
#include "ScriptedAIObject.h"
#include "ScriptedComponents.h"
#include "ScriptedWorld.h"

#include <gtest/gtest.h>

#include <deque>
#include <limits>
#include <list>
#include <memory>
#include <utility>
#include <vector>

namespace ai {
namespace {

using math::Vec2;
using math::Vec3;

// Side 1's strategic AI: team 1 is its own, team 2 the enemy. Records the
// orders, releases and withdrawals asked of it.
class SideDouble final : public IStrategicSide, public IAreaOrderIssuer {
public:
    struct Order {
        int squad;
        bool defend;
        Vec3 point;
    };
    bool isOwnSide(int team) const override { return team == 1; }
    bool isEnemySide(int team) const override { return team == 2; }
    bool isDisabled() const override { return disabled; }
    IAreaOrderIssuer& getOrderIssuer() override { return *this; }
    void releaseAssigned(int areaIndex, int playerIndex) override { released.emplace_back(areaIndex, playerIndex); }
    int withdrawSquads(int, int) override { return withdrawn; }
    void orderSquad(int squad, bool defend, const Vec3& point, const AIStrategicObject&) override
    {
        orders.push_back({squad, defend, point});
    }

    bool disabled = false;
    int withdrawn = 3;
    std::vector<Order> orders;
    std::vector<std::pair<int, int>> released;
};

// Free squads handed out in order, each with its size.
class SquadsDouble final : public IAreaSquads {
public:
    int countAvailable(int, int, int strengthIndex) override
    {
        lastStrengthIndex = strengthIndex;
        return available;
    }
    bool selectSquadForArea(const AIStrategicObject&, const Vec3&, int, bool, int& squad, int& size) override
    {
        ++requests;
        if (free.empty())
            return false;
        squad = free.front().first;
        size = free.front().second;
        free.pop_front();
        return true;
    }
    float distanceToNearestSquad(const Vec3&, int) override { return distance; }

    int available = 0;
    int lastStrengthIndex = -1;
    int requests = 0;
    std::deque<std::pair<int, int>> free;
    float distance = std::numeric_limits<float>::max();
};

class StrategicEvaluationTest : public ::testing::Test {
protected:
    struct Placed {
        test::ScriptedAIObject object;
        test::ScriptedUnit unit;
        test::ScriptedPhysical physical;
        test::ScriptedMobile mobile;
        test::TestPlayer player;
        int handle = -1;
        ObjectInformation* record() const { return objectInformationOf(handle); }
    };

    void SetUp() override
    {
        world.classes().registerSimpleSingleton("IAIPlayerFactory", static_cast<IAIPlayerFactory*>(&players));
        AIInterfaceTable::fetch();
        ASSERT_TRUE(ai.init(true, false));
        PredefinedCurves::buildThird();
        environment = std::make_unique<InformationEnvironment>(
            InformationEnvironmentFrame{-1000.0f, -1000.0f, 2000.0f, 2000.0f, 16, 2},
            &objectInformationTable()->table());
        ASSERT_EQ(InformationEnvironment::instance(), environment.get());
        strategic::setAreaSquads(&squads);
        // A square of side 100 around (50, 50), basic temperature 2.
        ASSERT_TRUE(areas.createArea("a", Vec2(0, 0), Vec2(50, 50), 0, 2.0f, ""));
        ASSERT_TRUE(areas.createArea("b", Vec2(200, 0), Vec2(250, 50), 0, 1.0f, ""));
        area = areas.findArea("a");
        neighbour = areas.findArea("b");
        area->addNeighbourLink(neighbour);
    }
    void TearDown() override { strategic::setAreaSquads(nullptr); }

    // A unit of the team at (x, z) with a record for side 1 in side 1's
    // grid; a player controls it when manned. Its battle strength is 1 per
    // type unless told, and its strategic strengths (attack, defence).
    Placed& place(int team, float x, float z, bool manned, int attack = 0, int defence = 0,
                  std::uint32_t types = 0u, bool withUnit = true)
    {
        Placed& p = placed.emplace_back();
        p.object.team = team;
        p.object.place(x, 0.0f, z);
        p.unit.occupied = manned;
        for (float& b : p.unit.battle)
            b = 1.0f;
        p.unit.strategic[0] = attack;
        p.unit.strategic[1] = defence;
        p.object.physical = &p.physical;
        p.object.mobile = &p.mobile;
        if (withUnit)
            p.object.unit = &p.unit;
        InformationFactory* factory = InformationFactory::instance();
        p.handle = factory->createDirectObjectInformation(-1, &p.object, types, 3.0f, 0.0, 1.0f);
        p.object.handles[1] = p.handle;
        if (withUnit)
            factory->createComponent(p.handle, PITUnit, true);
        factory->createComponent(p.handle, PITPhysical, true);
        factory->createComponent(p.handle, PITMobile, true);
        environment->addObject(1, withUnit, p.handle);
        return p;
    }
    // Gives the unit a player of the index in the game's player table.
    void enlist(Placed& p, int playerIndex)
    {
        p.player.vehicle = &p.object;
        players.entries[playerIndex] = &p.player;
    }
    bool update()
    {
        bool changed = false;
        area->updateSide(1, side, changed);
        EXPECT_EQ(changed, area->isChanged());
        return changed;
    }
    // The control point 5 in the area, owned by the team, at the progress.
    void controlPoint(int team, float progress)
    {
        test::ScriptedGame::ControlPoint point;
        point.position = Vec3(50, 0, 50);
        point.team = team;
        point.progress = progress;
        world.game.controlPoints[5] = point;
        area->setObjectTypeFlags(std::uint32_t{1} << AIStrategicObject::ControlPoint);
        area->setControlPoint(5, false);
    }

    test::ScriptedWorld world;
    test::TablePlayerFactory players;
    AI ai;
    std::unique_ptr<InformationEnvironment> environment;
    AIStrategicObjectManager areas;
    AIStrategicObject* area = nullptr;
    AIStrategicObject* neighbour = nullptr;
    SideDouble side;
    SquadsDouble squads;
    std::list<Placed> placed;
};

TEST_F(StrategicEvaluationTest, StatusWithoutControlPointFollowsWhoHoldsTheArea)
{
    place(1, 10, 10, true);
    place(1, 20, 20, true);
    place(2, 500, 500, true); // outside the rectangle
    area->setStatus(1, StatusMap::Neutral);
    EXPECT_FALSE(update());
    EXPECT_EQ(area->getStatus(1), StatusMap::Owned);

    // Not takeable for side 1: the status stays.
    area->setStatus(1, StatusMap::Hostile);
    area->setTakeable(1, false);
    EXPECT_FALSE(update());
    EXPECT_EQ(area->getStatus(1), StatusMap::Hostile);

    // Hostile to Owned flips the flag.
    area->setTakeable(1, true);
    EXPECT_TRUE(update());
    EXPECT_EQ(area->getStatus(1), StatusMap::Owned);
    EXPECT_FALSE(area->isLost(1));

    // Friendly and hostile units together keep the status.
    place(2, 30, 30, true);
    area->setStatus(1, StatusMap::Neutral);
    EXPECT_FALSE(update());
    EXPECT_EQ(area->getStatus(1), StatusMap::Neutral);
}

TEST_F(StrategicEvaluationTest, OnlyMannedGroundUnitsAreCounted)
{
    // Unmanned and flying hostiles do not take the area; unmanned ones add
    // no strength.
    place(2, 10, 10, false);
    place(2, 12, 10, true, 0, 0, 0x2u);
    area->setStatus(1, StatusMap::Owned);
    EXPECT_FALSE(update());
    EXPECT_EQ(area->getStatus(1), StatusMap::Owned);
    EXPECT_GT(area->getHostileStrength(1), 0.0f);

    place(2, 14, 10, true);
    EXPECT_TRUE(update());
    EXPECT_EQ(area->getStatus(1), StatusMap::Hostile);
    EXPECT_TRUE(area->isLost(1));
}

TEST_F(StrategicEvaluationTest, OccupantsCountInsideFlyingVehiclesAndNeutralUnitsOnlyWarm)
{
    // A manned flying hostile holds nobody in the head count, and a manned
    // unit of team 0 is neither friend nor foe.
    Placed& aircraft = place(2, 10, 10, true, 0, 0, 0x2u);
    place(0, 20, 20, true);
    area->setStatus(1, StatusMap::Owned);
    EXPECT_FALSE(update());
    EXPECT_EQ(area->getStatus(1), StatusMap::Owned);
    const float v = aircraft.record()->getTemperature();
    EXPECT_FLOAT_EQ(area->getTemperature(1), 2 * v + 2.0f);
    EXPECT_FLOAT_EQ(area->getHostileStrength(1), 8.0f * v);
    EXPECT_EQ(area->getFriendlyStrength(1), 0.0f);

    // Its pilot, known to side 1 only through it, counts though his record
    // is flagged flying too: the area is lost.
    Placed& pilot = place(2, 10, 10, true, 0, 0, 0x2u);
    ASSERT_TRUE(environment->getGrid(1, true)->removeObject(pilot.handle));
    aircraft.object.parts.push_back(&pilot.object);
    EXPECT_TRUE(update());
    EXPECT_EQ(area->getStatus(1), StatusMap::Hostile);
    EXPECT_FLOAT_EQ(area->getTemperature(1), 3 * v + 2.0f);
    EXPECT_FLOAT_EQ(area->getHostileStrength(1), 16.0f * v);
}

TEST_F(StrategicEvaluationTest, WantedStrengthSaturatesInsteadOfWrapping)
{
    // Three enemies of attack strength 10^9 sum past the range of an int:
    // the area wants the most a strength can be, not a wrapped-around 2.
    for (int i = 0; i < 3; ++i)
        place(2, 10.0f + 5.0f * static_cast<float>(i), 10, true, 1000000000, 0);
    area->setStatus(1, StatusMap::Neutral);
    update();
    EXPECT_EQ(area->getWantedStrength(1), 1000000000);
}

TEST_F(StrategicEvaluationTest, TemperaturesStrengthsAndWantedStrength)
{
    Placed& friendUnit = place(1, 10, 10, true);
    place(1, 15, 10, false);                       // no controlling player: temperature only
    place(1, 20, 10, true, 0, 0, 0u, false);       // no unit: unarmed
    Placed& enemy = place(2, 30, 10, true, 3, 4);
    area->setStatus(1, StatusMap::Neutral);
    update();

    const float v = friendUnit.record()->getTemperature();
    auto strengthOf = [](const Placed& p) {
        float sum = 0.0f;
        for (float s : p.record()->getUnit()->getStrengthPerCombatType())
            sum += s;
        return sum;
    };
    ASSERT_GT(strengthOf(friendUnit), 0.0f);
    EXPECT_FLOAT_EQ(area->getTemperature(1), 4 * v + 2.0f);
    EXPECT_FLOAT_EQ(area->getUnarmedTemperature(1), v + 2.0f);
    EXPECT_FLOAT_EQ(area->getFriendlyStrength(1), strengthOf(friendUnit) * v);
    EXPECT_FLOAT_EQ(area->getHostileStrength(1), strengthOf(enemy) * v);
    const float share = strengthOf(friendUnit) / (strengthOf(friendUnit) + strengthOf(enemy));
    EXPECT_FLOAT_EQ(area->getFriendlyShare(1), share);

    // Not owned: the enemy's attack strength, scaled by the curve of the share.
    const float attack = enemy.record()->getUnit()->getStrengthPerStrategicType()[0];
    const int m = std::max(static_cast<int>(attack), 1);
    EXPECT_EQ(area->getWantedStrength(1),
              static_cast<int>((2.0f - PredefinedCurves::sampleThird(share)) * m * 1.25f));

    // The running means take the sample; the threat reads the defence mean.
    const WeightedAverageArray* strategic = area->getHostileStrategicStrength(1);
    const float defence = enemy.record()->getUnit()->getStrengthPerStrategicType()[1];
    EXPECT_EQ(strategic->getSamples(), 1);
    EXPECT_FLOAT_EQ(strategic->getValuesA()[1], defence);
    EXPECT_FLOAT_EQ(area->getThreatValue(1), defence * 1.5f * (share + 1.0f));
    EXPECT_EQ(area->getHostileStrengthByType(1)->getSamples(), 1);
}

TEST_F(StrategicEvaluationTest, AnOwnedAreaWithoutEnemiesWantsTwo)
{
    place(1, 10, 10, true);
    squads.available = 7;
    area->setStatus(1, StatusMap::Owned);
    update();
    EXPECT_EQ(area->getWantedStrength(1), 2);
    EXPECT_EQ(area->getAssignedStrength(1), 7);
    EXPECT_EQ(squads.lastStrengthIndex, 0);
    area->setAttackMode(1, false);
    update();
    EXPECT_EQ(squads.lastStrengthIndex, 1);
    // The mean hostile defence strength is 0: so is the threat.
    EXPECT_EQ(area->getThreatValue(1), 0.0f);
}

TEST_F(StrategicEvaluationTest, ControlPointStatusAndLosingIt)
{
    // Held by side 1 at 0.5: Neutral, losing, changed.
    controlPoint(1, 0.5f);
    area->setStatus(1, StatusMap::Owned);
    EXPECT_TRUE(update());
    EXPECT_EQ(area->getStatus(1), StatusMap::Neutral);
    EXPECT_TRUE(area->isLosingControlPoint(1));
    EXPECT_FLOAT_EQ(area->getControlPointValue(), 0.5f);

    // Held firmly: Owned, no longer losing; from Neutral that is a change.
    world.game.controlPoints[5].progress = 1.0f;
    EXPECT_TRUE(update());
    EXPECT_EQ(area->getStatus(1), StatusMap::Owned);
    EXPECT_FALSE(area->isLosingControlPoint(1));
    EXPECT_FALSE(update());

    // Owner 0 after Owned: Neutral and changed; owner 2: Hostile.
    world.game.controlPoints[5].team = 0;
    EXPECT_TRUE(update());
    EXPECT_EQ(area->getStatus(1), StatusMap::Neutral);
    world.game.controlPoints[5].team = 2;
    EXPECT_FALSE(update());
    EXPECT_EQ(area->getStatus(1), StatusMap::Hostile);
    EXPECT_TRUE(area->isControlPointTakeable());
    world.game.controlPoints[5].takeable = false;
    EXPECT_FALSE(area->isControlPointTakeable());
    EXPECT_FALSE(neighbour->isControlPointTakeable());
    EXPECT_EQ(neighbour->getControlPointValue(), 1.0f);
}

TEST_F(StrategicEvaluationTest, StrategyModifiersScaleBothTemperatures)
{
    Strategy strategy("s");
    strategy.setStrategicObjectsModifier(AIStrategicObject::Flank, 2.0f, StatusMap::Owned);
    strategy.setStrategicObjectsModifier(AIStrategicObject::Bridge, 100.0f, StatusMap::Hostile);
    strategy.setStrategicObjectsModifier(AIStrategicObject::Front, 3.0f, StatusMap::Owned);
    strategy.setStrategicObjectsModifier(AIStrategicObject::Safe, 5.0f, StatusMap::Owned);
    strategy.setStrategicObjectsModifier(AIStrategicObject::Enemy, 7.0f, StatusMap::Hostile);
    strategy.setSpecificObjectModifier(area->getIndex(), 0.5f);
    area->setObjectTypeFlags(std::uint32_t{1} << AIStrategicObject::Flank);
    area->setStatus(1, StatusMap::Owned);
    neighbour->setStatus(1, StatusMap::Neutral);
    const float basic = area->getTemperature(1);
    EXPECT_FLOAT_EQ(strategy.getObjectModifierRow(StatusMap::Owned)[AIStrategicObject::Flank], 2.0f);
    EXPECT_FLOAT_EQ(area->applyStrategyModifiers(strategy, 1), basic * 2.0f * 5.0f * 0.5f);
    EXPECT_FLOAT_EQ(area->getUnarmedTemperature(1), basic * 2.0f * 5.0f * 0.5f);

    // A hostile neighbour makes it a front.
    neighbour->setStatus(1, StatusMap::Hostile);
    area->applyStrategyModifiers(strategy, 1);
    const float modified = basic * 2.0f * 5.0f * 0.5f;
    EXPECT_FLOAT_EQ(area->getTemperature(1), modified * 2.0f * 3.0f * 0.5f);
    // Hostile: the hostile row's Flank (1) and Enemy columns.
    area->setStatus(1, StatusMap::Hostile);
    const float before = area->getTemperature(1);
    EXPECT_FLOAT_EQ(area->applyStrategyModifiers(strategy, 1), before * 7.0f * 0.5f);
}

TEST_F(StrategicEvaluationTest, DefenceAttackAndThreatValues)
{
    const float basic = area->getTemperature(1);
    area->setStatus(1, StatusMap::Neutral);
    EXPECT_EQ(area->getDefenceValue(1), 0.0f);

    area->setStatus(1, StatusMap::Owned);
    neighbour->setStatus(1, StatusMap::Owned);
    EXPECT_FLOAT_EQ(area->getDefenceValue(1), 2.0f * basic);
    neighbour->setStatus(1, StatusMap::Neutral);
    EXPECT_FLOAT_EQ(area->getDefenceValue(1), 2.0f * basic * 1.25f);
    neighbour->setStatus(1, StatusMap::Hostile);
    EXPECT_FLOAT_EQ(area->getDefenceValue(1), 2.0f * basic * 1.5f);

    // Attack: a hostile area next to an owned one, by the squad distance.
    place(2, 10, 10, true, 0, 2);
    update();
    ASSERT_EQ(area->getStatus(1), StatusMap::Hostile);
    const float threat = area->getThreatValue(1);
    EXPECT_FLOAT_EQ(threat, 2.0f * 1.5f); // defence mean 2, no friendly share
    const float t = area->getTemperature(1);
    neighbour->setStatus(1, StatusMap::Owned);
    const struct {
        float distance;
        float expected;
    } cases[] = {
        {1.0f, -threat},
        {100000.0f, -threat},
        {std::numeric_limits<float>::max(), -threat},
        {50.0f, 100.0f / 50.0f * t * 1.25f - threat},
    };
    for (const auto& c : cases) {
        squads.distance = c.distance;
        EXPECT_FLOAT_EQ(area->getAttackValue(1), c.expected) << c.distance;
    }
    strategic::setAreaSquads(nullptr);
    EXPECT_FLOAT_EQ(area->getAttackValue(1), -threat);
    strategic::setAreaSquads(&squads);
    // Owned areas and areas with no owned neighbour answer -threat.
    neighbour->setStatus(1, StatusMap::Neutral);
    EXPECT_FLOAT_EQ(area->getAttackValue(1), -threat);
}

TEST_F(StrategicEvaluationTest, SquadsAreOrderedUntilTheAreaIsSatisfied)
{
    place(1, 10, 10, true);
    area->setStatus(1, StatusMap::Owned);
    update(); // wanted 2
    ASSERT_EQ(area->getWantedStrength(1), 2);

    area->setAssignedStrength(1, 2);
    EXPECT_TRUE(area->assignUnitsUntilSatisfied(1, side));
    EXPECT_EQ(squads.requests, 0);

    area->setAssignedStrength(1, 0);
    squads.free = {{11, 1}, {12, 4}, {13, 4}};
    EXPECT_TRUE(area->assignUnitsUntilSatisfied(1, side));
    ASSERT_EQ(side.orders.size(), 2u);
    EXPECT_EQ(side.orders[0].squad, 11);
    EXPECT_EQ(side.orders[1].squad, 12);
    EXPECT_TRUE(side.orders[0].defend); // owned and not losing
    EXPECT_EQ(side.orders[0].point, area->getReferencePoint(1));
    EXPECT_EQ(area->getAssignedStrength(1), 5);
    EXPECT_FLOAT_EQ(area->getAssignmentRatio(1), 2.5f);

    // Not satisfied when the squads run out; an attack order for a hostile area.
    area->setStatus(1, StatusMap::Hostile);
    area->setAssignedStrength(1, -10);
    EXPECT_FALSE(area->assignUnitsUntilSatisfied(1, side));
    ASSERT_EQ(side.orders.size(), 3u);
    EXPECT_FALSE(side.orders[2].defend);

    // assignUnits takes at most the count and answers how many it got.
    squads.free = {{21, 1}, {22, 1}, {23, 1}};
    EXPECT_EQ(area->assignUnits(2, 1, side), 2);
    EXPECT_EQ(squads.free.size(), 1u);
    EXPECT_EQ(area->assignUnits(5, 1, side), 1);
}

TEST_F(StrategicEvaluationTest, SurplusUnitsAreReleasedFromElsewhereFirst)
{
    Placed& present = place(1, 10, 10, true, 1, 1);
    Placed& strong = place(1, 700, 700, true, 9, 9);
    Placed& weak = place(1, 710, 700, true, 5, 5);
    enlist(present, 10);
    enlist(strong, 11);
    enlist(weak, 12);
    for (int unit : {10, 11, 12, 13}) // 13 has no record any more
        area->addAssignedUnit(unit, 1);
    area->addPresentUnit(10, 1);
    ASSERT_FLOAT_EQ(weak.record()->getUnit()->getStrengthPerStrategicType()[0], 5.0f);

    // A hostile unit of defence strength 2 in an owned area: wanted 2 x 2.
    place(2, 20, 20, true, 0, 2);
    area->setStatus(1, StatusMap::Owned);
    squads.available = 10;
    update();
    ASSERT_EQ(area->getStatus(1), StatusMap::Owned);
    ASSERT_EQ(area->getWantedStrength(1), 4);

    // (10 - 5) / 4 = 1.25 >= 1.1: the weakest unit from elsewhere goes.
    EXPECT_TRUE(area->releaseSurplusUnit(1, side));
    ASSERT_EQ(side.released.size(), 1u);
    EXPECT_EQ(side.released[0], std::make_pair(area->getIndex(), 12));
    EXPECT_EQ(area->getAssignedStrength(1), 5);
    EXPECT_EQ(area->getAssignedUnitSet(1)->count(13), 0u); // erased on the walk

    // (5 - 5) / 4 = 0: nothing released, still true.
    EXPECT_TRUE(area->releaseSurplusUnit(1, side));
    EXPECT_EQ(side.released.size(), 1u);
    // Below the wanted strength: false.
    area->setAssignedStrength(1, 3);
    EXPECT_FALSE(area->releaseSurplusUnit(1, side));

    EXPECT_TRUE(AIStrategicObject::isUnitUsable(10, 1));
    EXPECT_FALSE(AIStrategicObject::isUnitUsable(13, 1));
}

TEST_F(StrategicEvaluationTest, UnitSetsAndWithdrawal)
{
    area->addAvailableAttacker(4, 1);
    area->addAvailableDefender(5, 1);
    area->addPresentUnit(6, 1);
    EXPECT_TRUE(area->removeAvailableAttacker(4, 1));
    EXPECT_FALSE(area->removeAvailableAttacker(4, 1));
    EXPECT_FALSE(area->removeAvailableDefender(4, 1));
    EXPECT_TRUE(area->removeAvailableDefender(5, 1));
    EXPECT_TRUE(area->isPresent(6, 1));
    EXPECT_FALSE(area->isPresent(6, 2));
    area->removePresentUnit(6, 1);
    EXPECT_FALSE(area->isPresent(6, 1));
    EXPECT_EQ(area->getPresentUnits(3), nullptr);

    EXPECT_EQ(area->withdrawSquads(1, side), 3);
    side.disabled = true;
    EXPECT_EQ(area->withdrawSquads(1, side), 0);
    EXPECT_EQ(area->getAssignmentRatio(1), 1.0f); // nothing wanted
}

} // namespace
} // namespace ai
