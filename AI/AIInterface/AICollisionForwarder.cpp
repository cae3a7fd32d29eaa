#include "AI/AIInterface/AICollisionForwarder.h"

#include "AI/Interface/IAISettings.h"
#include "Scene/Object/IObject.h"

#include <algorithm>

namespace ai {

namespace {

const math::Vec3 kZero;

// Height (y) does not count.
float horizontalDistanceSquared(const math::Vec3& a, const math::Vec3& b)
{
    const float dx = a.x - b.x;
    const float dz = a.z - b.z;
    return dx * dx + dz * dz;
}

} // namespace

AICollisionForwarder::AICollisionForwarder()
{
    if (auto* settings = AIInterfaceCache::get<IAISettings>(AIInterfaceCache::IAISettings))
        m_count = settings->getMaxNBotsAndAutoControllers();
    if (m_count > 0)
        m_trackers.resize(static_cast<std::size_t>(m_count));
}

AICollisionForwarder::Tracker* AICollisionForwarder::tracker(int index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= m_trackers.size())
        return nullptr;
    return &m_trackers[static_cast<std::size_t>(index)];
}

void AICollisionForwarder::resetTrackers()
{
    std::fill(m_trackers.begin(), m_trackers.end(), Tracker{});
}

void AICollisionForwarder::clearAllTrackers()
{
    for (std::size_t i = 0; i < m_trackers.size(); ++i)
        clearTracker(static_cast<int>(i));
}

void AICollisionForwarder::updateTrackers()
{
    for (Tracker& t : m_trackers) {
        if (!t.active || t.done || !t.object)
            continue;
        const math::Vec3 p = t.object->getPosition();
        const float d = horizontalDistanceSquared(t.startPosition, p);
        t.peakHeight = std::max(t.peakHeight, p.y);
        if (d < t.threshold) {
            t.lastPosition = p;
        } else {
            t.done = true;
            t.endPosition = p;
        }
    }
}

void AICollisionForwarder::startTracking(int index, world::IObject* object, const math::Vec3& target)
{
    Tracker* t = tracker(index);
    if (!t || !object)
        return;
    t->active = true;
    t->done = false;
    t->object = object;
    t->target = target;
    t->startPosition = object->getPosition();
    t->lastPosition = t->startPosition;
    t->threshold = horizontalDistanceSquared(t->startPosition, target);
    t->peakHeight = t->startPosition.y;
}

void AICollisionForwarder::clearTracker(int index)
{
    if (Tracker* t = tracker(index)) {
        t->active = false;
        t->done = false;
    }
}

bool AICollisionForwarder::isTrackingDone(int index)
{
    Tracker* t = tracker(index);
    return t && t->done;
}

void AICollisionForwarder::getTrackingResult(int index, math::Vec3& lastPosition, math::Vec3& endPosition)
{
    if (Tracker* t = tracker(index)) {
        lastPosition = t->lastPosition;
        endPosition = t->endPosition;
    }
}

const math::Vec3* AICollisionForwarder::getLastPosition(int index)
{
    Tracker* t = tracker(index);
    return t ? &t->lastPosition : &kZero;
}

const math::Vec3* AICollisionForwarder::getEndPosition(int index)
{
    Tracker* t = tracker(index);
    return t ? &t->endPosition : &kZero;
}

const math::Vec3* AICollisionForwarder::getTarget(int index)
{
    Tracker* t = tracker(index);
    return t ? &t->target : &kZero;
}

float AICollisionForwarder::getPeakHeight(int index)
{
    Tracker* t = tracker(index);
    return t ? t->peakHeight : 0.0f;
}

} // namespace ai
