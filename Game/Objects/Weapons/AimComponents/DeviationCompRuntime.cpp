/*
 * Works out how far shots stray and applies it to launched projectiles. updateDeviation() grows or
 * recovers the separate parts and stores their scaled sum; onProjectileLaunched() reads that sum,
 * bends the projectile's velocity by it and then adds the shot's growth to the fire deviation,
 * which the next update picks up. The target model does not use the sum when launching and steers
 * projectiles along stored directions instead.
 */
#include "Game/Objects/Weapons/AimComponents/DeviationCompRuntime.h"

#include "Core/SimulationClock.h"
#include "Game/Common/AppliedInputSequence.h"
#include "Game/Objects/Game/ISoldier.h"
#include "Game/Objects/Weapons/AimComponents/DeviationNoiseTable.h"
#include "Game/Objects/Weapons/IFireArm.h"
#include "IO/Input/InputNames.h"
#include "Physics/IHeightmapCluster.h"
#include "Physics/IPhysicsNode.h"
#include "Scene/Object/IPlayer.h"
#include "Scene/Object/ObjectFlags.h"
#include "Scene/Object/ObjectUtils.h"

#include <algorithm>
#include <cmath>

namespace game {

namespace {

// An axis of the input counts when a map filled it and it moved by more
// than a hundredth.
bool deviationAxisUsed(const io::PlayerInputFrame& input, int action)
{
    return ((input.validMask >> action) & 1u) != 0 && std::fabs(input.values[action]) > 0.01f;
}

float deviationAxisValue(const io::PlayerInputFrame& input, int action)
{
    return deviationAxisUsed(input, action) ? input.values[action] : 0.0f;
}

// One step of a deviation part that grows by add up to max and recovers
// by recovery: below the limit it grows (and recovers in the same step when
// recoverWhileGrowing), at or over it it decays toward the limit, idle it
// decays toward 0.
float deviationPartStep(float value, float add, float max, float recovery, bool recoverWhileGrowing)
{
    // An add of exactly 0 is what marks an idle step.
    if (add == 0.0f)
        return std::max(value - recovery, 0.0f);
    // With max 2, add 0.5 and recovery 0.1, a value of 1.0 becomes 1.5, or 1.4 when it recovers
    // while growing; 1.8 is cut to 2 either way.
    if (value < max) {
        value += recoverWhileGrowing ? add - recovery : add;
        return recoverWhileGrowing ? std::clamp(value, 0.0f, max) : std::min(value, max);
    }
    // A value can be over the limit when max has dropped. With max 2 and recovery 0.5, 3 goes to
    // 2.5 and then stays at 2.
    return std::max(value - recovery, max);
}

} // namespace

// --- shared ---------------------------------------------------------------------------------------

DeviationCompRuntime::DeviationCompRuntime(DeviationComp* component) : ComponentRuntime(component)
{
    // The result is dropped on purpose: the call makes sure the table is filled before a shot
    // needs it.
    deviationNoiseTable();
}

void DeviationCompRuntime::recoverFireDeviation()
{
    const float add = getTemplate()->getFireDev()[1];
    m_fireDev -= getTemplate()->getFireDev()[2];
    // With a growth of 0.5 and a recovery of 0.3, a value of 0.2 falls to -0.1 and is set to 0. As
    // the recovery is subtracted, a negative growth needs a negative recovery to come back to 0.
    if ((add > 0.0f && m_fireDev < 0.0f) || (add < 0.0f && m_fireDev > 0.0f))
        m_fireDev = 0.0f;
}

float DeviationCompRuntime::aiDeviationOfHolder() const
{
    IFireArm* fireArm = asFireArm(getHolder());
    world::IPlayer* player = fireArm ? fireArm->getOwner(true) : nullptr;
    return player && (player->isAIPlayer() || player->isAiPlayer()) ? m_aiDeviation : 0.0f;
}

void DeviationCompRuntime::onProjectileLaunched(const ShotRecord& shot)
{
    world::IObject* projectile = shot.launchedObject;
    physics::IPhysicsNode* node = projectile ? physics::getPhysicsNode(projectile) : nullptr;
    // Returning here also skips the growth below, so a launch without a physics node leaves the
    // fire deviation unchanged.
    if (!node)
        return;
    const math::Mat4& frame = projectile->getAbsoluteTransformation();
    const math::Vec3 right = frame.getRow(0);
    const math::Vec3 up = frame.getRow(1);
    math::Vec3 velocity = node->getVelocity();

    const float magnitude = shot.trailing ? getTemplate()->m_subProjectileDev : m_deviation;
    if (magnitude > 0.01f) {
        // Any sequence number and index is safe: the table wraps.
        const long long key = static_cast<long long>(getAppliedInputSequence()) + shot.index;
        // Neighbouring indexes share an entry: the right draw of index 0 is the up draw of index 1
        // under the same sequence number.
        float upAmount = magnitude * deviationNoise(key);
        float rightAmount = magnitude * deviationNoise(key + 1);
        // A trailing shot stores its offset, and later shots that are not trailing add it to their
        // own draw, so the order of launches matters. The offset stays until another trailing shot
        // replaces it.
        if (shot.trailing) {
            m_trailingOffset[0] = upAmount;
            m_trailingOffset[1] = rightAmount;
        } else {
            upAmount += m_trailingOffset[0];
            rightAmount += m_trailingOffset[1];
        }
        IFireArm* fireArm = asFireArm(getHolder());
        // Amounts are hundredths of the firearm's velocity: an amount of 2 at velocity 800 adds 16
        // sideways or upward. Without a firearm the scale is 0 and the shot flies straight.
        const float scale = (fireArm ? fireArm->getVelocity() : 0.0f) * 0.01f;
        velocity += up * (upAmount * scale);
        velocity += right * (rightAmount * scale);
    }

    // The shot is spread by the deviation reached before it; it grows after.
    const float* fireDev = getTemplate()->getFireDev();
    m_fireDev += fireDev[1];
    // The sign of the growth decides whether fireDev[0] is a ceiling or a floor: 1.0 plus 0.5 with
    // a limit of 1.2 gives 1.2.
    if (fireDev[1] > 0.0f)
        m_fireDev = std::min(m_fireDev, fireDev[0]);
    else if (fireDev[1] < 0.0f)
        m_fireDev = std::max(m_fireDev, fireDev[0]);

    // A script value that is not a number never reaches the physics.
    if (math::isFiniteVector(velocity))
        node->setVelocity(velocity);
}

// --- soldier --------------------------------------------------------------------------------------

SoldierDeviationCompRuntime::SoldierDeviationCompRuntime(SoldierDeviationComp* component)
    : DeviationCompRuntime(component)
{
}

float SoldierDeviationCompRuntime::getMinDeviation()
{
    // Only the floor in the lying stance counts here; zoom and the AI deviation are left out.
    return soldierTemplate()->m_minDev * soldierTemplate()->m_devModLie;
}

float SoldierDeviationCompRuntime::getMaxDeviation()
{
    const SoldierDeviationComp* t = soldierTemplate();
    // Takes each part at its limit, all scaled by the standing modifier.
    return (t->getMiscDev()[0] + t->getSpeedDev()[0] + t->getTurnDev()[0] + t->m_minDev + t->getFireDev()[0]) *
           t->m_devModStand;
}

void SoldierDeviationCompRuntime::updateDeviation(const io::PlayerInputFrame& input, bool disturbed, bool firing)
{
    markUpdated();
    const SoldierDeviationComp* t = soldierTemplate();
    world::IObject* soldier = world::ObjectUtils::findNetworkableObject(getHolder());
    // For a holder that is not a soldier, the parts and modifiers keep their last values, while
    // the fire recovery and the sum below still run.
    if (soldier && world::templateClassOf(soldier) == world::kClassIdSoldierTemplate) {
        // Speed: the amount of the input does not matter.
        const float* speed = t->getSpeedDev();
        const float speedAdd = (deviationAxisUsed(input, io::PIThrottle) ? speed[1] : 0.0f) +
                               (deviationAxisUsed(input, io::PIYaw) ? speed[2] : 0.0f);
        m_speedDev = deviationPartStep(m_speedDev, speedAdd, speed[0], speed[3], false);

        // Turn: the amount of the look input scales the rate.
        const float* turn = t->getTurnDev();
        const float turnAdd = std::fabs(deviationAxisValue(input, io::PIMouseLookY)) * turn[1] +
                              std::fabs(deviationAxisValue(input, io::PIMouseLookX)) * turn[2];
        m_turnDev = deviationPartStep(m_turnDev, turnAdd, turn[0], turn[3], true);

        const float* misc = t->getMiscDev();
        m_miscDev = deviationPartStep(m_miscDev, disturbed ? misc[1] : 0.0f, misc[0], misc[2], true);

        // A soldier in free fall with nothing under him counts as standing.
        int stance = 0;
        // Only a soldier without a parent can count as falling; one attached to another object
        // keeps his pose. A pose outside 0 to 3 leaves the previous modifier in place.
        if (ISoldier* body = asGameSoldier(soldier))
            stance = !soldier->getParent() && body->isFalling() ? 0 : body->getPose();
        if (stance == 0 || stance == 3)
            m_stanceMod = t->m_devModStand;
        else if (stance == 1)
            m_stanceMod = t->m_devModCrouch;
        else if (stance == 2)
            m_stanceMod = t->m_devModLie;

        m_zoomMod = isZoomed() ? t->m_devModZoom : 1.0f;
        // This factor scales the floor alone while m_zoomMod scales the whole sum, so a zoomed
        // floor is multiplied by both.
        m_minZoomMod = isZoomed() ? t->m_minDevModZoom : 1.0f;
    }
    if (!firing)
        recoverFireDeviation();
    // Floor 1 with a floor zoom factor of 0.5, speed 0.4, turn 0.1, fire 0.5 and misc 0 sum to
    // 1.5; zoom 0.5 and stance 0.8 make that 0.6. The AI deviation is added last, so neither
    // stance nor zoom changes it.
    setDeviation((t->m_minDev * m_minZoomMod + m_miscDev + m_speedDev + m_turnDev + getFireDeviation()) * m_zoomMod *
                     m_stanceMod +
                 aiDeviationOfHolder());
}

// --- simple ---------------------------------------------------------------------------------------

void SimpleDeviationCompRuntime::updateDeviation(const io::PlayerInputFrame&, bool, bool firing)
{
    markUpdated();
    // While zoomed the factor 0 removes the whole sum and leaves only the AI deviation. The fire
    // deviation still recovers underneath and counts again after zooming out.
    m_zoomMod = isZoomed() ? 0.0f : 1.0f;
    m_minZoomMod = m_zoomMod;
    if (!firing)
        setFireDeviation(std::max(getFireDeviation() - getTemplate()->getFireDev()[2], 0.0f));
    setDeviation((getTemplate()->m_minDev * m_minZoomMod + getFireDeviation()) * m_zoomMod + aiDeviationOfHolder());
}

// --- target ---------------------------------------------------------------------------------------

void TargetDeviationCompRuntime::onProjectileLaunched(const ShotRecord& shot)
{
    world::IObject* projectile = shot.launchedObject;
    physics::IPhysicsNode* node = projectile ? physics::getPhysicsNode(projectile) : nullptr;
    if (!node)
        return;
    // Only the speed of the launch is kept. The stored direction is multiplied as it is, so one
    // that is not of unit length changes the speed too. The base method is not called, so the fire
    // deviation does not grow here.
    const float speed = node->getVelocity().length();
    // A key without a direction gets a zero one: the projectile stops.
    const math::Vec3 velocity = m_targetDirections[shot.burstCount] * speed;
    if (math::isFiniteVector(velocity))
        node->setVelocity(velocity);
}

math::Vec3 TargetDeviationCompRuntime::getTargetPoint(const math::Vec3& center, int key)
{
    world::IObject* fireArm = getHolder();
    const std::uint32_t seed = static_cast<std::uint32_t>(key) + core::getTick() % 1024u +
                               (fireArm ? fireArm->getObjectId() % 1024u : 0u) + 3323u;
    // The state is set anew on each call, so the same key, tick and firearm give the same point
    // whatever was drawn before.
    m_groundPoints.setState(static_cast<std::int32_t>(seed & 0x7fffffffu));
    const float radius = static_cast<TargetDeviationComp*>(getTemplate())->m_radius;
    // The first draw picks a place across the circle, the second a place along the chord there.
    // With radius 10, draws of 0.8 and 0.75 give across 0.6, half chord 0.8 and along 4, so the
    // point lies 6 in x and 4 in z from the center. The clamp keeps rounding from handing acos a
    // value outside its range.
    const float across = std::clamp(2.0f * m_groundPoints.unit() - 1.0f, -1.0f, 1.0f);
    const float halfChord = std::sin(std::acos(across));
    const float along = radius * (-halfChord + m_groundPoints.unit() * 2.0f * halfChord);
    math::Vec3 point(center.x + across * radius, center.y, center.z + along);
    // Without terrain the center's height stays.
    if (physics::IHeightmapCluster* terrain = physics::g_heightmapCluster)
        point.y = terrain->getHeight(point.x, point.z);
    return point;
}

} // namespace game
