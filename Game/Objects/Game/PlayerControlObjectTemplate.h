#pragma once
// PlayerControlObjectTemplate ("PlayerControlObject"): the template of every
// object players sit in and steer: vehicles, their gunner and passenger
// positions, parachutes and pods. It holds the seat of the controlling
// player, how soldiers enter and leave, the regulation of the flight
// attitude, sprinting, camera, sound and collision behaviour, and the
// vehicle's category and type. The runtime object reads the values through
// the template's vehicle interface (50372); the template writes itself back
// as console lines, and every line it writes has a command that reads it.

#include "Core/Math/Matrix.h"
#include "Game/Objects/Base/BundleTemplate.h"
#include "Scene/Object/IPlayerControlObjectTemplate.h"

#include <set>
#include <string>
#include <vector>

namespace anim {
class AnimationSystem;
}

namespace io {
class ConsoleMethodList;
}

namespace game {

constexpr int kClassIdPlayerControlObjectTemplate = 50370;
// The player input action that marks an unused input setting.
constexpr int kPcoNoInput = 64;

class PlayerControlObjectTemplate : public world::BundleTemplate, public world::IPlayerControlObjectTemplate {
public:
    // The two sound children every such template gets.
    static constexpr const char* kSoundNames[2] = {"Ambient", "AmbientDamaged"};

    PlayerControlObjectTemplate();
    // The class factory (the template has two counted bases).
    static void* createInstance(int interfaceId, core::IRefCounted* outer);

    int addRef() override { return BundleTemplate::addRef(); }
    int getRefCount() override { return BundleTemplate::getRefCount(); }
    int release() override { return BundleTemplate::release(); }
    void* queryInterface(int interfaceId) override;
    int getClassId() override;
    void postCreate() override;
    world::IObjectTemplate* castToClass(int classId) override;
    world::IObject* createObject() override;
    bool saveConsoleLines(std::ostream& stream) override;

    // --- the vehicle interface (50372) ---------------------------------------
    int getVehicleCategory() override { return m_vehicleCategory; }
    int getSecondVehicleCategory() override { return m_controlsCategory; }
    float getBoardingDistance() override { return m_lookAtClosestTitanOnEnter; }
    bool takesOccupantOrientation() override { return m_copySoldierRotationOnEnter; }
    bool getExitFlag() override { return m_maintainCameraOnExit; }
    void setExitFlag(bool flag) override { m_maintainCameraOnExit = flag; }
    bool exitsWithFlagOnSwitch() override { return m_maintainCameraOnExitToOtherVehicle; }

    void setPcoId(int id) override { m_pcoId = id; }
    int getPcoId() override { return m_pcoId; }
    float getSprintFactor() override { return m_sprintFactor; }
    void addPcoFlags(int flags) override { m_pcoFlags |= flags; }
    int getPcoFlags() override { return m_pcoFlags; }

    // Stores the category clamped into 0..3 (a template never says "none").
    void setVehicleCategory(int category) override;
    // Stores the category clamped into 0..4.
    void setControlsCategory(int category) override;
    int getControlsCategory() override { return m_controlsCategory; }
    void setVehicleType(int type) override { m_vehicleType = type; }
    int getVehicleType() override { return m_vehicleType; }
    void setKindValue(int value) override { m_kindValue = value; }
    int getKindValue() override { return m_kindValue; }

    void setDisableCloseSpawnPoints(bool value) override { m_disableCloseSpawnPoints = value; }
    bool getDisableCloseSpawnPoints() override { return m_disableCloseSpawnPoints; }
    void setSoldierExitLocation(const math::Vec3& position, const math::Vec3& rotation) override;
    void setSoldierExitPosition(const math::Vec3& value) override { m_soldierExitPosition = value; }
    math::Vec3 getSoldierExitPosition() override { return m_soldierExitPosition; }
    void setSoldierExitRotation(const math::Vec3& value) override { m_soldierExitRotation = value; }
    math::Vec3 getSoldierExitRotation() override { return m_soldierExitRotation; }
    void setSoldierExitSpeed(const math::Vec3& value) override { m_soldierExitSpeed = value; }
    math::Vec3 getSoldierExitSpeed() override { return m_soldierExitSpeed; }

    void setArtPos(bool value) override { m_artPos = value; }
    bool getArtPos() override { return m_artPos; }
    // Indexes 0..2; others set nothing and read the default.
    void setLimit(int index, float value) override;
    float getLimit(int index) override;
    void setOffset(int index, float value) override;
    float getOffset(int index) override;
    void setTemplateOffsetA(const math::Vec3& value) override { m_templateOffsetA = value; }
    math::Vec3 getTemplateOffsetA() override { return m_templateOffsetA; }
    void setTemplateOffsetB(const math::Vec3& value) override { m_templateOffsetB = value; }
    math::Vec3 getTemplateOffsetB() override { return m_templateOffsetB; }
    void setTemplateScale(float value) override { m_templateScale = value; }
    float getTemplateScale() override { return m_templateScale; }

