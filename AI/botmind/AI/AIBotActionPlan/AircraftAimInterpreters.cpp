/*
 * Each frame an interpreter here turns an AimAt statement into steering for the whole aircraft.
 * The statement is cast and its stop condition read, the own object, weapon and target are
 * resolved, and the statement is asked for a firing direction, with the plain direction to the
 * target as fallback. That direction is re-expressed through the weapon's mounting and handed to
 * the flight steering, while the errors of the true solution are stored for others to read. The
 * interpreters hold no state; the previous velocity, previous direction and errors live in the
 * statement.
 */
#include "AI/AIBotActionPlan/AircraftAimInterpreters.h"

#include "AI/AIBotActionPlan/BAPAAimAt3d.h"
#include "AI/AIBotActionPlan/BAPCondition.h"
#include "AI/AIBotActionPlan/FiniteValues.h"
#include "AI/AIBotActionPlan/GroundScene.h"
#include "AI/AIBotActionPlan/HeliControl.h"
#include "AI/AIBotActionPlan/MouseTurretInterpreters.h"
#include "AI/AIBotActionPlan/MoveSpeedRules.h"
#include "AI/AIBotActionPlan/PlanContext.h"
#include "AI/AIBotActionPlan/PlaneControl.h"
#include "AI/Main/Bot.h"
#include "AI/Main/InformationTypes.h"
#include "AI/Main/MobileInformation.h"
#include "AI/Main/ObjectInformation.h"
#include "AI/Main/WeaponInformation.h"

#include <cmath>

