#pragma once
// The thrown weapon's per-firearm half (grenades and the like): a press
// pulls back, the launch delay runs, then the object is thrown; held on
// the alternate input (or with double click) the throw builds up strength
// until it is let go. The thrown object flies at strength x the weapon's
// speed plus the thrower's own velocity, may start turned and spinning,
// and leaves from a point moved clear of nearby obstacles.

#include "Game/Objects/Weapons/FireComponents/FireCompRuntime.h"

namespace game {

class ThrownFireCompRuntime : public FireCompRuntime {
public:
    static core::IRefCounted* create(ThrownFireComp* component);

    bool pollDelayedFire() override;
    void update(float dt, int flags) override;
    float getUseDelayTime(bool) override;
    void onFireInputSelected(bool alternate) override;
    bool onFireInput(bool held, bool alternate) override;
    void onShotComplete(int tick) override;
    void onAmmoStateChanged(int ammoState) override;
    void endBurst(bool) override {}
    void activate() override;
    void deactivate(bool) override { resetShot(); }
    void resetShot() override;
    bool isBusy() override;
    void onShotInterrupted() override;
    int launch(bool automatic, int count) override;
    bool allowInputSwitch(bool) override { return getFireState() == FSIdle; }
    math::Mat4 getFireTransform() override;
    bool usesDoubleClick() const { return thrown()->getUseDoubleClick(); }

    float getStrength() const { return m_strength; }
    bool isHolding() const { return m_holding; }
    int getDoubleClickState() const { return m_doubleClickState; }

protected:
    explicit ThrownFireCompRuntime(ThrownFireComp* component);
    ThrownFireComp* thrown() const { return static_cast<ThrownFireComp*>(getTemplate()); }

private:
    void throwObject();
    // The holder's player is sprinting in this step.
    bool isHolderSprinting();
    void cancelStartDelay() { setStartDelayPending(false); }

    float m_strength = 1.0f;
    bool m_holding = false;
    bool m_showPending = false;
    int m_showTick = 0;
    int m_pullBackStart = 0;
    int m_launchDelayStart = 0;
    bool m_releaseRequest = false;
    int m_doubleClickState = 0;
};

} // namespace game
