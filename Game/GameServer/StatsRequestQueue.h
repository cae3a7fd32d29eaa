#pragma once
// The statistics requests the game server drives for the online services
// (unlock queries, rank and disconnect reports, the statistics download):
// at most 256 wait at once; every 30 steps each one still waiting is
// advanced, one whose transfer has ended is marked completed, and a
// completed one is deleted at the next round of the queue.

#include <vector>

namespace game {

// A request of the online services as the game server drives it.
class IStatsRequest {
public:
    virtual ~IStatsRequest() = default;
    // Advances the transfer (sending, retries, reading the answer).
    virtual void think() = 0;
    // A transfer is in progress (either of the request's two busy flags).
    virtual bool isBusy() = 0;
};

class StatsRequestQueue {
public:
    static constexpr int kMaxPending = 256;

    StatsRequestQueue() = default;
    // Deletes every request still held.
    ~StatsRequestQueue();
    StatsRequestQueue(const StatsRequestQueue&) = delete;
    StatsRequestQueue& operator=(const StatsRequestQueue&) = delete;

    // Takes the request over; false (the caller keeps it) for null, for a
    // request already held, and while 256 are pending.
    bool queue(IStatsRequest* request);
    // Marks a pending request completed (it is deleted at the next
    // advance); false when it is not pending or already completed.
    bool complete(IStatsRequest* request);
    // One round of the queue: the completed requests are deleted, then
    // every pending one is advanced and, when no transfer is left in
    // progress, handed to onIdle (which normally completes it).
    template <class OnIdle>
    void advance(OnIdle onIdle)
    {
        dropCompleted();
        const std::vector<IStatsRequest*> pending = m_pending;
        for (IStatsRequest* request : pending) {
            if (!isPending(request))
                continue;
            request->think();
            if (!request->isBusy())
                onIdle(request);
        }
    }

    bool isPending(IStatsRequest* request) const;
    int getPendingCount() const { return static_cast<int>(m_pending.size()); }
    int getCompletedCount() const { return static_cast<int>(m_completed.size()); }

private:
    void dropCompleted();

    // In the order they were queued; a completed request stays here until
    // it is deleted.
    std::vector<IStatsRequest*> m_pending;
    std::vector<IStatsRequest*> m_completed;
};

} // namespace game
