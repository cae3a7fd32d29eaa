#pragma once
// Latency compensation: the switch the object manager turns when it starts
// its cullers (on exactly for the server's game logic) and the look-back
// time of a player's actions derived from the player's ping and client
// delay.

namespace physics {

// What latency compensation reads of a player.
class ILatencyPlayer {
public:
    virtual bool isRemote() = 0;
    // Milliseconds.
    virtual int getPing() = 0;
    // Milliseconds, at most 512.
    virtual int getClientDelay() = 0;

protected:
    ~ILatencyPlayer() = default;
};

class LatencyCompensation {
public:
    static constexpr float kMaxTime = 0.3f;
    // An override applies only while above 0.
    static constexpr float kOverrideTime = -1.0f;
    static constexpr float kPingFactor = 0.5f;
    static constexpr float kMillisecondsToSeconds = 0.001f;

    static void setIsEnabled(bool enabled);
    static bool getIsEnabled();
    static float getMaxTime() { return kMaxTime; }
    // The look-back time in seconds for the player's actions, at most
    // kMaxTime; 0 while off or without a player.
    static float getTime(ILatencyPlayer* player);
    // 0 for no player or a remote one; otherwise the last value the local
    // input devices reported for control 8.
    static float getLocalTime(ILatencyPlayer* player);
    // The input translation's report of control 8's last value.
    static void setLocalControlValue(float value);
};

} // namespace physics
