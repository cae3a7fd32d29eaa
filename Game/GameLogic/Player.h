#pragma once
// The game's player (class 50154, interface 50150): one participant of the
// game, a human on a client connection, a bot, or an auto controller (a slot
// the server drives itself: index -1 or above 255). It is not a world object
// but controls one: it holds the participant's identity, membership, life
// state, the objects it is connected to, its kit choice and unlocks, its
// input record, its score record, its voice and radio state and the values
// that travel to its own client.
//
// The operations are grouped as the player's interface table lists them;
// what only stores or returns one field is named after the field. The
// cameras, the view and the input routing (PlayerView.cpp) and the network
// state are the player's other halves. The game server reaches the player
// through its server face (PlayerServerFace.cpp).

#include "Core/Math/Vector.h"
#include "Game/Common/IPlayer.h"
#include "Game/GameLogic/PlayerControlState.h"
#include "Physics/LatencyCompensation.h"
#include "Scene/Object/AbilityRecord.h"
#include "Scene/Object/IObject.h"
#include "Scene/Object/IPlayer.h"
#include "Scene/Object/ObjectHandle.h"

#include <array>
#include <cstdint>
#include <iosfwd>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace game {

struct PlayerInput;
class PlayerInputHistory;
class PlayerScore;
class PlayerNetworkable;
class IServerPlayer;
class IItemContainer;

constexpr int kIdNetworkablePart = 1477861374; // 0x58165FFE

// The payload of the game-logic event "changed team" (8), posted before a
// player's team changes.
struct PlayerTeamChange {
    std::int32_t playerIndex = 0;
    std::int32_t team = 0;
};

// One record of an unlock table: four words.
using UnlockRecord = std::array<std::int32_t, 4>;

// The unlock-list record: the two lists setUnlockTables copies in, two
// levels and a kind.
struct PlayerUnlockList {
    world::PlayerUnlockTables tables;
    // Two levels (1.0), a kind (3) and the rest of the ability record.
    world::AbilityRecord ability;
};

// The weapon state of one position as the network state carries it.
struct WeaponSlotState {
    bool active = false;
    std::int32_t rounds = 0;
    std::int32_t fireValue = 0;
    float heat = 0.0f;
    std::uint32_t fireModeBits = 0;
    bool hasSpareMagazine = false;
};

// A marker that is sent a few times: a value and the sends left.
template <class T>
struct PlayerMarker {
    T value{};
    int sendCount = 0;
};

class Player final : public world::IPlayer, public IPlayer, public physics::ILatencyPlayer {
public:
    // Bounds of the values that travel in fixed-width network fields.
    static constexpr int kMaxKitIndex = 15;
    static constexpr int kMaxSquadId = 15;
    static constexpr int kMinTeam = -1;
    static constexpr int kMaxTeam = 2;
    static constexpr int kMinKillerIndex = -1;
    static constexpr int kMaxKillerIndex = 65535;
    static constexpr float kMaxCountValue = 255.0f;
    static constexpr int kKitFlagCount = 14;
    static constexpr std::uint32_t kMaxPing = 1023;
    static constexpr std::uint32_t kMaxViewDelay = 512;
    static constexpr std::uint32_t kDyingFlag = 0x20;

    explicit Player(int index = -1);

    // 1. Reference counting and identity.
    int addRef() override;
    int getRefCount() override;
    int release() override;
    void* queryInterface(int interfaceId) override;
    int getClassId() override { return 50154; }

