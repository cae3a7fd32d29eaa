/*
 * Holds one bot's state and joins it to the game's player, to its vehicle's record in the bot
 * world and to the behaviours that may drive it. The constructor sizes the slot arrays and ends in
 * resetForSpawn; once the vehicle has a record, bindBehavioursForVehicle fills the slots,
 * recomputes the weights and settles the first order. The vehicle handle ties these together:
 * setTeam renews it, and the position, health and order code reads the world through it. The
 * sensing and path parts may be absent, and calls passed on to them then answer 0, null or false.
 */
#include "AI/Main/Bot.h"

#include "AI/AIBotActionPlan/BAPStatement.h"
#include "AI/AIBotActionPlan/LookController.h"
#include "AI/AIBotActionPlan/SpawnListeners.h"
#include "AI/AIBotActionPlan/SquadOrderAdapter.h"
#include "AI/AIBotBehaviourPattern/Behaviour.h"
#include "AI/AIBotBehaviourPattern/MoveToOrder.h"
#include "AI/AIBotBehaviourPattern/WaypointOrder.h"
#include "AI/AIPathFinding/NavMesh/PathFindingManager.h"
#include "AI/AIPathFinding/NavMesh/PathFollower.h"
#include "AI/AIStrategicEntity/SAI.h"
#include "AI/Interface/IAIObject.h"
#include "AI/Interface/IAIPlayer.h"
#include "AI/Interface/IAIPlayerFactory.h"
#include "AI/Main/AIInterfaceTable.h"
#include "AI/Main/AIMain.h"
#include "AI/Main/AISettings.h"
#include "AI/Main/BehaviourSelector.h"
#include "AI/Main/BotMessaging.h"
#include "AI/Main/TeamRadioHandler.h"
#include "AI/Main/BotPathAgent.h"
#include "AI/Main/BotWorld.h"
#include "AI/Main/HoldPositionOrder.h"
#include "AI/Main/InformationTypes.h"
#include "AI/Main/SensingAgent.h"
#include "Core/DebugMessage.h"

#include <limits>

