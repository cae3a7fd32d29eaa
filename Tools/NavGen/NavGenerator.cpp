// The generator's run: arguments, inputs, bounds, one surface per map and
// the all-or-nothing write of the outputs.

#include "Tools/NavGen/NavGenerator.h"

#include "Tools/NavGen/GtsMesh.h"
#include "Tools/NavGen/NavGenConfig.h"
#include "Tools/NavGen/NavToolFiles.h"
#include "Tools/NavGen/SpanField.h"
#include "Tools/NavGen/WalkableSurface.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <system_error>

namespace navgen {

namespace fs = std::filesystem;

namespace {

// Accepts the text only when from_chars uses all of it, so "2", "0.5" and "1e2" pass while "", "
// 2", "+2" and "2m" fail. from_chars also takes "inf" and "nan", which isfinite() turns away. The
// value may have been written even when the answer is false, as with "2m".
bool parseDouble(const std::string& text, double& value)
{
    const char* begin = text.data();
    const char* end = begin + text.size();
    const auto result = std::from_chars(begin, end, value);
    return !text.empty() && result.ec == std::errc() && result.ptr == end && std::isfinite(value);
}

// A map name becomes a file name: 1 to 63 bytes, no separator, no "..",
// no control character.
bool isMapName(const std::string& name)
{
    if (name.empty() || name.size() > 63 || name.find("..") != std::string::npos)
        return false;
    // The byte is unsigned so that UTF-8 bytes from 0x80 up pass; as signed char they could be
    // negative and count as control characters.
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7F || c == '/' || c == '\\')
            return false;
    return true;
}

bool readFile(const fs::path& path, std::string& bytes, std::string& error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path.string() + ": cannot be opened";
        return false;
    }
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) {
        error = path.string() + ": read failed";
        return false;
    }
    return true;
}

// One level's data, read once and then shared unchanged by every map. The bounds cover the solid
// meshes in x and z and start inverted, so the first vertex sets all four; if there is no vertex,
// minX stays above maxX.
struct LevelInput {
    NavGenConfig config;
    std::vector<GtsMesh> solid;
    std::vector<GtsMesh> water;
    double minX = std::numeric_limits<double>::max();
    double minZ = std::numeric_limits<double>::max();
    double maxX = std::numeric_limits<double>::lowest();
    double maxZ = std::numeric_limits<double>::lowest();
};

bool readLevel(const fs::path& meshes, LevelInput& level, std::string& error)
{
    std::string text;
    const fs::path configPath = meshes / "config.dat";
    if (!readFile(configPath, text, error))
        return false;
    std::string fault;
    if (!parseNavGenConfig(text, level.config, fault)) {
        error = configPath.string() + ": " + fault;
        return false;
    }
    const fs::path areaPath = meshes / "CombatArea.dat";
    std::vector<std::array<double, 2>> area;
    if (!readFile(areaPath, text, error))
        return false;
    if (!parseCombatArea(text, area, fault)) {
        error = areaPath.string() + ": " + fault;
        return false;
    }
    // Sizes first: the input is bounded before any mesh is read.
    std::vector<std::string> solidNames{"Ground"};
    // Destructible meshes are joined to the solid ones and rasterized like them. Ladders go into
    // neither list, so their files are not opened.
    solidNames.insert(solidNames.end(), level.config.meshes.begin(), level.config.meshes.end());
    solidNames.insert(solidNames.end(), level.config.destructibleMeshes.begin(),
                      level.config.destructibleMeshes.end());
    std::vector<std::string> waterNames = level.config.waterMeshes;
    unsigned long long total = 0;
    for (const std::vector<std::string>* names : {&solidNames, &waterNames})
        for (const std::string& name : *names) {
            const fs::path path = meshes / (name + ".gts");
            std::error_code ec;
            const auto size = fs::file_size(path, ec);
            // The check must come before the sum: on failure file_size() returns the largest value
            // of its type, which is no size.
            if (ec) {
                error = path.string() + ": cannot be opened";
                return false;
            }
            total += size;
            // The sum runs over both lists, and a mesh listed twice counts twice. With 200 MiB of
            // solid meshes, water files of 56 MiB still fit, and one byte more fails at the file
            // that brings it.
            if (total > kMaxInputBytes) {
                error = "bound: the .gts input passes " + std::to_string(kMaxInputBytes >> 20) + " MiB at " +
                        path.string();
                return false;
            }
        }
    auto readMesh = [&](const std::string& name, GtsMesh& mesh) {
        const fs::path path = meshes / (name + ".gts");
        std::string bytes;
        if (!readFile(path, bytes, error))
            return false;
        if (!readGtsMesh(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), mesh, fault)) {
            error = path.string() + ": " + fault;
            return false;
        }
        return true;
    };
    level.solid.resize(solidNames.size());
    for (std::size_t i = 0; i < solidNames.size(); ++i) {
        if (!readMesh(solidNames[i], level.solid[i]))
            return false;
        // Only solid vertices widen the grid; water beyond it is clipped when it is rasterized.
        // Heights are left out, since the grid has columns in x and z alone.
        for (const auto& v : level.solid[i].vertices) {
            level.minX = std::min(level.minX, v[0]);
            level.maxX = std::max(level.maxX, v[0]);
            level.minZ = std::min(level.minZ, v[2]);
            level.maxZ = std::max(level.maxZ, v[2]);
        }
    }
    level.water.resize(waterNames.size());
    for (std::size_t i = 0; i < waterNames.size(); ++i)
        if (!readMesh(waterNames[i], level.water[i]))
            return false;
    if (level.minX > level.maxX) {
        error = (meshes / "Ground.gts").string() + ": no solid geometry to walk on";
        return false;
    }
    return true;
}

