// The statistics client's disk cache file. Every message read back matches
// its checksum and stands, as written, in the file's bytes; reading never
// yields more messages than the file has entry headers.

#include "External/GameSpy/gstats/StatsWire.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <string>

namespace {
// The parser is below the game: this target links only its library.
[[noreturn]] void statsCacheFail(const char* what)
{
    std::fprintf(stderr, "fuzz target: %s\n", what);
    std::fflush(stderr);
    std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 1 << 20)
        return 0;
    static const std::string kKey = "c4ch3k3y";
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::size_t skipped = 0;
    const auto messages = gamespy::statsReadCache(bytes, kKey, &skipped);
    if ((messages.size() + skipped) * 8 > size)
        statsCacheFail("more entries than headers");
    for (const std::string& message : messages)
        if (bytes.find(gamespy::statsCacheEntry(message, kKey)) == std::string::npos)
            statsCacheFail("a message read back is not in the file as written");
    return 0;
}
