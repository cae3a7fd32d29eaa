// Building, reading and cutting the navigation debug meshes.

#include "AI/AIPathFinding/NavMesh/NavDebugMesh.h"

#include "AI/AIPathFinding/NavMesh/ClusterGraph.h"
#include "AI/AIPathFinding/NavMesh/NavQuadTree.h"
#include "AI/AIPathFinding/NavMesh/NavToolRecord.h"
#include "AI/AIPathFinding/NavMesh/QuadTreeManager.h"
#include "AI/Main/AIRandomGenerator.h"
#include "AI/AIPathFinding/NavMesh/NavMeshFile.h"
#include "Core/DebugMessage.h"
#include "IO/File/Stream.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace ai {

namespace {

// Makes coloured debug meshes of the navigation mesh, either read from a tool's file or built from
// the quad trees, by polygon or by cluster. Building runs through Batcher, which gathers polygons
// into meshes with shared vertices, and then through splitDebugMeshes, which cuts them into small
// triangle meshes. Loaded meshes are triangles already and skip both steps. Polygon and cluster
// meshes are kept in separate lists, each emptied before it is filled again. The functions at the
// end only count the primitives a drawing would take.
constexpr std::uint8_t kMaterialOffMesh = 9;

// The mask keeps the low five bits of each byte, so each byte gains 0 to 31. The base colours have
// those bits clear, so adding never carries into the next byte: 0xE0 + 0x1F is 0xFF at most.
std::uint32_t randomBits(AIRandomGenerator& random) { return random.nextUInt() & 0x1F1F1F1Fu; }

// Numbers materials differently from meshColour: material 3 gives 0x0040A0 here and 0xE0E000
// there, so the two cannot stand in for each other. Triangles marked kMaterialOffMesh fall to the
// default.
std::uint32_t toolColour(int material)
{
    switch (material) {
    case 0:
        return 0x80C000;
    case 2:
        return 0x0080C0;
    case 3:
        return 0x0040A0;
    default:
        return 0xE00000;
    }
}

std::uint32_t meshColour(int material)
{
    switch (material) {
    case 1:
        return 0x80C000;
    case 3:
        return 0xE0E000;
    case 4:
        return 0x6020E0;
    default:
        return 0xE00000;
    }
}

// Collects polygons into meshes of at most kMaxBatchPolygons, the
// vertices shared by (island, vertex number).
class Batcher {
public:
    // Keeps a reference to the output list, which must outlive the batcher. Nothing is flushed on
    // destruction, so the user has to call close after the last add.
    explicit Batcher(std::vector<NavDebugMesh>& out) : m_out(out) {}

    void add(const NavQuadTree& tree, int island, int polygon, std::uint8_t material, std::uint32_t colour)
    {
        const NavPolygon& p = tree.getPolygons()[polygon];
        std::vector<std::int32_t> corners;
        for (int i = 0; i < p.vertexCount; ++i) {
            const int v = tree.getVertexIndex()[p.firstIndex + i];
            // Vertex numbers are unique only within one tree, hence the island in the key. emplace
            // leaves a known vertex alone and answers its old number, so the new number counts
            // only when added is true.
            auto [it, added] = m_vertexOf.emplace(std::make_pair(island, v), static_cast<int>(m_vertices.size()));
            if (added)
                m_vertices.push_back(tree.getVertices()[v]);
            corners.push_back(it->second);
        }
        m_polygons.push_back({std::move(corners), material, colour});
        // The size grows by one per call, so testing for equality cannot step over the limit.
        if (static_cast<int>(m_polygons.size()) == NavDebugMeshes::kMaxBatchPolygons)
            close();
    }

    void close()
    {
        // Without this, a polygon count that is an exact multiple of the batch size would add an
        // empty mesh at the final close.
        if (m_polygons.empty())
            return;
        std::int32_t indices = 0;
        for (const auto& p : m_polygons)
            indices += static_cast<std::int32_t>(p.corners.size());
        NavDebugMesh mesh;
        mesh.allocate(static_cast<std::int32_t>(m_vertices.size()), static_cast<std::int32_t>(m_polygons.size()),
                      indices);
        for (std::size_t v = 0; v < m_vertices.size(); ++v) {
            mesh.vertices[3 * v] = m_vertices[v].x;
            mesh.vertices[3 * v + 1] = m_vertices[v].y;
            mesh.vertices[3 * v + 2] = m_vertices[v].z;
        }
        std::int32_t start = 0;
        for (std::size_t i = 0; i < m_polygons.size(); ++i) {
            // start runs on through the index array: polygons of 4, 3 and 5 corners start at 0, 4
            // and 7.
            mesh.polygonStart[i] = start;
            mesh.polygonSize[i] = static_cast<std::int32_t>(m_polygons[i].corners.size());
            mesh.materials[i] = m_polygons[i].material;
            mesh.colours[i] = m_polygons[i].colour;
            for (std::int32_t c : m_polygons[i].corners)
                mesh.indices[start++] = c;
        }
        m_out.push_back(std::move(mesh));
        m_polygons.clear();
        m_vertices.clear();
        // The map must go with the vertices, as its numbers point into them. A vertex used in two
        // batches is therefore stored in both.
        m_vertexOf.clear();
    }

private:
    struct Polygon {
        std::vector<std::int32_t> corners;
        std::uint8_t material;
        std::uint32_t colour;
    };
    std::vector<NavDebugMesh>& m_out;
    std::vector<Polygon> m_polygons;
    std::vector<math::Vec3> m_vertices;
    std::map<std::pair<int, int>, int> m_vertexOf;
};

} // namespace

