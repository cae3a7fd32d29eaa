#pragma once
// The laser-painting target of painting and guided weapons. It owns a
// target object of its own, made on the server from the template's target
// object template, and moves it each guidance step to the painted point:
// where the aim ray first meets the terrain or a hostile object (laser- and
// TV-guided), or a point on the gunner's sight line just ahead of the
// missile (wire-guided). Launched missiles steer for that target object.
// It keeps the missiles in flight, oldest first, and the active one whose
// range and sight the wire guidance watches; guidance passes to a newer
// missile when the sight to the active one is blocked.

#include "Game/Objects/Weapons/TargetComponents/TargetCompRuntime.h"

#include <vector>

namespace game {

class LPTargetCompRuntime final : public TargetCompRuntime {
public:
    // The event that switches the target object off once its time is up.
    static constexpr int kTargetObjectSwitchOffEvent = 30;
    // Two points closer than this in every axis give no guidance.
    static constexpr float kGuidanceEpsilon = 1.1920929e-7f;

    static core::IRefCounted* create(LPTargetComp* component)
    {
        return asCreated(new LPTargetCompRuntime(component));
    }

    // IWeaponComponent
    void init(const WeaponComponentInitArgs& args) override;
    void update(float dt, int flags) override;
    void onFireInputSelected(bool alternate) override;
    // Alternate input on the server unlocks; fire is refused while the
    // active missile flies when the template says so.
    bool onFireInput(bool held, bool alternate) override;
    void onProjectileLaunched(const ShotRecord& shot) override;
    void onAmmoStateChanged(int state) override;
    void releaseLaunchedObject(world::IObject* object) override;
    void activate() override;
    void deactivate(bool) override;
    void notifyLaunchedObjects() override;

    // ITargetComp
    void setTarget(world::IObject* target, bool locked, world::IObject* lockObject) override;
    void aimGuidance(const math::Vec3& from, const math::Vec3& to) override;
    world::IObject* getActiveMissile() override;
    bool hasActiveMissile() override { return getActiveMissile() != nullptr; }

    world::IObject* getTargetObject() const { return m_targetObject.get(); }
    // The missiles still listed, oldest first (gone ones read null).
    std::vector<world::IObject*> getGuidedMissiles() const;
    long long getLastGuidanceTick() const { return m_lastGuidanceTick; }

protected:
    void onHolderDestroyed() override;

private:
    explicit LPTargetCompRuntime(LPTargetComp* component) : TargetCompRuntime(component) {}
    const LPTargetComp* paintTemplate() const;
    void createTargetObject();
    void destroyTargetObject();
    void wireGuidanceStep();
    void guidanceStep(const math::Vec3& from, const math::Vec3& to);
    // The sight from the point to the missile d metres away is clear.
    bool sightIsClear(const math::Vec3& from, world::IObject* missile, float d);
    void setActiveMissile(world::IObject* missile);

    world::ObjectHandlePtr m_targetObject;
    world::ObjectHandlePtr m_activeMissile;
    std::vector<world::ObjectHandlePtr> m_guidedMissiles;
    long long m_lastGuidanceTick = -1;
};

} // namespace game
