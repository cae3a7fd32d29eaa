#include "IO/Network/CompressedStream.h"

#include <zlib.h>

#include <cstddef>
#include <cstring>
#include <limits>

#include "memcore/memcore.h"

namespace net {

namespace {

constexpr std::uint32_t kBufferSize = 4096;
constexpr std::uint32_t kSkipPiece = 512;
constexpr int kCompressionLevel = 3;
constexpr int kWindowBits = 15;
constexpr int kMemoryLevel = 8;

// zlib allocates through the program's allocator like everything else.
voidpf zlibAlloc(voidpf, uInt items, uInt size)
{
    if (size != 0 && items > std::numeric_limits<std::size_t>::max() / size)
        return Z_NULL;
    return vosk::zum::memory::qv_malloc(static_cast<std::size_t>(items) * size);
}

void zlibFree(voidpf, voidpf block)
{
    vosk::zum::memory::qv_free(block);
}

void prepare(z_stream& zs)
{
    std::memset(&zs, 0, sizeof(zs));
    zs.zalloc = zlibAlloc;
    zs.zfree = zlibFree;
    zs.opaque = Z_NULL;
}

} // namespace

// Inflates zlib data pulled from a source stream.
class InflateReader {
public:
    explicit InflateReader(io::IStreamBase* source) : m_source(source)
    {
        prepare(m_zs);
        m_ready = inflateInit(&m_zs) == Z_OK;
        if (m_source)
            m_source->addRef();
    }

    ~InflateReader()
    {
        if (m_ready)
            inflateEnd(&m_zs);
        if (m_source)
            m_source->release();
    }

    InflateReader(const InflateReader&) = delete;
    InflateReader& operator=(const InflateReader&) = delete;

    bool isReady() const { return m_ready; }
    bool isFinished() const { return m_finished; }
    bool isFailed() const { return m_failed; }
    bool hasSource() const { return m_source != nullptr; }

    std::uint32_t read(void* buffer, std::uint32_t n)
    {
        if (m_finished || m_failed || n == 0 || !buffer)
            return 0;
        m_zs.next_out = static_cast<Bytef*>(buffer);
        m_zs.avail_out = n;
        while (m_zs.avail_out > 0) {
            if (m_zs.avail_in == 0 && !m_exhausted)
                refill();
            const int result = inflate(&m_zs, Z_NO_FLUSH);
            if (result == Z_STREAM_END) {
                m_finished = true;
                break;
            }
            if (result == Z_OK)
                continue;
            if (result == Z_BUF_ERROR && m_zs.avail_in == 0 && !m_exhausted)
                continue; // more input is on its way
            // Corrupt data (Z_DATA_ERROR, Z_NEED_DICT), no memory, or the
            // source ended before the compressed data did (Z_BUF_ERROR with
            // nothing left to read): not an end of data.
            m_failed = true;
            break;
        }
        const std::uint32_t produced = n - m_zs.avail_out;
        m_zs.next_out = Z_NULL;
        m_zs.avail_out = 0;
        return produced;
    }

    // Takes what still follows the last delivered byte without producing
    // output: when only the end of the last block and the trailer remain,
    // the compressed data ends here, even when the trailer waits in the next
    // piece of input. Stops at the first byte that would be output.
    void probeEnd()
    {
        if (m_finished || m_failed)
            return;
        Bytef scrap = 0;
        for (;;) {
            if (m_zs.avail_in == 0 && !m_exhausted)
                refill();
            m_zs.next_out = &scrap;
            m_zs.avail_out = 0;
            const int result = inflate(&m_zs, Z_NO_FLUSH);
            m_zs.next_out = Z_NULL;
            if (result == Z_STREAM_END) {
                m_finished = true;
                return;
            }
            if (result == Z_OK || (result == Z_BUF_ERROR && m_zs.avail_in == 0 && !m_exhausted))
                continue; // progress made, or more input to fetch
            if (result == Z_BUF_ERROR && m_zs.avail_in > 0)
                return; // output follows
            // Corrupt data, or the source ended before the compressed data.
            m_failed = true;
            return;
        }
    }

private:
    void refill()
    {
        const std::uint32_t got = m_source ? m_source->read(m_input, kBufferSize) : 0;
        if (got == 0 || got > kBufferSize) {
            m_exhausted = true;
            return;
        }
        m_zs.next_in = m_input;
        m_zs.avail_in = got;
    }

    z_stream m_zs;
    io::IStreamBase* m_source;
    Bytef m_input[kBufferSize];
    bool m_ready = false;
    bool m_finished = false;
    bool m_exhausted = false;
    bool m_failed = false;
};

// Deflates written bytes into a sink stream.
class DeflateWriter {
public:
    explicit DeflateWriter(io::IStreamBase* sink) : m_sink(sink)
    {
        prepare(m_zs);
        m_ready = deflateInit2(&m_zs, kCompressionLevel, Z_DEFLATED, kWindowBits, kMemoryLevel,
                               Z_DEFAULT_STRATEGY)
            == Z_OK;
        if (m_sink)
            m_sink->addRef();
    }