void NavDebugMesh::allocate(std::int32_t v, std::int32_t p, std::int32_t i)
{
    vertexCount = v;
    polygonCount = p;
    indexCount = i;
    polygonStart.assign(p, 0);
    polygonSize.assign(p, 0);
    vertices.assign(static_cast<std::size_t>(v) * 3, 0.0f);
    indices.assign(i, 0);
    materials.assign(p, 0);
    colours.assign(p, 0);
}

void NavDebugMesh::show()
{
    hide();
    // The dedicated server's static creator answers no primitive.
    handle = 0;
}

// Old polygon meshes go first, so a refused load leaves none. New ones gather in a local list and
// are taken over only when the whole input has been read. Each mesh is read as two counts, then
// all vertices, all indices and one material byte per triangle.
bool NavDebugMeshes::loadDebugMeshes(const std::uint8_t* data, std::size_t size, const QuadTreeManager& manager,
                                     const NavCombatAreaTest& inside, AIRandomGenerator& random, std::string& error)
{
    unloadDebugMeshes();
    NavToolReader in(data, size);
    std::int32_t meshCount = 0;
    if (!in.count(meshCount, 8, 65535)) {
        error = "vbf: mesh count exceeds the bytes left or its cap";
        return false;
    }
    std::vector<NavDebugMesh> meshes;
    for (std::int32_t m = 0; m < meshCount; ++m) {
        std::int32_t V = 0, T = 0;
        // A vertex takes 12 bytes, and a triangle 13: three indices and a material. Each count may
        // fit alone while both do not: with 200 bytes left, 10 vertices need 120 and 10 triangles
        // 130, together 250. The sum is taken in 64 bits so that it cannot overflow.
        if (!in.count(V, 12, 3 * kMaxToolTriangles) || !in.count(T, 13, kMaxToolTriangles) ||
            static_cast<std::uint64_t>(V) * 12 + static_cast<std::uint64_t>(T) * 13 > in.remaining()) {
            error = "vbf mesh " + std::to_string(m) + ": counts exceed the bytes left or their caps";
            return false;
        }
        NavDebugMesh mesh;
        mesh.allocate(V, T, 3 * T);
        for (float& c : mesh.vertices) {
            in.f32(c);
            if (!std::isfinite(c)) {
                error = "vbf mesh " + std::to_string(m) + ": vertex not finite";
                return false;
            }
        }
        // Checked here because the corner lookup below uses these indices unchecked.
        for (std::int32_t& i : mesh.indices) {
            in.i32(i);
            if (i < 0 || i >= V) {
                error = "vbf mesh " + std::to_string(m) + ": index outside the vertices";
                return false;
            }
        }
        // Mesh m is matched with tree m; a mesh beyond the last tree gets 0 polygons, so all its
        // triangles count as off the mesh.
        const int islandPolygons = m < manager.getTreeCount() ? manager.getTree(m)->getPolygonCount() : 0;
        for (std::int32_t t = 0; t < T; ++t) {
            // The byte is read even when it is replaced at once, to keep the reader in step with
            // the data.
            in.u8(mesh.materials[t]);
            if (t >= islandPolygons)
                mesh.materials[t] = kMaterialOffMesh;
            mesh.polygonStart[t] = 3 * t;
            mesh.polygonSize[t] = 3;
            bool allInside = true;
            // An unset test counts every corner as inside. After the first corner outside, the
            // test is not called again for this triangle.
            for (int k = 0; k < 3 && inside; ++k) {
                const float* v = &mesh.vertices[3 * static_cast<std::size_t>(mesh.indices[3 * t + k])];
                allInside = allInside && inside(math::Vec3(v[0], v[1], v[2]));
            }
            // One corner outside is enough for colour 0. The generator is used only for triangles
            // wholly inside, so the area test also shifts the random shades that follow.
            mesh.colours[t] = allInside ? toolColour(mesh.materials[t]) + randomBits(random) : 0;
        }
        meshes.push_back(std::move(mesh));
    }
    m_polygonMeshes = std::move(meshes);
    return true;
}

