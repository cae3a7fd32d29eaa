#pragma once
// The export's text files as the generator reads them: `config.dat` (the
// movement parameters of the infantry and vehicle maps, the water, the key
// points and the lists of exported meshes, sixteen items in a fixed order)
// and `CombatArea.dat` (the combat area outline). Every item must be there,
// in order, with finite numbers in range; a mesh name must be a plain file
// stem, so that no line of the file can name a path outside the folder.

#include <array>
#include <string>
#include <vector>

namespace navgen {

// How one kind of mover walks.
struct MoverParameters {
    double maxSlope = 0.0;      // radians from the horizontal
    double radius = 0.0;        // metres kept clear of walls and edges
    double headClearance = 0.0; // free height needed above the floor
    double stepHeight = 0.0;    // largest height step between neighbours
};

struct NavGenConfig {
    MoverParameters infantry;
    MoverParameters vehicle;
    double maxWaterDepth = 0.5;
    double waterLevel = 0.0;
    std::vector<std::array<double, 3>> infantryKeyPoints;
    std::vector<std::array<double, 3>> vehicleKeyPoints;
    std::vector<std::string> meshes;              // static objects
    std::vector<std::string> destructibleMeshes;  // "IW" and "INW" alike
    std::vector<std::string> waterMeshes;
    std::vector<std::string> ladders;             // read, never walked
};

// False with "line N: …" on a fault.
bool parseNavGenConfig(const std::string& text, NavGenConfig& out, std::string& error);

// The outline's points (x, z). False with "line N: …" on a fault.
bool parseCombatArea(const std::string& text, std::vector<std::array<double, 2>>& out, std::string& error);

} // namespace navgen
