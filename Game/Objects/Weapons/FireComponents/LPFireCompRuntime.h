#pragma once
// The laser painter's per-firearm half: while the trigger is held each
// shot marks a line 100 m along the fire transform and launches nothing
// (the target component does the locking); the shot report carries the
// line. A held laser sends the "laserpaint" radio message after the
// template's delay.

#include "Game/Objects/Weapons/FireComponents/FireCompRuntime.h"

namespace game {

class LPFireCompRuntime final : public FireCompRuntime {
public:
    static constexpr float kLaserLength = 100.0f;

    static core::IRefCounted* create(LPFireComp* component);

    void update(float dt, int flags) override;
    void onFireInputSelected(bool alternate) override;
    bool onFireInput(bool held, bool alternate) override;
    void resetBurst() override {}
    bool isBusy() override { return false; }
    int launch(bool automatic, int count) override;
    math::Vec3 getShotLineStart() override { return m_laserStart; }
    math::Vec3 getShotLineEnd() override { return m_laserEnd; }

    bool isRadioPending() const { return m_radioPending; }

private:
    explicit LPFireCompRuntime(LPFireComp* component);
    LPFireComp* painter() const { return static_cast<LPFireComp*>(getTemplate()); }

    bool m_radioPending = false;
    int m_radioStartTick = 0;
    math::Vec3 m_laserStart;
    math::Vec3 m_laserEnd;
};

} // namespace game
