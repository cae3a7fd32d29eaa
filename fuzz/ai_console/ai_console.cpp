// Console lines over the AI library's command groups through the program's
// real console, with the AI object started, and the AI's argument and
// enumeration readers alone. What a user would see must hold after every
// line: no crash, the template table within its caps, a refused line
// leaving every template and the active one as they were, a property read
// answering the active template's value, and every enumeration reader
// giving a code of its table or its fallback.
//
// The library is started once; each input then begins from that start: its
// templates are deleted and the console it ran on (variables, constants,
// properties, output) is replaced by a new one when it ends. That the
// restore is complete is checked: every input must begin in the state the
// start left (templates, console, type table, warning handler), and one
// input in eight is run twice and must give the same answers both times.
//
// The path-finding, AI debug and random groups run against a path-finding
// manager made for the harness over stand-in services (the AI settings, the
// AI's random generator, no level folder and no game), replaced with a new
// one when an input ends; their answers must be the group's texts or
// values: the maps' names and the "no map" texts, numbers for the
// parameters (finite), 0 or 1 for switches, nothing for the plain
// commands, the console's refusals; at most 16 maps, each name one that
// can be a file name; a refused line changes none of it.
//
// Input: lines. The first byte of a line picks what it is: a line of the
// AutoControllerTemplate group run as a script line or typed (access 1), a
// raw console line, or a word for the readers of every AI type name; with
// its bit 2 set (below 0xc0), a line of the AIPathFinding, AIDebug and
// AIRandom groups (the second byte picks the command) as a script line or
// typed; from 0xc0 on a line of the aiSettings group (0xe8 to 0xef: a line
// of the aiStrategy and AILandingZone groups, below), and from 0xf0 on an
// operation of the AI console object with the line's words as arguments
// (against the scripted game, which hands out no players). After settings
// or console lines what they reach is made afresh for the next input. What
// must hold there: a refused or typed line leaves the settings as they
// were, a read changes nothing, the settings' tables and names within their
// caps with one index per vehicle name, the console's modifier sets within
// their cap and no longer than a behaviour count, and a bot refused for its
// side, kit or set leaving no player made.
//
// The aiStrategy and AILandingZone groups run against stand-in managers
// made for the harness (a strategy manager, a strategic object manager with
// two areas, a landing zone manager), made afresh for every input. A line
// (the second byte picks the command, an odd selector types it) must answer
// one of its command's texts or values: nothing for the commands that
// answer nothing, 0 or 1, finite numbers, the manager's own lists and
// names, the three forceStrategy texts, a direction's name, "x/y" corners;
// a refused or typed line and every read change nothing; the tables stay
// within their caps with names the console reads back, and every value a
// strategy, condition or zone holds is finite.

#include "AI/AIStrategicEntity/AIStrategicObjectManager.h"
#include "AI/AIStrategicEntity/AIStrategyManager.h"
#include "AI/AIStrategicEntity/LandingZoneManager.h"
#include "AI/AIStrategicEntity/StrategicNames.h"
#include "AI/AIPathFinding/NavMesh/PathFindingManager.h"
#include "AI/AIPathFinding/NavMesh/PathFindingMap.h"
#include "AI/AIPathFinding/NavMesh/PathFindingServices.h"
#include "AI/AIBotBehaviourPattern/BehaviourRegistry.h"
#include "AI/Console/AIConsole.h"
#include "AI/Console/AIConsoleCommands.h"
#include "AI/Console/AIConsoleTypes.h"
#include "AI/Console/AIEnumerationTexts.h"
#include "AI/Main/AI.h"
#include "AI/Main/AIInterfaceTable.h"
#include "AI/Main/AIMain.h"
#include "AI/Main/AIRandomGenerator.h"
#include "AI/Main/AISettings.h"
#include "AI/Main/InformationEnvironment.h"
#include "AI/Main/AutoControllerTemplateManager.h"
#include "AI/Main/DPManager.h"
#include "IO/Console/ConsoleCommands.h"
#include "IO/Console/ConsoleMethod.h"
#include "IO/Console/ConsoleObjects.h"
#include "IO/Console/ConsoleTypes.h"
#include "IO/Console/OldConsole.h"
#include "ScriptedWorld.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

void check(bool condition, const char* what, std::string_view line = {})
{
    if (!condition) {
        std::fprintf(stderr, "ai_console: %s [%s]\n", what, std::string(line).c_str());
        std::abort();
    }
}

// An AI type name with the description the start registered for it.
struct TypeEntry {
    const char* name = nullptr;
    const io::ConsoleType* type = nullptr;
    // Components of the vector types; 0 for the others.
    int components = 0;
};

// The path-finding manager's services in the harness: the AI's settings
// and random generator; no level folder, so nothing is read from or written
// to a level.
class StandInPathServices final : public ai::PathFindingServices {
public:
    ai::IAISettings* settings() override { return ai::AISettings::instance(); }
    ai::IQVTimer* timer() override { return nullptr; }
    std::string levelFolder() override { return {}; }
    ai::IAIMineManager* mineManager() override { return nullptr; }
    void reportProgress() override {}
    ai::AIRandomGenerator* random() override { return ai::aiRandom(); }
};

struct World {
    World()
    {
        io::g_consoleObjects = &objects;
        io::addConsoleObjectCommands(programCommands);
        objects.registerMethods(programCommands);
        newConsole();
        ai::registerAIConsole(&objects);
        aiHandler = io::consoleArgumentWarningHandler();
        // Started once: a start makes the library's services, which every
        // input would otherwise pay for.
        aiObject.init(true, false);
        seed = ai::aiRandom()->getSeed();
        // Two vehicle types, so the tool's vehicle names read back.
        addVehicles();
        newPathFinding();
        newStrategicManagers();
        int count = 0;
        const char* const* names = ai::aiConsoleTypeNames(count);
        for (int i = 0; i < count; ++i) {
            TypeEntry entry;
            entry.name = names[i];
            entry.type = io::findConsoleType(names[i]);
            check(entry.type != nullptr, "type registered", names[i]);
            const std::string_view name(names[i]);
            if (name == "Vec2" || name == "zum::Vec2")
                entry.components = 2;
            if (name == "Vec3" || name == "zum::Vec3")
                entry.components = 3;
            types.push_back(entry);
        }
    }

    // A console as the program makes it, in place of the one before; the
    // AI's argument warnings stay with the AI.
    void newConsole()
    {
        io::g_mainConsole = nullptr;
        io::g_activeMethodConsole = nullptr;
        console.reset();
        console = std::make_unique<io::OldConsole>(&objects);
        if (aiHandler)
            io::setConsoleArgumentWarningHandler(aiHandler);
        console->refuseProcessStops(true);
        io::g_mainConsole = console.get();
        io::g_activeMethodConsole = console.get();
    }

    // Two vehicle types, so the tool's vehicle names read back.
    void addVehicles()
    {
        ai::AISettings::instance()->setVehicle("Tank");
        ai::AISettings::instance()->setVehicle("Infantry");
    }

