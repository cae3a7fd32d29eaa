// The heightmap's data files: headerless height (".raw") and material
// (".mat") files read and written through the file manager.

#include "Physics/Heightmap.h"

#include "Core/DebugMessage.h"
#include "IO/File/Stream.h"

#include <algorithm>

namespace physics {

namespace {

// Upper limit for loaded 16-bit samples; loadHeightData lowers anything above it to this value.
constexpr std::uint32_t kHighestSample = 65280;
// Material given to the whole heightmap when heights are loaded and no materials exist yet.
constexpr std::uint8_t kDefaultLoadedMaterial = 99;

// Reads up to size bytes of the open file into buffer; the count read.
std::size_t readDataFile(io::FileHandle& file, std::uint8_t* buffer, std::size_t size)
{
    std::size_t done = 0;
    while (done < size) {
        // Reads in pieces of at most 2^30 bytes, because a single read takes a 32-bit count while
        // the total is a size_t.
        const auto chunk = static_cast<std::uint32_t>(std::min<std::size_t>(size - done, 1u << 30));
        const std::uint32_t got = file.read(buffer + done, chunk);
        done += got;
        // A piece that comes back short means the end of the file or a failed read, so the loop
        // stops instead of asking again.
        if (got < chunk)
            break;
    }
    // Closes the caller's handle, which must not be read from afterwards.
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
    freeSamples();
    m_heightFileName = name;
    m_heightFileMissing = false;
    // A file that is there fills a buffer of the full size (what a short
    // file lacks stays 0); a missing file gets no buffer: its heights read 0.
    io::FileHandle file;
    if (!file.open(name, io::FileOpenMode::OpenExisting, io::FileAccess::Read)) {
        reportShortFile(name, sampleByteCount(), 0);
        m_heightFileMissing = true;
    } else if (allocateSamples()) {
        const std::size_t expected = m_samples.size();
        const std::size_t actual = readDataFile(file, m_samples.data(), expected);
        if (actual != expected)
            reportShortFile(name, expected, actual);
        // Has to run before buildPyramid, so that the pyramid is built from the limited values: a
        // sample of 65535 is stored as 65280 first.
        if (m_bits == 16)
            for (std::size_t i = 0; i + 1 < m_samples.size(); i += 2)
                if (rawSample(i / 2) > kHighestSample)
                    storeSample(i / 2, kHighestSample);
    }
    buildPyramid();
    // Materials loaded earlier are kept; a later loadMaterialData call replaces this default.
    if (m_materials.empty())
        allocateMaterials(kDefaultLoadedMaterial, name);
}

void Heightmap::loadMaterialData(const std::string& name)
{
    // The old materials go first, so a missing file leaves the heightmap without any.
    freeMaterials();
    io::FileHandle file;
    if (!file.open(name, io::FileOpenMode::OpenExisting, io::FileAccess::Read)) {
        reportShortFile(name, materialByteCount(), 0);
        return;
    }
    // Filled with 0, which is what remains at the end of a short file.
    if (!allocateMaterials(0, name))
        return;
    const std::size_t expected = m_materials.size();
    const std::size_t actual = readDataFile(file, m_materials.data(), expected);
    if (actual != expected)
        reportShortFile(name, expected, actual);
}

bool Heightmap::writeDataFile(const std::string& name, const std::vector<std::uint8_t>& bytes)
{
    io::FileHandle file;
    // CreateAlways empties an existing file, so a write that fails later does not leave the former
    // contents in place.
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
    // close comes first in the condition so that the file is closed even after a failed write; a
    // failing close also makes the result false.
    return file.close() && ok;
}

// The plain heightmap refuses to save; HeightmapEditable overrides both save methods and writes
// through writeDataFile.
bool Heightmap::saveHeightData(const std::string&)
{
    return false;
}

bool Heightmap::saveMaterialData(const std::string&)
{
    return false;
}

} // namespace physics
