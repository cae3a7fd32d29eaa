/*
 * Carries out a ResetControls statement in a single step. The shared execute checks the type,
 * handles the button form itself and otherwise passes the flags and forward speed to the reset
 * override of the vehicle kind, whose answer becomes ok.
 */
#include "AI/AIBotActionPlan/ResetControlsInterpreters.h"

#include "AI/AIBotActionPlan/BAPAResetControls.h"
#include "AI/AIBotActionPlan/ControlResets.h"
#include "AI/AIBotActionPlan/PlanContext.h"
#include "AI/AIBotActionPlan/PlayerInputAccess.h"
#include "AI/Main/Bot.h"
#include "AI/Main/MobileInformation.h"
#include "AI/Main/ObjectInformation.h"

namespace ai {

bool ResetControlsInterpreter::execute(BAPStatement& statement, Bot& bot, bool& ok, bool& finished)
{
    // Set before any branch, so every return path ends the statement, whether it succeeded or not.
    finished = true;
    if (statement.getType() != BAPSTResetControls) {
        ok = false;
        return true;
    }
    const auto& resetStatement = static_cast<const BAPAResetControls&>(statement);
    // This form needs no own object, so it comes before that lookup. It reports success even when
    // setInputValue refuses the write, for example for an input the AI has not marked.
    if (resetStatement.hasButton()) {
        setInputValue(bot.getPlayerInput(), resetStatement.getButton(), 0.0f);
        ok = true;
        return true;
    }
    ObjectInformation* own = plan::ownObject(bot);
    if (!own) {
        ok = false;
        return true;
    }
    float forwardSpeed = 0.0f;
    // The speed is signed: velocity against the forward axis gives a negative value, which tells
    // the routine the vehicle is rolling backward. Without Mobile information it stays 0.
    if (MobileInformation* mobile = own->getMobile())
        forwardSpeed = math::Vec3::dot(mobile->getVelocity(), own->getForwardAxis());
    ok = reset(bot, resetStatement, forwardSpeed);
    return true;
}

int ResetControlsInterpreter::getStatementType() const
{
    return BAPSTResetControls;
}

bool TankResetControlsInterpreter::reset(Bot& bot, const BAPAResetControls& s, float forwardSpeed)
{
    // The routine's own result becomes the statement's ok, as for the car and the mech.
    return TankControl::resetControls(bot.getPlayerInput(), s.getResetMove(), s.getResetLook(), s.getResetTrigger(),
                                      forwardSpeed);
}

bool CarResetControlsInterpreter::reset(Bot& bot, const BAPAResetControls& s, float forwardSpeed)
{
    return CarControl::resetControls(bot.getPlayerInput(), s.getResetMove(), s.getResetLook(), s.getResetTrigger(),
                                     forwardSpeed);
}

bool MechResetControlsInterpreter::reset(Bot& bot, const BAPAResetControls& s, float forwardSpeed)
{
    return MechControl::resetControls(bot.getPlayerInput(), s.getResetMove(), s.getResetLook(), s.getResetTrigger(),
                                      forwardSpeed);
}

bool PlaneResetControlsInterpreter::reset(Bot& bot, const BAPAResetControls& s, float)
{
    // This routine takes the bot and no speed, and its reset always counts as success, as for the
    // soldier and the helicopter.
    PlaneControl::resetControls(bot, s.getResetMove(), s.getResetLook(), s.getResetTrigger());
    return true;
}

bool InfanteryResetControlsInterpreter::reset(Bot& bot, const BAPAResetControls& s, float)
{
    InfantryControl::resetControls(bot, s.getResetMove(), s.getResetLook(), s.getResetTrigger());
    return true;
}

bool HeliResetControlsInterpreter::reset(Bot& bot, const BAPAResetControls& s, float)
{
    HeliControl::resetControls(bot, s.getResetMove(), s.getResetLook(), s.getResetTrigger());
    return true;
}

} // namespace ai
