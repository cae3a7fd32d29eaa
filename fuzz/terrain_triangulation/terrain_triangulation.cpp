// The terrain triangulation under any grid: the input's bytes choose the
// cell size (a small grid step or any float), the area's corners, the clip
// rectangle (around the area or any floats) and the heights. What must
// hold: a refused area leaves the outputs as they were; an accepted one
// keeps within the budget for every buffer, gives exactly the grid points
// inside the clip as vertices (each with its height), every edge names two
// existing vertices, every triangle three existing edges that close, the
// counts stay within the slot counts, and the allocation limit is back to
// its default afterwards.

#include "AI/AIInterface/TerrainTriangulation.h"
#include "memcore/memcore.h"
#include "tests/AI/Support/SurfaceCheck.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Choices from the front of the input; past its end every choice reads 0.
class Choices {
public:
    Choices(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
    std::uint8_t byte() { return m_position < m_size ? m_data[m_position++] : 0; }
    bool flag() { return byte() & 1; }
    // A number in [low, high].
    int range(int low, int high) { return low + byte() % (high - low + 1); }
    // Four bytes taken as the bits of a float, not finite ones included.
    float rawFloat()
    {
        std::uint8_t b[4] = {byte(), byte(), byte(), byte()};
        float f;
        std::memcpy(&f, b, sizeof f);
        return f;
    }
    const std::uint8_t* rest() const { return m_data + m_position; }
    std::size_t restSize() const { return m_size - m_position; }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_position = 0;
};

// Larger grids are measured but not made, so one input stays small.
constexpr std::int64_t kMadePoints = 1 << 18;

struct Heights {
    std::vector<std::uint8_t> bytes;
    std::size_t next = 0;
    static float at(void* context, float, float)
    {
        auto* self = static_cast<Heights*>(context);
        if (self->bytes.empty())
            return 0.0f;
        return static_cast<float>(self->bytes[self->next++ % self->bytes.size()]) * 0.25f;
    }
};

float anyCoordinate(Choices& in)
{
    return in.flag() ? static_cast<float>((in.range(0, 255) - 128)) * 0.5f : in.rawFloat();
}

void check(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "terrain triangulation: %s\n", what);
        std::abort();
    }
}

// Grid points along one axis that fall inside [low, high].
std::int64_t inside(float lower, float cell, std::int64_t count, float low, float high)
{
    const double first = std::floor(static_cast<double>(lower) / cell);
    std::int64_t n = 0;
    for (std::int64_t i = 0; i < count; ++i) {
        const float v = static_cast<float>((first + static_cast<double>(i)) * cell);
        if (!(v < low) && !(v > high))
            ++n;
    }
    return n;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Choices in(data, size);
    ai::TerrainTriangulationArea area;
    if (in.flag()) {
        area.cellX = in.rawFloat();
        area.cellZ = in.flag() ? area.cellX : in.rawFloat();
    } else {
        area.cellX = static_cast<float>(in.range(1, 64)) * 0.5f;
        area.cellZ = area.cellX;
    }
    area.lower = math::Vec2(anyCoordinate(in), anyCoordinate(in));
    area.upper = math::Vec2(anyCoordinate(in), anyCoordinate(in));
    if (in.flag())
        area.clip = {anyCoordinate(in), anyCoordinate(in), anyCoordinate(in), anyCoordinate(in)};
    else
        area.clip = {area.lower.x, area.lower.y, area.upper.x, area.upper.y};
    Heights heights;
    heights.bytes.assign(in.rest(), in.rest() + in.restSize());

    ai::TerrainGridSize grid;
    const bool accepted = ai::measureTerrainGrid(area, grid, nullptr);
    if (accepted) {
        check(24 * static_cast<std::uint64_t>(grid.points) <= ai::kTriangulationBudget, "points past the budget");
        check(16 * static_cast<std::uint64_t>(grid.edgeSlots) <= ai::kTriangulationBudget, "edges past the budget");
        check(grid.points == grid.columns * grid.rows, "points are not columns times rows");
    }
    if (accepted && grid.points > kMadePoints)
        return 0;

    const unsigned defaultLimit = vosk::zum::memory::get_max_alloc_size();
    ai::AITerrainVertices vertices{math::Vec3(-1, -1, -1)};
    ai::AITerrainEdges edges;
    ai::AITerrainTriangles triangles;
    const bool made = ai::triangulateTerrain(area, &Heights::at, &heights, vertices, edges, triangles);
    check(made == accepted, "the run and the measure disagree");
    check(vosk::zum::memory::get_max_alloc_size() == defaultLimit, "the allocation limit was not reset");
    check(vertices.front().x == -1.0f, "the vertex held before was changed");
    if (!made) {
        check(vertices.size() == 1 && edges.empty() && triangles.empty(), "a refused area gave output");
        return 0;
    }
    const std::int64_t kept = grid.points == 0 ? 0
                                               : inside(area.lower.x, area.cellX, grid.columns, area.clip.minX,
                                                        area.clip.maxX) *
                                                     inside(area.lower.y, area.cellZ, grid.rows, area.clip.minZ,
                                                            area.clip.maxZ);
    check(static_cast<std::int64_t>(vertices.size()) - 1 == kept, "the vertices are not the points inside the clip");
    check(static_cast<std::int64_t>(edges.size()) <= grid.edgeSlots, "more edges than edge slots");
    const std::int64_t cells = grid.points == 0 ? 0 : (grid.columns - 1) * (grid.rows - 1);
    check(static_cast<std::int64_t>(triangles.size()) <= 2 * cells, "more triangles than two per cell");
    for (std::size_t i = 1; i < vertices.size(); ++i) {
        const math::Vec3& v = vertices[i];
        check(!(v.x < area.clip.minX) && !(v.x > area.clip.maxX) && !(v.z < area.clip.minZ) &&
                  !(v.z > area.clip.maxZ),
              "a vertex outside the clip");
        check(v.y >= 0.0f && v.y <= 63.75f, "a height that no input gave");
    }
    for (const ai::AITerrainEdge& e : edges)
        check(e.first >= 1 && e.second >= 1, "an edge names the vertex held before");
    check(ai::test::surfaceFault(vertices, edges, triangles).empty(), "the surface does not hold together");
    return 0;
}
