// Combat areas: the record's geometry and filters, polygons against a table
// computed by an independent geometry library, and the manager's names,
// queries, settings and reset.

#include "CombatAreaTestSupport.h"

#include "Game/GameLogic/CombatArea.h"
#include "Game/GameLogic/CombatAreaManager.h"
#include "Physics/HeightmapCluster.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

using game::CombatArea;
using game::CombatAreaManager;
using math::Vec2;
using math::Vec3;

// Exercises a combat area alone first, then the manager that owns a list of them. An area answers
// two separate questions: contains() tests a position by its x and z, and appliesTo() tests a
// player's team and vehicle category. The manager combines both: with its use flag on, a player
// must stand in one of the areas that apply to him, and the terrain square decides only when none
// applies. The filter and manager tests share a fixture that owns the vehicles and templates,
// while the manager under test publishes itself through a global pointer for as long as it lives.
TEST(CombatAreaTest, PolygonsAgreeWithTheGeometryLibraryAwayFromEdges)
{
    std::ifstream in(std::string(QV_TEST_FIXTURES) + "/combat_areas/polygon_table.txt");
    ASSERT_TRUE(in) << "polygon table missing";
    std::unique_ptr<CombatArea> area;
    int polygons = 0;
    int points = 0;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string kind;
        words >> kind;
        // Each polygon line replaces the area, so the point lines after it are judged against the
        // latest polygon.
        if (kind == "polygon") {
            area = std::make_unique<CombatArea>("table");
            float x = 0;
            float z = 0;
            while (words >> x >> z)
                ASSERT_TRUE(area->addPoint(Vec2(x, z)));
            // With fewer than three stored points contains() would answer from the rectangle, and
            // the table would be compared with the wrong shape.
            ASSERT_TRUE(area->usesPolygon());
            ++polygons;
        } else if (kind == "point") {
            float x = 0;
            float z = 0;
            int inside = 0;
            words >> x >> z >> inside;
            // A point line ahead of any polygon line ends the test here instead of dereferencing
            // an empty pointer.
            ASSERT_TRUE(area);
            // The height of 123 is arbitrary: only x and z may influence the answer.
            EXPECT_EQ(area->contains(Vec3(x, 123.0f, z)), inside == 1)
                << "polygon " << polygons << " point " << x << "/" << z;
            ++points;
        }
    }
    // Minimum counts keep an empty or cut-off table from passing without having compared anything.
    EXPECT_GE(polygons, 5);
    EXPECT_GE(points, 1000);
}

TEST(CombatAreaTest, RectangleUntilTheThirdPointThenPolygon)
{
    CombatArea area("a");
    area.min = Vec2(-10, -20);
    area.max = Vec2(10, 20);
    const struct {
        Vec3 p;
        // The bounds are inclusive and the second component of min and max is compared with z: the
        // corner (10, 20) is inside, while x = 10.001 is already outside.
        bool inside;
    } rect[] = {
        {{10, 0, 20}, true},  {{-10, 5, -20}, true}, {{0, 0, 0}, true},      {{10.001f, 0, 0}, false},
        {{0, 0, -20.01f}, false}, {{-10, 0, 0}, true}, {{0, 0, 21}, false},
    };
    for (const auto& c : rect)
        EXPECT_EQ(area.contains(c.p), c.inside) << c.p.x << "/" << c.p.z;

    // Two points: still the rectangle.
    area.addPoint(Vec2(100, 100));
    area.addPoint(Vec2(200, 100));
    EXPECT_FALSE(area.usesPolygon());
    EXPECT_TRUE(area.contains(Vec3(0, 0, 0)));
    // The third point makes a triangle far from the rectangle.
    area.addPoint(Vec2(150, 200));
    EXPECT_TRUE(area.usesPolygon());
    EXPECT_FALSE(area.contains(Vec3(0, 0, 0)));
    // At z = 150 the triangle spans x from 125 to 175, so 150 is inside. The rectangle's min and
    // max are still set but no longer consulted.
    EXPECT_TRUE(area.contains(Vec3(150, 0, 150)));
}

