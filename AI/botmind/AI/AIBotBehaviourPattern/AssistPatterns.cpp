/*
 * Turns a stored target, item and requester into a plan tree that the bot then runs step by step.
 * setTarget writes the three values into the bot's slot and activates the pattern; buildPlan later
 * reads them back and either keeps the running plan or builds a new one. buildPlan fixes the order
 * of the work and leaves the varying parts to the virtual buildSelf, buildApproach,
 * answerRequester and markTarget, which the repair pattern overrides. The per-slot arrays are the
 * shared state, so they have to be sized before a target is stored.
 */
#include "AI/AIBotBehaviourPattern/AssistPatterns.h"

#include "AI/AIBotActionPlan/BAPALookAt.h"
#include "AI/AIBotActionPlan/BAPAMergeSoldierInputs.h"
#include "AI/AIBotActionPlan/BAPAMoveToFinding.h"
#include "AI/AIBotActionPlan/BAPAMoveToObjectFinding.h"
#include "AI/AIBotActionPlan/BAPAResetControls.h"
#include "AI/AIBotActionPlan/BAPASoldierPose.h"
#include "AI/AIBotActionPlan/BAPATrigger.h"
#include "AI/AIBotActionPlan/BAPATriggerContinously.h"
#include "AI/AIBotActionPlan/BAPConditionLogic.h"
#include "AI/AIBotActionPlan/BAPConditionTime.h"
#include "AI/AIBotActionPlan/BAPFireConditions.h"
#include "AI/AIBotActionPlan/BAPIf.h"
#include "AI/AIBotActionPlan/BAPInfoWrapper.h"
#include "AI/AIBotActionPlan/BAPOneStepCommands.h"
#include "AI/AIBotActionPlan/BAPParallel.h"
#include "AI/AIBotActionPlan/BAPSerial.h"
#include "AI/AIBotActionPlan/BAPSpatialConditions.h"
#include "AI/AIBotActionPlan/BAPWeaponConditions.h"
#include "AI/AIBotActionPlan/BAPWhile.h"
#include "AI/AIBotActionPlan/PlanContext.h"
#include "AI/AIBotBehaviourPattern/PatternPlanRule.h"
#include "AI/AIBotBehaviourPattern/PatternQueries.h"
#include "AI/AIBotBehaviourPattern/SupportPlans.h"
#include "AI/AIBotBehaviourPattern/SupportQueries.h"
#include "AI/AIStrategicEntity/BotSquadMember.h"
#include "AI/Main/Bot.h"
#include "AI/Main/BotManager.h"
#include "AI/Main/BotMessaging.h"
#include "AI/Main/MobileInformation.h"
#include "AI/Main/ObjectInformation.h"
#include "AI/Main/PhysicalInformation.h"
#include "AI/Main/UnitInformation.h"
#include "AI/Main/WeaponInformation.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ai {

AssistPattern::AssistPattern(int tag, int slotCount, int requestKind, int activityKind)
    : BehaviourPatternWithValue(tag, slotCount), m_requestKind(requestKind), m_activityKind(activityKind)
{
    // The qualified name calls this class's version. A virtual call from a constructor would not
    // reach BBPRepairVehicle either, which is why that class sizes its own array in its own
    // constructor.
    AssistPattern::growArrays(static_cast<std::size_t>(getSlotCount()));
}

// The three arrays grow together because slot() checks a bot against the size of m_targets alone
// and the result then indexes all three. A smaller count changes nothing, so stored entries
// survive; new slots read -1.
void AssistPattern::growArrays(std::size_t count)
{
    if (count > m_targets.size()) {
        m_targets.resize(count, -1);
        m_items.resize(count, -1);
        m_requesters.resize(count, -1);
    }
}

void AssistPattern::setTarget(int handle, int itemIndex, int requesterPlayerId, Bot& bot)
{
    // A bot without a slot is neither stored nor activated. The values are written before the
    // activation, so an active pattern already has its target.
    const int s = slot(bot);
    if (s < 0)
        return;
    m_targets[static_cast<std::size_t>(s)] = handle;
    m_items[static_cast<std::size_t>(s)] = itemIndex;
    m_requesters[static_cast<std::size_t>(s)] = requesterPlayerId;
    activateFor(bot);
}

