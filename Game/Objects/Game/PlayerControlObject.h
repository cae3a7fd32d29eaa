#pragma once
// PlayerControlObject: the runtime object of a vehicle and of every
// controllable part of one (a turret, a gunner or passenger seat). Each such
// object in a vehicle's tree is a position with its own occupant, cameras,
// weapons in three fire groups and exit point; the root also keeps the
// registry of all positions and registers the vehicle with the game rules.
// This file holds the object's data, its position ids, cameras, input
// parts, weapons, ducking, the object cache and the lifecycle.

#include "Core/DebugMessage.h"
#include "Game/Objects/Base/Bundle.h"
#include "Game/Objects/Game/PlayerControlObjectTemplate.h"
#include "Game/Objects/Game/SprintState.h"
#include "Scene/Object/IPlayerControlObject.h"
#include "Scene/Object/ObjectHandle.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace anim {
class AnimationSystemInstance;
}

namespace world {
class IArmorComponent;
}

namespace game {

// Object events of a position.
enum PlayerControlObjectEvent : int {
    PCEFired = 6,
    PCEDestroyed = 24,
    PCEAbandonedCheck = 29,
    PCESprintRequest = 41,
    PCESprintClear = 42,
    PCESettle = 70,
};

// Template classes the position looks for in its tree.
enum PlayerControlObjectPartClass : int {
    PCPCamera = 38002,
    PCPEngine = 38006,
    PCPFloatingBundle = 38008,
    PCPRotationalBundle = 38013,
    PCPSpring = 38017,
    PCPMechLegs = 38018,
    PCPWing = 38019,
    PCPForceObject = 38025,
    PCPSpawnPoint = 38033,
    PCPSoldier = 38035,
    PCPLadderContainer = 40006,
    PCPParachute = 50600,
};

// The AI channel's events of a player entering and leaving a position.
constexpr int kPcoAIEventEntered = 1;
constexpr int kPcoAIEventLeft = 2;

// The material whose hit destroys a vehicle at once, and the damage it does.
constexpr int kPcoKillMaterial = 666;
constexpr float kPcoKillDamage = 10000000000.0f;

// The object flag that keeps an emptied vehicle from staying awake.
constexpr std::uint32_t kPcoNoKeepAwakeFlag = 0x400000;
// Seconds an emptied vehicle stays simulated.
constexpr float kPcoKeepAwakeSeconds = 3.0f;

class PlayerControlObject;
class Soldier;

// The player-controlled object an object is, or null.
PlayerControlObject* asPlayerControlObject(world::IObject* object);
// The object's armor, or null (also for null).
world::IArmorComponent* armorOfObject(world::IObject* object);
// A check that content or a client can trigger: reported at level 8, and
// the caller goes on.
core::DebugMessage reportVehicleCheck(const char* expression);
// True on the server, and without game rules (as on a server).
bool vehicleRulesSayServer();

class PlayerControlObject : public world::Bundle, public world::IPlayerControlObject {
public:
    static constexpr int kWeaponGroups = 3;
    // The fire inputs of the three groups: PIFire, PIAltFire, PIFlareFire.
    static constexpr int kGroupInputs[kWeaponGroups] = {8, 31, 47};

    explicit PlayerControlObject(PlayerControlObjectTemplate* objectTemplate);

    int addRef() override { return Bundle::addRef(); }
    int getRefCount() override { return Bundle::getRefCount(); }
    int release() override { return Bundle::release(); }
    void* queryInterface(int interfaceId) override;

    void initialize() override;
    // A position (a part with a parent) gets the position networkable when
    // its template names a networkable info; the root the standard one.
    void onInitialize() override;
    void update(float dt, int flags) override;
    void handleEvent(int event, int a, int b) override;
    bool onHit(world::IObject* other, const math::Vec3& velocity, const math::Vec3& normal, const math::Vec3& offset,
               int material, int otherMaterial, const world::CollisionHit* hit,
               const world::CollisionHit* otherHit) override;
    void disableCachedObject() override;
    void restoreFromObjectCache() override;
    void destroy(bool calledDirectly) override;

