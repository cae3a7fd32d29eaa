// memcore against glibc malloc, mimalloc and jemalloc, in one process and on
// the patterns the server makes:
//   small_lifo      a frame's batch of 1,000 blocks of 1 to 84 bytes, held live
//                   while the frame fills them, then freed last first
//   small_random    the same batch freed in random order
//   small_churn     100,000 live blocks of 1 to 84 bytes; each step frees a
//                   random one and allocates a new one
//   medium_batch    a batch of 200 blocks of 85 to 4,096 bytes, freed in random order
//   medium_churn    10,000 live blocks of 85 to 4,096 bytes, churned as above
//   owner_to_other  small blocks allocated on the main thread, freed on another
//   other_to_owner  small blocks allocated on another thread, freed on the main thread
// The small patterns run on the main thread: the thread that loaded memcore,
// whose small blocks come from its pools.
//
// Each peer is opened with dlopen(RTLD_LOCAL | RTLD_DEEPBIND), so none of them
// replaces malloc for the process and the glibc row stays glibc's. The runs
// go in rounds (every pattern and allocator once per round), so that load on
// the machine spreads over all of them; the table at the end gives each
// allocator's median throughput over the rounds and memcore's ratio to each
// peer (above 1: memcore is faster).
//
// Options besides Google Benchmark's: --rounds=N (default 5).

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

constexpr std::size_t kSequence = 1 << 17;  // sizes and slots, repeated

class Random {
public:
    explicit Random(std::uint64_t seed) : x_(seed) {}
    std::uint32_t next()
    {
        x_ = x_ * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<std::uint32_t>(x_ >> 33);
    }

private:
    std::uint64_t x_;
};

struct Pattern {
    std::vector<std::uint32_t> sizes;  // kSequence sizes
    std::vector<std::uint32_t> slots;  // kSequence slots below the live count (churn)
    // Batches: free orders, each a permutation of 0 .. batch - 1.
    std::vector<std::vector<std::uint32_t>> orders;
};

Pattern makePattern(std::uint32_t lo, std::uint32_t hi, std::uint32_t liveSlots, std::uint32_t batch, std::uint64_t seed)
{
    Pattern p;
    Random r(seed);
    p.sizes.reserve(kSequence);
    p.slots.reserve(kSequence);
    for (std::size_t i = 0; i < kSequence; ++i) {
        p.sizes.push_back(lo + r.next() % (hi - lo + 1));
        p.slots.push_back(r.next() % liveSlots);
    }
    for (int k = 0; k < 16; ++k) {
        std::vector<std::uint32_t> order(batch);
        for (std::uint32_t i = 0; i < batch; ++i)
            order[i] = i;
        for (std::uint32_t i = batch - 1; i > 0; --i)
            std::swap(order[i], order[r.next() % (i + 1)]);
        p.orders.push_back(std::move(order));
    }
    return p;
}

constexpr std::uint32_t kSmallBatch = 1000;
constexpr std::uint32_t kSmallLive = 100000;
constexpr std::uint32_t kMediumBatch = 200;
constexpr std::uint32_t kMediumLive = 10000;

const Pattern& smallPattern()
{
    static const Pattern p = makePattern(1, 84, kSmallLive, kSmallBatch, 7);
    return p;
}
const Pattern& mediumPattern()
{
    static const Pattern p = makePattern(85, 4096, kMediumLive, kMediumBatch, 11);
    return p;
}

// The frame fills every block of the batch (a word at each end), as the code
// that asked for it would.
inline void fill(void* b, std::size_t size)
{
    auto* c = static_cast<volatile char*>(b);
    c[0] = 1;
    c[size - 1] = 2;
}

// A frame: the batch is allocated and filled, then freed, last first or in one
// of the random orders.
template <class A>
void batches(benchmark::State& state, const A& a, const Pattern& p, std::uint32_t batch, bool lifo)
{
    std::vector<void*> blocks(batch);
    std::size_t i = 0;
    std::size_t frame = 0;
    for (auto _ : state) {
        for (std::uint32_t k = 0; k < batch; ++k) {
            const std::uint32_t size = p.sizes[i];
            void* b = a.allocate(size);
            fill(b, size);
            blocks[k] = b;
            i = (i + 1) & (kSequence - 1);
        }
        if (lifo) {
            for (std::uint32_t k = batch; k-- > 0;)
                a.free(blocks[k]);
        } else {
            const std::vector<std::uint32_t>& order = p.orders[frame++ & 15];
            for (std::uint32_t k = 0; k < batch; ++k)
                a.free(blocks[order[k]]);
        }
    }
    // One operation: an allocation and its free.
    state.SetItemsProcessed(state.iterations() * batch);
}

