#pragma once
// The runtime armor of one object: its hit points and damage state (alive,
// wreck, destroyed), damage softened so a killing blow leaves a wreck,
// spawn protection, repair and revival, the periodic damage of critical
// condition, water and wreck decay (sent back through the game's damage
// entry), the wreck and destruction explosions, the attackers the game
// rules reward, the recent hit directions and the EMP level. Every tuning
// value comes from its armor template.

#include "Core/Math/Vector.h"
#include "Game/Objects/GameLogicComp/GameLogicComponentIds.h"
#include "Scene/Object/IArmorComponent.h"
#include "Scene/Object/IObject.h"
#include "Scene/Object/ObjectHandle.h"

#include <map>
#include <set>
#include <vector>

namespace game {

class ArmorTemplate;

constexpr int kClassIdArmorRuntime = 50345;

// One damage taken, as the armor remembers it.
struct ArmorDamageEntry {
    world::IPlayer* attacker = nullptr;
    float damage = 0.0f;
    float time = 0.0f;
};

class ArmorGLComp final : public world::IObjectExtension, public world::IArmorComponent {
public:
    // Fixed values of the armor.
    // Spawn protection, soldier wreck lifetime and the water test interval
    // are tunable (ArmorTunables.h).
    static constexpr float kAttackerMemoryOnWreck = 10.0f;
    static constexpr float kAttackerMemoryOnSet = 2.0f;
    static constexpr float kRepairHistoryLimit = 50.0f;
    static constexpr int kMaxArmorEffects = 32;
    static constexpr int kHitDirectionSlots = 16;

    explicit ArmorGLComp(ArmorTemplate* component);

    // Counting, shared by both faces.
    int addRef() override;
    int getRefCount() override;
    int release() override;
    // 1 and 50043 answer the extension face, 50345 the armor face.
    void* queryInterface(int interfaceId) override;

    // The extension face.
    int getClassId() override { return kClassIdArmorRuntime; }
    void setObject(world::IObject* object) override { m_object = object; }
    void start(world::IObject* object) override { attach(object); }
    void stop() override {}
    bool needsUpdate() override { return true; }
    void onObjectUpdate(float dt) override { update(dt); }

    world::IObject* getObject() const { return m_object; }
    ArmorTemplate* getTemplate() const { return m_template; }
    // Starts the spawn protection and binds the effect tables.
    void attach(world::IObject* object);
    // The object leaves the game: destroyed unless quietly removed or the
    // game is not running.
    void onObjectRemoved(bool quietly);
    void update(float seconds);
    // Event 39: the delayed switch to the wreck.
    void handleEvent(int event);

    // Every contact reaches the game rules, which decide what it costs; the
    // height of the last one is kept for the rules.
    bool acceptsHit(int, int, world::IObject*) override { return true; }
    void setHitHeight(float height) override { m_hitHeight = height; }
    float getHitHeight() const { return m_hitHeight; }

    // What the damage rules ask and tell while a hit is decided.
    bool refusesDamage() override { return isSpawnProtected(); }
    float getCriticalDamage() override;
    float getExplosionRadius() override;
    void recordAttack(const world::ArmorAttack& attack) override;
    void getLastDamagingObjects(world::IObject*& first, world::IObject*& second) override;
    void accumulateDamageIndicator(float share) override { m_damageIndicator += share; }
    float getDamageIndicator() override { return m_damageIndicator; }
    void resetDamageIndicator() override { m_damageIndicator = 0.0f; }
    void setHitWhileInVehicle() override { m_hitWhileInVehicle = true; }
    bool wasHitWhileInVehicle() const { return m_hitWhileInVehicle; }

    // Damage (server only): ignored when zero, not finite, while spawn
    // protected or once destroyed.
    void takeDamage(float damage, world::IPlayer* attacker) override;
    // Adds the percentage of the maximum hit points (server only).
    void repair(float percent) override;
    void addRevivePoints(float points);
    void setSoldierIsRevived();
    void killByRemoval();

    void setHitPoints(float value) override;
    float getHitPoints() override { return m_hitPoints; }
    float getHitPointsBefore() const { return m_hitPointsBefore; }
    float getHitPointsPercent();
    float getPercentage() override { return getHitPointsPercent(); }
    float getMaxHitPoints() override;
    float getMaxWreckHitPoints();
    // The current wreck depth.
    float getWreckHitPoints() override;
    bool isChangingState() const { return m_isChangingState; }
    bool isWreck() override { return m_isWreck; }
    void setIsWreck(bool value) override { m_isWreck = value; }
    bool isCritical() const { return m_isCritical; }
    bool isCriticallyDamaged() override { return m_isCritical; }
    int getDamageState() override;
    int getLastDamageState() const { return m_lastDamageState; }
    bool isInFinalState() override { return getDamageState() == 2; }
    bool slowsWhenDamaged() override;
    bool isSpawnProtected() const;
    bool wasSpectacularHit() const { return m_spectacularHit; }
    bool getDestroyOnNextUpdate() const { return m_destroyOnNextUpdate; }
    float getWreckTime() const { return m_wreckTime; }
    float getRemovalStartTime() const { return m_removalStartTime; }

