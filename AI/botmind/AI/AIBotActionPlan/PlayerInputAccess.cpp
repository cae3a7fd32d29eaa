/*
 * Reads an input back, checking its mark before the array is indexed.
 */
#include "AI/AIBotActionPlan/PlayerInputAccess.h"

#include <cmath>

namespace ai {

float getInputValue(const PlayerInputRecord* record, int id)
{
    return record && isInputMarked(*record, id) ? record->values[id] : 0.0f;
}

} // namespace ai
