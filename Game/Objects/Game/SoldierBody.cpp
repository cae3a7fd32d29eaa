// The soldier's body: death into a ragdoll pushed by the killing hit, an
// explosion or the vehicle it died in, the ragdoll's landing, revival out of
// it, the positions of body parts and whether the body fits in a place.

#include "Game/Objects/Game/Soldier.h"

#include "Game/Common/AIEvents.h"
#include "Scene/Object/IPlayer.h"
#include "Animation/BoneAnimation/AnimationSystemInstance.h"
#include "Animation/BoneAnimation/RagDoll.h"
#include "Animation/BoneAnimation/RagDollManager.h"
#include "Animation/BoneAnimation/Skeleton.h"
#include "Core/SimulationClock.h"
#include "Core/Vars.h"
#include "Physics/IPhysicsNode.h"
#include "Physics/IResponsePhysics.h"
#include "Scene/Object/IArmorComponent.h"
#include "Scene/Object/IObjectManager.h"

#include <cmath>

namespace game {

using math::Vec3;

namespace {

// Also the number the dead camera follows in the camera file, and the fallback of
// ragdollBoneOfBodyPart for body parts it does not list.
constexpr int kBodyHeadBone = 47;
// The time a stored explosion impulse starts with; createRagdoll uses the impulse only while the
// remaining time is above zero.
constexpr float kBodyExplosionValidity = 0.5f;

// Exact comparison with no tolerance, so the smallest movement counts as a change. A NaN element
// never equals itself, so such a matrix counts as different even from its own copy.
bool sameMatrix(const math::Mat4& a, const math::Mat4& b)
{
    for (int i = 0; i < 16; ++i)
        if (a.m[i] != b.m[i])
            return false;
    return true;
}

// Holds pointers and not values: each use reads through the pointer, so a changed setting takes
// effect without another lookup by name.
struct SoldierBodyVars {
    float* expForceMod = core::Vars::getFloat("rd_expForceMod", 1.0f);
    float* dieInVehicleForce = core::Vars::getFloat("rd_dieInVehicleForce", 100.0f);
    float* hitForce = core::Vars::getFloat("rd_hitForce", 9000.0f);
    float* hitUp = core::Vars::getFloat("rd_hitUp", 0.0f);
};

// The static is built on the first call, which looks up all four variables; later calls return the
// same object.
const SoldierBodyVars& soldierBodyVars()
{
    static const SoldierBodyVars vars;
    return vars;
}

} // namespace

// Body parts not listed play the body reaction, unlike ragdollBoneOfBodyPart, which sends unknown
// parts to the head.
const char* Soldier::hitReactionTrigger(int bodyPart, bool front)
{
    switch (bodyPart) {
    case 15:
    case 17:
        return front ? "hitFrontLeft" : "hitBackLeft";
    case 31:
    case 33:
        return front ? "hitFrontRight" : "hitBackRight";
    case kBodyHeadBone:
        return front ? "hitFrontHead" : "hitBackHead";
    default:
        return front ? "hitFrontBody" : "hitBackBody";
    }
}

bool Soldier::playDirectionalHitReaction()
{
    world::IArmorComponent* a = armor();
    if (m_ragdoll || !(getFlags() & world::OFIsVisible) || m_characterMode != CMThirdPerson || getParent() || !a ||
        a->getDamageState() == 2 || !m_animation3P)
        return false;
    const world::ArmorLastHit hit = a->getLastHit();
    Vec3 forward, right;
    horizontalAxes(forward, right);
    // The hit direction is the way the shot travels, so a shot against the facing comes from the
    // front: facing (0,0,1) and direction (0,0,-1) give -1, which is front. A dot product of
    // exactly zero, a hit square from the side, counts as back.
    const bool front = Vec3::dot(hit.direction, forward) < 0.0f;
    return m_animation3P->playTrigger(hitReactionTrigger(hit.bodyPart, front), false);
}

// The returned pointers are dropped; the calls matter for what they do inside core::Vars. The four
// rd_ variables come in through soldierBodyVars(), so their defaults stand in one place.
void registerSoldierTweakVariables()
{
    // Movement and look.
    core::Vars::getFloat("soldier-lookUp", -70.0f);
    core::Vars::getFloat("soldier-lookDown", 70.0f);
    core::Vars::getFloat("soldier-proneLookUp", -30.0f);
    core::Vars::getFloat("soldier-proneLookDown", 5.0f);
    core::Vars::getFloat("soldier-fov1p", 0.82f);
    core::Vars::getFloat("soldier-drop-min", 0.5f);
    core::Vars::getFloat("soldier-drop-max", 1.5f);
    core::Vars::getFloat("soldier-revive-disableinputtime", 2.1f);
    core::Vars::getFloat("soldier-backbone-weight", 0.0f);
    // The body, its ragdoll and animation.
    soldierBodyVars();
    core::Vars::getFloat("soldier_lookIdleAngle", 8.0f);
    core::Vars::getFloat("soldier_lookIdleTime", 3.5f);
    core::Vars::getFloat("soldier_lookSmooth", 7.0f);
    core::Vars::getFloat("anim-soldier-spring-clamp", 0.001f);
    core::Vars::getFloat("anim-soldier-spring-zoom-factor", 6.0f);
    core::Vars::getFloat("anim-soldier-1p-speed-crouch", 1.7f);
    core::Vars::getFloat("anim-soldier-1p-speed-prone", 3.0f);
    core::Vars::getInt("anim_playCameraAnimations", 1);
    core::Vars::getInt("anim_playSoldierAnimations", 1);
    core::Vars::getInt("anim_playSoldierPostAnimations", 1);
    core::Vars::getInt("anim_playWeaponAnimations", 1);
    core::Vars::getInt("anim_playVehicleAnimations", 1);
    core::Vars::getFloat("anim_startLandAtHeight", 1.0f);
    core::Vars::getFloat("anim_startLandAtSpeed", -0.5f);
    core::Vars::getFloat("anim_startJumpAtSpeed", 2.5f);
    core::Vars::getFloat("soldier_throwHelmet", 0.025f);
    core::Vars::getFloat("soldier_throwGun", 0.025f);
    core::Vars::getFloat("soldier_throwGunForward", 1.0f);
    core::Vars::getFloat("soldier_throwKitPartsDelay", 0.3f);
}

// Neighbouring parts share a ragdoll bone: 2 and 3 both give 2, 7 and 8 both give 7, while 17
// gives 16 and 33 gives 32. die() uses the result to choose where the hit pushes.
int Soldier::ragdollBoneOfBodyPart(int bodyPart)
{
    switch (bodyPart) {
    case 1:
        return 1;
    case 2:
    case 3:
        return 2;
    case 6:
        return 6;
    case 7:
    case 8:
        return 7;
    case 15:
        return 15;
    case 17:
        return 16;
    case 31:
        return 31;
    case 33:
        return 32;
    default:
        return kBodyHeadBone;
    }
}

void Soldier::addExplosionForce(const Vec3& force)
{
    // A body still in motion takes no new impulse. In other cases the impulse is stored, replacing
    // an earlier one, and createRagdoll hands it to the body.
    if (m_ragdoll && m_ragdoll->isAwake())
        return;
    const Vec3 impulse = force * *soldierBodyVars().expForceMod;
    if (!math::isFiniteVector(impulse))
        return;
    m_explosionImpulse = impulse;
    m_explosionImpulseTime = kBodyExplosionValidity;
}

void Soldier::die()
{
    // Set before the ragdoll test, so it holds for seated soldiers too. An existing ragdoll ends
    // the call below, so a second death neither builds another body nor pushes it again.
    m_characterMode = CMThirdPerson;
    if (m_ragdoll)
        return;
    resetLookAround();
    if (m_animation3P)
        m_animation3P->playTrigger("face_dead", false);
    // A seated soldier keeps its seat and gets no ragdoll.
    if (getParent())
        return;
    // Creates nothing without a ragdoll manager or a third-person skeleton, hence the test that
    // follows.
    createRagdoll();
    if (!m_ragdoll)
        return;
    Vec3 forward, right;
    horizontalAxes(forward, right);
    world::IArmorComponent* a = armor();
    const world::ArmorLastHit hit = a ? a->getLastHit() : world::ArmorLastHit();
    const SoldierBodyVars& vars = soldierBodyVars();
    if (m_diedInVehicle) {
        m_ragdoll->addForce(-1, forward * *vars.dieInVehicleForce, false);
    } else if (m_explosionImpulseTime > 0.0f) {
        // The update applies the explosion's push.
    } else if (hit.hasDirection && *vars.hitForce != 0.0f && math::isFiniteVector(hit.direction)) {
        Vec3 direction = hit.direction;
        // A downward hit loses its vertical part, and hitUp then scales what upward part is left.
        // With hitUp 0, both (0.6, 0.8, 0) and (0.6, -0.8, 0) end as (1, 0, 0), a level push of
        // hitForce times the hit's strength.
        direction.y = std::max(direction.y, 0.0f);
        direction.normalize();
        direction.y *= *vars.hitUp;
        direction.normalize();
        const Vec3 push = direction * (*vars.hitForce * hit.strength);
        if (math::isFiniteVector(push))
            m_ragdoll->addForce(ragdollBoneOfBodyPart(hit.bodyPart), push, true);
    } else {
        // Reached with no usable hit direction or with hitForce at zero: the head gets the facing
        // vector unscaled.
        m_ragdoll->addForce(kBodyHeadBone, forward, false);
    }
}

void Soldier::createRagdoll()
{
    anim::RagDollManager* ragdolls = anim::g_ragDollManager;
    if (!ragdolls || !m_skeleton3P)
        return;
    // Event 1 is the breath effect's off switch. Sending it here stops the breath at once instead
    // of at the next five-second check.
    if (IObject* effect = m_breathEffect.get())
        effect->handleEvent(1, 0, 0);
    updateFlags(world::OFHasCollision, 0);
    physics::IPhysicsNode* node = physics::getPhysicsNode(this);
    Vec3 velocity;
    // The velocity is read before the node is disabled and reset below, so the ragdoll starts with
    // the motion the soldier had.
    if (node) {
        velocity = node->getAbsoluteVelocity();
        const Vec3& second = node->getVelocity();
        // The second velocity wins only when it is more than half as long again: against an
        // absolute speed of 4 it must exceed 6.
        if (velocity.length() * 1.5f < second.length())
            velocity = second;
    }
    Vec3 remembered;
    // A remembered velocity overrides both readings, and clearing its expiry uses it up.
    if (getRememberedVelocity(remembered)) {
        velocity = remembered;
        m_rememberedVelocityExpiry = 0;
    }
    if (!math::isFiniteVector(velocity))
        velocity = Vec3();
    if (node) {
        node->setIsDisabled(true);
        node->reset(true);
    }
    if (physics::IResponsePhysics* response = physics::getResponse(this))
        response->setIsActive(false);
    // The bones must be computed before the skeleton is handed to createRagDoll below.
    m_skeleton3P->computeBoneTransforms(nullptr, -1);
    m_ragdoll.reset(ragdolls->createRagDoll(getAbsoluteTransformation(), velocity, m_skeleton3P.get(), this));
    if (m_explosionImpulseTime > 0.0f) {
        m_ragdoll->addForce(-1, m_explosionImpulse, true);
        // Clearing the time uses the impulse up, so it is applied to one ragdoll once.
        m_explosionImpulseTime = 0.0f;
    }
    startDeadCamera();
    m_reviveTimer = 0.0f;
    // Zero means not yet landed; followRagdoll replaces it with the tick at which the body first
    // rests.
    m_ragdollLandedTick = 0;
    followRagdoll();
}

void Soldier::followRagdoll()
{
    if (!m_ragdoll)
        return;
    // The soldier object is moved to the ragdoll's middle. The matrix is built afresh, so the old
    // rotation is not carried over; revive() takes the yaw from the body instead.
    const Vec3 middle = m_ragdoll->update(-1.0f);
    if (math::isFiniteVector(middle)) {
        math::Mat4 m;
        m.setTranslation(middle);
        // A body that has not moved since the last step keeps its
        // transformation: setting the same one again would only queue the
        // object for its cullers once more.
        if (getParent() || !sameMatrix(getAbsoluteTransformation(), m))
            setAbsoluteTransformation(m);
    }
    // Stamped once per ragdoll: a body that wakes and rests again keeps its first landing tick.
    if (!m_ragdoll->isAwake() && m_ragdollLandedTick == 0)
        m_ragdollLandedTick = core::getTick();
    // The body's hardest knock since the last step is heard.
    if (const anim::RagDollImpact* impact = m_ragdoll->takeImpact())
        if (m_sound)
            m_sound->triggerBodyImpact(soundView(), impact->material, getAbsolutePosition());
}

bool Soldier::isRagdollSettled()
{
    // No ragdoll counts as settled, so a caller does not wait for a body that was never made.
    if (!m_ragdoll)
        return true;
    if (m_ragdoll->isAwake() || m_ragdollLandedTick == 0)
        return false;
    const float delay = m_soldierTemplate ? m_soldierTemplate->m_ragdollLandedDelay : 4.0f;
    // The delay is in seconds at 30 ticks each: the fallback of 4.0 needs 120 ticks since landing.
    return static_cast<float>(core::getTick() - m_ragdollLandedTick) >= delay * 30.0f;
}

void Soldier::revive()
{
    if (m_ragdoll) {
        // Position and facing must be read before the ragdoll is released further down.
        Vec3 centre = m_ragdoll->getLastMidPosition();
        Vec3 facing = m_ragdoll->getBodyForward();
        if (math::isFiniteVector(centre)) {
            // Only the level part of the facing gives the yaw: (1,0,0) becomes 90 degrees and
            // (0,0,1) becomes 0. A body whose forward points almost straight up or down keeps the
            // old yaw.
            facing.y = 0.0f;
            if (math::isFiniteVector(facing) && facing.length() > 0.001f)
                m_state.yaw = std::atan2(facing.x, facing.z) * 180.0f / 3.14159265f;
            math::Mat4 m;
            m.setRotationY(m_state.yaw);
            m.setTranslation(Vec3(centre.x, centre.y + 1.0f, centre.z));
            setAbsoluteTransformation(m);
        }
        m_ragdoll.reset();
    }
    m_state.pose = SPLying;
    m_state.wantedPose = SPLying;
    enableChildSpawnPoints(true);
    m_revived = true;
    if (world::IPlayer* occupant = getOccupingPlayer()) {
        ai::AISoldierStateRecord record{aiObjectOf(this), occupant->getIndex()};
        if (record.object)
            postAIEvent(ai::AIERevived, &record);
    }
    if (m_animation1P)
        m_animation1P->reset();
    if (m_animation3P)
        m_animation3P->reset();
    // Undoes what createRagdoll did to the physics node and the collision response.
    if (physics::IPhysicsNode* node = physics::getPhysicsNode(this)) {
        node->setIsDisabled(false);
        node->reset(true);
    }
    if (physics::IResponsePhysics* response = physics::getResponse(this))
        response->setIsActive(true);
    // An id of -1 means nothing was thrown and must be caught before the unsigned cast. The object
    // may be gone already, so the lookup is tested, and the id is cleared either way.
    for (int* id : {&m_thrownHelmetId, &m_thrownGunId}) {
        if (*id != -1 && world::g_objectManager)
            if (IObject* thrown = world::g_objectManager->getObjectById(static_cast<std::uint32_t>(*id)))
                world::g_objectManager->deleteObject(thrown);
        *id = -1;
    }
    updateSpeedIndex();
}

Vec3 Soldier::getBodyPartPosition(int kind)
{
    if (!m_skeleton3P)
        return getAbsolutePosition();
    // Kind 0 is the head, kind 2 is bone 3 and other values give bone 11. A skeleton too short for
    // the bone yields the soldier's own position.
    const int bone = kind == 0 ? kBodyHeadBone : (kind == 2 ? 3 : 11);
    if (bone >= m_skeleton3P->getBoneCount())
        return getAbsolutePosition();
    Vec3 out;
    getAbsoluteTransformation().transformPoint(m_skeleton3P->getAbsolute(bone).getTranslation(), out);
    return out;
}

bool Soldier::fitsAt(int pose, const math::Mat4& transform, bool mobileOnly)
{
    if (pose < 0 || pose >= SPNumberOfPoses)
        return false;
    // Without a collision response nothing keeps the soldier out.
    physics::IResponsePhysics* response = physics::getResponse(this);
    if (!response)
        return true;
    // The query takes no pose, so the asked pose is put into the state for the call and then
    // restored. An early return between the two would leave the soldier in the wrong pose.
    const int kept = m_state.pose;
    m_state.pose = pose;
    const bool free = response->isBodySpaceFree(transform, mobileOnly);
    m_state.pose = kept;
    return free;
}

} // namespace game