int AssistPattern::getTargetHandle(const Bot& bot) const
{
    const int s = slot(bot);
    return s < 0 ? -1 : m_targets[static_cast<std::size_t>(s)];
}

int AssistPattern::getItemIndex(const Bot& bot) const
{
    const int s = slot(bot);
    return s < 0 ? -1 : m_items[static_cast<std::size_t>(s)];
}

int AssistPattern::getRequester(const Bot& bot) const
{
    const int s = slot(bot);
    return s < 0 ? -1 : m_requesters[static_cast<std::size_t>(s)];
}

// Runs in a fixed order: drop or keep the running plan, clear, build the tree for the bot itself
// or for another patient, leave the marks, wrap the tree. A null result means the bot gets no plan
// from this pattern.
BAPStatement* AssistPattern::buildPlan(Bot& bot)
{
    // 1. Inactive: the running plan goes.
    if (clearWhenInactive(*this, bot))
        return nullptr;
    const int target = getTargetHandle(bot);
    const int item = getItemIndex(bot);
    const int requester = getRequester(bot);
    // 2. The running plan for the same patient stays; a patient who asked
    // again hears that help is coming.
    if (BAPStatement* running = support_plans::keptTargetPlan(bot, getTag(), target)) {
        // The radio request is looked up only for a known requester, and the reply goes out only
        // if takeFrom finds a request of this pattern's kind. The running plan is returned either
        // way.
        BotMessaging* radio = bot.getMessaging();
        if (requester >= 0 && radio && radio->takeFrom(m_requestKind, requester))
            support::sendRadio(bot, 6, 6, 3, 1.0, -1);
        return running;
    }
    // 3. A new plan.
    clearForNewPlan(bot);
    ObjectInformation* own = plan::ownObject(bot);
    ObjectInformation* patient = plan::object(target);
    // These checks follow the clear, so a patient that no longer exists leads to no plan, not to
    // the old one. The bot itself needs both unit and mobile information.
    if (!own || !own->getUnit() || !own->getMobile() || !patient)
        return nullptr;
    const int tag = getTag();
    const int ownHandle = plan::ownHandle(bot);
    BAPStatement* root = nullptr;
    // 5. The bot itself.
    if (target == ownHandle) {
        // Self use needs no walk, no distance and no radio answer, so the requester is not
        // consulted on this path.
        root = buildSelf(bot, item);
    } else {
        // 6. Another patient: the item's reach plus both bounds.
        const float bounds = support_plans::boundsOf(own) + support_plans::boundsOf(patient);
        const WeaponInformation* weapon = support::weaponAt(own, item);
        const float replenish = weapon ? static_cast<float>(weapon->getReplenishingAmmoValue()) : 0.0f;
        // Half the replenishing value plus the bounds of both objects: a value of 6 with bounds of
        // 2.5 gives 3 + 2.5 = 5.5. Without a weapon at the index only the bounds remain, and a sum
        // that is not finite becomes 0.
        float useDistance = 0.5f * replenish + bounds;
        if (!std::isfinite(useDistance))
            useDistance = 0.0f;
        // The radio answer goes in first and the approach last: the approach loops on a condition
        // that is always true, so a step added after it would not get its turn.
        BAPSerial* steps = new BAPSerial(tag, -1);
        if (requester >= 0)
            answerRequester(bot, requester, steps);
        steps->addStatement(new BAPAResetControls(true, true, true, tag));
        steps->addStatement(buildApproach(bot, target, item, useDistance, support_plans::usesPointApproach(*patient, plan::sideOf(bot))));
        root = steps;
    }
    // Done for self use as well, in which case the target is the bot's own handle.
    markTarget(bot, target);
    // 7. The squad member records the work.
    if (BotSquadMember* member = bot.getSquadMember())
        member->setActivity(m_activityKind, patient->getOwnHandle());
    // 8. The wrapper for the target.
    const UnitInformation* unit = patient->getUnit();
    // True only for another patient whose unit has no controlling player. A patient without unit
    // information gives false.
    const bool flag = target != ownHandle && unit && !unit->hasControllingPlayer();
    BAPStatement* wrapped =
        new BAPInfoWrapper::BAPInfoWrapperForTarget(bot, target, flag, false, static_cast<float>(item), -1.0f, root, tag);
    // The owner is set on the wrapper, since that is the statement handed back as the plan; the
    // tree inside it is left as built.
    wrapped->setOwner(this);
    // Resets the inputs before the new plan takes its first step, so that it does not start with
    // those of the plan before it.
    bot.resetInputs(true, true, true);
    return wrapped;
}

