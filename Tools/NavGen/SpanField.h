#pragma once
// The solid geometry of a level cut into square columns of one cell size:
// each column holds the spans where triangles pass through it, bottom to
// top, overlapping spans merged, so that a bridge column holds the ground
// and the deck as two spans with the free space between them. A span keeps
// what its top surface is: the height of that surface's plane at the
// column's centre, its gradient, and whether its slope can be walked.
// Water meshes are kept apart as the highest water surface per column.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace navgen {

struct FieldSpan {
    float bottom = 0.0f;
    float top = 0.0f;
    float surface = 0.0f; // the top plane's height at the column centre
    float gradX = 0.0f;   // the top plane's dy/dx and dy/dz
    float gradZ = 0.0f;
    std::uint8_t walkable = 0; // the top's slope is walkable
    std::int32_t next = -1;    // next span up in the column
};

class SpanField {
public:
    // A column may hold no more spans.
    static constexpr int kMaxSpansPerColumn = 16;

    // width x depth columns of cell metres from (minX, minZ). The caller
    // has checked the size against its bounds.
    SpanField(double minX, double minZ, double cell, int width, int depth, double maxSlope, double mergeHeight);

    // Adds a solid triangle. False (with error) when a column would pass
    // kMaxSpansPerColumn.
    bool addTriangle(const std::array<double, 3>& a, const std::array<double, 3>& b, const std::array<double, 3>& c,
                     std::string& error);
    // Adds a water triangle: raises the columns' water surface.
    void addWaterTriangle(const std::array<double, 3>& a, const std::array<double, 3>& b,
                          const std::array<double, 3>& c);

    int width() const { return m_width; }
    int depth() const { return m_depth; }
    double cell() const { return m_cell; }
    double minX() const { return m_minX; }
    double minZ() const { return m_minZ; }
    // First span of the column, -1 when empty.
    std::int32_t head(int column) const { return m_heads[column]; }
    const FieldSpan& span(std::int32_t s) const { return m_spans[s]; }
    // The highest water surface over the column; -infinity when none.
    float water(int column) const { return m_water.empty() ? -3.0e38f : m_water[column]; }
    std::size_t spanCount() const { return m_spans.size() - m_free.size(); }

private:
    template <typename Visit>
    void rasterize(const std::array<double, 3>& a, const std::array<double, 3>& b, const std::array<double, 3>& c,
                   Visit visit);
    bool insert(int column, const FieldSpan& span, std::string& error);

    double m_minX;
    double m_minZ;
    double m_cell;
    int m_width;
    int m_depth;
    double m_cosMaxSlope;
    float m_mergeHeight;
    std::vector<std::int32_t> m_heads;
    std::vector<FieldSpan> m_spans;
    std::vector<std::int32_t> m_free;
    std::vector<float> m_water;
};

} // namespace navgen
