#pragma once
// The strategic map's view of path finding as the loaded library has it:
// the path-finding manager's maps (a map's class name is its name), a point
// resolved onto a map (moved to the mesh's height at its x and z, with the
// polygon found there) and the validity test of a point. AI::init installs
// it in full mode and AI::shutdown removes it; while the manager is absent
// it has no maps.

namespace ai {

class IStrategicNavigation;

// The library's one instance.
IStrategicNavigation* libraryStrategicNavigation();

} // namespace ai
