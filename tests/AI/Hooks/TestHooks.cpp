// The test hooks of the AI library: built into libbotmind_testhooks.so with
// the library's own sources and exports, never installed.

#include "TestHooks.h"
#include "HookBots.h"
#include "SAIHooks.h"
#include "ScriptedPlans.h"
#include "SquadHooks.h"
#include "DecisionHooks.h"
#include "ItemsHooks.h"
#include "BridgeHooks.h"
#include "SpecialHooks.h"
#include "FollowerDetourHooks.h"
#include "CoopHooks.h"
#include "AreaRouteHooks.h"
#include "ScanHooks.h"
#include "CommanderSquadHooks.h"
#include "LevelRecordsHooks.h"
#include "RelayHooks.h"
#include "RadioHooks.h"
#include "MinePathHooks.h"
#include "InfantryFireHooks.h"
#include "MovePlansHooks.h"
#include "TurretFireHooks.h"

#include <limits>

#include "AI/AIBotActionPlan/BAPASoldierPose.h"
#include "AI/AIBotActionPlan/BAPATrigger.h"
#include "AI/AIBotActionPlan/BAPConditionLogic.h"
#include "AI/AIBotActionPlan/BAPConditionTime.h"
#include "AI/AIBotActionPlan/BAPIf.h"
#include "AI/AIBotActionPlan/GroundPathAnalysis.h"
#include "AI/AIBotActionPlan/GroundSteer.h"
#include "AI/AIPathFinding/NavMesh/PathFollower.h"
#include "AI/AIBotActionPlan/BAPParallel.h"
#include "AI/AIBotActionPlan/BAPSerial.h"
#include "AI/AIBotActionPlan/BAPSpatialConditions.h"
#include "AI/AIBotActionPlan/BAPWhile.h"
#include "AI/AIBotBehaviourPattern/Behaviour.h"
#include "AI/AIBotBehaviourPattern/BehaviourBuilder.h"
#include "AI/AIBotBehaviourPattern/BehaviourPattern.h"
#include "AI/AIBotBehaviourPattern/PatternPlanRule.h"
#include "AI/Main/BotWorld.h"
#include "AI/AIStrategicEntity/AIStrategicObjectManager.h"
#include "AI/Interface/IAIGame.h"
#include "AI/Interface/IAIObject.h"
#include "AI/Interface/IAIGameEffector.h"
#include "AI/Main/AutoControllersManager.h"
#include "AI/Main/TeamRadioHandler.h"
#include "AI/Main/BotMessaging.h"
#include "AI/Interface/IAIPlayer.h"
#include "AI/Interface/IAIPlayerFactory.h"

#include "AimingHooks.h"
#include "GroundSceneHooks.h"
#include "FollowerHooks.h"
#include "PathFindingHooks.h"
#include "FlightHooks.h"
#include "PlanHooks.h"
#include "VehicleFireHooks.h"
#include "MovementHooks.h"

#include "AI/Main/AI.h"
#include "AI/Main/Bot.h"
#include "AI/Main/TargetRecord.h"
#include "AI/Main/InterpreterTable.h"
#include "AI/Main/AIInformationCourier.h"
#include "AI/Main/AIInterfaceTable.h"
#include "AI/Main/AIPathfindingCourier.h"
#include "AI/Main/AIRandomGenerator.h"
#include "AI/Main/AIMain.h"
#include "AI/Main/AISettings.h"
#include "AI/Main/BotManager.h"
#include "AI/Main/AISingletonServerUpdater.h"
#include "AI/Main/AIStrategicEnvironment.h"
#include "AI/Main/InformationEnvironment.h"
#include "AI/Main/InformationFactory.h"
#include "AI/Main/ArmamentInformation.h"
#include "AI/Main/ObjectHandleTable.h"
#include "AI/Main/ObjectInformation.h"
#include "AI/Main/UnitInformation.h"
#include "AI/AIPathFinding/NavMesh/AerialHeightMap.h"
#include "AI/AIPathFinding/NavMesh/NavDebugMesh.h"
#include "AI/AIPathFinding/NavMesh/PathFindingManager.h"
#include "AI/Interface/IAIObjectEnvironment.h"
#include "AI/AIPathFinding/NavMesh/NavMeshFile.h"
#include "AI/AIPathFinding/NavMesh/NavQuadTree.h"
#include "AI/AIPathFinding/NavMesh/PortalCostSearch.h"
#include "AI/AIPathFinding/NavMesh/QuadTreeManager.h"
#include "AI/Main/MaterialCostTable.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Implements a large share of the library's test hooks and gathers them, with those of the
// neighbouring hook sources, into one table of function pointers that a test fetches through the
// single exported function at the end. The functions look up the singleton or interface they need
// at the time of the call and mostly report its absence through the return value. A little state
// outlives a call: the hand-run plan, the list of stepped players and the counters of the given
// plan. So startPlan comes before stepPlan and endPlan after it, chooseSteppedBots before
// stepBots, and initAIMain before hooks that need its bots.
void* interfaceEntry(const char* name)
{
    for (int i = 0; i < ai::AIInterfaceTable::kCount; ++i) {
        const auto entry = static_cast<ai::AIInterfaceTable::Name>(i);
        // A null name matches no entry, so the loop runs out and the answer is null, as it is for
        // an unknown name.
        if (name && std::strcmp(ai::AIInterfaceTable::name(entry), name) == 0)
            return ai::AIInterfaceTable::get(entry);
    }
    return nullptr;
}

std::uint32_t randomSeed()
{
    // An answer of 0 can mean that no generator exists as well as a seed of 0.
    return ai::aiRandom() ? ai::aiRandom()->getSeed() : 0;
}

bool handleTablesExist()
{
    return ai::objectInformationTable() && ai::weaponInformationTable();
}

int liveServices()
{
    // Nine services are looked at, the two handle tables counting as one each, so a fully started
    // library answers 9.
    const bool alive[] = {
        ai::AISingletonServerUpdater::instance() != nullptr, ai::AIInformationCourier::instance() != nullptr,
        ai::AIPathfindingCourier::instance() != nullptr,     ai::AIStrategicEnvironment::instance() != nullptr,
        ai::AISettings::instance() != nullptr,               ai::aiRandom() != nullptr,
        ai::objectInformationTable() != nullptr,             ai::weaponInformationTable() != nullptr,
        ai::InformationFactory::instance() != nullptr,
    };
    int count = 0;
    for (bool one : alive)
        count += one ? 1 : 0;
    return count;
}

