#include "Game/Objects/Weapons/GunSwayComponent.h"

namespace game {

using Sway = DefaultGunSwayComp;

const Sway::FloatValue Sway::kFloatValues[27] = {
    {"sway.gunSwayZoomModifier", &Sway::m_gunSwayZoomModifier, 1.0f},
    {"sway.gunSwayPitchSmoothFactor", &Sway::m_gunSwayPitchSmoothFactor, 0.0f},
    {"sway.gunSwayPitchSmoothMax", &Sway::m_gunSwayPitchSmoothMax, 0.0f},
    {"sway.gunSwayPitchSmoothThreshold", &Sway::m_gunSwayPitchSmoothThreshold, 0.0f},
    {"sway.gunSwayPitchSteps", &Sway::m_gunSwayPitchSteps, 0.0f},
    {"sway.gunSwayPitchFactor", &Sway::m_gunSwayPitchFactor, 0.0f},
    {"sway.gunSwayPitchMax", &Sway::m_gunSwayPitchMax, 0.0f},
    {"sway.gunSwayPitchUpdateRate", &Sway::m_gunSwayPitchUpdateRate, 0.0f},
    {"sway.gunSwayPitchDirModifier", &Sway::m_gunSwayPitchDirModifier, 0.0f},
    {"sway.gunSwayPitchDirThreshold", &Sway::m_gunSwayPitchDirThreshold, 0.0f},
    {"sway.gunSwayPitchRandomMin", &Sway::m_gunSwayPitchRandomMin, 0.0f},
    {"sway.gunSwayPitchRandomMax", &Sway::m_gunSwayPitchRandomMax, 0.0f},
    {"sway.gunSwayLrSteps", &Sway::m_gunSwayLrSteps, 0.0f},
    {"sway.gunSwayLrFactor", &Sway::m_gunSwayLrFactor, 0.0f},
    {"sway.gunSwayLrMax", &Sway::m_gunSwayLrMax, 0.0f},
    {"sway.gunSwayLrUpdateRate", &Sway::m_gunSwayLrUpdateRate, 0.0f},
    {"sway.gunSwayLrDirModifier", &Sway::m_gunSwayLrDirModifier, 0.0f},
    {"sway.gunSwayLrDirThreshold", &Sway::m_gunSwayLrDirThreshold, 0.0f},
    {"sway.gunSwayLrRandomMin", &Sway::m_gunSwayLrRandomMin, 0.0f},
    {"sway.gunSwayLrRandomMax", &Sway::m_gunSwayLrRandomMax, 0.0f},
    {"sway.gunSwayLrSmoothFactor", &Sway::m_gunSwayLrSmoothFactor, 0.0f},
    {"sway.gunSwayLrSmoothMax", &Sway::m_gunSwayLrSmoothMax, 0.0f},
    {"sway.gunSwayLrSmoothThreshold", &Sway::m_gunSwayLrSmoothThreshold, 0.0f},
    {"sway.stabilityRecoverTime", &Sway::m_stabilityRecoverTime, 0.0f},
    {"sway.stabilityTime", &Sway::m_stabilityTime, 0.0f},
    {"sway.stabilityDuration", &Sway::m_stabilityDuration, 0.0f},
    {"sway.stabilityDurationRecoverTime", &Sway::m_stabilityDurationRecoverTime, 0.0f},
};

// The only member of its family: it answers its own class id alone.
DefaultGunSwayComp::DefaultGunSwayComp() : WeaponTemplateComponent(kFamilyId, kClassId) {}

void DefaultGunSwayComp::appendSaveLines(WeaponSaveText& text)
{
    text.flagIf("sway.gunSwayUseZoom", m_gunSwayUseZoom);
    for (const FloatValue& v : kFloatValues)
        text.valueUnless(v.name, this->*v.member, v.defaultValue);
}

} // namespace game
