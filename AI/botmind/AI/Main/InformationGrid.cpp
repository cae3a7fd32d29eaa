/*
 * Sorts object handles into square-grid cells by ground position, so that area queries look only
 * at nearby entries. The map owns one Entry per handle, and every cell the entry's square touches
 * lists a raw pointer to it; moving or erasing an entry must therefore keep the cell lists in step
 * with its stored position and radius. Queries turn their area into a range of cells and pass it
 * to walk, which meets each entry once, resolves its record and applies the filter before the
 * query's own exact test. Listing functions go over the map instead and need no cells.
 */
#include "AI/Main/InformationGrid.h"

#include "AI/Main/ObjectHandleTable.h"
#include "AI/Main/ObjectInformation.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace ai {

namespace {

// The cell index of an offset along one axis, clamped to the border cells
// (a value that is not a number lands in the first).
int cellIndex(float offset, int count, float extent)
{
    if (count <= 0)
        return 0;
    // Scales the offset to cell units: with 10 cells over 1000, an offset of 250 gives 2.5 and so
    // cell 2. An extent of zero or less puts everything in the first cell.
    const float scaled = extent > 0.0f ? offset * static_cast<float>(count) / extent : 0.0f;
    // Written as a negation because every comparison with NaN is false; a plain test for below
    // zero would let NaN through to the integer conversion, which is undefined for it.
    if (!(scaled >= 0.0f))
        return 0;
    // Clamped while still a float, since converting a huge or infinite value to int is undefined
    // too. With 10 cells, 9.7 and 1e12 both give 9.
    if (scaled >= static_cast<float>(count - 1))
        return count - 1;
    return static_cast<int>(scaled);
}

} // namespace

// Frees only the block of pointers; the entries themselves belong to the map. Deleting null is
// allowed, so a cell that never held anything needs no test.
InformationGrid::CellList::~CellList() { ::operator delete(m_block); }

void InformationGrid::CellList::push_back(Entry* entry)
{
    const std::uint32_t size = m_block ? m_block->size : 0;
    if (!m_block || size == m_block->capacity) {
        // Capacity goes 4, 8, 16 and so on, so repeated additions rarely copy.
        const std::uint32_t capacity = size == 0 ? 4 : size * 2;
        // A single allocation holds the header and the pointer slots behind it. The header is two
        // 32-bit fields, 8 bytes, which keeps the slots aligned for pointers.
        auto* grown = static_cast<Block*>(::operator new(sizeof(Block) + capacity * sizeof(Entry*)));
        grown->size = size;
        grown->capacity = capacity;
        // items() still points into the old block here, so the copy must come before that block is
        // freed and m_block replaced.
        if (size > 0)
            std::memcpy(reinterpret_cast<Entry**>(grown + 1), items(), size * sizeof(Entry*));
        ::operator delete(m_block);
        m_block = grown;
    }
    items()[m_block->size++] = entry;
}

void InformationGrid::CellList::remove(const Entry* entry)
{
    if (!m_block)
        return;
    Entry** first = items();
    Entry** last = first + m_block->size;
    Entry** it = std::find(first, last, entry);
    if (it == last)
        return;
    *it = *(last - 1);
    // The block keeps its capacity even when the list becomes empty, ready for the next entry.
    --m_block->size;
}

InformationGrid::InformationGrid(int side, int dimension, float originX, float originZ, float width, float depth,
                                 const ObjectHandleTable* records)
    : m_side(side), m_originX(originX), m_originZ(originZ), m_width(width), m_depth(depth), m_records(records)
{
    static_assert(sizeof(CellList) == sizeof(void*), "a cell takes one word");
    if (dimension > 0) {
        m_columns = dimension;
        m_rows = dimension;
        // Widened before multiplying, so a large dimension can't overflow int.
        m_cells.resize(static_cast<std::size_t>(m_columns) * static_cast<std::size_t>(m_rows));
    }
}

ObjectInformation* InformationGrid::lookup(int handle) const
{
    return m_records ? static_cast<ObjectInformation*>(m_records->get(static_cast<std::uint32_t>(handle)))
                     : nullptr;
}

int InformationGrid::columnOf(float x) const
{
    return cellIndex(x - m_originX, m_columns, m_width);
}

int InformationGrid::rowOf(float z) const
{
    return cellIndex(z - m_originZ, m_rows, m_depth);
}

InformationGrid::Range InformationGrid::rangeOf(float minX, float minZ, float maxX, float maxZ) const
{
    // Both ends are inclusive and clamped, so in a grid with cells the range always holds valid
    // indices. An area wholly outside the level collapses onto border cells, where outside entries
    // are listed as well.
    return Range{columnOf(minX), rowOf(minZ), columnOf(maxX), rowOf(maxZ)};
}

