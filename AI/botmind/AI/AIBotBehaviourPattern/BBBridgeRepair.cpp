/*
 * Sends a bot with a repair item to the nearest marked site and has it work on the section there.
 * The behaviour's full pass picks the section, finds a reachable place beside it and stores both
 * in the pattern, which also activates the pattern; buildPlan() later reads those per-bot entries
 * and turns them into walking, tool selection and crouched work. A plan already running for the
 * same section is kept. The squad links the two halves: its work order steers the choice and
 * raises the urgency, and the plan reports the repair back as the member's activity.
 */
#include "AI/AIBotBehaviourPattern/BBBridgeRepair.h"

#include "AI/AIBotActionPlan/BAPALookAt.h"
#include "AI/AIBotActionPlan/BAPAMoveToDirect.h"
#include "AI/AIBotActionPlan/BAPAResetControls.h"
#include "AI/AIBotActionPlan/BAPATrigger.h"
#include "AI/AIBotActionPlan/BAPConditionLogic.h"
#include "AI/AIBotActionPlan/BAPInfoWrapper.h"
#include "AI/AIBotActionPlan/BAPOneStepCommands.h"
#include "AI/AIBotActionPlan/BAPSerial.h"
#include "AI/AIBotActionPlan/BAPSpatialConditions.h"
#include "AI/AIBotActionPlan/PlanContext.h"
#include "AI/AIBotActionPlan/PlayerInputAccess.h"
#include "AI/AIBotBehaviourPattern/PatternPlanRule.h"
#include "AI/AIBotBehaviourPattern/PatternQueries.h"
#include "AI/AIBotBehaviourPattern/WorkToolPlans.h"
#include "AI/AIBotBehaviourPattern/WorkToolQueries.h"
#include "AI/AIStrategicEntity/AIStrategicObjectManager.h"
#include "AI/AIStrategicEntity/BotSquad.h"
#include "AI/AIStrategicEntity/BotSquadManager.h"
#include "AI/AIStrategicEntity/BotSquadMember.h"
#include "AI/AIStrategicEntity/SquadWorld.h"
#include "AI/Interface/IAIObject.h"
#include "AI/Main/Bot.h"
#include "AI/Main/BotMessaging.h"
#include "AI/Main/InformationTypes.h"
#include "AI/Main/ObjectInformation.h"
#include "AI/Main/PhysicalInformation.h"
#include "AI/Main/WeaponInformation.h"

#include <cmath>

