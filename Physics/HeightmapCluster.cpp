/*
 * Keeps a square, odd-sided grid of terrain heightmaps centred on the world origin and answers
 * world-space queries by passing them to the heightmap whose cell holds the point. Setup has an
 * order: the cluster size allocates the cells, the heightmap size gives their width, and only then
 * can heightmaps be added at their proper offsets. Point queries go through axisToCell and
 * getHeightmapAt, and fall back to flat ground at height 0 or report failure where no heightmap
 * stands. The ray test clips the segment to the cluster and walks it cell by cell. The cells own a
 * reference to each heightmap, while the current and primary pointers only borrow. Water is
 * simulated for the whole cluster when the event for loaded core resources arrives.
 */
#include "Physics/HeightmapCluster.h"

#include "Core/ClassManager.h"
#include "Core/DebugMessage.h"
#include "Core/Math/Bounds.h"
#include "Physics/Heightmap.h"
#include "Scene/Object/IObject.h"
#include "Scene/Object/IObjectManager.h"
#include "Scene/Object/ObjectFlags.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace physics {

IHeightmapCluster* g_heightmapCluster = nullptr;

namespace {

// Compared with the squared horizontal length of a ray, so segments that move less than about
// 0.0001 units sideways count as vertical.
constexpr float kVerticalProbe = 9.999999e-9f;
// How far below the lowest ground the ray test's box reaches.
constexpr float kBelowLowestGround = 1.0f;
constexpr const char* kClassPrefix = "vosk.zum.world.";

// Cuts the name at the last "Editable" and drops whatever follows it too: "FooEditable" and
// "FooEditableBar" both give "Foo". A name without the word comes back unchanged.
std::string withoutEditable(const std::string& name)
{
    const std::size_t at = name.rfind("Editable");
    return at == std::string::npos ? name : name.substr(0, at);
}

} // namespace

// Makes the named class the cluster singleton by handing the class manager the address of
// g_heightmapCluster together with the class id. Without a class manager, or with a class name it
// doesn't know, nothing is registered and no report is made.
void setHeightmapClusterClass(const std::string& className)
{
    core::ClassManager* classes = core::g_classManager;
    if (!classes)
        return;
    int classId = 0;
    if (!classes->getClassId(kClassPrefix + withoutEditable(className), classId))
        return;
    core::SingletonInfo info;
    info.name = kSingletonHeightmapCluster;
    info.pptr = reinterpret_cast<void**>(&g_heightmapCluster);
    info.interfaceId = kIdHeightmapCluster;
    info.classId = classId;
    info.flags = core::SRFImmediateCreation;
    info.holdsObject = true;
    classes->registerSingleton(info);
}

HeightmapCluster::HeightmapCluster()
{
    init();
}

HeightmapCluster::~HeightmapCluster()
{
    clear();
}

// Both ids yield the pointer as an IHeightmapCluster, so a caller holding the void pointer must
// cast it back to exactly that type. No reference is added here.
void* HeightmapCluster::queryInterface(int interfaceId)
{
    if (interfaceId == core::kIdRefCounted || interfaceId == kIdHeightmapCluster)
        return static_cast<IHeightmapCluster*>(this);
    return nullptr;
}

// Empties the cell list without releasing what it holds, so on a used cluster clear() has to run
// first, as reset() does.
void HeightmapCluster::init()
{
    // The flag keeps the handler from being registered twice. If no event manager exists yet,
    // registration is tried again at the next reset().
    if (!m_handlerRegistered && core::g_eventManager) {
        core::g_eventManager->registerEventHandler(core::kEventCategoryCore, this, 0);
        m_handlerRegistered = true;
    }
    m_current = nullptr;
    m_primary = nullptr;
    m_clusterSize = 0;
    m_cells.clear();
    m_heightmapSize = 0.0f;
}