// Builds one map in a span field of its own: checks the grid's size, adds the solid triangles,
// then the water, and hands the field to buildWalkableSurface(). The level is const, so each map
// starts from the same input; faults get the map's name in front.
bool buildMap(const LevelInput& level, const MapRequest& map, const NavGenOptions& options,
              std::vector<SurfaceIsland>& islands, std::string& error)
{
    const bool infantry = map.kind == MapKind::Infantry;
    // Zero stands for "not given"; the command line cannot set it, since values below kMinCell are
    // refused there.
    const double cell = options.cell > 0.0 ? options.cell : (infantry ? 1.0 : 2.0);
    // The grid's size is checked from the extent before anything is
    // allocated for it.
    const double cellsX = std::floor((level.maxX - level.minX) / cell) + 1.0;
    const double cellsZ = std::floor((level.maxZ - level.minZ) / cell) + 1.0;
    if (cellsX > kMaxGridCells || cellsZ > kMaxGridCells) {
        error = "bound: map " + map.name + " needs a grid of " + std::to_string(static_cast<long long>(cellsX)) +
                " x " + std::to_string(static_cast<long long>(cellsZ)) + " cells at --cell " + std::to_string(cell) +
                ", more than " + std::to_string(kMaxGridCells) + " x " + std::to_string(kMaxGridCells);
        return false;
    }
    const MoverParameters& mover = infantry ? level.config.infantry : level.config.vehicle;
    // The mover's step height doubles as the field's merge height. The field is owned here until
    // it is moved into buildWalkableSurface() and must not be used after that.
    auto field = std::make_unique<SpanField>(level.minX, level.minZ, cell, static_cast<int>(cellsX),
                                             static_cast<int>(cellsZ), mover.maxSlope, mover.stepHeight);
    for (const GtsMesh& mesh : level.solid)
        for (const auto& t : mesh.triangles)
            if (!field->addTriangle(mesh.vertices[t[0]], mesh.vertices[t[1]], mesh.vertices[t[2]], error)) {
                error = "bound: map " + map.name + ": " + error;
                return false;
            }
    for (const GtsMesh& mesh : level.water)
        for (const auto& t : mesh.triangles)
            field->addWaterTriangle(mesh.vertices[t[0]], mesh.vertices[t[1]], mesh.vertices[t[2]]);
    SurfaceOptions surface;
    surface.mover = mover;
    surface.maxWaterDepth = level.config.maxWaterDepth;
    surface.waterLevel = level.config.waterLevel;
    surface.clusterSize = options.clusterSize;
    surface.keyPoints = infantry ? level.config.infantryKeyPoints : level.config.vehicleKeyPoints;
    if (!buildWalkableSurface(std::move(field), surface, islands, error)) {
        error = "bound: map " + map.name + ": " + error;
        return false;
    }
    return true;
}

} // namespace

