/*
 * Carries a throw from pull-back through launch delay to release. onFireInput and
 * onFireInputSelected record presses and releases in m_holding and m_doubleClickState. launch arms
 * the throw on its first call, pollDelayedFire moves the state on once nothing is held, and launch
 * called in FSShooting throws the object. While the button is held, update builds m_strength,
 * which later scales both speed and spin. resetShot brings the state back to idle at the end of
 * the shot, on activation or after a late interruption.
 */
#include "Game/Objects/Weapons/FireComponents/ThrownFireCompRuntime.h"

#include "Core/Math/Random.h"
#include "Core/SimulationClock.h"
#include "Game/Objects/Game/ISoldier.h"
#include "Game/Objects/Weapons/GenericFireArm.h"
#include "Game/Objects/Weapons/TargetComponents/TargetingRules.h"
#include "Physics/IPhysicsNode.h"
#include "Scene/Object/IObject.h"
#include "Scene/Object/IObjectTemplate.h"
#include "Scene/Object/IPlayer.h"
#include "Scene/Object/IPlayerControlObject.h"
#include "Scene/Object/ObjectFilters.h"
#include "Scene/Object/ObjectFlags.h"
#include "Scene/Object/ObjectUtils.h"

#include <algorithm>
#include <cmath>

namespace game {

namespace {

// Caps only the strength reported to the firearm; the throw itself can use the full 1.
constexpr float kThrownShownStrengthCap = 0.99f;
// The ray runs a tenth past the start point, so an object is not placed right against a wall: a
// start 1 away is tested to 1.1.
constexpr float kThrownProbeStretch = 1.1f;
// Roughly one over the square root of two, which gives the diagonal probes the same length as the
// straight ones.
constexpr float kThrownDiagonal = 0.707f;

bool thrownProbeIsFree(const math::Vec3& from, const math::Vec3& probe, world::IObject* root)
{
    const math::Vec3 to = from + probe * kThrownProbeStretch;
    math::Vec3 hit;
    if (targetingRules().castTerrainRay(from, to, hit))
        return false;
    world::ExcludeRootFilter filter(root, world::OFHasCollision);
    world::IObject* object = nullptr;
    return !targetingRules().castObjectRay(from, to, filter, object, hit);
}

// One spin draw: ceil((((n >> 8) x 2) + 2) x speed x 2^-24).
float thrownSpinDraw(math::RandomGenerator& random, float speed)
{
    const std::int32_t n = random.next();
    // Rounding up keeps a draw from non-negative n at a positive speed from being 0. At speed 10,
    // n = 0 gives 1 and the largest n gives 10.
    const double value = (static_cast<double>(n >> 8) * 2.0 + 2.0) * static_cast<double>(speed) / 16777216.0;
    return static_cast<float>(std::ceil(value));
}

} // namespace

core::IRefCounted* ThrownFireCompRuntime::create(ThrownFireComp* component)
{
    return asCreated(new ThrownFireCompRuntime(component));
}

ThrownFireCompRuntime::ThrownFireCompRuntime(ThrownFireComp* component) : FireCompRuntime(component) {}

bool ThrownFireCompRuntime::isHolderSprinting()
{
    GenericFireArm* arm = getFireArm();
    world::IPlayer* player = arm ? arm->getOwner(true) : nullptr;
    ISoldier* soldier = player ? asGameSoldier(player->getVehicle()) : nullptr;
    return soldier && soldier->isSprinting();
}

// --- input ------------------------------------------------------------------------------

bool ThrownFireCompRuntime::onFireInput(bool, bool alternate)
{
    const bool doubleClick = usesDoubleClick() && !alternate;
    // The tilt test is waived between the two clicks, so a throw already being built up can still
    // be finished.
    if (!canFireAtCurrentTilt() && !(usesDoubleClick() && m_doubleClickState == 2))
        return false;
    const int state = getFireState();
    if (!doubleClick) {
        if (state != FSIdle && state != FSStartDelay)
            return false;
        // Only the alternate input holds the throw back to build strength. A plain press leaves
        // m_holding false and goes ahead at the strength resetShot left, which is 1 without double
        // click.
        m_holding = alternate;
        setTriggerHeld(true);
        return true;
    }
    // Double-click states: 0 is no throw, 1 the first press held, 2 released with strength still
    // growing, 3 pressed again. The release in state 3 lets the throw go and returns to 0.
    if (m_doubleClickState == 0) {
        if (state != FSIdle && state != FSStartDelay)
            return false;
        m_holding = true;
        m_doubleClickState = 1;
        setTriggerHeld(true);
        return true;
    }
    if (m_doubleClickState == 2)
        m_doubleClickState = 3;
    // The second press only marks the state; answering false keeps it from counting as a new shot.
    return false;
}

void ThrownFireCompRuntime::onFireInputSelected(bool alternate)
{
    if (!usesDoubleClick() || alternate) {
        if (isHolderSprinting()) {
            // A sprinting holder cannot let go yet: the release is remembered and update replays
            // it when the sprint ends. Until then a held throw stays held.
            m_releaseRequest = true;
            return;
        }
        cancelStartDelay();
        if (alternate)
            m_holding = false;
        return;
    }
    if (m_doubleClickState == 1) {
        m_doubleClickState = 2;
    } else if (m_doubleClickState == 3) {
        m_doubleClickState = 0;
        m_holding = false;
        cancelStartDelay();
    }
}

// --- the throw's course -----------------------------------------------------------------------

int ThrownFireCompRuntime::launch(bool, int)
{
    clearShotObjects();
    const int state = getFireState();
    const int now = FireCompRuntime::now();
    if (state == FSIdle || state == FSStartDelay) {
        setState(FSStartDelayElapsed);
        if (thrown()->getPullbackSteps() > 0)
            m_pullBackStart = now;
        // The round is counted when the throw is armed, so the later call that really throws
        // answers 0.
        return 1;
    }
    if (state == FSShooting) {
        throwObject();
        setLastFireTick(now);
        setNextShotTick(now + thrown()->getStepsBetweenShots());
    }
    return 0;
}

bool ThrownFireCompRuntime::pollDelayedFire()
{
    // While held, no delay moves the throw on, however long ago the pull-back began.
    if (m_holding)
        return false;
    const int now = FireCompRuntime::now();
    const int state = getFireState();
    // Each call advances at most one state. With the pull-back begun at tick 100, 20 steps of
    // pull-back and 5 of launch delay, the state changes at 120 and 125. Released late at 160, it
    // takes the first change on the next poll and the launch delay counts from there.
    if (state == FSStartDelayElapsed && now - m_pullBackStart >= thrown()->getPullbackSteps()) {
        setState(FSLaunchDelay);
        m_launchDelayStart = now;
        return true;
    }
    if (state == FSLaunchDelay && now - m_launchDelayStart >= thrown()->getFireLaunchDelaySteps()) {
        setState(FSShooting);
        return true;
    }
    return false;
}

void ThrownFireCompRuntime::update(float, int)
{
    const int now = FireCompRuntime::now();
    GenericFireArm* arm = getFireArm();
    if (m_releaseRequest && !isHolderSprinting()) {
        m_releaseRequest = false;
        // Replayed as an alternate release because that path also clears m_holding.
        onFireInputSelected(true);
    }
    if (!m_holding) {
        if (getFireState() == FSShooting && isShotDue(now))
            onShotComplete(getNextShotTick());
        if (m_showPending && now - m_showTick >= thrown()->getShowWeaponAfterReloadSteps()) {
            m_showPending = false;
            if (world::IObject* holder = getHolder())
                holder->updateFlags(world::OFIsVisible, 0);
        }
        // Strength is left untouched from here on, so the throw uses the value reached at the
        // release.
        return;
    }
    // The second press freezes the strength in the same way, before its release.
    if (usesDoubleClick() && m_doubleClickState >= 3)
        return;
    const float grown = static_cast<float>(now - m_pullBackStart) * thrown()->getStrengthPerStep();
    // At 0.02 per step, 30 steps give 0.6 and 50 or more stay at 1. A non-finite product counts as
    // full strength.
    m_strength = std::clamp(std::isfinite(grown) ? grown : 1.0f, 0.0f, 1.0f);
    if (arm)
        arm->setThrowStrength(std::min(m_strength, kThrownShownStrengthCap), true);
    // Between the clicks a throw that reaches full strength goes by itself, without waiting for
    // the second click.
    if (usesDoubleClick() && m_doubleClickState == 2 && m_strength >= 1.0f) {
        m_doubleClickState = 0;
        m_holding = false;
        cancelStartDelay();
    }
}

void ThrownFireCompRuntime::throwObject()
{
    launchProjectile();
    const std::vector<world::IObject*>& shot = getShotObjects();
    world::IObject* object = shot.empty() ? nullptr : shot.back();
    world::IObject* fireArm = getHolder();
    if (object && fireArm) {
        world::IObject* root = world::getRoot(fireArm);
        const bool podFromVehicle = !world::isSoldier(root) && thrown()->getIsPodLauncher();
        // A pod fired from a vehicle flies along the firearm's axis; otherwise the launched
        // object's own forward axis is used. It is read before the start rotation below, so that
        // rotation does not bend the flight.
        const math::Vec3 direction =
            (podFromVehicle ? fireArm->getAbsoluteTransformation() : object->getAbsoluteTransformation()).getRow(2);
        GenericFireArm* arm = getFireArm();
        const float speed = arm ? arm->getVelocity() : 0.0f;
        // Strength 0.6 with a firearm velocity of 20 gives 12, to which the carrier's own velocity
        // is added.
        math::Vec3 velocity = direction * (m_strength * (std::isfinite(speed) ? speed : 0.0f));
        if (physics::IPhysicsNode* rootNode = root ? physics::getPhysicsNode(root) : nullptr)
            velocity += rootNode->getVelocity();
        physics::IPhysicsNode* node = physics::getPhysicsNode(object);
        if (node)
            node->setVelocity(velocity);
        const math::Vec3 turn = thrown()->getProjectileStartRotation();
        if (turn.x != 0.0f || turn.y != 0.0f || turn.z != 0.0f) {
            math::Mat4 rotation;
            rotation.setRotationDegrees(-turn.z, -turn.y, -turn.x);
            const math::Mat4 before = object->getAbsoluteTransformation();
            math::Mat4 after;
            after.multiplyRotation(rotation, before);
            // Only the orientation should change, so the position is put back after the rotations
            // are combined.
            after.setTranslation(before.getTranslation());
            object->setAbsoluteTransformation(after);
        }
        const float spin = thrown()->getRandomRotationSpeed();
        if (spin > 0.0f && node) {
            // Seeding from the object id, with the top bit masked off to stay non-negative, gives
            // the same spin for the same id. The order of the two draws matters for that too.
            math::RandomGenerator random(static_cast<std::int32_t>(object->getObjectId() & 0x7fffffffu));
            const float a = thrownSpinDraw(random, spin);
            const float b = thrownSpinDraw(random, spin);
            node->setAngularVelocity(math::Vec3(0.0f, -a * m_strength, b * m_strength));
        }
    }
    // The weapon disappears from the hand even when no object came out; update shows it again some
    // steps after the next ammo change.
    if (fireArm)
        fireArm->updateFlags(0, world::OFIsVisible);
}

// --- the fire transform -------------------------------------------------------------------------

math::Mat4 ThrownFireCompRuntime::getFireTransform()
{
    world::IObject* fireArm = getHolder();
    if (!fireArm)
        return math::Mat4::identity();
    world::IObject* root = world::getRoot(fireArm);
    world::IPlayerControlObject* carrier = nullptr;
    world::findPlayerControlAncestor(fireArm, &carrier);
    math::Mat4 transform = fireArm->getAbsoluteTransformation();
    const bool podFromVehicle = !world::isSoldier(root) && thrown()->getIsPodLauncher();
    if (!podFromVehicle && carrier) {
        // A soldier keeps no camera list of his own: without an active
        // camera the throw follows his player's view, as a firearm's shot
        // does, so that it rises and falls with the look.
        world::IObject* camera = carrier->getActiveCamera();
        if (!camera)
            if (GenericFireArm* arm = getFireArm())
                if (world::IPlayer* player = arm->getOwner(false))
                    camera = player->getCamera();
        if (camera)
            transform = camera->getAbsoluteTransformation();
        if (thrown()->getHasAlternateOrigin()) {
            // The alternate origin starts from the root object's position and keeps the view's
            // forward direction, with world up as the reference.
            const math::Vec3 forward = transform.getRow(2);
            math::Mat4 basis = math::Mat4::makeBasis(root ? root->getAbsoluteTransformation().getTranslation()
                                                          : transform.getTranslation(),
                                                     forward, math::Vec3(0.0f, 1.0f, 0.0f));
            transform = basis;
        }
    }
    // The start point is moved clear of whatever is close by.
    const float z = thrown()->getProjectileStartPosition().z;
    const math::Vec3 position = transform.getTranslation();
    const math::Vec3 forward = transform.getRow(2) * z;
    const math::Vec3 right = transform.getRow(0) * z;
    // The order is the preference: ahead, right, left, behind, then the diagonals ahead-right,
    // ahead-left, behind-right and behind-left. The first free one is taken.
    const math::Vec3 probes[4] = {forward, right, right * -1.0f, forward * -1.0f};
    const math::Vec3 diagonals[4] = {(forward + right) * kThrownDiagonal, (forward - right) * kThrownDiagonal,
                                     (right - forward) * kThrownDiagonal, (forward + right) * -kThrownDiagonal};
    bool placed = false;
    for (const math::Vec3* set : {probes, diagonals}) {
        for (int i = 0; i < 4 && !placed; ++i)
            if (thrownProbeIsFree(position, set[i], root)) {
                transform.setTranslation(position + set[i]);
                placed = true;
            }
        if (placed)
            break;
    }
    // With all eight directions blocked, the start point goes 1 straight up.
    if (!placed)
        transform.setTranslation(position + math::Vec3(0.0f, 1.0f, 0.0f));
    const math::Vec3 at = transform.getTranslation();
    // A start offset that is not finite falls back to the unmoved position.
    if (!std::isfinite(at.x) || !std::isfinite(at.y) || !std::isfinite(at.z))
        transform.setTranslation(position);
    return transform;
}

// --- ends and resets ------------------------------------------------------------------------------

float ThrownFireCompRuntime::getUseDelayTime(bool)
{
    // The longer of the two launch delays counts: a show delay of 0.5 with delays of 0.2 and 0.4
    // gives 0.9.
    return thrown()->getShowWeaponAfterReloadDelay() +
           std::max(thrown()->getFireLaunchDelay(), thrown()->getFireLaunchDelaySoft());
}

void ThrownFireCompRuntime::onAmmoStateChanged(int ammoState)
{
    FireCompRuntime::onAmmoStateChanged(ammoState);
    // Starts the countdown after which update makes the weapon visible again.
    m_showPending = true;
    m_showTick = now();
}

void ThrownFireCompRuntime::onShotComplete(int tick)
{
    FireCompRuntime::onShotComplete(tick);
    resetShot();
}

void ThrownFireCompRuntime::activate()
{
    // A shot already due is ended before the base class activates, and resetShot then clears what
    // remains.
    endDueShot();
    FireCompRuntime::activate();
    resetShot();
}

void ThrownFireCompRuntime::resetShot()
{
    setState(FSIdle);
    // A double-click weapon keeps its last strength here, since update computes it afresh during
    // the next hold.
    if (!usesDoubleClick())
        m_strength = 1.0f;
    if (GenericFireArm* arm = getFireArm())
        arm->setThrowStrength(0.0f, false);
    setNextShotTick(0);
    // A release put off by sprinting belongs to the old throw and must not let go the next one.
    m_releaseRequest = false;
}

bool ThrownFireCompRuntime::isBusy()
{
    if (getFireState() == FSIdle)
        return false;
    // Between the two clicks the component reports itself free although a throw is under way.
    return !(usesDoubleClick() && m_doubleClickState == 2);
}

void ThrownFireCompRuntime::onShotInterrupted()
{
    GenericFireArm* arm = getFireArm();
    // Before the launch delay an interruption leaves the pull-back as it is; from there on the
    // throw is dropped, provided the firearm has an owner.
    if (arm && arm->getOwner(false) && getFireState() >= FSLaunchDelay)
        resetShot();
}

} // namespace game
