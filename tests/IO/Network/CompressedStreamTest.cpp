/*
 * Checks a compressing stream wrapper by sending generated data through it into an in-memory
 * stream and back, and by exchanging zlib data with a Python helper script. The usual path is
 * makeData, then compress, which writes and closes, then a reader over the resulting bytes. The
 * in-memory stream can give short reads, take short writes or fail its close, so the tests can
 * provoke errors without real files. A read of 0 bytes can mean the end of the data or damage, and
 * hasError tells the two apart.
 */
#include "IO/Network/CompressedStream.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <vector>

using net::CompressedStream;
using Bytes = std::vector<std::uint8_t>;

namespace {

// An in-memory stream for the compressed stream to wrap. It can hand out its
// bytes in small pieces and can refuse writes beyond a given room.
class ByteStream : public core::RefCounted<io::IStreamBase> {
public:
    explicit ByteStream(Bytes bytes = {}) : m_data(std::move(bytes)) {}

    void* queryInterface(int id) override
    {
        // Both ids lead to the same IStreamBase subobject, and no reference is added. The cast
        // matters because the result leaves as void*, so it must already hold the address of the
        // interface.
        return id == core::kIdRefCounted || id == io::kIdStreamBase ? static_cast<io::IStreamBase*>(this)
                                                                      : nullptr;
    }
    std::uint32_t read(void* buffer, std::uint32_t n) override
    {
        // The smallest of three limits wins: with n = 3333, a piece of 100 and 40 bytes left, 40
        // are copied. At the end of the data this gives 0.
        const std::size_t take = std::min<std::size_t>({n, m_readPiece, m_data.size() - m_pos});
        std::copy_n(m_data.begin() + static_cast<std::ptrdiff_t>(m_pos), take, static_cast<std::uint8_t*>(buffer));
        m_pos += take;
        return static_cast<std::uint32_t>(take);
    }
    std::uint32_t write(const void* data, std::uint32_t n) override
    {
        // The room is a total over all writes, not a limit per call. With room 10, a write of 6
        // takes 6, the next write of 6 takes 4, and later ones take 0.
        const std::uint32_t take = std::min(n, m_writeRoom);
        m_writeRoom -= take;
        const auto* bytes = static_cast<const std::uint8_t*>(data);
        m_data.insert(m_data.end(), bytes, bytes + take);
        return take;
    }
    // Refused without moving m_pos. The skip test still has to succeed over this stream, so the
    // wrapper cannot depend on an inner stream that skips.
    bool skip(std::uint32_t) override { return false; }
    std::uint32_t getAvailableBytes() override { return static_cast<std::uint32_t>(m_data.size() - m_pos); }
    io::IStreamBase* clone() override { return nullptr; }
    bool canRead() override { return true; }
    bool canWrite() override { return true; }
    bool flush() override { return true; }
    bool close() override
    {
        // Closing only counts; the bytes stay in m_data, so a test can still inspect them
        // afterwards.
        ++m_closes;
        return m_closeResult;
    }

