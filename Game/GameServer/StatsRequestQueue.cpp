/*
 * Owns the queued requests through two lists: m_pending holds them until deletion, and m_completed
 * only marks which ones the next dropCompleted deletes.
 */
#include "Game/GameServer/StatsRequestQueue.h"

#include <algorithm>

namespace game {

StatsRequestQueue::~StatsRequestQueue()
{
    // Emptied first, so a request destructor that calls back finds nothing pending.
    std::vector<IStatsRequest*> pending;
    pending.swap(m_pending);
    m_completed.clear();
    for (IStatsRequest* request : pending)
        delete request;
}

bool StatsRequestQueue::isPending(IStatsRequest* request) const
{
    return std::find(m_pending.begin(), m_pending.end(), request) != m_pending.end();
}

bool StatsRequestQueue::queue(IStatsRequest* request)
{
    // A request held twice would be deleted twice.
    if (!request || isPending(request) || getPendingCount() >= kMaxPending)
        return false;
    m_pending.push_back(request);
    return true;
}

bool StatsRequestQueue::complete(IStatsRequest* request)
{
    if (!isPending(request) || std::find(m_completed.begin(), m_completed.end(), request) != m_completed.end())
        return false;
    m_completed.push_back(request);
    return true;
}

void StatsRequestQueue::dropCompleted()
{
    std::vector<IStatsRequest*> completed;
    completed.swap(m_completed);
    for (IStatsRequest* request : completed) {
        auto it = std::find(m_pending.begin(), m_pending.end(), request);
        if (it == m_pending.end())
            continue;
        // Taken off the list before deletion, so isPending never finds a deleted request.
        m_pending.erase(it);
        delete request;
    }
}

} // namespace game
