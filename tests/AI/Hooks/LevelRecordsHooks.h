#pragma once
// The sides' environments as the library queries them: whether a record is
// listed in a side's grid near a point, as a bot's path follower finds the
// objects round it.

namespace ai::test {

// 1 when the side's grid lists the record of the handle within the radius
// of (x, z) among its units or its other objects, 0 when not, -1 without
// the library's information environment.
int sideGridHolds(int side, int handle, float x, float y, float z, float radius);

} // namespace ai::test