    const Bytes& data() const { return m_data; }
    int closes() const { return m_closes; }
    // What close answers: a file whose commit fails answers false.
    void setCloseResult(bool result) { m_closeResult = result; }
    void setReadPiece(std::size_t n) { m_readPiece = n; }
    void setWriteRoom(std::uint32_t n) { m_writeRoom = n; }

private:
    Bytes m_data;
    std::size_t m_pos = 0;
    std::size_t m_readPiece = std::numeric_limits<std::size_t>::max();
    std::uint32_t m_writeRoom = std::numeric_limits<std::uint32_t>::max();
    bool m_closeResult = true;
    int m_closes = 0;
};

// Gives up one reference instead of deleting, since a CompressedStream holds its own reference to
// the stream it wraps. A new object starts with one reference, which the Ref takes over.
struct Releaser {
    void operator()(core::IRefCounted* object) const { object->release(); }
};
template <class T>
using Ref = std::unique_ptr<T, Releaser>;

// Text-like runs mixed with noise, so deflate has both kinds of work.
Bytes makeData(std::size_t size, std::uint32_t seed)
{
    static const char kWords[] = "ghost update position rotation input event packet ";
    Bytes out;
    out.reserve(size);
    std::uint32_t x = seed;
    while (out.size() < size) {
        // The sequence depends only on the seed, so equal arguments give equal bytes on every run.
        // Unsigned overflow simply wraps.
        x = x * 1664525u + 1013904223u;
        // The top four bits give 0 to 15, so 11 of the 16 values choose text and the other 5
        // choose noise.
        if ((x >> 28) < 11) {
            // The text is 50 characters without its terminator, so start lies in 0 to 49. A start
            // of 43 appends "packet ", a start of 0 the whole text.
            const std::size_t start = (x >> 8) % (sizeof(kWords) - 1);
            for (std::size_t i = start; i < sizeof(kWords) - 1 && out.size() < size; ++i)
                out.push_back(static_cast<std::uint8_t>(kWords[i]));
        } else {
            // Up to 64 noise bytes, one per generator step. As in the text loop, the size test
            // inside the loop is what makes the result exactly size bytes long.
            for (int i = 0; i < 64 && out.size() < size; ++i) {
                x = x * 1664525u + 1013904223u;
                out.push_back(static_cast<std::uint8_t>(x >> 24));
            }
        }
    }
    return out;
}

// Compresses through a writer, in uneven pieces; returns the zlib bytes.
Bytes compress(const Bytes& data, bool* closed = nullptr)
{
    Ref<ByteStream> sink(new ByteStream());
    Ref<CompressedStream> writer(new CompressedStream(sink.get(), CompressedStream::kModeWrite));
    EXPECT_TRUE(writer->canWrite());
    // The sizes are used in turn until the data runs out. For 9000 bytes the writes are 1, 7, 4096
    // and the remaining 4896; for empty data there is no write at all, only the close.
    const std::size_t pieces[] = {1, 7, 4096, 5000, 65536};
    std::size_t done = 0;
    for (std::size_t i = 0; done < data.size(); ++i) {
        const std::size_t n = std::min(pieces[i % std::size(pieces)], data.size() - done);
        // This has to be EXPECT, because the ASSERT macros return without a value and so do not
        // compile in a function that returns Bytes.
        EXPECT_EQ(writer->write(data.data() + done, static_cast<std::uint32_t>(n)), n);
        done += n;
    }
    // The sink must not be read before this: close passes on the compressed bytes still held back,
    // and the trailer.
    const bool ok = writer->close();
    if (closed)
        *closed = ok;
    else
        EXPECT_TRUE(ok);
    return sink->data();
}

// The bytes are those delivered before the end or the damage, so error can be set while bytes is
// not empty.
struct ReadResult {
    Bytes bytes;
    bool error = false;
    std::uint32_t availableAtEnd = 0;
};

// Inflates through a reader until it delivers nothing.
ReadResult inflateAll(const Bytes& zlib, std::uint32_t chunk = 3333, std::size_t innerPiece = 100)
{
    Ref<ByteStream> source(new ByteStream(zlib));
    source->setReadPiece(innerPiece);
    Ref<CompressedStream> reader(new CompressedStream(source.get(), CompressedStream::kModeRead));
    ReadResult result;
    // The chunk must be at least 1. A read of 0 bytes delivers nothing, which would end the loop
    // at once.
    Bytes buffer(chunk);
    for (;;) {
        const std::uint32_t got = reader->read(buffer.data(), chunk);
        if (got == 0)
            break;
        result.bytes.insert(result.bytes.end(), buffer.begin(), buffer.begin() + got);
    }
    result.error = reader->hasError();
    result.availableAtEnd = reader->getAvailableBytes();
    return result;
}

TEST(CompressedStreamTest, RoundTripAndEndOfData)
{
    const Bytes data = makeData(200000, 7);
    const Bytes zlib = compress(data);
    ASSERT_GE(zlib.size(), 2u);
    // zlib header of a 32 KiB window at a fast level (levels 2 to 5).
    EXPECT_EQ(zlib[0], 0x78);
    // The two header bytes, read as one big-endian number, must be a multiple of 31: 0x785E is
    // 30814, which is 31 times 994.
    EXPECT_EQ(zlib[1], 0x5E);

    Ref<ByteStream> source(new ByteStream(zlib));
    source->setReadPiece(100);
    Ref<CompressedStream> reader(new CompressedStream(source.get(), CompressedStream::kModeRead));
    EXPECT_TRUE(reader->canRead());
    EXPECT_FALSE(reader->canWrite());
    // The answer is a flag, not a size: it is 1 with 200000 bytes to come and still 1 when only 10
    // are left.
    EXPECT_EQ(reader->getAvailableBytes(), 1u);

    Bytes back(data.size() - 10);
    ASSERT_EQ(reader->read(back.data(), static_cast<std::uint32_t>(back.size())), back.size());
    EXPECT_EQ(reader->getAvailableBytes(), 1u);
    // Asking for more than remains gives the rest, then nothing.
    Bytes tail(100);
    ASSERT_EQ(reader->read(tail.data(), 100), 10u);
    back.insert(back.end(), tail.begin(), tail.begin() + 10);
    EXPECT_EQ(back, data);
    EXPECT_EQ(reader->read(tail.data(), 100), 0u);
    EXPECT_EQ(reader->getAvailableBytes(), 0u);
    EXPECT_FALSE(reader->hasError());
}

// The end of the data is seen right after its last byte, however the
// compressed bytes arrive: the trailer may wait in the next piece of input.
// Looking ahead never loses a byte, and a trailer that is missing is damage.
TEST(CompressedStreamTest, EndIsSeenBeforeTheTrailerIsRead)
{
    const Bytes data = makeData(9000, 5);
    const Bytes zlib = compress(data);
    // Drops two of the four trailer bytes. The deflate data before them is whole, so all 9000
    // bytes still inflate and only the check at the end can fail.
    const Bytes cut(zlib.begin(), zlib.end() - 2);
    // Pieces of 1 and 3 spread the four trailer bytes over several inner reads, while zlib.size()
    // lets everything arrive at once.
    for (std::size_t piece : {std::size_t(1), std::size_t(3), std::size_t(4096), zlib.size()}) {
        for (const Bytes* source : {&zlib, &cut}) {
            SCOPED_TRACE("piece " + std::to_string(piece) + (source == &cut ? ", cut" : ""));
            Ref<ByteStream> inner(new ByteStream(*source));
            inner->setReadPiece(piece);
            Ref<CompressedStream> reader(new CompressedStream(inner.get(), CompressedStream::kModeRead));
            Bytes back(data.size());
            // One byte is left unread so that the change from 1 to 0 can be pinned to the read of
            // the very last byte.
            ASSERT_EQ(reader->read(back.data(), static_cast<std::uint32_t>(data.size() - 1)), data.size() - 1);
            EXPECT_EQ(reader->getAvailableBytes(), 1u);
            ASSERT_EQ(reader->read(back.data() + data.size() - 1, 1), 1u);
            EXPECT_EQ(back, data);
            EXPECT_EQ(reader->getAvailableBytes(), 0u);
            EXPECT_EQ(reader->hasError(), source == &cut);
        }
    }
}

TEST(CompressedStreamTest, EmptyWriterLeavesACompleteStream)
{
    const Bytes zlib = compress({});
    // Two header bytes and four trailer bytes are the least a zlib stream can have, and the
    // trailer check below needs those four to exist.
    ASSERT_GE(zlib.size(), 6u);
    // The trailer is the Adler-32 of no data.
    EXPECT_EQ(Bytes(zlib.end() - 4, zlib.end()), (Bytes{0, 0, 0, 1}));
    const ReadResult back = inflateAll(zlib);
    EXPECT_TRUE(back.bytes.empty());
    EXPECT_FALSE(back.error);
}

TEST(CompressedStreamTest, SkipDropsDecompressedBytes)
{
    const Bytes data = makeData(5000, 3);
    const Bytes zlib = compress(data);
    Ref<ByteStream> source(new ByteStream(zlib));
    Ref<CompressedStream> reader(new CompressedStream(source.get(), CompressedStream::kModeRead));
    ASSERT_TRUE(reader->skip(1234));
    Bytes rest(data.size());
    // Asks for all 5000 bytes but can get only the 3766 behind the skipped 1234.
    ASSERT_EQ(reader->read(rest.data(), static_cast<std::uint32_t>(rest.size())), data.size() - 1234);
    rest.resize(data.size() - 1234);
    EXPECT_EQ(rest, Bytes(data.begin() + 1234, data.end()));
    EXPECT_FALSE(reader->skip(1));
}

// Cut-off, corrupt or foreign data is an error, not an early end of data.
TEST(CompressedStreamTest, DamagedDataIsAnError)
{
    const Bytes data = makeData(50000, 11);
    const Bytes zlib = compress(data);
    struct Damage {
        const char* name;
        Bytes bytes;
    };
    std::vector<Damage> cases;
    // In order: nothing at all, the header alone, half the stream, everything but the trailer, and
    // a trailer one byte short.
    for (std::size_t cut : {std::size_t(0), std::size_t(2), zlib.size() / 2, zlib.size() - 4, zlib.size() - 1})
        cases.push_back({"cut", Bytes(zlib.begin(), zlib.begin() + static_cast<std::ptrdiff_t>(cut))});
    // The positions hit the second header byte, the compressed data twice, and the trailer. The
    // first turns 0x5E into 0x04, and 0x7804 is no longer a multiple of 31.
    for (std::size_t at : {std::size_t(1), std::size_t(40), zlib.size() / 2, zlib.size() - 2}) {
        Bytes flipped = zlib;
        flipped[at] ^= 0x5A;
        cases.push_back({"flipped", flipped});
    }
    cases.push_back({"not zlib", makeData(3000, 5)});

    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(std::string(cases[i].name) + " #" + std::to_string(i));
        const ReadResult back = inflateAll(cases[i].bytes);
        EXPECT_TRUE(back.error);
        EXPECT_EQ(back.availableAtEnd, 0u);
        // Bytes inflated ahead of the damage may still be delivered, so the count is bounded
        // rather than expected to be 0.
        EXPECT_LE(back.bytes.size(), data.size());
    }
}

