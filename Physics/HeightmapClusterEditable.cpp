/*
 * Answers terrain queries and edits heights for tools that work in world coordinates. While the
 * flat mode is on, the query overrides report a level plane at height 0 instead of asking the base
 * cluster. Heights are written in two ways: setHeight stores straight into the samples of the
 * heightmaps that cover a point and serves the edge operations, while setHeightAt goes through one
 * heightmap's own write, with its raise and lower flags, and serves the brushes. Each brush clips
 * its rectangle with brushArea, walks it with forEachBrushPosition and ends with a single area
 * event.
 */
#include "Physics/HeightmapClusterEditable.h"

#include "Core/DebugMessage.h"
#include "Core/Math/Random.h"
#include "IO/File/Stream.h"
#include "Physics/Heightmap.h"
#include "Physics/HeightmapEditable.h"
#include "Platform/Clock.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace physics {

namespace {

constexpr float kEpsilon = 1.1920929e-7f;
// Half of pi, rounded slightly upward as a float, so its cosine is a hair below 0; brushWeight
// clamps for that reason.
constexpr float kQuarterTurn = 1.5707964f;
// 2 to the power -24, which scales the top 24 bits of a random number in noiseValue.
constexpr float kNoiseUnit = 5.9604645e-8f;
// More brush positions than this is not a brush but a mistake.
constexpr std::int64_t kMaxBrushPositions = std::int64_t(1) << 24;

// The generator the edge noise draws from.
math::RandomGenerator& edgeNoiseGenerator()
{
    // One generator with a fixed seed lives for the whole process, so successive smoothEdges calls
    // continue the same sequence instead of restarting it.
    static math::RandomGenerator generator(1);
    return generator;
}

// Maps a non-negative r to the range from just above -amount to amount. For r = 0x7fffffff the
// shift gives 8388607, doubling and adding 2 gives 2^24, and the result is 2 * amount - amount =
// amount; r = 0 gives almost exactly -amount.
float noiseValue(std::int32_t r, float amount)
{
    return static_cast<float>((r >> 8) * 2 + 2) * (amount * 2.0f) * kNoiseUnit - amount;
}

} // namespace

HeightmapClusterEditable::HeightmapClusterEditable() = default;
HeightmapClusterEditable::~HeightmapClusterEditable() = default;

// The three counting overrides forward to the HeightmapCluster base, so there is one count
// whichever base pointer a caller holds.
int HeightmapClusterEditable::addRef()
{
    return HeightmapCluster::addRef();
}

int HeightmapClusterEditable::getRefCount()
{
    return HeightmapCluster::getRefCount();
}

int HeightmapClusterEditable::release()
{
    return HeightmapCluster::release();
}

void* HeightmapClusterEditable::queryInterface(int interfaceId)
{
    // The cast must name the interface before the pointer becomes void*, because the second base
    // lies at another address than the object's start.
    if (interfaceId == kIdHeightmapClusterEditable)
        return static_cast<IHeightmapClusterEditable*>(this);
    return HeightmapCluster::queryInterface(interfaceId);
}

// --- flat terrain -------------------------------------------------------------

IHeightmap* HeightmapClusterEditable::getHeightmapAt(float x, float z)
{
    return m_flatTerrain ? nullptr : HeightmapCluster::getHeightmapAt(x, z);
}

float HeightmapClusterEditable::getHeight(float x, float z)
{
    return m_flatTerrain ? 0.0f : HeightmapCluster::getHeight(x, z);
}

// Goes through this class's x, z overload, which keeps the flat-mode decision in one place; the
// other Vec3 overloads do the same.
float HeightmapClusterEditable::getHeight(const Vec3& p)
{
    return getHeight(p.x, p.z);
}

float HeightmapClusterEditable::getSurfaceHeight(float x, float z)
{
    return m_flatTerrain ? 0.0f : HeightmapCluster::getSurfaceHeight(x, z);
}

float HeightmapClusterEditable::getSurfaceHeight(const Vec3& p)
{
    return getSurfaceHeight(p.x, p.z);
}

float HeightmapClusterEditable::getHeightAndNormal(float x, float z, Vec3& normal, std::uint8_t& material)
{
    if (!m_flatTerrain)
        return HeightmapCluster::getHeightAndNormal(x, z, normal, material);
    normal = Vec3(0.0f, 1.0f, 0.0f);
    material = 0;
    return 0.0f;
}

