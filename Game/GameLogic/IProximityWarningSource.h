#pragma once
// An object that players in vehicles are warned of when it comes near (a
// homing missile, a mine): its warning radius and whether the distance is
// measured without the height difference. Found through the object's
// queryInterface; objects that carry no warning answer null.

namespace game {

constexpr int kIdProximityWarningSource = 120030;

class IProximityWarningSource {
public:
    // Above 0 for an object players are warned of.
    virtual float getWarningRadius() = 0;
    virtual bool isWarningHorizontal() = 0;

protected:
    ~IProximityWarningSource() = default;
};

} // namespace game
