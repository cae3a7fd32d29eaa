// The strategic map: landing zones, areas and their editing operations,
// waypoints and their script lines, order positions, attraction, tracked
// objects, route tables over the neighbour graph and move orders.

#include "AI/AIBotBehaviourPattern/MoveToOrder.h"
#include "AI/AIBotBehaviourPattern/RouteOrder.h"
#include "AI/AIStrategicEntity/AIStrategicObjectManager.h"
#include "AI/AIStrategicEntity/LandingZoneManager.h"
#include "AI/AIStrategicEntity/MoveTargetUnit.h"
#include "AI/AIStrategicEntity/AreaRouteRequest.h"
#include "AI/AIStrategicEntity/SAI.h"
#include "AI/AIStrategicEntity/StrategicNavigation.h"
#include "AI/Main/AIInterfaceTable.h"
#include "AI/Main/AIMain.h"
#include "AI/Main/AIRandomGenerator.h"
#include "AI/Main/AISettings.h"
#include "AI/Main/BotMoveTarget.h"
#include "AI/Main/LibraryBotWorld.h"
#include "BotFixtures.h"
#include "IO/Console/ConsoleTypes.h"

#include "SAIFixtures.h"
#include "ScriptedWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <queue>
#include <sstream>

namespace ai {
namespace {

using math::Vec2;
using math::Vec3;

// Two maps, "Infantry" and "Tank". Points resolve onto y = 0 on polygon 7;
// a point is valid where the predicate says (nowhere by default).
class MapNavigation final : public IStrategicNavigation {
public:
    // Indexes 0 and 1 are the valid maps. getClassName and getClassIndex are inverses of each
    // other over them; an unknown name gives -1, which is how a class such as "Boat" gets refused
    // by the order position calls.
    int getMapCount() override { return 2; }
    std::string getClassName(int map) override { return map == 0 ? "Infantry" : map == 1 ? "Tank" : ""; }
    int getClassIndex(const std::string& name) override { return name == "Infantry" ? 0 : name == "Tank" ? 1 : -1; }
    bool isMapInUse(int map) override { return map == 0 || map == 1; }
    int getShownClass() override { return -1; }
    // Drops the height and reports polygon 7, so a test can tell a resolved point from a raw one:
    // (104, 9, 196) becomes (104, 0, 196). It succeeds for every point, so the failure path of
    // resolving is not reached with this double.
    bool resolvePosition(int, const Vec3& point, Vec3& resolved, int& polygon, int) override
    {
        resolved = {point.x, 0.0f, point.z};
        polygon = 7;
        return true;
    }
    // The predicate is tested before it is called, because calling an empty std::function throws.
    // An unset predicate therefore means that no point is valid.
    bool isValidPosition(int, const Vec3& point, int) override { return valid && valid(point); }

    std::function<bool(const Vec3&)> valid;
};

class StrategicMapTest : public ::testing::Test {
protected:
    // The fixture's members already exist at this point, so the pointers handed out here refer to
    // live objects. Navigation and the random generator are shared by all areas through static
    // setters, not passed to the manager.
    void SetUp() override
    {
        strategic::setNavigation(&navigation);
        random.setSeed(12345);
        random.seedFromTimer();
        AIStrategicObject::setRandomGenerator(&random);
        AIInterfaceTable::refresh();
    }
    // gtest calls this before it destroys the fixture, so neither global is left pointing at a
    // member that is gone.
    void TearDown() override
    {
        AIStrategicObject::setRandomGenerator(nullptr);
        strategic::setNavigation(nullptr);
    }
    // A square area of half side h around (x, z).
    bool square(const std::string& name, float x, float z, float h, float height = 0.0f)
    {
        // createArea takes one corner and the centre, and the opposite corner is the mirror image.
        // For x = 20, z = 0 and h = 10 the arguments are (10, -10) and (20, 0), and the area
        // reaches to (30, 10). A successful call also makes the new area the active one.
        return manager.createArea(name, Vec2(x - h, z - h), Vec2(x, z), height, 1.0f, "");
    }
    AIStrategicObject* area(const std::string& name) { return manager.findArea(name); }