// The flat plane has no border, so every position counts as inside while the mode is on.
bool HeightmapClusterEditable::isInside(float x, float z)
{
    return m_flatTerrain || HeightmapCluster::isInside(x, z);
}

float HeightmapClusterEditable::getWaterHeight(float x, float z)
{
    if (!m_flatTerrain)
        return HeightmapCluster::getWaterHeight(x, z);
    // The simulated water settings take effect here only in flat mode; without simulation the
    // plane gets the default sea level.
    return m_simulateWater ? m_simulatedWaterDepth : kDefaultSeaWaterLevel;
}

float HeightmapClusterEditable::getWaterHeight(const Vec3& p)
{
    return getWaterHeight(p.x, p.z);
}

bool HeightmapClusterEditable::rayTest(const Vec3& start, const Vec3& end, Vec3& hitPos, float& endDistance,
                                       Vec3& hitNormal, std::uint8_t& material, bool)
{
    if (!m_flatTerrain)
        return HeightmapCluster::rayTest(start, end, hitPos, endDistance, hitNormal, material, true);
    // The plane is level, so its height at the start holds for the whole segment. hitNormal and
    // material are filled even when the test then returns false.
    const float h = getHeightAndNormal(start.x, start.z, hitNormal, material);
    if (end.y > h)
        return false;
    // Fraction of the segment at which it meets the plane. From y = 10 to y = -5 with h = 0 it is
    // -10 / -15 = 0.667, and endDistance becomes -5, because the end lies 5 below the hit against
    // the upward normal.
    const float t = (h - start.y) / (end.y - start.y);
    hitPos = start + (end - start) * t;
    endDistance = Vec3::dot(end - hitPos, hitNormal);
    return true;
}

void HeightmapClusterEditable::setFlatTerrain(bool on)
{
    m_flatTerrain = on;
    // Announces the primary heightmap's extent as changed, once for each call that turns the mode
    // on, even if it was on already.
    if (on && m_primary)
        sendTerrainAreaEvent(m_primary->getMinX(), m_primary->getMinZ(), m_primary->getMaxX(),
                             m_primary->getMaxZ());
}

bool HeightmapClusterEditable::getFlatTerrain()
{
    return m_flatTerrain;
}

void HeightmapClusterEditable::setSimulateWater(bool on)
{
    m_simulateWater = on;
}

bool HeightmapClusterEditable::getSimulateWater()
{
    return m_simulateWater;
}

void HeightmapClusterEditable::setSimulatedWaterDepth(float depth)
{
    m_simulatedWaterDepth = depth;
}

float HeightmapClusterEditable::getSimulatedWaterDepth()
{
    return m_simulatedWaterDepth;
}

// --- height writes --------------------------------------------------------------

void HeightmapClusterEditable::setHeight(float x, float z, float height)
{
    // Visits every filled cell instead of picking one, because a point on a shared border belongs
    // to several heightmaps and their border samples must stay equal.
    forEachHeightmap([&](IHeightmap* hm, int, int) {
        int sx, sz, ox, oz;
        hm->getSize(sx, sz);
        hm->getOffset(ox, oz);
        const Vec3 scale = hm->getScale();
        const int w = truncToInt(static_cast<float>(sx - 1) * scale.x);
        const int h = truncToInt(static_cast<float>(sz - 1) * scale.z);
        // Leaves only this heightmap out; the walk goes on with the next one. The test also
        // prevents the divisions by zero below.
        if (w <= 0 || h <= 0 || scale.y == 0.0f)
            return;
        // Position across the heightmap as a fraction, with the offset as its centre. With w = 512
        // and x = 256, the heightmap at offset 0 gets u = 1 and its neighbour at offset 512 gets u
        // = 0, so both are written.
        const float u = (static_cast<float>(w / 2) + x - static_cast<float>(ox)) / static_cast<float>(w);
        const float v = (static_cast<float>(h / 2) + z - static_cast<float>(oz)) / static_cast<float>(h);
        // Written as a negated range test so that a NaN coordinate is rejected too.
        if (!(u >= 0.0f && u <= 1.0f && v >= 0.0f && v <= 1.0f))
            return;
        auto* editable = static_cast<IHeightmapEditable*>(hm->queryInterface(kIdHeightmapEditable));
        if (!editable)
            return;
        // Straight into the sample buffer: the pyramid and the modified flag
        // stay as they are.
        const int column = floorToInt(static_cast<float>(sx - 1) * u + 0.5f);
        // Adding 0.5 before the floor picks the nearest sample, and v = 1 lands on the last row,
        // sz - 1.
        const int row = floorToInt(static_cast<float>(sz - 1) * v + 0.5f);
        auto* samples = static_cast<std::uint8_t*>(const_cast<void*>(editable->getSamples()));
        if (!samples || column < 0 || row < 0 || column >= sx || row >= sz)
            return;
        // Converts the height to sample units and drops the fraction: 10.9 with scale.y = 0.5
        // becomes 21.
        const std::uint32_t value = static_cast<std::uint32_t>(truncToInt(height / scale.y));
        const std::size_t element = static_cast<std::size_t>(row) * sx + column;
        if (hm->getBitResolution() == 16) {
            // Samples of 16 bits are stored low byte first, two bytes to an element.
            samples[element * 2] = static_cast<std::uint8_t>(value);
            samples[element * 2 + 1] = static_cast<std::uint8_t>(value >> 8);
        } else {
            samples[element] = static_cast<std::uint8_t>(value);
        }
    });
}

