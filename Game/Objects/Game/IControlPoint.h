#pragma once
// A control point (interface 50385, answered by the control point object's
// queryInterface) as the game logic and the network side reach it: the id
// it registers under, the group it belongs to (the group its template
// names), the reset of its capture state at each round, and the values a
// client holds of it: team, capture progress and take-over rate, which
// teams may capture it, whether it is shown, and which of its three flags
// stands. Control points add themselves to the game logic when they start
// and remove themselves when they go; a point that keeps no such value
// answers the neutral one.

#include "Game/Objects/Game/IControlPointObject.h"

namespace world {
class IObject;
}

namespace game {

constexpr int kIdControlPoint = 50385;

// The scripts' face of a control point (IControlPointObject) is this
// interface's first base, so the one pointer the object answers for 50385
// serves both.
class IControlPoint : public IControlPointObject {
public:
    virtual int getControlPointId() = 0;
    virtual int getControlPointGroup() = 0;
    // Back to the capture state the level gave it.
    virtual void resetCaptureState() = 0;

    // The owning team (0: none); setting it also tells the players.
    int getTeam() override { return 0; }
    void setTeam(int) override {}
    // Capture progress, 0 to 1; the setter is a client's, fed by the
    // network.
    virtual float getProgress() { return 0.0f; }
    virtual void setProgress(float) {}
    // Whether team 1 or 2 may capture it (false for any other team).
    bool getAllowCaptureByTeam(int) override { return false; }
    void setAllowCaptureByTeam(int, bool) override {}
    virtual bool getIsVisible() { return true; }
    virtual void setIsVisible(bool) {}
    // The capture rate: progress per second.
    float getTakeOverChangePerSecond() override { return 0.0f; }
    void setTakeOverChangePerSecond(float) override {}
    // Shows the flag of the index (0 to 2) and hides the others; a repeated
    // index changes nothing unless forced.
    int getFlag() override { return 0; }
    virtual void setFlag(int, bool) {}
    // The scripts' forms: the capturing player, the flag shown (never
    // forced), the supply groups a team needs.
    void setCapturingPlayerId(int) override {}
    void setFlag(int teamIndex, int force) override { setFlag(teamIndex, force != 0); }
    std::vector<std::pair<int, bool>> getSupplyGroupsNeeded(int) override { return {}; }
    // Puts the standing flag at the height its progress gives.
    virtual void applyFlagHeight() {}
    // The point's world object, whose position the nearest-point searches
    // measure; null for a point without one (such a point is never nearest).
    virtual world::IObject* getControlPointObject() { return nullptr; }

protected:
    ~IControlPoint() = default;
};

} // namespace game
