#pragma once
// The faces through which the property commands of the game templates
// module reach the templates of destroyable objects, window bundles, object
// spawners, kits, supply depots, supply objects and obstacles. A template
// of one of these kinds answers its face through queryInterface; the
// commands of a kind are active only while the active template is of that
// kind (or casts to it) and answers the face.

#include "Core/Math/Vector.h"
#include "Game/Objects/Game/IDestroyableWindowsBundle.h"
#include "Game/Objects/Game/TemplateEnumerations.h"

#include <cstdint>
#include <string>

namespace game {

constexpr int kClassIdDestroyableObjectTemplate = 50384;
constexpr int kClassIdDestroyableWindowsBundleTemplate = 50396;
constexpr int kClassIdSupplyDepotTemplate = 38052;
constexpr int kClassIdSupplyObjectTemplate = 40007;
constexpr int kClassIdObstacleTemplate = 38063;

constexpr int kIdDestroyableObjectTemplateAccess = 7511001;
constexpr int kIdDestroyableWindowsBundleTemplateAccess = 7511002;
constexpr int kIdObjectSpawnerTemplateAccess = 7511003;
constexpr int kIdKitTemplateAccess = 7511004;
constexpr int kIdSupplyDepotTemplateAccess = 7511005;
constexpr int kIdSupplyObjectTemplateAccess = 7511006;
constexpr int kIdObstacleTemplateAccess = 7511007;

class IDestroyableObjectTemplateAccess {
public:
    virtual void setRespawnDelay(float value) = 0;
    virtual float getRespawnDelay() = 0;
    virtual void setUsedByAi(bool value) = 0;
    virtual bool getUsedByAi() = 0;
    virtual void setInitiallyWalkable(bool value) = 0;
    virtual bool getInitiallyWalkable() = 0;
    virtual void setMinCorner(const math::Vec3& value) = 0;
    virtual math::Vec3 getMinCorner() = 0;
    virtual void setMaxCorner(const math::Vec3& value) = 0;
    virtual math::Vec3 getMaxCorner() = 0;
    virtual void setNrOfRespawns(int value) = 0;
    virtual int getNrOfRespawns() = 0;

protected:
    ~IDestroyableObjectTemplateAccess() = default;
};

class IDestroyableWindowsBundleTemplateAccess {
public:
    // The window mask of a bundle and its networkable hold 32 windows.
    static constexpr int kMaxWindows = world::IDestroyableWindowsBundle::kMaxWindows;

    virtual void setRespawnDelay(float value) = 0;
    virtual float getRespawnDelay() = 0;
    virtual void setEffectTemplateBaseName(const std::string& value) = 0;
    virtual std::string getEffectTemplateBaseName() = 0;
    virtual void setClientHitDetection(bool value) = 0;
    virtual bool getClientHitDetection() = 0;
    // Called with 0..kMaxWindows only.
    virtual void setNumWindows(int value) = 0;
    // The three increasing size thresholds of the break effects.
    virtual void setWindowSizeVector(const math::Vec3& value) = 0;

protected:
    ~IDestroyableWindowsBundleTemplateAccess() = default;
};

class IObjectSpawnerTemplateAccess {
public:
    static constexpr int kTeams = 3;

