/*
 * Connects the strategic AI and the spawn choice to the running game. Calls about a side go to the
 * game, commander, settings or player interfaces, while calls about a bot first turn the player id
 * into a Bot and then read its player, squad member or information record. Interfaces and bots are
 * looked up anew on each call and may be missing, in which case queries return a neutral default
 * and orders do nothing. SpawnChoice objects are built on this same instance, so a spawn request
 * made here comes back in through the spawn-choice methods further down.
 */
#include "AI/Main/LibrarySAIWorld.h"

#include "AI/AIBotActionPlan/SpawnListeners.h"
#include "AI/AIBotBehaviourPattern/WaypointOrder.h"
#include "AI/AIPathFinding/NavMesh/PathFindingManager.h"
#include "AI/AIStrategicEntity/AIStrategicObject.h"
#include "AI/AIStrategicEntity/AIStrategicObjectManager.h"
#include "AI/AIStrategicEntity/BotSquad.h"
#include "AI/AIStrategicEntity/BotSquadManager.h"
#include "AI/AIStrategicEntity/BotSquadMember.h"
#include "AI/AIStrategicEntity/SAI.h"
#include "AI/AIStrategicEntity/StrategicGameView.h"
#include "AI/Interface/IAIGame.h"
#include "AI/Interface/IAIPlayer.h"
#include "AI/Interface/IAIPlayerFactory.h"
#include "AI/Interface/IAISettings.h"
#include "AI/Interface/IQVCommander.h"
#include "AI/Interface/IQVTimer.h"
#include "AI/Main/AIInterfaceTable.h"
#include "AI/Main/AIMain.h"
#include "AI/Main/AIRandomGenerator.h"
#include "AI/Main/Bot.h"
#include "AI/Main/BotManager.h"
#include "AI/Main/BotMoveTarget.h"
#include "AI/Main/InformationEnvironment.h"
#include "AI/Main/InformationTypes.h"
#include "AI/Main/ObjectInformation.h"
#include "AI/Main/PhysicalInformation.h"
#include "AI/Main/SensingAgent.h"
#include "AI/Main/UnitInformation.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <memory>
#include <set>