    // Template values.
    float getAngleMod() override;
    float getAttackDamage();
    float getSpeedMod() override;
    bool takesDeepWaterDamage();
    float getExplosionForceMod() override;
    float getExplosionForceMax() override;
    float getParentDamageAlive() override;
    float getParentDamageWreck() override;
    float getDestroyOnParentDamageLevel();
    float getDestroyOnRootParentDamageLevel();
    float getOnlyDamageFromChildrenLevel() override;
    bool getTakeDamageFromOwnTeam() override;
    int getDefaultMaterial() override;
    bool getFullChildSync() override;

    bool isInWater() const { return m_inWater; }
    void setMaxAltitude(float value) { m_maxAltitude = value; }
    float getMaxAltitude() const { return m_maxAltitude; }
    void suppressAltitudeSample() { m_suppressAltitude = true; }
    void setLastDamageKind(int kind);
    int getLastDamageKind() const { return m_lastDamageKind; }
    int getLastDamageKindBelow16() const { return m_lastDamageKindBelow16; }
    void setAuxValue(int value, bool force);
    int getAuxValue() const { return m_auxValue; }
    void setLastHitDirection(const math::Vec3& direction, bool force) override;
    math::Vec3 getLastHitDirection() override { return m_lastHitDirection; }
    world::ArmorLastHit getLastHit() override { return m_lastHit; }
    void noteBoneHit(int bone, const math::Vec3& segment, float damageFactor) override;
    void setOneTickValue(float value, bool force) override;
    float getOneTickValue() override;
    void setHitPosition(float x, float y, float z) { m_hitPosition = math::Vec3(x, y, z); }
    void setHitPosition(const math::Vec3& position) override { m_hitPosition = position; }
    math::Vec3 getHitPosition() override { return m_hitPosition; }
    float getLeftFrontDamage() const { return m_leftFrontDamage; }
    float getRightFrontDamage() const { return m_rightFrontDamage; }

    // Ignored while a wreck; remembered for two seconds.
    void setLastAttacker(world::IPlayer* attacker);
    world::IPlayer* getLastAttacker() override { return m_lastAttacker; }
    void setAttackerForgotten(bool value) { m_attackerForgotten = value; }
    bool isAttackerForgotten() const { return m_attackerForgotten; }
    void setSecondAttacker(world::IPlayer* attacker) { m_secondAttacker = attacker; }
    world::IPlayer* getSecondAttacker() const { return m_secondAttacker; }
    void setThirdAttacker(world::IPlayer* attacker) { m_thirdAttacker = attacker; }
    world::IPlayer* getThirdAttacker() const { return m_thirdAttacker; }
    void setAuxCount(int value) { m_auxCount = value; }
    int getAuxCount() const { return m_auxCount; }
    const std::vector<ArmorDamageEntry>& getDamageEntries() const { return m_damageHistory; }
    std::vector<world::DamageRecord> getDamageHistory() override;
    void clearDamageHistory() override { m_damageHistory.clear(); }
    const std::vector<ArmorDamageEntry>& getVehicleDamagers() const { return m_vehicleDamagers; }
    const std::set<world::IPlayer*>& getAssistAttackers() const { return m_assistAttackers; }
    std::vector<world::DamageRecord> getSoldierDamageRecords() override;
    std::vector<world::DamageRecord> getVehicleDamageRecords() override;
    void removeDamageRecords(world::IPlayer* attacker) override;

    // False when an entry of the source and extra is already under the key.
    bool addDamageIndicator(int extra, int key, int source);
    std::size_t getDamageIndicatorCount(int key) const;
    void pushHitDirection(int id);
    std::vector<int> getHitDirections() const;
    void clearHitDirections();
    bool hasHitDirection(int id) const;
    bool isInsideEffectSphere(const math::Vec3& point);
    bool isSpectacularEffect(const std::string& name);
    void addAuxAccumulator(float value) { m_auxAccumulator += value; }
    float getAuxAccumulator() const { return m_auxAccumulator; }
    void clearAuxAccumulator() { m_auxAccumulator = 0.0f; }
    float getRepairAccumulator() const { return m_repairAccumulator; }