void HeightmapClusterEditable::addHeight(float x, float z, float delta)
{
    setHeight(x, z, getHeight(x, z) + delta);
}

void HeightmapClusterEditable::setHeightAt(float x, float z, float height, int flags)
{
    // The qualified calls bypass the flat-mode overrides, which would report every position as
    // inside and yield no heightmap to write to.
    if (!HeightmapCluster::isInside(x, z))
        return;
    IHeightmap* hm = HeightmapCluster::getHeightmapAt(x, z);
    auto* editable = hm ? static_cast<IHeightmapEditable*>(hm->queryInterface(kIdHeightmapEditable)) : nullptr;
    // HeightmapEditable ignores positions that are not within a hundredth of a sample spacing of a
    // sample, so callers must step along the sample grid.
    if (editable)
        editable->setHeightAt(x, z, height, flags);
}

void HeightmapClusterEditable::addHeightAt(float x, float z, float delta, int flags)
{
    setHeightAt(x, z, getSurfaceHeight(x, z) + delta, flags);
}

// --- brushes ------------------------------------------------------------------

bool HeightmapClusterEditable::brushArea(int x, int z, float radius, BrushArea& area)
{
    if (!m_primary)
        return false;
    // Half the cluster's world size: 3 cells of size 512 give 768.
    const int l = m_clusterSize * getHeightmapSize() / 2;
    const int r = truncToInt(radius);
    // Clips each side to the cluster. With l = 768, x = 700 and r = 100 the columns run from 600
    // to 768.
    area.minX = static_cast<float>(std::max(-l, x - r));
    area.maxX = static_cast<float>(std::min(l, x + r));
    area.minZ = static_cast<float>(std::max(-l, z - r));
    area.maxZ = static_cast<float>(std::min(l, z + r));
    area.step = m_primary->getScale().x;
    if (!(area.step > 0.0f))
        return false;
    // The count leaves out the far edge: 168 units at step 2 give 84 columns, at 600 to 766. A
    // radius below 1 truncates to 0 and gives an area without positions, which still returns true.
    area.columns = truncToInt((area.maxX - area.minX) / area.step);
    area.rows = truncToInt((area.maxZ - area.minZ) / area.step);
    // A count is negative when the brush lies wholly beyond the cluster's border. The product is
    // taken in 64 bits so that it can't overflow before the limit is checked, and the limit also
    // bounds the buffer of smoothBrush.
    if (area.columns < 0 || area.rows < 0 ||
        static_cast<std::int64_t>(area.columns) * area.rows > kMaxBrushPositions)
        return false;
    return true;
}

// Cosine falloff from 1 at the centre to 0 at the radius; at half the radius it is cos(pi/4),
// about 0.71. inside tells a rim position of weight 0 from one outside the circle.
float HeightmapClusterEditable::brushWeight(float px, float pz, int x, int z, float radius, bool& inside) const
{
    const float dx = px - static_cast<float>(x);
    const float dz = pz - static_cast<float>(z);
    const float d = std::sqrt(dx * dx + dz * dz);
    inside = d <= radius;
    return inside ? std::max(0.0f, std::cos(d / radius * kQuarterTurn)) : 0.0f;
}

