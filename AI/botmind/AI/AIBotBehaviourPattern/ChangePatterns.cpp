/*
 * Builds the action plans that move a bot into, out of or between seats and vehicles. A target is
 * filed per bot slot, which also activates the pattern; buildPlan reads it back and composes a
 * tree of steps, triggers and conditions. The finished tree is wrapped with the target's handle,
 * and the next buildPlan compares that handle to decide whether the running plan may stay.
 * BBPChange has separate plans for a soldier on foot and for a bot already in an object, while
 * BBPChangeLandingCraft only presses one input and changes, without any movement.
 */
#include "AI/AIBotBehaviourPattern/ChangePatterns.h"

#include "AI/AIBotActionPlan/BAPAMoveTo.h"
#include "AI/AIBotActionPlan/BAPAMoveToFinding.h"
#include "AI/AIBotActionPlan/BAPAMoveToObject.h"
#include "AI/AIBotActionPlan/BAPAMoveToObjectFinding.h"
#include "AI/AIBotActionPlan/BAPATrigger.h"
#include "AI/AIBotActionPlan/BAPConditionLogic.h"
#include "AI/AIBotActionPlan/BAPIf.h"
#include "AI/AIBotActionPlan/BAPInfoWrapper.h"
#include "AI/AIBotActionPlan/BAPOccupancyConditions.h"
#include "AI/AIBotActionPlan/BAPOneStepCommands.h"
#include "AI/AIBotActionPlan/BAPParallel.h"
#include "AI/AIBotActionPlan/BAPSerial.h"
#include "AI/AIBotActionPlan/BAPSpatialConditions.h"
#include "AI/AIBotActionPlan/BAPWhile.h"
#include "AI/AIBotActionPlan/PlanContext.h"
#include "AI/AIBotActionPlan/PlayerInputAccess.h"
#include "AI/AIBotBehaviourPattern/PatternPlanRule.h"
#include "AI/AIBotBehaviourPattern/PatternQueries.h"
#include "AI/AIBotBehaviourPattern/SupportPlans.h"
#include "AI/AIBotBehaviourPattern/SupportQueries.h"
#include "AI/AIPathFinding/NavMesh/IPathFinding.h"
#include "AI/AIPathFinding/NavMesh/PathFindingManager.h"
#include "AI/Main/Bot.h"
#include "AI/Main/BotManager.h"
#include "AI/Main/BotMessaging.h"
#include "AI/Main/BotWorld.h"
#include "AI/Main/MobileInformation.h"
#include "AI/Main/ObjectInformation.h"
#include "AI/Main/PhysicalInformation.h"
#include "AI/Main/UnitInformation.h"

#include <cmath>

