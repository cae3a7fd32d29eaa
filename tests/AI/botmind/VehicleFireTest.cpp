// The vehicle fire behaviour and its two patterns, and running over
// soldiers: the target scores (crew, sight, heading, motion and range), the
// keep rule, the aim-and-drive stick on the ground, the hunted aircraft,
// the urgency curve; the plane's plans (air and ground targets, the flight
// home, bombing positions, refusals) and the helicopter's (its weapon
// choice, the trigger pace, the move away and back), as the plan dump
// prints them; and the run-over urgency over a small navigation mesh.

#include "PlanWalk.h"
#include "AI/AIBotActionPlan/BAPAMoveTo.h"
#include "AI/AIBotActionPlan/BAPAMoveToObject.h"
#include "AI/AIBotActionPlan/BAPARunOverObject.h"
#include "AI/AIBotActionPlan/BAPDataStatements.h"
#include "AI/AIBotActionPlan/BAPIf.h"
#include "AI/AIBotActionPlan/BAPWhile.h"
#include "AI/AIBotActionPlan/BAPConditionTime.h"
#include "AI/AIBotActionPlan/BAPInfoWrapper.h"
#include "AI/AIBotBehaviourPattern/BBFire3d.h"
#include "AI/AIBotBehaviourPattern/BBRunOverSoldier.h"
#include "AI/AIBotBehaviourPattern/BehaviourRegistry.h"
#include "AI/AIBotBehaviourPattern/VehicleFirePatterns.h"
#include "AI/AIPathFinding/NavMesh/PathFindingManager.h"
#include "AI/AIPathFinding/NavMesh/PathFindingMap.h"
#include "AI/AIPathFinding/NavMesh/QuadTreeManager.h"
#include "AI/Interface/IAITerrain.h"
#include "AI/Main/AIInformationCourier.h"
#include "AI/Main/AISettings.h"
#include "AI/Main/BotManager.h"
#include "AI/Main/InformationComponent.h"
#include "AI/Main/MobileInformation.h"
#include "AI/Main/PredefinedCurves.h"
#include "AI/Main/SensingAgent.h"
#include "AI/Main/TargetRecord.h"
#include "AIConsoleHarness.h"
#include "NavMeshFixtures.h"
#include "PathFindingFixtures.h"
#include "PatternFixtures.h"
#include "SensingFixtures.h"
#include "StrategicSideFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>

namespace ai {
namespace {

using test::PatternFixture;
using test::PlacedObject;

using test::all;

std::string printed(const BAPCondition* condition)
{
    std::ostringstream out;
    printCondition(condition, out);
    return out.str();
}

constexpr int kFire = 3;
constexpr int kRunOver = 4;

// A level of the given extent from its origin; every player stands inside
// the combat area while inZone is set.
class LevelTerrain final : public IAITerrain {
public:
    float getHeight(float, float) override { return {}; }
    float getHeightAbove(const math::Vec3&) override { return {}; }
    float getSurfaceHeight(float, float) override { return {}; }
    float getSurfaceHeightAt(const math::Vec3&) override { return {}; }
    int getReservedValue(int, int) override { return {}; }
    int getReservedIndex() override { return {}; }
    bool isInCombatArea(IAIPlayer*) override { return inZone; }
    void getNormal(float, float, math::Vec3&) override {}
    float getHeightNormalMaterial(float, float, math::Vec3&, std::uint8_t&) override { return {}; }
    float getSlope(float, float) override { return {}; }
    float getSecondaryHeight(float, float) override { return {}; }
    float getDefaultLevel() override { return {}; }
    bool castRay(const math::Vec3&, const math::Vec3&, float, AITerrainHit&) override { return {}; }
    int getWidth() override { return width; }
    int getDepth() override { return depth; }
    int getMinX() override { return minX; }
    int getMinZ() override { return minZ; }
    int getMaxX() override { return minX + width; }
    int getMaxZ() override { return minZ + depth; }
    int getHeightmapMinX() override { return {}; }
    int getHeightmapMinZ() override { return {}; }
    int getHeightmapMaxX() override { return {}; }
    int getHeightmapMaxZ() override { return {}; }
    bool lineQuery(const math::Vec3&, const math::Vec3&, math::Vec3&, float&, math::Vec3&, std::uint8_t*) override
    {
        return {};
    }
    bool getTriangle(const math::Vec3&, math::Vec3&, math::Vec3&, math::Vec3&, math::Vec3&, std::uint8_t&) override
    {
        return {};
    }
    bool getNeighbourTriangle(const math::Vec3&, const math::Vec3&, const math::Vec3&, int, math::Vec3&, math::Vec3&,
                              math::Vec3&, math::Vec3&, std::uint8_t&) override
    {
        return {};
    }
    void triangulateHeightmap(const AITerrainClip&, AITerrainVertices&, AITerrainEdges&, AITerrainTriangles&) override
    {
    }
    void triangulate(const AITerrainClip&, const math::Vec2&, const math::Vec2&, AITerrainVertices&, AITerrainEdges&,
                     AITerrainTriangles&) override
    {
    }

    int width = 1024;
    int depth = 512;
    int minX = -100;
    int minZ = 40;
    bool inZone = true;
};

// The bot manager's lookup of the bot that plays a player, answered from
// one pilot.
class PilotLookup final : public BotManager {
public:
    Bot* getBotByPlayerId(int playerId) const override { return playerId == pilotId ? pilot : nullptr; }
    int pilotId = -1;
    Bot* pilot = nullptr;
};

// An armed vehicle: a placed object with an Armament of scripted weapons.
struct ArmedObject {
    test::ScriptedArmament armament;
    test::ScriptedWeapon weapons[3];
    PlacedObject* placed = nullptr;
};

class VehicleFire : public ::testing::Test, public PatternFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(initialised);
        // AIMain builds the curves when it is made; the fixture has none.
        PredefinedCurves::buildFirst();
        world.classes().registerSimpleSingleton("IAITerrain", static_cast<IAITerrain*>(&terrain));
        AIInterfaceTable::fetch();
        sensing.gameTime = world.timer.gameTime;
        agent = std::make_unique<SensingAgent>(*bot, sensing);
        bot->setSensingAgent(agent.get());
    }
    void TearDown() override
    {
        dropPlan();
        bot->setSensingAgent(nullptr);
    }

