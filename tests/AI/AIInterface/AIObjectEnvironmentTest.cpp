// The AI's object environment: the decay of abandoned damaged vehicles,
// the walk to the next connected human, the combat areas it stores, the
// free-seat test, box meshes and the see-through flag of the nearest-hit
// line test.

#include "AI/AIInterface/AIMeshBuilder.h"
#include "AI/AIInterface/AIObjectEnvironment.h"
#include "AIObjectWorld.h"
#include "CollisionWorld.h"
#include "Core/SimulationClock.h"
#include "Game/GameLogic/CombatArea.h"
#include "Game/GameLogic/CombatAreaManager.h"
#include "Game/GameLogic/GameLogic.h"
#include "Game/GameLogic/IDamageModel.h"
#include "Game/Objects/MaterialSystem/Material.h"
#include "Game/Objects/MaterialSystem/MaterialManager.h"
#include "Game/GameLogic/SpawnSystem/ObjectSpawnerTemplate.h"
#include "Game/Objects/Base/SimpleObjectTemplate.h"
#include "Game/Objects/GameLogicComp/ArmorTemplate.h"
#include "NeutralControlObject.h"
#include "NeutralPlayer.h"
#include "NeutralPlayerManager.h"
#include "NeutralTemplateManager.h"
#include "Scene/Object/IArmorComponent.h"
#include "Scene/Object/ObjectFilters.h"
#include "Scene/Object/ObjectManager.h"
#include "SurfaceCheck.h"

#include <gtest/gtest.h>

#include <list>
#include <map>
#include <set>

