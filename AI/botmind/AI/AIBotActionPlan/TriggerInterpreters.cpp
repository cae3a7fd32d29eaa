/*
 * Steps two kinds of button statement, writing 1 or 0 to the bot's player input. Both interpreters
 * check the statement type before casting, consult the fire rules for fire buttons, prepare the
 * shot, wait for the start time and then weigh the conditions. The interpreters hold no state: the
 * pressed flag kept in the statement carries a press over to the next step. The outcome goes out
 * through ok and finished, while the return value is true on every path.
 */
#include "AI/AIBotActionPlan/TriggerInterpreters.h"

#include "AI/AIBotActionPlan/BAPATrigger.h"
#include "AI/AIBotActionPlan/BAPATriggerContinously.h"
#include "AI/AIBotActionPlan/BAPCondition.h"
#include "AI/AIBotActionPlan/FireRules.h"
#include "AI/AIBotActionPlan/PlanContext.h"
#include "AI/AIBotActionPlan/PlayerInputAccess.h"
#include "AI/Main/Bot.h"
#include "AI/Main/InformationTypes.h"
#include "AI/Main/ObjectInformation.h"
#include "AI/Main/WeaponInformation.h"

namespace ai {

namespace {

using namespace game;

// A missing condition counts as not holding, so a statement without a start condition does not
// press and one without an abort condition is not aborted.
bool holds(BAPCondition* condition, Bot& bot)
{
    return condition && condition->evaluate(bot);
}

bool isSoldier(const ObjectInformation* object)
{
    return object && (object->getTypes() & informationTypeBit(ITSoldier)) != 0;
}

// The Trigger's firing pose: standing; a soldier takes the weapon's pose;
// types 3 and 7 crouch beside a lying target within 1 m.
int triggerPose(Bot& bot, const ObjectInformation* own, const WeaponInformation& weapon)
{
    int pose = isSoldier(own) ? weapon.getPreferredPose() : 1;
    const int type = weapon.getWeaponType();
    if (type == 7 || type == 3) {
        const ObjectInformation* target = plan::object(bot.getTarget());
        if (target && own) {
            const math::Vec3 d = target->getPosition() - own->getPosition();
            // The distance is horizontal and compared squared: offsets of 0.6 and 0.7 give 0.85,
            // below 1, so the height between the two plays no part.
            if (d.x * d.x + d.z * d.z < 1.0f && target->getSoldierPose() == 3)
                pose = 2;
        }
    }
    return pose;
}

void write(Bot& bot, int button, float value)
{
    setInputValue(bot.getPlayerInput(), button, value);
}

} // namespace

bool TriggerInterpreter::execute(BAPStatement& statement, Bot& bot, bool& ok, bool& finished)
{
    // Must come before the cast below, which is unchecked.
    if (statement.getType() != BAPSTTrigger) {
        ok = false;
        finished = true;
        return true;
    }
    auto& trigger = static_cast<BAPATrigger&>(statement);
    if (bot.isTriggerHeld())
        return true;
    const ObjectInformation* own = plan::ownObject(bot);
    const WeaponInformation* weapon = plan::activeWeapon(bot);
    const int button = trigger.getButton();
    const bool fireButton = fire::isFireButton(button);
    const bool allowed = !fireButton || fire::isFireAllowed(bot, own, weapon);

    if (weapon) {
        if (button >= PIWeaponSelect1 && button <= PIWeaponSelect8) {
            // After the press, a select waits here unfinished until the active weapon's activate
            // input is this button; the start time and conditions below are not looked at
            // meanwhile.
            if (weapon->getActivateInput() == button || trigger.isPressed()) {
                ok = true;
                finished = weapon->getActivateInput() == button;
                return true;
            }
        } else if (button == weapon->getZoomInput()) {
            // While the bot moves, a zoom step returns with ok and finished as the caller passed
            // them in.
            if (fire::isMoving(bot))
                return true;
        } else if (fireButton) {
            // Pose and shot are prepared ahead of the start time check, so this also runs during
            // the delay.
            if (!fire::isMoving(bot) && weapon->getWeaponType() != 5)
                fire::requestFiringPose(bot, own, triggerPose(bot, own, *weapon));
            fire::prepareShot(bot, own, *weapon);
        }
    }

    if (plan::now() < trigger.getStartTime()) {
        ok = true;
        finished = false;
        return true;
    }
    const bool release = trigger.getReleaseAfterPress();
    // With release-after-press, step one writes 1 and stays unfinished; step two finds the flag
    // set, skips this branch, writes 0 below and finishes. Without it the press itself finishes
    // the statement and the button is left at 1.
    if (!holds(trigger.getAbortCondition(), bot) && !(trigger.isPressed() && release)) {
        ok = true;
        if (allowed && holds(trigger.getStartCondition(), bot)) {
            if (fireButton)
                bot.onFireStart();
            write(bot, button, 1.0f);
            trigger.setPressed(true);
            trigger.setPressTime(plan::now());
            finished = !release;
        } else {
            if (fireButton)
                bot.onFireStop();
            write(bot, button, 0.0f);
            trigger.setPressed(false);
            finished = false;
        }
        return true;
    }
    if (fireButton)
        bot.onFireStop();
    write(bot, button, 0.0f);
    trigger.setPressed(false);
    ok = true;
    finished = true;
    return true;
}

int TriggerInterpreter::getStatementType() const
{
    return BAPSTTrigger;
}

bool TriggerContinouslyInterpreter::execute(BAPStatement& statement, Bot& bot, bool& ok, bool& finished)
{
    if (statement.getType() != BAPSTTriggerContinously) {
        ok = false;
        finished = true;
        return true;
    }
    auto& trigger = static_cast<BAPATriggerContinously&>(statement);
    if (bot.isTriggerHeld())
        return true;
    const bool start = holds(trigger.getStartCondition(), bot);
    const int button = trigger.getButton();
    const bool fireButton = fire::isFireButton(button);
    bool allowed = true;
    if (fireButton) {
        const ObjectInformation* own = plan::ownObject(bot);
        const WeaponInformation* weapon = plan::activeWeapon(bot);
        allowed = fire::isFireAllowed(bot, own, weapon);
        // An armed object without an active weapon fails the statement instead of waiting for one.
        if (!weapon && own && own->getArmament()) {
            ok = false;
            finished = true;
            return true;
        }
        if (allowed && start && weapon) {
            if (!fire::isMoving(bot) && isSoldier(own)) {
                int pose = weapon->getPreferredPose();
                if (weapon->getWeaponType() == 4) {
                    const ObjectInformation* task = plan::object(bot.getTaskObject());
                    const float taskHeight = task ? task->getPosition().y : 0.0f;
                    // For a task object at height 9, a bot at 10 gets pose 2 (9.5 > 9) and a bot
                    // at 9.4 gets pose 1 (8.9 < 9).
                    pose = own->getPosition().y - 0.5f > taskHeight ? 2 : 1;
                }
                fire::requestFiringPose(bot, own, pose);
            }
            fire::prepareShot(bot, own, *weapon);
        }
    }
    if (plan::now() < trigger.getStartTime()) {
        ok = true;
        finished = false;
        return true;
    }
    if (holds(trigger.getAbortCondition(), bot)) {
        if (fireButton)
            bot.onFireStop();
        ok = true;
        finished = true;
        return true;
    }
    ok = true;
    finished = false;
    if (allowed) {
        if (start) {
            if (fireButton)
                bot.onFireStart();
            write(bot, button, 1.0f);
            trigger.setPressed(true);
            return true;
        }
        // Reached when the start condition does not hold: with a stop condition, an earlier press
        // latches and 1 is written again until that condition holds. Losing permission to fire
        // clears the flag below, so a fresh start is then needed.
        if (trigger.getStopCondition() && trigger.isPressed() && !holds(trigger.getStopCondition(), bot)) {
            write(bot, button, 1.0f);
            return true;
        }
    }
    if (fireButton)
        bot.onFireStop();
    write(bot, button, 0.0f);
    trigger.setPressed(false);
    return true;
}

int TriggerContinouslyInterpreter::getStatementType() const
{
    return BAPSTTriggerContinously;
}

} // namespace ai