    PlayerControlObjectTemplate* pcoTemplate() const { return m_pcoTemplate; }

    // The active-defense sphere the object's protecting weapon hands it:
    // projectiles of its material that may be stopped are destroyed inside
    // the radius. A radius that is not above 0, or not finite, switches it
    // off; so do the object cache and destruction.
    void setActiveDefense(int material, float radius);
    void clearActiveDefense() { m_activeDefenseOn = false; }
    bool getActiveDefense(int& material, float& radius) const;

    // --- the controllable-object interface ------------------------------------
    world::IPlayer* getOccupingPlayer() override { return m_player; }
    bool isOccupied(bool includePositions) override;
    int getTeam() override;
    void setTeam(int team) override;
    world::IObject* getWeapon(int group) override;
    int getIdNumber() override { return m_pcoId; }
    math::Vec3 getFollowViewOffset() override;
    float getFollowViewScale() override;
    int getInsideViewLod() override;
    int getInsideViewSubGeometry() override;
    const std::vector<world::IObject*>& getPositionObjects() override { return m_positionObjects; }
    world::IObject* getCamera() override { return getActiveCamera(); }
    world::IObject* getOccupyingSoldier() override;
    bool getAuxiliaryFlag() override { return m_auxiliaryFlag; }
    void setAuxiliaryFlag(bool on) override { m_auxiliaryFlag = on; }
    int getControlValue() override { return m_ammoStatus; }
    void setControlValue(int value) override;
    const std::vector<world::IObject*>& getWeapons(int group) override;
    const std::vector<world::IObject*>& getAllWeapons() override { return m_allWeapons; }
    // An ammunition offer to the firearms of this position.
    float offerAmmunition(int position, float amount, bool carryOut) override;
    void setActiveWeapon(world::IObject* weapon, int group) override;
    bool hasVisibleSoldier() override;
    bool isDucking() override { return m_ducking; }
    void setDucking(bool ducking) override;

    // Seating as the game server asks for it: a normal entry, a quiet one
    // (from another position of the vehicle), an exit and a dead one's.
    bool seatPlayer(world::IPlayer* player, bool quiet) override;
    bool unseatPlayer(world::IPlayer* player) override;
    bool unseatDeadPlayer(world::IPlayer* player) override;
    void handlePlayerInput(world::IPlayer* player, const io::PlayerInputFrame& input, float dt, int flags) override;

