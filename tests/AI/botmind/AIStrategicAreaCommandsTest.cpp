// The console group "AIStrategicArea" through a real console and the
// strategic areas file that saveAll writes: the group's place and types in
// the command list, the three availabilities, the edge cases of the
// commands, the file's sections and number forms, the layer filter, the
// refusal of folders outside the mod, the old file kept when a write fails,
// and the file read back on a fresh AI giving the same bytes.

#include "AIConsoleHarness.h"
#include "AI/AIStrategicEntity/AIStrategicObjectManager.h"
#include "AI/AIStrategicEntity/LandingZoneManager.h"
#include "AI/Console/AIConsole.h"
#include "AI/Main/AI.h"
#include "IO/Console/ConsoleMethod.h"
#include "IO/File/FileManager.h"
#include "IO/File/IFileSystem.h"
#include "IO/File/LinuxFileSystem.h"
#include "LandingZoneLineStandIn.h"
#include "ScriptedWorld.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <vector>
#include <algorithm>
#include <string>
#include <tuple>

namespace ai {
namespace {

using test::AIConsoleHarness;
using test::kUnknown;

// ---- The group in the list -------------------------------------------------

struct CommandRow {
    const char* name;
    int kind;
    const char* result;
    const char* arguments;
    int minArguments;
    int maxArguments;
};

constexpr int M = io::CMKMethod;
constexpr int P = io::CMKProperty;

const CommandRow kRows[] = {
    {"create", M, "bool", "std::string Vec2 Vec2 float float std::string", 5, 6},
    {"createFromControlPoint", M, "bool", "std::string u32 float std::string", 3, 4},
    {"removeActive", M, "bool", "", 0, 0},
    {"setActive", M, "bool", "std::string", 1, 1},
    {"getActive", M, "std::string", "", 0, 0},
    {"addNeighbour", M, "bool", "std::string", 1, 1},
    {"addTwoWayNeighbour", M, "bool", "std::string std::string", 2, 2},
    {"getNeighbours", M, "std::string", "", 0, 0},
    {"layer", P, "int", "int", 0, 1},
    {"setVisible", M, "void", "bool", 1, 1},
    {"getVisible", M, "bool", "", 0, 0},
    {"drawVehicleSearchRadi", P, "bool", "bool", 0, 1},
    {"removeAllNeighbours", M, "void", "", 0, 0},
    {"setPosition", M, "void", "zum::Vec2", 1, 1},
    {"getPosition", M, "zum::Vec2", "", 0, 0},
    {"centerPosition", P, "zum::Vec2", "zum::Vec2", 0, 1},
    {"topLeftCorner", P, "zum::Vec2", "zum::Vec2", 0, 1},
    {"list", M, "std::string", "", 0, 0},
    {"addObjectTypeFlag", M, "int", "AIStrategicObject::StrategicObjectType", 1, 1},
    {"setObjectTypeFlags", M, "int", "int", 1, 1},
    {"getObjectTypeFlags", M, "int", "", 0, 0},
    {"removeObjectTypeFlag", M, "int", "AIStrategicObject::StrategicObjectType", 1, 1},
    {"setStatus", M, "StatusMap::Status", "int StatusMap::Status", 2, 2},
    {"category", P, "int", "int", 0, 1},
    {"vehicleSearchRadius", P, "float", "float", 0, 1},
    {"setTakeable", M, "void", "int bool", 2, 2},
    {"isTakeable", M, "bool", "int", 1, 1},
    {"removeAllObjectTypeFlags", M, "void", "", 0, 0},
    {"getObjectTypeFlagMapping", M, "std::string", "", 0, 0},
    {"basicTemperature", P, "float", "float", 0, 1},
    {"setOrderPosition", M, "bool", "std::string Vec3", 2, 2},
    {"getOrderPosition", M, "Vec3", "std::string", 1, 1},
    {"listOrderPositions", M, "std::string", "", 0, 0},
    {"addWayPoint", M, "void", "Vec3 std::string std::string std::string", 4, 4},
    {"removeWayPoint", M, "bool", "Vec3 std::string std::string std::string", 4, 4},
    {"removeClosestWayPoint", M, "bool", "Vec3", 1, 1},
    {"clearWayPoints", M, "void", "std::string std::string std::string", 3, 3},
    {"setWayPointsToDraw", M, "void", "std::string std::string", 2, 2},
    {"clearWaypointToDraw", M, "void", "", 0, 0},
    {"setSide", M, "void", "int", 1, 1},
    {"getSide", M, "int", "", 0, 0},
    {"enableDebug", M, "bool", "bool", 1, 1},
    {"addAllowedVehicleGroup", M, "void", "std::string", 1, 1},
    {"attachLandingZone", M, "void", "std::string", 1, 1},
    {"listLandingZones", M, "std::string", "", 0, 0},
    {"getTemperature", M, "float", "int", 1, 1},
    {"getStatus", M, "StatusMap::Status", "int", 1, 1},
    {"getNumberOfPresentUnits", M, "int", "int", 1, 1},
    {"getNumberOfAvailableAttackers", M, "int", "int", 1, 1},
    {"getNumberOfAvailableDefenders", M, "int", "int", 1, 1},
    {"getNumberOfAssignedUnits", M, "int", "int", 1, 1},
    {"getCategoryName", M, "std::string", "int", 1, 1},
    {"getCategoryFromName", M, "int", "std::string", 1, 1},
    {"createNewCategory", M, "void", "std::string", 1, 1},
    {"showNeighbours", P, "bool", "bool", 0, 1},
    {"getStrategicAreaNames", M, "std::string", "", 0, 0},
    {"isInside", M, "bool", "std::string zum::Vec2", 2, 2},
    {"strategicAreaName", P, "std::string", "std::string", 0, 1},
    {"saveAll", M, "bool", "std::string std::string", 2, 2},
    {"addAllowedUnit", M, "void", "std::string", 1, 1},
    {"addExpelledUnit", M, "void", "std::string", 1, 1},
    {"addLandingZoneUnit", M, "void", "std::string", 1, 1},
};

// The vehicle types, groups and maps a level's defaults give before its
// strategic areas file runs (the type "Plane" is in no group).
const char* const kPrelude[] = {
    "aiSettings.setVehicle Jeep",
    "aiSettings.setVehicle Boat",
    "aiSettings.setVehicle Infantery",
    "aiSettings.setVehicle Plane",
    "aiSettings.createVehicleGroup Ground",
    "aiSettings.createVehicleGroup Water",
    "aiSettings.addVehicleToVehicleGroup Jeep Ground",
    "aiSettings.addVehicleToVehicleGroup Boat Water",
    "aiSettings.addVehicleToVehicleGroup Infantery Ground",
    "AIPathFinding.createMap Infantry",
    "AIPathFinding.createMap Vehicle",
};

// A level's areas: two layers, two categories, an area from a control
// point, a landing zone on two areas, neighbours, flags, an order
// position, masks, sides, takeability, a radius and waypoints.
const char* const kLevelScript = R"(aiStrategicArea.createNewCategory Front
aiStrategicArea.createNewCategory Rear
AIStrategicArea.create Hill 0/0 10/10 5 2.5 Front
AIStrategicArea.layer 1
AIStrategicArea.create Ford 20/0 30/10 4 1 Rear
AIStrategicArea.layer 1
AIStrategicArea.createFromControlPoint Flag 7 3 Front
AIStrategicArea.layer 2
AIStrategicArea.create Beach 40/40 50/60 0 0.5 Rear
AIStrategicArea.layer 2
AILandingZone.createLandingZone Shore 60/70 40/50 2 LZXMin
AIStrategicArea.setActive Hill
AIStrategicArea.addNeighbour Ford
AIStrategicArea.addObjectTypeFlag Bridge
AIStrategicArea.addObjectTypeFlag North
AIStrategicArea.setOrderPosition Infantry 12/5/11
AIStrategicArea.setSide 1
AIStrategicArea.setTakeable 2 0
AIStrategicArea.vehicleSearchRadius 40
AIStrategicArea.addAllowedVehicleGroup Water
AIStrategicArea.addExpelledUnit Jeep
AIStrategicArea.setActive Ford
AIStrategicArea.addNeighbour Hill
AIStrategicArea.attachLandingZone Shore
AIStrategicArea.setOrderPosition Vehicle 25.5/4/5
AIStrategicArea.setSide 2
AIStrategicArea.setActive Beach
AIStrategicArea.addNeighbour Flag
AIStrategicArea.attachLandingZone Shore
AIStrategicArea.addLandingZoneUnit Boat
AIStrategicArea.addWayPoint 15/5/5 Infantry Hill Ford
AIStrategicArea.addWayPoint 16.5/5/5.25 Vehicle Ford Hill
AIStrategicArea.addWayPoint 45/0/30 Infantry Beach Flag
)";

const char* const kGroupsAndCategories = R"(rem *** Create vehicle groups ***

aiSettings.createVehicleGroup Ground
aiSettings.createVehicleGroup Water

rem * add vehicles to the groups *

aiSettings.addVehicleToVehicleGroup Jeep Ground
aiSettings.addVehicleToVehicleGroup Boat Water
aiSettings.addVehicleToVehicleGroup Infantery Ground
aiSettings.addVehicleToVehicleGroup Plane Ground


rem *** Create categories ***

aiStrategicArea.createNewCategory Front
aiStrategicArea.createNewCategory Rear

)";

