// Scripts of the strategic area commands and landing-zone lines, decoded
// from the input and run through the program's console with the AI
// library started in full mode; then the level's navigation-ready step and
// AIStrategicArea.saveAll. The written file is run on fresh strategic and
// landing-zone managers, made ready and saved again, and once more. What a
// user would see must hold:
//  - no crash; saveAll answers 1 and its file holds no number that is not
//    finite;
//  - a create the console answers 0 leaves no area behind, one it answers 1
//    adds exactly one;
//  - every line of a written file runs without a console error;
//  - the file read back gives the same lines: byte for byte but the routes,
//    whose lines follow the areas' numbers (a file numbers its areas in
//    name order) and are compared as a set with each pair's names in name
//    order; and a file that saveAll wrote reads back to the same bytes.
// Kept out of the scripts, as the file cannot carry them: a layer changed
// after the area's creation (neighbours of two layers are refused when read
// back), a category number outside the categories, flags changed on an area
// made from a control point (its creation line sets the ControlPoint flag
// again), and coordinates beyond a million (offsets of order positions
// could leave the float range).

#include "AI/AIStrategicEntity/AIStrategicObjectManager.h"
#include "AI/AIStrategicEntity/LandingZoneManager.h"
#include "AI/Main/AI.h"
#include "AIConsoleHarness.h"
#include "LandingZoneLineStandIn.h"
#include "ScriptedWorld.h"

#include "IO/File/FileManager.h"
#include "IO/File/IFileSystem.h"
#include "IO/File/LinuxFileSystem.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

void check(bool condition, const char* what, const std::string& detail = {})
{
    if (!condition) {
        std::fprintf(stderr, "strategic_area_file: %s\n%s\n", what, detail.c_str());
        std::abort();
    }
}

// A folder of this process below the system's temporary folder, the file
// manager's first search folder (so the level's relative folder lands
// there); removed when the process ends normally.
const std::string& rootFolder()
{
    static const std::string folder =
        (std::filesystem::temp_directory_path() / ("qv_fuzz_strategic_area_file_" + std::to_string(::getpid())))
            .string();
    return folder;
}

const char* const kLevelFolder = "Levels/fuzz/GameModes/gpm_coop/16";

const char* const kPrelude[] = {
    "aiSettings.setVehicle Jeep",
    "aiSettings.setVehicle Boat",
    "aiSettings.setVehicle Infantery",
    "aiSettings.setVehicle Plane",
    "aiSettings.createVehicleGroup Ground",
    "aiSettings.createVehicleGroup Water",
    "aiSettings.addVehicleToVehicleGroup Jeep Ground",
    "aiSettings.addVehicleToVehicleGroup Boat Water",
    "aiSettings.addVehicleToVehicleGroup Infantery Ground",
    "AIPathFinding.createMap Infantry",
    "AIPathFinding.createMap Vehicle",
};

// The AI started once in full mode over a file manager in a scratch folder.
struct World {
    World()
    {
        std::filesystem::create_directories(rootFolder());
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(rootFolder(), ignored);
        });
        files = static_cast<io::IFileManager*>(io::createFileManager(io::kIdFileManager, nullptr));
        auto* disk = static_cast<io::IFileSystem*>(io::createLinuxFileSystem(io::kIdFileSystem, nullptr));
        files->setFileSystem(disk);
        disk->release();
        files->addSearchPath(rootFolder() + "/");
        io::g_fileManager = files;
        check(ai.init(false, false), "the AI starts in full mode");
        for (const char* line : kPrelude)
            harness.line(line);
        zoneLine = std::make_unique<ai::test::LandingZoneLineStandIn>(
            harness.objects, harness.line("AILandingZone.createLandingZone"));
    }

    ai::test::ScriptedWorld scripted;
    ai::test::AIConsoleHarness harness;
    ai::AI ai;
    io::IFileManager* files = nullptr;
    std::unique_ptr<ai::test::LandingZoneLineStandIn> zoneLine;
};

World& world()
{
    static World w;
    return w;
}

