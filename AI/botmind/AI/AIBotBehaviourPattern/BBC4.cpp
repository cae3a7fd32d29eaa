/*
 * Decides when a soldier bot lays or sets off its explosive charge, and builds the plan that does
 * it. A full pass of evaluateUrgency reads the bot's timed action: an active one means a charge is
 * out and leads to the detonate case, none leads to the laying case. The chosen case goes through
 * setTarget into per-slot arrays, which buildPlan reads back when it assembles the statements. The
 * two cases are linked through the timed action kept in the bot, not through any state of the
 * behaviour.
 */
#include "AI/AIBotBehaviourPattern/BBC4.h"

#include "AI/AIBotActionPlan/BAPAResetControls.h"
#include "AI/AIBotActionPlan/BAPATrigger.h"
#include "AI/AIBotActionPlan/BAPConditionLogic.h"
#include "AI/AIBotActionPlan/BAPConditionTime.h"
#include "AI/AIBotActionPlan/BAPIf.h"
#include "AI/AIBotActionPlan/BAPInfoWrapper.h"
#include "AI/AIBotActionPlan/BAPPlanControl.h"
#include "AI/AIBotActionPlan/BAPSerial.h"
#include "AI/AIBotActionPlan/BAPUtilityStatements.h"
#include "AI/AIBotActionPlan/BAPWeaponConditions.h"
#include "AI/AIBotActionPlan/PlanContext.h"
#include "AI/AIBotBehaviourPattern/PatternPlanRule.h"
#include "AI/AIBotBehaviourPattern/PlanVariable.h"
#include "AI/AIBotBehaviourPattern/WorkToolQueries.h"
#include "AI/AIStrategicEntity/AIStrategicObject.h"
#include "AI/AIStrategicEntity/AIStrategicObjectManager.h"
#include "AI/AIStrategicEntity/BotSquadManager.h"
#include "AI/AIStrategicEntity/SAI.h"
#include "AI/Main/AIMain.h"
#include "AI/Main/Bot.h"
#include "AI/Main/InformationTypes.h"
#include "AI/Main/ObjectInformation.h"
#include "AI/Main/WeaponInformation.h"

#include <cmath>