namespace ai {

namespace {

// A bot without messaging, or without a box of this kind, counts as having no messages.
bool changeInboxEmpty(const Bot& bot, int kind)
{
    const BotMessaging* radio = bot.getMessaging();
    const std::list<BotMessage>* box = radio ? radio->getInbox(kind) : nullptr;
    return !box || box->empty();
}

// This consumes messages, so callers put it last in their conditions: a false test before it
// leaves the inbox as it was.
bool changeTakeAll(Bot& bot, int kind)
{
    BotMessaging* radio = bot.getMessaging();
    return radio && radio->takeAll(kind);
}

// The record of the vehicle the object sits in (the object itself for a
// vehicle); null without.
const ObjectInformation* changeVehicleOf(const ObjectInformation& object, int side)
{
    return plan::object(object.getVehicleHandle(side));
}

// No record or a radius that is not finite gives 0, so the sums of radii used as distances below
// stay usable.
float changeRadiusOf(const ObjectInformation* record)
{
    const float radius = record ? record->getCollisionRadius() : 0.0f;
    return std::isfinite(radius) ? radius : 0.0f;
}

bool changeSkipsPaths(const ObjectInformation& record)
{
    const UnitInformation* unit = record.getUnit();
    return unit && unit->getUseNoPathfindingToGetToObject();
}

// True when the target can move: either it is mobile itself and its unit allows path finding, or
// it is a seat whose vehicle is mobile. Such targets are followed as objects, others are
// approached through a fixed position.
bool changeNeedsPaths(const ObjectInformation& target, int side)
{
    const UnitInformation* unit = target.getUnit();
    if (unit && !unit->getUseNoPathfindingToGetToObject() && target.getMobile())
        return true;
    const ObjectInformation* vehicle = changeVehicleOf(target, side);
    return !target.isVehicle() && vehicle && vehicle->getMobile();
}

// The end condition of the walk. Each call makes a new tree, as each movement statement needs its
// own.
BAPCondition* changeOccupiedOrEnemy(int target)
{
    BAPConditionOr* either = new BAPConditionOr();
    either->addCondition(new BAPConditionOccupied(target));
    either->addCondition(new BAPConditionObjectEnemyOccupied(target));
    return either;
}

// The mask is derived from the same input that is pressed, so the two cannot disagree. A null stop
// leaves the ending to the surrounding plan.
BAPStatement* changeTrigger(int input, BAPCondition* start, BAPCondition* stop, int tag)
{
    return new BAPATrigger(input, start, stop, support_plans::maskOf(input), tag, 0.0, false);
}

// The input that selects this seat from inside the vehicle; kNoInput for a record without a unit.
int changeSelectKey(const ObjectInformation& record)
{
    const UnitInformation* unit = record.getUnit();
    return unit ? unit->getSelectKey() : support_plans::kNoInput;
}

} // namespace

// ---- BBPChange.

BBPChange::BBPChange(int tag, int slotCount) : BehaviourPatternWithValue(tag, slotCount)
{
    // The qualified name makes plain that this class's own version runs during construction.
    BBPChange::growArrays(static_cast<std::size_t>(getSlotCount()));
}

void BBPChange::growArrays(std::size_t count)
{
    // The arrays only grow, and always together, so a slot checked against m_targets is valid in
    // the other three. Bots already filed keep their values; new slots start with -1, no target.
    if (count > m_targets.size()) {
        m_targets.resize(count, -1);
        m_positions.resize(count, math::Vec3());
        m_sameVehicle.resize(count, 0);
        m_requested.resize(count, 0);
    }
}

// Use this one for targets that are approached by position, since it is the only setter that
// stores the approach point. A bot without a slot is neither filed nor activated.
void BBPChange::setTarget(int handle, const math::Vec3& position, bool sameVehicle, bool requested, Bot& bot)
{
    const int s = botSlotIn(m_targets.size(), bot);
    if (s < 0)
        return;
    m_positions[static_cast<std::size_t>(s)] = position;
    setSeatTarget(handle, sameVehicle, requested, bot);
}

// Leaves the stored approach point as it was. That is harmless for a seat in the same vehicle,
// whose plan does not read it.
void BBPChange::setSeatTarget(int handle, bool sameVehicle, bool requested, Bot& bot)
{
    const int s = botSlotIn(m_targets.size(), bot);
    if (s < 0)
        return;
    m_targets[static_cast<std::size_t>(s)] = handle;
    m_sameVehicle[static_cast<std::size_t>(s)] = sameVehicle ? 1 : 0;
    m_requested[static_cast<std::size_t>(s)] = requested ? 1 : 0;
    activateFor(bot);
}

// Keeps the target, so buildPlan finds the running plan still matching and only answers the new
// request.
void BBPChange::setRequestFlag(bool requested, Bot& bot)
{
    const int s = botSlotIn(m_targets.size(), bot);
    if (s >= 0)
        m_requested[static_cast<std::size_t>(s)] = requested ? 1 : 0;
    activateFor(bot);
}

// The -1 for a bot without a slot is the same value as for a slot with no target.
int BBPChange::getTargetHandle(const Bot& bot) const
{
    const int s = botSlotIn(m_targets.size(), bot);
    return s < 0 ? -1 : m_targets[static_cast<std::size_t>(s)];
}

math::Vec3 BBPChange::getApproachPoint(const Bot& bot) const
{
    const int s = botSlotIn(m_positions.size(), bot);
    return s < 0 ? math::Vec3() : m_positions[static_cast<std::size_t>(s)];
}

bool BBPChange::isSameVehicle(const Bot& bot) const
{
    const int s = botSlotIn(m_sameVehicle.size(), bot);
    return s >= 0 && m_sameVehicle[static_cast<std::size_t>(s)] != 0;
}

bool BBPChange::isRequested(const Bot& bot) const
{
    const int s = botSlotIn(m_requested.size(), bot);
    return s >= 0 && m_requested[static_cast<std::size_t>(s)] != 0;
}

// Called again while the pattern is active, so it first tries to keep what runs. Only a changed
// target, or the lack of a wrapped plan of this pattern, leads to a new build.
BAPStatement* BBPChange::buildPlan(Bot& bot)
{
    // 1.
    if (clearWhenInactive(*this, bot))
        return nullptr;
    const int target = getTargetHandle(bot);
    // 2. The running plan for the target stays; a driver who asked again
    // hears that the bot is coming.
    BAPStatement* running = keptPlan(bot, getTag());
    // The cast gives null both for no plan and for a plan of another type, so one test covers
    // both.
    auto* wrapper = dynamic_cast<BAPInfoWrapper::BAPInfoWrapperForObject*>(running);
    if (wrapper && wrapper->getObjectHandle() == target) {
        // The request flag is tested first, so kind 1 messages are taken only for a requested
        // change. Taking them means that one request is answered once, not on each call.
        if (isRequested(bot) && changeTakeAll(bot, 1))
            support::sendRadio(bot, 6, 6, 3, 1.0, -1);
        return running;
    }
    // 3.
    bot.resetInputs(true, true, true);
    clearForNewPlan(bot);
    const ObjectInformation* mine = plan::ownObject(bot);
    const ObjectInformation* record = plan::object(target);
    // Both records are read by reference in the two builders, so neither may be null beyond this
    // point.
    if (!mine || !record)
        return nullptr;
    // The bot's own object decides, not the target: getting out to a soldier is therefore handled
    // by buildInVehicle.
    BAPStatement* plan = support::carries(mine, ITSoldier) ? buildOnFoot(bot, target, *mine, *record)
                                                           : buildInVehicle(bot, target, *mine, *record);
    // Only the outermost statement is given the owner.
    if (plan)
        plan->setOwner(this);
    return plan;
}

// The plan walks to the target and presses use for as long as the target is not occupied, then
// updates the vehicle. The vehicle change step runs beside all of this, and a radio answer may
// come before it.
BAPStatement* BBPChange::buildOnFoot(Bot& bot, int target, const ObjectInformation& mine, const ObjectInformation& record)
{
    const int tag = getTag();
    const int side = plan::sideOf(bot);
    const ObjectInformation* targetVehicle = changeVehicleOf(record, side);
    // A seat is measured by its whole vehicle, as is the bot's own object. With radii of 4 and 0.5
    // the sum is 4.5, and use is pressed within 5.5.
    const float sumRadius = changeRadiusOf(targetVehicle ? targetVehicle : &record) + changeRadiusOf(changeVehicleOf(mine, side) ? changeVehicleOf(mine, side) : &mine);
    const float maxSpeed = patterns::maxSpeed(&mine);
    const std::uint64_t drive = patterns::driveControls(&mine);
    // 1, 2. The walk.
    BAPParallel* approach = support_plans::parallel(tag, false, {});
    // A new path needs both refresh conditions, the distance test at 10 and a target that has
    // moved by 5, so a parked vehicle does not cause repeated path searches.
    if (changeNeedsPaths(record, side)) {
        BAPConditionAnd* refresh = new BAPConditionAnd();
        refresh->addCondition(new BAPConditionObjectDistance(target, 10.0f, true, false, false));
        refresh->addCondition(new BAPConditionObjectMoved(target, 5.0f));
        approach->addStatement(new BAPAMoveToObjectFinding(bot, target, 0.0f, maxSpeed, 0.5f * maxSpeed,
                                                           changeOccupiedOrEnemy(target), patterns::lowWord(drive),
                                                           patterns::highWord(drive), tag, refresh, 0.0f, -1));
    } else {
        // Walks to the stored point instead of the object, so setTarget must have filed one; a
        // slot without it holds a default vector.
        approach->addStatement(new BAPAMoveToFinding(bot, getApproachPoint(bot), maxSpeed, 0.75f * maxSpeed,
                                                     changeOccupiedOrEnemy(target), patterns::lowWord(drive),
                                                     patterns::highWord(drive), tag, 0.5f, 0.0f));
    }
    // 3. Use within reach (from behind for a target reached without paths).
    BAPCondition* enter = new BAPConditionObjectDistance(target, sumRadius + 1.0f, false, false, false);
    // The distance condition becomes one half of the And and the pointer is set to the whole, so
    // the trigger below takes a single condition either way.
    if (changeSkipsPaths(record)) {
        BAPConditionAnd* both = new BAPConditionAnd();
        both->addCondition(enter);
        both->addCondition(new BAPConditionObjectBehind(target, -0.8f, false));
        enter = both;
    }
    // Runs in parallel with the walk, so the bot keeps moving while it presses use. There is no
    // stop condition because the loop around the approach ends it.
    approach->addStatement(changeTrigger(game::PIUse, enter, nullptr, tag));
    // 4. Call the driver of a manned vehicle.
    if (!isSameVehicle(bot) && changeInboxEmpty(bot, 0) && changeInboxEmpty(bot, 1) && targetVehicle &&
        targetVehicle->getMobile()) {
        // Falls back to the player who has claimed the vehicle when nobody is recorded in it. If
        // both are negative there is no one to call.
        int driver = targetVehicle->getPlayerId();
        if (driver < 0)
            driver = targetVehicle->getClaimingPlayer();
        if (driver >= 0) {
            // Occupancy is tested when the plan runs, not now, so a driver who leaves before then
            // is not called.
            approach->addStatement(new BAPIf(new BAPConditionOccupied(targetVehicle->getVehicleHandle(side)),
                                             new BAPASendRadioMessage(2, 6, 3, 0.0f, tag, driver, true), nullptr, tag,
                                             false, false));
            const BotManager* manager = BotManager::instance();
            // Recorded while building, whether or not the message is sent later. A driver that the
            // bot manager does not know as a bot is stored as 255.
            if (BotMessaging* radio = bot.getMessaging())
                radio->setLastCalledDriver(manager && manager->getBotByPlayerId(driver) ? driver : 255);
        }
    }
    // 5.
    BAPSerial* enterSteps = support_plans::serial(tag, {BAPWhile::BAPWhileEx(new BAPConditionNot(new BAPConditionOccupied(target)),
                                                               approach, false, tag),
                                         new BAPAUpdateVehicle(tag)});
    // 6.
    BAPSerial* main = new BAPSerial(tag, -1);
    // The answer is the first step of the serial plan, so it goes out before the walk starts.
    if (isRequested(bot) && changeTakeAll(bot, 1))
        main->addStatement(new BAPASendRadioMessage(6, 6, 2, 1.0f, tag, -1, false));
    main->addStatement(support_plans::parallel(tag, true, {new BAPAICChangeVehicle(target), enterSteps}));
    // 7.
    return new BAPInfoWrapper::BAPInfoWrapperForObject(target, main, tag, bot.getPlayerIndex());
}

// Three cases are tried in order and the first match returns: another seat of the same vehicle,
// another vehicle to travel to, or getting out. The serial seq is shared by all three, so a radio
// answer added to it at the start comes first in each.
BAPStatement* BBPChange::buildInVehicle(Bot& bot, int target, const ObjectInformation& mine,
                                        const ObjectInformation& record)
{
    const int tag = getTag();
    const int side = plan::sideOf(bot);
    const std::uint64_t flareMask = support_plans::maskOf(game::PIFlareFire);
    BAPSerial* seq = new BAPSerial(tag, -1);
    // Messages of kind 0 are taken only when the bot already sits in the target seat; otherwise
    // they stay in the inbox.
    if (support::gameSeat(bot) == target && changeTakeAll(bot, 0))
        seq->addStatement(new BAPASendRadioMessage(6, 7, 3, 1.0f, tag, -1, false));
    // 1. Another seat of the same vehicle.
    if (isSameVehicle(bot)) {
        // The true start and false stop make the key press begin at once with no condition to end
        // it. No movement is needed inside one vehicle.
        seq->addStatement(support_plans::serial(tag, {changeTrigger(changeSelectKey(record), new BAPConditionTrue(), new BAPConditionFalse(), tag),
                                       new BAPAICChangeVehicle(target)}));
        return new BAPInfoWrapper::BAPInfoWrapperForObject(
            target, support_plans::parallel(tag, true, {new BAPAUseFlareOnMissileLock(bot, flareMask, tag), seq}), tag,
            bot.getPlayerIndex());
    }
    // 2. Drive or fly up to another vehicle and get in.
    if (mine.getMobile() && !support::carries(&record, ITSoldier)) {
        // A soldier as target means getting out, and an immobile object cannot travel, so both
        // skip this branch. The test also guarantees the mobile record used below.
        const ObjectInformation* targetVehicle = changeVehicleOf(record, side);
        const ObjectInformation* mineVehicle = changeVehicleOf(mine, side);
        const float sumRadius = changeRadiusOf(targetVehicle ? targetVehicle : &record) + changeRadiusOf(mineVehicle ? mineVehicle : &mine);
        const float maxSpeed = patterns::maxSpeed(&mine);
        const std::uint64_t drive = patterns::driveControls(&mine);
        const std::uint32_t lo = patterns::lowWord(drive), hi = patterns::highWord(drive);
        const math::Vec3 at = record.getPosition();
        // Radii of 4 and 6 give 1.2 * 10 + 50 = 62, so the bot arrives well before the hulls
        // touch.
        const float arriveRadius = 1.2f * sumRadius + 50.0f;
        // Makes a fresh condition for each movement statement. The circle lies around the target's
        // position at build time and ignores height, so an aircraft above the target counts as
        // arrived.
        auto arrive = [&]() { return BAPConditionPosition::BAPConditionPosition2d(math::Vec2(at.x, at.z), arriveRadius); };
        const bool mineAir = support::carries(&mine, ITAir);
        // Helicopters also carry ITAir, so they must be excluded to leave only planes.
        const bool targetPlane = support::carries(&record, ITAir) && !support::carries(&record, ITHelicopter);
        BAPStatement* move = nullptr;
        if (changeNeedsPaths(record, side)) {
            // An aircraft flies at the object itself and needs no path search.
            if (mineAir) {
                move = new BAPAMoveToObject(target, 0.5f, maxSpeed, 0.5f * maxSpeed, 25.0f, arrive(), lo, hi, tag);
            } else {
                math::Vec3 point;
                int kind = -1;
                if (targetPlane)
                    botWorld().getEquipmentType(plan::ownHandle(bot), kind);
                // Ground vehicles heading for a plane try a reachable point beside it first. When
                // none is found they follow the object like any other target.
                if (targetPlane && findApproachPoint(record, mine.getMobile()->getVehicleNumber(), kind, point)) {
                    // The arrival circle is centred on the point found, not on the plane, because
                    // the path ends there.
                    move = new BAPAMoveToFinding(bot, point, maxSpeed, 0.5f * maxSpeed,
                                                 BAPConditionPosition::BAPConditionPosition2d(
                                                     math::Vec2(point.x, point.z), arriveRadius),
                                                 lo, hi, tag, 0.0f, 0.0f);
                } else {
                    // The same pair of refresh conditions as on foot, with both limits doubled to
                    // 20 and 10.
                    BAPConditionAnd* refresh = new BAPConditionAnd();
                    refresh->addCondition(new BAPConditionObjectDistance(target, 20.0f, true, false, false));
                    refresh->addCondition(new BAPConditionObjectMoved(target, 10.0f));
                    move = new BAPAMoveToObjectFinding(bot, target, 0.5f, maxSpeed, 0.5f * maxSpeed, arrive(), lo, hi,
                                                       tag, refresh, 0.0f, -1);
                }
            }
        } else if (mineAir) {
            // This target is not followed, so the position read at build time serves for the whole
            // flight.
            move = new BAPAMoveTo(bot, at, maxSpeed, 0.75f * maxSpeed, arrive(), lo, hi, 25.0f, tag);
        } else {
            // Being near is not enough here: the move ends only when the bot is also behind the
            // target.
            BAPConditionAnd* there = new BAPConditionAnd();
            there->addCondition(arrive());
            there->addCondition(new BAPConditionObjectBehind(target, -0.95f, false));
            move = new BAPAMoveToFinding(bot, getApproachPoint(bot), maxSpeed, 0.75f * maxSpeed, there, lo, hi, tag,
                                         0.0f, 0.0f);
        }
        seq->addStatement(move);
        // The turn lock covers the use press and the vehicle update and is released as the last
        // step. Keep the pair together, or the lock outlasts the change.
        seq->addStatement(new BAPAICTurnLock(true));
        // Starts at once, and an enemy in the target stops the press.
        seq->addStatement(changeTrigger(game::PIUse, new BAPConditionTrue(), new BAPConditionObjectEnemyOccupied(target), tag));
        seq->addStatement(new BAPAUpdateVehicle(tag));
        seq->addStatement(new BAPAICTurnLock(false));
        // Flares are handled beside the whole change, so the bot can answer a missile lock while
        // it is still travelling.
        return new BAPInfoWrapper::BAPInfoWrapperForObject(
            target,
            support_plans::parallel(tag, true,
                     {new BAPAUseFlareOnMissileLock(bot, flareMask, tag),
                      support_plans::parallel(tag, true, {new BAPAICChangeVehicle(target), seq})}),
            tag, bot.getPlayerIndex());
    }
    // 3. Get out (to a soldier) or leave an immobile object.
    seq->addStatement(support_plans::serial(tag, {changeTrigger(game::PIUse, new BAPConditionTrue(), new BAPConditionFalse(), tag),
                                   new BAPAICChangeVehicle(target)}));
    // Unlike the two plans above, this one has no flare step beside it.
    return new BAPInfoWrapper::BAPInfoWrapperForObject(target, seq, tag, bot.getPlayerIndex());
}

// Searches three lines near the plane for a point on the navigation mesh of the given map. The
// first hit wins; on failure the output point is left as it was.
bool BBPChange::findApproachPoint(const ObjectInformation& plane, int mapId, int equipmentType, math::Vec3& out)
{
    IPathFinding* manager = pathFinding();
    // The map number comes from the bot's vehicle and may be negative or unknown to path finding;
    // it is checked before any query uses it.
    if (!manager || mapId < 0 || !manager->isValidMapIndex(mapId))
        return false;
    const math::Mat4 transform = plane.getTransform();
    const math::Vec3 p = plane.getPosition();
    // The rows of the transform are the plane's axes: row 0 points right and row 2 forward.
    const math::Vec3 right = transform.getRow(0);
    const math::Vec3 forward = transform.getRow(2);
    const PhysicalInformation* physical = plane.getPhysical();
    const float b = physical ? physical->getBoundsRadius() : 0.0f;
    // A bad radius or position would spread into all three lines, so it is refused before the mesh
    // is asked.
    if (!std::isfinite(b) || !math::isFiniteVector(p))
        return false;
    // Order of preference: behind, right, left. With a radius of 10 the first line runs from 20 to
    // 30 behind the plane, and the side lines from 10 to 30.
    const math::Vec3 segments[3][2] = {{p - forward * (2.0f * b), p - forward * (3.0f * b)},
                                       {p + right * b, p + right * (3.0f * b)},
                                       {p - right * b, p - right * (3.0f * b)}};
    for (const auto& segment : segments) {
        int polygon = -1, island = -1;
        math::Vec3 point;
        if (manager->findFirstPointOnMesh(polygon, island, point, mapId, segment[0], segment[1], 10, equipmentType)) {
            out = point;
            return true;
        }
    }
    return false;
}

// ---- BBPChangeLandingCraft.

BBPChangeLandingCraft::BBPChangeLandingCraft(int tag, int slotCount) : BehaviourPatternWithValue(tag, slotCount)
{
    BBPChangeLandingCraft::growArrays(static_cast<std::size_t>(getSlotCount()));
}

void BBPChangeLandingCraft::growArrays(std::size_t count)
{
    // Both arrays grow together, so the setter checks the slot against one of them and writes to
    // both.
    if (count > m_targets.size()) {
        m_targets.resize(count, -1);
        m_seatSwitch.resize(count, 0);
    }
}

// seatSwitch chooses the input that buildPlan will press: the target's select key when true, use
// when false.
void BBPChangeLandingCraft::setTarget(int handle, bool seatSwitch, Bot& bot)
{
    const int s = botSlotIn(m_targets.size(), bot);
    if (s < 0)
        return;
    m_targets[static_cast<std::size_t>(s)] = handle;
    m_seatSwitch[static_cast<std::size_t>(s)] = seatSwitch ? 1 : 0;
    activateFor(bot);
}

int BBPChangeLandingCraft::getTargetHandle(const Bot& bot) const
{
    const int s = botSlotIn(m_targets.size(), bot);
    return s < 0 ? -1 : m_targets[static_cast<std::size_t>(s)];
}

bool BBPChangeLandingCraft::isSeatSwitch(const Bot& bot) const
{
    const int s = botSlotIn(m_seatSwitch.size(), bot);
    return s >= 0 && m_seatSwitch[static_cast<std::size_t>(s)] != 0;
}

// Keeps the running plan while the target is the same, as BBPChange does, but answers no radio
// requests. The new plan contains no movement, so the bot must already be where the key press can
// take effect.
BAPStatement* BBPChangeLandingCraft::buildPlan(Bot& bot)
{
    if (clearWhenInactive(*this, bot))
        return nullptr;
    const int target = getTargetHandle(bot);
    BAPStatement* running = keptPlan(bot, getTag());
    auto* wrapper = dynamic_cast<BAPInfoWrapper::BAPInfoWrapperForObject*>(running);
    // Only the handle is compared: a changed seatSwitch flag for the same target does not rebuild
    // the plan.
    if (wrapper && wrapper->getObjectHandle() == target)
        return running;
    clearForNewPlan(bot);
    const ObjectInformation* record = plan::object(target);
    if (!plan::ownObject(bot) || !record)
        return nullptr;
    // The select key comes from the target's unit, so it is read only after the record has been
    // found.
    const int input = isSeatSwitch(bot) ? changeSelectKey(*record) : game::PIUse;
    const int tag = getTag();
    BAPStatement* plan = new BAPInfoWrapper::BAPInfoWrapperForObject(
        target,
        support_plans::serial(tag, {changeTrigger(input, new BAPConditionTrue(), new BAPConditionFalse(), tag),
                     new BAPAICChangeVehicle(target)}),
        tag, bot.getPlayerIndex());
    plan->setOwner(this);
    return plan;
}

} // namespace ai