    test::ScriptedWorld world;
    AISettings settings;
    MapNavigation navigation;
    AIRandomGenerator random;
    LandingZoneManager zones;
    AIStrategicObjectManager manager;
};

TEST_F(StrategicMapTest, LandingZonesOrderCornersAndALaterZoneTakesOverAName)
{
    // The corners are given mixed up on purpose: each axis is sorted on its own, so (10, 50) and
    // (0, 20) become the minimum (0, 20) and the maximum (10, 50).
    LandingZone* zone = zones.createLandingZone("Beach", Vec2(10, 50), Vec2(0, 20), 3.0f, LZZMax);
    ASSERT_NE(zone, nullptr);
    EXPECT_EQ(zone->getMinCorner().x, 0.0f);
    EXPECT_EQ(zone->getMinCorner().y, 20.0f);
    EXPECT_EQ(zone->getMaxCorner().x, 10.0f);
    EXPECT_EQ(zone->getMaxCorner().y, 50.0f);
    LandingZone* second = zones.createLandingZone("Beach", Vec2(1, 1), Vec2(2, 2), 0.0f, LZXMin);
    ASSERT_NE(second, nullptr);
    // Both stay in the list; the name finds the later one.
    EXPECT_EQ(zones.findZone("Beach"), second);
    EXPECT_EQ(zones.getActiveZone(), second);
    // One line per zone in creation order: name, minimum corner, maximum corner, height. Both
    // zones named "Beach" appear, although the name lookup reaches just the second.
    EXPECT_EQ(zones.listZones(), "Beach 0/20 10/50 3\nBeach 1/1 2/2 0\n");
    EXPECT_EQ(zones.getZone(1), second);
    EXPECT_EQ(zones.getZone(2), nullptr);
    EXPECT_EQ(zones.getZone(-1), nullptr);

    // A name that is not found does not leave the old choice in place: the active zone is cleared,
    // and the message is returned where the zone's name would be.
    EXPECT_EQ(zones.setActiveZone("Nowhere"), "No valid zone is active");
    EXPECT_EQ(zones.getActiveZone(), nullptr);
    EXPECT_EQ(zones.getActiveZoneName(), "No valid zone is active");
    EXPECT_EQ(zones.setActiveZone("Beach"), "Beach");

    // Names the console could not read back, and corners that are not
    // finite, make nothing.
    EXPECT_EQ(zones.createLandingZone("two words", Vec2(), Vec2(), 0.0f, LZXMin), nullptr);
    EXPECT_EQ(zones.createLandingZone("x", Vec2(NAN, 0), Vec2(), 0.0f, LZXMin), nullptr);
    // The two refused calls added nothing, so the count is still that of the two Beach zones.
    EXPECT_EQ(zones.getZoneCount(), 2);

    // Attaching by name.
    ASSERT_TRUE(square("A", 0, 0, 10));
    // The answer is the zone's name on success and a message otherwise. Attaching the same zone
    // again is accepted and not merged, which is why the list below shows Beach twice.
    EXPECT_EQ(area("A")->attachLandingZone("Beach"), "Beach");
    EXPECT_EQ(area("A")->attachLandingZone("Beach"), "Beach");
    EXPECT_EQ(area("A")->attachLandingZone("Sea"), "No zone by that name found");
    EXPECT_EQ(area("A")->listLandingZones(), "Beach\nBeach\n");
}

TEST_F(StrategicMapTest, CreationRefusesDuplicatesAndNamesTheConsoleCannotReadBack)
{
    ASSERT_TRUE(square("A", 0, 0, 10));
    EXPECT_EQ(manager.getActiveAreaName(), "A");
    // A refused creation also clears the active area. Editing calls that work on the active area
    // then have no target, instead of silently changing the area chosen before.
    EXPECT_FALSE(square("A", 50, 50, 10));
    EXPECT_EQ(manager.getActiveArea(), nullptr);
    EXPECT_EQ(manager.getObjectCount(), 1);

    // The refused names are an empty one, ones with a space, quote, tab, NUL or control character,
    // ones starting with v_ or c_, and one of 64 characters. The explicit length 5 keeps the text
    // after the embedded NUL, which a plain literal would cut off.
    const std::string refused[] = {"",        "two words", "quo\"te", "tab\there", std::string("nul\0x", 5),
                                   "v_value", "c_const",   "ctl\x01", std::string(64, 'n')};
    for (const std::string& name : refused) {
        EXPECT_FALSE(square(name, 0, 0, 1)) << name;
        EXPECT_EQ(manager.findArea(name), nullptr);
    }
    EXPECT_FALSE(manager.createArea("Bad", Vec2(INFINITY, 0), Vec2(1, 1), 0, 1, ""));
    EXPECT_FALSE(manager.createArea("Bad", Vec2(0, 0), Vec2(1, 1), NAN, 1, ""));
    // 63 characters is the longest accepted name; the list above holds the first length that is
    // refused.
    EXPECT_TRUE(square(std::string(63, 'n'), 0, 0, 1));
    EXPECT_EQ(manager.getObjectCount(), 2);
    // listAreas ends each name with a newline, while getStrategicAreaNames puts newlines only
    // between the names, so the two results are not interchangeable.
    EXPECT_EQ(manager.listAreas(), "A\n" + std::string(63, 'n') + "\n");
    EXPECT_EQ(manager.getStrategicAreaNames(), "A\n" + std::string(63, 'n'));

    // Defaults of a new area.
    AIStrategicObject* a = area("A");
    // The half diagonal runs from the centre to a corner: sqrt(10 x 10 + 10 x 10) = sqrt(200),
    // about 14.14. The vehicle search radius defaults to twice that.
    EXPECT_FLOAT_EQ(a->getHalfDiagonal(1), std::sqrt(200.0f));
    EXPECT_FLOAT_EQ(a->getVehicleSearchRadius(), 2.0f * std::sqrt(200.0f));
    EXPECT_EQ(a->getLayer(), -1);
    EXPECT_EQ(a->getCategory(), 0);
    EXPECT_EQ(a->getStatus(1), StatusMap::Neutral);
    EXPECT_EQ(a->getUnitLimit(2), 25);
    EXPECT_EQ(a->getAllowedVehicleGroups(), 0xffffffffu);
    EXPECT_EQ(a->getOrderPositionCount(), 2);
}

TEST_F(StrategicMapTest, NeighboursNeedOneLayerAndAreKeptOnce)
{
    ASSERT_TRUE(square("A", 0, 0, 10));
    ASSERT_TRUE(square("B", 20, 0, 10));
    // A new area has layer -1, so giving B layer 2 puts the two on different layers. Both the
    // one-way and the two-way call must then refuse, and must leave no half-made link behind.
    area("B")->setLayer(2);
    ASSERT_TRUE(manager.setActiveArea("A"));
    EXPECT_FALSE(manager.addNeighbour("B"));
    EXPECT_FALSE(manager.addTwoWayNeighbour("A", "B"));
    EXPECT_TRUE(area("A")->getNeighbours().empty());
    area("B")->setLayer(-1);
    EXPECT_TRUE(manager.addNeighbour("B"));
    // Adding an existing neighbour again answers true but stores nothing new: the forward list of
    // A and the reverse list of B each keep one entry.
    EXPECT_TRUE(manager.addNeighbour("B"));
    EXPECT_FALSE(manager.addNeighbour("C"));
    EXPECT_EQ(area("A")->getNeighbours().size(), 1u);
    EXPECT_EQ(area("B")->getReverseNeighbours().size(), 1u);
    EXPECT_EQ(manager.getNeighbourNames(), "B\n");
    EXPECT_TRUE(manager.addTwoWayNeighbour("A", "B"));
    // The two-way call added the missing link from B to A and left the existing one from A to B
    // alone, so A still has one neighbour below.
    EXPECT_TRUE(area("B")->hasNeighbour(area("A")));
    EXPECT_TRUE(area("A")->isNeighbourOf(area("B")));
    EXPECT_EQ(area("A")->getNeighbours().size(), 1u);
    // The failed choice clears the active area, so the neighbour names that follow are empty
    // instead of those of A.
    EXPECT_FALSE(manager.setActiveArea("Nowhere"));
    EXPECT_EQ(manager.getNeighbourNames(), "");
}

TEST_F(StrategicMapTest, TypeFlagsAndTheirMapping)
{
    // There is no area yet, hence no active one, and -1 is the answer.
    EXPECT_EQ(manager.addObjectTypeFlag(3), -1);
    ASSERT_TRUE(square("A", 0, 0, 10));
    // The calls take a bit index and return the whole mask. Flipping 4 gives 1 << 4 = 16, adding 1
    // gives 16 + 2 = 18, and flipping 4 again takes 16 away and leaves 2.
    EXPECT_EQ(manager.flipObjectTypeFlag(4), 16);
    EXPECT_EQ(manager.addObjectTypeFlag(1), 18);
    EXPECT_EQ(manager.flipObjectTypeFlag(4), 2);
    // Index 27 lies beyond the 20 listed types. It is answered with -1 and the mask stays at 2.
    EXPECT_EQ(manager.addObjectTypeFlag(27), -1);
    EXPECT_EQ(manager.flipObjectTypeFlag(27), -1);
    EXPECT_EQ(manager.getObjectTypeFlags(), 2);
    EXPECT_TRUE(area("A")->hasObjectTypeFlag(AIStrategicObject::Flank));

    const std::string mapping = AIStrategicObjectManager::getObjectTypeFlagMapping();
    std::istringstream lines(mapping);
    std::string line;
    std::vector<std::string> all;
    while (std::getline(lines, line))
        all.push_back(line);
    // The mapping numbers its types from 1, so the line at position n names type n + 1: position
    // 15 holds "16 ControlPoint".
    ASSERT_EQ(all.size(), 20u);
    EXPECT_EQ(all.front(), "1 Flank");
    EXPECT_EQ(all[15], "16 ControlPoint");
    EXPECT_EQ(all.back(), "20 East");
    EXPECT_EQ(mapping.back(), '\n');
}

TEST_F(StrategicMapTest, MasksSetNoBitForIndexesOf32AndAbove)
{
    ASSERT_TRUE(square("A", 0, 0, 10));
    AIStrategicObject* a = area("A");
    // The masks have 32 bits, and shifting by 32 or more, or by a negative count, is undefined in
    // C++. Such indexes must be refused before the shift, and the mask must stay as it was.
    EXPECT_FALSE(a->addAllowedVehicleGroup(32));
    EXPECT_FALSE(a->addAllowedVehicleGroup(-1));
    EXPECT_EQ(a->getAllowedVehicleGroups(), 0xffffffffu);
    // The first group added replaces the initial mask of all groups instead of joining it: only
    // bit 31 is left, 0x80000000, and group 0 is no longer allowed.
    EXPECT_TRUE(a->addAllowedVehicleGroup(31));
    EXPECT_EQ(a->getAllowedVehicleGroups(), 0x80000000u);
    EXPECT_FALSE(a->isVehicleGroupAllowed(0));
    EXPECT_FALSE(a->addExpelledUnit(40));
    EXPECT_TRUE(a->addExpelledUnit(3));
    EXPECT_EQ(a->getExpelledUnits(), 8u);
    // Unit 3 is expelled, so bit 3 is set. Where the processor uses just the low five bits of a
    // shift count, 35 would turn into 3 and wrongly read that bit, so the query needs the range
    // check as much as the setter does.
    EXPECT_FALSE(a->isExpelled(35));
    EXPECT_FALSE(a->addLandingZoneUnit(32));
    EXPECT_FALSE(a->isLandingZoneUnit(32));
}

TEST_F(StrategicMapTest, CategoriesAndRemovalKeepTablesAndLinksAligned)
{
    // Created with no category name and before any category exists, the area falls into category
    // 0, which later becomes "Front".
    ASSERT_TRUE(square("Zero", 0, 0, 10));
    EXPECT_EQ(area("Zero")->getCategory(), 0);
    manager.createNewCategory("Front");
    manager.createNewCategory("Rear");
    // A repeated name makes a third category instead of being refused. Looking up "Front" by name
    // finds the first one, index 0, and an index past the end gives an empty name.
    manager.createNewCategory("Front");
    EXPECT_EQ(manager.getCategoryCount(), 3);
    EXPECT_EQ(manager.getCategoryName(2), "Front");
    EXPECT_EQ(manager.getCategoryFromName("Front"), 0);
    EXPECT_EQ(manager.getCategoryName(3), "");
    ASSERT_TRUE(manager.createArea("One", Vec2(10, 0), Vec2(20, 10), 0, 1, "Rear"));
    ASSERT_TRUE(manager.createArea("Two", Vec2(30, 0), Vec2(40, 10), 0, 1, "Rear"));
    ASSERT_TRUE(manager.createArea("Three", Vec2(50, 0), Vec2(60, 10), 0, 1, "Front"));
    // A category's table is indexed by the area's own index, not by its position within the
    // category: "Two" is area 2 and sits in slot 2 of the Rear table.
    EXPECT_EQ(manager.getCategoryTable(1)[2], area("Two"));
    EXPECT_EQ(manager.getCategoryTable(0)[3], area("Three"));
    manager.addWayPoint(Vec3(1, 0, 1), "Infantry", "Zero", "One");
    manager.addWayPoint(Vec3(2, 0, 2), "Infantry", "Two", "Three");
    manager.addWayPoint(Vec3(3, 0, 3), "Tank", "Zero", "Three");
    ASSERT_TRUE(manager.addTwoWayNeighbour("One", "Two"));

    // Fills the route tables of "Two" before the removal. They hold two entries, "Two" itself and
    // its neighbour "One", so a pointer to the area about to be removed is stored there.
    area("Two")->refreshRoutes(1);
    ASSERT_EQ(area("Two")->getCostList(1, 0).size(), 2u);
    ASSERT_TRUE(manager.setActiveArea("One"));
    ASSERT_TRUE(manager.removeActiveArea());
    // No route table names the removed area.
    EXPECT_TRUE(area("Two")->getCostList(1, 0).empty());
    EXPECT_TRUE(area("Two")->getMergedList(1).empty());
    // The removal left no active area, so a second call has nothing to remove.
    EXPECT_FALSE(manager.removeActiveArea());
    EXPECT_EQ(manager.getObjectCount(), 3);
    // Areas behind the removed one move down by one: "Two" goes from index 2 to 1 and "Three" from
    // 3 to 2. Whatever is keyed by area index has to move with them, which the table and waypoint
    // checks below test.
    EXPECT_EQ(area("Two")->getIndex(), 1);
    EXPECT_EQ(area("Three")->getIndex(), 2);
    EXPECT_TRUE(area("Two")->getNeighbours().empty());
    EXPECT_TRUE(area("Two")->getReverseNeighbours().empty());
    // Every category's table must lose the removed slot, including those of categories the area
    // did not belong to. Otherwise the slots behind it would no longer match the area indexes.
    for (int c = 0; c < manager.getCategoryCount(); ++c)
        ASSERT_EQ(manager.getCategoryTable(c).size(), 3u);
    EXPECT_EQ(manager.getCategoryTable(1)[1], area("Two"));
    EXPECT_EQ(manager.getCategoryTable(0)[2], area("Three"));
    // The removed area's link is gone; the others carry the new indexes.
    ASSERT_EQ(manager.getWaypointMap().size(), 2u);
    // The link between "Two" and "Three" was stored for indexes 2 and 3 and is now found under 1
    // and 2. The order in which the two indexes are given makes no difference.
    EXPECT_EQ(manager.getWaypoints(false, 2, 1).size(), 1u);
    EXPECT_EQ(manager.getWaypoints(true, 0, 2).size(), 1u);
    // Indexes 0 and 1 now mean "Zero" and "Two", which never had a waypoint between them. The
    // point once placed between "Zero" and "One" must not turn up here.
    EXPECT_EQ(manager.getWaypoints(false, 0, 1).size(), 0u);
}

TEST_F(StrategicMapTest, WaypointsAddAndRemoveByTheirBounds)
{
    ASSERT_TRUE(square("A", 0, 0, 10));
    ASSERT_TRUE(square("B", 20, 0, 10));
    // A waypoint needs two different, existing areas. Neither of these calls even creates an empty
    // link entry.
    manager.addWayPoint(Vec3(10, 0, 0), "Infantry", "A", "A");
    manager.addWayPoint(Vec3(10, 0, 0), "Infantry", "A", "Nowhere");
    EXPECT_TRUE(manager.getWaypointMap().empty());

    // Given as B then A, yet found below under (0, 1): a link has one entry for both directions.
    // Infantry and vehicle points are kept in separate lists of that entry, chosen by the first
    // argument of getWaypoints.
    manager.addWayPoint(Vec3(10, 0, 0), "Infantry", "B", "A");
    manager.addWayPoint(Vec3(10, 0, 5), "Tank", "A", "B");
    EXPECT_EQ(manager.getWaypoints(false, 0, 1).size(), 1u);
    EXPECT_EQ(manager.getWaypoints(true, 1, 0).size(), 1u);
    // A waypoint just added has no polygon yet, which is marked by -1.
    EXPECT_EQ(manager.getWaypoints(true, 1, 0)[0]->polygon, -1);

    // 4 units away: squared 16 is not below 10, but 4 is.
    EXPECT_FALSE(manager.removeWayPoint(Vec3(14, 0, 0), "Infantry", "A", "B"));
    // The position matches exactly, but with an unknown area there is no link to search.
    EXPECT_FALSE(manager.removeWayPoint(Vec3(10, 0, 0), "Infantry", "A", "Nowhere"));
    EXPECT_TRUE(manager.removeClosestWayPoint(Vec3(14, 0, 0)));
    EXPECT_TRUE(manager.getWaypoints(false, 0, 1).empty());
    // True does not mean that something was removed: the only waypoint left is far more than 10
    // units away, and the next check finds it still there.
    EXPECT_TRUE(manager.removeClosestWayPoint(Vec3(500, 0, 0)));
    EXPECT_EQ(manager.getWaypoints(true, 0, 1).size(), 1u);
    // The offset is (1, 0, 1), squared distance 2, which is below 10. The areas are named in the
    // reverse of the order used for adding.
    EXPECT_TRUE(manager.removeWayPoint(Vec3(11, 0, 6), "Tank", "B", "A"));
    EXPECT_TRUE(manager.getWaypoints(true, 0, 1).empty());

    manager.addWayPoint(Vec3(10, 0, 0), "Tank", "A", "B");
    manager.clearWayPoints("Tank", "B", "A");
    EXPECT_TRUE(manager.getWaypoints(true, 0, 1).empty());
    manager.setWayPointsToDraw("B", "A");
    // The pair is normalised with the lower index first, so asking for B and A gives (0, 1). The
    // pair (-1, -1) stands for no link to draw.
    EXPECT_EQ(manager.getWaypointsToDraw(), AreaPair(0, 1));
    manager.clearWaypointToDraw();
    EXPECT_EQ(manager.getWaypointsToDraw(), AreaPair(-1, -1));
}

// Splits a script line into words with the console's word reader.
std::vector<std::string> splitWords(const std::string& line)
{
    std::vector<std::string> out;
    std::string_view rest(line);
    while (true) {
        // The word is a view into the same characters as rest. The pointer arithmetic below relies
        // on that to find where the word ends, with any skipped blanks before it counted in.
        const std::string_view word = io::consoleWord(rest);
        if (word.empty())
            return out;
        // Stores a copy as a std::string, so the result does not depend on the line it was cut
        // from.
        out.emplace_back(word);
        rest = rest.substr(static_cast<std::size_t>(word.data() + word.size() - rest.data()));
    }
}

TEST_F(StrategicMapTest, WrittenWaypointsReadBackAndFollowTheLayerFilter)
{
    const char* names[] = {"L1", "L2", "L3", "L1b"};
    // L1 and L1b share layer 1, which gives the filter below one link within a single layer and
    // two links that cross layers.
    const int layers[] = {1, 2, 3, 1};
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(square(names[i], 30.0f * i, 0, 10));
        area(names[i])->setLayer(layers[i]);
    }
    // The coordinates cover negative numbers, fractions that a float cannot hold exactly and a
    // large value, since each of them has to survive being written as text and read back.
    const Vec3 points[] = {{1.5f, 2.25f, -3.125f}, {100.1f, 0, 7}, {0.333333f, 1e6f, -0.5f}};
    manager.addWayPoint(points[0], "Infantry", "L1", "L1b");
    manager.addWayPoint(points[1], "Tank", "L2", "L3");
    manager.addWayPoint(points[2], "Infantry", "L3", "L1b");