class StrategicAreaConsole : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_folder = "strategic-areas-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::create_directories(m_folder);
        m_files = static_cast<io::IFileManager*>(io::createFileManager(io::kIdFileManager, nullptr));
        auto* disk = static_cast<io::IFileSystem*>(io::createLinuxFileSystem(io::kIdFileSystem, nullptr));
        m_files->setFileSystem(disk);
        disk->release();
        m_saved = io::g_fileManager;
        io::g_fileManager = m_files;
        start(false);
    }
    void TearDown() override
    {
        m_zoneLine.reset();
        ai.shutdown();
        io::g_fileManager = m_saved;
        m_files->release();
        std::filesystem::remove_all(m_folder);
    }

    // AI initialisation (limited: without the strategic AI) and the level
    // defaults.
    void start(bool limited)
    {
        m_zoneLine.reset();
        ai.shutdown();
        ASSERT_TRUE(ai.init(limited, false));
        if (limited)
            return;
        for (const char* text : kPrelude)
            ASSERT_EQ(h.line(text).find("Unknown"), std::string::npos) << text;
        m_zoneLine = std::make_unique<test::LandingZoneLineStandIn>(h.objects,
                                                                     h.line("AILandingZone.createLandingZone"));
    }

    // Runs script text line by line; the answers joined by "|".
    std::string run(const std::string& text)
    {
        std::istringstream in(text);
        std::string line;
        std::string answers;
        while (std::getline(in, line)) {
            if (line.empty())
                continue;
            answers += h.line(line) + "|";
        }
        return answers;
    }

    // Whether no answer of run() is a console error.
    static bool clean(const std::string& answers)
    {
        for (const char* error : {"Unknown", "Too few", "Too many", "Wrong", "ERROR"}) {
            if (answers.find(error) != std::string::npos)
                return false;
        }
        return true;
    }

    // The level's navigation-ready step.
    static void navigationReady() { AIStrategicObjectManager::getInstance()->linkNeighboursAndRefresh(); }

    std::string folder() const { return m_folder + "/GameModes/gpm_coop/16"; }
    std::string file() const { return folder() + "/AI/StrategicAreas.ai"; }
    std::string saved() const
    {
        std::ifstream in(file(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::string save(const std::string& filter = "\"\"")
    {
        return h.line("AIStrategicArea.saveAll " + folder() + " " + filter);
    }

    test::ScriptedWorld world;
    AIConsoleHarness h;
    AI ai;

private:
    std::string m_folder;
    io::IFileManager* m_files = nullptr;
    io::IFileManager* m_saved = nullptr;
    std::unique_ptr<test::LandingZoneLineStandIn> m_zoneLine;
};

TEST_F(StrategicAreaConsole, TheGroupFollowsTheBotManagerGroupInOrderWithItsTypes)
{
    const io::ConsoleMethodList& list = aiConsoleCommands();
    std::size_t first = list.size();
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i]->getObjectName() == std::string("aIStrategicArea")) {
            first = i;
            break;
        }
    }
    ASSERT_LT(first, list.size());
    // The area commands describe themselves while an area is active.
    ASSERT_EQ(h.line("AIStrategicArea.create A 0/0 1/1 1 1"), "1");
    ASSERT_LE(first + std::size(kRows), list.size());
    // What stands before the group is a command of an earlier group.
    EXPECT_NE(list[first - 1]->getObjectName(), std::string("aIStrategicArea"));
    for (std::size_t i = 0; i < std::size(kRows); ++i) {
        const CommandRow& row = kRows[i];
        const io::IConsoleMethod& m = *list[first + i];
        SCOPED_TRACE(row.name);
        EXPECT_EQ(m.getObjectName(), std::string("aIStrategicArea"));
        EXPECT_STREQ(m.getName(), row.name);
        EXPECT_EQ(m.getKind(), row.kind);
        EXPECT_EQ(m.getAccessMask(), 2);
        EXPECT_EQ(m.getCategory(), 0);
        EXPECT_EQ(m.getMinArguments(), row.minArguments);
        EXPECT_EQ(m.getMaxArguments(), row.maxArguments);
        EXPECT_EQ(h.line(std::string("Console.getReturnType AIStrategicArea ") + row.name), row.result);
        EXPECT_EQ(h.line(std::string("Console.getArgumentTypes AIStrategicArea ") + row.name), row.arguments);
    }
    if (first + std::size(kRows) < list.size()) {
        EXPECT_NE(list[first + std::size(kRows)]->getObjectName(), std::string("aIStrategicArea"));
    }
    // Typed at the server console, a command is refused.
    EXPECT_EQ(h.line("AIStrategicArea.list", 1), "Unauthorised method!");
}