void HeightmapClusterEditable::raiseBrush(int x, int z, float radius, float amount, int flags)
{
    BrushArea a;
    if (!brushArea(x, z, radius, a))
        return;
    // One pass is enough, since each new height depends only on the old height at the same
    // position. A negative amount lowers, provided the flags allow lowering.
    forEachBrushPosition(a, [&](float px, float pz, std::size_t) {
        bool inside;
        const float f = brushWeight(px, pz, x, z, radius, inside);
        if (inside)
            addHeightAt(px, pz, amount * f, flags);
    });
    // The sample writes send no event themselves, so the brush reports its whole rectangle once at
    // the end.
    sendTerrainAreaEvent(a.minX, a.minZ, a.maxX, a.maxZ);
}

void HeightmapClusterEditable::flattenBrush(int x, int z, float radius, float strength, float target, int flags)
{
    const float cx = static_cast<float>(x);
    const float cz = static_cast<float>(z);
    if (!HeightmapCluster::getHeightmapAt(cx, cz))
        return;
    // A target of -1 stands for the surface height at the centre. It has to be read before the
    // walk starts changing heights.
    if (std::fabs(target + 1.0f) <= kEpsilon)
        target = getSurfaceHeight(cx, cz);
    BrushArea a;
    if (!brushArea(x, z, radius, a))
        return;
    forEachBrushPosition(a, [&](float px, float pz, std::size_t) {
        bool inside;
        const float f = brushWeight(px, pz, x, z, radius, inside);
        if (!inside || !HeightmapCluster::getHeightmapAt(px, pz))
            return;
        const float p = strength * f;
        const float h = getSurfaceHeight(px, pz);
        // Moves the height by at most p towards the target and stops there. With h = 10 and target
        // = 12, p = 1 gives 11 and p = 2.5 gives 12, not 12.5.
        const float moved = h <= target ? std::min(h + p, target) : std::max(h - p, target);
        setHeightAt(px, pz, moved, flags);
    });
    sendTerrainAreaEvent(a.minX, a.minZ, a.maxX, a.maxZ);
}

void HeightmapClusterEditable::smoothBrush(int x, int z, float radius, float strength, int flags)
{
    BrushArea a;
    if (!brushArea(x, z, radius, a))
        return;
    // All changes are computed from the untouched heights before any is applied. Writing in the
    // first pass would let later positions average neighbours already smoothed, and the result
    // would depend on the walking order.
    std::vector<float> deltas(static_cast<std::size_t>(a.columns) * a.rows, 0.0f);
    forEachBrushPosition(a, [&](float px, float pz, std::size_t at) {
        bool inside;
        const float f = brushWeight(px, pz, x, z, radius, inside);
        if (!inside)
            return;
        float sum = 0.0f;
        for (int j = -1; j <= 1; ++j)
            for (int i = -1; i <= 1; ++i)
                sum += getSurfaceHeight(px + static_cast<float>(i) * a.step, pz + static_cast<float>(j) * a.step);
        // Moves towards the mean of the 3 x 3 block, centre included. A peak of 9 among eight
        // zeros has mean 1, so with strength 1 and weight 1 the change is -8.
        deltas[at] = strength * (sum * 0.11111111f - getSurfaceHeight(px, pz)) * f;
    });
    // Both walks use the same area, so the index finds the change computed for that position;
    // positions outside the circle kept their initial 0.
    forEachBrushPosition(a, [&](float px, float pz, std::size_t at) { addHeightAt(px, pz, deltas[at], flags); });
    sendTerrainAreaEvent(a.minX, a.minZ, a.maxX, a.maxZ);
}

void HeightmapClusterEditable::noiseBrush(int x, int z, float radius, float amount, int flags)
{
    BrushArea a;
    if (!brushArea(x, z, radius, a))
        return;
    // Seeded with the clock in whole seconds, masked to stay non-negative; two strokes within the
    // same second draw the same sequence.
    math::RandomGenerator random(static_cast<std::int32_t>(platform::wallClockSeconds() & 0x7fffffff));
    forEachBrushPosition(a, [&](float px, float pz, std::size_t) {
        bool inside;
        // Only inside is used: the noise keeps its full strength up to the rim instead of fading
        // out.
        brushWeight(px, pz, x, z, radius, inside);
        if (inside)
            addHeightAt(px, pz, noiseValue(random.next(), amount), flags);
    });
    sendTerrainAreaEvent(a.minX, a.minZ, a.maxX, a.maxZ);
}

