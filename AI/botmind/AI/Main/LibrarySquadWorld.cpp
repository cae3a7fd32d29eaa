/*
 * Carries squad queries and orders to the game's squads, players, bots, path finding, strategic
 * areas and strategic AI. Members are named by player id, which is resolved to a player, a bot or
 * a record at each call; when that fails, the answer is a neutral one such as false, 0 or -1.
 * Movement goes to a bot as a waypoint order, while answers to orders and notices go to the game's
 * squad interface. createLibrarySquads builds the world first, then the manager that works on it,
 * and publishes both; destroyLibrarySquads withdraws and frees them in the opposite order.
 */
#include "AI/Main/LibrarySquadWorld.h"

#include "AI/AIBotActionPlan/SquadOrderAdapter.h"
#include "AI/AIBotActionPlan/VehicleScoring.h"
#include "AI/AIBotBehaviourPattern/MoveToOrder.h"
#include "AI/AIBotBehaviourPattern/RouteOrder.h"
#include "AI/AIPathFinding/NavMesh/IPathFinding.h"
#include "AI/AIPathFinding/NavMesh/PathFindingManager.h"
#include "AI/AIStrategicEntity/AIStrategicObject.h"
#include "AI/AIStrategicEntity/AIStrategicObjectManager.h"
#include "AI/AIStrategicEntity/AreaRouteRequest.h"
#include "AI/AIStrategicEntity/BotSquadManager.h"
#include "AI/AIStrategicEntity/SAI.h"
#include "AI/AIStrategicEntity/StrategicSide.h"
#include "AI/Interface/IAIGame.h"
#include "AI/Interface/IAIObject.h"
#include "AI/Interface/IAIPlayer.h"
#include "AI/Interface/IAIPlayerFactory.h"
#include "AI/Interface/IAITerrain.h"
#include "AI/Interface/IQVCommander.h"
#include "AI/Interface/IQVSquad.h"
#include "AI/Main/AIInterfaceTable.h"
#include "AI/Main/AIMain.h"
#include "AI/Main/AIRandomGenerator.h"
#include "AI/Main/AISettings.h"
#include "AI/Main/Bot.h"
#include "AI/Main/BotManager.h"
#include "AI/Main/BotMoveTarget.h"
#include "AI/Main/BotMessaging.h"
#include "AI/Main/BotWorld.h"
#include "AI/Main/InformationTypes.h"
#include "AI/Main/LibraryScoringContext.h"
#include "AI/Main/MobileInformation.h"
#include "AI/Main/ObjectInformation.h"
#include "AI/Main/SensingAgent.h"
#include "AI/Main/UnitInformation.h"

#include <cmath>
#include <memory>
#include <type_traits>

