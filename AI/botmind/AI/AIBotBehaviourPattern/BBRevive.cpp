/*
 * Finds a downed comrade the bot can still reach in time and builds the plan that revives him. A
 * full evaluation looks up the revive weapon, gathers the friendly wrecks within its range, values
 * each one and hands the best, with the weapon's index, to the pattern. The pattern stores both
 * per bot, and storing them also activates it, so the evaluation has to run before a plan can be
 * built. Cheap passes in between only check that the target still exists. The plan selects the
 * item, then runs to the soldier or revives him for as long as he is down.
 */
#include "AI/AIBotBehaviourPattern/BBRevive.h"

#include "AI/AIBotActionPlan/BAPALookAt.h"
#include "AI/AIBotActionPlan/BAPAMergeSoldierInputs.h"
#include "AI/AIBotActionPlan/BAPAMoveToObjectFinding.h"
#include "AI/AIBotActionPlan/BAPAResetControls.h"
#include "AI/AIBotActionPlan/BAPConditionLogic.h"
#include "AI/AIBotActionPlan/BAPIf.h"
#include "AI/AIBotActionPlan/BAPInfoWrapper.h"
#include "AI/AIBotActionPlan/BAPOneStepCommands.h"
#include "AI/AIBotActionPlan/BAPParallel.h"
#include "AI/AIBotActionPlan/BAPSerial.h"
#include "AI/AIBotActionPlan/BAPSpatialConditions.h"
#include "AI/AIBotActionPlan/BAPStateConditions.h"
#include "AI/AIBotActionPlan/BAPUtilityStatements.h"
#include "AI/AIBotActionPlan/BAPWhile.h"
#include "AI/AIBotActionPlan/PlanContext.h"
#include "AI/AIBotBehaviourPattern/AssistBehaviour.h"
#include "AI/AIBotBehaviourPattern/PatternPlanRule.h"
#include "AI/AIBotBehaviourPattern/PatternQueries.h"
#include "AI/AIBotBehaviourPattern/SupportPlans.h"
#include "AI/AIBotBehaviourPattern/SupportQueries.h"
#include "AI/AIStrategicEntity/BotSquadMember.h"
#include "AI/Interface/IAIPlayer.h"
#include "AI/Interface/IAITerrain.h"
#include "AI/Main/AIInterfaceTable.h"
#include "AI/Main/ArmamentInformation.h"
#include "AI/Main/Bot.h"
#include "AI/Main/MobileInformation.h"
#include "AI/Main/ObjectInformation.h"
#include "AI/Main/PhysicalInformation.h"
#include "AI/Main/UnitInformation.h"
#include "AI/Main/WeaponInformation.h"

#include <algorithm>
#include <cmath>