// A sink that takes fewer bytes than given fails the write or the close.
TEST(CompressedStreamTest, ShortWritesToTheInnerStreamAreErrors)
{
    const Bytes data = makeData(100000, 13);
    // Serves as the exact output size below, where the same data goes in with one write. That
    // relies on the size not depending on how the input is split.
    const std::size_t full = compress(data).size();

    {
        Ref<ByteStream> sink(new ByteStream());
        sink->setWriteRoom(10);
        Ref<CompressedStream> writer(new CompressedStream(sink.get(), CompressedStream::kModeWrite));
        // The failed write reports 0, not the part that was compressed before the sink ran out of
        // room.
        EXPECT_EQ(writer->write(data.data(), static_cast<std::uint32_t>(data.size())), 0u);
        EXPECT_TRUE(writer->hasError());
        // The error is lasting: flush, further writes and close all fail after it.
        EXPECT_FALSE(writer->flush());
        EXPECT_EQ(writer->write(data.data(), 1), 0u);
        EXPECT_FALSE(writer->close());
    }
    {
        // Room for all but the last byte: the data goes in, finishing fails.
        Ref<ByteStream> sink(new ByteStream());
        sink->setWriteRoom(static_cast<std::uint32_t>(full - 1));
        Ref<CompressedStream> writer(new CompressedStream(sink.get(), CompressedStream::kModeWrite));
        // The write still reports full success, because the last compressed bytes reach the sink
        // only in close.
        EXPECT_EQ(writer->write(data.data(), static_cast<std::uint32_t>(data.size())), data.size());
        EXPECT_FALSE(writer->close());
        EXPECT_FALSE(writer->close()); // and stays failed
    }
    {
        // Every byte went in, but the file could not be committed.
        Ref<ByteStream> sink(new ByteStream());
        sink->setCloseResult(false);
        Ref<CompressedStream> writer(new CompressedStream(sink.get(), CompressedStream::kModeWrite));
        EXPECT_EQ(writer->write(data.data(), static_cast<std::uint32_t>(data.size())), data.size());
        EXPECT_FALSE(writer->close());
        EXPECT_EQ(sink->closes(), 1);
        EXPECT_EQ(sink->data().size(), full);
    }
}

