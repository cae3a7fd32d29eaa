// The strategic areas file of a large level through the real console: a
// file of 200 areas (two layers, two categories, neighbours on a grid,
// flags, order positions on two maps, sides), 50 landing zones and 5,000
// waypoints, written by saveAll from a level built through the manager and
// run line by line through the console on fresh managers, beside as many
// "rem" lines through the same console in the same run (the console's bare
// line rate). Counters: "ratio" (the file's time per line over the rem
// lines'), "saveAll_ms" (one saveAll of the level), and
// "removeClosest_us" (one removeClosestWayPoint that finds and removes a
// waypoint among the 5,000). Goals: ratio at most 3, saveAll under 50 ms.
// On a busy machine the wall clock runs ahead of the work: "saveAll_cpu_ms"
// is the process's processor time of one saveAll.

#include "AI/AIStrategicEntity/AIStrategicObjectManager.h"
#include "AI/AIStrategicEntity/LandingZoneManager.h"
#include "AI/Main/AI.h"
#include "AIConsoleHarness.h"
#include "IO/File/FileManager.h"
#include "IO/File/IFileSystem.h"
#include "IO/File/LinuxFileSystem.h"
#include "LandingZoneLineStandIn.h"
#include "ScriptedWorld.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The grid gives 20 x 10 = 200 areas. The zones are attached one to an area, row by row from row
// 0, so kZones must not exceed kColumns * kRows.
constexpr int kColumns = 20;
constexpr int kRows = 10;
constexpr int kZones = 50;
constexpr int kWaypoints = 5000;
constexpr int kRemovals = 200;

// Run in order by the constructor: a vehicle and its group are named before the line that joins
// them. The two map names at the end are the ones build() passes for order positions and
// waypoints.
const char* const kPrelude[] = {
    "aiSettings.setVehicle Jeep",          "aiSettings.setVehicle Boat",
    "aiSettings.setVehicle Infantery",     "aiSettings.createVehicleGroup Ground",
    "aiSettings.createVehicleGroup Water", "aiSettings.addVehicleToVehicleGroup Jeep Ground",
    "aiSettings.addVehicleToVehicleGroup Boat Water", "aiSettings.addVehicleToVehicleGroup Infantery Ground",
    "AIPathFinding.createMap Infantry",    "AIPathFinding.createMap Vehicle",
};

double seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Works on process-wide state: the global file manager and the two manager singletons. Two Levels
// must therefore not be alive at once.
struct Level {
    Level()
    {
        // The process id keeps two runs started from the same directory from writing into each
        // other's folder.
        folder = "bench-strategic-areas-" + std::to_string(::getpid());
        std::filesystem::create_directories(folder);
        files = static_cast<io::IFileManager*>(io::createFileManager(io::kIdFileManager, nullptr));
        auto* disk = static_cast<io::IFileSystem*>(io::createLinuxFileSystem(io::kIdFileSystem, nullptr));
        files->setFileSystem(disk);
        disk->release();
        // Kept so that the destructor can put it back; the swap comes before ai.init, so the AI
        // starts with this file manager in place.
        saved = io::g_fileManager;
        io::g_fileManager = files;
        // A constructor cannot return a failure, so the result is kept here and the benchmark must
        // check it before calling build().
        ready = ai.init(false, false);
        for (const char* line : kPrelude)
            command(line);
        zoneLine = std::make_unique<ai::test::LandingZoneLineStandIn>(h.objects,
                                                                       command("AILandingZone.createLandingZone"));
    }
    ~Level()
    {
        zoneLine.reset();
        ai.shutdown();
        io::g_fileManager = saved;
        files->release();
        std::filesystem::remove_all(folder);
    }

    std::string command(const std::string& text)
    {
        std::string answer;
        h.console.handleCommand(text, answer, 2);
        return answer;
    }

    // Each old manager is deleted before its successor is built, and the new pointers are not
    // kept: callers reach them through getInstance(). References and area pointers taken before
    // this call dangle after it.
    static void freshManagers()
    {
        delete ai::AIStrategicObjectManager::getInstance();
        new ai::AIStrategicObjectManager();
        delete ai::LandingZoneManager::getInstance();
        new ai::LandingZoneManager();
    }

