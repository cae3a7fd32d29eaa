#pragma once
// GenericProjectileTemplate ("GenericProjectile"): the template of
// everything a weapon launches. A bundle template that keeps the
// projectile's settings (time to live, damage and its fall-off, arming and
// start delays, thrust and speed limit, tracer, dud and detonation-material
// rules, camera and map settings) and, under their family keys, the
// projectile components the script attaches. Templates of this kind are
// kept out of the object grid and collide in the projectile collision group
// (bit 8). It answers the projectile-template interface (38082).

#include "Core/Math/Random.h"
#include "Game/Objects/Base/BundleTemplate.h"
#include "Game/Objects/Weapons/IProjectileTemplate.h"

#include <string>

namespace game {

class Material;

constexpr int kClassIdGenericProjectileTemplate = 38201;
// The collision group of projectiles (the script constant c_CGProjectiles).
constexpr unsigned kProjectileCollisionGroup = 8;

class GenericProjectileTemplate : public world::BundleTemplate, public IProjectileTemplate {
public:
    GenericProjectileTemplate();

    void* queryInterface(int interfaceId) override;
    int getClassId() override;
    world::IObjectTemplate* castToClass(int classId) override;
    // A projectile object of this template.
    world::IObject* createObject() override;
    // Pre-caches one projectile unless the template was used already.
    void preCache() override;
    bool saveConsoleLines(std::ostream& stream) override;
    std::uint32_t getDefaultFlags() const override { return world::TFCreateNotInGrid; }

    // The projectile-template interface.
    const math::RandomDistribution& getTimeToLive() override { return m_timeToLive; }
    void setDamageMandownSoldiers(bool value) override { m_damageMandownSoldiers = value; }
    bool getDamageMandownSoldiers() override { return m_damageMandownSoldiers; }
    void setTracerTemplate(const std::string& name) override;
    const std::string& getTracerTemplateName() override { return m_tracerTemplateName; }
    world::IObjectTemplate* getTracerTemplate() override { return m_tracerTemplate; }
    void setTracerInterval(int value) override { m_tracerInterval = value; }
    int getTracerInterval() override { return m_tracerInterval; }
    void setLocalPredictOnClient(bool value) override { m_localPredictOnClient = value; }
    bool getLocalPredictOnClient() override { return m_localPredictOnClient; }
    void setHitImpactModifier(float value) override { m_hitImpactModifier = value; }
    float getHitImpactModifier() override { return m_hitImpactModifier; }
    void setUseObjectCollision(bool value) override { m_useObjectCollision = value; }
    bool getUseObjectCollision() override { return m_useObjectCollision; }

    // Whether a projectile ignores its launcher at first.
    void setNoInitialCollisionWithLauncher(bool value) { m_noInitialCollisionWithLauncher = value; }
    bool getNoInitialCollisionWithLauncher() const { return m_noInitialCollisionWithLauncher; }

    void setTimeToLive(const math::RandomDistribution& value) { m_timeToLive = value; }
    // The material object of the template's material, kept once the first
    // projectile looked it up; null before.
    Material* getMaterialObject() const { return m_materialObject; }
    void setMaterialObject(Material* material) { m_materialObject = material; }

    void setMaxTracerScaler(float value) { m_maxTracerScaler = value; }
    float getMaxTracerScaler() const { return m_maxTracerScaler; }
    void setMinTracerScaler(float value) { m_minTracerScaler = value; }
    float getMinTracerScaler() const { return m_minTracerScaler; }
    void setTracerScaler(float value) { m_tracerScaler = value; }
    float getTracerScaler() const { return m_tracerScaler; }
    void setTracerSizeModifier(float value) { m_tracerSizeModifier = value; }
    float getTracerSizeModifier() const { return m_tracerSizeModifier; }
    void setTracerConvergeDistance(float value) { m_tracerConvergeDistance = value; }
    float getTracerConvergeDistance() const { return m_tracerConvergeDistance; }
    // Seconds after launch during which a team kill counts; -1 for always.
    void setTimeToRemoveTK(float value) { m_timeToRemoveTK = value; }
    float getTimeToRemoveTK() const { return m_timeToRemoveTK; }

    // Seconds after launch before the projectile may seek, follow or
    // detonate; the setter keeps them in steps too.
    void setArmingDelay(float seconds);
    float getArmingDelay() const { return m_armingDelay; }
    int getArmingDelayTicks() const { return m_armingDelayTicks; }
    void setStartDelay(float value) { m_startDelay = value; }
    float getStartDelay() const { return m_startDelay; }

    void setPercentDamage(float value) { m_percentDamage = value; }
    float getPercentDamage() const { return m_percentDamage; }
    void setDamage(float value) { m_damage = value; }
    float getDamage() const { return m_damage; }
    // -1 stands for the damage; the getter then answers the damage.
    void setMinDamage(float value) { m_minDamage = value; }
    float getMinDamage() const { return m_minDamage == -1.0f ? m_damage : m_minDamage; }
    void setDistToStartLoseDamage(float value) { m_distToStartLoseDamage = value; }
    float getDistToStartLoseDamage() const { return m_distToStartLoseDamage; }
    void setDistToMinDamage(float value) { m_distToMinDamage = value; }
    float getDistToMinDamage() const { return m_distToMinDamage; }
    void setDamageOwner(bool value) { m_damageOwner = value; }
    bool getDamageOwner() const { return m_damageOwner; }