TEST(CombatAreaTest, RepeatedLastPointIsDroppedOthersAreKept)
{
    CombatArea area("a");
    area.addPoint(Vec2(1, 1));
    area.addPoint(Vec2(1, 1));
    area.addPoint(Vec2(1.00000005f, 1)); // within the tolerance of the last point
    ASSERT_EQ(area.getPoints().size(), 1u);
    area.addPoint(Vec2(5, 1));
    area.addPoint(Vec2(1, 1)); // the same point again after another point
    // Only the last stored point is compared, so (1,1), (5,1), (1,1) stays three points. That is
    // enough for a polygon, because stored points are counted and not distinct ones.
    EXPECT_EQ(area.getPoints().size(), 3u);
    EXPECT_TRUE(area.usesPolygon());

    // These two cases bracket the tolerance: an offset of length about 0.71e-7 still counts as
    // equal, one of about 0.99e-7 does not.
    EXPECT_TRUE(Vec2(0, 0).equals(Vec2(0.5e-7f, 0.5e-7f)));
    EXPECT_FALSE(Vec2(0, 0).equals(Vec2(0.7e-7f, 0.7e-7f)));
    EXPECT_FALSE(Vec2(3, 4).equals(Vec2(3, 4.001f)));

    // Values a script cannot give an area: not finite.
    EXPECT_FALSE(area.addPoint(Vec2(std::numeric_limits<float>::quiet_NaN(), 0)));
    EXPECT_FALSE(area.addPoint(Vec2(0, std::numeric_limits<float>::infinity())));
    // A refused point leaves the list as it was.
    EXPECT_EQ(area.getPoints().size(), 3u);
}

TEST(CombatAreaTest, OrientationOfThePolygon)
{
    // Both areas hold the same square walked in opposite directions, with the first component
    // pointing right and the second up. Only the order of the points differs.
    CombatArea counterClockwise("ccw");
    for (Vec2 p : {Vec2(0, 0), Vec2(10, 0), Vec2(10, 10), Vec2(0, 10)})
        counterClockwise.addPoint(p);
    CombatArea clockwise("cw");
    for (Vec2 p : {Vec2(0, 0), Vec2(0, 10), Vec2(10, 10), Vec2(10, 0)})
        clockwise.addPoint(p);
    EXPECT_FALSE(counterClockwise.isPolygonClockwise());
    EXPECT_TRUE(clockwise.isPolygonClockwise());
}

class CombatAreaFilterTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // Vehicles go before the templates they were built from. Both classes have private
        // destructors, so release() is the only way to dispose of them.
        for (world::IObject* o : made)
            o->release();
        for (world::IObjectTemplate* t : templates)
            t->release();
    }
    // A vehicle of the category (-1: a template without vehicle part).
    world::IObject* vehicle(int category, Vec3 position = {}, bool controllable = true, int classId = 50370)
    {
        // Each vehicle gets its own template. A negative category or controllable = false makes
        // the matching queryInterface() call stop offering the vehicle interface, which is how the
        // tests produce props.
        auto* t = new combattest::VehicleTemplate(category, classId);
        templates.push_back(t);
        auto* v = new combattest::Vehicle(t, controllable);
        v->setAbsolutePosition(position);
        made.push_back(v);
        return v;
    }
    std::vector<world::IObject*> made;
    std::vector<world::IObjectTemplate*> templates;
};