    ~DeflateWriter()
    {
        finish();
        if (m_sink)
            m_sink->release();
    }

    DeflateWriter(const DeflateWriter&) = delete;
    DeflateWriter& operator=(const DeflateWriter&) = delete;

    bool isReady() const { return m_ready; }
    bool isFailed() const { return m_failed; }

    std::uint32_t write(const void* bytes, std::uint32_t n)
    {
        if (!m_ready || m_failed || (n != 0 && !bytes))
            return 0;
        m_zs.next_in = static_cast<Bytef*>(const_cast<void*>(bytes));
        m_zs.avail_in = n;
        bool full = false;
        do {
            m_zs.next_out = m_output;
            m_zs.avail_out = kBufferSize;
            const int result = deflate(&m_zs, Z_NO_FLUSH);
            // Z_BUF_ERROR only says no progress was possible: everything was
            // taken and nothing is pending after a pass that filled the
            // buffer exactly.
            if (result != Z_OK && result != Z_BUF_ERROR) {
                m_failed = true;
                break;
            }
            full = m_zs.avail_out == 0;
            if (!emit())
                break;
        } while (m_zs.avail_in > 0 || full);
        m_zs.next_in = Z_NULL;
        m_zs.avail_in = 0;
        return m_failed ? 0 : n;
    }

    // Completes the zlib stream and ends the deflate state. True when the
    // writer never failed.
    bool finish()
    {
        if (!m_ready)
            return !m_failed;
        if (!m_failed) {
            for (;;) {
                m_zs.next_out = m_output;
                m_zs.avail_out = kBufferSize;
                const int result = deflate(&m_zs, Z_FINISH);
                if (result != Z_OK && result != Z_STREAM_END) {
                    m_failed = true;
                    break;
                }
                if (!emit() || result == Z_STREAM_END)
                    break;
            }
        }
        deflateEnd(&m_zs);
        m_ready = false;
        return !m_failed;
    }

private:
    // Hands what the last deflate pass produced to the sink.
    bool emit()
    {
        const std::uint32_t have = kBufferSize - m_zs.avail_out;
        if (have == 0)
            return true;
        if (!m_sink || m_sink->write(m_output, have) != have) {
            m_failed = true;
            return false;
        }
        return true;
    }

    z_stream m_zs;
    io::IStreamBase* m_sink;
    Bytef m_output[kBufferSize];
    bool m_ready = false;
    bool m_failed = false;
};

CompressedStream::CompressedStream(io::IStreamBase* inner, int mode) : m_mode(mode), m_inner(inner)
{
    if (!m_inner)
        return;
    m_inner->addRef();
    if (m_mode == kModeRead) {
        m_reader = new InflateReader(m_inner);
        if (!m_reader->isReady()) {
            delete m_reader;
            m_reader = nullptr;
        }
    } else {
        m_writer = new DeflateWriter(m_inner);
        if (!m_writer->isReady()) {
            delete m_writer;
            m_writer = nullptr;
        }
    }
}

CompressedStream::~CompressedStream()
{
    close();
    if (m_inner)
        m_inner->release();
}

void* CompressedStream::queryInterface(int interfaceId)
{
    if (interfaceId == core::kIdRefCounted || interfaceId == io::kIdStreamBase)
        return static_cast<io::IStreamBase*>(this);
    return nullptr;
}

std::uint32_t CompressedStream::read(void* buffer, std::uint32_t n)
{
    if (!m_reader)
        return 0;
    const std::uint32_t got = m_reader->read(buffer, n);
    if (m_reader->isFailed())
        m_failed = true;
    return got;
}

std::uint32_t CompressedStream::write(const void* data, std::uint32_t n)
{
    if (!m_writer)
        return 0;
    const std::uint32_t written = m_writer->write(data, n);
    if (m_writer->isFailed())
        m_failed = true;
    return written;
}

bool CompressedStream::skip(std::uint32_t n)
{
    std::uint8_t scrap[kSkipPiece];
    while (n > 0) {
        const std::uint32_t piece = n < kSkipPiece ? n : kSkipPiece;
        const std::uint32_t got = read(scrap, piece);
        if (got == 0)
            return false;
        n -= got;
    }
    return true;
}

std::uint32_t CompressedStream::getAvailableBytes()
{
    if (!m_reader || !m_reader->hasSource())
        return 0;
    m_reader->probeEnd();
    if (m_reader->isFailed())
        m_failed = true;
    return !m_reader->isFinished() && !m_reader->isFailed() ? 1u : 0u;
}

bool CompressedStream::canRead()
{
    return m_reader != nullptr;
}

bool CompressedStream::canWrite()
{
    return m_writer != nullptr;
}

bool CompressedStream::flush()
{
    return !m_failed;
}

bool CompressedStream::close()
{
    if (m_writer) {
        if (!m_writer->finish())
            m_failed = true;
        delete m_writer;
        m_writer = nullptr;
        if (m_inner && !m_inner->close())
            m_failed = true;
    }
    if (m_reader) {
        delete m_reader;
        m_reader = nullptr;
    }
    return !m_failed;
}

} // namespace net