namespace {

using math::Vec2;
using math::Vec3;

// A server's game logic whose damage takes hit points off the armor and
// takes a vehicle out of the registry once it is destroyed.
class DecayLogic final : public game::GameLogic {
public:
    bool isServer() override { return true; }
    int getGameStatus() override { return 1; }
    // The level and unlock calls are here only because the interface asks for them. They do
    // nothing and answer 0.
    void runNextLevel() override {}
    void setNextLevel(int) override {}
    void setMaxUnlockLevel(int) override {}
    int getMaxUnlockLevel() override { return 0; }
    void setMinUnlockLevel(int) override {}
    int getMinUnlockLevel() override { return 0; }
    void useFieldUnlock(world::IPlayer*, int, int) override {}
    // Defined further down, since it needs the complete ArmorDouble to reach the hit points.
    bool damageObject(const game::DamageCall& call) override;
    // Every damage call in order, object and amount. The tests count the decay passes by its size.
    std::vector<std::pair<world::IObject*, float>> damage;
};

class ArmorDouble final : public core::RefCounted<world::IArmorComponent> {
public:
    ArmorDouble(float hp, float maximum) : hitPoints(hp), maxHitPoints(maximum) {}
    void* queryInterface(int id) override
    {
        // Both ids lead to the same interface pointer, so a caller may cast the answer to the
        // armor interface under either.
        return id == world::kExtArmor || id == core::kIdRefCounted ? static_cast<world::IArmorComponent*>(this)
                                                                   : nullptr;
    }
    int getEmpLevel() override { return 0; }
    bool takesEmpDamage() override { return false; }
    int getEmpDamageNumStep() override { return 0; }
    float getHitPoints() override { return hitPoints; }
    float getMaxHitPoints() override { return maxHitPoints; }
    // Public so that damageObject can lower it and a test can read it. Nothing stops it at 0, and
    // a last hit leaves it negative.
    float hitPoints;
    float maxHitPoints;
};

// Logs the call first, then lowers the hit points. From 8 a hit of 30 leaves -22, and the object
// is taken out of the registry, which ends its decay.
bool DecayLogic::damageObject(const game::DamageCall& call)
{
    damage.emplace_back(call.object, call.damage);
    // The cast holds because the fixture's vehicle() puts an ArmorDouble on every object it
    // registers, and the tests damage no others.
    auto* armor = static_cast<ArmorDouble*>(game::findOwnArmor(call.object));
    armor->hitPoints -= call.damage;
    // Uses the same object id under which vehicle() entered it.
    if (armor->hitPoints <= 0.0f)
        removePlayerControlObject(static_cast<int>(call.object->getObjectId()));
    return true;
}

// A vehicle template whose armor component says whether it can be
// destroyed.
class VehicleTemplate final : public worldtest::TestTemplate {
public:
    // The armor member is created by its own initializer before this body runs, so it can be used
    // here at once.
    VehicleTemplate(const std::string& name, int classId, bool canBeDestroyed) : TestTemplate(name, classId)
    {
        armor->setCanBeDestroyed(canBeDestroyed);
    }
    ~VehicleTemplate() override { armor->release(); }
    world::ITemplateComponent* getComponentByClassId(int classId) override
    {
        // Lends the pointer without adding a reference. The template keeps the only one it was
        // created with and gives it up in its destructor.
        return classId == game::ArmorTemplate::kClassId ? armor : nullptr;
    }
    game::ArmorTemplate* armor = new game::ArmorTemplate();
};

// The three parts of one vehicle. The fixture holds a reference to each and gives them up in its
// destructor.
struct Vehicle {
    VehicleTemplate* objectTemplate = nullptr;
    worldtest::NeutralControlObject* object = nullptr;
    ArmorDouble* armor = nullptr;
};

// An object manager whose line test walks the listed objects in order
// through the filter and hits the first it accepts, at that object's
// position.
class ListedLine final : public world::ObjectManager {
public:
    // The order in this list is the order along the ray. The positions are not compared, so a test
    // has to list the nearer object first.
    std::vector<world::IObject*> along;
    // The start, the end and the other options are ignored. Only the filter and the list decide
    // the result.
    bool rayCast(world::IObject** object, Vec3* position, Vec3*, int*, const Vec3&, const Vec3&,
                 world::ObjectFilter* filter, bool, int, bool, int, bool) override
    {
        // The filter sees the objects one by one up to the first it accepts. Whatever stands
        // behind that one is never offered to it.
        for (world::IObject* o : along)
            if (filter->test(o)) {
                *object = o;
                *position = o->getAbsolutePosition();
                // Only the object and the position are filled in. The other outputs keep what the
                // caller put there.
                return true;
            }
        return false;
    }
};

// Puts its own game logic and object manager in the place of the global ones for the length of a
// test. Vehicles are made through vehicle(), other objects are handed over in placed, and both are
// released in the destructor.
class EnvironmentTest : public ::testing::Test {
protected:
    // The members, the AI world among them, are already built when this body runs. The old globals
    // are saved so that the destructor can put them back.
    EnvironmentTest()
    {
        saved = game::g_gameLogic;
        game::g_gameLogic = logic;
        savedObjects = world::g_objectManager;
        world::g_objectManager = objects;
        objects->initGrid(Vec2(-512, -512), Vec2(512, 512), 0, Vec3());
        // Borrowed from the world's manager and not released here.
        environment = world.manager.getObjectEnvironment();
    }
    ~EnvironmentTest() override
    {
        game::g_gameLogic = saved;
        // Pending updates are worked off while the objects they may concern still exist.
        objects->processCullerUpdates();
        for (Vehicle& v : vehicles) {
            v.object->release();
            v.armor->release();
            v.objectTemplate->release();
        }
        for (world::IObject* o : placed)
            o->release();
        // Runs after the releases above and while the global manager is still this one, so that
        // destroyed objects are cleared out of the manager they belong to.
        objects->processDestroyedObjects();
        world::g_objectManager = savedObjects;
        objects->release();
        logic->release();
        // The clock is global as well. Back at 0, it lets the next test count its interval from
        // there.
        core::setGameTime(0.0);
    }
    // Makes a vehicle with the given hit points and enters it in the game logic, where the decay
    // pass looks for it. The defaults describe one that may decay.
    Vehicle& vehicle(float hp, float maximum, bool canBeDestroyed = true, int classId = 50370)
    {
        Vehicle v;
        v.objectTemplate = new VehicleTemplate("jeep", classId, canBeDestroyed);
        v.object = new worldtest::NeutralControlObject(v.objectTemplate);
        v.armor = new ArmorDouble(hp, maximum);
        v.object->setExtension(world::kExtArmor, v.armor);
        // Registered under its own object id, the key damageObject uses to remove it.
        logic->addPlayerControlObject(static_cast<int>(v.object->getObjectId()), v.object);
        vehicles.push_back(v);
        // The reference stays valid when more vehicles are added, because a std::list does not
        // move its elements. Tests hold several at once.
        return vehicles.back();
    }
    // One decay pass at the game time.
    void updateAt(double seconds)
    {
        // The clock is set before the update, which measures the interval by it.
        core::setGameTime(seconds);
        environment->update();
    }