namespace ai {

namespace {

// The strategic object at the index, when there is one.
const StrategicEntity* objectiveAt(int index)
{
    const AIStrategicObjectManager* objects = AIStrategicObjectManager::getInstance();
    return objects && index >= 0 ? objects->getObject(index) : nullptr;
}

// A press of the input: start at once, never stopped.
BAPATrigger* press(int input, int tag, bool release)
{
    // Each call makes its own pair of conditions, so no two triggers share one. buildPlan passes
    // release as false when it selects a weapon and as true for the mode switch and the shot.
    return new BAPATrigger(input, new BAPConditionTrue(), new BAPConditionFalse(), patterns::inputMaskBit(input), tag,
                           0.0, release);
}

} // namespace

// ---- The pattern.

BBPC4::BBPC4(int tag, int slotCount) : BehaviourPatternWithValue(tag, slotCount)
{
    BBPC4::growArrays(static_cast<std::size_t>(getSlotCount()));
}

void BBPC4::growArrays(std::size_t count)
{
    // The three arrays share one length, so testing one is enough, and a smaller count never
    // shrinks them. New slots start with no detonation, no objective and no weapon.
    if (count <= m_objectives.size())
        return;
    m_detonate.resize(count, 0);
    m_objectives.resize(count, -1);
    m_weapons.resize(count, -1);
}

void BBPC4::setTarget(Bot& bot, bool detonate, int objective, int weaponIndex)
{
    // A bot without a slot gets nothing stored and no activation. The values are written before
    // activateFor, so activation finds the target complete.
    const int s = botSlotIn(m_objectives.size(), bot);
    if (s < 0)
        return;
    m_detonate[static_cast<std::size_t>(s)] = detonate ? 1 : 0;
    m_objectives[static_cast<std::size_t>(s)] = objective;
    m_weapons[static_cast<std::size_t>(s)] = weaponIndex;
    activateFor(bot);
}

bool BBPC4::getDetonate(const Bot& bot) const
{
    const int s = botSlotIn(m_detonate.size(), bot);
    return s >= 0 && m_detonate[static_cast<std::size_t>(s)] != 0;
}

int BBPC4::getObjective(const Bot& bot) const
{
    const int s = botSlotIn(m_objectives.size(), bot);
    return s < 0 ? -1 : m_objectives[static_cast<std::size_t>(s)];
}

int BBPC4::getWeaponIndex(const Bot& bot) const
{
    const int s = botSlotIn(m_weapons.size(), bot);
    return s < 0 ? -1 : m_weapons[static_cast<std::size_t>(s)];
}

BAPStatement* BBPC4::buildPlan(Bot& bot)
{
    // 1.
    if (clearWhenInactive(*this, bot)) {
        // The plan objects hold the variable that the plan's detonator condition points at, so
        // they are dropped along with the plan.
        bot.getPlanObjects().clear();
        return nullptr;
    }
    // 2.
    const int tag = getTag();
    // Returned before the plan objects are cleared, because the kept plan's condition still holds
    // a raw pointer into them.
    if (BAPStatement* kept = keptPlan(bot, tag))
        return kept;
    // 3.
    clearForNewPlan(bot);
    bot.getPlanObjects().clear();
    // 4.
    const ObjectInformation* own = plan::ownObject(bot);
    if (!own || !own->getUnit() || !own->getMobile())
        return nullptr;
    WeaponInformation* charge = patterns::weaponAt(own, getWeaponIndex(bot));
    if (!charge)
        return nullptr;
    const bool detonate = getDetonate(bot);
    // 5. The charge as the plan's conditions read it.
    auto holder = std::make_shared<WeaponVariable>(charge);
    // The shared pointer in the bot's list keeps the variable alive; the condition below receives
    // just the raw pointer.
    bot.getPlanObjects().push_back(holder);
    // 6.
    BAPSerial* root = new BAPSerial(tag, -1);
    root->addStatement(new BAPAResetControls(true, true, true, tag));
    root->addStatement(press(charge->getActivateInput(), tag, false));
    // The mode input is pressed only when the mode is wrong. To detonate, the condition is
    // negated: detonator off presses, detonator on skips. To lay it is the reverse, so a detonator
    // left on is switched back first.
    BAPCondition* detonatorOn = new BAPConditionDetonatorActive(holder.get());
    root->addStatement(new BAPIf(detonate ? new BAPConditionNot(detonatorOn) : detonatorOn,
                                 press(charge->getTemplateIntC(), tag, true), nullptr, tag, false, false));
    // Leaves 0.7 s between the mode switch and the shot. The wait stands outside the BAPIf, so it
    // also runs when no switch was needed.
    root->addStatement(new BAPAIdle(new BAPConditionTime(kSwitchTime, false, false), 0, 0, tag));
    root->addStatement(press(charge->getFireInput(), tag, true));
    // The last argument is true when laying and false when detonating. This step follows the shot
    // and decides which case the next full pass of evaluateUrgency finds.
    root->addStatement(new BAPAPlaceC4(BBC4::kPlacedCode, getObjective(bot), !detonate));
    if (const WeaponInformation* back = patterns::weaponAt(own, 2))
        root->addStatement(press(back->getActivateInput(), tag, false));
    // 7.
    BAPStatement* plan = new BAPInfoWrapper::BAPInfoWrapperForTarget(bot, -1, true, false,
                                                                     static_cast<float>(kWrapperWeapon), -1.0f, root, tag);
    plan->setOwner(this);
    // A kept plan has already returned above, so the inputs of a running plan are not reset here.
    bot.resetInputs(true, true, true);
    return plan;
}

// ---- The behaviour.

BBC4::BBC4(int index, int evaluationLevel, BBPC4* pattern, UrgencyCurve* curve, BehaviourWeights modifiers,
           int slotCount)
    : Behaviour(std::move(modifiers), curve, slotCount)
{
    setIdentity(index, evaluationLevel, pattern);
}

bool BBC4::isAllowedFor(ObjectInformation* record, Bot& bot)
{
    const ObjectInformation* own = record ? record : plan::ownObject(bot);
    return own && (own->getTypes() & informationTypeBit(ITSoldier)) != 0 && !bot.isAutoController();
}

float BBC4::setNone(Bot& bot)
{
    // Unlike the early exits of evaluateUrgency, which touch the urgency alone, this also drops
    // the pattern.
    getPattern()->deactivateFor(bot);
    setUrgency(bot, 0.0f);
    return 0.0f;
}

float BBC4::evaluateUrgency(Bot& bot, bool full, float)
{
    // 1., 2. The behaviour keeps no target between passes; the pattern
    // keeps its state through the cheap pass.
    if (!bot.hasItemType5() || !full) {
        setUrgency(bot, 0.0f);
        return 0.0f;
    }
    // 3.1
    const ObjectInformation* own = plan::ownObject(bot);
    const int index = patterns::weaponIndexOfType(own, kChargeType);
    if (index == -1) {
        setUrgency(bot, 0.0f);
        return 0.0f;
    }
    const int side = plan::sideOf(bot);
    AIMain* main = AIMain::instance();
    SAI* sai = main ? main->getSAI(side) : nullptr;
    if (!sai)
        return setNone(bot);
    // 3.2
    BotTimedAction action;
    bot.getTimedAction(action);
    const math::Vec3 position = own->getPosition();
    AIStrategicObject* objective = nullptr;
    if (action.active) {
        // 3.3 A charge is laid: blow it up when its objective is the one to
        // blow up and no player of the side stands near it.
        if (action.code != kPlacedCode)
            return setNone(bot);
        // The timed action keeps the objective's index as a float. The range is tested before the
        // cast because converting NaN or 2^31 and above to int is undefined; such values become
        // -1, which objectiveAt rejects. A stored 7.0 gives 7.
        const float stored = action.values[3];
        const int placedOn = std::isfinite(stored) && stored >= 0.0f && stored < 2147483647.0f
                                 ? static_cast<int>(stored) : -1;
        const math::Vec3 laidFrom(action.values[0], action.values[1], action.values[2]);
        math::Vec3 point;
        // The objective named for detonation must be the one the charge was laid on. The call also
        // fills point, but players of the side are looked for around laidFrom, the position kept
        // in the timed action.
        const BotSquadManager* squads = BotSquadManager::instance();
        if (!sai->findChargeObjectiveToDetonate(objective, point) || !objective || !objectiveAt(placedOn) ||
            objective->getIndex() != placedOn || !squads || !math::isFiniteVector(laidFrom) ||
            squads->isFriendlyNear(laidFrom, kFriendRadius, side))
            return setNone(bot);
        chargePattern().setTarget(bot, true, placedOn, index);
        setUrgency(bot, kUrgency);
        return getUrgency(bot);
    }
    // 3.4 No charge laid: lay one on the objective around the bot while the
    // charge has ammunition.
    const WeaponInformation* charge = patterns::weaponAt(own, index);
    // Ammunition is tested before the objective search, so an empty charge costs no search.
    if (!charge || charge->getClipAmmoTotal() <= 0 || !sai->findChargeObjectiveNear(objective, position) ||
        !objective)
        return setNone(bot);
    chargePattern().setTarget(bot, false, objective->getIndex(), index);
    setUrgency(bot, kUrgency);
    return getUrgency(bot);
}

namespace {

class C4Builder final : public BehaviourBuilder {
public:
    Behaviour* build(int index, const std::string& patternTypeName, int evaluationLevel, UrgencyCurve* curve,
                     BehaviourWeights modifiers) const override
    {
        // Refused before anything is allocated. Below, the pattern's tag is the behaviour's index
        // and both get the same slot count.
        if (!accepts(patternTypeName))
            return nullptr;
        const int slots = behaviourSlotCount();
        return new BBC4(index, evaluationLevel, new BBPC4(index, slots), curve, std::move(modifiers), slots);
    }
    bool accepts(const std::string& patternTypeName) const override { return patternTypeName == "BBPC4"; }
};

} // namespace

std::unique_ptr<BehaviourBuilder> makeC4Builder()
{
    return std::make_unique<C4Builder>();
}

} // namespace ai