    // The bot's own vehicle of the types at the origin heading +z, its
    // player the occupant; weapon 0 of strength 1 against type 0 and range
    // 300 (the others empty until a test fills them).
    PlacedObject& armOwn(std::uint32_t types, int weapons = 1)
    {
        m_own.placed = &placeArmed(types, math::Vec3(), weapons, 1);
        m_own.placed->object.occupant = player.index;
        own(m_own.placed->handle);
        bot->updateAirborneFlag();
        return *m_own.placed;
    }
    // An enemy ground vehicle (side 2), manned, of combat type 0, whose
    // crew is worth 5 against the bot's type.
    PlacedObject& enemy(const math::Vec3& where, std::uint32_t types = 0, const math::Vec3& velocity = math::Vec3())
    {
        PlacedObject& o = place(types ? types : bit(ITGround), where, velocity, 1.0f, 2);
        o.unit.occupied = true;
        o.unit.battle[0] = 5.0f;
        return o;
    }
    // The bot sees the object (visible, its side known); out of sight since
    // lost when lost > 0.
    TargetRecord& see(const PlacedObject& o, double lost = 0.0)
    {
        TargetRecord* record = agent->insertTarget(o.handle, o.object.transform.getTranslation(), 0, true, true, 2);
        record->flags = TFVisible | TFHadSide;
        if (lost > 0.0) {
            record->flags |= TFOutOfSight;
            record->lostTime = lost;
        }
        return *record;
    }
    float score(BBFire3d& fire, const PlacedObject& target, double lost, int& weapon)
    {
        BBFire3d::ScoreContext context;
        EXPECT_TRUE(BBFire3d::makeContext(*bot, context));
        return fire.scoreTarget(target.handle, *at(target.handle), lost, *bot, context, weapon);
    }
    std::unique_ptr<Behaviour> fire(const char* pattern = "BBPFire3d")
    {
        return build(*makeFire3dBuilder(), pattern, kFire);
    }
    static BBFire3d& as(Behaviour& b) { return static_cast<BBFire3d&>(b); }
    VehicleFirePattern& patternOf(Behaviour& b) { return *static_cast<VehicleFirePattern*>(b.getPattern()); }

    LevelTerrain terrain;
    test::ScriptedSensingWorld sensing;
    std::unique_ptr<SensingAgent> agent;
    ArmedObject m_own;

private:
    PlacedObject& placeArmed(std::uint32_t types, const math::Vec3& where, int weapons, int side)
    {
        m_objects.emplace_back();
        PlacedObject& o = m_objects.back();
        o.object.mobile = &o.mobile;
        o.object.physical = &o.physical;
        o.object.controlInfo = &o.control;
        o.object.unit = &o.unit;
        o.object.armament = &m_own.armament;
        o.unit.equipment = 3;
        o.physical.radius = 2.0f;
        o.mobile.topSpeed = 50.0f;
        o.object.place(where.x, where.y, where.z);
        o.object.objectId = 900;
        o.seat.carrier = &o.object;
        o.object.parts.push_back(&o.seat);
        for (int i = 0; i < weapons; ++i) {
            test::ScriptedWeapon& w = m_own.weapons[i];
            w.maxRange = 300.0f;
            w.strengths[0] = i == 0 ? 1.0f : 0.0f;
            m_own.armament.weapons[static_cast<std::size_t>(i)] = &w;
        }
        o.handle = record(o.object, types, side, {PITUnit, PITMobile, PITPhysical, PITControlInfo, PITArmament});
        return o;
    }
    std::deque<PlacedObject> m_objects;
};

// ---- The behaviour.

// Heading: ahead counts twice, to the side once, behind half (the floor).
// Sight: 20 s out of view halves the score, 60 s quarters it.
TEST_F(VehicleFire, ScoreFollowsHeadingAndSight)
{
    armOwn(bit(ITGround));
    auto b = fire();
    const PlacedObject& ahead = enemy(math::Vec3(0.0f, 0.0f, 100.0f));
    const PlacedObject& aside = enemy(math::Vec3(100.0f, 0.0f, 0.0f));
    const PlacedObject& behind = enemy(math::Vec3(0.0f, 0.0f, -100.0f));
    int weapon = -1;
    const float front = score(as(*b), ahead, 0.0, weapon);
    ASSERT_GT(front, 0.0f);
    EXPECT_EQ(weapon, 0);
    EXPECT_NEAR(score(as(*b), aside, 0.0, weapon) / front, 0.5f, 1e-5f);
    EXPECT_NEAR(score(as(*b), behind, 0.0, weapon) / front, 0.25f, 1e-5f);

    const double now = world.timer.gameTime;
    const struct {
        double away;
        float share;
    } sight[] = {{20.0, 0.5f}, {60.0, 0.25f}, {0.0, 1.0f}};
    for (const auto& s : sight)
        EXPECT_NEAR(score(as(*b), ahead, s.away > 0.0 ? now - s.away : 0.0, weapon) / front, s.share, 1e-5f)
            << s.away;
}

// The side's strategic AI gives the bot its home area as objective: a crew
// scores three quarters when the bot stands outside it, three quarters
// again when the target does too; without an objective, or with a home id
// that names no area, nothing changes.
TEST_F(VehicleFire, TheObjectiveTheSidesStrategicAIGivesWeighsTheScore)
{
    armOwn(bit(ITGround));
    auto b = fire();
    const PlacedObject& target = enemy(math::Vec3(0.0f, 0.0f, 100.0f));
    int weapon = -1;
    const float plain = score(as(*b), target, 0.0, weapon);
    ASSERT_GT(plain, 0.0f);

    test::StrategicSide strategic;
    ASSERT_TRUE(strategic.ready());
    ASSERT_NE(strategic.area("bot", 5, 5), nullptr);
    ASSERT_NE(strategic.area("target", 5, 105), nullptr);
    ASSERT_NE(strategic.area("elsewhere", -200, -200), nullptr);
    const struct {
        const char* home; // "" for no record, "?" for an id naming no area
        float share;
    } cases[] = {{"", 1.0f}, {"?", 1.0f}, {"bot", 0.75f}, {"target", 0.75f}, {"elsewhere", 0.5625f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.home);
        const std::string home = c.home;
        strategic.sai.homes.clear();
        if (home == "?")
            strategic.sai.homes[bot->getPlayerIndex()] = 17;
        else if (!home.empty())
            strategic.sai.homes[bot->getPlayerIndex()] = strategic.objects.findArea(home)->getIndex();
        EXPECT_NEAR(score(as(*b), target, 0.0, weapon) / plain, c.share, 1e-5f);
    }
}

