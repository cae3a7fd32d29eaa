/*
 * Turns up to three flags into writes on a bot's input record, one routine per kind of body the
 * bot controls. The tank, car and mech routines get the record from the caller; the helicopter,
 * infantry and plane routines take the bot and fetch the record themselves, and the last two also
 * read the bot's own object. The helpers at the top hold the input lists that several kinds share,
 * so changing one changes every kind that calls it. No state is kept between calls.
 */
#include "AI/AIBotActionPlan/ControlResets.h"

#include "AI/AIBotActionPlan/PlanContext.h"
#include "AI/AIBotActionPlan/PlayerInputAccess.h"
#include "AI/Main/Bot.h"
#include "AI/Main/MobileInformation.h"
#include "AI/Main/ObjectInformation.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace ai {

namespace {

using namespace game;

void release(PlayerInputRecord* record, std::initializer_list<int> inputs)
{
    for (int id : inputs)
        setInputValue(record, id, 0.0f);
}

// Both ends are included, and the ids between them must be consecutive. A last below first writes
// nothing.
void releaseRange(PlayerInputRecord* record, int first, int last)
{
    for (int id = first; id <= last; ++id)
        setInputValue(record, id, 0.0f);
}

void releaseLook(PlayerInputRecord* record)
{
    release(record, {PIMouseLookX, PIMouseLookY});
}

// Fire, alt fire, weapon selects 1..lastWeapon, position selects
// 1..lastPosition.
void releaseSelects(PlayerInputRecord* record, int lastWeapon, int lastPosition)
{
    release(record, {PIFire, PIAltFire});
    releaseRange(record, PIWeaponSelect1, lastWeapon);
    releaseRange(record, PIPositionSelect1, lastPosition);
}

// The ground vehicles' button group: fire, alt fire, every weapon and
// position select, crouch, lie, use and reload.
void releaseVehicleButtons(PlayerInputRecord* record)
{
    releaseSelects(record, PIWeaponSelect9, PIPositionSelect8);
    release(record, {PICrouch, PILie, PIUse, PIReload});
}

float sign(float x)
{
    return x > 0.0f ? 1.0f : (x < 0.0f ? -1.0f : 0.0f);
}

} // namespace

bool TankControl::resetControls(PlayerInputRecord* record, bool movement, bool look, bool buttons, float forwardSpeed)
{
    if (movement) {
        release(record, {PIYaw, PIRoll, PIPitch});
        // The minus makes the throttle oppose the motion. A speed of 5 is cut to 0.7 and gives
        // -0.7, 0.2 is raised to -0.4, -0.5 gives 0.5, and 0.03 gives 0, so a tank that has almost
        // stopped is not pushed back and forth.
        const float c = -std::clamp(forwardSpeed, -0.7f, 0.7f);
        const float throttle = std::fabs(c) > 0.05f ? sign(c) * std::max(std::fabs(c), 0.4f) : 0.0f;
        setInputValue(record, PIThrottle, throttle);
    }
    if (look)
        releaseLook(record);
    if (buttons)
        releaseVehicleButtons(record);
    return true;
}

bool CarControl::resetControls(PlayerInputRecord* record, bool movement, bool look, bool buttons, float forwardSpeed)
{
    if (movement) {
        release(record, {PIYaw, PIRoll, PIPitch});
        // Full throttle against the motion: a speed of 3 gives -1 and -3 gives 1, while exactly 1
        // already gives 0.
        setInputValue(record, PIThrottle, std::fabs(forwardSpeed) > 1.0f ? -sign(forwardSpeed) : 0.0f);
    }
    if (look)
        releaseLook(record);
    if (buttons)
        releaseVehicleButtons(record);
    return true;
}

bool MechControl::resetControls(PlayerInputRecord* record, bool movement, bool look, bool buttons, float)
{
    if (movement)
        release(record, {PIYaw, PIRoll, PIPitch, PIThrottle});
    if (look)
        releaseLook(record);
    if (buttons)
        releaseVehicleButtons(record);
    return true;
}

bool HeliControl::resetControls(Bot& bot, bool movement, bool look, bool buttons)
{
    PlayerInputRecord* record = bot.getPlayerInput();
    if (movement)
        release(record, {PIYaw, PIRoll, PIPitch, PIThrottle});
    if (look)
        releaseLook(record);
    if (buttons) {
        release(record, {PIFire, PIAltFire});
        // The ranges are shorter than those of the ground vehicles: position selects above 6 and
        // weapon selects above 3 keep their values.
        releaseRange(record, PIPositionSelect1, PIPositionSelect6);
        releaseRange(record, PIWeaponSelect1, PIWeaponSelect3);
        release(record, {PICrouch, PILie, PIUse, PIReload, PIFlareFire});
    }
    return true;
}

bool InfantryControl::resetControls(Bot& bot, bool movement, bool look, bool buttons)
{
    PlayerInputRecord* record = bot.getPlayerInput();
    // This group also zeroes the mouse look, so it has to run before the look group; in the other
    // order the levelling value for Y would be overwritten with 0.
    if (movement)
        release(record, {PIAction, PISprint, PIYaw, PIRoll, PIPitch, PIThrottle, PIMouseLookX, PIMouseLookY});
    if (look) {
        setInputValue(record, PIMouseLookX, 0.0f);
        // Without an own object Y is not written here: it stays 0 if the movement group ran,
        // otherwise it keeps its earlier value.
        if (ObjectInformation* own = plan::ownObject(bot))
            setInputValue(record, PIMouseLookY, -own->getForwardAxis().y);
    }
    if (buttons) {
        // Crouch and lie are in neither list, so a button reset leaves those two inputs as they
        // were.
        releaseSelects(record, PIWeaponSelect8, PIPositionSelect8);
        release(record, {PIUse, PIReload, PIFlareFire});
    }
    return true;
}

bool PlaneControl::resetControls(Bot& bot, bool movement, bool look, bool buttons)
{
    PlayerInputRecord* record = bot.getPlayerInput();
    // In the air the steering and throttle inputs stay as they are, even when the caller asks for
    // a movement reset.
    if (movement && !bot.isAirborne()) {
        ObjectInformation* own = plan::ownObject(bot);
        MobileInformation* mobile = own ? own->getMobile() : nullptr;
        // A missing object or mobile part counts as standing still, so the inputs are released.
        const float speed = mobile ? mobile->getVelocity().length() : 0.0f;
        if (speed < 0.1f)
            release(record, {PIYaw, PIRoll, PIPitch, PIThrottle});
    }
    if (look)
        releaseLook(record);
    if (buttons) {
        releaseVehicleButtons(record);
        setInputValue(record, PIFlareFire, 0.0f);
    }
    return true;
}

} // namespace ai
