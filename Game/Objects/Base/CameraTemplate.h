#pragma once
// CameraTemplate ("Camera"): a rotational bundle template for the camera that
// content attaches to a vehicle or another controllable object: which view
// modes it offers, where the nose and chase views sit, how the chase view
// follows, the fields of view, and the lighting, colour and cockpit settings
// of the inside view. Its objects are Cameras.

#include "Game/Objects/Base/RotationalBundleTemplate.h"

namespace world {

constexpr int kClassIdCameraTemplate = 38002;

class CameraTemplate : public RotationalBundleTemplate {
public:
    CameraTemplate();

    int getClassId() override;
    IObjectTemplate* castToClass(int classId) override;
    IObject* createObject() override;
    bool saveConsoleLines(std::ostream& stream) override;

    void setHasTarget(bool value) { m_hasTarget = value; }
    // Whether the template offers the view mode (0 asks for the inside view).
    bool offersViewMode(int mode) const;

    int m_pcoId = -1;
    bool m_hasTarget = false;
    int m_cameraId = 0;
    bool m_CVMInside = true;
    bool m_CVMChase = true;
    bool m_CVMFlyBy = true;
    bool m_CVMTrace = false;
    bool m_CVMExternTrace = false;
    bool m_CVMFrontChase = true;
    bool m_CVMNose = false;
    math::Vec3 m_nosePos;
    bool m_toggleMouseLook = false;
    float m_followStiffness = 1.0f;
    float m_chaseDistance = -1.0f;
    float m_chaseAngle = 0.3f;
    math::Vec3 m_chaseOffset;
    int m_chaseParentIndex = -1;
    // Sway values are read by nothing on the server; the four limits are
    // kept in radians.
    float m_cameraSwayRodLength = 0.0f;
    float m_cameraSwaySensitivity = 0.0f;
    float m_cameraSwayDofMax = 0.0f;
    float m_cameraSwayDofMin = 0.0f;
    float m_cameraSwayRightMax = 0.0f;
    float m_cameraSwayRightMin = 0.0f;
    float m_cameraSwaySpringStrength = 0.0f;
    float m_cameraSwaySpringDamping = 0.0f;
    float m_cameraShakeSensitivity = 0.1f;
    float m_cameraShakeStartSpeed = 0.0f;
    float m_cameraShakeMaxSpeed = 0.0f;
    float m_bounceLength = 0.0f;
    float m_bounceSensitivity = 1.0f;
    float m_bounceStrength = 0.0f;
    float m_bounceDamping = 0.0f;
    float m_worldFOV = 1.1f;
    float m_insideFOV = 1.1f;
    bool m_allowInsideDynamicLights = true;
    bool m_allowInsideStaticSun = false;
    math::Vec3 m_insideStaticSunDirection{-0.25f, -0.5f, 0.75f};
    math::Vec3 m_insideStaticSunColor{1.0f, 1.0f, 1.0f};
    math::Vec3 m_insideStaticSunDamageColor{1.0f, 0.0f, 0.0f};
    float m_insideDamageFrequency = 3.0f;
    float m_insideDamageThreshold = 0.15f;
    math::Vec3 m_insideStaticSunAmbientColor{0.7f, 0.7f, 0.7f};
    bool m_takeOverInput = false;
    float m_insideViewInterpolate = 1.0f;
    math::Vec3 m_colorTransform{1.0f, 1.0f, 1.0f};
    float m_saturation = 1.0f;
    bool m_useColorTransform = false;
    int m_cockpitLod = -1;
    int m_cockpitSubGeom = -1;

protected:
    ~CameraTemplate() override = default;
};

} // namespace world
