#include "Game/Common/LevelObjectRegistration.h"

#include "Game/Common/Networkable.h"
#include "Game/Common/NetworkManager.h"
#include "Scene/Object/IObject.h"
#include "Scene/Object/IObjectManager.h"
#include "Scene/Object/ObjectFlags.h"

#include <vector>

namespace game {

int registerLevelObjects(NetworkManager& network, world::IObjectManager& objects,
                         std::vector<world::IObject*>* registeredRoots)
{
    // Registering does not change the map, but take the list first all the
    // same: the map belongs to the object manager.
    std::vector<world::IObject*> roots;
    for (const auto& entry : objects.getRegisteredObjects()) {
        world::IObject* object = entry.second;
        if (!object || object->getParent() || (object->getFlags() & world::OFIsLocatedInObjectCache))
            continue;
        const NetworkableBase* networkable = networkableOf(object);
        if (networkable && networkable->id != 0)
            continue;
        // The root, or one of its parts, carries network state.
        std::vector<std::pair<int, world::IObject*>> parts;
        network.collectNetworkables(object, parts);
        if (!parts.empty())
            roots.push_back(object);
    }
    int registered = 0;
    for (world::IObject* object : roots) {
        network.addObject(object, 0);
        // A root without network state of its own answers no id; its parts
        // carry theirs.
        std::vector<std::pair<int, world::IObject*>> parts;
        network.collectNetworkables(object, parts);
        bool networked = false;
        for (const auto& part : parts) {
            const NetworkableBase* networkable = networkableOf(part.second);
            networked = networked || (networkable && networkable->id != 0);
        }
        if (!networked)
            continue;
        ++registered;
        if (registeredRoots)
            registeredRoots->push_back(object);
    }
    return registered;
}

} // namespace game