    void setEnterOnSpawn(bool value) override { m_enterOnSpawn = value; }
    bool getEnterOnSpawn() override { return m_enterOnSpawn; }
    void setTeamOnSpawn(bool value) override { m_teamOnSpawn = value; }
    bool getTeamOnSpawn() override { return m_teamOnSpawn; }
    void setTemplateIndex(int value) override { m_templateIndex = value; }
    int getTemplateIndex() override { return m_templateIndex; }
    void setTemplateFactor(float value) override { m_templateFactor = value; }
    float getTemplateFactor() override { return m_templateFactor; }

    void setSeatLeftRotationLimit(float value) override { m_seatLeftRotationLimit = value; }
    float getSeatLeftRotationLimit() override { return m_seatLeftRotationLimit; }
    void setSeatRightRotationLimit(float value) override { m_seatRightRotationLimit = value; }
    float getSeatRightRotationLimit() override { return m_seatRightRotationLimit; }
    // The seat's name, position and rotation angles (degrees).
    void setSeatInformation(const std::string& name, const math::Vec3& position,
                            const math::Vec3& rotation) override;
    // Holds the named system (a name equal to the held one's, in any letter
    // case, keeps it); an empty name or one that does not load holds none.
    void setSeatAnimationSystem(const std::string& name) override;
    std::string getSeatAnimationSystem() override;
    anim::AnimationSystem* getSeatAnimationSystemHandle() const { return m_seatAnimationSystem; }
    void setSeatName(const std::string& name) override { m_seatName = name; }
    std::string getSeatName() override { return m_seatName; }
    void setSeatPosition(const math::Vec3& position) override { m_seatTransform.setTranslation(position); }
    math::Vec3 getSeatPosition() override { return m_seatTransform.getTranslation(); }
    // Sets the rotation part from the angles, keeping the position.
    void setSeatRotation(const math::Vec3& rotation) override;
    // The angles read back from the seat transform.
    math::Vec3 getSeatRotation() override;
    math::Mat4 getSeatTransform() override { return m_seatTransform; }

    void setAutoControllerTemplateName(const std::string& name) override { m_autoControllerTemplateName = name; }
    std::string getAutoControllerTemplateName() override { return m_autoControllerTemplateName; }
    std::string getSoundFilter() override { return m_soundFilter; }
    void setSoundFilter(const std::string& name) override { m_soundFilter = name; }
    float getListenerObstruction() override { return m_listenerObstruction; }
    // Clamped into 0..1.
    void setListenerObstruction(float value) override;

    void setMaintainCameraOnEnter(bool value) override { m_maintainCameraOnEnter = value; }
    bool getMaintainCameraOnEnter() override { return m_maintainCameraOnEnter; }
    void setNeverDrawAs1p(bool value) override { m_neverDrawAs1p = value; }
    bool getNeverDrawAs1p() override { return m_neverDrawAs1p; }
    void setExitThroughPodLauncher(bool value) override { m_exitThroughPodLauncher = value; }
    bool getExitThroughPodLauncher() override { return m_exitThroughPodLauncher; }
    void setAllowTogglePosition(bool value) override { m_allowTogglePosition = value; }
    bool getAllowTogglePosition() override { return m_allowTogglePosition; }
    void setAbilityInVehicleStrengthModifier(float value) override { m_abilityInVehicleStrengthModifier = value; }
    float getAbilityInVehicleStrengthModifier() override { return m_abilityInVehicleStrengthModifier; }
    void setScaleInputOnCriticalDamage(bool value) override { m_scaleInputOnCriticalDamage = value; }
    bool getScaleInputOnCriticalDamage() override { return m_scaleInputOnCriticalDamage; }
    void setCriticalDamageScaleModifier(float value) override { m_criticalDamageScaleModifier = value; }
    float getCriticalDamageScaleModifier() override { return m_criticalDamageScaleModifier; }
    void setNoSoldierCollisionTimer(float value) override { m_noSoldierCollisionTimer = value; }
    float getNoSoldierCollisionTimer() override { return m_noSoldierCollisionTimer; }
    void setNoInitialCollisionWithLauncher(bool value) override { m_noInitialCollisionWithLauncher = value; }
    bool getNoInitialCollisionWithLauncher() override { return m_noInitialCollisionWithLauncher; }

    // --- the template's own operations ---------------------------------------
    void setIsMissileSilo(bool value) { m_isMissileSilo = value; }
    bool getIsMissileSilo() const { return m_isMissileSilo; }
    // Values with a rule of their own.
    void setSprintTime(float& field, float value);
    void setSprintLimit(float value);
    void setUnitValue(float& field, float value);
    // Input actions are kept within 0..64.
    static int clampInput(int action);
    void addTargetObjectTypeToWatch(int type) { m_watchedTargetObjectTypes.insert(type); }
    const std::set<int>& getWatchedTargetObjectTypes() const { return m_watchedTargetObjectTypes; }
    void addPcoPositionId(int id) { m_pcoPosIds.push_back(id); }
    const std::vector<int>& getPcoPositionIds() const { return m_pcoPosIds; }