TEST_F(StrategicAreaConsole, CommandsAreFoundWhileTheirObjectsExist)
{
    // No area active: the area commands are not found, the manager's are.
    EXPECT_EQ(h.line("AIStrategicArea.layer"), kUnknown);
    EXPECT_EQ(h.line("AIStrategicArea.getSide"), kUnknown);
    EXPECT_EQ(h.line("AIStrategicArea.getActive"), "");
    EXPECT_EQ(h.line("AIStrategicArea.getObjectTypeFlags"), "-1");
    // getPosition and addNeighbour need an area: no effect and no answer.
    EXPECT_EQ(h.line("AIStrategicArea.getPosition"), "");
    EXPECT_EQ(h.line("AIStrategicArea.addNeighbour X"), "");
    // The three unit commands of the AI console run and change nothing.
    EXPECT_EQ(h.line("AIStrategicArea.addAllowedUnit Jeep"), "");
    EXPECT_EQ(h.line("AIStrategicArea.create A 0/0 5/5 1 1"), "1");
    EXPECT_EQ(h.line("AIStrategicArea.layer"), "-1");

    // Without the strategic AI only the AI console's commands are found,
    // and saveAll writes nothing.
    start(true);
    EXPECT_EQ(h.line("AIStrategicArea.list"), kUnknown);
    EXPECT_EQ(h.line("AIStrategicArea.create A 0/0 5/5 1 1"), kUnknown);
    EXPECT_EQ(h.line("AIStrategicArea.addExpelledUnit Jeep"), "");
    EXPECT_EQ(save(), "0");
    EXPECT_FALSE(std::filesystem::exists(file()));
    // After the AI's shutdown nothing is found.
    ai.shutdown();
    EXPECT_EQ(h.line("AIStrategicArea.saveAll x \"\""), kUnknown);
}

