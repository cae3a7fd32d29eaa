#pragma once
// The unit a strategic area gives a move order: what the area reads of it
// (position, radius, vehicle class, flight flags, the area its side's
// strategic AI last placed it in) and what it does with it (its bot's path
// between two areas, and the order it hands over).

#include "Core/Math/Vector.h"

namespace ai {

class AIStrategicObject;
class WaypointOrder;

class IMoveTargetUnit {
public:
    // Information flags: the unit flies; a flying unit that arrives close.
    static constexpr int kFlying = 2;
    static constexpr int kCloseArrival = 4;

    virtual ~IMoveTargetUnit() = default;
    virtual math::Vec3 getPosition() = 0;
    virtual float getRadius() = 0;
    virtual int getVehicleClass() = 0;
    virtual int getInformationFlags() = 0;
    // The unit's current path position is valid for its class.
    virtual bool isPathPositionValid() = 0;
    // The index of the area the unit is in for its side's strategic AI;
    // negative when unknown.
    virtual int getHomeArea() = 0;
    // The bot is told the two areas and asked for a path on the map of the
    // class; true and its next path point when it has one.
    virtual bool findAreaPath(const AIStrategicObject& from, const AIStrategicObject& to, int vehicleClass,
                              math::Vec3& nextPoint) = 0;
    virtual void setNextPathPoint(const math::Vec3& point) = 0;
    virtual void clearPath() = 0;
    virtual WaypointOrder* getWaypointOrder() = 0;
    // Takes the order.
    virtual void setWaypointOrder(WaypointOrder* order) = 0;
};

} // namespace ai