TEST_F(CombatAreaFilterTest, VehicleAndTeamFilters)
{
    const struct {
        int vehicles;
        int category;
        // The area's number is not always a category: 5 takes categories 2 and 3 and refuses 0, 1
        // and 4, and 4 takes both 0 and 3. The numbers 0, 1 and 7 take the category equal to
        // themselves.
        bool accepted;
    } categories[] = {
        {4, 0, true}, {4, 3, true},  {5, 2, true},  {5, 3, true},  {5, 0, false}, {5, 1, false},
        {5, 4, false}, {1, 1, true}, {1, 0, false}, {0, 0, true}, {0, 4, false}, {7, 7, true},
    };
    for (const auto& c : categories) {
        CombatArea area("a");
        area.vehicles = c.vehicles;
        EXPECT_EQ(area.acceptsCategory(c.category), c.accepted) << c.vehicles << " " << c.category;
    }

    combattest::Player helicopterPilot(2, vehicle(3));
    CombatArea airAllTeams("air");
    airAllTeams.vehicles = 5;
    // Passing 4 means the category is read from the vehicle. An area set to 5 refuses category 4
    // itself, so this can only succeed through the helicopter's own category 3.
    EXPECT_TRUE(airAllTeams.appliesTo(&helicopterPilot, 4));
    CombatArea airTeamOne("airTeam1");
    airTeamOne.vehicles = 5;
    airTeamOne.team = 1;
    // The category passes here as before; the team alone refuses him.
    EXPECT_FALSE(airTeamOne.appliesTo(&helicopterPilot, 4));
    CombatArea teamTwo("team2");
    teamTwo.team = 2;
    combattest::Player teamOnePlayer(1, vehicle(0));
    EXPECT_FALSE(teamTwo.appliesTo(&teamOnePlayer, 4));
    combattest::Player teamless(0, vehicle(0));
    // A player of team 0 is not held back by an area's team.
    EXPECT_TRUE(teamTwo.appliesTo(&teamless, 4));

    // A tank is refused by an air area; a template without vehicle part
    // counts as land; the category given wins over the vehicle's.
    combattest::Player tankDriver(1, vehicle(0));
    EXPECT_FALSE(airAllTeams.appliesTo(&tankDriver, 4));
    EXPECT_TRUE(airAllTeams.appliesTo(&tankDriver, 2));
    CombatArea landOnly("land");
    landOnly.vehicles = 0;
    combattest::Player walker(1, vehicle(-1));
    EXPECT_TRUE(landOnly.appliesTo(&walker, 4));

    // No player, no vehicle, or a vehicle nobody controls: never applies.
    EXPECT_FALSE(landOnly.appliesTo(nullptr, 4));
    combattest::Player onFoot(1, nullptr);
    EXPECT_FALSE(landOnly.appliesTo(&onFoot, 4));
    // The template's category 0 would suit the land area, so the missing control interface is the
    // sole cause of the refusal.
    combattest::Player inProp(1, vehicle(0, {}, false));
    EXPECT_FALSE(landOnly.appliesTo(&inProp, 4));
}

TEST_F(CombatAreaFilterTest, ManagerFindsAreasByNameWithoutRegardToCase)
{
    CombatAreaManager manager;
    EXPECT_EQ(game::g_combatAreaManager, &manager);
    CombatArea* first = manager.createArea("Valley");
    // A name that differs only in case returns the existing area, which keeps its first spelling.
    EXPECT_EQ(manager.createArea("VALLEY"), first);
    EXPECT_EQ(manager.getAreas().size(), 1u);
    EXPECT_EQ(manager.getActiveAreaName(), "Valley");
    CombatArea* second = manager.createArea("ridge");
    // Creating an area also makes it the active one, and the free function finds it through the
    // global manager.
    EXPECT_EQ(game::getActiveCombatArea(), second);
    manager.setActiveArea("valley");
    EXPECT_EQ(manager.getActiveArea(), first);
    // An unknown name clears the selection; the previous area does not stay active.
    manager.setActiveArea("nowhere");
    EXPECT_EQ(manager.getActiveArea(), nullptr);
    EXPECT_EQ(manager.getActiveAreaName(), "");
    manager.deleteActiveArea(); // none active: nothing happens
    EXPECT_EQ(manager.getAreas().size(), 2u);
    manager.setActiveArea("Ridge");
    manager.deleteActiveArea();
    ASSERT_EQ(manager.getAreas().size(), 1u);
    EXPECT_EQ(manager.getAreas()[0].get(), first);
    // Deletion selects no replacement, even though "Valley" is still there. The pointer in second
    // is dangling from here on.
    EXPECT_EQ(manager.getActiveArea(), nullptr);

    // A second manager is not the global one.
    {
        CombatAreaManager other;
        EXPECT_EQ(game::g_combatAreaManager, &manager);
    }
    // Destroying the second manager must not clear the pointer that belongs to the first.
    EXPECT_EQ(game::g_combatAreaManager, &manager);
}

