#pragma once
// The AI library's central object, registered by the library under the name
// "AI": the game initialises it at level load, steps it while a round is
// played and shuts it down at level unload.

namespace ai {

class IAI {
public:
    virtual ~IAI() = default;
    // Creates the library's services. limited: leave out what only playing
    // bots need; singlePlayer: the game runs a single-player mode.
    virtual bool init(bool limited, bool singlePlayer) = 0;
    virtual bool shutdown() = 0;
    // shutdown, then true.
    virtual bool terminate() = 0;
    virtual void applyMenuSettings(bool useMenu) = 0;
    virtual void update(double stepTime) = 0;
    virtual bool isInitialized() = 0;
    virtual bool isInitializing() = 0;
    virtual bool isLimited() = 0;
    virtual bool isSinglePlayer() = 0;
};

} // namespace ai
