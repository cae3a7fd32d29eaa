/*
 * Runs one step of a soldier's walk: open the statement, find the steering point, steer, then
 * drive, zoom and set the stance. The opening, steering point and steering steps can each end the
 * call early, with the outcome left in ok and finished. One class serves both statement types, and
 * m_toObject switches on the approach stamps, the pose exception and the input map reset.
 */
#include "AI/AIBotActionPlan/InfanteryMoveInterpreters.h"

#include "AI/AIBotActionPlan/BAPAMoveStatement.h"
#include "AI/AIBotActionPlan/ControlResets.h"
#include "AI/AIBotActionPlan/GroundScene.h"
#include "AI/AIBotActionPlan/InfantrySteering.h"
#include "AI/AIBotActionPlan/LookController.h"
#include "AI/AIBotActionPlan/MoveInterpreterSteps.h"
#include "AI/AIBotActionPlan/PlanContext.h"
#include "AI/Interface/IAIGameEffector.h"
#include "AI/Main/AIInterfaceTable.h"
#include "AI/Main/Bot.h"
#include "AI/Main/MobileInformation.h"
#include "AI/Main/ObjectInformation.h"
#include "AI/Main/WeaponInformation.h"

#include <cmath>

namespace ai {

namespace {

// The pose a soldier lies prone in: the walk leaves it alone.
constexpr int kProne = 4;
// The weapon type whose holder may keep its pose close to its target.
constexpr int kCloseWeaponType = 7;

// The last approach time advances only within 1.5 seconds of the start time. With a start at 10.0,
// a call at 11.4 moves it; a call at 11.6 opens a new window if a restart is pending and otherwise
// changes nothing.
void stampApproach(Bot& bot)
{
    const double now = plan::now();
    if (now - bot.getApproachStartTime() < 1.5) {
        bot.setLastApproachTime(now);
    } else if (bot.isApproachRestartPending()) {
        bot.setApproachStartTime(now);
        bot.setApproachRestartPending(false);
    }
}

} // namespace

int InfanteryMoveInterpreter::getStatementType() const
{
    return m_toObject ? BAPSTMoveToObject : BAPSTMoveTo;
}

// Returns true on every path; callers read the result from ok and finished.
bool InfanteryMoveInterpreter::execute(BAPStatement& statement, Bot& bot, bool& ok, bool& finished)
{
    move_steps::Opening opening;
    if (!move_steps::open(statement, getStatementType(), m_toObject, bot, ok, finished, opening))
        return true;
    BAPAMoveStatement* move = opening.move;
    ObjectInformation* own = opening.own;
    MobileInformation* mobile = opening.mobile;
    if (m_toObject)
        stampApproach(bot);

    const auto reset = [&] { return InfantryControl::resetControls(bot, true, false, false); };
    math::Vec2 point;
    if (!move_steps::steeringPoint(*move, 0.0f, point, ok, finished, reset))
        return true;
    math::Vec2 direction;
    if (!move_steps::steerDirect(*move, bot, point, opening.target, m_toObject, direction, ok, finished, reset))
        return true;

    if (LookController* look = bot.getLookController())
        look->setMoveDirection(direction);
    InfantryControl::updateZoom(bot);
    const float maxSpeed = mobile->getMaxSpeed();
    // A maximum speed that is not finite becomes 0, which drive turns into no throttle.
    InfantryControl::drive(bot, bot.getPlayerInput(), own->getControlInfo(), std::isfinite(maxSpeed) ? maxSpeed : 0.0f,
                           move->wantsLook());
    if (own->getSoldierPose() != kProne) {
        bool keepPose = false;
        if (m_toObject) {
            const WeaponInformation* weapon = plan::activeWeapon(bot);
            // The distance is squared, so the pose is kept within about 1.4 of the target.
            keepPose = weapon && weapon->getWeaponType() == kCloseWeaponType && move->distanceToTargetSquared(bot) < 2.0f;
        }
        if (!keepPose)
            bot.requestStance(BSStand, true);
    }
    // The game decides what a held path means for the bot's player.
    if (m_toObject && move->isPathStopped()) {
        if (auto* game = AIInterfaceTable::get<IAIGameEffector>(AIInterfaceTable::IAIGameEffector))
            game->resetInputMap(bot.getPlayer());
    }
    return true;
}

} // namespace ai
