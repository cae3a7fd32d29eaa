#pragma once
// The vehicle part of a template (interface 50372): what the game rules and
// the vehicles ask of the template of an object players sit in. The
// player-controlled object template implements it; a template without it
// leaves callers the defaults their rules give, and the neutral answers
// below serve stand-ins that answer only part of it.

#include "Core/IRefCounted.h"
#include "Core/Math/Matrix.h"
#include "Core/Math/Vector.h"

#include <string>

namespace world {

constexpr int kIdPlayerControlObjectTemplate = 50372;

class IPlayerControlObjectTemplate : public core::IRefCounted {
public:
    // The vehicle category (0 land, 1 sea, 2 air, 3 helicopter, 4 none).
    virtual int getVehicleCategory() = 0;
    // The second category (the category whose controls apply), used where
    // the first is 4 (none).
    virtual int getSecondVehicleCategory() { return 4; }
    // Within this horizontal distance of a titan a boarding player faces
    // it; 0 for none.
    virtual float getBoardingDistance() { return 0.0f; }
    // The object takes its occupant soldier's orientation on entry.
    virtual bool takesOccupantOrientation() { return false; }
    // The exit flag (the leaving soldier keeps the camera's direction), and
    // whether a player switching to another object leaves with it set.
    virtual bool getExitFlag() { return false; }
    virtual void setExitFlag(bool flag) { (void)flag; }
    virtual bool exitsWithFlagOnSwitch() { return false; }

    // Ids and flags.
    virtual void setPcoId(int id) { (void)id; }
    virtual int getPcoId() { return -1; }
    virtual void addPcoFlags(int flags) { (void)flags; }
    virtual int getPcoFlags() { return 0; }

    // Kinds.
    virtual void setVehicleCategory(int category) { (void)category; }
    virtual void setControlsCategory(int category) { (void)category; }
    virtual int getControlsCategory() { return 4; }
    virtual void setVehicleType(int type) { (void)type; }
    virtual int getVehicleType() { return 27; }
    virtual void setKindValue(int value) { (void)value; }
    virtual int getKindValue() { return 23; }

    // Spawning and leaving.
    virtual void setDisableCloseSpawnPoints(bool value) { (void)value; }
    virtual bool getDisableCloseSpawnPoints() { return true; }
    virtual void setSoldierExitLocation(const math::Vec3& position, const math::Vec3& rotation)
    {
        (void)position;
        (void)rotation;
    }
    virtual void setSoldierExitPosition(const math::Vec3& value) { (void)value; }
    virtual math::Vec3 getSoldierExitPosition() { return math::Vec3(); }
    virtual void setSoldierExitRotation(const math::Vec3& value) { (void)value; }
    virtual math::Vec3 getSoldierExitRotation() { return math::Vec3(); }
    virtual void setSoldierExitSpeed(const math::Vec3& value) { (void)value; }
    virtual math::Vec3 getSoldierExitSpeed() { return math::Vec3(); }

    // Values without console commands, in the template's order.
    virtual void setArtPos(bool value) { (void)value; }
    virtual bool getArtPos() { return false; }
    // The three limits (100 each) and the three offsets (0 each; in the
    // order first, third, second).
    virtual void setLimit(int index, float value)
    {
        (void)index;
        (void)value;
    }
    virtual float getLimit(int index)
    {
        (void)index;
        return 100.0f;
    }
    virtual void setOffset(int index, float value)
    {
        (void)index;
        (void)value;
    }
    virtual float getOffset(int index)
    {
        (void)index;
        return 0.0f;
    }
    virtual void setTemplateOffsetA(const math::Vec3& value) { (void)value; }
    virtual math::Vec3 getTemplateOffsetA() { return math::Vec3(); }
    virtual void setTemplateOffsetB(const math::Vec3& value) { (void)value; }
    virtual math::Vec3 getTemplateOffsetB() { return math::Vec3(); }
    virtual void setTemplateScale(float value) { (void)value; }
    virtual float getTemplateScale() { return 1.0f; }

    virtual void setEnterOnSpawn(bool value) { (void)value; }
    virtual bool getEnterOnSpawn() { return false; }
    virtual void setTeamOnSpawn(bool value) { (void)value; }
    virtual bool getTeamOnSpawn() { return false; }
    virtual void setTemplateIndex(int value) { (void)value; }
    virtual int getTemplateIndex() { return -1; }
    virtual void setTemplateFactor(float value) { (void)value; }
    virtual float getTemplateFactor() { return 0.0f; }
    // The factor on a propelled vehicle's thrust while it sprints.
    virtual float getSprintFactor() { return 1.0f; }

    // The seat.
    virtual void setSeatLeftRotationLimit(float value) { (void)value; }
    virtual float getSeatLeftRotationLimit() { return 0.0f; }
    virtual void setSeatRightRotationLimit(float value) { (void)value; }
    virtual float getSeatRightRotationLimit() { return 0.0f; }
    virtual void setSeatInformation(const std::string& name, const math::Vec3& position, const math::Vec3& rotation)
    {
        (void)name;
        (void)position;
        (void)rotation;
    }
    virtual void setSeatAnimationSystem(const std::string& name) { (void)name; }
    virtual std::string getSeatAnimationSystem() { return std::string(); }
    virtual void setSeatName(const std::string& name) { (void)name; }
    virtual std::string getSeatName() { return std::string(); }
    virtual void setSeatPosition(const math::Vec3& position) { (void)position; }
    virtual math::Vec3 getSeatPosition() { return math::Vec3(); }
    virtual void setSeatRotation(const math::Vec3& rotation) { (void)rotation; }
    virtual math::Vec3 getSeatRotation() { return math::Vec3(); }
    virtual math::Mat4 getSeatTransform() { return math::Mat4(); }

    // Automatic controller, sound.
    virtual void setAutoControllerTemplateName(const std::string& name) { (void)name; }
    virtual std::string getAutoControllerTemplateName() { return std::string(); }
    virtual std::string getSoundFilter() { return std::string(); }
    virtual void setSoundFilter(const std::string& name) { (void)name; }
    virtual float getListenerObstruction() { return 0.0f; }
    virtual void setListenerObstruction(float value) { (void)value; }

    // Entering and leaving views, drawing, abilities and launches.
    virtual void setMaintainCameraOnEnter(bool value) { (void)value; }
    virtual bool getMaintainCameraOnEnter() { return false; }
    virtual void setNeverDrawAs1p(bool value) { (void)value; }
    virtual bool getNeverDrawAs1p() { return false; }
    virtual void setExitThroughPodLauncher(bool value) { (void)value; }
    virtual bool getExitThroughPodLauncher() { return false; }
    virtual void setAllowTogglePosition(bool value) { (void)value; }
    virtual bool getAllowTogglePosition() { return true; }
    virtual void setAbilityInVehicleStrengthModifier(float value) { (void)value; }
    virtual float getAbilityInVehicleStrengthModifier() { return 1.0f; }
    virtual void setScaleInputOnCriticalDamage(bool value) { (void)value; }
    virtual bool getScaleInputOnCriticalDamage() { return false; }
    virtual void setCriticalDamageScaleModifier(float value) { (void)value; }
    virtual float getCriticalDamageScaleModifier() { return 0.0f; }
    virtual void setNoSoldierCollisionTimer(float value) { (void)value; }
    virtual float getNoSoldierCollisionTimer() { return 0.0f; }
    virtual void setNoInitialCollisionWithLauncher(bool value) { (void)value; }
    virtual bool getNoInitialCollisionWithLauncher() { return false; }

protected:
    ~IPlayerControlObjectTemplate() override = default;
};

} // namespace world