// All three counters are written without a check and must be valid. A table that does not exist
// counts as empty.
void countRecords(int* direct, int* perceived, int* weapons)
{
    *direct = *perceived = *weapons = 0;
    std::vector<void*> objects;
    if (ai::objectInformationTable())
        ai::objectInformationTable()->table().listObjects(objects);
    // Whatever is not a direct record counts as perceived: five records of which two are direct
    // give 2 and 3.
    for (void* object : objects)
        ++*(static_cast<ai::ObjectInformation*>(object)->getInformationKind() == ai::OIKDirect ? direct : perceived);
    std::vector<void*> records;
    if (ai::weaponInformationTable())
        ai::weaponInformationTable()->table().listObjects(records);
    *weapons = static_cast<int>(records.size());
}

int recordKind(int handle)
{
    ai::ObjectInformation* record = ai::objectInformationOf(handle);
    return record ? record->getInformationKind() : -1;
}

// Reads the strength as it was last worked out; refreshedStrength brings the record up to date
// first. The answer is -1 when the handle has no record or the record has no unit part.
float unitStrength(int handle)
{
    ai::ObjectInformation* record = ai::objectInformationOf(handle);
    return record && record->getUnit() ? record->getUnit()->getOverallStrength() : -1.0f;
}

int armedWeapons(int handle)
{
    ai::ObjectInformation* record = ai::objectInformationOf(handle);
    if (!record || !record->getArmament())
        return -1;
    int count = 0;
    // A handle of -1 marks an empty weapon place and is left out, so handles 12, -1 and 7 count as
    // 2. An object without an armament part answers -1 instead of 0.
    for (int weapon : record->getArmament()->getWeaponHandles())
        count += weapon != -1 ? 1 : 0;
    return count;
}

float refreshedStrength(int handle, double now)
{
    ai::ObjectInformation* record = ai::objectInformationOf(handle);
    if (!record || !record->getUnit())
        return -1.0f;
    // The update has to come before the read, otherwise the answer would be the strength from
    // before the given time.
    record->update(now);
    return record->getUnit()->getOverallStrength();
}

bool startEnvironment(float originX, float originZ, float width, float depth)
{
    // A second environment is refused, and so is one without the object table, because the
    // environment is built on a pointer to that table and depends on it from then on.
    if (ai::InformationEnvironment::instance() || !ai::objectInformationTable())
        return false;
    new ai::InformationEnvironment({originX, originZ, width, depth, 32, 2}, &ai::objectInformationTable()->table());
    ai::AIInterfaceTable::refresh();
    return true;
}

int findUnits(int side, float x, float z, float radius, int* out, int capacity)
{
    ai::InformationEnvironment* environment = ai::InformationEnvironment::instance();
    if (!environment)
        return 0;
    std::vector<int> found;
    environment->findUnits(found, math::Vec3(x, 0.0f, z), radius, side, -1);
    // Only as many handles as fit are written, but the answer is the full number found: ten units
    // with room for four write four handles and answer 10. A caller must therefore not take the
    // answer as the number of valid entries.
    for (std::size_t i = 0; i < found.size() && static_cast<int>(i) < capacity; ++i)
        out[i] = found[i];
    return static_cast<int>(found.size());
}

// A statement that executes itself and counts its steps into a counter
// kept outside it (its plan may go first): running, or finished at every
// step.
class CountingStatement final : public ai::BAPStatement {
public:
    // The counter is borrowed, so whoever builds the statement must keep it alive for as long as
    // the statement can be stepped.
    CountingStatement(int tag, bool finishes, int* steps) : BAPStatement(tag), m_finishes(finishes), m_steps(steps) {}
    bool execute(ai::Bot&, bool& ok, bool& finished) override
    {
        // The step that finishes the statement is counted too, so a statement that finishes at
        // once leaves its counter at 1 after one run.
        ++*m_steps;
        ok = true;
        finished = m_finishes;
        return ok;
    }
    // The type is only a label here: because the statement says it executes itself, its own
    // execute does the work.
    int getType() const override { return ai::BAPSTIdle; }
    bool executesItself() const override { return true; }

private:
    bool m_finishes;
    int* m_steps;
};

// A parallel of If(ObjectDistance(object, 20 m, horizontally)) {a serial of
// two counting statements, the first finishing at once} else {a 2 s wait},
// and a never-taken branch with a trigger and a pose.
ai::BAPStatement* buildCarrierPlan(int tag, int objectHandle, int* steps)
{
    // The caller supplies two counters that outlive the plan and takes over the returned root:
    // startPlan puts it into a unique_ptr, while the carrier pattern hands it to the bot as the
    // result of buildPlan.
    auto* serial = new ai::BAPSerial(tag, -1);
    serial->addStatement(new CountingStatement(tag, true, &steps[0]));
    serial->addStatement(new CountingStatement(tag, false, &steps[1]));
    auto* root = new ai::BAPParallel(tag, -1, true);
    root->addStatement(new ai::BAPIf(new ai::BAPConditionObjectDistance(objectHandle, 20.0f, false, true, false),
                                     serial,
                                     new ai::BAPWhile(new ai::BAPConditionTime(2.0, false, false), nullptr, tag),
                                     tag, true, false));
    // The trigger's number 8 and its mask agree: the mask has just bit 8 set, which is 256.
    auto* never = new ai::BAPParallel(tag, 1, false);
    never->addStatement(new ai::BAPATrigger(8, new ai::BAPConditionTrue(), nullptr, std::uint64_t{1} << 8, tag, 0.0,
                                            false));
    never->addStatement(new ai::BAPASoldierPose(2, tag, false, -1));
    root->addStatement(new ai::BAPIf(new ai::BAPConditionFalse(), never, nullptr, tag, false, false));
    return root;
}

// Everything one hand-run plan needs, kept together so that it goes together. The bot holds a
// pointer to the table and the plan's statements point at the counters. Members are destroyed in
// reverse order of declaration, so the table, declared first, outlasts the bot; keep that order
// when adding members.
struct PlanRun {
    ai::InterpreterTable table;
    std::unique_ptr<ai::Bot> bot;
    std::unique_ptr<ai::BAPStatement> plan;
    int steps[2] = {};

