#pragma once
// Gives the networked objects of a freshly loaded level their network ids:
// every root object whose tree carries network state and that has no id
// yet is
// registered with the network manager, in the order of the object ids. The
// server and a client that loaded the same level thus give each object the
// same id.

#include <vector>

namespace world {
class IObject;
class IObjectManager;
}

namespace game {

class NetworkManager;

// The number of objects registered; each registered root is appended to
// roots when given.
int registerLevelObjects(NetworkManager& network, world::IObjectManager& objects,
                         std::vector<world::IObject*>* roots = nullptr);

} // namespace game
