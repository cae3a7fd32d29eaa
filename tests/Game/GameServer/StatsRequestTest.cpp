// The statistics requests the game server drives: the bound of 256, the
// round every 30 steps that advances the pending ones and completes those
// whose transfer ended, the deletion one round later, and the persistence
// object forgotten when it completes.
#include "Core/EventManager.h"
#include "Game/GameServer/GameServer.h"
#include "Game/GameServer/StatsRequestQueue.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

namespace game {
namespace {

// A request whose transfer runs for a number of thinks; it notes its
// deletion in a shared set.
class TimedRequest final : public IStatsRequest {
public:
    TimedRequest(int id, int busyThinks, std::set<int>& deleted) : m_id(id), m_busy(busyThinks), m_deleted(deleted) {}
    ~TimedRequest() override { m_deleted.insert(m_id); }
    void think() override
    {
        ++thinks;
        if (m_busy > 0)
            --m_busy;
    }
    bool isBusy() override { return m_busy > 0; }
    int thinks = 0;

private:
    int m_id;
    int m_busy;
    std::set<int>& m_deleted;
};

TEST(StatsRequestQueue, HoldsAtMost256AndRefusesDoublesAndNull)
{
    std::set<int> deleted;
    std::vector<std::unique_ptr<TimedRequest>> refused;
    {
        StatsRequestQueue queue;
        for (int i = 0; i < StatsRequestQueue::kMaxPending; ++i)
            ASSERT_TRUE(queue.queue(new TimedRequest(i, 0, deleted)));
        refused.push_back(std::make_unique<TimedRequest>(1000, 0, deleted));
        EXPECT_FALSE(queue.queue(refused.back().get()));
        EXPECT_FALSE(queue.queue(nullptr));
        EXPECT_EQ(queue.getPendingCount(), 256);
        EXPECT_FALSE(queue.complete(refused.back().get()));
    }
    // The queue deletes what it holds, and only that.
    EXPECT_EQ(deleted.size(), 256u);
    EXPECT_EQ(deleted.count(1000), 0u);

    StatsRequestQueue queue;
    auto* once = new TimedRequest(1, 0, deleted);
    ASSERT_TRUE(queue.queue(once));
    EXPECT_FALSE(queue.queue(once));
    EXPECT_TRUE(queue.complete(once));
    EXPECT_FALSE(queue.complete(once));
    EXPECT_EQ(queue.getCompletedCount(), 1);
}

class StatsRequestServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_previousEvents = core::g_eventManager;
        core::g_eventManager = new core::EventManager();
        server = new GameServer();
    }
    void TearDown() override
    {
        server->release();
        core::g_eventManager->release();
        core::g_eventManager = m_previousEvents;
    }
    GameServer* server = nullptr;
    std::set<int> deleted;

private:
    core::EventManager* m_previousEvents = nullptr;
};

TEST_F(StatsRequestServerTest, EveryThirtyStepsRequestsAdvanceCompleteAndGoOneRoundLater)
{
    auto* quick = new TimedRequest(1, 0, deleted);
    auto* slow = new TimedRequest(2, 2, deleted);
    ASSERT_TRUE(server->queueStatsRequest(quick));
    ASSERT_TRUE(server->queueStatsRequest(slow));
    server->setPersistenceManager(slow);

    // 29 steps: nothing moves yet.
    server->update(10, 1.0f / 30.0f);
    server->update(10, 1.0f / 30.0f);
    server->update(9, 1.0f / 30.0f);
    EXPECT_EQ(quick->thinks, 0);
    // The 30th step: both think; the quick one's transfer is over.
    server->update(1, 1.0f / 30.0f);
    EXPECT_EQ(quick->thinks, 1);
    EXPECT_EQ(slow->thinks, 1);
    EXPECT_EQ(server->getStatsRequests().getCompletedCount(), 1);
    EXPECT_TRUE(deleted.empty());
    EXPECT_EQ(server->getPersistenceManager(), slow);

    // The next round deletes the quick one and ends the slow one, which
    // is forgotten as the persistence object.
    for (int i = 0; i < 3; ++i)
        server->update(10, 1.0f / 30.0f);
    EXPECT_EQ(deleted, (std::set<int>{1}));
    EXPECT_EQ(slow->thinks, 2);
    EXPECT_EQ(server->getPersistenceManager(), nullptr);
    EXPECT_EQ(server->getStatsRequests().getPendingCount(), 1);
    for (int i = 0; i < 3; ++i)
        server->update(10, 1.0f / 30.0f);
    EXPECT_EQ(deleted, (std::set<int>{1, 2}));
    EXPECT_EQ(server->getStatsRequests().getPendingCount(), 0);
}

TEST_F(StatsRequestServerTest, RequestsStillHeldGoWithTheServer)
{
    ASSERT_TRUE(server->queueStatsRequest(new TimedRequest(7, 100, deleted)));
    EXPECT_FALSE(server->completeStatsRequest(nullptr));
    server->release();
    server = new GameServer();
    EXPECT_EQ(deleted, (std::set<int>{7}));
}

} // namespace
} // namespace game