    ~PlanRun()
    {
        // The plan goes first, while the bot, the table and the counters it worked with still
        // exist.
        plan.reset();
        // The player is the game's: the bot must not hand it back.
        if (bot)
            bot->setPlayer(nullptr);
    }
};

// At most one run exists at a time: startPlan refuses while this is set, and endPlan clears it.
std::unique_ptr<PlanRun> g_planRun;

bool startPlan(int playerIndex, int side, int objectHandle)
{
    auto* factory = ai::AIInterfaceTable::get<ai::IAIPlayerFactory>(ai::AIInterfaceTable::IAIPlayerFactory);
    ai::IAIPlayer* player = factory ? factory->getAIPlayer(playerIndex) : nullptr;
    ai::IAIObject* object = player ? player->getVehicleAIObject() : nullptr;
    // The first of factory, player or vehicle that is absent turns the handle into -1, so the
    // single record check below covers every one of these cases.
    const int own = object ? object->getKnowledge(side, false) : -1;
    // Checked before anything is built, so a refused call leaves a plan that is already running
    // untouched.
    if (g_planRun || !ai::objectInformationOf(own))
        return false;
    // The run is put together in a local and published only when complete. Handing it over moves
    // just the pointer, not the object, so the addresses of its table and counters given to the
    // bot and the plan stay valid.
    auto run = std::make_unique<PlanRun>();
    run->bot = std::make_unique<ai::Bot>(player, 0, nullptr, 1.0f, 1, nullptr, std::make_unique<ai::UrgencyState>(),
                                         &run->table, side, nullptr, nullptr, false);
    run->bot->setVehicleHandle(own);
    run->plan.reset(buildCarrierPlan(0, objectHandle, run->steps));
    g_planRun = std::move(run);
    return true;
}

// Runs one step of the hand-run plan. Both out values must be valid pointers; they are written
// only when a run exists, so on false they keep what the caller had in them.
bool stepPlan(bool* ok, bool* finished)
{
    if (!g_planRun)
        return false;
    // The step starts out as good and unfinished, which is what the caller sees if the interpreter
    // changes neither value.
    bool stepOk = true;
    bool stepFinished = false;
    g_planRun->table.interpret(g_planRun->plan.get(), *g_planRun->bot, stepOk, stepFinished);
    *ok = stepOk;
    *finished = stepFinished;
    return true;
}

// The counters are 0 for the statement that finishes at once and 1 for the one that keeps running;
// another index, or no run, answers -1.
int planSteps(int which)
{
    return g_planRun && (which == 0 || which == 1) ? g_planRun->steps[which] : -1;
}

int printPlan(char* out, int capacity)
{
    if (!g_planRun || capacity <= 0)
        return 0;
    std::ostringstream text;
    g_planRun->plan->printDebugLine(text);
    const std::string s = text.str();
    // One byte is kept back for the terminator: a text of 100 characters with a capacity of 64 is
    // cut to 63, and 63 is the answer. The cut gives no other sign, so an answer of capacity - 1
    // may mean a shortened text.
    const int n = std::min(static_cast<int>(s.size()), capacity - 1);
    std::memcpy(out, s.data(), static_cast<std::size_t>(n));
    out[n] = '\0';
    return n;
}

// Dropping the run goes through PlanRun's destructor, which detaches the player before the bot
// dies. Without a run nothing happens, and afterwards startPlan accepts a new one.
void endPlan()
{
    g_planRun.reset();
}

const char* initAIMain()
{
    // Static so that the returned characters outlive the call. The next call overwrites them, so a
    // caller that wants to keep an answer must copy it.
    static std::string answer;
    answer.clear();
    ai::AI* object = ai::AI::instance();
    if (!object || !object->isInitialized())
        return answer.c_str();
    ai::AIMain* main = ai::AIMain::instance();
    // The pointer is not stored here; the other hooks reach the object through AIMain::instance().
    // An AIMain that already exists is reused, and its init runs again on every call.
    if (!main)
        main = new ai::AIMain();
    answer = main->init();
    return answer.c_str();
}

bool setMaxBots(int count, bool includeHumans)
{
    ai::AISettings* settings = ai::AISettings::instance();
    // When the settings refuse the count, the flag for humans is left as it was, so the two values
    // change together or not at all.
    if (!settings || !settings->setMaxNBots(count))
        return false;
    settings->maxBotsIncludeHumans(includeHumans);
    return true;
}

bool addBot(int playerId, int side)
{
    ai::AIMain* main = ai::AIMain::instance();
    ai::AISettings* settings = ai::AISettings::instance();
    // Without settings the bot is added with no personality, leaving it to AIMain whether to
    // accept that.
    return main && main->addBot(playerId, side, settings ? settings->getStandardPersonality(side) : nullptr, nullptr);
}

bool scheduleRecord(int playerId, ai::test::BotScheduleView* out)
{
    ai::BotManager* manager = ai::BotManager::instance();
    ai::Bot* bot = manager ? manager->getBotByPlayerId(playerId) : nullptr;
    // Schedule records are kept by bot index and not by player id, so the bot has to be found
    // first. Either one missing answers false with the view untouched.
    const ai::BotScheduleRecord* record = bot ? manager->getRecord(bot->getBotIndex()) : nullptr;
    if (!record || !out)
        return false;
    out->botIndex = bot->getBotIndex();
    out->removed = record->removed;
    out->decisionPriority = record->decisionPriority;
    out->sensingPriority = record->sensingPriority;
    out->decisionScore = record->decisionScore;
    out->updateCount = record->updateCount;
    out->decisionCount = record->decisionCount;
    out->sensingCount = record->sensingCount;
    out->sinceDecision = record->sinceDecision;
    out->pendingAmount = record->pendingAmount;
    out->enabled = bot->isEnabled();
    out->spawnPending = bot->isSpawnPending();
    out->vehicleHandle = bot->getVehicleHandle();
    out->team = bot->getTeam();
    return true;
}

bool writeBotPlans()
{
    ai::BotManager* manager = ai::BotManager::instance();
    return manager && manager->writeBotPlans();
}

