#pragma once
// The generator's run: reads a level's exported meshes from
// `<level>/GTSData/Meshes/` (config.dat, CombatArea.dat, Ground.gts and the
// meshes config.dat lists), builds each requested map's walkable surface
// and writes `<level>/GTSData/Output/<map>.qti`, `.cls` and `.vbf` through
// temporary files that are renamed only when every map succeeded. Any fault
// or passed bound leaves the output folder as it was and answers one line
// naming the file or the bound.

#include <string>
#include <vector>

namespace navgen {

enum class MapKind { Infantry, Vehicle };

struct MapRequest {
    std::string name;
    MapKind kind = MapKind::Infantry;
};

struct NavGenOptions {
    std::string levelFolder;
    std::vector<MapRequest> maps;
    double cell = 0.0;        // 0: 1.0 m for infantry, 2.0 m for vehicles
    double clusterSize = 32.0;
};

// Bounds of a run.
constexpr int kMaxGridCells = 4096;   // per side
constexpr double kMinCell = 0.1;
constexpr int kMaxMaps = 16;
constexpr unsigned long long kMaxInputBytes = 256ull * 1024 * 1024;

// Parses the command line (without the program name). False with a
// message on a bad argument.
bool parseNavGenArguments(const std::vector<std::string>& args, NavGenOptions& options, std::string& error);

// Runs the generator. False with the one-line fault.
bool runNavGen(const NavGenOptions& options, std::string& error);

// What a map's pass produced, for the caller's figures.
struct NavGenFigures {
    int islands = 0;
    long long triangles = 0;
};
bool runNavGen(const NavGenOptions& options, std::string& error, std::vector<NavGenFigures>& figures);

} // namespace navgen
