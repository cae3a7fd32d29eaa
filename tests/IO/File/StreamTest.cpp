/*
 * Exercises the shared seek rule, memory streams, buffered streams and file handles through their
 * public calls. Test data comes from counting(), where a byte's value follows its offset, so a
 * read from the wrong position shows in the value itself. The buffered tests wrap an inner stream
 * with bufferOver() and read through asStream(), watching what reaches the inner stream. The file
 * handle tests write real files and compare the raw bytes. Streams are reference counted, and the
 * tests release them by hand.
 */
#include "FileTestSupport.h"

#include "Core/Math/Vector.h"
#include "IO/File/BufferedStream.h"
#include "IO/File/IFileSystem.h"
#include "IO/File/MemStream.h"
#include "IO/File/Stream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <numeric>
#include <vector>

using namespace io;

namespace {

// Returns a memory stream holding the bytes, rewound to the start. The caller owns the reference
// and must release it.
IMemStream* memoryWith(const std::vector<unsigned char>& bytes)
{
    IMemStream* stream = newMemStream();
    // An empty vector may return a null data() pointer, so nothing is written and the stream stays
    // empty.
    if (!bytes.empty())
        stream->write(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    // Writing leaves the position behind the last byte; without this seek the first read would
    // return 0.
    stream->seek(SeekSet, 0);
    return stream;
}

// Byte i holds i modulo 256, because the unsigned char that iota increments wraps: index 255 holds
// 255 and index 256 holds 0 again.
std::vector<unsigned char> counting(std::size_t n)
{
    std::vector<unsigned char> bytes(n);
    std::iota(bytes.begin(), bytes.end(), static_cast<unsigned char>(0));
    return bytes;
}

// An inner stream that counts the calls a buffered stream makes.
class CountingStream final : public core::RefCounted<IStream> {
public:
    explicit CountingStream(std::size_t size) : m_inner(memoryWith(counting(size))) {}
    // Answers three ids with the same object and null for the rest, adding no reference. The cast
    // decides which base address goes into the void pointer.
    void* queryInterface(int id) override
    {
        return id == 1 || id == kIdStreamBase || id == kIdStream ? static_cast<IStream*>(this) : nullptr;
    }
    // Counts before forwarding, so a read that returns 0 bytes is counted too.
    std::uint32_t read(void* b, std::uint32_t n) override
    {
        ++reads;
        return m_inner->read(b, n);
    }
    std::uint32_t write(const void* d, std::uint32_t n) override { return m_inner->write(d, n); }
    bool skip(std::uint32_t n) override { return m_inner->skip(n); }
    std::uint32_t getAvailableBytes() override { return m_inner->getAvailableBytes(); }
    IStreamBase* clone() override { return nullptr; }
    bool canRead() override { return true; }
    bool canWrite() override { return true; }
    bool flush() override { return true; }
    // Refused seeks count as well, since the counter goes up before the inner stream answers.
    bool seek(int origin, std::int32_t offset) override
    {
        ++seeks;
        return m_inner->seek(origin, offset);
    }
    std::uint32_t getPosition() override { return m_inner->getPosition(); }
    std::uint32_t getSize() override { return m_inner->getSize(); }

    int reads = 0;
    int seeks = 0;

private:
    // Private, so the object can't live on the stack or be deleted from outside; release() ends
    // its life and drops the inner reference with it.
    ~CountingStream() override { m_inner->release(); }
    IMemStream* m_inner;
};

// Sets the buffer size before attaching the inner stream. The caller keeps its own reference to
// the inner stream, which is why the tests release both, the buffered one first.
IBufferedStream* bufferOver(IStreamBase* inner, std::uint32_t size)
{
    auto* buffered = static_cast<IBufferedStream*>(createBufferedStream(kIdBufferedStream, nullptr));
    buffered->setBufferSize(size);
    buffered->setStream(inner);
    return buffered;
}

// The tests never release the returned pointer separately, so it may be used only while the
// buffered stream is still held.
IStream* asStream(IBufferedStream* buffered)
{
    return static_cast<IStream*>(buffered->queryInterface(kIdStream));
}

} // namespace

TEST(StreamSeek, FollowsTheSharedRule)
{
    // The result column counts only when ok is true; for a refused seek the position must still
    // equal start.
    struct Case {
        int origin;
        std::int32_t offset;
        std::uint32_t start;
        bool ok;
        std::uint32_t result;
    };
    // The size is 100 in each row. SeekEnd with -10 gives 100 - 10 = 90. Position 100, just behind
    // the last byte, is allowed, so 95 + 5 passes while 95 + 6 = 101 is refused. The last row uses
    // an origin that is none of the three.
    const Case cases[] = {
        {SeekEnd, -10, 0, true, 90},   {SeekEnd, 5, 0, false, 0},      {SeekEnd, -101, 0, false, 0},
        {SeekEnd, 0, 3, true, 100},    {SeekSet, 0, 50, true, 0},      {SeekSet, 100, 0, true, 100},
        {SeekSet, 101, 7, false, 7},   {SeekSet, -1, 7, false, 7},     {SeekCurrent, 5, 95, true, 100},
        {SeekCurrent, 6, 95, false, 95}, {SeekCurrent, -95, 95, true, 0}, {SeekCurrent, -96, 95, false, 95},
        {3, 0, 4, false, 4},
    };
    for (const Case& c : cases) {
        std::uint32_t position = c.start;
        const bool ok = streamSeek(c.origin, c.offset, 100, position);
        EXPECT_EQ(ok, c.ok) << c.origin << " " << c.offset;
        EXPECT_EQ(position, c.ok ? c.result : c.start) << c.origin << " " << c.offset;
    }
}

TEST(MemStream, MaximumSizeRefusesAWholeWrite)
{
    IMemStream* stream = newMemStream();
    stream->setMaxSize(16);
    const auto bytes = counting(10);
    ASSERT_EQ(stream->write(bytes.data(), 10), 10u);
    // 10 + 7 = 17 exceeds the limit of 16, so the write takes nothing instead of the 6 bytes that
    // would fit. Size and position stay at 10.
    EXPECT_EQ(stream->write(bytes.data(), 7), 0u);
    EXPECT_EQ(stream->getSize(), 10u);
    EXPECT_EQ(stream->getPosition(), 10u);
    // 10 + 6 lands exactly on the limit, which is still allowed.
    EXPECT_EQ(stream->write(bytes.data(), 6), 6u);
    EXPECT_EQ(stream->getSize(), 16u);
    stream->release();
}

TEST(MemStream, GrowsKeepingItsBytesAndReadsStopAtTheEnd)
{
    IMemStream* stream = newMemStream();
    const unsigned char head[3] = {7, 8, 9};
    stream->write(head, 3);
    const auto body = counting(1000);
    ASSERT_EQ(stream->write(body.data(), 1000), 1000u);
    ASSERT_EQ(stream->getSize(), 1003u);
    EXPECT_EQ(0, std::memcmp(stream->getData(), head, 3));
    EXPECT_EQ(0, std::memcmp(stream->getData() + 3, body.data(), 1000));

    // Moves to 1003 - 2 = 1001, so the read of 8 bytes below gets only 2.
    ASSERT_TRUE(stream->seek(SeekEnd, -2));
    unsigned char out[8] = {};
    EXPECT_EQ(stream->read(out, 8), 2u);
    EXPECT_FALSE(stream->skip(1));

    // The position was 1003; cutting the size to 5 must pull it back to the new end.
    stream->setSize(5);
    EXPECT_EQ(stream->getPosition(), 5u);
    EXPECT_EQ(stream->clear(), 0);
    EXPECT_EQ(stream->getSize(), 0u);
    stream->release();
}

TEST(MemStream, AsynchronousTransfersStayInsideTheBlock)
{
    IMemStream* memory = memoryWith(counting(10));
    auto* async = static_cast<IAsyncStream*>(memory->queryInterface(kIdAsyncStream));
    ASSERT_NE(async, nullptr);
    unsigned char out[64] = {};
    // Offset 6 in a block of 10 leaves 4 bytes, so the request for 64 is cut to 4.
    IAsyncRequest* request = async->beginRead(out, 6, 64);
    ASSERT_NE(request, nullptr);
    EXPECT_TRUE(request->isDone());
    EXPECT_EQ(async->endRead(request), 4u);
    EXPECT_EQ(out[0], 6);
    request->release();
    // A start behind the end still gives a request that must be ended and released; it transfers 0
    // bytes.
    request = async->beginRead(out, 50, 4);
    EXPECT_EQ(async->endRead(request), 0u);
    request->release();
    memory->release();
}

TEST(BufferedStream, SeeksInsideTheBufferWithoutTheInnerStream)
{
    auto* inner = new CountingStream(100);
    IBufferedStream* buffered = bufferOver(inner, 64);
    IStream* stream = asStream(buffered);
    unsigned char out[80];
    ASSERT_EQ(stream->read(out, 10), 10u);
    // The counts are taken after the first read, because that read has to go to the inner stream.
    const int reads = inner->reads;
    const int seeks = inner->seeks;
    ASSERT_TRUE(stream->seek(SeekCurrent, -5));
    EXPECT_EQ(stream->getPosition(), 5u);
    EXPECT_EQ(inner->reads, reads);
    EXPECT_EQ(inner->seeks, seeks);
    ASSERT_EQ(stream->read(out, 3), 3u);
    EXPECT_EQ(out[0], 5);
    // 8 - 100 is negative, so the seek fails and the position stays at 8.
    EXPECT_FALSE(stream->seek(SeekCurrent, -100));
    EXPECT_EQ(stream->getPosition(), 8u);
    buffered->release();
    inner->release();
}

TEST(BufferedStream, SeekBehindTheBufferRereadsTheInnerStream)
{
    auto* inner = new CountingStream(100);
    IBufferedStream* buffered = bufferOver(inner, 64);
    IStream* stream = asStream(buffered);
    unsigned char out[100];
    // Reading 70 bytes through a 64-byte buffer moves past its first filling, so offset 0 is no
    // longer held.
    ASSERT_EQ(stream->read(out, 70), 70u);
    const int seeks = inner->seeks;
    ASSERT_TRUE(stream->seek(SeekSet, 0));
    EXPECT_GT(inner->seeks, seeks);
    ASSERT_EQ(stream->read(out, 100), 100u);
    EXPECT_EQ(std::vector<unsigned char>(out, out + 100), counting(100));
    EXPECT_EQ(stream->getAvailableBytes(), 0u);
    buffered->release();
    inner->release();
}

TEST(BufferedStream, SmallReadsMatchTheInnerBytes)
{
    IMemStream* memory = memoryWith(counting(250));
    IBufferedStream* buffered = bufferOver(memory, 16);
    IStream* stream = asStream(buffered);
    std::vector<unsigned char> collected;
    unsigned char chunk[7];
    // Chunks of 7 don't divide the 16-byte buffer, so reads straddle its edge: the third covers
    // offsets 14 to 20. The last gets 5 bytes, as 250 = 35 * 7 + 5, and the next returns 0 and
    // ends the loop.
    while (std::uint32_t got = stream->read(chunk, sizeof chunk))
        collected.insert(collected.end(), chunk, chunk + got);
    EXPECT_EQ(collected, counting(250));
    buffered->release();
    memory->release();
}

TEST(BufferedStream, FlushReportsBytesTheInnerStreamRefused)
{
    IMemStream* memory = newMemStream();
    memory->setMaxSize(8);
    IBufferedStream* buffered = bufferOver(memory, 64);
    const auto bytes = counting(12);
    // The 12 bytes fit the 64-byte buffer, so the write succeeds although the inner stream can
    // hold only 8. The refusal appears at flush().
    EXPECT_EQ(buffered->write(bytes.data(), 12), 12u);
    EXPECT_FALSE(buffered->flush());
    EXPECT_EQ(memory->getSize(), 0u);
    buffered->release();
    memory->release();
}

// GoogleTest builds a new fixture object for each test, so every test gets its own manager.
class FileHandleTest : public ::testing::Test {
protected:
    iotest::ManagerFixture manager;
};

TEST_F(FileHandleTest, ReadLineSplitsAtTheDelimiterAndAcceptsCrLf)
{
    iotest::writeFile("lines.txt", "a\nb\r\n\nlast");
    FileHandle file;
    ASSERT_TRUE(file.open("lines.txt", FileOpenMode::OpenExisting, FileAccess::Read));
    std::string line = "old";
    EXPECT_TRUE(file.readLine(line));
    EXPECT_EQ(line, "a");
    EXPECT_TRUE(file.readLine(line));
    EXPECT_EQ(line, "b");
    // An empty line reads as false and leaves the string alone.
    EXPECT_FALSE(file.readLine(line));
    EXPECT_EQ(line, "b");
    // The last line has no delimiter and is still returned.
    EXPECT_TRUE(file.readLine(line));
    EXPECT_EQ(line, "last");
    // The end of the file also reads as false, so the return value alone can't tell it from an
    // empty line; a loop on readLine() stops at the first empty line.
    EXPECT_FALSE(file.readLine(line));
    EXPECT_EQ(line, "last");
}

TEST_F(FileHandleTest, ReadLineKeepsLinesLongerThanItsOldBuffer)
{
    const std::string longLine(10000, 'x');
    iotest::writeFile("long.txt", longLine + "\nnext\n");
    FileHandle file("long.txt", FileOpenMode::OpenExisting, FileAccess::Read);
    std::string line;
    ASSERT_TRUE(file.readLine(line));
    EXPECT_EQ(line, longLine);
    ASSERT_TRUE(file.readLine(line));
    EXPECT_EQ(line, "next");
}

TEST_F(FileHandleTest, WideLinesAndWideStrings)
{
    FileHandle out;
    ASSERT_TRUE(out.open("wide.bin", FileOpenMode::CreateAlways, FileAccess::Write));
    EXPECT_TRUE(out.writeWideString(u"Stra\u00dfe\r\nzwei\n"));
    out.close();
    // The 8 + 5 = 13 UTF-16 units take 26 bytes, low byte first, with no byte order mark or
    // terminator. The explicit length is needed because the literal contains null bytes.
    EXPECT_EQ(iotest::readFile("wide.bin"), std::string("S\0t\0r\0a\0\xdf\0e\0\r\0\n\0z\0w\0e\0i\0\n\0", 26));

    FileHandle in("wide.bin", FileOpenMode::OpenExisting, FileAccess::Read);
    std::u16string line;
    EXPECT_TRUE(in.readLineWide(line));
    EXPECT_EQ(line, u"Stra\u00dfe");
    EXPECT_TRUE(in.readLineWide(line));
    EXPECT_EQ(line, u"zwei");
    // Unlike readLine(), which keeps the old text at the end of the file, the wide version empties
    // the string.
    EXPECT_FALSE(in.readLineWide(line));
    EXPECT_EQ(line, u"");
}

TEST_F(FileHandleTest, TypedValuesAreLittleEndianAndNeedEveryByte)
{
    {
        // The handle lives in its own block so that it is closed before the file is read back.
        FileHandle out("typed.bin", FileOpenMode::CreateAlways, FileAccess::Write);
        ASSERT_TRUE(out.isOpen());
        EXPECT_TRUE(out.write(std::uint32_t{0x11223344}));
        EXPECT_TRUE(out.write(std::uint16_t{0xabcd}));
        EXPECT_TRUE(out.write(math::Vec3(1.0f, -2.0f, 0.5f)));
        EXPECT_TRUE(out.write(std::uint8_t{0x7f}));
    }
    const std::string bytes = iotest::readFile("typed.bin");
    // The vector is stored as three 4-byte floats without padding, which makes 19 bytes in all.
    ASSERT_EQ(bytes.size(), 4u + 2u + 12u + 1u);
    EXPECT_EQ(bytes.substr(0, 6), std::string("\x44\x33\x22\x11\xcd\xab", 6));

    FileHandle in("typed.bin", FileOpenMode::OpenExisting, FileAccess::Read);
    std::uint32_t word = 0;
    std::uint16_t half = 0;
    math::Vec3 vector;
    std::uint32_t tooLong = 0;
    EXPECT_TRUE(in.read(word));
    EXPECT_TRUE(in.read(half));
    EXPECT_TRUE(in.read(vector));
    EXPECT_EQ(word, 0x11223344u);
    EXPECT_EQ(half, 0xabcd);
    EXPECT_EQ(vector.y, -2.0f);
    // One byte left: a 4-byte read fails.
    EXPECT_FALSE(in.read(tooLong));
}

TEST_F(FileHandleTest, WithoutAFileEverythingFails)
{
    FileHandle file;
    // After a failed open the handle stays closed, and later calls answer with false or 0 and
    // leave the caller's string alone.
    EXPECT_FALSE(file.open("missing/nothing.txt", FileOpenMode::OpenExisting, FileAccess::Read));
    EXPECT_FALSE(file.isOpen());
    std::string line = "kept";
    EXPECT_FALSE(file.readLine(line));
    EXPECT_EQ(line, "kept");
    EXPECT_FALSE(file.writeString("x"));
    EXPECT_EQ(file.getSize(), 0u);
}

TEST_F(FileHandleTest, CloseReportsWhetherTheBytesReachedTheFile)
{
    FileHandle file;
    EXPECT_TRUE(file.close()); // nothing open
    ASSERT_TRUE(file.open("fh/out.con", FileOpenMode::CreateAlways, FileAccess::Write));
    EXPECT_TRUE(file.writeString("saved"));
    EXPECT_TRUE(file.close());
    EXPECT_FALSE(file.isOpen());
    EXPECT_EQ(iotest::readFile("fh/out.con"), "saved");

    // Replacing: the new bytes are written, but a folder takes the file's
    // place before the rename.
    ASSERT_TRUE(file.open("fh/out.con", FileOpenMode::CreateAlways, FileAccess::Write));
    EXPECT_TRUE(file.writeString("lost"));
    // The name must be freed first, since create_directory can't replace an existing file.
    std::filesystem::remove("fh/out.con");
    std::filesystem::create_directory("fh/out.con");
    // The write had already succeeded, so the result of close() is the only place where this loss
    // is reported.
    EXPECT_FALSE(file.close());
    EXPECT_TRUE(std::filesystem::is_directory("fh/out.con"));
}
