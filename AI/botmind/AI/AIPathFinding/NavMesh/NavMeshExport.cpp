// Exporting the level's meshes and parameters for the offline generator.

#include "AI/AIPathFinding/NavMesh/NavMeshExport.h"

#include "Core/ByteStream.h"
#include "IO/File/IFileSystem.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <sstream>

namespace ai {

namespace {

// Replaces the file safely; false when it cannot be written.
bool replaceFile(const std::string& path, const std::string& bytes)
{
    // Without a file manager nothing is written and the caller gets false, so an export with no
    // file system set up reports a failure.
    io::IFileManager* files = io::g_fileManager;
    return files != nullptr &&
           files->writeFile(path, bytes.data(), static_cast<std::uint32_t>(bytes.size()), true);
}

// An object name as one token: white space and control characters as "_".
std::string plainName(const std::string& name)
{
    // The name shares a "config.dat" line with a mesh name, one space between them. "Big House"
    // becomes "Big_House", and an empty name becomes "_", so the line keeps exactly two tokens.
    std::string out = name;
    for (char& c : out) {
        // Where char is signed, a byte from 0x80 up would be negative and pass the test below as a
        // control character. The cast keeps such bytes, as in UTF-8 names, unchanged.
        const unsigned char u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u == 0x7F)
            c = '_';
    }
    return out.empty() ? std::string("_") : out;
}

// The stream's default notation: six significant digits.
std::string number(double value)
{
    std::ostringstream out;
    // A new stream takes the program's global locale, which may use a decimal comma or group
    // digits. The classic locale rules that out: 1234567 gives "1.23457e+06" and 0.1f gives "0.1".
    out.imbue(std::locale::classic());
    out << value;
    return out.str();
}

// The count line is written even for an empty list and tells how many "x y z" lines follow it.
void keyPointLines(std::string& text, const char* label, const std::vector<math::Vec3>& points)
{
    text += std::string(label) + ": " + std::to_string(points.size()) + "\n";
    for (const math::Vec3& p : points)
        text += number(p.x) + " " + number(p.y) + " " + number(p.z) + "\n";
}

// Shared body of both public exports: collect the geometry, triangulate and write the ground, fill
// the remaining level data, then hand over to exportMeshes. Null corners mean the whole level;
// otherwise they point to two opposite corners, whose y is the world's z.
bool exportLevel(const std::string& levelFolder, const std::vector<math::Vec3>& infantryKeyPoints,
                 IAIObjectEnvironment& environment, IAITerrain& terrain, const NavExportSettings& settings,
                 const math::Vec2* corners)
{
    NavExportLevel level;
    AIAreaRectangle areas;
    std::vector<AIGeometryRecord> spawners;
    std::vector<AIMeshRecord> walkable;
    bool collected;
    if (corners != nullptr) {
        // The corners may come in either order, so each axis is sorted. (10, -5) and (-3, 8) give
        // x from -3 to 10 and z from -5 to 8, while the huge height range keeps height from
        // excluding anything.
        const math::Vec3 lo(std::min(corners[0].x, corners[1].x), -1.0e9f, std::min(corners[0].y, corners[1].y));
        const math::Vec3 hi(std::max(corners[0].x, corners[1].x), 1.0e9f, std::max(corners[0].y, corners[1].y));
        collected = environment.collectGeometryInBox(lo, hi, areas, level.staticObjects, spawners, level.destructibles,
                                                     level.ladders, walkable);
    } else {
        collected = environment.collectLevelGeometry(areas, level.staticObjects, spawners, level.destructibles,
                                                     level.ladders, walkable);
    }
    if (!collected)
        return false;
    // The terrain over the combat areas' rectangle, or the whole terrain
    // when there is none.
    AITerrainClip clip;
    // A rectangle with a minimum above its maximum counts as no combat area. One of zero width or
    // depth still counts as an area.
    if (areas.minX <= areas.maxX && areas.minZ <= areas.maxZ)
        clip = AITerrainClip{areas.minX, areas.minZ, areas.maxX, areas.maxZ};
    else
        clip = AITerrainClip{static_cast<float>(terrain.getMinX()), static_cast<float>(terrain.getMinZ()),
                             static_cast<float>(terrain.getMaxX()), static_cast<float>(terrain.getMaxZ())};
    AITerrainVertices vertices;
    AITerrainEdges edges;
    AITerrainTriangles triangles;
    if (corners != nullptr)
        terrain.triangulate(clip, corners[0], corners[1], vertices, edges, triangles);
    else
        terrain.triangulateHeightmap(clip, vertices, edges, triangles);
    const std::string folder = gtsMeshFolder(levelFolder);
    // The ground is written first, so if it fails, the object meshes and both text files of an
    // earlier export stay untouched.
    if (!writeGTSMesh(vertices, edges, triangles, folder + "Ground.gts"))
        return false;
    level.waterLevel = terrain.getDefaultLevel();
    level.infantryKeyPoints = infantryKeyPoints;
    environment.getMobileSpawnerPositions(level.vehicleKeyPoints);
    std::list<math::Vec2> outline;
    environment.getFirstAreaPoints(outline);
    // The environment fills a list, while the level keeps a vector; the order of the outline
    // points is preserved.
    level.combatArea.assign(outline.begin(), outline.end());
    return exportMeshes(folder, level, settings);
}

} // namespace