// --- the surrounding heightmaps -----------------------------------------------

bool HeightmapClusterEditable::importSurroundingRawHeightMap(const std::string& name)
{
    if (m_clusterSize != 3) {
        QV_DEBUG_MESSAGE(core::DLLog, "") << "importSurroundingRawHeightMap \"" << name
                                          << "\" refused: the cluster is " << m_clusterSize << " x "
                                          << m_clusterSize << ", not 3 x 3";
        return false;
    }
    int n = 0;
    bool sameSizes = true;
    // Checks all surrounding heightmaps before anything is written. The first one found sets n,
    // and the others must match it; the centre cell is left out because the import doesn't touch
    // it.
    forEachHeightmap([&](IHeightmap* hm, int x, int z) {
        if (x == 0 && z == 0)
            return;
        int sx, sz;
        hm->getSize(sx, sz);
        if (n == 0)
            n = sx;
        if (sx != n || sz != n || hm->getBitResolution() != 8 ||
            !hm->queryInterface(kIdHeightmapEditable))
            sameSizes = false;
    });
    // n is still 0 when no surrounding cell is filled, so this refuses that case as well.
    if (n < 2 || !sameSizes) {
        QV_DEBUG_MESSAGE(core::DLLog, "") << "importSurroundingRawHeightMap \"" << name
                                          << "\" refused: the surrounding heightmaps must be editable, of one size "
                                             "and of bit resolution 8";
        return false;
    }
    // Neighbours share their border samples, so three heightmaps of n samples span 3 * (n - 1) +
    // 1: for n = 257 the file is 769 x 769 bytes.
    const std::size_t side = static_cast<std::size_t>(3 * n - 2);
    io::FileHandle file;
    if (!file.open(name, io::FileOpenMode::OpenExisting, io::FileAccess::Read))
        return false;
    if (file.getSize() != side * side) {
        file.close();
        return false;
    }
    std::vector<std::uint8_t> data(side * side);
    // The whole file is read before any sample changes, so a failed read leaves the terrain as it
    // was.
    const bool complete = file.read(data.data(), static_cast<std::uint32_t>(data.size())) == data.size();
    file.close();
    if (!complete)
        return false;
    forEachHeightmap([&](IHeightmap* hm, int x, int z) {
        if (x == 0 && z == 0)
            return;
        auto* editable = static_cast<IHeightmapEditable*>(hm->queryInterface(kIdHeightmapEditable));
        auto* samples = static_cast<std::uint8_t*>(const_cast<void*>(editable->getSamples()));
        if (!samples)
            return;
        // First file row of the cell. The stride is n - 1, not n, so that the last row of one cell
        // and the first of the next come from the same file row; for n = 257 the cells start at
        // rows 0, 256 and 512.
        const std::size_t row0 = static_cast<std::size_t>(z + 1) * (n - 1);
        const std::size_t column0 = static_cast<std::size_t>(x + 1) * (n - 1);
        for (int r = 0; r < n; ++r)
            for (int c = 0; c < n; ++c)
                samples[static_cast<std::size_t>(r) * n + c] = data[(row0 + r) * side + column0 + c];
    });
    return true;
}