    std::ostringstream all;
    manager.writeWaypoints(all, "");
    std::istringstream lines(all.str());
    std::string line;
    std::vector<std::vector<std::string>> parsed;
    while (std::getline(lines, line))
        parsed.push_back(splitWords(line));
    ASSERT_EQ(parsed.size(), 3u);
    // The class word in the script is not the navigation class name: a point added for "Tank" is
    // written as "Vehicle".
    const char* expected[][3] = {{"Infantry", "L1", "L1b"}, {"Vehicle", "L2", "L3"}, {"Infantry", "L3", "L1b"}};
    for (std::size_t i = 0; i < parsed.size(); ++i) {
        // A line is made of the command, the position as a single word, the class and the two area
        // names. This check has to stop the test on failure, as the indexes up to 4 are read
        // below.
        ASSERT_EQ(parsed[i].size(), 5u);
        EXPECT_EQ(parsed[i][0], "aiStrategicArea.addWayPoint");
        // The console's own reader of a three-number argument.
        float xyz[3] = {};
        ASSERT_TRUE(io::readConsoleFloats(parsed[i][1], xyz, 3)) << parsed[i][1];
        EXPECT_EQ(std::count(parsed[i][1].begin(), parsed[i][1].end(), '/'), 2);
        const Vec3 p(xyz[0], xyz[1], xyz[2]);
        // The tolerance is relative to the size of the coordinate, so 1e6 may be off by 10, while
        // a coordinate of 0 has to come back as exactly 0.
        EXPECT_NEAR(p.x, points[i].x, std::fabs(points[i].x) * 1e-5f);
        EXPECT_NEAR(p.y, points[i].y, std::fabs(points[i].y) * 1e-5f);
        EXPECT_NEAR(p.z, points[i].z, std::fabs(points[i].z) * 1e-5f);
        EXPECT_EQ(parsed[i][2], expected[i][0]);
        EXPECT_EQ(parsed[i][3], expected[i][1]);
        EXPECT_EQ(parsed[i][4], expected[i][2]);
    }

