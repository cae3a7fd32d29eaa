/*
 * Parses a collision mesh file into a list of geometries, all or nothing: the bytes are decoded
 * into separate templates, and the caller's list is touched after the last of them has parsed. The
 * loaders open the file, read it whole under a size cap and hand the bytes to the parser. After
 * the hand-over, trailing geometries without levels of detail are cut, an empty first sub-geometry
 * is dropped and the steep edges are built. The list must come with a non-null first entry, which
 * also supplies the file's path.
 */
#include "Physics/CollisionMeshFile.h"

#include "Core/DebugMessage.h"
#include "IO/File/Stream.h"
#include "IO/File/StreamReading.h"
#include "Core/ByteStream.h"
#include "Physics/CollisionMeshTemplate.h"

#include <algorithm>

namespace physics {

namespace {
// The largest collision mesh file read.
constexpr std::size_t kMaxCollisionMeshFileBytes = 256u * 1024 * 1024;
} // namespace

bool readCollisionMeshFile(const std::string& fileName, const std::uint8_t* data, std::size_t size,
                           CollisionGeometries& geometries)
{
    if (geometries.empty() || !geometries[0])
        return false;
    // These references survive the resizes below: the vector moves its pointers, not the
    // templates, takeGeometry leaves folder and name alone, and the cut keeps at least one
    // geometry.
    const std::string& folder = geometries[0]->getFolder();
    const std::string& name = geometries[0]->getName();
    core::ByteReader in(data, size);
    std::int32_t major = 0, minor = 0;
    std::uint32_t count = 0;
    std::string error;
    if (!in.i32(major) || !in.i32(minor))
        error = "version";
    else if (!in.count(count, 4))
        error = "geometry count";

    // Every body is read into a template of its own first, so a damaged
    // file changes nothing.
    CollisionGeometries read;
    std::vector<bool> hasLods;
    for (std::uint32_t i = 0; error.empty() && i < count; ++i) {
        auto body = std::make_unique<CollisionMeshTemplate>(folder, name);
        body->setVersion(major, minor);
        bool lods = false;
        if (!body->load(in, true, lods, error))
            break;
        read.push_back(std::move(body));
        hasLods.push_back(lods);
    }
    if (!error.empty()) {
        QV_LOG << "Collision mesh file " << fileName << " is damaged (" << error << "); it was not loaded";
        return false;
    }

    // Geometries objects already asked for have instances bound to them:
    // the cut below keeps those.
    std::size_t inUse = 0;
    // Must run before the loop below, which clears the requested marks. inUse is one past the last
    // requested index: a request on index 2 keeps three geometries.
    for (std::size_t i = 0; i < geometries.size(); ++i)
        if (geometries[i] && geometries[i]->isRequested())
            inUse = i + 1;
    if (geometries.size() < count)
        geometries.resize(count);
    std::size_t failedRun = count;
    for (std::uint32_t i = 0; i < count; ++i) {
        if (!geometries[i])
            geometries[i] = std::make_unique<CollisionMeshTemplate>(folder, name);
        geometries[i]->takeGeometry(*read[i]);
        geometries[i]->setRequested(false);
        // failedRun is where the current run without levels of detail began; count means no run is
        // open. For five geometries with yes, no, yes, no, no it goes 5, 1, 5, 3, 3, and the list
        // is cut to 3.
        if (hasLods[i])
            failedRun = count;
        else if (failedRun == count)
            failedRun = i;
    }
    // Trailing geometries without any level of detail are cut, unless every
    // geometry is such.
    if (failedRun > 0 && failedRun < count)
        geometries.resize(std::max(failedRun, inUse));
    bool anyFirst = false;
    for (const auto& g : geometries)
        if (g && g->hasLods(0))
            anyFirst = true;
    // Sub-geometry 0 is dropped from the whole list or not at all, so an index still names the
    // same sub-geometry in each geometry.
    if (!anyFirst)
        for (const auto& g : geometries)
            if (g)
                g->dropFirstSubGeometry();
    geometries[0]->buildSteepEdges();
    return true;
}

bool loadCollisionMeshFile(const std::string& fileName, CollisionGeometries& geometries, bool* opened)
{
    if (opened)
        *opened = false;
    if (geometries.empty() || !geometries[0])
        return false;
    io::FileHandle file;
    if (!file.open(fileName, io::FileOpenMode::OpenExisting, io::FileAccess::Read))
        return false;
    // Set before reading, so a caller can tell a refused file (true) from a missing one (false)
    // when the result is false.
    if (opened)
        *opened = true;
    // Read to the stream's end: the size an archive entry declares is not
    // trusted for the allocation.
    std::vector<std::uint8_t> bytes;
    const io::ReadToEndResult result = io::readToEnd(*file.get(), kMaxCollisionMeshFileBytes, bytes);
    file.close();
    if (result == io::ReadToEndResult::TooLarge) {
        QV_LOG << "Collision mesh file " << fileName << " is larger than "
               << kMaxCollisionMeshFileBytes / (1024 * 1024) << " MB; it was not loaded";
        return false;
    }
    return readCollisionMeshFile(fileName, bytes.data(), bytes.size(), geometries);
}

bool loadCollisionMeshFile(CollisionGeometries& geometries)
{
    if (geometries.empty() || !geometries[0])
        return false;
    return loadCollisionMeshFile(geometries[0]->getFolder() + geometries[0]->getName() + ".collisionMesh",
                                 geometries);
}

} // namespace physics
