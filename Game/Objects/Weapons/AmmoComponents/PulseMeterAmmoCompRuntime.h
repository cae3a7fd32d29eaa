#pragma once
// The pulse meter's per-firearm half: every finished shot scans for
// players, in a view cone of the template's field of view and distance in
// front of the scanning soldier, or (a negative field of view) in a sphere
// around him, and reports the players found to his squad as a radar
// report; a sweep then runs for 1 / "pulse-meter-scan-step" seconds.

#include "Game/Objects/Weapons/AmmoCompRuntime.h"

#include <vector>

namespace game {

class PulseMeterAmmoCompRuntime final : public AmmoCompRuntime {
public:
    static core::IRefCounted* create(PulseMeterAmmoComp* component);

    void update(float dt, int flags) override;
    void onShotComplete(int tick) override;
    void activate() override;
    void deactivate(bool keepVehicleReload) override;

    bool isPulseActive() const { return m_pulseActive; }
    float getPulseValue() const { return m_pulseProgress; }
    // The indexes of the players the latest scan found.
    const std::vector<int>& getRevealed() const { return m_revealed; }

private:
    explicit PulseMeterAmmoCompRuntime(PulseMeterAmmoComp* component);
    PulseMeterAmmoComp* pulse() const { return static_cast<PulseMeterAmmoComp*>(getTemplate()); }
    void scan();

    bool m_pulseActive = false;
    float m_pulseProgress = 0.0f;
    std::vector<int> m_revealed;
};

} // namespace game
