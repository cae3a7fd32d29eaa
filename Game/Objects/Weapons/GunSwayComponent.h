#pragma once
// The gun sway component of a firearm template (family 50535, one class):
// how the aim drifts in pitch and left-right while the weapon is held, how
// that drift is smoothed and randomised, how zooming changes it, and the
// calm period the stability values time. The values are kept as given; the
// runtime half moves the aim with them.

#include "Game/Objects/Weapons/WeaponTemplateComponent.h"

namespace game {

class DefaultGunSwayComp : public WeaponTemplateComponent {
public:
    static constexpr int kFamilyId = kFamilyIdGunSwayComp;
    static constexpr int kClassId = kClassIdDefaultGunSwayComp;

    DefaultGunSwayComp();
    core::IRefCounted* createRuntimeComponent() override;

    bool m_gunSwayUseZoom = false;
    float m_gunSwayZoomModifier = 1.0f;
    float m_gunSwayPitchSmoothFactor = 0.0f;
    float m_gunSwayPitchSmoothMax = 0.0f;
    float m_gunSwayPitchSmoothThreshold = 0.0f;
    float m_gunSwayPitchSteps = 0.0f;
    float m_gunSwayPitchFactor = 0.0f;
    float m_gunSwayPitchMax = 0.0f;
    float m_gunSwayPitchUpdateRate = 0.0f;
    float m_gunSwayPitchDirModifier = 0.0f;
    float m_gunSwayPitchDirThreshold = 0.0f;
    float m_gunSwayPitchRandomMin = 0.0f;
    float m_gunSwayPitchRandomMax = 0.0f;
    float m_gunSwayLrSteps = 0.0f;
    float m_gunSwayLrFactor = 0.0f;
    float m_gunSwayLrMax = 0.0f;
    float m_gunSwayLrUpdateRate = 0.0f;
    float m_gunSwayLrDirModifier = 0.0f;
    float m_gunSwayLrDirThreshold = 0.0f;
    float m_gunSwayLrRandomMin = 0.0f;
    float m_gunSwayLrRandomMax = 0.0f;
    float m_gunSwayLrSmoothFactor = 0.0f;
    float m_gunSwayLrSmoothMax = 0.0f;
    float m_gunSwayLrSmoothThreshold = 0.0f;
    float m_stabilityRecoverTime = 0.0f;
    float m_stabilityTime = 0.0f;
    float m_stabilityDuration = 0.0f;
    float m_stabilityDurationRecoverTime = 0.0f;

    // The float values with their property names, in the order of the save.
    struct FloatValue {
        const char* name;
        float DefaultGunSwayComp::*member;
        float defaultValue;
    };
    static const FloatValue kFloatValues[27];

protected:
    void appendSaveLines(WeaponSaveText& text) override;
};

} // namespace game
