#pragma once
// The animation components of a firearm template (family 50436): whether
// the weapon animates when zooming, and (default animation) the shift
// animation with its delay and looping fire. Pure data for now: the
// animations are played by the runtime halves.

#include "Game/Objects/Weapons/WeaponTemplateComponent.h"

namespace game {

class AnimationComp : public WeaponTemplateComponent {
public:
    static constexpr int kFamilyId = kFamilyIdAnimationComp;
    static constexpr int kClassId = kClassIdAnimationComp;

    bool m_animateOnZoom = true;

protected:
    explicit AnimationComp(int classId);
    void appendSaveLines(WeaponSaveText& text) override;
};

class DefaultAnimationComp : public AnimationComp {
public:
    static constexpr int kClassId = kClassIdDefaultAnimationComp;

    DefaultAnimationComp();
    core::IRefCounted* createRuntimeComponent() override;

    // Seconds, also kept in steps.
    void setShiftDelay(float seconds);
    float getShiftDelay() const { return m_shiftDelay; }
    int getShiftDelaySteps() const { return m_shiftDelaySteps; }
    // Any value but 0 sets the flag; reading gives 1 or 0.
    void setLoopingFireValue(float value) { m_loopingFire = value != 0.0f; }
    float getLoopingFireValue() const { return m_loopingFire ? 1.0f : 0.0f; }

    bool m_useShiftAnimation = false;
    bool m_loopingFire = false;

protected:
    void appendSaveLines(WeaponSaveText& text) override;

private:
    float m_shiftDelay = 0.0f;
    int m_shiftDelaySteps = 0;
};

// The animation of a thrown weapon: the throw, the weak throw, the wind-up
// and its hold. It adds nothing to the base's settings.
class ThrownAnimationComp : public AnimationComp {
public:
    static constexpr int kClassId = kClassIdThrownAnimationComp;

    ThrownAnimationComp();
    core::IRefCounted* createRuntimeComponent() override;
};

} // namespace game