    std::ostringstream filtered;
    // Both ends of a link must be on a listed layer. With "1|3" the links L1 to L1b and L3 to L1b
    // pass, but L2 to L3 is left out although L3 is listed.
    manager.writeWaypoints(filtered, "1|3");
    EXPECT_EQ(filtered.str().find("L2"), std::string::npos);
    EXPECT_NE(filtered.str().find("L1 L1b"), std::string::npos);
    EXPECT_NE(filtered.str().find("L3 L1b"), std::string::npos);
    std::ostringstream none;
    manager.writeWaypoints(none, "4");
    EXPECT_EQ(none.str(), "");
}

TEST_F(StrategicMapTest, OrderPositionsAreAbsoluteUntilNavigationIsReady)
{
    ASSERT_TRUE(square("A", 100, 200, 10, 5.0f));
    EXPECT_TRUE(manager.setOrderPosition("Tank", Vec3(1, 2, 3)));
    // The navigation double knows no class "Boat" and answers -1, so nothing is stored; reading
    // the position back later gives x = 0.
    EXPECT_FALSE(manager.setOrderPosition("Boat", Vec3(1, 2, 3)));
    // Reference point (100, 5, 200) plus the stored point.
    const Vec3 before = manager.getOrderPosition("Tank");
    EXPECT_EQ(before.x, 101.0f);
    EXPECT_EQ(before.y, 7.0f);
    EXPECT_EQ(before.z, 203.0f);
    EXPECT_EQ(manager.getOrderPosition("Boat").x, 0.0f);

    ASSERT_TRUE(manager.setOrderPosition("Tank", Vec3(104, 9, 196)));
    // This call turns the stored points into offsets from the area's reference point. The point
    // (104, 9, 196) is resolved to (104, 0, 196) and, less (100, 5, 200), kept as (4, -5, -4).
    manager.linkNeighboursAndRefresh();
    EXPECT_TRUE(area("A")->areOrderPositionsRelative());
    // Resolved onto the map (y = 0) and kept as an offset with its polygon.
    const Vec3 after = manager.getOrderPosition("Tank");
    EXPECT_FLOAT_EQ(after.x, 104.0f);
    EXPECT_FLOAT_EQ(after.y, 0.0f);
    EXPECT_FLOAT_EQ(after.z, 196.0f);
    EXPECT_EQ(area("A")->getStoredOrderPosition(1)->polygon, 7);
    // Once positions are relative, a newly set one is resolved and converted at once: the height
    // 50 is lost and reads back as 0, while x and z are unchanged.
    ASSERT_TRUE(manager.setOrderPosition("Infantry", Vec3(90, 50, 210)));
    EXPECT_FLOAT_EQ(manager.getOrderPosition("Infantry").x, 90.0f);
    EXPECT_FLOAT_EQ(manager.getOrderPosition("Infantry").y, 0.0f);
    EXPECT_EQ(manager.listOrderPositions(), "0 Infantry 90/0/210\n1 Tank 104/0/196\n");
}

TEST_F(StrategicMapTest, RectangleEdgesAreInside)
{
    // The corner (0, 10) and the centre (5, 20) give a rectangle from (0, 10) to (10, 30). The
    // cases test points on its border, its centre, and points just outside each of the four sides.
    ASSERT_TRUE(manager.createArea("A", Vec2(0, 10), Vec2(5, 20), 0, 1, ""));
    struct Case {
        Vec2 point;
        bool inside;
    } cases[] = {{{0, 10}, true},  {{10, 30}, true},     {{10, 10}, true},     {{5, 20}, true},
                 {{-0.01f, 15}, false}, {{10.01f, 15}, false}, {{5, 9.99f}, false}, {{5, 30.01f}, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(manager.isInside("A", c.point), c.inside) << c.point.x << "," << c.point.y;
        // The test in space ignores the height, here 99, and uses z as the second coordinate of
        // the plan.
        EXPECT_EQ(area("A")->isPointInside(Vec3(c.point.x, 99, c.point.y)), c.inside);
    }
    EXPECT_FALSE(manager.isInside("B", Vec2(5, 20)));
}

TEST_F(StrategicMapTest, AttractionFallsWithTheSquareOfTheDistance)
{
    // Half diagonal 5 (a 3-4-5 corner offset).
    ASSERT_TRUE(manager.createArea("A", Vec2(-3, -4), Vec2(0, 0), 0, 1, ""));
    AIStrategicObject* a = area("A");
    // The attraction is the half diagonal divided by the squared distance, which counts as at
    // least 1. At 0.5 the result is therefore 5 and not 5 / 0.25 = 20; at distance 10 it is 5 /
    // 100 = 0.05, whatever the height.
    EXPECT_FLOAT_EQ(a->getAttraction(Vec2(0.5f, 0), 1), 5.0f);
    EXPECT_FLOAT_EQ(a->getAttraction(Vec2(0, 1.0f), 1), 5.0f);
    EXPECT_FLOAT_EQ(a->getAttraction(Vec3(10, 99, 0), 1), 0.05f);

    // Ties go to the lower index.
    ASSERT_TRUE(manager.createArea("B", Vec2(17, -4), Vec2(20, 0), 0, 1, ""));
    EXPECT_EQ(manager.getMostAttractiveObject(Vec3(10, 0, 0), 1), a);
    // At x = 11 the distances are 11 to A and 9 to B. 5 / 121 is less than 5 / 81, so B wins
    // although A has the lower index.
    EXPECT_EQ(manager.getMostAttractiveObject(Vec3(11, 0, 0), 1), area("B"));
    area("A")->setSide(1);
    // The last argument picks which areas compete: false leaves out those the side holds, true
    // admits only those. At x = 19 the point lies right beside B, yet A is returned because it is
    // the only area side 1 holds.
    EXPECT_EQ(manager.getMostAttractiveObjectFiltered(Vec3(10, 0, 0), 1, false), area("B"));
    EXPECT_EQ(manager.getMostAttractiveObjectFiltered(Vec3(19, 0, 0), 1, true), a);
    EXPECT_EQ(manager.getMostAttractiveObjectForUnit(Vec3(10, 0, 0), 0, -1, 1), a);
    // Unit 0 is now expelled from A, so the unit search passes A over and settles for B, even
    // though both are equally far away.
    a->addExpelledUnit(0);
    EXPECT_EQ(manager.getMostAttractiveObjectForUnit(Vec3(10, 0, 0), 0, -1, 1), area("B"));
    // Marks unit 2 as a landing zone unit of B, which rules B out for a query naming 2. With A
    // already closed to unit 0 no area is left, and the result is null; a query naming 3 still
    // gets B.
    area("B")->addLandingZoneUnit(2);
    EXPECT_EQ(manager.getMostAttractiveObjectForUnit(Vec3(10, 0, 0), 0, 2, 1), nullptr);
    EXPECT_EQ(manager.getMostAttractiveObjectForUnit(Vec3(10, 0, 0), 0, 3, 1), area("B"));

    // Areas without extent attract nothing.
    AIStrategicObjectManager flat;
    ASSERT_TRUE(flat.createArea("P", Vec2(1, 1), Vec2(1, 1), 0, 1, ""));
    ASSERT_TRUE(flat.createArea("Q", Vec2(5, 5), Vec2(5, 5), 0, 1, ""));
    EXPECT_EQ(flat.getMostAttractiveObjectForUnit(Vec3(1, 0, 1), 0, -1, 1), nullptr);
    // The plain search still returns an area when every attraction is 0, while the search for a
    // unit returns null. Callers of the latter must be ready for that.
    EXPECT_NE(flat.getMostAttractiveObject(Vec3(1, 0, 1), 1), nullptr);
}

class FixedGeometry final : public ITrackedObjectGeometry {
public:
    // Looks the object up by its address alone and never reads through it. An object that is not
    // in the map gives false and leaves the output arguments as they were.
    bool getGeometry(IAIObject* object, Vec3& position, float& radius, Vec3& forward) override
    {
        const auto found = positions.find(object);
        if (found == positions.end())
            return false;
        position = found->second;
        radius = 1.0f;
        forward = {0, 0, 1};
        return true;
    }
    std::map<IAIObject*, Vec3> positions;
};

TEST_F(StrategicMapTest, TrackedObjectsLoseTheirMarksAtTheUpdate)
{
    // These addresses do not belong to real objects. They serve as distinct keys for FixedGeometry
    // and must not be dereferenced.
    auto* first = reinterpret_cast<IAIObject*>(0x10);
    auto* second = reinterpret_cast<IAIObject*>(0x20);
    auto* lone = reinterpret_cast<IAIObject*>(0x30);
    FixedGeometry geometry;
    geometry.positions = {{first, Vec3(0, 0, 0)}, {second, Vec3(3, 0, 4)}, {lone, Vec3(100, 0, 0)}};
    manager.setTrackedObjectGeometry(&geometry);
    EXPECT_EQ(manager.addTrackedObject(first), 1);
    EXPECT_EQ(manager.addTrackedObject(second), 2);
    EXPECT_EQ(manager.addTrackedObject(lone), 3);
    // The mark and its value are set on two of the three objects, so the loop after the update
    // shows that marks are really taken back.
    manager.setTrackedObjectMark(first, 42);
    manager.setTrackedObjectMark(lone, 7);
    EXPECT_TRUE(manager.getTrackedObjects().front().mark);
    EXPECT_EQ(manager.getTrackedObjects().front().value, 42);
    manager.updateTrackedObjects();
    for (const auto& entry : manager.getTrackedObjects())
        EXPECT_FALSE(entry.mark);
    // 5 away, within (2 + 5)^2: the direction points at the neighbour; the
    // lone object keeps its forward axis.
    const auto& front = manager.getTrackedObjects().front();
    // From (0, 0, 0) to (3, 0, 4) the distance is 5, so the unit direction is (3 / 5, 0, 4 / 5).
    EXPECT_FLOAT_EQ(front.direction.x, 0.6f);
    EXPECT_FLOAT_EQ(front.direction.z, 0.8f);
    EXPECT_FLOAT_EQ(manager.getTrackedObjects().back().direction.z, 1.0f);
    manager.removeTrackedObject(second);
    EXPECT_EQ(manager.getTrackedObjects().size(), 2u);
    // The geometry is a local and ends before the fixture's manager does, so the manager must let
    // go of it here.
    manager.setTrackedObjectGeometry(nullptr);
}

TEST_F(StrategicMapTest, ControlPointAreasTakeGeometryAndOwnerFromTheGame)
{
    // The fields are position, radius, whether the point can be taken, and the owning team. Point
    // 4 belongs to team 2 and cannot be taken; point 9 belongs to team 1 and can.
    world.game.controlPoints[4] = {Vec3(100, 12, 50), 20.0f, false, 2};
    world.game.controlPoints[9] = {Vec3(300, 0, 300), 10.0f, true, 1};
    ASSERT_TRUE(manager.createAreaFromControlPoint("Hill", 4, 2.0f, ""));
    AIStrategicObject* hill = area("Hill");
    // Creation only notes the point's number. The height reads -666 until linkNeighboursAndRefresh
    // copies the real geometry from the game.
    EXPECT_EQ(hill->getHeight(), -666.0f);
    EXPECT_TRUE(hill->hasObjectTypeFlag(AIStrategicObject::ControlPoint));
    EXPECT_FALSE(manager.createAreaFromControlPoint("Hill", 9, 2.0f, ""));
    // A drawn area over point 9 with the flag finds it.
    ASSERT_TRUE(square("Town", 300, 300, 15));
    // Works on the active area, which is "Town" because it was created last. Without the flag the
    // area would not be one that looks for a control point inside itself.
    manager.addObjectTypeFlag(AIStrategicObject::ControlPoint);
    ASSERT_TRUE(manager.addTwoWayNeighbour("Hill", "Town"));

    manager.linkNeighboursAndRefresh();
    // Position less radius: 100 - 20 = 80 and 50 - 20 = 30. The area is the square around the
    // point's circle, so its half diagonal is sqrt(20 x 20 + 20 x 20) = sqrt(800).
    EXPECT_EQ(hill->getTopLeft().x, 80.0f);
    EXPECT_EQ(hill->getTopLeft().y, 30.0f);
    EXPECT_EQ(hill->getHeight(), 12.0f);
    EXPECT_FLOAT_EQ(hill->getHalfDiagonal(1), std::sqrt(800.0f));
    EXPECT_EQ(hill->getStatus(1), StatusMap::Hostile);
    EXPECT_EQ(hill->getStatus(2), StatusMap::Owned);
    // The game says the point cannot be taken, which closes the area to side 1. Side 2 already
    // owns it and still counts it as takeable.
    EXPECT_FALSE(hill->isTakeable(1));
    EXPECT_TRUE(hill->isTakeable(2));
    EXPECT_EQ(hill->getInitialStatus(1), StatusMap::Neutral);
    AIStrategicObject* town = area("Town");
    EXPECT_EQ(town->getControlPointId(), 9);
    EXPECT_EQ(town->getStatus(1), StatusMap::Owned);
    // The neighbours' link exists, without waypoints.
    EXPECT_EQ(manager.getWaypointMap().count(AreaPair(0, 1)), 1u);
    // Goes back to the initial status, which the refresh above left at Neutral, and so drops the
    // ownership read from the game.
    EXPECT_TRUE(manager.resetStatuses());
    EXPECT_EQ(hill->getStatus(2), StatusMap::Neutral);
}

// A reference: Dijkstra over the same costs.
std::map<const AIStrategicObject*, float> referenceCosts(AIStrategicObject* start, int side)
{
    std::map<const AIStrategicObject*, float> best;
    using Entry = std::pair<float, AIStrategicObject*>;
    // std::greater makes the cheapest entry come out first. Areas with equal cost are ordered by
    // pointer, which has no effect on the resulting costs.
    std::priority_queue<Entry, std::vector<Entry>, std::greater<>> open;
    open.push({0.0f, start});
    while (!open.empty()) {
        auto [cost, area] = open.top();
        open.pop();
        // An area may be queued several times, once for each way into it. Steps are never
        // negative, so the first time it comes out its cost is final and the later entries are
        // skipped.
        if (best.count(area))
            continue;
        best[area] = cost;
        for (AIStrategicObject* next : area->getNeighbours()) {
            const Vec2 a = area->getPosition(side);
            const Vec2 b = next->getPosition(side);
            float step = std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y));
            // The factor depends on the area being entered, not on the one being left: 1.1 for a
            // neutral area, 5 for a hostile one and 1 for one's own.
            if (next->getStatus(side) == StatusMap::Neutral)
                step *= 1.1f;
            else if (next->getStatus(side) == StatusMap::Hostile)
                step *= 5.0f;
            open.push({cost + step, next});
        }
    }
    // Areas that cannot be reached have no entry, so the size of the map is the number of
    // reachable areas, the start included.
    return best;
}