// Tells no manager (-1) apart from a manager without bots (0); humanCount draws the same line for
// AIMain.
int botCount()
{
    ai::BotManager* manager = ai::BotManager::instance();
    return manager ? manager->getBotCount() : -1;
}

int humanCount()
{
    ai::AIMain* main = ai::AIMain::instance();
    return main ? main->getHumanCount() : -1;
}

// The players stepBots moves on, in the order given; they are resolved to bots at each step, so an
// id may be listed before its bot exists.
std::vector<int> g_steppedPlayers;

void chooseSteppedBots(const int* playerIds, int count)
{
    // The new list replaces the old one. A null pointer or a count of 0 or less gives an empty
    // range, which clears the list.
    g_steppedPlayers.assign(playerIds, playerIds + (playerIds && count > 0 ? count : 0));
}

int stepBots()
{
    ai::BotManager* manager = ai::BotManager::instance();
    int stepped = 0;
    for (int playerId : g_steppedPlayers) {
        ai::Bot* bot = manager ? manager->getBotByPlayerId(playerId) : nullptr;
        // Bots that are gone or inactive are passed over and not counted, so with three players
        // chosen and one of them inactive the answer is 2.
        if (!bot || bot->isInactive())
            continue;
        // Each bot gets one whole round by hand: update, decision, sensing, sensing memory, path
        // following and messages, in this order. The decision therefore works with what sensing
        // gathered in the round before, and a test may need several rounds to see a reaction.
        bot->update(0.0f);
        bot->decide(0.001);
        bot->updateSensing(0.0005);
        bot->updateSensingMemory(0.0005);
        bool busy = false, slotUnavailable = false;
        // Both flags are required by the call but not looked at here; they start afresh for each
        // bot.
        bot->pathFollowerStep(busy, slotUnavailable);
        if (ai::BotMessaging* messaging = bot->getMessaging())
            messaging->update();
        ++stepped;
    }
    return stepped;
}

// Adds a bot player to the game and spawns it. The answer is the player's index, -2 when one of
// the three game interfaces is absent, or -1 when no player came of it. The team is written only
// on success.
int createBotPlayer(int* team)
{
    using ai::AIInterfaceTable;
    auto* effector = AIInterfaceTable::get<ai::IAIGameEffector>(AIInterfaceTable::IAIGameEffector);
    auto* factory = AIInterfaceTable::get<ai::IAIPlayerFactory>(AIInterfaceTable::IAIPlayerFactory);
    auto* game = AIInterfaceTable::get<ai::IAIGame>(AIInterfaceTable::IAIGame);
    if (!effector || !factory || !game)
        return -2;
    int index = -1;
    int side = 0;
    std::string name;
    // The game chooses the index, side and name and returns them through the arguments. The index
    // starts at -1 so that a refusal can be recognised.
    effector->createBot(index, side, name);
    if (index < 0)
        return -1;
    ai::IAIPlayer* player = factory->getAIPlayer(index);
    // The game may have made the AI player along with the bot already; a new one is created only
    // when the lookup finds none.
    if (!player)
        player = factory->createAIPlayerByIndex(index);
    if (!player)
        return -1;
    // Side and spawn group are set before the respawn so that the player comes up with them. The
    // groups are asked for by side, and the first one is taken; with none, the respawn goes ahead
    // without choosing one.
    player->setTeam(side);
    const std::vector<int>& groups = game->getSpawnGroups(side);
    if (!groups.empty())
        player->setSpawnGroup(groups.front());
    effector->respawn(player);
    if (team)
        *team = side;
    return index;
}

bool exportNavigation()
{
    ai::PathFindingManager* manager = ai::PathFindingManager::instance();
    return manager && manager->exportGTSMeshes();
}

// Portal costs as the straight distance, one class with the default table.
class StraightCosts : public ai::PortalCostSearch {
public:
    // One class for every query goes with the single table below, so the class asked for can be
    // ignored there.
    int getCostClassCount(int) override { return 1; }
    const ai::MaterialCostTable* getCostClassTable(int, int) override { return &m_table; }
    bool computePortalCostNow(int, int, const ai::NavPortal& a, const ai::NavPortal& b, int,
                              const std::vector<int>&, float& cost) override
    {
        // An end without a polygon leaves the cost at -1, yet the call still answers true: the
        // pair has been dealt with and has no usable cost. Otherwise portals at (0, 0, 0) and (3,
        // 0, 4) cost 5, whatever lies between them.
        cost = -1.0f;
        if (a.polygon < 0 || b.polygon < 0)
            return true;
        const math::Vec3 d(a.position[0] - b.position[0], a.position[1] - b.position[1], a.position[2] - b.position[2]);
        cost = d.length();
        return true;
    }
    bool acquirePolygonSearch(int& slot, int) override
    {
        // No polygon search is ever lent out, so the slot is always -1 and there is nothing to
        // give back on release.
        slot = -1;
        return false;
    }
    void releasePolygonSearch(int& slot, int) override { slot = -1; }
    bool computePortalCost(int, int, int, const ai::NavPortal&, const ai::NavPortal&, int, const std::vector<int>&,
                           float&) override
    {
        // Costs come from computePortalCostNow alone; this form always answers that it has no cost
        // and leaves the value unset.
        return false;
    }

private:
    ai::MaterialCostTable m_table;
};

