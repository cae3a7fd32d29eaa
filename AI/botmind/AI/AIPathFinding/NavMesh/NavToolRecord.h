#pragma once
// One island as the offline generator's `.qti` file gives it: vertices in
// double precision, triangles with their material (the file's plus one, or
// 0 when a corner lies outside the combat area), unit normal and the
// triangle across each edge, and the bounds. The generator's `.cls` file
// gives each island's clusters as lists of triangle numbers. The files are
// outside input: every count is checked against the bytes left and a cap,
// every number against its array, every float for finiteness.

#include "Core/ByteStream.h"
#include "Core/Math/Vector.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace ai {

// One triangle (later a merged polygon) of the generator's output.
struct ToolPolygon {
    std::uint8_t vertexCount = 3;
    std::uint8_t material = 0;
    std::uint16_t cluster = 0;
    std::int32_t firstIndex = 0;
    double normal[3] = {0.0, 0.0, 0.0};
};

// The polygons an obstacle covers while a mesh is built (triangle numbers).
struct ToolObstacle {
    std::vector<std::int32_t> polygons;
    std::uint8_t passableWhenInactive = 0;
};

struct NavToolRecord {
    std::vector<std::array<double, 3>> vertices;
    std::vector<std::int32_t> vertexIndex; // three per triangle
    std::vector<std::int32_t> neighbour;   // three per triangle, -1 on the border
    std::vector<ToolPolygon> polygons;
    double minX = 0.0;
    double minZ = 0.0;
    double maxX = 0.0;
    double maxZ = 0.0;
    double extent = 0.0;
    std::vector<ToolObstacle> obstacles;

    int getTriangleCount() const { return static_cast<int>(polygons.size()); }
    // Covers the triangles with a corner inside the box, in the frame of
    // the world matrix (16 floats, translation in elements 12 to 14); a
    // zero translation covers nothing. The obstacle is appended either way.
    // The corners are the generator's own, in double precision.
    void addObstacle(int passableWhenInactive, const math::Vec3& boxMin, const math::Vec3& boxMax,
                     const float matrix[16]);
    // The obstacles covering each triangle, in obstacle order (one list per
    // triangle, made in one pass over the obstacles).
    std::vector<std::vector<int>> obstaclesByTriangle() const;
};

// Reads the data of the generator's files in order.
class NavToolReader : public core::ByteReader {
public:
    using core::ByteReader::ByteReader;
    using core::ByteReader::count;
    // A count of items of itemBytes each: not negative, within the cap and
    // within the bytes left.
    bool count(std::int32_t& n, std::size_t itemBytes, std::int64_t cap);
};

// The most triangles an island of the generator may have.
constexpr std::int64_t kMaxToolTriangles = 1 << 26;

// Reads one island's `.qti` record. insideCombatArea (may be empty: all
// inside) tests a corner. False with error naming the field.
bool readToolRecord(NavToolReader& in, NavToolRecord& record,
                    const std::function<bool(const math::Vec3&)>& insideCombatArea, std::string& error);

} // namespace ai