namespace ai {

namespace {

// The height above an aircraft at which its first order holds it.
constexpr float kAircraftHoldHeight = 100.0f;
constexpr float kAircraftHoldRadius = 1.0f;
constexpr float kAircraftHoldFlight = 25.0f;
// The place of the health threshold in an auto controller's settings.
constexpr int kControllerHealthThreshold = 12;

// A weight read at a behaviour index: 1.0 where no array was given, 0.0
// beyond the array's end.
float weightAt(const std::vector<float>* weights, int index)
{
    if (!weights)
        return 1.0f;
    return index >= 0 && static_cast<std::size_t>(index) < weights->size() ? (*weights)[index] : 0.0f;
}

} // namespace

Bot::Bot(IAIPlayer* player, int botIndex, BehaviourWeights behaviourModifiers, float valueA, int valueB,
         std::unique_ptr<BehaviourWeightTable> weightTable, std::unique_ptr<UrgencyState> urgencyState,
         InterpreterTable* interpreters, int team, BehaviourSelector* selector, Behaviour** selectorBehaviours,
         bool autoController)
    : m_botIndex(botIndex), m_behaviourModifiers(std::move(behaviourModifiers)), m_valueA(valueA), m_valueB(valueB),
      m_team(team), m_urgencyState(urgencyState ? std::move(urgencyState) : std::make_unique<UrgencyState>()),
      m_interpreters(interpreters), m_selector(selector), m_selectorBehaviours(selectorBehaviours),
      m_onTargetTime(std::numeric_limits<double>::lowest()),
      m_lastStanceToggle(std::numeric_limits<double>::lowest()), m_isAutoController(autoController)
{
    // An auto controller gets no path agent, follower or radio, so later code has to test these
    // pointers before use.
    if (!m_isAutoController) {
        m_pathAgent = std::make_unique<BotPathAgent>(*this);
        m_pathFollower = std::make_unique<PathFollower>(m_pathAgent.get(), pathFinding());
        // The bot's radio, over the team radio's world (none before the AI
        // runs in full mode).
        if (TeamRadioHandler* radio = TeamRadioHandler::getInstance())
            m_messaging = std::make_unique<BotMessaging>(*this, radio->getWorld());
    }
    // The slot and weight arrays are sized here; addBehaviour ignores an index beyond them and
    // recomputeWeights fills them in place.
    const int count = behaviourCount();
    m_behaviourWeights.assign(count, 1.0f);
    m_behaviours.assign(count, nullptr);
    m_evaluated.reserve(count);
    m_urgencyState->decisionTime = 0.0;
    m_urgencyState->currentBehaviour = -1;
    if (weightTable)
        setWeightTable(std::move(weightTable));
    if (player)
        setPlayer(player);
    clearTimedAction();
    m_lookController = std::make_unique<LookController>(*this);
    m_squadAdapter = std::make_unique<SquadOrderAdapter>(*this);
    // Runs after the look controller and the messaging exist because it resets both; its dropPlan
    // also raises the flag that asks for a first plan.
    resetForSpawn();
}

Bot::~Bot()
{
    m_deathListener.reset();
    m_spawnListener.reset();
    delete m_waypointOrder;
    // The running plan is the bot's too; the look controller's statement
    // goes before the controller.
    delete m_currentPlan;
    m_currentPlan = nullptr;
    if (m_lookController)
        m_lookController->dropStatement();
    m_lookController.reset();
    m_sensingAgent = nullptr;
    // The follower hands its search slots back while the agent still reads
    // the bot.
    m_pathFollower.reset();
    m_pathAgent.reset();
    // The player goes last, after the look controller, follower and agent that were built around
    // this bot.
    releaseAIPlayer(m_player);
}

void releaseAIPlayer(IAIPlayer* player)
{
    auto* factory = AIInterfaceTable::get<IAIPlayerFactory>(AIInterfaceTable::IAIPlayerFactory);
    if (!player || !factory)
        return;
    // Only an AI player the factory still keeps is handed back: the game
    // deletes those of players that went, and a pointer to one of them is
    // never followed.
    for (int index = 0; index < kAIPlayerTableSize; ++index) {
        if (factory->getAIPlayer(index) == player) {
            factory->destroyAIPlayer(player);
            return;
        }
    }
}

void Bot::setPlayer(IAIPlayer* player)
{
    m_player = player;
    // Cleared before the early returns, so a bot left without a player or an input record does not
    // keep a pointer into the former player's record.
    m_inputs = nullptr;
    if (!player)
        return;
    m_inputs = player->getAIInput();
    if (!m_inputs) {
        QV_LOG << "AI: bot " << m_botIndex << ": the game keeps no input record for its player; the bot writes no input";
        return;
    }
    markControlledInputs();
}

// The pointer reaches into the table the bot holds, so it goes stale as soon as another table
// replaces that one.
const float* Bot::getWeightValues() const
{
    return m_weightTable ? m_weightTable->weights.data() : nullptr;
}

void Bot::setWaypointOrder(WaypointOrder* order)
{
    // Giving the held order again must stop here: the delete below would free the very order that
    // is then stored.
    if (order == m_waypointOrder)
        return;
    delete m_waypointOrder;
    m_waypointOrder = order;
    // An order given while the bot waits to spawn (a level script's, given
    // before the game spawned it) is the one it plays with once spawned.
    m_orderAwaitsSpawn = order && !botWorld().hasRecord(m_vehicleHandle);
    // Without a vehicle record there is no position to start from; bindBehavioursForVehicle then
    // sets the start position once the bot has spawned.
    if (m_pathFollower && botWorld().hasRecord(m_vehicleHandle))
        m_pathFollower->setStartPosition(botWorld().getPosition(m_vehicleHandle));
}

// Takes the order over in place of the one held before. Without a player the order is refused and
// destroyed on return.
bool Bot::giveOrder(std::unique_ptr<BehaviourOrder> order)
{
    if (!m_player)
        return false;
    m_behaviourOrder = std::move(order);
    return true;
}

void Bot::clearFollowerPath()
{
    if (m_pathFollower)
        m_pathFollower->clearPath();
}

bool Bot::setWeightTable(std::unique_ptr<BehaviourWeightTable> table)
{
    if (!m_weightTableEnabled || !table)
        return false;
    m_weightTable = std::move(table);
    m_weightTableBehaviour = m_weightTable->behaviourId;
    m_weightTableIds.clear();
    // Before a vehicle is bound there are no vehicle weights, and the recompute is left to
    // bindBehavioursForVehicle.
    if (m_vehicleWeights)
        recomputeWeights();
    return true;
}

// Works like setWeightTable but keeps a copy of the ids and recomputes at once, even before a
// vehicle is bound; the missing vehicle weights then count as 1.0.
bool Bot::setWeightTableWithIds(std::unique_ptr<BehaviourWeightTable> table, const std::vector<int>& ids)
{
    if (!m_weightTableEnabled || !table)
        return false;
    m_weightTable = std::move(table);
    m_weightTableBehaviour = m_weightTable->behaviourId;
    m_weightTableIds = ids;
    recomputeWeights();
    return true;
}

// The ids belong to the behaviour the weight table names; a different id gets the other list. The
// reference follows later changes of the list, so a caller that needs a fixed state must copy it.
const std::vector<int>& Bot::getIdList(int id) const
{
    return id == m_weightTableBehaviour ? m_weightTableIds : m_otherIds;
}

bool Bot::weightTableListContains(int id, int value) const
{
    if (!m_weightTableEnabled || m_weightTableIds.empty() || id != m_weightTableBehaviour)
        return false;
    for (int entry : m_weightTableIds) {
        if (entry == value)
            return true;
    }
    return false;
}

// The slot weight is the product of the vehicle, table, global and bot factors. Vehicle 2.0, table
// 0.5, no global array and bot 0.8 give 2.0 * 0.5 * 1.0 * 0.8 = 0.8. A single factor of 0, or an
// array too short for the slot, makes the weight 0, and needsDecision then passes the slot over.
void Bot::recomputeWeights()
{
    const std::vector<float>* table = m_weightTable ? &m_weightTable->weights : nullptr;
    const std::vector<float>* global = globalBehaviourModifiers();
    for (std::size_t i = 0; i < m_behaviourWeights.size(); ++i) {
        const int index = static_cast<int>(i);
        float weight = weightAt(m_vehicleWeights.get(), index);
        if (m_weightTableEnabled && table)
            weight *= weightAt(table, index);
        m_behaviourWeights[i] = weight * weightAt(global, index) * weightAt(m_behaviourModifiers.get(), index);
    }
}

// Puts a behaviour into a slot, or empties the slot with null. A filled slot's index is also
// queued in the group of the behaviour's evaluation level.
void Bot::addBehaviour(Behaviour* behaviour, int index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= m_behaviours.size())
        return;
    if (behaviour) {
        const std::size_t level = behaviour->getEvaluationLevel();
        // Groups are indexed by level: a behaviour of level 2 needs at least three groups. Growing
        // the list keeps the indices already queued.
        if (m_behaviourGroups.size() < level + 1)
            m_behaviourGroups.resize(level + 1);
        // An index whose slot was emptied stays queued until a decision
        // meets it; binding the slot again before then must not queue it
        // twice.
        if (!m_behaviours[index] && !isQueued(index)) {
            m_behaviourGroups[level].push_back(static_cast<std::uint16_t>(index));
            // Makes room for a full set of slots beyond the present entries now, so that adding up
            // to that many later does not reallocate.
            if (m_evaluated.capacity() < m_evaluated.size() + m_behaviours.size())
                m_evaluated.reserve(m_evaluated.capacity() + m_behaviours.size());
        }
    }
    // Both arrays must change together, as the selector reads its own array and the bot reads this
    // one.
    m_behaviours[index] = behaviour;
    if (m_selectorBehaviours)
        m_selectorBehaviours[index] = behaviour;
}

