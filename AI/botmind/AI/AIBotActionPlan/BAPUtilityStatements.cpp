/*
 * Carries out small jobs directly on the bot, its inputs, its sensing agent or the game interface.
 * Every execute here reports ok = true, even when the object or agent it needs is missing, so a
 * plan cannot tell from ok that nothing was done. PlaceC4 and ForgetTarget finish in one step,
 * while Revive and ReportEnemyToTeam keep state between steps and Siren leaves its end to the
 * surrounding plan.
 */
#include "AI/AIBotActionPlan/BAPUtilityStatements.h"

#include "AI/AIBotActionPlan/BAPStatementType.h"
#include "AI/AIBotActionPlan/PlanContext.h"
#include "AI/AIBotActionPlan/PlayerInputAccess.h"
#include "AI/Interface/IAIGame.h"
#include "AI/Main/AIInterfaceTable.h"
#include "AI/Main/Bot.h"
#include "AI/Main/ObjectInformation.h"
#include "AI/Main/SensingAgent.h"

namespace ai {

BAPAPlaceC4::BAPAPlaceC4(int kind, int value, bool place) : BAPStatement(0), m_kind(kind), m_value(value), m_place(place)
{
}

bool BAPAPlaceC4::execute(Bot& bot, bool& ok, bool& finished)
{
    if (m_place) {
        const ObjectInformation* own = plan::ownObject(bot);
        // A timed action that is already active is kept, not restarted with the new position; the
        // statement still finishes.
        if (own && !bot.isTimedActionActive()) {
            const math::Vec3 p = own->getPosition();
            bot.startTimedAction(m_kind, p.x, p.y, p.z, static_cast<float>(m_value));
        }
    } else if (bot.isTimedActionActive()) {
        bot.clearTimedAction();
    }
    ok = true;
    finished = true;
    return ok;
}

int BAPAPlaceC4::getType() const
{
    return BAPSTPlaceC4;
}

BAPAForgetTarget::BAPAForgetTarget(int targetHandle) : BAPStatement(0), m_target(targetHandle) {}

bool BAPAForgetTarget::execute(Bot& bot, bool& ok, bool& finished)
{
    if (SensingAgent* agent = bot.getSensingAgent())
        agent->forgetTarget(m_target);
    ok = true;
    finished = true;
    return ok;
}

int BAPAForgetTarget::getType() const
{
    return BAPSTForgetTarget;
}

BAPARevive::BAPARevive(int tag) : BAPStatement(tag) {}

bool BAPARevive::execute(Bot& bot, bool& ok, bool& finished)
{
    // Requested again at every step, because fire is touched only once the soldier's reported pose
    // is crouch, which may take several steps.
    bot.requestStance(BSCrouch, true);
    ok = true;
    finished = false;
    const ObjectInformation* own = plan::ownObject(bot);
    if (!own || own->getSoldierPose() != BSCrouch)
        return ok;
    // Takes two crouched steps: the first writes 1 and sets m_pressed, the second writes 0,
    // finishes and clears m_pressed, so the same statement can run again.
    setInputValue(bot.getPlayerInput(), game::PIFire, m_pressed ? 0.0f : 1.0f);
    finished = m_pressed;
    m_pressed = !m_pressed;
    return ok;
}

int BAPARevive::getType() const
{
    return BAPSTRevive;
}

// The duration counts from construction, not from the first execute, so time spent waiting in a
// plan uses it up.
BAPASiren::BAPASiren(double duration, int tag) : BAPStatement(tag), m_duration(duration), m_startTime(plan::now()) {}

bool BAPASiren::execute(Bot& bot, bool& ok, bool& finished)
{
    // Built at time 10 with a duration of 3, it writes 1 at time 12 and 0 from time 13 on. It goes
    // on writing 0 at each later step, as finished is never set.
    setInputValue(bot.getPlayerInput(), game::PIAltFire, plan::now() - m_startTime < m_duration ? 1.0f : 0.0f);
    ok = true;
    finished = false;
    return ok;
}

int BAPASiren::getType() const
{
    return BAPSTSiren;
}

BAPAReportEnemyToTeam::BAPAReportEnemyToTeam(const ObjectInformation* target, int tag)
    : BAPStatement(tag), m_target(target ? target->getOwnHandle() : -1)
{
}

bool BAPAReportEnemyToTeam::execute(Bot& bot, bool& ok, bool& finished)
{
    ok = true;
    const double now = plan::now();
    // A last time of 0.0 means no report was tried yet, so the first step goes through at once.
    // After a try at 100, a step at 105 still waits unfinished, and one at 105.1 reports.
    if (m_lastReportTime != 0.0 && !(now > m_lastReportTime + 5.0)) {
        finished = false;
        return ok;
    }
    // Recorded before the target is looked up, so a try with a missing target also starts the 5
    // second wait.
    m_lastReportTime = now;
    const ObjectInformation* target = plan::object(m_target);
    auto* game = AIInterfaceTable::get<IAIGame>(AIInterfaceTable::IAIGame);
    if (game && target && target->getGameObject())
        game->reportEnemy(bot.getPlayer(), target->getGameObject());
    finished = true;
    return ok;
}

int BAPAReportEnemyToTeam::getType() const
{
    return BAPSTReportEnemyToTeam;
}

} // namespace ai
