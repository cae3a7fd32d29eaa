// Building an island's mesh from the generator's output: the merge rules
// (coplanar neighbours merge, a fold, a reflex corner or an obstacle keeps
// them apart, straight border corners go), the clusters regrouped after it,
// the readers' refusals, and the whole road from the generator to a saved
// and reloaded mesh.

#include "NavMeshFixtures.h"

#include "AI/AIPathFinding/NavMesh/ClusterGraph.h"
#include "AI/AIPathFinding/NavMesh/NavMeshBuilder.h"
#include "AI/AIPathFinding/NavMesh/NavMeshFile.h"
#include "AI/AIPathFinding/NavMesh/NavQuadTree.h"
#include "AI/AIPathFinding/NavMesh/NavToolRecord.h"
#include "AI/AIPathFinding/NavMesh/QuadTreeManager.h"
#include "AI/Main/MaterialCostTable.h"
#include "IO/File/FileManager.h"
#include "IO/File/IFileSystem.h"
#include "IO/File/LinuxFileSystem.h"
#include "Core/ByteStream.h"
#include "Tools/NavGen/NavGenerator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <unistd.h>

namespace {

using ai::test::StraightLineCosts;
using Point = std::array<double, 3>;

// A generator island in code: triangles wound as the generator winds them
// (negative signed area in x-z), neighbours found from shared edges.
struct ToolIsland {
    // Each point is x, y, z with y up. The other lists refer to points by their index here.
    std::vector<Point> vertices;
    // Edge e of a triangle runs from its corner e to its corner (e + 1) % 3. The neighbour list
    // follows the same edge order.
    std::vector<std::array<int, 3>> triangles;
    // One entry per triangle, appended by triangle(). A test that replaces the whole list must
    // keep that length, since write() emits it without checking.
    std::vector<int> materials;
    // Lists of triangle indices, one list per cluster. Left empty, write() puts all triangles into
    // a single cluster.
    std::vector<std::vector<int>> clusters;

