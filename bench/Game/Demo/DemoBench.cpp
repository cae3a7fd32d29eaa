// What recording costs the send step: one Demo::writePacket per packet of
// the demo connection, into a compressed demo file on disk.

#include "Game/Demo/ConnectionInfo.h"
#include "Game/Demo/Demo.h"
#include "IO/File/FileManager.h"
#include "IO/File/LinuxFileSystem.h"
#include "IO/Network/BitStream.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A file manager serving a temporary folder for the benchmark's lifetime.
class Folder {
public:
    Folder()
    {
        // The process id in the name keeps two benchmark processes running at once out of each
        // other's folder.
        m_path = fs::temp_directory_path() / ("qv_demo_bench_" + std::to_string(getpid()));
        fs::create_directories(m_path);
        m_files = static_cast<io::IFileManager*>(io::createFileManager(io::kIdFileManager, nullptr));
        auto* disk = static_cast<io::IFileSystem*>(io::createLinuxFileSystem(io::kIdFileSystem, nullptr));
        m_files->setFileSystem(disk);
        disk->release();
        m_files->addSearchPath(m_path.string());
        io::g_fileManager = m_files;
    }
    ~Folder()
    {
        // The global pointer is cleared before the manager is released, so nothing can reach it
        // through the global afterwards. The error-code overload of remove_all reports a failed
        // cleanup through ec, where the throwing one would end the program from inside a
        // destructor.
        io::g_fileManager = nullptr;
        m_files->release();
        std::error_code ec;
        fs::remove_all(m_path, ec);
    }

private:
    fs::path m_path;
    io::IFileManager* m_files = nullptr;
};

void BM_RecordPacket(benchmark::State& state)
{
    // The library calls this function several times per argument while it settles the iteration
    // count. The folder is therefore shared by all calls and lives until exit, and the run counter
    // gives each call its own file name.
    static Folder folder;
    static int run = 0;
    const auto bytes = static_cast<std::uint32_t>(state.range(0));
    // Packet contents like a ghost update: mostly varied, partly repeated.
    std::vector<std::uint8_t> data(bytes);
    std::uint32_t noise = 7;
    for (std::size_t i = 0; i < data.size(); ++i) {
        // The product wraps as unsigned arithmetic. Bits 20 to 27 are taken because the low bits
        // of such a generator repeat after short periods.
        noise = noise * 1103515245u + 12345u;
        data[i] = i % 4 == 0 ? 0 : static_cast<std::uint8_t>(noise >> 20);
    }
    net::BitStream packet(data.data(), bytes);
    // The length is in bits and ends inside the last byte: 64 bytes give 512 - 3 = 509 bits.
    packet.setLength(bytes * 8 - 3);

    game::DemoSettings settings;
    settings.m_demoMode = game::DMRecord;
    settings.m_demoFile = "bench_" + std::to_string(++run) + ".qv7300demo";
    game::Demo demo(settings, nullptr, nullptr);
    if (!demo.isOk()) {
        state.SkipWithError("the demo file cannot be created");
        return;
    }
    int tick = 0;
    for (auto _ : state)
        demo.writePacket(tick++, packet);
    demo.close();
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_RecordPacket)->Arg(64)->Arg(512)->Arg(1400);

void BM_ConnectionInfoRoundTrip(benchmark::State& state)
{
    game::ConnectionInfo info;
    info.setName("A player with a long name");
    info.setExtraText("clan tag");
    info.setProfileId(43872190);
    for (auto _ : state) {
        // Flipping the flag makes the data differ from one iteration to the next.
        info.setVoiceOn(!info.isVoiceOn());
        game::ConnectionInfo read;
        benchmark::DoNotOptimize(read.read(info.getData(), info.getSize()));
    }
}
BENCHMARK(BM_ConnectionInfoRoundTrip);

} // namespace