bool NavDebugMeshes::loadDebugMeshes(const std::string& levelFolder, const std::string& mapName,
                                     const QuadTreeManager& manager, const NavCombatAreaTest& inside,
                                     AIRandomGenerator& random)
{
    unloadDebugMeshes();
    const std::string path = QuadTreeManager::toolFilePath(levelFolder, mapName, ".vbf");
    io::FileHandle file;
    // A file that cannot be opened gives false without a log line, unlike the refusals below.
    if (!file.open(path, io::FileOpenMode::OpenExisting, io::FileAccess::Read))
        return false;
    const std::uint64_t size = file.getSize();
    // Tested before the buffer is allocated; the limit also keeps the size within the 32 bits that
    // read takes.
    if (size > NavMeshFile::kMaxFileBytes) {
        QV_LOG << "Error: navigation debug meshes " << path << " refused: file is larger than 256 MiB";
        return false;
    }
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    const std::uint32_t got = size > 0 ? file.read(bytes.data(), static_cast<std::uint32_t>(size)) : 0;
    file.close();
    std::string error;
    if (got != size) {
        QV_LOG << "Error: navigation debug meshes " << path << " could not be read";
        return false;
    }
    if (!loadDebugMeshes(bytes.data(), bytes.size(), manager, inside, random, error)) {
        QV_LOG << "Error: navigation debug meshes " << path << " refused: " << error;
        return false;
    }
    return true;
}

void NavDebugMeshes::buildDebugMeshes(const QuadTreeManager& manager, const NavCombatAreaTest& inside,
                                      AIRandomGenerator& random)
{
    unloadDebugMeshes();
    Batcher batcher(m_polygonMeshes);
    for (int i = 0; i < manager.getTreeCount(); ++i) {
        const NavQuadTree& tree = *manager.getTree(i);
        for (int p = 0; p < tree.getPolygonCount(); ++p) {
            const NavPolygon& polygon = tree.getPolygons()[p];
            bool allInside = true;
            for (int k = 0; k < polygon.vertexCount && inside; ++k)
                allInside = allInside && inside(tree.getPolygonVertex(p, k));
            const std::uint32_t colour = allInside ? meshColour(polygon.material) + randomBits(random) : 0;
            batcher.add(tree, i, p, polygon.material, colour);
        }
    }
    // Writes out the last, partly filled batch; it must come before the split, which works on the
    // finished list.
    batcher.close();
    splitDebugMeshes(m_polygonMeshes);
}

void NavDebugMeshes::buildDebugClusterMeshes(const QuadTreeManager& manager, AIRandomGenerator& random)
{
    unloadDebugClusterMeshes();
    Batcher batcher(m_clusterMeshes);
    // Runs on across all trees and goes into the meshes as the material. Being one byte, it wraps
    // from 255 to 0, so clusters 256 apart share a value.
    std::uint8_t counter = 1;
    for (int i = 0; i < manager.getTreeCount(); ++i) {
        const NavQuadTree& tree = *manager.getTree(i);
        const ClusterGraph& graph = *manager.getClusterGraph(i);
        for (int c = 0; c < graph.getClusterCount(); ++c) {
            const NavCluster& cluster = graph.getClusters()[c];
            // Closed clusters are red and open ones get a random colour, drawn once per cluster so
            // that its polygons look alike.
            const std::uint32_t colour = cluster.open ? (random.nextUInt() & 0xFFFFFFu) : 0xFF0000u;
            for (int k = 0; k < cluster.polygonCount; ++k) {
                const int p = graph.getPolygonIndex()[cluster.firstPolygon + k];
                // Clearing the low five bits of each byte makes room for the random ones: 0xFF0000
                // becomes 0xE00000 before each polygon gets its own slight shade.
                batcher.add(tree, i, p, counter, (colour & 0xE0E0E0E0u) + randomBits(random));
            }
            ++counter;
        }
    }
    batcher.close();
    splitDebugMeshes(m_clusterMeshes);
}