TEST_F(StrategicMapTest, RoutesPayForNeutralAndHostileAreasAndKeepTheCheapest)
{
    ASSERT_TRUE(square("A", 0, 0, 5));
    ASSERT_TRUE(square("B", 30, 0, 5));
    ASSERT_TRUE(square("C", 30, 40, 5));
    ASSERT_TRUE(square("D", 0, 40, 5));
    // Seen from side 1, A and D are owned, B is hostile and C, which no side holds, stays neutral.
    area("A")->setSide(1);
    area("B")->setSide(2);
    area("D")->setSide(1);
    ASSERT_TRUE(manager.setActiveArea("A"));
    ASSERT_TRUE(manager.addNeighbour("B"));
    ASSERT_TRUE(manager.setActiveArea("B"));
    ASSERT_TRUE(manager.addNeighbour("C"));
    AIStrategicObject* a = area("A");
    a->refreshRoutes(1);
    ASSERT_EQ(a->getCostList(1, 0).size(), 3u);
    // The list is sorted by cost, so C comes last: 5 x 30 = 150 for entering hostile B plus 1.1 x
    // 40 = 44 for neutral C, 194 in all. D has no link leading to it yet and is missing.
    EXPECT_FLOAT_EQ(a->getCostList(1, 0).back().first, 5.0f * 30.0f + 1.1f * 40.0f);
    AIStrategicObject::AreaRoute route;
    ASSERT_TRUE(a->getRoute(1, area("C"), route));
    EXPECT_EQ(route, (AIStrategicObject::AreaRoute{a, area("B"), area("C")}));
    EXPECT_FALSE(a->getRoute(1, area("D"), route));

    // A cheaper path through the owned D is found after the expensive one.
    ASSERT_TRUE(manager.setActiveArea("A"));
    ASSERT_TRUE(manager.addNeighbour("D"));
    ASSERT_TRUE(manager.setActiveArea("D"));
    ASSERT_TRUE(manager.addNeighbour("C"));
    // The tables from the first refresh were made before the links through D, so they are marked
    // as outdated before being built again. The new way costs 40 into owned D plus 1.1 x 30 = 33
    // into C, 73 instead of 194.
    a->markRoutesDirty(1);
    a->refreshRoutes(1);
    const auto reference = referenceCosts(a, 1);
    ASSERT_EQ(a->getCostList(1, 0).size(), reference.size());
    for (const auto& [cost, reached] : a->getCostList(1, 0))
        EXPECT_NEAR(cost, reference.at(reached), 1e-3f) << reached->getName();
    ASSERT_TRUE(a->getRoute(1, area("C"), route));
    EXPECT_EQ(route, (AIStrategicObject::AreaRoute{a, area("D"), area("C")}));
}

