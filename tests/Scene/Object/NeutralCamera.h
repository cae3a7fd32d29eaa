/*
 * Gives a test a whole camera object to hand out while it watches only two settings. A call to
 * setViewMode or setFlagA lands in a public field, where the test can read it directly or through
 * the matching getter. The other setters drop their argument and the other getters return
 * constants, so no answer depends on call order.
 */
#pragma once
// A camera that answers every operation of the camera interface with a
// neutral value and keeps its view mode and first flag, for tests that watch
// what is asked of a player's camera.

#include "Core/Math/Matrix.h"
#include "Scene/Object/ICamera.h"

namespace worldtest {

class NeutralCamera final : public world::ICamera {
public:
    // The count is a constant, so release never deletes the camera and whoever made it must keep
    // it alive while pointers to it are in use.
    int addRef() override { return 1; }
    int getRefCount() override { return 1; }
    int release() override { return 1; }
    // Every id is answered with this same object, so a query here cannot show which interfaces a
    // caller may ask for.
    void* queryInterface(int) override { return this; }
    math::Mat4 getViewTransformation(float) override { return math::Mat4(); }
    void setValueD(int) override {}
    // Only the mode is kept; the other two arguments are dropped and the change is reported as
    // successful.
    bool setViewMode(int m, int, bool) override
    {
        mode = m;
        return true;
    }
    int getViewMode() override { return mode; }
    bool getFlagA() override { return flagA; }
    void setFlagA(bool v) override { flagA = v; }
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
    void resetToInside(bool) override {}
    void resetKeepMode(bool) override {}
    float getFOV() override { return 1.0f; }
    bool allowDynamicLights() override { return false; }
    bool takeOverInput() override { return false; }
    bool useWorldSun() override { return false; }
    math::Vec3 getSunDirection() override { return math::Vec3(); }
    math::Vec3 getSunColor() override { return math::Vec3(); }
    math::Vec3 getSunDamageColor() override { return math::Vec3(); }
    float getDamageFrequency() override { return 0.0f; }
    float getDamageThreshold() override { return 0.0f; }
    math::Vec3 getAmbientColor() override { return math::Vec3(); }
    math::Vec3 getColorTransform() override { return math::Vec3(); }
    float getSaturation() override { return 0.0f; }
    bool useColorTransform() override { return false; }
    bool canCycleViewModes() override { return false; }

    // Stays -1 until the first setViewMode, so a test can tell that no mode was asked for, as long
    // as its code under test never passes -1.
    int mode = -1;
    bool flagA = false;
};

} // namespace worldtest
