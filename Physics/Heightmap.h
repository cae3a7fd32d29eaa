#pragma once
// One square block of terrain: a grid of 8- or 16-bit height samples with a
// material map, its maximum-height pyramid for the ray test and the water
// surface found on it. Created by the heightmap cluster, filled by the
// terrain script, never moved.

#include "Core/IRefCounted.h"
#include "Physics/IHeightmap.h"

#include <bitset>
#include <cstdint>
#include <string>
#include <vector>

namespace physics {

// The largest side accepted (2^13 + 1 samples) and the largest material map.
inline constexpr int kMaxHeightmapSize = 8193;
inline constexpr std::uint64_t kMaxMaterialMapBytes = std::uint64_t(1) << 28;
// Terrain memory budget: the height samples, material maps and water
// heights of every heightmap alive together (the whole cluster) stay within
// 1 GiB; a buffer that would pass it is refused with a report naming the
// heightmap's data file, and that heightmap answers height 0 there. The
// ray-test pyramids come on top, at most a third of the samples.
inline constexpr std::uint64_t kTerrainMemoryBudget = std::uint64_t(1) << 30;
// The bytes the heightmaps alive hold against the budget; the budget in
// force (tests lower it to stay small).
std::uint64_t terrainBytesInUse();
std::uint64_t terrainMemoryBudget();
void setTerrainMemoryBudget(std::uint64_t bytes);

class Heightmap : public core::RefCounted<IHeightmap> {
public:
    Heightmap();

    void* queryInterface(int interfaceId) override;

    void loadHeightData(const std::string& name) override;
    bool saveHeightData(const std::string& name) override;
    void createHeightData(const std::string& name) override;
    bool isModified() override;
    void setModified(bool modified) override;
    void setSize(int x, int z) override;
    void getSize(int& x, int& z) override;
    void setOffset(int x, int z) override;
    void getOffset(int& x, int& z) override;
    void getHalfSize(int& x, int& z) override;
    float getMinX() override;
    float getMaxX() override;
    float getMinZ() override;
    float getMaxZ() override;
    void setBitResolution(int bits) override;
    int getBitResolution() override;
    void setScale(const Vec3& scale) override;
    Vec3 getScale() override;
    void setSmoothNormals(bool on) override;
    bool getSmoothNormals() override;
    void setSeaWaterLevel(float level) override;
    float getSeaWaterLevel() override;
    int getMaterialScale() override;
    void setMaterialScale(int scale) override;
    void loadMaterialData(const std::string& name) override;
    bool saveMaterialData(const std::string& name) override;
    std::uint8_t getMaterialAtGrid(int x, int z) override;
    std::uint8_t getMaterial(float x, float z) override;
    void setMaterialAtGrid(int x, int z, std::uint8_t material) override;
    std::uint32_t getSample(int x, int z) override;
    float getHeightLocal(const Vec3& p) override;
    float getHeightLocal(float x, float z) override;
    float getHeight(const Vec3& p) override;
    float getHeight(float x, float z) override;
    void getNormalLocal(const Vec3& p, Vec3& out) override;
    void getNormalLocal(float x, float z, Vec3& out) override;
    void getNormal(const Vec3& p, Vec3& out) override;
    void getNormal(float x, float z, Vec3& out) override;
    float getSurfaceHeight(const Vec3& p) override;
    float getSurfaceHeight(float x, float z) override;
    float getHeightAndNormalLocal(float x, float z, Vec3& normal, std::uint8_t& material) override;
    float getHeightAndNormal(float x, float z, Vec3& normal, std::uint8_t& material) override;
    void getTriangle(float x, float z, Vec3& normal, Vec3& a, Vec3& b, Vec3& c, std::uint8_t& material) override;
    void getTriangleLocal(float x, float z, Vec3& normal, Vec3& a, Vec3& b, Vec3& c,
                          std::uint8_t& material) override;
    void getCellCorners(float x, float z, Vec3 corners[4], bool& inFirstTriangle) override;
    bool rayTestLocal(const Vec3& start, const Vec3& end, Vec3& hitPos, float& endDistance, Vec3& hitNormal,
                      std::uint8_t& material, bool withWater) override;
    bool rayTest(const Vec3& start, const Vec3& end, Vec3& hitPos, float& endDistance, Vec3& hitNormal,
                 std::uint8_t& material, bool withWater) override;
    void getHeightRangeLocal(float minX, float minZ, float maxX, float maxZ, float& min, float& max) override;
    void getHeightRange(float minX, float minZ, float maxX, float maxZ, float& min, float& max) override;
    float getWaterHeightLocal(const Vec3& p) override;
    float getWaterHeightLocal(float x, float z) override;
    float getWaterHeight(const Vec3& p) override;
    float getWaterHeight(float x, float z) override;
    void simulateWater(std::vector<world::IObject*>& waterObjects) override;
    bool areAllMaterialsMapped() override;
    void replaceUnmappedMaterials(std::uint8_t replacement) override;
    void debugCheckMaterials() override;

