/*
 * Checks a part's owner by looking its handle up again at each call, and supplies the game time
 * that updateNow passes to update.
 */
#include "AI/Main/InformationComponent.h"

#include "AI/Interface/IQVTimer.h"
#include "AI/Main/AIInterfaceTable.h"
#include "AI/Main/ObjectInformation.h"

namespace ai {

void InformationComponent::updateNow()
{
    update(timeNow());
}

ObjectInformation* InformationComponent::ownerByHandle() const
{
    return objectInformationOf(m_ownerHandle) == m_owner ? m_owner : nullptr;
}

double InformationComponent::timeNow()
{
    auto* timer = AIInterfaceTable::timer();
    return timer ? timer->getGameTime() : 0.0;
}

} // namespace ai
