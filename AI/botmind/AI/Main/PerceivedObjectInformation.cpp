/*
 * Maintains one side's knowledge of an object, switching between live reads of the game and a
 * stored snapshot. A count of sightings governs the switch: beginLive raises it, endLive lowers
 * it, and the snapshot is taken when it returns to 0. Certainty falls with the time since
 * m_lastSeenTime, which update moves forward and perceive deliberately sets back. For a vehicle,
 * the live calls and refreshes are passed on to its occupants' records.
 */
#include "AI/Main/PerceivedObjectInformation.h"

#include "AI/Interface/IAIInformationEnvironmentModifiers.h"
#include "AI/Interface/IAIObject.h"
#include "AI/Interface/IQVTimer.h"
#include "AI/Main/AIInterfaceTable.h"
#include "AI/Main/MobileInformation.h"
#include "AI/Main/PredefinedCurves.h"

#include <cmath>

namespace ai {

PerceivedObjectInformation::PerceivedObjectInformation(IAIObject* gameObject, std::uint32_t types, double now,
                                                       float degeneration, float basicTemp, float allowedTimeDiff,
                                                       int viewingSide)
    : ObjectInformation(gameObject, types, basicTemp, allowedTimeDiff), m_lastSeenTime(now),
      m_degeneration(degeneration), m_viewingSide(viewingSide)
{
    takeSnapshot();
    if (gameObject)
        m_objectSide = gameObject->getTeam();
    setLastUpdateTime(now);
}

void PerceivedObjectInformation::takeSnapshot()
{
    // Without a game object the last stored position and transform are kept.
    if (IAIObject* object = getGameObject()) {
        m_position = object->getPosition();
        m_transform = object->getTransform();
    }
}

bool PerceivedObjectInformation::perceive(double now, float strength)
{
    if (std::isnan(strength))
        return false;
    strength = strength < 0.0f ? 0.0f : (strength > 1.0f ? 1.0f : strength);
    // A report must beat the present certainty. A live record has certainty 1 and strength is
    // capped at 1, so it is never changed here.
    if (!(getCertainty() < strength))
        return false;
    update(now);
    // Clearing the update time lets the second update pass the interval test although the first
    // has just run. That second call backdates m_lastSeenTime, further for a weaker report:
    // strength 0.5 with degeneration 4 gives 1 / 2, so the object counts as last seen 0.5 before
    // now.
    setLastUpdateTime(-1.0);
    return update(now - 1.0 / (static_cast<double>(strength) * static_cast<double>(m_degeneration)));
}

bool PerceivedObjectInformation::update(double now)
{
    // Limits full refreshes to one per allowed interval, while the sighting time still advances.
    // With an interval of 0.5 and a last refresh at 10.0, a call at 10.3 only moves m_lastSeenTime
    // and one at 10.6 refreshes.
    if (!(static_cast<double>(getAllowedTimeDiff()) + getLastUpdateTime() < now)) {
        m_lastSeenTime = now;
        return false;
    }
    // 2.
    if (!isLive()) {
        // The Mobile part's endLive accompanies the new snapshot, as it does when sight ends, so
        // the stored position and frozen motion belong together.
        takeSnapshot();
        if (MobileInformation* mobile = getMobile())
            mobile->endLive();
    }
    // 3.
    if (MobileInformation* mobile = getMobile())
        mobile->update(now);
    // 4.
    const bool vehicle = isVehicle();
    if (vehicle)
        updateOccupants(now);
    // 5.
    if (IAIObject* object = getGameObject())
        m_objectSide = object->getTeam();
    // 6.
    updateHealth(now);
    // 7.
    updateComponents(now);
    setLastUpdateTime(now);
    // 8. A vehicle moves in the viewing side's grid as the side sees it.
    if (vehicle) {
        auto* modifiers = AIInterfaceTable::get<IAIInformationEnvironmentModifiers>(
            AIInterfaceTable::IAIInformationEnvironmentModifiers);
        IAIObject* object = getGameObject();
        if (modifiers && object)
            modifiers->updateObject(m_viewingSide, getUnit() != nullptr, object->getKnowledgeHandle(m_viewingSide));
    }
    // 9.
    m_lastSeenTime = now;
    return true;
}

void PerceivedObjectInformation::beginLive()
{
    // Sightings nest: two calls here need two of endLive before the record stops being live.
    ++m_liveCount;
    if (MobileInformation* mobile = getMobile())
        mobile->beginLive();
    if (isVehicle())
        forEachOccupant(getSide(), [](ObjectInformation& occupant) { occupant.beginLive(); });
}

void PerceivedObjectInformation::endLive()
{
    // A call without a matching beginLive changes nothing in this record, so the count cannot go
    // below 0. Occupants are told regardless, since they keep counts of their own.
    if (m_liveCount > 0 && --m_liveCount == 0) {
        takeSnapshot();
        if (MobileInformation* mobile = getMobile())
            mobile->endLive();
    }
    if (isVehicle())
        forEachOccupant(getSide(), [](ObjectInformation& occupant) { occupant.endLive(); });
}

void PerceivedObjectInformation::endAllLive()
{
    if (m_liveCount > 0) {
        // Drops all nested sightings at once; later endLive calls left over from them find 0 and
        // do nothing here.
        m_liveCount = 0;
        takeSnapshot();
        if (MobileInformation* mobile = getMobile())
            mobile->endLive();
    }
    if (isVehicle())
        forEachOccupant(getSide(), [](ObjectInformation& occupant) { occupant.endAllLive(); });
}

float PerceivedObjectInformation::getCertainty() const
{
    if (isLive())
        return 1.0f;
    auto* timer = AIInterfaceTable::timer();
    // Without a timer the age comes out as 0.
    return getCertaintyAt(timer ? timer->getGameTime() : m_lastSeenTime);
}

// With degeneration 20, an object last seen at 100 and asked about at 110 samples the curve at
// 0.5.
float PerceivedObjectInformation::getCertaintyAt(double time) const
{
    // A degeneration of 0 gives an argument that is not finite, which the
    // curve reads as 0: such a record stays certain.
    const double age = (time - m_lastSeenTime) / static_cast<double>(m_degeneration);
    return 1.0f - PredefinedCurves::sampleThird(static_cast<float>(age));
}

math::Vec3 PerceivedObjectInformation::getPosition() const
{
    // A live record without a game object falls back to the snapshot.
    if (isLive() && getGameObject())
        return getGameObject()->getPosition();
    return m_position;
}

math::Mat4 PerceivedObjectInformation::getTransform() const
{
    if (isLive() && getGameObject())
        return getGameObject()->getTransform();
    return m_transform;
}

} // namespace ai
