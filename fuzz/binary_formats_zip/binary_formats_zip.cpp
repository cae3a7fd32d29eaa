// Fuzz target: the binary content formats read through a mounted zip, as the
// server reads them from a mod's archives. The first bytes choose the format
// (skeleton, bone animation, collision mesh, heightmap height data), whether
// the entry is stored or deflated, and whether its records declare a size
// other than the data's (larger, up to 1 GiB, or smaller); the rest is the
// file. The archive is written and mounted, the file loaded through the
// format's own loader, and the archive unmounted. Properties checked beside
// the crash check: a loaded skeleton or animation gives finite poses and
// samples; a refused load leaves nothing behind (no bones, no frames, no
// collision levels, a zero length).

#include "Animation/BoneAnimation/BoneAnimation.h"
#include "Animation/BoneAnimation/Skeleton.h"
#include "IO/File/IArchive.h"
#include "IO/File/IFileSystem.h"
#include "IO/File/ZipWriter.h"
#include "Physics/CollisionMeshFile.h"
#include "Physics/CollisionMeshTemplate.h"
#include "Physics/HeightmapEditable.h"
#include "support/FuzzSupport.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace {

void put32(std::string& bytes, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + static_cast<std::size_t>(i)] = static_cast<char>(value >> (8 * i));
}

// Writes the archive holding one entry; declared, when not 0, replaces the
// uncompressed size its local and directory records give.
bool writeArchive(const std::string& path, const std::string& name, const std::uint8_t* data, std::size_t size,
                  bool deflated, std::uint32_t declared)
{
    io::ZipWriter writer;
    if (!writer.open(path, false))
        return false;
    writer.setLevel(deflated ? 6 : 0);
    if (!writer.add(name, data, static_cast<std::uint32_t>(size), io::FileTime{}) || !writer.close())
        return false;
    if (declared == 0)
        return true;
    std::string bytes;
    {
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const std::size_t local = bytes.find("PK\x03\x04");
    const std::size_t central = bytes.find("PK\x01\x02");
    if (local == std::string::npos || central == std::string::npos || central + 28 > bytes.size())
        return true;
    put32(bytes, local + 22, declared);
    put32(bytes, central + 24, declared);
    fuzz::writeFile(path, bytes);
    return true;
}

bool finite(const math::Vec3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

void loadSkeleton(const std::string& path)
{
    bool ok = true;
    anim::Skeleton skeleton(path, ok);
    if (!ok) {
        if (skeleton.getBoneCount() != 0)
            fuzz::fail("a refused skeleton kept bones");
        return;
    }
    for (int b = 0; b < skeleton.getBoneCount(); ++b)
        if (!finite(skeleton.getAbsolute(b).getTranslation()))
            fuzz::fail("a loaded skeleton places a bone at a position that is not finite");
}

void loadAnimation(const std::string& path)
{
    anim::BoneAnimation animation;
    if (!animation.load(path)) {
        if (animation.isLoaded() || animation.getFrameCount() != 0 || animation.getLength() != 0.0f)
            fuzz::fail("a refused animation kept frames");
        return;
    }
    const float length = animation.getLength();
    for (int step = 0; step <= 8; ++step)
        for (int bone = 0; bone <= animation.getMaxBone(); ++bone) {
            math::Quat q;
            math::Vec3 p;
            animation.sample(bone, length * static_cast<float>(step) / 8.0f, q, p, 1.0f);
            if (!finite(p) || !std::isfinite(q.x) || !std::isfinite(q.y) || !std::isfinite(q.z) ||
                !std::isfinite(q.w))
                fuzz::fail("a loaded animation samples a value that is not finite");
        }
}

void loadMesh(const std::string& folder)
{
    physics::CollisionGeometries geometries;
    geometries.push_back(std::make_unique<physics::CollisionMeshTemplate>(folder, "input"));
    if (physics::loadCollisionMeshFile(geometries))
        return;
    const physics::CollisionMeshTemplate& kept = *geometries[0];
    for (int sub = 0; sub < kept.getSubGeometryCount(); ++sub)
        for (int type = 0; type < physics::kCollisionLodTypes; ++type)
            if (kept.hasCollisionLod(sub, type))
                fuzz::fail("a refused collision mesh kept a level");
}

void loadHeights(const std::string& path, int side)
{
    auto* heightmap = new physics::HeightmapEditable();
    heightmap->setSize(side, side);
    heightmap->setBitResolution(16);
    heightmap->setScale(math::Vec3(1.0f, 0.01f, 1.0f));
    heightmap->loadHeightData(path);
    for (int i = 0; i <= 8; ++i) {
        const float at = static_cast<float>(side) * static_cast<float>(i) / 8.0f;
        if (!std::isfinite(heightmap->getHeight(at, at * 0.5f)))
            fuzz::fail("a height that is not finite");
    }
    heightmap->release();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::startFileServices();
    if (size > 1 << 20)
        return 0;
    fuzz::InputReader in(data, size);
    const int kind = in.range(0, 3);
    const bool deflated = in.flag();
    std::uint32_t declared = 0;
    switch (in.range(0, 3)) {
    case 1:
        declared = 1u << 30;
        break;
    case 2:
        declared = static_cast<std::uint32_t>(in.restSize() + in.range(1, 100000));
        break;
    case 3:
        declared = static_cast<std::uint32_t>(in.restSize() / 2);
        break;
    default:
        break;
    }
    static const char* const names[] = {"input.skeleton", "input.baf", "input.collisionMesh", "input.raw"};
    const std::string archive = fuzz::scratchFolder() + "input.zip";
    if (!writeArchive(archive, names[kind], in.rest(), in.restSize(), deflated, declared))
        fuzz::fail("the archive could not be written");
    io::IFileManager* files = io::g_fileManager;
    files->setMountingAllowed(true);
    io::IArchive* mounted = files->mountArchive("input.zip", "z", true);
    files->setMountingAllowed(false);
    if (!mounted)
        return 0;
    const std::string path = std::string("z/") + names[kind];
    switch (kind) {
    case 0:
        loadSkeleton(path);
        break;
    case 1:
        loadAnimation(path);
        break;
    case 2:
        loadMesh("z/");
        break;
    default:
        loadHeights(path, 33);
        break;
    }
    files->unmountArchive("input.zip");
    return 0;
}