template <class A>
void churn(benchmark::State& state, const A& a, const Pattern& p, std::uint32_t live)
{
    std::vector<void*> blocks(live);
    for (std::uint32_t s = 0; s < live; ++s) {
        blocks[s] = a.allocate(p.sizes[s & (kSequence - 1)]);
        fill(blocks[s], p.sizes[s & (kSequence - 1)]);
    }
    std::size_t i = 0;
    constexpr int kSteps = 1024;
    for (auto _ : state) {
        for (int k = 0; k < kSteps; ++k) {
            const std::uint32_t s = p.slots[i];
            const std::uint32_t size = p.sizes[i];
            a.free(blocks[s]);
            void* b = a.allocate(size);
            fill(b, size);
            blocks[s] = b;
            i = (i + 1) & (kSequence - 1);
        }
    }
    for (void* b : blocks)
        a.free(b);
    state.SetItemsProcessed(state.iterations() * kSteps);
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
        for (int spins = 0; !tryPush(p); ++spins)
            idle(spins);
    }
    // Returns null once stop is set and nothing is left.
    void* pop(const std::atomic<bool>& stop)
    {
        for (int spins = 0; tailLocal_ == cachedHead_; ++spins) {
            bool stopping = stop.load(std::memory_order_acquire);
            cachedHead_ = publishedHead_.load(std::memory_order_acquire);
            if (tailLocal_ == cachedHead_ && stopping)
                return nullptr;
            idle(spins);
        }
        void* p = ring_[tailLocal_ & (kCapacity - 1)];
        ++tailLocal_;
        tail_.store(tailLocal_, std::memory_order_release);
        return p;
    }

    // A side that has to wait spins a little, then gives its processor away:
    // on a busy machine the other side may not be running at all.
    static void idle(int spins)
    {
        if (spins > 64)
            std::this_thread::yield();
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

constexpr int kHandoffBatch = 1024;

// The main thread allocates, a worker frees.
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
        for (int k = 0; k < kHandoffBatch; ++k) {
            const std::uint32_t size = p.sizes[i];
            void* b = a.allocate(size);
            fill(b, size);
            handoff->push(b);
            i = (i + 1) & (kSequence - 1);
        }
    }
    stop.store(true, std::memory_order_release);
    worker.join();
    state.SetItemsProcessed(state.iterations() * kHandoffBatch);
}

// A worker allocates, the main thread frees.
template <class A>
void otherToOwner(benchmark::State& state, const A& a, const Pattern& p)
{
    auto handoff = std::make_unique<Handoff>();
    std::atomic<bool> stop{false};
    std::thread worker([&] {
        std::size_t i = 0;
        while (!stop.load(std::memory_order_acquire)) {
            const std::uint32_t size = p.sizes[i];
            void* b = a.allocate(size);
            fill(b, size);
            for (int spins = 0; !handoff->tryPush(b); ++spins) {
                if (stop.load(std::memory_order_acquire)) {
                    a.free(b);
                    return;
                }
                Handoff::idle(spins);
            }
            i = (i + 1) & (kSequence - 1);
        }
    });
    std::atomic<bool> never{false};
    for (auto _ : state) {
        for (int k = 0; k < kHandoffBatch; ++k)
            a.free(handoff->pop(never));
    }
    stop.store(true, std::memory_order_release);
    worker.join();
    while (void* b = handoff->pop(stop))
        a.free(b);
    state.SetItemsProcessed(state.iterations() * kHandoffBatch);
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

const char* const kPatterns[] = {"small_lifo",   "small_random",   "small_churn",   "medium_batch",
                                 "medium_churn", "owner_to_other", "other_to_owner"};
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
            // "pattern/allocator/round:N"
            std::string name = run.benchmark_name();
            std::size_t first = name.find('/');
            std::size_t second = name.find('/', first + 1);
            rates_[name.substr(0, second)].push_back(it->second.value);
        }
    }

    void printTable(const std::map<std::string, std::string>& missing) const
    {
        std::printf("\nThroughput in million operations per second (median of the rounds; an operation is\n"
                    "an allocation and its free); ratio = memcore / peer (above 1: memcore faster)\n");
        std::printf("%-16s %9s %9s %9s %9s   %8s %9s %9s\n", "pattern", "memcore", "glibc", "mimalloc", "jemalloc",
                    "/glibc", "/mimalloc", "/jemalloc");
        for (const char* pattern : kPatterns) {
            double rate[4] = {0, 0, 0, 0};
            bool any = false;
            for (int a = 0; a < 4; ++a) {
                rate[a] = median(std::string(pattern) + "/" + kAllocators[a]);
                any = any || rate[a] > 0;
            }
            if (!any)
                continue;
            std::printf("%-16s", pattern);
            for (double r : rate)
                r > 0 ? std::printf(" %9.1f", r / 1e6) : std::printf(" %9s", "n/a");
            std::printf("  ");
            for (int a = 1; a < 4; ++a)
                rate[0] > 0 && rate[a] > 0 ? std::printf(" %9.2f", rate[0] / rate[a]) : std::printf(" %9s", "n/a");
            std::printf("\n");
        }
        for (const auto& [peer, why] : missing)
            std::printf("%s: not measured (%s)\n", peer.c_str(), why.c_str());
#if defined(QV_SYSTEM_MALLOC)
        std::printf("note: this memcore passes every block to malloc (pass-through build)\n");
#endif
    }

