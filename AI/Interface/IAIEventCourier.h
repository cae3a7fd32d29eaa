#pragma once
// "IAIEventCourier": the game's happenings as the AI library takes them.
// Declared here are the path obstacles of destroyable objects; the other
// operations join in their table's order where their callers need them.

#include "Core/Math/Matrix.h"
#include "Core/Math/Vector.h"

namespace ai {

class IAIObject;

class IAIEventCourier {
public:
    virtual ~IAIEventCourier() = default;
    // Registers a box obstacle with the path finding; id receives its id.
    virtual void onPathObstacleA(int& id, bool initiallyWalkable, const math::Vec3& minCorner,
                                 const math::Vec3& maxCorner, const math::Mat4& worldMatrix) = 0;
    // An id below 0 is ignored by the library.
    virtual void onPathObstacleRemoved(int id, IAIObject* object) = 0;
    virtual void onStrategicObjectChanged(IAIObject* object) = 0;
};

} // namespace ai
