/*
 * Brings a soldier into the pose a statement asks for, repeating the request on each step until
 * the object's record shows it. The other two interpreters keep no state and end any statement as
 * failed.
 */
#include "AI/AIBotActionPlan/PoseAndInertInterpreters.h"

#include "AI/AIBotActionPlan/BAPASoldierPose.h"
#include "AI/AIBotActionPlan/FireRules.h"
#include "AI/AIBotActionPlan/PlanContext.h"
#include "AI/Main/Bot.h"
#include "AI/Main/ObjectInformation.h"

namespace ai {

bool SoldierPoseInterpreter::execute(BAPStatement& statement, Bot& bot, bool& ok, bool& finished)
{
    // The type check must precede the static_cast below, which is valid only for a SoldierPose
    // statement.
    if (statement.getType() != BAPSTSoldierPose) {
        ok = false;
        finished = true;
        return true;
    }
    const ObjectInformation* own = plan::ownObject(bot);
    if (!own)
        return false;
    const auto& pose = static_cast<const BAPASoldierPose&>(statement);
    // Movement overrides the configured pose, so a crouch or prone request waits until the bot
    // stops.
    const int wanted = fire::isMoving(bot) ? 1 : pose.getPose();
    const int current = own->getSoldierPose();
    if (wanted == current) {
        ok = true;
        finished = true;
    } else if (current != 4) {
        bot.requestStance(wanted, pose.getForce());
        ok = true;
        finished = false;
    }
    // In pose 4 both flags keep the caller's values; after stepStatement's presets that reads as
    // still running.
    return true;
}

int SoldierPoseInterpreter::getStatementType() const
{
    return BAPSTSoldierPose;
}

bool SenseInterpreter::execute(BAPStatement&, Bot&, bool& ok, bool& finished)
{
    ok = false;
    finished = true;
    return true;
}

int SenseInterpreter::getStatementType() const
{
    return BAPSTSense;
}

bool InfoWrapperInterpreter::execute(BAPStatement&, Bot&, bool& ok, bool& finished)
{
    ok = false;
    finished = true;
    return true;
}

int InfoWrapperInterpreter::getStatementType() const
{
    return BAPSTInfoWrapper;
}

} // namespace ai