struct Step {
    const char* line;
    const char* answer;
};

void runSteps(AIConsoleHarness& h, std::initializer_list<Step> steps)
{
    for (const Step& step : steps)
        EXPECT_EQ(h.line(step.line), step.answer) << step.line;
}

TEST_F(StrategicAreaConsole, SelectionCreationAndRemoval)
{
    runSteps(h, {
                    {"AIStrategicArea.create B 0/0 10/10 2 1", "1"},
                    {"AIStrategicArea.create A 20/0 30/10 2 1", "1"},
                    {"AIStrategicArea.getActive", "A"},
                    // A name no area has: 0, and no area is active after.
                    {"AIStrategicArea.setActive Nowhere", "0"},
                    {"AIStrategicArea.getActive", ""},
                    {"AIStrategicArea.layer", kUnknown},
                    {"AIStrategicArea.setActive B", "1"},
                    {"AIStrategicArea.layer", "-1"},
                    // A taken name: 0, no area active, the server goes on.
                    {"AIStrategicArea.create B 5/5 6/6 1 1", "0"},
                    {"AIStrategicArea.getActive", ""},
                    // removeActive with none active: 0.
                    {"AIStrategicArea.removeActive", "0"},
                    {"AIStrategicArea.setActive A", "1"},
                    {"AIStrategicArea.removeActive", "1"},
                    {"AIStrategicArea.getActive", ""},
                    {"AIStrategicArea.create C 0/0 1/1 1 1", "1"},
                    // list ends each name with a line end; the names text
                    // has none after the last.
                    {"AIStrategicArea.list", "B\nC\n"},
                    {"AIStrategicArea.getStrategicAreaNames", "B\nC"},
                    // The name of an area never changes and the write
                    // answers nothing.
                    {"AIStrategicArea.strategicAreaName D", ""},
                    {"AIStrategicArea.strategicAreaName", "C"},
                    // A name the console could not read back is refused.
                    {"AIStrategicArea.create \"a b\" 0/0 1/1 1 1", "0"},
                    {"AIStrategicArea.list", "B\nC\n"},
                });
}

TEST_F(StrategicAreaConsole, PropertiesSidesAndFlagsOfTheActiveArea)
{
    runSteps(h, {
                    {"AIStrategicArea.create A 0/0 10/20 3 1.5", "1"},
                    {"AIStrategicArea.centerPosition", "10/20"},
                    {"AIStrategicArea.topLeftCorner 1/2", ""},
                    {"AIStrategicArea.topLeftCorner", "1/2"},
                    {"AIStrategicArea.setPosition 4/5", ""},
                    {"AIStrategicArea.getPosition", "4/5"},
                    {"AIStrategicArea.vehicleSearchRadius", "44.7214"},
                    {"AIStrategicArea.basicTemperature", "1.5"},
                    {"AIStrategicArea.getTemperature 1", "1.5"},
                    {"AIStrategicArea.getVisible", "1"},
                    {"AIStrategicArea.setVisible 0", ""},
                    {"AIStrategicArea.getVisible", "0"},
                    {"AIStrategicArea.showNeighbours 1", ""},
                    {"AIStrategicArea.showNeighbours", "1"},
                    {"AIStrategicArea.category 7", ""},
                    {"AIStrategicArea.category", "7"},
                    // Sides: 1 owns, then 0 leaves the statuses and says 0.
                    {"AIStrategicArea.setSide 1", ""},
                    {"AIStrategicArea.getSide", "1"},
                    {"AIStrategicArea.getStatus 2", "Hostile"},
                    {"AIStrategicArea.setSide 0", ""},
                    {"AIStrategicArea.getSide", "0"},
                    {"AIStrategicArea.getStatus 1", "Owned"},
                    {"AIStrategicArea.setSide 1", ""},
                    {"AIStrategicArea.setStatus 1 Hostile", "Hostile"},
                    {"AIStrategicArea.getSide", "0"},
                    {"AIStrategicArea.setStatus 2 Sideways", "Unknown"},
                    {"AIStrategicArea.getStatus 2", "Unknown"},
                    // Another side: no effect and no answer.
                    {"AIStrategicArea.setStatus 3 Owned", ""},
                    {"AIStrategicArea.getStatus 3", ""},
                    {"AIStrategicArea.getTemperature 0", ""},
                    {"AIStrategicArea.isTakeable 3", ""},
                    {"AIStrategicArea.getNumberOfPresentUnits 7", ""},
                    {"AIStrategicArea.setTakeable 1 0", ""},
                    {"AIStrategicArea.isTakeable 1", "0"},
                    {"AIStrategicArea.isTakeable 2", "1"},
                    {"AIStrategicArea.getNumberOfPresentUnits 1", "0"},
                    {"AIStrategicArea.getNumberOfAvailableAttackers 2", "0"},
                    {"AIStrategicArea.getNumberOfAvailableDefenders 1", "0"},
                    {"AIStrategicArea.getNumberOfAssignedUnits 2", "0"},
                    // Flags: a clear bit flips on; a word that is no type
                    // gives -1 and changes nothing.
                    {"AIStrategicArea.removeObjectTypeFlag Bridge", "4096"},
                    {"AIStrategicArea.addObjectTypeFlag Flank", "4098"},
                    {"AIStrategicArea.addObjectTypeFlag Castle", "-1"},
                    {"AIStrategicArea.removeObjectTypeFlag Castle", "-1"},
                    {"AIStrategicArea.getObjectTypeFlags", "4098"},
                    {"AIStrategicArea.setObjectTypeFlags 5", "5"},
                    {"AIStrategicArea.removeAllObjectTypeFlags", ""},
                    {"AIStrategicArea.getObjectTypeFlags", "0"},
                    // The manager's switches answer what they were given.
                    {"AIStrategicArea.enableDebug 1", "1"},
                    {"AIStrategicArea.drawVehicleSearchRadi 1", ""},
                    {"AIStrategicArea.drawVehicleSearchRadi", "1"},
                });
    const std::string mapping = h.line("AIStrategicArea.getObjectTypeFlagMapping");
    EXPECT_EQ(std::count(mapping.begin(), mapping.end(), '\n'), 20);
    EXPECT_EQ(mapping.substr(0, 8), "1 Flank\n");
    EXPECT_EQ(mapping.substr(mapping.size() - 8), "20 East\n");
}