namespace ai {

namespace {

bool repairCarries(const ObjectInformation& object, InformationType type)
{
    return (object.getTypes() & informationTypeBit(type)) != 0;
}

BotSquad* repairSquadOf(const Bot& bot)
{
    const BotSquadMember* member = bot.getSquadMember();
    return member ? member->getSquad() : nullptr;
}

// Whether the bot's squad can reach the point (false without a squad
// member or the squads).
bool repairReachable(const Bot& bot, const math::Vec3& point)
{
    const BotSquadMember* member = bot.getSquadMember();
    BotSquadManager* squads = BotSquadManager::instance();
    // The finite test stands before the query, so a NaN or infinite point never reaches the
    // world's reachability test.
    return member && squads && math::isFiniteVector(point) &&
           squads->getWorld().isReachable(member->getPlayerId(), point);
}

} // namespace

// ---- The pattern.

BBPBridgeRepair::BBPBridgeRepair(int tag, int slotCount) : BehaviourPatternWithValue(tag, slotCount)
{
    // The base constructor cannot reach this class's override, so the arrays get their first size
    // here.
    BBPBridgeRepair::growArrays(static_cast<std::size_t>(getSlotCount()));
}

void BBPBridgeRepair::growArrays(std::size_t count)
{
    // Only ever grows: entries already stored for other bots survive, and new ones start at -1,
    // meaning no section and no tool.
    if (count <= m_sections.size())
        return;
    m_sections.resize(count, -1);
    m_toolIndexes.resize(count, -1);
    m_nearOrder.resize(count, 0);
    m_standingPoints.resize(count);
    m_edgePoints.resize(count);
}

void BBPBridgeRepair::setTarget(int section, int toolIndex, Bot& bot, bool nearOrder, const math::Vec3& standingPoint,
                                const math::Vec3& edgePoint)
{
    const int s = slot(bot);
    if (s >= 0) {
        m_sections[s] = section;
        m_toolIndexes[s] = toolIndex;
        m_nearOrder[s] = nearOrder ? 1 : 0;
        m_standingPoints[s] = standingPoint;
        m_edgePoints[s] = edgePoint;
    }
    // Runs even when the bot has no slot. The getters then answer -1, and buildPlan() gives no
    // plan for that tool index.
    activateFor(bot);
}

int BBPBridgeRepair::getSection(const Bot& bot) const
{
    return slotValue(m_sections, bot, -1);
}

int BBPBridgeRepair::getToolIndex(const Bot& bot) const
{
    return slotValue(m_toolIndexes, bot, -1);
}

bool BBPBridgeRepair::isNearOrder(const Bot& bot) const
{
    return slotValue(m_nearOrder, bot, std::uint8_t{0}) != 0;
}

math::Vec3 BBPBridgeRepair::getStandingPoint(const Bot& bot) const
{
    return slotValue(m_standingPoints, bot, math::Vec3());
}

math::Vec3 BBPBridgeRepair::getEdgePoint(const Bot& bot) const
{
    return slotValue(m_edgePoints, bot, math::Vec3());
}

BAPStatement* BBPBridgeRepair::buildPlan(Bot& bot)
{
    // 1. Inactive: no plan.
    if (clearWhenInactive(*this, bot))
        return nullptr;
    const int tag = getTag();
    const int section = getSection(bot);
    // 2. The running repair of the same section goes on.
    if (BAPStatement* kept = keptPlan(bot, tag)) {
        // The section is read back from the wrapper made at the end of this method. A kept plan of
        // another type casts to null and is rebuilt, as is one for another section. A changed tool
        // index or standing point alone does not rebuild it.
        const auto* wrapper = dynamic_cast<const BAPInfoWrapper::BAPInfoWrapperForTarget*>(kept);
        if (wrapper && wrapper->getTargetHandle() == section)
            return kept;
    }
    // 3.
    clearForNewPlan(bot);
    // 4.
    const ObjectInformation* own = plan::ownObject(bot);
    const ObjectInformation* target = plan::object(section);
    if (!own || !own->getUnit() || !target)
        return nullptr;
    // 5.
    bot.setInteractionTargetC(section);
    const int toolIndex = getToolIndex(bot);
    // The index was looked up in the full pass, which stores its result unchecked, so a bot
    // without a matching tool is turned away here.
    if (toolIndex == -1)
        return nullptr;
    // 6. The tool the soldier carries.
    const int seat = patterns::seatHandle(bot);
    const WeaponInformation* tool = patterns::weaponAt(plan::object(seat), toolIndex);
    if (!tool)
        return nullptr;
    // 7.
    BAPSerial* main = new BAPSerial(tag, -1);
    main->addStatement(new BAPAResetControls(true, true, true, tag));
    const std::uint64_t drive = patterns::driveControls(own);
    if (repairCarries(*own, ITSoldier)) {
        // 8.1 The first bot of the squad to take up the work order answers
        // it on the radio.
        BotSquad* squad = repairSquadOf(bot);
        // The flag is shared by the squad and is set before the radio is looked up, so one bot
        // uses up the answer even if it has no radio to send it.
        if (isNearOrder(bot) && squad && squad->leaderMarkerSet() && !squad->leaderMarkerUsed()) {
            squad->setLeaderMarkerUsed();
            if (BotMessaging* radio = bot.getMessaging())
                radio->send(6, 3, 3, 2.0, -1);
        }
        // 8.2 Walk to the standing point, select the tool, step onto the
        // edge and work on the section, crouched.
        const float speed = patterns::maxSpeed(own);
        const math::Vec3 edge = getEdgePoint(bot);
        main->addStatement(patterns::walkToStandingPoint(bot, *own, getStandingPoint(bot), tag));
        main->addStatement(patterns::selectTool(*tool, tag));
        // The goal is given as x and z only, so the height of the edge does not decide arrival.
        // The edge is the unraised point at the section's radius, while the standing point may lie
        // several steps further out.
        main->addStatement(new BAPAMoveToDirect(bot, edge, speed, speed,
                                                BAPConditionPosition::BAPConditionPosition2d(
                                                    math::Vec2(edge.x, edge.z), 1.0f),
                                                patterns::lowWord(drive), patterns::highWord(drive), tag));
        main->addStatement(new BAPAResetControls(true, false, false, tag));
        main->addStatement(patterns::workCrouched(
            *tool,
            new BAPALookAt(section, 0.0f, new BAPConditionFalse(), patterns::lookControls(own), tag, nullptr, 0.0f),
            tag));
    } else if (repairCarries(*own, ITGround)) {
        // 9. Out of the vehicle first; the next full pass finds the bot on
        // foot.
        BAPSerial* leave = new BAPSerial(tag, -1);
        leave->addStatement(new BAPATrigger(game::PIUse, new BAPConditionTrue(), new BAPConditionFalse(),
                                            patterns::inputMaskBit(game::PIUse), tag, 0.0, false));
        leave->addStatement(new BAPAICChangeVehicle(seat));
        main->addStatement(leave);
    }
    // 10.
    BAPSerial* root = new BAPSerial(tag, -1);
    root->addStatement(main);
    // The same activity number is passed to getOrderUrgency() in the full pass; the two must stay
    // equal for the squad's count of this work to match its rating.
    if (BotSquadMember* member = bot.getSquadMember())
        member->setActivity(BBBridgeRepair::kRepairActivity, target->getOwnHandle());
    // The section given here is what step 2 compares on the next call; without it the plan would
    // be rebuilt at every decision.
    BAPStatement* plan = new BAPInfoWrapper::BAPInfoWrapperForTarget(bot, section, true, false,
                                                                    static_cast<float>(toolIndex), 0.0f, root, tag);
    plan->setOwner(this);
    bot.resetInputs(true, true, true);
    return plan;
}

// ---- The behaviour.

BBBridgeRepair::BBBridgeRepair(int index, int evaluationLevel, BBPBridgeRepair* pattern, UrgencyCurve* curve,
                               BehaviourWeights modifiers, int slotCount)
    : Behaviour(std::move(modifiers), curve, slotCount)
{
    setIdentity(index, evaluationLevel, pattern);
    keepTargets();
}

bool BBBridgeRepair::isAllowedFor(ObjectInformation*, Bot& bot)
{
    return !bot.isAutoController();
}

float BBBridgeRepair::evaluateUrgency(Bot& bot, bool full, float scale)
{
    // The cast holds because the constructor accepts only this pattern type and hands it to
    // setIdentity.
    BBPBridgeRepair& pattern = *static_cast<BBPBridgeRepair*>(getPattern());
    // 1. Only a bot with a repair item.
    if (!bot.hasItemType4())
        return dropWork(bot);
    // 2. Cheap pass: the stored section while it exists.
    if (!full)
        return recheckTarget(bot, plan::object(getTarget(bot)) != nullptr);
    // 3.1 On foot or in a ground vehicle only.
    const ObjectInformation* own = plan::ownObject(bot);
    if (!own || !(repairCarries(*own, ITSoldier) || repairCarries(*own, ITGround)))
        return dropTarget(bot);
    // 3.2 Lying flat: nothing now, the section stays stored.
    if (repairCarries(*own, ITSoldier) && own->getSoldierPose() == 4)
        return holdTarget(bot);
    const math::Vec3 position = own->getPosition();
    const int side = plan::sideOf(bot);
    // 3.3 The tool the plan works with.
    const int toolIndex = patterns::weaponIndexOfType(patterns::seatObject(bot), 1);
    // 3.4 The squad's work order.
    BotSquad* squad = repairSquadOf(bot);
    // True only with a squad, which is what lets the near-order test below use the squad pointer
    // without another check.
    const bool ordered = squad && squad->leaderMarkerSet();
    // 3.5 The nearest marked site.
    const AIStrategicObjectManager* objects = AIStrategicObjectManager::getInstance();
    math::Vec3 direction;
    float distanceSquared = 0.0f;
    IAIObject* site =
        objects ? objects->findNearestTrackedObject(position, ordered, side, direction, distanceSquared) : nullptr;
    // The direction serves as both the offset to the edges and the search step. Near zero, each
    // test of a side would try almost the same point again. The negated comparison also rejects
    // NaN.
    if (!site || !math::isFiniteVector(direction) || !(direction.lengthSquared() > kMinDirectionSquared) ||
        !std::isfinite(distanceSquared))
        return dropTarget(bot);
    // 3.6, 3.7
    const int section = site->getKnowledgeHandle(1);
    const ObjectInformation* record = plan::object(section);
    if (!record)
        return dropTarget(bot);
    // Goes into findStandingPoint() as the section's centre and comes back as the place to stand,
    // so the order's distance must be measured before that call.
    math::Vec3 point = record->getPosition();
    const bool nearOrder =
        ordered && math::distanceSquared(point, squad->leaderMarker()) < kOrderNearSquared;
    // 3.8 Within 50 m, or 100 m near the work order.
    if (!(distanceSquared < (nearOrder ? kOrderedReachSquared : kReachSquared)) || section == -1)
        return dropTarget(bot);
    // 3.9
    math::Vec3 edge;
    if (!findStandingPoint(section, direction, bot, position, point, edge))
        return dropTarget(bot);
    // 3.10
    float urgency = scale * kUrgency;
    // Must come before the new target is stored; afterwards the two handles would be equal and a
    // change of section would never ask for a new plan.
    setReplan(bot, section != getTarget(bot));
    setTarget(bot, section);
    pattern.setTarget(section, toolIndex, bot, nearOrder, point, edge);
    const BotSquadManager* squads = BotSquadManager::instance();
    // The squads' answer is a factor: 0 cancels the urgency, as does a missing manager, though the
    // section stays stored and the pattern active.
    urgency *= squads ? squads->getOrderUrgency(bot.getSquadMember(), section, kRepairActivity, side) : 0.0f;
    if (nearOrder)
        urgency *= 2.0f;
    setUrgency(bot, urgency);
    return getUrgency(bot);
}

// Looks for a place on either side of the section along the direction and takes the one nearer the
// bot. On entry the point is the section's centre; on success it becomes the standing point and
// the edge is the matching side of the section. On failure both are left untouched.
bool BBBridgeRepair::findStandingPoint(int section, const math::Vec3& direction, Bot& bot,
                                       const math::Vec3& botPosition, math::Vec3& point, math::Vec3& edge)
{
    const ObjectInformation* record = plan::object(section);
    const PhysicalInformation* physical = record ? record->getPhysical() : nullptr;
    float radius = physical ? physical->getCollisionRadius() : 0.0f;
    // With a radius of 0 both edges fall on the centre, and the two searches still part because
    // they step in opposite ways.
    if (!std::isfinite(radius))
        radius = 0.0f;
    // With the centre at x = 100, direction (1, 0, 0) and radius 5, the edges lie at x = 105 and x
    // = 95. The first side then tries 105, 106, 107 and so on, the second 95, 94, 93, each raised
    // by the standing height.
    const math::Vec3 edgeA = point + direction * radius;
    const math::Vec3 edgeB = point - direction * radius;
    const math::Vec3 raise(0.0f, kStandingHeight, 0.0f);
    // Each side stepped outward until the squad can reach it.
    const auto search = [&](math::Vec3 candidate, const math::Vec3& step, math::Vec3& found) {
        // Tests before stepping, so the edge itself is the first candidate, and the limit keeps an
        // unreachable side from searching without end.
        for (int test = 0; test < kSideTests; ++test) {
            if (repairReachable(bot, candidate)) {
                found = candidate;
                return true;
            }
            candidate += step;
        }
        return false;
    };
    math::Vec3 a;
    math::Vec3 b;
    const bool hasA = search(edgeA + raise, direction, a);
    const bool hasB = search(edgeB + raise, direction * -1.0f, b);
    if (!hasA && !hasB)
        return false;
    // A lone reachable side wins whatever its distance. With both reachable the nearer is taken,
    // and an exact tie goes to the second side.
    const bool takeA = hasA && (!hasB || math::distanceSquared(a, botPosition) < math::distanceSquared(b, botPosition));
    point = takeA ? a : b;
    // The edge stays the original one, neither raised nor stepped outward, so the bot walks to the
    // reachable point first and then in towards the section.
    edge = takeA ? edgeA : edgeB;
    return true;
}

// ---- The builder.

std::unique_ptr<BehaviourBuilder> makeBridgeRepairBuilder()
{
    return std::make_unique<SinglePatternBuilder<BBBridgeRepair, BBPBridgeRepair>>("BBPBridgeRepair");
}

} // namespace ai
