/*
 * Runs the AI's top level: it owns the bot manager, one strategic AI per side and the debug
 * switches, and divides each tick's time between them. init() prepares the world data, strategic
 * AIs and path finding, update() then does one step per call, and reset() tears this down so that
 * init() is needed again. Player events adjust the human and bot counts and lead to bots being
 * added, removed or moved between sides. Such changes touch the bot manager and the side's
 * strategic AI together, since each keeps its own idea of the bots.
 */
#include "AI/Main/AIMain.h"

#include "AI/AIPathFinding/NavMesh/AerialHeightMap.h"
#include "AI/Interface/IAIGame.h"
#include "AI/Interface/IAIGameEffector.h"
#include "AI/Interface/IAIObject.h"
#include "AI/Interface/IAIObjectEnvironment.h"
#include "AI/Interface/IAIPlayer.h"
#include "AI/Interface/IAIPlayerFactory.h"
#include "AI/Interface/IAITerrain.h"
#include "AI/Interface/IQVCollisionHandler.h"
#include "AI/Interface/IQVModuleCourier.h"
#include "AI/Interface/IQVTimer.h"
#include "AI/Main/AIDebugDrawer.h"
#include "AI/Main/AIInterfaceTable.h"
#include "AI/Main/AISettings.h"
#include "AI/Main/AutoControllersManager.h"
#include "AI/Main/Bot.h"
#include "AI/Main/BotManager.h"
#include "AI/Main/BotPeerServices.h"
#include "AI/Main/InformationEnvironment.h"
#include "AI/Main/ObjectHandleTable.h"
#include "AI/Main/PredefinedCurves.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace ai {

namespace {

template <class T>
T* mainNamed(AIInterfaceTable::Name name)
{
    return AIInterfaceTable::get<T>(name);
}

IAIGame* mainGame()
{
    return mainNamed<IAIGame>(AIInterfaceTable::IAIGame);
}

IAIGameEffector* mainEffector()
{
    return mainNamed<IAIGameEffector>(AIInterfaceTable::IAIGameEffector);
}

IAIPlayerFactory* mainPlayerFactory()
{
    return mainNamed<IAIPlayerFactory>(AIInterfaceTable::IAIPlayerFactory);
}

IAIObjectEnvironment* mainObjectEnvironment()
{
    return mainNamed<IAIObjectEnvironment>(AIInterfaceTable::IAIObjectEnvironment);
}

IQVTimer* mainTimer()
{
    return mainNamed<IQVTimer>(AIInterfaceTable::IQVTimer);
}

// Missing settings read as a limit of 0, which init() treats as a game without bots.
int mainMaxBots()
{
    AISettings* settings = AISettings::instance();
    return settings ? settings->getMaxNBots() : 0;
}

bool mainMaxBotsIncludeHumans()
{
    AISettings* settings = AISettings::instance();
    return settings && settings->getMaxBotsIncludeHumans();
}

// Whether the game lets bots play (its always-true answer).
bool mainBotsAllowed()
{
    IAIGame* g = mainGame();
    return g && g->alwaysTrue();
}

} // namespace

AIMain* AIMain::s_instance = nullptr;

AIMain::AIMain()
    : m_aiSystemQuotient(static_cast<double>(0.15f)), m_lastUpdateTime(std::numeric_limits<float>::lowest()),
      m_lastStatisticsDraw(std::numeric_limits<float>::lowest()), m_botManager(std::make_unique<BotManager>())
{
    if (!s_instance)
        s_instance = this;
    // Its own world is installed only when no other is present. The flag records this, so that the
    // destructor does not withdraw a world that somebody else installed.
    if (!isBotWorldInstalled()) {
        setBotWorld(&m_world);
        m_installedWorld = true;
    }
    PredefinedCurves::buildFirst();
    PredefinedCurves::buildThird();
    if (auto* courier = mainNamed<IQVModuleCourier>(AIInterfaceTable::IQVModuleCourier))
        courier->prepareLevel();
}

