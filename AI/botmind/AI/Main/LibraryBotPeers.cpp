// Path finding, path followers, mines and squads as the bot manager and AIMain
// reach them.

#include "AI/Main/LibraryBotPeers.h"

#include "AI/Main/BotMessaging.h"

#include "AI/AIBotActionPlan/SpawnListeners.h"
#include "AI/AIStrategicEntity/AIStrategicObjectManager.h"
#include "AI/AIStrategicEntity/BotSquadManager.h"
#include "AI/AIStrategicEntity/SAI.h"

#include "AI/AIPathFinding/NavMesh/PathFindingManager.h"
#include "AI/AIPathFinding/NavMesh/PathFollower.h"
#include "AI/Main/Bot.h"
#include "AI/Main/BotManager.h"
#include "AI/Main/BotWorld.h"
#include "AI/Main/BotMessaging.h"
#include "AI/Main/LibrarySAIWorld.h"
#include "AI/Main/MineManager.h"
#include "AI/Main/ObjectInformation.h"
#include "AI/Main/TeamRadioHandler.h"
#include "AI/Main/ThreatEvent.h"
#include "AI/Interface/IQVModuleCourier.h"
#include "AI/Main/UnitInformation.h"

#include <cmath>
#include <memory>

namespace ai {

namespace {

// The instance is looked up again on each call and no pointer is kept, so these services follow
// path finding as it comes and goes. While there is none, the calls below do nothing or answer
// false.
PathFindingManager* manager()
{
    return PathFindingManager::instance();
}

} // namespace

bool LibraryBotPeers::hasPathFinding()
{
    return manager() != nullptr;
}

// Creating the slots depends on the slot count, while loading the quad trees does not. A second
// call therefore keeps the existing slots but runs loadQuadTrees again.
void LibraryBotPeers::startPathFinding()
{
    PathFindingManager* paths = manager();
    if (!paths)
        return;
    // A count of zero means no slots were made yet. Without this test a repeated start would call
    // createSearchSlots on a scheduler that already has its slots.
    if (paths->polygonScheduler().slotCount() == 0)
        paths->createSearchSlots();
    paths->loadQuadTrees();
}

void LibraryBotPeers::resetPathFinding()
{
    if (PathFindingManager* paths = manager())
        paths->reset();
}

void LibraryBotPeers::resetObstacles()
{
    if (PathFindingManager* paths = manager())
        paths->resetObstacles();
}

void LibraryBotPeers::runPathSearches(double seconds)
{
    if (PathFindingManager* paths = manager())
        paths->update(seconds);
}

// A bot without a follower counts as not failed, so false does not prove that the bot has a path.
bool LibraryBotPeers::isPathFailed(Bot& bot)
{
    PathFollower* follower = bot.getPathFollower();
    return follower && follower->isFailed();
}

bool LibraryBotPeers::wantsPathSearch(Bot& bot)
{
    PathFollower* follower = bot.getPathFollower();
    // The active test comes first: an inactive follower wants no search even if it holds a new
    // destination. For an active one, a single pending reason out of the three is enough.
    return follower && follower->isActive() &&
           (follower->hasNewDestination() || follower->needsClusterPath() || follower->needsSegment());
}

// Nearby objects are collected on each call, but monitoring runs just for a follower that was
// updated recently. The collection comes first, so monitor() runs after the surroundings have been
// gathered.
void LibraryBotPeers::maintainPathFollower(Bot& bot)
{
    PathFollower* follower = bot.getPathFollower();
    if (!follower)
        return;
    follower->collectNearbyObjects();
    if (follower->isRecentlyUpdated())
        follower->monitor();
}

void LibraryBotPeers::releasePath(Bot& bot)
{
    if (PathFollower* follower = bot.getPathFollower())
        follower->clearPath();
}

void LibraryBotPeers::stopPathFollower(Bot& bot)
{
    if (PathFollower* follower = bot.getPathFollower())
        follower->clearPath();
}

void LibraryBotPeers::waitPathFollower(Bot& bot)
{
    if (PathFollower* follower = bot.getPathFollower())
        follower->restart();
}

void LibraryBotPeers::placePathFollower(Bot& bot, const math::Vec3& position)
{
    if (PathFollower* follower = bot.getPathFollower())
        follower->setStartPosition(position);
}

void LibraryBotPeers::updatePathTool(bool flag)
{
    if (PathFindingManager* paths = manager())
        paths->updateTool(flag);
}

void LibraryBotPeers::addObstacle(int& id, bool initiallyWalkable, const math::Vec3& min, const math::Vec3& max,
                                  const math::Mat4& transform)
{
    // The id is set before the manager is looked up, so without path finding the caller holds -1
    // rather than whatever the variable contained. With a manager, addObstacle receives the same
    // variable by name and can replace the -1. The other obstacle calls take this id back.
    id = -1;
    if (PathFindingManager* paths = manager())
        paths->addObstacle(id, initiallyWalkable ? 1 : 0, min, max, transform.m);
}

void LibraryBotPeers::applyObstacle(int id)
{
    if (PathFindingManager* paths = manager())
        paths->applyObstacle(id);
}

void LibraryBotPeers::resetObstacle(int id)
{
    if (PathFindingManager* paths = manager())
        paths->resetObstacle(id);
}

void LibraryBotPeers::restoreObstacle(int id)
{
    if (PathFindingManager* paths = manager())
        paths->restoreObstacle(id);
}

void LibraryBotPeers::buildCostClasses()
{
    if (PathFindingManager* paths = manager())
        paths->buildCostClasses();
}

void LibraryBotPeers::updateMines()
{
    if (MineManager* mines = MineManager::instance())
        mines->update();
}

void LibraryBotPeers::resetMines()
{
    if (MineManager* mines = MineManager::instance())
        mines->reset();
}

void LibraryBotPeers::heardObject(Bot& bot, int handle)
{
    bot.updateSensingFast(handle);
}

// Builds one event from the source's record and the two points, then gives up ownership of it to
// the bot's sensing. A source without a record or a Unit part still produces an event; its
// strengths then stay as ThreatEvent's construction left them. Numbers that are not finite are
// replaced by zero one at a time, so one bad coordinate does not discard the threat.
void LibraryBotPeers::threatSeen(Bot& bot, int sourceHandle, const math::Vec3& from, const math::Vec3& at,
                                 bool direct, float weight)
{
    BotWorld& world = botWorld();
    auto event = std::make_unique<ThreatEvent>();
    event->strong = direct;
    if (const ObjectInformation* source = world.getRecord(sourceHandle))
        if (const UnitInformation* unit = source->getUnit())
            event->values = unit->getStrengthPerCombatType();
    // A strength that is no number weighs nothing: the sums stay finite.
    for (float& value : event->values)
        if (!std::isfinite(value))
            value = 0.0f;
    // The order of this array fixes the layout of extra: entries 0 to 2 are the source point and 3
    // to 5 the impact point. With from (1, 2, 3) and at (4, NaN, 6), extra becomes 1, 2, 3, 4, 0,
    // 6.
    const float points[6] = {from.x, from.y, from.z, at.x, at.y, at.z};
    for (int i = 0; i < 6; ++i)
        event->extra[i] = std::isfinite(points[i]) ? points[i] : 0.0f;
    event->time = world.getGameTime();
    event->decay = std::isfinite(weight) ? weight : 0.0f;
    // The move leaves the local pointer empty, so each field has to be filled in before this line.
    bot.sensingQuery(std::move(event), sourceHandle);
}

// --- the bots' radio ---------------------------------------------------------

void LibraryBotPeers::updateMessaging(Bot& bot, double)
{
    if (BotMessaging* messaging = bot.getMessaging())
        messaging->update();
}

bool LibraryBotPeers::hasTeamRadio()
{
    return TeamRadioHandler::getInstance() != nullptr;
}

void LibraryBotPeers::resetTeamRadio()
{
    if (TeamRadioHandler* radio = TeamRadioHandler::getInstance())
        radio->reset();
}

void LibraryBotPeers::teamRadioMessage(const RadioMessageInfo& message, int sender, int receiver)
{
    TeamRadioHandler* radio = TeamRadioHandler::getInstance();
    BotManager* manager = BotManager::instance();
    // The condition covers both singletons, so a non-null bot also proves that radio is non-null.
    // That is why the single test below is enough before radio is dereferenced.
    Bot* bot = radio && manager ? manager->getBotByPlayerId(receiver) : nullptr;
    if (!bot)
        return;
    // The game's message carries its kind and no value of its own: the
    // bot's message keeps the value of an empty one.
    radio->deliver(message.code, BotMessage().value, sender, *bot, false);
}

// --- squads -------------------------------------------------------------------

bool LibraryBotPeers::hasSquadManager()
{
    return BotSquadManager::instance() != nullptr;
}

void LibraryBotPeers::updateSquads(double gameTime)
{
    if (BotSquadManager* squads = BotSquadManager::instance())
        squads->update(gameTime);
}

void LibraryBotPeers::forgetPlayer(int playerId)
{
    if (BotSquadManager* squads = BotSquadManager::instance())
        squads->removePlayer(playerId);
}

// The squad manager takes the kind before the player, and its flag has the opposite sense: an
// accepted order is passed on as false, one that was not accepted as true. Keep both the swap and
// the negation when changing either signature.
void LibraryBotPeers::squadOrder(int playerId, int kind, bool accepted)
{
    if (BotSquadManager* squads = BotSquadManager::instance())
        squads->onSquadOrder(kind, playerId, !accepted);
}

// The slot is ignored; the squad manager is told just which squad to look at again.
void LibraryBotPeers::updateSquadMember(int squad, int)
{
    if (BotSquadManager* squads = BotSquadManager::instance())
        squads->onLeaderChanged(squad);
}

void LibraryBotPeers::assignSquadMember(int playerId, int slot, int squad)
{
    if (BotSquadManager* squads = BotSquadManager::instance())
        squads->onMemberAssigned(playerId, slot, squad);
}

// The slot is not used to choose between the two calls: the player leaves the squad under both
// values of the last argument, 1 first and then 2.
void LibraryBotPeers::squadChanged(int playerId, int, int squad)
{
    if (BotSquadManager* squads = BotSquadManager::instance()) {
        squads->leaveSquad(playerId, squad, 1);
        squads->leaveSquad(playerId, squad, 2);
    }
}

void LibraryBotPeers::rebuildSquads()
{
    if (BotSquadManager* squads = BotSquadManager::instance())
        squads->rebuild({});
}

void LibraryBotPeers::registerSquadBot(int playerId, int side)
{
    if (BotSquadManager* squads = BotSquadManager::instance())
        squads->addToSquad(playerId, side);
}

// ---- Strategic AI ------------------------------------------------------------

bool LibraryBotPeers::hasStrategicObjects()
{
    AIStrategicObjectManager* areas = AIStrategicObjectManager::getInstance();
    return areas && areas->getObjectCount() > 0;
}

namespace {

// The manager's entry of the object; null when it is not tracked.
void* trackedEntry(AIStrategicObjectManager& manager, IAIObject* object)
{
    for (const AIStrategicObjectManager::TrackedObject& entry : manager.getTrackedObjects())
        if (entry.object == object)
            return const_cast<AIStrategicObjectManager::TrackedObject*>(&entry);
    return nullptr;
}

} // namespace

void LibraryBotPeers::updateStrategicObject(IAIObject* object)
{
    AIStrategicObjectManager* manager = AIStrategicObjectManager::getInstance();
    // An object that is already tracked ends here, so handing it over again neither adds a second
    // entry nor refreshes the directions.
    if (!manager || !object || manager->isTracked(object))
        return;
    manager->addTrackedObject(object);
    // The refresh comes after the addition, so that the new entry is among the tracked objects
    // when it runs.
    manager->refreshTrackedDirections();
}

void LibraryBotPeers::removeStrategicObject(IAIObject* object)
{
    if (AIStrategicObjectManager* manager = AIStrategicObjectManager::getInstance())
        manager->removeTrackedObject(object);
}

// This is more than a lookup: it first sets the object's mark to the value, then returns the
// entry, so the caller sees the entry after the change. findStrategicObjectByKey is the
// counterpart that clears the mark.
void* LibraryBotPeers::findStrategicObject(IAIObject* key, int value)
{
    AIStrategicObjectManager* manager = AIStrategicObjectManager::getInstance();
    if (!manager || !key)
        return nullptr;
    manager->setTrackedObjectMark(key, value);
    return trackedEntry(*manager, key);
}

void* LibraryBotPeers::findStrategicObjectByKey(IAIObject* key)
{
    AIStrategicObjectManager* manager = AIStrategicObjectManager::getInstance();
    if (!manager || !key)
        return nullptr;
    manager->clearTrackedObjectMark(key);
    return trackedEntry(*manager, key);
}

// The caller receives a plain owning pointer and must give it back through destroySAI. The
// dimensions and bounds passed here are not used; saiSetDimensions is the call that hands map
// dimensions to the object.
SAI* LibraryBotPeers::createSAI(int side, int, int, const math::Vec2&, const math::Vec2&)
{
    return new SAI(LibrarySAIWorld::instance(), side);
}

// Bots can hold death and spawn listeners that refer to this strategic AI, so they are detached
// before the delete; otherwise a later death or spawn could reach a destroyed object. Without a
// bot manager the walk is skipped and the object is still deleted.
void LibraryBotPeers::destroySAI(SAI* sai)
{
    if (!sai)
        return;
    if (BotManager* manager = BotManager::instance()) {
        for (int i = 0; i < manager->getBotCount(); ++i) {
            Bot* bot = manager->getBot(i);
            if (!bot)
                continue;
            auto* death = dynamic_cast<SAIDeathListener*>(bot->getDeathListener());
            auto* spawn = dynamic_cast<SAISpawnListener*>(bot->getSpawnListener());
            // A bot's listener may be of another class, for which the cast gives null, or may
            // belong to another side's strategic AI. Comparing addresses leaves both kinds in
            // place.
            if (death && &death->getSAI() == sai)
                bot->setDeathListener(nullptr);
            if (spawn && &spawn->getSAI() == sai)
                bot->setSpawnListener(nullptr);
        }
    }
    delete sai;
}

void LibraryBotPeers::saiAddBot(SAI* sai, Bot& bot)
{
    // A negative player index is not registered, since the strategic AI knows its bots by player
    // index.
    if (sai && bot.getPlayerIndex() >= 0)
        sai->addBot(bot.getPlayerIndex());
}

// Besides leaving the strategic AI's own list, the bot loses the listeners that refer to it, by
// the same address test as in destroySAI. Listeners that refer to a different strategic AI stay.
void LibraryBotPeers::saiRemoveBot(SAI* sai, Bot& bot)
{
    if (!sai)
        return;
    sai->removeBot(bot.getPlayerIndex());
    auto* death = dynamic_cast<SAIDeathListener*>(bot.getDeathListener());
    if (death && &death->getSAI() == sai)
        bot.setDeathListener(nullptr);
    auto* spawn = dynamic_cast<SAISpawnListener*>(bot.getSpawnListener());
    if (spawn && &spawn->getSAI() == sai)
        bot.setSpawnListener(nullptr);
}

void LibraryBotPeers::saiUpdate(SAI* sai, double budget)
{
    if (sai)
        sai->update(budget);
}

// The answer is true even for a null pointer, so it tells the caller nothing about whether a reset
// took place.
bool LibraryBotPeers::saiValidate(SAI* sai)
{
    if (sai)
        sai->reset();
    return true;
}

// Translates a bot index into the player index that the strategic AI works with. The loop position
// i is not the bot index: for botIndex 3 the match may sit at any position, and its
// getPlayerIndex() is what gets passed on. The search ends at the first match, and an unknown
// index changes nothing.
void LibraryBotPeers::saiReconsiderBot(SAI* sai, int botIndex)
{
    BotManager* manager = BotManager::instance();
    if (!sai || !manager)
        return;
    for (int i = 0; i < manager->getBotCount(); ++i) {
        Bot* bot = manager->getBot(i);
        if (bot && bot->getBotIndex() == botIndex) {
            sai->reconsiderBot(bot->getPlayerIndex());
            return;
        }
    }
}

void LibraryBotPeers::saiSetDimensions(SAI* sai, int x, int y)
{
    if (!sai)
        return;
    sai->setMapXDimension(x);
    sai->setMapYDimension(y);
}

void LibraryBotPeers::saiSetStrategySwitch(SAI* sai, bool on)
{
    if (sai)
        sai->setDisabled(on);
}

void LibraryBotPeers::saiStrategicEvent(SAI* sai, int which, int squad, const math::Vec3& position)
{
    if (sai)
        sai->requestAsset(which, squad, position.x, position.y, position.z);
}

} // namespace ai
