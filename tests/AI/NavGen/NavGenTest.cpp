// The navigation-mesh generator run as a program on small levels: what it
// walks (slopes, steps, clearance under a bridge, the radius round a box),
// the water materials, the shape of its outputs (mutual neighbours, unit
// upward normals, clusters that cover every triangle once and hang
// together), and its refusals (exit 1, one line naming the file or bound,
// nothing written).

#include "ToolOutput.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

namespace fs = std::filesystem;
using navgen::test::ToolIsland;

namespace {

// Drives the generator as a separate process and judges it by its exit code, its printed text and
// the files it leaves. A Python script writes the levels once into a temporary directory of this
// process, and the tests of the suite share them. Most tests go through generate(), which runs the
// tool and reads the infantry map back as islands, whose centroids, normals and materials are then
// measured against the known layout of the level. The vehicle map is read from the same output
// directory, so that read has to follow a generate() of the same level. The refusal test damages
// copies, which keeps the shared levels whole.
struct RunResult {
    // Stays -1 when the pipe can't be opened or no exit mark is found, so a run that never
    // happened matches neither expected code, 0 or 1.
    int exitCode = -1;
    std::string output;
};

// The arguments go into a shell line as they are, so callers quote their paths. A tool that prints
// "bad" and a newline and exits with 1 gives "bad\n#1\n", which is split into output "bad\n" and
// exitCode 1.
RunResult runNavGen(const std::string& arguments)
{
    // The echo runs whatever the tool's result and carries its status in the text, because the
    // status of the whole shell line would be that of the echo. Error output is merged in, so
    // messages on either stream are seen.
    const std::string command = std::string("'") + QV_BIN_DIR + "/qv_navgen' " + arguments + " 2>&1; echo \"#$?\"";
    RunResult result;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            result.output.append(buffer, n);
        ::pclose(pipe);
    }
    // Searched from the end, since the tool's own text may hold a '#' too; after the shell's mark
    // come only digits and a newline.
    const std::size_t mark = result.output.rfind('#');
    if (mark != std::string::npos) {
        result.exitCode = std::atoi(result.output.c_str() + mark + 1);
        result.output.erase(mark);
    }
    return result;
}

// GoogleTest calls the two static functions once round the whole suite, not round each test, so a
// test must leave the level inputs as it found them.
class NavGenLevels : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The process id keeps test processes that run side by side out of each other's
        // directories; the removal below clears what an earlier process with the same id may have
        // left.
        s_root = new fs::path(fs::temp_directory_path() / ("navgen_levels_" + std::to_string(::getpid())));
        fs::remove_all(*s_root);
        // The script takes the root directory and then the levels to write, so a test on a new
        // level needs its name added here.
        const std::string command = std::string("python3 '") + QV_SOURCE_ROOT + "/tests/AI/NavGen/fixtures.py' '" +
                                    s_root->string() + "' box ramps steps bridge ponds wide";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }
    static void TearDownTestSuite()
    {
        fs::remove_all(*s_root);
        delete s_root;
    }

    static std::string level(const std::string& name) { return (*s_root / name).string(); }
    static std::string output(const std::string& name) { return level(name) + "/GTSData/Output"; }

    // Runs the generator on the level with an infantry map "Infantry" and a
    // vehicle map "Vehicle" and reads the infantry map back.
    static std::vector<ToolIsland> generate(const std::string& name, const std::string& extra = std::string())
    {
        // The checks here are EXPECT, as ASSERT can't be used in a function that returns a value.
        // A failed run therefore still returns to the test, and tests that index the islands
        // assert their count first.
        const RunResult run =
            runNavGen("'" + level(name) + "' --map Infantry=infantry --map Vehicle=vehicle " + extra);
        EXPECT_EQ(run.exitCode, 0) << run.output;
        // A good run is silent on both streams, so even a warning fails here.
        EXPECT_EQ(run.output, "");
        std::vector<ToolIsland> islands;
        std::string error;
        EXPECT_TRUE(navgen::test::readToolMap(output(name), "Infantry", islands, error)) << error;
        return islands;
    }

    // Set only between set-up and tear-down; level() and output() dereference it without a check.
    static fs::path* s_root;
};

fs::path* NavGenLevels::s_root = nullptr;

// For a unit normal, y is the cosine of the angle to the vertical: 0.9063 gives about 25 degrees.
// The clamp keeps a y rounded just above 1 from turning into NaN.
double slopeDegrees(const std::array<double, 3>& n) { return std::acos(std::clamp(n[1], -1.0, 1.0)) * 57.29577951308232; }