// Gives back the reference each cell owns and nulls the borrowed pointers, which would otherwise
// dangle. The cluster size and heightmap size stay as they were; reset() zeroes them through
// init().
void HeightmapCluster::clear()
{
    for (IHeightmap*& hm : m_cells)
        if (hm) {
            hm->release();
            hm = nullptr;
        }
    m_cells.clear();
    m_current = nullptr;
    m_primary = nullptr;
    if (m_handlerRegistered) {
        if (core::g_eventManager)
            core::g_eventManager->unregisterEventHandler(core::kEventCategoryCore, this);
        m_handlerRegistered = false;
    }
}

void HeightmapCluster::reset()
{
    clear();
    init();
}

// Discards all heightmaps and allocates empty cells, so it comes before any addHeightmap. A
// refused size leaves the existing cluster untouched.
void HeightmapCluster::setClusterSize(int n)
{
    if (n < 0 || n > kMaxClusterSize) {
        QV_DEBUG_MESSAGE(core::DLLog, "") << "Heightmap cluster size " << n << " refused: 0 to "
                                          << kMaxClusterSize;
        return;
    }
    // An odd side gives the grid a middle cell (0, 0) centred on the origin, with equally many
    // cells on both sides: 4 becomes 5, with cells -2 to 2, and 0 becomes 1.
    const int c = n % 2 == 0 ? n + 1 : n;
    for (IHeightmap* hm : m_cells)
        if (hm)
            hm->release();
    m_current = nullptr;
    m_primary = nullptr;
    m_clusterSize = c;
    m_cells.assign(static_cast<std::size_t>(c) * c, nullptr);
}

int HeightmapCluster::getClusterSize()
{
    return m_clusterSize;
}

// Sets the world width of one cell. Heightmaps already added keep the offset they were given, so
// the size must be set before the first addHeightmap.
void HeightmapCluster::setHeightmapSize(int size)
{
    if (m_cells.empty()) {
        QV_DEBUG_MESSAGE(core::DLLog, "") << "heightmapcluster.setHeightmapSize " << size
                                          << " refused: the cluster size is not set";
        return;
    }
    if (size <= 0 || size > kMaxHeightmapWorldSize) {
        QV_DEBUG_MESSAGE(core::DLLog, "") << "heightmapcluster.setHeightmapSize " << size
                                          << " refused: the size must be above 0 and at most "
                                          << kMaxHeightmapWorldSize;
        return;
    }
    m_heightmapSize = static_cast<float>(size);
}

int HeightmapCluster::getHeightmapSize()
{
    return static_cast<int>(m_heightmapSize);
}

int HeightmapCluster::getClusterWorldSize()
{
    return static_cast<int>(m_heightmapSize) * m_clusterSize;
}

// Creates a heightmap of the named class and places it in cell (x, z), counted from the middle
// cell. Each refusal is reported and leaves the cells as they were. On success the new heightmap
// becomes the current one, and the one at (0, 0) also becomes the primary.
void HeightmapCluster::addHeightmap(const std::string& className, int x, int z)
{
    const int h = m_clusterSize / 2;
    if (m_cells.empty()) {
        QV_DEBUG_MESSAGE(core::DLLog, "") << "heightmapcluster.addHeightmap " << className << " " << x << " " << z
                                          << " refused: the cluster size is not set";
        return;
    }
    if (x < -h || x > h || z < -h || z > h) {
        QV_DEBUG_MESSAGE(core::DLLog, "") << "heightmapcluster.addHeightmap " << className << " " << x << " " << z
                                          << " refused: the cell lies outside the cluster of size "
                                          << m_clusterSize;
        return;
    }
    // Cells are stored row by row along z, with both coordinates shifted by h. In a cluster of
    // size 5, h is 2 and cell (-1, 1) lands at 2 + 5 * 3 - 1 = 16.
    IHeightmap*& cell = m_cells[static_cast<std::size_t>(h + m_clusterSize * (z + h) + x)];
    if (cell) {
        QV_DEBUG_MESSAGE(core::DLLog, "") << "heightmapcluster.addHeightmap " << className << " " << x << " " << z
                                          << " refused: the cell already holds a heightmap";
        return;
    }
    core::ClassManager* classes = core::g_classManager;
    auto* hm = classes ? static_cast<IHeightmap*>(
                             classes->createObjectByName(kClassPrefix + withoutEditable(className), kIdHeightmap))
                       : nullptr;
    if (!hm) {
        QV_DEBUG_MESSAGE(core::DLLog, "") << "heightmapcluster.addHeightmap: no heightmap class \"" << className
                                          << "\"";
        return;
    }
    // The cell takes over the reference that came with the created object; clear() or
    // setClusterSize() releases it.
    cell = hm;
    m_current = hm;
    if (x == 0 && z == 0)
        m_primary = hm;
    // The offset is the cell coordinate times the cell width: with a heightmap size of 512, cell
    // (2, -1) gets offset (1024, -512).
    hm->setOffset(truncToInt(static_cast<float>(x) * m_heightmapSize),
                  truncToInt(static_cast<float>(z) * m_heightmapSize));
}