TEST_F(StrategicAreaConsole, CategoriesNeighboursAndLandingZones)
{
    runSteps(h, {
                    {"AIStrategicArea.getCategoryName 0", ""},
                    {"AIStrategicArea.createNewCategory Front", ""},
                    {"AIStrategicArea.createNewCategory Rear", ""},
                    {"AIStrategicArea.getCategoryName 1", "Rear"},
                    {"AIStrategicArea.getCategoryName 2", ""},
                    {"AIStrategicArea.getCategoryName -1", ""},
                    {"AIStrategicArea.getCategoryFromName Rear", "1"},
                    {"AIStrategicArea.getCategoryFromName Middle", "-1"},
                    // A category name that names none: category 0.
                    {"AIStrategicArea.create A 0/0 10/10 1 1 Middle", "1"},
                    {"AIStrategicArea.category", "0"},
                    {"AIStrategicArea.create B 20/0 30/10 1 1 Rear", "1"},
                    {"AIStrategicArea.category", "1"},
                    {"AIStrategicArea.layer 2", ""},
                    {"AIStrategicArea.create C 40/0 50/10 1 1", "1"},
                    // Layers must match.
                    {"AIStrategicArea.addNeighbour B", "0"},
                    {"AIStrategicArea.addTwoWayNeighbour A B", "0"},
                    {"AIStrategicArea.addNeighbour A", "1"},
                    {"AIStrategicArea.addNeighbour A", "1"},
                    {"AIStrategicArea.getNeighbours", "A\n"},
                    {"AIStrategicArea.addTwoWayNeighbour C C", "1"},
                    {"AIStrategicArea.getNeighbours", "A\nC\n"},
                    {"AIStrategicArea.addNeighbour Nowhere", "0"},
                    {"AIStrategicArea.attachLandingZone Nowhere", ""},
                    // A group no settings name leaves all groups allowed.
                    {"AIStrategicArea.addAllowedVehicleGroup Navy", ""},
                    {"AIStrategicArea.listLandingZones", ""},
                });
    EXPECT_EQ(AIStrategicObjectManager::getInstance()->findArea("C")->getAllowedVehicleGroups(), 0xffffffffu);
    LandingZoneManager::getInstance()->createLandingZone("Shore", {0, 0}, {5, 5}, 0.0f, LZXMin);
    runSteps(h, {
                    {"AIStrategicArea.attachLandingZone Shore", ""},
                    {"AIStrategicArea.listLandingZones", "Shore\n"},
                    // Removing the neighbours also detaches the zones.
                    {"AIStrategicArea.removeAllNeighbours", ""},
                    {"AIStrategicArea.getNeighbours", ""},
                    {"AIStrategicArea.listLandingZones", ""},
                    {"AIStrategicArea.isInside A 10/10", "1"},
                    {"AIStrategicArea.isInside A 0/0", "1"},
                    {"AIStrategicArea.isInside A 20/20", "1"},
                    {"AIStrategicArea.isInside A 20.01/20", "0"},
                    {"AIStrategicArea.isInside Nowhere 0/0", "0"},
                });
}

