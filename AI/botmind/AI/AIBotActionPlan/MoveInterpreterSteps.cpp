/*
 * Runs its checks in a fixed order, each relying on the one before, so that a true answer
 * guarantees a movement statement, an own object and a Mobile part; ok and finished are then
 * untouched.
 */
#include "AI/AIBotActionPlan/MoveInterpreterSteps.h"

#include "AI/AIBotActionPlan/GroundScene.h"
#include "AI/AIBotActionPlan/PlanContext.h"
#include "AI/Main/Bot.h"
#include "AI/Main/ObjectInformation.h"

namespace ai::move_steps {

bool open(BAPStatement& statement, int type, bool toObject, Bot& bot, bool& ok, bool& finished, Opening& out)
{
    // Clears a reused Opening, so an early return cannot leave pointers from a previous call in
    // it.
    out = Opening();
    out.move = dynamic_cast<BAPAMoveStatement*>(&statement);
    out.ownHandle = plan::ownHandle(bot);
    out.own = plan::object(out.ownHandle);
    out.mobile = out.own ? out.own->getMobile() : nullptr;
    if (!out.move || statement.getType() != type || !out.mobile) {
        ok = false;
        finished = true;
        return false;
    }
    out.target = toObject ? out.move->getTargetHandle() : -1;
    if (toObject && !plan::object(out.target)) {
        ok = false;
        finished = true;
        return false;
    }
    // Engaging precedes the end test, so it also happens on the frame that finishes the statement.
    BotGroundServices(bot).engage(out.ownHandle);
    if (bot.areEndConditionsEnabled() && out.move->checkEnd(bot)) {
        ok = true;
        finished = true;
        return false;
    }
    return true;
}

} // namespace ai::move_steps