// New, empty strategic and landing-zone managers (the areas go before the
// zones they point at).
void freshManagers()
{
    delete ai::AIStrategicObjectManager::getInstance();
    new ai::AIStrategicObjectManager();
    delete ai::LandingZoneManager::getInstance();
    new ai::LandingZoneManager();
}

ai::AIStrategicObjectManager& areas()
{
    return *ai::AIStrategicObjectManager::getInstance();
}

class Reader {
public:
    Reader(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
    bool done() const { return m_at >= m_size; }
    std::uint8_t byte() { return m_at < m_size ? m_data[m_at++] : 0; }

    // A word of raw bytes (no line ends) or one of the pool's.
    std::string word(const char* const* pool, std::size_t count)
    {
        const std::uint8_t kind = byte();
        if (kind < 224)
            return pool[kind % count];
        std::string text;
        const std::size_t length = byte() % 70;
        for (std::size_t i = 0; i < length; ++i) {
            const char c = static_cast<char>(byte());
            text.push_back(c == '\n' || c == '\r' || c == '\0' ? '_' : c);
        }
        return text;
    }
    std::string area()
    {
        static const char* const pool[] = {"A", "B", "C", "Delta", "E_5", "\"F G\"", "v_x", "A"};
        return word(pool, 8);
    }
    std::string category()
    {
        static const char* const pool[] = {"Front", "Rear", "Middle", "c_x"};
        return word(pool, 4);
    }
    std::string map()
    {
        static const char* const pool[] = {"Infantry", "Vehicle", "Tank"};
        return word(pool, 3);
    }
    std::string zone()
    {
        static const char* const pool[] = {"Z1", "Z2", "Bay"};
        return word(pool, 3);
    }
    std::string group()
    {
        static const char* const pool[] = {"Ground", "Water", "Air"};
        return word(pool, 3);
    }
    std::string vehicle()
    {
        static const char* const pool[] = {"Jeep", "Boat", "Infantery", "Plane", "LandingCraft"};
        return word(pool, 5);
    }
    std::string type()
    {
        static const char* const pool[] = {"Flank",   "Base",  "Bridge", "ControlPoint", "North", "East",
                                           "Front",   "Safe",  "Neutral", "Castle"};
        return word(pool, 10);
    }
    std::string status()
    {
        static const char* const pool[] = {"Owned", "Hostile", "Neutral", "Unknown", "Nobody"};
        return word(pool, 5);
    }
    std::string direction()
    {
        static const char* const pool[] = {"LZXMin", "LZZMin", "LZXMax", "LZZMax", "LZUndefined", "-1"};
        return word(pool, 6);
    }
    // A number a level would hold: small, a quarter step, up to a million,
    // or a text that does not read.
    std::string number()
    {
        const std::uint8_t kind = byte();
        char text[32];
        if (kind < 120)
            std::snprintf(text, sizeof text, "%d", static_cast<int>(byte()) - 128);
        else if (kind < 200)
            std::snprintf(text, sizeof text, "%.2f", (static_cast<int>(byte()) * 256 + byte() - 32768) / 4.0);
        else if (kind < 250)
            std::snprintf(text, sizeof text, "%.6g",
                          (static_cast<double>(byte()) * 65536 + byte() * 256 + byte()) / 16777215.0 * 2e6 - 1e6);
        else
            return "x1";
        return text;
    }
    std::string integer()
    {
        const std::uint8_t kind = byte();
        if (kind < 200)
            return std::to_string(static_cast<int>(kind % 36) - 3);
        return std::to_string(static_cast<std::int32_t>(byte() | byte() << 8 | byte() << 16 | byte() << 24));
    }
    std::string flag()
    {
        static const char* const pool[] = {"0", "1", "true"};
        return pool[byte() % 3];
    }
    std::string side()
    {
        static const char* const pool[] = {"1", "2", "0", "3", "-1"};
        return pool[byte() % 5];
    }
    std::string vec2() { return number() + "/" + number(); }
    std::string vec3() { return number() + "/" + number() + "/" + number(); }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_at = 0;
};

bool controlPointAreaActive()
{
    const ai::AIStrategicObject* area = areas().getActiveArea();
    return area && area->isFromControlPoint();
}

// The next line of the script (empty: nothing this step).
std::string nextLine(Reader& in)
{
    const std::string o = "AIStrategicArea.";
    const std::uint8_t op = in.byte() % 56;
    if ((op == 17 || op == 18 || op == 23) && controlPointAreaActive())
        return {};
    switch (op) {
    case 0: case 1: case 2: {
        std::string line = o + "create " + in.area() + " " + in.vec2() + " " + in.vec2() + " " + in.number() + " " +
                           in.number();
        if (in.byte() % 2)
            line += " " + in.category();
        return line;
    }
    case 3: {
        std::string line = o + "createFromControlPoint " + in.area() + " " + in.integer() + " " + in.number();
        if (in.byte() % 2)
            line += " " + in.category();
        return line;
    }
    case 4: return o + "removeActive";
    case 5: case 6: return o + "setActive " + in.area();
    case 7: return o + "addNeighbour " + in.area();
    case 8: return o + "addTwoWayNeighbour " + in.area() + " " + in.area();
    case 9: return o + "setVisible " + in.flag();
    case 10: return o + "drawVehicleSearchRadi " + in.flag();
    case 11: return o + "removeAllNeighbours";
    case 12: return o + "setPosition " + in.vec2();
    case 13: return o + "centerPosition " + in.vec2();
    case 14: return o + "topLeftCorner " + in.vec2();
    case 15: case 16: return o + "addObjectTypeFlag " + in.type();
    case 17: return o + "setObjectTypeFlags " + in.integer();
    case 18: return o + "removeObjectTypeFlag " + in.type();
    case 19: return o + "setStatus " + in.side() + " " + in.status();
    case 20: {
        // Only numbers of the categories there are.
        const int count = std::max(areas().getCategoryCount(), 1);
        return o + "category " + std::to_string(in.byte() % count);
    }
    case 21: return o + "vehicleSearchRadius " + in.number();
    case 22: return o + "setTakeable " + in.side() + " " + in.flag();
    case 23: return o + "removeAllObjectTypeFlags";
    case 24: return o + "basicTemperature " + in.number();
    case 25: case 26: return o + "setOrderPosition " + in.map() + " " + in.vec3();
    case 27: case 28: case 29:
        return o + "addWayPoint " + in.vec3() + " " + in.map() + " " + in.area() + " " + in.area();
    case 30: return o + "removeWayPoint " + in.vec3() + " " + in.map() + " " + in.area() + " " + in.area();
    case 31: return o + "removeClosestWayPoint " + in.vec3();
    case 32: return o + "clearWayPoints " + in.map() + " " + in.area() + " " + in.area();
    case 33: return o + "setWayPointsToDraw " + in.area() + " " + in.area();
    case 34: return o + "clearWaypointToDraw";
    case 35: case 36: return o + "setSide " + in.side();
    case 37: return o + "enableDebug " + in.flag();
    case 38: return o + "addAllowedVehicleGroup " + in.group();
    case 39: case 40: return o + "attachLandingZone " + in.zone();
    case 41: return o + "createNewCategory " + in.category();
    case 42: return o + "showNeighbours " + in.flag();
    case 43: return o + "addAllowedUnit " + in.vehicle();
    case 44: return o + "addExpelledUnit " + in.vehicle();
    case 45: return o + "addLandingZoneUnit " + in.vehicle();
    case 46: case 47:
        return "AILandingZone.createLandingZone " + in.zone() + " " + in.vec2() + " " + in.vec2() + " " + in.number() +
               " " + in.direction();
    case 48: return o + "strategicAreaName " + in.area();
    case 49: return o + "isInside " + in.area() + " " + in.vec2();
    case 50: return o + "getTemperature " + in.side();
    case 51: return o + "getStatus " + in.side();
    case 52: return o + "listOrderPositions";
    case 53: return o + "getObjectTypeFlagMapping";
    case 54: return o + "getNeighbours";
    default: return o + "getCategoryName " + in.integer();
    }
}

bool isError(const std::string& answer)
{
    for (const char* error : {"Unknown object", "Too few", "Too many", "Wrong syntax", "ERROR", "Unauthorised"}) {
        if (answer.find(error) != std::string::npos)
            return true;
    }
    return false;
}

// No number of the file reads as infinite or not a number: its numbers are
// the words and the parts of x/y and x/y/z words; names may hold any
// letters.
bool numbersAreFinite(const std::string& text)
{
    std::istringstream words(text);
    for (std::string word; words >> word;) {
        std::istringstream parts(word);
        for (std::string part; std::getline(parts, part, '/');) {
            std::string lower = part;
            if (!lower.empty() && (lower[0] == '-' || lower[0] == '+'))
                lower.erase(0, 1);
            std::transform(lower.begin(), lower.end(), lower.begin(),
                           [](unsigned char c) { return static_cast<char>(c | 0x20); });
            if (lower == "inf" || lower == "infinity" || lower == "nan")
                return false;
        }
    }
    return true;
}

std::string saveAndRead(World& w)
{
    areas().linkNeighboursAndRefresh();
    const std::string answer = w.harness.line(std::string("AIStrategicArea.saveAll ") + kLevelFolder + " \"\"");
    check(answer == "1", "saveAll answers 1", answer);
    std::ifstream in(rootFolder() + "/" + kLevelFolder + "/AI/StrategicAreas.ai", std::ios::binary);
    const std::string text(std::istreambuf_iterator<char>(in), {});
    check(numbersAreFinite(text), "the file's numbers are finite", text);
    return text;
}

void runFile(World& w, const std::string& text)
{
    freshManagers();
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty())
            continue;
        const std::string answer = w.harness.line(line);
        check(!isError(answer), "a line of a written file runs", line + " -> " + answer + "\n" + text);
    }
}