    // 2.
    void setName(const std::string& name) override;
    const std::string& getName() override { return m_name; }
    // 3.
    void changeFlags(world::PlayerFlagMasks setClear) override;
    bool hasFlags(world::PlayerFlagMasks requiredForbidden) override;
    // 4.
    void noOperation2(int, int) {}
    // 5. View distance update and the input handlers: PlayerView.cpp.
    void updateViewDistance(float dt);
    // The setting GSViewDistance (500 when missing).
    float getViewDistance();
    // Aims the view distance at a target (0: the camera's default) over the
    // seconds given (0: at once); nothing without a camera.
    void setViewDistance(float target, float seconds);
    float getCurrentViewDistance() const { return m_viewDistance; }
    float getViewDistanceTarget() const { return m_viewDistanceTarget; }
    // Routes one step's input: penalty, commander screen, free camera, the
    // controlled object and its firearm in position 0.
    void handleInput(PlayerInput& input, float dt, int flags);
    // Blocks fire inputs the held firearms cannot take, and forces a reload
    // while asked to.
    void filterInput(PlayerInput& input, bool predicted);
    // Passes one step's record through the gun sway of the firearm in
    // position 0 of the controlled object (its look axes change in place).
    void forwardToFirearm(PlayerInput& input, float dt);
    // Selects the next (forward) or previous occupied item slot of the
    // container, wrapping around its eight slots; false when the container
    // does not cycle or no other slot could be selected.
    bool cycleSelectedItem(IItemContainer* container, bool forward);
    void setForceReload(bool on) { m_forceReload = on; }
    // The input a firearm is handling for the player (64: none).
    int getCurrentInput() override { return m_currentInput; }
    void setCurrentInput(int input) override { m_currentInput = input; }
    int getPingMs() override { return getPing(); }
    bool isAiPlayer() override { return m_isAI; }
    // The ability part of the unlock-list record, as the worn kit fills it.
    void resetAbilityRecord() override { m_unlockList.ability = world::AbilityRecord(); }
    void mergeAbilityRecord(const world::AbilityRecord& record) override
    {
        world::mergeAbilityRecord(m_unlockList.ability, record);
    }
    void setKitFlag(bool on) override { m_kitFlag = on; }
    // The flag the kit clears is the weapons' restock permission.
    bool hasRestockPermission() override { return m_kitFlag; }
    // A resupply is event B.
    void noteResupplied(unsigned tick, bool flag) override { setEventB(tick, flag); }
    void setNoMovementTime(float seconds) override;
    // The first tick at which the player may move again.
    unsigned getNoMovementUntilTick() const { return m_noMovementUntilTick; }
    bool isHeldStill() override;
    void setVisibilityValue(float value) override { m_visibilityValue = value; }
    float getVisibilityValue() override { return m_visibilityValue; }
    bool getKitFlag() const { return m_kitFlag; }
    // 6.
    world::IObject* getVehicle() override;
    bool setVehicle(world::IObject* object, int position, bool quiet) override;
    int getVehiclePosition() const { return m_vehiclePosition; }
    int getIndex() override { return m_index; }
    void setIndex(int index) override;
    // 7.
    void setIsRemote(bool remote) { m_isRemote = remote; }
    bool isRemote() override { return m_isRemote; }
    void setIsAI(bool ai);
    bool isAI() const { return m_isAI; }
    bool isAIPlayer() const override { return m_isAI; }
    bool isAutoController() override { return m_isAutoController; }
    // The mines the player knows of: the indicated mines, one scan of the
    // world a game second shared by every player.
    void getKnownMines(std::vector<world::IObject*>& out) override;
    void setIsAlive(bool alive) override;
    bool isAlive() override { return m_isAlive; }
    void setSecondLifeFlag(bool on) { m_secondLifeFlag = on; }
    bool getSecondLifeFlag() const { return m_secondLifeFlag; }
    void setSuicide(bool on) override { m_suicide = on; }
    bool getSuicide() const { return m_suicide; }
    bool isConnected() override { return m_isConnected; }
    void setIsConnected(bool connected) override;
    // 8.
    float getRespawnLevel() const { return m_respawnLevel; }
    void noOperation8() {}
    PlayerInput* getInput() { return m_input.get(); }
    PlayerInput* getAIInput() { return m_aiInput.get(); }
    // 9.
    void setDefaultVehicle(world::IObject* object) override;
    world::IObject* getDefaultVehicle() override;
    world::IObject* getFreeCamera() override { return m_freeCamera.get(); }
    // While set the player looks through its free camera.
    bool isFreeCameraActive() const { return m_freeCameraActive; }
    // Switching on is ignored while the commander screen is open; the free
    // camera then flies (mode 1). PlayerView.cpp.
    void setFreeCameraActive(bool on);
    void toggleFreeCamera() { setFreeCameraActive(!m_freeCameraActive); }
    void flipFreeCameraView() override { toggleFreeCamera(); }
    bool isCommanderScreenActive() const { return m_commanderScreenActive; }
    // Closing the screen also leaves the commander view.
    void setCommanderScreenActive(bool on);
    bool isCommanderViewActive() const { return m_commanderViewActive; }
    // Sets the overhead flag to the same value first.
    void setCommanderViewActive(bool on);
    // Commander with the screen open and the view active.
    bool isCommanderViewShown() const { return m_isCommander && m_commanderScreenActive && m_commanderViewActive; }
    bool getOverheadFlag() const { return m_overheadFlag; }
    void setOverheadFlag(bool on) { m_overheadFlag = on; }
    void setOverheadViewFlag(bool on) override { m_overheadFlag = on; }
    bool isUsingOverheadView() override { return m_usingOverheadView; }
    void setUsingOverheadView(bool on) override { m_usingOverheadView = on; }
    // 10. A counter of the player's client frames, and the count value.
    int getFrameCounter() const { return m_frameCounter; }
    void incrementFrameCounter() { ++m_frameCounter; }
    void decrementFrameCounter() { --m_frameCounter; }
    void resetFrameCounter() { m_frameCounter = 0; }
    float getCountValue() const { return m_countValue; }
    // Refused (logged once) outside 0..255 or not finite.
    bool setCountValue(float value);
    // 11.
    // Refused (logged once) outside -1..2.
    bool setTeam(int team) override;
    int getTeam() override { return m_team; }
    unsigned getSpawnTick() const override { return m_spawnTick; }
    void setSpawnTick(int tick) override { m_spawnTick = static_cast<unsigned>(tick); }
    // Seconds until the player may spawn, at least 0.
    float getTimeToSpawn();
    float getManDownTimeToSpawn();
    // The script attribute "tts": the spawn tick that lies seconds ahead.
    void setTimeToSpawn(float seconds);
    void setIsManDown(bool manDown) override;
    bool isManDown() const override { return m_isManDown; }
    unsigned getManDownTick() const override { return m_isManDown ? m_manDownTick : 0; }
    // 12.
    // Refused (logged once) outside 0..15.
    bool setSquadId(int squad) override;
    int getSquadId() override { return m_squadId; }
    void setIsCommander(bool commander) override;
    bool isCommander() override { return m_isCommander; }
    void setUavAvailable(bool on) { m_abilities[0] = on; }
    bool getUavAvailable() const { return m_abilities[0] && (m_isCommander || m_isSquadLeader); }
    void setScanAvailable(bool on) { m_abilities[1] = on; }
    bool getScanAvailable() const { return m_abilities[1] && (m_isCommander || m_isSquadLeader); }
    // The six commander ability flags (UAV available, scan available,
    // satellite station, artillery, UAV station, orbital strike present) and
    // the four health levels of those assets, as the team's commander
    // assets last reported them. The first two count only while the player
    // commands or leads a squad.
    enum CommanderAbility : int {
        CAUavAvailable = 0,
        CAScanAvailable,
        CASatelliteStation,
        CAArtillery,
        CAUavStation,
        CAOrbitalStrike,
    };
    void setCommanderAbility(int ability, bool present)
    {
        if (ability >= 0 && ability < 6)
            m_abilities[ability] = present;
    }
    bool getCommanderAbility(int ability) const
    {
        if (ability < 0 || ability >= 6)
            return false;
        if (ability <= CAScanAvailable && !m_isCommander && !m_isSquadLeader)
            return false;
        return m_abilities[ability];
    }
    void setCommanderAbilityLevel(int level, float value)
    {
        if (level >= 0 && level < 4)
            m_abilityLevels[level] = value;
    }
    float getCommanderAbilityLevel(int level) const { return level >= 0 && level < 4 ? m_abilityLevels[level] : 0.0f; }
    // The time the player stopped commanding, and the commander minutes.
    void setCommanderBarTime(double time) { m_commanderBarTime = time; }
    double getCommanderBarTime() const override { return m_commanderBarTime; }
    void setCommanderBarMinutes(double minutes) override { m_commanderBarMinutes = minutes; }
    double getCommanderBarMinutes() const override { return m_commanderBarMinutes; }
    bool takesPartInVotes() override { return m_takesPartInVotes; }
    void setTakesPartInVotes(bool on) override { m_takesPartInVotes = on; }
    void setIsSquadLeader(bool leader) override;
    bool isSquadLeader() override { return m_isSquadLeader; }
    void setIsInsideCP(bool inside) { m_isInsideCP = inside; }
    bool getIsInsideCP() const { return m_isInsideCP; }
    // 13. Orders: the squad record's; 0 or the zero vector without one.
    math::Vec3 getOrderPosition();
    void setOrderRadius(int radius) { m_orderRadius = radius; }
    int getOrderRadius() const { return m_orderRadius; }
    bool ifAcceptedOrder();
    bool ifAcceptedAttackDefendOrder();
    void setOrderPoint(int point);
    int getOrderPoint();
    void setMaxOrderPoint(int point);
    int getMaxOrderPoint();
    // 14.
    void setReservedFlag(bool on) { m_reservedFlag = on; }
    bool getReservedFlag() const { return m_reservedFlag; }
    void setSgr(int sgr) override { m_sgr = sgr; }
    int getSgr() const { return m_sgr; }
    int getSpawnGroup() override { return m_sgr; }
    void setViewDelay(int ms) override;
    int getClientDelay() override { return static_cast<int>(m_viewDelay); }
    void setPing(int ms) override;
    int getPing() override { return static_cast<int>(m_ping); }
    // Refused (logged once) outside 0..15.
    bool setKitIndex(int kit) override;
    int getKitIndex() override { return m_kitIndex; }
    PlayerScore* getScore() { return m_score.get(); }
    void setFholder(bool on) { m_fholder = on; }
    bool getFholder() const { return m_fholder; }
    // 15. Cameras: PlayerView.cpp.
    world::IObject* getCamera(bool ignoreFreeCamera);
    world::IObject* getCamera() override { return getCamera(false); }
    void setActiveCamera(world::IObject* camera) { m_activeCamera = camera; }
    bool isLocalFirstPerson();
    double getConnectTimeSeconds() const { return m_connectTime; }
    float getConnectTime() override { return static_cast<float>(m_connectTime); }
    void* getNetworkable() { return m_networkable; }
    // 16. The control state: the network state's half.
    bool writeControlState(net::BitStream& stream, world::IObject* object) override;
    bool readControlState(net::BitStream& stream, world::IObject* object) override;
    void resetForRound() override;
    // 17.
    void setWeaponSlotActive(int slot, bool active);
    bool getWeaponSlotActive(int slot) const;
    // Slot 0's getter also reports a pending weapon state.
    bool getWeaponSlot0State() const { return m_weaponSlots[0].active || m_weaponResend; }
    void setIsSprinting(bool on) { m_isSprinting = on; }
    bool isSprinting() const { return m_isSprinting; }
    void setWasSprinting(bool on) { m_wasSprinting = on; }
    bool wasSprinting() const { return m_wasSprinting; }
    void requestWeaponStateResend() { m_weaponResend = true; }
    bool takeWeaponStateResend();
    // The control figures of each position's weapon, through IFireArm.
    void captureControlFigures(int slots, world::IObject* object);
    void captureWeaponState();
    const WeaponSlotState& getWeaponSlotState(int slot) const { return m_weaponSlots[slot < 0 || slot > 2 ? 0 : slot]; }
    // What the own client last read of the soldier's health (0..255 of its
    // maximum, 0 without an armored soldier) and of the lead weapon's zoom
    // charge (-1 without a zoom).
    int getControlHealthByte() const { return m_controlHealthByte; }
    float getControlZoomCharge() const { return m_controlZoomCharge; }
    const PlayerControlFigures& getControlFigures(int slot) const { return m_controlFigures[slot < 0 || slot > 2 ? 0 : slot]; }
    int getWeaponChangeCounter() const { return m_weaponChangeCounter; }
    void setRespawnPulse(bool on);
    bool takeRespawnPulse();
    // 18.
    void setMarkerDirection(const math::Vec3& direction) override;
    const PlayerMarker<math::Vec3>& getMarkerDirection() const { return m_directionMarker; }
    void setMarkerRange(float range);
    const PlayerMarker<float>& getMarkerRange() const { return m_rangeMarker; }
    std::uint8_t getStatusBits() const { return m_statusBits; }
    void setStatusBits(std::uint8_t bits) { m_statusBits = bits; }
    bool hasStatusBit(int bit) const { return bit >= 0 && bit < 8 && (m_statusBits >> bit) & 1; }
    void setMarkDouble(double value) { m_doubles18[0] = value; }
    double getMarkDouble() const { return m_doubles18[0]; }
    void setValue18a(int value) { m_values18[0] = value; }
    int getValue18a() const { return m_values18[0]; }
    void setValue18b(int value) { m_values18[1] = value; }
    int getValue18b() const { return m_values18[1]; }
    void noOperation18a(int) {}
    void noOperation18b(int) {}
    void noOperation18c(int) {}
    bool answersTrue18() { return true; }
    // 19.
    void setEventA(unsigned tick, bool flag1, bool flag2);
    unsigned getEventTickA() const { return m_eventTicks[0]; }
    void setEventB(unsigned tick, bool flag);
    unsigned getEventTickB() const { return m_eventTicks[1]; }
    void setEventC(unsigned tick, bool flag);
    unsigned getEventTickC() const { return m_eventTicks[2]; }
    void setEventTickD(unsigned tick) { m_eventTicks[3] = tick; }
    unsigned getEventTickD() const { return m_eventTicks[3]; }
    bool getEventFlag(int n) const { return n >= 0 && n < 4 && m_eventFlags[n]; }
    // 20. Unlocks.
    UnlockRecord* getSelectedUnlocks(int kit, int team);
    int getSelectedUnlockWord(int kit, int team, int word);
    void setSelectedUnlocks(int kit, int team, const UnlockRecord& words);
    void setSelectedUnlockBit(int kit, int team, int word, int bit, bool on);
    void setSelectedUnlockWord(int kit, int team, int word, int value);
    void setUnlockList(const PlayerUnlockList& list) { m_unlockList = list; }
    const PlayerUnlockList& getUnlockList() const { return m_unlockList; }
    void resetUnlockList();
    bool hasFieldUnlock(int kit, int team, int word, int bit);
    int getFieldUnlockWord(int kit, int team, int word);
    void setFieldUnlockBit(int kit, int team, int word, int bit);
    void setFieldUnlockWord(int kit, int team, int word, int value);
    void setUnlockTables(const world::PlayerUnlockTables& tables) override;
    const world::PlayerUnlockTables& getUnlockTables() const override { return m_unlockList.tables; }
    // The index of the highest bit of the unbroken run of set bits from bit
    // 0 of the unlock-level word (0..7), -1 when bit 0 is clear.
    int getUnlockLevel(int kit, int team, int word) override;
    void clearSelectedUnlocks(int kit, int team);
    // Every record of the other player's tables is merged in (OR).
    void mergeUnlockTables(const Player& other);
    void setUnlockCounter(int value) override;
    int getUnlockCounter() const override { return m_unlockCounter; }
    int getUnlockLevelWord(int kit, int team, int word);
    void setUnlockLevelWord(int kit, int team, int word, int value);
    // 21.
    void setAddress(const std::string& address) { m_address = address; }
    const std::string& getAddress() const { return m_address; }
    bool getVoipOn() const { return m_voipOn; }
    std::uint16_t getVoipSession() const override { return m_voipSession; }
    void setVoipSession(std::uint16_t session) override { m_voipSession = session; }
    bool getVoipMuted() const { return m_voipMuted; }
    bool isTalking();
    double getLastTalkTime() const { return m_lastTalkTime; }
    double getTalkTimeout() const { return m_talkTimeout; }
    void setVoipMuted(bool muted) override;
    void setTalking(bool talking);
    void setVoipOn(bool on) override;
    // Set at construction: the first update of the local player takes its
    // voice on/off from the game logic's voice setting and clears it.
    void setVoiceStartFlag(bool on) { m_voipFlags[0] = on; }
    bool getVoiceStartFlag() const { return m_voipFlags[0]; }
    void setVoipFlagB(bool on) { m_voipFlags[1] = on; }
    bool getVoipFlagB() const { return m_voipFlags[1]; }
    void setVoipValue(int value) { m_voipValue = value; }
    int getVoipValue() const { return m_voipValue; }
    int getProfileId() override { return m_profileId; }
    void setProfileId(int id) { m_profileId = id; }
    const std::string& getAuthText() const { return m_authText; }
    void setAuthText(const std::string& text) { m_authText = text; }
    // Refused (logged once) outside -1..65535.
    bool setKillerIndex(int index) override;
    int getKillerIndex() const override { return m_killerIndex; }
    // 22.
    bool createFreeCamera() override;
    // The spam count has reached the server's radioMaxSpamFlagCount.
    bool isRadioBlocked() const;
    // A commander's count is stored as 0.
    void setRadioSpamCount(int count);
    int getRadioSpamCount() const { return m_radioSpamCount; }
    void setRadioSecondCount(int count) { m_radioSecondCount = count; }
    int getRadioSecondCount() const { return m_radioSecondCount; }
    void setLastRadioTime(float time) { m_lastRadioTime = time; }
    float getLastRadioTime() const { return m_lastRadioTime; }
    void resetRadioSpam();
    // Appends the objects currently reported to the player as near.
    void collectProximityObjects(std::vector<world::IObject*>& out);
    // Parts of the per-step update (server): the commander ability values
    // from the team's commander assets, the kit abilities that work from
    // inside a vehicle, and the warnings of marked objects near the
    // player's vehicle (notices 62 and 63).
    void refreshCommanderAbilities();
    void updateKitAbilities();
    void updateProximityWarnings();
    void clearProximityWarnings();
    float getProximityTimer() const { return m_proximityTimer; }
    // A value that each update lowers by its rate per second, down to 0.
    void setDecayingValue(float value) { m_decayingValue = value; }
    float getDecayingValue() const { return m_decayingValue; }
    void setDecayRate(float rate) { m_decayRate = rate; }
    float getDecayRate() const { return m_decayRate; }
    bool getFlag22() const { return m_flag22; }
    void setFlag22(bool on) { m_flag22 = on; }
    void noOperation22() {}
    void setFloat22(float value) { m_float22 = value; }
    float getFloat22() const { return m_float22; }
    void setPenaltyTime(float seconds);
    bool isPenaltyOver();
    // 23.
    // The state flag of the first armor found from the vehicle upward.
    bool getVehicleArmorState();
    bool canSelectWeapon(world::IObject* object, bool force) override;
    void setKitAllowed(bool allowed);
    // kit -1: the current kit; an index outside the flags is not allowed.
    bool isKitAllowed(int kit);
    bool isUsingSoldierSpecial();
    // Tells every client that the automatic weapon of the player's vehicle
    // fires; false without a vehicle or a game server.
    bool sendAutoControllerFire();
    int getTotalDogtagCount() override { return m_totalDogtagCount; }
    void setTotalDogtagCount(int count) override { m_totalDogtagCount = count; }
    void setFlag23(bool on) { m_flag23 = on; }
    bool getFlag23() const { return m_flag23; }
    void setIsSpectator(bool spectator) override { m_isSpectator = spectator; }
    bool isSpectator() const { return m_isSpectator; }
    bool getIsSpectator() override { return m_isSpectator; }
    // The answer text: empty when the player was moved.
    std::string movePlayer(const math::Vec3& position);

