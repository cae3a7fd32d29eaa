#pragma once
// The camera interface (50023) that view-giving objects answer: the active
// view mode, switching between modes, the view transformation and the field
// of view, and the lighting and colour settings of the inside view. Vehicle
// cameras, the free camera and the overhead camera implement it.

#include "Core/IRefCounted.h"
#include "Core/Math/Vector.h"

namespace math {
struct Mat4;
}

namespace world {

constexpr int kIdCamera = 50023;

enum CameraViewMode : int {
    CVMFirstPerson = 0,
    CVMInside = 1,
    CVMNose = 2,
    CVMChase = 3,
    CVMFrontChase = 4,
    CVMFlyBy = 5,
    CVMTrace = 6,
    CVMExternTrace = 7,
};
// The remembered-mode value that means "none".
constexpr int kNoCameraViewMode = 8;

class ICamera : public core::IRefCounted {
public:
    // Computes the view of the active mode for the elapsed time and returns it.
    virtual math::Mat4 getViewTransformation(float dt) = 0;
    virtual void setValueD(int value) = 0;
    // True when the mode was accepted (or already active).
    virtual bool setViewMode(int mode, int unused, bool force) = 0;
    virtual int getViewMode() = 0;
    virtual bool getFlagA() = 0;
    virtual void setFlagA(bool value) = 0;
    virtual void setCameraId(int id) = 0;
    virtual int getCameraId() = 0;
    virtual void restorePreviousViewMode() = 0;
    virtual void setValueB(int value) = 0;
    virtual int getValueB() = 0;
    virtual void setExternalTransformation(const math::Mat4& m) = 0;
    virtual math::Mat4 getExternalTransformation() = 0;
    virtual bool isMouseLookToggled() = 0;
    virtual int getPcoId() = 0;
    virtual void shake(float amplitude) = 0;
    virtual void resetToInside(bool force) = 0;
    virtual void resetKeepMode(bool force) = 0;
    virtual float getFOV() = 0;
    virtual bool allowDynamicLights() = 0;
    virtual bool takeOverInput() = 0;
    virtual bool useWorldSun() = 0;
    virtual math::Vec3 getSunDirection() = 0;
    virtual math::Vec3 getSunColor() = 0;
    virtual math::Vec3 getSunDamageColor() = 0;
    virtual float getDamageFrequency() = 0;
    virtual float getDamageThreshold() = 0;
    virtual math::Vec3 getAmbientColor() = 0;
    virtual math::Vec3 getColorTransform() = 0;
    virtual float getSaturation() = 0;
    virtual bool useColorTransform() = 0;
    virtual bool canCycleViewModes() = 0;
    // A weapon's recoil shakes the view (frequency, amplitude); a camera
    // without the effect ignores it.
    virtual void startRecoil(float /*frequency*/, float /*amplitude*/) {}

protected:
    ~ICamera() override = default;
};

} // namespace world
