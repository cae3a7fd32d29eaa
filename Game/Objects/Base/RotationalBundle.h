#pragma once
// RotationalBundle: the object of a rotational bundle template. Every step it
// turns player input, continuous rotation and regulation from its parents'
// motion into a rotation speed and a rotation per axis within the template's
// limits, and writes the result into its transformation relative to its
// parent. It can cancel part of its parent's rotation, correct its yaw for
// the parent's heading, reduce its yaw at speed, return to rest and take
// itself off the update list while at rest.

#include "Core/Math/Matrix.h"
#include "Game/Objects/Base/Bundle.h"

namespace io {
struct PlayerInputFrame;
}

namespace physics {
class IPhysicsNode;
}

namespace world {

class IPlayer;
class RotationalBundleTemplate;

// Object flags of this kind beyond the common ones.
constexpr std::uint32_t kFlagHasContinuousRotation = 0x4000000;
constexpr std::uint32_t kFlagKeepRotationState = 0x80000000;

// Object events.
constexpr int kEventPlayerEnters = 2;
constexpr int kEventPlayerLeaves = 3;
constexpr int kEventDestroyed = 24;

// The rotation triple of a matrix and the rotation matrix of a triple.
math::Vec3 rotationTriple(const math::Mat4& m);
math::Mat4 rotationFromTriple(const math::Vec3& t);
// The tweak variables of rotational bundles; created once.
void registerRotationalBundleVars();

class RotationalBundle : public Bundle {
public:
    explicit RotationalBundle(RotationalBundleTemplate* objectTemplate);

    void initialize() override;
    void onInitialize() override;
    void disableCachedObject() override;
    void restoreFromObjectCache() override;
    math::Vec3 getAbsolutePosition() override;
    const math::Mat4& getAbsoluteTransformation() override;
    void setAbsoluteTransformation(const math::Mat4& transformation) override;
    void update(float dt, int flags) override;
    void handleEvent(int event, int a, int b) override;

    // True when the object or an ancestor is player-controlled and the
    // template cancels some of the parent's rotation.
    bool ignoresParentRotation();
    // Takes the input record of the vehicle the object belongs to.
    virtual void handlePlayerInput(IPlayer* player, const io::PlayerInputFrame& record, float dt, int flags);

    virtual void setRotation(const math::Vec3& rotation) { m_rotation = rotation; }
    virtual const math::Vec3& getRotation() const { return m_rotation; }
    virtual void setRotationSpeed(const math::Vec3& speed) { m_rotationSpeed = speed; }
    virtual const math::Vec3& getRotationSpeed() const { return m_rotationSpeed; }
    virtual void applyYawStabilization();
    // Called by the player-controlled ancestor before it uses a record.
    virtual void adjustPlayerInput(io::PlayerInputFrame& record, float unused);

    // Writes the rotation into the transformation relative to the parent.
    void applyRotation(const math::Vec3& rotation);
    // With automaticReset, brings the rotation within the limits; then the
    // yaw stabilisation.
    void clampToLimits();
    // Copies the rotation part of a matrix into the absolute transformation.
    void setAbsoluteRotationPart(const math::Mat4& m);

    const math::Vec3& getInput() const { return m_input; }
    const math::Vec3& getExcessInput() const { return m_excessInput; }
    bool isContinuous() const { return m_continuous; }
    void setContinuous(bool value) { m_continuous = value; }
    float getIdleTimer() const { return m_idleTimer; }
    const math::Vec3& getRegulation() const { return m_regulation; }
    // The network state's setters: a client takes these from the server.
    void setExcessInput(const math::Vec3& input) { m_excessInput = input; }
    void setRegulation(const math::Vec3& angles) { m_regulation = angles; }

protected:
    ~RotationalBundle() override = default;

    RotationalBundleTemplate* rotationalTemplate() const { return m_rotationalTemplate; }
    void updateAxis(int axis, float dt);
    // True when the object stops updating.
    bool checkIdle(float dt);
    math::Vec3 computeRegulation();
    // The plain absolute transformation, or the one that cancels part of the
    // parent's rotation change.
    void updateWorldMatrix();
    bool compensatesParentRotation();
    // The triple of the local transformation unwrapped against the previous
    // one.
    math::Vec3 unwrappedLocalRotation(const math::Vec3& triple) const;
    void setInputFromRecord(const io::PlayerInputFrame& record);

    RotationalBundleTemplate* m_rotationalTemplate;
    math::Vec3 m_rotation;
    math::Vec3 m_rotationSpeed;
    math::Vec3 m_input;
    math::Vec3 m_excessInput;
    math::Vec3 m_lastForward{0.0f, 0.0f, 1.0f};
    math::Vec3 m_savedRotation;
    bool m_firstUpdate = true;
    bool m_autoRotating = false;
    math::Vec3 m_previousLocalRotation;
    math::Vec3 m_baseLocalRotation;
    bool m_rotationFromTransformation = false;
    bool m_continuous = false;
    float m_idleTimer = 0.5f;
    void* m_sound = nullptr;
    math::Vec3 m_regulation;
    math::Vec3 m_prevAncestorRotation;
    math::Vec3 m_ancestorRotationDelta;
    math::Vec3 m_prevAncestorPosition;
    math::Vec3 m_ancestorPositionDelta;
    // The absolute transformation as last handed out.
    math::Mat4 m_lastAbsolute;
};

} // namespace world