// Stores the pointer without adding a reference or checking that it belongs to the cluster, so the
// caller must keep the heightmap alive while it is current.
void HeightmapCluster::setCurrentHeightmap(IHeightmap* heightmap)
{
    m_current = heightmap;
}

IHeightmap* HeightmapCluster::getCurrentHeightmap()
{
    return m_current;
}

IHeightmap* HeightmapCluster::getPrimaryHeightmap()
{
    return m_primary;
}

// Returns null both for coordinates outside the cluster and for a cell that has no heightmap, so
// callers need only one check. The pointer is borrowed.
IHeightmap* HeightmapCluster::getHeightmap(int x, int z)
{
    const int h = m_clusterSize / 2;
    if (m_cells.empty() || x < -h || x > h || z < -h || z > h)
        return nullptr;
    return m_cells[static_cast<std::size_t>(h + m_clusterSize * (z + h) + x)];
}

// Searches the cells row by row. When the heightmap is null or not in the cluster, the result is
// false and x and z keep the caller's values.
bool HeightmapCluster::findHeightmapCell(IHeightmap* heightmap, int& x, int& z)
{
    const int h = m_clusterSize / 2;
    for (int cz = -h; cz <= h; ++cz)
        for (int cx = -h; cx <= h; ++cx)
            if (heightmap && getHeightmap(cx, cz) == heightmap) {
                x = cx;
                z = cz;
                return true;
            }
    return false;
}

// Turns a world coordinate into a cell number. Cells are centred on multiples of the size s, and
// cell c covers c * s - s / 2 up to but not including c * s + s / 2. With s = 512, 255 gives 0,
// 256 gives 1, -256 gives 0 and -257 gives -1. An unset size or a non-finite coordinate gives 0.
int HeightmapCluster::axisToCell(float v)
{
    const float s = m_heightmapSize;
    if (!(s > 0.0f) || !std::isfinite(v))
        return 0;
    // Far outside the cluster, where repeated addition would take long or
    // never end, the cell comes from a division.
    if (std::fabs(v) > s * static_cast<float>(m_clusterSize + 2))
        return truncToInt(std::floor(v / s + 0.5f));
    int c = 0;
    if (v < 0.0f) {
        while (v < -s / 2.0f) {
            --c;
            v += s;
        }
    } else {
        while (v >= s / 2.0f) {
            ++c;
            v -= s;
        }
    }
    return c;
}

void HeightmapCluster::worldToCell(float x, float z, int& cx, int& cz)
{
    cx = axisToCell(x);
    cz = axisToCell(z);
}

