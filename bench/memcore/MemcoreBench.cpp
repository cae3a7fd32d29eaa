// memcore against glibc malloc, mimalloc and jemalloc, in one run and on the
// same access patterns:
//   small_pairs    alloc/free pairs of 1 to 84 bytes on the owning thread
//   small_churn    a live set of 4096 such blocks, one freed and one allocated per step
//   medium_pairs   the same with 85 to 4096 bytes
//   medium_churn   a live set of 1024 blocks of 85 to 4096 bytes
//   owner_to_other small blocks allocated on the owning thread, freed on another
//   other_to_owner small blocks allocated on another thread, freed on the owning thread
// Each peer is opened with dlopen(RTLD_LOCAL | RTLD_DEEPBIND), so none of them
// replaces malloc for the process and the glibc row stays glibc's. After the
// runs a table gives each allocator's throughput and memcore's ratio to it
// (above 1: memcore is faster).

#include "memcore/MemcoreInternal.h"
#include "memcore/memcore.h"

#include <benchmark/benchmark.h>

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define QV_BENCH_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QV_BENCH_ASAN 1
#endif
#endif

namespace {

using AllocFn = void* (*)(std::size_t);
using FreeFn = void (*)(void*);

// An allocator reached through function pointers (the peers).
struct Peer {
    std::string name;
    AllocFn alloc = nullptr;
    FreeFn release = nullptr;
    void* allocate(std::size_t size) const { return alloc(size); }
    void free(void* p) const { release(p); }
};

// memcore, called the way every deliverable calls it.
struct Memcore {
    void* allocate(std::size_t size) const { return vosk::zum::memory::qv_malloc(size); }
    void free(void* p) const { vosk::zum::memory::qv_free(p); }
};

// --- access patterns ----------------------------------------------------------

constexpr std::size_t kSequence = 1 << 16;  // sizes and slots, repeated
constexpr int kBatch = 1024;                // operations per benchmark iteration

struct Pattern {
    std::vector<std::uint32_t> sizes;
    std::vector<std::uint32_t> slots;
};

Pattern makePattern(std::uint32_t lo, std::uint32_t hi, std::uint32_t liveSlots, std::uint64_t seed)
{
    Pattern p;
    std::uint64_t x = seed;
    auto next = [&x] {
        x = x * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<std::uint32_t>(x >> 33);
    };
    for (std::size_t i = 0; i < kSequence; ++i) {
        p.sizes.push_back(lo + next() % (hi - lo + 1));
        p.slots.push_back(next() % liveSlots);
    }
    return p;
}

constexpr std::uint32_t kSmallLive = 4096;
constexpr std::uint32_t kMediumLive = 1024;
const Pattern& smallPattern()
{
    static const Pattern p = makePattern(1, 84, kSmallLive, 7);
    return p;
}
const Pattern& mediumPattern()
{
    static const Pattern p = makePattern(85, 4096, kMediumLive, 11);
    return p;
}

template <class A>
void pairs(benchmark::State& state, const A& a, const Pattern& p)
{
    std::size_t i = 0;
    for (auto _ : state) {
        for (int k = 0; k < kBatch; ++k) {
            void* b = a.allocate(p.sizes[i]);
            static_cast<volatile char*>(b)[0] = 1;
            a.free(b);
            i = (i + 1) & (kSequence - 1);
        }
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}

template <class A>
void churn(benchmark::State& state, const A& a, const Pattern& p, std::uint32_t live)
{
    std::vector<void*> blocks(live);
    for (std::uint32_t s = 0; s < live; ++s)
        blocks[s] = a.allocate(p.sizes[s]);
    std::size_t i = 0;
    for (auto _ : state) {
        for (int k = 0; k < kBatch; ++k) {
            std::uint32_t s = p.slots[i];
            a.free(blocks[s]);
            void* b = a.allocate(p.sizes[i]);
            static_cast<volatile char*>(b)[0] = 1;
            blocks[s] = b;
            i = (i + 1) & (kSequence - 1);
        }
    }
    for (void* b : blocks)
        a.free(b);
    state.SetItemsProcessed(state.iterations() * kBatch);
}

// A single-producer, single-consumer ring of blocks between two threads. Each
// side keeps its own copy of the other's index and rereads it only when the
// ring looks full (or empty), so the ring costs little next to the allocator.
class Handoff {
public:
    bool tryPush(void* p)
    {
        if (head_ - cachedTail_ == kCapacity) {
            cachedTail_ = tail_.load(std::memory_order_acquire);
            if (head_ - cachedTail_ == kCapacity)
                return false;
        }
        ring_[head_ & (kCapacity - 1)] = p;
        ++head_;
        publishedHead_.store(head_, std::memory_order_release);
        return true;
    }
    void push(void* p)
    {
        while (!tryPush(p))
            ;
    }
    // Returns null once stop is set and nothing is left.
    void* pop(const std::atomic<bool>& stop)
    {
        while (tailLocal_ == cachedHead_) {
            bool stopping = stop.load(std::memory_order_acquire);
            cachedHead_ = publishedHead_.load(std::memory_order_acquire);
            if (tailLocal_ == cachedHead_ && stopping)
                return nullptr;
        }
        void* p = ring_[tailLocal_ & (kCapacity - 1)];
        ++tailLocal_;
        tail_.store(tailLocal_, std::memory_order_release);
        return p;
    }

private:
    static constexpr std::size_t kCapacity = 4096;
    void* ring_[kCapacity] = {};
    // Producer side.
    alignas(64) std::size_t head_ = 0;
    std::size_t cachedTail_ = 0;
    alignas(64) std::atomic<std::size_t> publishedHead_{0};
    // Consumer side.
    alignas(64) std::size_t tailLocal_ = 0;
    std::size_t cachedHead_ = 0;
    alignas(64) std::atomic<std::size_t> tail_{0};
};

// The owning thread allocates, a worker frees.
template <class A>
void ownerToOther(benchmark::State& state, const A& a, const Pattern& p)
{
    auto handoff = std::make_unique<Handoff>();
    std::atomic<bool> stop{false};
    std::thread worker([&] {
        while (void* b = handoff->pop(stop))
            a.free(b);
    });
    std::size_t i = 0;
    for (auto _ : state) {
        for (int k = 0; k < kBatch; ++k) {
            void* b = a.allocate(p.sizes[i]);
            static_cast<volatile char*>(b)[0] = 1;
            handoff->push(b);
            i = (i + 1) & (kSequence - 1);
        }
    }
    stop.store(true, std::memory_order_release);
    worker.join();
    state.SetItemsProcessed(state.iterations() * kBatch);
}

// A worker allocates, the owning thread frees.
template <class A>
void otherToOwner(benchmark::State& state, const A& a, const Pattern& p)
{
    auto handoff = std::make_unique<Handoff>();
    std::atomic<bool> stop{false};
    std::thread worker([&] {
        std::size_t i = 0;
        while (!stop.load(std::memory_order_acquire)) {
            void* b = a.allocate(p.sizes[i]);
            static_cast<volatile char*>(b)[0] = 1;
            while (!handoff->tryPush(b)) {
                if (stop.load(std::memory_order_acquire)) {
                    a.free(b);
                    return;
                }
            }
            i = (i + 1) & (kSequence - 1);
        }
    });
    std::atomic<bool> never{false};
    for (auto _ : state) {
        for (int k = 0; k < kBatch; ++k)
            a.free(handoff->pop(never));
    }
    stop.store(true, std::memory_order_release);
    worker.join();
    while (void* b = handoff->pop(stop))
        a.free(b);
    state.SetItemsProcessed(state.iterations() * kBatch);
}

// --- allocators -----------------------------------------------------------------

// Opens a peer without letting it replace the process's malloc. Returns false
// with the loader's message when it cannot be opened.
bool openPeer(const char* path, const char* allocName, const char* freeName, Peer& peer, std::string& error)
{
    if (!path || !*path) {
        error = "not found at configure time";
        return false;
    }
#if defined(QV_BENCH_ASAN)
    (void)allocName;
    (void)freeName;
    (void)peer;
    error = "the address sanitizer's runtime refuses RTLD_DEEPBIND";
    return false;
#endif
    void* handle = dlopen(path, RTLD_NOW | RTLD_LOCAL | RTLD_DEEPBIND);
    if (!handle) {
        const char* e = dlerror();
        error = e ? e : "dlopen failed";
        return false;
    }
    peer.alloc = reinterpret_cast<AllocFn>(dlsym(handle, allocName));
    peer.release = reinterpret_cast<FreeFn>(dlsym(handle, freeName));
    if (!peer.alloc || !peer.release) {
        error = std::string("no ") + allocName + "/" + freeName;
        return false;
    }
    return true;
}

const char* const kTunable = "glibc.rtld.optional_static_tls";

// jemalloc keeps its thread state in the static TLS block, which a library
// opened at run time only gets from the loader's reserve. When the reserve is
// too small, run again with a larger one.
void reexecWithStaticTlsReserve(char** argv)
{
    const char* tunables = std::getenv("GLIBC_TUNABLES");
    if (tunables && std::strstr(tunables, kTunable))
        return;  // already tried
    std::string value = tunables ? std::string(tunables) + ":" : std::string();
    value += std::string(kTunable) + "=65536";
    setenv("GLIBC_TUNABLES", value.c_str(), 1);
    execv("/proc/self/exe", argv);
}

// --- results ------------------------------------------------------------------

const char* const kPatterns[] = {"small_pairs",   "small_churn",    "medium_pairs",
                                 "medium_churn",  "owner_to_other", "other_to_owner"};
const char* const kAllocators[] = {"memcore", "glibc", "mimalloc", "jemalloc"};

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration)
                continue;
            auto it = run.counters.find("items_per_second");
            if (it == run.counters.end())
                continue;
            // "pattern/allocator[/...]"
            std::string name = run.benchmark_name();
            std::size_t first = name.find('/');
            std::size_t second = name.find('/', first + 1);
            rates_[name.substr(0, second)].push_back(it->second.value);
        }
    }

    void printTable(const std::map<std::string, std::string>& missing) const
    {
        std::printf("\nThroughput in million operations per second (best of the repetitions);\n"
                    "ratio = memcore / peer (above 1: memcore faster)\n");
        std::printf("%-16s %10s %10s %10s %10s   %8s %8s %8s\n", "pattern", "memcore", "glibc", "mimalloc",
                    "jemalloc", "/glibc", "/mimalloc", "/jemalloc");
        for (const char* pattern : kPatterns) {
            double rate[4] = {0, 0, 0, 0};
            bool any = false;
            for (int a = 0; a < 4; ++a) {
                rate[a] = best(std::string(pattern) + "/" + kAllocators[a]);
                any = any || rate[a] > 0;
            }
            if (!any)
                continue;
            std::printf("%-16s", pattern);
            for (double r : rate)
                r > 0 ? std::printf(" %10.1f", r / 1e6) : std::printf(" %10s", "n/a");
            std::printf("  ");
            for (int a = 1; a < 4; ++a)
                rate[0] > 0 && rate[a] > 0 ? std::printf(" %8.2f", rate[0] / rate[a]) : std::printf(" %8s", "n/a");
            std::printf("\n");
        }
        for (const auto& [peer, why] : missing)
            std::printf("%s: not measured (%s)\n", peer.c_str(), why.c_str());
        if (vosk::zum::memory::internal::passThrough())
            std::printf("note: this memcore passes every block to malloc (pass-through build)\n");
    }

