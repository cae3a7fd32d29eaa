/*
 * Supplies default behaviour for networkables and ties them to world objects.
 * createObjectNetworkable builds one through the class manager, gives it its owner and info, and
 * hands it to the object as an extension, from which networkableOf later fetches it.
 */
#include "Game/Common/Networkable.h"

#include "Core/ClassManager.h"
#include "IO/Network/NetworkableInfo.h"
#include "Scene/Object/IObject.h"
#include "Scene/Object/IObjectTemplate.h"
#include "Scene/Object/ObjectFlags.h"

namespace game {

std::uint32_t NetworkableBase::getStateMask(int)
{
    return 0xFFFFFFFFu;
}

// The default adds nothing and reports success, so captureSnapshot carries on with the next group.
bool NetworkableBase::storeState(ReferenceStateBuffer&)
{
    return true;
}

void NetworkableBase::setInfo(net::NetworkableInfo* newInfo)
{
    info = newInfo;
    // A null info keeps the earlier priority.
    if (newInfo)
        priority = newInfo->getBasePriority();
}

void Networkable::resetState()
{
    for (std::uint32_t& w : state)
        w = 0;
    dirty = 1;
    // Must follow the loop, which clears this word too.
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

bool createObjectNetworkable(world::IObject* object, int networkableClassId)
{
    net::NetworkableInfoManager* infos = net::g_networkableInfoManager;
    if (!object || !object->getTemplate() || !infos || !core::g_classManager)
        return false;
    auto* networkable =
        static_cast<NetworkableBase*>(core::g_classManager->createObject(networkableClassId, kIdNetworkable));
    if (!networkable)
        return false;
    networkable->attach(object);
    net::NetworkableInfo* info = infos->findInfoForTemplate(object->getTemplate()->getNetworkableInfo());
    if (!info) {
        networkable->release();
        return false;
    }
    networkable->setInfo(info);
    object->setExtension(world::kExtNetworkable, networkable);
    // Drops the creation reference; the object's extension now keeps the networkable alive.
    networkable->release();
    return true;
}

} // namespace game
