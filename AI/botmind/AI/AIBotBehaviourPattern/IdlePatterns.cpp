/*
 * Builds the plans a bot follows while it idles, as trees of serial, parallel and loop statements.
 * Control starts in receiveResult, which activates the pattern and, for vehicles and aircraft,
 * stores the comrade in the bot's slot; buildPlan reads him back later. A buildPlan call hands
 * back the running plan where that still fits, and otherwise clears it and composes a new one that
 * carries the pattern's tag and names the pattern as owner. The comrade is answered by radio at
 * once when a plan stays, or by a step inside a new plan.
 */
#include "AI/AIBotBehaviourPattern/IdlePatterns.h"

#include "AI/AIBotActionPlan/BAPAMoveTo.h"
#include "AI/AIBotActionPlan/BAPAResetControls.h"
#include "AI/AIBotActionPlan/BAPASoldierPose.h"
#include "AI/AIBotActionPlan/BAPATrigger.h"
#include "AI/AIBotActionPlan/BAPConditionLogic.h"
#include "AI/AIBotActionPlan/BAPIf.h"
#include "AI/AIBotActionPlan/BAPInfoWrapper.h"
#include "AI/AIBotActionPlan/BAPOneStepCommands.h"
#include "AI/AIBotActionPlan/BAPParallel.h"
#include "AI/AIBotActionPlan/BAPSerial.h"
#include "AI/AIBotActionPlan/BAPStateConditions.h"
#include "AI/AIBotActionPlan/BAPWhile.h"
#include "AI/AIBotActionPlan/OccupancyTests.h"
#include "AI/AIBotActionPlan/PlanContext.h"
#include "AI/AIBotActionPlan/PlayerInputAccess.h"
#include "AI/AIBotBehaviourPattern/BehaviourBuilder.h"
#include "AI/AIBotBehaviourPattern/PatternPlanRule.h"
#include "AI/AIBotBehaviourPattern/PatternQueries.h"
#include "AI/AIBotBehaviourPattern/WaypointOrder.h"
#include "AI/AIPathFinding/NavMesh/AerialHeightMap.h"
#include "AI/AIPathFinding/NavMesh/PathFollower.h"
#include "AI/AIStrategicEntity/AIStrategicObjectManager.h"
#include "AI/AIStrategicEntity/StrategicEntity.h"
#include "AI/Main/AutoControllerTemplateManager.h"
#include "AI/Interface/IAIPlayer.h"
#include "AI/Main/Bot.h"
#include "AI/Main/BotMessaging.h"
#include "AI/Main/InformationTypes.h"
#include "AI/Main/MobileInformation.h"
#include "AI/Main/ObjectInformation.h"
#include "AI/Main/WeaponInformation.h"

#include <cmath>