    // Fresh stand-in strategy, strategic object and landing zone managers:
    // two areas to resolve names against, no strategy and no zone.
    void newStrategicManagers()
    {
        strategies.reset();
        strategicObjects.reset();
        delete ai::LandingZoneManager::getInstance();
        new ai::LandingZoneManager();
        strategicObjects = std::make_unique<ai::AIStrategicObjectManager>();
        strategicObjects->createArea("Hill", math::Vec2(-10, -10), math::Vec2(0, 0), 0.0f, 1.0f, "");
        strategicObjects->createArea("Port", math::Vec2(40, 40), math::Vec2(50, 50), 0.0f, 1.0f, "");
        strategies = std::make_unique<ai::AIStrategyManager>();
    }

    // A fresh path-finding manager in place of the one before, and the
    // debug switches and the seed as the start left them.
    void newPathFinding()
    {
        pathFinding.reset();
        pathFinding = std::make_unique<ai::PathFindingManager>(&pathServices);
        ai::aiRandom()->setSeed(seed);
        ai::DPManager::instance()->setTextGamma(1.0f);
        ai::AISettings::instance()->setDebugSwitch(false);
    }

    ai::test::ScriptedWorld scripted;
    StandInPathServices pathServices;
    std::unique_ptr<ai::PathFindingManager> pathFinding;
    std::unique_ptr<ai::AIStrategicObjectManager> strategicObjects;
    std::unique_ptr<ai::AIStrategyManager> strategies;
    std::uint32_t seed = 0;
    io::ConsoleObjects objects;
    io::ConsoleMethodList programCommands;
    std::unique_ptr<io::OldConsole> console;
    io::ConsoleArgumentWarningHandler aiHandler = nullptr;
    ai::AI aiObject;
    std::vector<TypeEntry> types;
    // What every input must begin with (startState).
    std::string baseline;
    // Settings or console lines ran: the next input needs a fresh start.
    bool settingsTouched = false;
};

// What an input finds when it begins: the templates, the console and its
// commands, the AI's type names and its warning handler.
std::string startState(World& w)
{
    ai::AutoControllerTemplateManager* manager = ai::AutoControllerTemplateManager::getInstance();
    std::string out;
    out += manager ? std::to_string(manager->getCount()) + "|" + manager->getActiveName() : "no manager";
    io::OldConsole& c = *w.console;
    out += "|" + c.listVariables("") + "|" + c.listConstants("") + "|" + c.getCurrentFile();
    for (int value : {c.getDepth(), int(c.getUseRelativePaths()), int(c.getAllowMultipleFileLoad()),
                      c.getAccessMask(), c.getTypedLineAccessMask(), int(c.getPrintEchoes())})
        out += "|" + std::to_string(value);
    out += io::g_mainConsole == w.console.get() && io::g_activeMethodConsole == w.console.get() ? "|main" : "|other";
    out += io::consoleArgumentWarningHandler() == w.aiHandler ? "|ai warnings" : "|other warnings";
    for (const char* command : {"create", "active", "accuracy"})
        out += w.objects.findMethod("AutoControllerTemplate", command) ? "|+" : "|-";
    for (const TypeEntry& entry : w.types)
        out += io::findConsoleType(entry.name) == entry.type ? "|t" : "|?";
    ai::PathFindingManager* paths = ai::PathFindingManager::instance();
    out += paths == w.pathFinding.get() && paths->getMapCount() == 0 && !paths->getActiveMap() &&
                   paths->getTraceMap() == ai::PathFindingManager::kNoTraceMap && !paths->getToolPathfinding() &&
                   !paths->getClusterSearch()
               ? "|paths"
               : "|other paths";
    out += "|" + std::to_string(ai::aiRandom()->getSeed());
    out += "|" + std::to_string(ai::DPManager::instance()->getTextGamma());
    out += ai::AISettings::instance()->getDebugSwitch() ? "|draw" : "|no draw";
    ai::AIStrategyManager* strategies = ai::AIStrategyManager::getInstance();
    out += strategies == w.strategies.get() && strategies->listStrategies().empty() &&
                   strategies->listPrerequisites().empty() && strategies->listConditions().empty() &&
                   strategies->getActiveStrategyName() == "No Strategies" && !strategies->getDebug()
               ? "|strategies"
               : "|other strategies";
    ai::LandingZoneManager* zones = ai::LandingZoneManager::getInstance();
    out += zones && zones->getZoneCount() == 0 && !zones->getActiveZone() ? "|zones" : "|other zones";
    ai::AIStrategicObjectManager* areas = ai::AIStrategicObjectManager::getInstance();
    out += areas == w.strategicObjects.get() ? "|areas " + areas->getActiveAreaName() : "|other areas";
    return out;
}

World& world()
{
    static World* w = [] {
        World* made = new World();
        made->baseline = startState(*made);
        return made;
    }();
    return *w;
}

const char* const kCommands[] = {
    "create", "active", "operatesAlone", "sendFireWarning", "scanningSpeed", "accuracy", "fov", "viewDistance",
    "useSiren", "reactionTime", "targetLostTimeout", "neverAttackDeployer", "reportEnemiesToTeam",
    "allowTakeOver", "maxTrackingInput", "checkLineOfFire", "discoverCloakedEnemiesDistance", "flipOutAtHealth",
    "scanningInputScale", "reloadOnTeamChange", "onlyAttackNetworkQuarryboundObjects", "simpleFirePlan",
    "getAccuracy", "setFov",
};

// The lines of the path-finding, debug and random groups, and what kind of
// answer each gives.
enum class Answer { Empty, Bool, Int, Float, MapName, TraceName, MapList, Vehicle, Unsigned, PolygonIndex };

struct GroupCommand {
    const char* line;
    Answer read;  // the answer without an argument
    Answer write; // the answer with one
};

