/*
 * Turns the nearest workable mine into a plan for one bot. A full evaluation searches for a mine,
 * works out where to stand, and writes mine, tool and both points into the bot's slot of the
 * pattern, which also activates it. buildPlan later reads that slot back, so it has nothing to
 * build until an evaluation has stored a target. The bot's interaction value links the two halves:
 * while it is not -1, full evaluations return the stored urgency and do not search again.
 */
#include "AI/AIBotBehaviourPattern/BBDefuseMines.h"

#include "AI/AIBotActionPlan/BAPAResetControls.h"
#include "AI/AIBotActionPlan/BAPATrigger.h"
#include "AI/AIBotActionPlan/BAPConditionLogic.h"
#include "AI/AIBotActionPlan/BAPDataStatements.h"
#include "AI/AIBotActionPlan/BAPInfoWrapper.h"
#include "AI/AIBotActionPlan/BAPOneStepCommands.h"
#include "AI/AIBotActionPlan/BAPParallel.h"
#include "AI/AIBotActionPlan/BAPSerial.h"
#include "AI/AIBotActionPlan/PlanContext.h"
#include "AI/AIBotActionPlan/PlayerInputAccess.h"
#include "AI/AIBotBehaviourPattern/PatternPlanRule.h"
#include "AI/AIBotBehaviourPattern/PatternQueries.h"
#include "AI/AIBotBehaviourPattern/WorkToolPlans.h"
#include "AI/AIBotBehaviourPattern/WorkToolQueries.h"
#include "AI/AIPathFinding/NavMesh/PathFindingManager.h"
#include "AI/Interface/IAIGame.h"
#include "AI/Main/AIInterfaceTable.h"
#include "AI/Main/Bot.h"
#include "AI/Main/InformationTypes.h"
#include "AI/Main/MineManager.h"
#include "AI/Main/MobileInformation.h"
#include "AI/Main/ObjectInformation.h"
#include "AI/Main/UnitInformation.h"
#include "AI/Main/WeaponInformation.h"

#include <cmath>
#include <vector>

