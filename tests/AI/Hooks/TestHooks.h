#pragma once
// What the test hooks library (libbotmind_testhooks.so: the AI library's
// sources with these hooks) lets an in-process test read inside the loaded
// library. The test finds the table through the exported function
// botmindTestHooks.

#include <cstdint>

namespace ai::test {

// A copy of a bot's schedule record.
struct BotScheduleView {
    int botIndex = -1;
    int removed = 0;
    int decisionPriority = 0;
    int sensingPriority = 0;
    int decisionScore = 0;
    int updateCount = 0;
    int decisionCount = 0;
    int sensingCount = 0;
    double sinceDecision = 0.0;
    float pendingAmount = 0.0f;
    bool enabled = false;
    bool spawnPending = false;
    int vehicleHandle = -1;
    int team = 0;
};

// What drives a bot that a test steers (tests/AI/Support/BotDriver.h).
struct BotDriverView {
    // The library's bot (ai::Bot) and its input record (the game's
    // PlayerInput, which the game reads every frame as a client's input).
    void* bot = nullptr;
    void* inputs = nullptr;
    int vehicleHandle = -1;
    int team = 0;
    // The vehicle's equipment type (-1 when its record gives none) and what
    // the settings hold for that kind: behaviour entries, interpreters and
    // whether it has a look mode. A kind holding none of them leaves the
    // bot's own update nothing to write.
    int vehicleKind = -1;
    int behaviours = 0;
    int interpreters = 0;
    bool lookMode = false;
};

// One frame of a driven bot's aim (aimStep).
struct AimStepView {
    // The AimAt's direction and predicted meeting point (world), the impact
    // game time; the weapon's fire transform position and forward.
    float direction[3] = {};
    float predicted[3] = {};
    double impactTime = 0.0;
    float muzzle[3] = {};
    float forward[3] = {};
    // The errors steered on (radians) and the look inputs written.
    float pitchError = 0.0f;
    float yawError = 0.0f;
    float vertical = 0.0f;
    float horizontal = 0.0f;
    // The weapon's values the solver was loaded with.
    float muzzleSpeed = 0.0f;
    float drag = 0.0f;
    float gravityModifier = 0.0f;
    // Precision holds this frame.
    bool precise = false;
    // What was missing when aimStep answered false without solving: 1 the
    // bot's object, 2 its active weapon, 3 its ControlInfo part, 4 the
    // target; 0 otherwise.
    int missing = 0;
    // The bot's object's armament: its weapon records and the current
    // index (-1 each without an armament).
    int weaponCount = -1;
    int weaponIndex = -1;
};

// Ground steering (GroundSceneHooks.h): what the path analysis of a driven
// bot reads, and its steering memory.
struct GroundSceneView {
    static constexpr int kNearby = 8;
    // The own object's collision radius and bounds radius, and the Mobile
    // template's spaceNeededTweak.
    float ownRadius = 0.0f;
    float ownLength = 0.0f;
    float spaceNeededTweak = 0.0f;
    int tankState = 0;
    int avoidSide = 0;
    int blocker = -1;
    bool blockerConfirmed = false;
    // The objects the bot's path follower lists (the first kNearby).
    int nearbyCount = 0;
    struct Body {
        int handle = -1;
        float radius = 0.0f;
        float length = 0.0f;
        bool soldier = false;
        float position[3] = {};
    } nearby[kNearby];
};

// A bot's items (ItemsHooks.h).
struct BotItemsView;

// The tracked objects and repair sites (BridgeHooks.h).
struct TrackedObjectsView;
// What a bot's flight reads (SpecialHooks.h).
struct FleeView;
// What a bot's charge behaviour reads (SpecialHooks.h).
struct ChargeView;
// A member of an AI squad (CommanderSquadHooks.h).
struct SquadMemberTrace;
// A bot of the level's AI script as its world sees it (levelBotView).
struct LevelBotView {
    int botIndex = -1;
    int team = 0;
    bool spawnPending = false;
    bool inactive = true;
    int vehicleHandle = -1;
    // Its object's position (0/0/0 without a record).
    float position[3] = {};
    // Its waypoint order's kind (-1 without one), arrival radius and
    // current waypoint.
    int orderKind = -1;
    float arrivalRadius = 0.0f;
    bool hasWaypoint = false;
    float waypoint[3] = {};
};

// A bot's behaviour decisions (DecisionHooks.h): what its slots hold and
// what it chose.
// What a turret's sweep, aim and fire plan (TurretFireHooks.h) does now:
// state 0 another plan or none, 1 sweeping, 2 aiming and firing; the enemy
// it aims at (-1 while not); the aim-and-fire plans built since it was
// given; an enemy the bot's senses list in sight (-1 none).
struct TurretFireView {
    int state = 0;
    int target = -1;
    int firePlans = 0;
    int inSight = -1;
};

struct BotDecisionView {
    static constexpr int kSlots = 16;
    // The behaviour index chosen (-1 for none) and the game time stamped
    // with it; the bot world's game time now.
    int chosen = -1;
    double stamp = -1.0;
    double gameTime = -1.0;
    // The bot's description: the display name of the pattern that built
    // its plan last.
    char pattern[48] = {};
    // Per behaviour slot (the first kSlots of the settings' number): the
    // registry's behaviour name, whether a behaviour is bound, its pattern's
    // display name, the bot's weight, the urgency and the committed one.
    int slots = 0;
    struct Slot {
        char behaviour[32] = {};
        bool bound = false;
        char pattern[40] = {};
        float weight = 0.0f;
        float urgency = 0.0f;
        float committed = 0.0f;
    } slot[kSlots];
};

struct BotmindTestHooks {
    // The library's interface-table entry of a name; null when none.
    void* (*interfaceEntry)(const char* name);
    // The seed of the library's random generator; 0 when there is none.
    std::uint32_t (*randomSeed)();
    // Whether the object- and weapon-information tables exist.
    bool (*handleTablesExist)();
    // The number of the library's services alive now.
    int (*liveServices)();
    // The records the tables hold now: object records by kind, and weapon
    // records.
    void (*countRecords)(int* direct, int* perceived, int* weapons);
    // The kind of the record a handle names (0 direct, 1 perceived); -1 for
    // none.
    int (*recordKind)(int handle);
    // The overall strength of the record's Unit part; -1 without one.
    float (*unitStrength)(int handle);
    // The number of weapon records the record's Armament part holds; -1
    // without one.
    int (*armedWeapons)(int handle);
    // Refreshes the record at the time and answers its Unit part's overall
    // strength; -1 without a record or Unit part.
    float (*refreshedStrength)(int handle, double now);
    // Makes the information environment over the given ground rectangle for
    // two sides (the level's main loop, which would make it, is not part of
    // the library yet) and has both sides re-read their named interfaces;
    // false when one exists.
    bool (*startEnvironment)(float originX, float originZ, float width, float depth);
    // The units the side knows within radius of the point: up to capacity
    // handles into out; answers their number.
    int (*findUnits)(int side, float x, float z, float radius, int* out, int capacity);
    // A bot for the player of the index (its object for the side) with one
    // plan: a parallel of If(ObjectDistance(object, 20 m, horizontally)) {a
    // serial of two counting statements, the first finishing at once} else
    // {a 2 s wait}, and a never-taken branch with a trigger and a pose.
    // False when a plan runs already or the player has no object record.
    bool (*startPlan)(int playerIndex, int side, int objectHandle);
    // One step of the plan through the bot's interpreter table; the flags
    // as the plan reported them. False without a plan.
    bool (*stepPlan)(bool* ok, bool* finished);
    // The steps of counting statement 0 or 1; -1 without a plan.
    int (*planSteps)(int which);
    // The plan's print (as the plan dump writes it) into out; its length.
    int (*printPlan)(char* out, int capacity);
    // Deletes the plan and its bot (the game's player stays).
    void (*endPlan)();
    // Makes AIMain when there is none and runs its init (what the console
    // command AI.init will do); the init's answer, empty while the AI is not
    // initialised.
    const char* (*initAIMain)();
    // The settings' maximum number of bots; false when refused.
    bool (*setMaxBots)(int count, bool includeHumans);
    // AIMain::addBot for the player with the side's standard personality
    // and no kit; false when refused or without AIMain.
    bool (*addBot)(int playerId, int side);
    // The schedule record of the player's bot; false when it has none.
    bool (*scheduleRecord)(int playerId, BotScheduleView* out);
    // The bot manager's plan dump (Logs/BotPlans.cpp).
    bool (*writeBotPlans)();
    // The bot manager's number of bots; AIMain's count of humans; -1
    // without AIMain.
    int (*botCount)();
    int (*humanCount)();
    // The bot stepper: the bots of the players chosen (count 0: none) get,
    // at each call (the test calls it every server step), their update,
    // decision, sensing (scan and memory) and path-follower step; answers
    // how many stepped.
    void (*chooseSteppedBots)(const int* playerIds, int count);
    int (*stepBots)();
    // A bot player made by the game's effector (createBot), given an AI
    // player, its team's first spawn group and a respawn; its index and
    // team, -1 when the game made none, -2 without the game's effector.
    int (*createBotPlayer)(int* team);