const GroupCommand kGroupCommands[] = {
    {"AIPathFinding.createMap", Answer::Bool, Answer::Bool},
    {"AIPathFinding.activeMap", Answer::MapName, Answer::Empty},
    {"AIPathFinding.traceMap", Answer::TraceName, Answer::Empty},
    {"AIPathFinding.getMapList", Answer::MapList, Answer::MapList},
    {"AIPathFinding.map.maxSlope", Answer::Float, Answer::Empty},
    {"AIPathFinding.map.headClearance", Answer::Float, Answer::Empty},
    {"AIPathFinding.map.allowedThresholdHeight", Answer::Float, Answer::Empty},
    {"AIPathFinding.map.radius", Answer::Float, Answer::Empty},
    {"AIPathFinding.map.allowedHeightDiff", Answer::Float, Answer::Empty},
    {"AIPathFinding.map.minPolygonsInLeaf", Answer::Int, Answer::Empty},
    {"AIPathFinding.map.maxDepthInTree", Answer::Int, Answer::Empty},
    {"AIPathFinding.map.addVehicleForClusterCost", Answer::Empty, Answer::Empty},
    {"AIPathFinding.map.draw", Answer::Empty, Answer::Empty},
    {"AIPathFinding.map.undraw", Answer::Empty, Answer::Empty},
    {"AIPathFinding.map.drawCluster", Answer::Empty, Answer::Empty},
    {"AIPathFinding.map.undrawCluster", Answer::Empty, Answer::Empty},
    {"AIPathFinding.map.drawClusterNeighbourIndices", Answer::Empty, Answer::Empty},
    {"AIPathFinding.map.buildDebugMeshes", Answer::Empty, Answer::Empty},
    {"AIPathFinding.map.buildDebugClusterMeshes", Answer::Empty, Answer::Empty},
    {"AIPathFinding.map.loadGTSDebugMeshes", Answer::Empty, Answer::Empty},
    {"AIPathFinding.map.unloadDebugMeshes", Answer::Empty, Answer::Empty},
    {"AIPathFinding.map.unloadDebugClusterMeshes", Answer::Empty, Answer::Empty},
    {"AIPathFinding.map.recalculatePortalCosts", Answer::Empty, Answer::Empty},
    {"AIPathFinding.map.getPolygonDebug", Answer::PolygonIndex, Answer::PolygonIndex},
    {"AIPathFinding.map.loadQuadTrees", Answer::Empty, Answer::Empty},
    {"AIPathFinding.saveQuadTrees", Answer::Empty, Answer::Empty},
    {"AIPathFinding.loadQuadTrees", Answer::Empty, Answer::Empty},
    {"AIPathFinding.loadGTSData", Answer::Empty, Answer::Empty},
    {"AIPathFinding.exportGTSMeshes", Answer::Bool, Answer::Bool},
    {"AIPathFinding.exportGTSMeshesWithinBoundary", Answer::Bool, Answer::Bool},
    {"AIPathFinding.maxWaterDepth", Answer::Float, Answer::Empty},
    {"AIPathFinding.drawDynamicAIObjects", Answer::Empty, Answer::Empty},
    {"AIDebug.textGamma", Answer::Float, Answer::Empty},
    {"AIDebug.draw", Answer::Bool, Answer::Empty},
    {"AIDebug.ToolPathfinding", Answer::Bool, Answer::Empty},
    {"AIDebug.pathfindingDebugToolVehicle", Answer::Vehicle, Answer::Empty},
    {"AIDebug.clusterSearch", Answer::Bool, Answer::Empty},
    {"AIDebug.setPathfindingDebugToolVehicleId", Answer::Empty, Answer::Empty},
    {"AIDebug.tryPath", Answer::Empty, Answer::Empty},
    {"AIDebug.tryClusterPath", Answer::Empty, Answer::Empty},
    {"AIRandom.seed", Answer::Unsigned, Answer::Empty},
};

bool isNumber(const std::string& text, bool integer, bool allowSign)
{
    if (text.empty())
        return false;
    if (integer) {
        std::size_t i = allowSign && text[0] == '-' ? 1 : 0;
        if (i == text.size())
            return false;
        for (; i < text.size(); ++i)
            if (text[i] < '0' || text[i] > '9')
                return false;
        return true;
    }
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    return end == text.c_str() + text.size() && std::isfinite(v);
}

// Everything the groups' lines can change, into out.
void groupDigest(std::string& out)
{
    ai::PathFindingManager* paths = ai::PathFindingManager::instance();
    out = paths->getMapList();
    out += '|' + paths->getActiveMapName() + '|' + paths->getTraceMapName();
    out += '|' + std::to_string(paths->getMaxWaterDepth());
    for (int i = 0; i < paths->getMapCount(); ++i) {
        const ai::PathFindingMap& map = *paths->getMap(i);
        const ai::PathFindingMapSettings& m = map.getSettings();
        for (float v : {m.cosMaxSlope, m.radius, m.headClearance, m.allowedThresholdHeight, m.allowedHeightDiff})
            out += '|' + std::to_string(v);
        out += '|' + std::to_string(map.getMinPolygonsInLeaf()) + '|' + std::to_string(map.getMaxDepthInTree()) + '|' +
               std::to_string(map.getClusterCostVehicleCount()) + (map.isDrawn() ? "d" : "-") +
               (map.areClustersDrawn() ? "c" : "-");
    }
    out += '|' + std::to_string(paths->getToolPathfinding()) + std::to_string(paths->getClusterSearch()) + '|' +
           paths->getPathfindingDebugToolVehicle();
    out += '|' + std::to_string(ai::aiRandom()->getSeed()) + '|' + std::to_string(ai::DPManager::instance()->getTextGamma()) +
           '|' + std::to_string(ai::AISettings::instance()->getDebugSwitch());
}

bool isRefusal(const std::string& answer);

// A vehicle type the settings hold (settings lines of the same input may
// add some to the harness's two).
bool isVehicleName(const std::string& name)
{
    ai::AISettings* settings = ai::AISettings::instance();
    for (int i = 0; i < settings->getNumberOfVehicleTypes(); ++i)
        if (settings->getVehicle(i) == name)
            return true;
    return false;
}

// One line of the groups; checks its answer and what it left.
void runGroupLine(World& w, std::string_view raw, std::string* transcript)
{
    if (raw.size() < 2)
        return;
    const unsigned char selector = static_cast<unsigned char>(raw[0]);
    const GroupCommand& command =
        kGroupCommands[static_cast<unsigned char>(raw[1]) % std::size(kGroupCommands)];
    const std::string_view rest = raw.substr(2);
    std::string line = command.line;
    if (!rest.empty()) {
        line += ' ';
        line += rest;
    }
    const int mask = selector % 2 == 1 ? 1 : 2;
    std::string before, after, answer;
    groupDigest(before);
    w.console->handleCommand(line, answer, mask);
    groupDigest(after);
    ai::PathFindingManager* paths = ai::PathFindingManager::instance();
    check(paths == w.pathFinding.get(), "the harness's manager stays", line);
    check(paths->getMapCount() <= ai::PathFindingManager::kMaxMaps, "at most 16 maps", line);
    for (int i = 0; i < paths->getMapCount(); ++i)
        check(ai::PathFindingManager::isAcceptableMapName(paths->getMap(i)->getName()), "map names are file names",
              line);
    // Typed: refused (or, before the command is looked at, its words).
    if (mask == 1)
        check(isRefusal(answer), "typed lines are refused", line + " => " + answer);
    if (isRefusal(answer)) {
        check(before == after, "a refused line changes nothing", line);
    } else {
        // Which form ran: a property or a method read without an argument,
        // with one otherwise (arguments may have gone to a variable).
        const bool plain = rest.find_first_not_of(" \t\r\n\v\f") == std::string_view::npos;
        const Answer kind = plain ? command.read : command.write;
        // An answer sent to a variable or redirected is not printed.
        if (rest.find("->") == std::string_view::npos && rest.find('>') == std::string_view::npos) {
            bool ok = true;
            switch (kind) {
            case Answer::Empty: ok = answer.empty(); break;
            case Answer::Bool: ok = answer == "0" || answer == "1"; break;
            case Answer::Int: ok = isNumber(answer, true, true); break;
            case Answer::Float: ok = isNumber(answer, false, true); break;
            case Answer::Unsigned: ok = isNumber(answer, true, false); break;
            case Answer::PolygonIndex: ok = answer == "-1"; break; // the maps hold no islands
            case Answer::MapName:
                ok = answer == "* NO ACTIVE MAPPROPERTIES *" || paths->getMapIndex(answer) >= 0;
                break;
            case Answer::TraceName: ok = answer == "* NO ACTIVE TRACE MAP*" || paths->getMapIndex(answer) >= 0; break;
            case Answer::MapList: ok = answer == paths->getMapList(); break;
            case Answer::Vehicle: ok = answer.empty() || isVehicleName(answer); break;
            }
            // An argument the command does not take is the console's refusal;
            // anything else must be the group's own answer.
            check(ok, "the answer is one of the group's texts or values", line + " => " + answer);
        }
    }
    if (transcript) {
        *transcript += answer;
        *transcript += '\n';
        *transcript += after;
        *transcript += '\n';
    }
}