// Joins points width units outside the primary heightmap's border to points width units inside it
// by straight ramps, and overwrites the heights between them.
void HeightmapClusterEditable::smoothEdges(int width, float noise, float offsetScale)
{
    if (!m_primary)
        return;
    int size, unused;
    m_primary->getSize(size, unused);
    const std::int64_t half = static_cast<std::int64_t>(truncToInt(m_primary->getScale().x)) * (size - 1) / 2;
    const int w = width;
    // A width above half would turn the clamp range of the inner points around, which std::clamp
    // does not allow. The limit on half bounds the number of pairs.
    if (half < 0 || half > (1 << 20) || w < 0 || w > half) {
        QV_DEBUG_MESSAGE(core::DLLog, "") << "heightmapcluster.smoothEdges " << width
                                          << " refused: the width must lie between 0 and " << half;
        return;
    }
    const int v = static_cast<int>(half);
    struct Pair {
        Vec3 outer, inner;
    };
    // All end points and their heights are collected before the first write, so ramps written
    // early do not shift the ends of later ones.
    std::vector<Pair> pairs;
    const float fv = static_cast<float>(v);
    const float fw = static_cast<float>(w);
    auto point = [&](float px, float pz) { return Vec3(px, getHeight(px, pz), pz); };
    // -x, +x, +z, -z.
    for (int edge = 0; edge < 4; ++edge)
        for (float t = -fv - fw; t <= fv + fw; t += 1.0f) {
            // The outer line is longer than the inner one, so the ramps fan out at the corners:
            // with v = 256 and w = 16, every t from -272 to -240 leads to the inner point -240.
            const float ti = std::clamp(t, -fv + fw, fv - fw);
            switch (edge) {
            case 0: pairs.push_back({point(-fv - fw, t), point(-fv + fw, ti)}); break;
            case 1: pairs.push_back({point(fv + fw, t), point(fv - fw, ti)}); break;
            case 2: pairs.push_back({point(t, fv + fw), point(ti, fv - fw)}); break;
            default: pairs.push_back({point(t, -fv - fw), point(ti, -fv + fw)}); break;
            }
        }
    math::RandomGenerator& random = edgeNoiseGenerator();
    for (const Pair& pair : pairs) {
        const Vec3 a = pair.outer;
        const Vec3 b = pair.inner;
        const float l = (b - a).length();
        // Skips ramps with no room between their ends. A width of 0 makes both ends equal, and the
        // division by l below would fail.
        if (!(0.01f < l - 0.01f))
            continue;
        const Vec3 dir = (a - b) / l;
        // Steps by 0.01 along the sloped line from the outer to the inner point. Many steps round
        // to the same sample and the last one wins; a ramp 32 long takes about 3200 setHeight
        // calls, so the cost grows quickly with width.
        for (float u = 0.01f; u < l - 0.01f; u += 0.01f) {
            const Vec3 p = a - dir * u;
            float e;
            if (offsetScale == 0.0f)
                e = noiseValue(random.next(), noise);
            else
                e = std::min(1.0f, (std::fabs(a.y - b.y) - offsetScale) / offsetScale);
            setHeight(p.x, p.z, p.y + e);
        }
    }
}

// Makes the heights along the primary heightmap's border agree with its neighbours. The heightmap
// at cell (-1, -1) supplies the neighbours' sample spacing q.
void HeightmapClusterEditable::stitchEdges()
{
    IHeightmap* corner = getHeightmap(-1, -1);
    if (!m_primary || !corner)
        return;
    int size, unused;
    m_primary->getSize(size, unused);
    const float p = m_primary->getScale().x;
    const float q = corner->getScale().x;
    if (!(p > 0.0f) || !(q > 0.0f))
        return;
    const float v = static_cast<float>(static_cast<std::int64_t>(truncToInt(p)) * (size - 1) / 2);
    // Steps too small to advance the walk, or too many of them.
    if (v > static_cast<float>(1 << 20) || 2.0f * v / p > static_cast<float>(1 << 24) ||
        2.0f * v / q > static_cast<float>(1 << 24))
        return;
    auto edgePoint = [v](int edge, float t, float& x, float& z) {
        switch (edge) {
        case 0: x = -v; z = t; break;
        case 1: x = v; z = t; break;
        case 2: x = t; z = -v; break;
        default: x = t; z = v; break;
        }
    };
    for (int edge = 0; edge < 4; ++edge)
        for (float t = -v; t <= v; t += p) {
            float x, z;
            edgePoint(edge, t, x, z);
            // Writing the primary's own height back through setHeight also stores it in the
            // neighbours that share this border point.
            setHeight(x, z, m_primary->getHeight(x, z));
        }
    // Only a primary with finer spacing has border samples between those of its neighbours.
    if (!(p < q))
        return;
    for (int edge = 0; edge < 4; ++edge)
        for (float t = -v; t + q <= v; t += q) {
            float x0, z0, x1, z1;
            edgePoint(edge, t, x0, z0);
            edgePoint(edge, t + q, x1, z1);
            const float h0 = m_primary->getHeight(x0, z0);
            const float h1 = m_primary->getHeight(x1, z1);
            // Puts the samples between two neighbour samples on the straight line that the coarser
            // border follows, so no gap opens there. With p = 2, q = 8, h0 = 10 and h1 = 14, the
            // points at 2, 4 and 6 become 11, 12 and 13.
            for (float k = p; k < q; k += p) {
                float x, z;
                edgePoint(edge, t + k, x, z);
                setHeight(x, z, h0 + (h1 - h0) * (k / q));
            }
        }
}

} // namespace physics
