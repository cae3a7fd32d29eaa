#pragma once
// Whether a vehicle or its occupants are player-controlled. The vehicle of
// a handle is the object itself when it is a vehicle, else the vehicle it
// sits in for the side. Both tests look at the vehicle's Unit first, then
// walk its occupants for the side until a handle does not resolve,
// skipping occupants without a Unit. Both answer false for a handle that
// does not resolve, an object that is neither a vehicle nor inside one, and
// a vehicle without a Unit.

namespace ai {

class ObjectInformation;

// The vehicle record of the handle for the side; null when none.
ObjectInformation* vehicleOf(int handle, int side);
// The vehicle's Unit, or an occupant's, has a controlling player; a soldier
// on foot (in no vehicle) when his own Unit has one.
bool hasControllingPlayerInVehicle(int handle, int side);
// The same for a record already resolved from its handle.
bool hasControllingPlayerInVehicle(const ObjectInformation& record, int side);
// The same for a record whose vehicle is already resolved: the record itself
// when it is a vehicle, else the record of the vehicle it sits in for the
// side (null when none).
bool hasControllingPlayerInVehicle(const ObjectInformation& record, const ObjectInformation* vehicle, int side);
// The vehicle's Unit, or an occupant's, has no controlling player (a free
// seat).
bool hasUncontrolledUnitInVehicle(int handle, int side);

} // namespace ai