std::string gtsMeshName(const char* prefix, int number)
{
    // Sixteen characters hold any 32-bit int with its sign and the terminator. Number 7 after
    // "Object" gives "Object00007", and 123456 keeps all its digits, as "Object123456".
    char digits[16];
    std::snprintf(digits, sizeof digits, "%05d", number);
    return std::string(prefix) + digits;
}

// The result ends in a slash because callers append the file name directly.
std::string gtsMeshFolder(const std::string& levelFolder) { return levelFolder + "/GTSData/Meshes/"; }

// Binary layout: the three counts, then vertices, edges and faces, each block led by one zero
// integer per element. A single triangle (3 vertices, 3 edges, 1 face) takes 12 + 12 + 72 + 12 +
// 24 + 4 + 12 = 148 bytes.
bool writeGTSMesh(const AITerrainVertices& vertices, const AITerrainEdges& edges, const AITerrainTriangles& triangles,
                  const std::string& path)
{
    const std::int64_t V = static_cast<std::int64_t>(vertices.size());
    const std::int64_t E = static_cast<std::int64_t>(edges.size());
    // The counts are stored as 32-bit signed integers, so a larger list is refused before anything
    // is narrowed.
    if (V > INT32_MAX || E > INT32_MAX || triangles.size() > static_cast<std::size_t>(INT32_MAX))
        return false;
    core::ByteWriter out;
    out.i32(static_cast<std::int32_t>(V));
    out.i32(static_cast<std::int32_t>(E));
    out.i32(static_cast<std::int32_t>(triangles.size()));
    for (std::int64_t i = 0; i < V; ++i)
        out.i32(0);
    for (const math::Vec3& v : vertices) {
        out.f64(v.x);
        out.f64(v.y);
        out.f64(v.z);
    }
    for (std::int64_t i = 0; i < E; ++i)
        out.i32(0);
    for (const AITerrainEdge& e : edges) {
        // Indices count from zero: with 4 vertices, 0 to 3 pass and 4 fails. Returning here drops
        // only the memory buffer, so a file already at the path keeps its contents.
        if (e.first < 0 || e.first >= V || e.second < 0 || e.second >= V)
            return false;
        out.i32(e.first);
        out.i32(e.second);
    }
    for (std::size_t i = 0; i < triangles.size(); ++i)
        out.i32(0);
    for (const AITerrainTriangle& t : triangles)
        for (int e : t.edges) {
            // A face names edges, not vertices, so its indices are held against the edge count.
            if (e < 0 || e >= E)
                return false;
            out.i32(e);
        }
    // The file is touched only now, after all indices have passed.
    return replaceFile(path, out.data());
}

bool writeGTSMesh(const AIMeshRecord& mesh, const std::string& path)
{
    // The record's faces are copied into the container type that the other overload takes;
    // vertices and edges are passed on as they are.
    return writeGTSMesh(mesh.vertices, mesh.edges, AITerrainTriangles(mesh.triangles.begin(), mesh.triangles.end()),
                        path);
}

