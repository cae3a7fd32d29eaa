#pragma once
// What a path follower reads from and presses on the bot that owns it: the
// bot's object (position, heading, path records, vehicle kind, map, radius,
// speed), its movement inputs, the action input the follower presses to get
// a vehicle over a step, the game time, and the objects near the bot that
// may stand in its way. The bot answers it; tests answer it with a body
// they move themselves.

#include "AI/Main/MobileInformation.h"
#include "Core/Math/Vector.h"

#include <vector>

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
    // Appends the information handles of the objects within the radius of
    // the point, seen by the bot's side, that may block the way (those with
    // a Mobile part or typed as obstacles): first from the unit grids, then
    // from the others. None by default.
    virtual void queryBlockingObjects(std::vector<int>& /*handles*/, const math::Vec3& /*centre*/,
                                      float /*radius*/, bool /*units*/)
    {
    }
    // Whether the bot is engaged (its squad's flag) and the object it has
    // selected belongs to another side. False by default.
    virtual bool isEngagedWithEnemy() { return false; }
    // Whether the handle's object is still known, is not a soldier, has a
    // Physical part and the point lies within its radius of it.
    virtual bool isObjectAt(int /*handle*/, const math::Vec3& /*point*/) { return false; }
    // The object the bot's ground steering found blocking its way this
    // frame (-1 none), asked once a frame. None by default.
    virtual int getReportedBlocker() { return -1; }
    // Where the handle's object stands and the radius a body keeps clear of
    // it; false when it is no longer known.
    virtual bool getObjectCircle(int /*handle*/, math::Vec3& /*centre*/, float& /*radius*/) { return false; }
};

} // namespace ai
