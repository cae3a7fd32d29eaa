#pragma once
// The camouflage device's per-firearm half: a shot makes the soldier
// holding it fade out over one second, switching the fire input away
// makes him fade back in (and tells him his camouflage ended), each fade
// starting from where the previous one stood. The soldier's transparency
// follows the fade; below a fifth of full opacity his player's visibility
// value drops to 0 and the soldier loses his visible-to-others object flag
// (0x80), above it both come back. A raised protection level of the
// holder's vehicle sets the firearm's camouflage factor to the level + 1.

#include "Game/Objects/Weapons/AmmoCompRuntime.h"

namespace game {

class CamouflageAmmoCompRuntime final : public AmmoCompRuntime {
public:
    // The length of a fade in steps.
    static constexpr int kFadeTicks = 30;
    // The soldier flag that shows him to others.
    static constexpr std::uint32_t kSeenFlag = 0x80;

    static core::IRefCounted* create(CamouflageAmmoComp* component);

    void update(float dt, int flags) override;
    void onFireInputSelected(bool alternate) override;
    bool onFireInput(bool held, bool alternate) override;
    void onFired(int, int rounds) override { spendSimple(rounds); }
    bool allowReload(int manualOnly) override { return allowReloadSimple(manualOnly); }
    void activate() override;
    void deactivate(bool keepVehicleReload) override;

    bool isCamouflaged() const { return !m_visible; }
    // The soldier's opacity after the latest fade step (1 fully seen).
    float getAlpha() const { return m_alpha; }

private:
    explicit CamouflageAmmoCompRuntime(CamouflageAmmoComp* component);
    // What is left of the running fade, 0..1.
    float fadeLeft() const;
    void startFade(bool visible);
    void applyFade();

    bool m_visible = true;
    unsigned m_fadeEndTick = 0;
    float m_alpha = 1.0f;
};

} // namespace game