// The lines of the strategy and landing-zone groups and what each answers.
enum class StrategyAnswer {
    Empty, Bool, Int, Float, StrategyName, PrerequisiteName, ConditionName, StrategyList, PrerequisiteList,
    ConditionList, Strength, Forced, MinusOne, ZoneName, ZoneList, Corner, Direction
};

struct StrategyCommand {
    const char* line;
    StrategyAnswer read;  // the answer without an argument
    StrategyAnswer write; // the answer with arguments
    bool changes;         // whether the line may change anything
};

using SA = StrategyAnswer;
const StrategyCommand kStrategyCommands[] = {
    {"aiStrategy.createStrategy", SA::Empty, SA::Empty, true},
    {"aiStrategy.setActiveStrategy", SA::Empty, SA::Empty, true},
    {"aiStrategy.getActiveStrategyName", SA::StrategyName, SA::StrategyName, false},
    {"aiStrategy.aggression", SA::Float, SA::Empty, true},
    {"aiStrategy.timeLimit", SA::Float, SA::Empty, true},
    {"aiStrategy.getPrerequisiteWeight", SA::Float, SA::Float, false},
    {"aiStrategy.setPrerequisiteWeight", SA::Empty, SA::Empty, true},
    {"aiStrategy.listStrategies", SA::StrategyList, SA::StrategyList, false},
    {"aiStrategy.setTreeModifier", SA::Empty, SA::Empty, true},
    {"aiStrategy.getTreeModifier", SA::Float, SA::Float, false},
    {"aiStrategy.setTreeModifierCombatStrength", SA::Empty, SA::Empty, true},
    {"aiStrategy.getTreeModifierCombatStrength", SA::Float, SA::Float, false},
    {"aiStrategy.numberOfAttacks", SA::Int, SA::Empty, true},
    {"aiStrategy.numberOfDefences", SA::Int, SA::Empty, true},
    {"aiStrategy.setPrerequisite", SA::Empty, SA::Empty, true},
    {"aiStrategy.addRequiredPrecedingStrategy", SA::Bool, SA::Bool, true},
    {"aiStrategy.addProhibitedPrecedingStrategy", SA::Bool, SA::Bool, true},
    {"aiStrategy.setStrategicObjectsModifier", SA::Empty, SA::Empty, true},
    {"aiStrategy.getStrategicObjectsModifier", SA::Float, SA::Float, false},
    {"aiStrategy.clearAllStrategicObjectsModifiers", SA::Empty, SA::Empty, true},
    {"aiStrategy.addSpecificObjectModifier", SA::Bool, SA::Bool, true},
    {"aiStrategy.completeStrategies", SA::Empty, SA::Empty, true},
    {"aiStrategy.createPrerequisite", SA::Empty, SA::Empty, true},
    {"aiStrategy.setActivePrerequisite", SA::Empty, SA::Empty, true},
    {"aiStrategy.getActivePrerequisiteName", SA::PrerequisiteName, SA::PrerequisiteName, false},
    {"aiStrategy.listPrerequisites", SA::PrerequisiteList, SA::PrerequisiteList, false},
    {"aiStrategy.addCondition", SA::Empty, SA::Empty, true},
    {"aiStrategy.setActiveCondition", SA::Empty, SA::Empty, true},
    {"aiStrategy.getActiveConditionName", SA::ConditionName, SA::ConditionName, false},
    {"aiStrategy.listConditions", SA::ConditionList, SA::ConditionList, false},
    {"aiStrategy.createConstantCondition", SA::Bool, SA::Bool, true},
    {"aiStrategy.createHomogenousCondition", SA::Bool, SA::Bool, true},
    {"aiStrategy.createHeterogeneousCondition", SA::Bool, SA::Bool, true},
    {"aiStrategy.createAreaCondition", SA::Bool, SA::Bool, true},
    {"aiStrategy.setConditionStrength", SA::Empty, SA::Empty, true},
    {"aiStrategy.getConditionStrength", SA::Strength, SA::Strength, false},
    {"aiStrategy.setIsAbortCondition", SA::Empty, SA::Empty, true},
    {"aiStrategy.isAbortCondition", SA::Bool, SA::Bool, false},
    {"aiStrategy.completeConditions", SA::Empty, SA::Empty, true},
    {"aiStrategy.targetValue", SA::Float, SA::Empty, true},
    {"aiStrategy.forceStrategy", SA::Forced, SA::Forced, true},
    {"aiStrategy.enableDebug", SA::Bool, SA::Empty, true},
    {"aiStrategy.thresholdSpeed", SA::MinusOne, SA::Empty, false},
    {"AILandingZone.activeZone", SA::ZoneName, SA::ZoneName, true},
    {"AILandingZone.createLandingZone", SA::Empty, SA::Empty, true},
    {"AILandingZone.listZones", SA::ZoneList, SA::ZoneList, false},
    {"AILandingZone.minCorner", SA::Corner, SA::Empty, true},
    {"AILandingZone.maxCorner", SA::Corner, SA::Empty, true},
    {"AILandingZone.beachDirection", SA::Direction, SA::Empty, true},
};

void appendNumber(std::string& out, float value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%a|", double(value));
    out += text;
}

