#include "AI/Main/InformationComponent.h"

#include "AI/Interface/IQVTimer.h"
#include "AI/Main/AIInterfaceTable.h"
#include "AI/Main/ObjectInformation.h"

namespace ai {

void InformationComponent::updateNow()
{
    update(timeNow());
}

IAIObject* InformationComponent::gameObject() const
{
    return m_owner ? m_owner->getGameObject() : nullptr;
}

double InformationComponent::timeNow()
{
    auto* timer = AIInterfaceTable::get<IQVTimer>(AIInterfaceTable::IQVTimer);
    return timer ? timer->getGameTime() : 0.0;
}

} // namespace ai
