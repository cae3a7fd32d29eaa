#pragma once
// The search slots of one search level and the time they get: slots are
// lent to requesters (by owner id) and given back, and every lent slot's
// search is advanced in turn within a budget measured on the game's
// real-time clock. The path-finding manager owns one scheduler for
// polygon-level and one for cluster-level searches.

#include "AI/AIPathFinding/NavMesh/PathSearch.h"

#include <deque>
#include <memory>
#include <vector>

namespace ai {

class PathSearchScheduler {
public:
    PathSearchScheduler() = default;
    ~PathSearchScheduler();
    PathSearchScheduler(const PathSearchScheduler&) = delete;
    PathSearchScheduler& operator=(const PathSearchScheduler&) = delete;

    // Appends the search as a free slot with an empty open tree of the
    // capacity and sets of the bucket count.
    void addSearch(std::unique_ptr<PathSearchSlot> search, int treeCapacity, int bucketCount);

    // The front free slot for the owner; false (index -1) when none is free.
    bool acquire(int& index, int owner);
    // Gives the slot back when the owner holds it; index becomes -1.
    // Ignored for another owner or a slot that is not lent.
    void release(int& index, int owner);
    // Advances every lent slot's search once, front first, until the clock
    // passes now + budget; each lent slot then moves to the back.
    void run(double budget, IQVTimer& clock);

    int slotCount() const { return static_cast<int>(m_slots.size()); }
    int activeCount() const { return static_cast<int>(m_active.size()); }
    int freeCount() const { return static_cast<int>(m_free.size()); }
    bool isValidSlot(int index) const { return index >= 0 && index < slotCount(); }
    PathSearchSlot& slot(int index) { return *m_slots[static_cast<std::size_t>(index)]; }
    const std::deque<int>& activeList() const { return m_active; }

    template <class Search>
    Search& search(int index)
    {
        return static_cast<Search&>(slot(index));
    }

private:
    std::vector<std::unique_ptr<PathSearchSlot>> m_slots;
    std::deque<int> m_free;
    std::deque<int> m_active;
};

} // namespace ai