// Everything the two groups' lines can change; checks on the way that the
// tables keep their caps, their names read back and their values finite.
std::string strategyDigest(std::string_view line)
{
    ai::AIStrategyManager& m = *ai::AIStrategyManager::getInstance();
    std::string out = m.listStrategies() + "|" + m.listPrerequisites() + "|" + m.listConditions() + "|" +
                      m.getActiveStrategyName() + "|" + m.getActivePrerequisiteName() + "|" +
                      m.getActiveConditionName() + (m.getDebug() ? "|debug|" : "|-|");
    for (int side : {1, 2}) {
        const ai::Strategy* forced = m.getForcedStrategy(side);
        out += forced ? forced->getName() + "|" : "-|";
    }
    int strategies = 0;
    std::size_t start = 0;
    const std::string names = m.listStrategies();
    for (std::size_t end; (end = names.find('\n', start)) != std::string::npos; start = end + 1) {
        const ai::Strategy* s = m.findStrategy(names.substr(start, end - start));
        check(s != nullptr && ai::strategic::isScriptName(s->getName()), "strategy names read back", line);
        ++strategies;
        for (float v : {s->getAggression(), s->getPrerequisiteWeight(), s->getTimeLimit()}) {
            check(std::isfinite(v), "strategy values are finite", line);
            appendNumber(out, v);
        }
        out += std::to_string(s->getNumberOfAttacks()) + "|" + std::to_string(s->getNumberOfDefences()) + "|";
        out += (s->getPrerequisite() ? s->getPrerequisite()->getName() : "-") + "|";
        out += std::to_string(s->getRequiredPreceding().size()) + "|" + std::to_string(s->getProhibitedPreceding().size());
        for (int entry = 0; entry < ai::Strategy::kTreeModifiers; ++entry) {
            const float v = s->getTreeModifierEntry(entry);
            check(std::isfinite(v), "tree modifiers are finite", line);
            if (v != 1.0f) {
                out += std::to_string(entry) + ":";
                appendNumber(out, v);
            }
        }
        for (int status = 0; status < ai::Strategy::kStatuses; ++status)
            for (float v : s->getObjectModifierRow(status)) {
                check(std::isfinite(v), "object modifiers are finite", line);
                appendNumber(out, v);
            }
        for (int area = 0; area < 2; ++area)
            appendNumber(out, s->getSpecificObjectModifier(area));
    }
    check(strategies <= ai::AIStrategyManager::kMaxEntries, "strategy cap", line);
    int conditions = 0;
    const std::string conditionNames = m.listConditions();
    start = 0;
    for (std::size_t end; (end = conditionNames.find('\n', start)) != std::string::npos; start = end + 1) {
        const ai::StrategyCondition* c = m.findCondition(conditionNames.substr(start, end - start));
        check(c != nullptr && ai::strategic::isScriptName(c->getName()), "condition names read back", line);
        check(std::isfinite(c->getTargetValue()), "target values are finite", line);
        check(c->getType() == 3 || ai::StrategyCondition::isConditional(c->getConditional()),
              "conditions read within the value vectors", line);
        ++conditions;
        out += std::to_string(c->getConditionStrength()) + (c->isAbortCondition() ? "a" : "-");
        appendNumber(out, c->getTargetValue());
    }
    check(conditions <= ai::AIStrategyManager::kMaxEntries, "condition cap", line);
    for (const ai::AreaCondition* c : m.getAreaConditions())
        out += std::to_string(c->getAreaIndex()) + "|";
    ai::LandingZoneManager& zones = *ai::LandingZoneManager::getInstance();
    check(zones.getZoneCount() <= ai::strategic::kMaxLandingZones, "landing zone cap", line);
    out += zones.listZones() + "|" + (zones.getActiveZone() ? zones.getActiveZone()->getName() : "-") + "|";
    for (int i = 0; i < zones.getZoneCount(); ++i) {
        const ai::LandingZone& z = *zones.getZone(i);
        check(ai::strategic::isScriptName(z.getName()), "zone names read back", line);
        for (float v : {z.getMinCorner().x, z.getMinCorner().y, z.getMaxCorner().x, z.getMaxCorner().y, z.getHeight()})
            check(std::isfinite(v), "zone values are finite", line);
        check(z.getBeachDirection() >= ai::LZXMin && z.getBeachDirection() <= ai::LZUndefined, "zone directions",
              line);
        appendNumber(out, z.getHeight());
        out += std::to_string(z.getBeachDirection());
    }
    out += "|" + ai::AIStrategicObjectManager::getInstance()->getActiveAreaName();
    return out;
}

bool isNameIn(const std::string& name, const std::string& list)
{
    return !name.empty() && ("\n" + list).find("\n" + name + "\n") != std::string::npos;
}

// "x/y" with two finite numbers.
bool isCorner(const std::string& answer)
{
    const std::size_t slash = answer.find('/');
    return slash != std::string::npos && isNumber(answer.substr(0, slash), false, true) &&
           isNumber(answer.substr(slash + 1), false, true);
}

// A line of the two groups; checks its answer and what it left.
void runStrategyLine(World& w, unsigned char selector, std::string_view raw, std::string* transcript)
{
    if (raw.size() < 2)
        return;
    const StrategyCommand& command =
        kStrategyCommands[static_cast<unsigned char>(raw[1]) % std::size(kStrategyCommands)];
    const std::string_view rest = raw.substr(2);
    std::string line = command.line;
    if (!rest.empty()) {
        line += ' ';
        line += rest;
    }
    const int mask = selector % 2 == 1 ? 1 : 2;
    const std::string before = strategyDigest(line);
    std::string answer;
    w.console->handleCommand(line, answer, mask);
    const std::string after = strategyDigest(line);
    if (mask == 1)
        check(isRefusal(answer), "typed lines are refused", line + " => " + answer);
    const bool plain = rest.find_first_not_of(" \t\r\n\v\f") == std::string_view::npos;
    if (isRefusal(answer) || !command.changes)
        check(before == after, "a refused line or a read changes nothing", line);
    if (!isRefusal(answer) && rest.find("->") == std::string_view::npos && rest.find('>') == std::string_view::npos) {
        ai::AIStrategyManager& m = *ai::AIStrategyManager::getInstance();
        ai::LandingZoneManager& zones = *ai::LandingZoneManager::getInstance();
        const std::string active = zones.getActiveZone() ? zones.getActiveZone()->getName() : std::string();
        bool ok = true;
        switch (plain ? command.read : command.write) {
        case SA::Empty: ok = answer.empty(); break;
        case SA::Bool: ok = answer == "0" || answer == "1"; break;
        case SA::Int: ok = isNumber(answer, true, true); break;
        case SA::Float: ok = isNumber(answer, false, true); break;
        case SA::MinusOne: ok = answer == "-1"; break;
        case SA::StrategyName:
            ok = answer == "No Strategies" || answer == "NULL" || isNameIn(answer, m.listStrategies());
            break;
        case SA::PrerequisiteName: ok = answer.empty() || isNameIn(answer, m.listPrerequisites()); break;
        case SA::ConditionName: ok = answer.empty() || isNameIn(answer, m.listConditions()); break;
        case SA::StrategyList: ok = answer == m.listStrategies(); break;
        case SA::PrerequisiteList: ok = answer == m.listPrerequisites(); break;
        case SA::ConditionList: ok = answer == m.listConditions(); break;
        case SA::Strength:
            ok = answer.empty();
            for (const char* name : {"Required", "RequiredPositive", "RequiredNegative", "Advisory",
                                     "AdvisoryPositive", "AdvisoryNegative"})
                ok = ok || answer == name;
            break;
        case SA::Forced: {
            const std::string_view side = "Side must be 1 or 2, current side: ";
            const std::string_view activated = "Strategy is activated : ";
            const std::string_view none = "No active strategy chosen : ";
            if (answer.rfind(side, 0) == 0)
                ok = isNumber(answer.substr(side.size()), true, true);
            else if (answer.rfind(activated, 0) == 0)
                ok = m.findStrategy(answer.substr(activated.size())) != nullptr;
            else
                ok = answer.rfind(none, 0) == 0;
            break;
        }
        case SA::ZoneName: ok = answer == active; break;
        case SA::ZoneList: ok = answer == zones.listZones(); break;
        case SA::Corner: ok = isCorner(answer); break;
        case SA::Direction:
            ok = false;
            for (const char* name : {"LZXMin", "LZZMin", "LZXMax", "LZZMax", "LZUndefined"})
                ok = ok || answer == name;
            break;
        }
        check(ok, "the answer is one of the group's texts or values", line + " => " + answer);
    }
    if (transcript)
        *transcript += answer + "\n" + after + "\n";
}

