#pragma once
// The parachute template (class 50600) as its property command fills it: a
// pod is a parachute that entering does not level. A template of that class
// answers this interface under its class id. A parachute object answers
// IParachuteObject with its descent state, which its network state carries.

namespace game {

constexpr int kClassIdParachuteTemplate = 50600;
constexpr int kIdParachuteObject = 50601;

class IParachuteTemplate {
public:
    virtual bool getIsPod() = 0;
    virtual void setIsPod(bool value) = 0;

protected:
    ~IParachuteTemplate() = default;
};

// Descent states: 1 high in the air, 2 near the ground, 4 landed (0 before
// the first state update).
enum ParachuteDescentState : int {
    PDSNone = 0,
    PDSHigh = 1,
    PDSNearGround = 2,
    PDSLanded = 4,
};

class IParachuteObject {
public:
    virtual int getDescentState() = 0;
    // The state as received from the server, shown on the seat at once.
    virtual void setDescentState(int state) = 0;

protected:
    ~IParachuteObject() = default;
};

} // namespace game
