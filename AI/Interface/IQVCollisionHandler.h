#pragma once
// "IQVCollisionHandler": the funnel through which the game's weapon,
// projectile and vehicle code reports hits to the AI library, and the
// per-player movement trackers that bots use. A tracker follows one object
// from its start towards a target and is done once the object has moved at
// least as far (horizontally) as the target lies from the start.

#include "Core/Math/Vector.h"

namespace world {
class IObject;
}

namespace ai {

class IQVCollisionHandler {
public:
    virtual ~IQVCollisionHandler() = default;
    // Every record fresh (inactive).
    virtual void resetTrackers() = 0;
    virtual void clearAllTrackers() = 0;
    // Moves every active tracker that is not done on by its object's
    // position.
    virtual void updateTrackers() = 0;
    virtual void startTracking(int index, world::IObject* object, const math::Vec3& target) = 0;
    virtual void clearTracker(int index) = 0;
    virtual bool isTrackingDone(int index) = 0;
    virtual void getTrackingResult(int index, math::Vec3& lastPosition, math::Vec3& endPosition) = 0;
    virtual const math::Vec3* getLastPosition(int index) = 0;
    virtual const math::Vec3* getEndPosition(int index) = 0;
    virtual const math::Vec3* getTarget(int index) = 0;
    virtual float getPeakHeight(int index) = 0;
};

} // namespace ai