    // Fields, in the template's order; those with a rule are set through the
    // operations above.
    int m_firstValue = 1;
    math::Vec3 m_soldierExitPosition;
    math::Vec3 m_soldierExitRotation;
    math::Vec3 m_soldierExitSpeed;
    math::Vec3 m_templateOffsetA;
    math::Vec3 m_templateOffsetB;
    float m_templateScale = 1.0f;
    float m_farValue = 999999.0f;
    bool m_disableCloseSpawnPoints = true;
    bool m_teamOnSpawn = false;
    bool m_enterOnSpawn = false;
    bool m_dontClearTeamOnExit = false;
    bool m_destroyOnExit = false;
    bool m_dontAllowExit = false;
    bool m_hasRestrictedExit = false;
    math::Vec3 m_altSoldierExitPosition;
    float m_exitFactor = 1.0f;
    // Regulation by axis: yaw, pitch, roll, vertical position.
    int m_regulateInput[4] = {kPcoNoInput, kPcoNoInput, kPcoNoInput, kPcoNoInput};
    math::Vec2 m_regulate[4];
    float m_maxVertRegAngle = 10.0f;
    float m_noVertRegAngle = 20.0f;
    int m_pcoId = -1;
    int m_pcoFlags = 0;
    int m_extraIndex = -1;
    std::string m_extraName;
    int m_vehicleCategory = 0;
    int m_controlsCategory = 4;
    int m_vehicleType = 27;
    int m_kindValue = 23;
    bool m_artPos = false;
    std::vector<int> m_pcoPosIds;
    float m_limits[3] = {100.0f, 100.0f, 100.0f};
    float m_offsets[3] = {0.0f, 0.0f, 0.0f};
    float m_exitSpeedMod = 1.0f;
    bool m_disableSpawnPointsOnEnter = false;
    int m_templateIndex = -1;
    float m_templateFactor = 0.0f;
    bool m_toggleWeapon = false;
    unsigned m_cockpitLod = 0;
    unsigned m_cockpitSubGeom = 0;
    std::string m_soundFilter;
    float m_shakeFactor = 1.0f;
    float m_sprintRecoverTime = 0.0f;
    float m_sprintDissipationTime = 0.0f;
    float m_sprintLimit = 0.0f;
    float m_sprintFactor = 2.5f;
    bool m_allowDucking = false;
    bool m_disableInputWhileDucking = true;
    bool m_autoUseAbility = false;
    int m_specialToggleWeaponInput = kPcoNoInput;
    float m_listenerObstruction = 0.0f;
    float m_groundContactVolume = 0.0f;
    float m_damagedAmbientSoundLimit = 0.5f;
    int m_crewKitIndex = -1;
    bool m_maintainCameraOnExit = false;
    bool m_maintainCameraOnEnter = false;
    bool m_copySoldierRotationOnEnter = false;
    float m_lookAtClosestTitanOnEnter = 0.0f;
    bool m_maintainCameraOnExitToOtherVehicle = false;
    bool m_neverDrawAs1p = false;
    float m_boundingRadiusModifierWhenOccupied = 0.0f;
    bool m_exitThroughPodLauncher = false;
    bool m_allowTogglePosition = true;
    std::string m_autoControllerTemplateName;
    float m_abilityInVehicleStrengthModifier = 1.0f;
    bool m_scaleInputOnCriticalDamage = false;
    float m_criticalDamageScaleModifier = 0.0f;
    bool m_isMissileSilo = false;
    float m_noSoldierCollisionTimer = 0.0f;
    bool m_noInitialCollisionWithLauncher = false;

    // The seat.
    std::string m_seatName;
    float m_seatLeftRotationLimit = 0.0f;
    float m_seatRightRotationLimit = 0.0f;

protected:
    ~PlayerControlObjectTemplate() override;

private:
    std::set<int> m_watchedTargetObjectTypes;
    math::Mat4 m_seatTransform;
    anim::AnimationSystem* m_seatAnimationSystem = nullptr;
};

// The active template when it casts to the player-controlled object
// template, else null.
PlayerControlObjectTemplate* activePlayerControlObjectTemplate();

// Appends the template's property commands to the list, in their order: the
// 61 of category PlayerControlObject, then the switch to Hud and its three.
void addPlayerControlObjectTemplateCommands(io::ConsoleMethodList& list);
// Appends the readers of the saved lines that no other command reads
// (setPcoId, addPcoPosId, teamOnSpawn, artPos, disableInputWhileDucking).
void addPlayerControlObjectTemplateReaders(io::ConsoleMethodList& list);

} // namespace game