TEST_F(CombatAreaFilterTest, InsideTheApplyingAreasOrElseTheTerrainSquare)
{
    CombatAreaManager manager;
    CombatArea* west = manager.createArea("west");
    west->min = Vec2(-100, -100);
    west->max = Vec2(0, 100);
    west->team = 1;
    CombatArea* air = manager.createArea("air");
    air->min = Vec2(500, 500);
    air->max = Vec2(600, 600);
    air->vehicles = 5;

    combattest::Player infantry(1, vehicle(0, Vec3(50, 0, 0)));
    combattest::Player enemy(2, vehicle(0, Vec3(50, 0, 0)));
    combattest::Player pilot(1, vehicle(2, Vec3(-50, 0, 0)));

    physics::HeightmapCluster* cluster = new physics::HeightmapCluster();
    cluster->setClusterSize(1);
    cluster->setHeightmapSize(256);
    physics::g_heightmapCluster = cluster;
    const float half = static_cast<float>(cluster->getClusterWorldSize()) / 2.0f;
    // The positions at 50 used below must lie within the terrain square; otherwise a false answer
    // could come from the terrain and not from the areas.
    ASSERT_GT(half, 60.0f);

    // Not in use: the terrain square decides, whatever the areas say.
    EXPECT_TRUE(manager.isInCombatArea(&infantry));
    // A corner of the square, which is centred on the origin, still counts as inside; one unit
    // beyond the edge does not.
    infantry.vehicle->setAbsolutePosition(Vec3(half, 0, -half));
    EXPECT_TRUE(manager.isInCombatArea(&infantry));
    infantry.vehicle->setAbsolutePosition(Vec3(half + 1, 0, 0));
    EXPECT_FALSE(manager.isInCombatArea(&infantry));

    manager.setUse(true);
    infantry.vehicle->setAbsolutePosition(Vec3(50, 0, 0));
    // The terrain square would accept x = 50, so this shows there is no fallback once an area
    // applies.
    EXPECT_FALSE(manager.isInCombatArea(&infantry)); // "west" applies and does not hold him
    infantry.vehicle->setAbsolutePosition(Vec3(-50, 0, 0));
    EXPECT_TRUE(manager.isInCombatArea(&infantry));
    // No area applies to a team-2 land vehicle: the terrain square.
    EXPECT_TRUE(manager.isInCombatArea(&enemy));
    // Both apply to the team-1 plane; one holding him is enough.
    EXPECT_TRUE(manager.isInCombatArea(&pilot));
    // Inside "air" (500 to 600) and outside "west".
    pilot.vehicle->setAbsolutePosition(Vec3(550, 0, 550));
    EXPECT_TRUE(manager.isInCombatArea(&pilot));
    pilot.vehicle->setAbsolutePosition(Vec3(300, 0, 300));
    EXPECT_FALSE(manager.isInCombatArea(&pilot));

    combattest::Player onFoot(1, nullptr);
    EXPECT_FALSE(manager.isInCombatArea(&onFoot));
    EXPECT_FALSE(manager.isInCombatArea(nullptr));

    // The global is cleared before the release so that it never points at a released cluster.
    physics::g_heightmapCluster = nullptr;
    cluster->release();
}

