// Statistics, traces and limits. Allocation tracking is off in this build: most
// of these answer with a fixed text or a zero. Only the resource traces and
// the maximum allocation size keep state; callers use them from one thread
// (or serialise their calls), so they take no lock.

#include "memcore/memcore.h"
#if defined(QV_MEMCORE_TESTING)
#include "memcore/MemcoreInternal.h"
#endif

#include <cstring>

namespace vosk::zum::memory {

namespace {

char g_statusLine[] = "memcore.dll Ver:1.01 Date:2005/01/10 - Final";
const char* const kNotActive = "no active in final build";
const char* const kTraceNotEnabled = "use_traceIdentifiers not enabled";
const char kCallstackText[] = "Only available in DEBUG builds";
static_assert(sizeof kCallstackText == 31, "the callstack text and its zero are 31 bytes");

constexpr unsigned int kDefaultMaxAllocSize = 0x1000000;
unsigned int g_maxAllocSize = kDefaultMaxAllocSize;

constexpr int kMaxTraceIds = 2048;
constexpr std::size_t kMaxTraceName = 256;
const char* const kTooManyIdentifiers = "ERROR. TOO MANY IDENTIFIERS";

struct TraceEntry {
    char name[kMaxTraceName + 1];
    long long count;
    long long maxCount;
    long long bytes;
    long long maxBytes;
    int minSize;
    int maxSize;
};

TraceEntry g_traces[kMaxTraceIds];
int g_traceCount = 0;

char foldAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Compares a name, cut to the stored length, with a stored name, ignoring case.
bool sameName(const char* stored, const char* name)
{
    std::size_t i = 0;
    for (; i < kMaxTraceName && name[i] != '\0'; ++i) {
        if (foldAscii(stored[i]) != foldAscii(name[i]))
            return false;
    }
    return stored[i] == '\0';
}

void copyName(char* out, const char* name)
{
    std::size_t len = std::strlen(name);
    if (len > kMaxTraceName)
        len = kMaxTraceName;
    std::memcpy(out, name, len);
    out[len] = '\0';
}

// The entry the trace id names, resolving it by name first when needed. An id
// the library did not hand out is resolved by name as well, so a stray value
// never reaches outside the table.
TraceEntry& resolveTrace(int& traceId, const char* name)
{
    if (traceId >= 0 && traceId < g_traceCount)
        return g_traces[traceId];
    if (!name)
        name = "";
    int id = -1;
    for (int i = 0; i < g_traceCount; ++i) {
        if (sameName(g_traces[i].name, name)) {
            id = i;
            break;
        }
    }
    if (id < 0) {
        if (g_traceCount < kMaxTraceIds) {
            id = g_traceCount++;
            TraceEntry& entry = g_traces[id];
            entry = TraceEntry{};
            copyName(entry.name, name);
        } else {
            copyName(g_traces[0].name, kTooManyIdentifiers);
            id = 0;
        }
    }
    traceId = id;
    return g_traces[id];
}

} // namespace

char* getStatus(const char*)
{
    return g_statusLine;
}

int addMemoryName(const char*)
{
    return 0;
}

void memory_update_modules(const char*) {}
void set_all_allocations_to_zero() {}

const char* dump_allocations_to_file(const char*, int)
{
    return kNotActive;
}

const char* dump_active_allocations_to_file(const char*)
{
    return kNotActive;
}

const char* memoryTraceReport()
{
    return kTraceNotEnabled;
}

void memoryTraceReportToFile(const char*) {}
void startMemoryTrace(int&, const char*) {}
void endMemoryTrace(int) {}
void memoryTraceReset() {}
void nextVisualFrame() {}
void nextPhysicFrame() {}

int get_total_bytes_allocated()
{
    return 0;
}

long long get_accumulated_bytes_allocated()
{
    return 0;
}

int get_total_allocation_call_count()
{
    return 0;
}

int get_accumulated_allocation_call_count()
{
    return 0;
}

unsigned int histogramCurrentUsedMemory()
{
    return 0;
}

unsigned int histogramPeakUsedMemory()
{
    return 0;
}

void histogramDumpToFile(const char*) {}
void histogramClearPeaks() {}
void histogramClearCurrent() {}

void get_callstack_debug_str(char* out, int, int)
{
    if (out)
        std::memcpy(out, kCallstackText, sizeof kCallstackText);
}

void register_err_callback(MemoryErrorCallback) {}

void set_max_alloc_size(unsigned int size)
{
    g_maxAllocSize = size;
}

unsigned int get_max_alloc_size()
{
    return g_maxAllocSize;
}

void reset_max_alloc_size()
{
    g_maxAllocSize = kDefaultMaxAllocSize;
}

void resourceTraceAllocate(int& traceId, const char* name, int size)
{
    TraceEntry& entry = resolveTrace(traceId, name);
    entry.count += 1;
    entry.bytes += size;
    if (size >= 0) {
        if (size < entry.minSize || entry.maxBytes == 0)
            entry.minSize = size;
        if (size > entry.maxSize)
            entry.maxSize = size;
    }
    if (entry.count > entry.maxCount)
        entry.maxCount = entry.count;
    if (entry.bytes > entry.maxBytes)
        entry.maxBytes = entry.bytes;
}

void resourceTraceFree(int& traceId, const char* name, int size)
{
    TraceEntry& entry = resolveTrace(traceId, name);
    entry.count -= 1;
    entry.bytes -= size;
}

#if defined(QV_MEMCORE_TESTING)
namespace internal {

int traceEntryCount()
{
    return g_traceCount;
}

bool inspectTrace(int traceId, TraceInfo* out)
{
    if (!out || traceId < 0 || traceId >= g_traceCount)
        return false;
    const TraceEntry& entry = g_traces[traceId];
    out->name = entry.name;
    out->count = entry.count;
    out->maxCount = entry.maxCount;
    out->bytes = entry.bytes;
    out->maxBytes = entry.maxBytes;
    out->minSize = entry.minSize;
    out->maxSize = entry.maxSize;
    return true;
}

void resetTraces()
{
    g_traceCount = 0;
}

} // namespace internal
#endif

} // namespace vosk::zum::memory