// Builds a level's navigation, saves it and proves the files by loading them again. The answer is
// the number of polygons, or a negative number for the stage that failed: -1 for missing input,
// building or saving, -2 for loading or a difference after loading, and -3 for the debug meshes.
// It writes into the level's folder, so existing navigation there may be replaced.
int buildNavigation(const char* mapName, int* inside)
{
    auto* game = ai::AIInterfaceTable::get<ai::IAIGame>(ai::AIInterfaceTable::IAIGame);
    auto* environment = ai::AIInterfaceTable::get<ai::IAIObjectEnvironment>(ai::AIInterfaceTable::IAIObjectEnvironment);
    if (!game || !environment || !mapName)
        return -1;
    const std::string level = game->getLevelPath();
    ai::QuadTreeManager built;
    StraightCosts costs;
    if (!built.buildFromGTS(level, mapName, 8, 4, 0, environment, costs) || !built.save(level, mapName))
        return -1;
    // A second manager is used so that the comparison sees only what came from the files and
    // nothing left over from the build.
    ai::QuadTreeManager loaded;
    if (!loaded.load(level, mapName))
        return -2;
    std::vector<std::uint8_t> a, b, c, d;
    // Both sets of islands are written out to bytes again and compared as such, so a difference in
    // whatever the file format holds shows up without a comparison field by field.
    ai::NavMeshFile::writePair(built.getIslands(), a, b);
    ai::NavMeshFile::writePair(loaded.getIslands(), c, d);
    if (a != c || b != d)
        return -2;
    // Walkable polygons whose centre lies inside a static object's bounds.
    ai::AIAreaRectangle areas;
    std::vector<ai::AIGeometryRecord> objects, spawners, ladders;
    std::vector<ai::AIDestroyableGeometry> destroyables;
    std::vector<ai::AIMeshRecord> walkable;
    environment->collectLevelGeometry(areas, objects, spawners, destroyables, ladders, walkable);
    int count = 0;
    int polygons = 0;
    for (int i = 0; i < loaded.getTreeCount(); ++i) {
        const ai::NavQuadTree& tree = *loaded.getTree(i);
        // Every polygon enters the total, those with material 0 too; only the check against the
        // objects leaves them out.
        polygons += tree.getPolygonCount();
        for (int p = 0; p < tree.getPolygonCount(); ++p) {
            if (tree.getMaterial(p) == 0)
                continue;
            const math::Vec3 c = tree.getPolygonCentre(p);
            // The height window is the object's own, moved down by half a metre. For an object
            // from 2 to 5 it reaches from 1.5 to 4.5, so ground just under the object's base
            // counts as inside, while a polygon lying on its top at 5 does not.
            for (const ai::AIGeometryRecord& o : objects)
                if (c.x > o.min.x && c.x < o.max.x && c.z > o.min.z && c.z < o.max.z && c.y > o.min.y - 0.5f &&
                    c.y < o.max.y - 0.5f) {
                    ++count;
                    // One hit is enough: a polygon inside two overlapping objects is counted once.
                    break;
                }
        }
    }
    // Written before the debug meshes are checked, so the count is valid even when the answer is
    // -3.
    if (inside)
        *inside = count;
    // The generator's debug meshes load over the built islands, one per
    // island.
    ai::AIRandomGenerator random;
    random.setSeed(1);
    random.seedFromTimer();
    ai::NavDebugMeshes debug;
    if (!debug.loadDebugMeshes(level, mapName, loaded, {}, random) ||
        static_cast<int>(debug.getPolygonMeshes().size()) != loaded.getTreeCount())
        return -3;
    return polygons;
}

// Copies the bounds of the level's static objects as six floats each, minimum corner first, so the
// buffer needs room for 6 * capacity floats. The third box, for example, starts at out[12].
int staticObjectBoxes(float* out, int capacity)
{
    auto* environment = ai::AIInterfaceTable::get<ai::IAIObjectEnvironment>(ai::AIInterfaceTable::IAIObjectEnvironment);
    if (!environment)
        return -1;
    ai::AIAreaRectangle areas;
    std::vector<ai::AIGeometryRecord> objects, spawners, ladders;
    std::vector<ai::AIDestroyableGeometry> destroyables;
    std::vector<ai::AIMeshRecord> walkable;
    environment->collectLevelGeometry(areas, objects, spawners, destroyables, ladders, walkable);
    int count = 0;
    for (const ai::AIGeometryRecord& o : objects) {
        // Unlike in findUnits, the answer is the number written, so one equal to the capacity may
        // mean that more objects exist.
        if (count >= capacity)
            break;
        const float box[6] = {o.min.x, o.min.y, o.min.z, o.max.x, o.max.y, o.max.z};
        std::copy(box, box + 6, out + 6 * count);
        ++count;
    }
    return count;
}

// Makes a strategic area out of each control point of the level and then reports the areas. The
// answer counts the areas made by this call, while the buffer receives five floats for each area
// the manager holds, up to the capacity; the two numbers need not agree when areas existed before.
int areasFromControlPoints(float* out, int capacity)
{
    ai::AIStrategicObjectManager* manager = ai::AIStrategicObjectManager::getInstance();
    auto* game = ai::AIInterfaceTable::get<ai::IAIGame>(ai::AIInterfaceTable::IAIGame);
    if (!manager || !game)
        return -1;
    std::vector<math::Vec3> points;
    game->getControlPointPositions(points);
    int made = 0;
    for (const math::Vec3& p : points) {
        // The game lists positions without ids, so the id is found by searching a small square
        // that has the point at its upper corner: for a point at (10, 20) it spans (9.5, 19.5) to
        // (10, 20).
        const int id = game->findControlPointInArea(math::Vec2(p.x - 0.5f, p.z - 0.5f), math::Vec2(p.x, p.z));
        if (id >= 0 && manager->createAreaFromControlPoint("CP" + std::to_string(id), static_cast<unsigned>(id),
                                                           1.0f, ""))
            ++made;
    }
    // Done once after the loop, because neighbours can be linked only when all the areas exist.
    // The values read below come after this refresh.
    manager->linkNeighboursAndRefresh();
    for (int i = 0; i < manager->getObjectCount() && i < capacity; ++i) {
        const ai::AIStrategicObject* area = manager->getArea(i);
        const math::Vec3 reference = area->getReferencePoint(1);
        // Each area's five floats are the reference point, the half diagonal and the status, all
        // asked for with the number 1, so the status is the one side 1 sees.
        out[5 * i] = reference.x;
        out[5 * i + 1] = reference.y;
        out[5 * i + 2] = reference.z;
        out[5 * i + 3] = area->getHalfDiagonal(1);
        out[5 * i + 4] = static_cast<float>(area->getStatus(1));
    }
    return made;
}

bool setMaxAutoControllers(int count)
{
    ai::AISettings* settings = ai::AISettings::instance();
    return settings && settings->setMaxNAutoControllers(count);
}

int autoControllerEntries()
{
    ai::AutoControllersManager* manager = ai::AutoControllersManager::instance();
    return manager ? static_cast<int>(manager->getCount()) : -1;
}

// Counts the bots that the bot manager keeps for auto controllers, whereas autoControllerEntries
// counts the entries of the controllers' own manager. A test can compare the two to see whether
// entries have turned into bots.
int autoControllerBots()
{
    ai::AIMain* main = ai::AIMain::instance();
    return main ? main->getBotManager().getAutoControllerCount() : -1;
}