    // The level built through the manager's operations, as an editor would.
    void build()
    {
        freshManagers();
        ai::AIStrategicObjectManager& m = *ai::AIStrategicObjectManager::getInstance();
        m.createNewCategory("Front");
        m.createNewCategory("Rear");
        auto name = [](int c, int r) { return "Area_" + std::to_string(r) + "_" + std::to_string(c); };
        for (int r = 0; r < kRows; ++r) {
            for (int c = 0; c < kColumns; ++c) {
                const float x = 100.0f * c;
                const float z = 100.0f * r;
                m.createArea(name(c, r), {x - 40.0f, z - 40.0f}, {x, z}, 1.5f * r, 0.5f + 0.25f * (c % 4),
                             r % 2 ? "Rear" : "Front");
                // createArea leaves the new area active. The flag and order position calls below
                // name no area and act on the active one, so they must stay ahead of the next
                // createArea.
                ai::AIStrategicObject* area = m.getActiveArea();
                // Rows 0 to 7 lie on layer 1, rows 8 and 9 on layer 2.
                area->setLayer(r < kRows - 2 ? 1 : 2);
                area->setSide(c < kColumns / 2 ? 1 : 2);
                // Gives a flag from 1 to 20. Where (c + r) % 20 is 15, as at column 15 of row 0,
                // this is already flag 16 and the next line repeats it.
                m.addObjectTypeFlag(1 + (c + r) % 20);
                m.addObjectTypeFlag(16);
                m.setOrderPosition("Infantry", {x + 5.0f, 0.0f, z + 5.0f});
                m.setOrderPosition("Vehicle", {x - 5.0f, 0.0f, z - 5.0f});
                if (c % 7 == 0)
                    area->setTakeable(2, false);
            }
        }
        // Neighbours right and down on the same layer.
        std::vector<std::pair<std::string, std::string>> pairs;
        for (int r = 0; r < kRows; ++r) {
            for (int c = 0; c < kColumns; ++c) {
                // The bounds test comes first, so no name outside the grid is asked for. Only
                // pairs the manager accepts are recorded, and waypoints are laid only between
                // those.
                if (c + 1 < kColumns && m.addTwoWayNeighbour(name(c, r), name(c + 1, r)))
                    pairs.emplace_back(name(c, r), name(c + 1, r));
                if (r + 1 < kRows && m.addTwoWayNeighbour(name(c, r), name(c, r + 1)))
                    pairs.emplace_back(name(c, r), name(c, r + 1));
            }
        }
        ai::LandingZoneManager& zones = *ai::LandingZoneManager::getInstance();
        for (int i = 0; i < kZones; ++i) {
            const float x = 100.0f * (i % kColumns);
            zones.createLandingZone("Zone_" + std::to_string(i), {x - 60.0f, -80.0f}, {x + 60.0f, -60.0f}, 2.0f,
                                    ai::LZZMin);
            // Zone 45 goes to column 5 of row 2. The zone is created first, then its area is made
            // active so that getActiveArea() returns the right one.
            m.setActiveArea(name(i % kColumns, i / kColumns));
            m.getActiveArea()->attachLandingZone("Zone_" + std::to_string(i));
        }
        waypoints.clear();
        for (int i = 0; i < kWaypoints; ++i) {
            // Goes round the pairs again and again, one waypoint a pair each lap. There must be at
            // least one pair, or the remainder divides by zero.
            const auto& [a, b] = pairs[static_cast<std::size_t>(i) % pairs.size()];
            // The integer division i / pairs.size() is the lap number, so each lap lands further
            // along the line between the centres. With 350 pairs the divisor is 5000 / 350 + 1 =
            // 15 and the last lap is 14, so t runs from 0.05 to 0.89 and stays short of both
            // centres.
            const float t = 0.05f + 0.9f * static_cast<float>(i / pairs.size()) / (kWaypoints / pairs.size() + 1);
            const ai::AIStrategicObject* first = m.findArea(a);
            const ai::AIStrategicObject* second = m.findArea(b);
            // Centres are two-dimensional: their y is the world's z, hence y in the third
            // component and a fixed height of 1.
            const math::Vec3 p(first->getCenterPosition().x + t * (second->getCenterPosition().x -
                                                                   first->getCenterPosition().x),
                               1.0f, first->getCenterPosition().y + t * (second->getCenterPosition().y -
                                                                          first->getCenterPosition().y));
            m.addWayPoint(p, i % 3 ? "Infantry" : "Vehicle", a, b);
            waypoints.push_back(p);
        }
        m.linkNeighboursAndRefresh();
    }

    // Returns the wall time in seconds, or -1 when the console does not answer "1". Processor time
    // is added to cpuSeconds rather than stored, so a caller can sum over several saves; null
    // leaves it out.
    double saveAll(double* cpuSeconds = nullptr)
    {
        const std::clock_t cpuStart = std::clock();
        const auto start = std::chrono::steady_clock::now();
        const std::string answer = command("AIStrategicArea.saveAll " + folder + " \"\"");
        const double took = seconds(start);
        if (cpuSeconds)
            *cpuSeconds += static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;
        if (answer != "1")
            return -1.0;
        return took;
    }

    // Read in binary so the text comes back byte for byte. A file that cannot be opened gives an
    // empty string.
    std::string savedText() const
    {
        std::ifstream in(folder + "/AI/StrategicAreas.ai", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    ai::test::ScriptedWorld scripted;
    ai::test::AIConsoleHarness h;
    ai::AI ai;
    bool ready = false;
    std::string folder;
    io::IFileManager* files = nullptr;
    io::IFileManager* saved = nullptr;
    std::unique_ptr<ai::test::LandingZoneLineStandIn> zoneLine;
    std::vector<math::Vec3> waypoints;
};

std::vector<std::string> nonEmptyLines(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty())
            out.push_back(line);
    }
    return out;
}