    // EMP: amount in steps of the template's step size, decaying one step
    // per empLevelTime seconds; held in 0..empDamageNumStep.
    void addEmpDamage(float amount) override;
    bool getEmpDamageIgnoreRadius() override;
    float getEmpDamageIgnoreRadiusModifier() override;
    int getEmpLevel() override;
    void setEmpLevel(int level) override;
    int getEmpTick() const { return m_empTick; }
    bool takesEmpDamage() override;
    int getEmpDamageNumStep() override;
    void setKillOnRemoval(bool value) { m_killOnRemoval = value; }
    bool isKillOnRemoval() const { return m_killOnRemoval; }

    // Child objects made as armor effects, destroyed with the armor; more
    // than kMaxArmorEffects are refused.
    bool addArmorEffectObject(int objectId);
    int getArmorEffectCount() const { return static_cast<int>(m_armorEffectIds.size()); }

private:
    ~ArmorGLComp() override;

    bool isServer() const;
    // The AI hears of the object's destruction (17 for a destroyable
    // object, else 14) and of a destroyable object's other change (18).
    void tellAIOfStateChange(bool destroyed);
    void changeState(float hitPoints, bool notify);
    void becomeWreck(bool notify, bool rootLive);
    void explode(bool wreckExplosion);
    void recordAttacker(float damage, world::IPlayer* attacker);
    bool spectacularTest(float damage) const;
    void sendPeriodic(float amount, int kind, int flagC, int flagD);
    void removeFromGame();
    void runWaterTest();
    void runWaterDamage(float seconds);
    void runParentTest(float seconds);
    void runWreckTimer();
    void runUpsideDownTest(float seconds);
    void decayEmp();
    void raiseObjectEvent(int event);

    int m_refCount = 1;
    ArmorTemplate* m_template;
    world::IObject* m_object = nullptr;
    float m_hitPoints;
    bool m_isChangingState = false;
    bool m_isWreck = false;
    bool m_isCritical = false;
    float m_maxAltitude = -1.0f;
    int m_lastDamageKind = -1;
    int m_lastDamageKindBelow16 = -1;
    world::IPlayer* m_lastAttacker = nullptr;
    world::IPlayer* m_secondAttacker = nullptr;
    world::IPlayer* m_thirdAttacker = nullptr;
    math::Vec3 m_hitPosition;
    float m_hitHeight = 0.0f;
    float m_attackerMemoryTime = 0.0f;
    bool m_attackerForgotten = true;
    int m_auxValue = -1;
    math::Vec3 m_lastHitDirection;
    world::ArmorLastHit m_lastHit;
    bool m_deepWater = false;
    bool m_waterLock = false;
    bool m_inWater = false;
    bool m_suppressAltitude = false;
    int m_lastDamageState = 0;
    float m_wreckTime = 0.0f;
    float m_removalStartTime = -1.0f;
    struct HitDirection {
        int id;
        float seconds;
    };
    std::vector<HitDirection> m_hitDirections;
    float m_criticalTimer = 0.0f;
    float m_deepWaterTimer = 0.0f;
    float m_waterTimer = 0.0f;
    std::vector<int> m_armorEffectIds;
    int m_auxCount = 0;
    std::vector<ArmorDamageEntry> m_damageHistory;
    std::vector<ArmorDamageEntry> m_vehicleDamagers;
    std::set<world::IPlayer*> m_assistAttackers;
    float m_leftFrontDamage = 0.0f;
    float m_rightFrontDamage = 0.0f;
    unsigned m_spawnProtectedUntil = 0;
    bool m_spectacularHit = false;
    bool m_destroyOnNextUpdate = false;
    float m_hitPointsBefore = 0.0f;
    float m_auxAccumulator = 0.0f;
    float m_repairAccumulator = 0.0f;
    struct Indicator {
        int source;
        float seconds;
        int extra;
    };
    std::map<int, std::vector<Indicator>> m_indicators;
    float m_lastWaterCheck = 0.0f;
    float m_empLevel = 0.0f;
    int m_empTick = 0;
    bool m_killOnRemoval = true;
    float m_parentCheckTimer = 5.0f;
    float m_upsideDownTimer = 0.0f;
    bool m_upsideDownCleared = false;
    float m_oneTickValue = 1.0f;
    int m_oneTickValueTick = 0;
    bool m_effectLimitLogged = false;
    world::ObjectHandlePtr m_lastWeapon;
    world::ObjectHandlePtr m_lastAttackingObject;
    bool m_friendlyDamage = false;
    bool m_armorFlag = false;
    float m_damageIndicator = 0.0f;
    bool m_hitWhileInVehicle = false;
};

} // namespace game