    // Path finding, driven by the test while the library has no main loop.
    // The folder the path-finding manager reads its meshes from; empty
    // without a manager.
    const char* (*pathFindingFolder)();
    // Writes the test level's infantry mesh pair into that folder: a 200 m
    // square around the origin (10 m cells) split along x = 0..10 by a
    // wall with a 20 m gap at z = -10..10, and apart from it a 40 m square
    // at x = -20..20, z = 110..150. False when it could not be written.
    bool (*writeTestNavMesh)();
    // Makes the map "Infantry", the search slots and loads the meshes;
    // answers the map's island count, -1 without a manager.
    int (*startPathFinding)();
    int (*acquirePathSlot)(int owner);
    void (*releasePathSlot)(int slot, int owner);
    // The infantry request in the slot between the polygons under the two
    // points; on 2 the path's entry points (x, z pairs) go to points.
    int (*requestPath)(int slot, float ax, float az, float bx, float bz, float* points, int capacity, int* count);
    void (*updatePathFinding)(double budget);
    // Exports the running level's meshes for the navigation generator
    // through the path-finding manager (the parameters of its maps); false
    // without a manager or when the export fails.
    bool (*exportNavigation)();
    // Builds the map from the generator's output of the running level
    // (portal costs as straight lines), saves it and loads it back. Answers
    // the polygon count, -1 when the build fails, -2 when the files do not
    // load back to the same mesh, -3 when the generator's debug meshes do
    // not load one per island; `inside` gets the number of walkable
    // polygons whose centre lies within a static object's box.
    int (*buildNavigation)(const char* mapName, int* inside);
    // A strategic area for every control point of the game ("CP" and its
    // id), then the navigation-ready refresh from the game; up to capacity
    // areas as (x, y, z, half diagonal, side 1 status) into out. Answers
    // the number of areas made; -1 without the strategic object manager.
    int (*areasFromControlPoints)(float* out, int capacity);