TEST_F(StrategicAreaConsole, OrderPositionsAndWaypoints)
{
    runSteps(h, {
                    {"AIStrategicArea.setOrderPosition Infantry 1/2/3", "0"},
                    {"AIStrategicArea.getOrderPosition Infantry", "0/0/0"},
                    {"AIStrategicArea.listOrderPositions", ""},
                    {"AIStrategicArea.create A 0/0 10/10 2 1", "1"},
                    {"AIStrategicArea.create B 20/0 30/10 2 1", "1"},
                    {"AIStrategicArea.setOrderPosition Tracks 1/2/3", "0"},
                    {"AIStrategicArea.getOrderPosition Tracks", "0/0/0"},
                    // Absolute until navigation is ready: read back with
                    // the reference point added.
                    {"AIStrategicArea.setOrderPosition Infantry 1/2/3", "1"},
                    {"AIStrategicArea.getOrderPosition Infantry", "31/4/13"},
                    {"AIStrategicArea.listOrderPositions", "0 Infantry 31/4/13\n1 Vehicle 30/2/10\n"},
                    // Routes: none between the pair yet.
                    {"AIStrategicArea.removeWayPoint 0/0/0 Infantry A B", "0"},
                    {"AIStrategicArea.addWayPoint 0/0/0 Infantry A A", ""},
                    {"AIStrategicArea.removeWayPoint 0/0/0 Infantry A B", "0"},
                    {"AIStrategicArea.addWayPoint 15/0/5 Infantry A B", ""},
                    {"AIStrategicArea.addWayPoint 15/0/9 Vehicle B A", ""},
                    // removeWayPoint: squared distance below 10 only.
                    {"AIStrategicArea.removeWayPoint 15/0/9 Infantry A B", "0"},
                    {"AIStrategicArea.removeWayPoint 15/0/8 Infantry A B", "1"},
                    {"AIStrategicArea.removeWayPoint 15/0/8 Infantry A B", "0"},
                    // removeClosestWayPoint: distance below 10; always 1.
                    {"AIStrategicArea.addWayPoint 15/0/5 Infantry A B", ""},
                    {"AIStrategicArea.removeClosestWayPoint 15/0/16", "1"},
                    {"AIStrategicArea.removeClosestWayPoint 15/0/14.5", "1"},
                    {"AIStrategicArea.removeWayPoint 15/0/9 Vehicle A B", "0"},
                    {"AIStrategicArea.clearWayPoints Infantry A B", ""},
                    {"AIStrategicArea.setWayPointsToDraw A B", ""},
                    {"AIStrategicArea.clearWaypointToDraw", ""},
                });
    const AIStrategicObjectManager& m = *AIStrategicObjectManager::getInstance();
    const AreaLink& link = m.getWaypointMap().at(areaPair(0, 1));
    // The vehicle waypoint at distance 5 went; the infantry one at 9 stayed
    // until the list was cleared.
    EXPECT_TRUE(link.vehicle.empty());
    EXPECT_TRUE(link.infantry.empty());
}

// ---- The file ----------------------------------------------------------------

TEST_F(StrategicAreaConsole, SaveAllWritesTheSevenSectionsInTheirForms)
{
    EXPECT_TRUE(clean(run(kLevelScript)));
    navigationReady();
    ASSERT_EQ(save(), "1");
    const std::string expected = std::string(kGroupsAndCategories) + R"(rem *** Create strategic areas ***
aiStrategicArea.create Beach 40/40 50/60 0 0.5 Rear
aiStrategicArea.layer 2

aiStrategicArea.createFromControlPoint Flag 7 3 Front
aiStrategicArea.layer 2

aiStrategicArea.create Ford 20/0 30/10 4 1 Rear
aiStrategicArea.layer 1

aiStrategicArea.create Hill 0/0 10/10 5 2.5 Front
aiStrategicArea.layer 1

AILandingZone.createLandingZone Shore 40/50 60/70 2 LZXMin

aiStrategicArea.setActive Beach
AIStrategicArea.addLandingZoneUnit Boat
AIStrategicArea.attachLandingZone Shore
AIStrategicArea.addNeighbour Flag
AIStrategicArea.setOrderPosition Infantry 0/0/0
AIStrategicArea.setOrderPosition Vehicle 0/0/0
aiStrategicArea.setSide 0

aiStrategicArea.setActive Flag
aiStrategicArea.addObjectTypeFlag ControlPoint
AIStrategicArea.setOrderPosition Infantry 0/0/0
AIStrategicArea.setOrderPosition Vehicle 0/0/0
aiStrategicArea.setSide 0
aiStrategicArea.setTakeable 1 0

aiStrategicArea.setActive Ford
AIStrategicArea.attachLandingZone Shore
AIStrategicArea.addNeighbour Hill
AIStrategicArea.setOrderPosition Infantry 0/0/0
AIStrategicArea.setOrderPosition Vehicle 25.5/4/5
aiStrategicArea.setSide 2

aiStrategicArea.setActive Hill
AIStrategicArea.addAllowedVehicleGroup Water
AIStrategicArea.addExpelledUnit Jeep
AIStrategicArea.addNeighbour Ford
aiStrategicArea.addObjectTypeFlag Bridge
aiStrategicArea.addObjectTypeFlag North
AIStrategicArea.setOrderPosition Infantry 12/5/11
AIStrategicArea.setOrderPosition Vehicle 0/0/0
aiStrategicArea.setSide 1
aiStrategicArea.vehicleSearchRadius 40
aiStrategicArea.setTakeable 2 0

aiStrategicArea.addWayPoint 15/5/5 Infantry Hill Ford
aiStrategicArea.addWayPoint 16.5/5/5.25 Vehicle Hill Ford
aiStrategicArea.addWayPoint 45/0/30 Infantry Flag Beach
)";
    EXPECT_EQ(saved(), expected);

    // Layer 2 only: its areas and the routes whose first area is on it;
    // groups and categories whatever the filter. Pieces match exactly.
    ASSERT_EQ(save("2"), "1");
    const std::string layer2 = saved();
    EXPECT_EQ(layer2.find("Hill"), std::string::npos);
    EXPECT_NE(layer2.find("aiStrategicArea.create Beach"), std::string::npos);
    EXPECT_NE(layer2.find("Infantry Flag Beach"), std::string::npos);
    EXPECT_EQ(layer2.substr(0, std::string(kGroupsAndCategories).size()), kGroupsAndCategories);
    ASSERT_EQ(save("\" 1|2\""), "1");
    EXPECT_EQ(saved().find("Hill"), std::string::npos);
    ASSERT_EQ(save("1||9"), "1");
    EXPECT_NE(saved().find("Hill"), std::string::npos);
    EXPECT_EQ(saved().find("Beach"), std::string::npos);
}