TEST(CompressedStreamTest, InterfacesAndReferences)
{
    Ref<ByteStream> inner(new ByteStream());
    {
        Ref<CompressedStream> writer(new CompressedStream(inner.get(), CompressedStream::kModeWrite));
        EXPECT_NE(writer->queryInterface(core::kIdRefCounted), nullptr);
        EXPECT_EQ(writer->queryInterface(io::kIdStreamBase), static_cast<io::IStreamBase*>(writer.get()));
        EXPECT_EQ(writer->queryInterface(io::kIdStream), nullptr); // no seeking
        EXPECT_EQ(writer->clone(), nullptr);
        EXPECT_EQ(writer->getAvailableBytes(), 0u);
        EXPECT_FALSE(writer->canRead());
        std::uint8_t scrap[4];
        EXPECT_EQ(writer->read(scrap, 4), 0u);
        // The writer holds its own reference to the inner stream, on top of the one held by the
        // Ref.
        EXPECT_GT(inner->getRefCount(), 1);
    }
    // Releasing the compressed stream finished the zlib data and let go of
    // the inner stream.
    EXPECT_EQ(inner->getRefCount(), 1);
    // The writer was never closed explicitly. An inner stream left empty would be an error here,
    // as the cut at 0 in the damage test shows.
    EXPECT_FALSE(inflateAll(inner->data()).error);

    // Without an inner stream the object can still be built; reads and writes then move 0 bytes.
    Ref<CompressedStream> orphan(new CompressedStream(nullptr, CompressedStream::kModeRead));
    EXPECT_FALSE(orphan->canRead());
    std::uint8_t scrap[4];
    EXPECT_EQ(orphan->read(scrap, 4), 0u);
    EXPECT_EQ(orphan->write(scrap, 4), 0u);
}

