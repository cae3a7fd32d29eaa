/*
 * Stores a square terrain grid as raw 8- or 16-bit samples with an optional map of material
 * indices, and answers height, normal, triangle and material queries on it. A world query first
 * subtracts the offset, then cellPosition splits the local position into a cell and a fraction,
 * and the height, normal and triangle lookups use that fraction to pick one of the cell's two
 * triangles. Grid coordinates are centred, so (0, 0) is the middle sample, and reads off the grid
 * give 0. Size, bit width and material scale fix the buffer layouts, so changing one drops the
 * buffers laid out for the old value. The sample and material buffers are checked against a memory
 * budget shared by all heightmaps before they are allocated.
 */
#include "Physics/Heightmap.h"

#include "Core/DebugMessage.h"
#include "Physics/TerrainMaterials.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>
#include <new>

namespace physics {

namespace {

// The terrain budget's bytes in use; main thread only, as the heightmaps are.
std::uint64_t g_terrainBytes = 0;
// Compared only when a buffer is about to be allocated.
std::uint64_t g_terrainBudget = kTerrainMemoryBudget;

// Null until setTerrainMaterials is called, so each use here tests it first. The pointer is
// neither owned nor counted here.
ITerrainMaterials* g_terrainMaterials = nullptr;

// Float to int conversion is undefined outside the int range. This bound fits in a 32-bit int and
// leaves room for the + 1 and half-size steps that follow a conversion.
constexpr float kCoordinateLimit = 1.0e9f;

// A power of two has a single bit set, so c & (c - 1) clears it to 0: 33 gives 32 & 31 = 0, while
// 35 gives 34 & 33 = 32 and fails. The c >= 2 test makes 3 the smallest size.
bool isPowerOfTwoPlusOne(int n)
{
    const int c = n - 1;
    return c >= 2 && (c & (c - 1)) == 0;
}

// A scale of 0 gets the inverse 0 instead of infinity, so a position on that axis maps to grid
// coordinate 0 and no NaN enters the lookups.
float safeInverse(float v)
{
    return v != 0.0f ? 1.0f / v : 0.0f;
}

} // namespace

// The object must stay alive while it is registered, since the lookups call it through this raw
// pointer. Passing null unregisters it.
void setTerrainMaterials(ITerrainMaterials* materials)
{
    g_terrainMaterials = materials;
}

ITerrainMaterials* getTerrainMaterials()
{
    return g_terrainMaterials;
}

int floorToInt(float v)
{
    // Written as a negated comparison so that NaN lands here too, as comparisons with NaN are
    // false. NaN then becomes 0 and very low values become the lower limit.
    if (!(v > -kCoordinateLimit))
        return v != v ? 0 : -static_cast<int>(kCoordinateLimit);
    if (v > kCoordinateLimit)
        return static_cast<int>(kCoordinateLimit);
    return static_cast<int>(std::floor(v));
}

// Rounding up is rounding down mirrored: 2.3 becomes -floor(-2.3) = 3. The limits and the NaN
// result of floorToInt carry over.
int ceilToInt(float v)
{
    return -floorToInt(-v);
}

// Rounds toward zero, so -0.5 gives 0 where floorToInt gives -1. The two agree for values from 0
// up.
int truncToInt(float v)
{
    if (!(v > -kCoordinateLimit))
        return v != v ? 0 : -static_cast<int>(kCoordinateLimit);
    if (v > kCoordinateLimit)
        return static_cast<int>(kCoordinateLimit);
    return static_cast<int>(v);
}

Heightmap::Heightmap() = default;
Heightmap::~Heightmap()
{
    // Gives this heightmap's share back to the global count; without it the budget would stay
    // charged for buffers that the vectors free right after.
    g_terrainBytes -= m_heldBytes;
}

void* Heightmap::queryInterface(int interfaceId)
{
    // Both ids give the same IHeightmap pointer; any other id gives null.
    if (interfaceId == core::kIdRefCounted || interfaceId == kIdHeightmap)
        return static_cast<IHeightmap*>(this);
    return nullptr;
}

// --- buffers ----------------------------------------------------------------

std::size_t Heightmap::sampleByteCount() const
{
    // Each factor is widened before multiplying so the product is not formed in int. A 1025 x 1025
    // grid at 16 bits needs 1025 * 1025 * 2 = 2101250 bytes.
    return static_cast<std::size_t>(m_sizeX) * static_cast<std::size_t>(m_sizeZ) *
           static_cast<std::size_t>(m_bits / 8);
}

std::size_t Heightmap::materialByteCount() const
{
    // Each grid point owns an m x m block of one-byte indices: scale 2 on a 33 x 33 grid gives 4 *
    // 1089 = 4356 bytes.
    const auto m = static_cast<std::size_t>(m_materialScale);
    return m * m * static_cast<std::size_t>(m_sizeX) * static_cast<std::size_t>(m_sizeZ);
}

bool Heightmap::allocateSamples()
{
    // The old buffer goes first, so it neither counts against the budget check nor sits in memory
    // beside the new one. The price is that a refusal leaves the heightmap without samples, and
    // reads then give 0.
    freeSamples();
    if (!budgetAllows(sampleByteCount(), m_heightFileName, "height samples"))
        return false;
    try {
        // Samples start at 0, which is flat ground at height 0.
        m_samples.assign(sampleByteCount(), 0);
    } catch (const std::bad_alloc&) {
        freeSamples();
        QV_DEBUG_MESSAGE(core::DLLog, "") << "Heightmap: no memory for " << sampleByteCount() << " sample bytes";
        return false;
    }
    // Reached only once the buffer exists, so a refused or failed allocation leaves the flag as it
    // was.
    m_heightFileMissing = false;
    updateHeldBytes();
    return true;
}

bool Heightmap::allocateMaterials(std::uint8_t fill, const std::string& fileName)
{
    // Same order as in allocateSamples: the old map is dropped before the check, so after a
    // failure there is no map and lookups return material 0.
    freeMaterials();
    if (!budgetAllows(materialByteCount(), fileName, "material map"))
        return false;
    try {
        m_materials.assign(materialByteCount(), fill);
    } catch (const std::bad_alloc&) {
        freeMaterials();
        QV_DEBUG_MESSAGE(core::DLLog, "") << "Heightmap: no memory for " << materialByteCount()
                                          << " material bytes";
        return false;
    }
    updateHeldBytes();
    return true;
}

// --- terrain memory budget ----------------------------------------------------

namespace {

// Swapping with an empty temporary gives the memory back at once. clear() would keep the capacity,
// and updateHeldBytes counts capacity.
template <class T>
void releaseBuffer(std::vector<T>& buffer)
{
    std::vector<T>().swap(buffer);
}

} // namespace

std::uint64_t terrainBytesInUse()
{
    return g_terrainBytes;
}

std::uint64_t terrainMemoryBudget()
{
    return g_terrainBudget;
}

// Lowering the budget frees nothing already held; it only makes later allocations fail their
// check.
void setTerrainMemoryBudget(std::uint64_t bytes)
{
    g_terrainBudget = bytes;
}

// Only asks and reports; nothing is reserved. The count changes when updateHeldBytes runs after
// the allocation.
bool Heightmap::budgetAllows(std::uint64_t wanted, const std::string& fileName, const char* what) const
{
    const std::uint64_t after = g_terrainBytes + wanted;
    // wanted is also tested alone because the unsigned sum can wrap: with 100 bytes in use, a
    // request of 2^64 - 50 would give after = 50 and seem to fit.
    if (wanted <= g_terrainBudget && after <= g_terrainBudget)
        return true;
    QV_DEBUG_MESSAGE(core::DLLog, "") << "Heightmap \"" << fileName << "\": " << wanted << " bytes of " << what
                                      << " refused: the terrain would hold " << after
                                      << " bytes, above its budget of " << g_terrainBudget
                                      << " bytes; the heightmap stays without them";
    return false;
}

void Heightmap::updateHeldBytes()
{
    // Capacity is counted rather than size, since that is what the vectors really hold. The water
    // heights are floats, hence the factor.
    const std::uint64_t now = m_samples.capacity() + m_materials.capacity() +
                              m_waterHeights.capacity() * sizeof(float);
    // Replaces this object's old share by the new one. The global count already contains
    // m_heldBytes, so the subtraction cannot go below zero as long as this runs after each change
    // to the three buffers.
    g_terrainBytes = g_terrainBytes - m_heldBytes + now;
    m_heldBytes = now;
}

void Heightmap::freeSamples()
{
    releaseBuffer(m_samples);
    updateHeldBytes();
}

void Heightmap::freeMaterials()
{
    releaseBuffer(m_materials);
    updateHeldBytes();
}

void Heightmap::freeWaterHeights()
{
    releaseBuffer(m_waterHeights);
    updateHeldBytes();
}

std::int64_t Heightmap::sampleIndex(int x, int z) const
{
    // Moves centred coordinates to 0-based ones, in 64 bits so that an extreme x or z cannot
    // overflow. On a 33 x 33 grid (half size 16), (-16, -16) is element 0, (16, 16) is 32 * 33 +
    // 32 = 1088, and (17, 0) is off the grid and gives -1.
    const std::int64_t gx = static_cast<std::int64_t>(x) + m_halfX;
    const std::int64_t gz = static_cast<std::int64_t>(z) + m_halfZ;
    if (gx < 0 || gz < 0 || gx >= m_sizeX || gz >= m_sizeZ)
        return -1;
    return gz * m_sizeX + gx;
}

// Takes an element number, not a byte offset. Bytes past the end read as 0, which also covers a
// heightmap whose samples were never allocated.
std::uint32_t Heightmap::rawSample(std::size_t element) const
{
    if (m_bits == 16) {
        const std::size_t at = element * 2;
        if (at + 1 >= m_samples.size())
            return 0;
        // Low byte first on any platform: bytes 0x34, 0x12 read as 0x1234. storeSample writes the
        // same order.
        return static_cast<std::uint32_t>(m_samples[at]) | (static_cast<std::uint32_t>(m_samples[at + 1]) << 8);
    }
    return element < m_samples.size() ? m_samples[element] : 0;
}

void Heightmap::storeSample(std::size_t element, std::uint32_t value)
{
    if (m_bits == 16) {
        const std::size_t at = element * 2;
        if (at + 1 < m_samples.size()) {
            m_samples[at] = static_cast<std::uint8_t>(value);
            m_samples[at + 1] = static_cast<std::uint8_t>(value >> 8);
        }
    } else if (element < m_samples.size()) {
        // At 8 bits only the low byte of the value is kept, so 256 would be stored as 0.
        m_samples[element] = static_cast<std::uint8_t>(value);
    }
}

std::uint32_t Heightmap::getSample(int x, int z)
{
    // Checked against the grid: the size and scale come from scripts, so a
    // position may fall outside the samples.
    const std::int64_t element = sampleIndex(x, z);
    return element < 0 ? 0 : rawSample(static_cast<std::size_t>(element));
}

// --- settings ---------------------------------------------------------------

void Heightmap::createHeightData(const std::string& name)
{
    // Set before allocating because the budget message quotes this name.
    m_heightFileName = name;
    allocateSamples();
    freeMaterials();
    buildPyramid();
}

bool Heightmap::isModified()
{
    return false;
}

void Heightmap::setModified(bool) {}

void Heightmap::setSize(int x, int z)
{
    // A refused size returns before anything changes, so the previous grid and its data stay
    // usable.
    if (x != z || !isPowerOfTwoPlusOne(x) || x > kMaxHeightmapSize) {
        QV_DEBUG_MESSAGE(core::DLLog, "") << "Heightmap size " << x << " x " << z
                                          << " refused: the sides must be equal and 2^n + 1 (3 to "
                                          << kMaxHeightmapSize << ")";
        return;
    }
    // Checked here as well as in setMaterialScale, because the map's size depends on both settings
    // and either can be changed last.
    const std::uint64_t m = static_cast<std::uint64_t>(m_materialScale);
    if (m * m * static_cast<std::uint64_t>(x) * static_cast<std::uint64_t>(z) > kMaxMaterialMapBytes) {
        QV_DEBUG_MESSAGE(core::DLLog, "") << "Heightmap size " << x << " x " << z
                                          << " refused: its material map at material scale " << m_materialScale
                                          << " would be too large";
        return;
    }
    if (x != m_sizeX || z != m_sizeZ) {
        // Data laid out for the old size no longer fits.
        freeSamples();
        freeMaterials();
        freeWaterHeights();
        m_waterPyramid.clear();
    }
    m_sizeX = x;
    m_sizeZ = z;
    // The side is odd, so the halves are symmetric: 33 gives 16 and grid coordinates -16 to 16.
    m_halfX = x / 2;
    m_halfZ = z / 2;
    buildPyramid();
}

void Heightmap::getSize(int& x, int& z)
{
    x = m_sizeX;
    z = m_sizeZ;
}

void Heightmap::setOffset(int x, int z)
{
    m_offsetX = x;
    m_offsetZ = z;
}

void Heightmap::getOffset(int& x, int& z)
{
    x = m_offsetX;
    z = m_offsetZ;
}

void Heightmap::getHalfSize(int& x, int& z)
{
    x = m_halfX;
    z = m_halfZ;
}

// The offset is in world units and is not scaled, while the half size is in cells. Size 33, scale
// 2 and offset 100 give 100 - 16 * 2 = 68 here and 132 in getMaxX.
float Heightmap::getMinX()
{
    return static_cast<float>(m_offsetX) - static_cast<float>(m_halfX) * m_scale.x;
}

float Heightmap::getMaxX()
{
    return static_cast<float>(m_offsetX) + static_cast<float>(m_halfX) * m_scale.x;
}

float Heightmap::getMinZ()
{
    return static_cast<float>(m_offsetZ) - static_cast<float>(m_halfZ) * m_scale.z;
}

float Heightmap::getMaxZ()
{
    return static_cast<float>(m_offsetZ) + static_cast<float>(m_halfZ) * m_scale.z;
}

void Heightmap::setBitResolution(int bits)
{
    if (bits != 8 && bits != 16) {
        QV_DEBUG_MESSAGE(core::DLLog, "") << "Heightmap bit resolution " << bits << " refused: 8 or 16";
        return;
    }
    if (bits != m_bits && !m_samples.empty()) {
        // The samples were read at the old width: they no longer fit.
        freeSamples();
        buildPyramid();
    }
    m_bits = bits;
}

int Heightmap::getBitResolution()
{
    return m_bits;
}

void Heightmap::setScale(const Vec3& scale)
{
    // Cells are square, and every height, extent and normal term built from
    // the scale must stay a finite number.
    const double x = std::fabs(static_cast<double>(scale.x));
    const double y = std::fabs(static_cast<double>(scale.y));
    const double highest = 65536.0 * y;
    const double extent = static_cast<double>(kMaxHeightmapSize) * x;
    const char* reason = nullptr;
    // Tested first so that a NaN gets the right message: it would also fail the x and z
    // comparison, as NaN is unequal to itself.
    if (!std::isfinite(scale.x) || !std::isfinite(scale.y) || !std::isfinite(scale.z))
        reason = "it is not a finite number";
    else if (scale.x != scale.z)
        reason = "x and z must be equal (cells are square)";
    else if (highest > FLT_MAX || extent > FLT_MAX || x * x > FLT_MAX || highest * std::max(x, 1.0) > FLT_MAX)
        reason = "the terrain's heights or extent would not be finite numbers";
    if (reason) {
        QV_DEBUG_MESSAGE(core::DLLog, "") << "Heightmap scale " << scale.x << "/" << scale.y << "/" << scale.z
                                          << " refused: " << reason;
        return;
    }
    m_scale = scale;
    // Cached for the position lookups and slopes, so m_scale and m_inverseScale must be changed
    // together.
    m_inverseScale = Vec3(safeInverse(scale.x), safeInverse(scale.y), safeInverse(scale.z));
}

Vec3 Heightmap::getScale()
{
    return m_scale;
}

void Heightmap::setSmoothNormals(bool on)
{
    m_smoothNormals = on;
}

bool Heightmap::getSmoothNormals()
{
    return m_smoothNormals;
}

void Heightmap::setSeaWaterLevel(float level)
{
    // Heights derived from an infinite or NaN level would be unusable, so the old level stays.
    if (!std::isfinite(level)) {
        QV_DEBUG_MESSAGE(core::DLLog, "") << "setSeaWaterLevel " << level << " refused: not a number";
        return;
    }
    m_seaWaterLevel = level;
    // Once the water is known the new level fills every cell no water
    // object covers, as it would have at the search.
    if (!m_waterHeights.empty())
        fillWaterHeights();
}

float Heightmap::getSeaWaterLevel()
{
    return m_seaWaterLevel;
}

int Heightmap::getMaterialScale()
{
    return m_materialScale;
}

void Heightmap::setMaterialScale(int scale)
{
    // Negative scales become 0 before the cast, which would otherwise turn them into huge unsigned
    // numbers.
    const std::uint64_t m = static_cast<std::uint64_t>(scale > 0 ? scale : 0);
    // The limit on m backs up the byte check, whose product can wrap in 64 bits: m = 2^30 on a 33
    // x 33 grid already needs about 2^70.
    if (scale <= 0 || m * m * static_cast<std::uint64_t>(m_sizeX) * static_cast<std::uint64_t>(m_sizeZ) >
                          kMaxMaterialMapBytes || m > 65536) {
        QV_DEBUG_MESSAGE(core::DLLog, "") << "Heightmap material scale " << scale
                                          << " refused: it must be above 0 and keep the material map below "
                                          << kMaxMaterialMapBytes << " bytes";
        return;
    }
    if (scale != m_materialScale && !m_materials.empty()) {
        // The map was laid out at the old scale.
        freeMaterials();
    }
    m_materialScale = scale;
}

// --- materials --------------------------------------------------------------

std::uint8_t Heightmap::getMaterialAtGrid(int x, int z)
{
    if (m_materials.empty())
        return 0;
    const std::int64_t gx = static_cast<std::int64_t>(x) + m_halfX;
    const std::int64_t gz = static_cast<std::int64_t>(z) + m_halfZ;
    if (gx < 0 || gz < 0 || gx >= m_sizeX || gz >= m_sizeZ)
        return 0;
    const std::int64_t m = m_materialScale;
    // Picks the first entry of the point's m x m block; map rows are m_sizeX * m long. Size 33, m
    // = 2, gx = 3 and gz = 1 give 2 * 66 + 6 = 138.
    const std::int64_t element = (gz * m) * (static_cast<std::int64_t>(m_sizeX) * m) + gx * m;
    if (element >= static_cast<std::int64_t>(m_materials.size()))
        return 0;
    const std::uint8_t material = m_materials[static_cast<std::size_t>(element)];
    ITerrainMaterials* materials = g_terrainMaterials;
    // The reported bit is tested before the manager is asked, so an index already reported costs
    // no further call.
    if (materials && !m_reportedWater.test(material) && materials->hasWaterPhysics(material)) {
        // Content, not the program, is at fault: reported once per index and
        // the lookup goes on.
        m_reportedWater.set(material);
        QV_DEBUG_MESSAGE(core::DLLog, "(materialManager->getMaterialPtr(material) == 0) || "
                                      "materialManager->getMaterialPtr(material)->getHasWaterPhysics() == false")
            << "Material index = " << static_cast<int>(material) << " from heightmap at grid x = " << x
            << ", z = " << z << ". This material has water physics. "
            << "Materials on terrain are not allowed to have water with physics. Use water puddle material instead.";
    }
    return material;
}

std::uint8_t Heightmap::getMaterial(float x, float z)
{
    const int gx = truncToInt((x - static_cast<float>(m_offsetX)) * m_inverseScale.x);
    const int gz = truncToInt((z - static_cast<float>(m_offsetZ)) * m_inverseScale.z);
    return getMaterialAtGrid(gx, gz);
}

void Heightmap::setMaterialAtGrid(int x, int z, std::uint8_t material)
{
    if (m_materials.empty())
        return;
    const std::int64_t gx = static_cast<std::int64_t>(x) + m_halfX;
    const std::int64_t gz = static_cast<std::int64_t>(z) + m_halfZ;
    if (gx < 0 || gz < 0 || gx >= m_sizeX || gz >= m_sizeZ)
        return;
    const std::int64_t m = m_materialScale;
    // The same entry getMaterialAtGrid reads, so a stored index is what the next lookup returns.
    // The other entries of an m x m block keep their values.
    const std::int64_t element = (gz * m) * (static_cast<std::int64_t>(m_sizeX) * m) + gx * m;
    if (element < static_cast<std::int64_t>(m_materials.size()))
        m_materials[static_cast<std::size_t>(element)] = material;
}

bool Heightmap::areAllMaterialsMapped()
{
    ITerrainMaterials* materials = g_terrainMaterials;
    // Without a manager no index can have a material, so only an empty map counts as mapped.
    if (!materials)
        return m_materials.empty();
    for (std::uint8_t index : m_materials)
        if (!materials->hasMaterial(index))
            return false;
    return true;
}

void Heightmap::replaceUnmappedMaterials(std::uint8_t replacement)
{
    ITerrainMaterials* materials = g_terrainMaterials;
    // Per index value: 0 not asked yet, 1 has a material, 2 has none.
    std::uint8_t known[256] = {};
    for (std::uint8_t& index : m_materials) {
        // Asks the manager at most once per index value, however large the map is. With no manager
        // registered each index counts as unmapped, and the whole map becomes the replacement,
        // which is not itself checked.
        if (!known[index])
            known[index] = materials && materials->hasMaterial(index) ? 1 : 2;
        if (known[index] == 2)
            index = replacement;
    }
}

void Heightmap::debugCheckMaterials() {}

// --- heights and normals ----------------------------------------------------

void Heightmap::cellPosition(float x, float z, int& i, int& j, float& fx, float& fz) const
{
    const float gx = x * m_inverseScale.x;
    const float gz = z * m_inverseScale.z;
    // Floor rather than truncation keeps the fraction from going negative left of the centre: x =
    // -2.5 at scale 2 gives gx = -1.25, i = -2 and fx = 0.75.
    i = floorToInt(gx);
    j = floorToInt(gz);
    fx = gx - static_cast<float>(i);
    fz = gz - static_cast<float>(j);
}

// Interpolates in raw sample units; callers multiply by m_scale.y. The cell is split along the
// diagonal from (i + 1, j) to (i, j + 1), and each half is a flat triangle.
float Heightmap::heightAt(int i, int j, float fx, float fz)
{
    const float h = static_cast<float>(getSample(i, j));
    // On a grid point or grid line the missing terms would be multiplied by 0, so these early
    // returns save sample reads.
    if (fx <= 0.0f && fz <= 0.0f)
        return h;
    if (fx <= 0.0f)
        return h + (static_cast<float>(getSample(i, j + 1)) - h) * fz;
    if (fz <= 0.0f)
        return h + (static_cast<float>(getSample(i + 1, j)) - h) * fx;
    if (fz < 1.0f - fx)
        return h + (static_cast<float>(getSample(i + 1, j)) - h) * fx +
               (static_cast<float>(getSample(i, j + 1)) - h) * fz;
    // The far triangle is measured back from its own corner. With samples 10 at (i, j), 20 at (i +
    // 1, j), 30 at (i, j + 1) and 60 here, fx = 0.75 and fz = 0.5 give 60 - 30 * 0.25 - 40 * 0.5 =
    // 32.5. On the diagonal at 0.5, 0.5 both formulas give 25, so the surface has no step.
    const float h11 = static_cast<float>(getSample(i + 1, j + 1));
    return h11 + (static_cast<float>(getSample(i, j + 1)) - h11) * (1.0f - fx) +
           (static_cast<float>(getSample(i + 1, j)) - h11) * (1.0f - fz);
}

float Heightmap::getHeightLocal(float x, float z)
{
    int i, j;
    float fx, fz;
    cellPosition(x, z, i, j, fx, fz);
    return heightAt(i, j, fx, fz) * m_scale.y;
}

float Heightmap::getHeightLocal(const Vec3& p)
{
    return getHeightLocal(p.x, p.z);
}

float Heightmap::getHeight(float x, float z)
{
    // The offset has only x and z parts, so the local height is also the world height.
    return getHeightLocal(x - static_cast<float>(m_offsetX), z - static_cast<float>(m_offsetZ));
}

float Heightmap::getHeight(const Vec3& p)
{
    return getHeight(p.x, p.z);
}

// This is the ground height; water heights play no part in it.
float Heightmap::getSurfaceHeight(const Vec3& p)
{
    return getHeight(p.x, p.z);
}

float Heightmap::getSurfaceHeight(float x, float z)
{
    return getHeight(x, z);
}

// Normal of the triangle at (i, j), built from its slopes as (-dh/dx, 1, -dh/dz) and left
// unnormalised for the caller. Samples 10 and 14 with scale y 0.5 and x 2 give w = 0.25 and x =
// -1: a rise of 2 over a width of 2. One factor serves both axes because setScale insists on
// square cells.
Vec3 Heightmap::firstNormal(int i, int j) const
{
    auto* self = const_cast<Heightmap*>(this);
    const float w = m_scale.y * m_inverseScale.x;
    const float h = static_cast<float>(self->getSample(i, j));
    return Vec3(-(static_cast<float>(self->getSample(i + 1, j)) - h) * w, 1.0f,
                -(static_cast<float>(self->getSample(i, j + 1)) - h) * w);
}

// The far triangle's slopes run along the edges that meet at (i + 1, j + 1). The differences are
// taken from that corner backwards, which is why the minus signs of firstNormal are gone.
Vec3 Heightmap::secondNormal(int i, int j) const
{
    auto* self = const_cast<Heightmap*>(this);
    const float w = m_scale.y * m_inverseScale.x;
    const float h11 = static_cast<float>(self->getSample(i + 1, j + 1));
    return Vec3((static_cast<float>(self->getSample(i, j + 1)) - h11) * w, 1.0f,
                (static_cast<float>(self->getSample(i + 1, j)) - h11) * w);
}

void Heightmap::getNormalLocal(float x, float z, Vec3& out)
{
    int i, j;
    float fx, fz;
    cellPosition(x, z, i, j, fx, fz);
    // Splits the cell along the same diagonal as heightAt, so the normal belongs to the triangle
    // that gave the height.
    out = fx + fz < 1.0f ? firstNormal(i, j) : secondNormal(i, j);
    out.normalize();
}

void Heightmap::getNormalLocal(const Vec3& p, Vec3& out)
{
    getNormalLocal(p.x, p.z, out);
}

void Heightmap::getNormal(float x, float z, Vec3& out)
{
    getNormalLocal(x - static_cast<float>(m_offsetX), z - static_cast<float>(m_offsetZ), out);
}

void Heightmap::getNormal(const Vec3& p, Vec3& out)
{
    getNormal(p.x, p.z, out);
}

// The same direction as firstNormal, with all terms multiplied by m_scale.x squared, which avoids
// the division by the cell width.
Vec3 Heightmap::vertexNormal(int i, int j)
{
    const float h = static_cast<float>(getSample(i, j));
    const float sy = m_scale.y * m_scale.x;
    return math::normalised(Vec3(-(static_cast<float>(getSample(i + 1, j)) - h) * sy, m_scale.x * m_scale.x,
                           -(static_cast<float>(getSample(i, j + 1)) - h) * sy));
}

Vec3 Heightmap::smoothNormal(int i, int j, float fx, float fz)
{
    Vec3 a, b, out;
    // Blends the four corner normals along x on both cell edges, then along z. Each blend of unit
    // vectors comes out shorter than 1, so it is normalised again before the next step.
    a.lerp(vertexNormal(i, j), vertexNormal(i + 1, j), fx);
    a.normalize();
    b.lerp(vertexNormal(i, j + 1), vertexNormal(i + 1, j + 1), fx);
    b.normalize();
    out.lerp(a, b, fz);
    out.normalize();
    return out;
}

float Heightmap::getHeightAndNormalLocal(float x, float z, Vec3& normal, std::uint8_t& material)
{
    int i, j;
    float fx, fz;
    cellPosition(x, z, i, j, fx, fz);
    material = getMaterialAtGrid(i, j);
    const float height = heightAt(i, j, fx, fz) * m_scale.y;
    // Smoothing changes only the normal; the height still comes from the flat triangles.
    if (m_smoothNormals) {
        normal = smoothNormal(i, j, fx, fz);
    } else {
        // The grid line tests mirror the early returns in heightAt. They matter when a fraction
        // rounds up to 1: a gz just below 0 has floor -1 and fz = 1.0, and with fx = 0 the sum
        // alone would choose the far triangle.
        normal = (fx <= 0.0f || fz <= 0.0f || fx + fz < 1.0f) ? firstNormal(i, j) : secondNormal(i, j);
        normal.normalize();
    }
    return height;
}

float Heightmap::getHeightAndNormal(float x, float z, Vec3& normal, std::uint8_t& material)
{
    return getHeightAndNormalLocal(x - static_cast<float>(m_offsetX), z - static_cast<float>(m_offsetZ), normal,
                                   material);
}

Vec3 Heightmap::corner(int p, int q)
{
    return Vec3(static_cast<float>(p) * m_scale.x, static_cast<float>(getSample(p, q)) * m_scale.y,
                static_cast<float>(q) * m_scale.z);
}

void Heightmap::getTriangleLocal(float x, float z, Vec3& normal, Vec3& a, Vec3& b, Vec3& c,
                                 std::uint8_t& material)
{
    int i, j;
    float fx, fz;
    cellPosition(x, z, i, j, fx, fz);
    material = getMaterialAtGrid(i, j);
    // The same split as heightAt; a point on the diagonal goes to the far triangle.
    if (fz < 1.0f - fx) {
        a = corner(i, j);
        b = corner(i + 1, j);
        c = corner(i, j + 1);
    } else {
        a = corner(i, j + 1);
        b = corner(i + 1, j);
        c = corner(i + 1, j + 1);
    }
    // The operand order makes the normal point up for both triangles, whose corners are listed to
    // match; swapping the operands or two corners would turn it down.
    normal = math::normalised(Vec3::cross(c - a, b - a));
}

void Heightmap::getTriangle(float x, float z, Vec3& normal, Vec3& a, Vec3& b, Vec3& c, std::uint8_t& material)
{
    const Vec3 offset(static_cast<float>(m_offsetX), 0.0f, static_cast<float>(m_offsetZ));
    getTriangleLocal(x - offset.x, z - offset.z, normal, a, b, c, material);
    // Only the corners are moved back to world space; shifting a triangle does not change its
    // normal.
    a += offset;
    b += offset;
    c += offset;
}

void Heightmap::getCellCorners(float x, float z, Vec3 corners[4], bool& inFirstTriangle)
{
    int i, j;
    float fx, fz;
    cellPosition(x - static_cast<float>(m_offsetX), z - static_cast<float>(m_offsetZ), i, j, fx, fz);
    const Vec3 offset(static_cast<float>(m_offsetX), 0.0f, static_cast<float>(m_offsetZ));
    corners[0] = corner(i, j) + offset;
    corners[1] = corner(i + 1, j) + offset;
    corners[2] = corner(i, j + 1) + offset;
    corners[3] = corner(i + 1, j + 1) + offset;
    // With this corner order the first triangle is 0, 1, 2 and the second 2, 1, 3, split as in
    // getTriangleLocal.
    inFirstTriangle = 1.0f - fx > fz;
}

void Heightmap::getHeightRangeLocal(float minX, float minZ, float maxX, float maxZ, float& min, float& max)
{
    // The box is rounded outward to whole cells: at scale 2, minX = 3 gives 1 and maxX = 5 gives
    // 3.
    int x0 = floorToInt(minX * m_inverseScale.x);
    int z0 = floorToInt(minZ * m_inverseScale.z);
    int x1 = ceilToInt(maxX * m_inverseScale.x);
    int z1 = ceilToInt(maxZ * m_inverseScale.z);
    // Clamped to the grid, so a huge box costs no more than one pass over the samples, and the
    // zeros read off the grid cannot pull the minimum down.
    x0 = std::clamp(x0, -m_halfX, m_halfX);
    x1 = std::clamp(x1, -m_halfX, m_halfX);
    z0 = std::clamp(z0, -m_halfZ, m_halfZ);
    z1 = std::clamp(z1, -m_halfZ, m_halfZ);
    // Starts above any 16-bit sample so that the first one read replaces it.
    std::uint32_t smallest = 4294967295u;
    std::uint32_t largest = 0;
    for (int z = z0; z < z1; ++z)
        for (int x = x0; x < x1; ++x) {
            const std::uint32_t v = getSample(x, z);
            smallest = std::min(smallest, v);
            largest = std::max(largest, v);
        }
    min = static_cast<float>(smallest) * m_scale.y;
    max = static_cast<float>(largest) * m_scale.y;
}

void Heightmap::getHeightRange(float minX, float minZ, float maxX, float maxZ, float& min, float& max)
{
    const float ox = static_cast<float>(m_offsetX);
    const float oz = static_cast<float>(m_offsetZ);
    getHeightRangeLocal(minX - ox, minZ - oz, maxX - ox, maxZ - oz, min, max);
}

} // namespace physics