// Empty vehicles and unmanned objects score nothing; so does a target of
// the bot's own side, a wreck, and one no weapon with ammunition hurts.
TEST_F(VehicleFire, TargetsWithoutAControllingPlayerScoreNothing)
{
    armOwn(bit(ITGround));
    auto b = fire();
    int weapon = -1;
    PlacedObject& empty = enemy(math::Vec3(0.0f, 0.0f, 50.0f));
    empty.unit.occupied = false;
    EXPECT_EQ(score(as(*b), empty, 0.0, weapon), 0.0f);
    PlacedObject& statue = enemy(math::Vec3(0.0f, 0.0f, 50.0f), bit(ITStructure));
    statue.unit.occupied = false;
    EXPECT_EQ(score(as(*b), statue, 0.0, weapon), 0.0f);
    // A soldier on foot is held by his own player: he is a target.
    PlacedObject& soldier = enemy(math::Vec3(0.0f, 0.0f, 50.0f), bit(ITSoldier));
    EXPECT_GT(score(as(*b), soldier, 0.0, weapon), 0.0f);
    soldier.unit.occupied = false;
    EXPECT_EQ(score(as(*b), soldier, 0.0, weapon), 0.0f);

    PlacedObject& manned = enemy(math::Vec3(0.0f, 0.0f, 50.0f));
    ASSERT_GT(score(as(*b), manned, 0.0, weapon), 0.0f);
    manned.physical.hitPoints = 0.0f;
    EXPECT_EQ(score(as(*b), manned, 0.0, weapon), 0.0f);
    manned.physical.hitPoints = 100.0f;
    m_own.weapons[0].ammoCount = 0;
    EXPECT_EQ(score(as(*b), manned, 0.0, weapon), 0.0f);
    EXPECT_EQ(weapon, -1);
    // Unlimited ammunition (-1) counts as having some.
    m_own.weapons[0].ammoCount = -1;
    EXPECT_GT(score(as(*b), manned, 0.0, weapon), 0.0f);
}

// Bad numbers from content and the game: a target on the bot's own spot,
// straight above it, weapons of range 0, all give finite scores.
TEST_F(VehicleFire, DegenerateGeometryAndRangesStayFinite)
{
    armOwn(bit(ITGround));
    auto b = fire();
    int weapon = -1;
    const math::Vec3 spots[] = {math::Vec3(), math::Vec3(0.0f, 80.0f, 0.0f), math::Vec3(0.0f, 0.0f, 5000.0f)};
    for (const math::Vec3& spot : spots) {
        const PlacedObject& t = enemy(spot);
        for (float range : {300.0f, 0.0f, -5.0f}) {
            m_own.weapons[0].maxRange = range;
            const float s = score(as(*b), t, 0.0, weapon);
            EXPECT_TRUE(std::isfinite(s)) << spot.y << " " << range;
            EXPECT_GE(s, 0.0f);
            if (range <= 0.0f) {
                EXPECT_EQ(s, 0.0f) << "no reach, no range factor";
            }
        }
    }
}

// keptScore 10 against a best of 11.9: the bot stays with its target while
// the best wants the same weapon, switches target and weapon at once when
// it wants another, and switches when the best reaches 1.24 times.
TEST_F(VehicleFire, KeepRuleWithTheWeaponSwitch)
{
    armOwn(bit(ITGround), 2);
    // Weapon 1 alone hurts type 1 (whose weight is three times type 0's).
    m_own.weapons[1].strengths[1] = 1.19f / 3.0f;
    // The range factors: 0.5 at 450 m, 0.595 at 364.5 m, 0.62 at 342 m.
    const struct {
        const char* what;
        float distance;
        int type;
        bool switches;
        int weapon;
    } cases[] = {
        {"1.19 times, same weapon", 364.5f, 0, false, 0},
        {"1.19 times, other weapon", 450.0f, 1, true, 1},
        {"1.24 times, same weapon", 342.0f, 0, true, 0},
    };
    for (const auto& c : cases) {
        auto b = fire();
        agent->clear();
        const PlacedObject& first = enemy(math::Vec3(0.0f, 0.0f, 450.0f));
        see(first);
        EXPECT_GT(b->evaluateUrgency(*bot, true, 1.0f), 0.0f) << c.what;
        ASSERT_EQ(b->getTarget(*bot), first.handle) << c.what;
        EXPECT_TRUE(b->needsReplan(*bot));
        PlacedObject& better = enemy(math::Vec3(0.0f, 0.0f, c.distance));
        better.physical.strengthType = c.type;
        see(better);
        int weapon = -1;
        const float ratio = score(as(*b), better, 0.0, weapon) / score(as(*b), first, 0.0, weapon);
        EXPECT_GT(ratio, 1.1f) << c.what;
        b->evaluateUrgency(*bot, true, 1.0f);
        EXPECT_EQ(b->getTarget(*bot), c.switches ? better.handle : first.handle) << c.what;
        EXPECT_EQ(as(*b).getWeaponChoice(*bot), c.switches ? c.weapon : 0) << c.what;
        EXPECT_EQ(patternOf(*b).getTargetHandle(*bot), b->getTarget(*bot)) << c.what;
        EXPECT_EQ(patternOf(*b).getTargetParam(*bot), c.weapon) << c.what;
        EXPECT_EQ(b->needsReplan(*bot), c.switches) << c.what;
        EXPECT_EQ(bot->getSelectedObject(), b->getTarget(*bot)) << c.what;
    }
}

// The urgency is the first curve of twice the score, times the scale: at
// a score of 0.5 and above it is the scale itself.
TEST_F(VehicleFire, UrgencyFollowsTheFirstCurve)
{
    armOwn(bit(ITGround));
    PlacedObject& t = enemy(math::Vec3(0.0f, 0.0f, 100.0f));
    see(t);
    for (float strength : {0.001f, 0.01f, 1.0f, 50.0f}) {
        m_own.weapons[0].strengths[0] = strength;
        auto b = fire();
        int weapon = -1;
        const float s = score(as(*b), t, 0.0, weapon);
        const float u = b->evaluateUrgency(*bot, true, 3.0f);
        if (s >= 0.5f)
            EXPECT_FLOAT_EQ(u, 3.0f) << strength;
        else
            EXPECT_FLOAT_EQ(u, PredefinedCurves::sampleFirst(2.0f * s) * 3.0f) << strength;
        EXPECT_GT(u, 0.0f);
    }
}