bool Bot::isQueued(int index) const
{
    // The index may have been queued for an earlier behaviour of another level, so the search
    // covers all groups and not just the new behaviour's.
    for (const std::vector<std::uint16_t>& group : m_behaviourGroups) {
        for (std::uint16_t entry : group) {
            if (entry == index)
                return true;
        }
    }
    return false;
}

Behaviour* Bot::getBehaviourAt(int index) const
{
    return index >= 0 && static_cast<std::size_t>(index) < m_behaviours.size() ? m_behaviours[index] : nullptr;
}

float Bot::getBehaviourWeight(int index) const
{
    return index >= 0 && static_cast<std::size_t>(index) < m_behaviourWeights.size() ? m_behaviourWeights[index]
                                                                                      : 0.0f;
}

// Fits the bot to the vehicle it now has. The false returns all come before the first change, so a
// failed call leaves the former binding as it was and can be repeated.
bool Bot::bindBehavioursForVehicle()
{
    BotWorld& world = botWorld();
    int equipmentType = -1;
    if (!world.hasRecord(m_vehicleHandle) || !world.getEquipmentType(m_vehicleHandle, equipmentType))
        return false;
    AISettings* settings = AISettings::instance();
    if (!settings) {
        QV_LOG << "AI: bot " << m_botIndex << ": no AI settings; its behaviours stay unbound";
        return false;
    }
    // The man-down vehicle type replaces the real one for the interpreters, behaviours and weights
    // alike, so the three stay matched to one kind.
    const int kind = m_useGlobalDefaultBehaviour ? settings->getManDownVehicleType() : equipmentType;
    m_interpreters = settings->getInterpreterTable(kind);
    ObjectInformation* record = world.getRecord(m_vehicleHandle);
    // The settings may allow more slots than the bot has, or fewer; with 20 against 16 only 16 are
    // bound.
    const int slots = std::min<int>(settings->getMaxNumberOfBehaviours(), static_cast<int>(m_behaviours.size()));
    for (int i = 0; i < slots; ++i) {
        Behaviour* behaviour = settings->getBehaviourEntry(kind, i);
        if (behaviour && behaviour->isAllowedFor(record, *this)) {
            behaviour->resetFor(*this);
            addBehaviour(behaviour, i);
            if (BehaviourPattern* pattern = behaviour->getPattern())
                pattern->deactivateFor(*this);
        } else {
            // A missing or refused behaviour empties the slot, so nothing from the previous
            // vehicle stays bound in it.
            addBehaviour(nullptr, i);
        }
    }
    m_vehicleWeights = settings->getVehicleMods(kind);
    recomputeWeights();
    // Comes after the slots and weights are in place, since it commits the urgencies of the newly
    // bound behaviours, against which later changes are measured.
    if (m_selector)
        m_selector->chooseBest(*this);
    m_urgencyState->reset();

    const math::Vec3 position = world.getPosition(m_vehicleHandle);
    if (m_orderAwaitsSpawn && m_waypointOrder) {
        // The order given while the bot waited to spawn stays until another
        // replaces it.
        if (m_pathFollower)
            m_pathFollower->setStartPosition(position);
    } else if (world.getTypes(m_vehicleHandle) & informationTypeBit(ITAir)) {
        // An aircraft is given a point above its present place instead of the place itself: at a
        // height of 40 it is sent to 140.
        const math::Vec3 above(position.x, position.y + kAircraftHoldHeight, position.z);
        setWaypointOrder(new MoveToOrder(kAircraftHoldRadius, kAircraftHoldRadius, kAircraftHoldFlight, 1, {above}));
    } else {
        setWaypointOrder(new HoldPositionOrder(position));
    }
    return true;
}

