#pragma once
// Camera: the object of a camera template. It sits in the object tree of a
// vehicle, soldier or other controllable object and answers the camera
// interface: the active view mode and which modes may be chosen, the eye and
// its turn in each mode, the field of view and the inside view's lighting
// and colour settings. Several effects (shake, bob, recoil, closeness) only
// run for the camera of the object the local player occupies.

#include "Core/Math/Matrix.h"
#include "Game/Objects/Base/RotationalBundle.h"
#include "Scene/Object/ICamera.h"

#include <vector>

namespace world {

class CameraTemplate;
class IPlayerControlObject;

class Camera : public RotationalBundle, public ICamera {
public:
    explicit Camera(CameraTemplate* objectTemplate);

    // One reference count for the object and its interfaces.
    int addRef() override { return RotationalBundle::addRef(); }
    int getRefCount() override { return RotationalBundle::getRefCount(); }
    int release() override { return RotationalBundle::release(); }
    void* queryInterface(int interfaceId) override;

    void initialize() override;
    void disableCachedObject() override;
    void update(float dt, int flags) override;
    void handlePlayerInput(IPlayer* player, const io::PlayerInputFrame& record, float dt, int flags) override;
    void handleEvent(int event, int a, int b) override;

    // ICamera.
    math::Mat4 getViewTransformation(float dt) override;
    void setValueD(int value) override { m_valueD = value; }
    bool setViewMode(int mode, int unused, bool force) override;
    int getViewMode() override { return m_viewMode; }
    bool getFlagA() override { return m_flagA; }
    void setFlagA(bool value) override { m_flagA = value; }
    void setCameraId(int id) override { m_cameraId = id; }
    int getCameraId() override { return m_cameraId; }
    void restorePreviousViewMode() override;
    void setValueB(int value) override { m_valueB = value; }
    int getValueB() override { return m_valueB; }
    void setExternalTransformation(const math::Mat4& m) override { m_externalTransformation = m; }
    math::Mat4 getExternalTransformation() override { return m_externalTransformation; }
    bool isMouseLookToggled() override;
    int getPcoId() override;
    void shake(float amplitude) override;
    void resetToInside(bool force) override;
    void resetKeepMode(bool force) override;
    float getFOV() override;
    bool allowDynamicLights() override;
    bool takeOverInput() override;
    bool useWorldSun() override;
    math::Vec3 getSunDirection() override;
    math::Vec3 getSunColor() override;
    math::Vec3 getSunDamageColor() override;
    float getDamageFrequency() override;
    float getDamageThreshold() override;
    math::Vec3 getAmbientColor() override;
    math::Vec3 getColorTransform() override;
    float getSaturation() override;
    bool useColorTransform() override;
    bool canCycleViewModes() override { return true; }

    int getPreviousViewMode() const { return m_previousViewMode; }
    int getRememberedViewMode() const { return m_rememberedViewMode; }
    float getChaseDistance() const { return m_chaseDistanceNow; }
    float getStrongestShake() const { return m_strongestShake; }
    float getShakeOffset() const { return m_shakeOffset; }
    float getRecoilOffset() const { return m_recoilOffset; }
    float getSpeedShakeOffset() const { return m_speedShakeOffset; }
    float getCloseness() const { return m_closeness; }
    // Starts the recoil oscillator (inside and nose views only).
    void startRecoil(float frequency, float amplitude) override;

protected:
    ~Camera() override;

    CameraTemplate* cameraTemplate() const { return m_cameraTemplate; }
    void reset();
    // Runs the recoil, speed-shake, bob and shake oscillators.
    void runOscillators(float dt);
    void runClosenessTest();
    // The level-of-detail rule of the vehicle model for a mode, or for
    // entering (1) or leaving (-1) when mode is below 0.
    void applyCockpitRule(int mode, int entering);
    math::Vec3 eyePosition() { return getAbsolutePosition(); }
    math::Mat4 chaseView(float dt, float sign);
    math::Mat4 flyByView();
    math::Mat4 traceView();

    struct FlyByPoint {
        math::Vec3 position;
        float time;
    };

    CameraTemplate* m_cameraTemplate;
    int m_viewMode = CVMInside;
    float m_flyByScale = 8.0f;
    math::Quat m_chaseDirection;
    float m_chaseDistanceNow = 0.0f;
    float m_clock = 0.0f;
    bool m_flyByOn = false;
    std::vector<FlyByPoint> m_flyByHistory;
    bool m_flagA = false;
    int m_pcoId;
    math::Vec3 m_tracePoint;
    math::Vec3 m_lastEyePosition;
    math::Vec3 m_spareDirection{0.0f, 0.0f, -1.0f};
    math::Mat4 m_externalTransformation;
    int m_previousViewMode = CVMInside;
    int m_rememberedViewMode = kNoCameraViewMode;
    math::Quat m_insideRotation;
    int m_valueB = 0;
    math::Mat4 m_viewTransformation;
    int m_cameraId;
    int m_valueD = 0;
    float m_strongestShake = 0.0f;
    double m_shakeTime = 0.0;
    float m_speedShakePhase = 0.0f;
    float m_speedShakeOffset = 0.0f;
    std::vector<IObject*> m_nearbyObjects;
    bool m_recoilOn = false;
    float m_recoilFrequency = 0.0f;
    float m_recoilAmplitude = 0.0f;
    float m_shakeTimer = 0.0f;
    float m_shakeAmplitude = 1.0f;
    float m_bobPhase = 0.0f;
    float m_recoilPhase = 0.0f;
    float m_closenessTimer = 0.0f;
    float m_closeness = 0.0f;
    float m_recoilOffset = 0.0f;
    float m_bobOffset = 0.0f;
    float m_shakeOffset = 0.0f;
};

// Steps the camera's view mode forwards (or backwards) over 0 to 7,
// wrapping, until a mode is accepted or the start is reached; one pass at
// most. True when a mode was accepted.
bool cycleViewMode(ICamera* camera, bool forward);
// The start-up values of the camera effects; created once.
void registerCameraVars();

} // namespace world