    world::IObject* getChildVehicle() override { return m_childVehicle.get(); }
    bool enter(world::IPlayer* player) override;
    bool enterFromPosition(world::IPlayer* player) override;
    void exit() override;
    void exitKilled() override;
    bool getSoldierExitPoint(math::Vec3& out) override { return getExitPoint(out, 0); }
    bool getExitPosition(math::Vec3& out) override;
    bool computeExitPosition() override;
    // Exit points of kinds 0 to 3 (own or alternative, mirrored for 1 and
    // 3); false when the template gives none.
    bool getExitPoint(math::Vec3& out, int kind);
    void setPcoId(int id) override;
    const CameraMap& getCameras() override;
    const CameraMap& getOwnCameras() override { return m_cameras; }
    void nextCamera() override;
    world::IObject* getActiveCamera() override;
    void setActiveCamera(int index) override;
    void addCamera(world::IObject* camera) override;
    void removeCamera(world::IObject* camera) override;
    bool isControllable() override { return true; }
    const PositionMap& getPositions() override { return m_positions; }
    const std::vector<int>& getPcoPositionIds() override;
    void addWeapon(world::IObject* weapon) override;
    void activateWeapon(world::IObject* weapon) override;
    bool isArtPos() override;
    bool checkSpecialToggleWeaponInput(const io::PlayerInputFrame& input) override;
    bool isSpecialToggleWeaponInput(int action) override;
    int getSpecialToggleWeaponInput() override;
    void setDefaultTeam(int team) override;
    int getDefaultTeam() override { return m_defaultTeam; }
    float getTimeToLive() override { return m_timeToLive; }
    void setTimeToLive(float seconds) override;
    void addInputPart(world::IObject* part) override;
    void removeInputPart(world::IObject* part) override;
    void rebuildInputParts() override;
    void setSpawnTime(float time) override { m_spawnTime = time; }
    float getSpawnTime() override { return m_spawnTime; }
    void setSpawnerId(int id) override { m_spawnerId = id; }
    int getSpawnerId() override { return m_spawnerId; }
    void setSpawnerAttached(bool attached) override { m_spawnerAttached = attached; }
    bool isSpawnerAttached() override { return m_spawnerAttached; }
    math::Vec3 getTemplateOffsetB() override;
    int getTemplateIndex() override;
    float getTemplateFactor() override;
    void incrementCounter(int kind) override;
    void decrementCounter(int kind) override;
    int getCounter(int kind) override;
    std::string getSoundFilter() override;
    float getShakeFactor() override;
    bool isSprinting() override { return m_sprint.isActive(); }
    void setSprinting(bool on) override { m_sprint.setActive(on); }
    float getSprintEnergy() override { return m_sprint.getEnergy(); }
    void setSprintEnergy(float energy) override { m_sprint.setEnergy(energy); }
    void setSprintDrainFactor(float factor) override;
    float getSprintFactor() override;
    void setDecalHolder(world::IObject* holder) override;
    world::IObject* getDecalHolder() override { return m_decalHolder.get(); }
    void addDecalRequest(const math::Mat4& request) override { m_decalRequests.push_back(request); }
    bool getAutoUseAbility() override;
    bool getNeverDrawAs1p() override;
    void clearChildVehicle(world::IObject* object) override;
    void scheduleSettle() override;
    void setRandomDrive(bool on) override { m_randomDrive = on; }
    void forwardInputToRotationalBundles(const io::PlayerInputFrame& input, float value) override;
    int getLinkedObjectPlayerId() override;
    bool getExitThroughPodLauncher() override;
    void setInputFrozen(bool frozen) override { m_inputFrozen = frozen; }
    float getAbilityInVehicleStrengthModifier() override;
    void setAuxiliaryInt(int value) override { m_auxiliaryInt = value; }
    int getAuxiliaryInt() override { return m_auxiliaryInt; }
    void startNoSoldierCollision() override;
    bool isMissileSilo() override;

    // --- state other parts of the vehicle read --------------------------------
    const std::vector<world::IObject*>& getInputParts() const { return m_inputParts; }
    world::IObject* getSeatObject() const { return m_seatObject.get(); }
    anim::AnimationSystemInstance* getSeatAnimation() const { return m_seatAnimation.get(); }
    // Whether a killed occupant slumps where he sat (no seat object, or the
    // seat animation plays "die", which this starts) rather than falling
    // from the seat object.
    bool slumpsDeadOccupant();
    float getKeepAwakeTimer() const { return m_keepAwakeTimer; }
    bool isRandomDrive() const { return m_randomDrive; }
    bool isInputFrozen() const { return m_inputFrozen; }
    bool isSettlePending() const { return m_settlePending; }
    std::uint32_t getCollisionRestoreTick() const { return m_collisionRestoreTick; }
    const std::vector<math::Mat4>& getDecalRequests() const { return m_decalRequests; }
    SprintState& sprintState() { return m_sprint; }
    // The object's armor, or null.
    world::IArmorComponent* armor();

    // The EMP and critical-damage scaling of one input record (first step of
    // the routing).
    void applyDamageScaling(io::PlayerInputFrame& input);
    // The regulation of the record that goes to the input parts.
    void applyRegulation(io::PlayerInputFrame& input, float dt);
    // The ammunition status from the position's weapons (0..15).
    int computeAmmoStatus() const;
    // Team ownership after an entry or exit: every position of the root
    // takes the occupants' team, or the default team when emptied.
    void updateTeamOwnership();
    // The random drive's record, renewed every 10 s.
    const io::PlayerInputFrame& randomDriveInput();

protected:
    ~PlayerControlObject() override;