    // The save interface: the console lines that recreate the player.
    bool saveConsoleLines(std::ostream& stream);

    // The player's main object: its vehicle, or the main object the
    // vehicle's control side stands for. Null without a vehicle.
    static world::IObject* getMainObject(Player& player);

    // What the network layer and latency compensation ask beside the above.
    PlayerInputHistory* getInputHistory() override { return m_inputHistory.get(); }
    float getLatencyCompensation() override { return 0.0f; }
    bool isInCommanderView() override { return m_commanderViewActive; }
    bool getCameraTransform(math::Mat4& transform) override;
    float getFieldOfView() override;

    // The world's remaining questions.
    void setFieldOfView(float fieldOfView, float time) override;
    bool getFlyByFlag() override { return m_flyBy; }
    int getFollowedPlayerIndex() override { return m_followedPlayer; }
    int getNetworkId() override;
    void setKitVariantFlag(bool flag) override { m_kitVariant = flag; }
    bool getKitVariantFlag() override { return m_kitVariant; }
    // Game seconds of the last kit pick-up.
    float getKitPickupTime() override { return m_kitPickupTime; }
    void setKitPickupTime(float seconds) override { m_kitPickupTime = seconds; }
    // The score record's heal, repair and replenish pools (ScorePool); an
    // amount that is not finite, or a pool outside them, is refused.
    void addScorePoints(int pool, float points) override;
    void countShot(int weaponTemplateId, int rounds) override;
    // A projectile's first counted hit, under the launcher's template id; a
    // hit without a projectile object counts too.
    void countProjectileHit(int launcherTemplateId, world::IObject* projectile) override;
    bool takeScorePoints(int pool, float points) override;
    int getKitSlotValue(int team, int kit, int slot) override { return getSelectedUnlockWord(kit, team, slot); }
    void setKitSlotValue(int team, int kit, int slot, int value) override { setSelectedUnlockWord(kit, team, slot, value); }
    int getTeamSlotValue(int team, int slot) override;
    void setTeamSlotValue(int team, int slot, int value) override;
    int getRadarValue() override { return m_radarValue; }
    bool getRadarFlag() override { return m_radarFlag; }
    void setUnlockLevel(int kit, int team, int word, int level) override;
    bool isInvitedToSquad(int squad) override;
    void setSquadInvites(std::uint32_t mask) override { m_squadInvites = mask; }
    std::uint32_t getSquadInvites() const { return m_squadInvites; }
    ScoreKeys getScoreKeys() override;
    void update(float dt) override;
    void onLevelLoaded() override {}
    void onBecameLocalPlayer() override {}
    void setAutoControllerActive(bool on) { m_autoControllerActive = on; }
    bool isAutoControllerActive() const { return m_autoControllerActive; }
    void setUpdateMark(bool on) { m_updateMark = on; }
    bool hasUpdateMark() const { return m_updateMark; }
    void setLastExitTime(float seconds) override { m_lastExitTime = seconds; }
    float getLastExitTime() const override { return m_lastExitTime; }
    float getOutsideCombatAreaTime() const override { return m_outsideCombatAreaTime; }
    void setOutsideCombatAreaTime(float seconds) override { m_outsideCombatAreaTime = seconds; }

