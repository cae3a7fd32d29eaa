#pragma once
// The ordinary fire component's per-firearm half: one muzzle, shots at the
// configured rate with optional start and launch delays, the weapon-model
// actions timed after a shot or a reload (show, hide, drop), the hold until
// the button is released, prone-only fire and the distance counter whose
// setting goes to the projectile.

#include "Game/Objects/Weapons/FireComponents/FireCompRuntime.h"

namespace game {

class SingleFireCompRuntime : public FireCompRuntime {
public:
    // A new runtime for the firearm object being made, as the template
    // files it.
    static core::IRefCounted* create(SingleFireComp* component);

    void update(float dt, int flags) override;
    void onFireInputSelected(bool alternate) override;
    bool onFireInput(bool held, bool alternate) override;
    void onShotComplete(int tick) override;
    void onAmmoStateChanged(int ammoState) override;
    void activate() override;
    // The burst and the companion countdown start again.
    void resetBurst() override
    {
        FireCompRuntime::resetBurst();
        setCompanionCountdown(0);
    }
    bool isBusy() override;
    // The shot: answers the rounds it uses now.
    int launch(bool refire, int count) override;
    bool allowInputSwitch(bool alternate) override;

    // The distance counter's input: a press of the alternate fire input
    // toggles it (without a zoom component), the previous and next item
    // inputs step it while on. values holds each input's value by input
    // number; flag 4 leaves the counter alone.
    void handleDistanceInput(const float* values, int count, int flags);
    // Each step's input: the distance counter (with a zoom component the
    // counter is on while zoomed and measures once per zoom).
    void handleInput(const io::PlayerInputFrame& input, int flags) override;
    // Measures the range along the holder's camera: objects on the ray
    // (not the holder's own), the terrain, which counts 1.3 times as far,
    // and objects in the camera's view cone close to its line of sight; a
    // nearest finding 1 to 1000 away sets the distance to its point, pulled
    // 0.2 back.
    void measureRange();
    // The counter is on and its distance; the measured range is set by the
    // caller's range finder (setMeasuredDistance).
    bool isDistanceOn() const { return m_distanceOn; }
    int getDistance() const { return m_distance; }
    void setMeasuredDistance(float metres);

    bool isButtonReleased() const { return m_buttonReleased; }
    bool isActionPending(int action) const { return action >= 0 && action < 3 && m_actionPending[action]; }

protected:
    explicit SingleFireCompRuntime(SingleFireComp* component);
    SingleFireComp* single() const { return static_cast<SingleFireComp*>(getTemplate()); }

private:
    void markActions(int event);
    void performDueActions();
    void performAction(int action);
    void switchDistanceOff();

    bool m_actionPending[3] = {false, false, false};
    bool m_buttonReleased = false;
    bool m_distanceOn = false;
    int m_distance = 0;
    bool m_distanceLatch = false;
};

} // namespace game