// Frees the running plan and asks for a new one. Calling it with no plan is harmless and still
// raises the request.
void Bot::dropPlan()
{
    delete m_currentPlan;
    m_currentPlan = nullptr;
    m_needsNewPlan = true;
}

void Bot::ownPlan(BAPStatement* plan)
{
    if (plan)
        plan->setOwner(this);
}

// Puts the per-life state back to its start values. The waypoint order, the bound behaviours and
// the weight table itself stay, so an order given before the spawn outlives this call.
void Bot::resetForSpawn()
{
    m_contactQueryTime = 0.0;
    if (m_messaging)
        m_messaging->reset();
    m_flagE = true;
    m_wrappedObject = -1;
    dropPlan();
    if (m_pathFollower)
        m_pathFollower->reset();
    m_weightTableIds.clear();
    // The same value a BehaviourWeightTable has before a behaviour is named in it.
    m_weightTableBehaviour = 255;
    // Behaviours are shared through the settings and keep running state per bot in their patterns,
    // so only this bot's activation is ended.
    for (Behaviour* behaviour : m_behaviours) {
        if (behaviour && behaviour->getPattern())
            behaviour->getPattern()->deactivateFor(*this);
    }
    m_skippedUpdates = 0;
    m_itemUseTimer = 0.0;
    m_codeA = -1;
    m_stanceGateObject = -1;
    m_timeHistory[0] = m_timeHistory[1] = m_timeHistory[2] = 0.0;
    m_steeringFlagA = m_steeringFlagB = false;
    m_arcFireFlag = false;
    m_arcEndTime = -9999.0;
    m_dodgeState = 0;
    m_steeringCode = 0;
    m_steeringModeA = -1;
    m_steeringTimeA = m_steeringTimeB = 0.0;
    m_steeringPoint = math::Vec3();
    m_steeringFlagC = false;
    m_steeringCodeTime = 0.0;
    m_fireTimeA = 0.0;
    m_fireTimeB = -9999.0;
    m_lastStanceToggle = -9999.0;
    m_fireTimeC = -9999.0;
    m_interactionTargets[1] = m_interactionTargets[2] = -1;
    m_steeringModeB = -1;
    m_interactionFlags[0] = m_interactionFlags[1] = m_interactionFlags[2] = false;
    m_fireFlagA = m_fireFlagB = false;
    m_aimOffset = math::Vec3();
    m_delayedSwitchTime = 0.0;
    m_radioRequest = -1;
    if (m_lookController)
        m_lookController->reset();
}

