#pragma once
// What the network layer asks of a player: whether it plays on another
// machine, its pending input records, the view delay and ping the client
// reports or the server measures, and its latency compensation.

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

protected:
    ~IPlayer() = default;
};

} // namespace game