private:
    double median(const std::string& key) const
    {
        auto it = rates_.find(key);
        if (it == rates_.end() || it->second.empty())
            return 0;
        std::vector<double> v = it->second;
        std::sort(v.begin(), v.end());
        const std::size_t n = v.size();
        return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    }

    std::map<std::string, std::vector<double>> rates_;
};

struct Contender {
    std::string name;
    const Peer* peer;  // null: memcore
};

template <class Body>
void registerPattern(const char* pattern, const std::vector<Contender>& contenders, int round, bool realTime,
                     Body body)
{
    for (const Contender& c : contenders) {
        const std::string name = std::string(pattern) + "/" + c.name + "/round:" + std::to_string(round);
        auto* b = c.peer ? benchmark::RegisterBenchmark(name.c_str(),
                                                        [body, peer = *c.peer](benchmark::State& s) { body(s, peer); })
                         : benchmark::RegisterBenchmark(name.c_str(), [body](benchmark::State& s) { body(s, Memcore{}); });
        b->MinTime(0.2);
        if (realTime)
            b->UseRealTime();
    }
}

// Round by round, pattern by pattern, every allocator in turn, so that the runs
// compared with each other lie close together in time.
void registerAll(const std::vector<Contender>& contenders, int rounds)
{
    const Pattern* small = &smallPattern();
    const Pattern* medium = &mediumPattern();
    for (int r = 0; r < rounds; ++r) {
        registerPattern("small_lifo", contenders, r, false,
                        [small](benchmark::State& s, const auto& a) { batches(s, a, *small, kSmallBatch, true); });
        registerPattern("small_random", contenders, r, false,
                        [small](benchmark::State& s, const auto& a) { batches(s, a, *small, kSmallBatch, false); });
        registerPattern("small_churn", contenders, r, false,
                        [small](benchmark::State& s, const auto& a) { churn(s, a, *small, kSmallLive); });
        registerPattern("medium_batch", contenders, r, false,
                        [medium](benchmark::State& s, const auto& a) { batches(s, a, *medium, kMediumBatch, false); });
        registerPattern("medium_churn", contenders, r, false,
                        [medium](benchmark::State& s, const auto& a) { churn(s, a, *medium, kMediumLive); });
        registerPattern("owner_to_other", contenders, r, true,
                        [small](benchmark::State& s, const auto& a) { ownerToOther(s, a, *small); });
        registerPattern("other_to_owner", contenders, r, true,
                        [small](benchmark::State& s, const auto& a) { otherToOwner(s, a, *small); });
    }
}

// Takes --rounds=N out of the arguments.
int takeRounds(int& argc, char** argv)
{
    int rounds = 5;
    int out = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--rounds=", 9) == 0)
            rounds = std::max(1, std::atoi(argv[i] + 9));
        else
            argv[out++] = argv[i];
    }
    argc = out;
    return rounds;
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

    const int rounds = takeRounds(argc, argv);
    benchmark::Initialize(&argc, argv);
    std::vector<Contender> contenders{{"memcore", nullptr}, {"glibc", &glibc}};
    if (!missing.count("mimalloc"))
        contenders.push_back({"mimalloc", &mimalloc});
    if (!missing.count("jemalloc"))
        contenders.push_back({"jemalloc", &jemalloc});
    registerAll(contenders, rounds);

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printTable(missing);
    benchmark::Shutdown();
    return 0;
}
