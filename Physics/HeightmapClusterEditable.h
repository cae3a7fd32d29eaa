#pragma once
// The heightmap cluster of terrain tools: writes the terrain script and
// data files, offers a flat-terrain mode, world-space height writes, four
// circular brushes, the import of a surrounding raw height file and the
// blending of the primary heightmap's edges into its neighbours.

#include "Physics/HeightmapCluster.h"

namespace physics {

class HeightmapClusterEditable final : public HeightmapCluster, public IHeightmapClusterEditable {
public:
    HeightmapClusterEditable();

    int addRef() override;
    int getRefCount() override;
    int release() override;
    void* queryInterface(int interfaceId) override;

    // Cluster operations that the flat-terrain mode changes.
    IHeightmap* getHeightmapAt(float x, float z) override;
    float getHeight(float x, float z) override;
    float getHeight(const Vec3& p) override;
    float getSurfaceHeight(float x, float z) override;
    float getSurfaceHeight(const Vec3& p) override;
    float getHeightAndNormal(float x, float z, Vec3& normal, std::uint8_t& material) override;
    bool isInside(float x, float z) override;
    float getWaterHeight(float x, float z) override;
    float getWaterHeight(const Vec3& p) override;
    bool rayTest(const Vec3& start, const Vec3& end, Vec3& hitPos, float& endDistance, Vec3& hitNormal,
                 std::uint8_t& material, bool withWater) override;

    bool saveTerrainScript(const std::string& levelPath) override;
    void setFlatTerrain(bool on) override;
    bool getFlatTerrain() override;
    void setSimulateWater(bool on) override;
    bool getSimulateWater() override;
    void setSimulatedWaterDepth(float depth) override;
    float getSimulatedWaterDepth() override;
    void setHeight(float x, float z, float height) override;
    void addHeight(float x, float z, float delta) override;
    void setHeightAt(float x, float z, float height, int flags) override;
    void addHeightAt(float x, float z, float delta, int flags) override;
    bool importSurroundingRawHeightMap(const std::string& name) override;
    void raiseBrush(int x, int z, float radius, float amount, int flags) override;
    void flattenBrush(int x, int z, float radius, float strength, float target, int flags) override;
    void smoothBrush(int x, int z, float radius, float strength, int flags) override;
    void noiseBrush(int x, int z, float radius, float amount, int flags) override;
    void smoothEdges(int width, float noise, float offsetScale) override;
    void stitchEdges() override;

private:
    ~HeightmapClusterEditable() override;

    struct BrushArea {
        float minX, minZ, maxX, maxZ, step;
        int columns, rows;
    };
    // The brush rectangle clipped to the cluster; false when there is none.
    bool brushArea(int x, int z, float radius, BrushArea& area);
    float brushWeight(float px, float pz, int x, int z, float radius, bool& inside) const;
    // Calls f(px, pz, index) for every position of the area, row by row,
    // positions accumulated by adding the step.
    template <class F>
    static void forEachBrushPosition(const BrushArea& area, F f)
    {
        float pz = area.minZ;
        for (int row = 0; row < area.rows; ++row, pz += area.step) {
            float px = area.minX;
            for (int column = 0; column < area.columns; ++column, px += area.step)
                f(px, pz, static_cast<std::size_t>(row) * area.columns + column);
        }
    }

    bool m_flatTerrain = false;
    bool m_simulateWater = false;
    float m_simulatedWaterDepth = 1.0f;
};

// The cell suffix of the terrain script's file names: L/R and the column,
// then U/D and the row ("L1", "R1D1", "U1").
std::string terrainCellSuffix(int x, int z);

} // namespace physics
