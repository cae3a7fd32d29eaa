// The heightmap's water: the surface of the placed water objects found once
// after loading, kept on a half-resolution grid with its own pyramid.

#include "Physics/Heightmap.h"

#include "Core/Math/Matrix.h"
#include "Physics/CollisionMesh.h"
#include "Physics/TerrainMaterials.h"
#include "Scene/Object/IObject.h"
#include "Scene/Object/IObjectManager.h"
#include "Scene/Object/ObjectFilters.h"
#include "Scene/Object/ObjectFlags.h"

#include <algorithm>
#include <cmath>

namespace physics {

namespace {

// Finds the surface of placed water objects and answers height queries from it. simulateWater
// probes straight down once per 2 x 2 block of grid cells and records the finds in m_waterFound;
// fillWaterHeights spreads them over the sea level into m_waterHeights, and buildWaterPyramid
// derives the maxima that the ray test uses to skip blocks. The pyramid must be rebuilt whenever
// the heights change, and the level count must be set before. Until there is a height grid,
// queries answer with the sea level.
constexpr float kHighestSample = 65280.0f;
// Limits the faces passed through per object, so a probe ends even in a mesh with very many
// layers.
constexpr int kMaxProbeHits = 100;
// The step below a hit that keeps the next ray from meeting the same face again.
constexpr float kBelowHit = 0.001f;

} // namespace

// Takes positions relative to the heightmap's centre. With a scale of 2 and m_halfX = 512, x = 10
// is grid cell 5, which gives column 2 + 256 = 258, the one simulateWater probes at grid position
// 5.
float Heightmap::getWaterHeightLocal(float x, float z)
{
    if (m_waterHeights.empty())
        return m_seaWaterLevel;
    const int w = (m_sizeX - 1) / 2;
    int column = truncToInt(x * m_inverseScale.x) / 2 + m_halfX / 2;
    int row = truncToInt(z * m_inverseScale.z) / 2 + m_halfZ / 2;
    // Positions on or beyond the far edges read the edge cells.
    column = std::clamp(column, 0, w - 1);
    row = std::clamp(row, 0, w - 1);
    return m_waterHeights[static_cast<std::size_t>(row) * w + column];
}

float Heightmap::getWaterHeightLocal(const Vec3& p)
{
    return getWaterHeightLocal(p.x, p.z);
}

float Heightmap::getWaterHeight(float x, float z)
{
    return getWaterHeightLocal(x - static_cast<float>(m_offsetX), z - static_cast<float>(m_offsetZ));
}

float Heightmap::getWaterHeight(const Vec3& p)
{
    return getWaterHeight(p.x, p.z);
}

// Looks for water on the vertical line of the given depth below start. height is written only when
// water is found, and waterObjects collects each object once over all probes that share the list.
bool Heightmap::probeWater(const Vec3& start, float depth, std::vector<world::IObject*>& waterObjects,
                           float& height)
{
    world::IObjectManager* objects = world::g_objectManager;
    ITerrainMaterials* materials = getTerrainMaterials();
    if (!objects || !materials)
        return false;
    world::ObjectList found;
    world::ObjectFlagFilter filter(world::OFHasCollision | world::OFIsRoot);
    objects->queryLine(start, Vec3(0.0f, -depth, 0.0f), found, &filter, false, 0, false);
    bool any = false;
    for (world::IObject* object : found) {
        world::IObjectTemplate* objectTemplate = object->getTemplate();
        // Drops objects whose template maps no water material before the more costly mesh test.
        if (!objectTemplate || !materials->mapsWaterMaterial(objectTemplate))
            continue;
        auto* mesh = static_cast<CollisionMesh*>(object->getExtension(world::kExtCollision, kIdCollisionMesh));
        if (!mesh || !mesh->hasCollisionLod(0))
            continue;
        Vec3 origin = start;
        Vec3 segment(0.0f, -depth, 0.0f);
        for (int hits = 0; hits < kMaxProbeHits; ++hits) {
            Vec3 normal, point;
            float endDepth = 0.0f, distance = 0.0f;
            int material = 0;
            if (!mesh->intersectRay(0, false, object->getAbsoluteTransformation(),
                                    object->getInvAbsoluteTransformation(), origin, segment, normal, point, endDepth,
                                    distance, &material, nullptr, true, false))
                break;
            // The sign is checked before the cast, as a negative material would turn into a huge
            // index.
            if (material >= 0 && materials->hasWaterPhysics(static_cast<unsigned>(material))) {
                if (std::find(waterObjects.begin(), waterObjects.end(), object) == waterObjects.end())
                    waterObjects.push_back(object);
                // The object returned last sets the height.
                height = point.y;
                any = true;
                break;
            }
            // Something above the water (a bridge): go on just below it.
            const float below = point.y - kBelowHit;
            segment.y -= origin.y - below;
            origin.y = below;
        }
    }
    return any;
}

void Heightmap::simulateWater(std::vector<world::IObject*>& waterObjects)
{
    const int w = (m_sizeX - 1) / 2;
    if (w <= 0)
        return;
    // Old results go before the budget check, so a refusal does not leave a pyramid or finds from
    // an earlier run behind.
    freeWaterHeights();
    m_waterPyramid.clear();
    m_waterFound.clear();
    // The product is formed in 64 bits; 512 columns need 512 * 512 * 4 bytes, which is 1 MiB.
    if (!budgetAllows(static_cast<std::uint64_t>(w) * w * sizeof(float), m_heightFileName, "water heights"))
        return;
    m_waterHeights.assign(static_cast<std::size_t>(w) * w, m_seaWaterLevel);
    updateHeldBytes();
    const float top = kHighestSample * m_scale.y;
    for (int b = 0; b < w; ++b)
        for (int a = 0; a < w; ++a) {
            // The probe stands on the middle sample of its block: with m_halfX = 512, column 0 is
            // probed at grid position -511.
            const float gx = static_cast<float>(2 * a + 1 - m_halfX);
            const float gz = static_cast<float>(2 * b + 1 - m_halfZ);
            // Object queries work in world space, so the heightmap's offset is added here. The
            // probe starts at the top of the sample range and its depth takes it down to y = 0.
            const Vec3 probe(gx * m_scale.x + static_cast<float>(m_offsetX), top,
                             gz * m_scale.z + static_cast<float>(m_offsetZ));
            float height = 0.0f;
            if (probeWater(probe, top, waterObjects, height))
                m_waterFound.push_back(WaterFound{a, b, height});
        }
    fillWaterHeights();
}

// Needs only m_waterFound and the sea level, so it can run again without new probes. It does
// nothing unless m_waterHeights already has the size of the current grid.
void Heightmap::fillWaterHeights()
{
    const int w = (m_sizeX - 1) / 2;
    if (w <= 0 || m_waterHeights.size() != static_cast<std::size_t>(w) * w)
        return;
    std::fill(m_waterHeights.begin(), m_waterHeights.end(), m_seaWaterLevel);
    for (const WaterFound& found : m_waterFound) {
        const int a = found.column;
        const int b = found.row;
        // The probed cell takes its find even when that is below the sea level, while its
        // neighbours are only ever raised. With the sea at 20, a find of 15 changes just its own
        // cell; a find of 30 lifts the whole block.
        m_waterHeights[static_cast<std::size_t>(b) * w + a] = found.height;
        // The 3 x 3 block around the cell on (column, row), clipped at the
        // grid's edges.
        for (int rb = std::max(0, b - 1); rb <= std::min(w - 1, b + 1); ++rb)
            for (int ra = std::max(0, a - 1); ra <= std::min(w - 1, a + 1); ++ra) {
                float& cell = m_waterHeights[static_cast<std::size_t>(rb) * w + ra];
                if (cell < found.height)
                    cell = found.height;
            }
    }
    buildWaterPyramid();
}

// Level k has blocks of the same size as level k of the terrain pyramid, and entries in the same
// steps of 256 sample units, so descend can compare both directly. A grid with fewer than two
// terrain levels gets no water pyramid, and descend then never skips.
void Heightmap::buildWaterPyramid()
{
    const int levels = m_levelCount - 1;
    m_waterPyramid.clear();
    if (levels <= 0 || m_waterHeights.empty())
        return;
    m_waterPyramid.assign(static_cast<std::size_t>(levels), {});
    const int w = (m_sizeX - 1) / 2;
    const int side = 1 << (levels - 1);
    std::vector<std::uint8_t>& finest = m_waterPyramid[levels - 1];
    finest.assign(static_cast<std::size_t>(side) * side, 0);
    for (int z = 0; z < side; ++z)
        for (int x = 0; x < side; ++x) {
            float largest = 0.0f;
            for (int b = 0; b < 2; ++b)
                for (int a = 0; a < 2; ++a) {
                    const int cx = 2 * x + a;
                    const int cz = 2 * z + b;
                    if (cx < w && cz < w)
                        largest = std::max(largest, m_waterHeights[static_cast<std::size_t>(cz) * w + cx]);
                }
            float units = largest * m_inverseScale.y;
            // Written as a negated comparison so that NaN becomes 0 as well as negative heights,
            // before the conversion to unsigned.
            if (!(units > 0.0f))
                units = 0.0f;
            // The cap makes the largest entry (65280 + 255) / 256 = 255, which just fits a byte.
            // Water at 30 with a vertical scale of 0.01 is 3000 units and gives entry 12, a bound
            // of 3072.
            const auto value = static_cast<std::uint32_t>(std::min(units, kHighestSample));
            finest[static_cast<std::size_t>(z) * side + x] = static_cast<std::uint8_t>((value + 255u) / 256u);
        }
    // Coarser levels follow from the finer ones, so the loop has to run downwards.
    for (int k = levels - 2; k >= 0; --k) {
        const int s = 1 << k;
        m_waterPyramid[k].assign(static_cast<std::size_t>(s) * s, 0);
        const std::vector<std::uint8_t>& child = m_waterPyramid[k + 1];
        for (int z = 0; z < s; ++z)
            for (int x = 0; x < s; ++x) {
                const std::size_t c0 = static_cast<std::size_t>(2 * z) * (2 * s) + 2 * x;
                const std::size_t c1 = c0 + 2 * s;
                m_waterPyramid[k][static_cast<std::size_t>(z) * s + x] =
                    std::max({child[c0], child[c0 + 1], child[c1], child[c1 + 1]});
            }
    }
}

} // namespace physics
