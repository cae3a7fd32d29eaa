/*
 * Implements a read/write stream over one growable heap block, plus the bounds-checked seek it
 * relies on. Sequential reads and writes share one position, which stays at or below the size, and
 * the size stays at or below the capacity; the unsigned subtractions depend on that order. Writes
 * and resizes obtain room through a single growth routine. The asynchronous calls do their copying
 * at once, at an explicit offset, and hand back a request that already holds the byte count, so
 * they leave the shared position alone.
 */
#include "IO/File/MemStream.h"

#include "Core/ClassManager.h"
#include "IO/File/CompletedRequest.h"

#include <algorithm>
#include <cstring>

namespace io {

bool streamSeek(int origin, std::int32_t offset, std::uint32_t size, std::uint32_t& position)
{
    // Signed 64-bit arithmetic lets a negative or oversized result be seen before narrowing. With
    // size 10 and position 4, SeekCurrent by -5 gives -1 and is refused, while SeekEnd by -3 gives
    // 7. A refused seek leaves the position unchanged; landing exactly on the size is allowed.
    std::int64_t target;
    switch (origin) {
    case SeekSet:
        target = offset;
        break;
    case SeekCurrent:
        target = static_cast<std::int64_t>(position) + offset;
        break;
    case SeekEnd:
        if (offset > 0)
            return false;
        target = static_cast<std::int64_t>(size) + offset;
        break;
    default:
        return false;
    }
    if (target < 0 || target > static_cast<std::int64_t>(size))
        return false;
    position = static_cast<std::uint32_t>(target);
    return true;
}

MemStream::~MemStream()
{
    delete[] m_data;
}

int MemStream::addRef()
{
    return ++m_refCount;
}

int MemStream::getRefCount()
{
    return m_refCount;
}

int MemStream::release()
{
    // The count is copied first because the member no longer exists after the delete.
    const int count = --m_refCount;
    if (count == 0)
        delete this;
    return count;
}

void* MemStream::queryInterface(int interfaceId)
{
    // The casts choose which base the untyped pointer refers to, so a caller must cast the result
    // back to the interface it asked for.
    if (interfaceId == core::kIdRefCounted || interfaceId == kIdStreamBase || interfaceId == kIdStream ||
        interfaceId == kIdMemStream || interfaceId == kIdMemStreamAlt)
        return static_cast<IMemStream*>(this);
    if (interfaceId == kIdAsyncStream)
        return static_cast<IAsyncStream*>(this);
    return nullptr;
}

// Only ever enlarges the block. On failure the old block and its contents stay in place, since it
// is freed only after the copy.
bool MemStream::reserve(std::uint64_t capacity)
{
    if (capacity <= m_capacity)
        return true;
    if (capacity > UINT32_MAX)
        return false;
    auto* block = new (std::nothrow) unsigned char[capacity];
    if (!block)
        return false;
    if (m_data)
        std::memcpy(block, m_data, m_size);
    // Everything past the copied bytes starts as zero.
    std::memset(block + m_size, 0, static_cast<std::size_t>(capacity - m_size));
    delete[] m_data;
    m_data = block;
    m_capacity = static_cast<std::uint32_t>(capacity);
    return true;
}

std::uint32_t MemStream::read(void* buffer, std::uint32_t n)
{
    if (n == 0)
        return 0;
    // A read past the end is shortened to what remains, and returns 0 at the end.
    n = std::min(n, m_size - m_position);
    if (n)
        std::memcpy(buffer, m_data + m_position, n);
    m_position += n;
    return n;
}

// All or nothing: returns n, or 0 with contents and position unchanged when the maximum size or
// the allocation stands in the way.
std::uint32_t MemStream::write(const void* data, std::uint32_t n)
{
    if (n == 0)
        return 0;
    const std::uint64_t end = static_cast<std::uint64_t>(m_position) + n;
    // A maximum of 0 means no limit.
    if (m_maxSize != 0 && end > m_maxSize)
        return 0;
    if (end > m_capacity) {
        // Geometric growth: the capacity plus twice the write when that is
        // larger than the block, else twice the block.
        std::uint64_t grown = m_capacity < n ? static_cast<std::uint64_t>(m_capacity) + 2ull * n
                                             : 2ull * m_capacity;
        // With capacity 100 and position 100, writing 10 bytes grows the block to 200, and writing
        // 150 grows it to 400. The doubling is capped at the 32-bit limit, but a larger end is
        // kept so that reserve refuses it.
        grown = std::max<std::uint64_t>(end, std::min<std::uint64_t>(grown, UINT32_MAX));
        if (!reserve(grown))
            return 0;
    }
    std::memcpy(m_data + m_position, data, n);
    m_position += n;
    m_size = std::max(m_size, m_position);
    return n;
}

bool MemStream::skip(std::uint32_t n)
{
    if (m_position >= m_size)
        return false;
    m_position += std::min(n, m_size - m_position);
    return true;
}

std::uint32_t MemStream::getAvailableBytes()
{
    return m_size - m_position;
}

IStreamBase* MemStream::clone()
{
    return nullptr;
}

bool MemStream::canRead()
{
    return true;
}

bool MemStream::canWrite()
{
    return true;
}

bool MemStream::flush()
{
    return true;
}

bool MemStream::seek(int origin, std::int32_t offset)
{
    return streamSeek(origin, offset, m_size, m_position);
}

std::uint32_t MemStream::getPosition()
{
    return m_position;
}

std::uint32_t MemStream::getSize()
{
    return m_size;
}

unsigned char* MemStream::getData()
{
    return m_data;
}

void MemStream::setSize(std::uint32_t size)
{
    if (m_capacity < size && !reserve(size))
        return;
    // Needed even without a new block, because an earlier shrink or clear leaves old bytes beyond
    // the size.
    if (size > m_size)
        std::memset(m_data + m_size, 0, size - m_size);
    m_size = size;
    m_position = std::min(m_position, m_size);
}

int MemStream::clear()
{
    // The block and its capacity are kept for reuse.
    m_size = 0;
    m_position = 0;
    return 0;
}

void MemStream::setMaxSize(std::uint32_t size)
{
    m_maxSize = size;
}

std::uint32_t MemStream::getMaxSize()
{
    return m_maxSize;
}

IAsyncRequest* MemStream::beginRead(void* buffer, std::uint32_t offset, std::uint32_t size)
{
    std::uint32_t n = 0;
    // An offset at or past the end still yields a completed request, for 0 bytes.
    if (offset < m_size) {
        n = std::min(size, m_size - offset);
        std::memcpy(buffer, m_data + offset, n);
    }
    return makeCompletedRequest(n);
}

std::uint32_t MemStream::endRead(IAsyncRequest* request)
{
    std::uint32_t bytes = 0;
    completedRequestBytes(request, bytes);
    return bytes;
}

IAsyncRequest* MemStream::beginWrite(const void* data, std::uint32_t offset, std::uint32_t size)
{
    std::uint32_t n = 0;
    if (offset < m_capacity) {
        n = std::min(size, m_capacity - offset);
        std::memcpy(m_data + offset, data, n);
    }
    return makeCompletedRequest(n);
}

std::uint32_t MemStream::endWrite(IAsyncRequest* request)
{
    return endRead(request);
}

void* createMemStream(int interfaceId, core::IRefCounted* outer)
{
    if (outer)
        return nullptr;
    return core::queryNewObject(static_cast<IMemStream*>(new MemStream()), interfaceId);
}

IMemStream* newMemStream()
{
    if (core::g_classManager) {
        // If the class manager returns null, creation falls through to the direct call below.
        if (void* made = core::g_classManager->createObject(kClassIdMemStream, kIdMemStream))
            return static_cast<IMemStream*>(made);
    }
    return static_cast<IMemStream*>(createMemStream(kIdMemStream, nullptr));
}

} // namespace io