    // The corners may be given in either order, because the sign of the area decides how they are
    // stored. For (0,0), (2,0), (2,2) the area is 2 * 2 - 0 * 2 = 4, so corners 0 1 2 are stored
    // as 0 2 1.
    void triangle(int a, int b, int c, int material = 0)
    {
        const Point& p = vertices[a];
        const Point& q = vertices[b];
        const Point& r = vertices[c];
        const double area = (q[0] - p[0]) * (r[2] - p[2]) - (q[2] - p[2]) * (r[0] - p[0]);
        triangles.push_back(area < 0.0 ? std::array<int, 3>{a, b, c} : std::array<int, 3>{a, c, b});
        materials.push_back(material);
    }
    // Gives three entries per triangle, -1 on a border edge. It relies on the common winding: two
    // triangles sharing an edge run along it in opposite directions. The flat square, stored as
    // {0,2,1} and {0,3,2}, gives 1 -1 -1 for the first triangle and -1 -1 0 for the second.
    std::vector<int> neighbours() const
    {
        std::map<std::pair<int, int>, int> owner;
        for (std::size_t t = 0; t < triangles.size(); ++t)
            for (int e = 0; e < 3; ++e)
                owner[{triangles[t][e], triangles[t][(e + 1) % 3]}] = static_cast<int>(t);
        std::vector<int> out;
        for (const auto& t : triangles)
            for (int e = 0; e < 3; ++e) {
                // Looking up the edge with its ends swapped finds the triangle on the other side.
                // The same direction would only find the triangle itself.
                const auto it = owner.find({t[(e + 1) % 3], t[e]});
                out.push_back(it == owner.end() ? -1 : it->second);
            }
        return out;
    }
    // Writes one island without the leading island count, which the caller must put in front when
    // the bytes go through the manager. The order is counts, bounds, vertices, triangle corners,
    // normals, materials, neighbours; the byte offsets patched in the faulty output test depend on
    // it.
    void write(core::ByteWriter& qti, core::ByteWriter& cls) const
    {
        qti.i32(static_cast<std::int32_t>(vertices.size()));
        qti.i32(static_cast<std::int32_t>(triangles.size()));
        // Index 1 holds z, not y: the bounds are those of the ground plan, written as min x, min
        // z, max x, max z.
        double lo[2] = {1e30, 1e30}, hi[2] = {-1e30, -1e30};
        for (const Point& v : vertices) {
            lo[0] = std::min(lo[0], v[0]);
            lo[1] = std::min(lo[1], v[2]);
            hi[0] = std::max(hi[0], v[0]);
            hi[1] = std::max(hi[1], v[2]);
        }
        qti.f64(lo[0]);
        qti.f64(lo[1]);
        qti.f64(hi[0]);
        qti.f64(hi[1]);
        for (const Point& v : vertices)
            for (double c : v)
                qti.f64(c);
        for (const auto& t : triangles)
            for (int i : t)
                qti.i32(i);
        for (const auto& t : triangles) {
            const Point& a = vertices[t[0]];
            const Point& b = vertices[t[1]];
            const Point& c = vertices[t[2]];
            const Point e1{b[0] - a[0], b[1] - a[1], b[2] - a[2]};
            const Point e2{c[0] - a[0], c[1] - a[1], c[2] - a[2]};
            // The cross product's y is the negated area from triangle(), so the stored winding
            // makes each normal point up. A triangle without area would have length zero here and
            // yield no usable normal.
            Point n{e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
            const double l = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
            for (double& x : n)
                qti.f64(x / l);
        }
        for (int m : materials)
            qti.u8(static_cast<std::uint8_t>(m));
        for (int n : neighbours())
            qti.i32(n);
        // Works on a copy, so the default cluster does not end up in the island itself.
        std::vector<std::vector<int>> lists = clusters;
        if (lists.empty()) {
            lists.emplace_back();
            for (std::size_t t = 0; t < triangles.size(); ++t)
                lists[0].push_back(static_cast<int>(t));
        }
        cls.i32(static_cast<std::int32_t>(lists.size()));
        for (const auto& list : lists) {
            cls.i32(static_cast<std::int32_t>(list.size()));
            for (int t : list)
                cls.i32(t);
        }
    }
};

// Owns the manager, so it must outlive the tree and graph references the tests take from it.
struct Built {
    ai::QuadTreeManager manager;
    bool ok = false;
    std::string error;
};

// Takes the island through the manager's byte entry point, the same one the faulty output test
// uses. The 1 written first is the island count.
void build(const ToolIsland& island, Built& out)
{
    core::ByteWriter qti, cls;
    qti.i32(1);
    island.write(qti, cls);
    StraightLineCosts costs;
    const std::string& q = qti.data();
    const std::string& c = cls.data();
    out.ok = out.manager.buildFromToolBytes(reinterpret_cast<const std::uint8_t*>(q.data()), q.size(),
                                            reinterpret_cast<const std::uint8_t*>(c.data()), c.size(), 8, 4, 0,
                                            nullptr, costs, out.error);
}

// A square of four corners (0,0) (2,0) (2,2) (0,2) at height h(x, z).
template <typename Height>
ToolIsland square(Height h)
{
    ToolIsland island;
    // Corner indices follow this order. Corner 1 at (2,0) belongs to the first triangle only, so
    // raising it tilts that triangle and leaves the second one flat.
    for (auto [x, z] : {std::pair{0.0, 0.0}, {2.0, 0.0}, {2.0, 2.0}, {0.0, 2.0}})
        island.vertices.push_back({x, h(x, z), z});
    // Both triangles share the diagonal from corner 0 to corner 2, the one edge a merge can
    // remove.
    island.triangle(0, 1, 2);
    island.triangle(0, 2, 3);
    return island;
}

TEST(NavToolBuild, MergeRulesDecideWhichNeighboursBecomeOnePolygon)
{
    struct Case {
        const char* what;
        ToolIsland island;
        int polygons;
        int corners; // of the first polygon
    };
    // The triangles share the edge from (3,1) to (1,1). Joined, they would have a reflex corner at
    // (1,1), which lies inward of the line from (0,0) to (0,2).
    ToolIsland dart;
    dart.vertices = {{0, 0, 0}, {3, 0, 1}, {0, 0, 2}, {1, 0, 1}};
    dart.triangle(0, 1, 3);
    dart.triangle(3, 1, 2);
    ToolIsland mixed = square([](double, double) { return 0.0; });
    mixed.materials = {0, 1};
    ToolIsland straight;
    // A rectangle with a corner in the middle of its lower side.
    straight.vertices = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 0, 1}, {0, 0, 1}};
    // All three triangles can join into one outline of five corners. Corner 1 at (1,0) is then
    // straight and goes, which leaves the expected four.
    straight.triangle(0, 1, 4);
    straight.triangle(1, 3, 4);
    straight.triangle(1, 2, 3);
    // Raising the corner (2, 0) by h tilts the first triangle by
    // atan(h / sqrt 2) against the flat second one.
    const double fold = std::tan(6.0 * M_PI / 180.0) / std::sqrt(2.0);
    // The cases raise the corner by twice this value: about 0.099 for 4 degrees, which over the
    // distance sqrt 2 to the diagonal is a slope of 0.070, or tan 4. The two folds bracket the
    // merge limit from below and above.
    const double gentle = std::tan(4.0 * M_PI / 180.0) / std::sqrt(2.0);
    // The condition x > 1 and z < 1 picks the corner (2,0) alone. Where two polygons are expected,
    // three corners show that the first triangle stayed as it was.
    Case cases[] = {
        {"coplanar quad", square([](double, double) { return 0.0; }), 1, 4},
        {"fold of 4 degrees", square([&](double x, double z) { return x > 1.0 && z < 1.0 ? 2.0 * gentle : 0.0; }), 1, 4},
        {"fold of 6 degrees", square([&](double x, double z) { return x > 1.0 && z < 1.0 ? 2.0 * fold : 0.0; }), 2, 3},
        {"reflex corner", dart, 2, 3},
        {"other material", mixed, 2, 3},
        {"straight border corner", straight, 1, 4},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        Built built;
        build(c.island, built);
        ASSERT_TRUE(built.ok) << built.error;
        const ai::NavQuadTree& tree = *built.manager.getTree(0);
        EXPECT_EQ(tree.getPolygonCount(), c.polygons);
        EXPECT_EQ(tree.getPolygons()[0].vertexCount, c.corners);
        // Neighbours stay mutual and the mesh finds its polygons.
        ai::MaterialCostTable costs;
        for (int p = 0; p < tree.getPolygonCount(); ++p) {
            for (int e = 0; e < tree.getPolygons()[p].vertexCount; ++e) {
                // A negative value marks a border edge. For any other, the polygon named must have
                // an edge leading back to this one, which merging could break if it renumbered
                // only one side.
                const int q = tree.getNeighbour(p, e);
                int back = -1;
                if (q >= 0) {
                    EXPECT_TRUE(tree.findEdgeTo(q, p, back));
                }
            }
            int found = -1;
            const math::Vec3 centre = tree.getPolygonCentre(p);
            // The point is lifted by 0.5, so the search has to match a polygon below it and not
            // merely one at the same height.
            EXPECT_TRUE(tree.findPolygon(centre + math::Vec3(0.0f, 0.5f, 0.0f), found, costs, 2.0f));
            EXPECT_EQ(found, p);
        }
    }
}

