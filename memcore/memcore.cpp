// The allocator: size-class pools for the thread that loaded the library,
// heap blocks for every other thread and for large or over-aligned blocks.
//
// Every block carries a 64-bit header word right in front of the caller's
// pointer, so qv_free and getSizeOfAllocation need no search:
//
//   bit 0      0 in a live block; 1 in a pooled slot that is free (or on its
//              way back to its owner), so a second free is caught
//   bit 1      1 pooled, 0 heap
//   pooled     bits 2-16: block size n = requested size + 8 (the header);
//              bits 17-63: index of the internal pool that holds the slot
//   heap       bits 2-63: block size n = requested size + 16
//
// A heap block has one more word in front of the header: its check value, a
// mix of the block's own address and the distance from the start of the heap
// allocation to the caller's pointer (16, or more for an over-aligned block,
// which keeps that distance in a third word as well). A header copied to
// another address, or a block freed before, fails the check; a free clears it.
//
// Large heap blocks (from 128 KB) come from a second reserved address range,
// in extents of a power of two of 256 KB granules, committed as far as the
// block needs. Their free is checked against the extent table without reading
// the block, so a second free of a large block whose pages are gone is caught
// like any other.
//
// The internal pools' slot memory lies in one address range reserved at load:
// internal pool `index` of class `c` owns the 1 MB at (c * 512 + index) MB of
// it, committed when the pool serves its first slot. So a free finds the pool
// of a block from its address and checks the header against it. Slots are
// multiples of 16 bytes and start 8 bytes into the pool's megabyte, so the
// caller's pointer is 16-byte aligned (the range starts on a page).
//
// No lock is taken on the allocation or free path. The pools are touched by
// their owner only; a pooled block freed by another thread is pushed onto a
// lock-free list that the owner drains on its next allocation or free.

#include "memcore/memcore.h"
#if defined(QV_MEMCORE_TESTING)
#include "memcore/MemcoreInternal.h"
#endif

#include <atomic>
#include <bit>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <malloc.h>
#include <mutex>
#include <sys/mman.h>
#include <unistd.h>

#define QV_LIKELY(x) __builtin_expect(!!(x), 1)
#define QV_UNLIKELY(x) __builtin_expect(!!(x), 0)