void Bot::setTarget(int handle)
{
    // The start time moves only when the target changes; setting the same handle again lets the
    // time on target run on.
    if (handle != m_target)
        m_targetSince = botWorld().getGameTime();
    m_target = handle;
}

// A repeated call moves the end on from the present time and does not add up: calls at 10 and 12
// hold the trigger until 17.
void Bot::holdTrigger()
{
    m_triggerHeldUntil = botWorld().getGameTime() + 5.0;
}

bool Bot::isTriggerHeld() const
{
    return botWorld().getGameTime() < m_triggerHeldUntil;
}

void Bot::reportMovementStart(int mode)
{
    const double now = botWorld().getGameTime();
    // A stored time ahead of the clock means the game time has gone back; without this the reports
    // would be ignored until the clock caught up.
    if (m_movementStartTime > now)
        m_movementStartTime = 0.0;
    // Only the first report at a given game time counts; a second one at the same time leaves the
    // mode alone.
    if (now > m_movementStartTime) {
        m_movementMode = mode;
        m_movementStartTime = now;
    }
}

int Bot::updateSensing(double budget)
{
    return m_sensingAgent ? m_sensingAgent->scan(budget) : 0;
}

int Bot::updateSensingMemory(double budget)
{
    return m_sensingAgent ? m_sensingAgent->upkeep(budget) : 0;
}

void Bot::updateSensingFast(int handle)
{
    // Auto controllers take no part in hearing, even when they have a sensing agent.
    if (m_sensingAgent && !m_isAutoController)
        m_sensingAgent->hear(handle);
}

float Bot::getSensingValueA() const
{
    return m_sensingAgent ? m_sensingAgent->getThreatTotal() : 0.0f;
}

float Bot::getSensingValueB() const
{
    return m_sensingAgent ? m_sensingAgent->getThreatToVehicle() : 0.0f;
}

float Bot::getSensingValueC() const
{
    return m_sensingAgent ? m_sensingAgent->getLingeringThreat() : 0.0f;
}

const std::map<int, TargetRecord>* Bot::getSensingRecords() const
{
    return m_sensingAgent ? &m_sensingAgent->getRecords() : nullptr;
}

const std::list<std::pair<std::unique_ptr<ThreatEvent>, int>>* Bot::getThreatEvents() const
{
    return m_sensingAgent ? &m_sensingAgent->getThreatEvents() : nullptr;
}

TargetRecord* Bot::getSensingRecord(int handle) const
{
    return m_sensingAgent ? m_sensingAgent->getRecord(handle) : nullptr;
}

// Hands the event over to the agent; without an agent it is destroyed on return.
void Bot::sensingQuery(std::unique_ptr<ThreatEvent> event, int sourceHandle)
{
    if (m_sensingAgent)
        m_sensingAgent->addThreat(std::move(event), sourceHandle);
}

