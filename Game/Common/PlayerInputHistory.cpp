/*
 * Queues input records and hands them out one at a time, from the front, as the current input.
 */
#include "Game/Common/PlayerInputHistory.h"

namespace game {

PlayerInputHistory::PlayerInputHistory()
{
    // reset makes the current sequence 0 as well, so it is set back to -1 afterwards: nothing has
    // been taken yet.
    reset(0);
    m_currentSequence = -1;
    m_currentInput.sequence = -1;
}

void PlayerInputHistory::reset(int sequence)
{
    m_records.clear();
    m_nextSequence = sequence;
    m_currentSequence = sequence;
    m_currentInput = PackedPlayerInput();
    m_currentInput.sequence = sequence;
}

void PlayerInputHistory::push(PackedPlayerInput record)
{
    record.sequence = m_nextSequence;
    // The counter wraps like the wire's 32-bit field instead of overflowing.
    m_nextSequence = static_cast<int>(static_cast<unsigned>(m_nextSequence) + 1u);
    m_records.push_back(record);
}

void PlayerInputHistory::append(const PackedPlayerInput& record)
{
    m_records.push_back(record);
    m_nextSequence = record.sequence;
}

// With 5, 6 and 7 pending, 7 leaves only 7, 4 changes nothing, and 9 empties the list because no
// record matches.
void PlayerInputHistory::dropBefore(int sequence)
{
    if (m_records.empty() || m_records.front().sequence > sequence)
        return;
    while (!m_records.empty() && m_records.front().sequence != sequence)
        m_records.pop_front();
}

bool PlayerInputHistory::takeOldest()
{
    if (m_records.empty())
        return false;
    m_currentInput = m_records.front();
    m_currentSequence = m_currentInput.sequence;
    m_records.pop_front();
    return true;
}

} // namespace game
