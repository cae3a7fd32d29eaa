#pragma once
// What a path follower reads from and presses on the bot that owns it: the
// bot's object (position, heading, path records, vehicle kind, map, radius,
// speed), its movement inputs, the action input the follower presses to get
// a vehicle over a step, and the game time. The bot answers it; tests answer
// it with a body they move themselves.

#include "AI/Main/MobileInformation.h"
#include "Core/Math/Vector.h"

namespace ai {

class PathFollowerAgent {
public:
    virtual ~PathFollowerAgent() = default;
    // Whether the bot has a valid object; nothing else is asked without.
    virtual bool hasObject() = 0;
    virtual math::Vec3 getPosition() = 0;
    // The object's forward direction (unit, any height).
    virtual math::Vec3 getForward() = 0;
    virtual float getSpeed() = 0;
    // The object's path record (island in idA, polygon in idB) on the map.
    virtual MobilePathRecord getPathRecord(int map) = 0;
    // The object's path-finding map (its vehicle number) and vehicle kind.
    virtual int getMap() = 0;
    virtual int getVehicleKind() = 0;
    // Set for vehicles (bit 9 of the object's flags).
    virtual bool isVehicleMode() = 0;
    virtual float getRadius() = 0;
    // The strongest movement input (sprint, throttle, yaw; absolute value).
    virtual float getStrongestMovementInput() = 0;
    virtual void setActionInput(float value) = 0;
    // Owner id of the bot's search slots.
    virtual int getBotIndex() = 0;
    // False while the bot's player is in the state that forbids failing.
    virtual bool mayFail() = 0;
    virtual double getGameTime() = 0;
};

} // namespace ai
