#pragma once
// What the collision manager's object-in-focus commands ask of the player
// side: the local player's view, and handing an object to a force object.
// A dedicated server has no local player and registers nothing, so those
// commands find no object there.

#include "Core/Math/Vector.h"

namespace world {
class IObject;
}

namespace physics {

class IObjectFocusServices {
public:
    // The camera position and forward direction of the local player's
    // controlled object; false without a local player.
    virtual bool getLocalPlayerView(math::Vec3& position, math::Vec3& forward) = 0;
    // Hands the target to the force object.
    virtual void attachToForceObject(world::IObject* forceObject, world::IObject* target) = 0;

protected:
    ~IObjectFocusServices() = default;
};

// Registration; null removes. The registrant keeps ownership.
void setObjectFocusServices(IObjectFocusServices* services);
IObjectFocusServices* getObjectFocusServices();

} // namespace physics
