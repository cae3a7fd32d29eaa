#pragma once
// What the network layer asks of a player: whether it plays on another
// machine, its pending input records, the view delay and ping the client
// reports or the server measures, its latency compensation, and what
// scoping and the control-object update need: its team and standing, the
// objects it controls, its view, and its own part of the control update.

namespace math {
struct Mat4;
}
namespace net {
class BitStream;
}
namespace world {
class IObject;
}

namespace game {

class PlayerInputHistory;

class IPlayer {
public:
    // True for a player whose client runs elsewhere.
    virtual bool isRemote() = 0;
    virtual PlayerInputHistory* getInputHistory() = 0;
    // Milliseconds; the player clamps it to 512.
    virtual void setViewDelay(int ms) = 0;
    // Milliseconds; the player clamps it to 1023.
    virtual void setPing(int ms) = 0;
    // Seconds of latency compensation of a local player.
    virtual float getLatencyCompensation() = 0;

    virtual int getIndex() = 0;
    virtual int getTeam() = 0;
    virtual bool isAlive() = 0;
    virtual bool isCommander() = 0;
    // True while the player looks through the commander's view.
    virtual bool isInCommanderView() = 0;
    // The object the player controls, or null.
    virtual world::IObject* getVehicle() = 0;
    // The player's own soldier, or null.
    virtual world::IObject* getDefaultVehicle() = 0;
    // The transformation of the camera the player looks through; false
    // without a camera.
    virtual bool getCameraTransform(math::Mat4& transform) = 0;
    virtual float getFieldOfView() = 0;
    // The player's own part of the control-object update, written on the
    // server for the object given and read by its twin on the client.
    virtual bool writeControlState(net::BitStream& stream, world::IObject* object) = 0;
    virtual bool readControlState(net::BitStream& stream, world::IObject* object) = 0;

protected:
    ~IPlayer() = default;
};

} // namespace game