private:
    // The best of the repetitions: other work on the machine only ever slows a run down.
    double best(const std::string& key) const
    {
        auto it = rates_.find(key);
        if (it == rates_.end())
            return 0;
        double top = 0;
        for (double v : it->second)
            top = std::max(top, v);
        return top;
    }

    std::map<std::string, std::vector<double>> rates_;
};

// Pattern by pattern, every allocator in turn, so that the runs compared with
// each other lie close together in time.
struct Contender {
    std::string name;
    const Peer* peer;  // null: memcore
};

template <class Body>
void registerPattern(const char* pattern, const std::vector<Contender>& contenders, bool realTime, Body body)
{
    for (const Contender& c : contenders) {
        auto* b = c.peer ? benchmark::RegisterBenchmark((std::string(pattern) + "/" + c.name).c_str(),
                                                        [body, peer = *c.peer](benchmark::State& s) { body(s, peer); })
                         : benchmark::RegisterBenchmark((std::string(pattern) + "/" + c.name).c_str(),
                                                        [body](benchmark::State& s) { body(s, Memcore{}); });
        if (realTime)
            b->UseRealTime();
    }
}

void registerAll(const std::vector<Contender>& contenders)
{
    const Pattern* small = &smallPattern();
    const Pattern* medium = &mediumPattern();
    registerPattern("small_pairs", contenders, false, [small](benchmark::State& s, const auto& a) { pairs(s, a, *small); });
    registerPattern("small_churn", contenders, false,
                    [small](benchmark::State& s, const auto& a) { churn(s, a, *small, kSmallLive); });
    registerPattern("medium_pairs", contenders, false,
                    [medium](benchmark::State& s, const auto& a) { pairs(s, a, *medium); });
    registerPattern("medium_churn", contenders, false,
                    [medium](benchmark::State& s, const auto& a) { churn(s, a, *medium, kMediumLive); });
    registerPattern("owner_to_other", contenders, true,
                    [small](benchmark::State& s, const auto& a) { ownerToOther(s, a, *small); });
    registerPattern("other_to_owner", contenders, true,
                    [small](benchmark::State& s, const auto& a) { otherToOwner(s, a, *small); });
}

} // namespace

int main(int argc, char** argv)
{
    std::map<std::string, std::string> missing;
    Peer glibc{"glibc", &std::malloc, &std::free};
    Peer mimalloc{"mimalloc"};
    Peer jemalloc{"jemalloc"};
    std::string error;
    if (!openPeer(QV_MIMALLOC_PATH, "mi_malloc", "mi_free", mimalloc, error))
        missing["mimalloc"] = error;
    if (!openPeer(QV_JEMALLOC_PATH, "malloc", "free", jemalloc, error)) {
        if (error.find("static TLS") != std::string::npos)
            reexecWithStaticTlsReserve(argv);
        missing["jemalloc"] = error;
    }

    benchmark::Initialize(&argc, argv);
    std::vector<Contender> contenders{{"memcore", nullptr}, {"glibc", &glibc}};
    if (!missing.count("mimalloc"))
        contenders.push_back({"mimalloc", &mimalloc});
    if (!missing.count("jemalloc"))
        contenders.push_back({"jemalloc", &jemalloc});
    registerAll(contenders);

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printTable(missing);
    benchmark::Shutdown();
    return 0;
}