namespace ai {

// ---- The pattern.

BBPRevive::BBPRevive(int tag, int slotCount) : BehaviourPatternWithValue(tag, slotCount)
{
    // The members of this class do not exist yet while the base constructor runs, so the arrays
    // get their first size here.
    BBPRevive::growArrays(static_cast<std::size_t>(getSlotCount()));
}

void BBPRevive::growArrays(std::size_t count)
{
    // The arrays only grow, and always together, so a slot valid for the targets is valid for the
    // weapons too. New slots hold -1, meaning no target and no weapon.
    if (count > m_targets.size()) {
        m_targets.resize(count, -1);
        m_weapons.resize(count, -1);
    }
}

void BBPRevive::setTarget(int handle, int weaponIndex, Bot& bot)
{
    // A bot without a slot is ignored entirely: nothing is stored and the pattern is not activated
    // for it.
    const int s = botSlotIn(m_targets.size(), bot);
    if (s < 0)
        return;
    m_targets[static_cast<std::size_t>(s)] = handle;
    m_weapons[static_cast<std::size_t>(s)] = weaponIndex;
    activateFor(bot);
}

int BBPRevive::getTargetHandle(const Bot& bot) const
{
    const int s = botSlotIn(m_targets.size(), bot);
    return s < 0 ? -1 : m_targets[static_cast<std::size_t>(s)];
}

int BBPRevive::getWeaponIndex(const Bot& bot) const
{
    const int s = botSlotIn(m_weapons.size(), bot);
    return s < 0 ? -1 : m_weapons[static_cast<std::size_t>(s)];
}

BAPStatement* BBPRevive::buildPlan(Bot& bot)
{
    // 1.
    if (clearWhenInactive(*this, bot))
        return nullptr;
    const int target = getTargetHandle(bot);
    // A plan handed back here is returned untouched, so the input reset and the squad activity at
    // the end apply to new plans only.
    if (BAPStatement* running = support_plans::keptTargetPlan(bot, getTag(), target))
        return running;
    // 2.
    clearForNewPlan(bot);
    const ObjectInformation* own = plan::ownObject(bot);
    // The last exit without a plan. It comes before the first statement is allocated, so returning
    // null leaves nothing to free.
    if (!own || !own->getUnit() || !own->getMobile() || !plan::object(target))
        return nullptr;
    // 3.
    bot.setInteractionTargetD(target);
    const int weaponIndex = getWeaponIndex(bot);
    // The index stored by the evaluation is looked up again in the bot's present object. If no
    // weapon is found there, the plan falls back to the branch without an input.
    const WeaponInformation* weapon = support::weaponAt(own, weaponIndex);
    const int activate = weapon ? weapon->getActivateInput() : support_plans::kNoInput;
    const int tag = getTag();
    // 4. Select the item; without an input only the controls are reset.
    BAPSerial* root = new BAPSerial(tag, -1);
    if (activate == support_plans::kNoInput)
        root->addStatement(new BAPAResetControls(true, false, true, tag));
    else
        root->addStatement(support_plans::press(activate, tag, false));
    // 5. Revive within reach, else run there.
    const float speed = patterns::maxSpeed(own);
    const std::uint64_t drive = patterns::driveControls(own);
    // Both parts must hold before the move refreshes its path, so a target that has not moved
    // causes no refresh whatever its distance.
    BAPConditionAnd* refresh = new BAPConditionAnd();
    refresh->addCondition(new BAPConditionObjectDistance(target, 10.0f, true, true, false));
    refresh->addCondition(new BAPConditionObjectMoved(target, 0.2f));
    BAPStatement* act = new BAPIf(new BAPConditionObjectDistance(target, kReviveDistance, false, true, false),
                                  new BAPARevive(tag),
                                  new BAPAMoveToObjectFinding(bot, target, 0.0f, speed, speed, nullptr,
                                                              patterns::lowWord(drive), patterns::highWord(drive),
                                                              tag, refresh, 0.0f, -1),
                                  tag, false, false);
    // 6. For as long as the soldier exists and is down.
    BAPConditionAnd* down = new BAPConditionAnd();
    down->addCondition(new BAPConditionObjectExists(target));
    down->addCondition(new BAPConditionObjectManDown(target));
    root->addStatement(BAPWhile::BAPWhileEx(
        down,
        support_plans::parallel(tag, true,
                 {new BAPAResetControls(true, true, true, tag), new BAPAOverrideSensingAgent(), support_plans::lookAt(bot, target, tag),
                  act, new BAPAMergeSoldierInputs(tag)}),
        false, tag));
    // 7.
    if (BotSquadMember* member = bot.getSquadMember())
        member->setActivity(1, target);
    // 8.
    BAPStatement* wrapped = new BAPInfoWrapper::BAPInfoWrapperForTarget(bot, target, true, false,
                                                                        static_cast<float>(weaponIndex), -1.0f, root, tag);
    wrapped->setOwner(this);
    bot.resetInputs(true, true, true);
    return wrapped;
}

// ---- The behaviour.

BBRevive::BBRevive(int index, int evaluationLevel, BBPRevive* pattern, UrgencyCurve* curve, BehaviourWeights modifiers,
                   int slotCount)
    : Behaviour(std::move(modifiers), curve, slotCount)
{
    setIdentity(index, evaluationLevel, pattern);
    // The cheap pass and the replan tests compare with the target of an earlier pass, so it has to
    // be remembered for each bot.
    keepTargets();
}

bool BBRevive::isAllowedFor(ObjectInformation*, Bot& bot)
{
    return !bot.isAutoController();
}

float BBRevive::setNone(Bot& bot)
{
    // Has to run first, as it reads the target and urgency that the next lines clear. A bot that
    // already had neither gets no replan, so repeated empty passes do not disturb its plan.
    setReplan(bot, getTarget(bot) != -1 || getUrgency(bot) != 0.0f);
    getPattern()->deactivateFor(bot);
    setTarget(bot, -1);
    setUrgency(bot, 0.0f);
    return 0.0f;
}

// The scale parameter is unnamed because it is not used: the urgency comes from the constant and
// the squad order alone.
float BBRevive::evaluateUrgency(Bot& bot, bool full, float)
{
    // 1.
    if (!bot.hasItemType3())
        return dropWork(bot);
    // 2. The cheap pass.
    if (!full) {
        if (plan::object(getTarget(bot))) {
            setReplan(bot, false);
            if (!getPattern()->isActiveFor(bot))
                setUrgency(bot, 0.0f);
            return getUrgency(bot);
        }
        // The target's object is gone or was never set. The old urgency decides on the replan, so
        // it is read before being zeroed. The stored target itself stays until a full pass
        // replaces it.
        setReplan(bot, getUrgency(bot) != 0.0f);
        getPattern()->deactivateFor(bot);
        setUrgency(bot, 0.0f);
        return 0.0f;
    }
    // 3. The first revive weapon of the bot's object.
    ObjectInformation* own = plan::ownObject(bot);
    ArmamentInformation* armament = own ? own->getArmament() : nullptr;
    int weaponIndex = -1;
    float range = 0.0f;
    if (armament) {
        // What is kept is the position in this list, not the weapon's handle: if the third entry
        // is the first of type 3, the index is 2. The pattern later finds the weapon by that
        // position.
        const std::vector<int>& handles = armament->getWeaponHandles();
        for (std::size_t i = 0; i < handles.size(); ++i) {
            const WeaponInformation* weapon = plan::weapon(handles[i]);
            if (weapon && weapon->getWeaponType() == 3) {
                weaponIndex = static_cast<int>(i);
                range = weapon->getMaxRange();
                break;
            }
        }
    }
    if (weaponIndex == -1)
        return setNone(bot);
    // A missing environment or a range that is zero, negative, infinite or NaN leaves the list
    // empty, which ends in setNone. The object needs no null test here, since a weapon index was
    // found through it.
    std::vector<int> candidates;
    if (IAIInformationEnvironment* environment = support::environment())
        if (std::isfinite(range) && range > 0.0f)
            environment->findFriendlyWrecks(candidates, own->getPosition(), support::BotAsker(bot), range);
    return evaluateCandidates(bot, candidates, weaponIndex);
}

// Returns 0 for a soldier who must not be chosen, which works because the caller accepts only
// values above 0. Before the weights of steps 5 and 6 the value lies between 0 and 1.
float BBRevive::valueOf(Bot& bot, int handle) const
{
    const ObjectInformation* own = plan::ownObject(bot);
    const ObjectInformation* record = plan::object(handle);
    if (!own || !record || !record->getPhysical() || handle == plan::ownHandle(bot))
        return 0.0f;
    // 1.
    if (record->getSoldierPose() == 4)
        return 0.0f;
    // 2. Never in deep water.
    const math::Vec3 p = record->getPosition();
    // Without a terrain interface the water test is skipped. The depth counts only for a body less
    // than 0.5 above the water level: with water at 20, a soldier at 20.6 on a bridge stays
    // eligible, while one at 20.4 depends on the depth below him.
    if (auto* terrain = AIInterfaceTable::get<IAITerrain>(AIInterfaceTable::IAITerrain)) {
        const float ground = terrain->getHeight(p.x, p.z);
        const float water = terrain->getDefaultLevel();
        if (p.y < water + 0.5f && water - ground > kDeepWater)
            return 0.0f;
    }
    // 3. The time he has left.
    const float r = record->getPhysical()->getManDownTimeLeft();
    // The negated form also rejects NaN, and the lower bound keeps the division by r below away
    // from zero.
    if (!(r >= 0.001f))
        return 0.0f;
    // 4. Reach time against time left.
    const float speed = patterns::maxSpeed(own);
    const float d = std::sqrt(support::squaredDistance(own->getPosition(), p));
    // At 30 m and a speed of 6 the bot needs 5 s. With 20 s left the value is 1 - 5 / 20 = 0.75;
    // with 4 s left the ratio is capped at 1 and the value is 0, so nobody is chosen whom the bot
    // would reach too late. A bot that cannot move gets 0 as well.
    float v = speed > 0.0f ? 1.0f - std::min(1.0f, (d / speed) / r) : 0.0f;
    if (!std::isfinite(v))
        return 0.0f;
    // 5.
    if (support::weightTableLists(bot, getIndex(), handle))
        v *= support::urgencyWeight(bot);
    // 6. A human player weighs ten times.
    const UnitInformation* unit = record->getUnit();
    if (unit && unit->hasControllingPlayer()) {
        // Outside the weight table a bot is worth at most 1, so a human at 0.2 becomes 2 and goes
        // ahead of every unlisted bot.
        IAIPlayer* player = support::playerOf(unit->getPlayerId());
        if (player && !player->isAI())
            v *= 10.0f;
    }
    return v;
}

float BBRevive::evaluateCandidates(Bot& bot, const std::vector<int>& candidates, int weaponIndex)
{
    float best = 0.0f;
    int target = -1;
    for (const int handle : candidates) {
        const float v = valueOf(bot, handle);
        if (v > best) {
            best = v;
            target = handle;
        }
    }
    if (target == -1)
        return setNone(bot);
    // 5.
    // A new plan only when the target changed, not at every pass.
    setReplan(bot, target != getTarget(bot));
    // Must follow the replan test, which compares with the target still stored from the last pass.
    // Set any earlier, a change would never be noticed.
    setTarget(bot, target);
    // The pattern keeps its own copy of the target, so it has to be updated together with the
    // behaviour's. This call also activates the pattern.
    revivePattern().setTarget(target, weaponIndex, bot);
    // The value only selects the soldier and does not enter the urgency: one chosen at 0.1 is as
    // urgent as one chosen at 0.9, given the same squad order factor.
    setUrgency(bot, kUrgency * squadOrderUrgency(bot, target, 1));
    return getUrgency(bot);
}

std::unique_ptr<BehaviourBuilder> makeReviveBuilder()
{
    return std::make_unique<SinglePatternBuilder<BBRevive, BBPRevive>>("BBPRevive");
}

} // namespace ai
