/*
 * Runs an energy store that drains while the boost is on and refills while it is off. The owner
 * calls configure first, then setRequested before each update that should start or continue the
 * boost. The update uses up the request and returns the change it made.
 */
#include "Game/Objects/Game/SprintState.h"

#include <algorithm>
#include <cmath>

namespace game {

namespace {
// A dissipation time at or below this means the boost is not available.
constexpr float kSprintStateMinDissipationTime = 1.1920929e-7f;
} // namespace

void SprintState::configure(float dissipationTime, float recoverTime, float startLimit, float dissipationFactor,
                            float recoverFactor)
{
    m_dissipationTime = dissipationTime;
    m_recoverTime = recoverTime;
    m_startLimit = startLimit;
    m_dissipationFactor = dissipationFactor;
    m_recoverFactor = recoverFactor;
}

void SprintState::reset()
{
    m_requested = false;
    m_active = false;
}

void SprintState::setRequested(bool onlyContinue)
{
    m_requested = true;
    if (onlyContinue && !m_active)
        m_requested = false;
}

int SprintState::update(bool forceStop, float recoveryBlock, float dt)
{
    // Written as a negated test so that a NaN dissipation time also blocks.
    const bool blocked = !(m_dissipationTime > kSprintStateMinDissipationTime) || forceStop;
    int result = SSENone;
    if (m_active) {
        // With full charge 1, time 20 and factor 1, a step of 0.5 drains 0.025, so full energy
        // lasts 20 seconds.
        m_energy -= m_fullCharge / m_dissipationTime * dt * m_dissipationFactor;
        // A NaN from the factors would stick forever; it counts as empty.
        if (!(m_energy > 0.0f))
            m_energy = 0.0f;
        m_energy = std::min(m_energy, 1.0f);
        if (!m_requested || m_energy <= 0.0f || blocked) {
            m_active = false;
            result = SSEStopped;
        }
    } else {
        // Without a recover time the energy is full at once, even under a recovery block.
        if (m_recoverTime <= 0.0f) {
            m_energy = 1.0f;
        } else if (recoveryBlock <= 0.0f) {
            const float next = m_energy + dt / m_recoverTime * m_recoverFactor;
            if (std::isfinite(next))
                m_energy = std::clamp(next, 0.0f, 1.0f);
        }
        if (m_requested && m_energy >= m_startLimit && !blocked) {
            m_active = true;
            result = SSEStarted;
        }
    }
    m_requested = false;
    return result;
}

} // namespace game
