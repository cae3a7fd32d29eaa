#pragma once
// A bot player's input record as the AI library writes it: the game's own
// player input record, one value per input action (ids 0 to 63) and two
// mask words. Bit k of the first word marks action k (0 to 31), bit k - 32
// of the second word action k (32 to 63); a set bit means the AI drives
// that action and may write its value. The game reads the record every
// frame as it reads a client's input. The library reaches the record only
// through the inline helpers below, so it needs none of the game's code.

#include "Game/Common/PlayerInput.h"

namespace ai {

constexpr int kPlayerInputCount = game::kInputActionCount;

using PlayerInputRecord = game::PlayerInput;

inline bool isInputMarked(const PlayerInputRecord& record, int id)
{
    return id >= 0 && id < kPlayerInputCount && (record.valid[id >> 5] >> (id & 31) & 1u) != 0;
}

inline void markInput(PlayerInputRecord& record, int id)
{
    if (id >= 0 && id < kPlayerInputCount)
        record.valid[id >> 5] |= 1u << (id & 31);
}

} // namespace ai