// Each pass reloads the saved text, times the two comparison runs, saves the reloaded level and
// last removes waypoints. The removals spoil the level, so they follow the count and the save, and
// the next pass starts on fresh managers.
void BM_StrategicAreasFileBesideRemLines(benchmark::State& state)
{
    Level level;
    if (!level.ready) {
        state.SkipWithError("the AI did not start");
        return;
    }
    level.build();
    if (level.saveAll() < 0) {
        state.SkipWithError("saveAll failed");
        return;
    }
    // Held in memory for the whole run, so the saves inside the loop, which write to the same
    // folder, do not change the lines being replayed.
    const std::vector<std::string> file = nonEmptyLines(level.savedText());
    std::vector<std::string> rems;
    // Cutting four characters makes up for the four of "rem ", so a 30-character line stays 30
    // long and both runs hand the console equally long text. Lines of four characters or fewer
    // become a bare "rem ".
    for (const std::string& line : file)
        rems.push_back("rem " + line.substr(0, line.size() > 4 ? line.size() - 4 : 0));
    // The console's cost of a command line that does nothing of its own.
    const std::vector<std::string> bare(file.size(), "AIStrategicArea.getActive");
    double fileSeconds = 0, remSeconds = 0, bareSeconds = 0, saveSeconds = 0, saveCpuSeconds = 0, removeSeconds = 0;
    std::size_t areas = 0, waypoints = 0;
    for (auto _ : state) {
        // Done before the clock starts, so tearing down the old level is not charged to the file's
        // lines.
        Level::freshManagers();
        std::string answer;
        auto start = std::chrono::steady_clock::now();
        for (const std::string& line : file) {
            answer.clear();
            level.h.console.handleCommand(line, answer, 2);
            benchmark::DoNotOptimize(answer);
        }
        fileSeconds += seconds(start);
        start = std::chrono::steady_clock::now();
        for (const std::string& line : rems) {
            answer.clear();
            level.h.console.handleCommand(line, answer, 2);
            benchmark::DoNotOptimize(answer);
        }
        remSeconds += seconds(start);
        start = std::chrono::steady_clock::now();
        for (const std::string& line : bare) {
            answer.clear();
            level.h.console.handleCommand(line, answer, 2);
            benchmark::DoNotOptimize(answer);
        }
        bareSeconds += seconds(start);
        ai::AIStrategicObjectManager& m = *ai::AIStrategicObjectManager::getInstance();
        // Kept outside the timed spans: the file's time covers its console lines alone.
        m.linkNeighboursAndRefresh();
        areas = static_cast<std::size_t>(m.getObjectCount());
        // Reset each pass, so the counters show the last reload, counted before any removal. They
        // let a reader check that the file rebuilt the whole level.
        waypoints = 0;
        for (const auto& [key, link] : m.getWaypointMap())
            waypoints += link.infantry.size() + link.vehicle.size();
        saveSeconds += level.saveAll(&saveCpuSeconds);
        start = std::chrono::steady_clock::now();
        for (int i = 0; i < kRemovals; ++i) {
            // Steps of 17 spread the picks: 0, 17, 34 and so on up to 199 * 17 = 3383. That is
            // below 5,000, so the remainder never wraps and no waypoint is picked twice.
            const math::Vec3& p = level.waypoints[static_cast<std::size_t>(i) * 17 % level.waypoints.size()];
            // The query point is 0.5 off in x, so the search has to find the nearest waypoint and
            // not an exact match.
            benchmark::DoNotOptimize(m.removeClosestWayPoint(math::Vec3(p.x + 0.5f, p.y, p.z)));
        }
        removeSeconds += seconds(start);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["lines"] = static_cast<double>(file.size());
    state.counters["areas"] = static_cast<double>(areas);
    state.counters["waypoints"] = static_cast<double>(waypoints);
    state.counters["file_ns_per_line"] = fileSeconds / n / file.size() * 1e9;
    state.counters["rem_ns_per_line"] = remSeconds / n / file.size() * 1e9;
    state.counters["bare_command_ns_per_line"] = bareSeconds / n / file.size() * 1e9;
    // Needs no division by passes or lines, because both sums cover the same number of each.
    state.counters["ratio"] = fileSeconds / remSeconds;
    state.counters["saveAll_ms"] = saveSeconds / n * 1e3;
    state.counters["saveAll_cpu_ms"] = saveCpuSeconds / n * 1e3;
    state.counters["removeClosest_us"] = removeSeconds / n / kRemovals * 1e6;
}
// The time the library reports spans the whole loop body, saves and removals included; the
// separate costs are in the counters. Every repetition builds its own Level.
BENCHMARK(BM_StrategicAreasFileBesideRemLines)->Unit(benchmark::kMillisecond)->Repetitions(5);

} // namespace