// ------------------------------------------------------------ against Python's zlib

class CompressedStreamPythonTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id and the test name keep runs and tests that share the temporary directory
        // apart.
        m_dir = std::filesystem::temp_directory_path()
            / ("qv_net_zlib_" + std::to_string(::getpid()) + "_"
               + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_dir);
    }
    void TearDown() override
    {
        std::error_code ignored;
        // The overload with an error code does not throw, so a failed clean-up cannot fail the
        // test.
        std::filesystem::remove_all(m_dir, ignored);
    }

    // Runs the helper script on bytes; false when it failed.
    bool runTool(const char* mode, const Bytes& in, Bytes& out)
    {
        const auto inPath = m_dir / "in.bin";
        const auto outPath = m_dir / "out.bin";
        // Removes the output of an earlier call, so a loop can never read back a stale result.
        std::filesystem::remove(outPath);
        {
            // The inner scope closes the file, and so flushes it, before the script opens it.
            std::ofstream file(inPath, std::ios::binary);
            file.write(reinterpret_cast<const char*>(in.data()), static_cast<std::streamsize>(in.size()));
        }
        const std::string command = std::string(QV_PYTHON3) + " '" + QV_SOURCE_ROOT
            + "/tests/IO/Network/zlib_tool.py' " + mode + " '" + inPath.string() + "' '" + outPath.string() + "'";
        // A nonzero status covers both a shell that could not start the script and a script that
        // failed. The caller's out is then left as it was.
        if (std::system(command.c_str()) != 0)
            return false;
        std::ifstream file(outPath, std::ios::binary);
        out.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        return true;
    }

    std::filesystem::path m_dir;
};

TEST_F(CompressedStreamPythonTest, PythonCompressedDataReadsBack)
{
    for (std::size_t size : {std::size_t(0), std::size_t(1), std::size_t(300000)}) {
        SCOPED_TRACE(size);
        const Bytes data = makeData(size, 21);
        Bytes zlib;
        ASSERT_TRUE(runTool("compress", data, zlib));
        const ReadResult back = inflateAll(zlib, 4096, 4096);
        EXPECT_FALSE(back.error);
        EXPECT_EQ(back.bytes, data);
    }
}

TEST_F(CompressedStreamPythonTest, OurStreamInflatesInPython)
{
    for (std::size_t size : {std::size_t(0), std::size_t(1), std::size_t(300000)}) {
        SCOPED_TRACE(size);
        const Bytes data = makeData(size, 23);
        Bytes back;
        ASSERT_TRUE(runTool("decompress", compress(data), back));
        EXPECT_EQ(back, data);
    }
    // The helper itself refuses a cut-off stream.
    const Bytes zlib = compress(makeData(1000, 1));
    Bytes back;
    // Only the last trailer byte is missing, so a successful run of the script above means that
    // the trailer was complete too.
    EXPECT_FALSE(runTool("decompress", Bytes(zlib.begin(), zlib.end() - 1), back));
}

} // namespace