// Goes through the arguments once, in any order, and starts from default options, so earlier
// contents are lost. A repeated --cell or --cluster overrides the one before it. After false the
// options may be half filled.
bool parseNavGenArguments(const std::vector<std::string>& args, NavGenOptions& options, std::string& error)
{
    options = NavGenOptions{};
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next argument and moves `i` past it, whatever it looks like: in "--cell -1"
        // the "-1" is a value and fails the range check, not an unknown option. `a` stays bound to
        // the option itself, for the messages.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                error = a + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--map") {
            if (!value(v))
                return false;
            // The last "=" splits the value, so a name may hold one: "a=b=vehicle" is map "a=b" of
            // kind "vehicle". Without "=" the kind stays empty and is refused below.
            const std::size_t eq = v.rfind('=');
            const std::string name = eq == std::string::npos ? v : v.substr(0, eq);
            const std::string kind = eq == std::string::npos ? std::string() : v.substr(eq + 1);
            if (!isMapName(name)) {
                error = "--map " + v + ": a map name is 1 to 63 bytes without \"/\", \"\\\", \"..\" or control characters";
                return false;
            }
            if (kind != "infantry" && kind != "vehicle") {
                error = "--map " + v + ": the kind is \"infantry\" or \"vehicle\"";
                return false;
            }
            // Two maps of one name would write the same output files, even if their kinds differ.
            for (const MapRequest& m : options.maps)
                if (m.name == name) {
                    error = "--map " + v + ": map " + name + " named twice";
                    return false;
                }
            // Tested before the push, so the sixteenth map is taken and the seventeenth refused.
            if (static_cast<int>(options.maps.size()) == kMaxMaps) {
                error = "bound: more than " + std::to_string(kMaxMaps) + " maps";
                return false;
            }
            options.maps.push_back({name, kind == "infantry" ? MapKind::Infantry : MapKind::Vehicle});
        } else if (a == "--cell") {
            if (!value(v))
                return false;
            if (!parseDouble(v, options.cell) || options.cell > 1000.0) {
                error = "--cell " + v + ": not a number of metres up to 1000";
                return false;
            }
            if (options.cell < kMinCell) {
                error = "bound: --cell " + v + " is below " + std::to_string(kMinCell) + " m";
                return false;
            }
        } else if (a == "--cluster") {
            if (!value(v))
                return false;
            if (!parseDouble(v, options.clusterSize) || options.clusterSize <= 0.0 || options.clusterSize > 1.0e5) {
                error = "--cluster " + v + ": not a number of metres above 0 and up to 100000";
                return false;
            }
        } else if (!a.empty() && a[0] == '-') {
            // Tested before the folder, so a folder whose name begins with "-" has to be given as
            // "./-name".
            error = "unknown option " + a;
            return false;
        } else if (options.levelFolder.empty()) {
            options.levelFolder = a;
        } else {
            error = "a second level folder " + a;
            return false;
        }
    }
    if (options.levelFolder.empty()) {
        error = "usage: qv_navgen LEVEL_FOLDER --map NAME=infantry|vehicle [--map ...] [--cell M] [--cluster M]";
        return false;
    }
    if (options.maps.empty()) {
        error = "no --map given";
        return false;
    }
    return true;
}

bool runNavGen(const NavGenOptions& options, std::string& error)
{
    std::vector<NavGenFigures> figures;
    return runNavGen(options, error, figures);
}

// Reads the level first, then builds each map and writes its three files under temporary names,
// and renames them only after the last map is written. `figures` gets one entry per built map, in
// the order of the options; after a fault it holds those built so far.
bool runNavGen(const NavGenOptions& options, std::string& error, std::vector<NavGenFigures>& figures)
{
    figures.clear();
    const fs::path level(options.levelFolder);
    LevelInput input;
    if (!readLevel(level / "GTSData" / "Meshes", input, error))
        return false;
    const fs::path output = level / "GTSData" / "Output";
    std::error_code ec;
    fs::create_directories(output, ec);
    // The result is judged by `ec`, since create_directories() also returns false when the folder
    // already exists.
    if (ec) {
        error = output.string() + ": cannot be created (" + ec.message() + ")";
        return false;
    }
    std::vector<std::pair<fs::path, fs::path>> written; // temporary, final
    // Removes every temporary recorded so far. A name with no file behind it is no error for
    // remove(), so it may run at any stage.
    auto discard = [&]() {
        for (const auto& [temporary, final] : written)
            fs::remove(temporary, ec);
    };
    for (const MapRequest& map : options.maps) {
        std::vector<SurfaceIsland> islands;
        if (!buildMap(input, map, options, islands, error)) {
            discard();
            return false;
        }
        NavGenFigures f;
        f.islands = static_cast<int>(islands.size());
        for (const SurfaceIsland& island : islands)
            f.triangles += static_cast<long long>(island.cells.size()) * 2;
        figures.push_back(f);
        for (const char* extension : {".qti", ".cls", ".vbf"}) {
            const fs::path final = output / (map.name + extension);
            const fs::path temporary = output / (map.name + extension + ".tmp");
            // Recorded before it is opened, so that discard() also removes a file that was created
            // but not finished.
            written.emplace_back(temporary, final);
            ToolFileWriter out(temporary.string());
            if (!out.isOpen()) {
                error = temporary.string() + ": cannot be opened for writing";
                discard();
                return false;
            }
            const std::string ext = extension;
            if (ext == ".qti")
                writeQti(islands, out);
            else if (ext == ".cls")
                writeCls(islands, out);
            else
                writeVbf(islands, out);
            // The writers return nothing; a failed write anywhere in the file shows up here. The
            // file is closed by then, so discard() does not meet an open one.
            if (!out.close()) {
                error = temporary.string() + ": write failed";
                discard();
                return false;
            }
        }
    }
    for (const auto& [temporary, final] : written) {
        fs::rename(temporary, final, ec);
        if (ec) {
            // The message is taken before discard(), which reuses `ec`.
            error = final.string() + ": cannot be replaced (" + ec.message() + ")";
            discard();
            return false;
        }
    }
    return true;
}

} // namespace navgen
