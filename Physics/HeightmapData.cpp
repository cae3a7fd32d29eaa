// The heightmap's data files: headerless height (".raw") and material
// (".mat") files read and written through the file manager.

#include "Physics/Heightmap.h"

#include "Core/DebugMessage.h"
#include "IO/File/Stream.h"

#include <algorithm>

namespace physics {

namespace {

constexpr std::uint32_t kHighestSample = 65280;
constexpr std::uint8_t kDefaultLoadedMaterial = 99;

// Reads up to size bytes of the file into buffer; the count read.
std::size_t readDataFile(const std::string& name, std::uint8_t* buffer, std::size_t size)
{
    io::FileHandle file;
    if (!file.open(name, io::FileOpenMode::OpenExisting, io::FileAccess::Read))
        return 0;
    std::size_t done = 0;
    while (done < size) {
        const auto chunk = static_cast<std::uint32_t>(std::min<std::size_t>(size - done, 1u << 30));
        const std::uint32_t got = file.read(buffer + done, chunk);
        done += got;
        if (got < chunk)
            break;
    }
    file.close();
    return done;
}

void reportShortFile(const std::string& name, std::size_t expected, std::size_t actual)
{
    QV_DEBUG_MESSAGE(core::DLLog, "") << "Terrain data file \"" << name << "\" is missing or short: expected "
                                      << expected << " bytes, read " << actual;
}

} // namespace

void Heightmap::loadHeightData(const std::string& name)
{
    m_samples.clear();
    m_heightFileName = name;
    // The buffer keeps its full size whatever the file holds; what it lacks
    // stays 0.
    if (allocateSamples()) {
        const std::size_t expected = m_samples.size();
        const std::size_t actual = readDataFile(name, m_samples.data(), expected);
        if (actual != expected)
            reportShortFile(name, expected, actual);
        if (m_bits == 16)
            for (std::size_t i = 0; i + 1 < m_samples.size(); i += 2)
                if (rawSample(i / 2) > kHighestSample)
                    storeSample(i / 2, kHighestSample);
    }
    buildPyramid();
    if (m_materials.empty())
        allocateMaterials(kDefaultLoadedMaterial);
}

void Heightmap::loadMaterialData(const std::string& name)
{
    m_materials.clear();
    if (!allocateMaterials(0))
        return;
    const std::size_t expected = m_materials.size();
    const std::size_t actual = readDataFile(name, m_materials.data(), expected);
    if (actual != expected)
        reportShortFile(name, expected, actual);
}

bool Heightmap::writeDataFile(const std::string& name, const std::vector<std::uint8_t>& bytes)
{
    io::FileHandle file;
    if (!file.open(name, io::FileOpenMode::CreateAlways, io::FileAccess::Write))
        return false;
    std::size_t done = 0;
    bool ok = true;
    while (done < bytes.size()) {
        const auto chunk = static_cast<std::uint32_t>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
        const std::uint32_t put = file.write(bytes.data() + done, chunk);
        done += put;
        if (put < chunk) {
            ok = false;
            break;
        }
    }
    return file.close() && ok;
}

bool Heightmap::saveHeightData(const std::string&)
{
    return false;
}

bool Heightmap::saveMaterialData(const std::string&)
{
    return false;
}

} // namespace physics
