/*
 * Gives the AI an object's motion, driving values and path records, either straight from the game
 * or as last known. The base class asks the game's Mobile record on each call and falls back to
 * defaults when there is none. The direct variant uses those answers as they are. The cached
 * variant switches between live, where it passes them through, and frozen, where it returns stored
 * motion and predicts the position from it. Path records are chosen by map with the help of a
 * shared classifier, which may be absent.
 */
#include "AI/Main/MobileInformation.h"

#include "AI/Interface/IAIMobile.h"
#include "AI/Interface/IAIObject.h"
#include "AI/Main/ObjectHandleTable.h"
#include "AI/Main/ObjectInformation.h"
#include "AI/Main/PathMapClassifier.h"

namespace ai {

namespace {

IPathMapClassifier* g_classifier = nullptr;

} // namespace

IPathMapClassifier* pathMapClassifier() { return g_classifier; }
// Stores the pointer without taking ownership. Null is allowed, and the users below test for it.
void setPathMapClassifier(IPathMapClassifier* classifier) { g_classifier = classifier; }

// Looked up on every call, not kept, so the readers below follow the object when its Mobile record
// comes or goes.
IAIMobile* MobileInformation::gameMobile() const
{
    IAIObject* object = gameObject();
    return object ? object->getMobile() : nullptr;
}

math::Vec3 MobileInformation::getVelocity() const
{
    IAIMobile* mobile = gameMobile();
    return mobile ? mobile->getMotionVector1() : math::Vec3();
}

math::Vec3 MobileInformation::getMotionB() const
{
    IAIMobile* mobile = gameMobile();
    return mobile ? mobile->getMotionVector2() : math::Vec3();
}

math::Vec3 MobileInformation::getMotionC() const
{
    IAIMobile* mobile = gameMobile();
    return mobile ? mobile->getMotionVector3() : math::Vec3();
}

float MobileInformation::getSoundSphereRadius() const
{
    IAIMobile* mobile = gameMobile();
    return mobile ? mobile->getSoundSphereRadius() : 0.0f;
}

int MobileInformation::getMobileValueB() const
{
    IAIMobile* mobile = gameMobile();
    return mobile ? mobile->getStoredValue() : 0;
}

// The template's values, with the defaults the game's Mobile data starts with.
#define QV_MOBILE_READER(type, name, gameName, fallback)                                                         \
    type MobileInformation::name() const                                                                         \
    {                                                                                                            \
        IAIMobile* mobile = gameMobile();                                                                        \
        return mobile ? mobile->gameName() : (fallback);                                                         \
    }
// Each line defines one getter. The first becomes getVehicleNumber(), which returns
// mobile->vehicleNumber(), or -1 without a Mobile record.
QV_MOBILE_READER(int, getVehicleNumber, vehicleNumber, -1)
QV_MOBILE_READER(float, getMaxSpeed, maxSpeed, 0.0f)
QV_MOBILE_READER(float, getSpaceNeededTweak, spaceNeededTweak, 1.3f)
QV_MOBILE_READER(float, getSpeedAtZeroSpace, speedAtZeroSpace, 3.0f)
QV_MOBILE_READER(float, getBackingSpeed, backingSpeed, 7.0f)
QV_MOBILE_READER(float, getBrakeDistance, brakeDistance, 11.0f)
QV_MOBILE_READER(float, getMaxBrakePercentage, maxBrakePercentage, 0.8f)
QV_MOBILE_READER(float, getLookAheadTime, lookAheadTime, 1.0f)
QV_MOBILE_READER(float, getMinSpeedForLookAhead, minSpeedForLookAhead, 1.0f)
QV_MOBILE_READER(float, getMinAngleDiffForSlowDown, minAngleDiffForSlowDown, 0.2f)
QV_MOBILE_READER(float, getAngleSlowDownScale, angleSlowDownScale, 1.8f)
QV_MOBILE_READER(float, getMaxAngleDiffSlowDown, maxAngleDiffSlowDown, 0.7f)
QV_MOBILE_READER(float, getSoundSphereValueA, soundSphereRadiusA, 0.0f)
QV_MOBILE_READER(float, getSoundSphereValueB, soundSphereRadiusB, 30.0f)
QV_MOBILE_READER(float, getHearingProbabilityA, hearingProbabilityA, 0.01f)
QV_MOBILE_READER(float, getHearingProbabilityB, hearingProbabilityB, 0.1f)
QV_MOBILE_READER(float, getMobileValueC, mobileTuning, 2.0f)
#undef QV_MOBILE_READER

const MobilePathRecord& MobileInformation::getPathState(int mapId) const
{
    // Only the classifier's current map has its own record; any other id gets whichever of the two
    // other-map records was selected last. Without a classifier every id is treated as another
    // map.
    IPathMapClassifier* classifier = pathMapClassifier();
    if (classifier && mapId == classifier->getCurrentMapId())
        return m_path.currentMap;
    return m_path.useOtherMapA ? m_path.otherMapA : m_path.otherMapB;
}

void MobileInformation::setCurrentMapPath(const MobilePathRecord& record)
{
    m_path.currentMap = record;
}

void MobileInformation::setOtherMapPath(const MobilePathRecord& record)
{
    IPathMapClassifier* classifier = pathMapClassifier();
    const int answer = classifier ? classifier->classifyOnOtherMap(record.idA, record.idB) : 0;
    // Answer 3 stores the record in B but leaves the selection alone, so getPathState() may go on
    // returning A. Answer 4 stores it in B and selects B. Any other answer, including the 0 used
    // without a classifier, stores it in A and selects A.
    if (answer == 3) {
        m_path.otherMapB = record;
    } else if (answer == 4) {
        m_path.otherMapB = record;
        m_path.useOtherMapA = false;
    } else {
        m_path.otherMapA = record;
        m_path.useOtherMapA = true;
    }
}

// --- direct -------------------------------------------------------------------------

math::Vec3 DirectMobileInformation::predictPosition(double time) const
{
    ObjectInformation* owner = getOwner();
    const math::Vec3 position = owner ? owner->getPosition() : math::Vec3();
    // Straight-line motion from the present position: at x = 10 with velocity 4, a time 2 seconds
    // ahead gives 18. A past time steps backwards.
    return position + getVelocity() * static_cast<float>(time - timeNow());
}

math::Vec3 DirectMobileInformation::getPredictedPositionNow() const
{
    ObjectInformation* owner = getOwner();
    return owner ? owner->getPosition() : math::Vec3();
}

int DirectMobileInformation::getLinkedHandle() const
{
    // The game's Mobile data names no linked object.
    return -1;
}

// --- cached -------------------------------------------------------------------------

CachedMobileInformation::CachedMobileInformation(ObjectInformation* owner) : MobileInformation(owner)
{
    // 1.
    m_live = true;
    // The object starts frozen: motion is read from the game once here and then kept until
    // beginLive() or the next freeze.
    m_velocity = MobileInformation::getVelocity();
    m_motionB = MobileInformation::getMotionB();
    m_motionC = MobileInformation::getMotionC();
    m_live = false;
    copyOwnSidePathRecords();
    // Prediction counts from the moment the owner was last seen, not from when this record was
    // made.
    m_lastUpdateTime = owner ? owner->getLastSeenTime() : 0.0;
}

// The calls name the base class on purpose. The overrides would return the stored members while
// m_live is false, as it is when endLive() calls this, and the old values would only be copied
// onto themselves.
void CachedMobileInformation::freezeMotion()
{
    m_velocity = MobileInformation::getVelocity();
    m_motionB = MobileInformation::getMotionB();
    m_motionC = MobileInformation::getMotionC();
}

void CachedMobileInformation::copyOwnSidePathRecords()
{
    IAIObject* object = gameObject();
    ObjectHandleTableHolder* holder = objectInformationTable();
    if (!object || !holder)
        return;
    // Looks up the record that the object's own team keeps of it, since the handle is asked for
    // with the object's own team.
    auto* own = static_cast<ObjectInformation*>(
        holder->table().get(static_cast<std::uint32_t>(object->getKnowledgeHandle(object->getTeam()))));
    MobileInformation* mobile = own ? own->getMobile() : nullptr;
    // When this is the own team's record there is nothing to copy.
    if (mobile && mobile != this)
        setPathRecords(mobile->getPathRecords());
}

void CachedMobileInformation::update(double now)
{
    m_lastUpdateTime = now;
    m_linkedHandle = -1;
    // While live, the stored value is refreshed from the game; while frozen, the path records are
    // refreshed from the own team's record.
    if (m_live)
        m_mobileValueB = MobileInformation::getMobileValueB();
    else
        copyOwnSidePathRecords();
}

void CachedMobileInformation::beginLive()
{
    // Copies only on the change from frozen to live. A repeated call must not overwrite path
    // records set since then.
    if (!m_live)
        copyOwnSidePathRecords();
    m_live = true;
}

void CachedMobileInformation::endLive()
{
    m_live = false;
    // Captures the motion at the moment live knowledge ends, which is what later predictions build
    // on.
    freezeMotion();
    updateNow();
}

math::Vec3 CachedMobileInformation::getVelocity() const
{
    return m_live ? MobileInformation::getVelocity() : m_velocity;
}

math::Vec3 CachedMobileInformation::getMotionB() const
{
    return m_live ? MobileInformation::getMotionB() : m_motionB;
}

math::Vec3 CachedMobileInformation::getMotionC() const
{
    return m_live ? MobileInformation::getMotionC() : m_motionC;
}

math::Vec3 CachedMobileInformation::predictPosition(double time) const
{
    ObjectInformation* owner = getOwner();
    if (!owner)
        return math::Vec3();
    const float certainty = owner->getCertaintyAt(time);
    // The stored velocity is scaled by how certain the owner still is at that time. With velocity
    // 4, certainty 0.5 and 3 seconds since the last update, the position moves by 4 * 0.5 * 3 = 6;
    // at certainty 0 it stays put.
    return owner->getPosition() + m_velocity * (certainty * static_cast<float>(time - m_lastUpdateTime));
}

math::Vec3 CachedMobileInformation::getPredictedPositionNow() const
{
    ObjectInformation* owner = getOwner();
    // Live knowledge needs no prediction, so the owner's position is returned as it is.
    if (owner && m_live)
        return owner->getPosition();
    return predictPosition(timeNow());
}

void CachedMobileInformation::setCurrentMapPath(const MobilePathRecord& record)
{
    // Ignored while frozen, when the path records come from copyOwnSidePathRecords() instead.
    if (m_live)
        MobileInformation::setCurrentMapPath(record);
}

void CachedMobileInformation::setOtherMapPath(const MobilePathRecord& record)
{
    // Follows the same rule as the current map's record: only a live object accepts it.
    if (m_live)
        MobileInformation::setOtherMapPath(record);
}

} // namespace ai