// A stick that aims and drives (the same input bit) fights only airborne.
TEST_F(VehicleFire, SharedAimAndDriveOnlyInTheAir)
{
    const struct {
        std::uint32_t types;
        bool fights;
    } cases[] = {{bit(ITGround), false}, {bit(ITAir), true}};
    for (const auto& c : cases) {
        PlacedObject& o = armOwn(c.types);
        o.control.drive = 0x3;
        o.control.aim = 0x2;
        PlacedObject& t = enemy(math::Vec3(0.0f, 0.0f, 100.0f));
        agent->clear();
        see(t);
        auto b = fire();
        const float u = b->evaluateUrgency(*bot, true, 1.0f);
        EXPECT_EQ(u > 0.0f, c.fights) << c.types;
        EXPECT_EQ(b->getPattern()->isActiveFor(*bot), c.fights);
        EXPECT_EQ(b->getTarget(*bot), c.fights ? t.handle : -1);
    }
}

// An enemy aircraft whose pilot has picked this bot is left alone.
TEST_F(VehicleFire, AircraftThatPickedTheBotIsIgnored)
{
    PilotLookup bots;
    ASSERT_EQ(BotManager::instance(), &bots);
    armOwn(bit(ITGround));
    m_own.armament.antiAircraft = 1;
    PlacedObject& jet = enemy(math::Vec3(0.0f, 0.0f, 100.0f), bit(ITAir));
    jet.object.occupant = 40;
    test::TestPlayer pilotPlayer;
    pilotPlayer.index = 40;
    Bot pilot(&pilotPlayer, 1, nullptr, 1.0f, 1, nullptr, std::make_unique<UrgencyState>(), &table, 2, nullptr,
              nullptr, false);
    bots.pilotId = 40;
    bots.pilot = &pilot;
    see(jet);
    auto b = fire();
    EXPECT_GT(b->evaluateUrgency(*bot, true, 1.0f), 0.0f) << "a pilot with another target";
    pilot.setSelectedObject(m_own.placed->handle);
    EXPECT_EQ(b->evaluateUrgency(*bot, true, 1.0f), 0.0f);
    EXPECT_EQ(b->getTarget(*bot), -1);
}

// The cheap pass keeps the urgency while the target exists; a target whose
// record is gone ends the engagement.
TEST_F(VehicleFire, CheapPassDropsAVanishedTarget)
{
    armOwn(bit(ITGround));
    PlacedObject& t = enemy(math::Vec3(0.0f, 0.0f, 100.0f));
    see(t);
    auto b = fire();
    const float u = b->evaluateUrgency(*bot, true, 1.0f);
    ASSERT_GT(u, 0.0f);
    EXPECT_EQ(b->evaluateUrgency(*bot, false, 9.0f), u);
    EXPECT_FALSE(b->needsReplan(*bot));
    ASSERT_NE(AIInformationCourier::instance(), nullptr);
    AIInformationCourier::instance()->releaseObjectInformation(t.handle);
    EXPECT_EQ(b->evaluateUrgency(*bot, false, 1.0f), 0.0f);
    EXPECT_TRUE(b->needsReplan(*bot));
    EXPECT_FALSE(b->getPattern()->isActiveFor(*bot));
}

// ---- The plane's pattern.

// Against a ground target with a direct weapon: line up and fire while in
// front within 0.9 to the range, pass over it otherwise; home to the level
// centre at 200 outside the zone until within 200 of it.
TEST_F(VehicleFire, PlaneAttacksAGroundTargetInPasses)
{
    armOwn(bit(ITAir));
    m_own.weapons[0].allowedDeviation = 3.0f;
    PlacedObject& t = enemy(math::Vec3(0.0f, 0.0f, 200.0f));
    see(t);
    auto b = fire();
    ASSERT_GT(b->evaluateUrgency(*bot, true, 1.0f), 0.0f);
    BAPStatement* p = plan(*b);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(text(p), R"(InfoWrapper(Fire)
{
	Serial combiner
	{
		/*Active serial statement*/
		ChangeWeapon
		Parallell combiner
		{
			ResetControls(Move  Look  Trigger)
			UseFlareOnMissileLock
			Serial combiner
			{
				/*Active serial statement*/
				while((ObjectExists && ObjectOccupied && NOT(ObjectHealth <= 0)))
				{
					/*Force update*/
					if(InsideBattleZone)
					{
						/*Force update*/
						if((ObjectInFront && ObjectDistance(0.9 <= [not calculated] <= 300)))
						{
							Parallell combiner
							{
								ICTurnLock
								Serial combiner
								{
									/*Active serial statement*/
									Parallell combiner
									{
										ResetControls(Look  Trigger)
										Trigger(PIWeaponSelect1)
										[
											StartCondition:  true
											StopCondition:   false
										]
									}
									if(WeaponMagAmmo)
									{
										Trigger(PIReload)
										[
											StartCondition:  true
											StopCondition:   false
										]
									}
									Parallell combiner
									{
										AimAt
										Trigger(PIFire)
										[
											StartCondition:  (ObjectDistance(0 <= [not calculated] <= 300) && Precision3d)
											StopCondition:   false
										]
									}
								}
							}
						}
						else
						{
							Parallell combiner
							{
								ICTurnLock
								Serial combiner
								{
									/*Active serial statement*/
									MoveToObject
								}
							}
						}
					}
					else
					{
						MoveTo
					}
				}
				ICTurnLock
			}
		}
	}
}
)");
    // Home: the level centre (origin plus half the extent) at height 200,
    // until within 200 of the zone; the pass flies at the target (value
    // 200, arriving at twice the two radii).
    const math::Vec3 centre = BBPFire3d::levelCentre();
    EXPECT_EQ(centre.x, 412.0f);
    EXPECT_EQ(centre.y, 200.0f);
    EXPECT_EQ(centre.z, 296.0f);
    const auto homes = all<BAPAMoveTo>(p);
    ASSERT_EQ(homes.size(), 1u);
    EXPECT_EQ(homes[0]->getTarget().x, centre.x);
    EXPECT_EQ(homes[0]->getTarget().y, centre.y);
    EXPECT_EQ(homes[0]->getTarget().z, centre.z);
    EXPECT_EQ(homes[0]->getAltitudeOffset(), 200.0f);
    EXPECT_EQ(homes[0]->getSpeed(), 50.0f);
    EXPECT_EQ(printed(homes[0]->getEndCondition()), "InsideBattleZone");
    const auto passes = all<BAPAMoveToObject>(p);
    ASSERT_EQ(passes.size(), 1u);
    EXPECT_EQ(passes[0]->getAltitudeOffset(), 200.0f);
    EXPECT_EQ(passes[0]->getFollowRadius(), 2.0f * (2.0f + 1.0f));

    // An indirect weapon: the pass at 350, home at 300.
    m_own.weapons[0].indirect = true;
    dropPlan();
    BAPStatement* bombing = plan(*b);
    ASSERT_EQ(all<BAPAMoveTo>(bombing).size(), 1u);
    EXPECT_EQ(all<BAPAMoveTo>(bombing)[0]->getAltitudeOffset(), 300.0f);
    EXPECT_EQ(all<BAPAMoveToObject>(bombing)[0]->getAltitudeOffset(), 350.0f);
    EXPECT_NE(text(bombing).find("BombPrecision3d"), std::string::npos);
}

