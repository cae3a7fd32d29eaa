#pragma once
// A coarse grid over the level holding, per square cell, the highest point
// of the terrain and of the objects standing on it, in whole metres. Flying
// bots ask it how high the ground and obstacles reach under a point. It is
// built from the level (terrain heights and downward rays) and kept in
// `<level folder>/AIPathFinding/AerialHeighMap.ahm`.

#include "Core/Math/Vector.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ai {

// What a build samples: the terrain's extent, origin and height, and the
// highest object hit by a ray down through a point (objects the height map
// ignores being passed through).
class AerialHeightSource {
public:
    virtual ~AerialHeightSource() = default;
    virtual int getTerrainSizeX() = 0;
    virtual int getTerrainSizeZ() = 0;
    virtual int getTerrainOriginX() = 0;
    virtual int getTerrainOriginZ() = 0;
    virtual float getTerrainHeight(float x, float z) = 0;
    // A ray from `from` to `to`; true and the hit point's y on a hit.
    virtual bool castHeightRay(const math::Vec3& from, const math::Vec3& to, float& hitY) = 0;
};

class AerialHeightMap {
public:
    static constexpr const char* kFileName = "AerialHeighMap.ahm";
    static constexpr int kMaxSide = 4096;
    static constexpr std::size_t kHeaderBytes = 20;
    // Height of every point while there is no grid.
    static constexpr float kNoGridHeight = 9999.0f;

    AerialHeightMap() = default;

    float getCellSize() const { return m_cellSize; }
    float getOriginX() const { return m_originX; }
    float getOriginZ() const { return m_originZ; }
    int getWidth() const { return m_width; }
    int getHeight() const { return m_height; }
    bool hasGrid() const { return !m_heights.empty(); }
    const std::vector<std::uint16_t>& getHeights() const { return m_heights; }

    // The cell's height; points outside the grid use the nearest border
    // cell; 9999 without a grid.
    float getHeight(float x, float z) const;
    float getHeight(const math::Vec3& point) const { return getHeight(point.x, point.z); }
    float getHeightAboveGround(const math::Vec3& point) const { return point.y - getHeight(point.x, point.z); }
    // The heights under count points (xs[k], zs[k]) into heights, each the
    // same as getHeight gives, with the grid's fields read once for all.
    void getHeights(const float* xs, const float* zs, int count, float* heights) const;

    // A height in whole metres as a cell holds it: truncated, saturated to
    // 0 .. 65535.
    static std::uint16_t toCellValue(float height);

    // Fills the grid from the source with n x n samples per cell. False
    // (the map unchanged) for n below 1 or a grid above 4096 x 4096 cells.
    bool build(AerialHeightSource& source, int samplesPerSide);
    float sampleCell(AerialHeightSource& source, int column, int row, int samplesPerSide) const;

    // The file's bytes.
    void write(std::vector<std::uint8_t>& bytes) const;
    // Replaces the grid with the file's once the whole file has been read
    // and checked; on a fault false, the map unchanged and error naming the
    // field.
    bool read(const std::uint8_t* data, std::size_t size, std::string& error);

    static std::string filePath(const std::string& levelFolder);
    bool save(const std::string& levelFolder) const;
    // A missing file leaves the map as it was without a word; a faulty one
    // is refused with one log line.
    bool load(const std::string& levelFolder);

private:
    float m_cellSize = 16.0f;
    float m_originX = 0.0f;
    float m_originZ = 0.0f;
    std::vector<std::uint16_t> m_heights;
    int m_width = 0;
    int m_height = 0;
};

// The library's one height map while the AI runs (the AI object creates it
// and destroys it); null otherwise.
AerialHeightMap* aerialHeightMap();
void setAerialHeightMap(AerialHeightMap* map);

} // namespace ai