AIMain::~AIMain()
{
    // The strategic AIs go while the bots handed to them still exist, and the bot world is
    // withdrawn only after the bot manager is gone, so it is still in place while bots are
    // destroyed.
    destroySAIs();
    m_botManager.reset();
    m_debugDrawer.reset();
    if (m_installedWorld)
        setBotWorld(nullptr);
    if (s_instance == this)
        s_instance = nullptr;
}

// ---- Callbacks and the strategic AI.

int AIMain::addCallback(Callback callback)
{
    m_callbacks.push_back(callback);
    // The result is the queue's length after adding, not a lasting identifier: popCallback takes
    // from the front, so positions shift.
    return static_cast<int>(m_callbacks.size());
}

AIMain::Callback AIMain::popCallback()
{
    if (m_callbacks.empty())
        return nullptr;
    Callback first = m_callbacks.front();
    m_callbacks.pop_front();
    return first;
}

// Stores a bare pointer until the next update(), so the bot has to live that long. reset() empties
// the queue without handing the bots over.
void AIMain::queueBotForSAI(Bot* bot)
{
    if (bot)
        m_pendingSAIBots.push_back(bot);
}

SAI* AIMain::getSAI(int side) const
{
    // Sides count from 1 and index the array directly, so side 0 and sides beyond kMaxSides give
    // null.
    return side >= 1 && side <= kMaxSides ? m_sai[side] : nullptr;
}

int AIMain::sideCount() const
{
    AISettings* settings = AISettings::instance();
    const int sides = settings ? settings->getNSides() : kMaxSides;
    // The clamp keeps the loops over sides inside m_sai whatever the settings say; a negative
    // number becomes 0 sides.
    return std::max(0, std::min(sides, kMaxSides));
}

void AIMain::destroySAIs()
{
    for (int side = 1; side <= kMaxSides; ++side) {
        if (m_sai[side])
            botPeers().destroySAI(m_sai[side]);
        m_sai[side] = nullptr;
    }
}

void AIMain::createSAIs()
{
    IAITerrain* terrain = mainNamed<IAITerrain>(AIInterfaceTable::IAITerrain);
    math::Vec2 lower(0.0f, 0.0f);
    math::Vec2 upper(0.0f, 0.0f);
    if (terrain) {
        lower = math::Vec2(static_cast<float>(terrain->getMinX()), static_cast<float>(terrain->getMinZ()));
        upper = math::Vec2(static_cast<float>(terrain->getWidth()), static_cast<float>(terrain->getDepth()));
    }
    for (int side = 1; side <= sideCount(); ++side) {
        SAI* fresh = botPeers().createSAI(side, m_saiMapXDimension, m_saiMapYDimension, lower, upper);
        SAI* old = m_sai[side];
        // Bots can be moved only when both strategic AIs exist. On a first creation there is no
        // old one, and bots join through addBot or the pending queue.
        if (old && fresh) {
            // The bots of the old strategic AI move to the new one first.
            for (int i = 0; i < m_botManager->getBotCount(); ++i) {
                Bot* bot = m_botManager->getBot(i);
                if (bot && bot->getTeam() == side) {
                    botPeers().saiRemoveBot(old, *bot);
                    botPeers().saiAddBot(fresh, *bot);
                }
            }
        }
        // The old one is destroyed even if creating its successor failed, which leaves the side
        // without a strategic AI. The comparison protects the case where the same object is
        // returned.
        if (old && old != fresh)
            botPeers().destroySAI(old);
        m_sai[side] = fresh;
    }
}

void AIMain::setSAIEnabled(bool on)
{
    // Asking for it is not enough: without strategic objects the switch stays off.
    m_saiEnabled = on && botPeers().hasStrategicObjects();
}

void AIMain::setSAIMapXDimension(int dimension)
{
    m_saiMapXDimension = dimension;
    // Existing strategic AIs are resized at once, while the stored value serves those that
    // createSAIs makes later.
    for (int side = 1; side <= kMaxSides; ++side) {
        if (m_sai[side])
            botPeers().saiSetDimensions(m_sai[side], m_saiMapXDimension, m_saiMapYDimension);
    }
}