namespace ai {

// ---- The pattern.

BBPDefuseMines::BBPDefuseMines(int tag, int slotCount) : BehaviourPatternWithValue(tag, slotCount)
{
    // The call names its class because virtual dispatch does not reach overrides of further
    // derived classes during construction. The base constructor cannot run this override either,
    // so the arrays get their first size here.
    BBPDefuseMines::growArrays(static_cast<std::size_t>(getSlotCount()));
}

void BBPDefuseMines::growArrays(std::size_t count)
{
    // The arrays only grow. All four keep the same length, which lets slot() test an index against
    // m_mineIds alone and use it for the others.
    if (count <= m_mineIds.size())
        return;
    // New slots start at -1, which buildPlan reads as no mine and no tool; existing slots keep
    // their values.
    m_mineIds.resize(count, -1);
    m_toolIndexes.resize(count, -1);
    m_minePoints.resize(count);
    m_standingPoints.resize(count);
}

void BBPDefuseMines::setTarget(int mineId, int toolIndex, Bot& bot, const math::Vec3& minePoint,
                               const math::Vec3& standingPoint)
{
    const int s = slot(bot);
    // A bot outside the slots stores nothing, yet the activation below still runs for it. The
    // getters then return their fallbacks, and buildPlan ends without a plan because the mine id
    // is -1.
    if (s >= 0) {
        m_mineIds[s] = mineId;
        m_toolIndexes[s] = toolIndex;
        m_minePoints[s] = minePoint;
        m_standingPoints[s] = standingPoint;
    }
    activateFor(bot);
}

int BBPDefuseMines::getMineId(const Bot& bot) const
{
    return slotValue(m_mineIds, bot, -1);
}

int BBPDefuseMines::getToolIndex(const Bot& bot) const
{
    return slotValue(m_toolIndexes, bot, -1);
}

math::Vec3 BBPDefuseMines::getMinePoint(const Bot& bot) const
{
    return slotValue(m_minePoints, bot, math::Vec3());
}

math::Vec3 BBPDefuseMines::getStandingPoint(const Bot& bot) const
{
    return slotValue(m_standingPoints, bot, math::Vec3());
}

// Returns the plan already running when it is for the stored mine, a new plan, or null when
// something needed is absent. The numbered order matters: the kept plan is looked for before
// clearForNewPlan.
BAPStatement* BBPDefuseMines::buildPlan(Bot& bot)
{
    // 1. Inactive: no plan.
    if (clearWhenInactive(*this, bot))
        return nullptr;
    const int tag = getTag();
    const int mine = getMineId(bot);
    // 2. The running work on the same mine goes on.
    if (BAPStatement* kept = keptPlan(bot, tag)) {
        const auto* wrapper = dynamic_cast<const BAPInfoWrapperDefuseMines*>(kept);
        // Only the mine id is compared. A changed tool index or standing point for the same mine
        // therefore does not interrupt the running work.
        if (wrapper && wrapper->getMineHandle() == mine)
            return kept;
    }
    // 3.
    clearForNewPlan(bot);
    // 4.
    const ObjectInformation* own = plan::ownObject(bot);
    // Both 0 and -1 count as no mine here, whereas the slot's own empty value is just -1.
    if (!own || !own->getUnit() || mine == 0 || mine == -1)
        return nullptr;
    const int toolIndex = getToolIndex(bot);
    if (toolIndex == -1)
        return nullptr;
    // 5. The tool the soldier carries.
    const int seat = patterns::seatHandle(bot);
    // The index refers to the weapons of the seat object, the same object evaluateUrgency searched
    // for the tool. It is resolved again here, and a null result ends without a plan.
    const WeaponInformation* tool = patterns::weaponAt(plan::object(seat), toolIndex);
    if (!tool)
        return nullptr;
    // 6.
    BAPSerial* main = new BAPSerial(tag, -1);
    // Added first to the serial plan, ahead of the walking or leaving steps that set controls of
    // their own.
    main->addStatement(new BAPAResetControls(true, true, true, tag));
    if ((own->getTypes() & informationTypeBit(ITSoldier)) != 0) {
        // 7. Walk to the standing point, select the tool and work on the
        // mine, crouched and looking at it.
        const std::uint64_t look = patterns::lookControls(own);
        main->addStatement(patterns::walkToStandingPoint(bot, *own, getStandingPoint(bot), tag));
        main->addStatement(patterns::selectTool(*tool, tag));
        // The look statement gets a condition that is constantly false, so that condition never
        // ends it. The soldier's look controls are one 64-bit mask, passed on as its low and high
        // words.
        main->addStatement(patterns::workCrouched(*tool,
                                                  new BAPALookAtPoint(getMinePoint(bot), 0.0f, new BAPConditionFalse(),
                                                                      patterns::lowWord(look), patterns::highWord(look),
                                                                      tag),
                                                  tag));
    } else {
        // 8. Out of the vehicle first.
        BAPParallel* leave = new BAPParallel(tag, -1, false);
        leave->addStatement(new BAPAICChangeVehicle(seat));
        leave->addStatement(new BAPATrigger(game::PIUse, new BAPConditionTrue(), new BAPConditionFalse(),
                                            patterns::inputMaskBit(game::PIUse), tag, 0.0, false));
        main->addStatement(leave);
    }
    // 9. The wrapper marks the bot busy with the mine while the plan lives.
    BAPSerial* root = new BAPSerial(tag, -1);
    root->addStatement(main);
    // The wrapper carries the mine id that the kept-plan test above reads through getMineHandle.
    // Without it as the outermost statement, the dynamic_cast would fail and the plan would be
    // rebuilt at the next call.
    BAPStatement* plan = new BAPInfoWrapperDefuseMines(bot, mine, root, tag);
    plan->setOwner(this);
    bot.resetInputs(true, true, true);
    return plan;
}

// ---- The behaviour.

BBDefuseMines::BBDefuseMines(int index, int evaluationLevel, BBPDefuseMines* pattern, UrgencyCurve* curve,
                             BehaviourWeights modifiers, int slotCount)
    : Behaviour(std::move(modifiers), curve, slotCount)
{
    setIdentity(index, evaluationLevel, pattern);
    keepTargets();
}

bool BBDefuseMines::isAllowedFor(ObjectInformation*, Bot& bot)
{
    return !bot.isAutoController();
}

// Common exit of a full pass that finds no mine. Resetting the interaction value matters because
// any other value makes later full passes return at step 3.2 before they search.
float BBDefuseMines::noMine(Bot& bot)
{
    bot.setInteractionValue(-1);
    return dropTarget(bot);
}

// Returns the bot's urgency for mine clearing. The cheap pass only rechecks the stored target; the
// full pass searches, and on success stores target, pattern values and urgency together.
float BBDefuseMines::evaluateUrgency(Bot& bot, bool full, float scale)
{
    BBPDefuseMines& pattern = *static_cast<BBPDefuseMines*>(getPattern());
    // 1. Only a bot with a repair item.
    if (!bot.hasItemType4())
        return dropWork(bot);
    // 2. Cheap pass: the stored mine.
    if (!full)
        return recheckTarget(bot, getTarget(bot) != -1);
    // Reset after the cheap pass has returned, so cheap passes leave the count of the last full
    // pass intact. A full pass that returns before the loop leaves it at 0.
    m_lastAsks = 0;
    const ObjectInformation* own = plan::ownObject(bot);
    if (!own)
        return noMine(bot);
    // 3.1 Lying flat: nothing now.
    if ((own->getTypes() & informationTypeBit(ITSoldier)) != 0 && own->getSoldierPose() == 4)
        return holdTarget(bot);
    // 3.2 A clearing plan under way keeps its urgency.
    if (bot.getInteractionValue() != -1)
        return getUrgency(bot);
    // 3.3 The tool, and the soldier's map and kind the standing point must
    // lie on.
    const ObjectInformation* seat = patterns::seatObject(bot);
    const int toolIndex = patterns::weaponIndexOfType(seat, 1);
    const MobileInformation* seatMobile = seat ? seat->getMobile() : nullptr;
    const UnitInformation* seatUnit = seat ? seat->getUnit() : nullptr;
    auto* game = AIInterfaceTable::get<IAIGame>(AIInterfaceTable::IAIGame);
    IAIMineManager* mines = MineManager::instance();
    IPathFinding* paths = pathFinding();
    const math::Vec3 position = own->getPosition();
    // Everything the search uses is checked once here, including a finite position, so the loop
    // below can use the pointers without further tests.
    if (!game || !mines || !paths || !seatMobile || !seatUnit || !math::isFiniteVector(position))
        return noMine(bot);
    const int map = seatMobile->getVehicleNumber();
    const int kind = seatUnit->getEquipmentType();
    // 3.4 The nearest enemy mines, one after another.
    std::vector<int> excluded;
    // Each rejected mine joins the excluded list, so the next ask yields a different one. The loop
    // ends at the first accepted mine, when the game has no more to offer, or after kMaxAsks.
    for (int ask = 0; ask < kMaxAsks; ++ask) {
        bool flag = false;
        math::Vec3 point;
        math::Vec3 axis;
        int id = -1;
        ++m_lastAsks;
        if (!game->findNearestKnownExplosive(bot.getPlayer(), position.x, position.y, position.z, flag, point, axis,
                                             id, excluded))
            break;
        // 3.4.1 Only a mine the manager holds on the mesh.
        int area = -1;
        int polygon = -1;
        const math::Vec3 minePoint = mines->getMineLocation(id, area, polygon);
        // An area or polygon still at -1 means the mine has no place on the mesh. The finite tests
        // keep bad vectors out of the standing point computed next.
        if (area != -1 && polygon != -1 && math::isFiniteVector(minePoint) && math::isFiniteVector(axis)) {
            // 3.4.2 On a steep axis the mine point itself, else 0.8 m back.
            const math::Vec3 standing =
                std::fabs(axis.y) > kSteepAxis ? minePoint : minePoint - kStepBack * axis;
            // 3.4.3 On the soldier's mesh and within 35 m.
            float height = 0.0f;
            // Distances are compared squared to save the root: 34 m gives 1156, below 1225, and
            // passes, while exactly 35 m does not.
            if (paths->isValidPosition(map, kind, standing, false, height) &&
                math::distanceSquared(standing, position) < kReachSquared) {
                const float urgency = scale * kUrgency;
                // Must come before setTarget, which overwrites the old id this compares with.
                // Finding the same mine again asks for no new plan.
                setReplan(bot, id != getTarget(bot));
                setTarget(bot, id);
                pattern.setTarget(id, toolIndex, bot, minePoint, standing);
                setUrgency(bot, urgency);
                // The urgency is read back from the bot's stored value. A scale of 0, for
                // instance, gives 0 x 42 = 0, and then the interaction value is cleared so that
                // later full passes search again.
                if (getUrgency(bot) == 0.0f)
                    bot.setInteractionValue(-1);
                return getUrgency(bot);
            }
        }
        // 3.4.4
        excluded.push_back(id);
    }
    // 3.5
    return noMine(bot);
}

// ---- The builder.

std::unique_ptr<BehaviourBuilder> makeDefuseMinesBuilder()
{
    return std::make_unique<SinglePatternBuilder<BBDefuseMines, BBPDefuseMines>>("BBPDefuseMines");
}

} // namespace ai
