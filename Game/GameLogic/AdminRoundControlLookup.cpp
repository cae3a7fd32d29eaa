/*
 * Holds one process-wide IAdminRoundControl pointer, null until the setter stores one, which the
 * getter hands back.
 */
#include "Game/GameLogic/IAdminRoundControl.h"

namespace game {

namespace {

IAdminRoundControl* g_adminRoundControl = nullptr;

} // namespace

void setAdminRoundControl(IAdminRoundControl* control)
{
    g_adminRoundControl = control;
}

IAdminRoundControl* getAdminRoundControl()
{
    return g_adminRoundControl;
}

} // namespace game
