#pragma once
// The vehicle part of a template (interface 50372): what the game rules ask
// of the template of an object players sit in. The vehicle templates
// implement it; until they do, no template answers it and callers take the
// defaults their rules give for a template without it.

#include "Core/IRefCounted.h"

namespace world {

constexpr int kIdPlayerControlObjectTemplate = 50372;

class IPlayerControlObjectTemplate : public core::IRefCounted {
public:
    // The vehicle category (0 land, 1 sea, 2 air, 3 helicopter, 4 none).
    virtual int getVehicleCategory() = 0;
    // The second category, used where the first is 4 (none).
    virtual int getSecondVehicleCategory() { return 4; }
    // Within this horizontal distance of a titan a boarding player faces
    // it; 0 for none.
    virtual float getBoardingDistance() { return 0.0f; }
    // The object takes its occupant soldier's orientation on entry.
    virtual bool takesOccupantOrientation() { return false; }
    // The exit flag, and whether a player switching to another object
    // leaves with it set.
    virtual bool getExitFlag() { return false; }
    virtual void setExitFlag(bool flag) { (void)flag; }
    virtual bool exitsWithFlagOnSwitch() { return false; }

protected:
    ~IPlayerControlObjectTemplate() override = default;
};

} // namespace world
