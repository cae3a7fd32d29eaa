#include "Game/GameLogic/InputRoutines.h"

#include "Game/Common/PlayerInput.h"

namespace game {

bool isSprintRequested(const PlayerInput& input)
{
    if (!input.isValid(PIThrottle) || !(input.values[PIThrottle] > 0.0f))
        return false;
    return input.isPressed(PISprint) || input.isPressed(PIAltSprint);
}

} // namespace game