// Finds the heightmap of a world point, or null. The points on the cluster's outer border are
// excluded, since the upper one would round to a cell past the last: with 3 cells of 512, x = 768
// is cell 2 while the last is 1. The negated comparison also turns NaN away.
IHeightmap* HeightmapCluster::getHeightmapAt(float x, float z)
{
    if (m_cells.empty())
        return nullptr;
    const float half = static_cast<float>(m_clusterSize) * m_heightmapSize / 2.0f;
    if (!(-half < x && x < half && -half < z && z < half))
        return nullptr;
    int cx, cz;
    worldToCell(x, z, cx, cz);
    return getHeightmap(cx, cz);
}

Vec3 HeightmapCluster::getPrimaryScale()
{
    return m_primary ? m_primary->getScale() : Vec3();
}

// Takes the scale of the first heightmap in storage order that isn't the primary, so it speaks for
// the others only if they share one scale.
Vec3 HeightmapCluster::getSecondaryScale()
{
    for (IHeightmap* hm : m_cells)
        if (hm && hm != m_primary)
            return hm->getScale();
    return Vec3();
}

// Reaches only the heightmaps present at the time of the call; one added later isn't given this
// level by addHeightmap.
void HeightmapCluster::setSeaWaterLevel(float level)
{
    for (IHeightmap* hm : m_cells)
        if (hm)
            hm->setSeaWaterLevel(level);
}

float HeightmapCluster::getSeaWaterLevel()
{
    return m_primary ? m_primary->getSeaWaterLevel() : -10000.0f;
}

int HeightmapCluster::getReserved(int, int)
{
    return 0;
}

// Gives height 0 outside the cluster and over an empty cell, which a caller can't tell from real
// ground at height 0.
float HeightmapCluster::getHeight(float x, float z)
{
    if (!isInside(x, z))
        return 0.0f;
    IHeightmap* hm = getHeightmapAt(x, z);
    return hm ? hm->getHeight(x, z) : 0.0f;
}

float HeightmapCluster::getHeight(const Vec3& p)
{
    return getHeight(p.x, p.z);
}

float HeightmapCluster::getSurfaceHeight(float x, float z)
{
    if (!isInside(x, z))
        return 0.0f;
    IHeightmap* hm = getHeightmapAt(x, z);
    return hm ? hm->getSurfaceHeight(x, z) : 0.0f;
}

float HeightmapCluster::getSurfaceHeight(const Vec3& p)
{
    return getSurfaceHeight(p.x, p.z);
}

void HeightmapCluster::getNormal(float x, float z, Vec3& out)
{
    IHeightmap* hm = isInside(x, z) ? getHeightmapAt(x, z) : nullptr;
    if (hm)
        hm->getNormal(x, z, out);
    else
        out = Vec3(0.0f, 1.0f, 0.0f);
}

void HeightmapCluster::getNormal(const Vec3& p, Vec3& out)
{
    getNormal(p.x, p.z, out);
}

// Without a heightmap the answer is flat ground at height 0, and material keeps the value the
// caller passed in.
float HeightmapCluster::getHeightAndNormal(float x, float z, Vec3& normal, std::uint8_t& material)
{
    IHeightmap* hm = isInside(x, z) ? getHeightmapAt(x, z) : nullptr;
    if (hm)
        return hm->getHeightAndNormal(x, z, normal, material);
    normal = Vec3(0.0f, 1.0f, 0.0f);
    return 0.0f;
}

// Unlike the height queries this reports a missing heightmap: on false none of the outputs has
// been written.
bool HeightmapCluster::getTriangle(float x, float z, Vec3& normal, Vec3& a, Vec3& b, Vec3& c,
                                   std::uint8_t& material)
{
    IHeightmap* hm = getHeightmapAt(x, z);
    if (!hm)
        return false;
    hm->getTriangle(x, z, normal, a, b, c, material);
    return true;
}

