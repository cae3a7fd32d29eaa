/*
 * Sends a badly hurt soldier bot running from the enemies it sees while it uses its camouflage
 * weapon. On a full evaluation BBFlee checks health, ammunition and threat, sums a threat
 * direction and hands it to BBPFlee, which stores it in the bot's slot and is activated. buildPlan
 * later reads that direction, reverses it, searches for a point the path finding accepts and
 * assembles the statements that run and fire. The direction has to be stored before a plan is
 * built, and as a running plan is kept, a newer direction only matters for the next plan.
 */
#include "AI/AIBotBehaviourPattern/BBFlee.h"

#include "AI/AIBotActionPlan/BAPAMoveToFinding.h"
#include "AI/AIBotActionPlan/BAPATrigger.h"
#include "AI/AIBotActionPlan/BAPATriggerContinously.h"
#include "AI/AIBotActionPlan/BAPConditionLogic.h"
#include "AI/AIBotActionPlan/BAPConditionTime.h"
#include "AI/AIBotActionPlan/BAPOneStepCommands.h"
#include "AI/AIBotActionPlan/BAPParallel.h"
#include "AI/AIBotActionPlan/BAPSerial.h"
#include "AI/AIBotActionPlan/BAPWeaponConditions.h"
#include "AI/AIBotActionPlan/BAPWeaponStatements.h"
#include "AI/AIBotActionPlan/BAPWhile.h"
#include "AI/AIBotActionPlan/PlanContext.h"
#include "AI/AIBotActionPlan/PlayerInputAccess.h"
#include "AI/AIBotBehaviourPattern/PatternPlanRule.h"
#include "AI/AIBotBehaviourPattern/PatternQueries.h"
#include "AI/AIBotBehaviourPattern/WorkToolQueries.h"
#include "AI/AIPathFinding/NavMesh/PathFindingManager.h"
#include "AI/Main/AIRandomGenerator.h"
#include "AI/Main/Bot.h"
#include "AI/Main/BotManager.h"
#include "AI/Main/InformationTypes.h"
#include "AI/Main/MobileInformation.h"
#include "AI/Main/ObjectInformation.h"
#include "AI/Main/PhysicalInformation.h"
#include "AI/Main/TargetRecord.h"
#include "AI/Main/UnitInformation.h"
#include "AI/Main/WeaponInformation.h"
#include "Core/DebugMessage.h"

#include <cmath>

