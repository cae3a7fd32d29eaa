/*
 * Fills buffers from a stream in pieces of at most 64 KiB, so that memory grows with the bytes
 * that really arrive. readToEnd builds on readUpTo; a short read does not end the loops, a read of
 * 0 does.
 */
#include "IO/File/StreamReading.h"

#include "IO/File/Stream.h"

#include <algorithm>

namespace io {

void readUpTo(IStreamBase& stream, std::size_t maxBytes, std::vector<std::uint8_t>& out)
{
    out.clear();
    while (out.size() < maxBytes) {
        const std::size_t have = out.size();
        const std::size_t piece = std::min(kStreamReadPiece, maxBytes - have);
        out.resize(have + piece);
        const std::uint32_t got = stream.read(out.data() + have, static_cast<std::uint32_t>(piece));
        // Cut back to what arrived: 100 bytes read into a 65536-byte piece leave have + 100.
        out.resize(have + got);
        if (got == 0)
            break;
    }
}

ReadToEndResult readToEnd(IStreamBase& stream, std::size_t maxBytes, std::vector<std::uint8_t>& out)
{
    // One byte past the cap tells a stream at the cap from one beyond it.
    readUpTo(stream, maxBytes + 1, out);
    if (out.size() > maxBytes) {
        out.clear();
        // clear keeps the capacity; this asks for the memory to be returned.
        out.shrink_to_fit();
        return ReadToEndResult::TooLarge;
    }
    return ReadToEndResult::Complete;
}

bool readExactly(IStreamBase& stream, std::size_t length, std::string& out)
{
    out.clear();
    while (out.size() < length) {
        const std::size_t have = out.size();
        const std::size_t piece = std::min(kStreamReadPiece, length - have);
        out.resize(have + piece);
        const std::uint32_t got = stream.read(out.data() + have, static_cast<std::uint32_t>(piece));
        out.resize(have + got);
        if (got == 0) {
            out.clear();
            return false;
        }
    }
    return true;
}

} // namespace io
