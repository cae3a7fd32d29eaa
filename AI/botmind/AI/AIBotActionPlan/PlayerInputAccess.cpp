#include "AI/AIBotActionPlan/PlayerInputAccess.h"

#include <cmath>

namespace ai {

bool setInputValue(PlayerInputRecord* record, int id, float value)
{
    if (!record || !isInputMarked(*record, id) || !std::isfinite(value))
        return false;
    record->values[id] = value;
    return true;
}

float getInputValue(const PlayerInputRecord* record, int id)
{
    return record && isInputMarked(*record, id) ? record->values[id] : 0.0f;
}

} // namespace ai