    void exitRoutine(bool killed);
    // The seated object when it is a soldier, or null.
    Soldier* seatedSoldier();
    // The killed occupant's soldier stays in his seat, marked as dead in
    // it, or is dropped from the seat object and put to rest.
    void leaveDeadSoldier(world::IObject* seated);
    // The root's spawn points switched off while the vehicle is manned
    // (disableSpawnPointsOnEnter) and on again.
    void switchSpawnPoints(bool enabled);
    // The soldier getting out with a camera of his own faces the exit
    // pitch, and so does the camera.
    void applyExitPitch(world::IObject* seated, float exitPitch);
    bool enterCommon(world::IPlayer* player, bool fromPosition);
    void postAIEvent(int eventId, world::IPlayer* player, bool teamCleared);
    void abandonedCheck();

    // Clears what the object cache and destruction both clear.
    void resetPosition();
    // Ids, cameras and the registry of the tree, on the root.
    void assignPositionIds();
    void collectCameras();
    void collectPositions();
    void collectInputParts();
    void findSeatObject();
    void registerWithRules();
    void unregisterFromRules();
    void clearWeapons();

    PlayerControlObjectTemplate* m_pcoTemplate;
    float m_keepAwakeTimer = -1.0f;
    bool m_isOccupied = false;
    int m_pcoId = -1;
    world::IPlayer* m_player = nullptr;
    world::ObjectHandlePtr m_childVehicle;
    CameraMap m_cameras;
    int m_cameraIndex = 0;
    world::IObject* m_activeCamera = nullptr;
    PositionMap m_positions;
    std::vector<world::IObject*> m_positionObjects;
    std::vector<world::IObject*> m_inputParts;
    std::vector<int> m_inputPartKeys;
    std::vector<world::IObject*> m_allWeapons;
    std::vector<world::IObject*> m_weaponGroups[kWeaponGroups];
    world::IObject* m_activeWeapons[kWeaponGroups] = {nullptr, nullptr, nullptr};
    // Root only: the spawn points of the tree and the spawn group they were
    // given (-1 for none).
    std::vector<world::ObjectHandlePtr> m_spawnPoints;
    int m_spawnGroupId = -1;
    int m_team = 0;
    // On the server: a free group for the spawn points, switched on and
    // filled, then the team applied; and the group given back.
    void takeSpawnGroup();
    void releaseSpawnGroup();
    int m_defaultTeam = 0;
    float m_timeToLive = -1.0f;
    float m_timeToLiveReset = -1.0f;
    float m_spawnTime = -1.0f;
    int m_spawnerId = -1;
    bool m_spawnerAttached = false;
    math::Vec3 m_exitPosition;
    bool m_exitPositionSet = false;
    world::ObjectHandlePtr m_seatObject;
    std::unique_ptr<anim::AnimationSystemInstance> m_seatAnimation;
    world::ObjectHandlePtr m_decalHolder;
    std::vector<math::Mat4> m_decalRequests;
    SprintState m_sprint;
    float m_sprintDrainFactor = 1.0f;
    int m_counters[8] = {};
    bool m_specialToggleLatch = false;
    bool m_ducking = false;
    int m_ammoStatus = 15;
    io::PlayerInputFrame m_randomDriveInput;
    std::uint32_t m_randomDriveDeadline = 0;
    bool m_randomDrive = false;
    bool m_inputFrozen = false;
    bool m_enteredFlag = false;
    bool m_settlePending = true;
    std::uint32_t m_collisionRestoreTick = 0xFFFFFFFFu;
    bool m_collisionFlagWasSet = false;
    bool m_auxiliaryFlag = false;
    int m_auxiliaryInt = -1;
    bool m_activeDefenseOn = false;
    int m_activeDefenseMaterial = 0;
    float m_activeDefenseRadius = 0.0f;
};

} // namespace game