TEST_F(CombatAreaFilterTest, PositionListsPathFindingAreasAndSettings)
{
    CombatAreaManager manager;
    CombatArea* a = manager.createArea("a");
    a->max = Vec2(10, 10);
    CombatArea* b = manager.createArea("b");
    b->min = Vec2(20, 20);
    b->max = Vec2(30, 30);

    // An empty list restricts nothing, so any position passes.
    EXPECT_TRUE(CombatAreaManager::isPositionInAreas(Vec3(1000, 0, 1000), {}));
    EXPECT_TRUE(CombatAreaManager::isPositionInAreas(Vec3(25, 0, 25), {a, b}));
    EXPECT_FALSE(CombatAreaManager::isPositionInAreas(Vec3(15, 0, 15), {a, b}));

    std::vector<CombatArea*> found;
    // The result is true for exactly one marked area: none gives false, one true, two false. The
    // list is filled in either case.
    EXPECT_FALSE(manager.getPathFindingAreas(found));
    EXPECT_TRUE(found.empty());
    b->usedByPathFinding = true;
    EXPECT_TRUE(manager.getPathFindingAreas(found));
    EXPECT_EQ(found, std::vector<CombatArea*>{b});
    a->usedByPathFinding = true;
    found.clear();
    EXPECT_FALSE(manager.getPathFindingAreas(found));
    EXPECT_EQ(found, (std::vector<CombatArea*>{a, b}));

    world::IObject* tank = vehicle(0);
    world::IObject* boat = vehicle(1);
    world::IObject* plane = vehicle(2);
    world::IObject* prop = vehicle(-1);
    // This class id is an exception: despite category 0 it gets the general time and not the land
    // entry.
    world::IObject* ladder = vehicle(0, {}, true, 40006);
    EXPECT_FLOAT_EQ(manager.getTimeAllowedOutside(tank), 10.0f);
    manager.setTimeAllowedOutside(4.0f);
    EXPECT_FLOAT_EQ(manager.getTimeAllowedOutside(tank), 10.0f); // the initial land entry
    // A category without an entry of its own uses the general value, as does a null vehicle.
    EXPECT_FLOAT_EQ(manager.getTimeAllowedOutside(boat), 4.0f);
    EXPECT_FLOAT_EQ(manager.getTimeAllowedOutside(nullptr), 4.0f);
    EXPECT_FLOAT_EQ(manager.getTimeAllowedOutside(ladder), 4.0f);
    manager.setVehicleTimer(2, 30.0f);
    // Entry 4 serves templates without a vehicle part. The area filter counts the same prop as
    // land, but the timers do not.
    manager.setVehicleTimer(4, 2.0f);
    EXPECT_FLOAT_EQ(manager.getTimeAllowedOutside(plane), 30.0f);
    EXPECT_FLOAT_EQ(manager.getTimeAllowedOutside(prop), 2.0f);
    manager.setVehicleDamage(1, 99.0f);
    EXPECT_FLOAT_EQ(manager.getDamage(boat), 99.0f);
    EXPECT_FLOAT_EQ(manager.getDamage(tank), 20.0f);
    manager.setDamage(7.0f);
    EXPECT_FLOAT_EQ(manager.getDamage(nullptr), 7.0f);
    manager.setUse(true);

    // Level unload.
    manager.clear();
    // The manager owned the areas, so a, b and the pointers in found must not be used after
    // clear().
    EXPECT_TRUE(manager.getAreas().empty());
    EXPECT_EQ(manager.getActiveArea(), nullptr);
    EXPECT_FALSE(manager.getUse());
    EXPECT_FLOAT_EQ(manager.getDamage(nullptr), 20.0f);
    // Entries set per category are reset along with the general values: the boat falls from 99 to
    // 20, the plane from 30 to 10, and the prop rises from 2 to 10.
    EXPECT_FLOAT_EQ(manager.getDamage(boat), 20.0f);
    EXPECT_FLOAT_EQ(manager.getTimeAllowedOutside(nullptr), 10.0f);
    EXPECT_FLOAT_EQ(manager.getTimeAllowedOutside(plane), 10.0f);
    EXPECT_FLOAT_EQ(manager.getTimeAllowedOutside(prop), 10.0f);
}

} // namespace
