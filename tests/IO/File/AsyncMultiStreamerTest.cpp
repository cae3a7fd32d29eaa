/*
 * Drives chains of reads and writes through the multi streamer, once over a memory stream and once
 * over a file on disk. A request is created for an async stream, filled with operations, started
 * and then asked for the bytes each operation moved. The memory request is done as soon as it
 * starts, while the file request is checked after an update of the streamer.
 */
#include "FileTestSupport.h"

#include "IO/File/AsyncMultiStreamer.h"
#include "IO/File/IFileSystem.h"
#include "IO/File/MemStream.h"

#include <gtest/gtest.h>

using namespace io;

// Named, so the fixtures stay usable when the files are combined into one
// unit (unity builds).
namespace async_streamer_test {

class AsyncMultiStreamerTest : public ::testing::Test {
protected:
    AsyncMultiStreamerTest()
        : streamer(static_cast<IAsyncMultiStreamer*>(createAsyncMultiStreamer(kIdAsyncMultiStreamer, nullptr)))
    {
    }
    // Requests and streams are released by the tests themselves, before the streamer goes.
    ~AsyncMultiStreamerTest() override { streamer->release(); }

    IAsyncMultiStreamer* streamer;
};

} // namespace async_streamer_test

using namespace async_streamer_test;

TEST_F(AsyncMultiStreamerTest, MemoryReadsCompleteWhenStarted)
{
    IMemStream* memory = newMemStream();
    memory->write("0123456789", 10);
    auto* async = static_cast<IAsyncStream*>(memory->queryInterface(kIdAsyncStream));
    IMultiStreamRequest* request = streamer->createRequest(async);
    char a[3], b[4], c[2];
    // A request without operations refuses to start.
    EXPECT_FALSE(request->start());
    // Adding returns the operation's index, which the later queries use.
    EXPECT_EQ(request->addRead(a, 0, 3), 0);
    EXPECT_EQ(request->addRead(b, 3, 4), 1);
    EXPECT_EQ(request->addRead(c, 8, 2), 2);
    EXPECT_FALSE(request->isDone());
    ASSERT_TRUE(request->start());
    EXPECT_TRUE(request->isDone());
    EXPECT_EQ(request->getOperationBytes(0), 3u);
    EXPECT_EQ(request->getOperationBytes(1), 4u);
    EXPECT_EQ(request->getOperationBytes(2), 2u);
    EXPECT_EQ(std::string(b, 4), "3456");
    EXPECT_TRUE(request->isOperationDone(2));
    // A started request takes no further operations and answers -1 instead of an index.
    EXPECT_EQ(request->addRead(a, 0, 1), -1);
    EXPECT_FALSE(request->wait(10));
    EXPECT_EQ(streamer->removeRequest(request), 0);
    request->release();
    memory->release();
}

TEST_F(AsyncMultiStreamerTest, AFileRefusesWritesAndTheChainStops)
{
    iotest::ManagerFixture manager;
    iotest::writeFile("chain.bin", "abcdefgh");
    IStream* file = manager->open("chain.bin", FileOpenMode::OpenExisting, FileAccess::ReadWrite, AsyncRead);
    ASSERT_NE(file, nullptr);
    auto* async = static_cast<IAsyncStream*>(file->queryInterface(kIdAsyncStream));
    ASSERT_NE(async, nullptr);
    IMultiStreamRequest* request = streamer->createRequest(async);
    char read[4];
    request->addRead(read, 2, 4);
    request->addWrite("xy", 0, 2);
    // This uses the same buffer as the first read. Had it run, the buffer would hold "abcd";
    // finding "cdef" there shows that the chain stopped at the refused write.
    request->addRead(read, 0, 4);
    ASSERT_TRUE(request->start());
    streamer->update();
    EXPECT_TRUE(request->isDone());
    EXPECT_EQ(request->getOperationBytes(0), 4u);
    EXPECT_EQ(request->getOperationBytes(1), 0u);
    EXPECT_EQ(request->getOperationBytes(2), 0u);
    EXPECT_EQ(std::string(read, 4), "cdef");
    // The owner lets go without removing the request: the streamer's update
    // must not touch it afterwards.
    request->release();
    streamer->update();
    file->release();
}
