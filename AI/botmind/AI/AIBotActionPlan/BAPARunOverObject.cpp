/*
 * Steers a car into one target by working out a fresh aim point on each call. execute looks up
 * both objects, lets lineOnMap check the direct line, feeds positions, speed and velocity to
 * leadPoint, turns the result into a flat heading error and hands that to steerAt. The class adds
 * only the target handle as state, so a target that moves or vanishes is noticed at the next call.
 */
#include "AI/AIBotActionPlan/BAPARunOverObject.h"

#include "AI/AIBotActionPlan/BAPStatementType.h"
#include "AI/AIBotActionPlan/GroundScene.h"
#include "AI/AIBotActionPlan/GroundSteer.h"
#include "AI/AIBotActionPlan/PlanContext.h"
#include "AI/AIPathFinding/NavMesh/IPathFinding.h"
#include "AI/AIPathFinding/NavMesh/PathFindingManager.h"
#include "AI/Main/Bot.h"
#include "AI/Main/BotWorld.h"
#include "AI/Main/MobileInformation.h"
#include "AI/Main/ObjectInformation.h"

#include <cmath>

namespace ai {

namespace {

constexpr float kRunOverSpeed = 50.0f;
// The car steer's speed limit: the run-over speed itself, so it never cuts
// the wanted speed. (A limit of 1 would hold the car at walking pace, and
// a car at 1 m/s runs nobody over.)
constexpr float kRunOverSpeedLimit = kRunOverSpeed;
constexpr float kStandstill = 0.1f;

// The straight line from the bot's path position to the target stays on
// the walkable map of its vehicle.
bool lineOnMap(Bot& bot, const ObjectInformation& own, const math::Vec3& target)
{
    const MobileInformation* mobile = own.getMobile();
    IPathFinding* paths = pathFinding();
    if (!mobile || !paths)
        return false;
    // Stays -1 if the lookup leaves it untouched. Of the walk's results only the boolean answer is
    // used; reached, last and material are dropped.
    int kind = -1;
    botWorld().getEquipmentType(plan::ownHandle(bot), kind);
    math::Vec3 reached;
    int last = -1, material = 0;
    return paths->walkFromObject(mobile->getOwnPathState(), false, mobile->getVehicleNumber(), target, reached, last,
                                 kind, -1, 0.0f, 5, material, false);
}

} // namespace

BAPARunOverObject::BAPARunOverObject(int targetHandle, std::uint32_t maskLow, std::uint32_t maskHigh, int tag)
    : BAPStatement(tag), m_target(targetHandle)
{
    // The high half is widened before the shift, so maskHigh 1 with maskLow 0 sets bit 32 alone.
    setInputMask(static_cast<std::uint64_t>(maskHigh) << 32 | maskLow);
}

math::Vec3 BAPARunOverObject::leadPoint(const math::Vec3& own, float speed, const math::Vec3& target,
                                        const math::Vec3& velocity)
{
    // Written as a negated comparison so that NaN also takes this exit, along with zero and
    // negative speeds that would spoil the divisions below.
    if (!(speed >= kStandstill))
        return target;
    // The first pass times the trip to where the target is now, the second to where it would be by
    // then. With the car at 0 doing 10 and the target at 20 moving away at 5, t1 is 2, p1 is 30,
    // t2 is 3 and the answer is 35.
    const float t1 = (target - own).length() / speed;
    const math::Vec3 p1 = target + velocity * t1;
    const float t2 = (p1 - own).length() / speed;
    return target + velocity * t2;
}

bool BAPARunOverObject::execute(Bot& bot, bool& ok, bool& finished)
{
    ok = true;
    finished = false;
    const ObjectInformation* own = plan::ownObject(bot);
    // Without an own object the step succeeds unfinished, so the statement stays active.
    if (!own)
        return ok;
    const ObjectInformation* target = plan::object(m_target);
    if (!target) {
        finished = true;
        return ok;
    }
    const math::Vec3 targetPosition = target->getPosition();
    if (!lineOnMap(bot, *own, targetPosition)) {
        finished = true;
        return ok;
    }
    const math::Vec3 position = own->getPosition();
    const MobileInformation* mobile = own->getMobile();
    const MobileInformation* targetMobile = target->getMobile();
    const float speed = mobile ? mobile->getSpeed() : 0.0f;
    // A speed that is not finite becomes 0, which makes leadPoint answer the target's own
    // position.
    const math::Vec3 lead = leadPoint(position, std::isfinite(speed) ? speed : 0.0f, targetPosition,
                                      targetMobile ? targetMobile->getVelocity() : math::Vec3());
    const math::Vec3 f = ground::flatUnit(own->getForwardAxis());
    const math::Vec3 d = ground::flatUnit(lead - position);
    const float error = ground::signedAngle(f.x, f.z, d.x, d.z);
    // An unusable angle becomes 0, which means straight ahead. The steer's result decides ok,
    // while finished stays false.
    ok = steerAt(GroundDrive::read(*own, bot.getPlayerInput()), std::isfinite(error) ? error : 0.0f);
    return ok;
}

bool BAPARunOverObject::steerAt(const GroundDrive& drive, float headingError)
{
    return CarControl::steer(drive, kRunOverSpeed, 1.0f, headingError, 1.0f, kRunOverSpeedLimit);
}

int BAPARunOverObject::getType() const
{
    return BAPSTRunOverObject;
}

} // namespace ai