namespace vosk::zum::memory {

namespace {

constexpr std::size_t kPoolHeader = 8;   // a pooled slot's header
constexpr std::size_t kHeapHeader = 16;  // a heap block's offset word and header
constexpr std::size_t kAlignment = 16;   // of every block
constexpr std::size_t kSanityLimit = 0x6000000;
// The largest n a header can hold: sizes beyond it are refused, never wrapped.
constexpr std::size_t kMaxBlockSize = SIZE_MAX >> 2;

// Size classes by block size n (requested size + the 8-byte header): the slot
// of a class is its limit, a multiple of 16. End marker -1.
constexpr int kClassLimits[] = {16, 32, 48, 64, 80, 96, -1};
constexpr int kMaxClasses = sizeof kClassLimits / sizeof kClassLimits[0] - 1;
// Requests up to this size come from the pools (on the owning thread).
constexpr std::size_t kMaxPooledRequest = 84;
constexpr std::size_t kMaxPooledBlock = kMaxPooledRequest + kPoolHeader;
constexpr std::size_t kMinBlockSize = 1 + kPoolHeader;  // a request is at least 1 byte
static_assert(kMaxPooledBlock <= 96, "the largest class must hold the pooling limit");

constexpr std::size_t kByteBudget = 0x100000;  // slot memory of one internal pool
constexpr int kBudgetShift = 20;
static_assert(std::size_t{1} << kBudgetShift == kByteBudget, "one internal pool per megabyte of the range");
constexpr int kMaxInternalPools = 512;         // per class
// The first slot starts 8 bytes into its pool's megabyte, so that the
// caller's pointer, 8 bytes further, is 16-byte aligned.
constexpr std::size_t kFirstSlot = 8;
// A block's distance from the start of its pool's megabyte, less this, is its
// slot's distance from the first slot.
constexpr std::size_t kBlockToSlot = kFirstSlot + kPoolHeader;
constexpr std::size_t kPoolRangeBytes = kByteBudget * kMaxInternalPools * kMaxClasses;
constexpr int kIndexShift = 17;
constexpr std::uint64_t kSizeMask = 0x7FFF;
constexpr std::uint64_t kPooledBit = 2;
constexpr std::uint64_t kFreeBit = 1;

// Large blocks: the range, its granules and extents.
constexpr std::size_t kPage = 4096;
constexpr int kGranuleShift = 18;
constexpr std::size_t kGranule = std::size_t{1} << kGranuleShift;  // 256 KB
constexpr int kLargeOrders = 19;                                   // extents of 1 to 2^18 granules
constexpr std::size_t kLargeGranules = std::size_t{1} << (kLargeOrders - 1);
constexpr std::size_t kLargeRangeBytes = kLargeGranules * kGranule;  // 64 GB of addresses
// A heap block whose heap allocation would reach this size is large. The C
// library maps blocks of this size on their own (and unmaps them at free),
// so none of the blocks it serves for memcore is ever unmapped.
constexpr std::size_t kLargeBlock = 0x20000 - 64;
// Freed extents kept committed for the next large block, at most.
constexpr std::size_t kLargeCacheBytes = 32 << 20;

// Marks every check value: a cleared check (0) never passes.
constexpr std::uint64_t kCheckMark = std::uint64_t{1} << 63;

const char* const kErrorTitle = "QV7300 Memory Error";

constexpr bool classesAreSixteenByteSteps()
{
    for (int c = 0; c < kMaxClasses; ++c)
        if (kClassLimits[c] != 16 * (c + 1))
            return false;
    return true;
}
static_assert(classesAreSixteenByteSteps(), "the class of a block size is computed, not looked up");

// The class that serves block size n (kMinBlockSize to kMaxPooledBlock): the
// classes are 16-byte steps, so the direct mapping is a shift.
inline std::size_t classOfBlockSize(std::size_t n)
{
    return (n - 1) >> 4;
}

// The inverse of an odd number modulo 2^64 (Newton's iteration).
constexpr std::uint64_t inverseOf(std::uint64_t odd)
{
    std::uint64_t x = odd;
    for (int i = 0; i < 6; ++i)
        x *= 2 - odd * x;
    return x;
}

// What every internal pool of a class shares.
struct ClassShape {
    std::uint32_t slotSize;
    std::uint32_t capacity;   // slots in the byte budget, after the 8 bytes that align the first slot
    std::uint32_t spanBytes;  // capacity * slotSize
    // slotSize = odd << rotate; inverse * odd == 1 (mod 2^64). See servedSlotBelow.
    std::uint64_t inverse;
    std::uint8_t rotate;
    std::uint16_t minBlock;   // block sizes n the class serves: minBlock to minBlock + blockRange
    std::uint16_t blockRange;
};

constexpr ClassShape shapeOf(int c)
{
    std::uint32_t slot = static_cast<std::uint32_t>(kClassLimits[c]);
    std::uint32_t capacity = static_cast<std::uint32_t>((kByteBudget - kFirstSlot) / slot);
    std::size_t low = c == 0 ? kMinBlockSize : static_cast<std::size_t>(kClassLimits[c - 1]) + 1;
    std::size_t high = slot < kMaxPooledBlock ? slot : kMaxPooledBlock;
    const int twos = std::countr_zero(slot);
    return {slot,
            capacity,
            capacity * slot,
            inverseOf(slot >> twos),
            static_cast<std::uint8_t>(twos),
            static_cast<std::uint16_t>(low),
            static_cast<std::uint16_t>(high - low)};
}

// The distance x of a block in the pools' range from its pool's first slot
// (the block's offset in its megabyte less kBlockToSlot, modulo the megabyte).
inline std::uint64_t slotDistance(std::uintptr_t rangeOffset)
{
    return (rangeOffset - kBlockToSlot) & (kByteBudget - 1);
}

// Whether x (below 2^20) is the distance of slot number x / slotSize, and that
// number is below `slots`: one multiplication, one rotation and one
// comparison. Multiplying by the inverse of the slot size's odd part gives
// x / odd exactly when odd divides x, and a number of at least 2^61 when it
// does not (x * inverse == x / odd has no other solution below 2^64 / odd);
// rotating right by the power of two then gives the slot number when that
// divides too, and moves any remainder bits to the top. So every other x
// gives a result far above any slot count.
inline bool servedSlotBelow(std::uint64_t x, std::uint64_t inverse, int rotate, std::uint64_t slots)
{
    return std::rotr(x * inverse, rotate) < slots;
}

constexpr ClassShape kShapes[kMaxClasses] = {shapeOf(0), shapeOf(1), shapeOf(2), shapeOf(3), shapeOf(4), shapeOf(5)};
static_assert(kMaxClasses == 6, "one shape per class");

// The free-slot list's end: a null link with the free bit.
constexpr std::uintptr_t kEmptyList = kFreeBit;

// One internal pool: a megabyte of slots of one class.
struct alignas(64) InternalPool {
    // First line: what an allocation from the free list and a free touch.
    // Slots a block may lie in: 0 until the pool serves its first slot, then
    // the capacity. The owner's copy; other threads read g_liveSlots.
    std::atomic<std::uint64_t> liveSlots{0};
    // Freed slots, linked through their header words. The head and every
    // link are kept as they lie in a free slot's header, the slot's address
    // with kFreeBit set (kEmptyList at the end), so neither an allocation nor
    // a free needs to convert them.
    std::uintptr_t freeHead = 0;
    std::uint32_t freeSlots = 0;       // capacity less the slots in use
    std::uint32_t capacity = 0;
    std::uint64_t headerBase = 0;      // (index << kIndexShift) | kPooledBit
    InternalPool* nextAvailable = nullptr;
    std::uint64_t inverse = 0;         // the class's
    std::uint64_t lowHeader = 0;       // the live header of the class's smallest block size in this pool
    std::uint16_t blockRange = 0;      // the class's
    bool onList = false;               // on its class's list of internal pools with free slots
    std::uint8_t rotate = 0;           // the class's
    // Second line: slots never handed out yet, and bookkeeping.
    alignas(64) char* fresh = nullptr;
    char* freshEnd = nullptr;
    std::uint32_t slotSize = 0;
    int index = 0;
    int classIndex = 0;
};
static_assert(sizeof(InternalPool) == 128, "two cache lines per internal pool");

// The end of every class's list of internal pools with free slots: a record
// with no free slot and no slot memory, never written. An allocation finds its
// class's list empty with the same test that finds a pool's free-slot list
// empty.
constinit InternalPool g_noPool{.freeHead = kEmptyList};

// One size class.
struct alignas(64) ChunkPool {
    InternalPool* available = &g_noPool; // internal pools with at least one free slot
    int poolCount = 0;                 // internal pools 0 to poolCount - 1 exist (the chain, in index order)
    int classIndex = 0;
};

constinit ChunkPool g_classes[kMaxClasses];
int g_numClasses = 0;

// Class lookup by requested size (0 to the pooling limit): the class, and the
// block size n already placed in its header bits.
struct SizeEntry {
    ChunkPool* cls;
    std::uint64_t sizeBits;  // n << 2, n = max(size, 1) + 8
};
SizeEntry g_classBySize[kMaxPooledRequest + 1];

// The record of every internal pool a class may chain, at class * 512 + index,
// the same order as their megabytes in the range. Zero pages until used.
InternalPool g_poolRecords[kMaxClasses * kMaxInternalPools];
// The same counts, for other threads that free a block (acquire): apart from
// the records' first line, which the owner writes on every allocation and free.
std::atomic<std::uint32_t> g_liveSlots[kMaxClasses * kMaxInternalPools];

// Set by the first fatal memory error; never cleared.
std::atomic<bool> g_failed{false};

// What the owner's fast paths read, on one line.
constexpr std::uintptr_t kRemotePending = 1;
struct alignas(64) FastState {
    // The owning thread's identity (its thread pointer), with kRemotePending
    // set while blocks freed by other threads wait for it; 0 before load, when
    // the range could not be reserved, and in the failed state.
    std::atomic<std::uintptr_t> owner{0};
    std::uintptr_t rangeStart = 0;     // the pools' address range
    std::size_t rangeBytes = 0;        // 0 while there is none
};
constinit FastState g_fast;

// Pooled blocks freed by other threads, linked through their first word. On a
// line of its own: other threads write it, the owner's fast paths never read it.
alignas(64) std::atomic<char*> g_remoteFrees{nullptr};

inline std::uintptr_t currentThread()
{
    return reinterpret_cast<std::uintptr_t>(__builtin_thread_pointer());
}

inline bool onOwnerThread()
{
    std::uintptr_t owner = g_fast.owner.load(std::memory_order_relaxed) & ~kRemotePending;
    return owner != 0 && owner == currentThread();
}

inline std::uint64_t& headerOf(void* block)
{
    return reinterpret_cast<std::uint64_t*>(block)[-1];
}

// --- error reports -----------------------------------------------------------

void writeStderr(const char* text, std::size_t len)
{
    while (len > 0) {
        ssize_t n = ::write(STDERR_FILENO, text, len);
        if (n <= 0)
            return;
        text += n;
        len -= static_cast<std::size_t>(n);
    }
}

// Writes the report under the error title. The caller goes on after a
// recoverable report; a fatal one ends the process (fatalMemoryError).
void reportMemoryError(bool /*recoverable*/, const char* text)
{
    char line[640];
    int len = std::snprintf(line, sizeof line, "%s: %s\n", kErrorTitle, text);
    if (len > 0)
        writeStderr(line, static_cast<std::size_t>(len) < sizeof line ? static_cast<std::size_t>(len) : sizeof line - 1);
}

__attribute__((format(printf, 2, 3))) void reportf(bool recoverable, const char* format, ...)
{
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    reportMemoryError(recoverable, text);
}

// Enters the failed state, reports, and ends the process through abort()
// (and so through the crash guard).
[[noreturn]] __attribute__((noinline, cold, format(printf, 1, 2))) void fatalMemoryError(const char* format, ...)
{
    g_failed.store(true, std::memory_order_relaxed);
    g_fast.owner.store(0, std::memory_order_relaxed);
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    reportMemoryError(false, text);
    std::abort();
}

[[noreturn]] __attribute__((noinline, cold)) void badHeader()
{
    fatalMemoryError("memcore.dll: chunkPools::free fails, should not come here!");
}

[[noreturn]] __attribute__((noinline, cold)) void allocFailed(std::size_t size)
{
    fatalMemoryError("memcore.dll: all alloc attempts failed for size %zu", size);
}

// --- pools -------------------------------------------------------------------

inline char* poolMemory(int classIndex, int index)
{
    return reinterpret_cast<char*>(g_fast.rangeStart) +
           ((static_cast<std::size_t>(classIndex) * kMaxInternalPools + static_cast<std::size_t>(index)) << kBudgetShift);
}

// Enters a new internal pool as its class's pool at that index and puts it on
// the list of internal pools with free slots.
InternalPool* setInternalPoolByIndex(ChunkPool& cls, int index)
{
    if (index < 0 || index >= kMaxInternalPools)
        fatalMemoryError("memcore.dll: setInternalPoolByIndex() fails, should not come here");
    const ClassShape& shape = kShapes[cls.classIndex];
    InternalPool* pool = &g_poolRecords[cls.classIndex * kMaxInternalPools + index];
    pool->freeHead = kEmptyList;
    pool->capacity = shape.capacity;
    pool->freeSlots = shape.capacity;
    pool->headerBase = (static_cast<std::uint64_t>(index) << kIndexShift) | kPooledBit;
    pool->inverse = shape.inverse;
    pool->rotate = shape.rotate;
    pool->lowHeader = pool->headerBase | (static_cast<std::uint64_t>(shape.minBlock) << 2);
    pool->blockRange = shape.blockRange;
    pool->slotSize = shape.slotSize;
    pool->index = index;
    pool->classIndex = cls.classIndex;
    cls.poolCount = index + 1;
    if (!pool->onList) {
        pool->onList = true;
        pool->nextAvailable = cls.available;
        cls.available = pool;
    }
    return pool;
}

// Reserves the pools' address range and creates each class's first internal
// pool (without slot memory). Without the range every block is a heap block.
[[maybe_unused]] bool initChunkPools()
{
    void* range = ::mmap(nullptr, kPoolRangeBytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (range == MAP_FAILED)
        return false;
    g_fast.rangeStart = reinterpret_cast<std::uintptr_t>(range);
    g_fast.rangeBytes = kPoolRangeBytes;
    int count = 0;
    while (kClassLimits[count] != -1)
        ++count;
    g_numClasses = count;
    for (int c = 0; c < count; ++c) {
        g_classes[c].classIndex = c;
        setInternalPoolByIndex(g_classes[c], 0);
    }
    for (std::size_t size = 0; size <= kMaxPooledRequest; ++size) {
        std::size_t n = (size == 0 ? 1 : size) + kPoolHeader;
        g_classBySize[size] = {&g_classes[classOfBlockSize(n)], static_cast<std::uint64_t>(n) << 2};
    }
    return true;
}

// Commits an internal pool's megabyte, the first time it serves a slot.
void obtainSlotMemory(InternalPool* pool, std::size_t requested)
{
    const std::uint32_t span = kShapes[pool->classIndex].spanBytes;
    char* memory = poolMemory(pool->classIndex, pool->index);
    if (::mprotect(memory, kByteBudget, PROT_READ | PROT_WRITE) != 0)
        allocFailed(requested);
    pool->fresh = memory + kFirstSlot;
    pool->freshEnd = pool->fresh + span;
    pool->liveSlots.store(pool->capacity, std::memory_order_relaxed);
    g_liveSlots[pool->classIndex * kMaxInternalPools + pool->index].store(pool->capacity, std::memory_order_release);
}

// Counts a slot taken from the pool at the head of its class's list; the
// allocation that fills the pool takes it off the list.
inline void countTakenSlot(ChunkPool& cls, InternalPool* pool)
{
    if (QV_UNLIKELY(--pool->freeSlots == 0)) {
        cls.available = pool->nextAvailable;
        pool->nextAvailable = nullptr;
        pool->onList = false;
    }
}

inline char* finishSlot(ChunkPool& cls, InternalPool* pool, char* slot, std::uint64_t sizeBits)
{
    countTakenSlot(cls, pool);
    *reinterpret_cast<std::uint64_t*>(slot) = pool->headerBase | sizeBits;
    return slot + kPoolHeader;
}

__attribute__((noinline)) char* poolAllocSlow(ChunkPool& cls, std::uint64_t sizeBits)
{
    InternalPool* pool = cls.available;
    if (pool == &g_noPool)  // every internal pool of the class is full: chain a new one
        pool = setInternalPoolByIndex(cls, cls.poolCount);
    char* slot;
    if (pool->freeHead != kEmptyList) {
        slot = reinterpret_cast<char*>(pool->freeHead - kFreeBit);
        pool->freeHead = *reinterpret_cast<const std::uintptr_t*>(slot);
    } else {
        if (pool->fresh == pool->freshEnd)
            obtainSlotMemory(pool, (sizeBits >> 2) - kPoolHeader);
        slot = pool->fresh;
        pool->fresh += pool->slotSize;
    }
    return finishSlot(cls, pool, slot, sizeBits);
}

// Whether a header is the live header of a block of the internal pool whose
// smallest live header is `low`: the same index, bits 0 and 1 "pooled, live",
// and a block size of the pool's class. Rotating the difference moves any
// stray low bits to the top.
inline bool isLiveHeader(std::uint64_t header, std::uint64_t low, std::uint64_t blockRange)
{
    std::uint64_t d = header - low;
    return ((d >> 2) | (d << 62)) <= blockRange;
}

// The internal pool whose slot a block in the pools' range is, when the block
// is the start of a served slot and its header is the live header of a block
// of that pool; null otherwise. Safe on any thread: the header is read only
// once the slot is known to lie in committed memory.
InternalPool* poolOfBlock(const char* block, std::uint64_t* headerOut = nullptr)
{
    std::uintptr_t offset = reinterpret_cast<std::uintptr_t>(block) - g_fast.rangeStart;
    if (offset >= g_fast.rangeBytes)
        return nullptr;
    const std::size_t id = offset >> kBudgetShift;
    InternalPool* pool = &g_poolRecords[id];
    const ClassShape& shape = kShapes[id / kMaxInternalPools];
    if (!servedSlotBelow(slotDistance(offset), shape.inverse, shape.rotate,
                         g_liveSlots[id].load(std::memory_order_acquire)))
        return nullptr;
    std::uint64_t header = reinterpret_cast<const std::uint64_t*>(block)[-1];
    std::uint64_t low = (static_cast<std::uint64_t>(id % kMaxInternalPools) << kIndexShift) |
                        (static_cast<std::uint64_t>(shape.minBlock) << 2) | kPooledBit;
    if (!isLiveHeader(header, low, shape.blockRange))
        return nullptr;
    if (headerOut)
        *headerOut = header;
    return pool;
}

// The owner puts a checked block back on its internal pool's free list.
inline void ownerPush(InternalPool* pool, char* block)
{
    // The slot's address is 8-aligned: its free bit is free for the mark.
    headerOf(block) = pool->freeHead;
    pool->freeHead = reinterpret_cast<std::uintptr_t>(block) - kPoolHeader + kFreeBit;
    ++pool->freeSlots;
    if (!pool->onList) {
        ChunkPool& cls = g_classes[pool->classIndex];
        pool->onList = true;
        pool->nextAvailable = cls.available;
        cls.available = pool;
    }
}

__attribute__((noinline)) void drainRemoteFrees()
{
    // The flag first: a block pushed onto the emptied list sets it again.
    g_fast.owner.fetch_and(~kRemotePending, std::memory_order_acq_rel);
    char* block = g_remoteFrees.exchange(nullptr, std::memory_order_acquire);
    while (block) {
        char* next = *reinterpret_cast<char**>(block);
        headerOf(block) &= ~kFreeBit;
        InternalPool* pool = poolOfBlock(block);
        if (!pool)
            badHeader();
        ownerPush(pool, block);
        block = next;
    }
}

inline void drainIfPending()
{
    if (QV_UNLIKELY(g_fast.owner.load(std::memory_order_relaxed) & kRemotePending))
        drainRemoteFrees();
}

// A thread other than the owner frees a checked pooled block.
void remotePush(char* block, std::uint64_t header)
{
    // Marked free at once, so a second free of the same block is caught.
    headerOf(block) = header | kFreeBit;
    char* head = g_remoteFrees.load(std::memory_order_relaxed);
    do {
        *reinterpret_cast<char**>(block) = head;
    } while (!g_remoteFrees.compare_exchange_weak(head, block, std::memory_order_release, std::memory_order_relaxed));
    // Whoever makes the list non-empty tells the owner; later pushes leave the
    // owner's line alone until it has drained the list.
    if (!head)
        g_fast.owner.fetch_or(kRemotePending, std::memory_order_release);
}

// --- heap blocks -------------------------------------------------------------

// The check value of a heap block at this address whose heap allocation
// starts `offset` bytes before it.
inline std::uint64_t heapCheck(const char* block, std::uint64_t offset)
{
    // Keyed with an address of the library, so it differs from run to run.
    std::uint64_t x = (reinterpret_cast<std::uintptr_t>(block) ^ reinterpret_cast<std::uintptr_t>(&g_fast)) *
                      0x9E3779B97F4A7C15ULL;
    return ((x ^ (x >> 31)) | kCheckMark) ^ offset;
}

inline std::uint64_t* heapWords(char* block)
{
    return reinterpret_cast<std::uint64_t*>(block);
}

// Writes the header of a heap block whose allocation starts offset bytes
// before it (offset 16, or 32 and above for an over-aligned block).
inline void writeHeapHeader(char* block, std::size_t size, std::uint64_t offset)
{
    std::uint64_t* w = heapWords(block);
    if (offset != kHeapHeader)
        w[-3] = offset;
    w[-2] = heapCheck(block, offset);
    w[-1] = static_cast<std::uint64_t>(size + kHeapHeader) << 2;
}

// The offset of a checked heap block; a block whose header fails the check
// ends the process. The header's words are read only while they can belong
// to the block: the third word only when the second names an over-aligned block.
std::uint64_t checkedHeapOffset(char* block, std::uint64_t header)
{
    std::uint64_t* w = heapWords(block);
    const std::uint64_t offset = w[-2] ^ heapCheck(block, 0);
    if ((header >> 2) < kHeapHeader || (header & (kPooledBit | kFreeBit)) != 0)
        badHeader();
    if (offset == kHeapHeader)
        return offset;
    if (offset < 2 * kHeapHeader || (offset & (kAlignment - 1)) != 0 || offset > (std::uint64_t{1} << 40) ||
        offset > reinterpret_cast<std::uintptr_t>(block) || w[-3] != offset)
        badHeader();
    return offset;
}

// Large blocks. Extent `g` starts at granule g of the range; it spans
// 2^order granules and keeps that size for good (freed extents go onto the
// free list of their order).
enum : std::uint8_t { kExtentUnused = 0, kExtentLive = 1, kExtentFree = 2 };
struct Extent {
    std::uint32_t nextFree;
    std::uint32_t committedPages;
    std::uint8_t order;
    std::uint8_t state;
};
constexpr std::uint32_t kNoExtent = UINT32_MAX;

struct LargeBlocks {
    std::mutex lock;
    std::uintptr_t start = 0;
    std::size_t bytes = 0;  // 0 while there is no range
    std::uint32_t bump = 0; // granules carved so far
    std::uint32_t freeHead[kLargeOrders] = {};
    std::size_t cachedBytes = 0;  // committed bytes of freed extents
};
// Constant-initialised: the library's load (below) runs before dynamic initialisers.
constinit LargeBlocks g_large;
Extent g_extents[kLargeGranules];  // zero pages until used

[[maybe_unused]] void initLargeBlocks()
{
    // One granule more, so that extents start on a granule.
    void* range = ::mmap(nullptr, kLargeRangeBytes + kGranule, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE,
                         -1, 0);
    if (range == MAP_FAILED)
        return;
    for (std::uint32_t& head : g_large.freeHead)
        head = kNoExtent;
    g_large.start = (reinterpret_cast<std::uintptr_t>(range) + kGranule - 1) & ~(kGranule - 1);
    g_large.bytes = kLargeRangeBytes;
}

inline char* extentMemory(std::uint32_t g)
{
    return reinterpret_cast<char*>(g_large.start + (static_cast<std::uintptr_t>(g) << kGranuleShift));
}

// A large block of size bytes at `offset` into a fresh or reused extent; null
// when the range has no room (the caller takes the block from the C library).
char* largeAlloc(std::size_t size, std::uint64_t offset)
{
    const std::size_t need = offset + size;
    if (need > kLargeRangeBytes)
        return nullptr;
    const std::size_t granules = (need + kGranule - 1) >> kGranuleShift;
    const int order = std::bit_width(granules - 1);
    const std::uint32_t pages = static_cast<std::uint32_t>((need + kPage - 1) / kPage);
    std::lock_guard<std::mutex> hold(g_large.lock);
    std::uint32_t g = g_large.freeHead[order];
    if (g != kNoExtent) {
        g_large.freeHead[order] = g_extents[g].nextFree;
        g_large.cachedBytes -= static_cast<std::size_t>(g_extents[g].committedPages) * kPage;
    } else {
        if (g_large.bump + (std::size_t{1} << order) > kLargeGranules)
            return nullptr;
        g = g_large.bump;
        g_large.bump += static_cast<std::uint32_t>(1u << order);
        g_extents[g] = {kNoExtent, 0, static_cast<std::uint8_t>(order), kExtentFree};
    }
    Extent& e = g_extents[g];
    char* memory = extentMemory(g);
    if (e.committedPages < pages) {
        if (::mprotect(memory + std::size_t{e.committedPages} * kPage, std::size_t{pages - e.committedPages} * kPage,
                       PROT_READ | PROT_WRITE) != 0) {
            e.nextFree = g_large.freeHead[order];
            g_large.freeHead[order] = g;
            g_large.cachedBytes += static_cast<std::size_t>(e.committedPages) * kPage;
            return nullptr;
        }
        e.committedPages = pages;
    }
    e.state = kExtentLive;
    char* block = memory + offset;
    writeHeapHeader(block, size, offset);
    return block;
}

// Frees a block that lies in the large blocks' range: it must start a live
// extent at the offset its header names.
void largeFree(char* block)
{
    const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(block) - g_large.start;
    const std::uint32_t g = static_cast<std::uint32_t>(at >> kGranuleShift);
    const std::uint64_t offset = at & (kGranule - 1);
    std::lock_guard<std::mutex> hold(g_large.lock);
    Extent& e = g_extents[g];
    // The extent's state first: the block is read only while it is live.
    if (e.state != kExtentLive || (offset != kHeapHeader && (offset < 2 * kHeapHeader || !std::has_single_bit(offset))))
        badHeader();
    if (checkedHeapOffset(block, headerOf(block)) != offset)
        badHeader();
    heapWords(block)[-2] = 0;
    e.state = kExtentFree;
    const std::size_t committed = static_cast<std::size_t>(e.committedPages) * kPage;
    if (g_large.cachedBytes + committed <= kLargeCacheBytes) {
        g_large.cachedBytes += committed;
    } else {
        // Give the pages back; the extent is inaccessible until reused.
        if (::mmap(extentMemory(g), committed, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_FIXED, -1,
                   0) != MAP_FAILED)
            e.committedPages = 0;
        else
            g_large.cachedBytes += committed;
    }
    e.nextFree = g_large.freeHead[e.order];
    g_large.freeHead[e.order] = g;
}

// alignment is 16 or a power of two above it.
void* heapAlloc(std::size_t size, std::size_t alignment)
{
    // Room for the header words and the alignment.
    const std::size_t slack = alignment > kAlignment ? alignment + kHeapHeader : kHeapHeader;
    if (alignment > kMaxBlockSize || slack > kMaxBlockSize || size > kMaxBlockSize - slack)
        allocFailed(size);
    if (size + slack >= kLargeBlock && g_large.bytes != 0 && alignment < kGranule) {
        if (char* block = largeAlloc(size, alignment > kAlignment ? alignment : kHeapHeader))
            return block;
    }
    char* raw = static_cast<char*>(std::malloc(size + slack));
    if (!raw)
        allocFailed(size);
    char* block = raw + kHeapHeader;
    if (alignment > kAlignment) {
        // At least two words of header room, then up to the alignment.
        std::uintptr_t p = reinterpret_cast<std::uintptr_t>(raw) + 2 * kHeapHeader;
        block = raw + (((p + alignment - 1) & ~(static_cast<std::uintptr_t>(alignment) - 1)) -
                       reinterpret_cast<std::uintptr_t>(raw));
    }
    writeHeapHeader(block, size, static_cast<std::uint64_t>(block - raw));
    return block;
}

void heapFree(char* block, std::uint64_t header)
{
    const std::uint64_t offset = checkedHeapOffset(block, header);
    heapWords(block)[-2] = 0;
    std::free(block - offset);
}

void* headerlessAlloc(std::size_t size, std::size_t alignment)
{
    if (alignment <= kAlignment)
        return std::malloc(size);
    void* p = nullptr;
    return posix_memalign(&p, alignment, size) == 0 ? p : nullptr;
}

__attribute__((noinline)) void* allocSlow(std::size_t size, std::size_t alignment)
{
    if (g_failed.load(std::memory_order_relaxed))
        return headerlessAlloc(size, alignment);
    if (size == 0)
        size = 1;
    if (size > kSanityLimit)
        reportf(true, "memcore.dll: sanity check: block size %zu (%5.2f MB) doesn't seem sane", size,
                static_cast<double>(size) / 1048576.0);
    if (onOwnerThread()) {
        drainIfPending();
        if (size <= kMaxPooledRequest && alignment <= kAlignment) {
            const SizeEntry& entry = g_classBySize[size];
            return poolAllocSlow(*entry.cls, entry.sizeBits);
        }
    }
    return heapAlloc(size, alignment);
}

__attribute__((noinline)) void freeSlow(char* block)
{
    // In the failed state no header is read: blocks handed out then have none.
    if (!block || g_failed.load(std::memory_order_relaxed))
        return;
    const bool owner = onOwnerThread();
    std::uint64_t header = 0;
    if (reinterpret_cast<std::uintptr_t>(block) - g_fast.rangeStart < g_fast.rangeBytes) {
        InternalPool* pool = poolOfBlock(block, &header);
        if (!pool)
            badHeader();
        if (owner) {
            drainIfPending();
            ownerPush(pool, block);
        } else {
            remotePush(block, header);
        }
        return;
    }
    if (owner)
        drainIfPending();
    if (reinterpret_cast<std::uintptr_t>(block) - g_large.start < g_large.bytes) {
        largeFree(block);
        return;
    }
    // A pooled header on a block outside the pools, or no header at all, fails here.
    heapFree(block, headerOf(block));
}

#if !defined(QV_SYSTEM_MALLOC)
// Runs when the process loads the library, on the thread that loads it. The
// library keeps its pools until the process ends: code that runs later at exit
// (static destructors of other libraries, threads still running) may still
// free pooled blocks, and the system takes the memory back anyway.
__attribute__((constructor(101))) void loadLibrary()
{
    // Free memory at the top of the C library's heap is kept for the next
    // blocks up to this much before it goes back to the system. The C
    // library's default (128 KB) hands back what a level's unload frees, and
    // the next level's blocks then take a page fault a page to get it again.
    constexpr int kHeapKeepBytes = 32 << 20;
    // Fixed thresholds (the C library would otherwise move them as blocks
    // come and go): blocks from the large size on are mapped on their own, as
    // kLargeBlock assumes.
    ::mallopt(M_MMAP_THRESHOLD, static_cast<int>(kLargeBlock + 64));
    ::mallopt(M_TRIM_THRESHOLD, kHeapKeepBytes);
    initLargeBlocks();
    if (initChunkPools())
        g_fast.owner.store(currentThread(), std::memory_order_release);
}
#endif

} // namespace

void* qv_malloc(std::size_t size, int /*memoryNameId*/)
{
    if (QV_LIKELY(size <= kMaxPooledRequest && g_fast.owner.load(std::memory_order_relaxed) == currentThread())) {
        const SizeEntry& entry = g_classBySize[size];
        ChunkPool& cls = *entry.cls;
        const std::uint64_t sizeBits = entry.sizeBits;
        InternalPool* pool = cls.available;
        const std::uintptr_t head = pool->freeHead;  // kEmptyList for the end of the list, too
        if (QV_LIKELY(head != kEmptyList)) {
            auto* header = reinterpret_cast<std::uint64_t*>(head - kFreeBit);
            pool->freeHead = *header;
            countTakenSlot(cls, pool);
            *header = pool->headerBase | sizeBits;
            return reinterpret_cast<char*>(head - kFreeBit + kPoolHeader);
        }
        return poolAllocSlow(cls, sizeBits);
    }
    return allocSlow(size, kAlignment);
}

void* qv_malloc_aligned(std::size_t size, std::size_t alignment, int memoryNameId)
{
    if (alignment <= kAlignment)
        return qv_malloc(size, memoryNameId);
    if (alignment & (alignment - 1)) {
        // Not a power of two: the next one up.
        if (alignment > (SIZE_MAX >> 1) + 1)
            allocFailed(size);
        std::size_t p = kAlignment;
        while (p < alignment)
            p <<= 1;
        alignment = p;
    }
    return allocSlow(size, alignment);
}

void qv_free(void* block)
{
    char* b = static_cast<char*>(block);
    // Null, heap blocks and everything off the owning thread take the slow path.
    // (Without a range the owner is 0, so the constant size is enough here.)
    const std::uintptr_t offset = reinterpret_cast<std::uintptr_t>(b) - g_fast.rangeStart;
    const std::uintptr_t id = offset >> kBudgetShift;  // below kMaxClasses * 512 inside the range
    if (QV_LIKELY(id < kMaxClasses * kMaxInternalPools &&
                  g_fast.owner.load(std::memory_order_relaxed) == currentThread())) {
        InternalPool* pool = &g_poolRecords[id];
        // The block starts a served slot, and its header is the live header of
        // a block of this pool.
        if (QV_LIKELY(servedSlotBelow(slotDistance(offset), pool->inverse, pool->rotate,
                                      pool->liveSlots.load(std::memory_order_relaxed)) &&
                      isLiveHeader(headerOf(b), pool->lowHeader, pool->blockRange))) {
            ownerPush(pool, b);
            return;
        }
    }
    freeSlow(b);
}

std::size_t getSizeOfAllocation(void* block)
{
    // Blocks handed out in the failed state have no header: nothing is read then.
    if (!block || g_failed.load(std::memory_order_relaxed))
        return 0;
    std::uint64_t header = headerOf(block);
    if (header & kPooledBit) {
        std::uint64_t n = (header >> 2) & kSizeMask;
        return n > kPoolHeader ? n - kPoolHeader : 0;
    }
    std::uint64_t n = header >> 2;
    return n > kHeapHeader ? n - kHeapHeader : 0;
}

// --- test introspection --------------------------------------------------------

// Only the test build of the library has these (see MemcoreInternal.h).
#if defined(QV_MEMCORE_TESTING)
namespace internal {

bool passThrough()
{
#if defined(QV_SYSTEM_MALLOC)
    return true;
#else
    return false;
#endif
}

BlockInfo inspectBlock(const void* block)
{
    BlockInfo info;
    const InternalPool* pool = block ? poolOfBlock(static_cast<const char*>(block)) : nullptr;
    if (!pool)
        return info;
    info.pooled = true;
    info.classIndex = pool->classIndex;
    info.poolIndex = pool->index;
    info.slotBytes = pool->slotSize;
    return info;
}

int classCount()
{
    return g_numClasses;
}

ClassInfo inspectClass(int classIndex)
{
    ClassInfo info;
    if (classIndex < 0 || classIndex >= g_numClasses)
        return info;
    const ChunkPool& cls = g_classes[classIndex];
    info.slotBytes = kShapes[classIndex].slotSize;
    info.poolCount = cls.poolCount;
    info.availableHead = cls.available != &g_noPool ? cls.available->index : -1;
    return info;
}

PoolInfo inspectPool(int classIndex, int poolIndex)
{
    PoolInfo info;
    if (classIndex < 0 || classIndex >= g_numClasses || poolIndex < 0 || poolIndex >= g_classes[classIndex].poolCount)
        return info;
    const InternalPool& pool = g_poolRecords[classIndex * kMaxInternalPools + poolIndex];
    info.inUse = pool.capacity - pool.freeSlots;
    info.capacity = pool.capacity;
    info.onList = pool.onList;
    return info;
}

} // namespace internal
#endif

} // namespace vosk::zum::memory