    // The objects whose networkables name this player as their owner.
    const std::vector<world::ObjectHandlePtr>& getOwnedObjects() const { return m_ownedObjects; }

private:
    friend class PlayerNetworkable;
    ~Player() override;

    // The records of one team's table by key 0 to kMaxKitIndex, with the
    // keys that hold one.
    struct UnlockTable {
        std::array<UnlockRecord, kMaxKitIndex + 1> records{};
        std::uint32_t present = 0;
        // The key's record; null when the key holds none.
        UnlockRecord* find(int key)
        {
            return key >= 0 && key <= kMaxKitIndex && (present >> key & 1u) ? &records[key] : nullptr;
        }
        // The key's record, made (all words 0) when it has none; key is
        // 0 to kMaxKitIndex.
        UnlockRecord& at(int key)
        {
            if (!(present >> key & 1u)) {
                present |= 1u << key;
                records[key] = UnlockRecord{};
            }
            return records[key];
        }
    };
    // The table of the team (1 or 2); null for another team.
    UnlockTable* selectedTable(int team);
    UnlockTable* fieldTable(int team);
    UnlockTable* levelTable(int team);
    // The record of the kit template key the game logic gives for (team,
    // kit); null when it gives none.
    UnlockRecord* keyedRecord(UnlockTable* table, int team, int kit);
    bool setVehicleInternal(world::IObject* object, int position);
    // Unregisters and destroys the free camera (PlayerView.cpp).
    void destroyFreeCamera();
    void releaseOwnedObjects();
    void takeOwnedObjects(world::IObject* root);
    bool isLocalPlayer();
    // True on the game server (or where no game logic says otherwise).
    static bool isOnServer();
    void sendVoiceRouting();
    void notifyNametagManager();
    // Logs the first refusal of each bounded setter once.
    void logRefusal(int which, const char* what, double value);

