#pragma once
// What the fuzz targets share: a scratch folder of the process, the file
// services the server reads its files through, zlib wrapping of input bytes,
// and a reader that turns input bytes into the choices a target makes.
//
// A target is fuzz/<name>/<name>.cpp: LLVMFuzzerTestOneInput feeds one input
// through the function the server itself calls; LLVMFuzzerInitialize, when
// defined, sets up what every input shares.

#include "IO/Input/InputFrame.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace fuzz {

// A new folder below the system's temporary folder ("qv_fuzz/<pid>_<time>"),
// made on the first call and removed when the process ends normally; folders
// of processes that no longer run are removed then too. Ends with '/'.
const std::string& scratchFolder();

// Writes the bytes as the whole file at path (a plain file of the operating
// system); aborts when that fails, since every later result would be void.
void writeFile(const std::string& path, const std::uint8_t* data, std::size_t size);
void writeFile(const std::string& path, const std::string& text);

// The system object, a settings repository and the file manager the server
// uses (disk file system, zip archive handler) with the scratch folder as its
// one search path. Made once; later calls do nothing.
void startFileServices();

// The bytes as one complete zlib stream, as the demo recorder writes it.
std::vector<std::uint8_t> deflate(const std::uint8_t* data, std::size_t size);

// Takes choices from the front of the input; the bytes left over are the
// data the target parses. Past the end every choice reads 0.
class InputReader {
public:
    InputReader(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}

    std::uint8_t byte();
    std::uint32_t u32();
    // Four bytes taken as the bits of a float: any value, not finite ones
    // included.
    float rawFloat();
    // A number in [low, high].
    int range(int low, int high);
    bool flag() { return byte() & 1; }
    // The next n bytes (fewer at the end).
    std::vector<std::uint8_t> bytes(std::size_t n);

    const std::uint8_t* rest() const { return m_data + m_position; }
    std::size_t restSize() const { return m_size - m_position; }
    bool empty() const { return m_position >= m_size; }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_position = 0;
};

// A player's input record: the 64 validity bits (8 bytes), a count (byte,
// at most 16), that many {action (byte, modulo 64), raw float}.
io::PlayerInputFrame readInputRecord(InputReader& in);

// The input split at line feeds (a final line without one included).
std::vector<std::string> splitLines(const std::uint8_t* data, std::size_t size);

// Stops the process with a message: a target found that a property that
// must hold does not (the fuzzer records it as a crash).
[[noreturn]] void fail(const char* what);

} // namespace fuzz