    // Auto controllers. The settings' maximum number of auto controllers;
    // false when refused.
    bool (*setMaxAutoControllers)(int count);
    // The auto controllers manager's entries, -1 without a manager; the
    // bot manager's auto-controller bots, -1 without AIMain.
    int (*autoControllerEntries)();
    int (*autoControllerBots)();
    // The player id of the first entry that has one; -1 when none.
    int (*autoControllerPlayer)();

    // Radio. The player's bot gets its messaging over the team radio's
    // world (the bot manager does not give bots one yet); false without a
    // bot or a team radio. The bot stepper then runs its messaging too.
    bool (*giveMessaging)(int playerId);
    // The number of messages in the bot's outgoing queue; -1 without
    // messaging.
    int (*queuedMessages)(int playerId);
    // The island of map 0 under the point (-1 for none); the polygon's
    // height there into height when given.
    int (*pathIslandAt)(float x, float z, float* height);
    // The extent of map 0's meshes: min x, min z, max x, max z; false
    // without one.
    bool (*pathMeshBounds)(float* out);
    // The running level's static objects as boxes (min x, y, z, max x, y,
    // z), up to capacity into out; answers their number, -1 without the
    // game's object environment.
    int (*staticObjectBoxes)(float* out, int capacity);
    // The bot of the player (AIMain's bot manager): its stance request; a
    // write of one of its inputs (false when refused: unmarked, id outside
    // 0-63, not finite); an input as its record holds it (NaN without a
    // bot); resetInputs; count skipped updates in a row (noteSkippedUpdate
    // with true). Each false, or -1, without a bot for the player.
    bool (*botRequestStance)(int playerId, int stance, bool forced);
    bool (*botSetInput)(int playerId, int id, float value);
    float (*botInput)(int playerId, int id);
    bool (*botResetInputs)(int playerId, bool movement, bool look, bool buttons);
    int (*botSkipUpdates)(int playerId, int count);
    // The map's files read by a quad tree manager of its own, called
    // directly (the peer of the console's load); answers the island count,
    // -1 when the pair does not load.
    int (*loadQuadTreesDirect)(const char* levelFolder, const char* mapName);