// The shape every output must have.
void expectWellFormed(const std::vector<ToolIsland>& islands, const std::string& name)
{
    SCOPED_TRACE(name);
    for (const ToolIsland& island : islands) {
        const int T = static_cast<int>(island.triangles.size());
        // Also guards the flood fill at the end, which starts from triangle 0.
        ASSERT_GT(T, 0);
        for (int t = 0; t < T; ++t) {
            const auto& n = island.normals[t];
            EXPECT_NEAR(n[0] * n[0] + n[1] * n[1] + n[2] * n[2], 1.0, 1e-9);
            EXPECT_GT(n[1], 0.0);
            for (int e = 0; e < 3; ++e) {
                // Edge e runs from corner e to corner (e + 1) % 3; a negative neighbour marks a
                // border edge.
                const int q = island.neighbours[t][e];
                if (q < 0)
                    continue;
                // Mutual, across the same two vertices.
                const auto& back = island.neighbours[q];
                // The place of t in the neighbour's list is the neighbour's edge number. It is 3
                // when t isn't listed, and the ASSERT then stops before that is used as an index.
                const int f = static_cast<int>(std::find(back.begin(), back.end(), t) - back.begin());
                ASSERT_LT(f, 3) << "triangle " << t << " edge " << e;
                // Sets, because the two triangles may run along the shared edge in opposite
                // directions: (4, 7) and (7, 4) are the same edge.
                const std::set<int> mine{island.triangles[t][e], island.triangles[t][(e + 1) % 3]};
                const std::set<int> theirs{island.triangles[q][f], island.triangles[q][(f + 1) % 3]};
                EXPECT_EQ(mine, theirs);
            }
            for (int k = 0; k < 3; ++k) {
                // The bounds are ordered min x, min z, max x, max z.
                const auto& v = island.vertices[island.triangles[t][k]];
                EXPECT_TRUE(v[0] >= island.bounds[0] && v[0] <= island.bounds[2] && v[2] >= island.bounds[1] &&
                            v[2] <= island.bounds[3]);
            }
        }
        // Clusters: every triangle once, each cluster joined.
        std::vector<int> clusterOf(T, -1);
        for (std::size_t c = 0; c < island.clusters.size(); ++c)
            for (int t : island.clusters[c]) {
                ASSERT_TRUE(t >= 0 && t < T);
                // Entries start at -1, so any other value means an earlier cluster, or this one,
                // already listed the triangle.
                EXPECT_EQ(clusterOf[t], -1) << "triangle " << t << " in two clusters";
                clusterOf[t] = static_cast<int>(c);
            }
        EXPECT_EQ(std::count(clusterOf.begin(), clusterOf.end(), -1), 0);
        for (std::size_t c = 0; c < island.clusters.size(); ++c) {
            const auto& list = island.clusters[c];
            ASSERT_FALSE(list.empty());
            // Flood fill from the cluster's first triangle across neighbours of the same cluster.
            // A triangle is pushed only when newly inserted, so the loop ends; reaching fewer than
            // the list holds means the cluster is in pieces.
            std::set<int> reached{list[0]};
            std::vector<int> open{list[0]};
            while (!open.empty()) {
                const int t = open.back();
                open.pop_back();
                for (int q : island.neighbours[t])
                    if (q >= 0 && clusterOf[q] == static_cast<int>(c) && reached.insert(q).second)
                        open.push_back(q);
            }
            EXPECT_EQ(reached.size(), list.size()) << "cluster " << c << " falls apart";
        }
        // The island is one joined piece.
        std::set<int> reached{0};
        std::vector<int> open{0};
        while (!open.empty()) {
            const int t = open.back();
            open.pop_back();
            for (int q : island.neighbours[t])
                if (q >= 0 && reached.insert(q).second)
                    open.push_back(q);
        }
        EXPECT_EQ(static_cast<int>(reached.size()), T);
        // The debug mesh is the island's triangles.
        EXPECT_EQ(island.debugTriangles.size(), island.triangles.size());
        EXPECT_EQ(island.debugVertices.size(), island.vertices.size());
        // Materials are compared value by value, the triangles and vertices above only by number.
        EXPECT_EQ(island.debugMaterials, island.materials);
    }
}

TEST_F(NavGenLevels, EveryLevelsOutputIsWellFormed)
{
    // "wide" is left out, since it serves only the refusal cases.
    for (const char* name : {"box", "ramps", "steps", "bridge", "ponds"}) {
        const std::vector<ToolIsland> islands = generate(name);
        ASSERT_FALSE(islands.empty()) << name;
        expectWellFormed(islands, name);
        std::vector<ToolIsland> vehicle;
        std::string error;
        ASSERT_TRUE(navgen::test::readToolMap(output(name), "Vehicle", vehicle, error)) << error;
        expectWellFormed(vehicle, std::string(name) + " vehicle");
    }
}