std::string withoutRoutes(const std::string& text)
{
    std::istringstream in(text);
    std::string line, out;
    while (std::getline(in, line)) {
        if (line.rfind("aiStrategicArea.addWayPoint ", 0) != 0)
            out += line + "\n";
    }
    return out;
}

std::vector<std::string> routes(const std::string& text)
{
    std::istringstream in(text);
    std::string line;
    std::vector<std::string> out;
    while (std::getline(in, line)) {
        if (line.rfind("aiStrategicArea.addWayPoint ", 0) != 0)
            continue;
        std::istringstream words(line);
        std::string command, point, kind, a, b;
        words >> command >> point >> kind >> a >> b;
        out.push_back(point + " " + kind + " " + std::min(a, b) + " " + std::max(a, b));
    }
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    World& w = world();
    freshManagers();
    Reader in(data, size);
    int lines = 0;
    while (!in.done() && lines < 400) {
        const std::string line = nextLine(in);
        ++lines;
        if (line.empty())
            continue;
        const int before = areas().getObjectCount();
        const std::string answer = w.harness.line(line);
        if (line.rfind("AIStrategicArea.create", 0) == 0) {
            if (answer == "0")
                check(areas().getObjectCount() == before, "a refused create leaves no area", line);
            if (answer == "1") {
                check(areas().getObjectCount() == before + 1, "a create adds one area", line);
                // The layer goes with the creation, as in a file.
                w.harness.line("AIStrategicArea.layer " + std::to_string(static_cast<int>(in.byte() % 4) - 1));
            }
        }
    }
    const std::string first = saveAndRead(w);
    runFile(w, first);
    const std::string second = saveAndRead(w);
    check(withoutRoutes(second) == withoutRoutes(first), "the file reads back to the same lines",
          first + "\n----\n" + second);
    check(routes(second) == routes(first), "the file reads back to the same routes", first + "\n----\n" + second);
    runFile(w, second);
    const std::string third = saveAndRead(w);
    check(third == second, "a written file reads back to the same bytes", second + "\n----\n" + third);
    return 0;
}
