/*
 * Turns the game's events into calls on the AI library. After start() has registered the listener,
 * handleEvent sorts each event by channel: AI channel records jump through a table of step
 * functions indexed by id, and the core, game logic and game channels go to their own handlers.
 * The steps cast the untyped data to the type that belongs to the id, change the AI objects
 * concerned and mostly pass the news on to the event courier. Services are looked up in
 * AIInterfaceCache at the time of use and may be absent, so an event can be handled in part or
 * dropped.
 */
#include "AI/AIInterface/AIGameEventListener.h"

#include "AI/AIInterface/AIInterfaceCache.h"
#include "AI/AIInterface/GameAIManager.h"
#include "AI/AIInterface/QVKnowledge/AIObjectVariants.h"
#include "AI/AIInterface/QVKnowledge/AIPlayer.h"
#include "AI/Interface/AIEventRecords.h"
#include "AI/Interface/IAIEventCourier.h"
#include "AI/Interface/IAIGame.h"
#include "AI/Interface/IAIInformationCourier.h"
#include "AI/Interface/IAIMineManager.h"
#include "AI/Interface/IAIObject.h"
#include "AI/Interface/IAIPhysical.h"
#include "AI/Interface/IAIPlayer.h"
#include "AI/Interface/IAIPlayerFactory.h"
#include "AI/Interface/IAISettings.h"
#include "AI/Interface/IAIUnit.h"
#include "AI/Interface/IQVModuleCourier.h"
#include "AI/Interface/IQVTimer.h"
#include "Game/GameLogic/GameLogic.h"
#include "Game/GameLogic/Player.h"
#include "Game/ServerSettings/ServerSettings.h"
#include "Scene/Object/IObject.h"
#include "Scene/Object/IObjectManager.h"
#include "Scene/Object/IPlayer.h"
#include "Scene/Object/IPlayerManager.h"
#include "Scene/Object/ObjectUtils.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace ai {