TEST_F(StrategicMapTest, RoutesMatchDijkstraOnARandomGraph)
{
    // The layout draws from its own generator with its own seed, so it does not use up numbers
    // from the one the areas draw from.
    AIRandomGenerator layout;
    layout.setSeed(99);
    layout.seedFromTimer();
    const int count = 40;
    for (int i = 0; i < count; ++i) {
        ASSERT_TRUE(square("N" + std::to_string(i), layout.nextFloat() * 500.0f, layout.nextFloat() * 500.0f, 5));
        // The remainder is 0, 1 or 2, which spreads the areas over no side, side 1 and side 2. All
        // three cost factors can then occur for either side.
        manager.getActiveArea()->setSide(static_cast<int>(layout.nextUInt() % 3));
    }
    for (int i = 0; i < count; ++i) {
        for (int k = 0; k < 3; ++k) {
            ASSERT_TRUE(manager.setActiveArea("N" + std::to_string(i)));
            // The answer is deliberately not checked, since the draw can hit the area itself or a
            // neighbour it already has.
            manager.addNeighbour("N" + std::to_string(layout.nextUInt() % count));
        }
    }
    for (int side = 1; side <= 2; ++side) {
        AIStrategicObject* start = manager.getArea(0);
        start->refreshRoutes(side);
        const auto reference = referenceCosts(start, side);
        ASSERT_EQ(start->getCostList(side, 0).size(), reference.size());
        // Starts below any cost, so the first entry, the start area at cost 0, passes the order
        // check.
        float last = -1.0f;
        for (const auto& [cost, reached] : start->getCostList(side, 0)) {
            EXPECT_NEAR(cost, reference.at(reached), 1e-2f);
            EXPECT_GE(cost, last);
            last = cost;
        }
    }
}

TEST_F(StrategicMapTest, GroupsThatReachAnAreaAtOneCostShareItsMergedEntry)
{
    ASSERT_EQ(settings.createVehicleGroup("Land"), 0);
    ASSERT_EQ(settings.createVehicleGroup("Air"), 1);
    // SetUp refreshed the table before the two vehicle groups were created, so it is refreshed
    // again before the areas are made.
    AIInterfaceTable::refresh();
    ASSERT_TRUE(square("A", 0, 0, 5));
    ASSERT_TRUE(square("B", 10, 0, 5));
    ASSERT_TRUE(square("C", 0, 10, 5));
    ASSERT_TRUE(manager.addTwoWayNeighbour("A", "B"));
    ASSERT_TRUE(manager.addTwoWayNeighbour("A", "C"));
    // C admits only the second group.
    area("C")->addAllowedVehicleGroup(1);
    AIStrategicObject* a = area("A");
    ASSERT_EQ(a->getGroupCount(), 2);
    a->refreshRoutes(1);
    const auto& merged = a->getMergedList(1);
    ASSERT_EQ(merged.size(), 3u);
    EXPECT_EQ(merged[0].area, a);
    // The groups of a merged entry are a bit mask: 3 is bits 0 and 1, both groups. The 2 on C's
    // entry is bit 1 alone, since adding group 1 to C replaced its mask of all groups.
    EXPECT_EQ(merged[0].groups, 3u);
    // B and C both cost 11 from A; each keeps its own entry.
    EXPECT_EQ(merged[1].area, area("B"));
    EXPECT_EQ(merged[1].groups, 3u);
    EXPECT_EQ(merged[2].area, area("C"));
    EXPECT_EQ(merged[2].groups, 2u);
    // The group C refuses never enters it.
    EXPECT_TRUE(area("C")->getCostList(1, 0).empty());
    // The ban also holds for a route that starts in C: group 0 gets an empty list, without even
    // the start area, while group 1 reaches all three areas.
    area("C")->refreshRoutes(1);
    EXPECT_TRUE(area("C")->getCostList(1, 0).empty());
    EXPECT_EQ(area("C")->getCostList(1, 1).size(), 3u);
}

TEST_F(StrategicMapTest, RandomPointsStayInTheirPartOfTheArea)
{
    ASSERT_TRUE(manager.createArea("A", Vec2(100, 200), Vec2(150, 260), 7.0f, 1, ""));
    AIStrategicObject* a = area("A");
    for (int i = 0; i < 500; ++i) {
        // The area runs from (100, 200) to (200, 320). The fraction is measured from the minimum
        // corner and not from the centre, so 0.8 keeps x within 100 to 180 and z within 200 to
        // 296.
        const Vec3 p = a->randomPointInArea(1, 0.8f);
        EXPECT_GE(p.x, 100.0f);
        EXPECT_LE(p.x, 100.0f + 0.8f * 100.0f);
        EXPECT_GE(p.z, 200.0f);
        EXPECT_LE(p.z, 200.0f + 0.8f * 120.0f);
        EXPECT_EQ(p.y, 7.0f);
        const Vec3 full = a->randomPointInArea(1, 1.0f);
        EXPECT_TRUE(a->isPointInside(full));
        // The argument is both the centre and the result, so it is set anew on every pass. With
        // the centre at x = z = 0, the distance from the origin is the distance moved, and the
        // height 3 is kept.
        Vec3 around(0, 3, 0);
        a->randomPointAround(2.0f, 10.0f, around);
        const float d = std::sqrt(around.x * around.x + around.z * around.z);
        EXPECT_GE(d, 1.0f - 1e-4f);
        EXPECT_LE(d, 20.0f + 1e-4f);
        EXPECT_EQ(around.y, 3.0f);
    }
    // No valid point: the order position.
    ASSERT_TRUE(manager.setOrderPosition("Infantry", Vec3(1, 0, 2)));
    const Vec3 fallback = a->reachablePoint(1, 0);
    // The stored point (1, 0, 2) is still added to the reference point here: 150 + 1 = 151 and 260
    // + 2 = 262.
    EXPECT_EQ(fallback.x, 151.0f);
    EXPECT_EQ(fallback.z, 262.0f);
    navigation.valid = [](const Vec3& p) { return p.x > 120.0f; };
    EXPECT_GT(a->reachablePoint(1, 0).x, 120.0f);
    std::pair<Vec3, Vec3> pair;
    EXPECT_FALSE(a->findNearestPointPair(Vec3(), pair));
}

