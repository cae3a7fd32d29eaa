/*
 * Places a read-ahead buffer and a write-gathering buffer over an inner stream. Both share the
 * inner stream's single position, so reads, skips, seeks and position or size queries first push
 * out pending writes. The caller's position is the inner position less the bytes read ahead but
 * not yet consumed. An inner stream has to be set before data can move, and a short write or a
 * close makes later writes return 0. Asynchronous calls go straight to the inner stream and touch
 * neither buffer.
 */
#include "IO/File/BufferedStream.h"

#include "Core/ClassManager.h"
#include "IO/File/MemStream.h"

#include <algorithm>
#include <cstring>

namespace io {

BufferedStream::~BufferedStream()
{
    // Pending bytes have to go out while the inner stream is still held. The result is lost here,
    // so a caller that needs it calls flush or close first. The inner stream is released, not
    // closed.
    flushBuffer();
    delete[] m_readBuffer;
    delete[] m_writeBuffer;
    releaseInner();
}

int BufferedStream::addRef()
{
    return ++m_refCount;
}

int BufferedStream::getRefCount()
{
    return m_refCount;
}

int BufferedStream::release()
{
    const int count = --m_refCount;
    if (count == 0)
        delete this;
    return count;
}

void* BufferedStream::queryInterface(int interfaceId)
{
    // The class has several bases whose pointers can differ, so each id is cast to its own base
    // before becoming void*. No reference is added.
    if (interfaceId == core::kIdRefCounted || interfaceId == kIdStreamBase || interfaceId == kIdBufferedStream)
        return static_cast<IBufferedStream*>(this);
    if (interfaceId == kIdStream)
        return static_cast<IStream*>(this);
    if (interfaceId == kIdAsyncStream)
        return static_cast<IAsyncStream*>(this);
    return nullptr;
}

void BufferedStream::releaseInner()
{
    // Only m_stream carries a counted reference; the other two pointers are views of the same
    // object and are cleared with it.
    if (m_stream)
        m_stream->release();
    m_stream = nullptr;
    m_innerStream = nullptr;
    m_innerAsync = nullptr;
}

void BufferedStream::setStream(IStreamBase* stream)
{
    // Pending writes belong to the old stream, so they are flushed before it is released.
    flushBuffer();
    releaseInner();
    emptyReadBuffer();
    if (!stream)
        return;
    stream->addRef();
    m_stream = stream;
    // If the inner stream does not offer this interface, position and size read as 0 and seek
    // fails.
    m_innerStream = static_cast<IStream*>(stream->queryInterface(kIdStream));
    m_innerAsync = static_cast<IAsyncStream*>(stream->queryInterface(kIdAsyncStream));
}

IStreamBase* BufferedStream::getStream()
{
    return m_stream;
}

void BufferedStream::setBufferSize(std::uint32_t size)
{
    // The buffers are made at first use; a size change after that replaces
    // them (emptied) so they always match the recorded size.
    flushBuffer();
    // A zero size would leave no room to buffer anything, so one byte is the minimum.
    if (size == 0)
        size = 1;
    if (m_readBuffer && size != m_readBufferSize) {
        delete[] m_readBuffer;
        m_readBuffer = nullptr;
        emptyReadBuffer();
    }
    if (m_writeBuffer && size != m_writeBufferSize && m_writeFill == 0) {
        delete[] m_writeBuffer;
        m_writeBuffer = nullptr;
    }
    m_readBufferSize = size;
    // The recorded size changes only while no write buffer is allocated, so write cannot copy past
    // the end of an existing one.
    if (!m_writeBuffer)
        m_writeBufferSize = size;
}

std::uint32_t BufferedStream::getBufferSize()
{
    return m_readBufferSize;
}

std::uint32_t BufferedStream::read(void* buffer, std::uint32_t n)
{
    flushBuffer();
    if (!m_stream || n == 0 || m_closed)
        return 0;
    if (!m_readBuffer)
        m_readBuffer = new unsigned char[m_readBufferSize];
    auto* out = static_cast<unsigned char*>(buffer);
    std::uint32_t copied = 0;
    // With 65536 bytes buffered, the cursor at 65000 and 1000 wanted, 536 come from the buffer and
    // n drops to 464. The refill below then supplies those and leaves the cursor at 464.
    if (m_readCursor < m_readFill) {
        const std::uint32_t buffered = m_readFill - m_readCursor;
        if (buffered >= n) {
            std::memcpy(out, m_readBuffer + m_readCursor, n);
            m_readCursor += n;
            return n;
        }
        std::memcpy(out, m_readBuffer + m_readCursor, buffered);
        m_readCursor = m_readFill;
        copied = buffered;
        n -= buffered;
    }
    // A remainder at least as large as the buffer is read directly into the caller's memory, which
    // saves a copy.
    if (n >= m_readBufferSize) {
        emptyReadBuffer();
        return copied + m_stream->read(out + copied, n);
    }
    m_readFill = m_stream->read(m_readBuffer, m_readBufferSize);
    // The inner stream may deliver less than was asked for, so the result can be shorter than the
    // request.
    const std::uint32_t part = std::min(m_readFill, n);
    std::memcpy(out + copied, m_readBuffer, part);
    m_readCursor = part;
    return copied + part;
}

std::uint32_t BufferedStream::write(const void* data, std::uint32_t n)
{
    if (!m_stream || n == 0 || m_writeFailed || m_closed || !m_stream->canWrite())
        return 0;
    if (!m_writeBuffer)
        m_writeBuffer = new unsigned char[m_writeBufferSize];
    if (n < m_writeBufferSize) {
        // With a 65536-byte buffer holding 65000, a write of 1000 flushes first and then starts at
        // offset 0. Since n is below the buffer size, it fits after a flush.
        if (m_writeFill + n > m_writeBufferSize && !flushBuffer())
            return 0;
        std::memcpy(m_writeBuffer + m_writeFill, data, n);
        m_writeFill += n;
        // The bytes are only accepted at this point; a failure to pass them on shows up in a later
        // flush, close or write.
        return n;
    }
    // Older buffered bytes go out first to keep the order of the data.
    if (!flushBuffer())
        return 0;
    const std::uint32_t written = m_stream->write(data, n);
    if (written != n)
        m_writeFailed = true;
    return written;
}

bool BufferedStream::flushBuffer()
{
    // With nothing pending, the answer still reports an earlier failure.
    if (m_writeFill == 0 || !m_stream)
        return m_writeFill == 0 && !m_writeFailed;
    const std::uint32_t written = m_stream->write(m_writeBuffer, m_writeFill);
    // Bytes the inner stream did not take are dropped: writes already
    // reported them as taken, so the stream has failed.
    if (written != m_writeFill)
        m_writeFailed = true;
    m_writeFill = 0;
    return !m_writeFailed;
}

bool BufferedStream::flush()
{
    const bool ok = flushBuffer();
    // The inner flush runs even when the buffered bytes fell short, and both have to succeed.
    return m_stream ? m_stream->flush() && ok : ok;
}

bool BufferedStream::close()
{
    // A repeated close returns the first result, since m_writeFailed also records a failed inner
    // close.
    if (m_closed)
        return !m_writeFailed;
    bool ok = flushBuffer();
    m_closed = true;
    emptyReadBuffer();
    if (m_stream && !m_stream->close())
        ok = false;
    if (!ok)
        m_writeFailed = true;
    return ok;
}

bool BufferedStream::skip(std::uint32_t n)
{
    flushBuffer();
    if (!m_stream)
        return false;
    const std::uint32_t buffered = m_readFill - m_readCursor;
    // A skip inside the buffer only moves the cursor. With 100 bytes buffered, a skip of 250 drops
    // them and passes 150 on.
    if (n < buffered) {
        m_readCursor += n;
        return true;
    }
    emptyReadBuffer();
    return m_stream->skip(n - buffered);
}

std::uint32_t BufferedStream::getAvailableBytes()
{
    flushBuffer();
    if (!m_stream)
        return 0;
    // Bytes read ahead are gone from the inner stream's count but still available to the caller.
    return m_stream->getAvailableBytes() + (m_readFill - m_readCursor);
}

IStreamBase* BufferedStream::clone()
{
    return nullptr;
}

bool BufferedStream::canRead()
{
    return m_stream && m_stream->canRead();
}

bool BufferedStream::canWrite()
{
    return m_stream && m_stream->canWrite();
}

std::uint32_t BufferedStream::getPosition()
{
    flushBuffer();
    if (!m_innerStream)
        return 0;
    // With the inner stream at 65536, 65536 bytes filled and the cursor at 100, the position is
    // 100.
    return m_innerStream->getPosition() - m_readFill + m_readCursor;
}

std::uint32_t BufferedStream::getSize()
{
    flushBuffer();
    return m_innerStream ? m_innerStream->getSize() : 0;
}

bool BufferedStream::seek(int origin, std::int32_t offset)
{
    flushBuffer();
    if (!m_innerStream)
        return false;
    const std::uint32_t position = getPosition();
    if (origin == SeekCurrent || origin == SeekSet) {
        std::uint32_t target = position;
        if (origin == SeekCurrent && offset == 0)
            return true;
        // A refused target leaves the read buffer and cursor as they were.
        if (!streamSeek(origin, offset, getSize(), target))
            return false;
        if (target == position)
            return true;
        if (target > position)
            return skip(target - position);
        const std::uint32_t back = position - target;
        // Consumed bytes stay in the buffer, so a short step back needs no inner seek: cursor 500
        // and back 200 give cursor 300. A longer one drops the buffer and seeks to the absolute
        // target.
        if (back <= m_readCursor) {
            m_readCursor -= back;
            return true;
        }
        emptyReadBuffer();
        return m_innerStream->seek(SeekSet, static_cast<std::int32_t>(target));
    }
    // SeekCurrent must not get here, because the inner position can be ahead of the caller's.
    emptyReadBuffer();
    return m_innerStream->seek(origin, offset);
}

IAsyncRequest* BufferedStream::beginRead(void* buffer, std::uint32_t offset, std::uint32_t size)
{
    return m_innerAsync ? m_innerAsync->beginRead(buffer, offset, size) : nullptr;
}

std::uint32_t BufferedStream::endRead(IAsyncRequest* request)
{
    return m_innerAsync ? m_innerAsync->endRead(request) : 0;
}

IAsyncRequest* BufferedStream::beginWrite(const void* data, std::uint32_t offset, std::uint32_t size)
{
    return m_innerAsync ? m_innerAsync->beginWrite(data, offset, size) : nullptr;
}

std::uint32_t BufferedStream::endWrite(IAsyncRequest* request)
{
    return m_innerAsync ? m_innerAsync->endWrite(request) : 0;
}

void* createBufferedStream(int interfaceId, core::IRefCounted* outer)
{
    // The object keeps its own reference count, so creation inside an outer object is refused.
    if (outer)
        return nullptr;
    return core::queryNewObject(static_cast<IBufferedStream*>(new BufferedStream()), interfaceId);
}

} // namespace io