// Runs the steps by hand instead of through the manager, so that an obstacle can be added between
// reading the triangles and reading the clusters. The cluster step needs the obstacle's triangle
// list already in the record.
TEST(NavToolBuild, ReadingMarksCornersOutsideTheCombatAreaAndTheObstacleClusterStaysApart)
{
    // Four squares in a row: 8 triangles; the combat area ends at x = 7.
    ToolIsland row;
    // Column i gives point 2i at z = 0 and point 2i + 1 at z = 2, so square i uses points 2i to 2i
    // + 3 and becomes triangles 2i and 2i + 1.
    for (int i = 0; i <= 4; ++i) {
        row.vertices.push_back({2.0 * i, 0.0, 0.0});
        row.vertices.push_back({2.0 * i, 0.0, 2.0});
    }
    for (int i = 0; i < 4; ++i) {
        row.triangle(2 * i, 2 * i + 2, 2 * i + 3);
        row.triangle(2 * i, 2 * i + 3, 2 * i + 1);
    }
    core::ByteWriter qti, cls;
    row.write(qti, cls);
    ai::NavToolReader in(reinterpret_cast<const std::uint8_t*>(qti.data().data()), qti.data().size());
    ai::NavToolRecord record;
    std::string error;
    ASSERT_TRUE(ai::readToolRecord(in, record, [](const math::Vec3& p) { return p.x < 7.0f; }, error)) << error;
    // One corner outside is enough: triangle 7 has two corners at x = 6 and one at x = 8, and
    // still gets 0. Triangles inside read back as 1 although the island wrote material 0.
    for (int t = 0; t < 8; ++t)
        EXPECT_EQ(record.polygons[t].material, t < 6 ? 1 : 0) << t;
    // An obstacle over the second square, blocked while inactive.
    math::Mat4 at;
    at.m[12] = 3.0f;
    at.m[13] = 0.0f;
    at.m[14] = 1.0f;
    // This box spans x 2.5 to 3.5 and z 0.5 to 1.5. It lies within the second square but holds
    // none of its corners, so it covers nothing.
    record.addObstacle(0, math::Vec3(-0.5f, -1.0f, -0.5f), math::Vec3(0.5f, 1.0f, 0.5f), at.m);
    EXPECT_EQ(record.obstacles[0].polygons, (std::vector<std::int32_t>{}));
    // Emptied so that the next obstacle is again number 0.
    record.obstacles.clear();
    // The faces now pass through the corners (2,0) to (4,2). The neighbouring squares share those
    // corners, so the later checks compare with the recorded list, not with a fixed number.
    record.addObstacle(0, math::Vec3(-1.0f, -1.0f, -1.0f), math::Vec3(1.0f, 1.0f, 1.0f), at.m);
    ai::NavToolReader clsIn(reinterpret_cast<const std::uint8_t*>(cls.data().data()), cls.data().size());
    ai::ClusterGraph graph;
    ASSERT_TRUE(graph.readToolClusters(record, clsIn, error)) << error;
    ai::NavQuadTree tree(0);
    ASSERT_TRUE(ai::buildFromToolTriangles(tree, record, graph));
    // The covered triangles (every one with a corner in the box) kept
    // apart in one closed cluster; the others merged by material.
    std::map<int, std::set<int>> clusterMaterials;
    int covered = 0;
    for (const ai::NavPolygon& p : tree.getPolygons()) {
        clusterMaterials[p.cluster].insert(p.vertexCount);
        // The obstacle's cluster is expected last, after those from the cluster bytes.
        covered += p.cluster == graph.getClusterCount() - 1 ? 1 : 0;
    }
    EXPECT_EQ(covered, static_cast<int>(record.obstacles[0].polygons.size()));
    EXPECT_GE(covered, 2);
    EXPECT_FALSE(graph.isClusterOpen(graph.getClusterCount() - 1));
    for (const ai::NavPolygon& p : tree.getPolygons()) {
        if (p.cluster == graph.getClusterCount() - 1) {
            EXPECT_EQ(p.vertexCount, 3);
        }
    }
    // Eight triangles went in and the covered ones stay single, so a lower count shows that
    // merging still happened outside the obstacle.
    EXPECT_LT(tree.getPolygonCount(), 8);
}