void AIMain::setSAIMapYDimension(int dimension)
{
    m_saiMapYDimension = dimension;
    for (int side = 1; side <= kMaxSides; ++side) {
        if (m_sai[side])
            botPeers().saiSetDimensions(m_sai[side], m_saiMapXDimension, m_saiMapYDimension);
    }
}

// ---- Initialisation and the step.

std::string AIMain::init()
{
    // 1.
    if (IAIObjectEnvironment* environment = mainObjectEnvironment())
        m_humanCount = environment->countHumanPlayers();
    m_initialized = true;
    // 2.
    AISettings* settings = AISettings::instance();
    // Needs the object handle table, which it is given a pointer to. Where terrain or settings are
    // missing, the frame keeps its default values.
    if (!InformationEnvironment::instance() && objectInformationTable()) {
        InformationEnvironmentFrame frame;
        if (IAITerrain* terrain = mainNamed<IAITerrain>(AIInterfaceTable::IAITerrain)) {
            frame.originX = static_cast<float>(terrain->getMinX());
            frame.originZ = static_cast<float>(terrain->getMinZ());
            frame.width = static_cast<float>(terrain->getWidth());
            frame.depth = static_cast<float>(terrain->getDepth());
        }
        if (settings) {
            frame.gridDimension = settings->getInformationGridDimension();
            frame.sideCount = settings->getNSides();
        }
        new InformationEnvironment(frame, &objectInformationTable()->table());
    }
    if (!m_debugDrawer)
        m_debugDrawer = std::make_unique<AIDebugDrawer>();
    // Interface lookups after this point see the refreshed pointers, which may differ from those
    // used above.
    AIInterfaceTable::refresh();
    // 3.
    if (AerialHeightMap* heights = aerialHeightMap()) {
        if (IAIGame* g = mainGame())
            heights->load(g->getLevelPath());
    }
    // 4.
    m_noBots = mainMaxBots() == 0;
    if (!m_noBots) {
        createSAIs();
        m_saiEnabled = botPeers().hasStrategicObjects();
        botPeers().startPathFinding();
    }
    // 5.
    if (settings && !(settings->getViewDistance() > 0.0f)) {
        if (IAIGame* g = mainGame())
            settings->setViewDistance(g->getViewDistance());
    }
    // 6.
    return "AIMain initiated.";
}

// The budget is a fraction of the tick. With the constructor's 0.15 and a tick of 1/30 second it
// is about 0.005 seconds, and the deadline is that far ahead in real time.
bool AIMain::update()
{
    // 1.
    IQVTimer* clock = mainTimer();
    const double tick = clock ? clock->getTickLength() : 1.0 / 30.0;
    const double budget = tick * m_aiSystemQuotient;
    BotWorld& world = botWorld();
    const double deadline = world.getRealTime() + budget;
    // 2.
    for (Bot* bot : m_pendingSAIBots) {
        if (SAI* sai = getSAI(bot->getTeam()))
            botPeers().saiAddBot(sai, *bot);
    }
    m_pendingSAIBots.clear();
    // 3.
    const int sides = sideCount();
    if (m_saiEnabled && sides > 0) {
        // One side is served per call, in turn: with two sides the index goes 0, 1, 0, which means
        // sides 1, 2, 1. The modulo needs at least one side, hence the test above.
        if (SAI* sai = getSAI(static_cast<int>(m_nextSAI) + 1))
            botPeers().saiUpdate(sai, budget * m_saiQuotient * 0.95);
        m_nextSAI = (m_nextSAI + 1) % static_cast<unsigned>(sides);
    }
    // 4.
    if (botPeers().hasSquadManager())
        botPeers().updateSquads(world.getGameTime());
    // 5.
    if (auto* collisions = mainNamed<IQVCollisionHandler>(AIInterfaceTable::IQVCollisionHandler))
        collisions->updateTrackers();
    // 6.
    m_botManager->update(deadline - world.getRealTime());
    // 7.
    botPeers().updateMines();
    botPeers().updateAutoControllers();
    if (AutoControllersManager* controllers = AutoControllersManager::instance())
        controllers->processPendingTeams();
    // 8.
    if (mainMaxBots() != 0) {
        if (IAIObjectEnvironment* environment = mainObjectEnvironment())
            environment->update();
    }
    m_lastUpdateTime = world.getGameTime();
    // 9.
    return true;
}