    // Sensing. The player's bot's record of the information handle (of the
    // bot's side): its flags and its remembered position (x, y, z) into
    // out. 1 with a record, 0 without one, -1 when the player has no bot
    // or the bot no sensing agent.
    int (*sensingRecord)(int playerId, int handle, int* flags, float* position);
    // The carrier plan of startPlan (for the object of the handle) made the
    // default and only behaviour of the vehicle type of the player's bot
    // (AIMain's), in the settings' slot 0 (ScriptedPlans.h), and the bot
    // bound to it afresh and asked for a new plan, so that its own update
    // builds and runs the plan.
    // Answers the vehicle type, -1 without a bot or a vehicle type.
    int (*giveDefaultPlan)(int playerId, int objectHandle);
    // The steps of counting statement 0 or 1 of that plan; -1 otherwise.
    int (*givenPlanSteps)(int which);
    // The bot driver. The game's effector seats the player's bot in the
    // object (the ai::IAIObject of a vehicle or of one of its seats); false
    // without a bot, an object or the effector.
    bool (*botPutIntoObject)(int playerId, void* object);
    // What drives the player's bot now; false without a bot.
    bool (*driverView)(int playerId, BotDriverView* out);

    // Ground steering of the player's bot (vehicle 0 tank, 1 mech, 2 car).
    // One path analysis towards the horizontal direction (wx, wz) with the
    // remaining distance and the target point; out receives direction,
    // angle, motion sign and speed limit. False without a bot or when its
    // object lacks Mobile or Physical information.
    bool (*groundAnalysePath)(int playerId, int vehicle, float wx, float wz, float distance, const float* target,
                              float* out);
    // The vehicle's steer routine with the wanted speed and an analysis
    // result (direction, angle, motion sign, speed limit); false without a
    // bot or its object.
    bool (*groundSteer)(int playerId, int vehicle, float wantedSpeed, const float* analysis);
    // The hover tank's steer routine towards the horizontal direction
    // (wx, wz) with the acceleration (3 floats); false as above.
    bool (*floatingTankSteer)(int playerId, float wantedSpeed, float wx, float wz, const float* acceleration);
    // A bot's own plan. The interpreters the console's registry names,
    // added to the table of the vehicle kind of the player's bot (a taken
    // entry keeps its interpreter); answers how many of the names the table
    // then holds as the registry's own objects, -1 without a bot, its
    // object's kind, the settings or the console.
    int (*botInterpreters)(int playerId, const char* const* names, int count);
    // The plan Serial{SoldierPose(pose, forced), Trigger(button, delay,
    // released after the press), ResetControls(look), a wait of hold
    // seconds}, built once as the default behaviour of the bot's vehicle
    // kind and the kind's only behaviour (ScriptedPlans.h): the bot's next
    // update while it has no plan builds and runs it. False without a bot
    // or its kind.
    bool (*givePoseFireResetPlan)(int playerId, int pose, int button, double delay, double hold);
    // The index of the statement that plan steps next while the bot runs
    // it; -1 while it runs no such plan, -2 without a bot.
    int (*botPlanCursor)(int playerId);