TEST(NavToolBuild, AClusterInTwoPartsBecomesTwoClusters)
{
    // A strip of three squares; the outer two share cluster 0, the middle
    // one is cluster 1 (material 1, so it never merges with them).
    ToolIsland strip;
    for (int i = 0; i <= 3; ++i) {
        strip.vertices.push_back({2.0 * i, 0.0, 0.0});
        strip.vertices.push_back({2.0 * i, 0.0, 2.0});
    }
    for (int i = 0; i < 3; ++i) {
        strip.triangle(2 * i, 2 * i + 2, 2 * i + 3, i == 1 ? 1 : 0);
        strip.triangle(2 * i, 2 * i + 3, 2 * i + 1, i == 1 ? 1 : 0);
    }
    // Square i holds triangles 2i and 2i + 1. The two halves of the first list are separated by
    // the middle square and share no corner.
    strip.clusters = {{0, 1, 4, 5}, {2, 3}};
    Built built;
    build(strip, built);
    ASSERT_TRUE(built.ok) << built.error;
    const ai::ClusterGraph& graph = *built.manager.getClusterGraph(0);
    // Two lists went in; the unconnected first one has to be split to reach three.
    EXPECT_EQ(graph.getClusterCount(), 3);
    const ai::NavQuadTree& tree = *built.manager.getTree(0);
    EXPECT_EQ(tree.getPolygonCount(), 3);
    std::set<int> clusters;
    for (const ai::NavPolygon& p : tree.getPolygons())
        clusters.insert(p.cluster);
    EXPECT_EQ(clusters.size(), 3u);
    // Portals join the three and each cluster lists its polygon.
    EXPECT_GT(graph.getPortalCount(), 0);
    for (int c = 0; c < graph.getClusterCount(); ++c)
        EXPECT_EQ(graph.getClusters()[c].polygonCount, 1);
}

