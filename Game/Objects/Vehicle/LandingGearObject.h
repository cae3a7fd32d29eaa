#pragma once
// LandingGearObject: a retracting landing gear. It raises the gear with
// altitude and speed together (or while the process-wide debug switch is
// on) and lowers it when low and slow, each move after its delay, by
// feeding +1 or -1 to its rotation inputs; a gear that was not updated for
// more than 5 ticks jumps straight to its commanded end position.

#include "Game/Objects/Base/RotationalBundle.h"

namespace game {

class LandingGearTemplate;

class LandingGearObject : public world::RotationalBundle {
public:
    explicit LandingGearObject(LandingGearTemplate* objectTemplate);

    void update(float dt, int flags) override;
    // Down with its delay still running, or up with its delay run out.
    bool isGearWaiting() const;
    bool isGearUp() const { return m_gearIsUp; }
    // Height of the part above what lies below it, within the up height;
    // the largest float when nothing is found.
    float measureHeight();

protected:
    ~LandingGearObject() override = default;

    LandingGearTemplate* m_template;
    float m_upDelayTimer = 0.0f;
    float m_downDelayTimer = 0.0f;
    bool m_gearIsUp = false;
    unsigned m_lastUpdateTick = 0;
};

} // namespace game
