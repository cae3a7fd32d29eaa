#pragma once
// The console commands of the physics module's objects, added to the
// module's command list in its order.

namespace io {
class ConsoleMethodList;
}

namespace physics {

// The object "Physics": Physics.gravity, active while the physics system
// exists.
void addPhysicsSystemCommands(io::ConsoleMethodList& list);
// The object "responsePhysicsManager": responsePhysicsManager.dumpLists,
// active while the response manager exists.
void addResponseManagerCommands(io::ConsoleMethodList& list);

} // namespace physics
