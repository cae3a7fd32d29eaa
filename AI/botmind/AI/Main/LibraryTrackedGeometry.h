#pragma once
// Where the game's tracked objects (destroyable obstacles such as bridge
// sections) are for the strategic object manager: position and collision
// radius from the object's information record for side 1, or, while side 1
// keeps no record of it, from the game object itself (its position and
// bounding radius); the forward axis is the third row of the object's
// transform. The AI object installs it on the manager it makes.

#include "AI/AIStrategicEntity/AIStrategicObjectManager.h"

namespace ai {

class LibraryTrackedGeometry final : public ITrackedObjectGeometry {
public:
    // False for no object or a position, radius or axis that is not finite.
    bool getGeometry(IAIObject* object, math::Vec3& position, float& radius, math::Vec3& forward) override;

    static LibraryTrackedGeometry& instance();
};

} // namespace ai
