#pragma once
// A bot: the AI's object for one computer-controlled player. It holds the
// bot's share of the behaviours of its vehicle kind in time-sliced decision
// queues, chooses the behaviour with the highest urgency and runs the plan
// that behaviour builds through its vehicle kind's interpreter table. It
// drives the player's inputs (only those it marked), presses crouch and lie
// until the soldier takes the wanted stance, handles equipment (falling,
// aid kits, weapon switch and reload, side-steps, item use), and keeps the
// small values that patterns, statements and steering routines store in it.
//
// Its data, construction, binding and respawn reset are in Bot.cpp, the
// update and the decision in BotDecision.cpp, inputs, stance and equipment
// in BotInputs.cpp.
//
// The bot owns its radio (BotMessaging) once given one, and its look
// controller (made with the bot); the sensing agent belongs to the look
// controller, which hands it to the bot once it has one (until then the
// bot has none and its sensing steps do nothing). The bot makes and owns
// its path follower (with the agent through which the follower reads the
// bot). The bot makes and owns its squad-order adapter; its squad membership
// record belongs to the AI squads and is lent to it while it is a member
// (null otherwise, and every squad step is then skipped). The strategic AI
// is not kept here yet. An auto controller has no path follower and no
// radio inbox.

#include "AI/Interface/AIPlayerInputRecord.h"
#include "AI/Interface/IAIPlayer.h"
#include "AI/Interface/IAISettings.h"
#include "AI/Main/BehaviourOrder.h"
#include "AI/Main/BehaviourWeightTable.h"
#include "AI/Main/ContactRecord.h"
#include "AI/Main/UrgencyState.h"
#include "Core/Math/Vector.h"

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ai {

struct AutoControllerTemplate;
class BAPStatement;
class Behaviour;
class BehaviourSelector;
class BotDeathListener;
class BotMessaging;
class BotSpawnListener;
class BotSquadMember;
class IAIPlayer;
class InterpreterTable;
class LookController;
class PathFollower;
class PathFollowerAgent;
class SensingAgent;
class SquadOrderAdapter;
struct TargetRecord;
struct ThreatEvent;
class WaypointOrder;

// Player input ids the bot drives.
enum BotInput {
    BIYaw = 0,
    BIPitch = 1,
    BIRoll = 2,
    BIThrottle = 3,
    BIMouseLookX = 4,
    BIMouseLookY = 5,
    BIFire = 8,
    BIAction = 9,
    BIUse = 10,
    BIMouseLook = 11,
    BISprint = 13,
    BIWeaponSelect1 = 14,
    BIWeaponSelect9 = 22,
    BIPositionSelect1 = 23,
    BIPositionSelect8 = 30,
    BIAltFire = 31,
    BIReload = 32,
    BILie = 37,
    BICrouch = 38,
    BIFlareFire = 47,
};

// Stances: 1 standing, 2 crouching, 3 lying, 4 a fourth stance.
enum BotStance {
    BSStand = 1,
    BSCrouch = 2,
    BSLie = 3,
    BSFourth = 4,
};

// The timed action a bot may run (240 s unless cleared).
struct BotTimedAction {
    bool active = false;
    float values[4] = {};
    int code = 0;
    double startTime = 0.0;
    double duration = 240.0;
};

// Hands an AI player back to the game's factory (which deletes it) when the
// factory still keeps it; otherwise does nothing.
void releaseAIPlayer(IAIPlayer* player);

class Bot {
public:
    static constexpr double kTimedActionDuration = 240.0;
    static constexpr int kMaxSkippedUpdatesMoving = 15;
    static constexpr double kStanceToggleInterval = 1.0;
    static constexpr double kRecentStanceChange = 0.8;
    static constexpr float kMaxBrakeThrottle = 0.4f;
    static constexpr float kReloadShare = 0.8f;
    static constexpr float kLowHealthForAid = 0.95f;
    static constexpr float kLowAmmunitionForAid = 0.9f;
    static constexpr double kItemUseInterval = 6.0;
    static constexpr double kDelayedSwitchDelay = 5.0;
    static constexpr int kRadioHelpCode = 30;
    static constexpr int kRadioCancelCode = 3;

    // Takes the initial weight table and the urgency state; the player,
    // modifiers, interpreters, selector and its slot array are borrowed.
    Bot(IAIPlayer* player, int botIndex, BehaviourWeights behaviourModifiers, float valueA, int valueB,
        std::unique_ptr<BehaviourWeightTable> weightTable, std::unique_ptr<UrgencyState> urgencyState,
        InterpreterTable* interpreters, int team, BehaviourSelector* selector, Behaviour** selectorBehaviours,
        bool autoController);
    virtual ~Bot();
    Bot(const Bot&) = delete;
    Bot& operator=(const Bot&) = delete;

    // ---- Update and decision.
    // Executes the current plan for a frame; true while it runs.
    virtual bool update(float unused);
    // Chooses the behaviour within the budget (seconds); answers the number
    // of behaviours evaluated in the first pass.
    virtual int decide(double budget);
    virtual void noOperation() {}
    // The sensing agent's scan and memory upkeep within the budget (real
    // seconds); 0 without an agent.
    virtual int updateSensing(double budget);
    virtual int updateSensingMemory(double budget);
    // One request step of the path follower (false, both flags false,
    // without one).
    virtual bool pathFollowerStep(bool& busy, bool& slotUnavailable);
    virtual void resetForSpawn();
    // True when the bot's vehicle binding changed.
    virtual bool handleVehicleChange(bool* hasVehicle);
    virtual bool bindBehavioursForVehicle();

    // ---- Weights, order and plan.
    virtual float getScale() const { return m_scale; }
    virtual const float* getWeightValues() const;
    virtual WaypointOrder* getWaypointOrder() const { return m_waypointOrder; }
    // Takes the order, deleting the old one.
    virtual void setWaypointOrder(WaypointOrder* order);
    // A ready bot (one that has its player) takes the behaviour order in
    // place of the one it held and answers true; otherwise the order is
    // dropped and the answer is false.
    virtual bool giveOrder(std::unique_ptr<BehaviourOrder> order);
    const BehaviourOrder* getBehaviourOrder() const { return m_behaviourOrder.get(); }
    virtual bool setWeightTableWithIds(std::unique_ptr<BehaviourWeightTable> table, const std::vector<int>& ids);
    virtual bool setWeightTable(std::unique_ptr<BehaviourWeightTable> table);
    virtual const std::vector<int>& getIdList(int id) const;
    virtual bool isPlanRunning() const { return !m_needsNewPlan; }
    virtual bool isDefaultPlan() const { return m_planIsDefault; }
    virtual void requestNewPlan() { m_needsNewPlan = true; }
    virtual BAPStatement* getCurrentPlan() const { return m_currentPlan; }
    // Sets the plan without deleting the old one.
    virtual void setCurrentPlan(BAPStatement* plan) { m_currentPlan = plan; }
    virtual bool getKeepPlan() const { return m_keepPlan; }
    virtual void setKeepPlan(bool keep) { m_keepPlan = keep; }
    virtual bool isWeightTableEnabled() const { return m_weightTableEnabled; }
    virtual bool isWeightTableBehaviour(int id) const { return id == m_weightTableBehaviour; }
    virtual bool weightTableListContains(int id, int value) const;

    // ---- Selected object and contact.
    virtual void setSelectedObject(int handle);
    virtual int getSelectedObject() const { return m_selectedObject; }
    virtual double getSelectedObjectTime() const { return m_selectedObjectTime; }
    virtual LookController* getLookController() const { return m_lookController.get(); }
    virtual void planExecutorNoOperation() {}
    // The threat sums of the last upkeep: total, to the vehicle, lingering;
    // 0 without an agent.
    virtual float getSensingValueA() const;
    virtual float getSensingValueB() const;
    virtual float getSensingValueC() const;
    virtual void setCodeA(int code) { m_codeA = code; }
    virtual int getCodeA() const { return m_codeA; }
    virtual BotMessaging* getMessaging() const { return m_messaging.get(); }

    // ---- The game player.
    virtual int getPlayerIndex() const;
    virtual math::Vec3 getPlayerVehiclePosition() const;
    virtual IAIPlayer* getPlayer() const { return m_player; }
    virtual void noteSkippedUpdate(bool skipped);
    // Disabled, or the player is not alive.
    virtual bool isInactive() const;
    virtual bool setTeam(int team);
    virtual void setPlayerName(const std::string& name);
    virtual bool isEnabled() const { return m_enabled; }
    virtual void setEnabled(bool enabled) { m_enabled = enabled; }
    virtual int getVehicleHandle() const { return m_vehicleHandle; }
    virtual void setVehicleHandle(int handle) { m_vehicleHandle = handle; }
    virtual int getTeam() const { return m_team; }
    virtual int returnsZero() const { return 0; }
    virtual int getBotIndex() const { return m_botIndex; }
    virtual UrgencyState* getUrgencyState() const { return m_urgencyState.get(); }
    virtual std::string getName() const;
    virtual void pushTimeStamp(double time);
    virtual double getTimeStamp(int index) const;
    virtual PathFollower* getPathFollower() const { return m_pathFollower.get(); }
    // Clears the path follower's path (when the bot has one).
    void clearFollowerPath();
    // ---- The path between two strategic areas (by index) on the map of a
    // vehicle class toward a goal point in the second. The bot records the
    // areas and answers its next path point when it has one at once: its
    // path follower's current waypoint while it already follows a ready
    // path to that goal, else the goal when the straight walk over open
    // ground reaches it. A way that needs a search (several frames) is not
    // started, as the move target asks once per order and the order's own
    // movement re-aims the follower: the route order then walks the link's
    // waypoints. None for another map than the bot's vehicle's.
    virtual bool findAreaPath(int fromArea, int toArea, int vehicleClass, const math::Vec3& goal,
                              math::Vec3& nextPoint);
    // The next point the bot's path between areas leads to.
    virtual void setAreaPathPoint(const math::Vec3& point);
    virtual bool getAreaPathPoint(math::Vec3& point) const;
    // Forgets the areas and the next point.
    virtual void clearAreaPath();
    virtual float getPlayerValueA() const { return m_playerValueA; }
    virtual float getPlayerValueB() const { return m_playerValueB; }
    virtual void getPlayerValues(float& a, float& b) const;
    virtual void setPlayerValuesWithCode(int code, float a, float b);
    virtual void setPlayerValues(float a, float b);
    virtual int getPlayerValueCode() const { return m_playerValueCode; }
    // True while the player is dead, and once at the first query after it
    // came back to life. Final: the interpreter table asks it for every
    // plan node and reaches it without an indirect call.
    virtual bool consumeDeathOrRespawn() final;

    // ---- Owned attachments, squads, timed action.
    virtual void* getAttachmentA() const { return m_attachmentA.get(); }
    virtual void setAttachmentA(std::shared_ptr<void> attachment) { m_attachmentA = std::move(attachment); }
    virtual void* getAttachmentB() const { return m_attachmentB.get(); }
    virtual void setAttachmentB(std::shared_ptr<void> attachment) { m_attachmentB = std::move(attachment); }
    virtual void setEngaged(bool engaged) { m_engaged = engaged; }
    virtual bool isEngaged() const { return m_engaged; }
    virtual void setSquadFlagB(bool flag) { m_squadFlagB = flag; }
    virtual bool getSquadFlagB() const { return m_squadFlagB; }
    virtual void setSquadMember(BotSquadMember* member) { m_squadMember = member; }
    virtual BotSquadMember* getSquadMember() const { return m_squadMember; }
    // The bot's link to the game's squad orders (made with the bot).
    SquadOrderAdapter* getSquadAdapter() const { return m_squadAdapter.get(); }
    // ---- The strategic AI's view of the bot: the death and spawn listeners the bot owns (a new
    // one replaces and destroys the one held), and the spawn choice: the
    // point and kit go to the player, the kit to the side's waiting entry,
    // the area index (-1 none) stays with the bot.
    void setDeathListener(std::unique_ptr<BotDeathListener> listener);
    void setSpawnListener(std::unique_ptr<BotSpawnListener> listener);
    BotDeathListener* getDeathListener() const { return m_deathListener.get(); }
    BotSpawnListener* getSpawnListener() const { return m_spawnListener.get(); }
    void setSpawnChoice(int point, int kit);
    void setSpawnChoiceInArea(int areaIndex, int point, int kit);
    // The player's spawn point and the spawn area cleared.
    void clearSpawnChoice();
    int getSpawnArea() const { return m_spawnArea; }
    // The squad adapter repeats its last order (attack, defend or move).
    void repeatSquadOrder();
    // The next update sorts the weapons of the bot's object again.
    void requestWeaponRescan() { requestItemRefresh(); }
    virtual void startTimedAction(int code, float a, float b, float c, float d);
    virtual bool isTimedActionActive() const { return m_timedAction.active; }
    virtual void clearTimedAction();
    virtual void getTimedAction(BotTimedAction& action) const { action = m_timedAction; }
    virtual void expireTimedAction();
    virtual void clearPlanHook() { m_planHook = nullptr; }
    virtual void* getPlanHook() const { return m_planHook; }
    virtual void setPlanHook(void* hook) { m_planHook = hook; }

    // ---- Contact.
    virtual void noteContact(int a, int id, const math::Vec3& position);
    virtual void recordContact(int id, const math::Vec3& position);
    // A noise of the object reached the bot (not for auto controllers).
    virtual void updateSensingFast(int handle);
    // The agent's records; null without an agent.
    virtual const std::map<int, TargetRecord>* getSensingRecords() const;
    virtual TargetRecord* getSensingRecord(int handle) const;
    // The agent's threat events with their sources; null without an agent.
    virtual const std::list<std::pair<std::unique_ptr<ThreatEvent>, int>>* getThreatEvents() const;
    // Hands a threat event to the agent (dropped without one).
    virtual void sensingQuery(std::unique_ptr<ThreatEvent> event, int sourceHandle);
    // The time of the latest threat of the key; false and -1000 when none.
    virtual bool sensingTest(int key, double& time) const;
    virtual bool isSpawnPending() const { return m_spawnPending; }
    virtual void setSpawnPending(bool pending) { m_spawnPending = pending; }

    // ---- Stance (BotInputs.cpp).
    virtual void requestStance(int stance, bool forced);
    virtual int getRequestedStance() const { return m_requestedStance; }
    virtual void setStanceGate(int stance, int object, bool allowed, bool allowedWhenForced);
    virtual void updateAirborneFlag();
    virtual bool isAirborne() const { return m_airborne; }
    // Where a plane on the ground runs up to; zero for none (cleared when
    // the bot takes over another object).
    const math::Vec3& getTakeoffPoint() const { return m_takeoffPoint; }
    void setTakeoffPoint(const math::Vec3& point) { m_takeoffPoint = point; }
    virtual void setVehicleChangeTime(double time) { m_vehicleChangeTime = time; }
    virtual void setUseGlobalDefaultBehaviour(bool use) { m_useGlobalDefaultBehaviour = use; }
    virtual bool getUseGlobalDefaultBehaviour() const { return m_useGlobalDefaultBehaviour; }
    virtual void useItemsPeriodically();

    // ---- Values that patterns, statements and steering keep in the bot.
    virtual void setReportedTarget(int handle) { m_reportedTarget = handle; }
    virtual int getReportedTarget() const { return m_reportedTarget; }
    virtual void setAssociatedObjectA(int handle) { m_interactionTargets[0] = handle; }
    virtual int getAssociatedObjectA() const { return m_interactionTargets[0]; }
    virtual void setAssociatedObjectB(int handle) { m_interactionTargets[1] = handle; }
    virtual int getAssociatedObjectB() const { return m_interactionTargets[1]; }
    virtual void setInteractionTargetC(int handle) { m_interactionTargets[2] = handle; }
    virtual int getInteractionTargetC() const { return m_interactionTargets[2]; }
    virtual void setInteractionTargetD(int handle) { m_interactionTargets[3] = handle; }
    virtual int getInteractionTargetD() const { return m_interactionTargets[3]; }
    virtual void setInteractionFlagA(bool flag) { m_interactionFlags[0] = flag; }
    virtual bool getInteractionFlagA() const { return m_interactionFlags[0]; }
    virtual void setInteractionFlagB(bool flag) { m_interactionFlags[1] = flag; }
    virtual bool getInteractionFlagB() const { return m_interactionFlags[1]; }
    virtual void setInteractionFlagC(bool flag) { m_interactionFlags[2] = flag; }
    virtual bool getInteractionFlagC() const { return m_interactionFlags[2]; }
    virtual void setInteractionValue(int value) { m_interactionValue = value; }
    virtual int getInteractionValue() const { return m_interactionValue; }
    virtual void setObjective(int first, int second);
    virtual bool isObjectiveSettled(int code) const;
    virtual void commitObjective();
    virtual void setObjectivePosition(const math::Vec3& position, int code);
    virtual void getObjectivePosition(math::Vec3& position) const { position = m_objectivePosition; }
    virtual void clearObjective();
    virtual void setSteeringTimeA(double time) { m_steeringTimeA = time; }
    virtual double getSteeringTimeA() const { return m_steeringTimeA; }
    virtual void setArcCheckTime(double time) { m_steeringTimeB = time; }
    virtual double getArcCheckTime() const { return m_steeringTimeB; }
    virtual void setArcMode(bool on) { m_steeringFlagA = on; }
    virtual bool isArcMode() const { return m_steeringFlagA; }
    virtual void setSteeringFlagB(bool flag) { m_steeringFlagB = flag; }
    virtual bool getSteeringFlagB() const { return m_steeringFlagB; }
    // Sets the avoid side; true when a change of side was already noted
    // and the new non-zero side differs.
    virtual bool setAvoidSide(int side);
    virtual int getAvoidSide() const { return m_dodgeState; }
    virtual int getTankState() const { return m_steeringCode; }
    // Stores the state at most once per game-time instant.
    virtual void setTankState(int state);
    virtual void setSteeringModeA(int mode) { m_steeringModeA = mode; }
    virtual int getSteeringModeA() const { return m_steeringModeA; }
    virtual void setSteeringPoint(const math::Vec3& point) { m_steeringPoint = point; }
    virtual const math::Vec3* getSteeringPoint() const { return &m_steeringPoint; }
    // Also clears the avoid side.
    virtual void setSteeringFlagC(bool flag);
    virtual bool getSteeringFlagC() const { return m_steeringFlagC; }
    virtual void setSteeringModeB(int mode) { m_steeringModeB = mode; }
    virtual int getSteeringModeB() const { return m_steeringModeB; }
    virtual double getFireTimeA() const { return m_fireTimeA; }
    virtual void setFireTimeA(double time) { m_fireTimeA = time; }
    virtual void setFireTimeB(double time) { m_fireTimeB = time; }
    virtual double getFireTimeB() const { return m_fireTimeB; }
    virtual void setFireFlagA(bool flag) { m_fireFlagA = flag; }
    virtual bool getFireFlagA() const { return m_fireFlagA; }
    // Less than 0.8 s of game time since the last stance toggle.
    virtual bool isStanceChangeRecent() const;
    virtual void setCloseRangeFire(bool on) { m_fireFlagB = on; }
    virtual bool isCloseRangeFire() const { return m_fireFlagB; }
    virtual void setSplashRefusedTime(double time) { m_fireTimeC = time; }
    virtual double getSplashRefusedTime() const { return m_fireTimeC; }
    virtual void setAimOffset(const math::Vec3& offset) { m_aimOffset = offset; }
    virtual const math::Vec3* getAimOffset() const { return &m_aimOffset; }
    // The aim report: while it is enabled, the aiming interpreters leave the
    // last aim direction and the predicted target point here.
    void setAimReportEnabled(bool enabled) { m_aimReportEnabled = enabled; }
    bool isAimReportEnabled() const { return m_aimReportEnabled; }
    void reportAim(const math::Vec3& direction, const math::Vec3& point)
    {
        if (!m_aimReportEnabled)
            return;
        m_reportedAimDirection = direction;
        m_reportedAimPoint = point;
    }
    const math::Vec3& getReportedAimDirection() const { return m_reportedAimDirection; }
    const math::Vec3& getReportedAimPoint() const { return m_reportedAimPoint; }
    virtual void setAutoController(bool on) { m_isAutoController = on; }
    virtual bool isAutoController() const { return m_isAutoController; }
    // An auto controller whose vehicle's health lies below the threshold of
    // its settings (the thirteenth float; 0: none).
    virtual bool isVehicleDamaged() const;
    virtual void setControllerSettings(const float* settings) { m_controllerSettings = settings; }
    virtual const float* getControllerSettings() const { return m_controllerSettings; }
    virtual void setControllerValue(int value) { m_controllerValue = value; }
    // The auto controller's template (borrowed); null without one.
    virtual void setAutoControllerTemplate(const AutoControllerTemplate* settings) { m_controllerTemplate = settings; }
    virtual const AutoControllerTemplate* getAutoControllerTemplate() const { return m_controllerTemplate; }
    virtual int getControllerValue() const { return m_controllerValue; }

    // ---- Items by weapon type (BotInputs.cpp).
    virtual void requestItemRefresh() { m_refreshItems = true; }
    virtual bool hasItemType1() const { return m_itemByType[1] != -1; }
    virtual bool hasItemType4() const { return m_itemByType[4] != -1; }
    virtual bool hasItemType2() const { return m_itemByType[2] != -1; }
    virtual bool hasItemType3() const { return m_itemByType[3] != -1; }
    virtual bool hasItemType6() const { return m_itemByType[6] != -1; }
    virtual bool hasItemType5() const { return m_itemByType[5] != -1; }
    virtual int getItemType1() const { return m_itemByType[1]; }
    virtual int getItemType4() const { return m_itemByType[4]; }
    virtual int getItemType2() const { return m_itemByType[2]; }
    virtual int getItemType3() const { return m_itemByType[3]; }
    virtual int getItemType6() const { return m_itemByType[6]; }
    virtual int getItemType5() const { return m_itemByType[5]; }
    virtual int getWrappedObject() const { return m_wrappedObject; }
    virtual void setWrappedObject(int handle) { m_wrappedObject = handle; }
    virtual int getSwitchItem() const { return m_switchItem; }
    virtual bool getFlagD() const { return m_flagD; }
    virtual void noOperationWithArgument(int) {}
    virtual void setDescription(const std::string& text) { m_description = text; }
    virtual void getDescription(std::string& text) const { text = m_description; }
    virtual void setFlagE(bool flag) { m_flagE = flag; }
    virtual bool getFlagE() const { return m_flagE; }
    virtual math::Vec3 getVehiclePosition() const;
    // On: game time + 5 s; off: disarmed.
    virtual void armDelayedSwitch(bool on);
    virtual bool isDelayedSwitchArmed() const { return m_delayedSwitchTime != 0.0; }
    virtual void refreshKitItems();
    virtual void requestRadioHelp();
    virtual void cancelRadioHelp();
    virtual void refreshItemIndexes();
    virtual void acknowledgeContact(int id);
    // Takes a pending contact; answers the record.
    virtual const ContactRecord& takeContact(bool& taken, int id, const math::Vec3& position);

    // ---- What plan statements and interpreters keep in the bot.
    // The target and the game time it was set (when it changed).
    void setTarget(int handle);
    int getTarget() const { return m_target; }
    double getTargetSince() const { return m_targetSince; }
    // Holds every trigger for 5 s of game time from now.
    void holdTrigger();
    bool isTriggerHeld() const;
    void setFriendInFrontTime(double time) { m_friendInFrontTime = time; }
    double getFriendInFrontTime() const { return m_friendInFrontTime; }
    // Around pressing and releasing a fire button; isFiring tells which
    // came last.
    void onFireStart() { m_firing = true; }
    void onFireStop() { m_firing = false; }
    bool isFiring() const { return m_firing; }
    void setFireAllowed(bool allowed) { m_fireAllowed = allowed; }
    bool isFireAllowed() const { return m_fireAllowed; }
    // Less than 0.8 s since the last stance change.
    bool isPoseChanging() const { return isStanceChangeRecent(); }
    void setTaskObject(int handle) { m_taskObject = handle; }
    int getTaskObject() const { return m_taskObject; }
    void setFiringFlag(bool flag) { m_firingFlag = flag; }
    bool getFiringFlag() const { return m_firingFlag; }
    void setArcFireFlag(bool flag) { m_arcFireFlag = flag; }
    bool getArcFireFlag() const { return m_arcFireFlag; }
    void setAssistanceComing(bool coming) { m_assistanceComing = coming; }
    bool isAssistanceComing() const { return m_assistanceComing; }
    void setTurnLock(bool lock) { m_turnLock = lock; }
    bool getTurnLock() const { return m_turnLock; }
    void setChangeVehicle(int handle) { m_changeVehicle = handle; }
    int getChangeVehicle() const { return m_changeVehicle; }
    // The next decision takes the vehicle binding again.
    void requestVehicleUpdate() { m_vehicleChanged = true; }
    // The bot is busy with a task that is no plan's (a mine it defuses).
    void setBusy(bool busy) { m_busy = busy; }
    bool isBusy() const { return m_busy; }
    // The look controller runs its scan-only update.
    void setScanOnly(bool scanOnly) { m_scanOnly = scanOnly; }
    bool isScanOnly() const { return m_scanOnly; }

    // ---- What the movement statements and their interpreters keep in the
    // bot. A movement statement reports its start (mode and game time; the
    // stored time is taken only when now is later, a stored time in the
    // future being reset to 0 first).
    void reportMovementStart(int mode);
    int getMovementMode() const { return m_movementMode; }
    double getMovementStartTime() const { return m_movementStartTime; }
    // The bot must stand still for now (the path-finding statements stop).
    void setStopRequested(bool stop) { m_stopRequested = stop; }
    bool isStopRequested() const { return m_stopRequested; }
    // The movement interpreters test end conditions (true at creation).
    void setEndConditionsEnabled(bool enabled) { m_endConditionsEnabled = enabled; }
    bool areEndConditionsEnabled() const { return m_endConditionsEnabled; }
    // The once-per-second move stamp of the ground MoveTo interpreters.
    void setMoveCheckTime(double time) { m_moveCheckTime = time; }
    double getMoveCheckTime() const { return m_moveCheckTime; }
    // The soldier MoveToObject interpreter's approach stamps.
    void setApproachStartTime(double time) { m_approachStartTime = time; }
    double getApproachStartTime() const { return m_approachStartTime; }
    void setLastApproachTime(double time) { m_lastApproachTime = time; }
    double getLastApproachTime() const { return m_lastApproachTime; }
    void setApproachRestartPending(bool pending) { m_approachRestartPending = pending; }
    bool isApproachRestartPending() const { return m_approachRestartPending; }

    // ---- Ground steering memory, kept across statements and vehicles (with
    // the tank state and the avoid side above): the object that blocks the
    // way (-1 none), where it stood when recorded and whether the blocker is
    // confirmed. Each frame the analysis reports the blocker it saw (for the
    // path follower) and the path speed routine the object that limits the
    // speed.
    int getBlocker() const { return m_blocker; }
    void setBlocker(int handle) { m_blocker = handle; }
    const math::Vec3& getBlockerPosition() const { return m_blockerPosition; }
    void setBlockerPosition(const math::Vec3& position) { m_blockerPosition = position; }
    bool isBlockerConfirmed() const { return m_blockerConfirmed; }
    void setBlockerConfirmed(bool confirmed) { m_blockerConfirmed = confirmed; }
    void reportBlocker(int handle) { m_reportedBlocker = handle; }
    int getReportedBlocker() const { return m_reportedBlocker; }
    void noteObstacle(int handle) { m_notedObstacle = handle; }
    int getNotedObstacle() const { return m_notedObstacle; }

    // ---- What the idle behaviour reads and writes: the bot's requests for
    // repair and for supply, whether it waits for them standing, and whether
    // it is kept out of the idle logic (all false at creation).
    void setRepairRequested(bool on) { m_repairRequested = on; }
    bool isRepairRequested() const { return m_repairRequested; }
    void setSupplyRequested(bool on) { m_supplyRequested = on; }
    bool isSupplyRequested() const { return m_supplyRequested; }
    void setWaitingForService(bool on) { m_waitingForService = on; }
    bool isWaitingForService() const { return m_waitingForService; }
    void setKeptOutOfIdle(bool on) { m_keptOutOfIdle = on; }
    bool isKeptOutOfIdle() const { return m_keptOutOfIdle; }

    // ---- Sensing agent and radio.
    // The look controller's agent (borrowed; null: none).
    void setSensingAgent(SensingAgent* agent) { m_sensingAgent = agent; }
    SensingAgent* getSensingAgent() const { return m_sensingAgent; }
    // Takes the bot's radio (an auto controller gets none).
    void setMessaging(std::unique_ptr<BotMessaging> messaging);

    // ---- Non-virtual operations.
    // The bot's slot (its index), read by the per-slot arrays of behaviours
    // and patterns without a virtual call.
    int getSlot() const { return m_botIndex; }
    void setPlayer(IAIPlayer* player);
    InterpreterTable* getInterpreters() const { return m_interpreters; }
    void setOnTargetTime(double time) { m_onTargetTime = time; }
    double getOnTargetTime() const { return m_onTargetTime; }
    // The end of the arc fire the fire conditions set.
    void setArcEndTime(double time) { m_arcEndTime = time; }
    double getArcEndTime() const { return m_arcEndTime; }
    // Time stamps by event index (-1000 until stamped; an index outside the
    // slots reads -1000 and is not stored). Slot 0 tells the lob aim how
    // recent the bot's last event is.
    static constexpr int kEventTimeSlots = 4;
    void setEventTime(int index, double time)
    {
        if (index >= 0 && index < kEventTimeSlots)
            m_eventTimes[index] = time;
    }
    double getEventTime(int index) const
    {
        return index >= 0 && index < kEventTimeSlots ? m_eventTimes[index] : -1000.0;
    }
    double getContactQueryTime() const { return m_contactQueryTime; }
    void setSpawnPosition(const math::Vec3& position) { m_spawnPosition = position; }
    int getValueB() const { return m_valueB; }
    float getValueA() const { return m_valueA; }
    void addBehaviour(Behaviour* behaviour, int index);
    void recomputeWeights();
    void resetInputs(bool movement, bool look, bool buttons);
    void useItem(int itemHandle, float value, bool flag);
    void applyStance();
    void updateEquipment();
    void markControlledInputs();
    // The stance gate for crouch (2) or lie (3).
    bool isStanceAllowed(bool& allowedWhenForced, int stance) const;
    void clearStanceGate();
    // Writes a marked input through the shared setter; a refused write is
    // reported once per bot.
    bool setInput(int id, float value);
    float getInput(int id) const;
    PlayerInputRecord* getPlayerInput() const { return m_inputs; }
    // A new plan replaced a different running one (the look controller's
    // flag, raised while it exists).
    void notePlanReplaced() {}
    // The value holders the statements of the running plan share, owned
    // here; the pattern that builds the next plan empties the list after
    // deleting the plan.
    std::vector<std::shared_ptr<void>>& getPlanObjects() { return m_planObjects; }

    // ---- Read by the tests and the debug output.
    const ContactRecord& getContact() const { return m_contact; }
    bool needsNewPlan() const { return m_needsNewPlan; }
    Behaviour* getBehaviourAt(int index) const;
    float getBehaviourWeight(int index) const;
    // Every slot's weight; sized with the bot, so the values never move.
    const std::vector<float>& getBehaviourWeights() const { return m_behaviourWeights; }
    const std::vector<std::vector<std::uint16_t>>& getBehaviourGroups() const { return m_behaviourGroups; }
    double getLastStanceToggle() const { return m_lastStanceToggle; }
    bool isStanceToggleInProgress() const { return m_stanceWanted; }
    int getSkippedUpdates() const { return m_skippedUpdates; }
    int getRadioRequest() const { return m_radioRequest; }
    bool isWeightTableInstalled() const { return m_weightTable != nullptr; }
    void setWeightTableEnabled(bool enabled) { m_weightTableEnabled = enabled; }

private:
    // Deletes the current plan: no plan, a new one needed.
    void dropPlan();
    // The look controller's update and one step of its own statement.
    void runLookController();
    // Lists in the decision's scratch the entries a first pass took so far
    // (every entry of the groups before group, the first taken of group),
    // all of them bound.
    void collectTaken(std::size_t group, std::size_t taken);
    // The plan's owner link to the bot.
    void ownPlan(BAPStatement* plan);
    bool isInfantry(int handle) const;
    // The handle of the player's vehicle for the bot's side; -1 without one.
    int playerVehicleHandle(bool& hasVehicle) const;
    void refreshUnitAndDefaultPlan();
    // Whether a decision queue holds the index.
    bool isQueued(int index) const;

    PlayerInputRecord* m_inputs = nullptr;
    void* m_planHook = nullptr;
    std::vector<std::shared_ptr<void>> m_planObjects;
    bool m_needsNewPlan = true;
    bool m_planIsDefault = false;
    int m_botIndex;
    BehaviourWeights m_behaviourModifiers;
    float m_valueA;
    int m_valueB;
    float m_scale = 1.0f;
    int m_team;
    int m_playerValueCode = -1;
    std::unique_ptr<BehaviourWeightTable> m_weightTable;
    BehaviourWeights m_vehicleWeights;
    std::unique_ptr<UrgencyState> m_urgencyState;
    bool m_weightTableEnabled = false;
    bool m_vehicleChanged = false;
    bool m_vehicleLost = false;
    bool m_restartDecision = false;
    bool m_spawnPending = false;
    bool m_enabled = true;
    std::vector<float> m_behaviourWeights;
    std::vector<std::vector<std::uint16_t>> m_behaviourGroups;
    std::vector<Behaviour*> m_behaviours;
    // What every decision reads or writes sits here, beside the slots and
    // the plan, so that a decision touches few lines of the bot.
    BAPStatement* m_currentPlan = nullptr;
    bool m_keepPlan = false;
    int m_vehicleHandle = -1;
    InterpreterTable* m_interpreters;
    BehaviourSelector* m_selector;
    Behaviour** m_selectorBehaviours;
    IAIPlayer* m_player = nullptr;
    std::string m_description;
    // Scratch of the decision: the entries evaluated in the first pass
    // (empty between decisions).
    std::vector<std::uint16_t> m_evaluated;
    WaypointOrder* m_waypointOrder = nullptr;
    // The order was given while the bot waited to spawn: the bindings to its
    // objects keep it until another order replaces it.
    bool m_orderAwaitsSpawn = false;
    std::unique_ptr<BehaviourOrder> m_behaviourOrder;
    std::vector<int> m_weightTableIds;
    std::vector<int> m_otherIds;
    std::uint8_t m_weightTableBehaviour = 255;
    double m_contactQueryTime = 0.0;
    math::Vec3 m_spawnPosition;
    ContactRecord m_contact;
    std::unique_ptr<PathFollowerAgent> m_pathAgent;
    std::unique_ptr<PathFollower> m_pathFollower;
    int m_areaPathFrom = -1;
    int m_areaPathTo = -1;
    bool m_hasAreaPathPoint = false;
    math::Vec3 m_areaPathPoint;
    std::unique_ptr<LookController> m_lookController;
    std::unique_ptr<BotMessaging> m_messaging;
    SensingAgent* m_sensingAgent = nullptr;
    const AutoControllerTemplate* m_controllerTemplate = nullptr;
    int m_reportedTarget = -1;
    int m_interactionTargets[4] = {-1, -1, -1, -1};
    bool m_interactionFlags[3] = {};
    int m_interactionValue = -1;
    int m_selectedObject = -1;
    double m_selectedObjectTime = 0.0;
    double m_onTargetTime;
    bool m_stanceWanted = false;
    double m_lastStanceToggle;
    int m_requestedStance = BSStand;
    int m_stanceGateObject = -1;
    bool m_crouchAllowed = false;
    bool m_crouchAllowedWhenForced = false;
    bool m_lieAllowed = false;
    bool m_lieAllowedWhenForced = false;
    int m_codeA = -1;
    bool m_airborne = false;
    math::Vec3 m_takeoffPoint;
    bool m_respawnLatch = false;
    std::shared_ptr<void> m_attachmentA;
    std::shared_ptr<void> m_attachmentB;
    double m_vehicleChangeTime = 0.0;
    bool m_useGlobalDefaultBehaviour = false;
    double m_itemUseTimer = 0.0;
    bool m_engaged = false;
    BotSquadMember* m_squadMember = nullptr;
    std::unique_ptr<SquadOrderAdapter> m_squadAdapter;
    std::unique_ptr<BotDeathListener> m_deathListener;
    std::unique_ptr<BotSpawnListener> m_spawnListener;
    int m_spawnArea = -1;
    bool m_squadFlagB = true;
    int m_pendingObjective[2] = {-1, -1};
    int m_committedObjective[2] = {-1, -1};
    math::Vec3 m_objectivePosition;
    int m_objectiveCode = -1;
    int m_skippedUpdates = 0;
    BotTimedAction m_timedAction;
    double m_timeHistory[3] = {0.0, 0.0, 0.0};
    double m_steeringTimeA = 0.0;
    double m_steeringTimeB = 0.0;
    bool m_steeringFlagA = false;
    bool m_steeringFlagB = false;
    bool m_stanceForced = false;
    int m_dodgeState = 0;
    bool m_dodgeChanged = false;
    int m_steeringCode = 0;
    double m_steeringCodeTime = 0.0;
    int m_steeringModeA = -1;
    int m_steeringModeB = -1;
    math::Vec3 m_steeringPoint;
    bool m_steeringFlagC = false;
    double m_fireTimeA = 0.0;
    double m_fireTimeB = -9999.0;
    double m_fireTimeC = -9999.0;
    bool m_fireFlagA = false;
    bool m_fireFlagB = false;
    math::Vec3 m_aimOffset;
    bool m_aimReportEnabled = false;
    math::Vec3 m_reportedAimDirection;
    math::Vec3 m_reportedAimPoint;
    double m_arcEndTime = -9999.0;
    double m_eventTimes[kEventTimeSlots] = {-1000.0, -1000.0, -1000.0, -1000.0};
    bool m_isAutoController;
    const float* m_controllerSettings = nullptr;
    int m_controllerValue = -1;
    bool m_flagD = true;
    bool m_refreshItems = true;
    // Indexed by weapon type 1 to 6 (entry 0 unused).
    int m_itemByType[7] = {-1, -1, -1, -1, -1, -1, -1};
    int m_wrappedObject = -1;
    bool m_flagE = true;
    int m_switchItem = -1;
    double m_delayedSwitchTime = 0.0;
    int m_radioRequest = -1;
    float m_playerValueA = 0.0f;
    float m_playerValueB = 0.0f;
    bool m_inputRefusalReported = false;
    int m_target = -1;
    double m_targetSince = -1000.0;
    double m_triggerHeldUntil = -1000.0;
    double m_friendInFrontTime = -1000.0;
    bool m_firing = false;
    bool m_fireAllowed = true;
    int m_taskObject = -1;
    bool m_firingFlag = false;
    bool m_arcFireFlag = false;
    bool m_assistanceComing = false;
    bool m_turnLock = false;
    int m_changeVehicle = -1;
    int m_blocker = -1;
    math::Vec3 m_blockerPosition;
    bool m_blockerConfirmed = false;
    int m_reportedBlocker = -1;
    int m_notedObstacle = -1;
    bool m_busy = false;
    int m_movementMode = -1;
    double m_movementStartTime = 0.0;
    bool m_stopRequested = false;
    bool m_endConditionsEnabled = true;
    double m_moveCheckTime = 0.0;
    double m_approachStartTime = 0.0;
    double m_lastApproachTime = 0.0;
    bool m_approachRestartPending = false;
    bool m_scanOnly = false;
    bool m_repairRequested = false;
    bool m_supplyRequested = false;
    bool m_waitingForService = false;
    bool m_keptOutOfIdle = false;
};

// Inline: every plan node asks it.
inline bool Bot::consumeDeathOrRespawn()
{
    if (!m_player || !m_player->isAlive()) {
        m_respawnLatch = true;
        return true;
    }
    if (m_respawnLatch) {
        m_respawnLatch = false;
        return true;
    }
    return false;
}

} // namespace ai