TEST_F(NavGenLevels, ABoxIsKeptClearByTheRadiusAndTheRestOfThePlaneIsWalkable)
{
    const std::vector<ToolIsland> islands = generate("box");
    // The key point keeps the plane; the box top holds none and goes.
    ASSERT_EQ(islands.size(), 1u);
    const ToolIsland& plane = islands[0];
    const double radius = 0.5;
    double area = 0.0;
    for (int t = 0; t < static_cast<int>(plane.triangles.size()); ++t) {
        const auto c = plane.centroid(t);
        // Distance to the box footprint, 45 to 55 on both axes, and zero within that span: a
        // centroid at (44, 50) has dx 1 and dz 0, so it lies 1 m away.
        const double dx = std::max({45.0 - c[0], 0.0, c[0] - 55.0});
        const double dz = std::max({45.0 - c[2], 0.0, c[2] - 55.0});
        EXPECT_GE(std::sqrt(dx * dx + dz * dz), radius) << c[0] << ", " << c[2];
        EXPECT_NEAR(c[1], 0.0, 1e-6);
        area += plane.areaXZ(t);
    }
    // The blocked part is the box (100), a 0.5 m strip along each 10 m side (20) and four quarter
    // circles at the corners (0.785), which leaves about 9879 square metres; 5 percent allows
    // about 494 either way.
    const double exact = 100.0 * 100.0 - (10.0 * 10.0 + 4.0 * 10.0 * radius + M_PI * radius * radius);
    EXPECT_NEAR(area, exact, 0.05 * exact);
}

TEST_F(NavGenLevels, ASlopeIsWalkedUpToTheMaximumSlope)
{
    const std::vector<ToolIsland> islands = generate("ramps");
    ASSERT_EQ(islands.size(), 1u);
    int onGentle = 0;
    for (int t = 0; t < static_cast<int>(islands[0].triangles.size()); ++t) {
        const double slope = slopeDegrees(islands[0].normals[t]);
        const auto c = islands[0].centroid(t);
        EXPECT_LT(slope, 35.0);
        // The 40 degree ramp's surface (z 60 to 80) is never walked.
        if (c[2] > 60.5 && c[2] < 79.5 && c[0] > 20.5 && c[0] < 29.5) {
            // Triangles of the flat ground are allowed within this footprint, so height tells them
            // from the ramp. The window stays half a metre inside the edges.
            EXPECT_LT(c[1], 0.01) << c[0] << ", " << c[2];
        }
        if (c[2] > 20.5 && c[2] < 39.5 && std::fabs(slope - 25.0) < 1.0)
            ++onGentle;
    }
    // The 25 degree ramp is walked and joined to the plane.
    EXPECT_GT(onGentle, 100);
}

TEST_F(NavGenLevels, StepsWithinTheStepHeightJoinAndHigherOnesSplit)
{
    const std::vector<ToolIsland> islands = generate("steps");
    ASSERT_EQ(islands.size(), 2u);
    // Heights become whole tenths of a metre, so 0.3 m is 3 and 0.5 m is 5, and small rounding
    // differences fall together.
    auto heights = [](const ToolIsland& island) {
        std::set<int> levels;
        for (int t = 0; t < static_cast<int>(island.triangles.size()); ++t)
            levels.insert(static_cast<int>(std::lround(island.centroid(t)[1] * 10.0)));
        return levels;
    };
    // The plane with the 0.3 m platform, and the 0.5 m platform alone.
    const std::set<int> first = heights(islands[0]);
    // Only the presence of both heights is asked for, so centroids at heights between them don't
    // fail; the lone platform below must hold one height exactly.
    EXPECT_TRUE(first.count(0) && first.count(3)) << first.size();
    EXPECT_EQ(heights(islands[1]), std::set<int>{5});
}

TEST_F(NavGenLevels, ABridgeIsWalkedOnAndUnderInTwoLayers)
{
    const std::vector<ToolIsland> islands = generate("bridge");
    bool under = false;
    bool on = false;
    for (const ToolIsland& island : islands)
        for (int t = 0; t < static_cast<int>(island.triangles.size()); ++t) {
            const auto c = island.centroid(t);
            // The middle 4 m square, where the deck at 5.5 m lies above the ground at 0.
            if (c[0] > 48.0 && c[0] < 52.0 && c[2] > 48.0 && c[2] < 52.0) {
                under = under || std::fabs(c[1]) < 1e-6;
                on = on || std::fabs(c[1] - 5.5) < 1e-6;
            }
        }
    EXPECT_TRUE(under);
    EXPECT_TRUE(on);
    // Ground and deck must not be linked, so they come out as separate islands.
    EXPECT_EQ(islands.size(), 2u);
}

