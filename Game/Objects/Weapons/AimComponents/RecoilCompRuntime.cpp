/*
 * Turns shots into recoil in two ways, both timed in simulation ticks. The soldier-based half
 * stores the tick of a shot in a ring and draws two forces; a later query finds the newest usable
 * shot and scales a force by the graph entry for the ticks passed since. The weapon-based half
 * sets two end ticks at a shot, and its update moves the weapon out and back until both have
 * passed. Until a shot has been launched, the queries answer zero.
 */
#include "Game/Objects/Weapons/AimComponents/RecoilCompRuntime.h"

#include "Core/SimulationClock.h"
#include "Game/Common/AppliedInputSequence.h"
#include "Game/Objects/Weapons/AimComponents/DeviationNoiseTable.h"
#include "Physics/IPhysicsNode.h"
#include "Scene/Object/ICamera.h"
#include "Scene/Object/IPlayerControlObject.h"
#include "Scene/Object/ObjectFlags.h"
#include "Scene/Object/ObjectUtils.h"

#include <cmath>

namespace game {

const std::vector<float>& IRecoilComp::getRecoilGraph()
{
    static const std::vector<float> none;
    return none;
}

// --- soldier-based --------------------------------------------------------------------------------

SoldierBasedRecoilCompRuntime::SoldierBasedRecoilCompRuntime(SoldierBasedRecoilComp* component)
    : ComponentRuntime(component)
{
}

float SoldierBasedRecoilCompRuntime::getZoomModifier()
{
    return m_zoomed ? getTemplate()->m_zoomModifier : 1.0f;
}

const std::vector<float>& SoldierBasedRecoilCompRuntime::getRecoilGraph()
{
    return getTemplate()->m_goBackOnRecoil ? getTemplate()->getGoBackGraph() : getTemplate()->getRecoilGraph();
}

void SoldierBasedRecoilCompRuntime::drawForces()
{
    // The same input gives the same forces on every side: the draw starts
    // from the sequence number on a fresh normal pair.
    std::int32_t state = getAppliedInputSequence() & 0x7fffffff;
    math::RandomGenerator generator(state);
    generator.next();
    state = generator.getState() & 0x7fffffff;
    // 0 and 2^31 - 1 would stay 0 for ever, and a normal draw would never
    // end.
    generator.setState(state == 0 || state == 0x7fffffff ? 1 : state);
    // A normal draw can leave its second value waiting; dropping it keeps an earlier draw
    // elsewhere from changing these forces.
    drainPendingNormal();
    const float zoom = getZoomModifier();
    // Both samples advance one generator, so swapping these two lines would change the forces.
    m_forceUp = getTemplate()->m_recoilForceUp.sample(generator) * zoom;
    m_forceLeftRight = getTemplate()->m_recoilForceLeftRight.sample(generator) * zoom;
}

void SoldierBasedRecoilCompRuntime::onProjectileLaunched(const ShotRecord&)
{
    if (!getTemplate()->m_hasRecoilForce)
        return;
    // The weapon may sit several levels below the soldier, so the search climbs the parents.
    // Without a soldier no force is drawn and no shot is recorded.
    world::IObject* soldier = getHolder();
    while (soldier && !soldier->queryInterface(world::kIdSoldier))
        soldier = soldier->getParent();
    if (!soldier)
        return;
    drawForces();
    // The index starts at -1, so the first shot goes to entry 0; after entry 9 it wraps to 0 and
    // overwrites the oldest shot.
    m_shotIndex = m_shotIndex + 1 >= kShotRing ? 0 : m_shotIndex + 1;
    m_shotTicks[m_shotIndex] = static_cast<int>(core::getTick());
}

void SoldierBasedRecoilCompRuntime::update(float, int flags)
{
    if (!(flags & 4) || !getTemplate()->m_hasRecoilForce)
        return;
    const int now = static_cast<int>(core::getTick());
    // Entries from the current tick draw again; the same sequence number and zoom give the same
    // forces, so a repeat changes nothing.
    for (int tick : m_shotTicks) {
        world::IObject* parent = getHolder() ? getHolder()->getParent() : nullptr;
        if (tick == now && world::isSoldier(parent))
            drawForces();
    }
}

float SoldierBasedRecoilCompRuntime::recoilOfStep(float force)
{
    if (!getTemplate()->m_hasRecoilForce || m_shotIndex < 0)
        return 0.0f;
    // The newest shot not after now, among all but the oldest entry.
    const unsigned now = core::getTick();
    int index = m_shotIndex;
    bool found = false;
    for (int examined = 0; examined < kShotRing - 1; ++examined) {
        if (static_cast<unsigned>(m_shotTicks[index]) <= now) {
            found = true;
            break;
        }
        index = index == 0 ? kShotRing - 1 : index - 1;
    }
    if (!found)
        return 0.0f;
    // Read from the end: the step of the shot takes the last entry, entry 0
    // is never used.
    const std::vector<float>& graph = getRecoilGraph();
    const unsigned since = now - static_cast<unsigned>(m_shotTicks[index]);
    // With five entries, the shot's own tick reads entry 4, three ticks later entry 1, and from
    // the fourth tick on the answer is 0. The empty test comes first because size() - 1 would wrap
    // round on an empty graph.
    if (graph.empty() || since >= graph.size() - 1)
        return 0.0f;
    return 1.0f * graph[graph.size() - 1 - since] * force;
}

// --- weapon-based ---------------------------------------------------------------------------------

void WeaponBasedRecoilCompRuntime::onProjectileLaunched(const ShotRecord&)
{
    world::IObject* weapon = getHolder();
    if (!weapon)
        return;
    const WeaponBasedRecoilComp* t = getTemplate();
    const math::Mat4& frame = weapon->getAbsoluteTransformation();
    if (t->m_recoilForce > 0.0f)
        if (physics::IPhysicsNode* node = physics::getPhysicsNode(world::getRoot(weapon))) {
            node->wakeUp();
            node->addForceAtPosition(frame.getTranslation(), frame.getRow(2) * -t->m_recoilForce);
        }
    // The explosion shake of a strong recoil belongs to the damage
    // service, which a dedicated server does not run yet.

    if (m_kickEndTick == 0 && m_goBackEndTick == 0)
        m_restPosition = weapon->getTransformation().getTranslation();
    // A shot during a running kick keeps the rest position taken before it, since the weapon is
    // displaced now, but both end ticks start afresh.
    const unsigned now = core::getTick();
    // 3.14 / speed half-rates out, 1.57 / speed back, in steps.
    m_kickEndTick = now + static_cast<unsigned>(secondsToSteps(t->getRecoilRate() * 0.5f));
    m_goBackEndTick = m_kickEndTick + static_cast<unsigned>(secondsToSteps(t->getRecoilRateGB()));

    world::IPlayerControlObject* control = nullptr;
    world::findPlayerControlAncestor(weapon, &control);
    if (control && t->m_cameraRecoilSize > 0.0f)
        if (world::IObject* camera = control->getCamera())
            if (auto* view = static_cast<world::ICamera*>(camera->queryInterface(world::kIdCamera)))
                view->startRecoil(t->m_cameraRecoilSpeed, t->m_cameraRecoilSize);
}

void WeaponBasedRecoilCompRuntime::update(float, int)
{
    const WeaponBasedRecoilComp* t = getTemplate();
    world::IObject* weapon = getHolder();
    // The speed divides below, so zero, negative and NaN speeds stop here. An end tick of 0 means
    // no kick is running.
    if (!weapon || !(t->getRecoilSpeed() > 0.0f) || m_kickEndTick == 0)
        return;
    const unsigned now = core::getTick();
    const math::Vec3 forward = weapon->getTransformation().getRow(2);
    // Negative, so the weapon moves against its forward axis: a recoil size of 2 gives -0.05.
    const float size = t->m_recoilSize * 0.05f * -0.5f;
    if (now <= m_kickEndTick) {
        // Out along a quarter sine: 0 at the shot, 1 at the end of the kick.
        const float left = static_cast<float>(m_kickEndTick - now) * 0.033333335f;
        // The angle falls from about 3.14 to 1.57. At speed 3.14 the kick takes 0.5 seconds: with
        // 0.5 left the angle is 3.14 and the sine about 0, with 0 left it is 1.57 and the sine
        // about 1.
        const float h = std::sin((0.5f * 3.14f / t->getRecoilSpeed() + left) * t->getRecoilSpeed());
        setLocalPosition(m_restPosition + forward * (size * h));
    } else if (now <= m_goBackEndTick) {
        // Back in a straight line.
        const float left = static_cast<float>(m_goBackEndTick - now) * 0.033333335f;
        setLocalPosition(m_restPosition + forward * (size * (left / t->getRecoilRateGB())));
    } else {
        // Sets the exact rest position, then clears both ticks so the next shot takes a new one.
        setLocalPosition(m_restPosition);
        m_kickEndTick = 0;
        m_goBackEndTick = 0;
    }
}

void WeaponBasedRecoilCompRuntime::setLocalPosition(const math::Vec3& position)
{
    if (!math::isFiniteVector(position))
        return;
    world::IObject* weapon = getHolder();
    // Works on a copy so that the rotation survives and just the translation changes.
    math::Mat4 local = weapon->getTransformation();
    local.m[12] = position.x;
    local.m[13] = position.y;
    local.m[14] = position.z;
    weapon->setTransformation(local);
}

} // namespace game
