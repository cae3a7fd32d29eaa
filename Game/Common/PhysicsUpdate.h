#pragma once
// The physics state of object trees: switching the physics of a whole tree
// on or off, resetting it, and running the update, physics nodes or responses
// of one tree only. With all false a walk leaves out children that are
// player-control objects of their own (occupants, vehicles riding along).

namespace world {
class IObject;
}

namespace game {

bool isObjectPhysicsDisabled(world::IObject* object);
void disableObjectTreePhysics(world::IObject* object, bool all);
void enableObjectTreePhysics(world::IObject* object, bool all);
void setObjectTreePhysicsEnabled(world::IObject* object, bool all, bool enable);
void disableObjectTreePhysicsShallow(world::IObject* object, bool all);
void resetObjectTreePhysics(world::IObject* object, bool all);
void enableObject(world::IObject* object);
void disableIfRootOrVehicle(world::IObject* object);
void updateObjectTree(world::IObject* object, float dt, int flags, bool all);
void updateObjectTreePhysicsNodes(world::IObject* object, bool all, float dt);
void updateObjectTreeResponses(world::IObject* object, bool all, float dt);

} // namespace game