bool HeightmapCluster::getCellCorners(float x, float z, Vec3 corners[4], bool& inFirstTriangle)
{
    IHeightmap* hm = getHeightmapAt(x, z);
    if (!hm)
        return false;
    hm->getCellCorners(x, z, corners, inFirstTriangle);
    return true;
}

std::uint8_t HeightmapCluster::getMaterial(float x, float z)
{
    IHeightmap* hm = isInside(x, z) ? getHeightmapAt(x, z) : nullptr;
    return hm ? hm->getMaterial(x, z) : 0;
}

float HeightmapCluster::getWaterHeight(float x, float z)
{
    IHeightmap* hm = isInside(x, z) ? getHeightmapAt(x, z) : nullptr;
    return hm ? hm->getWaterHeight(x, z) : 0.0f;
}

float HeightmapCluster::getWaterHeight(const Vec3& p)
{
    return getWaterHeight(p.x, p.z);
}

// The border counts as inside here, while getHeightmapAt excludes it, so callers must still check
// for null. Before the sizes are set the half width is 0 and only the origin passes.
bool HeightmapCluster::isInside(float x, float z)
{
    const float half = static_cast<float>(m_clusterSize) * m_heightmapSize * 0.5f;
    return std::fabs(x) <= half && std::fabs(z) <= half;
}

void HeightmapCluster::runDebugRayTests() {}

// Clips the segment to the heightmap's x and z extent and runs the heightmap's own ray test on
// what is left; false when nothing is left.
bool HeightmapCluster::rayTestWithin(IHeightmap* hm, const Vec3& start, const Vec3& end, Vec3& hitPos,
                                     float& endDistance, Vec3& hitNormal, std::uint8_t& material, bool withWater)
{
    // A heightmap's own test walks its grid only: the piece is cut to the
    // heightmap's extent first (a heightmap may be narrower than its cell).
    const float lo[2] = {hm->getMinX(), hm->getMinZ()};
    const float hi[2] = {hm->getMaxX(), hm->getMaxZ()};
    const float from[2] = {start.x, start.z};
    const float delta[2] = {end.x - start.x, end.z - start.z};
    float t0 = 0.0f, t1 = 1.0f;
    for (int axis = 0; axis < 2; ++axis) {
        // An axis on which both ends already lie within the extent needs no cut. Skipping it also
        // avoids dividing by a zero delta there.
        if (from[axis] >= lo[axis] && from[axis] <= hi[axis] && from[axis] + delta[axis] >= lo[axis] &&
            from[axis] + delta[axis] <= hi[axis])
            continue;
        // The segment runs parallel to this pair of edges and starts outside them, so it can never
        // enter.
        if (delta[axis] == 0.0f)
            return false;
        // These are the fractions of the segment at which it meets the two edges, put in order by
        // the swap. For an extent of -256 to 256 and x going from 300 to 100, they are 2.78 and
        // 0.22, so the piece kept begins at 0.22 and runs to the end.
        float a = (lo[axis] - from[axis]) / delta[axis];
        float b = (hi[axis] - from[axis]) / delta[axis];
        if (a > b)
            std::swap(a, b);
        t0 = std::max(t0, a);
        t1 = std::min(t1, b);
    }
    if (!(t0 <= t1))
        return false;
    const Vec3 d = end - start;
    // An end that wasn't cut is passed on exactly as given, free of the rounding that recomputing
    // it would bring.
    const Vec3 a = t0 > 0.0f ? start + d * t0 : start;
    const Vec3 b = t1 < 1.0f ? start + d * t1 : end;
    return hm->rayTest(a, b, hitPos, endDistance, hitNormal, material, withWater);
}

