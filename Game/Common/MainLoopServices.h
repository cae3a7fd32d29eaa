#pragma once
// What the main loop drives, as it sees it. Each subsystem wires its own part
// when it is built; an empty slot is skipped, exactly as when that module
// failed to start.

namespace game {

class IServerStatusSource;
class TickAccumulator;
struct ConsoleInputState;

// The hosted game: the game server with its game logic, world objects,
// ragdolls and players. Wired while a game object exists.
class IMainLoopGame {
public:
    virtual ~IMainLoopGame() = default;
    virtual bool stopRequested() = 0;
    virtual bool hasGameLogic() = 0;
    // Receive, the given number of simulation steps, delivery and send.
    // False asks the application to stop the game.
    virtual bool update(int steps, float stepLength) = 0;
    virtual void preUpdateObjects() = 0;
    virtual void updateRagdolls(float seconds) = 0;
    virtual void updateObjects(float seconds) = 0;
    virtual void updatePlayers(float seconds) = 0;
    virtual int getTimeScaleValue() = 0;
    // Whether the game uses the anti-cheat service and offers the server
    // interface; then the anti-cheat server frame runs once per frame.
    virtual bool runsAntiCheat() = 0;
    // The game logic's status: 1 playing, 2 end game, 3 pre-game, 4 paused,
    // 5 restart, 6 disconnected; 0 without a game logic. The watchdog sees
    // it through the application, never through the game.
    virtual int getGameStatus() = 0;
    // The game's answer to a request to end it (always false on a server).
    virtual bool agreesToEndGame() = 0;
};

// The demo controller's part of the frame.
class IMainLoopDemo {
public:
    virtual ~IMainLoopDemo() = default;
    virtual void update(ConsoleInputState* consoleInput) = 0;
    virtual double getFrameTime(double minFrameTime) = 0;
    virtual bool isInteractive() = 0;
    // True when it has advanced the game clock itself by a fixed step.
    virtual bool applyFrameRateLimit() = 0;
    virtual void adjustSteps(float& stepDelta, int& steps, int& updateSteps, float& stepPeriod,
                             TickAccumulator& accumulator) = 0;
    virtual void applyCameraInput(int timeScaleValue) = 0;
    // True at the end of a played demo or time demo.
    virtual bool endFrame(bool quitRequested) = 0;
};

// A plain per-frame step (Python host update, frame events, file-change poll,
// debug counters). It receives the frame's clamped game-clock delta.
class IFrameHook {
public:
    virtual ~IFrameHook() = default;
    virtual void onFrame(float stepDelta) = 0;
};

struct MainLoopServices {
    IMainLoopGame* game = nullptr;
    IMainLoopDemo* demo = nullptr;
    IFrameHook* python = nullptr;        // run when the frame had update steps
    IFrameHook* frameEvents = nullptr;   // per-frame event manager
    IFrameHook* fileMonitor = nullptr;   // file manager update and change poll
    IFrameHook* debugCounters = nullptr; // debug counter manager
    // What the status monitor shows of the hosted game.
    IServerStatusSource* serverStatus = nullptr;
    // Current value of "server-sleep-overhead-time" (the application wires
    // the tweak variable; 0 when empty).
    float (*sleepOverhead)() = nullptr;
    // Setting "NVPerfHUD": the frame lock reads the clock once instead of
    // busy-waiting.
    bool (*perfHudFrameLock)() = nullptr;
};

} // namespace game