namespace {

// Game channel events.
constexpr int kGameDestroyPlayer = 2;
constexpr int kGameCreatePlayer = 4;
constexpr int kGamePlayerSpawned = 6;
constexpr int kGameFreeCameraFire = 10;

// May be null. Callers test it, and several still do their work on the objects when there is no
// courier to tell.
IAIEventCourier* courier()
{
    return AIInterfaceCache::get<IAIEventCourier>(AIInterfaceCache::IAIEventCourier2);
}

IAIGame* aiGame()
{
    return AIInterfaceCache::get<IAIGame>(AIInterfaceCache::IAIGame);
}

IAIPlayerFactory* playerFactory()
{
    return AIInterfaceCache::get<IAIPlayerFactory>(AIInterfaceCache::IAIPlayerFactory);
}

// Whether the object has a Unit component that says it is empty. This and
// the two clearing steps below sit on the dispatch path of the busiest
// records, so they are always inlined.
[[gnu::always_inline]] inline bool unitEmpty(IAIObject* object)
{
    // A missing object or one without a Unit component answers false, that is "not empty", so
    // callers clear nothing for it.
    IAIUnit* unit = object ? object->getUnit() : nullptr;
    return unit && unit->isEmpty();
}

// The information courier clears the object's knowledge of sides 1 and 2.
[[gnu::always_inline]] inline void clearKnowledge(IAIObject* object)
{
    auto* information = AIInterfaceCache::get<IAIInformationCourier>(AIInterfaceCache::IAIInformationCourier);
    if (!information)
        return;
    // Knowledge is kept per side, each side under its own handle, so both have to be cleared.
    information->clearObjectInformation(object->getKnowledgeHandleOf(1));
    information->clearObjectInformation(object->getKnowledgeHandleOf(2));
}

// The object must not be null. Callers come here only after its unit has said that it is empty,
// which proves that.
[[gnu::always_inline]] inline void clearArmamentAndKnowledge(IAIObject* object)
{
    object->clearArmament();
    clearKnowledge(object);
}

// Null without a world object. Two such AI objects therefore compare as having the same root.
world::IObject* rootOf(IAIObject* object)
{
    world::IObject* o = object->getObject();
    return o ? world::getRoot(o) : nullptr;
}

// When the only human changes side, the team ratio turns round (a ratio of
// 0 or one that is not finite stays).
void invertTeamRatio(int playerIndex)
{
    world::IPlayerManager* players = world::g_playerManager;
    game::ServerSettings* settings = game::g_serverSettings;
    if (!players || !settings)
        return;
    // The index must resolve to the local player; a side change by a bot or a remote player leaves
    // the ratio alone.
    if (players->getPlayer(playerIndex) != players->getLocalPlayer())
        return;
    // Counts the humans among all players, because with a second human the ratio no longer belongs
    // to one player's side.
    int humans = 0;
    for (world::IPlayer* p : players->getPlayers())
        if (p && !p->isAiPlayer())
            ++humans;
    if (humans != 1)
        return;
    const float ratio = settings->getTeamRatioPercent();
    // A ratio of 0 would make the division below infinite.
    if (ratio == 0.0f || !std::isfinite(ratio))
        return;
    // The ratio is a percentage and its reciprocal is taken: 200 becomes 100 / 2 = 50, and 50
    // becomes 100 / 0.5 = 200, so changing side twice restores it.
    settings->setTeamRatioPercent(100.0f / (ratio * 0.01f));
}

// A player took control of an object.
void playerTookControl(const AIPlayerTookControlRecord& record, IAIEventCourier* events)
{
    // Without an entered object nothing happens at all, not even for the object that was left.
    IAIObject* object = record.entered;
    if (!object)
        return;
    IAIPlayerFactory* factory = playerFactory();
    IAIPlayer* aiPlayer = factory ? factory->getAIPlayer(record.playerIndex) : nullptr;
    if (!aiPlayer || !aiPlayer->getPlayer())
        return;
    // The primary object as it was before the side changed.
    IAIObject* primary = object->getPrimaryObject();
    // No side -1 reaches the object, whoever the player is.
    if (record.team != -1)
        object->setTeam(record.team);
    // Unlike setTeam above, this call is made for side -1 too.
    if (primary)
        if (IAIPhysical* physical = primary->getPhysical())
            physical->activatePhysics(record.team);
    // Only an entered object whose unit is still empty takes over from the one left: it borrows
    // the armament, and the knowledge handles are linked side by side, 1 with 1 and 2 with 2. An
    // object that is already manned keeps its own.
    if (record.left && unitEmpty(object)) {
        object->borrowArmament(record.left);
        if (auto* information =
                AIInterfaceCache::get<IAIInformationCourier>(AIInterfaceCache::IAIInformationCourier))
            for (int team = 1; team <= 2; ++team)
                information->linkObjectInformation(record.left->getKnowledgeHandleOf(team),
                                                   object->getKnowledgeHandleOf(team));
    }
    // Comes after the block above, which still reads the left object's armament and knowledge
    // handles. playerLeftObject makes the opposite call when the player goes back.
    if (record.left)
        record.left->withdrawAllKnowledge();
    // The courier is told last, when the objects already have their new state. Without a courier
    // the changes above still stand.
    if (events)
        events->onPlayerKilled(record.playerIndex, object, record.left);
}

// A player left an object.
void playerLeftObject(const AIPlayerLeftObjectRecord& record)
{
    // The sender can switch the whole record off, including the announcement for the object
    // returned to.
    if (record.ignore)
        return;
    // The object left and the object returned to are handled independently; either may be null.
    if (IAIObject* left = record.left) {
        IAIPlayerFactory* factory = playerFactory();
        IAIPlayer* aiPlayer = factory ? factory->getAIPlayer(record.playerIndex) : nullptr;
        IAIUnit* unit = left->getUnit();
        // The player's kind is asked last: it looks the player up.
        if (aiPlayer && unit && record.returnedTo && left->isPrimary() &&
            rootOf(left) != rootOf(record.returnedTo) && !aiPlayer->isAI()) {
            // Reached when a human leaves a primary object for one with another root. Moving
            // between seats of the same vehicle keeps the root and records nothing. The unit
            // stores the game time and the player's side, with time 0 when there is no timer.
            auto* timer = AIInterfaceCache::get<IQVTimer>(AIInterfaceCache::IQVTimer);
            unit->setSideTime(timer ? timer->getGameTime() : 0.0, aiPlayer->getTeam());
        }
        if (unit && unit->isEmpty())
            clearArmamentAndKnowledge(left);
        // The side goes back to 0 only if the record asks for it and the object's group is no
        // longer manned, so those still aboard keep their side.
        if (record.releaseTeam && !isGroupManned(left, left))
            left->setTeam(0);
    }
    // Undoes the withdrawAllKnowledge of playerTookControl: the object the player is in again
    // becomes known again.
    if (record.returnedTo)
        record.returnedTo->announceAllKnowledge();
}

// --- the AI channel's records: the steps of each id, indexed by id ---------------

void onPlayerKilledRecord(void* data)
{
    const auto& record = *static_cast<const AIPlayerKilledRecord*>(data);
    if (IAIEventCourier* events = courier())
        events->onPlayerRemoved(record.playerIndex, record.team);
    // Does not depend on the courier. A record without an object is caught by unitEmpty.
    if (unitEmpty(record.object))
        clearArmamentAndKnowledge(record.object);
}

void onPlayerTookControlRecord(void* data)
{
    playerTookControl(*static_cast<const AIPlayerTookControlRecord*>(data), courier());
}

void onPlayerLeftObjectRecord(void* data)
{
    playerLeftObject(*static_cast<const AIPlayerLeftObjectRecord*>(data));
}

void onPlayerExitedVehicleRecord(void* data)
{
    const auto& record = *static_cast<const AIPlayerExitedVehicleRecord*>(data);
    if (IAIEventCourier* events = courier())
        events->onPlayerEnteredBotVehicle(record.object, record.playerIndex);
}

void onDebugDrawingRecord(void*)
{
    // The debug primitives' own drawing and expiry belong to the AI
    // library's primitive manager.
    auto* settings = AIInterfaceCache::get<IAISettings>(AIInterfaceCache::IAISettings);
    // The courier is called only while the AI settings' debug switch is on.
    IAIEventCourier* events = courier();
    if (settings && settings->getDebugSwitch() && events)
        events->onRoundStarting();
}

void onKitSetUpRecord(void* data)
{
    // For this id the data is the object itself, not a record around it. Nothing checks the type
    // at run time, so sender and step must agree on it for each id.
    static_cast<IAIObject*>(data)->updateComponents();
}

void onManDownRecord(void* data)
{
    const auto& record = *static_cast<const AISoldierStateRecord*>(data);
    if (IAIEventCourier* events = courier())
        events->onPlayerEnteredObject(record.playerIndex, record.object);
}

void onRevivedRecord(void* data)
{
    const auto& record = *static_cast<const AISoldierStateRecord*>(data);
    // The components are refreshed before the courier hears of it, so whoever it informs finds the
    // new ones.
    if (record.object)
        record.object->updateComponents();
    if (IAIEventCourier* events = courier())
        events->onPlayerDown(record.playerIndex, record.object);
}

void onSquadLeaderOrderRecord(void* data)
{
    const auto& record = *static_cast<const AIOrderRecord*>(data);
    IAIEventCourier* events = courier();
    if (!events)
        return;
    // The order kinds do not follow the numbers in the method names: 4 goes to 2, 5 to 0 and 6 to
    // 1. Other kinds are ignored.
    switch (record.orderKind) {
    case 4: events->onSquadOrderAccepted2(record.playerIndex); break;
    case 5: events->onSquadOrderAccepted0(record.playerIndex); break;
    case 6: events->onSquadOrderAccepted1(record.playerIndex); break;
    default: break;
    }
}

void onCommanderOrderRecord(void* data)
{
    const auto& record = *static_cast<const AIOrderRecord*>(data);
    IAIEventCourier* events = courier();
    if (!events)
        return;
    // The same crossed mapping as in the squad leader's step, with kind 7 added, which goes to 3.
    switch (record.orderKind) {
    case 4: events->onSquadOrderRefused2(record.playerIndex); break;
    case 5: events->onSquadOrderRefused0(record.playerIndex); break;
    case 6: events->onSquadOrderRefused1(record.playerIndex); break;
    case 7: events->onSquadOrderRefused3(record.playerIndex); break;
    default: break;
    }
}

void onRadioMessageRecord(void* data)
{
    const auto& record = *static_cast<const AIRadioMessageRecord*>(data);
    IAIEventCourier* events = courier();
    GameAIManager* manager = GameAIManager::get();
    // Filled in by the manager and used only when it answers true. The range is tested before the
    // cast to one byte, since 300 would turn into 44 and stand for another message.
    RadioMessageInfo info;
    // Game radio message ids are one byte.
    if (events && manager && record.messageId >= 0 && record.messageId <= 0xff &&
        manager->getRadioMessageInfo(static_cast<unsigned char>(record.messageId), info))
        events->onRadioMessage(info, record.sender, record.receiver);
}

void onTeamKillRecord(void* data)
{
    const auto& record = *static_cast<const AITeamKillRecord*>(data);
    if (IAIEventCourier* events = courier())
        events->onBotRadioRequest(record.attacker, record.victim);
}

void onPlayerCreatedRecord(void* data)
{
    // Made for every player, human or bot. That is why playerLeftObject can find the AI player of
    // a human and ask it isAI().
    if (IAIPlayerFactory* factory = playerFactory())
        factory->createAIPlayer(static_cast<world::IPlayer*>(data));
}

void onPlayerDestroyedRecord(void* data)
{
    auto* destroyed = static_cast<world::IPlayer*>(data);
    IAIPlayerFactory* factory = playerFactory();
    // The search goes by index alone, so the AI player found may belong to another player object.
    IAIPlayer* aiPlayer = factory ? factory->getAIPlayer(destroyed->getIndex()) : nullptr;
    if (!aiPlayer)
        return;
    // Only the AI player of this very player object goes: another object of
    // the same index (a client's copy of the player in the same process, or
    // an earlier player of that index) leaves the current one, and the bot
    // that holds it, alone.
    if (auto* own = dynamic_cast<AIPlayer*>(aiPlayer); own && !own->wraps(destroyed))
        return;
    // Also reached when the AI player is not an AIPlayer: the cast then gives null and no
    // comparison of player objects is made.
    factory->destroyAIPlayer(aiPlayer);
}

void onObjectDestroyedRecord(void* data)
{
    auto* object = static_cast<IAIObject*>(data);
    // An object that is still manned, or has no unit, keeps its armament and knowledge here.
    if (unitEmpty(object))
        clearArmamentAndKnowledge(object);
}

void onSquadRecordStoredRecord(void* data)
{
    const auto& record = *static_cast<const AISquadRecordStoredRecord*>(data);
    IAIEventCourier* events = courier();
    if (!events)
        return;
    // Kinds 0 to 3 select the operations A to D, all with the same arguments; another kind is
    // ignored.
    switch (record.kind) {
    case 0: events->onStrategicEventA(record.team, record.squadId, record.position); break;
    case 1: events->onStrategicEventB(record.team, record.squadId, record.position); break;
    case 2: events->onStrategicEventC(record.team, record.squadId, record.position); break;
    case 3: events->onStrategicEventD(record.team, record.squadId, record.position); break;
    default: break;
    }
}

void onSquadRequestRecord(void* data)
{
    const auto& record = *static_cast<const AISquadRequestRecord*>(data);
    if (IAIEventCourier* events = courier())
        events->onSquadLeaderCleared(record.squadId, record.team);
}

void onDestroyableDestroyedRecord(void* data)
{
    const auto& record = *static_cast<const AIDestroyableDestroyedRecord*>(data);
    IAIEventCourier* events = courier();
    IAIGame* game = aiGame();
    // Destruction outside a playing round is not reported, neither as an obstacle nor as a
    // strategic object.
    if (!events || !game || !game->isRoundPlaying())
        return;
    // Only an object with a physical component has an obstacle id to report. The call after it is
    // made in either case, even with a null object.
    if (IAIPhysical* physical = record.object ? record.object->getPhysical() : nullptr)
        events->onPathObstacleAdded(physical->getObstacleId(), nullptr);
    events->findStrategicObject(record.object, record.attacker);
}

void onDestroyableChangedRecord(void* data)
{
    // The data is the object itself. Unlike the destroyed step, this one does not ask whether a
    // round is being played.
    auto* object = static_cast<IAIObject*>(data);
    IAIEventCourier* events = courier();
    if (!events)
        return;
    if (IAIPhysical* physical = object->getPhysical())
        events->onPathObstacleB(physical->getObstacleId());
    events->findStrategicObjectByKey(object);
}

void onProjectileLaunchedRecord(void* data)
{
    static_cast<IAIObject*>(data)->announceAllKnowledge();
}

void onKnowledgeWithdrawnRecord(void* data)
{
    static_cast<IAIObject*>(data)->withdrawAllKnowledge();
}

void onDetonationRecord(void* data)
{
    const auto& record = *static_cast<const AIDetonationRecord*>(data);
    // Without a mine manager the step ends here, and the courier is not told either.
    auto* mines = AIInterfaceCache::get<IAIMineManager>(AIInterfaceCache::IAIMineManager);
    if (!mines)
        return;
    mines->removeMine(static_cast<int>(record.objectId));
    if (IAIEventCourier* events = courier())
        events->onObjectGone(record.objectId);
}

void onObjectSpottedRecord(void* data)
{
    const auto& record = *static_cast<const AIObjectSpottedRecord*>(data);
    if (IAIEventCourier* events = courier())
        events->onCommanderRequest(record.object, record.team);
}

void onBotHitRecord(void* data)
{
    const auto& record = *static_cast<const AIBotHitRecord*>(data);
    if (IAIEventCourier* events = courier())
        events->onBotFlagged(record.playerIndex);
}

// One jump by id instead of a switch in a function that saves what the
// longest steps need.
using AIEventStep = void (*)(void* data);
// The position in the table is the event id, so a new id needs its step at the same place. An
// entry left out would be a null pointer and crash when called. The assertion below checks the
// values of some ids, not the order of the steps, so swapping two entries would still compile.
constexpr AIEventStep kAIEventSteps[kAIEventCount] = {
    onPlayerKilledRecord,       onPlayerTookControlRecord,   onPlayerLeftObjectRecord,   onPlayerExitedVehicleRecord,
    onDebugDrawingRecord,       onKitSetUpRecord,            onManDownRecord,            onRevivedRecord,
    onSquadLeaderOrderRecord,   onCommanderOrderRecord,      onRadioMessageRecord,       onTeamKillRecord,
    onPlayerCreatedRecord,      onPlayerDestroyedRecord,     onObjectDestroyedRecord,    onSquadRecordStoredRecord,
    onSquadRequestRecord,       onDestroyableDestroyedRecord, onDestroyableChangedRecord, onProjectileLaunchedRecord,
    onKnowledgeWithdrawnRecord, onDetonationRecord,          onObjectSpottedRecord,      onBotHitRecord,
};
static_assert(AIEPlayerKilled == 0 && AIEPlayerLeftObject == 2 && AIEKitSetUp == 5 && AIERadioMessage == 10 &&
                  AIEPlayerCreated == 12 && AIEDestroyableDestroyed == 17 && AIEDetonation == 21 && AIEBotHit == 23,
              "the steps are listed by id");

} // namespace