int autoControllerPlayer()
{
    ai::AutoControllersManager* manager = ai::AutoControllersManager::instance();
    return manager ? manager->firstPlayerId() : -1;
}

bool giveMessaging(int playerId)
{
    ai::BotManager* manager = ai::BotManager::instance();
    ai::Bot* bot = manager ? manager->getBotByPlayerId(playerId) : nullptr;
    ai::TeamRadioHandler* radio = ai::TeamRadioHandler::getInstance();
    // The radio handler is needed as well as the bot, because the messaging object works on the
    // radio's world.
    if (!bot || !radio)
        return false;
    bot->setMessaging(std::make_unique<ai::BotMessaging>(*bot, radio->getWorld()));
    return bot->getMessaging() != nullptr;
}

// A bot without messaging answers -1, one with an empty queue 0, so a test can tell whether
// giveMessaging took effect.
int queuedMessages(int playerId)
{
    ai::BotManager* manager = ai::BotManager::instance();
    ai::Bot* bot = manager ? manager->getBotByPlayerId(playerId) : nullptr;
    ai::BotMessaging* messaging = bot ? bot->getMessaging() : nullptr;
    return messaging ? static_cast<int>(messaging->getOutgoingCount()) : -1;
}

bool botRequestStance(int playerId, int stance, bool forced)
{
    ai::Bot* bot = ai::test::botOf(playerId);
    if (!bot)
        return false;
    bot->requestStance(stance, forced);
    return true;
}

// True only when the bot exists and accepts the value for this input; a refusal by the bot looks
// the same as no bot.
bool botSetInput(int playerId, int id, float value)
{
    ai::Bot* bot = ai::test::botOf(playerId);
    return bot && bot->setInput(id, value);
}

float botInput(int playerId, int id)
{
    ai::Bot* bot = ai::test::botOf(playerId);
    // An input can hold ordinary numbers such as 0 or -1, so the absence of a bot is reported as
    // NaN. A caller has to test for it with isnan, since NaN compares unequal even to itself.
    return bot ? bot->getInput(id) : std::numeric_limits<float>::quiet_NaN();
}

bool botResetInputs(int playerId, bool movement, bool look, bool buttons)
{
    ai::Bot* bot = ai::test::botOf(playerId);
    if (!bot)
        return false;
    bot->resetInputs(movement, look, buttons);
    return true;
}

int botSkipUpdates(int playerId, int count)
{
    ai::Bot* bot = ai::test::botOf(playerId);
    if (!bot)
        return -1;
    // Reports the skipped updates one at a time, as if the scheduler had passed the bot over that
    // often in a row; nothing else of the bot is run in between.
    for (int i = 0; i < count; ++i)
        bot->noteSkippedUpdate(true);
    return count;
}

// The carrier plan as a vehicle type's default behaviour: its pattern builds
// the plan once and hands the running one back; it is never urgent, so the
// bot's decisions keep the plan running.
constexpr int kCarrierPlanTag = 90;
// Kept outside the plan because the bot may drop or rebuild it at any time. There is one pair for
// all given plans, so when several bots of the kind run the plan, their steps add up here.
int g_givenSteps[2] = {};

class CarrierPlanPattern final : public ai::BehaviourPatternWithValue {
public:
    CarrierPlanPattern(int objectHandle, int slots) : BehaviourPatternWithValue(kCarrierPlanTag, slots), m_object(objectHandle) {}
    ai::BAPStatement* buildPlan(ai::Bot& bot) override
    {
        // The order matters: an inactive bot is cleared and gets no plan, then a plan of this tag
        // that is still held is handed back as it is. Only after that is the bot cleared for a new
        // one. Clearing earlier would restart the plan and its two-second wait at each decision.
        if (ai::clearWhenInactive(*this, bot))
            return nullptr;
        if (ai::BAPStatement* kept = ai::keptPlan(bot, getTag()))
            return kept;
        ai::clearForNewPlan(bot);
        return buildCarrierPlan(getTag(), m_object, g_givenSteps);
    }
    std::string getName() const override { return "CarrierPlan"; }

private:
    // The handle of the object whose distance decides which branch of the plan runs.
    int m_object;
};

class CarrierPlanBehaviour final : public ai::Behaviour {
public:
    CarrierPlanBehaviour(int index, int objectHandle, int slots) : Behaviour({}, nullptr, slots)
    {
        // The pattern is handed over here, so the behaviour needs no destructor of its own for it.
        setIdentity(index, 0, new CarrierPlanPattern(objectHandle, slots));
    }
    float evaluateUrgency(ai::Bot& bot, bool, float) override
    {
        // Withdraws any request for a new plan and reports an urgency of 0, so evaluating this
        // behaviour never interrupts the plan that is running.
        setReplan(bot, false);
        setUrgency(bot, 0.0f);
        return 0.0f;
    }
    bool isAllowedFor(ai::ObjectInformation*, ai::Bot&) override { return true; }
};

// Gives the plan to the whole vehicle kind of the player's bot, so other bots of that kind get it
// too and lose their content behaviours. The answer is the kind, or -1 when the bot, the settings
// or the kind is missing or the installation fails.
int giveDefaultPlan(int playerId, int objectHandle)
{
    ai::BotManager* manager = ai::BotManager::instance();
    ai::Bot* bot = manager ? manager->getBotByPlayerId(playerId) : nullptr;
    ai::AISettings* settings = ai::AISettings::instance();
    int type = -1;
    if (!bot || !settings || !ai::botWorld().getEquipmentType(bot->getVehicleHandle(), type) || type < 0)
        return -1;
    const int slot = 0;
    // Reset before the installation, because that makes the bots ask for a new plan; the counters
    // then hold steps of the new plan from the start.
    g_givenSteps[0] = g_givenSteps[1] = 0;
    // The slot is given twice, once as the behaviour's own index and once as the place it is
    // stored in, and the two must agree.
    if (!ai::test::installScriptedBehaviour(
            type, std::make_unique<CarrierPlanBehaviour>(slot, objectHandle, ai::behaviourSlotCount()), slot))
        return -1;
    return type;
}