    class ServerFace;
    static IServerPlayer* makeServerFace(Player& player);
    static void deleteServerFace(IServerPlayer* face);

    int m_refs = 1;
    std::unique_ptr<world::ConsoleSaveableOf<Player>> m_saveFace;
    IServerPlayer* m_serverFace = nullptr;
    PlayerNetworkable* m_networkable = nullptr;

    // Identity and connection.
    int m_index = -1;
    bool m_isAutoController = true;
    std::string m_name;
    std::uint32_t m_flags = 0;
    bool m_isRemote = false;
    bool m_isAI = false;
    bool m_isConnected = false;
    double m_connectTime = -1.0;
    int m_profileId = 0;
    std::string m_address = "N/A";
    std::string m_authText;
    std::uint32_t m_ping = 0;
    std::uint32_t m_viewDelay = 0;
    bool m_isSpectator = false;

    // Membership.
    int m_team = -1;
    int m_squadId = 0;
    bool m_isCommander = false;
    bool m_isSquadLeader = false;
    std::array<bool, 6> m_abilities{};
    std::array<float, 4> m_abilityLevels{};
    double m_commanderBarTime = 0.0;
    double m_commanderBarMinutes = 0.0;
    bool m_takesPartInVotes = true;
    bool m_isInsideCP = false;
    int m_orderRadius = 80;
    int m_sgr = 0;
    bool m_fholder = false;
    int m_totalDogtagCount = 0;
    std::uint32_t m_squadInvites = 0;

