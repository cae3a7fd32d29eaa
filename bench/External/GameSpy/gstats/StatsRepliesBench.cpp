// The statistics client's receive work over 10,000 framed replies: the
// stream cut at every "\final\" in segments of 1460 bytes, each message
// unscrambled and routed to its waiting request.

#include "External/GameSpy/gstats/StatsReplies.h"
#include "External/GameSpy/gstats/StatsWire.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// Times how a stream of framed replies is cut into messages and matched to waiting requests. The
// stream is built once; each iteration registers a fresh set of requests, then feeds the stream
// through a buffer in segments and hands the extracted messages to StatsReplies.
constexpr int kReplies = 10000;
constexpr std::size_t kSegment = 1460;
const std::string kBenchKey = "tr4ff1c";

std::string statsBenchStream()
{
    std::string stream;
    // The lid runs from 1 to kReplies, the same numbers the benchmark passes to add, so each reply
    // has a request to meet.
    for (int i = 1; i <= kReplies; ++i)
        stream += gamespy::statsFrame("\\getpdr\\1\\lid\\" + std::to_string(i) +
                                              "\\pid\\5001\\mod\\1700000000\\length\\12\\data\\\\rank\\12\\k\\1",
                                      kBenchKey);
    return stream;
}

void BM_StatsThink10000Replies(benchmark::State& state)
{
    const std::string stream = statsBenchStream();
    int completed = 0;
    for (auto _ : state) {
        // Registering the requests is kept out of the measured time.
        state.PauseTiming();
        gamespy::StatsReplies replies;
        for (int i = 1; i <= kReplies; ++i)
            replies.add("getpdr", 5001, i, [&completed](const gamespy::StatsReply&) { ++completed; });
        state.ResumeTiming();
        std::string buffer;
        for (std::size_t at = 0; at < stream.size(); at += kSegment) {
            // The buffer lives across segments, so a message split between two can be completed by
            // the next append; the last append takes just what remains.
            buffer.append(stream, at, kSegment);
            for (const std::string& message : gamespy::statsTakeMessages(buffer, kBenchKey))
                replies.handle(message);
        }
        benchmark::DoNotOptimize(replies.size());
    }
    state.counters["replies"] = kReplies;
    state.counters["completed/iter"] =
            benchmark::Counter(static_cast<double>(completed), benchmark::Counter::kAvgIterations);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(stream.size()));
}
BENCHMARK(BM_StatsThink10000Replies)->Unit(benchmark::kMillisecond);

} // namespace
