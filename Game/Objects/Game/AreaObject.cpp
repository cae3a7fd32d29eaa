/*
 * Collects a radius and a line of points on the template, then has each object search that closed
 * line for its nearest point to the origin. Both template setters also widen one bounding box,
 * which the search uses as a cheap first test. The radius should be set before the points, because
 * each point widens the box by the radius in force at that moment. The search changes only the
 * object's reference frame, and leaves it as it was whenever a test fails.
 */
#include "Game/Objects/Game/AreaObject.h"

#include "IO/Console/ConsoleTypes.h"
#include "Scene/Object/ObjectFlags.h"
#include "Scene/Object/ObjectTemplate.h"
#include "Scene/Object/ObjectUtils.h"

#include <cmath>
#include <string>

namespace game {

namespace {

constexpr std::uint32_t kAreaObjectFlag2000 = 0x2000;
constexpr float kAreaObjectFarAway = 6666666496.0f;

// Zero counts as positive, so a point lying on an axis is still pushed outwards.
float areaObjectSign(float value)
{
    return value < 0.0f ? -1.0f : 1.0f;
}

} // namespace

int AreaObjectTemplate::getClassId()
{
    return kClassIdAreaObjectTemplate;
}

world::IObjectTemplate* AreaObjectTemplate::castToClass(int classId)
{
    if (classId == kClassIdAreaObjectTemplate)
        return this;
    return BundleTemplate::castToClass(classId);
}

world::IObject* AreaObjectTemplate::createObject()
{
    if (!admitTree())
        return nullptr;
    prepareMaterials();
    return new AreaObject(this);
}

void AreaObjectTemplate::setTriggerRadius(float value)
{
    const float r = std::fabs(value);
    m_triggerRadius = r;
    // A radius of 5 adds the corners (10, 10, 10) and (-10, -10, -10). Setting a smaller radius
    // later does not shrink the box.
    m_bounds.addPoint(math::Vec3(2.0f * r, 2.0f * r, 2.0f * r));
    m_bounds.addPoint(math::Vec3(-2.0f * r, -2.0f * r, -2.0f * r));
}

void AreaObjectTemplate::addLinePoint(float x, float z)
{
    m_linePoints.emplace_back(x, z);
    const float twice = 2.0f * m_triggerRadius;
    // With radius 5 the point (20, -30) adds (30, 0, -40) to the box.
    m_bounds.addPoint(math::Vec3(x + twice * areaObjectSign(x), 0.0f, z + twice * areaObjectSign(z)));
}

bool AreaObjectTemplate::saveConsoleLines(std::ostream& stream)
{
    if (!BundleTemplate::saveConsoleLines(stream))
        return false;
    // The radius goes out ahead of the points so that replaying the lines widens the box with the
    // right radius.
    std::string text = "ObjectTemplate.triggerRadius ";
    io::appendConsoleFloat(text, m_triggerRadius);
    text += '\n';
    for (const math::Vec2& p : m_linePoints) {
        text += "ObjectTemplate.addLinePoint ";
        const float xz[2] = {p.x, p.y};
        io::appendConsoleFloats(text, xz, 2);
        text += '\n';
    }
    return world::writeConsoleText(stream, text);
}

AreaObject::AreaObject(AreaObjectTemplate* t) : Bundle(t), m_areaTemplate(t)
{
    updateFlags(kAreaObjectFlag2000 | world::OFHasUpdate | world::OFIsSaveable | world::OFIsInGrid |
                    world::OFIsVisible,
                0);
}

void AreaObject::updateClosestPoint()
{
    const math::Vec3 at = getAbsoluteTransformation().getTranslation();
    const std::vector<math::Vec2>& points = m_areaTemplate->getLinePoints();
    const std::size_t n = points.size();
    if (n < 3)
        return;
    // Seen from the object, the origin lies at its negated position.
    if (!m_areaTemplate->getBounds().contains(math::Vec3(-at.x, 0.0f, -at.z)))
        return;
    float best = kAreaObjectFarAway;
    float bestX = 0.0f;
    float bestZ = 0.0f;
    // Running i up to n lets i % n join the last point back to the first.
    for (std::size_t i = 1; i <= n; ++i) {
        const float sx = points[i - 1].x + at.x;
        const float sz = points[i - 1].y + at.z;
        const float ex = points[i % n].x + at.x;
        const float ez = points[i % n].y + at.z;
        const float length = std::sqrt((ex - sx) * (ex - sx) + (ez - sz) * (ez - sz));
        // A segment of no length has no direction: its start is the
        // candidate.
        const float dx = length > 0.0f ? (ex - sx) / length : 0.0f;
        const float dz = length > 0.0f ? (ez - sz) / length : 0.0f;
        // Projects the origin onto the segment. From (3, -4) to (3, 4) the length is 8 and t is 4,
        // giving (3, 0) and a squared distance of 9, which is inside a radius of 5.
        const float t = -(sx * dx + sz * dz);
        float cx = sx + t * dx;
        float cz = sz + t * dz;
        if (t < 0.0f) {
            cx = sx;
            cz = sz;
        } else if (t > length) {
            cx = ex;
            cz = ez;
        }
        const float distance = cx * cx + cz * cz;
        if (distance < best) {
            best = distance;
            bestX = cx;
            bestZ = cz;
        }
    }
    const float r = m_areaTemplate->getTriggerRadius();
    if (best < r * r)
        m_frame.setTranslation(math::Vec3(bestX, at.y, bestZ));
}

AreaObjectTemplate* activeAreaObjectTemplate()
{
    return static_cast<AreaObjectTemplate*>(world::getActiveTemplate(kClassIdAreaObjectTemplate));
}

} // namespace game
