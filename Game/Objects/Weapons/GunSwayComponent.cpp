/*
 * Ties each float setting of the gun sway component to its property name and default through one
 * table, which the save walks from top to bottom. The one bool setting is outside the table and is
 * saved by its own line ahead of it. The component does no aiming itself: it creates a runtime
 * object that is given a pointer to this template component.
 */
#include "Game/Objects/Weapons/GunSwayComponent.h"

#include "Game/Objects/Weapons/AimComponents/GunSwayCompRuntime.h"

namespace game {

// Each row holds the property name, a pointer to the member and the default. A new float setting
// needs a member, a row and a larger array size here and in the header. The default must equal the
// member's initialiser, or a value left out of the save would read back as something else; the
// zoom modifier is the one row that starts at 1.
const DefaultGunSwayComp::FloatValue DefaultGunSwayComp::kFloatValues[27] = {
    {"sway.gunSwayZoomModifier", &DefaultGunSwayComp::m_gunSwayZoomModifier, 1.0f},
    {"sway.gunSwayPitchSmoothFactor", &DefaultGunSwayComp::m_gunSwayPitchSmoothFactor, 0.0f},
    {"sway.gunSwayPitchSmoothMax", &DefaultGunSwayComp::m_gunSwayPitchSmoothMax, 0.0f},
    {"sway.gunSwayPitchSmoothThreshold", &DefaultGunSwayComp::m_gunSwayPitchSmoothThreshold, 0.0f},
    {"sway.gunSwayPitchSteps", &DefaultGunSwayComp::m_gunSwayPitchSteps, 0.0f},
    {"sway.gunSwayPitchFactor", &DefaultGunSwayComp::m_gunSwayPitchFactor, 0.0f},
    {"sway.gunSwayPitchMax", &DefaultGunSwayComp::m_gunSwayPitchMax, 0.0f},
    {"sway.gunSwayPitchUpdateRate", &DefaultGunSwayComp::m_gunSwayPitchUpdateRate, 0.0f},
    {"sway.gunSwayPitchDirModifier", &DefaultGunSwayComp::m_gunSwayPitchDirModifier, 0.0f},
    {"sway.gunSwayPitchDirThreshold", &DefaultGunSwayComp::m_gunSwayPitchDirThreshold, 0.0f},
    {"sway.gunSwayPitchRandomMin", &DefaultGunSwayComp::m_gunSwayPitchRandomMin, 0.0f},
    {"sway.gunSwayPitchRandomMax", &DefaultGunSwayComp::m_gunSwayPitchRandomMax, 0.0f},
    {"sway.gunSwayLrSteps", &DefaultGunSwayComp::m_gunSwayLrSteps, 0.0f},
    {"sway.gunSwayLrFactor", &DefaultGunSwayComp::m_gunSwayLrFactor, 0.0f},
    {"sway.gunSwayLrMax", &DefaultGunSwayComp::m_gunSwayLrMax, 0.0f},
    {"sway.gunSwayLrUpdateRate", &DefaultGunSwayComp::m_gunSwayLrUpdateRate, 0.0f},
    {"sway.gunSwayLrDirModifier", &DefaultGunSwayComp::m_gunSwayLrDirModifier, 0.0f},
    {"sway.gunSwayLrDirThreshold", &DefaultGunSwayComp::m_gunSwayLrDirThreshold, 0.0f},
    {"sway.gunSwayLrRandomMin", &DefaultGunSwayComp::m_gunSwayLrRandomMin, 0.0f},
    {"sway.gunSwayLrRandomMax", &DefaultGunSwayComp::m_gunSwayLrRandomMax, 0.0f},
    {"sway.gunSwayLrSmoothFactor", &DefaultGunSwayComp::m_gunSwayLrSmoothFactor, 0.0f},
    {"sway.gunSwayLrSmoothMax", &DefaultGunSwayComp::m_gunSwayLrSmoothMax, 0.0f},
    {"sway.gunSwayLrSmoothThreshold", &DefaultGunSwayComp::m_gunSwayLrSmoothThreshold, 0.0f},
    {"sway.stabilityRecoverTime", &DefaultGunSwayComp::m_stabilityRecoverTime, 0.0f},
    {"sway.stabilityTime", &DefaultGunSwayComp::m_stabilityTime, 0.0f},
    {"sway.stabilityDuration", &DefaultGunSwayComp::m_stabilityDuration, 0.0f},
    {"sway.stabilityDurationRecoverTime", &DefaultGunSwayComp::m_stabilityDurationRecoverTime, 0.0f},
};

// The only member of its family: it answers its own class id alone.
DefaultGunSwayComp::DefaultGunSwayComp() : WeaponTemplateComponent(kFamilyId, kClassId) {}

// Each call makes a new runtime object. The cast settles through which base the reference-counted
// pointer is reached.
core::IRefCounted* DefaultGunSwayComp::createRuntimeComponent()
{
    return static_cast<world::IObjectExtension*>(new DefaultGunSwayCompRuntime(this));
}

void DefaultGunSwayComp::appendSaveLines(WeaponSaveText& text)
{
    text.flagIf("sway.gunSwayUseZoom", m_gunSwayUseZoom);
    // The member pointer is applied to this object, so one shared table serves every instance. A
    // gunSwayPitchMax of 0.5 differs from its default 0 and gets a line.
    for (const FloatValue& v : kFloatValues)
        text.valueUnless(v.name, this->*v.member, v.defaultValue);
}

} // namespace game