void AIMain::setAISystemQuotient(double quotient)
{
    // NaN fails both comparisons, so it is ignored like a value outside 0 to 1.
    if (quotient >= 0.0 && quotient <= 1.0)
        m_aiSystemQuotient = quotient;
}

void AIMain::setAISystemComponentsQuotient(unsigned botManager, unsigned strategic)
{
    // The parts are summed as unsigned 32-bit numbers, wrapping.
    const std::uint32_t sum = static_cast<std::uint32_t>(botManager) + static_cast<std::uint32_t>(strategic);
    // Guards the divisions below. Parts of 3 and 1 give 0.75 and 0.25; parts of 0xFFFFFFFF and 1
    // wrap to 0 and change nothing.
    if (sum == 0)
        return;
    m_botManagerQuotient = static_cast<double>(botManager) / sum;
    m_saiQuotient = static_cast<double>(strategic) / sum;
}

void AIMain::setBotStatisticUpdateSpeed(double speed)
{
    // The sign is dropped, so -3 is stored as 3, while infinity and NaN leave the old speed.
    if (std::isfinite(speed))
        m_botStatisticUpdateSpeed = std::fabs(speed);
}

bool AIMain::reset()
{
    // Since the flag is cleared further down, a second reset() without an init() between them
    // returns false and does nothing.
    if (!m_initialized)
        return false;
    // 1.
    destroySAIs();
    // 2.
    m_aiSystemQuotient = static_cast<double>(0.2f);
    m_botManagerQuotient = 0.75;
    m_saiQuotient = 0.25;
    m_saiMapXDimension = m_saiMapYDimension = 32;
    m_botStatisticUpdateSpeed = 3.0;
    m_initialized = m_saiEnabled = m_validateDataStructures = false;
    m_lastStatisticsTime = 0.0;
    m_statisticsFrames = 0;
    // 3.
    botPeers().resetPathFinding();
    m_botManager->reset();
    m_pendingSAIBots.clear();
    if (IQVTimer* clock = mainTimer())
        clock->reset();
    if (auto* courier = mainNamed<IQVModuleCourier>(AIInterfaceTable::IQVModuleCourier))
        courier->resetTemplates();
    return true;
}

bool AIMain::validate()
{
    BotPeerServices& peers = botPeers();
    bool result = true;
    if (!m_noBots) {
        result = peers.validateStrategicObjects();
        // The loop ends at the first side that fails, so later sides are then not examined. The
        // resets below run whatever the result is.
        for (int side = 1; side <= kMaxSides && result; ++side) {
            if (m_sai[side] && !peers.saiValidate(m_sai[side]))
                result = false;
        }
        peers.resetObstacles();
        peers.resetTeamRadio();
    }
    peers.resetMines();
    peers.resetAutoControllersStarted();
    if (AutoControllersManager* controllers = AutoControllersManager::instance())
        controllers->resetStarted();
    peers.clearRecentEvents();
    return result;
}

// ---- Players and bots.

void AIMain::appendStatistics()
{
    // The four lists grow together, so that one index means the same entry in each. A caller must
    // add exactly one entry per new bot.
    m_updateStatistics.emplace_back();
    m_decisionStatistics.emplace_back();
    m_sensingStatistics.emplace_back();
    m_botTimeShares.push_back(0.0f);
}

bool AIMain::addBot(int playerId, int side, BehaviourWeights weights, IAIObject* kit)
{
    // 2.
    if (!m_botManager->activateBot(playerId, side, std::move(weights), kit))
        return false;
    if (Bot* bot = m_botManager->getLastActivatedBot()) {
        // The game's player joins the bot's side: a player the game has
        // just made starts on a team of the game's choosing, and a bot
        // whose player plays for the other team could never spawn where its
        // side sends it.
        bot->setTeam(side);
        // The lookup goes by the bot's team, so it has to come after setTeam.
        if (SAI* sai = getSAI(bot->getTeam()))
            botPeers().saiAddBot(sai, *bot);
    }
    // 3.
    appendStatistics();
    return true;
}

