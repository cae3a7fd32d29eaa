#include "AI/Main/ObjectInformation.h"

#include "AI/Interface/IAIObject.h"
#include "AI/Main/ObjectHandleTable.h"

namespace ai {

ObjectInformation::ObjectInformation(IAIObject* gameObject, std::uint32_t types, float basicTemp,
                                     float allowedTimeDiff)
    : m_types(types), m_allowedTimeDiff(allowedTimeDiff), m_basicTemp(basicTemp), m_temperature(basicTemp),
      m_gameObject(gameObject)
{
}

ObjectInformation::~ObjectInformation()
{
    delete m_physical;
    delete m_mobile;
    delete m_armament;
    delete m_unit;
    delete m_controlInfo;
}

float ObjectInformation::getCollisionRadius() const
{
    // The Physical component carries the radius; a record has none of its
    // own.
    return 0.0f;
}

int ObjectInformation::getSoldierPose() const
{
    return m_gameObject ? m_gameObject->getSoldierPose() : 0;
}

int ObjectInformation::getOwnHandle() const
{
    ObjectHandleTableHolder* holder = objectInformationTable();
    if (!m_gameObject || !holder)
        return -1;
    for (int side : {1, 2}) {
        const int handle = m_gameObject->getKnowledgeHandle(side);
        if (holder->table().get(static_cast<std::uint32_t>(handle)) == this)
            return handle;
    }
    return -1;
}

void ObjectInformation::setClaim(int playerId)
{
    m_claimed = true;
    m_claimingPlayer = playerId;
}

void ObjectInformation::clearClaim()
{
    m_claimed = false;
    m_claimingPlayer = -1;
}

bool ObjectInformation::attachComponent(InformationComponent* component)
{
    if (!component)
        return false;
    InformationComponent** place = nullptr;
    switch (component->getKind()) {
    case ICKPhysical: place = &m_physical; break;
    case ICKMobile: place = &m_mobile; break;
    case ICKUnit: place = &m_unit; break;
    case ICKArmament: place = &m_armament; break;
    case ICKControlInfo: place = &m_controlInfo; break;
    }
    if (!place || *place)
        return false;
    *place = component;
    return true;
}

void ObjectInformation::updateComponents(double now)
{
    for (InformationComponent* component : {m_armament, m_controlInfo, m_mobile, m_physical, m_unit})
        if (component)
            component->update(now);
}

} // namespace ai