int givenPlanSteps(int which)
{
    return which == 0 || which == 1 ? g_givenSteps[which] : -1;
}

int loadQuadTreesDirect(const char* levelFolder, const char* mapName)
{
    if (!levelFolder || !mapName)
        return -1;
    // Static, so the trees stay loaded after the call and the next call loads into the same
    // manager. It is separate from the local managers buildNavigation uses.
    static ai::QuadTreeManager manager;
    return manager.load(levelFolder, mapName) ? manager.getTreeCount() : -1;
}

// Answers 1 with a record, 0 when the bot senses but holds nothing for the handle, and -1 when
// there is no bot or no sensing agent. The out values are optional and are written only with the
// answer 1.
int sensingRecord(int playerId, int handle, int* flags, float* position)
{
    ai::BotManager* manager = ai::BotManager::instance();
    ai::Bot* bot = manager ? manager->getBotByPlayerId(playerId) : nullptr;
    if (!bot || !bot->getSensingAgent())
        return -1;
    const ai::TargetRecord* record = bot->getSensingRecord(handle);
    if (!record)
        return 0;
    if (flags)
        *flags = record->flags;
    if (position) {
        position[0] = record->position.x;
        position[1] = record->position.y;
        position[2] = record->position.z;
    }
    return 1;
}

bool botPutIntoObject(int playerId, void* object)
{
    ai::Bot* bot = ai::test::botOf(playerId);
    using ai::AIInterfaceTable;
    auto* effector = AIInterfaceTable::get<ai::IAIGameEffector>(AIInterfaceTable::IAIGameEffector);
    if (!bot || !object || !effector || !bot->getPlayer())
        return false;
    // The pointer arrives untyped, so nothing can check it: it must have been an IAIObject pointer
    // when the caller turned it into void*. A pointer to another base of the same object would
    // give a wrong address here.
    effector->putIntoObject(bot->getPlayer(), static_cast<ai::IAIObject*>(object));
    return true;
}

bool driverView(int playerId, ai::test::BotDriverView* out)
{
    ai::Bot* bot = ai::test::botOf(playerId);
    if (!bot || !out)
        return false;
    *out = ai::test::BotDriverView{};
    // The bot and its inputs are handed out as plain pointers that the caller does not own; they
    // must not be used once the bot is removed.
    out->bot = bot;
    out->inputs = bot->getPlayerInput();
    out->vehicleHandle = bot->getVehicleHandle();
    out->team = bot->getTeam();
    // The kind the settings bind the bot's behaviours by: its record's
    // equipment type.
    ai::ObjectInformation* record = ai::objectInformationOf(out->vehicleHandle);
    const int kind = record && record->getUnit() ? record->getUnit()->getEquipmentType() : -1;
    out->vehicleKind = kind;
    ai::AISettings* settings = ai::AISettings::instance();
    // Still a success: the bot part of the view is filled, and without settings or a known kind
    // the counts simply stay at their defaults.
    if (!settings || kind < 0)
        return true;
    // Counts the filled slots only, so a kind with behaviours in slots 0 and 3 gives 2.
    for (int slot = 0; slot < settings->getMaxNumberOfBehaviours(); ++slot)
        out->behaviours += settings->getBehaviourEntry(kind, slot) ? 1 : 0;
    if (const ai::InterpreterTable* table = settings->getInterpreterTable(kind))
        for (int type = 0; type < table->getCount(); ++type)
            out->interpreters += table->getInterpreter(type) ? 1 : 0;
    out->lookMode = settings->getSensingAgentPattern(kind) != nullptr;
    return true;
}

bool groundAnalysePath(int playerId, int vehicle, float wx, float wz, float distance, const float* target,
                       float* out)
{
    ai::Bot* bot = ai::test::botOf(playerId);
    if (!bot || !target || !out)
        return false;
    // The wanted direction is flat, with its height set to 0, while the target point keeps all
    // three coordinates.
    const math::Vec3 wanted(wx, 0.0f, wz), point(target[0], target[1], target[2]);
    // Vehicle 1 picks the mech, 2 the car and every other number the tank, so an unknown number is
    // not refused. groundSteer chooses by the same numbers.
    auto analyse = vehicle == 1   ? &ai::MechControl::analysePath
                   : vehicle == 2 ? &ai::CarControl::analysePath
                                  : &ai::TankControl::analysePath;
    return analyse(*bot, wanted, distance, point, out[0], out[1], out[2], out[3]);
}

// Takes four floats in the order in which groundAnalysePath writes its four, so a test can analyse
// a path and steer by the result, or pass values of its own to try the steering alone. The same
// vehicle number should be used for both calls.
bool groundSteer(int playerId, int vehicle, float wantedSpeed, const float* analysis)
{
    ai::Bot* bot = ai::test::botOf(playerId);
    ai::ObjectInformation* own = bot ? ai::objectInformationOf(bot->getVehicleHandle()) : nullptr;
    if (!own || !analysis)
        return false;
    // A snapshot of the vehicle and its current inputs is taken for each call, so changes made by
    // an earlier steering call are seen by the next.
    const ai::GroundDrive drive = ai::GroundDrive::read(*own, bot->getPlayerInput());
    auto steer = vehicle == 1   ? &ai::MechControl::steer
                 : vehicle == 2 ? &ai::CarControl::steer
                                : &ai::TankControl::steer;
    return steer(drive, wantedSpeed, analysis[0], analysis[1], analysis[2], analysis[3]);
}

// The floating tank steers directly by a flat wanted direction and a three-float acceleration, so
// this hook needs no path analysis beforehand.
bool floatingTankSteer(int playerId, float wantedSpeed, float wx, float wz, const float* acceleration)
{
    ai::Bot* bot = ai::test::botOf(playerId);
    ai::ObjectInformation* own = bot ? ai::objectInformationOf(bot->getVehicleHandle()) : nullptr;
    if (!own || !acceleration)
        return false;
    const ai::GroundDrive drive = ai::GroundDrive::read(*own, bot->getPlayerInput());
    return ai::FloatingTankControl::steer(drive, wantedSpeed, math::Vec3(wx, 0.0f, wz),
                                          math::Vec3(acceleration[0], acceleration[1], acceleration[2]));
}

