/*
 * Runs one frame of a movement statement for planes, helicopters and air transports. Each execute
 * checks the statement's form and the objects it needs, asks the statement whether it is done, and
 * passes a target point and an altitude to the steering of its kind, whose answer becomes ok. What
 * must last between frames, such as the previous velocity or own speed, is kept in the statement
 * and not in the interpreter. Failures are reported through ok and finished, while execute itself
 * still returns true.
 */
#include "AI/AIBotActionPlan/AircraftMoveInterpreters.h"

#include "AI/AIBotActionPlan/AirTransportControl.h"
#include "AI/AIBotActionPlan/BAPAMoveTo.h"
#include "AI/AIBotActionPlan/BAPAMoveToObject.h"
#include "AI/AIBotActionPlan/BAPDataStatements.h"
#include "AI/AIBotActionPlan/FiniteValues.h"
#include "AI/AIBotActionPlan/GroundScene.h"
#include "AI/AIBotActionPlan/HeliControl.h"
#include "AI/AIBotActionPlan/MoveSpeedRules.h"
#include "AI/AIBotActionPlan/PlanContext.h"
#include "AI/AIBotActionPlan/PlaneControl.h"
#include "AI/AIBotActionPlan/PlayerInputAccess.h"
#include "AI/Main/Bot.h"
#include "AI/Main/InformationTypes.h"
#include "AI/Main/MobileInformation.h"
#include "AI/Main/ObjectInformation.h"

#include <cmath>

