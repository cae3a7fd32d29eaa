#pragma once
// A player's pending input records, oldest first, with the sequence of the
// input the player's object is acting on.

#include "Game/Common/PlayerInput.h"

#include <deque>

namespace game {

class PlayerInputHistory {
public:
    PlayerInputHistory();

    // Empties the list; next and current sequence become the value, the
    // current input neutral with that sequence.
    void reset(int sequence);
    int size() const { return static_cast<int>(m_records.size()); }
    // Gives the record the next sequence and appends it.
    void push(PackedPlayerInput record);
    // Appends the record with its own sequence, which becomes the next one.
    void append(const PackedPlayerInput& record);
    // Removes records from the front until the first has that sequence.
    void dropBefore(int sequence);
    // The consumer: takes the oldest record as the current input; false when
    // none is pending.
    bool takeOldest();

    const std::deque<PackedPlayerInput>& getRecords() const { return m_records; }
    int getNextSequence() const { return m_nextSequence; }
    int getCurrentSequence() const { return m_currentSequence; }
    const PackedPlayerInput& getCurrentInput() const { return m_currentInput; }

private:
    std::deque<PackedPlayerInput> m_records;
    int m_nextSequence = 0;
    int m_currentSequence = -1;
    PackedPlayerInput m_currentInput;
};

} // namespace game