// Presses the item's select input once in place, beside a control reset and a pose. If the index
// yields no weapon, the plan is still built, with kNoInput as the input to press.
BAPStatement* AssistPattern::buildSelf(Bot& bot, int item)
{
    const int tag = getTag();
    const WeaponInformation* weapon = support::weaponAt(plan::ownObject(bot), item);
    const int activate = weapon ? weapon->getActivateInput() : support_plans::kNoInput;
    BAPSerial* root = new BAPSerial(tag, -1);
    root->addStatement(support_plans::parallel(tag, true,
                                {new BAPAResetControls(true, true, true, tag), new BAPASoldierPose(2, tag, false, -1),
                                 support_plans::press(activate, tag, true)}));
    return root;
}

// Builds an endless loop over one parallel block: walk, look at the patient, hold the pose, and
// use the item once the patient is within useDistance. Walking and looking stay in the block while
// the item is in use, so a patient who moves is followed.
BAPStatement* AssistPattern::buildApproach(Bot& bot, int target, int item, float useDistance, bool pointApproach)
{
    const int tag = getTag();
    const ObjectInformation* own = plan::ownObject(bot);
    const WeaponInformation* weapon = support::weaponAt(own, item);
    const int activate = weapon ? weapon->getActivateInput() : support_plans::kNoInput;
    // The control reset is added first and the input merge last, so that the two enclose the
    // statements that set inputs. Keep new statements between them.
    BAPParallel* approach = support_plans::parallel(tag, true, {});
    approach->addStatement(new BAPAResetControls(true, true, true, tag));
    approach->addStatement(new BAPAOverrideSensingAgent());
    approach->addStatement(support_plans::moveToPatient(bot, target, pointApproach, tag));
    approach->addStatement(support_plans::lookAt(bot, target, tag));
    approach->addStatement(new BAPASoldierPose(1, tag, false, target));
    BAPConditionAnd* near = new BAPConditionAnd();
    near->addCondition(new BAPConditionObjectDistance(target, useDistance, false, false, false));
    // The loop with the empty body does no work itself. It runs beside the press so that the
    // branch does not end as soon as the press does.
    BAPStatement* use =
        support_plans::parallel(tag, true, {support_plans::press(activate, tag, false),
                             BAPWhile::BAPWhileEx(new BAPConditionTrue(), support_plans::parallel(tag, true, {}), true, tag)});
    approach->addStatement(new BAPIf(near, use, nullptr, tag, false, false));
    approach->addStatement(new BAPAMergeSoldierInputs(tag));
    return BAPWhile::BAPWhileEx(new BAPConditionTrue(), approach, false, tag);
}

// root has to be a BAPSerial, because the cast is unchecked; buildPlan passes the serial it has
// just created. If no request is waiting, no message step is added.
void AssistPattern::answerRequester(Bot& bot, int requester, BAPStatement* root)
{
    BotMessaging* radio = bot.getMessaging();
    if (radio && radio->takeFrom(m_requestKind, requester))
        static_cast<BAPSerial*>(root)->addStatement(new BAPASendRadioMessage(6, 6, 2, 1.0f, getTag(), -1, false));
}

// ---- Repair.

namespace {
// The walk to a vehicle ends at the vehicle's place on the navigation data,
// which follows the vehicle only once it has moved some way: the distance
// at which the walk counts as ended allows for that much.
constexpr float kWalkEndAllowance = 0.5f;
} // namespace

