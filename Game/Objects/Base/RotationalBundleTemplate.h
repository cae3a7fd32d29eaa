#pragma once
// RotationalBundleTemplate ("RotationalBundle"): a bundle template whose
// objects turn about their own pivot on yaw, pitch and roll, driven by player
// input, continuous rotation, regulation from their parents' motion or return
// to rest. Turrets, wheels, rotors and cameras are built from it. It holds
// the settings; RotationalBundle runs them.

#include "Game/Objects/Base/BundleTemplate.h"

namespace world {

constexpr int kClassIdRotationalBundleTemplate = 38013;
// The input action that means "no input".
constexpr int kNoPlayerInput = 64;

class RotationalBundleTemplate : public BundleTemplate {
public:
    RotationalBundleTemplate();

    int getClassId() override;
    void postCreate() override;
    IObjectTemplate* castToClass(int classId) override;
    IObject* createObject() override;
    bool saveConsoleLines(std::ostream& stream) override;

    const math::Vec3& getMaxSpeed() const { return m_maxSpeed; }
    const math::Vec3& getAcceleration() const { return m_acceleration; }
    const math::Vec3& getDeAcceleration() const { return m_deAcceleration; }
    int getInputToYaw() const { return m_inputToYaw; }
    int getInputToPitch() const { return m_inputToPitch; }
    int getInputToRoll() const { return m_inputToRoll; }
    void setInputToYaw(int action) { m_inputToYaw = action; }
    void setInputToPitch(int action) { m_inputToPitch = action; }
    void setInputToRoll(int action) { m_inputToRoll = action; }
    float getLesserYawAtSpeed() const { return m_lesserYawAtSpeed; }
    // Values not above 0 are ignored; a positive one also marks the value set.
    void setLesserYawAtSpeed(float value);
    bool getRememberExcessInput() const { return m_rememberExcessInput; }
    void setRememberExcessInput(bool value) { m_rememberExcessInput = value; }
    void setAutomaticReset(bool value) { m_automaticReset = value; }
    // The input action of an axis (0 yaw, 1 pitch, 2 roll).
    int getInputOfAxis(int axis) const;

    // Settings, read by the objects at every step.
    math::Vec3 m_minRotation;
    math::Vec3 m_maxRotation;
    math::Vec3 m_pivotPosition;
    math::Vec3 m_maxSpeed;
    math::Vec3 m_maxResetSpeed;
    math::Vec3 m_acceleration;
    math::Vec3 m_deAcceleration;
    math::Vec3 m_continousRotationSpeed;
    int m_inputToYaw = kNoPlayerInput;
    int m_inputToPitch = kNoPlayerInput;
    int m_inputToRoll = kNoPlayerInput;
    bool m_automaticReset = false;
    bool m_snapToZeroOnNoInput = false;
    bool m_useDeAcceleration = false;
    bool m_restoreRotationOnExit = false;
    bool m_automaticYawStabilization = false;
    bool m_automaticPitchStabilization = false;
    bool m_rememberExcessInput = false;
    bool m_lesserYawAtSpeedSet = false;
    float m_lesserYawAtSpeed = 0.0f;
    bool m_startAutoRotateOnEnter = false;
    bool m_debugAutoRotate = false;
    math::Vec3 m_regulateVector;
    int m_regulateFromParent = -1;
    int m_regulateFromParentPos = -1;
    float m_regulateYawFactor = 0.0f;
    float m_regulatePitchFactor = 0.0f;
    float m_regulateRollFactor = 0.0f;
    math::Vec3 m_offset;
    float m_multiply = 1.0f;
    math::Vec3 m_ignoreParentRotation;
    bool m_ignoreParentRotationAlways = false;
    math::Vec3 m_surpressPlayerInputVector;
    bool m_capMaxSpeed = false;

protected:
    ~RotationalBundleTemplate() override = default;
};

// True when any component is not exactly 0.
bool anyNonZero(const math::Vec3& v);

} // namespace world