// Tests a segment against ground and, if asked, water across the cluster. Near-vertical segments
// are answered from the height queries; others are cut to the cluster's box and followed from cell
// to cell, and the first heightmap reporting a hit ends the walk. Without a primary heightmap the
// result is always false, as its scale sets the top of the box. On a miss the outputs may still
// have been written, so they count only when the result is true.
bool HeightmapCluster::rayTest(const Vec3& start, const Vec3& end, Vec3& hitPos, float& endDistance,
                               Vec3& hitNormal, std::uint8_t& material, bool withWater)
{
    if (!m_primary)
        return false;
    Vec3 d = end - start;
    if (d.x * d.x + d.z * d.z < kVerticalProbe) {
        const float h = getHeightAndNormal(end.x, end.z, hitNormal, material);
        const float w = getWaterHeight(end.x, end.z);
        // Water matters only where it stands above the ground and the segment starts at or above
        // it; a segment starting under water is tested against the ground alone. If the end stays
        // above the water it can't reach the lower ground either, hence the early false.
        if (withWater && w > h && start.y >= w) {
            if (end.y > w)
                return false;
            hitPos = Vec3(end.x, w, end.z);
            hitNormal = Vec3(0.0f, 1.0f, 0.0f);
            endDistance = end.y - w;
            material = 1;
            return true;
        }
        if (end.y > h)
            return false;
        hitPos = Vec3(end.x, h, end.z);
        // The distance is measured from the surface to the end, so on a hit it is zero or
        // negative: ground at 3 and an end at -2 give -5.
        endDistance = end.y - h;
        return true;
    }
    // Pulling the box in by one unit on each side keeps both clipped ends off the outer border,
    // where worldToCell could name a cell beyond the cluster. Three cells of 512 give 767 instead
    // of 768.
    const float b = static_cast<float>(m_clusterSize) * m_heightmapSize * 0.5f - 1.0f;
    // The box's floor lies below the lowest ground (height 0): a segment
    // that goes down through ground at height 0 keeps its end below it, so
    // the heightmap's own test finds the crossing (cut at the floor, the end
    // can round to just above 0 and the crossing be missed).
    const Vec3 boxMin(-b, -kBelowLowestGround, -b);
    const Vec3 boxMax(b, 65536.0f * m_primary->getScale().y, b);
    float tEnter = 0.0f, tExit = 0.0f;
    if (!math::rayIntersectsBox(start, d, boxMin, boxMax, tEnter, tExit))
        return false;
    // A negative entry means the start is already in the box, and an exit above 1 means the end
    // is, so those points are kept as given. The direction is recomputed only if a cut may have
    // been made.
    Vec3 p0 = tEnter < 0.0f ? start : start + d * tEnter;
    const Vec3 p1 = tExit > 1.0f ? end : start + d * tExit;
    if (tEnter >= 0.0f || tExit <= 1.0f)
        d = p1 - p0;
    int cx, cz;
    worldToCell(p0.x, p0.z, cx, cz);
    int ex, ez;
    worldToCell(p1.x, p1.z, ex, ez);
    // Every step moves one cell toward the end: a walk longer than the
    // cluster has left it.
    for (int steps = 0; steps <= 2 * m_clusterSize + 2; ++steps) {
        IHeightmap* hm = getHeightmap(cx, cz);
        // In the cell holding the end no crossing is needed: the rest of the segment is tested and
        // settles the result.
        if (cx == ex && cz == ez)
            return hm && rayTestWithin(hm, p0, p1, hitPos, endDistance, hitNormal, material, withWater);
        // An empty cell on the way ends the walk as a miss, even if heightmaps stand further
        // along.
        if (!hm)
            return false;
        // Picks the two edges the segment is heading for, the only ones it can leave this
        // heightmap through.
        const float bx = d.x > 0.0f ? hm->getMaxX() : hm->getMinX();
        const float bz = d.z > 0.0f ? hm->getMaxZ() : hm->getMinZ();
        const float exd = bx - p0.x;
        const float ezd = bz - p0.z;
        // Compares exd / d.x with ezd / d.z without dividing; a positive k means the x edge is
        // reached first. With d = (10, 5), exd = 4 and ezd = 3, k is 30 - 20 = 10, matching
        // fractions of 0.4 and 0.6. When the two edge distances differ in sign the inequality
        // turns round, so k is negated.
        float k = d.x * ezd - d.z * exd;
        if ((exd < 0.0f) != (ezd < 0.0f))
            k = -k;
        Vec3 pm;
        if ((k > 0.0f && d.x != 0.0f) || d.z == 0.0f) {
            // The fraction is measured from the current p0 in units of d, so d needn't be
            // shortened as p0 advances. The crossing takes bx itself as its x, which puts it on
            // the edge without rounding.
            const float t = exd / d.x;
            pm = Vec3(bx, p0.y + d.y * t, p0.z + d.z * t);
            cx += d.x > 0.0f ? 1 : -1;
        } else {
            const float t = ezd / d.z;
            pm = Vec3(p0.x + d.x * t, p0.y + d.y * t, bz);
            cz += d.z > 0.0f ? 1 : -1;
        }
        // The crossing found is checked against what is left of the segment:
        // a heightmap narrower than its cell, or a direction almost along
        // one axis, can put it behind the start, past the end or out of the
        // numbers. Past the end (or not a number), the rest of the segment
        // lies in this heightmap; behind, the walk moves on from where it
        // is. The direction d keeps its sense throughout.
        const Vec3 rest = p1 - p0;
        const float along = Vec3::dot(pm - p0, rest);
        if (!std::isfinite(pm.x) || !std::isfinite(pm.y) || !std::isfinite(pm.z) || !std::isfinite(along) ||
            along >= Vec3::dot(rest, rest))
            return rayTestWithin(hm, p0, p1, hitPos, endDistance, hitNormal, material, withWater);
        // The cell has already been advanced, and p0 stays where it is, so no part of the segment
        // is lost for the next heightmap.
        if (along <= 0.0f)
            continue;
        if (rayTestWithin(hm, p0, pm, hitPos, endDistance, hitNormal, material, withWater))
            return true;
        p0 = pm;
    }
    return false;
}

