/*
 * Configures how a firearm zooms or switches camera, and writes that configuration back as console
 * lines. Setters keep step counts and limits in line with the values they store, and each concrete
 * component makes a runtime half that is handed a pointer to it. Saving writes the base's lines
 * before the derived ones and leaves out settings that still hold their defaults, apart from the
 * zoom factors, so the defaults compared here must match the member initialisers in the header.
 */
#include "Game/Objects/Weapons/ZoomComponents.h"

#include "Game/Objects/Weapons/AimComponents/ZoomCompRuntime.h"

#include <algorithm>

namespace game {

ZoomComp::ZoomComp(int classId) : WeaponTemplateComponent(kFamilyId, classId)
{
    // castToClass must answer the family base id too, so that a lookup for ZoomComp reaches
    // whichever concrete zoom component is active.
    answersClass(kClassIdZoomComp);
}

void ZoomComp::appendSaveLines(WeaponSaveText& text)
{
    if (m_cameraInput != io::PIAltFire) {
        std::string name;
        io::appendPlayerInputAction(name, m_cameraInput);
        text.raw("zoom.cameraInput", name);
    }
    text.flagIf("zoom.onlyZoomWhenProne", m_onlyZoomWhenProne);
    text.flagIf("zoom.zoomWhenBusy", m_zoomWhenBusy);
    text.flagIf("zoom.preventZoomWhen3P", m_preventZoomWhen3P);
}

DefaultZoomComp::DefaultZoomComp() : ZoomComp(kClassId) {}

core::IRefCounted* DefaultZoomComp::createRuntimeComponent()
{
    return static_cast<world::IObjectExtension*>(new DefaultZoomCompRuntime(this));
}

bool DefaultZoomComp::addZoomFactor(float factor)
{
    // A duplicate counts as success even when the list is full, so this test comes before the size
    // test.
    if (std::find(m_zoomFactors.begin(), m_zoomFactors.end(), factor) != m_zoomFactors.end())
        return true;
    if (m_zoomFactors.size() >= kMaxZoomFactors)
        return false;
    m_zoomFactors.push_back(factor);
    return true;
}

void DefaultZoomComp::setZoomDelay(float seconds)
{
    m_zoomDelay = seconds;
    // The steps are derived here so that both members change together: 0.5 seconds makes 15 steps.
    m_zoomDelaySteps = secondsToSteps(seconds);
}

void DefaultZoomComp::setChangeFovDelay(float seconds)
{
    m_changeFovDelay = seconds;
    // A negative delay passes through unchanged in sign: -1 second becomes -30 steps, the same
    // pair the header starts with.
    m_changeFovDelaySteps = secondsToSteps(seconds);
}

void DefaultZoomComp::appendSaveLines(WeaponSaveText& text)
{
    ZoomComp::appendSaveLines(text);
    text.valueUnless("zoom.zoomDelay", m_zoomDelay, 0.5f);
    text.valueUnless("zoom.zoomLod", m_zoomLod, 0);
    // The list starts out holding 0.0, so an untouched component still writes one factor line, and
    // addZoomFactor ignores that value when it is read back.
    for (float factor : m_zoomFactors)
        text.value("zoom.addZoomFactor", factor);
    text.valueUnless("zoom.changeFovDelay", m_changeFovDelay, -1.0f);
    text.flagIf("zoom.zoomOutAfterFire", m_zoomOutAfterFire);
    text.valueUnless("zoom.mouseSpeedMod", m_mouseSpeedMod, 1.0f);
    text.flagIf("zoom.disableMuzzleWhenZoomed", m_disableMuzzleWhenZoomed);
    if (m_zoomFineTuneSteps > 1)
        text.value("zoom.zoomFineTuneSteps", m_zoomFineTuneSteps);
    text.flagIf("zoom.useZoomFineTuning", m_useZoomFineTuning);
    // Flags that default to true are written only when cleared, as an explicit 0, since flagIf can
    // only write 1.
    if (!m_zoomFineTuningNeedsUnlock)
        text.raw("zoom.zoomFineTuningNeedsUnlock", "0");
    if (!m_zoomOutOnReload)
        text.raw("zoom.zoomOutOnReload", "0");
}

ToggleCameraComp::ToggleCameraComp() : ZoomComp(kClassId) {}

core::IRefCounted* ToggleCameraComp::createRuntimeComponent()
{
    return static_cast<world::IObjectExtension*>(new ToggleCameraCompRuntime(this));
}

void ToggleCameraComp::setChangeCameraViewMode(int mode)
{
    m_changeCameraViewMode = std::clamp(mode, 0, kMaxViewMode);
}

void ToggleCameraComp::setStartCameraViewMode(int mode)
{
    m_startCameraViewMode = std::clamp(mode, 0, kMaxViewMode);
}

void ToggleCameraComp::appendSaveLines(WeaponSaveText& text)
{
    ZoomComp::appendSaveLines(text);
    // A view mode is written only with the camera it belongs to.
    if (m_changeCameraId != -1) {
        text.value("zoom.changeCameraId", m_changeCameraId);
        text.valueUnless("zoom.changeCameraViewMode", m_changeCameraViewMode, static_cast<int>(world::CVMNose));
    }
    if (m_startCameraId != -1) {
        text.value("zoom.startCameraId", m_startCameraId);
        text.valueUnless("zoom.startCameraViewMode", m_startCameraViewMode, static_cast<int>(world::CVMNose));
    }
    text.flagIf("zoom.useProjectileCamera", m_useProjectileCamera);
    if (!m_allowUntoggledFire)
        text.raw("zoom.allowUntoggledFire", "0");
}

} // namespace game
