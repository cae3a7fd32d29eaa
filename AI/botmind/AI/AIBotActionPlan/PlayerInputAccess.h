#pragma once
// The one way the AI writes a player input: only an input the AI marked as
// driven, only an id from 0 to 63 and only a finite value.

#include "AI/Interface/AIPlayerInputRecord.h"

#include <cmath>

namespace ai {

// The id that names no input (it has no slot and no mask bit).
constexpr int kNoInput = game::PINone;

// Writes the value and answers true when the record exists, the id lies in
// 0 to 63, its mask bit is set and the value is finite; otherwise leaves
// the record as it was and answers false. Inline: the steering writes
// several inputs on every call.
inline bool setInputValue(PlayerInputRecord* record, int id, float value)
{
    if (!record || !isInputMarked(*record, id) || !std::isfinite(value))
        return false;
    record->values[id] = value;
    return true;
}
// The value of a marked input; 0 for an unmarked one, an id outside 0 to 63
// or no record.
float getInputValue(const PlayerInputRecord* record, int id);

} // namespace ai