bool Bot::sensingTest(int key, double& time) const
{
    if (m_sensingAgent)
        return m_sensingAgent->getLatestThreatTime(key, time);
    // The caller's time is set here too, so it never reads a leftover value after a false answer.
    time = SensingAgent::kNoThreatTime;
    return false;
}

void Bot::setMessaging(std::unique_ptr<BotMessaging> messaging)
{
    m_messaging = m_isAutoController ? nullptr : std::move(messaging);
}

bool Bot::pathFollowerStep(bool& busy, bool& slotUnavailable)
{
    // Both answers are cleared first because a bot without a follower never reaches the step that
    // would set them.
    busy = false;
    slotUnavailable = false;
    return m_pathFollower && m_pathFollower->step(busy, slotUnavailable);
}

// The two areas are only remembered; the search itself goes by the goal and the vehicle class. On
// failure nextPoint keeps the caller's value and no stored point is left, though the areas stay
// noted.
bool Bot::findAreaPath(int fromArea, int toArea, int vehicleClass, const math::Vec3& goal, math::Vec3& nextPoint)
{
    m_areaPathFrom = fromArea;
    m_areaPathTo = toArea;
    m_hasAreaPathPoint = false;
    math::Vec3 next;
    if (!m_pathFollower || !m_pathFollower->findWayToward(goal, vehicleClass, next))
        return false;
    nextPoint = next;
    setAreaPathPoint(next);
    return true;
}

void Bot::setAreaPathPoint(const math::Vec3& point)
{
    m_areaPathPoint = point;
    m_hasAreaPathPoint = true;
}

bool Bot::getAreaPathPoint(math::Vec3& point) const
{
    if (!m_hasAreaPathPoint)
        return false;
    point = m_areaPathPoint;
    return true;
}

void Bot::clearAreaPath()
{
    m_areaPathFrom = -1;
    m_areaPathTo = -1;
    m_hasAreaPathPoint = false;
}

void Bot::setSelectedObject(int handle)
{
    // Selecting the same object again must not restart its contact record or its selection time.
    if (handle == m_selectedObject)
        return;
    BotWorld& world = botWorld();
    m_selectedObject = handle;
    m_selectedObjectTime = world.getGameTime();
    m_contact.restart(handle, world.getGameObjectId(handle));
    m_contact.reported = false;
    world.acknowledgeCollisionReport(m_botIndex);
}

// Completes the contact for the object the record follows; a report for another object is ignored.
// Marking it reported keeps takeContact from taking it.
void Bot::recordContact(int id, const math::Vec3& position)
{
    if (id != m_contact.objectId)
        return;
    BotWorld& world = botWorld();
    m_contact.contactPosition = position;
    m_contact.time = world.getGameTime();
    m_contact.pending = false;
    BotCollisionReport report;
    // Read before the fetch and the acknowledgement below, so reportValid tells whether a report
    // stood when the contact came in.
    const bool hasReport = world.hasCollisionReport(m_botIndex);
    if (world.getCollisionReport(m_botIndex, report)) {
        for (int i = 0; i < 3; ++i)
            m_contact.report[i] = report.vectors[i];
        m_contact.reportValue = report.value;
    }
    m_contact.fresh = true;
    m_contact.reported = true;
    m_contact.reportValid = hasReport;
    world.acknowledgeCollisionReport(m_botIndex);
}

// A contact with the selected game object is left pending and unreported, which lets takeContact
// take it. With a different id it goes to recordContact under the handle a, which drops it unless
// the record follows that handle.
void Bot::noteContact(int a, int id, const math::Vec3& position)
{
    if (id != m_contact.gameObjectId) {
        recordContact(a, position);
        return;
    }
    m_contact.pending = true;
    m_contact.fresh = true;
    m_contact.reported = false;
}

void Bot::acknowledgeContact(int id)
{
    if (id == m_contact.objectId)
        botWorld().acknowledgeCollisionReport(m_botIndex);
}

// Hands out the record and consumes a fresh contact: a second call without a new contact in
// between sets taken to false. The reference is to the bot's own record, so later contacts change
// what the caller sees.
const ContactRecord& Bot::takeContact(bool& taken, int id, const math::Vec3& position)
{
    m_contactQueryTime = botWorld().getGameTime();
    taken = m_contact.fresh && !m_contact.reported;
    if (taken) {
        m_contact.fresh = false;
        m_contact.time = -1.0;
        // From here on recordContact and acknowledgeContact match against this id instead of the
        // selected handle.
        m_contact.objectId = id;
        m_contact.taken = true;
        m_contact.takenPosition = position;
    } else {
        m_contact.taken = false;
    }
    return m_contact;
}

