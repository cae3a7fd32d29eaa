#pragma once
// The target components of a firearm template (family 50444), for lock-on
// and guided weapons. The base holds the targeting input and system, the
// range, the weapon to change to on a lock, the connection effect and the
// lock warning; the multi-firearm target adds the lock cone and the lock
// and lose-lock delays; the laser-painting target adds the template of the
// painted target object and the guidance settings; the simple and parent
// targets add the dynamic launch speed. Each class makes its runtime half
// (TargetComponents/), which locks and guides.

#include "Game/Objects/Weapons/WeaponTemplateComponent.h"

#include "IO/Input/InputNames.h"

#include <string>

namespace game {

class TargetComp : public WeaponTemplateComponent {
public:
    static constexpr int kFamilyId = kFamilyIdTargetComp;
    static constexpr int kClassId = kClassIdTargetComp;
    // Target systems run from 0 (none) to 6 (past the last named system).
    static constexpr int kMaxTargetSystem = 6;

    void setOnLockChangeToWeapon(bool onLock, const std::string& weapon);
    bool getOnLockChange() const { return m_onLockChange; }
    const std::string& getOnLockChangeWeapon() const { return m_onLockChangeWeapon; }
    // Held within 0 to 6.
    void setTargetSystem(int system);
    int getTargetSystem() const { return m_targetSystem; }

    io::PlayerInputMap m_targetInput = io::PINone;
    bool m_sendVehicleLockWarning = true;
    std::string m_connectionEffect;
    bool m_connectionEffectOnlyWhenZoomed = false;
    float m_maxDistance = 100.0f;
    bool m_setTargetAtMaxDistance = false;
    bool m_useCameraDirectionToTarget = false;

protected:
    explicit TargetComp(int classId);
    void appendSaveLines(WeaponSaveText& text) override;

private:
    bool m_onLockChange = false;
    std::string m_onLockChangeWeapon;
    int m_targetSystem = 0;
};

class MultiFireArmTargetComp : public TargetComp {
public:
    static constexpr int kClassId = kClassIdMultiFireArmTargetComp;

    MultiFireArmTargetComp();
    core::IRefCounted* createRuntimeComponent() override;

    // Seconds, also kept in steps.
    void setLockDelay(float seconds);
    float getLockDelay() const { return m_lockDelay; }
    int getLockDelaySteps() const { return m_lockDelaySteps; }
    void setLoseLockDelay(float seconds);
    float getLoseLockDelay() const { return m_loseLockDelay; }
    int getLoseLockDelaySteps() const { return m_loseLockDelaySteps; }

    float m_lockAngle = 45.0f;
    bool m_notifyProjectileOnLostTarget = false;

protected:
    void appendSaveLines(WeaponSaveText& text) override;

private:
    float m_lockDelay = 0.0f;
    int m_lockDelaySteps = 0;
    float m_loseLockDelay = 0.2f;
    int m_loseLockDelaySteps = 6;
};

class LPTargetComp : public TargetComp {
public:
    static constexpr int kClassId = kClassIdLPTargetComp;

    LPTargetComp();
    core::IRefCounted* createRuntimeComponent() override;

    // Setting the name drops the resolved template.
    void setTargetObjectTemplateName(const std::string& name);
    const std::string& getTargetObjectTemplateName() const { return m_targetObjectTemplate; }
    // The template of the name, resolved on first use and kept; null while
    // no template has the name (it is looked up again on the next call).
    world::IObjectTemplate* getTargetObjectTemplate();
    // Resolves the target object's template and pre-caches it.
    void preCache() override;

    float m_updateInterval = 0.0f;
    bool m_disableFireWhenActiveMissile = false;
    bool m_disableGuidanceOnReload = false;
    float m_wireGuidedLookAheadDistance = 20.0f;
    bool m_dontLooseGuidanceOnObstruction = false;

protected:
    void appendSaveLines(WeaponSaveText& text) override;

private:
    std::string m_targetObjectTemplate;
    world::IObjectTemplate* m_targetObjectTemplateCache = nullptr;
    int m_targetObjectTemplateCacheId = -1;
    bool m_preCaching = false;
};

class SimpleTargetComp : public TargetComp {
public:
    static constexpr int kClassId = kClassIdSimpleTargetComp;

    SimpleTargetComp();
    core::IRefCounted* createRuntimeComponent() override;

    // A launch speed that grows with the square root of the distance to the
    // target, within the bounds. No command sets these; they are saved.
    bool m_useDynamicVelocity = false;
    float m_minVelocity = 0.0f;
    float m_maxVelocity = 1000.0f;
    float m_velocityModifier = 1.0f;

protected:
    explicit SimpleTargetComp(int classId);
    void appendSaveLines(WeaponSaveText& text) override;
};

// Takes its target from its carrier; a simple target otherwise.
class ParentTargetComp : public SimpleTargetComp {
public:
    static constexpr int kClassId = kClassIdParentTargetComp;

    ParentTargetComp();
    core::IRefCounted* createRuntimeComponent() override;

    // Saved; not used while the game runs.
    bool m_useParentTarget = true;

protected:
    void appendSaveLines(WeaponSaveText& text) override;
};

} // namespace game