bool AIMain::addUnspawnedBot(int playerId, int side, BehaviourWeights weights)
{
    // 1.
    if (m_botManager->getBotCount() - m_botManager->getAutoControllerCount() >= mainMaxBots())
        return false;
    // 2.
    if (!m_botManager->addUnspawnedBot(playerId, side, std::move(weights)))
        return false;
    if (Bot* bot = m_botManager->getLastActivatedBot()) {
        // The game's player joins the bot's side: a player the game has
        // just made starts on a team of the game's choosing, and a bot
        // whose player plays for the other team could never spawn where its
        // side sends it.
        bot->setTeam(side);
        if (SAI* sai = getSAI(bot->getTeam()))
            botPeers().saiAddBot(sai, *bot);
    }
    // 3.
    appendStatistics();
    return true;
}

// Unlike the two functions above, this neither tests the bot limit nor hands the controller to a
// strategic AI.
bool AIMain::addAutoController(int playerId, int side, const AutoControllerTemplate* controllerTemplate)
{
    if (!m_botManager->activateAutoController(playerId, side, controllerTemplate))
        return false;
    appendStatistics();
    return true;
}

bool AIMain::connectBot(int playerId, int side, const std::string& name)
{
    IAIObjectEnvironment* environment = mainObjectEnvironment();
    if (!environment || !environment->playerExists(playerId))
        return false;
    // A bot the manager can bring back is preferred to a new one, and in that case no statistics
    // entry is added here.
    if (m_botManager->reactivateBot(playerId, side, name))
        return true;
    AISettings* settings = AISettings::instance();
    return addUnspawnedBot(playerId, side, settings ? settings->getStandardPersonality(side) : nullptr);
}

bool AIMain::deactivateBot(int playerId)
{
    Bot* bot = m_botManager->getBotByPlayerId(playerId);
    if (!bot)
        return false;
    // Done before the deactivation and not undone if that fails.
    botPeers().forgetPlayer(playerId);
    // The player left the game: its bot is deactivated whether or not it
    // still plays.
    if (m_botManager->deactivateDepartedBot(playerId) < 0)
        return false;
    // The bot is still used after its deactivation, so the manager must keep the object alive and
    // its team unchanged at that point.
    if (SAI* sai = getSAI(bot->getTeam()))
        botPeers().saiRemoveBot(sai, *bot);
    return true;
}

bool AIMain::deactivateBotOfSide(int& playerId, int side)
{
    // Set first so that the caller reads -1 whenever the result is false.
    playerId = -1;
    const int index = m_botManager->deactivateBotOfSide(side);
    Bot* bot = m_botManager->getBotChecked(index);
    if (!bot)
        return false;
    playerId = bot->getPlayerIndex();
    botPeers().forgetPlayer(playerId);
    if (SAI* sai = getSAI(side))
        botPeers().saiRemoveBot(sai, *bot);
    return true;
}

void AIMain::onPlayerJoined(bool isBot)
{
    // 1.
    if (isBot) {
        ++m_botJoinCount;
        return;
    }
    // 2.
    ++m_humanCount;
    if (!mainMaxBotsIncludeHumans() || m_botJoinCount <= 0)
        return;
    // 3.
    IAIGame* g = mainGame();
    // Room is needed only when the total exceeds the maximum: with 16 places, 5 humans and 12 bots
    // make 17, so one bot has to go; 4 and 12 still fit.
    if (!g || g->getMaxPlayers() >= m_humanCount + m_botJoinCount)
        return;
    // 4.
    IAIPlayerFactory* factory = mainPlayerFactory();
    if (!factory)
        return;
    int players[3] = {0, 0, 0};
    int lastAI[3] = {-1, -1, -1};
    // Counts humans and bots per team and remembers the highest id of an AI player on each, as
    // later ids overwrite earlier ones.
    for (int id = 0; id <= 255; ++id) {
        IAIPlayer* player = factory->getAIPlayer(id);
        if (!player)
            continue;
        const int team = player->getTeam();
        if (team != 1 && team != 2)
            continue;
        ++players[team];
        if (player->isAI())
            lastAI[team] = id;
    }
    // The larger team gives up a bot, and team 2 does so on a tie. If that team has none, 3 -
    // chosen names the other team, turning 1 into 2 and 2 into 1.
    const int chosen = players[1] > players[2] ? 1 : 2;
    const int victim = lastAI[chosen] >= 0 ? lastAI[chosen] : lastAI[3 - chosen];
    if (victim < 0)
        return;
    if (IAIGameEffector* game = mainEffector()) {
        if (IAIPlayer* player = factory->getAIPlayer(victim))
            game->killPlayer(player);
        game->removePlayerByIndex(victim);
    }
    --m_botJoinCount;
}

