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

namespace world {
class IObject;
}

namespace game {

constexpr int kIdControlPoint = 50385;

class IControlPoint {
public:
    virtual int getControlPointId() = 0;
    virtual int getControlPointGroup() = 0;
    // Back to the capture state the level gave it.
    virtual void resetCaptureState() = 0;

    // The owning team (0: none); setting it also tells the players.
    virtual int getTeam() { return 0; }
    virtual void setTeam(int) {}
    // Capture progress, 0 to 1; the setter is a client's, fed by the
    // network.
    virtual float getProgress() { return 0.0f; }
    virtual void setProgress(float) {}
    // Whether team 1 or 2 may capture it (false for any other team).
    virtual bool getAllowCaptureByTeam(int) { return false; }
    virtual void setAllowCaptureByTeam(int, bool) {}
    virtual bool getIsVisible() { return true; }
    virtual void setIsVisible(bool) {}
    // The capture rate: progress per second.
    virtual float getTakeOverChangePerSecond() { return 0.0f; }
    virtual void setTakeOverChangePerSecond(float) {}
    // Shows the flag of the index (0 to 2) and hides the others; a repeated
    // index changes nothing unless forced.
    virtual int getFlag() { return 0; }
    virtual void setFlag(int, bool) {}
    // Puts the standing flag at the height its progress gives.
    virtual void applyFlagHeight() {}
    // The point's world object, whose position the nearest-point searches
    // measure; null for a point without one (such a point is never nearest).
    virtual world::IObject* getControlPointObject() { return nullptr; }

protected:
    ~IControlPoint() = default;
};

} // namespace game
