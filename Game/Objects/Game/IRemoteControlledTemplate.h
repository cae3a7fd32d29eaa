#pragma once
// The remote-controlled object template (class 40002) as other code asks it
// and as its property commands fill it: the remote-control type (template
// property rcType, 0 to 10), the time between two activations and the UAV
// values the game rules' services read; the turnable kind (40003) adds its
// turn speed. A template of that class answers this interface under its
// class id.

#include <string>

namespace game {

constexpr int kClassIdRemoteControlledTemplate = 40002;
constexpr int kClassIdTurnableRemoteControlledTemplate = 40003;

// Remote-control types that make an object a titan.
constexpr int kRemoteControlTypeTitan = 7;
constexpr int kRemoteControlTypeTitanAlternative = 11;
// The turning types.
constexpr int kRemoteControlTypeHorizontalTurn = 5;
constexpr int kRemoteControlTypeVerticalTurn = 6;

class IRemoteControlledTemplate {
public:
    virtual int getRemoteControlType() = 0;
    virtual void setRemoteControlType(int) {}
    virtual float getMinTimeBetweenActivation() { return 0.0f; }
    virtual void setMinTimeBetweenActivation(float) {}
    virtual std::string getUavVehicleTemplate() { return std::string(); }
    virtual void setUavVehicleTemplate(const std::string&) {}
    virtual float getUavVehicleSpeed() { return 0.0f; }
    virtual void setUavVehicleSpeed(float) {}
    virtual float getUavVehicleRadius() { return 0.0f; }
    virtual void setUavVehicleRadius(float) {}
    virtual float getUavVehicleFlightHeight() { return 0.0f; }
    virtual void setUavVehicleFlightHeight(float) {}
    virtual float getUavVehicleSampleResolution() { return 0.0f; }
    virtual void setUavVehicleSampleResolution(float) {}
    // Radians per second; only the turnable kind keeps it.
    virtual float getTurnVelocity() { return 0.0f; }
    virtual void setTurnVelocity(float) {}

protected:
    ~IRemoteControlledTemplate() = default;
};

} // namespace game