    void setAcceleration(float value) { m_acceleration = value; }
    float getAcceleration() const { return m_acceleration; }
    void setDeAcceleration(float value) { m_deAcceleration = value; }
    float getDeAcceleration() const { return m_deAcceleration; }
    void setMaxSpeed(float value) { m_maxSpeed = value; }
    float getMaxSpeed() const { return m_maxSpeed; }
    void setHasDirection(bool value) { m_hasDirection = value; }
    bool getHasDirection() const { return m_hasDirection; }

    // Whether the end of the time to live detonates (else it removes).
    void setHasOnTimeEffect(bool value) { m_hasOnTimeEffect = value; }
    bool getHasOnTimeEffect() const { return m_hasOnTimeEffect; }
    void setInvisible(bool value) { m_invisible = value; }
    bool getInvisible() const { return m_invisible; }
    void setAddToProjectileList(bool value) { m_addToProjectileList = value; }
    bool getAddToProjectileList() const { return m_addToProjectileList; }
    void setUseProjectileCamera(bool value) { m_useProjectileCamera = value; }
    bool getUseProjectileCamera() const { return m_useProjectileCamera; }
    void setVisibleOn3dMap(bool value) { m_visibleOn3dMap = value; }
    bool getVisibleOn3dMap() const { return m_visibleOn3dMap; }
    void setMapIcon(int value) { m_mapIcon = value; }
    int getMapIcon() const { return m_mapIcon; }
    void setActiveDefenseEnabled(bool value) { m_activeDefenseEnabled = value; }
    bool getActiveDefenseEnabled() const { return m_activeDefenseEnabled; }

    // Seconds after launch during which a hit is a dud of dudMaterial.
    void setDetonateDelay(float value) { m_detonateDelay = value; }
    float getDetonateDelay() const { return m_detonateDelay; }
    void setDudMaterial(int value) { m_dudMaterial = value; }
    int getDudMaterial() const { return m_dudMaterial; }
    void setIncreaseRadius(bool value) { m_increaseRadius = value; }
    bool getIncreaseRadius() const { return m_increaseRadius; }
    void setOnlyDetonateOnMaterial(int value) { m_onlyDetonateOnMaterial = value; }
    int getOnlyDetonateOnMaterial() const { return m_onlyDetonateOnMaterial; }
    void setOnlyDetonateOnMaterialTimeLimit(float value) { m_onlyDetonateOnMaterialTimeLimit = value; }
    float getOnlyDetonateOnMaterialTimeLimit() const { return m_onlyDetonateOnMaterialTimeLimit; }
    void setProjectileSubGeom(int value) { m_projectileSubGeom = value; }
    int getProjectileSubGeom() const { return m_projectileSubGeom; }

protected:
    ~GenericProjectileTemplate() override;

private:
    math::RandomDistribution m_timeToLive{math::RandomDistribution::CRD_UNIFORM, 3.0f, 0.0f, false};
    Material* m_materialObject = nullptr;
    float m_maxTracerScaler = 0.1f;
    float m_minTracerScaler = 5.0f;
    float m_tracerScaler = 0.0f;
    float m_tracerSizeModifier = 1.0f;
    float m_timeToRemoveTK = -1.0f;
    std::string m_tracerTemplateName;
    // Nothing on the server resolves the tracer name; it stays null.
    world::IObjectTemplate* m_tracerTemplate = nullptr;
    int m_tracerInterval = 1;
    float m_tracerConvergeDistance = 100.0f;
    float m_armingDelay = 0.0f;
    int m_armingDelayTicks = 0;
    float m_startDelay = 0.0f;
    float m_percentDamage = 0.0f;
    float m_damage = 10.0f;
    float m_minDamage = -1.0f;
    float m_distToStartLoseDamage = 0.0f;
    float m_distToMinDamage = 0.0f;
    float m_acceleration = 0.0f;
    float m_deAcceleration = 0.0f;
    float m_maxSpeed = 0.0f;
    bool m_hasOnTimeEffect = true;
    bool m_invisible = false;
    bool m_addToProjectileList = false;
    bool m_useProjectileCamera = false;
    bool m_damageOwner = false;
    bool m_damageMandownSoldiers = false;
    bool m_visibleOn3dMap = false;
    int m_mapIcon = -1;
    bool m_localPredictOnClient = false;
    bool m_hasDirection = true;
    bool m_activeDefenseEnabled = false;
    float m_hitImpactModifier = 1.0f;
    float m_detonateDelay = 0.0f;
    int m_dudMaterial = -1;
    bool m_increaseRadius = false;
    int m_onlyDetonateOnMaterial = -1;
    float m_onlyDetonateOnMaterialTimeLimit = 0.0f;
    int m_projectileSubGeom = -1;
    bool m_useObjectCollision = false;
    bool m_noInitialCollisionWithLauncher = false;
};

// The active template when it is a projectile template.
GenericProjectileTemplate* activeProjectileTemplate();

} // namespace game
