// The soldier's camera: the look angles kept in range, the camera object
// placed at the pose's eye height, the camera transform with the
// first-person camera bone, and the dead camera that follows the ragdoll.

#include "Game/Objects/Game/Soldier.h"

#include "Animation/BoneAnimation/RagDoll.h"
#include "Animation/BoneAnimation/Skeleton.h"
#include "Core/SettingsRepository.h"

#include <algorithm>
#include <cmath>

namespace game {

using math::Vec3;

namespace {

constexpr float kCameraLookYawLimit = 40.0f;
constexpr float kCameraPitchLimit = 85.0f;
constexpr float kCameraSmoothing = 0.2f;
constexpr float kCameraDeadTurn = 1.4f;
constexpr float kCameraDeadFollow = 3.0f;
constexpr int kCameraDeadBone = 47;
// The first-person skeleton's camera bone.
constexpr int kCameraBone1P = 1;
// Where the dead camera turns to: looking straight down, rolled over.
constexpr float kCameraDeadTargetPitch = -90.0f;
constexpr float kCameraDeadTargetRoll = 90.0f;

bool soldierCameraShakeOn()
{
    return !core::g_settingsRepository || core::g_settingsRepository->getBool("GSCameraShake", true);
}

} // namespace

void Soldier::updateCamera()
{
    if (isDead())
        return;
    SoldierState& st = m_state;
    st.lookYawOffset = std::clamp(st.lookYawOffset, -kCameraLookYawLimit, kCameraLookYawLimit);
    st.pitch = std::clamp(st.pitch, -kCameraPitchLimit, kCameraPitchLimit);
    st.lookPitchAccumulator =
        std::clamp(st.pitch + st.lookPitchAccumulator, -kCameraPitchLimit, kCameraPitchLimit) - st.pitch;

    IObject* camera = findCameraChild();
    if (!camera)
        return;
    // The eye height of the pose (seated counts as crouching), reached
    // smoothly; the first placement goes there at once.
    const Vec3 target = getPoseCameraPosition(getParent() ? SPCrouching : st.pose);
    SoldierAnimationState& b = m_body;
    if (!b.cameraPlaced || !math::isFiniteVector(b.cameraPosition)) {
        b.cameraPosition = target;
        b.cameraPlaced = true;
    } else {
        b.cameraPosition = b.cameraPosition + (target - b.cameraPosition) * kCameraSmoothing;
    }
    math::Mat4 pitch;
    pitch.setRotationX(st.pitch + st.lookPitchAccumulator);
    math::Mat4 yaw;
    yaw.setRotationY(st.lookYawOffset);
    math::Mat4 local;
    local.multiplyRotation(pitch, yaw);
    local.setTranslation(b.cameraPosition);
    camera->setTransformation(local);
    // Where the camera looks from now: where a dead camera starts.
    m_lastCameraTransform.multiplyAffine(local, getAbsoluteTransformation());
}

bool Soldier::applyCameraShake(const math::Mat4& in, math::Mat4& out)
{
    if (!soldierCameraShakeOn())
        return false;
    if (m_ragdoll) {
        const Vec3& a = m_body.deadAngles;
        out.setRotationDegrees(-a.x, -a.y, -a.z);
        out.setTranslation(m_body.deadPosition);
        return true;
    }
    if (m_characterMode == CMThirdPerson)
        return false;
    math::Mat4 bone;
    if (m_skeleton1P && kCameraBone1P < m_skeleton1P->getBoneCount())
        bone = m_skeleton1P->getAbsolute(kCameraBone1P);
    math::Mat4 offset;
    offset.multiplyAffine(bone, m_soldierTemplate ? m_soldierTemplate->getRootTransform1P() : math::Mat4());
    out.multiplyAffine(offset, in);
    m_lastCameraTransform = in;
    return true;
}

void Soldier::startDeadCamera()
{
    SoldierAnimationState& b = m_body;
    b.deadPosition = m_lastCameraTransform.getTranslation();
    float yaw = 0.0f;
    float pitch = 0.0f;
    float roll = 0.0f;
    m_lastCameraTransform.getYawPitchRoll(yaw, pitch, roll);
    b.deadAngles = Vec3(-yaw, -pitch, -roll);
    b.deadTargets = Vec3(0.0f, kCameraDeadTargetPitch, kCameraDeadTargetRoll - roll);
    if (!math::isFiniteVector(b.deadPosition))
        b.deadPosition = getAbsolutePosition();
    if (!math::isFiniteVector(b.deadAngles))
        b.deadAngles = Vec3();
    if (!math::isFiniteVector(b.deadTargets))
        b.deadTargets = Vec3(0.0f, kCameraDeadTargetPitch, kCameraDeadTargetRoll);
}

void Soldier::updateDeadCamera(float dt)
{
    if (!m_ragdoll || !(dt > 0.0f))
        return;
    SoldierAnimationState& b = m_body;
    b.deadAngles = b.deadAngles + (b.deadTargets - b.deadAngles) * std::min(1.0f, kCameraDeadTurn * dt);
    if (!m_ragdoll->isAwake())
        return;
    const int particle = m_ragdoll->particleOfBone(kCameraDeadBone);
    if (particle < 0)
        return;
    const Vec3 head = m_ragdoll->particles()[static_cast<std::size_t>(particle)].position;
    if (math::isFiniteVector(head))
        b.deadPosition = b.deadPosition + (head - b.deadPosition) * std::min(1.0f, kCameraDeadFollow * dt);
}

} // namespace game
