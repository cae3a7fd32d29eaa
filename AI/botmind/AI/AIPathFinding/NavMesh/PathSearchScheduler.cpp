// Lending search slots and sharing the time budget between them.

#include "AI/AIPathFinding/NavMesh/PathSearchScheduler.h"

#include <algorithm>

namespace ai {

PathSearchScheduler::~PathSearchScheduler()
{
    m_slots.clear();
    m_free.clear();
    m_active.clear();
}

// A slot's index is its position in m_slots, which only grows until destruction, so indexes held
// by requesters stay valid.
void PathSearchScheduler::addSearch(std::unique_ptr<PathSearchSlot> search, int treeCapacity, int bucketCount)
{
    search->configure(treeCapacity, bucketCount);
    m_slots.push_back(std::move(search));
    m_free.push_back(slotCount() - 1);
}

bool PathSearchScheduler::acquire(int& index, int owner)
{
    // Only the front is examined. Released slots join at the back, so lending cycles through the
    // free slots.
    if (m_free.empty() || m_slots[static_cast<std::size_t>(m_free.front())]->owner != -1) {
        index = -1;
        return false;
    }
    index = m_free.front();
    m_free.pop_front();
    slot(index).owner = owner;
    m_active.push_back(index);
    return true;
}

void PathSearchScheduler::release(int& index, int owner)
{
    if (!isValidSlot(index))
        return;
    PathSearchSlot& search = slot(index);
    if (search.owner != owner || owner == -1)
        return;
    // These values lift both limits: expandOne tests for equality after counting up from 0, so 0
    // expansions never matches, nor does depth -1.
    search.owner = -1;
    search.maxDepth = -1;
    search.maxExpansions = 0;
    search.dropRequestSettings();
    search.state = Idle;
    m_free.push_back(index);
    m_active.erase(std::remove(m_active.begin(), m_active.end(), index), m_active.end());
    index = -1;
}

void PathSearchScheduler::run(double budget, IQVTimer& clock)
{
    const double deadline = clock.getRealTime() + budget;
    // Fixed before the rotation starts, so no slot is stepped twice in one run.
    const std::size_t n = m_active.size();
    if (!(clock.getRealTime() < deadline))
        return;
    for (std::size_t i = 0; i < n && !m_active.empty(); ++i) {
        const int index = m_active.front();
        slot(index).step(deadline, clock);
        // Rotating before the clock test keeps turns fair: with slots 0, 1, 2 and the budget spent
        // in 0, the next run starts at 1.
        m_active.pop_front();
        m_active.push_back(index);
        if (!(clock.getRealTime() < deadline))
            return;
    }
}

} // namespace ai