InformationGrid::Range InformationGrid::rangeOf(const Entry& entry) const
{
    return rangeOf(entry.x - entry.radius, entry.z - entry.radius, entry.x + entry.radius, entry.z + entry.radius);
}

void InformationGrid::list(Entry* entry, const Range& range)
{
    if (m_cells.empty())
        return;
    // Cells are stored row after row: with 10 columns, column 3 of row 2 is cell 23.
    for (int row = range.row0; row <= range.row1; ++row)
        for (int column = range.column0; column <= range.column1; ++column)
            m_cells[static_cast<std::size_t>(column + row * m_columns)].push_back(entry);
}

// The range must be the one the entry was listed under; with another range, some cells would keep
// a pointer to it.
void InformationGrid::unlist(const Entry* entry, const Range& range)
{
    if (m_cells.empty())
        return;
    for (int row = range.row0; row <= range.row1; ++row) {
        for (int column = range.column0; column <= range.column1; ++column) {
            m_cells[static_cast<std::size_t>(column + row * m_columns)].remove(entry);
        }
    }
}

void InformationGrid::moveEntry(Entry& entry, float x, float z)
{
    // An entry's range is not stored but worked out from its position and radius, so the old one
    // has to be taken before x and z change.
    const Range before = rangeOf(entry);
    entry.x = x;
    entry.z = z;
    const Range after = rangeOf(entry);
    // The cells hold pointers to the entry, so within the same cells the new coordinates are
    // already visible to queries.
    if (before == after)
        return;
    unlist(&entry, before);
    list(&entry, after);
}

void InformationGrid::erase(std::map<int, Entry>::iterator it)
{
    // Unlisting comes first because the cells point into the map node that the next line frees.
    unlist(&it->second, rangeOf(it->second));
    m_entries.erase(it);
}

void InformationGrid::addObject(int handle)
{
    const ObjectInformation* record = lookup(handle);
    if (!record)
        return;
    const math::Vec3 position = record->getPosition();
    auto it = m_entries.find(handle);
    if (it != m_entries.end()) {
        moveEntry(it->second, position.x, position.z);
        return;
    }
    // The radius is read only on first entry; later calls take the branch above and keep the old
    // one.
    const float radius = record->getCollisionRadius();
    // A std::map never moves its nodes when others are added or removed, which is what lets the
    // cells keep pointers to this entry.
    Entry& entry = m_entries[handle];
    // A radius that is negative, infinite or NaN becomes 0, so the entry counts as a point. The
    // visit mark 0 never equals a query's stamp, as stamps start at 1.
    entry = Entry{handle, position.x, position.z, std::isfinite(radius) && radius > 0.0f ? radius : 0.0f, 0};
    list(&entry, rangeOf(entry));
}

bool InformationGrid::moveObjectIfMoved(int handle)
{
    auto it = m_entries.find(handle);
    const ObjectInformation* record = lookup(handle);
    if (it == m_entries.end() || !record)
        return false;
    const math::Vec3 position = record->getPosition();
    const float dx = position.x - it->second.x;
    const float dz = position.z - it->second.z;
    // Compares squares to avoid a root: offsets of 0.5 and 0.5 give 0.5, so the entry stays. The
    // distance is taken from the stored place, so small steps add up until they count. The
    // negation also makes a NaN position count as not moved.
    if (!(dx * dx + dz * dz >= 1.0f))
        return false;
    moveEntry(it->second, position.x, position.z);
    return true;
}

bool InformationGrid::removeObject(int handle)
{
    auto it = m_entries.find(handle);
    if (it == m_entries.end())
        return false;
    erase(it);
    return true;
}

bool InformationGrid::removeObjectIf(int handle, IInformationFilter* filter)
{
    auto it = m_entries.find(handle);
    if (it == m_entries.end())
        return true;
    const ObjectInformation* record = lookup(handle);
    if (record && filter && !filter->accept(*record))
        return false;
    erase(it);
    return true;
}

template <class Visit>
void InformationGrid::walk(const Range& range, IInformationFilter* filter, Visit visit)
{
    if (m_cells.empty())
        return;
    // A new stamp marks the entries this query has met; when the counter
    // wraps, the old marks are cleared so none reads as met.
    if (++m_query == 0) {
        for (auto& [handle, entry] : m_entries)
            entry.visitedBy = 0;
        // Stamps restart at 1 because 0 stands for an entry no query has met.
        m_query = 1;
    }
    // Read once: the stamps written below could otherwise be taken to
    // change them (neither the filter nor the visit touches the grid).
    const std::uint32_t query = m_query;
    const ObjectHandleTable* records = m_records;
    for (int row = range.row0; row <= range.row1; ++row) {
        for (int column = range.column0; column <= range.column1; ++column) {
            for (Entry* entry : m_cells[static_cast<std::size_t>(column + row * m_columns)]) {
                if (entry->visitedBy == query)
                    continue;
                // Stamped before the filter runs, so an entry spanning several cells is filtered
                // and tested only once, even when rejected.
                entry->visitedBy = query;
                const auto* record = records ? static_cast<const ObjectInformation*>(
                                                   records->get(static_cast<std::uint32_t>(entry->handle)))
                                             : nullptr;
                if (!record || (filter && !filter->accept(*record)))
                    continue;
                visit(*entry, *record);
            }
        }
    }
}