int Bot::getPlayerIndex() const
{
    return m_player ? m_player->getIndex() : -1;
}

math::Vec3 Bot::getPlayerVehiclePosition() const
{
    return m_player ? m_player->getPosition() : math::Vec3();
}

bool Bot::isInactive() const
{
    return !m_enabled || !m_player || !m_player->isAlive();
}

// Without a player only the team number is kept. With one, the player and its vehicle change sides
// as well.
bool Bot::setTeam(int team)
{
    m_team = team;
    if (!m_player)
        return true;
    m_player->setTeam(team);
    IAIObject* vehicle = m_player->getVehicleAIObject();
    if (vehicle) {
        vehicle->setTeam(team);
        // The handle is the vehicle's knowledge as held for one team, so it has to be fetched
        // again for the new team; the old one would read the former side's record.
        m_vehicleHandle = vehicle->getKnowledge(team, false);
    } else {
        m_vehicleHandle = -1;
    }
    return true;
}

void Bot::setPlayerName(const std::string& name)
{
    if (m_player)
        m_player->setName(name);
}

std::string Bot::getName() const
{
    return m_player ? m_player->getName() : std::string();
}

// Keeps the last three different times, newest first: after 1, 2 and 3, getTimeStamp(0) is 3 and
// getTimeStamp(2) is 1. Repeating the newest time changes nothing, so one moment does not fill the
// history.
void Bot::pushTimeStamp(double time)
{
    if (time == m_timeHistory[0])
        return;
    m_timeHistory[2] = m_timeHistory[1];
    m_timeHistory[1] = m_timeHistory[0];
    m_timeHistory[0] = time;
}

double Bot::getTimeStamp(int index) const
{
    return index >= 0 && index < 3 ? m_timeHistory[index] : 0.0;
}

void Bot::getPlayerValues(float& a, float& b) const
{
    a = m_playerValueA;
    b = m_playerValueB;
}

void Bot::setPlayerValuesWithCode(int code, float a, float b)
{
    m_playerValueA = a;
    m_playerValueB = b;
    m_playerValueCode = code;
}

void Bot::setPlayerValues(float a, float b)
{
    setPlayerValuesWithCode(-1, a, b);
}

// Replaces an action still running and starts the time afresh. expireTimedAction must be called
// later to end it, as nothing here does so by itself.
void Bot::startTimedAction(int code, float a, float b, float c, float d)
{
    m_timedAction.values[0] = a;
    m_timedAction.values[1] = b;
    m_timedAction.values[2] = c;
    m_timedAction.values[3] = d;
    m_timedAction.code = code;
    m_timedAction.active = true;
    m_timedAction.startTime = botWorld().getGameTime();
    m_timedAction.duration = kTimedActionDuration;
}

// The four values stay behind, so a reader must go by the active flag.
void Bot::clearTimedAction()
{
    m_timedAction.active = false;
    m_timedAction.code = 0;
    m_timedAction.startTime = 0.0;
    m_timedAction.duration = 0.0;
}

void Bot::expireTimedAction()
{
    if (m_timedAction.active && botWorld().getGameTime() > m_timedAction.startTime + m_timedAction.duration)
        clearTimedAction();
}

void Bot::setObjective(int first, int second)
{
    m_pendingObjective[0] = first;
    m_pendingObjective[1] = second;
}

// True when the pending pair has been committed, the code matches the one given with the position,
// and neither first number is -1. After setObjective(4, 7) it stays false until commitObjective
// copies the pair.
bool Bot::isObjectiveSettled(int code) const
{
    return m_pendingObjective[0] == m_committedObjective[0] && m_pendingObjective[1] == m_committedObjective[1] &&
           code == m_objectiveCode && m_pendingObjective[0] != -1 && m_committedObjective[0] != -1;
}

void Bot::commitObjective()
{
    m_committedObjective[0] = m_pendingObjective[0];
    m_committedObjective[1] = m_pendingObjective[1];
}

