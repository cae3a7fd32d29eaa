#pragma once
// The zoom components of a firearm template (family 50440). The base holds
// the zoom input and when zooming is allowed; the default zoom adds the
// zoom factors, the zoom and field-of-view delays, fine tuning and what
// zooming changes; the camera toggle switches the holder's camera and view
// mode instead. Each makes its runtime half (AimComponents/ZoomCompRuntime.h)
// for every firearm.

#include "Game/Objects/Weapons/WeaponTemplateComponent.h"

#include "IO/Input/InputNames.h"
#include "Scene/Object/ICamera.h"

#include <vector>

namespace game {

class ZoomComp : public WeaponTemplateComponent {
public:
    static constexpr int kFamilyId = kFamilyIdZoomComp;
    static constexpr int kClassId = kClassIdZoomComp;

    io::PlayerInputMap m_cameraInput = io::PIAltFire;
    bool m_onlyZoomWhenProne = false;
    bool m_zoomWhenBusy = false;
    bool m_preventZoomWhen3P = false;

protected:
    explicit ZoomComp(int classId);
    void appendSaveLines(WeaponSaveText& text) override;
};

class DefaultZoomComp : public ZoomComp {
public:
    static constexpr int kClassId = kClassIdDefaultZoomComp;
    // Zoom factors a template may list.
    static constexpr std::size_t kMaxZoomFactors = 64;

    DefaultZoomComp();
    core::IRefCounted* createRuntimeComponent() override;

    // Appends the factor unless an equal one is listed; false, and nothing
    // stored, when the list is full.
    bool addZoomFactor(float factor);
    const std::vector<float>& getZoomFactors() const { return m_zoomFactors; }
    // Seconds, also kept in steps.
    void setZoomDelay(float seconds);
    float getZoomDelay() const { return m_zoomDelay; }
    int getZoomDelaySteps() const { return m_zoomDelaySteps; }
    void setChangeFovDelay(float seconds);
    float getChangeFovDelay() const { return m_changeFovDelay; }
    int getChangeFovDelaySteps() const { return m_changeFovDelaySteps; }

    int m_zoomLod = 0;
    bool m_zoomOutAfterFire = false;
    float m_mouseSpeedMod = 1.0f;
    bool m_disableMuzzleWhenZoomed = false;
    int m_zoomFineTuneSteps = 1;
    bool m_useZoomFineTuning = false;
    bool m_zoomFineTuningNeedsUnlock = true;
    bool m_zoomOutOnReload = true;

protected:
    void appendSaveLines(WeaponSaveText& text) override;

private:
    std::vector<float> m_zoomFactors{0.0f};
    float m_zoomDelay = 0.5f;
    int m_zoomDelaySteps = 15;
    float m_changeFovDelay = -1.0f;
    int m_changeFovDelaySteps = -30;
};

class ToggleCameraComp : public ZoomComp {
public:
    static constexpr int kClassId = kClassIdToggleCameraComp;
    // View modes run from 0 to 8 (8: none of the named modes).
    static constexpr int kMaxViewMode = 8;

    ToggleCameraComp();
    core::IRefCounted* createRuntimeComponent() override;

    // Held within 0 to 8.
    void setChangeCameraViewMode(int mode);
    int getChangeCameraViewMode() const { return m_changeCameraViewMode; }
    void setStartCameraViewMode(int mode);
    int getStartCameraViewMode() const { return m_startCameraViewMode; }

    int m_changeCameraId = -1;
    int m_startCameraId = -1;
    bool m_useProjectileCamera = false;
    bool m_allowUntoggledFire = true;

protected:
    void appendSaveLines(WeaponSaveText& text) override;

private:
    int m_changeCameraViewMode = world::CVMNose;
    int m_startCameraViewMode = world::CVMNose;
};

} // namespace game
