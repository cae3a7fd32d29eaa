/*
 * Sorts groups of objects into a flat grid over x and z, so that a radius query need not look at
 * each group. build places a group by the position of its root object, and collect gathers the
 * groups from the cells a query touches, plus those that could not be placed. When collect returns
 * false, the grid cannot narrow the search and the caller has to walk the groups itself. Positions
 * are those at the last build, and the groups passed to it must outlive the queries.
 */
#include "Game/Common/OwnerGroupGrid.h"

#include "Game/Common/NetworkManager.h"
#include "Physics/ResponseServices.h"
#include "Scene/Object/IObject.h"
#include "Scene/Object/ObjectUtils.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace game {

namespace {

// The grid has at most this many cells a side; a cell is never smaller
// than the minimum (a pass's radius is 100 at the least).
constexpr int kMaxCellsPerSide = 64;
constexpr float kMinCell = 32.0f;

// The first member that still has an object stands for the whole group; null means that none has.
world::IObject* rootOf(const std::vector<OwnerGroupMember>& members)
{
    for (const OwnerGroupMember& item : members)
        if (world::IObject* object = item.entry ? item.entry->object() : nullptr)
            return world::getRoot(object);
    return nullptr;
}

} // namespace

int OwnerGroupGrid::column(float x) const
{
    const float c = std::floor((x - m_minX) / m_cell);
    // Clamps while still a float, because casting a huge value to int would be undefined. Callers
    // must rule out NaN, which would pass both comparisons.
    return c <= 0.0f ? 0 : (c >= static_cast<float>(m_columns - 1) ? m_columns - 1 : static_cast<int>(c));
}

int OwnerGroupGrid::row(float z) const
{
    const float r = std::floor((z - m_minZ) / m_cell);
    return r <= 0.0f ? 0 : (r >= static_cast<float>(m_rows - 1) ? m_rows - 1 : static_cast<int>(r));
}

void OwnerGroupGrid::walkAll()
{
    // build clears m_walkAll, so the flag has to be set after it.
    build({});
    m_walkAll = true;
}

void OwnerGroupGrid::build(const Groups& groups)
{
    m_walkAll = false;
    m_questions = m_coveredAll = 0;
    m_ordered.clear();
    m_items.clear();
    m_always.clear();
    m_cellStart.clear();
    m_columns = m_rows = 0;
    struct Placed {
        std::uint32_t ordinal;
        float x, z;
    };
    std::vector<Placed> placed;
    placed.reserve(groups.size());
    float minX = 0.0f, maxX = 0.0f, minZ = 0.0f, maxZ = 0.0f;
    for (const auto& [key, members] : groups) {
        const auto ordinal = static_cast<std::uint32_t>(m_ordered.size());
        m_ordered.push_back({key, &members, ordinal});
        world::IObject* root = rootOf(members);
        const math::Vec3 p = root ? root->getAbsolutePosition() : math::Vec3();
        // These groups have no usable cell or are projectiles; collect returns them whatever the
        // distance.
        if (!root || physics::isProjectile(root) || !std::isfinite(p.x) || !std::isfinite(p.z)) {
            m_always.push_back(ordinal);
            continue;
        }
        // The first point sets the bounds. Starting from the zeros would stretch the grid to the
        // origin.
        if (placed.empty()) {
            minX = maxX = p.x;
            minZ = maxZ = p.z;
        } else {
            minX = std::min(minX, p.x);
            maxX = std::max(maxX, p.x);
            minZ = std::min(minZ, p.z);
            maxZ = std::max(maxZ, p.z);
        }
        placed.push_back({ordinal, p.x, p.z});
    }
    m_marks.assign((m_ordered.size() + 63) / 64, 0);
    if (placed.empty())
        return;
    const float extent = std::max(maxX - minX, maxZ - minZ);
    // An extent of 6400 gives cells of 100. The point at the far edge would fall in column 64, so
    // the count is capped at 64 and column() puts it in 63.
    m_cell = std::max(kMinCell, extent / static_cast<float>(kMaxCellsPerSide));
    m_minX = minX;
    m_minZ = minZ;
    m_columns = std::min(kMaxCellsPerSide, static_cast<int>((maxX - minX) / m_cell) + 1);
    m_rows = std::min(kMaxCellsPerSide, static_cast<int>((maxZ - minZ) / m_cell) + 1);
    const auto cells = static_cast<std::size_t>(m_columns) * static_cast<std::size_t>(m_rows);
    m_cellStart.assign(cells + 1, 0);
    std::vector<std::uint32_t> cellOf(placed.size());
    for (std::size_t i = 0; i < placed.size(); ++i) {
        cellOf[i] = static_cast<std::uint32_t>(row(placed[i].z) * m_columns + column(placed[i].x));
        // Counts are stored one place further on, so the running sum below turns them into start
        // offsets: cells holding 2, 0 and 3 groups give 0, 2, 2, 5.
        ++m_cellStart[cellOf[i] + 1];
    }
    for (std::size_t c = 0; c < cells; ++c)
        m_cellStart[c + 1] += m_cellStart[c];
    m_items.resize(placed.size());
    // A copy serves as write positions, leaving m_cellStart intact for collect.
    std::vector<std::uint32_t> next(m_cellStart.begin(), m_cellStart.end() - 1);
    for (std::size_t i = 0; i < placed.size(); ++i)
        m_items[next[cellOf[i]]++] = placed[i].ordinal;
}