void Bot::setObjectivePosition(const math::Vec3& position, int code)
{
    m_objectivePosition = position;
    m_objectiveCode = code;
}

// Setting only the first numbers to -1 is enough, since isObjectiveSettled rejects that value
// whatever the second ones hold.
void Bot::clearObjective()
{
    m_pendingObjective[0] = -1;
    m_committedObjective[0] = -1;
}

// Tells of a bot that swings from side to side. Starting from a cleared state, sides 1, 2, 1
// answer false, false, true: the first switch only sets the flag, and the next one finds it set.
// Side 0 ends the series.
bool Bot::setAvoidSide(int side)
{
    const bool result = m_dodgeChanged && side != m_dodgeState && side != 0;
    if (side == 0) {
        m_dodgeState = 0;
        m_dodgeChanged = false;
    } else {
        if (m_dodgeState != 0 && m_dodgeState != side)
            m_dodgeChanged = true;
        m_dodgeState = side;
    }
    return result;
}

// The first state given at a game time stands, and later ones at the same time are dropped. A
// clock that has gone back clears the stored time first, so states are accepted again.
void Bot::setTankState(int state)
{
    const double now = botWorld().getGameTime();
    if (now < m_steeringCodeTime)
        m_steeringCodeTime = 0.0;
    if (now > m_steeringCodeTime) {
        m_steeringCodeTime = now;
        m_steeringCode = state;
    }
}

void Bot::setSteeringFlagC(bool flag)
{
    m_steeringFlagC = flag;
    m_dodgeState = 0;
}

bool Bot::isVehicleDamaged() const
{
    if (!m_isAutoController || !m_controllerSettings)
        return false;
    const float threshold = m_controllerSettings[kControllerHealthThreshold];
    float health = 0.0f;
    // A threshold of 0 switches the test off, and an unknown health counts as undamaged. With a
    // threshold of 0.5, a share of 0.4 is damaged and 0.5 is not.
    if (threshold == 0.0f || !botWorld().getHealthShare(m_vehicleHandle, health))
        return false;
    return health < threshold;
}

math::Vec3 Bot::getVehiclePosition() const
{
    return botWorld().getPosition(m_vehicleHandle);
}

// Switching off stores 0.0, the value resetForSpawn also leaves; arming again restarts the delay
// from the present time.
void Bot::armDelayedSwitch(bool on)
{
    m_delayedSwitchTime = on ? botWorld().getGameTime() + kDelayedSwitchDelay : 0.0;
}

// ---- Strategic AI -----------------------------------------------------------

void Bot::setDeathListener(std::unique_ptr<BotDeathListener> listener)
{
    m_deathListener = std::move(listener);
}

void Bot::setSpawnListener(std::unique_ptr<BotSpawnListener> listener)
{
    m_spawnListener = std::move(listener);
}

void Bot::setSpawnChoice(int point, int kit)
{
    setSpawnChoiceInArea(-1, point, kit);
}

// Passes the choice to the player and tells the strategic AI of the bot's team which kit is waited
// for. An area of -1, as setSpawnChoice passes, stands for no particular area.
void Bot::setSpawnChoiceInArea(int areaIndex, int point, int kit)
{
    if (m_player) {
        m_player->setSpawnGroup(point);
        m_player->setKitIndex(kit);
    }
    AIMain* main = AIMain::instance();
    if (SAI* sai = main ? main->getSAI(m_team) : nullptr)
        sai->setWaitingValue(getPlayerIndex(), kit);
    m_spawnArea = areaIndex;
}

// The kit index stays as chosen; only the spawn group and the area are taken back.
void Bot::clearSpawnChoice()
{
    if (m_player)
        m_player->setSpawnGroup(0);
    m_spawnArea = -1;
}

// Relays at most one order, testing attack before defend and defend before move; with none of them
// active it does nothing.
void Bot::repeatSquadOrder()
{
    if (!m_squadAdapter)
        return;
    if (m_squadAdapter->isAttacking())
        m_squadAdapter->relayAttack();
    else if (m_squadAdapter->isDefending())
        m_squadAdapter->relayDefend();
    else if (m_squadAdapter->isMoving())
        m_squadAdapter->relayMove();
}

} // namespace ai
