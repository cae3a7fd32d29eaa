#include "AI/Main/InformationComponent.h"

#include "AI/Interface/IQVTimer.h"
#include "AI/Main/AIInterfaceTable.h"
#include "AI/Main/ObjectInformation.h"

namespace ai {

void InformationComponent::updateNow()
{
    update(timeNow());
}

ObjectInformation* InformationComponent::getOwner() const
{
    if (m_ownerHandle == -1)
        return m_owner;
    return objectInformationOf(m_ownerHandle) == m_owner ? m_owner : nullptr;
}

IAIObject* InformationComponent::gameObject() const
{
    ObjectInformation* owner = getOwner();
    return owner ? owner->getGameObject() : nullptr;
}

double InformationComponent::timeNow()
{
    auto* timer = AIInterfaceTable::timer();
    return timer ? timer->getGameTime() : 0.0;
}

} // namespace ai
