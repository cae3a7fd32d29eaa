#pragma once
// What the path-finding tests share: the manager's services over real AI
// settings (vehicle kinds 0 to 3, kind 3 "Infantry") and a clock the test
// moves, and random grid meshes with holes and material costs.

#include "NavMeshFixtures.h"

#include "AI/AIPathFinding/NavMesh/PathFindingServices.h"
#include "AI/Interface/IQVTimer.h"
#include "AI/Main/AISettings.h"

#include <random>
#include <string>
#include <vector>

namespace ai::test {

// Every read advances the time by `tick` seconds.
class SteppedClock final : public IQVTimer {
public:
    double getGameTime() override { return now; }
    double getTickLength() override { return tick; }
    double getElapsedTime() override { return now; }
    double getRealTime() override
    {
        ++reads;
        const double t = now;
        now += tick;
        return t;
    }
    bool setPaused(bool) override { return false; }
    bool isPaused() override { return false; }
    void reset() override { now = 0.0; }

    double now = 0.0;
    double tick = 0.0;
    int reads = 0;
};

class TestServices final : public PathFindingServices {
public:
    TestServices()
    {
        for (const char* name : {"Tank", "Jeep", "Boat", "Infantry"})
            aiSettings.setVehicle(name);
    }
    IAISettings* settings() override { return withSettings ? &aiSettings : nullptr; }
    IQVTimer* timer() override { return &clock; }
    std::string levelFolder() override { return folder; }
    IAIMineManager* mineManager() override { return nullptr; }
    void reportProgress() override { ++progressReports; }

    AISettings aiSettings;
    SteppedClock clock;
    std::string folder;
    bool withSettings = true;
    int progressReports = 0;
};

constexpr int kInfantry = 3;

// The middle of the unit square at (column, row).
inline math::Vec3 cellCentre(int column, int row)
{
    return math::Vec3(static_cast<float>(column) + 0.5f, 0.0f, static_cast<float>(row) + 0.5f);
}
constexpr int kTank = 0;

// A random grid of unit squares: about `holeShare` of the cells left out,
// the others of materials 1 to 4, clusters of 4 x 4 cells.
inline std::vector<MeshPolygon> randomGrid(std::mt19937& random, int columns, int rows, double holeShare,
                                           std::vector<std::vector<int>>* layout = nullptr)
{
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::uniform_int_distribution<int> material(1, 4);
    std::vector<std::vector<int>> clusters(static_cast<std::size_t>(rows), std::vector<int>(columns));
    std::vector<std::vector<int>> materials = clusters;
    const int clusterColumns = (columns + 3) / 4;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            clusters[r][c] = unit(random) < holeShare ? -1 : (r / 4) * clusterColumns + c / 4;
            materials[r][c] = material(random);
        }
    if (layout)
        *layout = clusters;
    return cellMesh(clusters, materials);
}

} // namespace ai::test
