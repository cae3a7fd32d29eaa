/*
 * Reads an object's physical state from the game through gamePhysical, which is looked up again on
 * each call, so no pointer to the game's data is kept here. When the object or its physical
 * interface is gone, the getters fall back to a neutral value instead of failing. The health share
 * feeds the condition factor through the S-shaped curve. The direct variant refreshes that factor
 * when asked, while the cached one answers from copies that change with its update or, for the
 * health share, its setter.
 */
#include "AI/Main/PhysicalInformation.h"

#include "AI/Interface/IAIObject.h"
#include "AI/Interface/IAIPhysical.h"
#include "AI/Interface/IAIPlayer.h"
#include "AI/Main/ObjectInformation.h"
#include "AI/Main/PredefinedCurves.h"

namespace ai {

// Inline: every forwarder below reads through it.
inline IAIPhysical* PhysicalInformation::gamePhysical() const
{
    // Both steps may give null: the record may have no game object, and the object may have no
    // physical interface. Callers must test the result.
    IAIObject* object = gameObject();
    return object ? object->getPhysical() : nullptr;
}

float PhysicalInformation::computeHealthShare() const
{
    IAIPhysical* physical = gamePhysical();
    if (!physical)
        return 0.0f;
    // A reference of 0 or below gives a share of 0, which also avoids the division. 50 hit points
    // of 200 give 0.25; the share is not capped at 1 here.
    const float reference = physical->getPhysicalValue1();
    return reference > 0.0f ? physical->getHitPoints() / reference : 0.0f;
}

void PhysicalInformation::update(double)
{
    // The curve maps the share to 0..1, and this line maps that to 0.5..1. A share of 0 gives 0.5,
    // a share of 0.5 gives 0.75, and a share of 1 or more gives 1, because sampleThird caps its
    // input.
    m_conditionFactor = 0.5f + 0.5f * PredefinedCurves::sampleThird(computeHealthShare());
}

float PhysicalInformation::getReferenceHitPoints() const
{
    IAIPhysical* physical = gamePhysical();
    return physical ? physical->getPhysicalValue1() : 0.0f;
}

float PhysicalInformation::getConditionFactor()
{
    return m_conditionFactor;
}

math::AABB PhysicalInformation::getCollisionBox() const
{
    IAIPhysical* physical = gamePhysical();
    return physical ? physical->getCollisionBox() : math::AABB();
}

math::BoxCorners PhysicalInformation::createBoxCorners(const math::Mat4& matrix) const
{
    IAIPhysical* physical = gamePhysical();
    return physical ? physical->createBoxCorners(matrix) : math::BoxCorners();
}

float PhysicalInformation::getCollisionRadius() const
{
    IAIPhysical* physical = gamePhysical();
    return physical ? physical->getCollisionLodRadius() : 0.0f;
}

math::Vec3 PhysicalInformation::getBoundsCentre() const
{
    math::Vec3 centre;
    if (IAIPhysical* physical = gamePhysical())
        physical->getBoxCentre(centre);
    return centre;
}

float PhysicalInformation::getBoundsRadius() const
{
    IAIPhysical* physical = gamePhysical();
    return physical ? physical->getBoxRadius() : 0.0f;
}

float PhysicalInformation::fillFootprintPoints(std::vector<math::Vec2>& points) const
{
    IAIPhysical* physical = gamePhysical();
    return physical ? physical->fillFootprintPoints(points) : 0.0f;
}

// Falls back to 1 rather than 0, so that a caller multiplying by the scale leaves sizes unchanged.
float PhysicalInformation::getPhysicalScale() const
{
    IAIPhysical* physical = gamePhysical();
    return physical ? physical->getPhysicalScale() : 1.0f;
}

float PhysicalInformation::getPhysicalValue2() const
{
    IAIPhysical* physical = gamePhysical();
    return physical ? physical->getPhysicalValue2() : 0.0f;
}

float PhysicalInformation::getPhysicalValue3() const
{
    IAIPhysical* physical = gamePhysical();
    return physical ? physical->getPhysicalValue3() : 0.0f;
}

float PhysicalInformation::getPhysicalValue4() const
{
    IAIPhysical* physical = gamePhysical();
    return physical ? physical->getPhysicalValue4() : 0.0f;
}

int PhysicalInformation::getStrengthType() const
{
    IAIPhysical* physical = gamePhysical();
    return physical ? physical->getStrengthType() : 0;
}

int PhysicalInformation::getReserved() const
{
    IAIPhysical* physical = gamePhysical();
    return physical ? physical->getReserved() : 0;
}

float PhysicalInformation::getManDownTimeLeft() const
{
    IAIPhysical* physical = gamePhysical();
    return physical ? physical->getManDownTimeLeft() : 0.0f;
}

float PhysicalInformation::getWreckStayTime() const
{
    IAIPhysical* physical = gamePhysical();
    return physical ? physical->getWreckStayTime() : 1.0f;
}

bool PhysicalInformation::isWreck() const
{
    IAIPhysical* physical = gamePhysical();
    return physical && physical->isWreck();
}

bool PhysicalInformation::getReferencePoint(math::Vec3& out) const
{
    IAIPhysical* physical = gamePhysical();
    return physical && physical->getContact(out);
}

bool PhysicalInformation::isManDown() const
{
    // Unlike the other queries this one goes through the owning record to its player, because
    // being man down is a state of the player and not of the physical data.
    const ObjectInformation* record = getOwner();
    IAIPlayer* player = record ? record->getPlayer() : nullptr;
    return player && player->isManDown();
}

bool PhysicalInformation::getStateFlagA() const
{
    IAIPhysical* physical = gamePhysical();
    return physical && physical->lacksGroundContact();
}

bool PhysicalInformation::getStateFlagB() const
{
    IAIPhysical* physical = gamePhysical();
    return physical && physical->isPhysicsValuePositive();
}

float DirectPhysicalInformation::getConditionFactor()
{
    // The factor is a stored member, so without this call the value of the last update would be
    // returned.
    updateNow();
    return m_conditionFactor;
}

void CachedPhysicalInformation::update(double now)
{
    // The base call sets the condition factor. The calls below name the base class on purpose: an
    // unqualified isWreck or flag getter would pick this class's override and copy the cached
    // member onto itself, so the cache would never change.
    PhysicalInformation::update(now);
    m_healthShare = computeHealthShare();
    m_isWreck = PhysicalInformation::isWreck();
    m_hasReferencePoint = PhysicalInformation::getReferencePoint(m_referencePoint);
    m_stateFlagA = PhysicalInformation::getStateFlagA();
    m_stateFlagB = PhysicalInformation::getStateFlagB();
}

bool CachedPhysicalInformation::getReferencePoint(math::Vec3& out) const
{
    // Leaves out untouched when the last update found no point, so the caller must check the
    // result before using it.
    if (m_hasReferencePoint)
        out = m_referencePoint;
    return m_hasReferencePoint;
}

} // namespace ai