void AIMain::onPlayerLeft(int playerId)
{
    IAIObjectEnvironment* environment = mainObjectEnvironment();
    // The player must still be known to the environment when this is called; otherwise the human
    // count is not lowered.
    if (!environment || !environment->playerExists(playerId))
        return;
    --m_humanCount;
    botPeers().forgetPlayer(playerId);
    IAIGame* g = mainGame();
    if (mainMaxBotsIncludeHumans() && g && m_botJoinCount + m_humanCount < g->getMaxPlayers())
        fillUpBots();
}

void AIMain::fillUpBots()
{
    AISettings* settings = AISettings::instance();
    if (!settings || !mainBotsAllowed() || !settings->getAutoSpawnBots())
        return;
    int wanted = settings->getMaxNBots();
    // With a limit of 16 and 4 humans, 12 bots are wanted; if 10 are active, the loop creates two.
    if (settings->getMaxBotsIncludeHumans())
        wanted -= m_humanCount;
    IAIGameEffector* game = mainEffector();
    for (int i = m_botManager->getActiveBotCount(); game && i < wanted; ++i) {
        int playerId = -1;
        int side = 0;
        std::string name;
        game->createBot(playerId, side, name);
        // A negative id means the game made no player, so further attempts in this call are given
        // up.
        if (playerId < 0)
            break;
        connectBot(playerId, side, name);
    }
}

void AIMain::changeBotSide(int side, int playerId)
{
    Bot* bot = m_botManager->getBotByPlayerId(playerId);
    if (!bot || side == 0 || side == bot->getTeam() || side < 0 || side > kMaxSides)
        return;
    // The old strategic AI is found through the bot's present team, so the bot has to leave it
    // before setTeam changes that team.
    if (SAI* old = getSAI(bot->getTeam()))
        botPeers().saiRemoveBot(old, *bot);
    bot->setTeam(side);
    if (SAI* fresh = getSAI(side))
        botPeers().saiAddBot(fresh, *bot);
}

void AIMain::moveWeakestBotToOtherSide(int side)
{
    IAIPlayerFactory* factory = mainPlayerFactory();
    if (!factory || (side != 1 && side != 2))
        return;
    Bot* weakest = nullptr;
    int lowest = std::numeric_limits<int>::max();
    for (int i = 0; i < m_botManager->getBotCount(); ++i) {
        Bot* bot = m_botManager->getBot(i);
        IAIPlayer* player = bot ? bot->getPlayer() : nullptr;
        // Only living players whose current object is their default one qualify, which leaves out
        // those in a vehicle.
        if (!player || player->getTeam() != side || !player->isAlive() ||
            player->getVehicleAIObject() != player->getDefaultAIObject())
            continue;
        // The strict comparison keeps the first bot found when scores are equal.
        if (player->getScore() < lowest) {
            lowest = player->getScore();
            weakest = bot;
        }
    }
    if (weakest)
        changeBotSide(3 - side, weakest->getPlayerIndex());
}

void AIMain::onPlayerEnteredBotVehicle(Bot* bot, int playerId)
{
    if (!bot || bot->getVehicleHandle() == -1)
        return;
    IAIPlayerFactory* factory = mainPlayerFactory();
    IAIPlayer* player = factory ? factory->getAIPlayer(playerId) : nullptr;
    // Only a human player makes the bot's path follower wait; another AI player getting in does
    // not.
    if (player && !player->isAI())
        botPeers().waitPathFollower(*bot);
}

