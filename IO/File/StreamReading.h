#pragma once
// Reading outside data whose size a stream or a record only declares.
//
// An archive entry, a file header or a length field may claim any size; a
// buffer never takes its size from such a claim. These readers grow their
// buffer as bytes arrive, in pieces, up to a cap the caller gives for its
// kind of data, and the stream's real end decides.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace io {

class IStreamBase;

// Piece size of the readers below.
constexpr std::size_t kStreamReadPiece = 64 * 1024;

enum class ReadToEndResult {
    Complete, // the stream ended within the cap; out holds all of it
    TooLarge, // the stream holds more than maxBytes; out is emptied
};

// Reads from the stream's position, in pieces, until it ends or maxBytes were
// read (what follows stays in the stream).
void readUpTo(IStreamBase& stream, std::size_t maxBytes, std::vector<std::uint8_t>& out);

// Reads from the stream's position to its end, in pieces.
ReadToEndResult readToEnd(IStreamBase& stream, std::size_t maxBytes, std::vector<std::uint8_t>& out);

// Reads exactly length bytes, growing out as they arrive. False (out emptied)
// when the stream ends first.
bool readExactly(IStreamBase& stream, std::size_t length, std::string& out);

} // namespace io