// Against an air target: fire within 0.9 to the range with a line of fire,
// otherwise follow until within 0.8 to the range with a line of fire; a
// weapon of kind 1 fires on its lock alone.
TEST_F(VehicleFire, PlaneChasesAnAirTarget)
{
    armOwn(bit(ITAir));
    PlacedObject& t = enemy(math::Vec3(0.0f, 50.0f, 200.0f), bit(ITAir));
    see(t);
    auto b = fire();
    patternOf(*b).setTargetObject(*bot, t.handle, 0);
    BAPStatement* p = plan(*b);
    // The chase follows at half speed (value 50) until within 0.8 to the
    // range with a line of fire.
    const auto chases = all<BAPAMoveToObject>(p);
    ASSERT_EQ(chases.size(), 1u);
    EXPECT_EQ(chases[0]->getSlowSpeed(), 25.0f);
    EXPECT_EQ(chases[0]->getAltitudeOffset(), 50.0f);
    EXPECT_EQ(printed(chases[0]->getEndCondition()),
              "(ObjectDistance(0.8 <= [not calculated] <= 300) && ObjectLineOfFire)");
    EXPECT_EQ(text(p), R"(InfoWrapper(Fire)
{
	Serial combiner
	{
		/*Active serial statement*/
		ChangeWeapon
		Parallell combiner
		{
			ResetControls(Move  Look  Trigger)
			UseFlareOnMissileLock
			while((ObjectExists && ObjectOccupied && NOT(ObjectHealth <= 0)))
			{
				/*Force update*/
				if(InsideBattleZone)
				{
					if((ObjectDistance(0.9 <= [not calculated] <= 300) && ObjectLineOfFire))
					{
						Parallell combiner
						{
							/*Force update*/
							if(WeaponMagAmmo)
							{
								Trigger(PIReload)
								[
									StartCondition:  true
									StopCondition:   false
								]
							}
							Serial combiner
							{
								/*Active serial statement*/
								Parallell combiner
								{
									ResetControls(Look  Trigger)
									Trigger(PIWeaponSelect1)
									[
										StartCondition:  true
										StopCondition:   false
									]
								}
								if(WeaponMagAmmo)
								{
									Trigger(PIReload)
									[
										StartCondition:  true
										StopCondition:   false
									]
								}
								Parallell combiner
								{
									AimAt
									Trigger(PIFire)
									[
										StartCondition:  (ObjectDistance(0 <= [not calculated] <= 300) && Precision3d)
										StopCondition:   false
									]
								}
							}
						}
					}
					else
					{
						MoveToObject
					}
				}
				else
				{
					MoveTo
				}
			}
		}
	}
}
)");
    dropPlan();
    m_own.weapons[0].weaponKind = 1;
    EXPECT_EQ(text(plan(*b)), R"(InfoWrapper(Fire)
{
	Serial combiner
	{
		/*Active serial statement*/
		ChangeWeapon
		Parallell combiner
		{
			ResetControls(Move  Look  Trigger)
			UseFlareOnMissileLock
			while((ObjectExists && ObjectOccupied && NOT(ObjectHealth <= 0)))
			{
				/*Force update*/
				if(InsideBattleZone)
				{
					if((ObjectDistance(0.9 <= [not calculated] <= 300) && ObjectLineOfFire))
					{
						Parallell combiner
						{
							/*Force update*/
							if(WeaponMagAmmo)
							{
								Trigger(PIReload)
								[
									StartCondition:  true
									StopCondition:   false
								]
							}
							Serial combiner
							{
								/*Active serial statement*/
								Parallell combiner
								{
									ResetControls(Look  Trigger)
									Trigger(PIWeaponSelect1)
									[
										StartCondition:  true
										StopCondition:   false
									]
								}
								if(WeaponMagAmmo)
								{
									Trigger(PIReload)
									[
										StartCondition:  true
										StopCondition:   false
									]
								}
								Parallell combiner
								{
									AimAt
									Trigger(PIFire)
									[
										StartCondition:  (ObjectDistance(0 <= [not calculated] <= 300) && WeaponHasLockOnTarget)
										StopCondition:   false
									]
								}
							}
						}
					}
					else
					{
						MoveToObject
					}
				}
				else
				{
					MoveTo
				}
			}
		}
	}
}
)");
}