// Runs the water simulation on every heightmap with one shared list of water objects. The
// collision flag of the listed objects is updated only after the last heightmap is done, so this
// loop doesn't alter it while later heightmaps are still being simulated.
void HeightmapCluster::simulateWaterAll()
{
    if (world::g_objectManager)
        world::g_objectManager->processCullerUpdates();
    std::vector<world::IObject*> waterObjects;
    forEachHeightmap([&](IHeightmap* hm, int, int) { hm->simulateWater(waterObjects); });
    for (world::IObject* object : waterObjects)
        object->updateFlags(0, world::OFHasCollision);
}

// Remembers the setting for getSmoothNormals and passes it to the heightmaps present now;
// addHeightmap doesn't apply it to later ones.
void HeightmapCluster::setSmoothNormals(bool on)
{
    m_smoothNormals = on;
    for (IHeightmap* hm : m_cells)
        if (hm)
            hm->setSmoothNormals(on);
}

bool HeightmapCluster::getSmoothNormals()
{
    return m_smoothNormals;
}

void HeightmapCluster::debugCheckMaterials()
{
    for (IHeightmap* hm : m_cells)
        if (hm)
            hm->debugCheckMaterials();
}

// Gives the largest cell distance from the middle, along either axis, at which a heightmap stands:
// cells (0, 0) and (-2, 1) give 2. An empty cluster and one with only the middle cell filled both
// give 0.
int HeightmapCluster::usedHalfSize()
{
    int b = 0;
    forEachHeightmap([&](IHeightmap*, int x, int z) { b = std::max({b, std::abs(x), std::abs(z)}); });
    return b;
}

void HeightmapCluster::handleEvent(int category, int eventId, core::Event*, void*)
{
    if (category == core::kEventCategoryCore && eventId == core::ECCoreCEResourcesLoaded)
        simulateWaterAll();
}

} // namespace physics
