/*
 * Scans what a fast-moving vehicle's bot senses for an enemy soldier to drive over, and turns the
 * find into a drive plan. A full evaluation pass walks the sensing records, keeps the first
 * soldier that passes the checks as the bot's target, sets the urgency and hands the target to the
 * pattern, which also activates it. When a plan is asked for, the pattern reads that stored handle
 * and either keeps the running drive at the same soldier or builds a new one. Behaviour and
 * pattern each hold their own per-slot copy of the handle.
 */
#include "AI/AIBotBehaviourPattern/BBRunOverSoldier.h"

#include "AI/AIBotActionPlan/BAPARunOverObject.h"
#include "AI/AIBotActionPlan/BAPInfoWrapper.h"
#include "AI/AIBotActionPlan/PlanContext.h"
#include "AI/AIBotBehaviourPattern/PatternPlanRule.h"
#include "AI/AIBotBehaviourPattern/PatternQueries.h"
#include "AI/AIPathFinding/NavMesh/IPathFinding.h"
#include "AI/AIPathFinding/NavMesh/PathFindingManager.h"
#include "AI/Main/Bot.h"
#include "AI/Main/InformationTypes.h"
#include "AI/Main/MobileInformation.h"
#include "AI/Main/ObjectInformation.h"
#include "AI/Main/PhysicalInformation.h"
#include "AI/Main/TargetRecord.h"
#include "AI/Main/UnitInformation.h"

#include <algorithm>
#include <cmath>