// Turns each mesh into one or more triangle meshes, each with only the vertices it uses, and
// replaces the list with them. Polygon order is kept, and no polygon is divided between two parts.
void NavDebugMeshes::splitDebugMeshes(std::vector<NavDebugMesh>& meshes)
{
    std::vector<NavDebugMesh> out;
    for (const NavDebugMesh& mesh : meshes) {
        int first = 0;
        while (first < mesh.polygonCount) {
            // The run: consecutive polygons of at most kMaxMeshTriangles
            // triangles together (one polygon at least).
            int last = first;
            int triangles = 0;
            while (last < mesh.polygonCount) {
                // A polygon of n corners gives n - 2 triangles, a pentagon 3. Fewer than three
                // corners give none, never a negative count.
                const int t = std::max(mesh.polygonSize[last] - 2, 0);
                // The first polygon is taken whatever its size; otherwise one above the limit
                // would leave last at first and the outer loop would never end.
                if (last > first && triangles + t > kMaxMeshTriangles)
                    break;
                triangles += t;
                ++last;
            }
            // Filled with the old vertex numbers first and numbered afterwards. The map is sorted,
            // so old vertices 7, 3 and 9 become 1, 0 and 2.
            std::map<std::int32_t, std::int32_t> used;
            for (int p = first; p < last; ++p)
                for (int k = 0; k < mesh.polygonSize[p]; ++k)
                    used.emplace(mesh.indices[mesh.polygonStart[p] + k], 0);
            std::int32_t next = 0;
            for (auto& [vertex, number] : used)
                number = next++;
            NavDebugMesh part;
            part.allocate(next, triangles, 3 * triangles);
            for (const auto& [vertex, number] : used)
                for (int c = 0; c < 3; ++c)
                    part.vertices[3 * static_cast<std::size_t>(number) + c] =
                        mesh.vertices[3 * static_cast<std::size_t>(vertex) + c];
            int t = 0;
            for (int p = first; p < last; ++p) {
                const std::int32_t* corners = &mesh.indices[mesh.polygonStart[p]];
                // Cuts the polygon into a fan around its first corner: a pentagon gives corners 0
                // 1 2, 0 2 3 and 0 3 4. The number of rounds must agree with the triangle count
                // above, by which the part was allocated.
                for (int k = 1; k + 1 < mesh.polygonSize[p]; ++k, ++t) {
                    part.indices[3 * t] = used[corners[0]];
                    part.indices[3 * t + 1] = used[corners[k]];
                    part.indices[3 * t + 2] = used[corners[k + 1]];
                    part.polygonStart[t] = 3 * t;
                    part.polygonSize[t] = 3;
                    part.materials[t] = mesh.materials[p];
                    part.colours[t] = mesh.colours[p];
                }
            }
            out.push_back(std::move(part));
            first = last;
        }
    }
    meshes = std::move(out);
}

void NavDebugMeshes::showDebugMeshes(bool clusters)
{
    // Both choices are members, so the loop runs over the list itself and show changes the kept
    // meshes, not copies.
    for (NavDebugMesh& mesh : clusters ? m_clusterMeshes : m_polygonMeshes)
        mesh.show();
}

void NavDebugMeshes::hideDebugMeshes(bool clusters)
{
    for (NavDebugMesh& mesh : clusters ? m_clusterMeshes : m_polygonMeshes)
        mesh.hide();
}

// Answers how many primitives the display would ask for: the marker plus one label for each portal
// of the cluster under the point, summed over all trees that have a polygon there.
int NavDebugMeshes::showPolygonDebug(const QuadTreeManager& manager, const math::Vec3& point,
                                     const MaterialCostTable& costs, AIRandomGenerator& random)
{
    int asked = 1; // the marker over the point
    for (int i = 0; i < manager.getTreeCount(); ++i) {
        int polygon = -1;
        if (!manager.getTree(i)->findPolygon(point, polygon, costs, 100.0f))
            continue;
        const int cluster = manager.getTree(i)->getPolygons()[polygon].cluster;
        // 0xFFFF stands for a polygon in no cluster, which has no portals to collect.
        if (cluster == 0xFFFF)
            continue;
        std::vector<const NavPortal*> portals;
        manager.getClusterGraph(i)->collectPortals(cluster, 0, portals);
        // Each portal uses up one random number though the value is dropped, so leaving the draw
        // out would change what the generator gives afterwards.
        for (std::size_t k = 0; k < portals.size(); ++k) {
            // Each label is raised by 1 plus a random value in [0, 2).
            (void)(random.nextUInt() * (1.0 / 2147483648.0));
            ++asked;
        }
    }
    return asked;
}

// Counts one edge per corner, so a quadrilateral gives 4; an unknown island or polygon gives 0.
int drawPolygonEdges(const QuadTreeManager& manager, int island, int polygon, const float*)
{
    if (island < 0 || island >= manager.getTreeCount())
        return 0;
    const NavPolygon* p = manager.getTree(island)->getPolygon(polygon);
    return p ? p->vertexCount : 0;
}

int drawCostLabels(const ClusterGraph& graph, int cluster, int costClass)
{
    if (cluster < 0 || cluster >= graph.getClusterCount())
        return 0;
    std::vector<const NavPortal*> portals;
    graph.collectPortals(cluster, costClass, portals);
    if (portals.empty())
        return 0;
    // n portals form n * (n - 1) / 2 pairs with two primitives each: 3 portals give 1 + 3 + 6 =
    // 10.
    const int n = static_cast<int>(portals.size());
    // The number, a marker per portal, a line and a cost per pair.
    return 1 + n + n * (n - 1);
}

} // namespace ai
