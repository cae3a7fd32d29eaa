/*
 * Passes the game's events on to the parts of the AI library they concern: AIMain, the bot
 * manager, and through botPeers the squads, team radio, path finding and strategy. Events are
 * handed over within the call and not queued, so one whose receiver does not exist at that moment
 * is dropped. Most handlers therefore begin by testing for the receiver. The courier keeps no
 * state beyond its instance pointer.
 */
#include "AI/Main/AIEventCourier.h"

#include "AI/Interface/IAIGame.h"
#include "AI/Interface/IAIObject.h"
#include "AI/Interface/IAIPlayer.h"
#include "AI/Interface/IAIPlayerFactory.h"
#include "AI/Interface/IAITerrain.h"
#include "AI/Main/AIDebugDrawer.h"
#include "AI/Main/AIInterfaceTable.h"
#include "AI/Main/AIMain.h"
#include "AI/Main/AISettings.h"
#include "AI/Main/Bot.h"
#include "AI/Main/BotManager.h"
#include "AI/Main/BotPeerServices.h"
#include "AI/Main/BotWorld.h"
#include "AI/Main/DPManager.h"
#include "AI/Main/ObjectInformation.h"
#include "AI/Main/PhysicalInformation.h"

#include <climits>
#include <cmath>

namespace ai {

namespace {

BotManager* courierBotManager()
{
    return BotManager::instance();
}

// Finds disabled bots too; a handler that needs an enabled one has to test for it, as
// onSquadsRebuilt does.
Bot* eventBotOf(int playerIndex)
{
    BotManager* manager = courierBotManager();
    return manager ? manager->getBotByPlayerId(playerIndex) : nullptr;
}

// Sides count from 1, so 0 is not a valid side here.
bool eventValidSide(int side)
{
    return side >= 1 && side <= AIMain::kMaxSides;
}

// The side is checked before getSAI sees it, so a side out of range gives null and the event is
// dropped.
SAI* eventSAIOf(int side)
{
    AIMain* main = AIMain::instance();
    return main && eventValidSide(side) ? main->getSAI(side) : nullptr;
}

} // namespace

AIEventCourier* AIEventCourier::s_instance = nullptr;

AIEventCourier::AIEventCourier()
{
    // A courier made while another is registered does not take over, and the destructor clears the
    // pointer only for the registered one.
    if (!s_instance)
        s_instance = this;
}

AIEventCourier::~AIEventCourier()
{
    if (s_instance == this)
        s_instance = nullptr;
}

void AIEventCourier::onObjectEvent(IAIObject*, int)
{
    // The Unit plug-in's data object offers no operation the library could
    // tell; nothing is forwarded.
}

void AIEventCourier::onPlayerSpawned(int playerIndex)
{
    if (BotManager* manager = courierBotManager())
        manager->onBotSpawned(playerIndex);
}

void AIEventCourier::onPlayerRemoved(int playerIndex, int)
{
    BotManager* manager = courierBotManager();
    Bot* bot = eventBotOf(playerIndex);
    if (!manager || !bot)
        return;
    manager->removeBot(playerIndex);
    if (!bot->isAutoController() && botPeers().hasSquadManager())
        botPeers().forgetPlayer(playerIndex);
}

void AIEventCourier::onPlayerJoined(bool isBot)
{
    if (AIMain* main = AIMain::instance())
        main->onPlayerJoined(isBot);
}

void AIEventCourier::onPlayerLeft(int playerIndex)
{
    AIMain* main = AIMain::instance();
    if (!main)
        return;
    // A leaving player with a bot is deactivated here; removal of the bot belongs to
    // onPlayerRemoved. Other players go to AIMain's own handling.
    if (eventBotOf(playerIndex))
        main->deactivateBot(playerIndex);
    else
        main->onPlayerLeft(playerIndex);
}

void AIEventCourier::onPlayerKilled(int playerIndex, IAIObject* object, IAIObject*)
{
    if (BotManager* manager = courierBotManager())
        manager->onBotKilled(playerIndex, object);
}

void AIEventCourier::onPlayerEnteredBotVehicle(IAIObject* object, int playerIndex)
{
    AIMain* main = AIMain::instance();
    BotManager* manager = courierBotManager();
    if (main && manager && object)
        main->onPlayerEnteredBotVehicle(manager->findBotByObject(object), playerIndex);
}

void AIEventCourier::onRoundStarting()
{
    IAIGame* game = AIInterfaceTable::get<IAIGame>(AIInterfaceTable::IAIGame);
    if (AIMain* main = AIMain::instance(); main && game && game->alwaysTrue())
        main->onRoundStarting();
}

void AIEventCourier::onFillUpBots()
{
    if (botPeers().hasTeamRadio())
        botPeers().resetTeamRadio();
    if (AIMain* main = AIMain::instance())
        main->fillUpBots();
}

// The drawer gives up its ids before clearAll runs, so it holds none over from before the reset.
// Each step tests for its own receiver, so a missing AIMain does not keep the primitives or the
// team radio from being reset.
void AIEventCourier::onLevelReset()
{
    AIMain* main = AIMain::instance();
    if (main && main->getDebugDrawer())
        main->getDebugDrawer()->clear();
    if (DPManager* primitives = DPManager::instance())
        primitives->clearAll();
    if (main)
        main->validate();
    if (botPeers().hasTeamRadio())
        botPeers().resetTeamRadio();
}

// The bot manager is told first, whatever the object is; the rest changes what the opposing side
// has on record about the object.
void AIEventCourier::onPlayerEnteredObject(int playerIndex, IAIObject* object)
{
    if (BotManager* manager = courierBotManager())
        manager->onBotEnteredObject(playerIndex, object);
    if (!object)
        return;
    const int side = object->getTeam();
    // An object of side 0 has no opposing side whose record could be changed.
    if (side == 0)
        return;
    // The record belongs to the other side: for an object of side 2 it is the one side 1 holds,
    // for side 1 the one side 2 holds. Its health share is set to 0 there, and a record without a
    // physical part is left as it is.
    const int seenBy = side == 2 ? 1 : 2;
    ObjectInformation* record = botWorld().getRecord(object->getKnowledgeHandle(seenBy));
    if (record && record->getPhysical())
        record->getPhysical()->setHealthShare(0.0f);
}

void AIEventCourier::onPlayerDown(int playerIndex, IAIObject*)
{
    if (BotManager* manager = courierBotManager())
        manager->onBotDown(playerIndex);
}

void AIEventCourier::onRadioMessage(const RadioMessageInfo& message, int sender, int receiver)
{
    if (botPeers().hasTeamRadio())
        botPeers().teamRadioMessage(message, sender, receiver);
}

void AIEventCourier::onObjectGone(std::uint32_t objectId)
{
    if (BotManager* manager = courierBotManager())
        manager->forgetObject(objectId);
}

void AIEventCourier::onCommanderRequest(IAIObject* object, int team)
{
    if (botPeers().hasTeamRadio())
        botPeers().teamRadioCommanderRequest(object, team);
}

void AIEventCourier::onBotFlagged(int playerIndex)
{
    if (Bot* bot = eventBotOf(playerIndex))
        bot->setInteractionFlagA(true);
}

void AIEventCourier::onSquadLeaderCleared(int squadId, int side)
{
    if (botPeers().hasSquadManager())
        botPeers().squadSlotEmptied(squadId, side);
}

// A squad leader's order reaches each member of the squad: the squad manager
// takes it, and a member that is a bot keeps it to repeat after its spawn.
void AIEventCourier::onSquadOrderAccepted0(int playerIndex)
{
    // The order number and the relay below have to agree: 0 goes with relaySquadAttack, 1 with
    // relaySquadDefend and 2 with relaySquadMove. The refusal handlers use the same numbers with
    // false. The relay runs even when there is no squad manager.
    if (botPeers().hasSquadManager())
        botPeers().squadOrder(playerIndex, 0, true);
    if (BotManager* manager = courierBotManager())
        manager->relaySquadAttack(playerIndex);
}

void AIEventCourier::onSquadOrderAccepted1(int playerIndex)
{
    if (botPeers().hasSquadManager())
        botPeers().squadOrder(playerIndex, 1, true);
    if (BotManager* manager = courierBotManager())
        manager->relaySquadDefend(playerIndex);
}

void AIEventCourier::onSquadOrderAccepted2(int playerIndex)
{
    if (botPeers().hasSquadManager())
        botPeers().squadOrder(playerIndex, 2, true);
    if (BotManager* manager = courierBotManager())
        manager->relaySquadMove(playerIndex);
}

// The target arrives as a point on the map without a height; the terrain supplies it, or 0 stands
// in when no terrain is published. Coordinates that are not finite are turned away before the
// terrain is asked.
void AIEventCourier::onCommanderTarget(int side, float x, float z)
{
    if (!botPeers().hasSquadManager() || !std::isfinite(x) || !std::isfinite(z))
        return;
    IAITerrain* terrain = AIInterfaceTable::get<IAITerrain>(AIInterfaceTable::IAITerrain);
    const float height = terrain ? terrain->getHeight(x, z) : 0.0f;
    botPeers().setCommanderTarget(math::Vec3(x, height, z), side);
}

// The shared path of the four strategic events, which differ only in the number they pass: A is 0,
// B 1, C 2 and D 3.
void AIEventCourier::strategicEvent(int which, int side, int squadId, const math::Vec3& position)
{
    if (SAI* sai = eventSAIOf(side))
        botPeers().saiStrategicEvent(sai, which, squadId, position);
}

void AIEventCourier::onStrategicEventA(int side, int squadId, const math::Vec3& position)
{
    strategicEvent(0, side, squadId, position);
}

void AIEventCourier::onStrategicEventB(int side, int squadId, const math::Vec3& position)
{
    strategicEvent(1, side, squadId, position);
}

void AIEventCourier::onStrategicEventC(int side, int squadId, const math::Vec3& position)
{
    strategicEvent(2, side, squadId, position);
}

void AIEventCourier::onStrategicEventD(int side, int squadId, const math::Vec3& position)
{
    strategicEvent(3, side, squadId, position);
}

void AIEventCourier::onSquadMemberEvent(IAIObject* object, int squadId)
{
    if (botPeers().hasSquadManager() && object)
        botPeers().updateSquadMemberOfObject(object, squadId);
}

void AIEventCourier::onIgnoredEventA(int, int)
{
    if (AIMain* main = AIMain::instance())
        main->onIgnoredEventA();
}

void AIEventCourier::onIgnoredEventB()
{
    if (AIMain* main = AIMain::instance())
        main->onIgnoredEventB();
}

// Only the side matters: this and onSideStrategyOff set the same switch to true and false, and the
// first argument is ignored.
void AIEventCourier::onSideStrategyOn(int, int side)
{
    if (SAI* sai = eventSAIOf(side))
        botPeers().saiSetStrategySwitch(sai, true);
}

void AIEventCourier::onSideStrategyOff(int, int side)
{
    if (SAI* sai = eventSAIOf(side))
        botPeers().saiSetStrategySwitch(sai, false);
}

void AIEventCourier::onSquadMemberUpdate(int squadId, int slot)
{
    if (botPeers().hasSquadManager())
        botPeers().updateSquadMember(squadId, slot);
}

void AIEventCourier::onSquadMemberAssigned(int playerIndex, int slot, int squadId)
{
    // Slot 0 is not passed on, so such an event leaves the squads as they are.
    if (botPeers().hasSquadManager() && slot != 0)
        botPeers().assignSquadMember(playerIndex, slot, squadId);
}

void AIEventCourier::onSquadChanged(int value, int slot, int squadId)
{
    if (botPeers().hasSquadManager())
        botPeers().squadChanged(value, slot, squadId);
}

void AIEventCourier::onSquadOrderRefused0(int squad)
{
    if (botPeers().hasSquadManager())
        botPeers().squadOrder(squad, 0, false);
}

void AIEventCourier::onSquadOrderRefused1(int squad)
{
    if (botPeers().hasSquadManager())
        botPeers().squadOrder(squad, 1, false);
}

void AIEventCourier::onSquadOrderRefused2(int squad)
{
    if (botPeers().hasSquadManager())
        botPeers().squadOrder(squad, 2, false);
}

// Order 3 has a refusal but no accepting counterpart among these handlers.
void AIEventCourier::onSquadOrderRefused3(int squad)
{
    if (botPeers().hasSquadManager())
        botPeers().squadOrder(squad, 3, false);
}

void AIEventCourier::onBotRadioRequest(int playerIndex, int)
{
    if (BotManager* manager = courierBotManager())
        manager->onBotRadioRequest(playerIndex);
}

void AIEventCourier::updatePathTool(bool flag)
{
    // The flag is inverted on the way: true from the game reaches the path tool as false.
    if (botPeers().hasPathFinding())
        botPeers().updatePathTool(!flag);
}

// Rebuilds first and registers afterwards, so the bots enter the squads as they stand after the
// rebuild. Without a bot manager the squads are still rebuilt and the loop does not run.
void AIEventCourier::onSquadsRebuilt()
{
    BotPeerServices& peers = botPeers();
    BotManager* manager = courierBotManager();
    if (!peers.hasSquadManager())
        return;
    peers.rebuildSquads();
    for (int i = 0; manager && i < manager->getBotCount(); ++i) {
        Bot* bot = manager->getBot(i);
        // Auto controllers and disabled bots are not registered with the squads.
        if (bot && bot->isEnabled() && !bot->isAutoController())
            peers.registerSquadBot(bot->getPlayerIndex(), bot->getTeam());
    }
}

void AIEventCourier::onPathObstacleA(int& id, bool initiallyWalkable, const math::Vec3& minCorner,
                                     const math::Vec3& maxCorner, const math::Mat4& worldMatrix)
{
    // The caller gets a defined id even without path finding. The other obstacle handlers skip ids
    // below 0, so an obstacle that was never added can be reported to them without effect on path
    // finding.
    id = -1;
    if (botPeers().hasPathFinding())
        botPeers().addObstacle(id, initiallyWalkable, minCorner, maxCorner, worldMatrix);
}

// The two halves are independent: an object with the id -1 changes no path data but still updates
// its strategic entry.
void AIEventCourier::onPathObstacleAdded(int id, IAIObject* object)
{
    if (id >= 0 && botPeers().hasPathFinding())
        botPeers().applyObstacle(id);
    if (object)
        botPeers().updateStrategicObject(object);
}

void AIEventCourier::onPathObstacleB(int id)
{
    if (id >= 0 && botPeers().hasPathFinding())
        botPeers().resetObstacle(id);
}

// The counterpart of onPathObstacleAdded, again in two independent halves, so an object is dropped
// from tracking even when its id is -1.
void AIEventCourier::onPathObstacleRemoved(int id, IAIObject* object)
{
    if (id >= 0 && botPeers().hasPathFinding())
        botPeers().restoreObstacle(id);
    // The object goes with its obstacle: it is no longer tracked.
    if (object)
        botPeers().removeStrategicObject(object);
}

// This lookup and the two after it hand the key on untested, null included, and return the answer
// as it comes.
void* AIEventCourier::findStrategicObject(IAIObject* key, int value)
{
    return botPeers().findStrategicObject(key, value);
}

void* AIEventCourier::findStrategicObjectByKey(IAIObject* key)
{
    return botPeers().findStrategicObjectByKey(key);
}

int AIEventCourier::getStrategicObjectValue(IAIObject* object)
{
    return botPeers().getStrategicObjectValue(object);
}

void AIEventCourier::onStrategicObjectChanged(IAIObject* object)
{
    if (object)
        botPeers().updateStrategicObject(object);
}

void AIEventCourier::onStrategicObjectsReady()
{
    AISettings* settings = AISettings::instance();
    // With no bots configured neither the strategic tables nor the cost classes are built.
    // Otherwise the tables are rebuilt in any case, and the cost classes only where path finding
    // exists.
    if (!settings || settings->getMaxNBots() == 0)
        return;
    botPeers().rebuildStrategicTables();
    if (botPeers().hasPathFinding())
        botPeers().buildCostClasses();
}

void AIEventCourier::onBalanceSide(int side)
{
    if (AIMain* main = AIMain::instance())
        main->moveWeakestBotToOtherSide(side);
}

void AIEventCourier::onPlayerChangedSide(int side, int playerIndex)
{
    if (AIMain* main = AIMain::instance())
        main->changeBotSide(side, playerIndex);
}

// Notes a recent event for the listed players and for those who share a vehicle with them, under a
// key made of the spotting side and the kind.
void AIEventCourier::onEnemiesSpotted(const EnemiesSpottedRecord& record)
{
    // 1.
    const int side = record.side;
    // The key is kind + 100 * side, so kind 7 spotted by side 2 gives 207. It is worked out in 64
    // bits because the side has not been checked yet: a wild value must show up as out of range,
    // not overflow an int.
    const long long wideKey = static_cast<long long>(record.kind) + 100LL * side;
    IAIPlayerFactory* factory = AIInterfaceTable::get<IAIPlayerFactory>(AIInterfaceTable::IAIPlayerFactory);
    // A side or kind that makes no key names nothing.
    if (!factory || !eventValidSide(side) || wideKey < INT_MIN || wideKey > INT_MAX)
        return;
    const int key = static_cast<int>(wideKey);
    BotWorld& world = botWorld();
    // Read once, so that all notes of one report carry the same time.
    const double now = world.getRealTime();
    // 2.
    for (int playerId : record.players) {
        IAIPlayer* player = factory->getAIPlayer(playerId);
        IAIObject* vehicle = player ? player->getVehicleAIObject() : nullptr;
        // A player without a vehicle ends the whole list, and ids after it are not looked at; the
        // test below, for a missing record or one of the spotting side, skips just that one entry.
        if (!vehicle)
            break;
        ObjectInformation* seen = world.getRecord(vehicle->getKnowledgeHandle(side));
        if (!seen || seen->getSide() == side)
            continue;
        // From the spotted object to the vehicle that carries it; when that has no record, the
        // spotted object stands in for its own carrier.
        ObjectInformation* carrier = world.getRecord(seen->getOwnerVehicleHandle(side));
        if (!carrier)
            carrier = seen;
        if (carrier->getPlayerId() >= 0)
            botPeers().noteRecentEvent(key, carrier->getPlayerId(), now);
        // One listed player is enough to note the whole crew. Two listed players in the same
        // vehicle have its occupants noted twice, with the same key and time.
        carrier->forEachOccupant(side, [&](ObjectInformation& occupant) {
            if (occupant.getUnit() && occupant.getPlayerId() >= 0)
                botPeers().noteRecentEvent(key, occupant.getPlayerId(), now);
        });
    }
}

} // namespace ai
