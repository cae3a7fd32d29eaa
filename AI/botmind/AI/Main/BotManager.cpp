/*
 * Keeps the AI's bots from activation to reset and turns game events, given by player id, into
 * calls on the right bot. A bot's index is its position in the record list; the player map and the
 * object map store that index, so lookups go from id or object to index to record to bot.
 * Activation creates the entry, appends its record and maps the player, in that order.
 * Deactivation disables the bot but leaves its record in place and queues the index, which
 * reactivation later gives to another player. Death and respawn change neither index nor mapping.
 */
#include "AI/Main/BotManager.h"

#include "AI/AIBotActionPlan/DebugIndentation.h"
#include "AI/AIBotActionPlan/SpawnListeners.h"
#include "AI/AIBotActionPlan/SquadOrderAdapter.h"
#include "AI/Interface/IAIGameEffector.h"
#include "AI/Interface/IAIObject.h"
#include "AI/Interface/IAIPlayer.h"
#include "AI/Interface/IAIPlayerFactory.h"
#include "AI/Main/AIInterfaceTable.h"
#include "AI/Main/AIMain.h"
#include "AI/Main/AISettings.h"
#include "AI/Main/BehaviourSelector.h"
#include "AI/Main/Bot.h"
#include "AI/Main/BotPeerServices.h"
#include "AI/Main/BotWorld.h"
#include "AI/Main/HoldPositionOrder.h"
#include "Core/DebugMessage.h"

#include <cmath>