    // The water heights (row by row, (size x - 1) / 2 per side) and the
    // pyramid levels; empty before they are built.
    const std::vector<float>& getWaterHeights() const { return m_waterHeights; }
    int getPyramidLevelCount() const { return m_levelCount; }

protected:
    ~Heightmap() override;

    // The grid element of grid point (x, z), or -1 outside the grid.
    std::int64_t sampleIndex(int x, int z) const;
    std::uint32_t rawSample(std::size_t element) const;
    void storeSample(std::size_t element, std::uint32_t value);
    std::size_t sampleByteCount() const;
    std::size_t materialByteCount() const;
    // Zeroed buffers of the full size; false (with an error report) when
    // they cannot be had.
    bool allocateSamples();
    bool allocateMaterials(std::uint8_t fill, const std::string& fileName);
    // Whether wanted more bytes fit in the terrain budget (with a report
    // naming the file and what the bytes are for when not).
    bool budgetAllows(std::uint64_t wanted, const std::string& fileName, const char* what) const;
    // Brings this heightmap's share of the budget up to date; called after
    // any of its buffers changed.
    void updateHeldBytes();
    // Frees the samples, material map or water heights (and their share).
    void freeSamples();
    void freeMaterials();
    void freeWaterHeights();
    void buildPyramid();
    void buildWaterPyramid();
    // Fills the water heights from the sea level and the water found by the
    // last simulateWater, then rebuilds the water pyramid.
    void fillWaterHeights();
    // The pyramid entry bounding a sample value.
    std::uint8_t pyramidEntryFor(std::uint32_t value) const;
    // Raises the entries of every level above grid element (gx, gz).
    void raisePyramid(int gx, int gz, std::uint32_t value);
    // The ray test of a heightmap whose height file was missing (every
    // height 0, no samples held).
    bool rayTestFlat(const Vec3& start, const Vec3& end, Vec3& hitPos, float& endDistance, Vec3& hitNormal,
                     std::uint8_t& material);
    bool writeDataFile(const std::string& name, const std::vector<std::uint8_t>& bytes);

    std::string m_heightFileName;
    std::vector<std::uint8_t> m_samples; // little-endian samples, row by row
    int m_offsetX = 0;
    int m_offsetZ = 0;
    int m_sizeX = 0;
    int m_sizeZ = 0;
    int m_bits = 16;
    int m_halfX = 0;
    int m_halfZ = 0;
    Vec3 m_scale;
    Vec3 m_inverseScale;
    bool m_smoothNormals = false;
    float m_seaWaterLevel = kDefaultSeaWaterLevel;
    int m_levelCount = 0;
    std::vector<std::vector<std::uint8_t>> m_pyramid;
    int m_materialScale = 1;
    std::vector<std::uint8_t> m_materials; // empty: no material map
    std::vector<std::vector<std::uint8_t>> m_waterPyramid;
    std::vector<float> m_waterHeights;
    // The water surfaces simulateWater found, by water cell in probe order;
    // a later sea level is filled in around them again.
    struct WaterFound {
        int column;
        int row;
        float height;
    };
    std::vector<WaterFound> m_waterFound;
    std::uint64_t m_heldBytes = 0; // counted in the terrain budget
    bool m_heightFileMissing = false; // heights read 0 without samples
    // Material indices whose water physics was reported.
    std::bitset<256> m_reportedWater;

private:
    // The ray test's per-call state.
    struct RayState {
        Vec3 hit;
        Vec3 hitNormal;
        Vec3 water;
        Vec3 waterNormal;
        float endDistance = 0.0f;
        float dzdx = 0.0f;
        float dxdz = 0.0f;
        float dydx = 0.0f;
        float dydz = 0.0f;
        bool noX = false;
        bool noZ = false;
        int waterMarker = -1;
    };

    float heightAt(int i, int j, float fx, float fz);
    void cellPosition(float x, float z, int& i, int& j, float& fx, float& fz) const;
    Vec3 firstNormal(int i, int j) const;
    Vec3 secondNormal(int i, int j) const;
    Vec3 vertexNormal(int i, int j);
    Vec3 smoothNormal(int i, int j, float fx, float fz);
    Vec3 corner(int p, int q);
    bool descend(int level, int bx, int bz, Vec3 p0, Vec3 p1, bool withWater);
    bool cellTest(int cx, int cz, Vec3 p0, Vec3 p1, bool withWater);
    bool triangleTest(const Vec3& p0, const Vec3& p1, const Vec3& v, const Vec3& normal, float surface);
    Vec3 cutAtX(const Vec3& from, float xs) const;
    Vec3 cutAtZ(const Vec3& from, float zs) const;
    // Finds the water surface under one probe; false when none.
    bool probeWater(const Vec3& start, float depth, std::vector<world::IObject*>& waterObjects, float& height);

    RayState m_ray;
};

// A float grid coordinate as an integer, floor or truncation, bounded so
// that out-of-range or non-finite input cannot overflow.
int floorToInt(float v);
int ceilToInt(float v);
int truncToInt(float v);

} // namespace physics