    // Aircraft steering on a driven bot (BotDriverView::bot), once per
    // call as the aircraft interpreters make it: target and acceleration as
    // x, y, z; false as the steering answers (no object, no Mobile part).
    bool (*heliFlyTo)(void* bot, const float* target, float altitudeOffset, const float* acceleration);
    bool (*planeFlyTo)(void* bot, const float* target, float throttle, float clearance);
    bool (*airTransportFlyTo)(void* bot, const float* target, float altitudeOffset, const float* acceleration);
    // The bot's airborne flag (1 or 0; -1 without a bot) and its take-off
    // point into takeoffPoint (x, y, z) when given.
    int (*botFlightState)(void* bot, float* takeoffPoint);
    // The aerial height map's ground under the point; NaN while the map
    // has no grid.
    float (*aerialGround)(float x, float z);
    // Aiming (AimingHooks.h): a driven bot's AimAt at an object, one frame
    // a call.
    bool (*aimStart)(int playerId, int targetHandle, float radius);
    bool (*aimStep)(int playerId, float effort, AimStepView* out);
    void (*aimEnd)(int playerId);
    // The library's aerial height map as its file would hold it, up to
    // capacity bytes into out; answers the whole byte count, -1 without a
    // map or a grid.
    int (*aerialHeightMapBytes)(unsigned char* out, int capacity);
    // The cells of the library's aerial height map (0 without a grid), -1
    // without the map.
    int (*aerialHeightCells)();
    // Path following. The map number the record of the player's bot's
    // vehicle serves (-1 without a bot or Mobile part), with the vehicle's
    // equipment type (-1 when unread) and the map's name.
    int (*botPathMap)(int playerId, int* equipmentType, char* name, int capacity);
    // The destination of the bot's path follower; false without one.
    bool (*botSetDestination)(int playerId, float x, float y, float z);
    // The movement statements' job, in tests only: walks the bot's soldier
    // toward its follower's steering point with its yaw and throttle inputs
    // (the point written to steering as x, y, z). Answers 1 while steering, 2 arrived, 3 no
    // path, 0 while no point is ready, -1 without a follower.
    int (*botDriveAlongPath)(int playerId, float* steering);
    // Fills the bot's nearby-object list as its path follower does each
    // update (bots driven by a test are not updated by the bot manager);
    // the number of objects found, or -1 without a bot or a path follower.
    int (*groundCollectNearby)(int playerId);

    // Movement interpreters. Gives the player's bot's vehicle kind a default
    // behaviour whose plan is one movement statement to the point: form 0 a
    // MoveToFinding (arrival and slow-down radius), form 1 a plain MoveTo
    // (speed and altitude offset); the kind's only behaviour
    // (ScriptedPlans.h); false without a bot, a kind or a finite point.
    bool (*giveMovePlan)(int playerId, int form, const float* point, float first, float second);
    // 1 while that plan runs, 0 when it has ended or is not built yet, -1
    // without a bot.
    int (*movePlanRunning)(int playerId);

    // ---- Squads. The squad manager as AI.init makes it (true when one
    // exists afterwards); the player joins a squad of the side by the join
    // rule (its 1-based squad, -1 when none); the player's squad as the AI
    // sees it, with its size and leader (-1 when the player has none).
    bool (*startSquads)();
    int (*squadJoin)(int playerId, int side);
    int (*squadOf)(int playerId, int side, int* size, int* leaderId);
    // The game's commander orders the squad (1-based) of the side to attack
    // the point, as the strategic AI's order issuer would; the player's
    // squad's order state (0 none, 1 pending, 2 active; -1 without a squad)
    // with its order position (3 floats).
    bool (*commanderOrder)(int side, int squad, float x, float y, float z);
    int (*squadOrderState)(int playerId, int side, float* position);

    // Ground steering proofs (GroundSceneHooks.h): the scene and memory the
    // player's bot's ground path analysis reads now; false without a bot or
    // when its object lacks Mobile or Physical information.
    bool (*groundSceneView)(int playerId, GroundSceneView* out);