void appendRecord(std::string& out, const ai::AutoControllerTemplate& t)
{
    char buffer[sizeof t];
    std::memcpy(buffer, &t, sizeof t);
    out.append(buffer, sizeof t);
}

// Everything the group's lines can change, into out: the active name, the
// count and every template the run created. The manager keeps a template
// where it was made until all are deleted, so the records are read in place.
void digest(const std::vector<const ai::AutoControllerTemplate*>& created, std::string& out)
{
    ai::AutoControllerTemplateManager* manager = ai::AutoControllerTemplateManager::getInstance();
    out = manager->getActiveName();
    out += '|';
    out += std::to_string(manager->getCount());
    for (const ai::AutoControllerTemplate* t : created) {
        out += '|';
        appendRecord(out, *t);
    }
}

bool isRefusal(const std::string& answer)
{
    for (const char* text : {"Unknown object or method!", "Unauthorised method!", "Too few arguments",
                             "Too many arguments", "Properties only takes one argument!", "Property is only",
                             "Unknown variable", "Unknown constant", "Line too long", "Wrong syntax!", "no closing",
                             "A variable is required", "There can only be one variable", "The variable after"})
        if (answer.rfind(text, 0) == 0)
            return true;
    return false;
}

struct EnumTexts {
    bool (*read)(std::string_view, int&);
    void (*write)(int, std::string&);
    int fallback;
};

const EnumTexts kEnums[] = {
    {&ai::texts::readInformationType, &ai::texts::writeInformationType, ai::texts::kInformationTypeNone},
    {&ai::texts::readPlayerInputMap, &ai::texts::writePlayerInputMap, ai::texts::kPlayerInputMapNone},
    {&ai::texts::readTemperatureTreeNode, &ai::texts::writeTemperatureTreeNode, ai::texts::kTemperatureTreeNodeNone},
    {&ai::texts::readCombatStrengthType, &ai::texts::writeCombatStrengthType, ai::texts::kCombatStrengthTypeNone},
    {&ai::texts::readConditionKind, &ai::texts::writeConditionKind, ai::texts::kConditionKindNone},
    {&ai::texts::readConditionStrength, &ai::texts::writeConditionStrength, ai::texts::kConditionStrengthNone},
    {&ai::texts::readCompareType, &ai::texts::writeCompareType, ai::texts::kCompareTypeNone},
    {&ai::texts::readConditionSide, &ai::texts::writeConditionSide, ai::texts::kConditionSideNone},
    {&ai::texts::readCompare, &ai::texts::writeCompare, ai::texts::kCompareNone},
    {&ai::texts::readStrategicObjectType, &ai::texts::writeStrategicObjectType, ai::texts::kStrategicObjectTypeNone},
    {&ai::texts::readConditional, &ai::texts::writeConditional, ai::texts::kConditionalNone},
    {&ai::texts::readKitType, &ai::texts::writeKitType, ai::texts::kKitTypeNone},
    {&ai::texts::readStatementType, &ai::texts::writeStatementType, ai::texts::kStatementTypeNone},
    {&ai::texts::readLandingZoneDirection, &ai::texts::writeLandingZoneDirection, ai::texts::kLandingZoneUndefined},
    {&ai::texts::readStatus, &ai::texts::writeStatus, ai::texts::kStatusUnknown},
    {&ai::texts::readEntityKind, &ai::texts::writeEntityKind, ai::texts::kEntityKindError},
};

// Every reader of the AI's type names over one word; the enumerations give a
// named code or their fallback. What the readers made goes to transcript.
void readEveryType(std::string_view word, std::string* transcript)
{
    std::string written;
    for (const TypeEntry& entry : world().types) {
        alignas(8) unsigned char cell[io::kConsoleCellSize] = {};
        entry.type->read(*entry.type, word, cell);
        written.clear();
        entry.type->write(*entry.type, cell, written);
        check(written.size() < 256, "written text bounded", word);
        if (entry.components > 0) {
            float v[3];
            std::memcpy(v, cell, sizeof v);
            for (int k = 0; k < entry.components; ++k)
                check(std::isfinite(v[k]), "finite component", word);
        }
        if (transcript)
            *transcript += written + '|';
    }
    for (const EnumTexts& e : kEnums) {
        int value = 0x5a5a;
        const bool accepted = e.read(word, value);
        written.clear();
        e.write(value, written);
        check(value == e.fallback || !written.empty(), "a code of the table or the fallback", word);
        check(accepted || value == e.fallback, "an unknown word gives the fallback", word);
    }
    std::uint8_t material = 200;
    if (ai::texts::readMaterialId(word, material))
        check(material <= 9 && material != 8, "material code", word);
    else
        check(material == 200, "unknown material leaves the target", word);
    std::vector<std::uint32_t> list;
    ai::texts::readUnsignedList(word, list);
    check(list.size() <= word.size(), "list bounded", word);
    std::string listText;
    ai::texts::writeUnsignedList(list, listText);
    std::vector<std::uint32_t> back;
    if (!list.empty()) {
        check(ai::texts::readUnsignedList(listText, back) && back == list, "unsigned list round trip", word);
    }
}

const char* const kSettingsCommands[] = {
    "setMaxNBots", "setMaxNAutoControllers", "maxBotsIncludeHumans", "setBotSkill", "botSkill", "getBotSkill",
    "setRespawnAllowed", "isRespawnAllowed", "addBotName", "setManDownEquipment", "overrideMenuSettings",
    "autoSpawnBots", "setIgnoreCommanderDistance", "setViewDistance", "getViewDistance", "setStatsViewDistance",
    "getStatsViewDistance", "discoverCloakedEnemiesDistance", "setMaxNumberOfBehaviours",
    "setInformationGridDimension", "getInformationGridDimension", "setNSides", "getNSides",
    "setSAIUpdateFrequency", "getSAIUpdateFrequency", "setVehicle", "getVehicle", "setVehicleClusterMapping",
    "getVehicleClusterMapping", "setVehicleMaterialCost", "createVehicleGroup", "addVehicleToVehicleGroup",
    "getNumberOfVehicleGroups", "getVehicleGroup", "getVehicleGroupName",
};