    // Life state.
    bool m_isAlive = false;
    bool m_secondLifeFlag = true;
    bool m_suicide = false;
    bool m_isManDown = false;
    unsigned m_manDownTick = 0;
    unsigned m_spawnTick = 0;
    unsigned m_penaltyTick = 0;
    int m_penaltyValue = 0;
    bool m_isSprinting = false;
    bool m_wasSprinting = false;
    bool m_respawnPulse = false;
    float m_respawnLevel = 0.0f;
    float m_visibilityValue = 1.0f;

    // Objects.
    world::ObjectHandlePtr m_vehicle;
    int m_vehiclePosition = -1;
    world::IObject* m_activeCamera = nullptr;
    world::ObjectHandlePtr m_defaultVehicle;
    world::ObjectHandlePtr m_freeCamera;
    bool m_freeCameraActive = true;
    bool m_commanderScreenActive = false;
    bool m_commanderViewActive = false;
    bool m_overheadFlag = false;
    bool m_usingOverheadView = false;
    float m_viewDistanceTarget = 0.0f;
    float m_viewDistance = 0.0f;
    float m_viewDistanceRate = 0.0f;
    // The field of view in radians, current and target (0 for the camera's
    // own), and the rate at which the current one moves to the target.
    float m_fieldOfView = 0.0f;
    float m_fieldOfViewTarget = 0.0f;
    float m_fieldOfViewRate = 0.0f;
    // The camera's own field of view for 0, else the value.
    float resolveFieldOfView(float value);
    void updateFieldOfView(float dt);
    bool m_forceReload = false;
    std::vector<world::ObjectHandlePtr> m_ownedObjects;
    // The proximity set: each object with its network id and its state
    // (0 new, 1 seen again, 2 reported).
    struct ProximityEntry {
        world::ObjectHandlePtr handle;
        world::IObject* object = nullptr;
        int networkId = -1;
        int state = 0;
    };
    std::vector<ProximityEntry> m_proximity;
    float m_proximityTimer = 0.0f;
    float m_decayingValue = 0.0f;
    float m_decayRate = 10.0f;