TEST_F(NavGenLevels, WaterDepthGivesShallowAndDeepMaterials)
{
    const std::vector<ToolIsland> islands = generate("ponds");
    ASSERT_EQ(islands.size(), 1u);
    std::set<int> shallow, deep, dry;
    for (int t = 0; t < static_cast<int>(islands[0].triangles.size()); ++t) {
        const auto c = islands[0].centroid(t);
        const int m = islands[0].materials[t];
        // The wet windows lie 1 m inside the ponds and the dry area starts 1 m outside them, so
        // triangles across the shore are not judged.
        if (c[0] > 11 && c[0] < 39 && c[2] > 11 && c[2] < 39)
            shallow.insert(m);
        else if (c[0] > 61 && c[0] < 89 && c[2] > 61 && c[2] < 89)
            deep.insert(m);
        else if (!(c[0] > 9 && c[0] < 41 && c[2] > 9 && c[2] < 41) && !(c[0] > 59 && c[0] < 91 && c[2] > 59 && c[2] < 91))
            dry.insert(m);
    }
    // Comparing whole sets fails on a single stray material, and also when no triangle fell into
    // the window.
    EXPECT_EQ(shallow, std::set<int>{2});
    EXPECT_EQ(deep, std::set<int>{3});
    EXPECT_EQ(dry, std::set<int>{0});
}

TEST_F(NavGenLevels, BadInputOrAPassedBoundExitsOneAndWritesNothing)
{
    struct Case {
        const char* what;
        const char* file;   // file of the level to damage ("" none)
        int keepBytes;      // bytes of it to keep (-1: drop a line, -2: move a vertex 1e300 m away)
        const char* extra;  // further arguments
        const char* named;  // what the error line must name
    };
    // The first three rows damage a file of a "box" copy; the others leave a "wide" copy intact
    // and pass an argument to be refused.
    const Case cases[] = {
        {"truncated mesh", "Ground.gts", 100, "", "Ground.gts"},
        {"vertex far away", "Ground.gts", -2, "", "Ground.gts: vertex 0"},
        {"config line missing", "config.dat", -1, "", "config.dat"},
        {"grid too large", "", 0, "--cell 0.1", "4096 x 4096"},
        {"cell too small", "", 0, "--cell 0.05", "--cell 0.05"},
        {"map name with a separator", "", 0, "--map ../x=infantry", "--map ../x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The address difference is the row's index, giving bad_0 to bad_5; it works only while c
        // is a reference into the array.
        const fs::path copy = fs::path(level("wide")).parent_path() / (std::string("bad_") + std::to_string(&c - cases));
        fs::remove_all(copy);
        fs::copy(level(c.file[0] ? "box" : "wide"), copy, fs::copy_options::recursive);
        const fs::path meshes = copy / "GTSData/Meshes";
        if (c.file[0]) {
            const fs::path damaged = meshes / c.file;
            std::string bytes;
            {
                std::ifstream in(damaged, std::ios::binary);
                bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            }
            if (c.keepBytes >= 0) {
                bytes.resize(c.keepBytes);
            } else if (c.keepBytes == -2) {
                // The first vertex's x after the header and four tags.
                const double far = 1e300;
                // Overwrites 8 bytes at offset 28 (12 + 16) and keeps the file's length, so the
                // value alone is at fault.
                bytes.replace(12 + 4 * 4, 8, reinterpret_cast<const char*>(&far), 8);
            } else
                bytes.erase(bytes.find("MaxWaterDepth"), bytes.find('\n', bytes.find("MaxWaterDepth")) + 1 -
                                                              bytes.find("MaxWaterDepth"));
            // The temporary stream closes at the end of the statement, so the bytes are on disk
            // before the tool starts.
            std::ofstream(damaged, std::ios::binary | std::ios::trunc) << bytes;
        }
        // An earlier output stays as it was.
        fs::remove_all(copy / "GTSData/Output");
        // Made afresh because a "box" copy may bring along the output of an earlier test, which
        // would upset the listing below.
        fs::create_directories(copy / "GTSData/Output");
        std::ofstream(copy / "GTSData/Output/Infantry.qti") << "earlier";
        const RunResult run = runNavGen("'" + copy.string() + "' --map Infantry=infantry " + c.extra);
        // Exactly 1, so a crash, which the shell reports as 128 plus the signal number, doesn't
        // pass as a refusal.
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 1) << run.output;
        EXPECT_NE(run.output.find(c.named), std::string::npos) << run.output;
        std::vector<std::string> left;
        for (const auto& entry : fs::directory_iterator(copy / "GTSData/Output"))
            left.push_back(entry.path().filename().string());
        // The whole listing is compared, so a half-written or temporary file left behind fails as
        // well.
        EXPECT_EQ(left, std::vector<std::string>{"Infantry.qti"});
        std::ifstream kept(copy / "GTSData/Output/Infantry.qti");
        std::string text;
        kept >> text;
        EXPECT_EQ(text, "earlier");
        fs::remove_all(copy);
    }
}

} // namespace
