/*
 * Each active update works the flag out afresh; an inactive tracker returns first, so hasMoved()
 * keeps its last answer.
 */
#include "AI/Main/SquadPositionTracker.h"

namespace ai {

void SquadPositionTracker::update(bool force, double now)
{
    if (!m_active)
        return;
    m_moved = false;
    if (!force && (math::distanceSquared(m_current, m_lastReported) <= kMoveDistanceSquared || !(now > m_nextMoveTime)))
        return;
    m_moved = true;
    m_nextMoveTime = now + kMoveInterval;
    m_lastReported = m_current;
}

} // namespace ai
