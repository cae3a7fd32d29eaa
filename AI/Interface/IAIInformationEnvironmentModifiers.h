#pragma once
// "IAIInformationEnvironmentModifiers": entering, moving and removing
// knowledge records in a side's information grids. Every operation names
// the side, whether the record goes to the unit grids, and the handle.

namespace ai {

class IAIInformationEnvironmentModifiers {
public:
    virtual ~IAIInformationEnvironmentModifiers() = default;
    virtual void addObject(int side, bool units, int handle) = 0;
    virtual void updateObject(int side, bool units, int handle) = 0;
    virtual bool moveObjectIfMoved(int side, bool units, int handle) = 0;
    // The side no longer sees the record; it leaves the grid.
    virtual void forgetObject(int side, bool units, int handle) = 0;
    virtual void forgetObjectIf(int side, bool units, int handle) = 0;
    // Leaves the grid without touching the record.
    virtual void removeObject(int side, bool units, int handle) = 0;
};

} // namespace ai
