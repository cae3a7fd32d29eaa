/*
 * Lets a hurt soldier bot ask for a medic by radio. A full pass collects the medics around the bot
 * through MedicFilter and hands them to evaluateWithMedics, which stores the nearest as the
 * target, activates the pattern and sets the urgency. The pattern's plan is a single radio
 * statement. The cheap pass reuses the last result while the pattern is active and the target
 * still resolves.
 */
#include "AI/AIBotBehaviourPattern/BBCallForMedic.h"

#include "AI/AIBotActionPlan/BAPOneStepCommands.h"
#include "AI/AIBotActionPlan/PlanContext.h"
#include "AI/AIBotBehaviourPattern/PatternPlanRule.h"
#include "AI/AIBotBehaviourPattern/PatternQueries.h"
#include "AI/AIBotBehaviourPattern/SupportQueries.h"
#include "AI/Main/ArmamentInformation.h"
#include "AI/Main/Bot.h"
#include "AI/Main/BotMessaging.h"
#include "AI/Main/ObjectInformation.h"
#include "AI/Main/PredefinedCurves.h"
#include "AI/Main/WeaponInformation.h"

#include <algorithm>
#include <cmath>

namespace ai {

bool MedicFilter::accept(const ObjectInformation& record)
{
    if (record.getSide() != m_side)
        return false;
    ArmamentInformation* armament = record.getArmament();
    if (!armament)
        return false;
    // One matching weapon is enough; a handle that no longer resolves is skipped.
    for (const int handle : armament->getWeaponHandles())
        if (const WeaponInformation* weapon = plan::weapon(handle)) {
            const int type = weapon->getWeaponType();
            if (type == 1 || type == 3)
                return true;
        }
    return false;
}

BAPStatement* BBPCallForMedic::buildPlan(Bot& bot)
{
    // 1, 2.
    if (clearWhenInactive(*this, bot))
        return nullptr;
    if (BAPStatement* running = keptPlan(bot, getTag()))
        return running;
    // 3.
    clearForNewPlan(bot);
    // 4. The medic request, subject to the kind's cooldown.
    BAPStatement* call = new BAPASendRadioMessage(BotMessaging::kKindMedic, 0, 5, 0.0f, getTag(), -1, false);
    call->setOwner(this);
    return call;
}

BBCallForMedic::BBCallForMedic(int index, int evaluationLevel, BBPCallForMedic* pattern, UrgencyCurve* curve,
                               BehaviourWeights modifiers, int slotCount)
    : Behaviour(std::move(modifiers), curve, slotCount)
{
    setIdentity(index, evaluationLevel, pattern);
    keepTargets();
}

bool BBCallForMedic::isAllowedFor(ObjectInformation* record, Bot& bot)
{
    return record && support::carries(record, ITSoldier) && !bot.isAutoController();
}

float BBCallForMedic::evaluateUrgency(Bot& bot, bool full, float)
{
    // 1. The cheap pass.
    if (!full) {
        if (getPattern()->isActiveFor(bot) && plan::object(getTarget(bot))) {
            setReplan(bot, false);
            return getUrgency(bot);
        }
        // The old urgency is read before it is overwritten: a replan is asked for only when the
        // behaviour had some urgency to lose.
        setReplan(bot, getUrgency(bot) != 0.0f);
        getPattern()->deactivateFor(bot);
        setUrgency(bot, 0.0f);
        return 0.0f;
    }
    std::vector<int> medics;
    const ObjectInformation* own = plan::ownObject(bot);
    // An unhurt bot skips the query. The list then stays empty, and evaluateWithMedics returns for
    // such a bot before it looks at the list.
    if (own && support::healthOf(own) < 1.0f)
        if (IAIInformationEnvironment* environment = support::environment()) {
            const int side = plan::sideOf(bot);
            MedicFilter filter(side);
            environment->queryCircleAt(medics, own->getPosition(), kMedicRadius, side, true, &filter);
        }
    return evaluateWithMedics(bot, medics);
}

float BBCallForMedic::evaluateWithMedics(Bot& bot, const std::vector<int>& medics)
{
    const ObjectInformation* own = plan::ownObject(bot);
    // 2. Unhurt (or no object): nothing to call for.
    const float hp = own && own->getPhysical() ? support::healthOf(own) : 1.0f;
    // Getting past this test also proves that own is set, because hp is 1 without it; the loop
    // below relies on that and uses own unchecked.
    if (hp >= 1.0f) {
        setReplan(bot, false);
        setUrgency(bot, 0.0f);
        return 0.0f;
    }
    // 3. The nearest medic strictly within 50 m; the first of equals stays.
    const int ownHandle = plan::ownHandle(bot);
    int nearest = -1;
    float nearestDistance = kMedicRadius;
    for (const int handle : medics) {
        const ObjectInformation* medic = plan::object(handle);
        if (!medic || handle == ownHandle)
            continue;
        const float d = std::sqrt(support::squaredDistance(own->getPosition(), medic->getPosition()));
        if (d < nearestDistance) {
            nearestDistance = d;
            nearest = handle;
        }
    }
    // A new plan is asked for only when the nearest medic changed.
    setReplan(bot, nearest != getTarget(bot));
    // Stored after the comparison above; the other way round, nearest would be compared with
    // itself and no change would show.
    setTarget(bot, nearest);
    // 4. The pattern is active whether or not a medic is near.
    getPattern()->activateFor(bot);
    // 5.
    if (nearest == -1) {
        setUrgency(bot, 0.0f);
        return 0.0f;
    }
    // x is the medic's travel time divided by health, capped at 1. A medic 10 m away with a top
    // speed of 20 m/s and a bot at health 0.8 give 0.5 / 0.8 = 0.625. A speed or health of 0 would
    // divide by zero, so x then stays 1.
    const float speed = patterns::maxSpeed(plan::object(nearest));
    float x = 1.0f;
    if (speed > 0.0f && hp > 0.0f)
        x = std::min(1.0f, (nearestDistance / speed) / hp);
    setUrgency(bot, 1.0f - PredefinedCurves::sampleThird(x));
    return getUrgency(bot);
}

std::unique_ptr<BehaviourBuilder> makeCallForMedicBuilder()
{
    return std::make_unique<SinglePatternBuilder<BBCallForMedic, BBPCallForMedic>>("BBPCallForMedic");
}

} // namespace ai
