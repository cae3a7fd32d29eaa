// Building the end-of-round block from a 200 KB end-of-round text (zlib at
// the default level, then the bit layout), beside Python's zlib.compress of
// the same text measured in the same run. The counter "ratio" is the
// compressed size over the text's size.

#include "Game/Common/EndOfRoundInfo.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

// A scoreboard-like text: rows of the 64 players' records, many repeated
// between rounds, as an end-of-round history is (a 200 KB text must fit the
// block's 32768 compressed bytes).
const std::string& endOfRoundBenchText()
{
    static const std::string text = [] {
        std::mt19937 random(7300);
        std::vector<std::string> rows;
        for (int i = 0; i < 64; ++i)
            rows.push_back("Player" + std::to_string(i) + "\t" + std::to_string(1 + i % 2) + "\t" +
                           std::to_string(random() % 40) + "\t" + std::to_string(random() % 30) + "\t" +
                           std::to_string(random() % 900) + "\tkit" + std::to_string(random() % 7) + "\n");
        std::string out = "player\tteam\tkills\tdeaths\tscore\tkit\n";
        for (int round = 0; out.size() < 200 * 1024; ++round) {
            out += "round " + std::to_string(round) + "\n";
            for (int i = 0; i < 64; ++i)
                out += random() % 8 == 0 ? rows[random() % 64] : rows[static_cast<std::size_t>(i)];
        }
        out.resize(200 * 1024);
        return out;
    }();
    return text;
}

void BM_EndOfRoundBuild(benchmark::State& state)
{
    const std::string& text = endOfRoundBenchText();
    game::EndOfRoundInfo info;
    std::vector<game::EndOfRoundInfo::PlayerEntry> players(64);
    for (int i = 0; i < 64; ++i)
        players[static_cast<std::size_t>(i)] = {i, {i, i * 3, -i, i * 10, i % 7, i % 3}};
    std::string error;
    std::size_t size = 0;
    for (auto _ : state) {
        info.setText(text);
        info.setPlayers(players);
        if (!info.build(error))
            state.SkipWithError(error.c_str());
        size = info.getBlock().size();
        benchmark::DoNotOptimize(size);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
    state.counters["ratio"] = static_cast<double>(size) / static_cast<double>(text.size());
}
BENCHMARK(BM_EndOfRoundBuild)->Unit(benchmark::kMillisecond);

// One Python process times zlib.compress over the text; each iteration
// reports that average as its time.
void BM_PythonZlibCompress(benchmark::State& state)
{
    const std::string& text = endOfRoundBenchText();
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("eor_bench_" + std::to_string(std::random_device{}()) + ".txt");
    std::ofstream(file, std::ios::binary).write(text.data(), static_cast<std::streamsize>(text.size()));
    const std::string command = "/usr/bin/python3 -c \"import sys, time, zlib; d = open(sys.argv[1], 'rb').read(); "
                                "n = 50; t = time.perf_counter(); [zlib.compress(d) for _ in range(n)]; "
                                "print((time.perf_counter() - t) / n, len(zlib.compress(d)))\" '" +
                                file.string() + "'";
    double seconds = 0.0;
    double compressed = 0.0;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        if (std::fscanf(pipe, "%lf %lf", &seconds, &compressed) != 2)
            seconds = 0.0;
        pclose(pipe);
    }
    std::filesystem::remove(file);
    if (seconds <= 0.0) {
        state.SkipWithError("python3 did not answer");
        return;
    }
    for (auto _ : state)
        state.SetIterationTime(seconds);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
    state.counters["ratio"] = compressed / static_cast<double>(text.size());
}
BENCHMARK(BM_PythonZlibCompress)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace
