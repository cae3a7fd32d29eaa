// The aerial height map: cell lookup, the build from the level, and its
// file.

#include "AI/AIPathFinding/NavMesh/AerialHeightMap.h"

#include "Core/DebugMessage.h"
#include "IO/File/Stream.h"

#include <cmath>
#include <cstring>

namespace ai {

namespace {

// Checked before load allocates its buffer. The largest grid that read accepts, 4096 x 4096 cells
// of 2 bytes, needs about 32 MiB.
constexpr std::size_t kMaxFileBytes = 256u * 1024u * 1024u;

// Not owned: the setter only stores the pointer, so whoever sets a map must clear it here before
// destroying the map.
AerialHeightMap* g_aerialHeightMap = nullptr;

std::uint32_t readU32(const std::uint8_t* p)
{
    // Lowest byte first, whatever the byte order of the machine: 00 01 00 00 reads as 256.
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

float readF32(const std::uint8_t* p)
{
    const std::uint32_t bits = readU32(p);
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
}

void putU32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void putF32(std::vector<std::uint8_t>& out, float v)
{
    std::uint32_t bits;
    std::memcpy(&bits, &v, 4);
    putU32(out, bits);
}

} // namespace

AerialHeightMap* aerialHeightMap() { return g_aerialHeightMap; }

void setAerialHeightMap(AerialHeightMap* map) { g_aerialHeightMap = map; }

float AerialHeightMap::getHeight(float x, float z) const
{
    // A map without cells also has no border cell to fall back on; the clamping below would index
    // with -1.
    if (m_heights.empty())
        return kNoGridHeight;
    const float reciprocal = 1.0f / m_cellSize;
    // Truncation toward zero, then the border cell for points outside.
    const double column = std::trunc(static_cast<double>((x - m_originX) * reciprocal));
    const double row = std::trunc(static_cast<double>((z - m_originZ) * reciprocal));
    // The range is tested while the value is still a double, since casting a far-off value to int
    // would be undefined. NaN fails the first test and lands in cell 0. With cell size 4, origin 0
    // and width 10, x = 9 gives column 2 and x = 50 gives 12, held to 9.
    const int c = !(column > 0.0) ? 0 : (column >= m_width ? m_width - 1 : static_cast<int>(column));
    const int r = !(row > 0.0) ? 0 : (row >= m_height ? m_height - 1 : static_cast<int>(row));
    return static_cast<float>(m_heights[static_cast<std::size_t>(c) + static_cast<std::size_t>(r) * m_width]);
}

void AerialHeightMap::getHeights(const float* xs, const float* zs, int count, float* heights) const
{
    if (m_heights.empty()) {
        for (int k = 0; k < count; ++k)
            heights[k] = kNoGridHeight;
        return;
    }
    // getHeight's cells without its trip through double: a scaled offset
    // below 1 (or NaN) is the first cell, one at or past the last cell's
    // start is the last, and in between truncation gives the same cell.
    const float reciprocal = 1.0f / m_cellSize;
    const float originX = m_originX;
    const float originZ = m_originZ;
    const float lastColumn = static_cast<float>(m_width - 1);
    const float lastRow = static_cast<float>(m_height - 1);
    const std::size_t width = static_cast<std::size_t>(m_width);
    const std::uint16_t* cells = m_heights.data();
    for (int k = 0; k < count; ++k) {
        float column = (xs[k] - originX) * reciprocal;
        float row = (zs[k] - originZ) * reciprocal;
        column = column > 0.0f ? column : 0.0f;
        row = row > 0.0f ? row : 0.0f;
        // Must follow the lower clamp, which has already turned NaN into 0. With width 10, a
        // scaled 9.7 becomes 9, the cell that truncation would give as well.
        column = column < lastColumn ? column : lastColumn;
        row = row < lastRow ? row : lastRow;
        const std::size_t c = static_cast<std::size_t>(static_cast<int>(column));
        const std::size_t r = static_cast<std::size_t>(static_cast<int>(row));
        heights[k] = static_cast<float>(cells[c + r * width]);
    }
}

// Cells hold whole heights from 0 to 65535. Both bounds are tested before the cast, which is
// undefined for a float outside that range; negative heights and NaN become 0, and 12.9 becomes
// 12.
std::uint16_t AerialHeightMap::toCellValue(float height)
{
    if (!(height > 0.0f))
        return 0;
    if (height >= 65535.0f)
        return 65535;
    return static_cast<std::uint16_t>(height);
}

// The highest point found in a cell, from n x n samples at the centres of equal sub-squares: cell
// size 4 and n = 2 give a step of 2 and samples at offsets 1 and 3.
float AerialHeightMap::sampleCell(AerialHeightSource& source, int column, int row, int n) const
{
    const float x0 = static_cast<float>(column) * m_cellSize + m_originX;
    const float z0 = static_cast<float>(row) * m_cellSize + m_originZ;
    const float step = m_cellSize / static_cast<float>(n);
    // Lives across samples, so a ray that misses keeps the previous height. That cannot raise the
    // result, because best already covers every earlier hit.
    float hit = -9999.0f;
    float best = -9999.0f;
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            const float x = x0 + (static_cast<float>(j) + 0.5f) * step;
            const float z = z0 + (static_cast<float>(i) + 0.5f) * step;
            float hitY = 0.0f;
            // The ray leans by 1 in x over its whole fall, so at height 0 it is half a unit beside
            // the sample point.
            if (source.castHeightRay(math::Vec3(x, 9999.0f, z), math::Vec3(x + 1.0f, -9999.0f, z), hitY))
                hit = hitY;
            const float terrain = source.getTerrainHeight(x, z);
            // The terrain is the floor for each sample, whether the ray hit something lower or
            // nothing at all.
            if (hit < terrain)
                hit = terrain;
            if (best < hit)
                best = hit;
        }
    }
    return best;
}

// Needs m_cellSize set beforehand. The work grows with the square of samplesPerSide: 1024 x 1024
// cells with 2 per side cast 4,194,304 rays.
bool AerialHeightMap::build(AerialHeightSource& source, int samplesPerSide)
{
    if (samplesPerSide < 1) {
        QV_LOG << "Error: aerial height map: the samples per cell must be at least 1";
        return false;
    }
    // Rounded down: a terrain of 1023 with cell size 4 gets 255 cells, and lookups in the strip
    // left over use the border cell.
    const int width = static_cast<int>(static_cast<float>(source.getTerrainSizeX()) / m_cellSize);
    const int height = static_cast<int>(static_cast<float>(source.getTerrainSizeZ()) / m_cellSize);
    // Tested before any member changes, so a refusal keeps the existing grid.
    if (width < 0 || height < 0 || width > kMaxSide || height > kMaxSide) {
        QV_LOG << "Error: aerial height map: a grid of " << width << " x " << height << " cells is refused";
        return false;
    }
    m_width = width;
    m_height = height;
    // The origin has to be in place before the loops, because sampleCell reads it.
    m_originX = static_cast<float>(source.getTerrainOriginX());
    m_originZ = static_cast<float>(source.getTerrainOriginZ());
    std::vector<std::uint16_t>(static_cast<std::size_t>(width) * height).swap(m_heights);
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c)
            m_heights[static_cast<std::size_t>(c) + static_cast<std::size_t>(r) * width] =
                toCellValue(std::trunc(sampleCell(source, c, r, samplesPerSide)));
    return true;
}

// Five 4-byte header values, then the cells row by row, low byte first. A 2 x 3 grid takes 20 + 12
// = 32 bytes. read expects this exact order.
void AerialHeightMap::write(std::vector<std::uint8_t>& bytes) const
{
    bytes.clear();
    putF32(bytes, m_cellSize);
    putU32(bytes, static_cast<std::uint32_t>(m_width));
    putU32(bytes, static_cast<std::uint32_t>(m_height));
    putF32(bytes, m_originX);
    putF32(bytes, m_originZ);
    for (std::uint16_t h : m_heights) {
        bytes.push_back(static_cast<std::uint8_t>(h));
        bytes.push_back(static_cast<std::uint8_t>(h >> 8));
    }
}

// Everything is parsed into locals and the members change only after the last check, so a refused
// file leaves the map as it was.
bool AerialHeightMap::read(const std::uint8_t* data, std::size_t size, std::string& error)
{
    if (size < kHeaderBytes) {
        error = "header is cut off";
        return false;
    }
    const float cellSize = readF32(data);
    const std::int32_t width = static_cast<std::int32_t>(readU32(data + 4));
    const std::int32_t height = static_cast<std::int32_t>(readU32(data + 8));
    const float originX = readF32(data + 12);
    const float originZ = readF32(data + 16);
    // The lookups divide by the cell size, so zero must not get in. The negated comparison catches
    // zero and negative values.
    if (!std::isfinite(cellSize) || !(cellSize > 0.0f)) {
        error = "cellSize is not a positive number";
        return false;
    }
    if (!std::isfinite(originX) || !std::isfinite(originZ)) {
        error = "origin is not finite";
        return false;
    }
    // The sides are read as signed, so FF FF FF FF counts as -1 and is refused. Limiting them
    // first also bounds the product and the allocation below.
    if (width < 0 || height < 0 || width > kMaxSide || height > kMaxSide) {
        error = "width or height lies outside 0 to 4096";
        return false;
    }
    const std::size_t cells = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    // The header test above keeps this subtraction from wrapping. An exact match is required, so
    // trailing bytes are refused too.
    if (size - kHeaderBytes != 2 * cells) {
        error = "file size differs from width x height";
        return false;
    }
    std::vector<std::uint16_t> heights(cells);
    for (std::size_t i = 0; i < cells; ++i)
        heights[i] = static_cast<std::uint16_t>(data[kHeaderBytes + 2 * i] | (data[kHeaderBytes + 2 * i + 1] << 8));
    m_cellSize = cellSize;
    m_width = width;
    m_height = height;
    m_originX = originX;
    m_originZ = originZ;
    m_heights.swap(heights);
    return true;
}

// Adds the slash only where it is missing; an empty folder gives a relative path.
std::string AerialHeightMap::filePath(const std::string& levelFolder)
{
    std::string path = levelFolder;
    if (!path.empty() && path.back() != '/')
        path += '/';
    return path + "AIPathFinding/" + kFileName;
}

bool AerialHeightMap::save(const std::string& levelFolder) const
{
    std::vector<std::uint8_t> bytes;
    write(bytes);
    const std::string path = filePath(levelFolder);
    io::FileHandle file;
    // A file that cannot be opened gives false without a log line here; the error below is for
    // failed writes.
    if (!file.open(path, io::FileOpenMode::CreateAlways, io::FileAccess::Write))
        return false;
    const std::uint32_t written = file.write(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    const bool closed = file.close();
    // The result of close counts as well, since a write error may only show up there.
    if (written != bytes.size() || !closed) {
        QV_LOG << "Error: aerial height map " << path << " could not be written";
        return false;
    }
    return true;
}

bool AerialHeightMap::load(const std::string& levelFolder)
{
    const std::string path = filePath(levelFolder);
    io::FileHandle file;
    // A level without the file ends here with no log line, unlike a file that is present but
    // refused.
    if (!file.open(path, io::FileOpenMode::OpenExisting, io::FileAccess::Read))
        return false;
    const std::uint32_t size = file.getSize();
    if (size > kMaxFileBytes) {
        QV_LOG << "Error: aerial height map " << path << " refused: the file is larger than 256 MiB";
        return false;
    }
    std::vector<std::uint8_t> bytes(size);
    // An empty file skips the read call and is then refused by read for its cut-off header.
    const std::uint32_t got = size > 0 ? file.read(bytes.data(), size) : 0;
    file.close();
    std::string error;
    // Both kinds of failure fill error and share the log line below; the map keeps its old
    // contents.
    if (got != size) {
        error = "the file could not be read whole";
    } else if (read(bytes.data(), bytes.size(), error)) {
        return true;
    }
    QV_LOG << "Error: aerial height map " << path << " refused: " << error;
    return false;
}

} // namespace ai
