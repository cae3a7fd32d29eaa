/*
 * Checks the index arithmetic of a ring of four records and the byte limit of the reference state
 * buffer. On the reading side, advance moves to the next slot, counts up to four and returns true
 * when the read has to be a full one. On the capturing side, stepCapture moves through the same
 * slots but leaves the count alone. Each test builds its own object, so their order does not
 * matter.
 */
#include "Game/Common/NetworkableHistory.h"
#include "Game/Common/ReferenceStateBuffer.h"

#include <gtest/gtest.h>

namespace {

using game::NetworkableHistory;

TEST(NetworkableHistoryTest, FirstReadIsFullAndRingKeepsFourRecords)
{
    NetworkableHistory h;
    EXPECT_TRUE(h.advance(false));
    EXPECT_EQ(h.count, 1);
    EXPECT_EQ(h.newest, 0);
    EXPECT_EQ(h.current, 0);
    EXPECT_FALSE(h.firstUpdate);

    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(h.advance(false));
    EXPECT_EQ(h.count, 4);
    EXPECT_EQ(h.oldest, 0);
    EXPECT_EQ(h.newest, 3);

    // A fifth record drops the oldest.
    EXPECT_FALSE(h.advance(false));
    EXPECT_EQ(h.count, 4);
    EXPECT_EQ(h.oldest, 1);
    EXPECT_EQ(h.newest, 0);
    EXPECT_EQ(h.previous, 3);
    EXPECT_EQ(h.current, 0);
}

TEST(NetworkableHistoryTest, ForcedReadRestartsAtRecordZero)
{
    NetworkableHistory h;
    // Six reads wrap the ring and leave newest at slot 5 % 4 = 1, so the return to slot 0 below is
    // a visible change.
    for (int i = 0; i < 6; ++i)
        h.advance(false);
    ASSERT_EQ(h.count, 4);
    EXPECT_TRUE(h.advance(true));
    EXPECT_EQ(h.count, 1);
    EXPECT_EQ(h.newest, 0);
    EXPECT_EQ(h.oldest, 0);
    EXPECT_EQ(h.previous, 0);

    // A reset makes the next read full again.
    h.advance(false);
    h.reset();
    EXPECT_TRUE(h.firstUpdate);
    EXPECT_EQ(h.count, 0);
    EXPECT_TRUE(h.advance(false));
    EXPECT_EQ(h.count, 1);
}

TEST(NetworkableHistoryTest, CaptureStepsWrapWithoutCounting)
{
    NetworkableHistory h;
    for (int i = 0; i < 5; ++i)
        h.stepCapture();
    EXPECT_EQ(h.newest, 1);
    EXPECT_EQ(h.previous, 0);
    EXPECT_EQ(h.current, 1);
    EXPECT_EQ(h.count, 0);
    EXPECT_EQ(NetworkableHistory::before(0), 3);
}

TEST(ReferenceStateBufferRecordTest, RecordsStopAtFiveHundredTwelveBytes)
{
    game::ReferenceStateBuffer buffer;
    const unsigned char record[36] = {7};
    int stored = 0;
    while (buffer.appendRecord(record, 36))
        ++stored;
    // 14 records of 36 bytes fit under 512; the 15th is refused whole.
    EXPECT_EQ(stored, 14);
    EXPECT_EQ(buffer.getUsed(), 14 * 36);
    // A smaller record still fits up to the limit, not past it.
    EXPECT_TRUE(buffer.appendRecord(record, 8));
    // 14 * 36 = 504 and 504 + 8 = 512, so the limit itself can be reached and one more byte is
    // refused.
    EXPECT_FALSE(buffer.appendRecord(record, 1));
    EXPECT_EQ(buffer.getUsed(), 512);
}

} // namespace