namespace ai {

namespace {

using ForBotWrapper = BAPInfoWrapper::BAPInfoWrapperForBot;

constexpr std::uint64_t kIdleFlareMask = std::uint64_t{1} << game::PIFlareFire;

std::uint64_t inputBit(int input)
{
    // Shifting a 64-bit value by a negative count or by 64 and more is undefined, so inputs
    // outside 0 to 63 give an empty mask. Input 3 gives 8.
    return input >= 0 && input < 64 ? std::uint64_t{1} << input : 0;
}

bool carriesType(const ObjectInformation& object, InformationType type)
{
    return (object.getTypes() & informationTypeBit(type)) != 0;
}

// Whether the aircraft the bot flies is on its way: airborne, or an
// aeroplane faster than 3 m/s.
bool isFlying(const Bot& bot, const ObjectInformation& own)
{
    // The speed test covers an aeroplane still rolling on the ground: at 5 m/s it counts as flying
    // although it is not airborne. A helicopter without the ITAir bit counts only once it is
    // airborne.
    const MobileInformation* mobile = own.getMobile();
    return bot.isAirborne() || (carriesType(own, ITAir) && mobile && mobile->getSpeed() > 3.0f);
}

void restartFollower(Bot& bot)
{
    if (PathFollower* follower = bot.getPathFollower())
        follower->restart();
}

// The comrade's request taken while the running plan stays: the bot says
// so on the radio.
void acknowledgeComrade(Bot& bot, int comrade)
{
    BotMessaging* radio = bot.getMessaging();
    // takeFrom stands last, so it is called only when there is a comrade and a radio, and the
    // message goes out only if it succeeds.
    if (comrade != -1 && radio && radio->takeFrom(2, comrade))
        radio->send(6, 6, 3, 1.0, -1);
}

// The acknowledgement a new plan sends: the comrade on foot within 40 m of
// the vehicle (a bot comrade only while a human sits in the bot's
// vehicle); null when there is nothing to say.
BAPStatement* comradeAcknowledgement(Bot& bot, int comrade, const ObjectInformation& own, int tag)
{
    if (comrade == -1)
        return nullptr;
    const int side = plan::sideOf(bot);
    // The own record may be the vehicle itself or someone sitting in one; in the second case the
    // vehicle is looked up by the handle this side knows.
    const ObjectInformation* vehicle = own.isVehicle() ? &own : plan::object(own.getVehicleHandle(side));
    IAIPlayer* player = patterns::playerAt(comrade);
    const ObjectInformation* rider = patterns::playerObject(comrade, side);
    if (!vehicle || carriesType(*vehicle, ITSoldier) || !player || !rider)
        return nullptr;
    if (player->isAI() && !hasControllingPlayerInVehicle(plan::ownHandle(bot), side))
        return nullptr;
    const float distanceSquared = (rider->getPosition() - vehicle->getPosition()).lengthSquared();
    BotMessaging* radio = bot.getMessaging();
    // The limit is 40 m squared: at 30 m the value is 900 and passes, at exactly 40 m it is 1600
    // and fails. The negated form also turns away a NaN distance. takeFrom must stay the last
    // test, so that the request is not taken when another condition already rules the answer out.
    if (!(distanceSquared < 1600.0f) || !own.isVehicle() || !radio || !radio->takeFrom(2, comrade))
        return nullptr;
    return new BAPASendRadioMessage(6, 6, 2, 1.0f, tag, -1, false);
}

} // namespace

BBPIdle::BBPIdle(int tag, int slotCount) : BehaviourPatternWithValue(tag, slotCount)
{
    // The call names its class because a virtual call in a constructor does not reach the derived
    // override; a derived pattern has to size its own arrays itself.
    BBPIdle::growArrays(static_cast<std::size_t>(getSlotCount()));
}

void BBPIdle::growArrays(std::size_t count)
{
    // Grows only: a smaller count leaves the array and the comrades in it untouched.
    if (count > m_comrades.size())
        m_comrades.resize(count, -1);
}

void BBPIdle::receiveResult(Bot& bot, int comrade)
{
    activateFor(bot);
    const int s = slot(bot);
    if (s >= 0)
        m_comrades[s] = comrade;
}

int BBPIdle::getComrade(const Bot& bot) const
{
    const int s = slot(bot);
    return s >= 0 ? m_comrades[s] : -1;
}

// The stored comrade is never written here, so getComrade stays at -1 for a soldier.
void BBPIdleInfantery::receiveResult(Bot& bot, int)
{
    activateFor(bot);
}

BBPIdle3d::BBPIdle3d(int tag, int slotCount) : BBPIdle(tag, slotCount)
{
    // The base constructor has sized only the comrade array, so m_values is still empty here. The
    // repeated base call inside growArrays changes nothing, as the count is the same.
    BBPIdle3d::growArrays(static_cast<std::size_t>(getSlotCount()));
}

void BBPIdle3d::growArrays(std::size_t count)
{
    BBPIdle::growArrays(count);
    if (count > m_values.size())
        m_values.resize(count, 100.0f);
}

void BBPIdle3d::receiveResult(Bot& bot, int comrade)
{
    BBPIdle::receiveResult(bot, comrade);
    const int s = botSlotIn(m_values.size(), bot);
    // Set on every call, also when the comrade handed over is -1.
    if (s >= 0)
        m_values[s] = 50.0f;
}

float BBPIdle3d::getValue(const Bot& bot) const
{
    const int s = botSlotIn(m_values.size(), bot);
    // 0 means the bot has no slot; a bot with a slot that was never handed a result reads 100.
    return s >= 0 ? m_values[s] : 0.0f;
}

// ---- On foot.

BAPStatement* BBPIdleInfantery::buildPlan(Bot& bot)
{
    // 1, 2.
    if (clearWhenInactive(*this, bot))
        return nullptr;
    const int tag = getTag();
    if (BAPStatement* kept = keptPlan(bot, tag))
        return kept;
    clearForNewPlan(bot);
    const ObjectInformation* own = plan::ownObject(bot);
    // Reached after the old plan was cleared, so a bot without a record of its own is left with no
    // plan from here.
    if (!own)
        return nullptr;
    const math::Vec3 position = own->getPosition();
    // 3. Stand still.
    BAPParallel* still = BAPParallel::BAPParallelWithMode(tag, false, 99, false);
    // Sits inside the endless loop built below, so the controls are released again and again and
    // not just once.
    still->addStatement(new BAPAResetControls(true, true, true, tag));
    // 4. Within the area the side holds most dear: zoom in and crouch.
    const int side = plan::sideOf(bot);
    const AIStrategicObjectManager* objects = AIStrategicObjectManager::getInstance();
    const StrategicEntity* area = objects ? objects->getMostAttractiveObjectFiltered(position, side, false) : nullptr;
    if (area) {
        const math::Vec2 centre = area->getPosition(side);
        // Half the diagonal reaches the area's corners, and 2 m are added on top. With a half
        // diagonal of 10 the reach is 12: an offset of 6 and 8 gives 100, which is below 144, so
        // the bot is inside.
        const float reach = area->getHalfDiagonal(side) + 2.0f;
        const float dx = position.x - centre.x;
        // The area's position is two-dimensional, and its y holds the world's z. Height plays no
        // part in the test.
        const float dz = position.z - centre.y;
        if (dx * dx + dz * dz < reach * reach) {
            const WeaponInformation* weapon = plan::activeWeapon(bot);
            const int zoom = weapon ? weapon->getZoomInput() : game::PINone;
            // The plan loops, so the zoom key is tied to the weapon not being zoomed yet; without
            // that condition it would be pressed again while already zoomed. Without a weapon or a
            // zoom input the soldier still crouches.
            if (weapon && zoom != game::PINone)
                still->addStatement(new BAPIf(new BAPConditionNot(new BAPConditionZoomed()),
                                              new BAPATrigger(zoom, new BAPConditionTrue(), new BAPConditionFalse(),
                                                              inputBit(zoom), tag, 0.0, false),
                                              nullptr, tag, false, false));
            if (carriesType(*own, ITSoldier))
                still->addStatement(new BAPASoldierPose(2, tag, false, -1));
        }
    }
    // 5.
    BAPStatement* plan = new ForBotWrapper(position, new BAPWhile(new BAPConditionTrue(), still, tag), tag, bot);
    plan->setOwner(this);
    return plan;
}

// ---- Ground vehicles.

BAPStatement* BBPIdle2d::buildPlan(Bot& bot)
{
    const int tag = getTag();
    // 1. An auto-controlled unit with the simple fire plan keeps firing.
    const AutoControllerTemplate* controller = bot.getAutoControllerTemplate();
    // Decided before the activity check, so such a unit gets its fire plan even while the pattern
    // is inactive for it. This plan has no wrapper, flares or radio answer.
    if (controller && controller->m_simpleFirePlan) {
        if (bot.needsNewPlan())
            deleteRunningPlan(bot);
        else if (BAPStatement* kept = keptPlan(bot, tag))
            return kept;
        deleteRunningPlan(bot);
        BAPStatement* fire = new BAPATrigger(game::PIFire, new BAPConditionTrue(), new BAPConditionFalse(),
                                             inputBit(game::PIFire), tag, 0.0, true);
        BAPStatement* plan = BAPWhile::BAPWhileEx(new BAPConditionTrue(), fire, false, tag);
        plan->setOwner(this);
        return plan;
    }
    // 2, 3.
    if (clearWhenInactive(*this, bot))
        return nullptr;
    const ObjectInformation* own = plan::ownObject(bot);
    // Asked before the null test on the own record: a running plan survives a missing record, and
    // only the radio answer is then left out.
    if (BAPStatement* kept = keptPlan(bot, tag)) {
        if (own && !carriesType(*own, ITSoldier))
            acknowledgeComrade(bot, getComrade(bot));
        return kept;
    }
    // 4.
    clearForNewPlan(bot);
    if (!own)
        return nullptr;
    // A serial runs its steps in order and the standing still below never ends, so the radio
    // message has to be added first or it would never be sent.
    BAPSerial* steps = new BAPSerial(tag, -1);
    // 5. The comrade hears he is expected.
    if (BAPStatement* said = comradeAcknowledgement(bot, getComrade(bot), *own, tag))
        steps->addStatement(said);
    // 6. Stand still.
    steps->addStatement(new BAPWhile(new BAPConditionTrue(), new BAPAResetControls(true, true, true, tag), tag));
    // 7.
    BAPParallel* watch = BAPParallel::BAPParallelWithMode(tag, true, -1, false);
    // Runs beside the steps and not among them, so that flares are available during the radio
    // message as well as while standing.
    watch->addStatement(new BAPAUseFlareOnMissileLock(bot, kIdleFlareMask, tag));
    watch->addStatement(steps);
    BAPStatement* plan = new ForBotWrapper(own->getPosition(), watch, tag, bot);
    plan->setOwner(this);
    // Done only for a new plan; the early returns above leave the follower alone.
    restartFollower(bot);
    return plan;
}

// ---- Aircraft.

BAPStatement* BBPIdle3d::buildPlan(Bot& bot)
{
    // 1.
    if (clearWhenInactive(*this, bot))
        return nullptr;
    const int tag = getTag();
    const ObjectInformation* own = plan::ownObject(bot);
    // 2, 3.
    const bool flying = own && isFlying(bot, *own);
    BAPStatement* running = bot.getCurrentPlan();
    auto* wrapper = dynamic_cast<BAPInfoWrapper*>(running);
    // Besides the tag, the plan must be wrapped as an idle plan to be kept. The cast gives null
    // for a null or unwrapped plan, which leads to a new one.
    if (!bot.needsNewPlan() && running && running->getTag() == tag && wrapper && wrapper->getKind() == IWKIdle) {
        // A missing own record counts as not flying, so the kept plan can still answer the comrade
        // then.
        if (!flying)
            acknowledgeComrade(bot, getComrade(bot));
        return running;
    }
    clearForNewPlan(bot);
    if (!own)
        return nullptr;
    const math::Vec3 position = own->getPosition();
    // 4. Look and buttons released.
    BAPSerial* steps = new BAPSerial(tag, -1);
    steps->addStatement(new BAPAResetControls(false, true, true, tag));
    // 5. The comrade hears he is expected, while the aircraft stands.
    if (!flying)
        if (BAPStatement* said = comradeAcknowledgement(bot, getComrade(bot), *own, tag))
            steps->addStatement(said);
    // 6.
    BAPParallel* hold = BAPParallel::BAPParallelWithMode(tag, true, -1, false);
    // The releasing of controls, the flare watch and, in flight, the move all share this one
    // parallel, so they run side by side once the serial gets here.
    hold->addStatement(new BAPAResetControls(true, true, true, tag));
    hold->addStatement(new BAPAUseFlareOnMissileLock(bot, kIdleFlareMask, tag));
    // 7. In flight the aircraft keeps going.
    if (flying) {
        math::Vec3 destination;
        if (carriesType(*own, ITHelicopter) && !own->getArmament()) {
            destination = position;
            // The helicopter's own position stays the destination unless the order yields a finite
            // waypoint, so without a usable order it holds its place.
            if (WaypointOrder* order = bot.getWaypointOrder()) {
                math::Vec3 target;
                if (order->getCurrentWaypoint(target) && math::isFiniteVector(target))
                    destination = target;
            }
            const AerialHeightMap* map = aerialHeightMap();
            // The waypoint's own height is replaced. Over terrain at 40 m the destination lies at
            // 65 m; without a height map the ground counts as 0, which gives 25 m.
            destination.y = (map ? map->getHeight(destination.x, destination.z) : 0.0f) + kFlightHeight;
        } else {
            const math::Vec3 forward = own->getForwardAxis();
            const math::Vec3 side = own->getTransform().getRow(0);
            math::Vec2 ahead(forward.x, forward.z);
            // Normalised after the height part was dropped, so a steep nose angle does not shorten
            // the forward offset. The destination keeps the aircraft's present height.
            ahead.normalize();
            destination = math::Vec3(position.x + kStraightOn * (ahead.x + side.x), position.y,
                                     position.z + kStraightOn * (ahead.y + side.z));
        }
        // A destination that is not finite adds no move; the plan then only resets the controls
        // and watches for missiles.
        if (math::isFiniteVector(destination)) {
            const float speed = patterns::maxSpeed(own);
            const std::uint64_t drive = patterns::driveControls(own);
            // The drive controls form one 64-bit mask, which the move takes as two words. The top
            // speed is passed for both speed values.
            hold->addStatement(new BAPAMoveTo(bot, destination, speed, speed, new BAPConditionFalse(),
                                              patterns::lowWord(drive), patterns::highWord(drive), kFlightHeight,
                                              tag));
        }
    }
    // 8.
    steps->addStatement(hold);
    BAPStatement* plan = new ForBotWrapper(position, steps, tag, bot);
    plan->setOwner(this);
    restartFollower(bot);
    return plan;
}

// ---- Names.

BBPIdle* makeIdlePattern(const std::string& typeName, int behaviourIndex)
{
    // Names are compared exactly, including case, and the caller gets a new object to own, or
    // null. A further pattern needs its name here and in isIdlePatternName, or the two will
    // disagree.
    const int slots = behaviourSlotCount();
    if (typeName == "BBPIdle2d")
        return new BBPIdle2d(behaviourIndex, slots);
    if (typeName == "BBPIdle3d")
        return new BBPIdle3d(behaviourIndex, slots);
    if (typeName == "BBPIdleInfantery")
        return new BBPIdleInfantery(behaviourIndex, slots);
    return nullptr;
}

bool isIdlePatternName(const std::string& typeName)
{
    return typeName == "BBPIdle2d" || typeName == "BBPIdle3d" || typeName == "BBPIdleInfantery";
}

} // namespace ai