// Everything the settings lines can change.
std::string settingsDigest()
{
    ai::AISettings& s = *ai::AISettings::instance();
    std::string out;
    for (float v : {float(s.getMaxNBots()), float(s.getMaxNAutoControllers()), float(s.getMaxBotsIncludeHumans()),
                    s.getIgnoreCommanderDistance(), float(s.getMaxNumberOfBehaviours()), s.getViewDistance(),
                    s.getStatsViewDistance(), s.getDiscoverCloakedEnemiesDistance(), s.getSAIUpdateFrequency(),
                    float(s.getInformationGridDimension()), float(s.getNSides()), float(s.isRespawnAllowed()),
                    float(s.getAutoSpawnBots()), float(s.getOverrideMenuSettings()),
                    float(s.getManDownVehicleType())}) {
        char text[32];
        std::snprintf(text, sizeof text, "%a|", double(v));
        out += text;
    }
    for (int i = 0; i < s.getNumberOfVehicleTypes(); ++i) {
        out += s.getVehicle(i) + ">" + std::to_string(s.getClusterMappingIndex(i)) + ":" +
               std::to_string(s.getVehicleGroup(i));
        for (int m = 0; m < 10; ++m)
            out += "," + std::to_string(s.getMaterialCostOfType(i, m));
        out += '|';
    }
    for (int g = 0; g < s.getNumberOfVehicleGroups(); ++g)
        out += s.getVehicleGroupName(g) + "|";
    for (const auto& [key, name] : s.getBotNames())
        out += name + "|";
    return out;
}

void checkSettingsCaps(const std::string& line)
{
    ai::AISettings& s = *ai::AISettings::instance();
    check(s.getNumberOfVehicleTypes() <= ai::AISettings::kMaxVehicleTypes, "vehicle cap", line);
    check(s.getNumberOfVehicleGroups() <= ai::AISettings::kMaxVehicleGroups, "group cap", line);
    check(static_cast<int>(s.getBotNames().size()) <= ai::AISettings::kMaxBotNames, "bot name cap", line);
    check(s.getMaxNumberOfBehaviours() >= 0 && s.getMaxNumberOfBehaviours() <= 255, "behaviour count", line);
    check(s.getNSides() >= 0 && s.getNSides() <= 2, "sides", line);
    check(s.getMaxNBots() >= -1 && s.getMaxNBots() <= 254, "bot maximum", line);
    for (int i = 0; i < s.getNumberOfVehicleTypes(); ++i) {
        const std::string name = s.getVehicle(i);
        check(!name.empty() && name.size() <= 63, "vehicle name", line);
        check(s.getVehicleTypeIndex(name) == i, "one index per vehicle name", line);
    }
    for (const auto& [key, name] : s.getBotNames())
        check(key >= 0.0f && key < 1.0f && name.size() <= 63, "bot name entry", line);
}

// A settings line: run, checked, and added to the transcript.
void runSettingsLine(unsigned char selector, std::string_view rest, std::string* transcript)
{
    World& w = world();
    w.settingsTouched = true;
    std::string line = "aiSettings.";
    // 0xc0 + k is the k-th command as a script line; past the last one the
    // first ones come again, typed.
    const std::size_t pick = static_cast<std::size_t>(selector - 0xc0);
    const std::string_view command = kSettingsCommands[pick % std::size(kSettingsCommands)];
    line += command;
    if (!rest.empty()) {
        line += ' ';
        line += rest;
    }
    const int mask = pick >= std::size(kSettingsCommands) ? 1 : 2;
    const std::string before = settingsDigest();
    std::string answer;
    w.console->handleCommand(line, answer, mask);
    const std::string after = settingsDigest();
    if (isRefusal(answer))
        check(before == after, "a refused settings line changes nothing", line);
    if (mask == 1)
        check(before == after, "a typed settings line changes nothing", line);
    // Reads change nothing.
    if (command.rfind("get", 0) == 0 || command.rfind("is", 0) == 0)
        check(before == after, "a read changes nothing", line);
    checkSettingsCaps(line);
    if (transcript)
        *transcript += answer + "\n" + after + "\n";
}

std::vector<std::string> words(std::string_view text)
{
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < text.size() && out.size() < 8) {
        while (i < text.size() && text[i] == ' ')
            ++i;
        const std::size_t start = i;
        while (i < text.size() && text[i] != ' ')
            ++i;
        if (i > start)
            out.emplace_back(text.substr(start, i - start));
    }
    while (out.size() < 8)
        out.emplace_back();
    return out;
}

int number(const std::string& word)
{
    return static_cast<int>(std::strtol(word.c_str(), nullptr, 10));
}

int playerCalls()
{
    int count = 0;
    for (const std::string& call : world().scripted.effector.calls)
        count += call.rfind("player ", 0) == 0;
    return count;
}

// An operation of the console object with the line's words.
void runConsoleOperation(unsigned char selector, std::string_view rest, std::string* transcript)
{
    World& w = world();
    w.settingsTouched = true;
    ai::AIConsole* console = ai::AIConsole::instance();
    check(console != nullptr, "the AI start makes the console object");
    const std::vector<std::string> a = words(rest);
    const std::string line(rest);
    std::string answer;
    switch (selector % 16) {
    case 0: console->init(number(a[0])); break;
    case 1: {
        const int playersBefore = playerCalls();
        const int team = number(a[1]);
        const bool early = team < 0 || team > 2 || !console->findModifierSet(a[2]) ||
                           (a[3] != "NoEquipment") || !ai::AIConsole::getAIMain();
        const int index = console->addBot(a[0], team, a[2], a[3]);
        // The scripted game hands out no player, so no bot joins.
        check(index == -1, "no bot without a player", line);
        if (early)
            check(playerCalls() == playersBefore, "a refused bot makes no player", line);
        break;
    }
    case 2: console->createBehaviourModifiers(a[0]); break;
    case 3: console->setActiveBehaviourModifiers(a[0]); break;
    case 4: console->setBehaviourModifier(a[0], std::strtof(a[1].c_str(), nullptr)); break;
    case 5: answer = std::to_string(console->getBehaviourModifier(a[0])); break;
    case 6: answer = console->listBehaviourModifiers(); break;
    case 7: console->setBehaviour(number(a[0]), a[1]); break;
    case 8: answer = console->showAISettings(); break;
    case 9: console->addInterpreterEntry(a[0], a[1]); break;
    case 10: console->removeInterpreterEntry(a[0], a[1]); break;
    case 11: console->addSensingAgentPattern(a[0], a[1]); break;
    case 12: console->setSensingAgentNullPattern(a[0]); break;
    case 13: console->setVehicleMods(a[0], a[1]); break;
    case 14: answer = console->setStandardPersonality(a[0], number(a[1])) ? "1" : "0"; break;
    default:
        console->setVehicleBehaviour(a[0], a[1], a[2], a[3], number(a[4]), a[5], a[6]);
        console->setVehicleDefaultBehaviour(a[0], a[1]);
        break;
    }
    check(console->getNumberOfModifierSets() <= ai::AIConsole::kMaxModifierSets, "modifier set cap", line);
    const ai::AIConsole::ModifierSet active = console->findModifierSet(console->getActiveBehaviourModifiers());
    check(console->getActiveBehaviourModifiers().empty() || active, "the active set exists", line);
    if (active)
        check(active->size() <= 255, "a set is as long as a behaviour count", line);
    checkSettingsCaps(line);
    if (transcript)
        *transcript += answer + "\n" + settingsDigest() + "\n";
}

