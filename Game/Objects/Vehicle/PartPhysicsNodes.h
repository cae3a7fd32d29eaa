#pragma once
// The physics nodes the vehicle part templates give their parts: a node of
// the part's own kind (buoyant hull, spring, wing), attached to the part,
// kept as its physics node extension and registered with the node manager.
// A part makes its node as soon as it is constructed, so the node can hold
// the part's own interface.

namespace physics {
class IPhysicsNode;
}

namespace world {
class IObject;
class SimpleObjectTemplate;
}

namespace game {

// Attaches the new node (which has one reference, given up here) to the
// object. With wakeOnServer the node wakes when the template does not start
// asleep and the game is the server; otherwise it keeps its initial sleep
// state.
void attachPartPhysicsNode(world::IObject* object, physics::IPhysicsNode* node,
                           const world::SimpleObjectTemplate& objectTemplate, bool wakeOnServer);

} // namespace game
