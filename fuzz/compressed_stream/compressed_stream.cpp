// The compressed stream a demo is read through. The first input byte sets
// the size of the reads (and whether skips are mixed in); the rest is the
// compressed data. What inflates is compressed again and must inflate back
// to the same bytes.

#include "support/FuzzSupport.h"

#include "IO/File/MemStream.h"
#include "IO/Network/CompressedStream.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

// Inflates the bytes in reads of chunk bytes (every third read a skip when
// skipping); at most limit bytes are kept.
std::vector<std::uint8_t> inflate(const std::uint8_t* data, std::size_t size, std::uint32_t chunk, bool skipping,
                                  std::size_t limit, bool& error)
{
    io::IMemStream* memory = io::newMemStream();
    if (size)
        memory->write(data, static_cast<std::uint32_t>(size));
    memory->seek(0, 0);
    auto* reader = new net::CompressedStream(memory, net::CompressedStream::kModeRead);
    memory->release();
    std::vector<std::uint8_t> out;
    std::vector<std::uint8_t> buffer(chunk);
    for (int i = 0; out.size() < limit; ++i) {
        if (skipping && i % 3 == 2) {
            if (!reader->skip(chunk))
                break;
            continue;
        }
        const std::uint32_t got = reader->read(buffer.data(), chunk);
        if (got > chunk)
            fuzz::fail("a read reported more bytes than asked for");
        if (got == 0)
            break;
        out.insert(out.end(), buffer.begin(), buffer.begin() + got);
    }
    reader->getAvailableBytes();
    error = reader->hasError();
    reader->close();
    reader->release();
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::InputReader input(data, size);
    const std::uint8_t how = input.byte();
    static const std::uint32_t kChunks[] = {1, 7, 512, 4096, 65536, 100000, 3, 1 << 20};
    const std::uint32_t chunk = kChunks[how & 7];
    const bool skipping = how & 8;
    bool error = false;
    const std::vector<std::uint8_t> plain =
        inflate(input.rest(), input.restSize(), chunk, skipping, std::size_t(16) << 20, error);
    if (skipping || plain.size() >= (std::size_t(16) << 20))
        return 0;

    const std::vector<std::uint8_t> again = fuzz::deflate(plain.data(), plain.size());
    bool againError = false;
    const std::vector<std::uint8_t> back =
        inflate(again.data(), again.size(), 4096, false, std::size_t(32) << 20, againError);
    if (againError || back != plain)
        fuzz::fail("compressed data does not inflate back to what was compressed");
    return 0;
}