namespace ai {

namespace {

constexpr float kHalfPi = 1.57079633f;
constexpr float kPi = 3.14159265f;

using finite_values::orZero;
using finite_values::unitOrZero;

// An object without mobile information counts as standing still, so the solver and the
// acceleration get a zero vector.
math::Vec3 ownVelocity(const ObjectInformation& own)
{
    const MobileInformation* mobile = own.getMobile();
    return mobile ? orZero(mobile->getVelocity()) : math::Vec3();
}

bool movesInAir(const ObjectInformation& target)
{
    return (target.getTypes() & informationTypeBit(ITAir)) != 0;
}

// What both aircraft aim at: the bot's object, its active weapon and the
// target object of an object statement; false when one is missing.
struct AimParts {
    ObjectInformation* own = nullptr;
    WeaponInformation* weapon = nullptr;
    ObjectInformation* target = nullptr;
};

// The target is looked up only after the cast to the object form has worked, so any other form
// leaves it null and fails here. The parts are filled in even when the answer is false.
bool resolveAim(BAPAAimAt3d& aim, Bot& bot, AimParts& parts)
{
    auto* object = dynamic_cast<BAPAAimAt3dObject*>(&aim);
    parts.own = plan::ownObject(bot);
    parts.weapon = plan::activeWeapon(bot);
    parts.target = object ? plan::object(object->getTarget()) : nullptr;
    return parts.own && parts.weapon && parts.target;
}

// The statement of the aim's form, ok and not yet finished; null (the
// statement failed) for another form. stopped: its stop condition holds.
BAPAAimAt3d* startAim(BAPStatement& statement, Bot& bot, bool& ok, bool& finished, bool& stopped)
{
    auto* aim = dynamic_cast<BAPAAimAt3d*>(&statement);
    if (!aim) {
        ok = false;
        finished = true;
        return nullptr;
    }
    ok = true;
    finished = false;
    // The condition is evaluated before the parts are resolved, so it runs even on a frame where
    // the aim then fails.
    BAPCondition* stop = aim->getStopCondition();
    stopped = stop && stop->evaluate(bot);
    return aim;
}

// The aim's parts; without one the statement fails and keeps no aim.
bool takeAimParts(BAPAAimAt3d& aim, Bot& bot, bool& ok, bool& finished, AimParts& parts)
{
    if (resolveAim(aim, bot, parts))
        return true;
    ok = false;
    finished = true;
    // Overwrites the yaw error of an earlier frame, so that a reader does not take it for a
    // current aim.
    aim.setYawError(aim_errors::kNoAim);
    return false;
}

bool solve(BAPAAimAt3d& aim, const WeaponInformation& weapon, const math::Mat4& fire, const math::Vec3& velocity,
           math::Vec3& direction, float effort, bool indirect)
{
    return aim.computeAim(fire, velocity, direction, effort, weapon.getProjectileDrag(),
                          weapon.getProjectileVelocity(), weapon.getProjectileGravityModifier(), indirect);
}

// The errors of the solution when there is one, else pi for both.
void storeErrors(BAPAAimAt3d& aim, const WeaponInformation& weapon)
{
    // Pi is the worst value: solutionErrors keeps the pitch within pi/2 and the yaw within pi
    // either way.
    float pitch = kPi, yaw = kPi;
    math::Vec3 solution;
    if (aim.hasSolution() && aim.getAimDirection(solution))
        aircraft_aim::solutionErrors(orZero(solution), weapon.getAimTransform(), pitch, yaw);
    // The argument order differs: setErrors takes the yaw first, solutionErrors the pitch first.
    aim.setErrors(yaw, pitch);
}

} // namespace

namespace aircraft_aim {

// Corrects for a weapon that does not point exactly along the aircraft. The dot products give the
// direction's right, up and forward parts as the weapon sees them, and the object's rows rebuild
// it from the same parts. A weapon already on the direction gives 0, 0, 1, hence the aircraft's
// own forward axis: nothing to turn. With equal rotations the direction comes back unchanged.
math::Vec3 localDirection(const math::Vec3& direction, const math::Mat4& fire, const math::Mat4& object)
{
    const float x = math::Vec3::dot(direction, fire.getRow(0));
    const float y = math::Vec3::dot(direction, fire.getRow(1));
    const float z = math::Vec3::dot(direction, fire.getRow(2));
    return orZero(object.getRow(0) * x + object.getRow(1) * y + object.getRow(2) * z);
}

void solutionErrors(const math::Vec3& solution, const math::Mat4& aim, float& pitch, float& yaw)
{
    // Clamped because rounding can push a dot product just past 1, where acos has no value. A
    // right angle to the row gives 0; a dot of 0.5 gives 1.047 - 1.571 = -0.524, so solutions
    // above or to the right have negative errors.
    const auto angle = [](float dot) { return std::acos(ground::clamp(orZero(dot), -1.0f, 1.0f)) - kHalfPi; };
    pitch = angle(math::Vec3::dot(solution, aim.getRow(1)));
    yaw = angle(math::Vec3::dot(solution, aim.getRow(0)));
    // The dot with the right row is the same for a point ahead and its mirror image behind, so the
    // forward row decides. With right 0.5 and forward -0.866 the yaw of -0.524 becomes -3.142 +
    // 0.524 = -2.618, which is 150 degrees; straight behind gives pi.
    if (math::Vec3::dot(solution, aim.getRow(2)) < 0.0f)
        yaw = (yaw >= 0.0f ? kPi : -kPi) - yaw;
}

} // namespace aircraft_aim

// ---- Helicopter

int HeliAimAtInterpreter::getStatementType() const
{
    return BAPSTAimAt;
}

bool HeliAimAtInterpreter::execute(BAPStatement& statement, Bot& bot, bool& ok, bool& finished)
{
    bool stopped = false;
    BAPAAimAt3d* aim = startAim(statement, bot, ok, finished, stopped);
    if (!aim)
        return true;
    // The stop ends the statement, but the aircraft aims on this frame.
    finished = stopped;
    AimParts parts;
    // A missing part overrides the outcome of the stop condition: the statement then ends as
    // failed.
    if (!takeAimParts(*aim, bot, ok, finished, parts))
        return true;
    const math::Mat4 fire = parts.weapon->getFireData();
    const math::Vec3 velocity = ownVelocity(*parts.own);
    math::Vec3 direction;
    bool solved;
    // Air targets are led with the own velocity and the weapon's own indirect setting. Ground
    // targets are always solved as direct, and for an indirect weapon with a zero shooter velocity
    // and a higher effort.
    if (movesInAir(*parts.target)) {
        solved = solve(*aim, *parts.weapon, fire, velocity, direction, 0.5f, parts.weapon->isIndirect());
    } else if (parts.weapon->isIndirect()) {
        solved = solve(*aim, *parts.weapon, fire, math::Vec3(), direction, 0.75f, false);
        // The aircraft turns towards the target; the solution keeps its
        // elevation for the weapon.
        if (solved)
            direction.y = 0.0f;
    } else {
        solved = solve(*aim, *parts.weapon, fire, velocity, direction, 0.5f, false);
    }
    // The direction to the target is asked for only when the solve failed. If that fails too, the
    // method leaves before the stored velocity, direction and errors are touched.
    if (!solved && !aim->directionToTarget(orZero(parts.own->getPosition()), direction)) {
        ok = false;
        finished = true;
        return true;
    }
    direction = unitOrZero(orZero(direction));
    // Must run before the new velocity is stored, or the velocity would be compared with itself.
    const math::Vec3 acceleration =
        move_rules::frameAcceleration(velocity, aim->getPreviousVelocity(), move_rules::frameTime());
    aim->setPreviousVelocity(velocity);

    const math::Vec3 local = aircraft_aim::localDirection(direction, fire, parts.own->getTransform());
    storeErrors(*aim, *parts.weapon);

    float pitchRate = 0.0f;
    const double frame = move_rules::frameTime();
    // A zero or non-finite frame time would spoil the division; the pitch rate then stays 0.
    if (frame > 0.0 && std::isfinite(frame)) {
        // The heights of two unit directions can differ by up to 2, beyond what asin accepts. A
        // change of 0.001 over 0.02 s gives a rate of 0.05; a change of 0.01 would give 0.5 and is
        // held at 0.1.
        const float change = std::asin(ground::clamp(direction.y - aim->getPreviousDirection().y, -1.0f, 1.0f));
        pitchRate = ground::clamp(orZero(static_cast<float>(change / frame)), -0.1f, 0.1f);
    }
    aim->setPreviousDirection(direction);
    ok = HeliControl::aimAt(bot, local, orZero(aim->getRangeA()), acceleration, pitchRate);
    return true;
}

// ---- Plane

int PlaneAimAtInterpreter::getStatementType() const
{
    return BAPSTAimAt;
}

// Unlike the helicopter, a plane whose stop condition holds finishes at once, with ok true and
// without steering or new errors on that frame.
bool PlaneAimAtInterpreter::execute(BAPStatement& statement, Bot& bot, bool& ok, bool& finished)
{
    bool stopped = false;
    BAPAAimAt3d* aim = startAim(statement, bot, ok, finished, stopped);
    if (!aim)
        return true;
    if (stopped) {
        finished = true;
        return true;
    }
    AimParts parts;
    if (!takeAimParts(*aim, bot, ok, finished, parts))
        return true;
    const math::Mat4 fire = parts.weapon->getFireData();
    const math::Vec3 velocity = ownVelocity(*parts.own);
    const math::Vec3 position = orZero(parts.own->getPosition());
    float throttle = 1.0f;
    math::Vec3 direction;
    // Stays false only when a ground target yields neither a solution nor a direction. The plane
    // then flies level, whereas an air target without either fails the statement.
    bool usable = false;
    if (movesInAir(*parts.target)) {
        if (!solve(*aim, *parts.weapon, fire, velocity, direction, 0.5f, parts.weapon->isIndirect()) &&
            !aim->directionToTarget(position, direction)) {
            ok = false;
            finished = true;
            return true;
        }
        direction = orZero(direction);
        // Only longer vectors are scaled down; a direction shorter than 1 keeps its length.
        if (direction.length() > 1.0f)
            direction = unitOrZero(direction);
        usable = true;
    } else {
        throttle = 0.5f;
        if (solve(*aim, *parts.weapon, fire, velocity, direction, 0.75f, false)) {
            direction = orZero(direction);
            usable = true;
            math::Vec3 toTarget;
            if (parts.weapon->isIndirect() && aim->directionToTarget(orZero(fire.getTranslation()), toTarget)) {
                const float distance = orZero(toTarget.length());
                // For an indirect weapon the solution's elevation is followed only from 60 to 300
                // away, both included. At 45 or 400 the plane flies level towards the target
                // instead.
                if (distance < 60.0f || distance > 300.0f) {
                    direction.y = 0.0f;
                    direction = unitOrZero(direction);
                }
            }
        } else if (aim->directionToTarget(position, direction)) {
            direction = orZero(direction);
            // Raises the aim point by 20 while the vector still has its full length; after
            // scaling, 20 would swamp the direction. A target 200 ahead and 50 below becomes 30
            // below, a slope of about -0.15 instead of -0.24.
            direction.y += 20.0f;
            if (direction.length() > 1.0f)
                direction = unitOrZero(direction);
            usable = true;
        }
    }
    // Never dive steeply at the target: fly level along the own heading.
    if (!usable || direction.y < -0.7f)
        direction = ground::flatUnit(orZero(parts.own->getForwardAxis()));

    const math::Vec3 local = aircraft_aim::localDirection(direction, fire, parts.own->getTransform());
    // Measured from the statement's own solution, so flattening, raising or replacing the
    // direction above does not change the errors.
    storeErrors(*aim, *parts.weapon);
    ok = PlaneControl::aimAt(bot, *parts.own, local, throttle, orZero(aim->getRangeA()), bot.getPlayerInput());
    return true;
}

} // namespace ai