class MovingUnit final : public IMoveTargetUnit {
public:
    // The unit owns its order and deletes it here, so a MovingUnit must not be copied: two copies
    // would delete the same order.
    ~MovingUnit() override { delete order; }
    Vec3 getPosition() override { return position; }
    float getRadius() override { return 1.0f; }
    int getVehicleClass() override { return 0; }
    int getInformationFlags() override { return flags; }
    bool isPathPositionValid() override { return true; }
    int getHomeArea() override { return home; }
    // Never supplies a path of the unit's own, which leaves getMoveTarget with the waypoints
    // stored on the link.
    bool findAreaPath(const AIStrategicObject&, const AIStrategicObject&, int, Vec3&) override { return false; }
    void setNextPathPoint(const Vec3& point) override { nextPoint = point; }
    void clearPath() override { ++clears; }
    WaypointOrder* getWaypointOrder() override { return order; }
    // Takes ownership and deletes the order held before. Pointers to the old order are invalid
    // afterwards, and the order already held must not be passed in again. The counter lets a test
    // see that no order was given.
    void setWaypointOrder(WaypointOrder* next) override
    {
        delete order;
        order = next;
        ++orders;
    }

    Vec3 position;
    int flags = 0;
    int home = -1;
    Vec3 nextPoint;
    int clears = 0;
    int orders = 0;
    WaypointOrder* order = nullptr;
};

TEST_F(StrategicMapTest, MoveTargetsWalkThroughALinkWaypointOrFlyAbove)
{
    navigation.valid = [](const Vec3&) { return true; };
    ASSERT_TRUE(square("A", 0, 0, 10));
    ASSERT_TRUE(square("B", 100, 0, 10));
    ASSERT_TRUE(manager.addTwoWayNeighbour("A", "B"));
    manager.addWayPoint(Vec3(50, 0, 0), "Infantry", "A", "B");
    manager.linkNeighboursAndRefresh();
    AIStrategicObject* b = area("B");

    MovingUnit unit;
    // Area 0 is A. The route below names only B, so the hop from A to B is derived from this home
    // area.
    unit.home = 0;
    b->getMoveTarget(1, {b}, unit);
    ASSERT_NE(unit.order, nullptr);
    ASSERT_EQ(unit.order->getKind(), WOKRoute);
    std::vector<Vec3> points;
    static_cast<RouteOrder*>(unit.order)->copyWaypoints(points);
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points[0].x, 50.0f);
    EXPECT_EQ(unit.nextPoint.x, 50.0f);
    EXPECT_TRUE(b->isPointInside(points[1]));
    // 0.25 x half diagonal + 2 x radius.
    EXPECT_FLOAT_EQ(unit.order->getArrivalRadius(), 0.25f * std::sqrt(200.0f) + 2.0f);
    // The same points again: the running order is kept.
    WaypointOrder* first = unit.order;
    // Limits the newly drawn point in B to less than 9 units in x from the old one. The two then
    // count as the same target, and the check that follows expects the very same order object.
    navigation.valid = [&](const Vec3& p) { return std::fabs(p.x - points[1].x) < 9.0f; };
    b->getMoveTarget(1, {b}, unit);
    EXPECT_EQ(unit.order, first);

    // A link without waypoints clears the bot's path.
    ASSERT_TRUE(square("C", 0, 100, 10));
    ASSERT_TRUE(manager.addTwoWayNeighbour("A", "C"));
    manager.linkNeighboursAndRefresh();
    area("C")->getMoveTarget(1, {area("C")}, unit);
    EXPECT_EQ(unit.clears, 1);

    MovingUnit plane;
    plane.flags = IMoveTargetUnit::kFlying;
    // An aircraft gets one point for each area of the route and ignores link waypoints, hence two
    // points for A and B. They lie 75 above the ground, as the areas have height 0.
    b->getMoveTarget(1, {area("A"), b}, plane);
    ASSERT_NE(plane.order, nullptr);
    ASSERT_EQ(plane.order->getKind(), WOKMoveTo);
    auto* flight = static_cast<MoveToOrder*>(plane.order);
    EXPECT_EQ(flight->getWaypointCount(), 2u);
    Vec3 next;
    ASSERT_TRUE(flight->getCurrentWaypoint(next));
    EXPECT_EQ(next.y, 75.0f);
    EXPECT_FLOAT_EQ(flight->getArrivalRadius(), std::sqrt(200.0f));
    // The close arrival flag swaps the usual arrival radius, the area's half diagonal of about
    // 14.14, for a fixed 4.
    plane.flags = IMoveTargetUnit::kFlying | IMoveTargetUnit::kCloseArrival;
    b->getMoveTarget(1, {}, plane);
    EXPECT_FLOAT_EQ(plane.order->getArrivalRadius(), 4.0f);
}

// A squad member sent along the area route from its home area: A, B and C
// in a row with a waypoint on each link, D reached from nowhere.
TEST_F(StrategicMapTest, AMemberIsSentAlongTheRouteFromItsHomeArea)
{
    navigation.valid = [](const Vec3&) { return true; };
    ASSERT_TRUE(square("A", 0, 0, 10));
    ASSERT_TRUE(square("B", 100, 0, 10));
    ASSERT_TRUE(square("C", 200, 0, 10));
    ASSERT_TRUE(square("D", 0, 300, 10));
    ASSERT_TRUE(manager.addTwoWayNeighbour("A", "B"));
    ASSERT_TRUE(manager.addTwoWayNeighbour("B", "C"));
    manager.addWayPoint(Vec3(50, 0, 0), "Infantry", "A", "B");
    manager.addWayPoint(Vec3(150, 0, 0), "Infantry", "B", "C");
    manager.linkNeighboursAndRefresh();
    // Each area keeps its own route tables, and the cases start from different home areas, so all
    // of them are filled first.
    for (const char* name : {"A", "B", "C", "D"})
        area(name)->refreshRoutes(1);
    const Vec3 target(200, 0, 0);

    struct Case {
        const char* what;
        int home;
        const char* objective;
        Vec3 member;
        bool sent;
        std::vector<float> xs; // the order's points' x; the area points by their area's centre
    };
    const Case cases[] = {
        {"home area unknown (no record)", -22, "C", Vec3(0, 0, 0), false, {}},
        {"home area unknown (not placed)", -1, "C", Vec3(0, 0, 0), false, {}},
        {"no route to the objective", 0, "D", Vec3(0, 0, 0), false, {}},
        {"already home: a point inside it", 2, "C", Vec3(200, 0, 0), true, {200}},
        // The route starts with the home area itself.
        {"two hops through both links", 0, "C", Vec3(0, 0, 0), true, {0, 50, 100, 150, 200}},
        // Nearer the target than the home area's centre: the home area is
        // dropped; the link's waypoint behind the member is no nearer B than
        // the member is, so the first hop has none.
        {"first area dropped", 0, "C", Vec3(60, 0, 0), true, {100, 150, 200}},
    };
    for (const Case& c : cases) {
        // A fresh unit for each case: with one left over, an order from the case before could be
        // kept or counted.
        MovingUnit unit;
        unit.home = c.home;
        unit.position = c.member;
        EXPECT_EQ(sendAlongAreaRoute(*area(c.objective), 1, c.member, target, unit), c.sent) << c.what;
        // A refusal must leave the unit untouched, so there is no order to look at and the point
        // checks are skipped.
        if (!c.sent) {
            EXPECT_EQ(unit.orders, 0) << c.what;
            continue;
        }
        ASSERT_NE(unit.order, nullptr) << c.what;
        ASSERT_EQ(unit.order->getKind(), WOKRoute) << c.what;
        std::vector<Vec3> points;
        static_cast<RouteOrder*>(unit.order)->copyWaypoints(points);
        ASSERT_EQ(points.size(), c.xs.size()) << c.what;
        // The allowance of 10 is half the side of the areas, because the points inside an area are
        // drawn at random and the table gives only its centre. The size check above keeps the
        // index within c.xs.
        for (std::size_t i = 0; i < points.size(); ++i)
            EXPECT_NEAR(points[i].x, c.xs[i], 10.0f) << c.what << " point " << i;
    }
}

