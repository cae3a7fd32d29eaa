/*
 * Builds the plan statements for work with a hand tool: walk to the point, select the tool, then
 * work crouched. The functions allocate their statements with new and return the outermost one to
 * the caller, who puts the steps in order. Tool inputs go in twice, as the input number and as its
 * bit from inputMaskBit.
 */
#include "AI/AIBotBehaviourPattern/WorkToolPlans.h"

#include "AI/AIBotActionPlan/BAPAMoveToFinding.h"
#include "AI/AIBotActionPlan/BAPASoldierPose.h"
#include "AI/AIBotActionPlan/BAPATrigger.h"
#include "AI/AIBotActionPlan/BAPATriggerContinously.h"
#include "AI/AIBotActionPlan/BAPConditionLogic.h"
#include "AI/AIBotActionPlan/BAPOneStepCommands.h"
#include "AI/AIBotActionPlan/BAPParallel.h"
#include "AI/AIBotActionPlan/BAPWhile.h"
#include "AI/AIBotBehaviourPattern/PatternQueries.h"
#include "AI/AIBotBehaviourPattern/WorkToolQueries.h"
#include "AI/Main/WeaponInformation.h"

#include <cstdint>

namespace ai::patterns {

BAPStatement* walkToStandingPoint(Bot& bot, const ObjectInformation& own, const math::Vec3& point, int tag)
{
    const float speed = maxSpeed(&own);
    // One 64-bit mask holds the drive inputs; the move statement takes it as two halves, low word
    // first.
    const std::uint64_t drive = driveControls(&own);
    return new BAPAMoveToFinding(bot, point, speed, speed, nullptr, lowWord(drive), highWord(drive), tag, 0.0f, 0.0f);
}

BAPStatement* selectTool(const WeaponInformation& tool, int tag)
{
    const int activate = tool.getActivateInput();
    return new BAPATrigger(activate, new BAPConditionTrue(), new BAPConditionFalse(), inputMaskBit(activate), tag, 0.0,
                           false);
}

BAPStatement* workCrouched(const WeaponInformation& tool, BAPStatement* look, int tag)
{
    // Parallel, because pose, look and trigger have to hold at the same time.
    BAPParallel* work = new BAPParallel(tag, -1, false);
    work->addStatement(new BAPASoldierPose(2, tag, false, -1));
    work->addStatement(new BAPAOverrideSensingAgent());
    work->addStatement(look);
    const int fire = tool.getFireInput();
    work->addStatement(new BAPATriggerContinously(fire, new BAPConditionTrue(), new BAPConditionFalse(),
                                                  new BAPConditionFalse(), inputMaskBit(fire), tag, 0.0));
    // The constant condition gives the loop no end of its own.
    return BAPWhile::BAPWhileEx(new BAPConditionTrue(), work, true, tag);
}

} // namespace ai::patterns
