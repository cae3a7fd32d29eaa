// The mine manager: pending mines, placement on the meshes, danger zones
// and counted marks.

#include "AI/Main/MineManager.h"

#include "AI/AIPathFinding/NavMesh/IPathFinding.h"

#include <cmath>

namespace ai {

namespace {

constexpr int kInfantryKind = 3;

bool isFinitePoint(const math::Vec3& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

} // namespace

MineManager* MineManager::s_instance = nullptr;

MineManager::MineManager(MineManagerServices* services, IPathFinding* pathFinding)
    : m_services(services), m_pathFinding(pathFinding)
{
    // Only the first manager registers itself. One made while it lives does not take over later,
    // even when the first is destroyed.
    if (!s_instance)
        s_instance = this;
}

MineManager::~MineManager()
{
    if (s_instance == this)
        s_instance = nullptr;
}

// Sizes the map's mark tables and empties them. It must run before mines are placed there, because
// mark() ignores areas outside the table.
void MineManager::initMap(int map, int areaCount)
{
    if (map < 0 || map > 1 || areaCount < 0)
        return;
    m_areaMarks[map].assign(static_cast<std::size_t>(areaCount), AreaMarks());
}

MineManager::AreaMarks* MineManager::areaOf(int set, int area)
{
    if (set < 0 || set > 1 || area < 0 || area >= static_cast<int>(m_areaMarks[set].size()))
        return nullptr;
    return &m_areaMarks[set][static_cast<std::size_t>(area)];
}

void MineManager::addMine(int kind, int mineId, const math::Mat4& transform, float size)
{
    // Reported twice: placed once.
    if (m_pendingMines.count(mineId) || m_placedMines.count(mineId))
        return;
    // Kind 1, the circular mine, belongs to set 1 and every other kind to set 0. The pending limit
    // is counted per set, so with 64 circular mines waiting a further one is dropped while a wedge
    // mine is still accepted.
    const int set = kind == 1 ? 1 : 0;
    int pending = 0;
    for (const auto& [id, mine] : m_pendingMines)
        pending += (mine.kind == 1 ? 1 : 0) == set ? 1 : 0;
    if (pending >= kMaxPendingPerSet || !std::isfinite(size) || !isFinitePoint(transform.getTranslation()))
        return;
    MineRecord mine;
    mine.id = mineId;
    mine.kind = kind;
    mine.transform = transform;
    if (kind == 1) {
        mine.radius = size;
    } else {
        // The danger zone is a wedge opening 22.5 degrees to each side of the forward axis;
        // 0.017453292 turns degrees into radians. With unit axes and size 10, s is about 0.383 and
        // c about 0.924, so the corners lie 9.24 ahead and 3.83 to either side, each 10 from the
        // mine.
        const float s = std::sin(22.5f * 0.017453292f), c = std::cos(22.5f * 0.017453292f);
        const math::Vec3 right = transform.getRow(0), forward = transform.getRow(2);
        const math::Vec3 t = transform.getTranslation();
        mine.wedgeA = t + (right * s + forward * c) * size;
        mine.wedgeB = t + (forward * c - right * s) * size;
    }
    m_pendingMines[mineId] = mine;
}

void MineManager::update()
{
    // Limits the work to one pass per interval. A pass at 10.0 sets the next time to 10.5; a call
    // at exactly 10.5 still returns, and the first later one runs. reset() puts the time far in
    // the past, so the next call runs at once.
    const double now = m_services->now();
    if (m_nextUpdateTime >= now)
        return;
    for (auto it = m_pendingMines.begin(); it != m_pendingMines.end();) {
        // Settled mines are placed; one that misses the mesh stays pending
        // and is tried again at the next update.
        if (m_services->isMineReady(it->first) && place(it->second))
            it = m_pendingMines.erase(it);
        else
            ++it;
    }
    m_nextUpdateTime = now + kUpdateInterval;
}

bool MineManager::locate(const MineRecord& mine, int set, bool forwardProbe, MinePlacement& placement)
{
    const int map = m_services->mapOfSet(set);
    if (map < 0)
        return false;
    const int kind = set == 0 ? kInfantryKind : 0;
    const math::Vec3 t = mine.transform.getTranslation();
    // Tries one point and fills the placement only when a polygon is found there, so failed tries
    // leave it untouched.
    auto at = [&](const math::Vec3& point) {
        int polygon = -1, island = -1;
        if (!m_pathFinding->findPolygon(point, map, polygon, island, kind))
            return false;
        placement.set = set;
        placement.area = island;
        placement.polygon = polygon;
        placement.point = point;
        return true;
    };
    if (at(t))
        return true;
    // Wedge mines search along their forward axis, nearest point first and up to 6 steps ahead,
    // and never use the random tries below.
    if (forwardProbe) {
        const math::Vec3 forward = mine.transform.getRow(2);
        for (int i = 0; i <= 6; ++i)
            if (at(t + forward * static_cast<float>(i)))
                return true;
        return false;
    }
    // Up to 15 random points around the mine. Dividing by 4294967296 (2 to the 32nd) scales each
    // number to between 0 and 1: u1 picks the direction, u2 a distance between 2 and the radius.
    // With radius 6 and u2 = 2147483648 the distance is 2 + 4 * 0.5 = 4.
    for (int i = 0; i < 15; ++i) {
        const double u1 = m_services->nextRandom(), u2 = m_services->nextRandom();
        const float angle = static_cast<float>(6.283185307179586 * u1 / 4294967296.0);
        const float distance = 2.0f + (mine.radius - 2.0f) * static_cast<float>(u2 / 4294967296.0);
        if (at(t + math::Vec3(std::sin(angle), 0.0f, std::cos(angle)) * distance))
            return true;
    }
    return false;
}

bool MineManager::place(const MineRecord& mine)
{
    if (!m_pathFinding)
        return false;
    const int set = mine.kind == 1 ? 1 : 0;
    MinePlacement first;
    // Nothing has been marked or stored yet, so returning false lets update() keep the mine
    // pending.
    if (!locate(mine, set, mine.kind != 1, first))
        return false;
    const int map = m_services->mapOfSet(set);
    if (mine.kind == 1)
        m_pathFinding->collectPolygonsNear(first.polygons, map, first.area, first.polygon, first.point, mine.radius);
    else
        m_pathFinding->collectPolygonsNearWith(first.polygons, map, first.area, first.polygon, first.point,
                                               mine.wedgeA, mine.wedgeB);
    for (int polygon : first.polygons)
        mark(set, first.area, polygon, true);
    // The placement on the mine's own set must go in first: getMineLocation() reports the front
    // entry, and removeMine() uses the order to pick the counter to lower.
    std::vector<MinePlacement>& placements = m_placedMines[mine.id];
    placements.push_back(first);
    if (mine.kind == 1) {
        MinePlacement second;
        // The infantry placement is optional. When it is not found the mine still counts as placed
        // and is not tried again.
        if (locate(mine, 0, false, second)) {
            m_pathFinding->collectPolygonsNear(second.polygons, m_services->mapOfSet(0), second.area, second.polygon,
                                               second.point, mine.radius);
            for (int polygon : second.polygons)
                mark(0, second.area, polygon, false);
            placements.push_back(second);
        }
    }
    return true;
}

void MineManager::mark(int set, int area, int polygon, bool first)
{
    AreaMarks* marks = areaOf(set, area);
    if (!marks)
        return;
    const int map = m_services->mapOfSet(set);
    auto found = marks->table.find(polygon);
    // The polygon's own material is read before it is overwritten below; otherwise unmark() would
    // have nothing to restore.
    if (found == marks->table.end()) {
        Marks entry;
        m_pathFinding->getPolygonMaterial(map, area, polygon, entry.material);
        found = marks->table.emplace(polygon, entry).first;
        marks->polygons.push_back(polygon);
    }
    Marks& entry = found->second;
    // Only the first mark changes the mesh. With two mines over one polygon the count goes 1, 2
    // and the material is set once; removing one leaves 1 and the polygon stays mined, removing
    // the other restores it.
    if (entry.countFirst == 0 && entry.countSecond == 0)
        m_pathFinding->setPolygonMaterial(map, area, polygon, kMinedMaterial);
    ++(first ? entry.countFirst : entry.countSecond);
}

void MineManager::unmark(int set, int area, int polygon, bool first)
{
    AreaMarks* marks = areaOf(set, area);
    if (!marks)
        return;
    auto found = marks->table.find(polygon);
    if (found == marks->table.end())
        return;
    Marks& entry = found->second;
    int& count = first ? entry.countFirst : entry.countSecond;
    if (count > 0)
        --count;
    // Both counters must reach zero before the material is restored. The table entry and the
    // polygon list entry go together, so the list names just the polygons marked now.
    if (entry.countFirst == 0 && entry.countSecond == 0) {
        m_pathFinding->setPolygonMaterial(m_services->mapOfSet(set), area, polygon, entry.material);
        marks->table.erase(found);
        for (std::size_t i = 0; i < marks->polygons.size(); ++i)
            if (marks->polygons[i] == polygon) {
                marks->polygons.erase(marks->polygons.begin() + static_cast<std::ptrdiff_t>(i));
                break;
            }
    }
}

void MineManager::removeMine(int mineId)
{
    // A pending mine has no marks yet, so dropping its record is enough.
    if (m_pendingMines.erase(mineId))
        return;
    auto found = m_placedMines.find(mineId);
    if (found == m_placedMines.end())
        return;
    // Mirrors place(): the first placement was counted in countFirst, the second in countSecond.
    bool first = true;
    for (const MinePlacement& placement : found->second) {
        for (int polygon : placement.polygons)
            unmark(placement.set, placement.area, polygon, first);
        first = false;
    }
    m_placedMines.erase(found);
}

// Returns a reference to the live list, which changes as mines are placed and removed. An unknown
// map or area gives the shared empty list.
const std::vector<int>& MineManager::getMarkedPolygons(int map, int area)
{
    AreaMarks* marks = areaOf(map, area);
    return marks ? marks->polygons : m_noPolygons;
}

const math::Vec3& MineManager::getMineLocation(int mineId, int& area, int& polygon)
{
    // A mine that is unknown or still pending gives -1 for area and polygon. The returned
    // reference points into the stored placement, so it must not be kept past the mine's removal.
    auto found = m_placedMines.find(mineId);
    if (found == m_placedMines.end() || found->second.empty()) {
        area = -1;
        polygon = -1;
        return m_emptyPosition;
    }
    area = found->second.front().area;
    polygon = found->second.front().polygon;
    return found->second.front().point;
}

} // namespace ai