// Refusals: weapon index -1 (the game object refreshes its parts once),
// a position hand-over with object -1, a position without a weapon.
TEST_F(VehicleFire, PlaneRefusals)
{
    PlacedObject& o = armOwn(bit(ITAir));
    PlacedObject& t = enemy(math::Vec3(0.0f, 0.0f, 200.0f));
    auto b = fire();
    VehicleFirePattern& pattern = patternOf(*b);
    pattern.setTargetObject(*bot, t.handle, -1);
    EXPECT_EQ(plan(*b), nullptr);
    EXPECT_EQ(o.object.componentUpdates, 1);
    pattern.setTargetPoint(*bot, -1, math::Vec3(0.0f, 0.0f, 300.0f), 0);
    EXPECT_EQ(plan(*b), nullptr);
    pattern.setTargetPoint(*bot, 77, math::Vec3(0.0f, 0.0f, 300.0f), -1);
    EXPECT_EQ(plan(*b), nullptr);
    pattern.setTargetPoint(*bot, 77, math::Vec3(0.0f, std::numeric_limits<float>::quiet_NaN(), 300.0f), 0);
    EXPECT_EQ(plan(*b), nullptr);
    // A position with a weapon: the bombing run.
    pattern.setTargetPoint(*bot, 77, math::Vec3(0.0f, 0.0f, 300.0f), 0);
    EXPECT_EQ(text(plan(*b)), R"(InfoWrapper(Fire)
{
	Serial combiner
	{
		/*Active serial statement*/
		ChangeWeapon
		Parallell combiner
		{
			ResetControls(Move  Look  Trigger)
			UseFlareOnMissileLock
			Serial combiner
			{
				/*Active serial statement*/
				/*Force update*/
				if(InsideBattleZone)
				{
					/*Force update*/
					if((ObjectDistance[not calculated] < 300 && ObjectDistance[0] > 0.9 && ObjectInFront))
					{
						Parallell combiner
						{
							ICTurnLock
							Serial combiner
							{
								/*Active serial statement*/
								Parallell combiner
								{
									ResetControls(Look  Trigger)
									Trigger(PIWeaponSelect1)
									[
										StartCondition:  true
										StopCondition:   false
									]
								}
								if(WeaponMagAmmo)
								{
									Trigger(PIReload)
									[
										StartCondition:  true
										StopCondition:   false
									]
								}
								Parallell combiner
								{
									AimAt
									Trigger(PIFire)
									[
										StartCondition:  (BombPrecision3d)
										StopCondition:   false
									]
								}
							}
						}
					}
					else
					{
						Parallell combiner
						{
							ICTurnLock
							Serial combiner
							{
								/*Active serial statement*/
								MoveTo
							}
						}
					}
				}
				else
				{
					MoveTo
				}
				ICTurnLock
			}
		}
	}
}
)");
}

// ---- The helicopter's pattern.

// The handed-over weapon wins unless another is more than three times as
// strong; no weapon with ammunition, no plan.
TEST_F(VehicleFire, HelicopterChoosesItsWeaponAgain)
{
    armOwn(bit(ITHelicopter) | bit(ITAir), 2);
    PlacedObject& t = enemy(math::Vec3(0.0f, 0.0f, 100.0f));
    auto b = fire("BBPHeliFire3d");
    const struct {
        float other;
        int chosen;
    } cases[] = {{2.9f, 0}, {3.1f, 1}};
    for (const auto& c : cases) {
        m_own.weapons[1].strengths[0] = c.other;
        patternOf(*b).setTargetObject(*bot, t.handle, 0);
        dropPlan();
        auto* wrapper = dynamic_cast<BAPInfoWrapper::BAPInfoWrapperForTarget*>(plan(*b));
        ASSERT_NE(wrapper, nullptr) << c.other;
        EXPECT_EQ(static_cast<int>(wrapper->getValue1()), c.chosen) << c.other;
        EXPECT_EQ(m_own.armament.current, c.chosen) << c.other;
    }
    dropPlan();
    m_own.weapons[0].ammoCount = 0;
    m_own.weapons[0].clips = {};
    m_own.weapons[1].ammoCount = 0;
    m_own.weapons[1].clips = {};
    EXPECT_EQ(plan(*b), nullptr);
    EXPECT_EQ(m_own.placed->object.componentUpdates, 1);
}

