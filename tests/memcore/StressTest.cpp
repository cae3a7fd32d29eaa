// Eight threads (the owning thread among them) allocate blocks of every kind,
// fill them, and hand most of them to another thread, which checks and frees
// them: pooled blocks come back to their owner, heap and large blocks are
// freed wherever they end up. Memory must stay flat and every block intact.
//
// The run lasts QV_MEMCORE_STRESS_SECONDS (default half a second, for CI); by
// hand it runs for a minute, also in a ThreadSanitizer build.

#include "memcore/MemcoreInternal.h"
#include "memcore/memcore.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace mem = vosk::zum::memory;
namespace inspect = vosk::zum::memory::internal;

namespace {

constexpr int kThreads = 8;           // the owning thread and seven others
constexpr std::size_t kLocalLive = 2000;
constexpr std::size_t kMailboxLimit = 4000;

double stressSeconds()
{
    const char* text = std::getenv("QV_MEMCORE_STRESS_SECONDS");
    double seconds = text ? std::atof(text) : 0.0;
    return seconds > 0 ? seconds : 0.5;
}

// Resident memory of the process in bytes.
std::size_t residentBytes()
{
    std::ifstream statm("/proc/self/statm");
    std::size_t pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * 4096;
}

struct Rng {
    std::uint64_t x;
    std::uint32_t next()
    {
        x = x * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<std::uint32_t>(x >> 33);
    }
};

// Mostly small blocks, some medium, a few large ones.
std::size_t pickSize(Rng& r)
{
    const std::uint32_t kind = r.next() % 2000;
    if (kind < 1700)
        return r.next() % 85;
    if (kind < 1999)
        return 85 + r.next() % 4000;
    return (128 << 10) + r.next() % (512 << 10);
}

struct Block {
    void* p;
    std::size_t size;
    std::uint64_t tag;
};

void fill(const Block& b)
{
    auto* bytes = static_cast<unsigned char*>(b.p);
    std::memcpy(bytes, &b.tag, b.size < 8 ? b.size : 8);
    if (b.size > 8)
        bytes[b.size - 1] = static_cast<unsigned char>(b.tag >> 3);
}

bool intact(const Block& b)
{
    const auto* bytes = static_cast<const unsigned char*>(b.p);
    std::uint64_t seen = 0;
    std::memcpy(&seen, bytes, b.size < 8 ? b.size : 8);
    std::uint64_t expected = 0;
    std::memcpy(&expected, &b.tag, b.size < 8 ? b.size : 8);
    const std::size_t usable = b.size == 0 ? 1 : b.size;
    return seen == expected && (b.size <= 8 || bytes[b.size - 1] == static_cast<unsigned char>(b.tag >> 3)) &&
           mem::getSizeOfAllocation(b.p) == usable;
}

struct Mailbox {
    std::mutex lock;
    std::vector<Block> blocks;
};

class Stress {
public:
    explicit Stress(double seconds) : seconds_(seconds) {}

    // Runs the threads; the calling thread is thread 0.
    void run()
    {
        std::vector<std::thread> others;
        for (int t = 1; t < kThreads; ++t)
            others.emplace_back([this, t] { work(t); });
        work(0);
        for (auto& t : others)
            t.join();
        // What is still in the mailboxes, freed by the owning thread.
        for (Mailbox& box : boxes_)
            for (const Block& b : box.blocks) {
                if (!intact(b))
                    broken_.fetch_add(1);
                mem::qv_free(b.p);
            }
    }