// ---- Debug and pause switches.

void AIMain::showAll()
{
    for (bool& on : m_debugSwitches)
        on = true;
}

void AIMain::showAll(bool on)
{
    for (bool& value : m_debugSwitches)
        value = on;
}

// The argument filters by soldier pose: a negative value accepts any bot, 1 those with a nonzero
// pose, and 0 those whose pose is zero.
Bot* AIMain::findClosestBot(int primary) const
{
    IAIObjectEnvironment* environment = mainObjectEnvironment();
    math::Vec3 viewpoint;
    if (!environment || !environment->getLocalPlayerPosition(viewpoint))
        return nullptr;
    Bot* closest = nullptr;
    // Distances are compared squared, which saves the root. The start value therefore excludes
    // bots more than about 3162 units away.
    float best = 9999999.0f;
    BotWorld& world = botWorld();
    for (int i = 0; i < m_botManager->getBotCount(); ++i) {
        Bot* bot = m_botManager->getBot(i);
        if (!bot || !world.hasRecord(bot->getVehicleHandle()))
            continue;
        if (primary >= 0 && (world.getSoldierPose(bot->getVehicleHandle()) != 0) != (primary == 1))
            continue;
        const float distance = (world.getPosition(bot->getVehicleHandle()) - viewpoint).lengthSquared();
        if (distance < best) {
            best = distance;
            closest = bot;
        }
    }
    return closest;
}

void AIMain::forEachBot(void (*apply)(Bot&, bool), bool value) const
{
    for (int i = 0; i < m_botManager->getBotCount(); ++i) {
        if (Bot* bot = m_botManager->getBot(i))
            apply(*bot, value);
    }
}

namespace {

void botDrawSwitch(Bot& bot, bool on)
{
    bot.noOperationWithArgument(on ? 1 : 0);
}

// True lets the bot run and false pauses it, so the pausing functions pass the opposite of their
// name.
void botRunSwitch(Bot& bot, bool on)
{
    bot.setFlagE(on);
}

} // namespace

void AIMain::drawOnlyClosestBot()
{
    // Switching all off first is what makes the closest bot the only one; if none is found, all
    // stay off.
    forEachBot(&botDrawSwitch, false);
    drawAddClosestBot();
}

void AIMain::drawAddClosestBot()
{
    if (Bot* bot = findClosestBot(-1))
        botDrawSwitch(*bot, true);
}

void AIMain::drawRemoveAllBots()
{
    forEachBot(&botDrawSwitch, false);
}

void AIMain::drawAddAllBots()
{
    forEachBot(&botDrawSwitch, true);
}

void AIMain::drawAddBot(const std::string& name, bool on)
{
    if (Bot* bot = m_botManager->findBotByName(name))
        botDrawSwitch(*bot, on);
}

void AIMain::drawRemoveBot(const std::string& name)
{
    drawAddBot(name, false);
}

void AIMain::drawAddClosestSecondaryBot()
{
    if (Bot* bot = findClosestBot(0))
        botDrawSwitch(*bot, true);
}

void AIMain::pauseAllBots()
{
    forEachBot(&botRunSwitch, false);
}

void AIMain::unpauseAllBots()
{
    forEachBot(&botRunSwitch, true);
}

void AIMain::pauseAllButClosestPrimaryBot()
{
    // Every bot is paused before the search, so if no bot has a nonzero soldier pose, or the local
    // player's position is unknown, all of them stay paused.
    forEachBot(&botRunSwitch, false);
    if (Bot* bot = findClosestBot(1))
        bot->setFlagE(true);
}

void AIMain::pauseAllButClosestSecondaryBot()
{
    forEachBot(&botRunSwitch, false);
    if (Bot* bot = findClosestBot(0))
        bot->setFlagE(true);
}

void AIMain::pauseBot(const std::string& name, bool paused)
{
    // A name that matches no bot changes nothing, and the caller is not told.
    if (Bot* bot = m_botManager->findBotByName(name))
        bot->setFlagE(!paused);
}

} // namespace ai