// With an own radius of 0.4 and an arrival radius of 2.2 the result is max(1, 0.4, 2.2) + 0.5 =
// 2.7. A missing object or a radius that is not finite counts as 0, which leaves the 1 m minimum
// in force.
float BBPRepairVehicle::walkEndDistance(const ObjectInformation* own, const ObjectInformation& vehicle)
{
    // A soldier's path ends within the larger of 1 m, its own radius and the
    // arrival radius of the walk to the vehicle.
    const float ownRadius = own && std::isfinite(own->getCollisionRadius()) ? std::fabs(own->getCollisionRadius()) : 0.0f;
    const float arrival = BAPAMoveToObjectFinding::pathArrivalRadius(vehicle);
    // An infinite or maximal arrival radius would make the bot count as near from anywhere. The 0
    // returned instead tells buildApproach to leave this condition out.
    if (!std::isfinite(arrival) || arrival == std::numeric_limits<float>::max())
        return 0.0f;
    return std::max({1.0f, ownRadius, arrival}) + kWalkEndAllowance;
}

void BBPRepairVehicle::growArrays(std::size_t count)
{
    AssistPattern::growArrays(count);
    // The holders are allocated one by one, so growing the vector moves only the pointers. A
    // condition in a running plan keeps a raw pointer to its holder, and that address stays valid.
    while (m_itemWeapons.size() < count)
        m_itemWeapons.push_back(std::make_unique<WeaponVariable>());
}

// Like the base version but without the soldier pose.
BAPStatement* BBPRepairVehicle::buildSelf(Bot& bot, int item)
{
    const int tag = getTag();
    const WeaponInformation* weapon = support::weaponAt(plan::ownObject(bot), item);
    const int activate = weapon ? weapon->getActivateInput() : support_plans::kNoInput;
    BAPSerial* root = new BAPSerial(tag, -1);
    root->addStatement(support_plans::parallel(tag, true, {new BAPAResetControls(true, true, true, tag), support_plans::press(activate, tag, true)}));
    return root;
}