    // Called with a team of 0..kTeams-1 only.
    virtual void setObjectTemplate(int team, const std::string& name) = 0;
    virtual void setTimeToLive(float value) = 0;
    virtual float getTimeToLive() = 0;
    virtual void setDistance(float value) = 0;
    virtual float getDistance() = 0;
    virtual void setTeam(std::uint32_t value) = 0;
    virtual std::uint32_t getTeam() = 0;
    virtual void setNrOfObjectToSpawn(int value) = 0;
    virtual int getNrOfObjectToSpawn() = 0;
    virtual void setMaxNrOfObjectSpawned(std::uint32_t value) = 0;
    virtual std::uint32_t getMaxNrOfObjectSpawned() = 0;
    virtual void setRadius(float value) = 0;
    virtual float getRadius() = 0;
    virtual void setMaxSpawnDelay(float value) = 0;
    virtual float getMaxSpawnDelay() = 0;
    virtual void setMinSpawnDelay(float value) = 0;
    virtual float getMinSpawnDelay() = 0;
    virtual void setUseButtonRadius(float value) = 0;
    virtual float getUseButtonRadius() = 0;
    virtual void setHoldObject(bool value) = 0;
    virtual bool getHoldObject() = 0;
    virtual void setTeamOnVehicle(bool value) = 0;
    virtual bool getTeamOnVehicle() = 0;
    virtual void setControlPointId(int value) = 0;
    virtual int getControlPointId() = 0;
    virtual void setForwardTeamChangeToSpawnedVehicles(bool value) = 0;
    virtual bool getForwardTeamChangeToSpawnedVehicles() = 0;
    virtual void setActivateOnEvent(int value) = 0;
    virtual int getActivateOnEvent() = 0;
    virtual void setDeActivateOnEvent(int value) = 0;
    virtual int getDeActivateOnEvent() = 0;
    // The damage an abandoned vehicle of the spawner takes is half of it at
    // each decay step.
    virtual void setDecayDamage(float) {}
    virtual float getDecayDamage() { return 50.0f; }

protected:
    ~IObjectSpawnerTemplateAccess() = default;
};

class IKitTemplateAccess {
public:
    virtual void setTimeToLiveAfterDeath(float value) = 0;
    virtual float getTimeToLiveAfterDeath() = 0;
    virtual void setKitType(int value) = 0;
    virtual int getKitType() = 0;
    virtual void setUnlockIndex(int value) = 0;
    virtual int getUnlockIndex() = 0;
    virtual void setSprintStaminaDissipationFactor(float value) = 0;
    virtual float getSprintStaminaDissipationFactor() = 0;
    virtual void setGeometryKit(int value) = 0;
    virtual int getGeometryKit() = 0;
    virtual void setGeometryDropGeom(int value) = 0;
    virtual int getGeometryDropGeom() = 0;
    // Stores the rate and the rate per simulation step (rate / 30).
    virtual void setAbilityRestoreRate(float value) = 0;
    virtual float getAbilityRestoreRate() = 0;
    virtual void setDropHeadwear(const std::string& value) = 0;
    virtual std::string getDropHeadwear() = 0;
    virtual void setAbilityInVehicleRadius(float value) = 0;
    virtual float getAbilityInVehicleRadius() = 0;
    virtual void setAbilityInVehicleStrength(float value) = 0;
    virtual float getAbilityInVehicleStrength() = 0;
    virtual void setAbilityInVehicleMaterial(int value) = 0;
    virtual int getAbilityInVehicleMaterial() = 0;
    // The list of custom picture names.
    virtual void clearKitCustomPics() = 0;
    virtual void addKitCustomPic(const std::string& name) = 0;
    virtual int getKitCustomPicCount() = 0;
    virtual std::string getKitCustomPic(int index) = 0;
    virtual void setDogTagRewardTemplate(const std::string& value) = 0;
    virtual std::string getDogTagRewardTemplate() = 0;
    virtual void setDogTagExchangeTemplate(const std::string& value) = 0;
    virtual std::string getDogTagExchangeTemplate() = 0;
    virtual void setDisableBreathEffect(bool value) = 0;
    virtual bool getDisableBreathEffect() = 0;

protected:
    ~IKitTemplateAccess() = default;
};

class ISupplyDepotTemplateAccess {
public:
    virtual void setRadius(float value) = 0;
    virtual float getRadius() = 0;
    virtual void setTeam(int value) = 0;
    virtual int getTeam() = 0;
    // Appends one vehicle entry (name, stock, amount, refill).
    virtual void addVehicleType(const std::string& name, int stock, float amount, float refill) = 0;
    virtual void setWorkOnVehicles(bool value) = 0;
    virtual bool getWorkOnVehicles() = 0;
    virtual void setWorkOnSoldiers(bool value) = 0;
    virtual bool getWorkOnSoldiers() = 0;
    // The healing values the template's save writes on its setHealth line:
    // start stock, rate per second and refill per second.
    virtual void setHealth(float stock, float rate, float refill) = 0;

protected:
    ~ISupplyDepotTemplateAccess() = default;
};

class ISupplyObjectTemplateAccess {
public:
    virtual void setRadius(float value) = 0;
    virtual float getRadius() = 0;
    virtual void setTeam(int value) = 0;
    virtual int getTeam() = 0;
    virtual void setWorkOnVehicles(bool value) = 0;
    virtual bool getWorkOnVehicles() = 0;
    virtual void setWorkOnSoldiers(bool value) = 0;
    virtual bool getWorkOnSoldiers() = 0;
    virtual void setHealSpeed(float value) = 0;
    virtual float getHealSpeed() = 0;
    virtual void setDamageSpeed(float value) = 0;
    virtual float getDamageSpeed() = 0;
    virtual void setRefillAmmoSpeed(float value) = 0;
    virtual float getRefillAmmoSpeed() = 0;
    virtual void setRestoreSpeed(float value) = 0;
    virtual float getRestoreSpeed() = 0;
    virtual void setHealStorageSize(float value) = 0;
    virtual float getHealStorageSize() = 0;
    virtual void setAmmoStorageSize(float value) = 0;
    virtual float getAmmoStorageSize() = 0;
    virtual void setSharedStorageSize(float value) = 0;
    virtual float getSharedStorageSize() = 0;
    virtual void setDestroyWhenEmptyStorage(bool value) = 0;
    virtual bool getDestroyWhenEmptyStorage() = 0;
    virtual void setTeamFromClosestCP(bool value) = 0;
    virtual bool getTeamFromClosestCP() = 0;
    virtual void setVisibleOn3dMap(bool value) = 0;
    virtual bool getVisibleOn3dMap() = 0;
    virtual void set3dMapIcon(int value) = 0;
    virtual int get3dMapIcon() = 0;
    virtual void setBarIcon(int value) = 0;
    virtual int getBarIcon() = 0;
    // Appends a category to the allowed ones.
    virtual void addVehicleType(VehicleCategory category) = 0;

protected:
    ~ISupplyObjectTemplateAccess() = default;
};

class IObstacleTemplateAccess {
public:
    virtual void setDamage(float value) = 0;
    virtual float getDamage() = 0;

protected:
    ~IObstacleTemplateAccess() = default;
};

} // namespace game
