#include "AI/AIBotActionPlan/OccupancyTests.h"

#include "AI/AIBotActionPlan/PlanContext.h"
#include "AI/Main/ObjectInformation.h"
#include "AI/Main/UnitInformation.h"

namespace ai {

namespace {

// Whether the vehicle's Unit, or the Unit of one of its occupants (in that
// order), has a controlled state equal to wanted.
bool findUnitIn(const ObjectInformation* vehicle, int side, bool wanted)
{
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

ObjectInformation* vehicleOfRecord(const ObjectInformation& record, int side)
{
    return record.isVehicle() ? const_cast<ObjectInformation*>(&record)
                              : plan::object(record.getVehicleHandle(side));
}

} // namespace

ObjectInformation* vehicleOf(int handle, int side)
{
    ObjectInformation* record = plan::object(handle);
    return record ? vehicleOfRecord(*record, side) : nullptr;
}

bool hasControllingPlayerInVehicle(int handle, int side)
{
    const ObjectInformation* record = plan::object(handle);
    return record && hasControllingPlayerInVehicle(*record, side);
}

bool hasControllingPlayerInVehicle(const ObjectInformation& record, int side)
{
    return hasControllingPlayerInVehicle(record, vehicleOfRecord(record, side), side);
}

bool hasControllingPlayerInVehicle(const ObjectInformation& record, const ObjectInformation* vehicle, int side)
{
    if (vehicle)
        return findUnitIn(vehicle, side, true);
    // A soldier on foot is neither a vehicle nor inside one: he is held when
    // his own Unit has a controlling player. Without this no one would ever
    // count a soldier in the open as an enemy worth firing at.
    return record.getUnit() && record.getUnit()->hasControllingPlayer();
}

bool hasUncontrolledUnitInVehicle(int handle, int side)
{
    return findUnitIn(vehicleOf(handle, side), side, false);
}

} // namespace ai
