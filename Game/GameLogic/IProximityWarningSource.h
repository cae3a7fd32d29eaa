#pragma once
// An object that players in vehicles are warned of when it comes near (a
// homing missile, a mine): its warning radius and whether the distance is
// measured without the height difference. Found through the object's
// queryInterface; objects that carry no warning answer null.
//
// Every implementation is counted while it exists, so the players' warning
// scan can tell that no object in the process could answer it and skip its
// sphere query.

namespace game {

constexpr int kIdProximityWarningSource = 120030;

class IProximityWarningSource {
public:
    // Above 0 for an object players are warned of.
    virtual float getWarningRadius() = 0;
    virtual bool isWarningHorizontal() = 0;

    // How many implementations exist now (constructed and not yet
    // destroyed), in any world.
    static int liveCount();

protected:
    IProximityWarningSource();
    IProximityWarningSource(const IProximityWarningSource&);
    IProximityWarningSource& operator=(const IProximityWarningSource&) = default;
    ~IProximityWarningSource();
};

} // namespace game