namespace ai {

// ---- The pattern.

BBPRunOverSoldier::BBPRunOverSoldier(int tag, int slotCount) : BehaviourPatternWithValue(tag, slotCount)
{
    // The base constructor sizes only the active flags, and growSlots does nothing until a larger
    // count arrives, so the target array has to be sized here.
    BBPRunOverSoldier::growArrays(static_cast<std::size_t>(getSlotCount()));
}

void BBPRunOverSoldier::growArrays(std::size_t count)
{
    if (m_targets.size() < count)
        m_targets.resize(count, -1);
}

void BBPRunOverSoldier::setTarget(Bot& bot, int handle)
{
    const int slot = botSlotIn(m_targets.size(), bot);
    if (slot >= 0)
        m_targets[static_cast<std::size_t>(slot)] = handle;
    // Outside the slots both the store and the activation do nothing, so such a bot stays
    // inactive.
    activateFor(bot);
}

int BBPRunOverSoldier::getStoredTarget(const Bot& bot) const
{
    const int slot = botSlotIn(m_targets.size(), bot);
    return slot >= 0 ? m_targets[static_cast<std::size_t>(slot)] : -1;
}

BAPStatement* BBPRunOverSoldier::buildPlan(Bot& bot)
{
    using ForTarget = BAPInfoWrapper::BAPInfoWrapperForTarget;
    // 1.
    if (clearWhenInactive(*this, bot))
        return nullptr;
    const int tag = getTag();
    const int target = getStoredTarget(bot);
    // 2. The running drive at the same soldier stays.
    BAPStatement* running = bot.getCurrentPlan();
    // The tag and the wrapper's target must both match. Handing back the same pointer lets
    // Behaviour::buildPlan see that nothing was replaced, and skips the input reset below.
    if (running && bot.isPlanRunning() && running->getTag() == tag) {
        const auto* wrapper = dynamic_cast<const ForTarget*>(running);
        if (wrapper && wrapper->getTargetHandle() == target)
            return running;
    }
    // 3.
    deleteRunningPlan(bot);
    const ObjectInformation* own = plan::ownObject(bot);
    if (!own || !own->getUnit() || !own->getMobile())
        return nullptr;
    // 4.
    const std::uint64_t drive = patterns::driveControls(own);
    // The control mask goes in as two halves. The tag given to the wrapper is the one step 2
    // compares at the next call.
    BAPStatement* plan =
        new ForTarget(bot, target, true, false, static_cast<float>(kWrapperWeapon), -1.0f,
                      new BAPARunOverObject(target, patterns::lowWord(drive), patterns::highWord(drive), tag), tag);
    bot.resetInputs(true, true, true);
    // Behaviour::buildPlan makes the behaviour the owner once this plan is returned to it.
    plan->setOwner(this);
    return plan;
}

// ---- The behaviour.

BBRunOverSoldier::BBRunOverSoldier(int index, int evaluationLevel, BBPRunOverSoldier* pattern, UrgencyCurve* curve,
                                   BehaviourWeights modifiers, int slotCount)
    : Behaviour(std::move(modifiers), curve, slotCount)
{
    setIdentity(index, evaluationLevel, pattern);
    // Without this the target array stays empty: setTarget would store nothing and getTarget would
    // answer -1.
    keepTargets();
}

bool BBRunOverSoldier::isAllowedFor(ObjectInformation*, Bot& bot)
{
    return !bot.isAutoController();
}

bool BBRunOverSoldier::straightWalk(const ObjectInformation& own, const math::Vec3& point)
{
    const MobileInformation* mobile = own.getMobile();
    const UnitInformation* unit = own.getUnit();
    IPathFinding* paths = pathFinding();
    if (!mobile || !unit || !paths || !math::isFiniteVector(point))
        return false;
    // These three are only there for the call; the answer is its yes or no.
    math::Vec3 reached;
    int last = -1;
    int material = 0;
    return paths->walkFromObject(mobile->getOwnPathState(), false, mobile->getVehicleNumber(), point, reached, last,
                                 unit->getEquipmentType(), -1, 0.0f, kAvoidedMaterial, material, false);
}

// Runs the cheap checks first and leaves the walk over the navigation mesh for soldiers that
// passed all of them.
bool BBRunOverSoldier::qualifies(const Bot& bot, const ObjectInformation& own, int handle) const
{
    // 2. A soldier,
    const ObjectInformation* soldier = plan::object(handle);
    if (!soldier || (soldier->getTypes() & informationTypeBit(ITSoldier)) == 0)
        return false;
    // 3. of another side than the bot's (side 0 is nobody's enemy),
    const int side = soldier->getSide();
    if (side == 0 || side == plan::sideOf(bot))
        return false;
    // 4. alive and on his feet,
    const PhysicalInformation* physical = soldier->getPhysical();
    const MobileInformation* mobile = soldier->getMobile();
    if (!physical || !(physical->getHealthShare() > 0.0f) || !mobile)
        return false;
    // 5. ahead of the vehicle and within reach,
    const math::Vec3 d = soldier->getPosition() - own.getPosition();
    const float distance = d.length();
    // Guards the division below against a soldier at the vehicle's own position; the negated form
    // also turns away a distance that is not a number.
    if (!(distance > 0.0001f))
        return false;
    // The cosine of the angle off the vehicle's nose. On level ground a soldier 30 m ahead and 10
    // m aside gives 30 / 31.6 = 0.95 and passes; one 10 m ahead and 10 m aside gives 0.71 and
    // fails.
    const float ahead = math::Vec3::dot(d / distance, own.getForwardAxis());
    if (!(ahead >= kAhead) || !(std::max(distance, kNearest) <= kReach))
        return false;
    // 6. placed on the vehicle's map,
    const MobileInformation* ownMobile = own.getMobile();
    // The soldier's place is looked up for the vehicle's number, not his own, because the straight
    // drive is tested on that map.
    const MobilePathRecord& record = mobile->getPathState(ownMobile->getVehicleNumber());
    if (record.idA == -1 || record.idB == -1)
        return false;
    // 7. and a straight drive away.
    return straightWalk(own, record.position);
}

float BBRunOverSoldier::evaluateUrgency(Bot& bot, bool full, float)
{
    // 1.
    if (!full) {
        // The cheap pass keeps the urgency of the last full pass.
        setReplan(bot, false);
        return getUrgency(bot);
    }
    // 2. Fast enough to hurt. A new plan is asked for only when another
    // soldier is chosen.
    setUrgency(bot, 0.0f);
    setReplan(bot, false);
    const ObjectInformation* own = plan::ownObject(bot);
    const MobileInformation* mobile = own ? own->getMobile() : nullptr;
    // A vehicle that is too slow leaves with urgency 0 and no replan request; its stored target
    // stays as it was.
    if (!mobile || !(mobile->getSpeed() >= kMinSpeed))
        return 0.0f;
    // 3. The first soldier that qualifies.
    if (const std::map<int, TargetRecord>* records = bot.getSensingRecords()) {
        // The map runs in ascending key order and the first match wins, not the nearest: with keys
        // 3 at 40 m and 7 at 10 m both qualifying, 3 is taken.
        for (const auto& entry : *records) {
            const TargetRecord& record = entry.second;
            if (!record.has(TFVisible) || !record.has(TFHadSide) || record.has(TFOutOfSight))
                continue;
            if (qualifies(bot, *own, record.handle)) {
                // Has to come before setTarget, which overwrites the old handle. With 12 stored,
                // finding 12 again asks for nothing, while finding 15 asks for a new plan.
                setReplan(bot, record.handle != getTarget(bot));
                setTarget(bot, record.handle);
                setUrgency(bot, kUrgency);
                break;
            }
        }
    }
    // 4. The soldier last chosen goes to the pattern in every full pass.
    static_cast<BBPRunOverSoldier*>(getPattern())->setTarget(bot, getTarget(bot));
    return getUrgency(bot);
}

std::unique_ptr<BehaviourBuilder> makeRunOverSoldierBuilder()
{
    return std::make_unique<SinglePatternBuilder<BBRunOverSoldier, BBPRunOverSoldier>>("BBPRunOverSoldier");
}

} // namespace ai
