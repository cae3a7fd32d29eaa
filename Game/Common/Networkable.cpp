#include "Game/Common/Networkable.h"

#include "IO/Network/NetworkableInfo.h"
#include "Scene/Object/IObject.h"

namespace game {

std::uint32_t NetworkableBase::getStateMask(int)
{
    return 0xFFFFFFFFu;
}

bool NetworkableBase::storeState(ReferenceStateBuffer&)
{
    return true;
}

void NetworkableBase::setInfo(net::NetworkableInfo* newInfo)
{
    info = newInfo;
    if (newInfo)
        priority = newInfo->getBasePriority();
}

void Networkable::resetState()
{
    for (std::uint32_t& w : state)
        w = 0;
    dirty = 1;
    state[2] = 1;
    history.reset();
    enabled = 1;
}

NetworkableBase* networkableOf(world::IObject* object)
{
    // The object keeps what its networkable extension answers for the
    // extension id: the networkable itself.
    return object ? static_cast<NetworkableBase*>(object->getNetworkable()) : nullptr;
}

} // namespace game