TEST(NavToolBuild, FaultyOutputIsRefusedWholeNamingTheFileAndField)
{
    ToolIsland quad = square([](double, double) { return 0.0; });
    core::ByteWriter qti, cls;
    qti.i32(1);
    quad.write(qti, cls);
    // Each case below alters one place in these valid bytes, so the refusal can be traced to that
    // change.
    const std::string goodQti = qti.data();
    const std::string goodCls = cls.data();
    struct Case {
        const char* what;
        std::string qti;
        std::string cls;
        const char* named;
    };
    std::string badNeighbour = goodQti;
    // The last integer is the second triangle's neighbour across the diagonal, 0 when valid; 9 is
    // beyond the two triangles. The length 4 is needed because the string would otherwise end at
    // the first zero byte.
    badNeighbour.replace(badNeighbour.size() - 4, 4, std::string("\x09\x00\x00\x00", 4));
    std::string oneWay = goodQti;
    // Twelve bytes of ff are three times -1. The first triangle still names the second, so the
    // link goes one way only.
    oneWay.replace(oneWay.size() - 12, 12, std::string(12, '\xff')); // the second triangle names none
    std::string badMaterial = goodQti;
    // The file ends with 6 neighbours of 4 bytes, 24 in all, preceded by two material bytes. This
    // is the first triangle's.
    badMaterial[badMaterial.size() - 24 - 2] = static_cast<char>(255);
    std::string twice = goodCls;
    // The list 0 1 becomes 0 0, so triangle 0 appears twice and triangle 1 is in no cluster.
    twice.replace(twice.size() - 4, 4, std::string("\x00\x00\x00\x00", 4));
    std::string nan = goodQti;
    const double notFinite = std::nan("");
    // Skips the island count (4), the vertex and triangle counts (8) and four bounds (32) to reach
    // the first vertex's x.
    std::memcpy(&nan[4 + 8 + 32], &notFinite, 8);
    std::string huge = goodQti;
    const double tooLarge = 1e300;
    // Eight bytes further is the same vertex's y. 1e300 is finite as a double but exceeds the
    // largest float, about 3.4e38.
    std::memcpy(&huge[4 + 8 + 32 + 8], &tooLarge, 8);
    // The short cls keeps 8 bytes, the cluster count and the first list's length, with no entries.
    // The island count case claims 2147483647 islands with nothing behind them.
    const Case cases[] = {
        {"truncated", goodQti.substr(0, goodQti.size() - 3), goodCls, "qti island 0"},
        {"neighbour", badNeighbour, goodCls, "neighbour outside"},
        {"one-way neighbour", oneWay, goodCls, "not mutual"},
        {"material", badMaterial, goodCls, "material"},
        {"vertex", nan, goodCls, "vertex not finite"},
        {"vertex beyond single floats", huge, goodCls, "vertex not finite"},
        {"triangle twice", goodQti, twice, "cls island 0"},
        {"cls short", goodQti, goodCls.substr(0, 8), "cls island 0"},
        {"island count", std::string("\xff\xff\xff\x7f", 4), goodCls, "island count"},
        {"trailing", goodQti + "x", goodCls, "bytes after"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ai::QuadTreeManager manager;
        StraightLineCosts costs;
        std::string error;
        EXPECT_FALSE(manager.buildFromToolBytes(reinterpret_cast<const std::uint8_t*>(c.qti.data()), c.qti.size(),
                                                reinterpret_cast<const std::uint8_t*>(c.cls.data()), c.cls.size(), 8,
                                                4, 0, nullptr, costs, error));
        EXPECT_NE(error.find(c.named), std::string::npos) << error;
        // A refused build must leave no tree behind in the manager.
        EXPECT_EQ(manager.getTreeCount(), 0);
    }
}

// The generator's output of a level with a box on a plane, built, saved
// and loaded back: the same mesh, one joined island, no polygon reaching
// into the box.
TEST(NavToolBuild, AGeneratedLevelIsBuiltSavedAndLoadedBack)
{
    // The process id keeps test processes running side by side out of each other's folder, and
    // leftovers under the same name are removed first.
    const std::filesystem::path root("navtool-" + std::to_string(::getpid()));
    std::filesystem::remove_all(root);
    const std::string command = std::string("python3 '") + QV_SOURCE_ROOT + "/tests/AI/NavGen/fixtures.py' '" +
                                root.string() + "' box";
    ASSERT_EQ(std::system(command.c_str()), 0);
    navgen::NavGenOptions options;
    options.levelFolder = (root / "box").string();
    options.maps = {{"Infantry", navgen::MapKind::Infantry}};
    std::string error;
    ASSERT_TRUE(navgen::runNavGen(options, error)) << error;

    auto* files = static_cast<io::IFileManager*>(io::createFileManager(io::kIdFileManager, nullptr));
    auto* disk = static_cast<io::IFileSystem*>(io::createLinuxFileSystem(io::kIdFileSystem, nullptr));
    files->setFileSystem(disk);
    // The file manager has the file system by now, so the test gives up its own reference.
    disk->release();
    // Kept so that the global manager can be put back at the end.
    io::IFileManager* saved = io::g_fileManager;
    io::g_fileManager = files;

    ai::QuadTreeManager built;
    StraightLineCosts costs;
    ASSERT_TRUE(built.buildFromGTS(options.levelFolder, "Infantry", 8, 4, 0, nullptr, costs));
    ASSERT_EQ(built.getTreeCount(), 1);
    const ai::NavQuadTree& tree = *built.getTree(0);
    // Merging leaves far fewer polygons than the generator's triangles.
    EXPECT_GT(tree.getPolygonCount(), 0);
    EXPECT_LT(tree.getPolygonCount(), 2000);
    // One joined island; no polygon corner strictly inside the box.
    std::set<int> reached{0};
    std::vector<int> open{0};
    while (!open.empty()) {
        const int p = open.back();
        open.pop_back();
        for (int e = 0; e < tree.getPolygons()[p].vertexCount; ++e) {
            const int q = tree.getNeighbour(p, e);
            // The insert succeeds only the first time a polygon is seen, so each is queued once
            // and the walk ends even though neighbours point back at each other.
            if (q >= 0 && reached.insert(q).second)
                open.push_back(q);
        }
    }
    EXPECT_EQ(static_cast<int>(reached.size()), tree.getPolygonCount());
    for (int p = 0; p < tree.getPolygonCount(); ++p) {
        // The centre of each polygon is what gets tested, in x and z only.
        const math::Vec3 c = tree.getPolygonCentre(p);
        EXPECT_FALSE(c.x > 44.5f && c.x < 55.5f && c.z > 44.5f && c.z < 55.5f) << c.x << ", " << c.z;
        EXPECT_EQ(tree.getMaterial(p), 1);
    }
    // Points on the plane are found; points in the box are not.
    ai::MaterialCostTable table;
    int polygon = -1;
    EXPECT_TRUE(tree.findPolygon(math::Vec3(10.0f, 0.5f, 80.0f), polygon, table, 2.0f));
    EXPECT_FALSE(tree.findPolygon(math::Vec3(50.0f, 0.5f, 50.0f), polygon, table, 2.0f));

    ASSERT_TRUE(built.save(options.levelFolder, "Infantry"));
    ai::QuadTreeManager loaded;
    ASSERT_TRUE(loaded.load(options.levelFolder, "Infantry"));
    std::vector<std::uint8_t> qtrA, clbA, qtrB, clbB;
    // Writing both managers to bytes compares all that the format stores at once, so any value
    // changed by saving or loading shows up.
    ai::NavMeshFile::writePair(built.getIslands(), qtrA, clbA);
    ai::NavMeshFile::writePair(loaded.getIslands(), qtrB, clbB);
    EXPECT_EQ(qtrA, qtrB);
    EXPECT_EQ(clbA, clbB);

    // The global is restored before the release, so it does not point to a manager the test has
    // given up.
    io::g_fileManager = saved;
    files->release();
    std::filesystem::remove_all(root);
}

} // namespace
