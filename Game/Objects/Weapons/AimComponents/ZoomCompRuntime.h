#pragma once
// The per-firearm half of the zoom components. The default zoom steps
// through the template's zoom levels on the zoom input, gives the
// firearm's player the field of view of each level (gliding over the zoom
// delay, or after a set delay), counts busy for the zoom delay after a
// change, zooms out after a shot or on reload when asked, and fine-tunes
// the first zoomed level. The toggle camera switches the vehicle
// position's camera instead and tells whether the weapon may fire while
// that camera is not active.

#include "Game/Objects/Weapons/WeaponComponentRuntime.h"
#include "Game/Objects/Weapons/ZoomComponents.h"

namespace world {
class IPlayer;
class IPlayerControlObject;
} // namespace world

namespace game {

// The zoom press the firearm passes on.
constexpr int kZoomPressEvent = 7;
// The firearm's order to drop the zoom.
constexpr int kZoomDropEvent = 28;

class DefaultZoomCompRuntime final : public WeaponComponentRuntime<IZoomComp, kIdZoomComp, DefaultZoomComp> {
public:
    explicit DefaultZoomCompRuntime(DefaultZoomComp* component) : ComponentRuntime(component) {}

    // IWeaponComponent
    void update(float dt, int flags) override;
    void onShotComplete(int tick) override;
    void onAmmoStateChanged(int state) override;
    void deactivate(bool) override { m_lodPending = false; }
    bool isBusy() override;
    void resetShot() override;

    // IZoomComp
    bool allowsFireWhileZoomed() override { return getTemplate()->m_zoomWhenBusy; }
    bool acceptsZoomInput() override;
    int getZoomInput() override { return getTemplate()->m_cameraInput; }
    // A press steps the level; the drop order zooms out.
    void handleZoomAction(int action) override;
    int getZoomLevel() override { return m_zoomLevel; }
    // A level set at once (no glide).
    void setZoomLevel(int level) override { changeZoomLevel(level, true); }
    // The mouse speed factor of the current level.
    float getZoomFactor() override { return m_zoomLevel == 0 ? 1.0f : getTemplate()->m_mouseSpeedMod; }

    // The field of view of a level: the list entry less the fine tuning (0:
    // the camera's own, -1 beyond the list).
    float getZoomFov(int level);
    // The next-item and previous-item inputs move the fine tuning.
    void handleFineTuneInput(const io::PlayerInputFrame& input);
    float getFineTuneOffset() const { return m_fineTuneOffset; }
    void setFineTuneOffset(float offset) { m_fineTuneOffset = offset; }
    bool takeZoomToggleRequest() override;
    bool isFovChangePending() const { return m_fovChangePending; }

private:
    world::IPlayer* player() const;
    // The one place the level changes.
    void changeZoomLevel(int level, bool immediate);
    void stepLevel();

    int m_zoomLevel = 0;
    unsigned m_zoomChangeTick = 0;
    bool m_lodPending = false;
    bool m_zoomToggleRequest = false;
    bool m_fovChangePending = false;
    bool m_zoomOutAfterFirePending = false;
    float m_fineTuneOffset = 0.0f;
};

class ToggleCameraCompRuntime final : public WeaponComponentRuntime<IZoomComp, kIdZoomComp, ToggleCameraComp> {
public:
    explicit ToggleCameraCompRuntime(ToggleCameraComp* component) : ComponentRuntime(component) {}

    // IWeaponComponent
    bool onFireInput(bool, bool) override { return isAimReady(); }
    void activate() override;

    // IZoomComp
    bool allowsFireWhileZoomed() override { return getTemplate()->m_zoomWhenBusy; }
    bool acceptsZoomInput() override;
    int getZoomInput() override { return getTemplate()->m_cameraInput; }
    // A press switches to the change camera or back.
    void handleZoomAction(int action) override;

    // The change camera is active, none is set, or the weapon may fire
    // without it.
    bool isAimReady() override;
    int getSavedCameraId() const { return m_savedCameraId; }

private:
    world::IPlayerControlObject* position() const;

    int m_savedCameraId = 0;
};

// The zoom rules every member shares: prone only, first-person only.
bool zoomAllowedFor(const ZoomComp& component, world::IObject* fireArm);

} // namespace game