bool OwnerGroupGrid::collect(const math::Vec3& centre, float radius, std::vector<Candidate>& out) const
{
    out.clear();
    if (m_walkAll || !std::isfinite(centre.x) || !std::isfinite(centre.z) || !std::isfinite(radius))
        return false;
    ++m_questions;
    // A little more than the radius: the pass's own distance test rounds.
    const float reach = std::max(0.0f, radius) * 1.001f + 1.0f;
    // Ordinal 70 sets bit 6 of word 1. The marks are shared scratch space changed by a const
    // method, so two queries must not run at once.
    auto mark = [this](std::uint32_t ordinal) { m_marks[ordinal >> 6] |= std::uint64_t{1} << (ordinal & 63u); };
    if (m_columns > 0) {
        const float lowX = centre.x - reach, highX = centre.x + reach;
        const float lowZ = centre.z - reach, highZ = centre.z + reach;
        const float maxX = m_minX + m_cell * static_cast<float>(m_columns);
        const float maxZ = m_minZ + m_cell * static_cast<float>(m_rows);
        if (lowX <= m_minX && lowZ <= m_minZ && highX >= maxX && highZ >= maxZ) {
            ++m_coveredAll;
            return false;
        }
        // column() and row() clamp, so without this test a query far off the grid would still
        // collect the border cells.
        const bool outside = highX < m_minX || highZ < m_minZ || lowX > maxX || lowZ > maxZ;
        if (!outside) {
            const int c0 = column(lowX), c1 = column(highX);
            const int r0 = row(lowZ), r1 = row(highZ);
            for (int r = r0; r <= r1; ++r) {
                // Cells of one row lie next to each other in m_items, so a single range covers
                // columns c0 to c1.
                const std::size_t first = m_cellStart[static_cast<std::size_t>(r * m_columns + c0)];
                const std::size_t last = m_cellStart[static_cast<std::size_t>(r * m_columns + c1) + 1];
                for (std::size_t i = first; i < last; ++i)
                    mark(m_items[i]);
            }
        }
    }
    for (std::uint32_t ordinal : m_always)
        mark(ordinal);
    for (std::size_t word = 0; word < m_marks.size(); ++word) {
        std::uint64_t bits = m_marks[word];
        // Emptied while being read, so the next query starts with no marks. Scanning the bits
        // upwards returns the groups in the order build met them.
        m_marks[word] = 0;
        while (bits) {
            const int bit = std::countr_zero(bits);
            out.push_back(m_ordered[word * 64 + static_cast<std::size_t>(bit)]);
            bits &= bits - 1;
        }
    }
    return true;
}

} // namespace game