TEST(StrategicAreaLayerFilter, PiecesBetweenBarsMatchTheDecimalLayerExactly)
{
    struct Row {
        const char* filter;
        int layer;
        bool selected;
    } rows[] = {{"", -1, true},  {"", 7, true},      {"2", 2, true},     {"2", 12, false}, {"1|3", 3, true},
                {"1|3", 2, false}, {"|3|", 3, true}, {" 3", 3, false},   {"-1", -1, true}, {"03", 3, false},
                {"|", 0, false},  {"2|2", 2, true},  {"12|1", 1, true}};
    for (const Row& row : rows)
        EXPECT_EQ(AIConsole::isLayerSelected(row.filter, row.layer), row.selected)
            << '"' << row.filter << "\" " << row.layer;
}

TEST_F(StrategicAreaConsole, TheFilesEdgeCases)
{
    // No areas, no categories: the groups, then the heading alone.
    ASSERT_EQ(save(), "1");
    const std::string groups = std::string(kGroupsAndCategories).substr(0, std::string(kGroupsAndCategories).find("rem *** Create categories"));
    EXPECT_EQ(saved(), groups + "rem *** Create categories ***\n\n\nrem *** Create strategic areas ***\n");

    // Without vehicle groups or types the file begins with the categories
    // when there are some, else with the areas' heading; an area with a
    // landing zone then gets the LandingCraft line, a control-point area
    // only its id and temperature, and an area takeable by both sides no
    // setTakeable line.
    start(false);
    ai.shutdown();
    ASSERT_TRUE(ai.init(false, false));
    h.line("AIPathFinding.createMap Infantry");
    LandingZoneManager::getInstance()->createLandingZone("Bay", {0, 0}, {5, 5}, 1.25f, LZZMax);
    EXPECT_EQ(run("AIStrategicArea.createFromControlPoint Mill 3 0.75\n"
                  "AIStrategicArea.create Dock 0/0 1e+07/2.5e-05 1 1\n"
                  "AIStrategicArea.attachLandingZone Bay\n"),
              "1|1||");
    ASSERT_EQ(save(), "1");
    EXPECT_EQ(saved(), R"(rem *** Create strategic areas ***
aiStrategicArea.create Dock 0/0 1e+07/2.5e-05 1 1
aiStrategicArea.layer -1

aiStrategicArea.createFromControlPoint Mill 3 0.75
aiStrategicArea.layer -1

AILandingZone.createLandingZone Bay 0/0 5/5 1.25 LZZMax

aiStrategicArea.setActive Dock
AIStrategicArea.attachLandingZone Bay
AIStrategicArea.addLandingZoneUnit LandingCraft
AIStrategicArea.setOrderPosition Infantry 1e+07/1/2.5e-05
aiStrategicArea.setSide 0

aiStrategicArea.setActive Mill
aiStrategicArea.addObjectTypeFlag ControlPoint
AIStrategicArea.setOrderPosition Infantry 0/-666/0
aiStrategicArea.setSide 0

)");
    h.line("aiStrategicArea.createNewCategory Front");
    ASSERT_EQ(save(), "1");
    const std::string categories = "rem *** Create categories ***\n\naiStrategicArea.createNewCategory Front\n\n"
                                   "rem *** Create strategic areas ***\n";
    EXPECT_EQ(saved().substr(0, categories.size()), categories);
}

TEST_F(StrategicAreaConsole, FoldersOutsideTheModAreRefusedAndAFailedWriteKeepsTheOldFile)
{
    run(kLevelScript);
    for (const char* bad : {"../x", "/tmp", "a/../../b", "a\\..\\b", "\"\"", "a//b"})
        EXPECT_EQ(h.line(std::string("AIStrategicArea.saveAll ") + bad + " \"\""), "0") << bad;
    EXPECT_FALSE(std::filesystem::exists("b/AI/StrategicAreas.ai"));
    EXPECT_FALSE(std::filesystem::exists("x"));

    // A backslash is a separator; a trailing one is dropped.
    ASSERT_EQ(h.line("AIStrategicArea.saveAll " + folder() + "\\ 2"), "1");
    const std::string old = saved();
    ASSERT_FALSE(old.empty());
    {
        // Writes beyond 64 bytes fail: the whole file cannot be written.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit saved{};
        getrlimit(RLIMIT_FSIZE, &saved);
        rlimit limit = saved;
        limit.rlim_cur = 64;
        setrlimit(RLIMIT_FSIZE, &limit);
        const std::string answer = save();
        setrlimit(RLIMIT_FSIZE, &saved);
        EXPECT_EQ(answer, "0");
    }
    EXPECT_EQ(saved(), old);
    // Nothing but the file is left in its folder.
    int entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder() + "/AI"))
        entries += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(entries, 1);
}

