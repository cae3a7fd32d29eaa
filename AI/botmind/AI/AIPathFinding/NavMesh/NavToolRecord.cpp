// Reading the generator's island records and their clusters.

#include "AI/AIPathFinding/NavMesh/NavToolRecord.h"

#include "AI/AIPathFinding/NavMesh/ClusterGraph.h"
#include "AI/AIPathFinding/NavMesh/NavQuadTree.h"

#include <cmath>
#include <cstring>

namespace ai {

// Turns the generator's binary data into a checked NavToolRecord, then reads the cluster lists
// that divide its triangles. readToolRecord must come first: it resets the record, obstacles
// included, and the later steps depend on its triangle count. addObstacle and obstaclesByTriangle
// work on the filled record, while readToolClusters fills the ClusterGraph and writes each
// triangle's cluster number back into the record. Counts are checked before memory is sized from
// them. A failed read returns false with a message and can leave the record partly filled, so its
// contents must not be used.
bool NavToolReader::count(std::int32_t& n, std::size_t itemBytes, std::int64_t cap)
{
    // The order matters: n is looked at only after it was read, and the cast to unsigned comes
    // only after negative values are refused. The product is taken in 64 bits, so a large count
    // cannot wrap round to a small size.
    return i32(n) && n >= 0 && n <= cap && static_cast<std::uint64_t>(n) * itemBytes <= remaining();
}

bool readToolRecord(NavToolReader& in, NavToolRecord& record,
                    const std::function<bool(const math::Vec3&)>& insideCombatArea, std::string& error)
{
    record = NavToolRecord{};
    std::int32_t V = 0;
    std::int32_t T = 0;
    // A vertex takes 24 bytes, three doubles. The cap allows three separate vertices for each
    // triangle.
    if (!in.count(V, 24, 3 * kMaxToolTriangles)) {
        error = "vertex count exceeds the bytes left or its cap";
        return false;
    }
    // A triangle takes 49 bytes: 12 for its indices, 24 for the normal, 1 for the material and 12
    // for the neighbours.
    if (!in.count(T, 49, kMaxToolTriangles)) {
        error = "triangle count exceeds the bytes left or its cap";
        return false;
    }
    // Each count fitted alone, but both arrays and the 32 bytes of bounds must fit together: 3
    // vertices and 1 triangle need 32 + 72 + 49 = 153 bytes. This is why the reads below do not
    // test their results.
    if (32 + static_cast<std::uint64_t>(V) * 24 + static_cast<std::uint64_t>(T) * 49 > in.remaining()) {
        error = "the island exceeds the bytes left";
        return false;
    }
    in.f64(record.minX);
    in.f64(record.minZ);
    in.f64(record.maxX);
    in.f64(record.maxZ);
    // The mesh keeps single floats: every coordinate must be finite there.
    auto finite = [](double c) { return std::isfinite(static_cast<float>(c)); };
    if (!finite(record.minX) || !finite(record.minZ) || !finite(record.maxX) || !finite(record.maxZ) ||
        record.minX > record.maxX || record.minZ > record.maxZ) {
        error = "bounds not finite or not ordered";
        return false;
    }
    record.extent = std::fmax(record.maxX - record.minX, record.maxZ - record.minZ);
    record.vertices.resize(V);
    for (auto& v : record.vertices)
        for (double& c : v) {
            in.f64(c);
            if (!finite(c)) {
                error = "vertex not finite";
                return false;
            }
        }
    record.vertexIndex.resize(static_cast<std::size_t>(T) * 3);
    for (std::int32_t& i : record.vertexIndex) {
        in.i32(i);
        // The corner lookups further down index the vertices without a test and rely on this one.
        if (i < 0 || i >= V) {
            error = "vertex index outside the vertices";
            return false;
        }
    }
    record.polygons.resize(T);
    for (ToolPolygon& p : record.polygons) {
        double n[3];
        for (double& c : n) {
            in.f64(c);
            if (!std::isfinite(c)) {
                error = "normal not finite";
                return false;
            }
        }
        // Unit length: one near 1 is kept, one near 0 becomes zero.
        const double squared = n[0] * n[0] + n[1] * n[1] + n[2] * n[2];
        // This is 2^-23, the spacing of single floats just above 1. A normal of (0, 3, 4) has the
        // squared length 25 and becomes (0, 0.6, 0.8).
        const double epsilon = 1.0 / 8388608.0;
        if (squared < epsilon)
            n[0] = n[1] = n[2] = 0.0;
        else if (std::fabs(squared - 1.0) > epsilon)
            for (double& c : n)
                c /= std::sqrt(squared);
        std::memcpy(p.normal, n, sizeof n);
    }
    for (std::int32_t t = 0; t < T; ++t) {
        std::uint8_t material = 0;
        in.u8(material);
        // The stored material is one higher and has to fit in 8 bits: 254 becomes 255, but 255
        // would wrap to 0, the value for triangles outside the combat area.
        if (material == 255) {
            error = "material 255 has no number above it";
            return false;
        }
        ToolPolygon& p = record.polygons[t];
        p.vertexCount = 3;
        p.firstIndex = 3 * t;
        bool inside = true;
        // An empty function ends the loop at once and leaves the triangle inside. Otherwise one
        // corner outside is enough to give it material 0.
        for (int k = 0; k < 3 && insideCombatArea; ++k) {
            const auto& v = record.vertices[record.vertexIndex[3 * t + k]];
            inside = inside && insideCombatArea(math::Vec3(static_cast<float>(v[0]), static_cast<float>(v[1]),
                                                            static_cast<float>(v[2])));
        }
        p.material = inside ? static_cast<std::uint8_t>(material + 1) : 0;
    }
    record.neighbour.resize(static_cast<std::size_t>(T) * 3);
    for (std::int32_t& n : record.neighbour) {
        in.i32(n);
        if (n < -1 || n >= T) {
            error = "neighbour outside the triangles";
            return false;
        }
    }
    // The merge follows neighbours both ways: each must name the triangle
    // back, and none itself.
    for (std::int32_t t = 0; t < T; ++t)
        for (int e = 0; e < 3; ++e) {
            const std::int32_t n = record.neighbour[3 * t + e];
            if (n < 0)
                continue;
            // The lookup through n needs the range check of the whole neighbour array to be
            // finished. If triangle 0 names 5, one of the entries 15 to 17 must be 0, at whichever
            // edge.
            const std::int32_t* back = &record.neighbour[3 * static_cast<std::size_t>(n)];
            if (n == t || (back[0] != t && back[1] != t && back[2] != t)) {
                error = "neighbour of triangle " + std::to_string(t) + " not mutual";
                return false;
            }
        }
    return true;
}

void NavToolRecord::addObstacle(int passableWhenInactive, const math::Vec3& boxMin, const math::Vec3& boxMax,
                                const float matrix[16])
{
    ToolObstacle obstacle;
    obstacle.passableWhenInactive = passableWhenInactive != 0 ? 1 : 0;
    double inverse[12];
    // Follows the same rules as NavQuadTree::addObstacle, but on the record's triangles and with
    // corners in double precision.
    const bool placed = !(matrix[12] == 0.0f && matrix[13] == 0.0f && matrix[14] == 0.0f);
    if (placed && invertAffine(matrix, inverse)) {
        for (int t = 0; t < getTriangleCount(); ++t)
            for (int k = 0; k < 3; ++k) {
                const auto& v = vertices[vertexIndex[3 * t + k]];
                double local[3];
                for (int j = 0; j < 3; ++j)
                    local[j] = v[0] * inverse[j] + v[1] * inverse[3 + j] + v[2] * inverse[6 + j] + inverse[9 + j];
                if (local[0] >= boxMin.x && local[0] <= boxMax.x && local[1] >= boxMin.y && local[1] <= boxMax.y &&
                    local[2] >= boxMin.z && local[2] <= boxMax.z) {
                    obstacle.polygons.push_back(t);
                    break;
                }
            }
    }
    // Appended even when it covers nothing, so an obstacle's index matches the order of the calls.
    obstacles.push_back(std::move(obstacle));
}

std::vector<std::vector<int>> NavToolRecord::obstaclesByTriangle() const
{
    std::vector<std::vector<int>> byTriangle(polygons.size());
    // Going through the obstacles in order keeps each triangle's list ascending. If obstacle 0
    // covers triangle 2 and obstacle 1 covers 2 and 4, the list of 2 is 0, 1 and the list of 4 is
    // 1.
    for (std::size_t o = 0; o < obstacles.size(); ++o)
        for (std::int32_t t : obstacles[o].polygons)
            byTriangle[t].push_back(static_cast<int>(o));
    return byTriangle;
}

bool ClusterGraph::readToolClusters(NavToolRecord& record, NavToolReader& in, std::string& error)
{
    // The graph is emptied first and filled only after the last check, so a failure leaves it
    // empty and not half read.
    clear();
    const std::int32_t T = record.getTriangleCount();
    std::int32_t C = 0;
    if (!in.count(C, 4, std::min<std::int64_t>(kMaxClusters, std::max(T, 0)))) {
        error = "cluster count exceeds the bytes left, the triangles or its cap";
        return false;
    }
    std::vector<NavCluster> clusters(C);
    std::vector<std::int32_t> index;
    std::vector<char> listed(T, 0);
    for (std::int32_t c = 0; c < C; ++c) {
        std::int32_t n = 0;
        // The cap is the number of triangles not listed so far, so the shared index can never grow
        // beyond T.
        if (!in.count(n, 4, T - static_cast<std::int64_t>(index.size()))) {
            error = "cluster " + std::to_string(c) + " lists more triangles than are left";
            return false;
        }
        // Each cluster is a span of one shared index. The lists {4, 0} and {2, 1, 3} give the
        // index 4, 0, 2, 1, 3, with the first cluster at 0 and the second at 2.
        clusters[c].firstPolygon = static_cast<std::int32_t>(index.size());
        clusters[c].polygonCount = n;
        clusters[c].open = 1;
        for (std::int32_t i = 0; i < n; ++i) {
            std::int32_t t = 0;
            in.i32(t);
            // The range is tested first because `listed` is indexed with t.
            if (t < 0 || t >= T || listed[t]) {
                error = "cluster " + std::to_string(c) + " names triangle " + std::to_string(t) +
                        " outside the island or twice";
                return false;
            }
            listed[t] = 1;
            record.polygons[t].cluster = static_cast<std::uint16_t>(c);
            index.push_back(t);
        }
    }
    // Duplicates were refused above, so a total of T means that every triangle is in exactly one
    // cluster.
    if (static_cast<std::int32_t>(index.size()) != T) {
        error = "a triangle is in no cluster";
        return false;
    }
    m_clusters = std::move(clusters);
    m_polygonIndex = std::move(index);
    return true;
}

} // namespace ai