bool exportMeshes(const std::string& folder, const NavExportLevel& level, const NavExportSettings& settings)
{
    std::string config;
    // The items are written in a fixed order, one "label: value" line each.
    auto item = [&](const char* label, double value) { config += std::string(label) + ": " + number(value) + "\n"; };
    item("MaxSlopeInfantry", settings.infantry.maxSlope);
    item("MaxSlopeVehicle", settings.vehicle.maxSlope);
    item("RadiusInfantry", settings.infantry.radius);
    item("RadiusVehicle", settings.vehicle.radius);
    item("HeadClearanceInfantry", settings.infantry.headClearance);
    item("HeadClearanceVehicle", settings.vehicle.headClearance);
    item("AllowedThresholdHeightInfantry", settings.infantry.allowedThresholdHeight);
    item("AllowedThresholdHeightVehicle", settings.vehicle.allowedThresholdHeight);
    item("MaxWaterDepth", settings.maxWaterDepth);
    item("WaterLevel", level.waterLevel);
    keyPointLines(config, "Infantry_NumberOfKeyPoints", level.infantryKeyPoints);
    keyPointLines(config, "Vehicle_NumberOfKeyPoints", level.vehicleKeyPoints);

    // Becomes false at the first mesh that fails and stays so, while the loops go on with the
    // remaining meshes.
    bool ok = true;
    // Stands in for a mesh that an object lacks. It is static so that the reference meshOf returns
    // stays valid, and it gives a file of three zero counts, 12 bytes, which keeps the numbering
    // complete.
    static const AIMeshRecord kNoMesh;
    auto meshOf = [](const std::vector<AIMeshRecord>& meshes, std::size_t i) -> const AIMeshRecord& {
        return i < meshes.size() ? meshes[i] : kNoMesh;
    };
    config += "NumberOfMeshes: " + std::to_string(level.staticObjects.size()) + "\n";
    for (std::size_t i = 0; i < level.staticObjects.size(); ++i) {
        const AIGeometryRecord& object = level.staticObjects[i];
        const std::string name = gtsMeshName("Object", static_cast<int>(i));
        // The box is tried only after the object's own mesh was written. The write stands left of
        // "&& ok" so that an earlier failure does not skip it.
        if (writeGTSMesh(meshOf(object.meshes, 0), folder + name + ".gts"))
            ok = writeGTSMesh(meshOf(object.meshes, 1), folder + gtsMeshName("ObjectBB", static_cast<int>(i)) + ".gts") && ok;
        else
            ok = false;
        // The line is added even when the mesh failed, so the number of lines matches the count
        // above them and line i belongs to number i.
        config += name + " " + plainName(object.templateName) + "\n";
    }
    config += "NumberOfDestructableMeshes: " + std::to_string(level.destructibles.size()) + "\n";
    for (std::size_t i = 0; i < level.destructibles.size(); ++i) {
        const AIDestroyableGeometry& object = level.destructibles[i];
        const std::string name = gtsMeshName("ObjectDestr", static_cast<int>(i));
        ok = writeGTSMesh(object.box, folder + name + ".gts") && ok;
        // The flag follows the mesh name as a second token: "IW" for a nonzero value, "INW" for
        // zero.
        config += name + (object.initiallyWalkable != 0 ? " IW\n" : " INW\n");
    }
    config += "NumberOfWaterMeshes: " + std::to_string(level.waterMeshes.size()) + "\n";
    for (std::size_t i = 0; i < level.waterMeshes.size(); ++i) {
        const std::string name = gtsMeshName("ObjectWaterMesh", static_cast<int>(i));
        ok = writeGTSMesh(level.waterMeshes[i], folder + name + ".gts") && ok;
        config += name + "\n";
    }
    config += "NumberOfLadders: " + std::to_string(level.ladders.size()) + "\n";
    for (std::size_t i = 0; i < level.ladders.size(); ++i) {
        const AIGeometryRecord& ladder = level.ladders[i];
        const std::string name = gtsMeshName("Ladder", static_cast<int>(i));
        if (writeGTSMesh(meshOf(ladder.meshes, 0), folder + name + ".gts"))
            ok = writeGTSMesh(meshOf(ladder.meshes, 1), folder + gtsMeshName("LaddertBB", static_cast<int>(i)) + ".gts") && ok;
        else
            ok = false;
        config += name + " " + plainName(ladder.templateName) + "\n";
    }

    // Stale files of an earlier, larger export.
    io::IFileManager* files = io::g_fileManager;
    if (files != nullptr) {
        int objects = static_cast<int>(level.staticObjects.size());
        int destructibles = static_cast<int>(level.destructibles.size());
        int ladders = static_cast<int>(level.ladders.size());
        // The counters start just past the new lists and advance together until a round removes
        // nothing. If 10 objects were exported before and 7 now, numbers 7, 8 and 9 are removed
        // and the round for 10 ends the loop.
        for (bool removed = true; removed; ++objects, ++destructibles, ++ladders) {
            removed = false;
            const std::string stale[5] = {
                gtsMeshName("Object", objects), gtsMeshName("ObjectBB", objects),
                gtsMeshName("ObjectDestr", destructibles), gtsMeshName("Ladder", ladders),
                gtsMeshName("LaddertBB", ladders)};
            for (const std::string& name : stale) {
                const std::string path = folder + name + ".gts";
                // A file that cannot be deleted does not count as removed, and its failure does
                // not change the result of the export.
                if (files->exists(path) && files->deleteFile(path))
                    removed = true;
            }
        }
    }

    // Written after the meshes it lists, and also when some of them failed. If this write fails,
    // "CombatArea.dat" is not attempted.
    if (!replaceFile(folder + "config.dat", config))
        return false;
    std::string area = std::to_string(level.combatArea.size()) + "\n";
    for (const math::Vec2& p : level.combatArea)
        area += number(p.x) + " " + number(p.y) + "\n";
    if (!replaceFile(folder + "CombatArea.dat", area))
        return false;
    return ok;
}

bool exportGTSMeshes(const std::string& levelFolder, const std::vector<math::Vec3>& infantryKeyPoints,
                     IAIObjectEnvironment& environment, IAITerrain& terrain, const NavExportSettings& settings)
{
    // Null corners select the collection of the whole level.
    return exportLevel(levelFolder, infantryKeyPoints, environment, terrain, settings, nullptr);
}

bool exportGTSMeshesWithinBoundary(const std::string& levelFolder, const std::vector<math::Vec3>& infantryKeyPoints,
                                   IAIObjectEnvironment& environment, IAITerrain& terrain,
                                   const NavExportSettings& settings, const math::Vec2& corner1,
                                   const math::Vec2& corner2)
{
    // The two corners are put side by side because exportLevel takes them as one pointer; the
    // array outlives the call.
    const math::Vec2 corners[2] = {corner1, corner2};
    return exportLevel(levelFolder, infantryKeyPoints, environment, terrain, settings, corners);
}

} // namespace ai
