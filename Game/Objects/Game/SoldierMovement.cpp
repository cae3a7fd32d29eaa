// The soldier's per-step input and update: look, yaw and the body turn,
// poses and their requests, jumps, the wanted velocity handed to the soldier
// response, falling, drowning and the count-down timers.

#include "Game/Objects/Game/Soldier.h"

#include "Animation/BoneAnimation/RagDoll.h"
#include "Core/DebugMessage.h"
#include "Game/Objects/Game/KitTemplate.h"
#include "Game/Objects/Game/SoldierRules.h"
#include "Game/Objects/Weapons/IFireArm.h"
#include "Physics/IHeightmapCluster.h"
#include "Physics/IPhysicsNode.h"
#include "Physics/IResponsePhysics.h"
#include "Physics/SoldierResponse.h"
#include "Scene/Object/IArmorComponent.h"
#include "Scene/Object/ICamera.h"
#include "Scene/Object/IPlayer.h"

#include <algorithm>
#include <cmath>

namespace game {

using math::Vec3;

namespace {

// Player-input actions the soldier reads.
constexpr int kMoveStrafe = 0;     // PIYaw
constexpr int kMoveForward = 3;    // PIThrottle
constexpr int kMoveLookX = 4;      // PIMouseLookX
constexpr int kMoveLookY = 5;      // PIMouseLookY
constexpr int kMoveJump = 9;       // PIAction
constexpr int kMoveLie = 37;       // PILie
constexpr int kMoveCrouch = 38;    // PICrouch

constexpr float kMoveLookScale = 5.0f;
constexpr float kMoveDeadZone = 0.001f;
constexpr float kMoveSmoothTowards = 0.1f;
constexpr float kMoveSmoothToZero = 0.2f;
constexpr float kMoveFallingSpeed = -10.0f;
constexpr float kMoveLookYawLimit = 40.0f;
constexpr float kMoveBodyTurn = 4.0f;
constexpr float kMoveDrowningTime = 3.0f;
constexpr float kMoveDrowningDamage = 100.0f;
constexpr float kMoveWaterMargin = 1.1f;
constexpr float kMoveJumpSpeed = 6.0f;
constexpr float kMoveJumpKeep = 0.98f;
constexpr float kMoveSteepGround = 0.8f;
constexpr float kMoveLieLift = 0.3f;
constexpr float kMoveTurnRateLimit = 1499.0f;
constexpr float kMoveFallingForce = 15.0f;
constexpr float kMoveSeatYawLimit = 9999.0f;

// A record's value of an action: 0 unless its bit is valid, 0 when not
// finite, and 0 inside the dead zone.
float moveAction(const io::PlayerInputFrame& record, int action)
{
    if (!(record.validMask & (std::uint64_t(1) << action)))
        return 0.0f;
    const float v = record.values[action];
    if (!std::isfinite(v) || std::fabs(v) < kMoveDeadZone)
        return 0.0f;
    return v;
}

// Clamped to -1..1 and squared with its sign.
float moveShaped(float v)
{
    v = std::clamp(v, -1.0f, 1.0f);
    return v * std::fabs(v);
}

float moveSmoothed(float current, float input)
{
    const float factor = input == 0.0f ? kMoveSmoothToZero : kMoveSmoothTowards;
    current += (input - current) * factor;
    return std::fabs(current) < kMoveDeadZone ? 0.0f : current;
}

physics::SoldierResponse* moveResponseOf(world::IObject* object)
{
    return dynamic_cast<physics::SoldierResponse*>(physics::getResponse(object));
}

} // namespace

void Soldier::handlePlayerInput(world::IPlayer*, const io::PlayerInputFrame& record, float dt, int flags)
{
    handleInput(record, dt, flags);
}

float Soldier::getZoomFactor()
{
    world::IPlayer* occupant = getOccupingPlayer();
    if (!occupant)
        return 1.0f;
    // A zoom narrows the occupant's view below his camera's own: the look
    // turns slower by the same ratio.
    float factor = 1.0f;
    if (world::IObject* cameraObject = occupant->getCamera()) {
        auto* camera = static_cast<world::ICamera*>(cameraObject->queryInterface(world::kIdCamera));
        const float own = camera ? camera->getFOV() : 0.0f;
        const float view = occupant->getFieldOfView();
        if (std::isfinite(own) && std::isfinite(view) && view > 0.0f && own > view)
            factor = view / own;
    } else {
        soldierMoveReport("getOccupingPlayer()->getCamera()", "No camera found for player");
    }
    // The weapon in use slows the look further while it zooms.
    if (IFireArm* firearm = activeFireArm()) {
        const float weaponFactor = firearm->getZoomFactor();
        if (std::isfinite(weaponFactor) && weaponFactor >= 0.0f)
            factor *= weaponFactor;
    }
    return factor;
}

IFireArm* Soldier::activeFireArm() const
{
    return asFireArm(m_activeWeapons[0]);
}

bool Soldier::isActiveWeaponZoomed() const
{
    IFireArm* firearm = activeFireArm();
    return firearm && firearm->getZoomLevel() > 0;
}

float Soldier::getCurrentSpeed()
{
    const float target = getSpeed(m_state.speedIndex);
    if (m_state.transitionDuration > 0.0f && m_state.transitionElapsed < m_state.transitionDuration)
        return m_state.transitionStartSpeed +
               m_state.transitionElapsed * (target - m_state.transitionStartSpeed) / m_state.transitionDuration;
    return target;
}

bool Soldier::isAboveWater()
{
    if (m_state.timers[1] > 0.0f || m_state.timers[4] > 0.0f)
        return false;
    physics::IHeightmapCluster* terrain = physics::g_heightmapCluster;
    if (!terrain)
        return true;
    const Vec3 p = getAbsolutePosition();
    return p.y + kWaterTestHeight - kMoveWaterMargin >= terrain->getWaterHeight(p.x, p.z);
}

void Soldier::horizontalAxes(Vec3& forward, Vec3& right)
{
    const float radians = m_state.yaw * 3.14159265f / 180.0f;
    forward = Vec3(std::sin(radians), 0.0f, std::cos(radians));
    right = Vec3(std::cos(radians), 0.0f, -std::sin(radians));
}

void Soldier::updateTransformFromYaw()
{
    if (!std::isfinite(m_state.yaw))
        m_state.yaw = 0.0f;
    math::Mat4 m;
    m.setRotationY(m_state.yaw);
    const Vec3 p = getPosition();
    m.setTranslation(math::isFiniteVector(p) ? p : Vec3());
    // A soldier on his own feet is a root object, whose own transformation
    // is its absolute one (a root takes no relative transformation).
    if (getParent())
        setTransformation(m);
    else
        setAbsoluteTransformation(m);
}

void Soldier::handleInput(const io::PlayerInputFrame& record, float dt, int flags)
{
    if (!(dt > 0.0f) || !std::isfinite(dt))
        return;
    const bool quiet = (flags & 4) != 0;
    SoldierState& st = m_state;
    // 1, 2: the jump timers; a blocked soldier ignores its input.
    if (!quiet)
        for (float& t : st.jumpTimers)
            if (t != -1.0f && (t -= dt) <= 0.0f)
                t = -1.0f;
    if (st.blockInputTimer > 0.0f) {
        st.blockInputTimer -= dt;
        return;
    }
    // 3: a seated soldier moves nothing of its own.
    st.lookAccumulator = 0.0f;
    st.lookPitchAccumulator = 0.0f;
    const bool seated = getParent() != nullptr;
    if (seated)
        return;
    // 4, 5: content without camera or armor is reported once; without armor
    // or while critical the soldier only looks.
    if (!getCamera() && !m_reportedNoCamera) {
        m_reportedNoCamera = true;
        soldierMoveReport("camera", "no camera for soldier found");
    }
    world::IArmorComponent* a = armor();
    if (!a && !m_reportedNoArmor) {
        m_reportedNoArmor = true;
        world::IPlayer* occupant = getOccupingPlayer();
        soldierMoveReport("getArmorGLComp()", "Solder: " + getName() + " player: " +
                                                  (occupant ? occupant->getName() : std::string("none")));
    }
    if (!a || a->getDamageState() == 1) {
        st.lookAccumulator += moveAction(record, kMoveLookX) * kMoveLookScale;
        st.lookPitchAccumulator += moveAction(record, kMoveLookY) * kMoveLookScale;
        st.stepYaw = 0.0f;
        st.stepPitch = 0.0f;
        st.pendingBodyTurn = 0.0f;
        updateCamera();
        return;
    }
    // 6: the input-receiving children take their input through their own
    // player-control part.
    for (world::IObject* child : m_inputChildren) {
        if (!child) {
            soldierMoveReport("*it", "An empty input-receiving child");
            continue;
        }
    }
    // 7: the actions.
    const bool jumpPressed = moveAction(record, kMoveJump) > 0.5f;
    bool jump = jumpPressed;
    const bool liePressed = moveAction(record, kMoveLie) > 0.5f;
    const bool crouchHeld = moveAction(record, kMoveCrouch) > 0.5f;
    float forward = moveShaped(moveAction(record, kMoveForward));
    float strafe = moveShaped(moveAction(record, kMoveStrafe));
    // A weapon may hold its player still for a while after a launch.
    if (world::IPlayer* occupant = getOccupingPlayer(); occupant && occupant->isHeldStill()) {
        forward = 0.0f;
        strafe = 0.0f;
    }
    const float lookYaw = moveAction(record, kMoveLookX) * kMoveLookScale * getZoomFactor();
    const float lookPitch = moveAction(record, kMoveLookY) * kMoveLookScale;
    if (st.touched) {
        forward /= 3.0f;
        st.touched = false;
    }
    if (st.timers[2] > 0.0f || st.inWater || st.pose != SPStanding)
        jump = false;
    // 8: look, and the kick of the weapon's recoil.
    st.stepYaw = lookYaw;
    st.stepPitch = lookPitch;
    if (IFireArm* firearm = activeFireArm()) {
        const float up = firearm->getRecoilFloat71();
        const float sideways = firearm->getRecoilFloat72();
        if (std::isfinite(up) && std::isfinite(sideways)) {
            st.stepYaw += sideways;
            st.stepPitch += up;
        }
    }
    st.pitch += st.stepPitch;
    // 9: yaw and the body turn.
    if (std::fabs(forward) > 0.01f) {
        st.yaw += st.stepYaw;
        st.pendingBodyTurn = st.lookYawOffset;
    } else {
        st.lookYawOffset += st.stepYaw;
        if (std::fabs(st.lookYawOffset) > kMoveLookYawLimit)
            st.pendingBodyTurn = st.lookYawOffset;
    }
    if (st.pendingBodyTurn != 0.0f) {
        const float turn = std::clamp(st.pendingBodyTurn, -kMoveBodyTurn, kMoveBodyTurn);
        st.yaw += turn;
        st.lookYawOffset -= turn;
        st.pendingBodyTurn -= turn;
    }
    st.yaw = std::fmod(st.yaw, 360.0f);
    st.yaw = std::clamp(st.yaw, -kMoveSeatYawLimit, kMoveSeatYawLimit);
    updateCamera();
    // 10: water.
    physics::SoldierResponse* response = moveResponseOf(this);
    const bool wasInWater = st.inWater;
    st.inWater = response && response->isSwimming();
    if (!wasInWater && st.inWater)
        st.wantedPose = SPSwimming;
    else if (wasInWater && !st.inWater && (st.pose == SPSwimming || st.wantedPose == SPSwimming))
        st.wantedPose = SPStanding;
    updateSpeedIndex();
    // 11: the jump.
    if (jump && response && response->isOnGround())
        this->jump();
    // 12: the wanted velocity.
    applyMovement(dt, forward, strafe);
    // 13: the turn rate.
    if (physics::IPhysicsNode* node = physics::getPhysicsNode(this)) {
        const float rate = std::clamp(st.stepYaw / dt, -kMoveTurnRateLimit, kMoveTurnRateLimit);
        node->setAngularVelocity(Vec3(0.0f, rate, 0.0f));
    }
    // 14, 15: poses, then the transformation; the record goes on to the
    // primary active weapon with whether jump or lie were pressed.
    requestPose(liePressed, crouchHeld, jumpPressed);
    updateTransformFromYaw();
    if (!quiet)
        if (IFireArm* firearm = asFireArm(m_activeWeapons[0]))
            firearm->receivePlayerInput(record, jumpPressed || liePressed);
}

void Soldier::jump()
{
    SoldierState& st = m_state;
    physics::SoldierResponse* response = moveResponseOf(this);
    st.timers[0] = 1.0f;
    st.timers[1] = 0.2f;
    st.timers[5] = 1.0f;
    st.jumpTimers[1] = 2.0f;
    if (response && response->getGroundNormal().y < kMoveSteepGround)
        st.jumpTimers[0] = 0.5f;
    if (physics::IPhysicsNode* node = physics::getPhysicsNode(this)) {
        Vec3 forwardAxis, rightAxis;
        horizontalAxes(forwardAxis, rightAxis);
        const Vec3 v = node->getVelocity();
        Vec3 next = forwardAxis * (Vec3::dot(v, forwardAxis) * kMoveJumpKeep) +
                    rightAxis * (Vec3::dot(v, rightAxis) * kMoveJumpKeep);
        const float limit = kMoveJumpKeep * getCurrentSpeed();
        if (next.length() > limit)
            next.setLength(limit);
        next.y = kMoveJumpSpeed;
        if (math::isFiniteVector(next))
            node->setVelocity(next);
    }
    const float loss = m_soldierTemplate ? m_soldierTemplate->m_sprintLossAtJump : 0.0f;
    m_sprint.setEnergy(std::max(0.0f, m_sprint.getEnergy() - loss));
}

void Soldier::applyMovement(float dt, float forward, float strafe)
{
    SoldierState& st = m_state;
    physics::SoldierResponse* response = moveResponseOf(this);
    physics::IPhysicsNode* node = physics::getPhysicsNode(this);
    if (!response && !m_reportedNoResponse) {
        m_reportedNoResponse = true;
        soldierMoveReport("response", "Soldier has no response physics node which it must have!");
    }
    st.smoothedForward = moveSmoothed(st.smoothedForward, forward);
    st.smoothedStrafe = moveSmoothed(st.smoothedStrafe, strafe);
    Vec3 forwardAxis, rightAxis;
    horizontalAxes(forwardAxis, rightAxis);
    Vec3 direction = forwardAxis * st.smoothedForward + rightAxis * st.smoothedStrafe;
    if (std::fabs(st.smoothedForward) + std::fabs(st.smoothedStrafe) > 1.0f && direction.length() > 1.0f)
        direction.normalize();
    if (st.transitionElapsed < st.transitionDuration)
        st.transitionElapsed = std::min(st.transitionElapsed + dt, st.transitionDuration);
    float speed = getCurrentSpeed();
    const bool onGround = response && response->isOnGround();
    const bool inAir = !onGround && !st.inWater;
    const bool jumpPhase = st.jumpTimers[0] < 0.0f && st.jumpTimers[1] > 0.0f;
    if (!response || !node)
        return;
    if (inAir && jumpPhase) {
        speed = st.jumpTimers[1] * 0.5f * 2.0f;
        const Vec3 before = node->getVelocity();
        const float horizontalBefore = Vec3(before.x, 0.0f, before.z).length();
        const Vec3 push = direction * speed;
        if (math::isFiniteVector(push))
            node->addForceAtOffset(Vec3(), push);
        if (horizontalBefore > speed) {
            Vec3 v = node->getVelocity();
            Vec3 horizontal(v.x, 0.0f, v.z);
            if (horizontal.length() > horizontalBefore) {
                horizontal.setLength(horizontalBefore);
                node->setVelocity(Vec3(horizontal.x, v.y, horizontal.z));
            }
        }
    } else if (onGround || st.inWater || !st.falling) {
        const Vec3 wanted = direction * speed;
        response->setGroundVelocity(math::isFiniteVector(wanted) ? wanted : Vec3());
    } else {
        node->addForceAtOffset(Vec3(), forwardAxis * kMoveFallingForce);
    }
}

void Soldier::requestPose(bool liePressed, bool crouchHeld, bool jumpPressed)
{
    SoldierState& st = m_state;
    if (jumpPressed && st.pose == SPLying && st.timers[3] <= 0.0f) {
        st.timers[2] = 1.0f;
        st.timers[6] = 0.6f;
        crouchHeld = true;
    }
    if (st.inWater || st.falling)
        return;
    const auto gettingUp = [&st] {
        st.timers[2] = 1.0f;
        st.timers[4] = 1.0f;
        st.timers[6] = 0.6f;
    };
    if (liePressed) {
        if (st.inputFlags & 2)
            return;
        st.inputFlags |= 2;
        int wanted = st.pose == SPStanding || st.pose == SPCrouching ? st.pose : SPStanding;
        if (isAboveWater() && !(st.pose == SPLying && st.timers[3] <= 0.0f))
            wanted = SPLying;
        if (st.pose == SPLying && wanted == SPStanding)
            gettingUp();
        if (st.pose == SPStanding && wanted == SPLying) {
            st.timers[3] = 1.0f;
            const Vec3 p = getAbsolutePosition();
            setAbsolutePosition(Vec3(p.x, p.y + kMoveLieLift, p.z));
        }
        st.wantedPose = wanted;
        return;
    }
    st.inputFlags &= ~2;
    if (crouchHeld) {
        if (!(st.inputFlags & 1)) {
            st.inputFlags |= 1;
            if (st.pose == SPLying)
                gettingUp();
            st.wantedPose = SPCrouching;
        }
    } else {
        st.inputFlags &= ~1;
        if (st.pose == SPCrouching)
            st.wantedPose = SPStanding;
    }
}

void Soldier::update(float dt, int flags)
{
    if (!(dt > 0.0f) || !std::isfinite(dt))
        return;
    const bool quiet = (flags & 4) != 0;
    SoldierState& st = m_state;
    // 1: the input event counters.
    if (!quiet) {
        m_eventCounters[0].countDown();
        m_eventCounters[1].countDown();
    }
    // 2: the sprint.
    const bool seated = getParent() != nullptr;
    const bool forceStop = seated || st.pose == SPCrouching || st.pose == SPLying || isActiveWeaponZoomed();
    if (world::IPlayer* occupant = getOccupingPlayer())
        if (occupant->getVehicle() != occupant->getDefaultVehicle())
            st.timers[5] = 0.0f;
    m_sprint.update(forceStop, st.timers[5], dt);
    // 3: a death noted by event 24 is carried out now.
    if (m_deathPending && !quiet) {
        m_deathPending = false;
        die();
    }
    // 4: a pending explosion impulse lasts 0.5 seconds; a ragdoll takes it
    // whole.
    if (!quiet && m_explosionImpulseTime > 0.0f)
        m_explosionImpulseTime = std::max(0.0f, m_explosionImpulseTime - dt);
    if (m_ragdoll && m_explosionImpulseTime > 0.0f) {
        m_ragdoll->addForce(-1, m_explosionImpulse, true);
        m_explosionImpulseTime = 0.0f;
    }
    if (m_ragdoll) {
        followRagdoll();
        updateDeadCamera(dt);
    }
    // 5: falling.
    if (!seated && !m_ragdoll) {
        physics::IPhysicsNode* node = physics::getPhysicsNode(this);
        const bool falling = node && node->getVelocity().y < kMoveFallingSpeed;
        if (falling != st.falling) {
            st.falling = falling;
            if (m_activeItemIndex >= 0) {
                st.wantedPose = SPStanding;
                applyPoseChange();
            }
        }
    }
    // 6: drowning.
    if (st.pose == SPLying && !isAboveWater()) {
        if (st.wantedPose != SPStanding && st.wantedPose != SPCrouching)
            st.wantedPose = SPStanding;
        else if (st.timers[1] <= 0.0f && st.timers[4] <= 0.0f)
            if (ISoldierRules* rules = getSoldierRules())
                rules->applyDamage(this, kMoveDrowningDamage / kMoveDrowningTime * dt, nullptr,
                                   getAbsolutePosition());
    }
    // 7: nobody looks through a soldier on the server: soldiers stay visible.
    updateFlags(world::OFIsVisible, 0);
    // 8: the worn kit's charge refills by its rate; once the revive timer
    // runs out the item in the hands is usable again.
    if (!quiet) {
        KitTemplate* kit = kitTemplateOf(m_kit);
        if (kit && m_kitValue >= 0.0f)
            m_kitValue = kit->restoredAbility(m_kitValue);
        if (m_reviveTimer > 0.0f) {
            m_reviveTimer -= dt;
            if (m_reviveTimer <= 0.0f) {
                m_reviveTimer = 0.0f;
                if (world::IItem* item = world::asItem(getItemInHands()))
                    item->enable();
            }
        }
    }
    // The count-down timers run with the step.
    if (!quiet)
        for (float& t : st.timers)
            t = std::max(0.0f, t - dt);
    // 9: the kit of a man-down soldier is dropped once the body rests.
    handOverManDownKit();
    if (getFlags() & world::OFIsDisabled)
        return;
    // 10: the breath effect.
    updateBreathEffect(dt);
    // 11: the bundle, then the soldier stays upright.
    Bundle::update(dt, flags);
    if (!isDead() && !seated)
        updateTransformFromYaw();
    // The animation system reads the step's movement; the skeleton is posed
    // when someone asks for it (hits, the collision response).
    updateAnimation(dt);
    updateSound();
    // 12: the ammunition gauge of the carried firearms.
    m_ammunitionGauge = ammunitionGaugeOf(m_weapons);
}

} // namespace game