    ai::test::AIObjectWorld world;
    world::IObjectManager* savedObjects = nullptr;
    ListedLine* objects = new ListedLine();
    // Objects a test has created and leaves to the fixture to release.
    std::vector<world::IObject*> placed;
    game::IGameLogic* saved = nullptr;
    DecayLogic* logic = new DecayLogic();
    ai::AIObjectEnvironment* environment = nullptr;
    std::list<Vehicle> vehicles;
};

// One vehicle that must decay stands among four that each fail exactly one condition. A pass takes
// place only when more than four seconds have gone by since the last.
TEST_F(EnvironmentTest, EmptyVehiclesBelowAThirdDecayByATenthEveryFourSeconds)
{
    ASSERT_NE(environment, nullptr);
    worldtest::NeutralPlayer driver("driver", 3);
    // Exactly a third of 300 is not below a third, so this one is spared. The next, with 98, is
    // not.
    Vehicle& third = vehicle(100.0f, 300.0f);
    Vehicle& below = vehicle(98.0f, 300.0f);
    // Low enough to decay, but its template says that it cannot be destroyed.
    Vehicle& armoured = vehicle(10.0f, 300.0f, false);
    Vehicle& occupied = vehicle(10.0f, 300.0f);
    occupied.object->occupant = &driver;
    // Differs from the decaying vehicles only in the class id of its template.
    Vehicle& soldier = vehicle(10.0f, 300.0f, true, 38035);

    updateAt(3.9); // not more than 4 s since 0
    EXPECT_TRUE(logic->damage.empty());
    updateAt(4.5);
    ASSERT_EQ(logic->damage.size(), 1u);
    // The object itself is checked, since a single entry could as well belong to one of the four
    // others.
    EXPECT_EQ(logic->damage[0].first, below.object);
    // A tenth of the maximum of 300, not of the 98 that are left.
    EXPECT_FLOAT_EQ(logic->damage[0].second, 30.0f);
    updateAt(8.5); // exactly 4 s later: not yet
    EXPECT_EQ(logic->damage.size(), 1u);
    // Until it is destroyed: 68, 38, 8, then gone.
    for (double t = 9.0; t < 40.0; t += 4.5)
        updateAt(t);
    // The passes at 4.5, 9, 13.5 and 18 take the 98 down to 68, 38, 8 and -22. The loop runs on to
    // 36, but the vehicle has left the registry and no fifth entry is added.
    EXPECT_EQ(logic->damage.size(), 4u);
    EXPECT_LE(below.armor->hitPoints, 0.0f);
    EXPECT_EQ(third.armor->hitPoints, 100.0f);
    EXPECT_EQ(armoured.armor->hitPoints, 10.0f);
    EXPECT_EQ(occupied.armor->hitPoints, 10.0f);
    EXPECT_EQ(soldier.armor->hitPoints, 10.0f);
}

// The game time can jump back, as on a new level. The time of the last pass must follow it, or no
// vehicle would decay until the old time was passed again.
TEST_F(EnvironmentTest, ClockGoingBackStartsTheDecayIntervalAgain)
{
    Vehicle& below = vehicle(50.0f, 300.0f);
    // The first pass takes 30 of the 50 and sets the time of the last pass to 100.
    updateAt(100.0);
    EXPECT_EQ(logic->damage.size(), 1u);
    // A new level's clock: the last pass becomes 0.
    updateAt(3.0);
    // Time 3 lies before 100, so the last pass now counts as 0. Three seconds are not enough for
    // another one.
    EXPECT_EQ(logic->damage.size(), 1u);
    // 4.1 is more than four seconds after the new start of 0, so the second pass brings 20 down to
    // -10.
    updateAt(4.1);
    EXPECT_EQ(logic->damage.size(), 2u);
    EXPECT_FLOAT_EQ(below.armor->hitPoints, -10.0f);
}

class HumanOrBot final : public worldtest::NeutralPlayer {
public:
    // Being a bot and being connected are set separately, because the search has to test both.
    HumanOrBot(int index, bool ai, bool connected) : NeutralPlayer("p", index), m_ai(ai), m_connected(connected) {}
    bool isAIPlayer() const override { return m_ai; }
    bool isConnected() override { return m_connected; }

private:
    bool m_ai;
    bool m_connected;
};

class PlayerList final : public worldtest::NeutralPlayerManager {};

// The search gives the next higher index of a connected human and wraps to the lowest, coming to
// the given index last. Bots and disconnected players are passed over, and -1 says there is
// nobody.
TEST_F(EnvironmentTest, NextConnectedHumanWrapsAroundToTheIndexItself)
{
    PlayerList players;
    world::IPlayerManager* savedPlayers = world::g_playerManager;
    world::g_playerManager = &players;
    // The bot has the highest index, 254, and away lies between the two connected humans, so
    // either would turn up as a wrong answer if it were not skipped.
    HumanOrBot bot(254, true, true), human(4, false, true), away(9, false, false), other(12, false, true);
    struct Case {
        std::vector<world::IPlayer*> list;
        int index;
        int expected;
    };
    // The given index need not belong to a player: 100 and -1 both lead to 4. From 4 the answer is
    // 12 although 12 stands first in the list, and from 12 the search wraps back to 4.
    const Case cases[] = {
        {{&bot, &human, &away}, 4, 4},   // the only connected human, asked for himself
        {{&bot, &human, &away}, 100, 4}, // wraps past the end
        {{&bot, &human, &away}, -1, 4},
        {{&other, &bot, &human}, 4, 12}, // list order is not index order
        {{&other, &bot, &human}, 12, 4},
        {{&bot, &away}, 4, -1},
        {{}, 0, -1},
    };
    for (const Case& c : cases) {
        players.players = c.list;
        EXPECT_EQ(environment->findNextConnectedHuman(c.index), c.expected) << c.index;
    }
    players.players = {&bot, &human, &away, &other};
    // The disconnected player counts here, which makes three. The list of connected humans below
    // leaves him out.
    EXPECT_EQ(environment->countHumanPlayers(), 3);
    EXPECT_EQ(environment->getConnectedHumanPlayers(), (std::vector<int>{4, 12}));
    // A disconnected player still exists, so this answer alone does not say that he can be
    // reached.
    EXPECT_TRUE(environment->playerExists(9));
    EXPECT_FALSE(environment->playerExists(10));
    // No local player on the server.
    Vec3 position;
    math::Mat4 transform;
    // Without a local player each of these calls has to return its empty answer, null, false or 0,
    // instead of reaching through a missing player.
    EXPECT_EQ(environment->getLocalPlayerVehicleAIObject(), nullptr);
    EXPECT_FALSE(environment->getLocalPlayerPosition(position));
    EXPECT_FALSE(environment->getLocalPlayerTransform(transform));
    EXPECT_EQ(environment->getLocalPlayerIndex(), 0);
    // The list lives on this test's stack, so the global pointer must not outlast it.
    world::g_playerManager = savedPlayers;
}

// Begins without areas, refreshes from a manager with one area for path finding and one without,
// then deletes that manager to show that the environment keeps copies.
TEST_F(EnvironmentTest, CombatAreasAreCopiedWhenRefreshedAndOnlyThoseForPathFinding)
{
    // The answer 255 means that no area has been stored.
    EXPECT_EQ(environment->getFirstAreaFlag(), 255);
    // A leftover point shows that the list is emptied even when there is nothing to put in.
    std::list<Vec2> points{Vec2(9, 9)};
    environment->getFirstAreaPoints(points);
    EXPECT_TRUE(points.empty());
    // With no area stored the whole world counts as inside, so objects are not shut out before the
    // first refresh.
    EXPECT_TRUE(environment->isInsideCombatArea(Vec3(5000, 0, 5000)));

    game::CombatAreaManager* savedAreas = game::g_combatAreaManager;
    auto* areas = new game::CombatAreaManager();
    game::g_combatAreaManager = areas;
    // This area covers (50, 50) but is not marked for path finding. If it were stored, the check
    // of that point below would answer true.
    game::CombatArea* ignored = areas->createArea("drive");
    ignored->min = Vec2(-1000, -1000);
    ignored->max = Vec2(1000, 1000);
    game::CombatArea* used = areas->createArea("walk");
    used->usedByPathFinding = true;
    // The team of the stored area is what getFirstAreaFlag answers after the refresh.
    used->team = 2;
    // Clockwise seen from above (x right, z up): handed back reversed.
    for (const Vec2& p : {Vec2(0, 0), Vec2(0, 10), Vec2(10, 10), Vec2(10, 0)})
        used->addPoint(p);
    // The reversal expected below depends on the direction of the points, so that direction is
    // made sure of first.
    ASSERT_TRUE(used->isPolygonClockwise());
    EXPECT_TRUE(environment->refreshCombatAreas());
    EXPECT_EQ(environment->getFirstAreaFlag(), 2);
    environment->getFirstAreaPoints(points);
    EXPECT_EQ(std::vector<Vec2>(points.begin(), points.end()).size(), 4u);
    // (10, 0) was added last and comes first once the order is reversed. Unreversed, the list
    // would begin with (0, 0).
    EXPECT_EQ(points.front().x, 10.0f);
    EXPECT_EQ(points.front().y, 0.0f);
    EXPECT_TRUE(environment->isInsideCombatArea(Vec3(5, 0, 5)));
    EXPECT_FALSE(environment->isInsideCombatArea(Vec3(50, 0, 50)));
    // The manager's areas go with the level; the stored copies stay usable.
    delete areas;
    game::g_combatAreaManager = savedAreas;
    EXPECT_TRUE(environment->isInsideCombatArea(Vec3(5, 0, 5)));
    EXPECT_EQ(environment->getFirstAreaFlag(), 2);
}

// A false answer covers both a taken seat and an id that names nothing. It therefore does not
// prove that someone is sitting there.
TEST_F(EnvironmentTest, ObjectIsFreeOnlyForAKnownIdWithoutAnOccupant)
{
    worldtest::NeutralPlayer driver("driver", 3);
    Vehicle& jeep = vehicle(100.0f, 100.0f);
    const int id = static_cast<int>(jeep.object->getObjectId());
    // The checks of 0 and -5 below mean something only if the real id is neither of them.
    ASSERT_GT(id, 0);
    EXPECT_TRUE(environment->isObjectFree(id));
    jeep.object->occupant = &driver;
    EXPECT_FALSE(environment->isObjectFree(id));
    EXPECT_FALSE(environment->isObjectFree(id + 1000));
    EXPECT_FALSE(environment->isObjectFree(0));
    EXPECT_FALSE(environment->isObjectFree(-5));
    EXPECT_EQ(environment->getAIObjectByName("nothing"), nullptr);
}

// Six faces of two triangles make twelve, and the twelve box edges with one diagonal per face make
// eighteen. The surface check then shows that the triangles close without a gap.
TEST(AIMeshBuilder, BoxMeshHasEightCornersEighteenEdgesAndTwelveClosedTriangles)
{
    math::Mat4 moved;
    moved.setTranslation(Vec3(100, 0, 0));
    const ai::AIMeshRecord box = ai::buildBoxMesh(Vec3(-1, -2, -3), Vec3(1, 2, 3), moved);
    EXPECT_EQ(box.vertices.size(), 8u);
    EXPECT_EQ(box.edges.size(), 18u);
    EXPECT_EQ(box.triangles.size(), 12u);
    ai::AITerrainTriangles triangles(box.triangles.begin(), box.triangles.end());
    EXPECT_EQ(ai::test::surfaceFault(box.vertices, box.edges, triangles), "");
    // Vertex 0 is the smallest corner and vertex 7 the largest. The transform has already been
    // applied: -1 + 100 = 99 and 1 + 100 = 101.
    EXPECT_EQ(box.vertices[0].x, 99.0f);
    EXPECT_EQ(box.vertices[7].x, 101.0f);
    EXPECT_EQ(box.vertices[7].z, 3.0f);
    // Every edge once; 12 of them are the box's (one coordinate changes).
    std::set<std::pair<int, int>> distinct;
    int boxEdges = 0;
    for (const ai::AITerrainEdge& e : box.edges) {
        // The smaller number is put first, so that an edge and its reverse count as the same one.
        distinct.insert({std::min(e.first, e.second), std::max(e.first, e.second)});
        // The bits of a vertex number tell which side of the box it is on along each axis.
        // Vertices 2 and 3 differ in one bit, 2 ^ 3 = 1, and form a box edge; 0 and 3 differ in
        // two, 0 ^ 3 = 3, and form a diagonal.
        const int changed = e.first ^ e.second;
        boxEdges += (changed == 1 || changed == 2 || changed == 4) ? 1 : 0;
    }
    EXPECT_EQ(distinct.size(), 18u);
    EXPECT_EQ(boxEdges, 12);
    // Faces naming a vertex outside the list are left out.
    const ai::AIMeshRecord partial =
        ai::buildMesh({Vec3(), Vec3(1, 0, 0), Vec3(0, 1, 0)}, {{0, 1, 2}, {0, 1, 7}, {0, 0, 1}}, math::Mat4());
    // Vertex 7 is not among the three given, and the last face names vertex 0 twice. Both drop out
    // with their edges, so one triangle with its three edges is left.
    EXPECT_EQ(partial.triangles.size(), 1u);
    EXPECT_EQ(partial.edges.size(), 3u);
}

// The ray passes through see-through materials and stops at the first solid object. The flag
// reports whether such a window was passed before that hit, not whether one stands anywhere on the
// line.
TEST_F(EnvironmentTest, SeeThroughFlagTellsWhetherAWindowLiesNearerThanTheHit)
{
    ListedLine* line = objects;
    game::MaterialManager* savedMaterials = game::g_materialManager;
    auto* materials = new game::MaterialManager();
    game::g_materialManager = materials;
    // Material 5 has to exist before it can be marked. The assertion after this call makes sure of
    // it before the pointer is used.
    materials->setActiveMaterial(5);
    ASSERT_NE(materials->getMaterialById(5), nullptr);
    materials->getMaterialById(5)->setIsSeeThrough(true);

    struct Glass final : worldtest::CountingObject {
        using CountingObject::CountingObject;
        // Every object of this type reports the material marked see-through above, which is all
        // that sets it apart from the wall.
        int getMaterial() override { return 5; }
    };
    auto* t = new worldtest::TestTemplate("thing");
    auto* window = new Glass(t);
    window->setAbsolutePosition(Vec3(0, 0, 5));
    auto* wall = new worldtest::CountingObject(t);
    wall->setAbsolutePosition(Vec3(0, 0, 10));
    auto* farWindow = new Glass(t);
    farWindow->setAbsolutePosition(Vec3(0, 0, 20));
    // Hands the three over to the fixture, which releases them after the test.
    placed = {window, wall, farWindow};

    bool closer = true;
    line->along = {window, wall};
    EXPECT_TRUE(environment->rayTestNearest(Vec3(), Vec3(0, 0, 30), 0, false, closer));
    EXPECT_TRUE(closer);
    // The flag is still true from the ray before, so the false expected here has to be written by
    // this call. The window at 20 lies behind the wall at 10 and does not count.
    line->along = {wall, farWindow};
    EXPECT_TRUE(environment->rayTestNearest(Vec3(), Vec3(0, 0, 30), 0, false, closer));
    EXPECT_FALSE(closer);
    // Windows alone: the line passes through them, nothing is hit.
    closer = true;
    line->along = {window, farWindow};
    // The window at 5 was passed, but without a hit there is nothing it could be nearer than, so
    // the flag is false.
    EXPECT_FALSE(environment->rayTestNearest(Vec3(), Vec3(0, 0, 30), 0, false, closer));
    EXPECT_FALSE(closer);
    // The excluded object's tree is passed through.
    line->along = {wall, farWindow};
    // The wall is excluded by its id and the window behind it is see-through, so nothing is left
    // to hit.
    EXPECT_FALSE(environment->rayTestNearest(Vec3(), Vec3(0, 0, 30), static_cast<int>(wall->getObjectId()), false,
                                             closer));

    t->release();
    // The old manager is put back before this one is released, so the global pointer never names a
    // released object.
    game::g_materialManager = savedMaterials;
    materials->release();
}

// Three objects stand in a row at 1, 10 and 20, so the z of the hit tells which was the first not
// ignored.
TEST_F(EnvironmentTest, IgnoreListRayPassesThroughEveryListedObjectAndOnlyThose)
{
    ListedLine* line = objects;
    auto* t = new worldtest::TestTemplate("thing");
    auto* shooter = new worldtest::CountingObject(t);
    shooter->setAbsolutePosition(Vec3(0, 0, 1));
    auto* crate = new worldtest::CountingObject(t);
    crate->setAbsolutePosition(Vec3(0, 0, 10));
    auto* wall = new worldtest::CountingObject(t);
    wall->setAbsolutePosition(Vec3(0, 0, 20));
    placed = {shooter, crate, wall};
    line->along = {shooter, crate, wall};
    const int shooterId = static_cast<int>(shooter->getObjectId());
    const int crateId = static_cast<int>(crate->getObjectId());
    const int wallId = static_cast<int>(wall->getObjectId());

    struct Case {
        const char* name;
        std::vector<int> ignored;
        bool hits;
        float hitZ;
    };
    // The ids may come in any order, as the row with all three shows, and ids that name no object
    // change nothing.
    const Case cases[] = {
        {"nothing ignored", {}, true, 1.0f},
        {"the shooter", {shooterId}, true, 10.0f},
        {"shooter and crate", {shooterId, crateId}, true, 20.0f},
        {"all three", {wallId, shooterId, crateId}, false, 0.0f},
        {"an id naming nothing", {0, 987654}, true, 1.0f},
    };
    for (const Case& c : cases) {
        Vec3 hit(-1, -1, -1);
        // For the empty row data() may be null. The count of 0 has to keep the list from being
        // read.
        const bool hits = environment->rayTestIgnoring(Vec3(), Vec3(0, 0, 30), c.ignored.data(),
                                                       static_cast<int>(c.ignored.size()), &hit);
        EXPECT_EQ(hits, c.hits) << c.name;
        // Without a hit there is no position to compare, so the 0 in that row is only a filler.
        if (c.hits)
            EXPECT_FLOAT_EQ(hit.z, c.hitZ) << c.name;
    }
    // No list at all and no hit point wanted.
    EXPECT_TRUE(environment->rayTestIgnoring(Vec3(), Vec3(0, 0, 30), nullptr, 3, nullptr));
    t->release();
}

// Points on a box part of 2 x 4 x 6, turned a quarter about y and moved:
// each lies on one of the mesh's faces (barycentric weights in [0, 1]) and,
// taken back into the object's frame, on the box.
TEST_F(EnvironmentTest, RandomSurfacePointsLieOnAFaceOfTheMeshAndInTheObjectsFrame)
{
    // The vector holds half the sizes: 1, 2 and 3 give the box of 2 x 4 x 6.
    physics::CollisionGeometries box = physicsscene::makeBoxMesh("box", Vec3(1, 2, 3), 0, 1);
    ASSERT_FALSE(box.empty());
    const physics::CollisionLod* lod = box.at(0)->getLod(0, 0);
    ASSERT_NE(lod, nullptr);
    world.aiTemplate("crate", false, false, 0, {});
    worldtest::CountingObject* crate = world.object("crate_object");
    math::Mat4 at;
    // After a quarter turn the sides along x and z change places. A point given in the wrong frame
    // would then break the bounds of 1 and 3 checked below.
    at.setRotationY(90.0f);
    at.setTranslation(Vec3(100, 0, 50));
    crate->setAbsoluteTransformation(at);
    ai::IAIObject* aiObject = world.attach(crate, "crate");
    ASSERT_NE(aiObject, nullptr);

    // Starts away from zero, so that the zero expected without collision parts must have been
    // written by the call.
    Vec3 inObject(9, 9, 9), inWorld;
    environment->getRandomSurfacePoint(aiObject, inObject, inWorld);
    EXPECT_EQ(inObject.x, 0.0f) << "without collision parts: the zero vector";
    EXPECT_FLOAT_EQ(inWorld.x, 100.0f);
    EXPECT_FLOAT_EQ(inWorld.z, 50.0f);

    auto* collision = new physics::CollisionMesh(box.at(0).get(), nullptr);
    // The same mesh that lod points into, so the faces searched below are those the points are
    // drawn from.
    crate->setExtension(world::kExtCollision, collision);
    collision->release();
    std::set<int> facesHit;
    for (int i = 0; i < 200; ++i) {
        environment->getRandomSurfacePoint(aiObject, inObject, inWorld);
        SCOPED_TRACE(i);
        // Back in the object's frame by the object's own transform.
        Vec3 expected;
        // The two outputs have to describe the same point: the world position, taken back by the
        // inverse transform, must land on the object position.
        crate->getInvAbsoluteTransformation().transformPoint(inWorld, expected);
        EXPECT_NEAR(inObject.x, expected.x, 1e-3f);
        EXPECT_NEAR(inObject.z, expected.z, 1e-3f);
        // The bounds alone would also accept a point inside the box. The face search below rules
        // that out.
        EXPECT_LE(std::fabs(inObject.x), 1.0f + 1e-3f);
        EXPECT_LE(std::fabs(inObject.y), 2.0f + 1e-3f);
        EXPECT_LE(std::fabs(inObject.z), 3.0f + 1e-3f);
        int face = -1;
        for (std::size_t f = 0; f < lod->faces.size() && face < 0; ++f) {
            const Vec3& a = lod->vertices[lod->faces[f].v[0]];
            const Vec3 ab = lod->vertices[lod->faces[f].v[1]] - a;
            const Vec3 ac = lod->vertices[lod->faces[f].v[2]] - a;
            const Vec3 ap = inObject - a;
            const Vec3 n = Vec3::cross(ab, ac);
            // The product is the distance from the plane times the length of n. Comparing it with
            // 1e-3 times that length allows the same distance of 0.001 for faces of any size.
            if (std::fabs(Vec3::dot(ap, n)) > 1e-3f * n.length())
                continue;
            // Weights of ab and ac by the normal's projections.
            const float area = Vec3::dot(n, n);
            // With ap = s * ab + t * ac, the cross product with ac leaves s * n and the one of ab
            // leaves t * n. Projecting onto n and dividing by the squared length gives the weight
            // itself.
            const float s = Vec3::dot(Vec3::cross(ap, ac), n) / area;
            const float t = Vec3::dot(Vec3::cross(ab, ap), n) / area;
            // The condition on s + t keeps the third weight from going negative. The small margin
            // lets points on an edge count, and the first face that fits is taken.
            if (s >= -1e-4f && t >= -1e-4f && s + t <= 1.0f + 1e-4f)
                face = static_cast<int>(f);
        }
        EXPECT_GE(face, 0) << inObject.x << " " << inObject.y << " " << inObject.z;
        facesHit.insert(face);
    }
    // The draws reach many faces, not one corner.
    EXPECT_GE(facesHit.size(), 8u);
    // Goes before the fixture's object manager does.
    world.drop(crate);
}

class NamedTemplates final : public worldtest::NeutralTemplateManager {
public:
    using NeutralTemplateManager::findTemplate;
    // An unknown name gives null, which is what the slot named "unknown" runs into.
    world::IObjectTemplate* findTemplate(const std::string& name) override
    {
        auto it = named.find(name);
        return it == named.end() ? nullptr : it->second;
    }
    // Names to templates, without owning them. The test releases them itself.
    std::map<std::string, world::IObjectTemplate*> named;
};

// A spawner is listed once for each of its three slots whose template's AI
// template moves on its own and is not basic; hidden spawners not at all.
TEST_F(EnvironmentTest, MobileSpawnerIsListedOncePerQualifyingSlot)
{
    NamedTemplates templates;
    world::IObjectTemplateManager* savedTemplates = world::g_objectTemplateManager;
    // The spawners hold only the names of their templates, so they need this manager to find them.
    world::g_objectTemplateManager = &templates;
    world.aiTemplate("tank", false, false, 0, {ai::AITemplatePlugIn::Mobile});
    // Has the same Mobile plug-in as tank. The fourth argument is what makes it basic, so this
    // slot fails on that condition alone.
    world.aiTemplate("basic", false, false, 1, {ai::AITemplatePlugIn::Mobile});
    world.aiTemplate("bunker", false, false, 0, {ai::AITemplatePlugIn::Physical});
    std::vector<world::SimpleObjectTemplate*> spawned;
    // The last name has no AI template behind it, which gives an object template whose AI template
    // cannot be found.
    for (const char* ai : {"tank", "basic", "bunker", "nothing"}) {
        auto* t = new world::SimpleObjectTemplate();
        t->m_aiTemplate = ai;
        templates.named[std::string(ai) + "_object"] = t;
        spawned.push_back(t);
    }
    auto* twoTanks = new game::ObjectSpawnerTemplate();
    // Two of the three slots qualify, the ones with the tank, so this spawner has to appear twice
    // at the same position.
    twoTanks->setObjectTemplate(0, "tank_object");
    twoTanks->setObjectTemplate(1, "basic_object");
    twoTanks->setObjectTemplate(2, "tank_object");
    auto* none = new game::ObjectSpawnerTemplate();
    // Each slot here fails in its own way: an AI template that does not move, one that does not
    // exist, and an object template that does not exist.
    none->setObjectTemplate(0, "bunker_object");
    none->setObjectTemplate(1, "nothing_object");
    none->setObjectTemplate(2, "unknown");
    auto* first = new worldtest::CountingObject(twoTanks);
    first->setAbsolutePosition(Vec3(1, 0, 2));
    auto* second = new worldtest::CountingObject(none);
    auto* hidden = new worldtest::CountingObject(twoTanks);
    // Shares the template that qualifies twice, so only this flag keeps it out of the list.
    hidden->setNotInAI(true);
    placed = {first, second, hidden};

    // The entry already in the list has to survive, since positions are added behind it: 1 + 2 =
    // 3. The loop below therefore starts at 1.
    std::vector<Vec3> positions{Vec3(-1, -1, -1)};
    environment->getMobileSpawnerPositions(positions);
    ASSERT_EQ(positions.size(), 3u);
    for (std::size_t i = 1; i < 3; ++i) {
        EXPECT_EQ(positions[i].x, 1.0f);
        EXPECT_EQ(positions[i].z, 2.0f);
    }
    // The template manager is a local variable, so the global pointer has to be put back before
    // the test ends.
    world::g_objectTemplateManager = savedTemplates;
    twoTanks->release();
    none->release();
    for (world::SimpleObjectTemplate* t : spawned)
        t->release();
}

} // namespace