int aerialHeightCells()
{
    const ai::AerialHeightMap* map = ai::aerialHeightMap();
    // The number of cells, not a size in bytes: a map of 64 by 32 gives 2048.
    return map ? map->getWidth() * map->getHeight() : -1;
}

int groundCollectNearby(int playerId)
{
    ai::Bot* bot = ai::test::botOf(playerId);
    ai::PathFollower* follower = bot ? bot->getPathFollower() : nullptr;
    if (!follower)
        return -1;
    // This makes the follower gather its objects now, so the call changes the follower's list and
    // does not merely read it.
    follower->collectNearbyObjects();
    return static_cast<int>(follower->getNearbyObjects().size());
}

// The entries are matched to the struct's members by position alone, so the order must be exactly
// that of BotmindTestHooks. The compiler catches a mix-up only where the signatures differ:
// botCount and humanCount, for example, could be swapped without an error. A new hook therefore
// goes in at the same place in both.
const ai::test::BotmindTestHooks kHooks = {&interfaceEntry, &randomSeed,   &handleTablesExist, &liveServices,
                                           &countRecords,   &recordKind,   &unitStrength,      &armedWeapons,
                                           &refreshedStrength, &startEnvironment, &findUnits,  &startPlan,
                                           &stepPlan,       &planSteps,    &printPlan,         &endPlan,
                                           &initAIMain,
                                           &setMaxBots,        &addBot,         &scheduleRecord,    &writeBotPlans,
                                           &botCount,          &humanCount,     &chooseSteppedBots, &stepBots,
                                           &createBotPlayer,
                                           &ai::test::pathFindingFolder, &ai::test::writeTestNavMesh,
                                           &ai::test::startPathFinding, &ai::test::acquirePathSlot,
                                           &ai::test::releasePathSlot, &ai::test::requestPath,
                                           &ai::test::updatePathFinding, &exportNavigation, &buildNavigation,
                                           &areasFromControlPoints,
                                           &setMaxAutoControllers, &autoControllerEntries, &autoControllerBots,
                                           &autoControllerPlayer, &giveMessaging, &queuedMessages,
                                           &ai::test::pathIslandAt, &ai::test::pathMeshBounds, &staticObjectBoxes,
                                           &botRequestStance,  &botSetInput,    &botInput,
                                           &botResetInputs,    &botSkipUpdates,
                                           &loadQuadTreesDirect,
                                           &sensingRecord,     &giveDefaultPlan, &givenPlanSteps,
                                           &botPutIntoObject,  &driverView,
                                           &groundAnalysePath, &groundSteer,    &floatingTankSteer,
                                           &ai::test::botInterpreters, &ai::test::givePoseFireResetPlan,
                                           &ai::test::botPlanCursor,
                                           &ai::test::heliFlyTo, &ai::test::planeFlyTo, &ai::test::airTransportFlyTo,
                                           &ai::test::botFlightState, &ai::test::aerialGround,
                                           &ai::test::aimStart, &ai::test::aimStep, &ai::test::aimEnd,
                                           &ai::test::aerialHeightMapBytes,
                                           &aerialHeightCells,
                                           &ai::test::botPathMap, &ai::test::botSetDestination,
                                           &ai::test::botDriveAlongPath,
                                           &groundCollectNearby,
                                           // Movement interpreters.
                                           &ai::test::giveMovePlan, &ai::test::movePlanRunning,
                                           // Squads.
                                           &ai::test::startSquads, &ai::test::squadJoin, &ai::test::squadOf,
                                           &ai::test::commanderOrder, &ai::test::squadOrderState,
                                           // Ground steering proofs.
                                           &ai::test::groundSceneView,
                                           // Behaviour decisions of AIMain's bots.
                                           &ai::test::botDecisionView, &ai::test::botWeighBehaviours,
                                           &ai::test::scriptedKindOnly,
                                           // Strategic AI.
                                           &ai::test::saiSetDisabled, &ai::test::saiHomeArea,
                                           // Running over soldiers.
                                           &ai::test::giveRunOverPlan, &ai::test::runOverPlanRunning,
                                           // The bots' items.
                                           &ai::test::createKitBotPlayer, &ai::test::botItemsView,
                                           &ai::test::botUpdateEquipment,
                                           // Tracked objects and repair sites.
                                           &ai::test::trackedObjectsView,
                                           // Path following round blockers.
                                           &ai::test::botFollowerUpkeep, &ai::test::botSteeringPoint,
                                           &ai::test::botFollowerStep, &ai::test::reportMine,
                                           // The level's own bots.
                                           &ai::test::levelBotPlayers, &ai::test::levelBotView,
                                           &ai::test::removeLevelBotPlayers, &ai::test::dropAIMain,
                                           // The lob.
                                           &ai::test::lobStart,
                                           // Area routes.
                                           &ai::test::botAreaRoute,
                                           // A bot that only scans.
                                           &ai::test::botScanOnly, &ai::test::botLookStatement,
                                           // The special behaviours.
                                           &ai::test::mineLocation, &ai::test::fleeView,
                                           // Commanded squads.
                                           &ai::test::createSideBotPlayer, &ai::test::squadMemberTrace,
                                           &ai::test::squadMarkArea,
                                           // The level objects' records.
                                           &ai::test::sideGridHolds,
                                           // Squad orders relayed to the bots.
                                           &ai::test::squadAdapterOrder,
                                           // The team radio.
                                           &ai::test::botHeardMessage,
                                           // A path planned round a mine.
                                           &ai::test::botFollowerWaypoints, &ai::test::minedPolygons,
                                           // Infantry fire.
                                           &ai::test::botFireWeaponChoice, &ai::test::botFireObjective,
                                           // Many bots moving at once.
                                           &ai::test::giveMovePlans, &ai::test::movePlansRunning,
                                           // A turret that fights on its own.
                                           &ai::test::giveTurretFirePlan, &ai::test::turretFireView,
                                           // Explosive charges.
                                           &ai::test::chargeView};

} // namespace

// C linkage keeps the name unmangled so that a test can look it up in the loaded library, and the
// visibility attribute exports it even when the build hides symbols by default. The table is
// static and stays the library's: the caller does not free it and must not use it after unloading
// the library.
extern "C" __attribute__((visibility("default"))) const ai::test::BotmindTestHooks* botmindTestHooks()
{
    return &kHooks;
}