    std::size_t residentAfterWarmUp() const { return warmResident_; }
    std::size_t residentPeakAfterWarmUp() const { return peakResident_; }
    long broken() const { return broken_.load(); }
    long operations() const { return operations_.load(); }

private:
    void work(int self)
    {
        Rng r{0x9E3779B97F4A7C15ULL * (self + 1)};
        std::vector<Block> local;
        std::vector<Block> inbox;
        local.reserve(kLocalLive);
        std::uint64_t seq = 0;
        long operations = 0;
        const auto start = std::chrono::steady_clock::now();
        const auto warm = start + std::chrono::duration<double>(seconds_ / 5);
        const auto end = start + std::chrono::duration<double>(seconds_);
        bool warmed = false;
        for (;;) {
            for (int step = 0; step < 256; ++step) {
                Block b{nullptr, pickSize(r), (static_cast<std::uint64_t>(self) << 56) | ++seq};
                b.p = mem::qv_malloc(b.size);
                fill(b);
                ++operations;
                if (r.next() % 4 == 0) {
                    // Kept here a while, then freed here, last first or at random.
                    if (local.size() == kLocalLive) {
                        const std::size_t at = r.next() % 2 ? local.size() - 1 : r.next() % local.size();
                        release(local[at]);
                        local[at] = local.back();
                        local.pop_back();
                    }
                    local.push_back(b);
                } else {
                    int to = static_cast<int>(r.next() % (kThreads - 1));
                    to += to >= self ? 1 : 0;
                    Mailbox& box = boxes_[to];
                    std::lock_guard<std::mutex> hold(box.lock);
                    if (box.blocks.size() < kMailboxLimit)
                        box.blocks.push_back(b);
                    else
                        release(b);  // the other side is behind: freed here
                }
            }
            {
                std::lock_guard<std::mutex> hold(boxes_[self].lock);
                inbox.swap(boxes_[self].blocks);
            }
            for (const Block& b : inbox)
                release(b);
            inbox.clear();
            const auto now = std::chrono::steady_clock::now();
            if (self == 0) {
                if (!warmed && now >= warm) {
                    warmed = true;
                    warmResident_ = residentBytes();
                    peakResident_ = warmResident_;
                } else if (warmed) {
                    const std::size_t resident = residentBytes();
                    if (resident > peakResident_)
                        peakResident_ = resident;
                }
            }
            if (now >= end)
                break;
        }
        for (const Block& b : local)
            release(b);
        operations_.fetch_add(operations);
    }

    void release(const Block& b)
    {
        if (!intact(b))
            broken_.fetch_add(1);
        mem::qv_free(b.p);
    }

    const double seconds_;
    Mailbox boxes_[kThreads];
    std::size_t warmResident_ = 0;  // thread 0 only
    std::size_t peakResident_ = 0;
    std::atomic<long> broken_{0};
    std::atomic<long> operations_{0};
};

unsigned pooledSlotsInUse()
{
    unsigned sum = 0;
    for (int c = 0; c < inspect::classCount(); ++c)
        for (int i = 0; i < inspect::inspectClass(c).poolCount; ++i)
            sum += inspect::inspectPool(c, i).inUse;
    return sum;
}

TEST(MemcoreStress, EightThreadsAllocateAndFreeAcrossThreadsInFlatMemory)
{
    mem::qv_free(mem::qv_malloc(1));  // blocks other tests returned from other threads come home
    const unsigned slotsBefore = pooledSlotsInUse();
    const double seconds = stressSeconds();

    auto stress = std::make_unique<Stress>(seconds);
    stress->run();
    mem::qv_free(mem::qv_malloc(1));

    const unsigned slotsAfter = pooledSlotsInUse();
    EXPECT_EQ(slotsAfter, slotsBefore) << "pooled blocks lost on their way back";
    EXPECT_EQ(stress->broken(), 0) << "blocks changed while they were live";
    EXPECT_GT(stress->operations(), 0);
    // After the warm-up the live set is bounded, so memory stays flat: no more
    // than the bounded live set's swing on top of what it held then.
    const std::size_t growth = stress->residentPeakAfterWarmUp() - stress->residentAfterWarmUp();
    EXPECT_LT(growth, std::size_t{96} << 20) << "resident memory grew by " << (growth >> 20) << " MB over " << seconds
                                             << " s";
    std::printf("stress: %.1f s, %ld allocations, resident %zu MB after warm-up, peak %zu MB\n", seconds,
                stress->operations(), stress->residentAfterWarmUp() >> 20, stress->residentPeakAfterWarmUp() >> 20);
}

} // namespace