    // Input.
    std::unique_ptr<PlayerInput> m_input;
    std::unique_ptr<PlayerInput> m_aiInput;
    std::unique_ptr<PlayerInputHistory> m_inputHistory;
    int m_currentInput = 64;
    bool m_kitFlag = false;
    unsigned m_noMovementUntilTick = 0;
    int m_frameCounter = 0;

    // Score and unlocks.
    std::unique_ptr<PlayerScore> m_score;
    int m_kitIndex = 0;
    std::array<bool, kKitFlagCount> m_kitAllowed{};
    bool m_kitVariant = false;
    UnlockTable m_selectedUnlocks[2];
    UnlockTable m_fieldUnlocks[2];
    UnlockTable m_unlockLevels[2];
    PlayerUnlockList m_unlockList;
    std::array<std::array<std::int32_t, 4>, 2> m_teamSlotValues{};
    int m_unlockCounter = 0;

    // Voice.
    bool m_voipOn = false;
    std::uint16_t m_voipSession = 0;
    bool m_voipMuted = false;
    double m_lastTalkTime = 0.0;
    double m_talkTimeout = 0.5;
    int m_voipValue = 0;
    std::array<bool, 2> m_voipFlags{true, false};

    // Radio spam.
    int m_radioSpamCount = 0;
    int m_radioSecondCount = 0;
    float m_lastRadioTime = -1.0f;

