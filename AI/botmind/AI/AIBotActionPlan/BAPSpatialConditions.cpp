/*
 * Answers yes-or-no questions about the positions of the bot, an object or a fixed point. Limits
 * are squared once at construction, and each evaluate looks up the current records, forms a
 * squared distance or a dot product and compares it, so no root is needed for the distance tests.
 * Records are fetched anew on every call and not kept. What a failed lookup returns differs
 * between the conditions, so check each one before combining or negating them. ObjectMoved also
 * changes its own reference point when it answers true.
 */
#include "AI/AIBotActionPlan/BAPSpatialConditions.h"

#include "AI/AIBotActionPlan/PlanContext.h"
#include "AI/Main/MobileInformation.h"
#include "AI/Main/ObjectInformation.h"

#include <cmath>

namespace ai {

namespace {

// Squaring drops the sign, so a limit of -5 acts like 5 (both give 25).
float squared(float v)
{
    return v * v;
}

// The y axis is height, and horizontalOnly leaves it out: points (0, 0, 0) and (3, 10, 4) give 125
// in full but 25 horizontally.
float distanceSquared(const math::Vec3& a, const math::Vec3& b, bool horizontalOnly)
{
    const float dx = a.x - b.x;
    const float dy = horizontalOnly ? 0.0f : a.y - b.y;
    const float dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

// The horizontal part of v, normalised; zero for a vertical or zero v.
math::Vec2 horizontalDirection(const math::Vec3& v)
{
    const float length = std::sqrt(v.x * v.x + v.z * v.z);
    return length > 0.0f ? math::Vec2(v.x / length, v.z / length) : math::Vec2(0.0f, 0.0f);
}

// The position a Mobile component reports, or the record's own.
math::Vec3 positionOf(const ObjectInformation& record, bool usePredicted)
{
    // Without a Mobile component the request for a prediction falls through to the recorded
    // position.
    if (usePredicted)
        if (const MobileInformation* mobile = record.getMobile())
            return mobile->getPredictedPositionNow();
    return record.getPosition();
}

// Zero doubles as the mark for no measurement yet, so a measured distance of exactly 0 prints the
// same text.
void printDistance(std::ostream& stream, float lastSquared)
{
    if (lastSquared == 0.0f)
        stream << "not calculated";
    else
        stream << std::sqrt(lastSquared);
}

} // namespace

// --- Position ---------------------------------------------------------------------

BAPConditionPosition::BAPConditionPosition(const math::Vec3& point, float radius, bool is3d)
    : m_point(point), m_radiusSquared(squared(radius)), m_is3d(is3d)
{
}

BAPConditionPosition::BAPConditionPosition(const math::Vec3& point, float radius)
    : BAPConditionPosition(point, radius, true)
{
}

BAPConditionPosition* BAPConditionPosition::BAPConditionPosition2d(const math::Vec2& point, float radius)
{
    // The 2D y becomes the world z. The height of 0 is a filler that the horizontal comparison
    // does not read.
    return new BAPConditionPosition(math::Vec3(point.x, 0.0f, point.y), radius, false);
}

bool BAPConditionPosition::evaluate(Bot& bot)
{
    const ObjectInformation* own = plan::ownObject(bot);
    if (!own)
        return true;
    const math::Vec3 position = own->getPosition();
    // The two modes treat the edge differently: with radius 5 and an offset of (3, 0, 4), 25 <= 25
    // passes here, while the strict 2D test below fails. A 2D radius of 0 therefore never matches.
    if (m_is3d)
        return distanceSquared(position, m_point, false) <= m_radiusSquared;
    return distanceSquared(position, m_point, true) < m_radiusSquared;
}

// --- ObjectMoved ------------------------------------------------------------------

BAPConditionObjectMoved::BAPConditionObjectMoved(int handle, float distance)
    : m_handle(handle), m_lastPosition(0.0f, 0.0f, 0.0f), m_distanceSquared(squared(distance))
{
}

bool BAPConditionObjectMoved::evaluate(Bot&)
{
    const ObjectInformation* record = plan::object(m_handle);
    if (!record)
        return false;
    const math::Vec3 position = record->getPosition();
    // The reference stays put while the answer is false, so slow movement adds up: with a distance
    // of 5, an object moving 2 m per call along a line from the reference gives false at 2 and 4,
    // then true at 6. Since a true answer moves the reference, asking again at once gives false.
    if (distanceSquared(position, m_lastPosition, false) <= m_distanceSquared)
        return false;
    m_lastPosition = position;
    return true;
}

// --- ObjectDistance ---------------------------------------------------------------

BAPConditionObjectDistance::BAPConditionObjectDistance(int handle, float minimum, float maximum, bool usePredicted,
                                                       bool horizontalOnly, bool beyondMode, int)
    : m_handle(handle), m_minSquared(squared(minimum)), m_maxSquared(squared(maximum)), m_usePredicted(usePredicted),
      m_horizontalOnly(horizontalOnly), m_beyondMode(beyondMode)
{
}

// A minimum of 0 makes the lower bound pass for any measured distance, leaving the maximum as the
// deciding limit.
BAPConditionObjectDistance::BAPConditionObjectDistance(int handle, float distance, bool usePredicted,
                                                       bool horizontalOnly, bool beyondMode)
    : BAPConditionObjectDistance(handle, 0.0f, distance, usePredicted, horizontalOnly, beyondMode, 0)
{
}

BAPConditionObjectDistance* BAPConditionObjectDistance::BAPConditionObjectDistanceRange(int handle, float minimum,
                                                                                        float maximum,
                                                                                        bool usePredicted,
                                                                                        bool horizontalOnly)
{
    return new BAPConditionObjectDistance(handle, minimum, maximum, usePredicted, horizontalOnly, false, 0);
}

bool BAPConditionObjectDistance::evaluate(Bot& bot)
{
    ObjectInformation* record = plan::object(m_handle);
    const ObjectInformation* own = plan::ownObject(bot);
    // The early return leaves the last measured distance as it was, so print may still show an
    // older value.
    if (!record || !own)
        return true;
    const ObjectInformation* measured = record;
    // A record that is not a vehicle is swapped for the vehicle it reports to the bot's side. If
    // that handle does not resolve, the record itself is measured.
    if (!record->isVehicle())
        if (const ObjectInformation* vehicle = plan::object(record->getVehicleHandle(plan::sideOf(bot))))
            measured = vehicle;
    const float d2 = distanceSquared(own->getPosition(), positionOf(*measured, m_usePredicted), m_horizontalOnly);
    // Stored before the comparison so that print shows the distance of a failed test too.
    m_lastSquared = d2;
    // Beyond mode ignores the minimum. With a distance of 50 the limit is 2500, so a bot 60 m away
    // (3600) passes and one at exactly 50 m does not.
    if (m_beyondMode)
        return d2 > m_maxSquared;
    return m_minSquared <= d2 && d2 <= m_maxSquared;
}

void BAPConditionObjectDistance::print(std::ostream& stream) const
{
    if (m_beyondMode) {
        stream << "ObjectDistance[";
        printDistance(stream, m_lastSquared);
        stream << "] > " << std::sqrt(m_maxSquared);
        return;
    }
    stream << "ObjectDistance(" << std::sqrt(m_minSquared) << " <= [";
    printDistance(stream, m_lastSquared);
    stream << "] <= " << std::sqrt(m_maxSquared) << ')';
}

// --- PointDistance ----------------------------------------------------------------

BAPConditionPointDistance::BAPConditionPointDistance(const math::Vec3& point, float minDistance, float maxDistance,
                                                     bool is2d, int)
    : m_point(point), m_minSquared(squared(minDistance)), m_maxSquared(squared(maxDistance)), m_is2d(is2d)
{
}

BAPConditionPointDistance::BAPConditionPointDistance(const math::Vec3& point, float maxDistance, bool is2d)
    : BAPConditionPointDistance(point, 0.0f, maxDistance, is2d, 0)
{
}

BAPConditionPointDistance* BAPConditionPointDistance::BAPConditionPointDistanceRange(const math::Vec3& point,
                                                                                     float minDistance,
                                                                                     float maxDistance, bool is2d)
{
    return new BAPConditionPointDistance(point, minDistance, maxDistance, is2d, 0);
}

bool BAPConditionPointDistance::evaluate(Bot& bot)
{
    const ObjectInformation* own = plan::ownObject(bot);
    // A bot without an object fails here, whereas Position and ObjectDistance answer true in that
    // case.
    if (!own)
        return false;
    const float d2 = distanceSquared(own->getPosition(), m_point, m_is2d);
    m_lastSquared = d2;
    return m_minSquared <= d2 && d2 <= m_maxSquared;
}

void BAPConditionPointDistance::print(std::ostream& stream) const
{
    stream << "ObjectDistance[";
    printDistance(stream, m_lastSquared);
    stream << "] < " << std::sqrt(m_maxSquared);
    // The lower limit is printed only when one was set; the constructor without a range leaves it
    // at 0.
    if (m_minSquared != 0.0f)
        stream << " && ObjectDistance[" << std::sqrt(m_lastSquared) << "] > " << std::sqrt(m_minSquared);
}

// --- ObjectBehind -----------------------------------------------------------------

BAPConditionObjectBehind::BAPConditionObjectBehind(int handle, float threshold, bool usePredicted)
    : m_handle(handle), m_threshold(threshold), m_usePredicted(usePredicted)
{
}

// Both directions are flattened and normalised, so the dot product is the cosine of the angle
// between the object's facing and the bot, whatever the distance or height.
bool BAPConditionObjectBehind::evaluate(Bot& bot)
{
    const ObjectInformation* record = plan::object(m_handle);
    if (!record)
        return true;
    const ObjectInformation* own = plan::ownObject(bot);
    if (!own)
        return true;
    // The prediction affects the position only; the facing comes from the record's current forward
    // axis.
    const math::Vec3 position = positionOf(*record, m_usePredicted);
    const math::Vec2 f = horizontalDirection(record->getForwardAxis());
    const math::Vec2 v = horizontalDirection(own->getPosition() - position);
    // The y of these 2D vectors holds world z. An object facing +z gives (0, 1) and a bot straight
    // behind it (0, -1), so the dot is -1. A threshold of 0 accepts the whole rear half including
    // the exact sides; -0.5 accepts bots within 60 degrees of straight behind.
    return f.x * v.x + f.y * v.y <= m_threshold;
}

} // namespace ai
