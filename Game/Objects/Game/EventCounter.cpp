/*
 * Reports press, hold and release from a count refilled to 2, so without a repeat the second
 * countDown gives the release.
 */
#include "Game/Objects/Game/EventCounter.h"

namespace game {

int EventCounter::filter(int event)
{
    if (event != ECEInputDown)
        return event;
    const int result = m_count < 1 ? ECEPressed : ECEHeld;
    m_count = 2;
    return result;
}

int EventCounter::countDown()
{
    --m_count;
    return m_count == 0 ? ECEReleased : ECENone;
}

} // namespace game