// Shares the reset, walk, look and merge frame with the base version but replaces the single press
// with select and fire. A point approach starts work by reach alone; a walk to the object also
// accepts the place where the walk ends and closes in first.
BAPStatement* BBPRepairVehicle::buildApproach(Bot& bot, int target, int item, float useDistance, bool pointApproach)
{
    const int tag = getTag();
    const ObjectInformation* own = plan::ownObject(bot);
    WeaponInformation* weapon = support::weaponAt(own, item);
    const int activate = weapon ? weapon->getActivateInput() : support_plans::kNoInput;
    const int fire = weapon ? weapon->getFireInput() : support_plans::kNoInput;
    // The holder the WeaponActive condition reads.
    const int s = slot(bot);
    WeaponVariable* holder =
        s >= 0 && static_cast<std::size_t>(s) < m_itemWeapons.size() ? m_itemWeapons[static_cast<std::size_t>(s)].get() : nullptr;
    // The holder belongs to the slot, not to the plan, so this changes what an earlier plan's
    // condition would read as well. buildPlan has cleared that plan before it gets here.
    if (holder)
        holder->set(weapon);

    BAPParallel* approach = support_plans::parallel(tag, true, {});
    approach->addStatement(new BAPAResetControls(true, true, true, tag));
    approach->addStatement(new BAPAOverrideSensingAgent());
    approach->addStatement(support_plans::moveToPatient(bot, target, pointApproach, tag));
    approach->addStatement(support_plans::lookAt(bot, target, tag));

    // The work: select the item, then fire it while the vehicle lies in front.
    BAPStatement* fireWhileInFront = new BAPIf(
        new BAPConditionObjectInFront(target, 0.0f, 0.1f),
        new BAPATriggerContinously(fire, new BAPConditionWeaponActive(holder), new BAPConditionFalse(),
                                   new BAPConditionFalse(), support_plans::maskOf(fire), tag, 0.0),
        nullptr, tag, false, false);
    BAPStatement* loop = BAPWhile::BAPWhileEx(
        new BAPConditionTrue(),
        support_plans::parallel(tag, true, {new BAPAOverrideSensingAgent(), support_plans::lookAt(bot, target, tag), fireWhileInFront}), true, tag);
    // Selecting and firing start side by side; the WeaponActive condition given to the trigger
    // ties the firing to the item being the active weapon.
    BAPStatement* work = support_plans::parallel(tag, true, {support_plans::press(activate, tag, false), loop});

    if (pointApproach) {
        BAPConditionAnd* near = new BAPConditionAnd();
        near->addCondition(new BAPConditionObjectDistance(target, useDistance, false, false, false));
        approach->addStatement(new BAPIf(near, work, nullptr, tag, false, false));
    } else {
        // Near: within the item's reach, or where the walk to the vehicle
        // ends. A repair item tells no reach, so its reach is the two
        // objects' bounds between their positions; the walk ends once the
        // bot is within 1.1 times the vehicle's radius of it in the ground
        // plane, which may lie beyond that reach (the radius is taken about
        // the vehicle's position, the bounds about their centres, and a
        // soldier's position stands higher): there the bot would wait for
        // ever.
        BAPConditionOr* near = new BAPConditionOr();
        near->addCondition(new BAPConditionObjectDistance(target, useDistance, false, false, false));
        const ObjectInformation* vehicle = plan::object(target);
        // A vehicle that cannot be found gives 0, and the near test then rests on the reach alone.
        const float walkEnd = vehicle ? walkEndDistance(own, *vehicle) : 0.0f;
        if (walkEnd > 0.0f)
            near->addCondition(new BAPConditionObjectDistance(target, walkEnd, false, true, false));
        // Close the last metres for half a second from the first step
        // near, then work.
        const float speed = patterns::maxSpeed(own);
        const std::uint64_t drive = patterns::driveControls(own);
        // The loop runs as long as half a second has not passed. The distance of 0 makes it head
        // for the vehicle itself, not for the edge of its reach.
        BAPStatement* closeIn = BAPWhile::BAPWhileEx(
            new BAPConditionNot(new BAPConditionTime(0.5, false, false)),
            new BAPAMoveToObjectFinding(bot, target, 0.0f, speed, speed, nullptr, patterns::lowWord(drive),
                                        patterns::highWord(drive), tag, nullptr, 0.0f, -1),
            false, tag);
        // A serial, so that the work waits for the closing move. The work loops without end and
        // has to come last.
        BAPSerial* steps = new BAPSerial(tag, -1);
        steps->addStatement(closeIn);
        steps->addStatement(work);
        approach->addStatement(new BAPIf(near, steps, nullptr, tag, false, false));
    }
    approach->addStatement(new BAPAMergeSoldierInputs(tag));
    return BAPWhile::BAPWhileEx(new BAPConditionTrue(), approach, false, tag);
}

void BBPRepairVehicle::answerRequester(Bot& bot, int requester, BAPStatement* root)
{
    BotMessaging* radio = bot.getMessaging();
    if (!radio)
        return;
    // Every request of this player is answered at once.
    bool taken = radio->takeFrom(3, requester);
    // takeFrom stands on the left of the || so that it runs even when an earlier kind was already
    // found; the other way round, short-circuiting would leave this request waiting. The same
    // holds for kind 10 below.
    taken = radio->takeFrom(4, requester) || taken;
    if (BotManager* manager = BotManager::instance())
        if (Bot* other = manager->getBotByPlayerId(requester))
            other->setInteractionFlagB(true);
    taken = radio->takeFrom(10, requester) || taken;
    // One message answers up to three requests. The flag on a requesting bot, in contrast, is set
    // above whether or not a request was found.
    if (taken)
        static_cast<BAPSerial*>(root)->addStatement(new BAPASendRadioMessage(6, 6, 2, 1.0f, getTag(), -1, false));
}

void BBPRepairVehicle::markTarget(Bot& bot, int target)
{
    bot.setAssociatedObjectA(target);
}

} // namespace ai