namespace ai {

namespace {

constexpr char kBotManagerSource[] = "AI/botmind/AI/Main/BotManager";

IAIGameEffector* managerEffector()
{
    return AIInterfaceTable::get<IAIGameEffector>(AIInterfaceTable::IAIGameEffector);
}

IAIPlayerFactory* managerPlayerFactory()
{
    return AIInterfaceTable::get<IAIPlayerFactory>(AIInterfaceTable::IAIPlayerFactory);
}

IAIPlayer* managerAIPlayerOf(int playerId)
{
    IAIPlayerFactory* factory = managerPlayerFactory();
    // Without a factory the id simply has no AI player, so callers have one null case to handle.
    return factory ? factory->getAIPlayer(playerId) : nullptr;
}

} // namespace

// The bot with its behaviour selector and slot array, and its record.
struct BotManager::BotEntry {
    // The bot holds raw pointers to the slot array and the selector. Members are destroyed in
    // reverse order, so declaring the bot after both lets it go first.
    std::vector<Behaviour*> behaviours;
    std::unique_ptr<BehaviourSelector> selector;
    std::unique_ptr<Bot> bot;
    BotScheduleRecord record;
};

BotManager* BotManager::s_instance = nullptr;

BotManager::BotManager() : m_botIndexByPlayerId(kInitialPlayerMap, -1)
{
    // The first manager built becomes the shared instance; a later one leaves it alone, and the
    // destructor clears the pointer just for the manager that set it.
    if (!s_instance)
        s_instance = this;
    m_taskOrderView.assign(std::begin(m_taskOrder), std::end(m_taskOrder));
}

BotManager::~BotManager()
{
    reset();
    if (s_instance == this)
        s_instance = nullptr;
}

// ---- Counting and finding.

int BotManager::countBotsOfSide(int side) const
{
    int count = 0;
    // Deactivated bots and auto controllers count too, since their records keep their bot.
    for (const BotScheduleRecord* record : m_records)
        count += record->bot && record->bot->getTeam() == side ? 1 : 0;
    return count;
}

int BotManager::getActiveBotCount() const
{
    // With 10 records, 2 auto controllers and 3 deactivated bots this gives 5.
    return static_cast<int>(m_records.size()) - m_autoControllerCount - getDeactivatedBotCount();
}

Bot* BotManager::findBotByObject(IAIObject* object) const
{
    auto it = m_botIndexByObject.find(object);
    return it == m_botIndexByObject.end() ? nullptr : getBotChecked(it->second);
}

Bot* BotManager::getBotChecked(int botIndex) const
{
    // Lookups lean on this check: the -1 that getBotIndexOfPlayer gives for an unmapped player
    // comes out here as null.
    return botIndex >= 0 && botIndex < getBotCount() ? m_records[botIndex]->bot : nullptr;
}

int BotManager::getBotIndexOfPlayer(int playerId) const
{
    // An id outside the map and an id mapped to no bot both give -1.
    if (playerId < 0 || playerId >= static_cast<int>(m_botIndexByPlayerId.size()))
        return -1;
    return m_botIndexByPlayerId[playerId];
}

Bot* BotManager::getBotByPlayerId(int playerId) const
{
    return getBotChecked(getBotIndexOfPlayer(playerId));
}

Bot* BotManager::findBotByName(const std::string& name) const
{
    for (const BotScheduleRecord* record : m_records) {
        // A bot without a player is skipped, so one released by deactivateBot can't be found by
        // name.
        if (record->bot && record->bot->getPlayer() && record->bot->getPlayer()->getName() == name)
            return record->bot;
    }
    return nullptr;
}

void BotManager::setBotObject(Bot* bot, IAIObject* object)
{
    if (!bot)
        return;
    // The map is keyed by object, so the bot's old object has to be searched for by index.
    // Removing it first keeps a bot under one object at most; passing a null object just removes
    // the entry.
    for (auto it = m_botIndexByObject.begin(); it != m_botIndexByObject.end(); ++it) {
        if (it->second == bot->getBotIndex()) {
            m_botIndexByObject.erase(it);
            // The erase has invalidated the iterator, so the loop must end here.
            break;
        }
    }
    if (object)
        m_botIndexByObject[object] = bot->getBotIndex();
}

BotScheduleRecord* BotManager::recordOf(Bot* bot) const
{
    if (!bot || bot->getBotIndex() < 0 || bot->getBotIndex() >= getBotCount())
        return nullptr;
    BotScheduleRecord* record = m_records[bot->getBotIndex()];
    // A bot fresh from createBot has an index equal to the record count and fails the range check
    // above. This comparison also rejects a bot whose index now belongs to another one.
    return record->bot == bot ? record : nullptr;
}

const BotScheduleRecord* BotManager::getRecord(int botIndex) const
{
    return botIndex >= 0 && botIndex < getBotCount() ? m_records[botIndex] : nullptr;
}

int BotManager::getDecisionScore(int botIndex) const
{
    const BotScheduleRecord* record = getRecord(botIndex);
    return record ? record->decisionScore : 0;
}

// ---- Activation.

bool BotManager::mapPlayer(int playerId, int botIndex)
{
    if (playerId < 0 || playerId >= kMaxPlayerMap)
        return false;
    // The map grows on demand up to kMaxPlayerMap, and the gap is filled with -1. With 64 slots,
    // mapping id 70 makes 71 slots, and ids 64 to 69 still name no bot.
    if (playerId >= static_cast<int>(m_botIndexByPlayerId.size()))
        m_botIndexByPlayerId.resize(playerId + 1, -1);
    m_botIndexByPlayerId[playerId] = botIndex;
    return true;
}

bool BotManager::refuse(int playerId)
{
    // A refused player is taken out of the game as well, and the false result lets activateBot
    // refuse and return in one statement.
    if (IAIGameEffector* game = managerEffector())
        game->removePlayerByIndex(playerId);
    return false;
}

void BotManager::logActivation(const char* what, int botIndex, int playerId)
{
    core::DebugMessage(core::DLLog, kBotManagerSource, __LINE__, "").stream()
        << what << botIndex << " playerId : " << playerId;
}

// Builds the entry with everything the bot borrows and hands back a raw pointer; m_entries owns
// it. The bot can't be looked up until appendRecord and mapPlayer have run.
Bot* BotManager::createBot(IAIPlayer* player, int side, BehaviourWeights weights, bool autoController)
{
    auto entry = std::make_unique<BotEntry>();
    const int slots = behaviourCount();
    // Selector and bot both keep the address of this array, so it must not be resized after this
    // line.
    entry->behaviours.assign(slots, nullptr);
    entry->selector = std::make_unique<BehaviourSelector>(slots, nullptr, entry->behaviours.data());
    auto table = std::make_unique<BehaviourWeightTable>();
    AISettings* settings = AISettings::instance();
    // Every behaviour starts with weight 1. A negative maximum is treated as zero, and without
    // settings the table is empty.
    table->weights.assign(settings ? std::max(0, settings->getMaxNumberOfBehaviours()) : 0, 1.0f);
    const int idle = botPeers().behaviourIndex("Idle");
    // The id is stored in one byte with 255 meaning none: 254 is kept, while -1 or 300 becomes
    // 255.
    table->behaviourId = idle >= 0 && idle < 255 ? static_cast<std::uint8_t>(idle) : 255;
    // The index is the position the next record will take. Unless appendRecord follows before
    // another createBot, two bots would share an index.
    const int index = getBotCount();
    entry->bot = std::make_unique<Bot>(player, index, std::move(weights), 1.0f, 1, std::move(table),
                                       std::make_unique<UrgencyState>(), nullptr, side, entry->selector.get(),
                                       entry->behaviours.data(), autoController);
    Bot* bot = entry->bot.get();
    entry->record.bot = bot;
    // Entries live on the heap behind unique pointers, so bot and record addresses stay valid when
    // this vector grows.
    m_entries.push_back(std::move(entry));
    return bot;
}

BotScheduleRecord* BotManager::appendRecord(Bot* bot)
{
    // Takes the newest entry, so this must directly follow the createBot call that made the bot.
    BotScheduleRecord* record = &m_entries.back()->record;
    record->bot = bot;
    m_records.push_back(record);
    return record;
}

bool BotManager::activateBot(int playerId, int side, BehaviourWeights weights, IAIObject* kit)
{
    // 1.
    AISettings* settings = AISettings::instance();
    const int maxBots = settings ? settings->getMaxNBots() : 0;
    // Auto controllers don't use up the limit, but deactivated bots do. With a maximum of 16, 20
    // records including 4 auto controllers leave no room. Without settings the maximum is 0 and
    // every activation is refused.
    if (getBotCount() - m_autoControllerCount >= maxBots || getBotByPlayerId(playerId) ||
        playerId < 0 || playerId >= kMaxPlayerMap)
        return refuse(playerId);
    // 2.
    IAIPlayer* player = managerAIPlayerOf(playerId);
    if (!player)
        return refuse(playerId);
    if (kit) {
        IAIGameEffector* game = managerEffector();
        // A player sitting in something other than its default object leaves it before being put
        // into the kit.
        if (game && player->getVehicleAIObject() != player->getDefaultAIObject())
            game->releaseFromObject(player);
        if (game)
            game->putIntoObject(player, kit);
    }
    // 3.
    IAIObject* object = player->getVehicleAIObject();
    if (!object)
        return refuse(playerId);
    object->setTeam(side);
    if (settings)
        player->setViewDistance(settings->getViewDistance());
    Bot* bot = createBot(player, side, std::move(weights), false);
    // 4.
    bot->handleVehicleChange(nullptr);
    bot->bindBehavioursForVehicle();
    BotWorld& world = botWorld();
    // The handle is checked once the vehicle change has been handled. The record isn't appended
    // until this passes, so undoing a failure means dropping the last entry and nothing in
    // m_records.
    if (!world.hasRecord(bot->getVehicleHandle())) {
        // 5. The bot goes again; the game keeps its player until it removes it.
        bot->setPlayer(nullptr);
        // Needs the bot's index, so it has to come before the entry, and the bot with it, is
        // destroyed.
        setBotObject(bot, nullptr);
        m_entries.pop_back();
        return refuse(playerId);
    }
    // The first order is to hold the place where the bot stands now.
    bot->setWaypointOrder(new HoldPositionOrder(world.getPosition(bot->getVehicleHandle())));
    appendRecord(bot);
    mapPlayer(playerId, bot->getBotIndex());
    logActivation("Activating bot ", bot->getBotIndex(), playerId);
    m_lastActivated = bot;
    bot->requestItemRefresh();
    return true;
}

// Unlike activateBot, this has no bot limit and needs no vehicle, and a refusal leaves the player
// in the game. Vehicle handling and behaviour binding are left to onBotSpawned, for a bot whose
// spawn is pending.
bool BotManager::addUnspawnedBot(int playerId, int side, BehaviourWeights weights)
{
    if (playerId < 0 || playerId >= kMaxPlayerMap || getBotByPlayerId(playerId))
        return false;
    Bot* bot = createBot(managerAIPlayerOf(playerId), side, std::move(weights), false);
    appendRecord(bot);
    mapPlayer(playerId, bot->getBotIndex());
    logActivation("Activating bot ", bot->getBotIndex(), playerId);
    m_lastActivated = bot;
    return true;
}

bool BotManager::activateAutoController(int playerId, int side, const AutoControllerTemplate*)
{
    if (playerId < 0 || playerId >= kMaxPlayerMap || getBotByPlayerId(playerId))
        return false;
    Bot* bot = createBot(managerAIPlayerOf(playerId), side, nullptr, true);
    appendRecord(bot);
    mapPlayer(playerId, bot->getBotIndex());
    logActivation("Activating autoController ", bot->getBotIndex(), playerId);
    // Counted apart so that activateBot's limit and getActiveBotCount can leave auto controllers
    // out.
    ++m_autoControllerCount;
    m_lastActivated = bot;
    return true;
}

void BotManager::addToSAI(Bot& bot)
{
    AIMain* main = AIMain::instance();
    if (SAI* sai = main ? main->getSAI(bot.getTeam()) : nullptr)
        botPeers().saiAddBot(sai, bot);
}

void BotManager::reconsiderInSAI(Bot& bot)
{
    AIMain* main = AIMain::instance();
    if (!main || !main->isSAIEnabled())
        return;
    if (SAI* sai = main->getSAI(bot.getTeam()))
        botPeers().saiReconsiderBot(sai, bot.getBotIndex());
}

bool BotManager::reactivateBot(int playerId, int side, const std::string& name)
{
    if (m_reactivationList.empty() || playerId < 0 || playerId >= kMaxPlayerMap || getBotByPlayerId(playerId))
        return false;
    // First deactivated, first reused. The index is just read here and removed at the end, so a
    // failed attempt leaves the queue as it was.
    const int index = m_reactivationList.front();
    Bot* bot = getBotChecked(index);
    if (!bot)
        return false;
    bot->setPlayer(managerAIPlayerOf(playerId));
    // The side must be set before addToSAI, which picks the strategic AI by the bot's team.
    bot->setTeam(side);
    bot->setPlayerName(name);
    bot->setEnabled(true);
    mapPlayer(playerId, index);
    logActivation("Reactivating bot ", index, playerId);
    addToSAI(*bot);
    m_reactivationList.pop_front();
    return true;
}

int BotManager::deactivateBot(int playerId)
{
    Bot* bot = getBotByPlayerId(playerId);
    if (!bot)
        return -1;
    if (AISettings* settings = AISettings::instance())
        settings->returnBotName(bot->getName());
    // A bot that still plays for its player stays, unless the player left
    // the game (the AI's own events say so through AIMain).
    if (!bot->isInactive() && !m_deactivatingDeparted)
        return -1;
    // The index goes into the queue while record and entry stay, because removing them would shift
    // the indices of later bots.
    const int index = bot->getBotIndex();
    m_reactivationList.push_back(index);
    core::DebugMessage(core::DLLog, kBotManagerSource, __LINE__, "").stream() << "Deactivating bot, playerId: " << playerId;
    bot->setEnabled(false);
    // Kept in a local because the bot forgets its player before the release below needs it.
    IAIPlayer* player = bot->getPlayer();
    // The bot lets the player go before the factory deletes it.
    bot->setPlayer(nullptr);
    releaseAIPlayer(player);
    // No range check is needed: the bot was found through this very slot.
    m_botIndexByPlayerId[playerId] = -1;
    return index;
}

int BotManager::deactivateDepartedBot(int playerId)
{
    // Raised for this one call, the flag lets deactivateBot go on with a bot that isn't inactive.
    m_deactivatingDeparted = true;
    const int index = deactivateBot(playerId);
    m_deactivatingDeparted = false;
    return index;
}

// Picks the first inactive bot of the side, or else its first enabled one. If bots 2, 5 and 7
// qualify and just 5 is inactive, 5 is chosen. Returns its index, or -1 when the side has none.
int BotManager::deactivateBotOfSide(int side)
{
    Bot* chosen = nullptr;
    for (const BotScheduleRecord* record : m_records) {
        Bot* bot = record->bot;
        // A bot already deactivated is not deactivated twice.
        if (!bot || bot->getTeam() != side || !bot->isEnabled())
            continue;
        if (bot->isInactive()) {
            chosen = bot;
            break;
        }
        if (!chosen)
            chosen = bot;
    }
    if (!chosen)
        return -1;
    const int index = chosen->getBotIndex();
    m_reactivationList.push_back(index);
    const int playerId = chosen->getPlayerIndex();
    // The id may meanwhile belong to another bot, whose mapping must survive.
    if (getBotIndexOfPlayer(playerId) == index)
        m_botIndexByPlayerId[playerId] = -1;
    core::DebugMessage(core::DLLog, kBotManagerSource, __LINE__, "").stream() << "Deactivating bot, playerId: " << playerId;
    // The player is kept and merely stops being an AI; deactivateBot, by contrast, detaches and
    // releases it.
    if (IAIPlayer* player = chosen->getPlayer())
        player->setIsAI(false);
    chosen->setEnabled(false);
    return index;
}

// ---- Events.

void BotManager::onBotKilled(int playerId, IAIObject*)
{
    Bot* bot = getBotByPlayerId(playerId);
    // A bot waiting to spawn or inactive has no current life to replan, so the event is ignored.
    if (!bot || bot->isSpawnPending() || bot->isInactive())
        return;
    bot->handleVehicleChange(nullptr);
    bot->bindBehavioursForVehicle();
    bot->requestNewPlan();
    if (!bot->isAutoController())
        reconsiderInSAI(*bot);
}

// Takes the bot out of play until it respawns. Entry, record and player mapping stay, since
// onBotSpawned must find the same bot by the same player id.
void BotManager::removeBot(int playerId)
{
    Bot* bot = getBotByPlayerId(playerId);
    if (!bot)
        return;
    setBotObject(bot, nullptr);
    bot->setUseGlobalDefaultBehaviour(false);
    bot->setSpawnPending(true);
    botPeers().releasePath(*bot);
    bot->clearObjective();
    if (BotScheduleRecord* record = recordOf(bot))
        record->removed = 1;
    bot->resetForSpawn();
    bot->setVehicleHandle(-1);
    if (bot->isTimedActionActive())
        bot->clearTimedAction();
    // The side's strategic AI learns that the bot waits to respawn.
    if (BotDeathListener* listener = bot->getDeathListener())
        listener->onDeath();
}

void BotManager::onBotSpawned(int playerId)
{
    Bot* bot = getBotByPlayerId(playerId);
    // Answers just the pending state that removeBot sets, so a repeated spawn event does nothing.
    if (!bot || !bot->isSpawnPending())
        return;
    bot->setSpawnPending(false);
    bot->handleVehicleChange(nullptr);
    bot->bindBehavioursForVehicle();
    // A time far in the past makes the vehicle change count as long over: at time 10 its age is
    // 1000010.
    bot->setVehicleChangeTime(-1000000.0);
    if (BotScheduleRecord* record = recordOf(bot)) {
        record->removed = 0;
        // Priorities and waiting time gathered before the spawn are dropped, so the bot starts
        // scheduling from zero.
        record->decisionPriority = 0;
        record->sensingPriority = 0;
        record->sinceDecision = 0.0;
    }
    // removeBot left the handle at -1, so the position can be read only after the vehicle change
    // above.
    botPeers().placePathFollower(*bot, botWorld().getPosition(bot->getVehicleHandle()));
    if (BotSpawnListener* listener = bot->getSpawnListener())
        listener->onSpawn();
}

void BotManager::onBotEnteredObject(int playerId, IAIObject*)
{
    Bot* bot = getBotByPlayerId(playerId);
    if (!bot)
        return;
    // Entering an object turns the global default behaviour on; onBotDown and removeBot turn it
    // off again.
    bot->setUseGlobalDefaultBehaviour(true);
    bot->bindBehavioursForVehicle();
    bot->handleVehicleChange(nullptr);
    bot->requestNewPlan();
    botPeers().stopPathFollower(*bot);
}

// The bot loses its path and replans, but unlike in removeBot it keeps its vehicle handle and
// isn't marked as waiting to spawn.
void BotManager::onBotDown(int playerId)
{
    Bot* bot = getBotByPlayerId(playerId);
    if (!bot)
        return;
    bot->setUseGlobalDefaultBehaviour(false);
    bot->bindBehavioursForVehicle();
    botPeers().releasePath(*bot);
    bot->requestNewPlan();
    botPeers().sendMessage(*bot, 8, 6, 2, 1.0, -1);
    reconsiderInSAI(*bot);
}

void BotManager::relayMessage(int message, int data, int playerId)
{
    Bot* bot = getBotByPlayerId(playerId);
    // Auto controllers take no part in messages, here or in onBotRadioRequest.
    if (bot && !bot->isAutoController())
        botPeers().relayMessage(*bot, message, data);
}

void BotManager::onBotRadioRequest(int playerId)
{
    Bot* bot = getBotByPlayerId(playerId);
    if (bot && !bot->isAutoController())
        botPeers().sendMessage(*bot, 9, 6, 3, 0.0, -1);
}

SquadOrderAdapter* BotManager::squadAdapterOf(int playerId) const
{
    Bot* bot = getBotByPlayerId(playerId);
    // An unknown player gives null, which turns the three squad relays below into no-ops.
    return bot ? bot->getSquadAdapter() : nullptr;
}

void BotManager::relaySquadAttack(int playerId)
{
    if (SquadOrderAdapter* adapter = squadAdapterOf(playerId))
        adapter->relayAttack();
}

void BotManager::relaySquadDefend(int playerId)
{
    if (SquadOrderAdapter* adapter = squadAdapterOf(playerId))
        adapter->relayDefend();
}

void BotManager::relaySquadMove(int playerId)
{
    if (SquadOrderAdapter* adapter = squadAdapterOf(playerId))
        adapter->relayMove();
}

void BotManager::recordPendingAmount(float amount, int botIndex, int sourceBotIndex)
{
    // A single NaN or infinity would spoil the running sum for good, so it is dropped here.
    if (botIndex < 0 || botIndex >= getBotCount() || !std::isfinite(amount))
        return;
    // Amounts add up but just the latest source is kept: 10 from bot 3 and then 5 from bot 4 leave
    // 15 with source 4.
    m_records[botIndex]->pendingAmount += amount;
    m_records[botIndex]->pendingSource = sourceBotIndex;
}

void BotManager::forgetObject(std::uint32_t objectId)
{
    for (BotScheduleRecord* record : m_records) {
        // Bots still holding this id get -1, so none goes on referring to the forgotten object.
        if (record->bot && record->bot->getInteractionValue() == static_cast<int>(objectId))
            record->bot->setInteractionValue(-1);
    }
}

// Puts the scheduling values back to their defaults. reset calls it, so values set through the
// setters below don't outlast a reset.
void BotManager::restoreTuning()
{
    m_lodLevelFullTicks = 3;
    m_priorityIncrement = 3;
    m_plannedDecisionThreshold = 0.5;
    m_unplannedDecisionThreshold = 0.3;
    m_plannedInterleave = 2;
    m_unplannedInterleave = 2;
    m_sensingQuotient = 0.5;
    m_memoryUpdateQuotient = 0.5;
    // The shares are normalised by their sum of 100, giving 0.3 for decisions and 0.4 for
    // pathfinding.
    setSystemQuotient(30.0, 40.0, 30.0);
    m_feedbackScale = 0.3f;
}

bool BotManager::reset()
{
    // The bots go before the parts they borrow.
    for (auto& entry : m_entries)
        entry->bot.reset();
    m_entries.clear();
    // These pointers lead into the entries just destroyed, so they must not outlive them; the
    // queues and maps below are emptied for the same bots.
    m_records.clear();
    m_botPool.clear();
    m_plannedQueue.clear();
    m_unplannedQueue.clear();
    m_sensingQueue.clear();
    m_selection.clear();
    m_noiseObjects.clear();
    m_botIndexByObject.clear();
    m_reactivationList.clear();
    // Ids mapped before name no bot now.
    m_botIndexByPlayerId.assign(kInitialPlayerMap, -1);
    m_autoControllerCount = 0;
    // The cursors start over, since the lists they step through are empty now.
    m_updateCursor = m_pathCursor = m_maintenanceCursor = m_messagingCursor = 0;
    m_lastActivated = nullptr;
    m_noiseResumeId = -1;
    restoreTuning();
    return true;
}

// ---- Settings and statistics.

void BotManager::setPlannedDecisionMakingThreshold(double seconds)
{
    // The sign is dropped, so -0.5 sets 0.5; NaN or infinity leaves the old threshold. The
    // unplanned threshold follows the same rule.
    if (std::isfinite(seconds))
        m_plannedDecisionThreshold = std::fabs(seconds);
}

void BotManager::setUnplannedDecisionMakingThreshold(double seconds)
{
    if (std::isfinite(seconds))
        m_unplannedDecisionThreshold = std::fabs(seconds);
}

void BotManager::setDecisionMakingInterleave(unsigned planned, unsigned unplanned)
{
    m_plannedInterleave = planned;
    m_unplannedInterleave = unplanned;
}

void BotManager::setSensingQuotient(double sensing, double memory)
{
    const double sum = sensing + memory;
    // A zero sum can't be divided by, so the earlier shares stay in force.
    if (sum == 0.0 || !std::isfinite(sum))
        return;
    // Stored as fractions that add up to 1: 1 and 3 become 0.25 and 0.75.
    m_sensingQuotient = sensing / sum;
    m_memoryUpdateQuotient = memory / sum;
}

void BotManager::setSystemQuotient(double decisions, double pathfinding, double sensing)
{
    const double sum = decisions + pathfinding + sensing;
    if (sum == 0.0 || !std::isfinite(sum))
        return;
    // Two shares are stored and sensing is the remainder: 30, 40 and 30 give 0.3 and 0.4, which
    // leaves 0.3.
    m_systemDecisionQuotient = decisions / sum;
    m_systemPathfindingQuotient = pathfinding / sum;
}

void BotManager::clearStatistics(int botIndex)
{
    if (botIndex >= 0 && botIndex < getBotCount())
        m_records[botIndex]->clearStatistics();
}

void BotManager::clearAllStatistics()
{
    for (BotScheduleRecord* record : m_records)
        record->clearStatistics();
}

void BotManager::enableBotScriptDebugger(bool)
{
    for (BotScheduleRecord* record : m_records) {
        // The hook is cleared whichever value is passed.
        if (record->bot)
            record->bot->clearPlanHook();
    }
}

// ---- Plan indentation: the plans' own print depth.

void BotManager::increaseIndent()
{
    // The depth lives in DebugIndentation, not in the manager, so each increase needs a matching
    // decrease or later prints stay shifted.
    DebugIndentation::increase();
}

void BotManager::decreaseIndent()
{
    DebugIndentation::decrease();
}

std::ostream& BotManager::writeIndent(std::ostream& stream)
{
    DebugIndentation::write(stream);
    // Returning the stream lets the caller go on writing in the same expression.
    return stream;
}

} // namespace ai