// The lines of a text but the routes; the routes as a sorted list with the
// two area names of each line in name order (a reloaded level numbers its
// areas in name order, and the routes follow the numbers).
std::string withoutRoutes(const std::string& text)
{
    std::istringstream in(text);
    std::string line, out;
    while (std::getline(in, line)) {
        if (line.rfind("aiStrategicArea.addWayPoint ", 0) != 0)
            out += line + "\n";
    }
    return out;
}

std::vector<std::string> routes(const std::string& text)
{
    std::istringstream in(text);
    std::string line;
    std::vector<std::string> out;
    while (std::getline(in, line)) {
        if (line.rfind("aiStrategicArea.addWayPoint ", 0) != 0)
            continue;
        std::istringstream words(line);
        std::string command, point, kind, a, b;
        words >> command >> point >> kind >> a >> b;
        out.push_back(point + " " + kind + " " + std::min(a, b) + " " + std::max(a, b));
    }
    std::sort(out.begin(), out.end());
    return out;
}

TEST_F(StrategicAreaConsole, TheSavedFileRunOnAFreshAIGivesTheSameBytes)
{
    run(kLevelScript);
    navigationReady();
    ASSERT_EQ(save(), "1");
    const std::string first = saved();

    start(false);
    EXPECT_TRUE(clean(run(first)));
    navigationReady();
    ASSERT_EQ(save(), "1");
    const std::string second = saved();
    EXPECT_EQ(withoutRoutes(second), withoutRoutes(first));
    EXPECT_EQ(routes(second), routes(first));
    EXPECT_EQ(routes(first).size(), 3u);

    // A file saveAll wrote reads back byte for byte.
    start(false);
    EXPECT_TRUE(clean(run(second)));
    navigationReady();
    ASSERT_EQ(save(), "1");
    EXPECT_EQ(saved(), second);
}


// A zone an area holds keeps its name: a second zone of that name is
// refused, since the file attaches zones by name and would give both
// attachments to one zone. A name no area holds is still taken over.
TEST_F(StrategicAreaConsole, AZoneNameAnAreaHoldsIsNotTakenOverSoTheFileReadsBack)
{
    LandingZoneManager& zones = *LandingZoneManager::getInstance();
    run(R"(AIStrategicArea.create Hill 0/0 10/10 5 2.5
AIStrategicArea.create Ford 20/0 30/10 4 1
AILandingZone.createLandingZone Shore 0/0 5/5 2 LZXMin
AILandingZone.createLandingZone Bay 0/0 5/5 1 LZZMin
AILandingZone.createLandingZone Bay 10/10 15/15 1 LZZMin
AIStrategicArea.setActive Hill
AIStrategicArea.attachLandingZone Shore
AIStrategicArea.setActive Ford
AIStrategicArea.attachLandingZone Bay
)");
    const LandingZone* shore = zones.findZone("Shore");
    ASSERT_NE(shore, nullptr);
    ASSERT_EQ(zones.getZoneCount(), 3);
    // The second Bay took the name over before any area held it.
    EXPECT_EQ(zones.findZone("Bay"), zones.getZone(2));

    EXPECT_EQ(zones.createLandingZone("Shore", {20, 20}, {25, 25}, 3.0f, LZXMax), nullptr);
    EXPECT_EQ(zones.createLandingZone("Bay", {30, 30}, {35, 35}, 3.0f, LZXMax), nullptr);
    EXPECT_EQ(zones.getZoneCount(), 3);
    EXPECT_EQ(zones.findZone("Shore"), shore);

    // Once no area holds it, the name is free to take over again.
    run("AIStrategicArea.setActive Hill\nAIStrategicArea.removeAllNeighbours\n");
    EXPECT_NE(zones.createLandingZone("Shore", {20, 20}, {25, 25}, 3.0f, LZXMax), nullptr);

    // Each area reads back holding the zone it held.
    run("AIStrategicArea.attachLandingZone Shore\n");
    navigationReady();
    ASSERT_EQ(save(), "1");
    const std::string first = saved();
    start(false);
    EXPECT_TRUE(clean(run(first)));
    navigationReady();
    ASSERT_EQ(save(), "1");
    EXPECT_EQ(saved(), first);
    const AIStrategicObjectManager& areas = *AIStrategicObjectManager::getInstance();
    const LandingZoneManager& read = *LandingZoneManager::getInstance();
    for (const auto& [area, zone, corner] :
         {std::tuple{"Hill", "Shore", 20.0f}, std::tuple{"Ford", "Bay", 10.0f}}) {
        const auto& held = areas.findArea(area)->getLandingZones();
        ASSERT_EQ(held.size(), 1u) << area;
        EXPECT_EQ(held[0], read.findZone(zone)) << area;
        EXPECT_EQ(held[0]->getMinCorner().x, corner) << area;
    }
}

} // namespace
} // namespace ai
