#pragma once
// The camera-interface answers of cameras that are objects of their own (the
// free and the overhead camera) rather than parts of a vehicle: no modes to
// restore, no identifiers or stored values, no inside-view lighting (lights
// allowed, the world's sun, colours 1/1/1).

#include "Core/Math/Matrix.h"
#include "Scene/Object/ICamera.h"

namespace world {

class OwnCameraAnswers : public ICamera {
public:
    void setValueD(int) override {}
    bool getFlagA() override { return false; }
    void setFlagA(bool) override {}
    void setCameraId(int) override {}
    int getCameraId() override { return 0; }
    void restorePreviousViewMode() override {}
    void setValueB(int) override {}
    int getValueB() override { return 0; }
    void setExternalTransformation(const math::Mat4&) override {}
    math::Mat4 getExternalTransformation() override { return math::Mat4(); }
    bool isMouseLookToggled() override { return false; }
    int getPcoId() override { return 0; }
    void shake(float) override {}
    void resetKeepMode(bool) override {}
    bool allowDynamicLights() override { return true; }
    bool takeOverInput() override { return false; }
    bool useWorldSun() override { return true; }
    math::Vec3 getSunDirection() override { return math::Vec3(1.0f, 1.0f, 1.0f); }
    math::Vec3 getSunColor() override { return math::Vec3(1.0f, 1.0f, 1.0f); }
    math::Vec3 getSunDamageColor() override { return math::Vec3(1.0f, 1.0f, 1.0f); }
    float getDamageFrequency() override { return 0.0f; }
    float getDamageThreshold() override { return 0.0f; }
    math::Vec3 getAmbientColor() override { return math::Vec3(1.0f, 1.0f, 1.0f); }
    math::Vec3 getColorTransform() override { return math::Vec3(1.0f, 1.0f, 1.0f); }
    float getSaturation() override { return 1.0f; }
    bool useColorTransform() override { return false; }
    bool canCycleViewModes() override { return false; }

protected:
    ~OwnCameraAnswers() override = default;
};

} // namespace world
