#pragma once
// A control point as the game logic keeps it: the id it registers under,
// the group it belongs to (the group its template names) and the reset of
// its capture state at each round. Control points add themselves to the
// game logic when they start and remove themselves when they go.

namespace game {

class IControlPoint {
public:
    virtual int getControlPointId() = 0;
    virtual int getControlPointGroup() = 0;
    // Back to the capture state the level gave it.
    virtual void resetCaptureState() = 0;

protected:
    ~IControlPoint() = default;
};

} // namespace game