void InformationGrid::queryCircle(std::vector<int>& results, float x, float z, float radius,
                                  IInformationFilter* filter)
{
    walk(rangeOf(x - radius, z - radius, x + radius, z + radius), filter,
         [&](const Entry& entry, const ObjectInformation&) {
             const float dx = entry.x - x;
             const float dz = entry.z - z;
             const float reach = radius + entry.radius;
             // With radius 10 and entry radius 2 the reach is 12, so an entry at distance 12 gives
             // 144 > 144 and is left out. Distances use the position stored in the grid, not the
             // record's current one.
             if (reach * reach > dx * dx + dz * dz)
                 results.push_back(entry.handle);
         });
}

void InformationGrid::queryRectangle(std::vector<int>& results, float minX, float minZ, float maxX, float maxZ,
                                     IInformationFilter* filter)
{
    walk(rangeOf(minX, minZ, maxX, maxZ), filter, [&](const Entry& entry, const ObjectInformation&) {
        if (overlaps(entry, minX, minZ, maxX, maxZ))
            results.push_back(entry.handle);
    });
}

void InformationGrid::queryRectangleRecords(std::vector<const ObjectInformation*>& results, float minX, float minZ,
                                            float maxX, float maxZ)
{
    // Many grids of a side are empty: they are not walked at all.
    if (m_entries.empty())
        return;
    // The results are pointers to the records themselves, so they must be used before any of those
    // records is deleted.
    walk(rangeOf(minX, minZ, maxX, maxZ), nullptr,
         [&results, minX, minZ, maxX, maxZ](const Entry& entry, const ObjectInformation& record) {
             if (overlaps(entry, minX, minZ, maxX, maxZ))
                 results.push_back(&record);
         });
}

void InformationGrid::queryFrustum(std::vector<int>& results, const InformationFrustum& frustum,
                                   IInformationFilter* filter)
{
    float minX = frustum.corners[0].x;
    float maxX = minX;
    float minZ = frustum.corners[0].z;
    float maxZ = minZ;
    for (const math::Vec3& corner : frustum.corners) {
        minX = std::min(minX, corner.x);
        maxX = std::max(maxX, corner.x);
        minZ = std::min(minZ, corner.z);
        maxZ = std::max(maxZ, corner.z);
    }
    // Cells are chosen by stored position, but the planes are tested against the record's current
    // one, height included. An object that has moved far without its entry being moved can
    // therefore be missed.
    walk(rangeOf(minX, minZ, maxX, maxZ), filter, [&](const Entry& entry, const ObjectInformation& record) {
        const math::Vec3 p = record.getPosition();
        for (const auto& plane : frustum.planes) {
            // The sum is a distance only if the plane's normal has unit length, as the comparison
            // with the radius requires. A value of 3 passes with radius 5 and fails with radius 2.
            // The return skips this entry, not the rest of the query.
            if (plane[0] * p.x + plane[1] * p.y + plane[2] * p.z + plane[3] > entry.radius)
                return;
        }
        results.push_back(entry.handle);
    });
}

void InformationGrid::listAndPrune(std::vector<int>& results, IInformationFilter* keepFilter,
                                   IInformationFilter* removeFilter)
{
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        // No record is looked up on this path, so stale handles are appended too and nothing is
        // removed.
        if (!keepFilter && !removeFilter) {
            results.push_back(it->first);
            ++it;
            continue;
        }
        const ObjectInformation* record = lookup(it->first);
        if (!record || (removeFilter && removeFilter->accept(*record))) {
            // The loop iterator steps on before the erase, which invalidates only the iterator to
            // the erased entry.
            auto gone = it++;
            erase(gone);
            continue;
        }
        if (!keepFilter || keepFilter->accept(*record))
            results.push_back(it->first);
        ++it;
    }
}

void InformationGrid::listAll(std::vector<int>& results, IInformationFilter* filter)
{
    for (const auto& [handle, entry] : m_entries) {
        const ObjectInformation* record = lookup(handle);
        if (record && (!filter || filter->accept(*record)))
            results.push_back(handle);
    }
}

} // namespace ai