// Undoes start(), and does nothing if start() never found an event manager. The reference is
// released last, because the manager is used up to that point.
AIGameEventListener::~AIGameEventListener()
{
    if (!m_events)
        return;
    for (int id = 0; id < kAIEventCount; ++id)
        m_events->unregisterEvent(core::kEventCategoryAI, id);
    for (int channel : kChannels)
        m_events->unregisterEventHandler(channel, this);
    m_events->release();
}

// A second call does nothing, so no handler is registered twice. Without an event manager m_events
// stays null and a later call can still succeed. The reference taken here keeps the manager alive
// until the destructor has unregistered everything.
void AIGameEventListener::start()
{
    if (m_events || !core::g_eventManager)
        return;
    m_events = core::g_eventManager;
    m_events->addRef();
    for (int channel : kChannels)
        m_events->registerEventHandler(channel, this, 0);
    for (int id = 0; id < kAIEventCount; ++id)
        m_events->registerEvent(core::kEventCategoryAI, id, kAIEventName);
}

// Ids have meaning only within their channel, so the category is sorted out first. The unsigned
// comparison covers both ends of the range: -1 becomes 4294967295 and is dropped just like 24.
// Null data is dropped here as well, which is why the AI steps use their data without testing it.
void AIGameEventListener::handleEvent(int category, int eventId, core::Event*, void* data)
{
    // The AI channel, the busiest, first and without a further call.
    if (category == core::kEventCategoryAI) {
        // Every record is given; ids 24 and above mean nothing.
        if (data && static_cast<unsigned>(eventId) < static_cast<unsigned>(kAIEventCount))
            kAIEventSteps[eventId](data);
        return;
    }
    switch (category) {
    case core::kEventCategoryCore: handleCore(eventId); break;
    case core::kEventCategoryGameLogic: handleGameLogic(eventId, data); break;
    case core::kEventCategoryGame: handleGame(eventId, data); break;
    default: break;
    }
}

