/*
 * Rates how urgently a bot should follow its waypoint order and switches its movement pattern on
 * or off to match. A full evaluation works out the urgency and decides on a replan, while the
 * cheap one hands back the stored urgency, or 0 once the pattern is no longer active. The builder
 * creates the pattern first and gives the behaviour the same index.
 */
#include "AI/AIBotBehaviourPattern/BBMoveTo.h"

#include "AI/AIBotActionPlan/MarkedAreas.h"
#include "AI/AIBotActionPlan/PlanContext.h"
#include "AI/AIBotBehaviourPattern/MovementPatterns.h"
#include "AI/AIBotBehaviourPattern/PatternQueries.h"
#include "AI/AIBotBehaviourPattern/WaypointOrder.h"
#include "AI/Main/Bot.h"
#include "AI/Main/ObjectInformation.h"

namespace ai {

BBMoveTo::BBMoveTo(int index, int evaluationLevel, BehaviourPatternWithValue* pattern, UrgencyCurve* curve,
                   BehaviourWeights modifiers, int slotCount)
    : Behaviour(std::move(modifiers), curve, slotCount)
{
    setIdentity(index, evaluationLevel, pattern);
}

float BBMoveTo::evaluateUrgency(Bot& bot, bool full, float scale)
{
    BehaviourPattern* pattern = getPattern();
    // 1. The cheap pass.
    if (!full) {
        // Clears the flag a full pass may have raised, so one change of target does not ask for a
        // new plan again on each cheap pass.
        setReplan(bot, false);
        if (!pattern->isActiveFor(bot))
            setUrgency(bot, 0.0f);
        return getUrgency(bot);
    }
    // 2. The order's urgency from where the controlled object stands; no
    // object, no order: nothing to do.
    const ObjectInformation* own = plan::ownObject(bot);
    // May be null. The urgency then stays 0 unless the marked area below sets it, which is why
    // step 6 tests the order again.
    WaypointOrder* order = bot.getWaypointOrder();
    float urgency = 0.0f;
    if (own && order) {
        urgency = order->getUrgency(own->getPosition(), bot);
        urgency *= patterns::requestFactor(bot, getIndex());
    }
    // 3. Near an area the side marked, a member that reacts to orders
    // moves at once.
    if (own && MarkedAreas::isNear(plan::sideOf(bot), own->getPosition()) && patterns::reactsToOrders(bot))
        urgency = kMarkedAreaUrgency;
    // 4.
    setUrgency(bot, urgency * scale);
    // Read back so that the test and the return value use what was stored. The marked area value
    // is scaled as well: 1000 at a scale of 0.5 asks for 500.
    urgency = getUrgency(bot);
    // 5.
    if (urgency <= 0.0f) {
        // Must come before the deactivation, because it asks for a replan only if the pattern was
        // still active.
        setReplan(bot, pattern->isActiveFor(bot));
        pattern->deactivateFor(bot);
        setUrgency(bot, 0.0f);
        return 0.0f;
    }
    // 6.
    setReplan(bot, order && order->hasTargetChanged());
    pattern->activateFor(bot);
    return urgency;
}

bool BBMoveTo::isAllowedFor(ObjectInformation*, Bot& bot)
{
    return !bot.isAutoController();
}

namespace {

class MoveToBuilder final : public BehaviourBuilder {
public:
    Behaviour* build(int index, const std::string& patternTypeName, int evaluationLevel, UrgencyCurve* curve,
                     BehaviourWeights modifiers) const override
    {
        BehaviourPatternWithValue* pattern = makeMovementPattern(patternTypeName, index);
        // An unknown pattern name ends here with null, before a behaviour is created.
        if (!pattern)
            return nullptr;
        return new BBMoveTo(index, evaluationLevel, pattern, curve, std::move(modifiers), behaviourSlotCount());
    }
    bool accepts(const std::string& patternTypeName) const override
    {
        return isMovementPatternName(patternTypeName);
    }
};

} // namespace

std::unique_ptr<BehaviourBuilder> makeMoveToBuilder()
{
    return std::make_unique<MoveToBuilder>();
}

} // namespace ai
