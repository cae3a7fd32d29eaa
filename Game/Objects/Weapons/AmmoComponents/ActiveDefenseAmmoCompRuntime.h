#pragma once
// The active defence's per-firearm half: while its weapon fires, the
// vehicle the weapon sits on is handed a protection sphere that destroys
// incoming projectiles of one material; at every other step, and when the
// weapon is put away, the sphere is switched off. An EMP level on the
// vehicle keeps the weapon from firing.

#include "Game/Objects/Weapons/AmmoCompRuntime.h"

namespace game {

class PlayerControlObject;

class ActiveDefenseAmmoCompRuntime final : public AmmoCompRuntime {
public:
    static core::IRefCounted* create(ActiveDefenseAmmoComp* component);

    void update(float dt, int flags) override;
    void onFireInputSelected(bool) override {}
    bool onFireInput(bool held, bool alternate) override;
    void onFired(int, int rounds) override { spendSimple(rounds); }
    bool allowReload(int manualOnly) override { return allowReloadSimple(manualOnly); }
    void deactivate(bool keepVehicleReload) override;

private:
    explicit ActiveDefenseAmmoCompRuntime(ActiveDefenseAmmoComp* component);
    ActiveDefenseAmmoComp* defense() const { return static_cast<ActiveDefenseAmmoComp*>(getTemplate()); }
    PlayerControlObject* rootControl() const;
    void switchOff();
};

} // namespace game