// Creates the knowledge records put off during loading. The objects are first collected and then
// worked through, so nothing is created while the object manager's registry is being walked.
void AIGameEventListener::createWaitingKnowledge()
{
    if (!world::g_objectManager)
        return;
    // The level's objects were initialised while it loaded, so their
    // records wait for now. Primaries go first: a part's record borrows
    // its primary's physical shape.
    std::vector<AIObject*> primaries;
    std::vector<AIObject*> others;
    for (const auto& entry : world::g_objectManager->getRegisteredObjects()) {
        // The cast gives null for an entry without an AI object or with one of another class, and
        // such entries are skipped.
        auto* object = dynamic_cast<AIObject*>(AIObject::of(entry.second));
        if (object && object->isKnowledgeWaiting())
            (object->isPrimary() ? primaries : others).push_back(object);
    }
    for (AIObject* object : primaries)
        object->createWaitingKnowledge();
    for (AIObject* object : others)
        object->createWaitingKnowledge();
}

void AIGameEventListener::handleCore(int eventId)
{
    switch (eventId) {
    // Raises the flag again for each further level; its initial value covers only the first.
    case core::ECCoreCEPreLoad:
        if (IAIGame* game = aiGame())
            game->setFlag(true);
        break;
    // Read in handleGame, which from then on drops the leaving of humans.
    case core::ECCoreCEShutdownGame: m_shuttingDown = true; break;
    case core::ECCoreCEResourcesLoaded:
        // The order matters: the flag falls first, then the waiting knowledge is created, and only
        // then does the courier announce that the strategic objects are ready, so its receivers
        // find the records in place.
        if (IAIGame* game = aiGame())
            game->setFlag(false);
        createWaitingKnowledge();
        if (IAIEventCourier* events = courier())
            events->onStrategicObjectsReady();
        break;
    default: break;
    }
}

