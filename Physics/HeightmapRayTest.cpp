// The heightmap's ray test over its maximum-height pyramid.

#include "Physics/Heightmap.h"

#include <algorithm>
#include <cmath>

namespace physics {

namespace {

// Finds where a segment meets the terrain or its water by walking a pyramid of block maxima from
// the coarsest level down to single grid cells. buildPyramid fills the levels from the samples,
// and raisePyramid keeps them upper bounds when one sample is written. rayTest moves the segment
// into local space, rayTestLocal moves it into grid space, descend splits it at block middles and
// drops pieces that pass above a block, and cellTest checks a cell's two triangles and its water.
// Slopes and candidate hits are shared through m_ray, so two ray tests on one heightmap must not
// run at the same time.
constexpr float kEpsilon = 1.1920929e-7f;
// Lies below every real height, so a water candidate wins the comparison in rayTestLocal when its
// cell gave no terrain hit.
constexpr float kLowest = -3.4028235e38f;

} // namespace

// Rounds up, since an entry that came out too low would make descend skip terrain. With 16 bits
// the shift is 8: 256 gives 1 and 257 gives 2. Values above 65280 round to 256, which does not fit
// a byte, and are held at 255.
std::uint8_t Heightmap::pyramidEntryFor(std::uint32_t value) const
{
    const int shift = m_bits - 8;
    const std::uint32_t e = ((1u << shift) + value - 1u) >> shift;
    return static_cast<std::uint8_t>(std::min<std::uint32_t>(e, 255u));
}

void Heightmap::buildPyramid()
{
    // Counts the halvings of the cell count: 1024 cells per row give 10 levels, the finest with
    // 512 blocks per row, each 2 x 2 cells. A grid of one cell per row gets no level, and descend
    // then goes straight to cellTest.
    int c = m_sizeX - 1;
    int n = 0;
    if (c > 1) {
        for (;;) {
            ++n;
            if (c < 4)
                break;
            c /= 2;
        }
    }
    m_pyramid.assign(static_cast<std::size_t>(n), {});
    m_levelCount = n;
    // With too few samples the levels stay empty vectors, which rayTestLocal recognises by
    // m_pyramid[0] and refuses to walk.
    if (n == 0 || m_samples.size() < sampleByteCount())
        return;
    for (int k = 0; k < n; ++k)
        m_pyramid[k].assign(static_cast<std::size_t>(1) << (2 * k), 0);
    const int side = 1 << (n - 1);
    std::vector<std::uint8_t>& finest = m_pyramid[n - 1];
    // The samples are read by grid element: the 3 x 3 points of every block
    // lie inside the grid (side = (size - 1) / 2 blocks per row).
    const auto row = static_cast<std::size_t>(m_sizeX);
    for (int z = 0; z < side; ++z)
        for (int x = 0; x < side; ++x) {
            std::uint32_t largest = 0;
            // Three points per axis, because two cells have three corners. Neighbouring blocks
            // therefore share their border samples.
            for (int b = 0; b <= 2; ++b) {
                const std::size_t first = static_cast<std::size_t>(2 * z + b) * row + static_cast<std::size_t>(2 * x);
                for (int a = 0; a <= 2; ++a)
                    largest = std::max(largest, rawSample(first + static_cast<std::size_t>(a)));
            }
            finest[static_cast<std::size_t>(z) * side + x] = pyramidEntryFor(largest);
        }
    // Goes from fine to coarse, as each level takes the maximum of the four children already built
    // below it. With s = 2, block (1, 1) reads c0 = 10 and c1 = 14, so children 10, 11, 14 and 15.
    for (int k = n - 2; k >= 0; --k) {
        const int s = 1 << k;
        const std::vector<std::uint8_t>& child = m_pyramid[k + 1];
        for (int z = 0; z < s; ++z)
            for (int x = 0; x < s; ++x) {
                const std::size_t c0 = static_cast<std::size_t>(2 * z) * (2 * s) + 2 * x;
                const std::size_t c1 = c0 + 2 * s;
                m_pyramid[k][static_cast<std::size_t>(z) * s + x] =
                    std::max({child[c0], child[c0 + 1], child[c1], child[c1 + 1]});
            }
    }
}

// Entries are only raised. After a sample is lowered the old bound is merely looser, which costs
// extra cell tests but loses no hit; tight bounds come back with buildPyramid.
void Heightmap::raisePyramid(int gx, int gz, std::uint32_t value)
{
    const std::uint8_t e = pyramidEntryFor(value);
    const int n = m_levelCount;
    for (int k = 0; k < n && k < static_cast<int>(m_pyramid.size()); ++k) {
        const int s = 1 << k;
        const int shift = n - k;
        // A block bounds the samples of its cells including their far
        // corners: a sample on a block border belongs to the blocks on both
        // sides, and both are raised.
        const int x0 = std::clamp(gx > 0 ? (gx - 1) >> shift : 0, 0, s - 1);
        // For gx = 8 and shift 2 the blocks run from 7 >> 2 = 1 to 8 >> 2 = 2. The clamp keeps the
        // last sample of a row, which starts no cell, in the last block.
        const int x1 = std::clamp(gx >> shift, 0, s - 1);
        const int z0 = std::clamp(gz > 0 ? (gz - 1) >> shift : 0, 0, s - 1);
        const int z1 = std::clamp(gz >> shift, 0, s - 1);
        std::vector<std::uint8_t>& level = m_pyramid[k];
        for (int bz = z0; bz <= z1; ++bz)
            for (int bx = x0; bx <= x1; ++bx) {
                const std::size_t at = static_cast<std::size_t>(bz) * s + bx;
                if (at < level.size() && level[at] < e)
                    level[at] = e;
            }
    }
}

// Here t is a distance along x, not a fraction, because the slopes are per unit of x. The result
// gets xs itself rather than a computed value, so the next piece starts exactly on the split.
Vec3 Heightmap::cutAtX(const Vec3& from, float xs) const
{
    const float t = xs - from.x;
    return Vec3(xs, from.y + t * m_ray.dydx, m_ray.noZ ? from.z : from.z + t * m_ray.dzdx);
}

Vec3 Heightmap::cutAtZ(const Vec3& from, float zs) const
{
    const float t = zs - from.z;
    return Vec3(m_ray.noX ? from.x : from.x + t * m_ray.dxdz, from.y + t * m_ray.dydz, zs);
}

bool Heightmap::rayTestLocal(const Vec3& start, const Vec3& end, Vec3& hitPos, float& endDistance,
                             Vec3& hitNormal, std::uint8_t& material, bool withWater)
{
    // Without samples every height reads 0 (a file that is missing, or none
    // loaded at all), and rays meet the same flat ground the heights give.
    if (m_samples.empty())
        return rayTestFlat(start, end, hitPos, endDistance, hitNormal, material);
    // Nothing to hit without samples of the current size.
    if (m_samples.empty() || m_samples.size() < sampleByteCount() ||
        (m_levelCount > 0 && (static_cast<int>(m_pyramid.size()) != m_levelCount || m_pyramid[0].empty())))
        return false;
    const float hx = static_cast<float>(m_halfX);
    const float hz = static_cast<float>(m_halfZ);
    // Grid space counts x and z in cells from the corner of the heightmap, while y stays a world
    // height until cellTest scales it. With m_halfX = 512 and a scale of 2, a local x of 10
    // becomes 517.
    const Vec3 s(hx + start.x * m_inverseScale.x, start.y, hz + start.z * m_inverseScale.z);
    const Vec3 e(hx + end.x * m_inverseScale.x, end.y, hz + end.z * m_inverseScale.z);
    const Vec3 d = e - s;
    m_ray = RayState();
    // The slopes are taken once from the whole segment, so pieces cut later do not gather error
    // from ever shorter differences. An axis with almost no movement is flagged instead of divided
    // by.
    m_ray.noX = std::fabs(d.x) <= kEpsilon;
    if (!m_ray.noX) {
        m_ray.dzdx = d.z / d.x;
        m_ray.dydx = d.y / d.x;
    }
    m_ray.noZ = std::fabs(d.z) <= kEpsilon;
    if (!m_ray.noZ) {
        m_ray.dxdz = d.x / d.z;
        m_ray.dydz = d.y / d.z;
    }
    if (m_ray.noX && m_ray.noZ && std::fabs(d.y) <= kEpsilon)
        return false;
    if (!descend(0, 0, 0, s, e, withWater))
        return false;
    // The higher of the two candidates wins, which for a falling ray is the one met first.
    // Resetting the marker otherwise makes the material lookup below read the terrain.
    if (m_ray.waterMarker == 1 && m_ray.water.y > m_ray.hit.y) {
        m_ray.hit = m_ray.water;
        m_ray.hitNormal = m_ray.waterNormal;
    } else {
        m_ray.waterMarker = -1;
    }
    // The clamp removes rounding beyond the grid's edge before the material lookup, which takes
    // cells counted from the centre.
    Vec3 p(std::clamp(m_ray.hit.x, 0.0f, static_cast<float>(m_sizeX - 1)) - hx, m_ray.hit.y,
           std::clamp(m_ray.hit.z, 0.0f, static_cast<float>(m_sizeZ - 1)) - hz);
    material = m_ray.waterMarker == 1 ? 1 : getMaterialAtGrid(floorToInt(p.x), floorToInt(p.z));
    // The distance of the segment's end (not of the end of the piece that
    // was tested last) from the plane hit, in grid space, where cells are
    // square and normals are those of the world.
    const Vec3 endScaled(e.x, e.y * m_inverseScale.x, e.z);
    m_ray.endDistance = Vec3::dot(endScaled - m_ray.hit, m_ray.hitNormal);
    // One factor serves all three axes because cellTest has already brought heights to the x
    // scale.
    hitPos = p * m_scale.x;
    endDistance = m_ray.endDistance * m_scale.x;
    hitNormal = m_ray.hitNormal;
    return true;
}

bool Heightmap::rayTestFlat(const Vec3& start, const Vec3& end, Vec3& hitPos, float& endDistance,
                            Vec3& hitNormal, std::uint8_t& material)
{
    // Every height is 0: the segment hits where it goes down through y = 0
    // inside the heightmap.
    if (!(start.y >= 0.0f && end.y <= 0.0f && start.y > end.y))
        return false;
    // A start at 10 and an end at -30 give t = 10 / 40 = 0.25.
    const float t = start.y / (start.y - end.y);
    const Vec3 p(start.x + (end.x - start.x) * t, 0.0f, start.z + (end.z - start.z) * t);
    const float hx = static_cast<float>(m_halfX) * m_scale.x;
    const float hz = static_cast<float>(m_halfZ) * m_scale.z;
    if (!(std::fabs(p.x) <= hx && std::fabs(p.z) <= hz))
        return false;
    hitPos = p;
    // The same measure as in rayTestLocal: with the hit at height 0 and the normal straight up,
    // the end's distance from the plane is its own y.
    endDistance = end.y;
    hitNormal = Vec3(0.0f, 1.0f, 0.0f);
    material = getMaterialAtGrid(floorToInt(p.x * m_inverseScale.x), floorToInt(p.z * m_inverseScale.z));
    return true;
}

bool Heightmap::rayTest(const Vec3& start, const Vec3& end, Vec3& hitPos, float& endDistance, Vec3& hitNormal,
                        std::uint8_t& material, bool withWater)
{
    const Vec3 offset(static_cast<float>(m_offsetX), 0.0f, static_cast<float>(m_offsetZ));
    if (!rayTestLocal(start - offset, end - offset, hitPos, endDistance, hitNormal, material, withWater))
        return false;
    // Only the position needs moving back; the end distance and the normal do not change under a
    // shift.
    hitPos += offset;
    return true;
}

// Visits the child blocks in the order the segment crosses them, so the first hit returned is the
// nearest along the ray. Earlier pieces recurse and the last one continues in the loop. p0 and p1
// must be the part of the segment inside block (bx, bz) of level k.
bool Heightmap::descend(int k, int bx, int bz, Vec3 p0, Vec3 p1, bool withWater)
{
    const int n = m_levelCount;
    while (k < n) {
        const int side = 1 << k;
        const std::uint8_t t = m_pyramid[k][static_cast<std::size_t>(bz) * side + bx];
        std::uint8_t w = 0;
        if (!m_waterHeights.empty()) {
            if (m_waterPyramid.empty()) {
                w = 255; // too small a grid for a water pyramid: never skip
            } else if (k == n - 1) {
                // The water pyramid has one level less, its finest blocks being 4 x 4 grid cells.
                // At the terrain's finest level the enclosing water block is therefore read at
                // half the indices.
                const int ws = 1 << (n - 2);
                w = m_waterPyramid[n - 2][static_cast<std::size_t>(bz / 2) * ws + bx / 2];
            } else {
                w = m_waterPyramid[k][static_cast<std::size_t>(bz) * side + bx];
            }
        }
        // Entries count steps of 256 sample units, so entry 3 at a vertical scale of 0.01 means
        // 7.68. The piece is straight, so with both ends above the ceiling all of it is. Water
        // raises the ceiling even when withWater is false, which only skips less.
        const float ceiling = static_cast<float>(std::max(t, w)) * 256.0f * m_scale.y;
        if (p0.y > ceiling && p1.y > ceiling)
            return false;
        const float s = static_cast<float>(1 << (n - k));
        const float splitX = (static_cast<float>(bx) + 0.5f) * s;
        const float splitZ = (static_cast<float>(bz) + 0.5f) * s;
        ++k;
        bx *= 2;
        bz *= 2;
        bool right = p0.x >= splitX;
        bool upper = p0.z >= splitZ;
        const bool crossX = right ? p1.x < splitX : p1.x > splitX;
        const bool crossZ = upper ? p1.z < splitZ : p1.z > splitZ;
        if (crossX || crossZ) {
            bool xFirst = crossX;
            if (crossX && crossZ) {
                // Both middles are crossed, so the order matters. With the middles at 8, a start
                // at (6, 5) and slope 1, z is 7 at x = 8, still on the starting side, so the x cut
                // comes first.
                const float zAtX = p0.z + (splitX - p0.x) * m_ray.dzdx;
                xFirst = upper ? zAtX >= splitZ : zAtX < splitZ;
            }
            const int cuts = (crossX ? 1 : 0) + (crossZ ? 1 : 0);
            for (int c = 0; c < cuts; ++c) {
                // The first pass cuts along the axis met first and a second pass along the other
                // one. With a single crossing, xFirst already names that axis.
                const bool alongX = (c == 0) == xFirst;
                const Vec3 cut = alongX ? cutAtX(p0, splitX) : cutAtZ(p0, splitZ);
                if (descend(k, bx + (right ? 1 : 0), bz + (upper ? 1 : 0), p0, cut, withWater))
                    return true;
                p0 = cut;
                // The side is flipped, not compared again: p0 now lies exactly on the split, and a
                // ray going left would still count as right.
                if (alongX)
                    right = !right;
                else
                    upper = !upper;
            }
        }
        bx += right ? 1 : 0;
        bz += upper ? 1 : 0;
    }
    // After the last level the block indices are cell indices.
    return cellTest(bx, bz, p0, p1, withWater);
}

bool Heightmap::triangleTest(const Vec3& p0, const Vec3& p1, const Vec3& v, const Vec3& normal, float surface)
{
    // Signed distance of the end from the triangle's plane; above the plane there is no hit.
    const float e = Vec3::dot(p1 - v, normal);
    m_ray.endDistance = e;
    if (e > 0.0f)
        return false;
    // e - g is the start's distance from the plane. With the start 3 above and the end 1 below, e
    // = -1 and g = -4, so the hit lies a quarter of the way back from the end. A start on or under
    // the plane takes the surface point at its own x and z.
    const float g = Vec3::dot(p1 - p0, normal);
    if (e > g)
        m_ray.hit = p1 - (p1 - p0) * (e / g);
    else
        m_ray.hit = Vec3(p0.x, surface, p0.z);
    m_ray.hitNormal = normal;
    return true;
}

// Splits the cell along the diagonal from (1, 0) to (0, 1) and tests the triangle holding the
// start first. A failed or rejected triangle may still have overwritten m_ray.hit, so the return
// value decides.
bool Heightmap::cellTest(int cx, int cz, Vec3 p0, Vec3 p1, bool withWater)
{
    m_ray.waterMarker = -1;
    if (withWater && !m_waterHeights.empty()) {
        const int w = (m_sizeX - 1) / 2;
        const std::size_t at = static_cast<std::size_t>(cz / 2) * w + cx / 2;
        const float wh = at < m_waterHeights.size() ? m_waterHeights[at] : m_seaWaterLevel;
        // Water counts from above and from below. A piece starting exactly at the water height
        // does not cross, so a cut landing there is counted once, by the piece that ends on it.
        if ((p0.y > wh && p1.y <= wh) || (p0.y < wh && p1.y >= wh)) {
            // From 8 to 0 with water at 5, t = 1 - 5 / 8 = 0.375.
            const float t = 1.0f - (p1.y - wh) / (p1.y - p0.y);
            m_ray.water = Vec3(p0.x + (p1.x - p0.x) * t, wh * m_inverseScale.x, p0.z + (p1.z - p0.z) * t);
            m_ray.waterNormal = Vec3(0.0f, 1.0f, 0.0f);
            m_ray.waterMarker = 1;
            m_ray.hit.y = kLowest;
        }
    }
    // Brings heights to the unit of x and z, so that cells are unit squares: with a vertical scale
    // of 0.01 and a cell size of 2, sample 1000 becomes 5.
    const float s = m_scale.y * m_inverseScale.x;
    const std::size_t base = static_cast<std::size_t>(cz) * m_sizeX + cx;
    const float h00 = static_cast<float>(rawSample(base)) * s;
    const float h10 = static_cast<float>(rawSample(base + 1)) * s;
    const float h01 = static_cast<float>(rawSample(base + m_sizeX)) * s;
    const float h11 = static_cast<float>(rawSample(base + m_sizeX + 1)) * s;
    p0.y *= m_inverseScale.x;
    p1.y *= m_inverseScale.x;
    const float fx = p0.x - static_cast<float>(cx);
    const float fz = p0.z - static_cast<float>(cz);
    // This corner lies on the diagonal, so it is a point of both triangles' planes.
    const Vec3 v(static_cast<float>(cx + 1), h10, static_cast<float>(cz));
    Vec3 n1(h00 - h10, 1.0f, h00 - h01);
    n1.normalize();
    Vec3 n2(h01 - h11, 1.0f, h10 - h11);
    n2.normalize();
    const float surface1 = h00 + (h10 - h00) * fx + (h01 - h00) * fz;
    const float surface2 = h11 + (h10 - h11) * (1.0f - fz) + (h01 - h11) * (1.0f - fx);
    const float endSum = (p1.x - static_cast<float>(cx)) + (p1.z - static_cast<float>(cz));
    // The water result: a terrain hit rejected on the way is not kept, so
    // the water candidate wins in rayTestLocal.
    auto waterResult = [this]() {
        if (m_ray.waterMarker != 1)
            return false;
        m_ray.hit.y = kLowest;
        return true;
    };
    // Cell coordinates adding up to less than 1 lie in the triangle of h00. A hit beyond the
    // diagonal belongs to the other triangle, which is tried only if the segment ends on that
    // side.
    if (fx + fz < 1.0f) {
        if (triangleTest(p0, p1, v, n1, surface1) &&
            (m_ray.hit.x - static_cast<float>(cx)) + (m_ray.hit.z - static_cast<float>(cz)) <= 1.0f)
            return true;
        if (endSum < 1.0f)
            return waterResult();
        return triangleTest(p0, p1, v, n2, surface2) || waterResult();
    }
    if (triangleTest(p0, p1, v, n2, surface2) &&
        (m_ray.hit.x - static_cast<float>(cx)) + (m_ray.hit.z - static_cast<float>(cz)) >= 1.0f)
        return true;
    if (endSum >= 1.0f)
        return waterResult();
    return triangleTest(p0, p1, v, n1, surface1) || waterResult();
}

} // namespace physics
