#include "AI/AIBotActionPlan/OccupancyTests.h"

#include "AI/AIBotActionPlan/PlanContext.h"
#include "AI/Main/ObjectInformation.h"
#include "AI/Main/UnitInformation.h"

namespace ai {

namespace {

// The first Unit of the vehicle and its occupants (in that order) whose
// controlled state equals wanted.
bool findUnit(int handle, int side, bool wanted)
{
    ObjectInformation* vehicle = vehicleOf(handle, side);
    if (!vehicle || !vehicle->getUnit())
        return false;
    if (vehicle->getUnit()->hasControllingPlayer() == wanted)
        return true;
    int cursor = vehicle->beginOccupants();
    for (int h = vehicle->firstOccupantHandle(cursor, side); ObjectInformation* occupant = plan::object(h);
         h = vehicle->nextOccupantHandle(cursor, side)) {
        if (occupant->getUnit() && occupant->getUnit()->hasControllingPlayer() == wanted)
            return true;
    }
    return false;
}

} // namespace

ObjectInformation* vehicleOf(int handle, int side)
{
    ObjectInformation* record = plan::object(handle);
    if (!record)
        return nullptr;
    return record->isVehicle() ? record : plan::object(record->getVehicleHandle(side));
}

bool hasControllingPlayerInVehicle(int handle, int side)
{
    if (findUnit(handle, side, true))
        return true;
    // A soldier on foot is neither a vehicle nor inside one: he is held when
    // his own Unit has a controlling player. Without this no one would ever
    // count a soldier in the open as an enemy worth firing at.
    ObjectInformation* record = plan::object(handle);
    return record && !vehicleOf(handle, side) && record->getUnit() && record->getUnit()->hasControllingPlayer();
}

bool hasUncontrolledUnitInVehicle(int handle, int side)
{
    return findUnit(handle, side, false);
}

} // namespace ai
