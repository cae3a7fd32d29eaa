// Zip archive costs: mounting a 20,000-entry archive, looking entries up by
// name, and inflating a large entry against `unzip -p` of the same entry.
// Both inflate with zlib, so the throughput ratio shows the layer's own
// overhead. Then small writes to a file, buffered and unbuffered.

#include "IO/File/FileManager.h"
#include "IO/File/IArchive.h"
#include "IO/File/LinuxFileSystem.h"
#include "IO/File/Stream.h"
#include "IO/File/ZipArchive.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using namespace io;

namespace {

const char* const kArchive = "bench.zip";

// Works in a folder of its own below the current one, removed at exit.
const std::string& benchFolder()
{
    // The initializer runs once, at the first call: it makes the folder, builds the archive and
    // moves the process into the folder. Relative names such as kArchive resolve there from then
    // on. The process id in the name keeps simultaneous runs apart.
    static const std::string folder = [] {
        const fs::path path = fs::current_path() / ("bench-io-file-" + std::to_string(::getpid()));
        fs::create_directories(path);
        const std::string command =
            std::string("/usr/bin/python3 '") + QV_BENCH_ZIP_SCRIPT + "' '" + (path / kArchive).string() + "'";
        // A failure is only printed and the program goes on; BM_Mount20000Entries then reports its
        // own error if the archive cannot be mounted.
        if (std::system(command.c_str()) != 0)
            std::fprintf(stderr, "could not build the benchmark archive\n");
        fs::current_path(path);
        // atexit takes a plain function pointer, so the lambda cannot capture the path and takes
        // the current directory instead. Nothing may change directory after this point, or another
        // folder would be deleted. It steps up to the parent before removing the folder.
        std::atexit([] {
            const fs::path here = fs::current_path();
            fs::current_path(here.parent_path());
            std::error_code ignored;
            fs::remove_all(here, ignored);
        });
        return path.string();
    }();
    return folder;
}

// Returns a manager that the caller must release. benchFolder() comes first so that the relative
// archive name can be found.
IFileManager* makeManager()
{
    benchFolder();
    auto* manager = static_cast<IFileManager*>(createFileManager(kIdFileManager, nullptr));
    auto* fileSystem = static_cast<IFileSystem*>(createLinuxFileSystem(kIdFileSystem, nullptr));
    manager->setFileSystem(fileSystem);
    // The manager has been handed the object, so this function gives up its own reference; the
    // handler below is treated the same way.
    fileSystem->release();
    auto* handler = static_cast<IArchiveHandler*>(createZipArchiveHandler(kIdArchiveHandler, nullptr));
    manager->addArchiveHandler(handler);
    handler->release();
    manager->setMountingAllowed(true);
    return manager;
}

void BM_Mount20000Entries(benchmark::State& state)
{
    IFileManager* manager = makeManager();
    for (auto _ : state) {
        IArchive* archive = manager->mountArchive(kArchive, "content", true);
        if (!archive) {
            state.SkipWithError("mount failed");
            break;
        }
        benchmark::DoNotOptimize(archive);
        // Unmounting is part of the timed loop, so the figure covers both steps, and each
        // iteration mounts afresh instead of piling up archives.
        manager->unmountAll();
    }
    // Must equal the number of entries the script puts into the archive, or the rate per entry is
    // wrong.
    state.SetItemsProcessed(state.iterations() * 20000);
    manager->release();
}
BENCHMARK(BM_Mount20000Entries)->Unit(benchmark::kMillisecond);

void BM_LookupInMountedArchive(benchmark::State& state)
{
    IFileManager* manager = makeManager();
    manager->mountArchive(kArchive, "content", true);
    std::vector<std::string> names;
    for (int i = 0; i < 1000; ++i) {
        // 7919 shares no factor with 20000, so the 1000 names are distinct and scattered over the
        // archive. For i = 3 the product 23757 wraps to entry 3757, in folder 3757 % 200 = 157.
        const int entry = (i * 7919) % 20000;
        char name[96];
        // Every other name in another letter case than the archive's.
        std::snprintf(name, sizeof name, i % 2 ? "content/objects/folder%03d/entry%05d.con"
                                               : "content/Objects/Folder%03d/Entry%05d.con",
                      entry % 200, entry);
        names.push_back(name);
    }
    std::size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(manager->exists(names[next]));
        next = (next + 1) % names.size();
    }
    state.SetItemsProcessed(state.iterations());
    manager->release();
}
BENCHMARK(BM_LookupInMountedArchive);

void BM_ReadLargeEntry(benchmark::State& state)
{
    IFileManager* manager = makeManager();
    manager->mountArchive(kArchive, "content", true);
    std::vector<char> buffer(65536);
    std::int64_t bytes = 0;
    for (auto _ : state) {
        // Opening is inside the loop, so its cost counts towards the throughput.
        IStream* stream = manager->open("content/big/large.txt", FileOpenMode::OpenExisting, FileAccess::Read, 0);
        if (!stream) {
            state.SkipWithError("open failed");
            break;
        }
        // A read of zero bytes ends the loop; the total counts inflated bytes, not compressed
        // ones.
        while (std::uint32_t got = stream->read(buffer.data(), static_cast<std::uint32_t>(buffer.size())))
            bytes += got;
        stream->release();
    }
    state.SetBytesProcessed(bytes);
    manager->release();
}
// Real time is needed for the comparison with unzip, whose work happens in a child process that
// this process's CPU time leaves out.
BENCHMARK(BM_ReadLargeEntry)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same entry inflated by Info-ZIP's unzip into a pipe.
void BM_UnzipPipeLargeEntry(benchmark::State& state)
{
    benchFolder();
    // The size comes from an uncompressed large.txt beside the archive, so both benchmarks count
    // inflated bytes. Each iteration here also pays for starting a shell and unzip.
    const std::int64_t size = static_cast<std::int64_t>(fs::file_size("large.txt"));
    std::int64_t bytes = 0;
    for (auto _ : state) {
        if (std::system("unzip -p bench.zip big/large.txt > /dev/null") != 0) {
            state.SkipWithError("unzip failed");
            break;
        }
        bytes += size;
    }
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_UnzipPipeLargeEntry)->Unit(benchmark::kMillisecond)->UseRealTime();

// A million 4-byte writes to a new file and its close; argument 1 opens it
// unbuffered (one system call per write).
void BM_SmallWrites(benchmark::State& state)
{
    IFileManager* manager = makeManager();
    const std::uint32_t flags = state.range(0) ? static_cast<std::uint32_t>(Unbuffered) : 0u;
    const char bytes[4] = {'a', 'b', 'c', '\n'};
    for (auto _ : state) {
        // CreateAlways makes each iteration start from an empty file, which then grows to
        // 4,000,000 bytes.
        IStream* stream = manager->open("writes.bin", FileOpenMode::CreateAlways, FileAccess::Write, flags);
        if (!stream) {
            state.SkipWithError("open failed");
            break;
        }
        for (int i = 0; i < 1000000; ++i)
            stream->write(bytes, 4);
        // Closing belongs to the measured work because buffered bytes may reach the file only now,
        // and a write error may show up only here.
        if (!stream->close())
            state.SkipWithError("close failed");
        stream->release();
    }
    state.SetItemsProcessed(state.iterations() * 1000000);
    manager->release();
}
BENCHMARK(BM_SmallWrites)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