void AIGameEventListener::handleGameLogic(int eventId, void* data)
{
    // Without a courier the whole channel is ignored, and the team ratio is not turned round
    // either.
    IAIEventCourier* events = courier();
    if (!events)
        return;
    switch (eventId) {
    case game::ECGameLogicGLGameStatus: {
        if (!data)
            return;
        // The data points to the status as an int. Only 1 and 2 lead to a call; 1 is the value
        // AIGame::isRoundPlaying() tests for.
        const int status = *static_cast<const int*>(data);
        if (status == 1)
            events->onFillUpBots();
        else if (status == 2)
            events->unusedOperation11();
        break;
    }
    case game::ECGameLogicGLReset: events->onLevelReset(); break;
    case game::ECGameLogicGLChangedTeam: {
        if (!data)
            return;
        const auto& change = *static_cast<const game::PlayerTeamChange*>(data);
        // The ratio is turned round before the courier is told, so bot numbers worked out in
        // answer to the side change already use the new one.
        invertTeamRatio(change.playerIndex);
        events->onPlayerChangedSide(change.team, change.playerIndex);
        break;
    }
    default: break;
    }
}

void AIGameEventListener::handleGame(int eventId, void* data)
{
    IAIEventCourier* events = courier();
    // Every id handled below reads its data, so one test serves them all.
    if (!events || !data)
        return;
    switch (eventId) {
    case kGameDestroyPlayer: {
        auto* player = static_cast<world::IPlayer*>(data);
        // Once the game shuts down only the bots are reported.
        if (m_shuttingDown && !player->isAiPlayer())
            return;
        events->onPlayerLeft(player->getIndex());
        break;
    }
    // Passes on whether the player is a bot, not its index, unlike the neighbouring cases.
    case kGameCreatePlayer: events->onPlayerJoined(static_cast<world::IPlayer*>(data)->isAiPlayer()); break;
    case kGamePlayerSpawned: events->onPlayerSpawned(static_cast<world::IPlayer*>(data)->getIndex()); break;
    // The data is a single byte, and any value but 0 counts as true.
    case kGameFreeCameraFire: events->updatePathTool(*static_cast<const std::uint8_t*>(data) != 0); break;
    default: break;
    }
}

} // namespace ai