namespace ai {

namespace {

// The route order a squad member follows to a point: arrival within 2 m,
// intermediate pass radius 60.
constexpr float kSquadRouteArrival = 2.0f;
constexpr float kSquadRoutePass = 60.0f;
// Squared, so two route points up to 10 apart count as the same destination in orderRunsTo.
constexpr float kSameRouteDistanceSquared = 100.0f;

IAIPlayer* squadWorldPlayer(int playerId)
{
    auto* factory = AIInterfaceTable::get<IAIPlayerFactory>(AIInterfaceTable::IAIPlayerFactory);
    return factory ? factory->getAIPlayer(playerId) : nullptr;
}

// Null for a player without a bot, which is how joinSquad and isBotPlayer tell bots from other
// players.
Bot* squadWorldBot(int playerId)
{
    BotManager* manager = BotManager::instance();
    return manager ? manager->getBotByPlayerId(playerId) : nullptr;
}

IQVSquad* gameSquads()
{
    return AIInterfaceTable::get<IQVSquad>(AIInterfaceTable::IQVSquad);
}

// Calls the game's squads for the member the player id names: the call's
// answer (true for a call without one); false, with no call, without the
// squads or the player.
template <typename Call>
bool forSquadMember(int playerId, Call&& call)
{
    IQVSquad* squads = gameSquads();
    IAIPlayer* player = squadWorldPlayer(playerId);
    if (!squads || !player)
        return false;
    // The choice must be made at compile time: returning the result of a void call from a bool
    // function would not compile, so that branch has to be discarded.
    if constexpr (std::is_void_v<std::invoke_result_t<Call, IQVSquad&, IAIPlayer*>>) {
        call(*squads, player);
        return true;
    } else {
        return call(*squads, player);
    }
}

// The game's operation of a member on an order of the kind (0: the game's
// kind 5, 1: kind 6, 2: kind 4); null for another kind.
using SquadMemberCall = void (IQVSquad::*)(int, IAIPlayer*);
// The three operations are passed in the order of kinds 0, 1 and 2, not in the order of the
// numbers in their names. They share one type, so swapping two would still compile and send the
// wrong operation.
SquadMemberCall orderKindCall(int kind, SquadMemberCall kind5, SquadMemberCall kind6, SquadMemberCall kind4)
{
    return kind == 0 ? kind5 : (kind == 1 ? kind6 : (kind == 2 ? kind4 : nullptr));
}

// Goes from the player to its vehicle object and asks that object for the handle the player's own
// team knows it by. Only teams 1 and 2 are asked; another team, a missing player or a missing
// object gives -1.
int playerHandle(IAIPlayer* player)
{
    IAIObject* object = player ? player->getVehicleAIObject() : nullptr;
    const int team = player ? player->getTeam() : 0;
    return object && (team == 1 || team == 2) ? object->getKnowledge(team, false) : -1;
}

// The manager is declared after the world because members are destroyed in reverse order: if both
// are still alive at program exit, the manager goes first, while the world it was given still
// exists.
struct LibrarySquadsHolder {
    std::unique_ptr<LibrarySquadWorld> world;
    std::unique_ptr<BotSquadManager> manager;
};

LibrarySquadsHolder& librarySquads()
{
    static LibrarySquadsHolder holder;
    return holder;
}

} // namespace

double LibrarySquadWorld::now()
{
    return botWorld().getGameTime();
}

float LibrarySquadWorld::random()
{
    AIRandomGenerator* generator = aiRandom();
    return generator ? generator->nextFloat() : 0.5f;
}

float LibrarySquadWorld::groundHeight(float x, float z)
{
    auto* terrain = AIInterfaceTable::get<IAITerrain>(AIInterfaceTable::IAITerrain);
    const float height = terrain ? terrain->getHeight(x, z) : 0.0f;
    // A NaN or infinite height becomes 0, so that it can't spread into positions computed from it.
    return std::isfinite(height) ? height : 0.0f;
}

// Fills the view in stages and returns true as soon as the player exists. Without a record only
// the life, AI, bot and side fields are set, so hasPosition has to be checked before the position
// and hasUnit before the strengths. The view is reset even when the answer is false.
bool LibrarySquadWorld::viewPlayer(int playerId, SquadPlayerView& out)
{
    out = SquadPlayerView{};
    IAIPlayer* player = squadWorldPlayer(playerId);
    if (!player)
        return false;
    out.exists = true;
    out.alive = player->isAlive();
    out.isAI = player->isAI();
    out.isBot = squadWorldBot(playerId) != nullptr;
    out.side = player->getTeam();
    const int handle = playerHandle(player);
    BotWorld& world = botWorld();
    ObjectInformation* record = world.getRecord(handle);
    if (!record)
        return true;
    out.hasPosition = true;
    out.position = world.getPosition(handle);
    world.getVelocity(handle, out.velocity);
    out.forward = world.getForwardAxis(handle);
    out.kindFlags = world.getTypes(handle);
    // True for whatever lacks the soldier bit, that is, when the player's vehicle object is not
    // itself a soldier.
    out.drives = (out.kindFlags & informationTypeBit(ITSoldier)) == 0;
    float extent = 0.0f;
    // A failed, non-finite or non-positive extent leaves the default unit size in place.
    if (world.getExtent(handle, extent) && std::isfinite(extent) && extent > 0.0f)
        out.unitSize = extent;
    if (UnitInformation* unit = record->getUnit()) {
        out.hasUnit = true;
        const std::vector<float>& strengths = unit->getStrengthPerStrategicType();
        // Copies at most two strengths; a shorter list leaves the rest at their defaults.
        for (std::size_t i = 0; i < 2 && i < strengths.size(); ++i)
            out.strategicStrength[i] = strengths[i];
        out.unitValue = unit->getOverallStrength();
        out.playerClass = unit->getEquipmentType();
    }
    if (MobileInformation* mobile = record->getMobile()) {
        out.vehicleClass = mobile->getVehicleNumber();
        // Needs both a vehicle number of 0 or more, which pathInfo uses as the map, and a running
        // path finder.
        out.hasPathData = out.vehicleClass >= 0 && pathFinding() != nullptr;
    }
    return true;
}

void LibrarySquadWorld::listHumanPlayers(std::vector<int>& out)
{
    out.clear();
    auto* factory = AIInterfaceTable::get<IAIPlayerFactory>(AIInterfaceTable::IAIPlayerFactory);
    if (!factory)
        return;
    // The table index is the player id; empty slots come back null and are passed over.
    for (int i = 0; i < kAIPlayerTableSize; ++i) {
        IAIPlayer* player = factory->getAIPlayer(i);
        if (player && !player->isAI())
            out.push_back(i);
    }
}

void LibrarySquadWorld::listBots(int side, std::vector<int>& out)
{
    out.clear();
    BotManager* manager = BotManager::instance();
    // Testing the manager in the loop condition leaves the list empty when there is none. Disabled
    // bots and auto controllers are left out, so the list can be shorter than the bot count.
    for (int i = 0; manager && i < manager->getBotCount(); ++i) {
        Bot* bot = manager->getBot(i);
        if (bot && bot->isEnabled() && !bot->isAutoController() && bot->getTeam() == side)
            out.push_back(bot->getPlayerIndex());
    }
}

int LibrarySquadWorld::playerOfHandle(int handle, int)
{
    // The handle alone picks the record, and -1 stands for a handle without one.
    return botWorld().hasRecord(handle) ? botWorld().getPlayerIndex(handle) : -1;
}

bool LibrarySquadWorld::handlePosition(int handle, int, math::Vec3& out)
{
    if (!botWorld().hasRecord(handle))
        return false;
    out = botWorld().getPosition(handle);
    return true;
}

void LibrarySquadWorld::attachMember(int playerId, BotSquadMember* member)
{
    if (Bot* bot = squadWorldBot(playerId))
        bot->setSquadMember(member);
}

// Collects what a path query needs: where the player stands, the map given by its vehicle number,
// and its equipment type as the kind. On a negative vehicle number the outputs are already written
// when it returns false, so they count only after true.
bool LibrarySquadWorld::pathInfo(int playerId, math::Vec3& position, int& map, int& kind)
{
    const int handle = playerHandle(squadWorldPlayer(playerId));
    ObjectInformation* record = botWorld().getRecord(handle);
    MobileInformation* mobile = record ? record->getMobile() : nullptr;
    if (!mobile)
        return false;
    position = botWorld().getPosition(handle);
    map = mobile->getVehicleNumber();
    // The default of -1 is what the path queries receive if the call below sets no type.
    kind = -1;
    botWorld().getEquipmentType(handle, kind);
    return map >= 0;
}

// Compares islands instead of searching for a path: both points must lie on polygons of the
// member's map that belong to one island. Islands 2 and 2 give true, 2 and 5 give false.
bool LibrarySquadWorld::isReachable(int playerId, const math::Vec3& point)
{
    IPathFinding* paths = pathFinding();
    math::Vec3 position;
    int map = -1;
    int kind = -1;
    if (!paths || !pathInfo(playerId, position, map, kind))
        return false;
    int fromPolygon = -1, fromIsland = -1, toPolygon = -1, toIsland = -1;
    if (!paths->findPolygon(position, map, fromPolygon, fromIsland, kind) ||
        !paths->findPolygon(point, map, toPolygon, toIsland, kind))
        return false;
    // The first test keeps two unknown islands, both -1, from counting as a match.
    return fromIsland >= 0 && fromIsland == toIsland;
}

// Judges the point alone, for the member's map and kind; whether the member can get there is what
// isReachable answers.
bool LibrarySquadWorld::isPassable(int playerId, const math::Vec3& point)
{
    IPathFinding* paths = pathFinding();
    math::Vec3 position;
    int map = -1;
    int kind = -1;
    if (!paths || !pathInfo(playerId, position, map, kind))
        return false;
    float height = 0.0f;
    return paths->isValidPosition(map, kind, point, false, height);
}

// createLibrarySquads sizes the manager with this and with maxSquadSize, so the game's interface
// must be registered by then; otherwise both sizes are 0.
int LibrarySquadWorld::squadCount()
{
    auto* game = AIInterfaceTable::get<IAIGame>(AIInterfaceTable::IAIGame);
    return game ? game->getSquadSlotCount() : 0;
}

int LibrarySquadWorld::maxSquadSize()
{
    auto* game = AIInterfaceTable::get<IAIGame>(AIInterfaceTable::IAIGame);
    return game ? game->getMaxSquadSize() : 0;
}

// A bot joins through its squad adapter, another player through the game directly. A bot without
// an adapter fails here and is not passed on to joinGameSquad.
bool LibrarySquadWorld::joinSquad(int squad, int playerId)
{
    if (Bot* bot = squadWorldBot(playerId))
        return bot->getSquadAdapter() && bot->getSquadAdapter()->joinSquad(squad);
    return joinGameSquad(squad, playerId);
}

bool LibrarySquadWorld::joinGameSquad(int squad, int playerId)
{
    return forSquadMember(playerId,
                          [squad](IQVSquad& squads, IAIPlayer* player) { return squads.joinSquad(squad, player); });
}

// Unlike joining, leaving goes straight to the game's squads for bots as well.
bool LibrarySquadWorld::leaveSquad(int squad, int playerId)
{
    return forSquadMember(playerId,
                          [squad](IQVSquad& squads, IAIPlayer* player) { return squads.leaveSquad(squad, player); });
}

bool LibrarySquadWorld::isSquadLeader(int squad, int playerId)
{
    return forSquadMember(playerId,
                          [squad](IQVSquad& squads, IAIPlayer* player) { return squads.isSquadLeader(squad, player); });
}

// Uses the same numbering as orderKindCall, and the two must stay in step, or members would answer
// a different kind of order from the one set. Other kinds are ignored.
void LibrarySquadWorld::setSquadOrder(int kind, const math::Vec3& position, int squad, int team)
{
    IQVSquad* squads = gameSquads();
    if (!squads)
        return;
    if (kind == 0)
        squads->setSquadOrderKind5(position, squad, team, nullptr);
    else if (kind == 1)
        squads->setSquadOrderKind6(position, squad, team, nullptr);
    else if (kind == 2)
        squads->setSquadOrderKind4(position, squad, team, nullptr);
}

void LibrarySquadWorld::acceptOrder(int kind, int squad, int playerId)
{
    const SquadMemberCall call =
        orderKindCall(kind, &IQVSquad::acceptOrderKind5, &IQVSquad::acceptOrderKind6, &IQVSquad::acceptOrderKind4);
    // A kind outside 0 to 2 gives a null member pointer, which must not be called.
    if (call)
        forSquadMember(playerId, [&](IQVSquad& squads, IAIPlayer* player) { (squads.*call)(squad, player); });
}

void LibrarySquadWorld::declineOrder(int kind, int squad, int playerId)
{
    const SquadMemberCall call =
        orderKindCall(kind, &IQVSquad::declineOrderKind5, &IQVSquad::declineOrderKind6, &IQVSquad::declineOrderKind4);
    if (call)
        forSquadMember(playerId, [&](IQVSquad& squads, IAIPlayer* player) { (squads.*call)(squad, player); });
}

void LibrarySquadWorld::requestOrder(int squad, int playerId)
{
    forSquadMember(playerId, [squad](IQVSquad& squads, IAIPlayer* player) { squads.requestOrder(squad, player); });
}

void LibrarySquadWorld::memberNotice(bool accepted, int squad, int playerId)
{
    const SquadMemberCall call = accepted ? &IQVSquad::squadNoticeA : &IQVSquad::squadNoticeB;
    forSquadMember(playerId, [&](IQVSquad& squads, IAIPlayer* player) { (squads.*call)(squad, player); });
}

// Without the game's squads out keeps its old value and nothing reports it, so the caller has to
// set a usable value beforehand.
void LibrarySquadWorld::getOrderPosition(bool fromCommander, int team, int squad, math::Vec3& out)
{
    IQVSquad* squads = gameSquads();
    if (!squads)
        return;
    if (fromCommander)
        squads->getCommanderOrderPosition(team, squad, out);
    else
        squads->getLeaderOrderPosition(team, squad, out);
}

void LibrarySquadWorld::commanderSay(int kind, int team)
{
    auto* commander = AIInterfaceTable::get<IQVCommander>(AIInterfaceTable::IQVCommander);
    if (!commander)
        return;
    // Only kind 0 announces an attack; every other value is spoken as a defence.
    if (kind == 0)
        commander->sayAttackPosition(team);
    else
        commander->sayDefend(team);
}

AIStrategicObject* LibrarySquadWorld::mostAttractiveArea(const math::Vec3& point, int side)
{
    AIStrategicObjectManager* areas = AIStrategicObjectManager::getInstance();
    StrategicEntity* entity = areas ? areas->getMostAttractiveObject(point, side) : nullptr;
    // The kind test has to come before the cast, which is valid only for entities of kind 0. When
    // the most attractive entity is of another kind the answer is null; no second choice is
    // sought.
    return entity && entity->getEntityKind() == 0 ? static_cast<AIStrategicObject*>(entity) : nullptr;
}

// The vehicle class indexes the area's order positions. With four positions, classes 0 to 3 get
// their own, while -1 or 4 falls back to the side's reference point.
math::Vec3 LibrarySquadWorld::areaOrderPosition(const AIStrategicObject& area, int side, int vehicleClass)
{
    if (vehicleClass < 0 || vehicleClass >= area.getOrderPositionCount())
        return area.getReferencePoint(side);
    return area.getOrderPosition(vehicleClass);
}

float LibrarySquadWorld::areaOrderRadius(const AIStrategicObject& area, int side)
{
    return area.getHalfDiagonal(side);
}

bool LibrarySquadWorld::areaContains(const AIStrategicObject& area, const math::Vec3& point)
{
    return area.isPointInside(point);
}

bool LibrarySquadWorld::areaOwned(const AIStrategicObject& area, int side)
{
    return area.getStatus(side) == StatusMap::Owned;
}

bool LibrarySquadWorld::areaTakeable(const AIStrategicObject& area, int side)
{
    return area.isTakeable(side);
}

bool LibrarySquadWorld::areaHostile(const AIStrategicObject& area, int side)
{
    return area.getStatus(side) == StatusMap::Hostile;
}

// Gives 0 for an area without a control point, a failed query or a radius that is not finite. The
// id is tested first, so the game is not asked about a negative one.
float LibrarySquadWorld::areaControlPointRadius(const AIStrategicObject& area)
{
    auto* game = AIInterfaceTable::get<IAIGame>(AIInterfaceTable::IAIGame);
    math::Vec3 position;
    float radius = 0.0f;
    bool canChange = false;
    if (!game || area.getControlPointId() < 0 ||
        !game->getControlPointInfo(area.getControlPointId(), position, radius, canChange) || !std::isfinite(radius))
        return 0.0f;
    return radius;
}

// The order is created only once the bot is found and is handed over without a pointer being kept
// here. It has a single waypoint, the only form of route that orderRunsTo recognises.
void LibrarySquadWorld::giveRouteOrder(int playerId, const math::Vec3& point)
{
    if (Bot* bot = squadWorldBot(playerId))
        bot->setWaypointOrder(
            new RouteOrder(kSquadRouteArrival, kSquadRoutePass, 1, {RouteWaypoint{point, -1}}));
}

void LibrarySquadWorld::giveMoveOrder(int playerId, const math::Vec3& point, float radius)
{
    // The one radius fills all three distance arguments of the order.
    if (Bot* bot = squadWorldBot(playerId))
        bot->setWaypointOrder(new MoveToOrder(radius, radius, radius, 1, {point}));
}

// Measured from where the bot's vehicle is now; -1 stands for a player without a bot or a bot
// without an order.
float LibrarySquadWorld::orderUrgency(int playerId)
{
    Bot* bot = squadWorldBot(playerId);
    WaypointOrder* order = bot ? bot->getWaypointOrder() : nullptr;
    return order ? order->getUrgency(bot->getVehiclePosition(), *bot) : -1.0f;
}

bool LibrarySquadWorld::orderTarget(int playerId, math::Vec3& out)
{
    Bot* bot = squadWorldBot(playerId);
    WaypointOrder* order = bot ? bot->getWaypointOrder() : nullptr;
    return order && order->getCurrentWaypoint(out);
}

// True only for a route with one waypoint that lies within 10 of the point. A waypoint 6 away in x
// and 8 in z gives 36 + 64 = 100 and still counts. An order of another kind does not count, even
// if it leads to the same place.
bool LibrarySquadWorld::orderRunsTo(int playerId, const math::Vec3& point)
{
    Bot* bot = squadWorldBot(playerId);
    WaypointOrder* order = bot ? bot->getWaypointOrder() : nullptr;
    if (!order || order->getKind() != WOKRoute)
        return false;
    // The kind test above is what makes this cast valid.
    const auto* route = static_cast<const RouteOrder*>(order);
    if (route->getWaypointCount() != 1)
        return false;
    math::Vec3 waypoint;
    return route->getCurrentWaypoint(waypoint) && math::distanceSquared(waypoint, point) <= kSameRouteDistanceSquared;
}

void LibrarySquadWorld::setAdvance(int playerId, bool advance)
{
    if (Bot* bot = squadWorldBot(playerId))
        bot->setSquadFlagB(advance);
}

void LibrarySquadWorld::sendRadio(int playerId, int message)
{
    Bot* bot = squadWorldBot(playerId);
    if (BotMessaging* radio = bot ? bot->getMessaging() : nullptr)
        radio->send(message, 0, 0, 0.0, -1);
}

// Only looks at the front message, handled or not, and leaves it in the inbox.
int LibrarySquadWorld::firstInboxSender(int playerId, int kind)
{
    Bot* bot = squadWorldBot(playerId);
    BotMessaging* radio = bot ? bot->getMessaging() : nullptr;
    const std::list<BotMessage>* inbox = radio ? radio->getInbox(kind) : nullptr;
    return inbox && !inbox->empty() ? inbox->front().sender : -1;
}

// Counts the unhandled messages and then takes the whole kind. With three messages of which one is
// handled it returns 2; when all are handled it returns 0 and takeAll is not called.
int LibrarySquadWorld::takeUnhandled(int playerId, int kind)
{
    Bot* bot = squadWorldBot(playerId);
    BotMessaging* radio = bot ? bot->getMessaging() : nullptr;
    const std::list<BotMessage>* inbox = radio ? radio->getInbox(kind) : nullptr;
    if (!inbox)
        return 0;
    int count = 0;
    for (const BotMessage& message : *inbox)
        count += message.handled ? 0 : 1;
    if (count > 0)
        radio->takeAll(kind);
    return count;
}

void LibrarySquadWorld::shareTarget(int playerId, int targetHandle)
{
    Bot* bot = squadWorldBot(playerId);
    SensingAgent* agent = bot ? bot->getSensingAgent() : nullptr;
    // Without the record check, a handle that no longer resolves could reach the agent with a
    // position that means nothing.
    if (!agent || !botWorld().hasRecord(targetHandle))
        return;
    agent->insertTarget(targetHandle, botWorld().getPosition(targetHandle), -1, false, false);
}

bool LibrarySquadWorld::isBotPlayer(int playerId)
{
    return squadWorldBot(playerId) != nullptr;
}

// ---- The side's strategic AI ------------------------------------------------

namespace {

// Gives the side's strategic AI only if it is in command: null when the strategic AI is switched
// off as a whole or this side's is disabled. saiCommands and issueCommanderOrder both rest on this
// test.
SAI* commandingSAI(int side)
{
    AIMain* main = AIMain::instance();
    if (!main || !main->isSAIEnabled())
        return nullptr;
    SAI* sai = main->getSAI(side);
    return sai && !sai->isDisabled() ? sai : nullptr;
}

} // namespace

bool LibrarySquadWorld::saiCommands(int side)
{
    return commandingSAI(side) != nullptr;
}

// Asks the opposing side's strategic AI first and the side's own only if that one is missing; the
// question stays about the given side either way. For side 1 that means asking side 2's. A
// disabled one still answers, since commandingSAI is not used here.
bool LibrarySquadWorld::ownsLiveControlPoint(int side)
{
    AIMain* main = AIMain::instance();
    SAI* sai = main ? main->getSAI(side == 1 ? 2 : 1) : nullptr;
    if (!sai)
        sai = main ? main->getSAI(side) : nullptr;
    return sai && sai->ownsLiveControlPoint(side);
}

void LibrarySquadWorld::issueCommanderOrder(int team, int squad, bool defend, const math::Vec3& point)
{
    // The order is dropped without notice when no strategic AI commands the team.
    if (SAI* sai = commandingSAI(team))
        sai->getSAIOrderIssuer().orderSquadTo(squad, defend, point);
}

int LibrarySquadWorld::homeArea(int playerId)
{
    Bot* bot = squadWorldBot(playerId);
    // A player without a bot gets -22 here, not the -1 used by other lookups, so a caller must not
    // test for -1 alone.
    return bot ? BotMoveTarget(*bot).getHomeArea() : -22;
}

bool LibrarySquadWorld::sendAlongAreaRoute(int playerId, AIStrategicObject& objective, int side,
                                           const math::Vec3& memberPosition, const math::Vec3& target)
{
    Bot* bot = squadWorldBot(playerId);
    if (!bot)
        return false;
    // Wraps the bot for this one call and lives on the stack.
    BotMoveTarget unit(*bot);
    // The namespace must be spelled out: the bare name would find this method, which hides the
    // free function and takes other arguments.
    return ai::sendAlongAreaRoute(objective, side, memberPosition, target, unit);
}

// Does nothing when the squads are already installed or some other BotSquadManager exists, so
// repeated calls are harmless.
void createLibrarySquads()
{
    LibrarySquadsHolder& holder = librarySquads();
    if (holder.manager || BotSquadManager::instance())
        return;
    // The world must come first: the manager's constructor takes it by reference and is sized by
    // its answers.
    holder.world = std::make_unique<LibrarySquadWorld>();
    holder.manager = std::make_unique<BotSquadManager>(*holder.world, holder.world->squadCount(),
                                                       holder.world->maxSquadSize());
    setSquadWorld(holder.world.get());
    strategic::setAreaSquads(holder.manager.get());
    vehicle_scoring::setContext(libraryScoringContext());
}

// Each shared pointer is cleared only if it still names what was installed here, so a replacement
// set by other code stays in place. Without a manager there is nothing to undo, which makes a
// second call harmless.
void destroyLibrarySquads()
{
    LibrarySquadsHolder& holder = librarySquads();
    if (!holder.manager)
        return;
    if (strategic::areaSquads() == holder.manager.get())
        strategic::setAreaSquads(nullptr);
    if (vehicle_scoring::context() == libraryScoringContext())
        vehicle_scoring::setContext(nullptr);
    // The manager goes while the world is alive and still published, so whatever its destructor
    // does can still reach the world. Freeing the world first would leave the manager with a
    // dangling reference.
    holder.manager.reset();
    if (squadWorld() == holder.world.get())
        setSquadWorld(nullptr);
    holder.world.reset();
}

} // namespace ai