    // ---- Behaviour decisions of AIMain's bots (DecisionHooks.h). The
    // player's bot's slots and choice; false without a bot.
    bool (*botDecisionView)(int playerId, BotDecisionView* out);
    // The bot's weight table made of the factors (slot i multiplied by
    // factors[i]; slots from count on by 1) and switched on, so its weights
    // are computed afresh; false without a bot or for a factor below 0 or
    // not finite.
    bool (*botWeighBehaviours)(int playerId, const float* factors, int count);
    // The vehicle kind of the player's bot keeps no behaviour of the AI
    // scripts (ScriptedPlans.h), so only the test and the plans the hooks
    // give write the bot's inputs; answers the kind, -1 without a bot or a
    // kind.
    int (*scriptedKindOnly)(int playerId);
    // ---- Strategic AI (SAIHooks.h): the side's strategic AI stands down
    // (a player commands) or commands again, false without one; the bot's
    // home area for it (-22 without record, -100 without a strategic AI).
    bool (*saiSetDisabled)(int side, bool disabled);
    int (*saiHomeArea)(int playerId, int side);
    // ---- Running over soldiers (VehicleFireHooks.h): the player's bot's
    // vehicle kind holds only a default behaviour whose plan is one
    // RunOverObject at the target handle (ScriptedPlans.h; false without a
    // bot or a kind); 1 while that plan runs, 0 once it has ended or
    // before it is built, -1 without a bot.
    bool (*giveRunOverPlan)(int playerId, int targetHandle);
    int (*runOverPlanRunning)(int playerId);
    // ---- The bots' items (ItemsHooks.h): a bot player spawned with the
    // kit of the index; a bot's items as its world reads them, with the
    // indexes it files them under; its equipment rules of one update.
    int (*createKitBotPlayer)(int* team, int kit);
    bool (*botItemsView)(int playerId, BotItemsView* out);
    bool (*botUpdateEquipment)(int playerId);
    // ---- Tracked objects and repair sites (BridgeHooks.h): what the
    // strategic object manager tracks and marks, and the repair site nearest
    // the point for the side; false without the manager.
    bool (*trackedObjectsView)(float x, float y, float z, int side, TrackedObjectsView* out);
    // ---- Path following round blockers (FollowerDetourHooks.h): the
    // follower's upkeep as the bot manager runs it each frame (answers the
    // nearby-object count, -1 without a follower); its steering point
    // (3 floats), remaining length and the object its detour goes round,
    // answering 1 while steering, 2 once arrived, 3 without a path, 0
    // before a point, -1 without a follower. Writes no inputs.
    int (*botFollowerUpkeep)(int playerId);
    int (*botSteeringPoint)(int playerId, float* point, float* remaining, int* detourObject);
    // The follower's request step as the bot steps it (answers its request
    // state, its waypoint count in the out value; -1 without a follower);
    // a mine of the kind reported to the AI's mine manager at the point, as
    // the game's collision forwarder reports one, and the manager updated:
    // answers the island it was placed on with its polygon (-1 while
    // pending), -2 without a mine manager.
    int (*botFollowerStep)(int playerId, int* waypoints);
    int (*reportMine)(int kind, int mineId, float x, float y, float z, float size, int* polygon);
    // ---- The level's own bots (CoopHooks.h): the players of AIMain's bots
    // (not auto controllers) in bot index order, -1 without AIMain; one
    // bot's view; the game removes their players; the squad manager and
    // AIMain with its bots freed, the level's environment and maps kept.
    int (*levelBotPlayers)(int* out, int capacity);
    bool (*levelBotView)(int playerId, LevelBotView* out);
    int (*removeLevelBotPlayers)();
    bool (*dropAIMain)();
    // ---- The lob (AimingHooks.h): aimStart with the target known and out
    // of sight; each aimStep then runs the aiming wrapper first (its view's
    // predicted point is the point the wrapper aimed at).
    bool (*lobStart)(int playerId, int targetHandle, float radius);
    // ---- Area routes (AreaRouteHooks.h): the player's bot, placed in the
    // from-area as the side's strategic AI would place it, gets the move
    // target of the to-area along the side's area route between them (its
    // waypoint order). Answers the order's point count (x, y, z of up to
    // capacity points into points); -1 without a bot, -2 without the
    // strategic object manager or either area, -3 without a route, -4 when
    // the bot holds no route order afterwards. Both areas null: the points
    // the bot's route order still holds, making none.
    int (*botAreaRoute)(int playerId, int side, const char* fromArea, const char* toArea, float* points,
                        int capacity);
    // ---- A bot that only scans (ScanHooks.h): its scan-only flag set or
    // cleared (false without a bot); the type of its look statement (-1
    // without one, -2 without a bot) with a sweep's angle and direction.
    bool (*botScanOnly)(int playerId, bool scanOnly);
    int (*botLookStatement)(int playerId, float* sweepAngle, int* sweepDirection);
    // ---- The special behaviours (SpecialHooks.h): the mine's point as the
    // AI's mine manager holds it (3 floats) and its island (-1 while
    // pending or unknown), -2 without a mine manager.
    int (*mineLocation)(int mineId, float* point);
    // What the flight's urgency reads of the player's bot; false without a
    // bot or its own object.
    bool (*fleeView)(int playerId, FleeView* out);
    // ---- Commanded squads (CommanderSquadHooks.h): a bot player made for
    // the side and spawned at the point (its index; -1 none, -2 without the
    // effector, -3 another side or a point not finite); a squad member as the AI's
    // squad manager sees it (false without one); an area marked for a
    // strike for the side, as the strategic AI marks it (false without a
    // squad manager).
    int (*createSideBotPlayer)(int side, float x, float y, float z);
    bool (*squadMemberTrace)(int playerId, int side, SquadMemberTrace* out);
    bool (*squadMarkArea)(float x, float y, float z, int side);
    // ---- The level objects' records (LevelRecordsHooks.h): 1 when the
    // side's grid lists the handle within the radius of the point (units
    // and other objects), 0 when not, -1 without the environment.
    int (*sideGridHolds)(int side, int handle, float x, float y, float z, float radius);
    // ---- Squad orders relayed to the bots (RelayHooks.h): the kind of the
    // last squad order the player's bot's adapter relayed (0 attack, 1
    // defend, 2 move, 4 none; -1 without a bot).
    int (*squadAdapterOrder)(int playerId);
    // ---- The team radio (RadioHooks.h): 1 when the player's bot holds a
    // message of the kind from the sender (-1 any), 0 when not, -1 without
    // a bot or its radio.
    int (*botHeardMessage)(int playerId, int kind, int sender);
    // ---- A path planned round a mine (MinePathHooks.h): the follower's
    // waypoints (x, y, z of up to capacity; the one it steers to in
    // current), answering the count it holds (-1 without a follower); the
    // mine's marked polygons on its first placement's island in the map set
    // that read the mined material (the marked count in marked; -1 while
    // pending or unknown, -2 without a mine manager).
    int (*botFollowerWaypoints)(int playerId, float* points, int capacity, int* current);
    int (*minedPolygons)(int mineId, int set, int* marked);
    // ---- Infantry fire (InfantryFireHooks.h): the player's bot's fire
    // behaviour chooses its weapon for the target at the distance (the
    // armament index, -1 none; its first close-combat weapon's index in
    // closeCombatIndex; -2 without a bot or a fire behaviour); the index of
    // the strategic area it counts as the bot's objective (-1 none, -2
    // without a bot).
    int (*botFireWeaponChoice)(int playerId, int targetHandle, float distance, int* closeCombatIndex);
    int (*botFireObjective)(int playerId);
    // ---- Many bots moving at once (MovePlansHooks.h): each player's bot
    // gets a plan of one movement statement to its own point (six floats a
    // bot: form, x, y, z, first, second; form 0 MoveToFinding, 1 MoveTo);
    // the number given, -1 when refused (nothing given). 1 while the
    // player's bot runs that plan, 0 once ended or before it is built, -1
    // without a bot.
    int (*giveMovePlans)(const int* playerIds, const float* orders, int count);
    int (*movePlansRunning)(int playerId);
    // ---- A turret that fights on its own (TurretFireHooks.h): the kind of
    // the player's bot gets a plan that sweeps while the bot sees no enemy
    // and aims and fires at the one it sees (the kind; -1 without a bot or
    // a kind); what that plan does now (false without a bot).
    int (*giveTurretFirePlan)(int playerId);
    bool (*turretFireView)(int playerId, TurretFireView* out);
    // ---- Explosive charges (SpecialHooks.h): what the charge behaviour's
    // urgency reads of the player's bot and what its side's strategic AI
    // answers; false without a bot or its own object.
    bool (*chargeView)(int playerId, ChargeView* out);
};

using BotmindTestHooksFunction = const BotmindTestHooks* (*)();

} // namespace ai::test