// The trigger's pace: fire rate x 1.5 presses a minute, fewer as the skill
// falls; none for -1; with skill 0 a rate whose 1.5 times truncates to 4 or
// less fires once and never again.
TEST_F(VehicleFire, HelicopterTriggerPace)
{
    const struct {
        int rate;
        float skill;
        int presses;
    } cases[] = {
        {-1, 0.5f, -1}, {600, 1.0f, 900}, {600, 0.5f, 540}, {3, 0.0f, 0}, {2, 0.0f, 0},
        {4, 0.0f, 1},   {0, 1.0f, 0},     {-7, 1.0f, 0},
        // 1.5 times the largest rate does not fit an int: as many as fit.
        {std::numeric_limits<int>::max(), 1.0f, std::numeric_limits<int>::max()},
        {std::numeric_limits<int>::min(), 1.0f, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BBPHeliFire3d::pressesPerMinute(c.rate, c.skill), c.presses) << c.rate << " " << c.skill;
    // A skill that is no number paces as skill 0.
    EXPECT_EQ(BBPHeliFire3d::pressesPerMinute(600, std::numeric_limits<float>::quiet_NaN()),
              BBPHeliFire3d::pressesPerMinute(600, 0.0f));

    // The pace condition of a rate that never fires again answers at its
    // first test only.
    BAPConditionTime never(std::numeric_limits<double>::infinity(), false, true);
    EXPECT_TRUE(never.evaluate(*bot));
    for (double later : {1.0, 1e6, 1e12}) {
        world.timer.gameTime += later;
        EXPECT_FALSE(never.evaluate(*bot)) << later;
    }

    // In a plan: a paced weapon gets the time condition, an unpaced one not.
    armOwn(bit(ITHelicopter) | bit(ITAir));
    PlacedObject& t = enemy(math::Vec3(0.0f, 0.0f, 100.0f));
    auto b = fire("BBPHeliFire3d");
    patternOf(*b).setTargetObject(*bot, t.handle, 0);
    m_own.weapons[0].fireRate = 2;
    EXPECT_NE(text(plan(*b)).find("Time"), std::string::npos);
    m_own.weapons[0].fireRate = -1;
    dropPlan();
    EXPECT_EQ(text(plan(*b)).find("Time"), std::string::npos);
}

// A bot whose plan the decision finds running.
class RunningPlanBot final : public Bot {
public:
    using Bot::Bot;
    bool isPlanRunning() const override { return true; }
};

// A rebuild that keeps the running fire plan keeps what that plan pressed:
// the decision follows the bot's update in the same step, and clearing the
// buttons there took back every one-step press of the trigger before the
// game read it. A fresh plan still starts from released buttons.
TEST_F(VehicleFire, AKeptFirePlanKeepsItsPressedTrigger)
{
    bot->setSensingAgent(nullptr);
    bot = std::make_unique<RunningPlanBot>(&player, 0, nullptr, 1.0f, 1, nullptr, std::make_unique<UrgencyState>(),
                                           &table, 1, nullptr, nullptr, false);
    agent = std::make_unique<SensingAgent>(*bot, sensing);
    bot->setSensingAgent(agent.get());
    armOwn(bit(ITHelicopter) | bit(ITAir));
    PlacedObject& t = enemy(math::Vec3(0.0f, 0.0f, 100.0f));
    for (const char* pattern : {"BBPHeliFire3d", "BBPFire3d"}) {
        auto b = fire(pattern);
        patternOf(*b).setTargetObject(*bot, t.handle, 0);
        BAPStatement* first = plan(*b);
        ASSERT_NE(first, nullptr) << pattern;
        ASSERT_TRUE(bot->setInput(game::PIFire, 1.0f)) << pattern;
        EXPECT_EQ(plan(*b), first) << pattern;
        EXPECT_EQ(bot->getInput(game::PIFire), 1.0f) << pattern;
        dropPlan();
        ASSERT_NE(plan(*b), nullptr) << pattern;
        EXPECT_EQ(bot->getInput(game::PIFire), 0.0f) << pattern;
        dropPlan();
    }
}

TEST_F(VehicleFire, HelicopterMovesAwayAndBackAndClosesOutsideTheZone)
{
    armOwn(bit(ITHelicopter) | bit(ITAir));
    // 20 m off in the ground plane, 80 m above.
    PlacedObject& t = enemy(math::Vec3(0.0f, 80.0f, 20.0f));
    auto b = fire("BBPHeliFire3d");
    patternOf(*b).setTargetObject(*bot, t.handle, 0);
    BAPStatement* p = plan(*b);
    // Away 150 and back (value 50) twice; outside the zone closing (value
    // 25); both end within 30 in the ground plane.
    const auto aways = all<BAPAMoveAwayFromObject>(p);
    ASSERT_EQ(aways.size(), 2u);
    EXPECT_EQ(aways[0]->getDistance(), 150.0f);
    const auto moves = all<BAPAMoveToObject>(p);
    ASSERT_EQ(moves.size(), 3u);
    const float values[] = {50.0f, 50.0f, 25.0f};
    for (std::size_t i = 0; i < moves.size(); ++i) {
        EXPECT_EQ(moves[i]->getAltitudeOffset(), values[i]) << i;
        EXPECT_EQ(moves[i]->getFollowRadius(), 2.0f * (2.0f + 1.0f)) << i;
        EXPECT_EQ(printed(moves[i]->getEndCondition()), "ObjectDistance(0 <= [not calculated] <= 30)") << i;
        EXPECT_TRUE(moves[i]->getEndCondition()->evaluate(*bot)) << "measured in the ground plane " << i;
    }
    EXPECT_EQ(text(p), R"(InfoWrapper(Fire)
{
	Serial combiner
	{
		/*Active serial statement*/
		while((ObjectExists && ObjectOccupied && NOT(ObjectHealth <= 0)))
		{
			Parallell combiner
			{
				ResetControls(Move  Look  Trigger)
				UseFlareOnMissileLock
				/*Force update*/
				if(InsideBattleZone)
				{
					/*Force update*/
					if((ObjectLineOfFire && ObjectDistance(20 <= [not calculated] <= 300) && ObjectInFront))
					{
						Parallell combiner
						{
							/*Force update*/
							if(WeaponMagAmmo)
							{
								Trigger(PIReload)
								[
									StartCondition:  true
									StopCondition:   false
								]
							}
							Serial combiner
							{
								/*Active serial statement*/
								Trigger(PIWeaponSelect1)
								[
									StartCondition:  true
									StopCondition:   false
								]
								Parallell combiner
								{
									AimAt
									Trigger(PIFire)
									[
										StartCondition:  (ObjectDistance(0 <= [not calculated] <= 300) && Time && Precision3d)
										StopCondition:   false
									]
								}
							}
						}
					}
					else
					{
						Serial combiner
						{
							/*Active serial statement*/
							MoveAwayFromObject
							MoveToObject
							MoveAwayFromObject
							MoveToObject
						}
					}
				}
				else
				{
					MoveToObject
				}
			}
		}
	}
}
)");
    // A ground target for an indirect weapon: no plan.
    m_own.weapons[0].indirect = true;
    dropPlan();
    EXPECT_EQ(plan(*b), nullptr);
}

// ---- Running over soldiers.

// A 100 m square mesh around the origin of the infantry kind the fixture's
// units carry; the cells listed carry material 5.
class RunOver : public VehicleFire {
protected:
    void SetUp() override
    {
        VehicleFire::SetUp();
        if (HasFatalFailure())
            return;
        manager = std::make_unique<PathFindingManager>(&services);
        manager->createSearchSlots();
        manager->createMap("Infantry");
    }
    void mesh(const std::vector<int>& blocked = {})
    {
        std::vector<test::MeshPolygon> polygons =
            test::gridMesh(20, 10.0f, -100.0f, -100.0f, [](float, float) { return 0.0f; });
        for (int i : blocked)
            polygons[static_cast<std::size_t>(i)].material = 5;
        auto tree = test::makeTree(0, polygons, 8, 1, 1);
        auto graph = test::graphOfTree(*tree);
        manager->getActiveMap()->getQuadTreeManager().addIsland(std::move(tree), std::move(graph));
    }
    // The object's path record on map 0 at its position.
    void onMesh(PlacedObject& o)
    {
        MobileInformation* mobile = at(o.handle)->getMobile();
        MobilePathRecord record;
        record.idA = 0;
        record.idB = 0;
        record.position = o.object.transform.getTranslation();
        // The record of whichever map the classifier counts as current.
        MobilePathState state;
        state.currentMap = state.otherMapA = state.otherMapB = record;
        mobile->setPathRecords(state);
    }
    PlacedObject& car(float speed)
    {
        PlacedObject& o = placeOwn(bit(ITGround), math::Vec3(), math::Vec3(0.0f, 0.0f, speed));
        onMesh(o);
        return o;
    }
    PlacedObject& soldier(const math::Vec3& where, int side = 2, bool placed = true)
    {
        PlacedObject& o = place(bit(ITSoldier), where, math::Vec3(), 0.5f, side);
        if (placed)
            onMesh(o);
        TargetRecord* record = agent->insertTarget(o.handle, where, 0, true, true, side);
        record->flags = TFVisible | TFHadSide;
        return o;
    }
    std::unique_ptr<Behaviour> runOver()
    {
        return build(*makeRunOverSoldierBuilder(), "BBPRunOverSoldier", kRunOver);
    }

    test::TestServices services;
    std::unique_ptr<PathFindingManager> manager;
};

TEST_F(RunOver, SpeedReachAndCone)
{
    mesh();
    const float cos084 = 0.84f, sin084 = std::sqrt(1.0f - 0.84f * 0.84f);
    const float cos086 = 0.86f, sin086 = std::sqrt(1.0f - 0.86f * 0.86f);
    const struct {
        const char* what;
        float speed;
        math::Vec3 at;
        int side;
        bool runs;
    } cases[] = {
        {"10 m/s, 30 m ahead", 10.0f, math::Vec3(0.0f, 0.0f, 30.0f), 2, true},
        {"9.9 m/s", 9.9f, math::Vec3(0.0f, 0.0f, 30.0f), 2, false},
        {"exactly 50.0 m", 12.0f, math::Vec3(0.0f, 0.0f, 50.0f), 2, true},
        {"50.01 m", 12.0f, math::Vec3(0.0f, 0.0f, 50.01f), 2, false},
        {"closer than 1 m", 12.0f, math::Vec3(0.0f, 0.0f, 0.5f), 2, true},
        {"on the spot", 12.0f, math::Vec3(), 2, false},
        {"dot 0.84", 12.0f, math::Vec3(20.0f * sin084, 0.0f, 20.0f * cos084), 2, false},
        {"dot 0.86", 12.0f, math::Vec3(20.0f * sin086, 0.0f, 20.0f * cos086), 2, true},
        {"side 0", 12.0f, math::Vec3(0.0f, 0.0f, 30.0f), 0, false},
        {"own side", 12.0f, math::Vec3(0.0f, 0.0f, 30.0f), 1, false},
    };
    for (const auto& c : cases) {
        agent->clear();
        car(c.speed);
        const PlacedObject& s = soldier(c.at, c.side);
        auto b = runOver();
        const float u = b->evaluateUrgency(*bot, true, 7.0f);
        EXPECT_EQ(u, c.runs ? 65.0f : 0.0f) << c.what;
        if (c.runs) {
            EXPECT_EQ(b->getTarget(*bot), s.handle) << c.what;
            EXPECT_TRUE(b->getPattern()->isActiveFor(*bot)) << c.what;
        }
    }
}

// A soldier behind ground the car cannot cross (material 5, or off the
// mesh) is skipped for the next one; the plan drives at the one found.
TEST_F(RunOver, BlockedWalkSkipsToTheNextSoldier)
{
    // Material 5 on the cell x in [0, 10), z in [10, 20) (column 10, row
    // 11 of the grid from (-100, -100)).
    mesh({(10 * 20 + 11) * 2, (10 * 20 + 11) * 2 + 1});
    car(15.0f);
    const PlacedObject& behindMud = soldier(math::Vec3(3.0f, 0.0f, 30.0f));
    const PlacedObject& unplaced = soldier(math::Vec3(0.0f, 0.0f, 8.0f), 2, false);
    auto b = runOver();
    float u = b->evaluateUrgency(*bot, true, 1.0f);
    EXPECT_EQ(u, 0.0f) << "behind the mud, or not on the map";
    EXPECT_NE(b->getTarget(*bot), behindMud.handle);
    EXPECT_NE(b->getTarget(*bot), unplaced.handle);
    const PlacedObject& free = soldier(math::Vec3(-10.0f, 0.0f, 25.0f));
    u = b->evaluateUrgency(*bot, true, 1.0f);
    EXPECT_EQ(u, 65.0f);
    EXPECT_EQ(b->getTarget(*bot), free.handle);
    BAPStatement* p = plan(*b);
    EXPECT_EQ(text(p), R"(InfoWrapper(Fire)
{
	RunOverObject
}
)");
    auto* run = find<BAPARunOverObject>(p);
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(run->getTarget(), free.handle);
    // The cheap pass keeps the urgency; the soldier stays stored when none
    // qualifies any more.
    EXPECT_EQ(b->evaluateUrgency(*bot, false, 1.0f), 65.0f);
    agent->clear();
    EXPECT_EQ(b->evaluateUrgency(*bot, true, 1.0f), 0.0f);
    EXPECT_EQ(b->getTarget(*bot), free.handle);
}

TEST_F(RunOver, NotForAutoControlledUnits)
{
    auto b = runOver();
    EXPECT_TRUE(b->isAllowedFor(nullptr, *bot));
    bot->setAutoController(true);
    EXPECT_FALSE(b->isAllowedFor(nullptr, *bot));
}

// ---- The sample content.

// The sample mod's vehicle types and its behaviour script run without an
// error line, the helicopter and the plane fight with the vehicle fire
// behaviour, each with its pattern, and the carrier runs soldiers over.
TEST(VehicleFireContent, TheSampleAircraftFightWithTheVehicleFireBehaviour)
{
    test::PlanFixture f;
    ASSERT_TRUE(f.initialised);
    test::AIConsoleHarness console;
    std::vector<std::string> lines;
    for (const char* name : {"AIDefault.ai", "AIBehaviours.ai"}) {
        std::ifstream in(std::string(QV_SOURCE_ROOT) + "/mods/qv7300/AI/" + name);
        ASSERT_TRUE(in) << name;
        std::string text;
        while (std::getline(in, text))
            if (name[2] == 'B' || text.rfind("aiSettings.set", 0) == 0)
                lines.push_back(text);
    }
    for (const std::string& text : lines) {
        if (text.empty() || text.rfind("rem", 0) == 0)
            continue;
        const std::string answer = console.line(text);
        EXPECT_EQ(answer.find("rror"), std::string::npos) << text << ": " << answer;
        EXPECT_NE(answer, test::kUnknown) << text;
    }
    AISettings* settings = AISettings::instance();
    ASSERT_NE(settings, nullptr);
    BehaviourRegistry* registry = BehaviourRegistry::instance();
    ASSERT_NE(registry, nullptr);
    const int fireIndex = registry->getBehaviourIndex("Fire");
    EXPECT_EQ(registry->getBehaviourIndex("RunOverSoldier"), 12);
    const struct {
        const char* vehicle;
        const char* pattern;
    } kinds[] = {{"Helicopter", "HeliFire3d"}, {"Plane", "Fire3d"}};
    for (const auto& k : kinds) {
        Behaviour* fire = settings->getBehaviourEntry(settings->getVehicleTypeIndex(k.vehicle), fireIndex);
        ASSERT_NE(dynamic_cast<BBFire3d*>(fire), nullptr) << k.vehicle;
        EXPECT_EQ(fire->getPattern()->getName(), k.pattern) << k.vehicle;
    }
    // The carrier's kind runs soldiers over.
    Behaviour* runOver = settings->getBehaviourEntry(settings->getVehicleTypeIndex("Jeep"), 12);
    ASSERT_NE(dynamic_cast<BBRunOverSoldier*>(runOver), nullptr);
    EXPECT_EQ(runOver->getPattern()->getName(), "RunOverSoldier");
}

} // namespace
} // namespace ai
