#pragma once
// One side's uniform grid over the level's ground plane, holding object
// information handles. An entry keeps the place where it was entered or
// last moved and a radius (the record's collision radius at entry); it is
// listed in every cell that its square x ± radius, z ± radius touches, so a
// query visits each cell of its range once and tests each entry once.
// Points outside the level fall into the border cells. Handles are resolved
// through the object-information table; a stale handle never fails a query,
// it is skipped (and listAndPrune removes it).
//
// Main thread only; a query is not reentrant on one grid.

#include "AI/Interface/IAIInformationEnvironment.h"

#include <cstdint>
#include <map>
#include <vector>

namespace ai {

class ObjectHandleTable;
class ObjectInformation;

class InformationGrid {
public:
    // A grid of dimension x dimension cells over the rectangle of the given
    // width and depth from (originX, originZ). A dimension below 1 leaves the
    // grid without cells: entries are kept but no query finds them. records
    // may be null (every handle is stale).
    InformationGrid(int side, int dimension, float originX, float originZ, float width, float depth,
                    const ObjectHandleTable* records);
    InformationGrid(const InformationGrid&) = delete;
    InformationGrid& operator=(const InformationGrid&) = delete;

    int getSide() const { return m_side; }
    int getColumns() const { return m_columns; }
    int getRows() const { return m_rows; }

    // Enters the record at its position, or moves it there when it is in
    // the grid already. A stale handle does nothing.
    void addObject(int handle);
    // As addObject (one operation under the environment's two names).
    void updateObject(int handle) { addObject(handle); }
    // Moves the entry to the record's position when that lies 1 m or more
    // away on the ground plane; true when it moved.
    bool moveObjectIfMoved(int handle);
    // Unlists and forgets the entry; false when the handle is not in the grid.
    bool removeObject(int handle);
    // As removeObject, except that an entry whose record exists and which
    // the filter rejects stays. A handle not in the grid counts as removed.
    bool removeObjectIf(int handle, IInformationFilter* filter);
    bool contains(int handle) const { return m_entries.count(handle) != 0; }
    std::size_t getEntryCount() const { return m_entries.size(); }

    // Each appends the handles it accepts to results.
    // Entries whose circle reaches strictly inside radius of (x, z).
    void queryCircle(std::vector<int>& results, float x, float z, float radius, IInformationFilter* filter);
    // Entries whose square overlaps the rectangle.
    void queryRectangle(std::vector<int>& results, float minX, float minZ, float maxX, float maxZ,
                        IInformationFilter* filter);
    // The records of the same entries, in the same order, for a caller that
    // reads every one of them (no second look-up of the handles).
    void queryRectangleRecords(std::vector<const ObjectInformation*>& results, float minX, float minZ, float maxX,
                               float maxZ);
    // Records whose current position lies inside every plane, widened by
    // the entry's radius.
    void queryFrustum(std::vector<int>& results, const InformationFrustum& frustum, IInformationFilter* filter);
    // Walks the entries in handle order. Without filters every handle is
    // appended. Otherwise stale entries and those removeFilter accepts are
    // removed, those keepFilter rejects are skipped, the rest appended.
    void listAndPrune(std::vector<int>& results, IInformationFilter* keepFilter, IInformationFilter* removeFilter);
    // Every handle whose record exists and passes the filter; removes nothing.
    void listAll(std::vector<int>& results, IInformationFilter* filter);

private:
    struct Entry {
        int handle;
        float x;
        float z;
        float radius;
        std::uint32_t visitedBy;
    };
    struct Range {
        int column0, row0, column1, row1;
        bool operator==(const Range& other) const
        {
            return column0 == other.column0 && row0 == other.row0 && column1 == other.column1 &&
                   row1 == other.row1;
        }
    };

    // The entries listed in one cell, in the order they were listed (a
    // removal moves the last one into the gap): one pointer to a block of
    // a count, a capacity and the entries, null while the cell never held
    // one, so the grid's cells take a word each.
    class CellList {
    public:
        CellList() = default;
        CellList(CellList&& other) noexcept : m_block(other.m_block) { other.m_block = nullptr; }
        CellList(const CellList&) = delete;
        CellList& operator=(const CellList&) = delete;
        CellList& operator=(CellList&&) = delete;
        ~CellList();

        Entry* const* begin() const { return m_block ? items() : nullptr; }
        Entry* const* end() const { return m_block ? items() + m_block->size : nullptr; }
        void push_back(Entry* entry);
        // Removes the entry when the cell lists it.
        void remove(const Entry* entry);

    private:
        struct Block {
            std::uint32_t size;
            std::uint32_t capacity;
        };
        Entry** items() const { return reinterpret_cast<Entry**>(m_block + 1); }
        Block* m_block = nullptr;
    };

    // The entry's square overlaps the rectangle (edges inside).
    static bool overlaps(const Entry& entry, float minX, float minZ, float maxX, float maxZ)
    {
        return entry.x + entry.radius >= minX && entry.x - entry.radius <= maxX && entry.z + entry.radius >= minZ &&
               entry.z - entry.radius <= maxZ;
    }
    ObjectInformation* lookup(int handle) const;
    int columnOf(float x) const;
    int rowOf(float z) const;
    Range rangeOf(float minX, float minZ, float maxX, float maxZ) const;
    Range rangeOf(const Entry& entry) const;
    void list(Entry* entry, const Range& range);
    void unlist(const Entry* entry, const Range& range);
    void moveEntry(Entry& entry, float x, float z);
    void erase(std::map<int, Entry>::iterator it);
    // Calls visit once per entry listed in the range's cells, with a record
    // that exists and passes the filter.
    template <class Visit>
    void walk(const Range& range, IInformationFilter* filter, Visit visit);

    int m_side;
    int m_columns = 0;
    int m_rows = 0;
    float m_originX;
    float m_originZ;
    float m_width;
    float m_depth;
    const ObjectHandleTable* m_records;
    std::vector<CellList> m_cells;
    std::map<int, Entry> m_entries;
    std::uint32_t m_query = 0;
};

} // namespace ai