    // Network support.
    std::uint8_t m_statusBits = 0;
    int m_killerIndex = -1;
    float m_countValue = 0.0f;
    float m_countValueBeside = 0.0f;
    std::array<unsigned, 4> m_eventTicks{};
    std::array<bool, 4> m_eventFlags{};
    std::array<WeaponSlotState, 3> m_weaponSlots{};
    std::array<PlayerControlFigures, 3> m_controlFigures{};
    int m_controlHealthByte = 0;
    float m_controlZoomCharge = -1.0f;
    int m_weaponChangeCounter = 0;
    bool m_weaponResend = false;
    PlayerMarker<math::Vec3> m_directionMarker;
    PlayerMarker<float> m_rangeMarker;
    double m_markerFloat = -99999.0;
    std::array<double, 2> m_doubles18{0.0, -1.0};
    std::array<int, 2> m_values18{};
    int m_radarValue = 0;
    bool m_radarFlag = false;

    // Stored-only values.
    bool m_spectatorGroupFlag = true;
    float m_float22 = 1.0f;
    bool m_reservedFlag = false;
    bool m_flag22 = false;
    bool m_flag23 = false;
    bool m_flyBy = false;
    int m_followedPlayer = -1;
    bool m_autoControllerActive = false;
    bool m_updateMark = false;
    float m_lastExitTime = 0.0f;
    float m_kitPickupTime = 0.0f;
    float m_outsideCombatAreaTime = 0.0f;
    unsigned m_specialTick = ~0u;
    bool m_specialCached = false;
    std::uint32_t m_refusalsLogged = 0;
};

} // namespace game
