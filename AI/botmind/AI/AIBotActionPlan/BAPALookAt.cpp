/*
 * Supplies the view goal for the look statements, computed afresh by getTarget on each call. The
 * base class holds the end condition, tolerance and input mask, while each derived class decides
 * what the goal is. BAPALookAtPosition answers a world point, whereas the others answer a
 * direction, so a caller has to know which kind it holds. The valid flag must be checked before
 * the vector is used.
 */
#include "AI/AIBotActionPlan/BAPALookAt.h"

#include "AI/AIBotActionPlan/BAPCondition.h"
#include "AI/AIBotActionPlan/BAPStatementType.h"
#include "AI/AIBotActionPlan/PlanContext.h"
#include "AI/AIPathFinding/NavMesh/PathFollower.h"
#include "AI/Main/Bot.h"
#include "AI/Main/ControlInformation.h"
#include "AI/Main/ObjectInformation.h"

#include <cmath>

namespace ai {

namespace {

// A zero vector has no direction and is returned as zero, which avoids a division by zero.
math::Vec3 unitOrZero(const math::Vec3& v)
{
    const float length = std::sqrt(v.lengthSquared());
    return length > 0.0f ? v * (1.0f / length) : math::Vec3();
}

} // namespace

BAPALookAtBase::BAPALookAtBase(BAPCondition* endCondition, float tolerance, std::uint64_t mask, int tag)
    : BAPStatement(tag), m_endCondition(adoptCondition(endCondition, this)), m_tolerance(tolerance)
{
    setInputMask(mask);
}

BAPALookAtBase::~BAPALookAtBase()
{
    // The condition was adopted in the constructor, so this statement is its owner.
    delete m_endCondition;
}

bool BAPALookAtBase::execute(Bot&, bool& ok, bool& finished)
{
    ok = false;
    finished = true;
    return ok;
}

int BAPALookAtBase::getType() const
{
    return BAPSTLookAt;
}

BAPALookAtPosition::BAPALookAtPosition(const math::Vec3& position, float tolerance, BAPCondition* endCondition,
                                       std::uint64_t mask, int tag)
    : BAPALookAtBase(endCondition, tolerance, mask, tag), m_position(position)
{
}

// Hands out the point itself, not a vector from the bot, and cannot fail.
void BAPALookAtPosition::getTarget(Bot&, math::Vec3& target, bool& valid) const
{
    target = m_position;
    valid = true;
}

BAPALookAt::BAPALookAt(int targetHandle, float tolerance, BAPCondition* endCondition, std::uint64_t mask, int tag,
                       const math::Vec3* pointRecord, float heightOffset)
    : BAPALookAtBase(endCondition, tolerance, mask, tag), m_targetHandle(targetHandle), m_pointRecord(pointRecord),
      m_heightOffset(heightOffset)
{
}

void BAPALookAt::getTarget(Bot& bot, math::Vec3& target, bool& valid) const
{
    const ObjectInformation* object = plan::object(m_targetHandle);
    if (!object) {
        target = math::Vec3(1.0f, 0.0f, 0.0f);
        valid = false;
        return;
    }
    math::Vec3 origin;
    if (const ObjectInformation* own = plan::ownObject(bot)) {
        const ControlInformation* controls = own->getControlInfo();
        // The view transform is preferred because the direction has to start at the eyes; the
        // object's position is the fallback without controls.
        origin = controls ? controls->getViewTransform().getTranslation() : own->getPosition();
    }
    // The record is read through its pointer on each call, so later changes to it are followed.
    // The target object must still resolve even when the record supplies the point.
    math::Vec3 aim = m_pointRecord ? *m_pointRecord : object->getPosition();
    aim.y += m_heightOffset;
    // With an offset of 1.5, a target at (0, 0, 10) seen from (0, 1.5, 0) gives the level
    // direction (0, 0, 1).
    target = unitOrZero(aim - origin);
    valid = true;
}

BAPALookAtOwnHeading::BAPALookAtOwnHeading(int ownHandle, float tolerance, BAPCondition* endCondition,
                                           std::uint64_t mask, int tag)
    : BAPALookAtBase(endCondition, tolerance, mask, tag), m_ownHandle(ownHandle)
{
}

void BAPALookAtOwnHeading::getTarget(Bot&, math::Vec3& target, bool& valid) const
{
    // Looks up the handle given at construction rather than asking the bot for its object.
    const ObjectInformation* own = plan::object(m_ownHandle);
    valid = own != nullptr;
    target = own ? own->getForwardAxis() : math::Vec3();
}

// Passes no end condition, no tolerance and an empty input mask to the base.
BAPALookAlongPath::BAPALookAlongPath(float lookAhead, int tag)
    : BAPALookAtBase(nullptr, 0.0f, 0, tag), m_lookAhead(lookAhead)
{
}

void BAPALookAlongPath::getTarget(Bot& bot, math::Vec3& target, bool& valid) const
{
    const ObjectInformation* own = plan::ownObject(bot);
    if (!own || !own->getPhysical()) {
        target = math::Vec3();
        valid = false;
        return;
    }
    // Toward the point the look-ahead distance along the bot's path; the
    // object's heading when that point is (almost) where the bot stands.
    valid = true;
    if (const PathFollower* follower = bot.getPathFollower()) {
        const math::Vec3 position = own->getPosition();
        PathWaypoint out;
        const math::Vec3 ahead = follower->getLookAheadPoint(position, m_lookAhead, out).point;
        // The height is dropped so that slopes do not tilt the view: a point 3 along x, 5 up and 4
        // along z gives (0.6, 0, 0.8).
        const math::Vec3 flat(ahead.x - position.x, 0.0f, ahead.z - position.z);
        if (flat.length() >= 0.01f) {
            target = unitOrZero(flat);
            return;
        }
    }
    // Reached without a follower or when the point is too close to give a steady direction; the
    // heading is flattened in the same way.
    const math::Vec3 forward = own->getForwardAxis();
    target = unitOrZero(math::Vec3(forward.x, 0.0f, forward.z));
}

} // namespace ai