// The bot's home area is the one its side's strategic AI placed it in.
TEST(StrategicMoveOrderTest, ABotsHomeAreaComesFromItsSidesStrategicAI)
{
    // Answers with a strategic AI for side 1 only, and only once held is set. That lets the test
    // go through the lookup one missing link at a time.
    class HoldingMain final : public AIMain {
    public:
        SAI* getSAI(int side) const override { return side == 1 ? held : nullptr; }
        SAI* held = nullptr;
    };
    test::BotWorldFixture f;
    Bot& bot = f.makeBot();
    bot.setVehicleHandle(test::BotWorldFixture::kSoldier);
    BotMoveTarget unit(bot);
    EXPECT_EQ(unit.getHomeArea(), -1) << "no AIMain";

    AIStrategicObjectManager areas;
    ASSERT_TRUE(areas.createArea("first", Vec2(0, 0), Vec2(50, 50), 0, 1.0f, ""));
    ASSERT_TRUE(areas.createArea("second", Vec2(400, 0), Vec2(450, 50), 0, 1.0f, ""));
    areas.getArea(0)->setSide(1);
    areas.getArea(1)->setSide(1);
    test::FakeSAIWorld saiWorld;
    saiWorld.spawnChoice = false;
    SAI sai(saiWorld, 1);
    // From here on there is an AIMain, but held is still null, so the first -1 and the next one
    // come from different steps of the lookup.
    HoldingMain main;
    EXPECT_EQ(unit.getHomeArea(), -1) << "the side has no strategic AI";
    main.held = &sai;
    // -22 means that the strategic AI has no record of the bot, as opposed to -1, which means no
    // area is known for it.
    EXPECT_EQ(unit.getHomeArea(), -22) << "no record of the bot";

    SAIBotView view;
    // The view is put into the world before the bot is added and the bookkeeping runs, since that
    // cycle places the bot by it. (440, 40) lies in the second area, which spans (400, 0) to (500,
    // 100), so its index 1 is expected.
    view.exists = view.spawned = view.hasUnit = true;
    view.position = Vec3(440, 0, 40);
    saiWorld.bots[bot.getPlayerIndex()] = view;
    sai.addBot(bot.getPlayerIndex());
    sai.cycleBookkeeping();
    EXPECT_EQ(unit.getHomeArea(), 1);
    sai.suspendBot(bot.getPlayerIndex());
    EXPECT_EQ(unit.getHomeArea(), -1) << "killed: placed nowhere";
}

TEST_F(StrategicMapTest, ARouteIntoTheAreaItselfTakesTheControlPointTarget)
{
    navigation.valid = [](const Vec3&) { return true; };
    world.game.controlPoints[1] = {Vec3(0, 0, 0), 10.0f, true, 2};
    ASSERT_TRUE(manager.createAreaFromControlPoint("Hill", 1, 1.0f, ""));
    manager.linkNeighboursAndRefresh();
    AIStrategicObject* hill = area("Hill");
    // Side 1 can still take this point from team 2. The owner itself, side 2, has no such target,
    // as the last check shows.
    ASSERT_TRUE(hill->hasControlPointTarget(1));
    MovingUnit unit;
    // The point's radius is 10, so the unit at distance 3 is within 0.8 x 10 = 8 and may stay
    // where it is.
    unit.position = Vec3(3, 0, 0);
    hill->getMoveTarget(1, {}, unit);
    ASSERT_NE(unit.order, nullptr);
    Vec3 target;
    ASSERT_TRUE(unit.order->getCurrentWaypoint(target));
    // Within 0.8 r and valid: the unit's own position.
    EXPECT_EQ(target.x, 3.0f);
    // Far out: a point drawn around the control point (a new order, as the
    // old one's point lies within 10 units of any such point).
    unit.setWaypointOrder(nullptr);
    unit.position = Vec3(50, 0, 0);
    hill->getMoveTarget(1, {}, unit);
    ASSERT_TRUE(unit.order->getCurrentWaypoint(target));
    EXPECT_LE(std::sqrt(target.x * target.x + target.z * target.z), 8.0f + 1e-3f);
    // The drawn point lies 2 above the control point, whose own height is 0.
    EXPECT_EQ(target.y, 2.0f);
    EXPECT_FALSE(area("Hill")->hasControlPointTarget(2));
}

TEST_F(StrategicMapTest, TheBotsWorldViewReadsAreasByIndex)
{
    LibraryBotWorld bots;
    BotStrategicObject object;
    // There is no area yet, so index 0 is already out of range. The calls near the end test the
    // same for index 1 with one area, and for side 3.
    EXPECT_FALSE(bots.getStrategicObject(0, 1, Vec3(), object));
    ASSERT_TRUE(manager.createArea("A", Vec2(-3, -4), Vec2(0, 0), 2.0f, 1, ""));
    area("A")->setSide(2);
    ASSERT_TRUE(bots.getStrategicObject(0, 1, Vec3(1, 0, 1), object));
    EXPECT_TRUE(object.heldByOpponents);
    EXPECT_TRUE(object.contains);
    EXPECT_FLOAT_EQ(object.radius, 5.0f);
    // Asked for side 2, which holds the area, so it is not in opponents' hands. The area spans x
    // from -3 to 3, and a point at x = 9 is outside.
    ASSERT_TRUE(bots.getStrategicObject(0, 2, Vec3(9, 0, 1), object));
    EXPECT_FALSE(object.heldByOpponents);
    EXPECT_FALSE(object.contains);
    EXPECT_FALSE(bots.getStrategicObject(1, 1, Vec3(), object));
    EXPECT_FALSE(bots.getStrategicObject(0, 3, Vec3(), object));
    Vec3 point;
    ASSERT_TRUE(bots.randomPointInArea(0, 1, 0.9f, point));
    EXPECT_TRUE(area("A")->isPointInside(point));
    EXPECT_EQ(point.y, 2.0f);
    // NaN is refused outright; a point computed from it would have NaN coordinates.
    EXPECT_FALSE(bots.randomPointInArea(0, 1, NAN, point));
}

// A bot given a move order by an area: through the link's waypoint into the
// area, or above it for an aircraft.
TEST(StrategicMoveOrderTest, ABotGetsARouteThroughTheLinkOrAFlightAbove)
{
    test::BotWorldFixture f;
    Bot& bot = f.makeBot();
    bot.setVehicleHandle(test::BotWorldFixture::kSoldier);
    f.soldier().position = Vec3(0, 0, 0);
    MapNavigation navigation;
    navigation.valid = [](const Vec3&) { return true; };
    strategic::setNavigation(&navigation);
    AIStrategicObjectManager manager;
    ASSERT_TRUE(manager.createArea("A", Vec2(-10, -10), Vec2(0, 0), 0, 1, ""));
    ASSERT_TRUE(manager.createArea("B", Vec2(90, -10), Vec2(100, 0), 0, 1, ""));
    ASSERT_TRUE(manager.addTwoWayNeighbour("A", "B"));
    manager.addWayPoint(Vec3(50, 0, 0), "Infantry", "A", "B");
    manager.linkNeighboursAndRefresh();
    AIStrategicObject* a = manager.findArea("A");
    AIStrategicObject* b = manager.findArea("B");

    // Without a strategic AI the bot's area is unknown: the route starts in
    // the first area, and the bot's path is not asked for.
    BotMoveTarget unit(bot);
    // Class 0 is "Infantry" in MapNavigation, the class the waypoint at x = 50 is added for.
    EXPECT_EQ(unit.getVehicleClass(), 0);
    b->getMoveTarget(1, {a, b}, unit);
    ASSERT_NE(bot.getWaypointOrder(), nullptr);
    ASSERT_EQ(bot.getWaypointOrder()->getKind(), WOKRoute);
    std::vector<Vec3> points;
    static_cast<RouteOrder*>(bot.getWaypointOrder())->copyWaypoints(points);
    // One point more than for a unit whose home area is known: a point in A, the link's waypoint
    // and a point in B.
    ASSERT_EQ(points.size(), 3u);
    EXPECT_TRUE(a->isPointInside(points[0]));
    EXPECT_EQ(points[1].x, 50.0f);
    EXPECT_TRUE(b->isPointInside(points[2]));
    Vec3 next;
    // The bot's own path is aimed at the link's waypoint at x = 50, not at the first point of the
    // order, which lies in A.
    ASSERT_TRUE(bot.getAreaPathPoint(next));
    EXPECT_EQ(next.x, 50.0f);

    // The type is switched on the same soldier, so the next call must replace the route on foot
    // with a flight to 75 above B's centre at x = 100.
    f.soldier().types = informationTypeBit(ITAir);
    b->getMoveTarget(1, {b}, unit);
    ASSERT_EQ(bot.getWaypointOrder()->getKind(), WOKMoveTo);
    ASSERT_TRUE(bot.getWaypointOrder()->getCurrentWaypoint(next));
    EXPECT_EQ(next.x, 100.0f);
    EXPECT_EQ(next.y, 75.0f);
    // The navigation double is a local of this test, and no fixture clears the global pointer to
    // it.
    strategic::setNavigation(nullptr);
}

} // namespace
} // namespace ai
