// The soldier's animation: the inputs its animation system reads each step
// (movement relative to the ground and the camera, turning, jumps and
// landings), the skeleton posed from that system, the look pose of the
// upper body with the head's idle look-around, and the first-person weapon
// springs.

#include "Game/Objects/Game/Soldier.h"

#include "Animation/BoneAnimation/AnimationSystem.h"
#include "Animation/BoneAnimation/AnimationSystemInstance.h"
#include "Animation/BoneAnimation/Skeleton.h"
#include "Core/Math/Random.h"
#include "Core/SimulationClock.h"
#include "Core/Vars.h"
#include "Game/Objects/Base/RotationalBundle.h"
#include "Game/Objects/Base/RotationalBundleTemplate.h"
#include "Game/Objects/Weapons/IFireArm.h"
#include "Physics/IHeightmapCluster.h"
#include "Physics/IPhysicsNode.h"
#include "Physics/IResponsePhysics.h"
#include "Physics/SoldierResponse.h"
#include "Scene/Object/IArmorComponent.h"
#include "Scene/Object/IObjectManager.h"
#include "Scene/Object/ObjectFlags.h"
#include "Scene/Object/ObjectUtils.h"

#include <algorithm>
#include <cmath>

namespace game {

using math::Vec3;

namespace {

// Compared with the squared speed, so standing ends at 0.7 units (0.7 * 0.7 = 0.49); anything
// slower leaves speed and the horizontal direction at 0.
constexpr float kAnimStandStill = 0.49f; // squared ground speed below which a soldier stands
constexpr float kAnimDirectionSpeed = 0.001f;
// Turns the node's spin into the turn input. With the limit of 25 below, the y input stays within
// -0.25..0.25.
constexpr float kAnimTurnScale = 0.01f;
constexpr float kAnimTurnLimit = 25.0f;
constexpr float kAnimLookAroundLimit = 80.0f;
constexpr float kAnimSnap = 0.001f;
constexpr float kAnimSpringSnap = 0.0001f;
// Time step for a skeleton posed on request by updateAnimatedPose, which gets no step from its
// caller.
constexpr float kAnimSkeletonStep = 1.0f / 30.0f;
// The bones the look pose turns: three spine bones share the body's look,
// the head adds the look-around, the back bone follows by its weight.
constexpr int kAnimSpineBones[3] = {2, 3, 11};
constexpr int kAnimHeadBone = 47;
constexpr int kAnimBackBone = 1;
// The first-person hand bone the weapon springs turn.
constexpr int kAnimHandBone1P = 54;

// Holds pointers rather than values, so each use reads what the variable contains at that moment.
struct SoldierAnimationVars {
    float* lookUp = core::Vars::getFloat("soldier-lookUp", -70.0f);
    float* lookDown = core::Vars::getFloat("soldier-lookDown", 70.0f);
    float* proneLookUp = core::Vars::getFloat("soldier-proneLookUp", -30.0f);
    float* proneLookDown = core::Vars::getFloat("soldier-proneLookDown", 5.0f);
    float* backboneWeight = core::Vars::getFloat("soldier-backbone-weight", 0.0f);
    float* idleAngle = core::Vars::getFloat("soldier_lookIdleAngle", 8.0f);
    float* idleTime = core::Vars::getFloat("soldier_lookIdleTime", 3.5f);
    float* lookSmooth = core::Vars::getFloat("soldier_lookSmooth", 7.0f);
    float* springClamp = core::Vars::getFloat("anim-soldier-spring-clamp", 0.001f);
    float* speedCrouch1P = core::Vars::getFloat("anim-soldier-1p-speed-crouch", 1.7f);
    float* speedProne1P = core::Vars::getFloat("anim-soldier-1p-speed-prone", 3.0f);
    int* playSoldier = core::Vars::getInt("anim_playSoldierAnimations", 1);
    int* playPost = core::Vars::getInt("anim_playSoldierPostAnimations", 1);
    float* landHeight = core::Vars::getFloat("anim_startLandAtHeight", 1.0f);
    float* landSpeed = core::Vars::getFloat("anim_startLandAtSpeed", -0.5f);
    float* jumpSpeed = core::Vars::getFloat("anim_startJumpAtSpeed", 2.5f);
};

// Built on the first call rather than at static initialization, then shared by all soldiers.
const SoldierAnimationVars& soldierAnimationVars()
{
    static const SoldierAnimationVars vars;
    return vars;
}

// One generator with a fixed seed serves every soldier, so the idle offsets a soldier draws depend
// on how many draws others made before it.
math::RandomGenerator& soldierAnimationRandom()
{
    static math::RandomGenerator generator(12345);
    return generator;
}

// Replaces NaN and infinity with 0, because std::clamp would let a NaN through into the pose.
float soldierAnimationFinite(float v)
{
    return std::isfinite(v) ? v : 0.0f;
}

// A rotation rolling about the forward axis, then pitching about the side
// axis, then turning about the up axis (degrees).
math::Mat4 soldierAnimationTurn(float pitch, float yaw, float roll)
{
    math::Mat4 x;
    x.setRotationX(soldierAnimationFinite(pitch));
    math::Mat4 y;
    y.setRotationY(soldierAnimationFinite(yaw));
    math::Mat4 z;
    z.setRotationZ(soldierAnimationFinite(roll));
    math::Mat4 m;
    // The order matters since rotations don't commute: roll and pitch are combined first, and the
    // yaw is applied to their product.
    m.multiplyRotation(z, x);
    m.multiplyRotation(m, y);
    return m;
}

// How far a turning part is turned on an axis: within its limits as -1..1
// (the rest at 0), without limits in half turns.
float soldierAnimationAxisTurn(const world::RotationalBundle& part, const world::RotationalBundleTemplate* t, int axis)
{
    const math::Vec3& rotation = part.getRotation();
    const float r = soldierAnimationFinite(axis == 0 ? rotation.x : axis == 1 ? rotation.y : rotation.z);
    const float low = axis == 0 ? t->m_minRotation.x : axis == 1 ? t->m_minRotation.y : t->m_minRotation.z;
    const float high = axis == 0 ? t->m_maxRotation.x : axis == 1 ? t->m_maxRotation.y : t->m_maxRotation.z;
    // Without a usable range, 180 degrees counts as a full turn: 90 gives 0.5.
    float v = r / 180.0f;
    // Each side is scaled by its own limit. With limits -20..60, a rotation of 30 gives 0.5 and
    // one of -10 gives -0.5. A side whose limit doesn't reach past zero gives 0, which also avoids
    // a division by zero.
    if (high > low) {
        if (r >= 0.0f)
            v = high > 0.0f ? r / high : 0.0f;
        else
            v = low < 0.0f ? r / -low : 0.0f;
    }
    return std::clamp(soldierAnimationFinite(v), -1.0f, 1.0f);
}

// The turning parts of a vehicle position's tree; the soldier's own tree
// and the other positions below it are left out.
void soldierAnimationAddTurns(world::IObject* object, const world::IObject* soldier, Vec3& turn, bool isStart)
{
    if (!object || object == soldier)
        return;
    // Only the starting object may itself be a player position. One found further down belongs to
    // another seat, so its whole branch is skipped.
    if (!isStart && world::templateClassOf(object) == world::kClassIdPlayerControlTemplate)
        return;
    auto* part = dynamic_cast<world::RotationalBundle*>(object);
    auto* t = part ? dynamic_cast<world::RotationalBundleTemplate*>(object->getTemplate()) : nullptr;
    // An object that isn't a turning part adds nothing, yet its children are still visited below.
    if (t)
        for (int axis = 0; axis < 3; ++axis) {
            const int input = t->getInputOfAxis(axis);
            // Only axes bound to a player input count. Several parts on one axis add up here, and
            // the sum may leave -1..1 until seatedTurnInputs clamps it.
            if (input >= 0 && input < world::kNoPlayerInput)
                (axis == 0 ? turn.x : axis == 1 ? turn.y : turn.z) += soldierAnimationAxisTurn(*part, t, axis);
        }
    for (world::IObject* child = object->getFirstChild(); child; child = child->getNextSibling())
        soldierAnimationAddTurns(child, soldier, turn, false);
}

} // namespace

Vec3 Soldier::seatedTurnInputs(IObject* vehicle)
{
    Vec3 turn;
    soldierAnimationAddTurns(vehicle, this, turn, true);
    turn.x = std::clamp(turn.x, -1.0f, 1.0f);
    turn.y = std::clamp(turn.y, -1.0f, 1.0f);
    turn.z = std::clamp(turn.z, -1.0f, 1.0f);
    return turn;
}

void Soldier::setCharacterMode(int mode)
{
    if (mode != CMFirstPerson && mode != CMThirdPerson)
        return;
    if (mode == m_characterMode)
        return;
    m_characterMode = mode;
    // Poses the skeleton of the new mode at once. The zero step keeps the idle look-around and the
    // weapon springs from advancing.
    updateSkeleton(0.0f, true);
}

// Returns the vertical direction input for a soldier in the air: 0 once landing has begun, 1 while
// jumping, otherwise the downward velocity or 0. The two flags persist between calls;
// updateAnimation clears them when the soldier is on the ground or in the falling state.
float Soldier::detectJumpAndLanding(const Vec3& velocity)
{
    SoldierAnimationState& b = m_body;
    const SoldierAnimationVars& vars = soldierAnimationVars();
    if (!b.landing) {
        if (velocity.y < *vars.landSpeed) {
            // Is the ground within reach along the fall?
            const float reach = std::max(0.0f, soldierAnimationFinite(*vars.landHeight));
            // A velocity shorter than the reach gets a downward part of -1 before normalizing, so
            // a slow fall still probes mostly downwards: (0, -0.6, 0) with a reach of 1 becomes
            // (0, -1, 0).
            Vec3 along = velocity.length() >= reach ? velocity : Vec3(velocity.x, -1.0f, velocity.z);
            along.normalize();
            // The probe starts one unit below the soldier's position. With a reach of 1, a
            // straight fall is tested from 1 to 2 units below it.
            const Vec3 start = getAbsolutePosition() - Vec3(0.0f, 1.0f, 0.0f);
            const Vec3 delta = along * reach;
            bool hit = false;
            int material = -1;
            if (world::g_objectManager && reach > 0.0f && math::isFiniteVector(delta)) {
                world::ObjectList found;
                world::g_objectManager->queryLine(start, delta, found, nullptr, true, 0, false);
                // The soldier itself and other soldiers don't count as ground; the first other
                // object in the list supplies the material.
                for (IObject* o : found)
                    if (o && o != this && !asGameSoldier(o)) {
                        hit = true;
                        material = o->getMaterial();
                        break;
                    }
            }
            // The terrain is asked only when no object was hit. It counts as reached when the end
            // of the probe lies at or below the terrain height there.
            if (!hit && physics::g_heightmapCluster) {
                const Vec3 end = start + delta;
                Vec3 normal;
                std::uint8_t terrainMaterial = 0;
                hit = end.y <= physics::g_heightmapCluster->getHeightAndNormal(end.x, end.z, normal, terrainMaterial);
                material = terrainMaterial;
            }
            if (hit) {
                // Setting the flag closes the outer test on later calls, so the foot impact sounds
                // once per landing.
                b.landing = true;
                b.lastContactMaterial = material;
                // The feet meet the ground.
                if (m_sound)
                    m_sound->triggerFootImpact(material, -velocity.y);
            }
        } else if (velocity.y >= *vars.jumpSpeed) {
            // The push of a jump is a step.
            if (!b.jumping && m_sound)
                m_sound->playStep(soundView());
            // Set after the sound test above, so the step plays only on the first call of a jump
            // even if the upward speed stays high.
            b.jumping = true;
            b.landing = false;
        }
    }
    // Tested before jumping, because a jump that turns into a landing still has its jumping flag
    // set.
    if (b.landing)
        return 0.0f;
    if (b.jumping)
        return 1.0f;
    return velocity.y <= 0.0f ? velocity.y : 0.0f;
}

// Gathers direction, speed and turn, stores them in m_body and then feeds the animation system of
// the current character mode. It only advances the system; updateSkeleton applies the result to
// the bones.
void Soldier::updateAnimation(float dt)
{
    if (m_ragdoll)
        return;
    const SoldierAnimationVars& vars = soldierAnimationVars();
    SoldierAnimationState& b = m_body;
    physics::IPhysicsNode* node = physics::getPhysicsNode(this);
    physics::IResponsePhysics* response = physics::getResponse(this);
    Vec3 velocity = node ? node->getVelocity() : Vec3();
    if (!math::isFiniteVector(velocity))
        velocity = Vec3();
    // Movement over the ground: relative to what carries the soldier (its
    // node's reference velocity). The response's ground velocity is the
    // soldier's own wanted walk, not the ground's.
    Vec3 relative = velocity - (node ? node->getReferenceVelocity() : Vec3());
    if (!math::isFiniteVector(relative))
        relative = Vec3();

    // These stay zero for a seated soldier, who passes only turn inputs to the system.
    Vec3 direction;
    float speed = 0.0f;
    Vec3 turn;
    if (getParent()) {
        // Seated: the vehicle's turning parts and the seat's yaw.
        IObject* vehicle = m_usedVehicle.get();
        turn = seatedTurnInputs(vehicle ? vehicle : getParent());
        // The seat's yaw adds a fraction of a full circle, so 90 degrees adds 0.25.
        turn.x = std::clamp(turn.x + soldierAnimationFinite(m_state.yaw) / 360.0f, -1.0f, 1.0f);
    } else {
        const Vec3 horizontal(relative.x, 0.0f, relative.z);
        const float squared = horizontal.x * horizontal.x + horizontal.z * horizontal.z;
        if (squared >= kAnimStandStill)
            speed = std::sqrt(squared);
        if (speed > kAnimDirectionSpeed) {
            // At a combined yaw of 0, forward is +z and right is +x. The dot products divided by
            // speed give the movement in the soldier's own axes, each within -1..1.
            const float radians = (m_state.yaw + m_state.lookYawOffset) * 3.14159265f / 180.0f;
            const Vec3 forward(std::sin(radians), 0.0f, std::cos(radians));
            const Vec3 right(std::cos(radians), 0.0f, -std::sin(radians));
            direction.z = Vec3::dot(horizontal, forward) / speed;
            // Sprinting drops the sideways part, leaving only forward or backward movement.
            direction.x = m_sprint.isActive() ? 0.0f : Vec3::dot(horizontal, right) / speed;
        }
        auto* soldierResponse = dynamic_cast<physics::SoldierResponse*>(response);
        // A response of another type fails the cast and is treated as not on the ground.
        if (soldierResponse && soldierResponse->isOnGround()) {
            b.jumping = false;
            b.landing = false;
        } else if (m_state.falling) {
            b.jumping = false;
            b.landing = false;
            direction.y = velocity.y;
        } else {
            direction.y = detectJumpAndLanding(velocity);
        }
        // Jumping with a usable item in hand snaps the direction to a single axis. With z at 0.6
        // and x at 0.8 the result is z = 1, x = 0, since z wins whenever it exceeds 0.5.
        if (b.jumping && getItemInHands() && canUseWeaponNow()) {
            if (std::fabs(direction.z) > 0.5f) {
                direction.z = direction.z > 0.0f ? 1.0f : -1.0f;
                direction.x = 0.0f;
            } else {
                direction.x = direction.x > 0.0f ? 1.0f : (direction.x < 0.0f ? -1.0f : 0.0f);
                direction.z = 0.0f;
            }
        }
        if (node) {
            const Vec3& spin = node->getAngularVelocity();
            turn.x = kAnimTurnScale * soldierAnimationFinite(spin.x);
            turn.y = kAnimTurnScale * std::clamp(soldierAnimationFinite(spin.y), -kAnimTurnLimit, kAnimTurnLimit);
        }
    }
    // The first-person speed is scaled up for the low poses, then capped by the speed table's
    // entry 3.
    if (m_characterMode == CMFirstPerson) {
        if (m_state.pose == SPCrouching)
            speed *= *vars.speedCrouch1P;
        else if (m_state.pose == SPLying)
            speed *= *vars.speedProne1P;
        speed = std::clamp(speed, 0.0f, kSoldierSpeedTable[3]);
    }
    // Stored before the check for a system, because updateWeaponSprings reads direction and speed
    // from here.
    b.direction = direction;
    b.speed = speed;
    b.turn = turn;

    anim::AnimationSystemInstance* system =
        m_characterMode == CMFirstPerson ? m_animation1P.get() : m_animation3P.get();
    if (!system)
        return;
    // The inputs are set even when playing is switched off; the variable only stops the update.
    system->setMovement(dt, direction, speed, turn);
    system->setPose(m_state.pose);
    if (*vars.playSoldier)
        system->update(this, dt);
}

void Soldier::updateSkeleton(float dt, bool refresh)
{
    (void)refresh; // the server binds no visual and places no item yet
    const SoldierAnimationVars& vars = soldierAnimationVars();
    const bool thirdPerson = m_characterMode == CMThirdPerson;
    if (thirdPerson) {
        // Recorded before any early return, so updateAnimatedPose won't pose the same tick and
        // pose again, even for a ragdoll.
        m_lastSkeletonTick = core::getTick();
        m_lastSkeletonPose = m_state.pose;
    }
    if (m_ragdoll)
        return;
    anim::Skeleton* skeleton = thirdPerson ? m_skeleton3P.get() : m_skeleton1P.get();
    anim::AnimationSystemInstance* system = thirdPerson ? m_animation3P.get() : m_animation1P.get();
    if (!skeleton)
        return;
    // The base pass comes first; in third person a second pass with the flag set follows, and then
    // the look pose.
    if (system && *vars.playSoldier)
        system->applyToSkeleton(*skeleton, false);
    if (thirdPerson) {
        if (system && *vars.playPost)
            system->applyToSkeleton(*skeleton, true);
        updateLookPose(dt);
    } else {
        updateWeaponSprings(dt);
    }
    // Runs last, after the look pose or the weapon springs have set their bone overrides.
    skeleton->computeBoneTransforms(nullptr, -1);
}

// Returns the third-person skeleton posed for the given pose, or null if there is none. Repeated
// calls in one tick with the same pose reuse the result; a different pose computes it anew.
anim::Skeleton* Soldier::updateAnimatedPose(int pose)
{
    if (!m_skeleton3P)
        return nullptr;
    if (core::getTick() != m_lastSkeletonTick || pose != m_lastSkeletonPose) {
        const int savedPose = m_state.pose;
        const int savedMode = m_characterMode;
        // Pose and mode are swapped only for the call and then restored. The mode is written
        // directly because setCharacterMode would pose the skeleton an extra time.
        m_state.pose = pose;
        m_characterMode = CMThirdPerson;
        updateSkeleton(kAnimSkeletonStep, false);
        m_state.pose = savedPose;
        m_characterMode = savedMode;
    }
    return m_skeleton3P.get();
}

void Soldier::resetLookAround()
{
    m_body.lookAngle = 0.0f;
    m_body.lookTarget = 0.0f;
    m_body.idleOffset = 0.0f;
    // A full idle time must pass before the next offset is drawn.
    m_body.idleTimer = *soldierAnimationVars().idleTime;
}

void Soldier::updateLookPose(float dt)
{
    const SoldierAnimationVars& vars = soldierAnimationVars();
    SoldierAnimationState& b = m_body;
    const bool lying = m_state.pose == SPLying;
    float pitch = 0.0f;
    // Negative pitch looks up. Lying uses its own, separately set limits, and a swimming soldier
    // keeps a pitch of 0.
    if (m_state.pose != SPSwimming)
        pitch = std::clamp(soldierAnimationFinite(m_state.pitch + m_state.lookPitchAccumulator),
                           lying ? *vars.proneLookUp : *vars.lookUp, lying ? *vars.proneLookDown : *vars.lookDown);
    const float yaw = soldierAnimationFinite(m_state.lookYawOffset);
    b.lookPitch = pitch;
    b.lookYaw = yaw;

    // A weapon aimed through its zoom or busy (reloading, firing) holds the
    // head still.
    IFireArm* firearm = activeFireArm();
    const bool holdingHead = firearm && (firearm->getZoomLevel() > 0 || !firearm->isReady());
    world::IArmorComponent* a = armor();
    if (holdingHead) {
        // With neither this case nor the next, as for a damage state other than 0, the head keeps
        // its last angle.
        resetLookAround();
    } else if ((!a || a->getDamageState() == 0) && dt > 0.0f) {
        b.lookTarget = yaw + b.idleOffset;
        // Covers a share of the remaining distance each step: at a smoothing of 7 and a step of
        // 1/30, about 23 percent. The cap of 1 prevents overshooting on long steps.
        b.lookAngle += (b.lookTarget - b.lookAngle) * std::min(1.0f, *vars.lookSmooth * dt);
        b.lookAngle = std::clamp(soldierAnimationFinite(b.lookAngle), -kAnimLookAroundLimit, kAnimLookAroundLimit);
        if (std::fabs(b.lookAngle) < kAnimSnap)
            b.lookAngle = 0.0f;
        b.idleTimer -= dt;
        if (b.idleTimer <= 0.0f) {
            math::RandomGenerator& random = soldierAnimationRandom();
            // One of 16 values from 0 to 15/16 decides both the wait and the offset. With an idle
            // time of 3.5, 0.25 waits 0.875 and looks straight, while 0.75 waits 2.625 and looks
            // to a random side.
            const float r = static_cast<float>(random.next() & 15) / 16.0f;
            b.idleTimer = r * *vars.idleTime;
            b.idleOffset = r < 0.5f ? 0.0f : *vars.idleAngle * ((random.next() & 1) ? 1.0f : -1.0f);
        }
    }

    anim::Skeleton* skeleton = m_skeleton3P.get();
    if (!skeleton)
        return;
    // Three spine bones and the head each take a quarter of the pitch, so 40 degrees becomes four
    // turns of 10. The yaw is split over the spine bones alone; the head uses the smoothed look
    // angle.
    const int count = skeleton->getBoneCount();
    for (int bone : kAnimSpineBones)
        if (bone < count)
            skeleton->setBoneOverride(bone, soldierAnimationTurn(pitch / 4.0f, yaw / 3.0f, 0.0f));
    if (kAnimHeadBone < count)
        skeleton->setBoneOverride(kAnimHeadBone, soldierAnimationTurn(pitch / 4.0f, b.lookAngle, 0.0f));
    if (kAnimBackBone < count)
        skeleton->setBoneOverride(kAnimBackBone,
                                  soldierAnimationTurn(pitch / 4.0f * *vars.backboneWeight, 0.0f, 0.0f));
    placeHandsOnGrip(*skeleton);
}

void Soldier::updateWeaponSprings(float dt)
{
    const SoldierAnimationVars& vars = soldierAnimationVars();
    SoldierAnimationState& b = m_body;
    anim::AnimationSystem* system = m_animation1P ? m_animation1P->getSystem() : nullptr;
    const anim::CameraSpringSettings* spring = system ? system->getCameraSpring() : nullptr;
    // Written as a negated comparison so that a NaN step is rejected too.
    if (!spring || !(dt > 0.0f))
        return;
    const float rates[3] = {spring->stiffness.x, spring->stiffness.y, spring->stiffness.z};
    for (int i = 0; i < 3; ++i) {
        float& v = b.springs[i];
        // The decay grows with the square of the value, so it would nearly stall close to zero;
        // the minimum step makes sure the spring gets there. At 0.5 with a rate of 10 and a step
        // of 0.1, it loses 0.25.
        const float step = std::max(v * v * std::fabs(rates[i]) * dt, *vars.springClamp);
        // Clamping at zero keeps a large step from pushing the spring to the other side.
        v = v > 0.0f ? std::max(0.0f, v - step) : std::min(0.0f, v + step);
        if (std::fabs(v) < kAnimSpringSnap)
            v = 0.0f;
    }
    // Movement and turning push the springs; a firearm's recoil comes with
    // the firearms.
    const float sideways = b.direction.x * b.speed;
    const float forward = b.direction.z * b.speed;
    // Pushes are added after the decay, using the direction and speed last stored by
    // updateAnimation.
    b.springs[0] += (spring->move.x * sideways + spring->look.x * m_state.stepYaw) * dt;
    b.springs[1] += (spring->move.y * forward + spring->look.y * m_state.stepPitch) * dt;
    b.springs[2] += spring->move.z * sideways * dt;
    for (float& v : b.springs)
        v = std::clamp(soldierAnimationFinite(v), -1.0f, 1.0f);

    // The springs have already advanced by now, so their state stays current even without a
    // skeleton or hand bone.
    anim::Skeleton* skeleton = m_skeleton1P.get();
    if (!skeleton || kAnimHandBone1P >= skeleton->getBoneCount())
        return;
    float offsets[3];
    const float amplitudes[3] = {spring->amplitude.x, spring->amplitude.y, spring->amplitude.z};
    for (int i = 0; i < 3; ++i) {
        // Springs stay within -1..1, so the amplitude is the largest angle in degrees on its axis.
        offsets[i] = b.springs[i] * amplitudes[i];
        if (std::fabs(offsets[i]) < kAnimSnap)
            offsets[i] = 0.0f;
    }
    // The second spring drives the pitch, the first the yaw and the third the roll.
    skeleton->setBoneOverride(kAnimHandBone1P, soldierAnimationTurn(offsets[1], offsets[0], offsets[2]));
}

} // namespace game