namespace ai {

namespace {

// Shared by buildPlan and getCamouflageAmmoShare, so the weapon whose ammunition is judged is of
// the same type as the one the plan selects.
constexpr int kCamouflageType = 6;

// A report of the camouflage weapon the plan cannot use, to the debug
// output.
void fleeReport(int line, const char* assertion, const char* text)
{
    // The line comes from the caller, because __LINE__ written here would give the same place for
    // each of the reports.
    core::DebugMessage(core::DLLog, __FILE__, line, assertion).stream() << text;
}

} // namespace

// ---- The pattern.

BBPFlee::BBPFlee(int tag, int slotCount) : BehaviourPatternWithValue(tag, slotCount)
{
    // A virtual call made by the base constructor cannot reach this override, so the two vectors
    // of this class get their size here, once they exist.
    BBPFlee::growArrays(static_cast<std::size_t>(getSlotCount()));
}

BBPFlee::~BBPFlee() = default;

// Both vectors grow together, so testing the size of one is enough. They never shrink. Growing
// moves the unique_ptrs but not the Holders they point to, so the addresses a running plan holds
// stay valid.
void BBPFlee::growArrays(std::size_t count)
{
    if (count <= m_directions.size())
        return;
    m_directions.resize(count);
    m_holders.resize(count);
}

// The direction is written before the activation, so an active pattern already has its value. A
// bot without a slot loses the direction but is still activated, and a direction that is not
// finite is replaced by the default vector.
void BBPFlee::setThreatDirection(const math::Vec3& direction, Bot& bot)
{
    const int s = botSlotIn(m_directions.size(), bot);
    if (s >= 0)
        m_directions[s] = math::isFiniteVector(direction) ? direction : math::Vec3();
    activateFor(bot);
}

math::Vec3 BBPFlee::getThreatDirection(const Bot& bot) const
{
    return slotValue(m_directions, bot, math::Vec3());
}

// Writes the point only on success; after false the caller's value is unchanged. The direction is
// expected to have unit length, as its length scales the distance.
bool BBPFlee::findFleePoint(const ObjectInformation& object, const math::Vec3& direction, math::Vec3& point)
{
    const math::Vec3 aim = object.getPosition() + kFleeDistance * direction;
    const MobileInformation* mobile = object.getMobile();
    const UnitInformation* unit = object.getUnit();
    IPathFinding* paths = pathFinding();
    AIRandomGenerator* random = aiRandom();
    if (!mobile || !unit || !paths || !random || !math::isFiniteVector(aim))
        return false;
    const int map = mobile->getVehicleNumber();
    const int kind = unit->getEquipmentType();
    for (int i = 0; i < kTries; ++i) {
        math::Vec3 candidate = aim;
        // The factor maps a 32-bit draw to 0 up to just below 1, and the rest stretches that to
        // -20 up to just below 20. A draw of 0 gives -20, and 2147483648 gives 0.5 * 40 - 20 = 0.
        // x and z use separate draws, so the candidates fill a square around the aim, not a
        // circle.
        candidate.x += static_cast<float>(random->nextUInt() * (1.0 / 4294967296.0) * 2.0 * kScatter - kScatter);
        candidate.z += static_cast<float>(random->nextUInt() * (1.0 / 4294967296.0) * 2.0 * kScatter - kScatter);
        float height = 0.0f;
        if (paths->isValidPosition(map, kind, candidate, true, height)) {
            // The height is an offset added to the candidate's y, not an absolute height. If it is
            // not finite, the candidate is still taken with the y of the aim.
            if (std::isfinite(height))
                candidate.y += height;
            point = candidate;
            return true;
        }
    }
    return false;
}

// Returns null when there is nothing to do or a requirement fails. The checks on object, weapon
// and slot come after clearForNewPlan and before the first statement is allocated, so an early
// return leaves no half-built plan behind.
BAPStatement* BBPFlee::buildPlan(Bot& bot)
{
    // 1. Inactive: no plan.
    if (clearWhenInactive(*this, bot))
        return nullptr;
    // 2. The running flight goes on.
    const int tag = getTag();
    if (BAPStatement* kept = keptPlan(bot, tag))
        return kept;
    // 3.
    clearForNewPlan(bot);
    // 4.
    const ObjectInformation* own = plan::ownObject(bot);
    if (!own || !own->getUnit() || !own->getMobile())
        return nullptr;
    // 5. The camouflage weapon, which must be selectable.
    const int camouflageIndex = patterns::weaponIndexOfType(own, kCamouflageType);
    if (camouflageIndex == -1) {
        fleeReport(__LINE__, "iChosenWeapon != -1", "Couldn't find the camouflage weapon");
        return nullptr;
    }
    WeaponInformation* camouflage = patterns::weaponAt(own, camouflageIndex);
    if (!camouflage) {
        fleeReport(__LINE__, "camouflageWeapon != 0", "Stupid weapon is NULL.");
        return nullptr;
    }
    // Without an activation input the weapon could not be selected, and the firing loop would work
    // with whatever the bot holds.
    if (camouflage->getActivateInput() == game::PINone) {
        fleeReport(__LINE__, "camouflageWeapon->getWeaponActivate() != io::PINone",
                   "No activation key for camouflage");
        return nullptr;
    }
    // The values the magazine condition reads live as long as this plan.
    const int s = botSlotIn(m_holders.size(), bot);
    if (s < 0)
        return nullptr;
    // The magazine condition below gets raw pointers into this object. Replacing it destroys the
    // previous Holders of the slot, so this must stay behind the keptPlan check: a plan that goes
    // on still reads the old ones.
    m_holders[s] = std::make_unique<Holders>();
    m_holders[s]->weapon.set(camouflage);
    // The count the magazine condition compares with, here an empty magazine.
    m_holders[s]->count.set(0);
    // 7. Run from the threats while firing the camouflage weapon.
    BAPParallel* run = BAPParallel::BAPParallelWithMode(tag, true, -1, false);
    math::Vec3 point;
    // The stored direction points towards the threats, and the factor -1 turns it away. With a
    // threat direction of (1, 0, 0) the aim lies 50 m along negative x. If no point is found, the
    // plan is built without movement and the bot only fires.
    if (findFleePoint(*own, getThreatDirection(bot) * -1.0f, point)) {
        const std::uint64_t drive = patterns::driveControls(own);
        auto* move = new BAPAMoveToFinding(bot, point, kRunSpeed, kRunSpeed, nullptr, patterns::lowWord(drive),
                                           patterns::highWord(drive), tag, kArrival, 0.0f);
        // The destination is published: the bot looks where it runs.
        move->setLook(bot, true, point, -1);
        run->addStatement(move);
    }
    const int fire = camouflage->getFireInput();
    // Both parts are negated, so firing goes on only while neither the magazine condition nor the
    // 4 s timer holds; whichever comes first ends the loop.
    BAPCondition* firing = new BAPConditionAnd(
        {new BAPConditionNot(new BAPConditionWeaponMagAmmo(&m_holders[s]->weapon, false, &m_holders[s]->count)),
         new BAPConditionNot(new BAPConditionTime(kFiringTime, false, false))});
    run->addStatement(BAPWhile::BAPWhileEx(
        firing,
        new BAPATriggerContinously(fire, new BAPConditionTrue(), nullptr, nullptr, patterns::inputMaskBit(fire), tag,
                                   0.0),
        false, tag));
    // 6.
    BAPSerial* root = new BAPSerial(tag, -1);
    // The order matters: the weapon has to be changed before the parallel part starts to fire, and
    // the turn lock is taken before the run and released as the last statement, after the switch
    // to the other weapon.
    root->addStatement(new BAPAChangeWeapon(bot, camouflageIndex, tag));
    root->addStatement(new BAPAICTurnLock(true));
    root->addStatement(run);
    // A bot with nothing at index 2 gets no switch, and the rest of the plan is unchanged.
    if (const WeaponInformation* back = patterns::weaponAt(own, 2)) {
        const int activate = back->getActivateInput();
        root->addStatement(new BAPATrigger(activate, new BAPConditionTrue(), nullptr, patterns::inputMaskBit(activate),
                                           tag, 0.0, false));
    }
    root->addStatement(new BAPAICTurnLock(false));
    root->setOwner(this);
    // 8.
    bot.resetInputs(true, true, true);
    return root;
}

// ---- The behaviour.

BBFlee::BBFlee(int index, int evaluationLevel, BBPFlee* pattern, UrgencyCurve* curve, BehaviourWeights modifiers,
               int slotCount)
    : Behaviour(std::move(modifiers), curve, slotCount)
{
    setIdentity(index, evaluationLevel, pattern);
}

// Judges the given record, or the bot's own object when there is none. Without either the answer
// is false.
bool BBFlee::isAllowedFor(ObjectInformation* record, Bot& bot)
{
    const ObjectInformation* own = record ? record : plan::ownObject(bot);
    return own && (own->getTypes() & informationTypeBit(ITSoldier)) != 0 && !bot.isAutoController();
}

float BBFlee::getCamouflageAmmoShare(const ObjectInformation& object)
{
    const WeaponInformation* camouflage =
        patterns::weaponAt(&object, patterns::weaponIndexOfType(&object, kCamouflageType));
    if (!camouflage)
        return 0.0f;
    const int capacity = camouflage->getAmmoCapacity();
    // No capacity: nothing to share (the quotient would not be a number).
    if (capacity == 0)
        return 0.0f;
    // For example, 30 rounds in the clips with a capacity of 40 give 0.75, which passes the 0.7
    // limit of evaluateUrgency; 20 rounds give 0.5 and do not.
    const float share = static_cast<float>(camouflage->getClipAmmoTotal()) / static_cast<float>(capacity);
    return std::isfinite(share) ? share : 0.0f;
}

// Each direction is normalised before weighting, so distance plays no part, and opposite threats
// cancel out. A human of strength 0.5 towards positive x adds 1.5, a bot of strength 1 towards
// negative x that has selected something else takes 1 away, and the sum of 0.5 still points to
// positive x.
math::Vec3 BBFlee::sumThreatDirection(const Bot& bot, const ObjectInformation& own)
{
    math::Vec3 sum;
    const std::map<int, TargetRecord>* records = bot.getSensingRecords();
    const PhysicalInformation* physical = own.getPhysical();
    if (!records || !physical)
        return sum;
    const int kind = physical->getStrengthType();
    const math::Vec3 position = own.getPosition();
    const BotManager* bots = BotManager::instance();
    for (const auto& [key, record] : *records) {
        (void)key;
        if (!record.has(TFVisible) || !record.has(TFHadSide))
            continue;
        const ObjectInformation* target = plan::object(record.handle);
        const UnitInformation* unit = target ? target->getUnit() : nullptr;
        if (!unit)
            continue;
        const std::vector<float>& strengths = unit->getStrengthPerCombatType();
        // The strengths are indexed by the bot's own strength type, so a target without an entry
        // for it is left out.
        if (kind < 0 || static_cast<std::size_t>(kind) >= strengths.size())
            continue;
        float weight = strengths[static_cast<std::size_t>(kind)];
        const Bot* other = bots ? bots->getBotByPlayerId(target->getPlayerId()) : nullptr;
        // A target that no bot is found for counts as human. Without a bot manager this applies to
        // every target.
        if (!other)
            weight *= kHumanWeight;
        else if (other->getSelectedObject() == bot.getVehicleHandle())
            weight *= kSelectingBotWeight;
        const math::Vec3 toward = math::normalised(target->getPosition() - position);
        const math::Vec3 next = sum + weight * toward;
        // A weight or position that is not a finite number adds nothing.
        if (std::isfinite(weight) && math::isFiniteVector(next))
            sum = next;
    }
    return sum;
}

// The pattern is given its direction before the urgency is raised. When not all conditions hold,
// standDown decides the result.
float BBFlee::evaluateUrgency(Bot& bot, bool full, float)
{
    // The cast relies on the constructor, which accepts only a BBPFlee as the pattern.
    BBPFlee& pattern = *static_cast<BBPFlee*>(getPattern());
    // 1. Only a bot with a camouflage item.
    if (!bot.hasItemType6())
        return dropWork(bot);
    // 2.
    if (!full)
        return getUrgency(bot);
    // 3. Badly hurt, well camouflaged and under threat.
    const ObjectInformation* own = plan::ownObject(bot);
    const PhysicalInformation* physical = own ? own->getPhysical() : nullptr;
    // physical is tested first: it is null whenever own is, so own is dereferenced only when it
    // exists. The limits are strict, so a health share of 0.25, an ammunition share of 0.75 and a
    // threat of 12 lead to flight, while a threat of exactly 10 does not.
    const bool flees = physical && physical->getHealthShare() < kHealthBelow &&
                       getCamouflageAmmoShare(*own) > kCamouflageAbove && bot.getSensingValueB() > kThreatAbove;
    if (flees) {
        // 4, 5.
        pattern.setThreatDirection(math::normalised(sumThreatDirection(bot, *own)), bot);
        setUrgency(bot, kUrgency);
        return getUrgency(bot);
    }
    // 6.
    return standDown(bot);
}

// ---- The builder.

std::unique_ptr<BehaviourBuilder> makeFleeBuilder()
{
    return std::make_unique<SinglePatternBuilder<BBFlee, BBPFlee>>("BBPFlee");
}

} // namespace ai