namespace ai {

namespace {

IAIGame* saiGame()
{
    return AIInterfaceTable::get<IAIGame>(AIInterfaceTable::IAIGame);
}

IQVCommander* saiCommander()
{
    return AIInterfaceTable::get<IQVCommander>(AIInterfaceTable::IQVCommander);
}

IAISettings* saiSettings()
{
    return AIInterfaceTable::get<IAISettings>(AIInterfaceTable::IAISettings);
}

IAIPlayerFactory* saiPlayers()
{
    return AIInterfaceTable::get<IAIPlayerFactory>(AIInterfaceTable::IAIPlayerFactory);
}

// The record of the bot's object for its own side; null without one.
ObjectInformation* saiBotRecord(const Bot& bot)
{
    // A negative handle means the bot has no object in the world, so it is caught before the
    // record lookup.
    return bot.getVehicleHandle() >= 0 ? objectInformationOf(bot.getVehicleHandle()) : nullptr;
}

// Half the edge of the box that forEachKnownUnit searches: each axis runs from -1,000,000 to
// 1,000,000, so that position does not limit the result.
constexpr float kSaiWorldExtent = 1.0e6f;
// The path-finding map spawn points are placed on.
constexpr int kSaiSpawnMap = 3;

} // namespace

LibrarySAIWorld& LibrarySAIWorld::instance()
{
    static LibrarySAIWorld world;
    return world;
}

Bot* LibrarySAIWorld::bot(int playerId)
{
    // The per-bot methods go through this lookup; null covers both a missing manager and a player
    // id without a bot, so callers need a single check.
    BotManager* manager = BotManager::instance();
    return manager ? manager->getBotByPlayerId(playerId) : nullptr;
}

// ---- Clocks, settings, game state -------------------------------------------------

double LibrarySAIWorld::now()
{
    IQVTimer* timer = AIInterfaceTable::timer();
    return timer ? timer->getGameTime() : 0.0;
}

double LibrarySAIWorld::wallClock()
{
    IQVTimer* timer = AIInterfaceTable::timer();
    return timer ? timer->getRealTime() : 0.0;
}

double LibrarySAIWorld::random()
{
    AIRandomGenerator* generator = aiRandom();
    // Multiplying by 1/2^32 maps a 32-bit draw to the range from 0 up to but not including 1: a
    // draw of 2147483648 gives 0.5. Without a generator the result is a constant 0.
    return generator ? static_cast<double>(generator->nextUInt()) * (1.0 / 4294967296.0) : 0.0;
}

float LibrarySAIWorld::updateFrequency()
{
    IAISettings* settings = saiSettings();
    // With no settings interface, 35 is used in place of the configured value.
    return settings ? settings->getSAIUpdateFrequency() : 35.0f;
}

bool LibrarySAIWorld::spawnChoiceEnabled()
{
    IAISettings* settings = saiSettings();
    // Missing settings count as permission, so the choice is switched off only by settings that
    // forbid it.
    return !settings || settings->isRespawnAllowed();
}

int LibrarySAIWorld::tickets(int side)
{
    IAIGame* game = saiGame();
    return game ? game->getTickets(side) : 0;
}

int LibrarySAIWorld::controlPoints(int side)
{
    IAIGame* game = saiGame();
    return game ? game->countControlPoints(side) : 0;
}

bool LibrarySAIWorld::controlPointInfo(int id, math::Vec3& position, float& radius)
{
    // The query insists on filling this flag, but the strategic AI's interface has no place for
    // it, so it is dropped. Negative ids are refused before the query.
    bool takeable = false;
    return id >= 0 && strategic::controlPointInfo(id, position, radius, takeable);
}

float LibrarySAIWorld::controlPointValue(int id)
{
    return strategic::controlPointValue(id);
}

float LibrarySAIWorld::groundHeight(float x, float z)
{
    float height = 0.0f;
    // A point without a terrain height is reported as 0, which the caller cannot tell from real
    // ground at that level.
    return strategic::terrainHeight(x, z, height) ? height : 0.0f;
}

int LibrarySAIWorld::countBots(int side)
{
    IAIPlayerFactory* players = saiPlayers();
    return players ? players->countAIPlayersOfTeam(side) : 0;
}

void LibrarySAIWorld::forEachKnownUnit(int side, const UnitVisitor& visit)
{
    InformationEnvironment* environment = InformationEnvironment::instance();
    if (!environment)
        return;
    std::vector<int> handles;
    environment->queryRectangle(handles, math::Vec3(-kSaiWorldExtent, -kSaiWorldExtent, -kSaiWorldExtent),
                                math::Vec3(kSaiWorldExtent, kSaiWorldExtent, kSaiWorldExtent), side, true, nullptr);
    // A soldier in a vehicle can turn up twice, once through its own handle and once as an
    // occupant; remembering the records keeps it from being counted double.
    std::set<const ObjectInformation*> seen;
    const auto count = [&](ObjectInformation& record) {
        if (!seen.insert(&record).second)
            return;
        UnitInformation* unit = record.getUnit();
        // Units without a controlling player, such as an empty vehicle, are not passed to the
        // visitor.
        if (!unit || !unit->hasControllingPlayer())
            return;
        // Starts at zero and takes at most eight strengths, so a unit with three values leaves the
        // other five at 0. The array lives on the stack, so the visitor must copy what it wants to
        // keep.
        float battle[8] = {};
        const std::vector<float>& strengths = unit->getStrengthPerCombatType();
        for (std::size_t i = 0; i < strengths.size() && i < 8; ++i)
            battle[i] = strengths[i];
        PhysicalInformation* physical = record.getPhysical();
        // The side passed on is the record's own, not the side whose knowledge was searched; -1
        // stands for a record without physical information.
        visit(record.getSide(), 1.0f, battle, physical ? physical->getStrengthType() : -1);
    };
    for (int handle : handles) {
        ObjectInformation* record = objectInformationOf(handle);
        if (!record)
            continue;
        count(*record);
        // Runs even when the vehicle itself was skipped or already seen, since its occupants may
        // still be uncounted.
        if (record->isVehicle())
            record->forEachOccupant(side, count);
    }
}

// ---- Commander ---------------------------------------------------------------------

bool LibrarySAIWorld::assetReady(int asset, int side)
{
    IQVCommander* commander = saiCommander();
    if (!commander)
        return false;
    // Asset 0 is the artillery and other values mean the second strike. Both need guns that exist
    // and can be used; strike maps the asset the same way but does not repeat this test.
    return asset == 0 ? commander->hasArtilleryGuns(side) && commander->hasUsableArtillery(side)
                      : commander->hasSecondStrikeGuns(side) && commander->hasUsableSecondStrike(side);
}

void LibrarySAIWorld::strike(int asset, int side, int requester, float x, float z)
{
    IQVCommander* commander = saiCommander();
    if (!commander)
        return;
    if (asset == 0)
        commander->callArtillery(side, requester, x, z);
    else
        commander->callSecondStrike(side, requester, x, z);
}

void LibrarySAIWorld::reconnaissance(int side, int requester, float x, float z)
{
    if (IQVCommander* commander = saiCommander())
        commander->callUAV(side, requester, x, z);
}

void LibrarySAIWorld::supplyDrop(int side, int requester, float x, float z)
{
    if (IQVCommander* commander = saiCommander())
        commander->callSupplyDrop(side, requester, x, z);
}

void LibrarySAIWorld::reply(int kind, int side, int requester)
{
    IQVCommander* commander = saiCommander();
    if (!commander)
        return;
    switch (kind) {
    case 0: commander->denySupply(side, requester); break;
    case 1: commander->denyArtillery(side, requester); break;
    case 2: commander->reportArtilleryUnavailable(side, requester); break;
    case 3: commander->denyUAV(side, requester); break;
    // An unknown kind sends no reply.
    default: break;
    }
}

bool LibrarySAIWorld::isKnownRequester(int side, int requester)
{
    BotSquadManager* squads = BotSquadManager::instance();
    // The requester is taken as a squad number of that side, and it is known when the squad
    // manager has such a squad.
    return squads && squads->getSquad(requester, side) != nullptr;
}

void LibrarySAIWorld::orderSquad(int gameType, const math::Vec3& point, int squad, int side)
{
    IQVCommander* commander = saiCommander();
    if (!commander)
        return;
    // Types 5 and 6 have their own commander calls; type 4 and other values are sent as kind 4.
    if (gameType == 5)
        commander->orderSquadKind5(point, squad, side, nullptr);
    else if (gameType == 6)
        commander->orderSquadKind6(point, squad, side, nullptr);
    else
        commander->orderSquadKind4(point, squad, side, nullptr);
}

// ---- Bots ----------------------------------------------------------------------------

bool LibrarySAIWorld::viewBot(int playerId, SAIBotView& out)
{
    out = SAIBotView{};
    Bot* b = bot(playerId);
    if (!b)
        return false;
    out.exists = true;
    IAIPlayer* player = b->getPlayer();
    // Being alive is not enough: a bot still marked as waiting to spawn is reported as not
    // spawned, which is how markWaitingToSpawn shows up here.
    out.spawned = !b->isSpawnPending() && player && player->isAlive();
    ObjectInformation* record = saiBotRecord(*b);
    // Still a success: the bot exists but has no object, so position, strengths and targets keep
    // their defaults.
    if (!record)
        return true;
    out.position = record->getPosition();
    BotMoveTarget target(*b);
    out.vehicleClass = target.getVehicleClass();
    if (PhysicalInformation* physical = record->getPhysical())
        out.typeIndex = physical->getStrengthType();
    if (UnitInformation* unit = record->getUnit()) {
        out.hasUnit = true;
        out.unitType = unit->getEquipmentType();
        const std::vector<float>& battle = unit->getStrengthPerCombatType();
        for (std::size_t i = 0; i < battle.size() && i < 8; ++i)
            out.battleStrength[i] = battle[i];
        // Copied like the battle strengths above, but with room for two values; a shorter list
        // leaves the rest at the view's defaults.
        const std::vector<float>& strategicStrength = unit->getStrengthPerStrategicType();
        for (std::size_t i = 0; i < strategicStrength.size() && i < 2; ++i)
            out.strategicStrength[i] = strategicStrength[i];
    }
    // The targets in sight: the visible list of the bot's target memory.
    if (const SensingAgent* sensing = b->getSensingAgent())
        out.currentTargets = static_cast<int>(std::min<std::size_t>(sensing->getVisibleCount(), 1000));
    WaypointOrder* order = b->getWaypointOrder();
    // True only for an order that exists, is not held and is of kind 1; a held order does not
    // count as active.
    out.routeOrderActive = order && !order->isHeld() && order->getKind() == 1;
    // A bot's player reports the bot's own object.
    out.reportsOwnObject = true;
    return true;
}

void LibrarySAIWorld::joinSquad(int playerId, int side)
{
    if (BotSquadManager* squads = BotSquadManager::instance())
        squads->addToSquad(playerId, side);
}

void LibrarySAIWorld::attachListeners(int playerId, SAI& sai)
{
    Bot* b = bot(playerId);
    if (!b)
        return;
    // Both listeners are tied to this bot and this side's SAI and handed to the bot as
    // unique_ptrs, so nothing here keeps or frees them.
    b->setDeathListener(std::make_unique<SAIDeathListener>(*b, sai));
    b->setSpawnListener(std::make_unique<SAISpawnListener>(*b, sai));
}

void LibrarySAIWorld::clearSpawnChoice(int playerId)
{
    if (Bot* b = bot(playerId))
        b->clearSpawnChoice();
}

void LibrarySAIWorld::markWaitingToSpawn(int playerId)
{
    if (Bot* b = bot(playerId))
        b->setSpawnPending(true);
}

void LibrarySAIWorld::transferToSpawnPoint(int playerId, int point)
{
    Bot* b = bot(playerId);
    IAIPlayer* player = b ? b->getPlayer() : nullptr;
    if (player)
        player->setSpawnGroup(point);
}

int LibrarySAIWorld::chooseSpawnPoint(int side, int playerId)
{
    SpawnChoice choice(*this);
    // The choice also wants a variable for an area; it starts as null and is not passed on, as the
    // caller asks for the point alone.
    AIStrategicObject* area = nullptr;
    return choice.chooseSpawnPoint(side, area, playerId);
}

void LibrarySAIWorld::chooseSpawnForWaitingBot(int areaIndex, int playerId)
{
    SpawnChoice choice(*this);
    choice.chooseSpawnForWaitingBot(areaIndex, playerId);
}

void LibrarySAIWorld::reconsiderMovement(int playerId)
{
    Bot* b = bot(playerId);
    // A bot outside the squads has no member object and is left as it is.
    if (BotSquadMember* member = b ? b->getSquadMember() : nullptr)
        member->reconsider();
}

void LibrarySAIWorld::orderIntoArea(AIStrategicObject& area, int playerId, int side)
{
    Bot* b = bot(playerId);
    // A bot without a record for its object gets no order.
    if (!b || !saiBotRecord(*b))
        return;
    BotMoveTarget target(*b);
    area.getMoveTarget(side, {}, target);
}

// ---- Spawn choice ----------------------------------------------------------------------

std::vector<int> LibrarySAIWorld::spawnPoints(int side)
{
    IAIGame* game = saiGame();
    return game ? game->getSpawnGroups(side) : std::vector<int>();
}

bool LibrarySAIWorld::isSpawnPointUsable(int side, int point)
{
    IAIGame* game = saiGame();
    // Point 0 means no spawn group, so it is refused before the game is asked; hasSpawnPoint
    // likewise accepts groups from 1 up.
    return game && point != 0 && game->canTeamSpawnAtGroup(side, point);
}

math::Vec3 LibrarySAIWorld::spawnPointPosition(int point)
{
    IAIGame* game = saiGame();
    const math::Vec3* position = game ? game->getSpawnGroupPosition(point) : nullptr;
    // The game may hand back null for a group; the caller then gets a default vector, so it should
    // ask about points that spawnPoints listed.
    return position ? *position : math::Vec3();
}

int LibrarySAIWorld::spawnGroupValue(int point, int)
{
    IAIGame* game = saiGame();
    return game ? game->getSpawnGroupLinkId(point) : -1;
}

bool LibrarySAIWorld::squadView(int playerId, SpawnSquadView& out)
{
    out = SpawnSquadView{};
    Bot* b = bot(playerId);
    if (!b)
        return false;
    BotSquadMember* member = b->getSquadMember();
    BotSquad* squad = member ? member->getSquad() : nullptr;
    // False is kept for a missing bot. A bot without a squad, or a squad without a leader, returns
    // true with the matching flags left at their defaults.
    if (!squad)
        return true;
    out.hasMember = true;
    out.squadPosition = squad->getPosition();
    BotSquadMember* leader = squad->getLeader();
    if (!leader)
        return true;
    out.hasLeader = true;
    out.isLeader = leader == member;
    IAIPlayerFactory* players = saiPlayers();
    // The leader's state is read from its player, not from its bot, so a human leader is covered
    // as well.
    IAIPlayer* player = players ? players->getAIPlayer(leader->getPlayerId()) : nullptr;
    if (player) {
        out.leaderIsAI = player->isAI();
        out.leaderAlive = player->isAlive();
        out.leaderManDown = player->isManDown();
    }
    return true;
}

math::Vec3 LibrarySAIWorld::botPosition(int playerId)
{
    Bot* b = bot(playerId);
    ObjectInformation* record = b ? saiBotRecord(*b) : nullptr;
    return record ? record->getPosition() : math::Vec3();
}

int LibrarySAIWorld::botSide(int playerId)
{
    Bot* b = bot(playerId);
    return b ? b->getTeam() : 0;
}

bool LibrarySAIWorld::onSpawnMap(const math::Vec3& point)
{
    PathFindingManager* pathFinding = PathFindingManager::instance();
    int polygon = -1;
    int island = -1;
    // A successful search is not enough, the polygon must also be non-negative. The island index
    // is needed for the call but not used.
    return pathFinding && pathFinding->findPolygon(point, kSaiSpawnMap, polygon, island, 0) && polygon >= 0;
}

AIStrategicObject* LibrarySAIWorld::mostAttractiveArea(const math::Vec3& point, int side)
{
    AIStrategicObjectManager* manager = AIStrategicObjectManager::getInstance();
    StrategicEntity* best = manager ? manager->getMostAttractiveObject(point, side) : nullptr;
    // The kind must be tested before the cast, because the manager returns the base type and
    // static_cast would not notice another kind of entity; those give null.
    return best && best->getEntityKind() == 0 ? static_cast<AIStrategicObject*>(best) : nullptr;
}

AIStrategicObject* LibrarySAIWorld::areaAt(int index)
{
    AIStrategicObjectManager* manager = AIStrategicObjectManager::getInstance();
    return manager ? manager->getArea(index) : nullptr;
}

float LibrarySAIWorld::freeVehicleValue(const math::Vec3& point, float radius, int side)
{
    InformationEnvironment* environment = InformationEnvironment::instance();
    if (!environment)
        return 0.0f;
    SpawnValueFilter filter(side);
    // The answer is the sum the filter builds up while the query tests objects, so it has to start
    // at zero; the list of found handles is not read.
    filter.setTotal(0.0f);
    std::vector<int> found;
    environment->queryCircleAt(found, point, radius, side, true, &filter);
    return filter.getTotal();
}

bool LibrarySAIWorld::hasSpawnPoint(int playerId)
{
    Bot* b = bot(playerId);
    IAIPlayer* player = b ? b->getPlayer() : nullptr;
    return player && player->getSpawnGroup() >= 1;
}

SAI* LibrarySAIWorld::sai(int side)
{
    AIMain* main = AIMain::instance();
    return main ? main->getSAI(side) : nullptr;
}

void LibrarySAIWorld::humanItemLevels(int kit, std::vector<std::array<int, 4>>& out)
{
    out.clear();
    IAIPlayerFactory* factory = saiPlayers();
    IAIPlayer* const* players = factory ? factory->getAIPlayers() : nullptr;
    if (!players)
        return;
    for (int i = 0; i < kAIPlayerTableSize; ++i) {
        IAIPlayer* player = players[i];
        // Skips empty table slots, entries with no game player behind them, and AI players, so the
        // output has one entry per human player.
        if (!player || !player->getPlayer() || player->isAI())
            continue;
        std::array<int, 4> levels{};
        // Reads the four item choices for the given kit on the player's present team; equipKit
        // passes its levels on in the same order.
        for (int k = 0; k < 4; ++k)
            levels[static_cast<std::size_t>(k)] = player->getKitItemSelection(kit, player->getTeam(), k);
        out.push_back(levels);
    }
}

void LibrarySAIWorld::equipKit(int playerId, int kit, const std::array<int, 4>& levels)
{
    Bot* b = bot(playerId);
    if (IAIPlayer* player = b ? b->getPlayer() : nullptr)
        player->chooseKitItems(kit, levels[0], levels[1], levels[2], levels[3]);
}

void LibrarySAIWorld::setSpawnChoice(int playerId, int areaIndex, int point, int kit)
{
    if (Bot* b = bot(playerId))
        b->setSpawnChoiceInArea(areaIndex, point, kit);
}

} // namespace ai