// Runs the input's lines, checking each; the answers and the state after
// each line go to transcript when one is given.
void runLines(std::string_view input, std::string* transcript)
{
    World& w = world();
    ai::AutoControllerTemplateManager* manager = ai::AutoControllerTemplateManager::getInstance();
    std::vector<const ai::AutoControllerTemplate*> created;
    // Nothing changes the templates between two lines but the lines, so the
    // state after one line is the state before the next.
    bool beforeKnown = false;
    std::string before;
    std::string after;
    std::string line;
    std::string answer;
    int lines = 0;
    while (!input.empty() && lines < 256) {
        const std::size_t end = input.find('\n');
        std::string_view raw = input.substr(0, end);
        input = end == std::string_view::npos ? std::string_view() : input.substr(end + 1);
        ++lines;
        if (raw.empty())
            continue;
        const unsigned char selector = static_cast<unsigned char>(raw[0]);
        const std::string_view rest = raw.substr(1);
        if (selector >= 0xf0) {
            runConsoleOperation(selector, rest, transcript);
            continue;
        }
        if (selector >= 0xe8) {
            runStrategyLine(w, selector, raw, transcript);
            continue;
        }
        if (selector >= 0xc0) {
            runSettingsLine(selector, rest, transcript);
            continue;
        }
        if ((selector & 4) != 0 && selector % 4 < 2) {
            runGroupLine(w, raw, transcript);
            continue;
        }
        if (selector % 4 == 3) {
            readEveryType(rest, transcript);
            continue;
        }
        if (selector % 4 == 2) {
            line.assign(rest);
            // A raw line may reach any AI group (AI.init makes AIMain).
            if (line.size() >= 2 && (line[0] | 0x20) == 'a' && (line[1] | 0x20) == 'i')
                w.settingsTouched = true;
        } else {
            line = "AutoControllerTemplate.";
            line += kCommands[(selector / 4) % std::size(kCommands)];
            if (!rest.empty()) {
                line += ' ';
                line += rest;
            }
        }
        const int mask = selector % 4 == 1 ? 1 : 2;
        if (!beforeKnown)
            digest(created, before);
        const std::size_t createdBefore = created.size();
        const std::size_t countBefore = manager->getCount();
        answer.clear();
        w.console->handleCommand(line, answer, mask);
        digest(created, after);
        if (isRefusal(answer))
            check(before == after, "a refused line changes nothing", line);
        if (answer.rfind("Error: AutoControllerTemplate table", 0) == 0)
            check(before == after, "a refused template changes nothing", line);
        // A line that made a template (its answer may have gone to a
        // variable, and a line may echo such an answer) left it active.
        if (manager->getCount() == countBefore + 1) {
            const ai::AutoControllerTemplate* made = manager->getActiveTemplate();
            check(made != nullptr, "a template made is active", line);
            const std::string_view prefix = "AutoControllerTemplate '";
            const std::string_view success = "' successfully created";
            if (answer.rfind(prefix, 0) == 0 && answer.size() > prefix.size() + success.size() &&
                answer.compare(answer.size() - success.size(), success.size(), success) == 0) {
                const std::string name = answer.substr(prefix.size(), answer.size() - prefix.size() - success.size());
                check(manager->find(name) == made && manager->getActiveName() == name, "created and active", line);
            }
            created.push_back(made);
        } else {
            check(manager->getCount() == countBefore, "one line makes at most one template", line);
        }
        // A raw line may echo the answer of an earlier create, so only the
        // group's own create lines are held to theirs.
        const bool createLine = selector % 4 != 2 && (selector / 4) % std::size(kCommands) == 0;
        if (createLine && answer.rfind("Error: Template '", 0) == 0)
            check(manager->getActiveTemplate() == nullptr, "an existing name leaves none active", line);
        // A read of accuracy answers the active template's value.
        if (line == "AutoControllerTemplate.accuracy" && mask == 2) {
            const ai::AutoControllerTemplate* t = manager->getActiveTemplate();
            if (t) {
                std::string expected;
                io::appendConsoleFloat(expected, t->m_accuracy);
                check(answer == expected, "accuracy read answers the value", line);
            } else {
                check(answer == "Unknown object or method!", "no active template: inactive", line);
            }
        }
        check(manager->getCount() <= ai::AutoControllerTemplateManager::kMaxTemplates, "template cap", line);
        check(manager->getActiveName().size() <= ai::AutoControllerTemplateManager::kMaxNameBytes, "name cap", line);
        if (transcript) {
            *transcript += answer;
            *transcript += '\n';
            *transcript += after;
            *transcript += '\n';
        }
        // A template made by this line is not yet in after.
        beforeKnown = created.size() == createdBefore;
        if (beforeKnown)
            before.swap(after);
    }
}

// Puts back what an input may have changed: its templates and its console.
void restore()
{
    World& w = world();
    ai::AutoControllerTemplateManager::getInstance()->deleteAll();
    if (w.settingsTouched) {
        // What settings and console lines reach is made afresh, as the
        // AI's start makes it (a whole restart costs far more).
        delete ai::AIMain::instance();
        delete ai::InformationEnvironment::instance();
        delete ai::AIConsole::instance();
        delete ai::BehaviourRegistry::instance();
        delete ai::AISettings::instance();
        new ai::AISettings();
        new ai::AIConsole();
        new ai::BehaviourRegistry();
        ai::AIInterfaceTable::refresh();
        ai::aiRandom()->setSeed(0);
        ai::aiRandom()->seedFromTimer();
        w.scripted.effector.calls.clear();
        w.scripted.timer.paused = false;
        w.addVehicles();
        w.settingsTouched = false;
    }
    w.newPathFinding();
    w.newStrategicManagers();
    w.newConsole();
}

std::uint32_t hashBytes(const std::uint8_t* data, std::size_t size)
{
    std::uint32_t h = 2166136261u;
    for (std::size_t i = 0; i < size; ++i)
        h = (h ^ data[i]) * 16777619u;
    return h;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    World& w = world();
    check(ai::AutoControllerTemplateManager::getInstance() != nullptr, "the AI start makes the template manager");
    check(startState(w) == w.baseline, "an input begins in the state the start left");
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    if (hashBytes(data, size) % 8 != 0) {
        runLines(input, nullptr);
        restore();
        return 0;
    }
    // Run twice: what the first run left must not change the second's answers.
    std::string first;
    std::string second;
    runLines(input, &first);
    restore();
    check(startState(w) == w.baseline, "a run and its restore leave the state the start left");
    runLines(input, &second);
    restore();
    check(first == second, "an input run again gives the same answers");
    return 0;
}