namespace ai {

namespace {

// The altitude a helicopter keeps while it moves away from an object.
constexpr float kMoveAwayAltitude = 40.0f;
// How far ahead the helicopter aims while it moves away.
constexpr float kMoveAwayReach = 100.0f;

using finite_values::orZero;

// Without mobile information the object counts as standing still.
math::Vec3 velocityOf(const ObjectInformation& object)
{
    const MobileInformation* mobile = object.getMobile();
    return mobile ? orZero(mobile->getVelocity()) : math::Vec3();
}

bool isAircraft(const ObjectInformation& object)
{
    return (object.getTypes() & informationTypeBit(ITAir)) != 0;
}

// Sets finished along with ok, so a statement that cannot run ends instead of being left open.
void failAir(bool& ok, bool& finished)
{
    ok = false;
    finished = true;
}

// The acceleration over the last frame from the velocity the statement kept;
// the statement keeps the new one.
template <typename Statement>
math::Vec3 airAcceleration(Statement& statement, const ObjectInformation& own)
{
    const math::Vec3 velocity = velocityOf(own);
    // The old velocity has to be read before it is replaced below. Call this once per frame: a
    // second call would compare the velocity with itself and lose the real acceleration.
    const math::Vec3 acceleration =
        move_rules::frameAcceleration(velocity, statement.getPreviousVelocity(), move_rules::frameTime());
    statement.setPreviousVelocity(velocity);
    return acceleration;
}

// The statement of the interpreter's form and the bot's own object; null
// (the statement failed) without either.
template <typename Statement>
Statement* airStatement(BAPStatement& statement, Bot& bot, ObjectInformation*& own, bool& ok, bool& finished)
{
    auto* typed = dynamic_cast<Statement*>(&statement);
    // Written even when the cast fails, so callers test the returned pointer and not own.
    own = plan::ownObject(bot);
    if (!typed || !own) {
        failAir(ok, finished);
        return nullptr;
    }
    return typed;
}

// A vertical-lift aircraft's MoveTo: done finishes it at once (ok), else
// the aircraft flies towards the target with the acceleration over the
// last frame (fly: target, altitude offset, acceleration; ok its answer).
template <typename Fly>
bool hoverMoveTo(BAPStatement& statement, Bot& bot, bool& ok, bool& finished, Fly&& fly)
{
    ObjectInformation* own = nullptr;
    BAPAMoveTo* move = airStatement<BAPAMoveTo>(statement, bot, own, ok, finished);
    if (!move)
        return true;
    // Tested before anything is steered: on the finishing frame no input is written and the kept
    // velocity is not renewed. The plane and the MoveToObject statements still steer on that
    // frame.
    if (move->isDone(bot)) {
        ok = true;
        finished = true;
        return true;
    }
    const math::Vec3 acceleration = airAcceleration(*move, *own);
    ok = fly(orZero(move->getTarget()), orZero(move->getAltitudeOffset()), acceleration);
    return true;
}

} // namespace

namespace plane_move {

// The state is a local copy that adjustThrottle changes in place, so the caller must pass the
// result on to the steering itself.
float followThrottle(float state, float distanceSquared, float radius, float targetSpeed, float ownSpeed,
                     float previousOwnSpeed)
{
    // Both bands compare squared distances, which saves a square root. With a radius of 50 they
    // end at 2500 and 10000, that is at 50 and 100. A radius of 0 makes both end at 0, so the
    // division by it below is not reached.
    if (distanceSquared <= radius * radius) {
        PlaneControl::adjustThrottle(state, targetSpeed, ownSpeed, previousOwnSpeed, -1.0f, 1.0f, 1.0f);
        return state;
    }
    if (distanceSquared <= 4.0f * radius * radius) {
        PlaneControl::adjustThrottle(state, distanceSquared * targetSpeed / radius, ownSpeed, previousOwnSpeed, -1.0f,
                                     1.0f, 1.0f);
        return state;
    }
    // Beyond both bands the current throttle and the speeds no longer matter.
    return 1.0f;
}

} // namespace plane_move

// ---- Plane

int PlaneMoveToInterpreter::getStatementType() const
{
    return BAPSTMoveTo;
}

bool PlaneMoveToInterpreter::execute(BAPStatement& statement, Bot& bot, bool& ok, bool& finished)
{
    ObjectInformation* own = nullptr;
    BAPAMoveTo* move = airStatement<BAPAMoveTo>(statement, bot, own, ok, finished);
    if (!move)
        return true;
    // Done still steers this frame.
    finished = move->isDone(bot);
    // The 1.0 is full throttle: a plane does not slow down as it nears a fixed point.
    ok = PlaneControl::flyTo(bot, *own, orZero(move->getTarget()), 1.0f, orZero(move->getAltitudeOffset()),
                             bot.getPlayerInput());
    return true;
}

int PlaneMoveToObjectInterpreter::getStatementType() const
{
    return BAPSTMoveToObject;
}

bool PlaneMoveToObjectInterpreter::execute(BAPStatement& statement, Bot& bot, bool& ok, bool& finished)
{
    auto* move = dynamic_cast<BAPAMoveToObject*>(&statement);
    ObjectInformation* own = plan::ownObject(bot);
    // Looked up only when the cast worked, as the handle comes from the statement. A target that
    // no longer resolves fails the statement in the check below.
    ObjectInformation* target = move ? plan::object(move->getTargetHandle()) : nullptr;
    if (!move || !own || !target) {
        failAir(ok, finished);
        return true;
    }
    finished = move->isDone(bot);
    const math::Vec3 targetPosition = orZero(move->getTargetPosition());
    // Stays at full throttle for a target that is not an aircraft; only aircraft are
    // speed-matched.
    float throttle = 1.0f;
    if (isAircraft(*target)) {
        // The distance includes the height difference, so a plane far above its target counts as
        // far away.
        const math::Vec3 offset = orZero(own->getPosition()) - targetPosition;
        const MobileInformation* targetMobile = target->getMobile();
        // The statement's follow speed stands in when the target has no mobile information to read
        // a speed from.
        const float targetSpeed = targetMobile ? orZero(targetMobile->getSpeed()) : move->getFollowSpeed();
        const float ownSpeed = orZero(velocityOf(*own).length());
        PlayerInputRecord* record = bot.getPlayerInput();
        // The controller continues from the throttle now in the input record, so it is read before
        // flyTo is given the new one.
        throttle = plane_move::followThrottle(getInputValue(record, game::PIThrottle), offset.lengthSquared(),
                                              move->getFollowRadius(), targetSpeed, ownSpeed,
                                              move->getPreviousOwnSpeed());
        // Stored after use, so that the next frame can compare its speed with this one. It is not
        // renewed while the target is no aircraft.
        move->setPreviousOwnSpeed(ownSpeed);
    }
    ok = PlaneControl::flyTo(bot, *own, targetPosition, orZero(throttle), orZero(move->getAltitudeOffset()),
                             bot.getPlayerInput());
    return true;
}

// ---- Helicopter and air transport

int HeliMoveToInterpreter::getStatementType() const
{
    return BAPSTMoveTo;
}

bool HeliMoveToInterpreter::execute(BAPStatement& statement, Bot& bot, bool& ok, bool& finished)
{
    return hoverMoveTo(statement, bot, ok, finished,
                       [&bot](const math::Vec3& target, float altitude, const math::Vec3& acceleration) {
                           const bool flown = HeliControl::flyTo(bot, target, altitude, acceleration);
                           // An offset of exactly 0 cuts the throttle. It comes after flyTo so
                           // that this is the last throttle value set on the frame; any other
                           // offset leaves the throttle to flyTo.
                           if (altitude == 0.0f)
                               setInputValue(bot.getPlayerInput(), game::PIThrottle, 0.0f);
                           return flown;
                       });
}

int HeliMoveToObjectInterpreter::getStatementType() const
{
    return BAPSTMoveToObject;
}

bool HeliMoveToObjectInterpreter::execute(BAPStatement& statement, Bot& bot, bool& ok, bool& finished)
{
    ObjectInformation* own = nullptr;
    BAPAMoveToObject* move = airStatement<BAPAMoveToObject>(statement, bot, own, ok, finished);
    if (!move)
        return true;
    // Being done does not return early as in MoveTo: the helicopter still steers on its last
    // frame.
    finished = move->isDone(bot);
    const math::Vec3 acceleration = airAcceleration(*move, *own);
    ok = HeliControl::flyTo(bot, orZero(move->getTargetPosition()), orZero(move->getAltitudeOffset()),
                            acceleration);
    return true;
}

int AirTransportMoveToInterpreter::getStatementType() const
{
    return BAPSTMoveTo;
}

bool AirTransportMoveToInterpreter::execute(BAPStatement& statement, Bot& bot, bool& ok, bool& finished)
{
    return hoverMoveTo(statement, bot, ok, finished,
                       [&bot](const math::Vec3& target, float altitude, const math::Vec3& acceleration) {
                           // No throttle cut at an altitude offset of 0, unlike the helicopter's
                           // MoveTo.
                           return AirTransportControl::flyTo(bot, target, altitude, acceleration);
                       });
}

int HeliMoveAwayFromObjectInterpreter::getStatementType() const
{
    return BAPSTMoveAwayFromObject;
}

bool HeliMoveAwayFromObjectInterpreter::execute(BAPStatement& statement, Bot& bot, bool& ok, bool& finished)
{
    auto* away = dynamic_cast<BAPAMoveAwayFromObject*>(&statement);
    ObjectInformation* own = plan::ownObject(bot);
    // The object must still resolve, although its position is later read from the statement.
    if (!away || !own || !plan::object(away->getTargetHandle())) {
        failAir(ok, finished);
        return true;
    }
    const math::Vec3 acceleration = airAcceleration(*away, *own);
    const math::Vec3 position = orZero(own->getPosition());
    const math::Vec3 ahead = ground::flatUnit(orZero(own->getForwardAxis()));
    // The point is set anew each frame and so stays 100 ahead. From (10, 30, 5) heading along z it
    // is (10, 30, 105). The helicopter keeps its heading and is not turned away from the object;
    // the height comes from the altitude argument.
    const math::Vec3 target(position.x + kMoveAwayReach * ahead.x, position.y, position.z + kMoveAwayReach * ahead.z);
    ok = HeliControl::flyTo(bot, target, kMoveAwayAltitude, acceleration);
    const math::Vec3 object = orZero(away->getObjectPosition());
    const float dx = position.x - object.x;
    const float dz = position.z - object.z;
    // Distance is measured on the ground plane, so climbing does not count. With dx 30 and dz 40
    // it is 50, which ends a statement with distance 45 but not one with 50. The steering above
    // has already been done on this last frame.
    finished = away->isEndConditionMet(bot) || std::sqrt(dx * dx + dz * dz) > away->getDistance();
    return true;
}

} // namespace ai
