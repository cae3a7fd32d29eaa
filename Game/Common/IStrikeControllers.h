#pragma once
// The artillery of the teams as the commander's strike orders reach it: per
// team one controller of the first list (artillery) and one of the second
// (the strike kind 4). The game rules publish theirs in g_strikeControllers;
// while none is published a strike order does nothing.

namespace game {

class IStrikeController {
public:
    // Whether the target (x, z) can be struck now.
    virtual bool acceptsTarget(float x, float z) = 0;
    // Fires at the target for the ordering player.
    virtual void fire(float x, float z, int playerIndex) = 0;
    // Tells the ordering player that the strike was refused.
    virtual void reportRefusal(int playerIndex) = 0;

protected:
    ~IStrikeController() = default;
};

class IStrikeControllers {
public:
    // The team's controller of the first or the second list, or null.
    virtual IStrikeController* getStrikeController(int team, bool secondList) = 0;

protected:
    ~IStrikeControllers() = default;
};

extern IStrikeControllers* g_strikeControllers;

} // namespace game
