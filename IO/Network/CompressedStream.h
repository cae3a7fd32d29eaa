#pragma once

// A stream over another stream that deflates what is written to it or
// inflates what is read from it (zlib format, compression level 3). Demo
// recordings are written and played back through it.
//
// A reader tells the end of the compressed data from a damaged one: after a
// short read, hasError() is true when the data was corrupt or cut off, and
// false when the compressed data simply ended.

#include <cstdint>

#include "Core/IRefCounted.h"
#include "IO/File/Stream.h"

namespace net {

class InflateReader;
class DeflateWriter;

class CompressedStream : public core::RefCounted<io::IStreamBase> {
public:
    static constexpr int kModeWrite = 0;
    static constexpr int kModeRead = 1;

    // Takes a reference to the inner stream. Mode 1 makes a reader, any
    // other mode a writer. When zlib cannot be set up (or there is no inner
    // stream) the stream has neither and reads and writes nothing.
    CompressedStream(io::IStreamBase* inner, int mode);

    void* queryInterface(int interfaceId) override;

    // Decompressed bytes delivered; fewer than asked at the end of the
    // compressed data or when it is damaged (then hasError()).
    std::uint32_t read(void* buffer, std::uint32_t n) override;
    // n when every byte was taken and the compressed output reached the inner
    // stream; 0 on a zlib or inner-stream failure.
    std::uint32_t write(const void* data, std::uint32_t n) override;
    // Reads and drops n bytes in pieces of at most 512; false when a read
    // delivers nothing.
    bool skip(std::uint32_t n) override;
    // 1 while a reader still has data to deliver, else 0. It looks ahead in
    // the compressed data, so it answers 0 right after the last byte even
    // when the trailer has not been read yet (then, or on damaged data,
    // hasError() tells the two apart).
    std::uint32_t getAvailableBytes() override;
    // A compressed stream cannot be cloned.
    io::IStreamBase* clone() override { return nullptr; }
    bool canRead() override;
    bool canWrite() override;
    // Output is handed on as zlib produces it; nothing is held back here.
    // False once the stream has failed.
    bool flush() override;

    // Finishes the compressed data of a writer (the zlib stream is complete
    // after this) and closes the inner stream it wrote to (so a file's
    // commit is part of the answer); ends a reader. The inner stream stays
    // referenced until the last release. True when nothing failed at any
    // point. Later calls do nothing and answer the same.
    bool close() override;
    // A zlib error, damaged or truncated compressed data, or an inner stream
    // that took fewer bytes than given.
    bool hasError() const { return m_failed; }
    int getMode() const { return m_mode; }

protected:
    ~CompressedStream() override;

private:
    int m_mode;
    io::IStreamBase* m_inner;
    InflateReader* m_reader = nullptr;
    DeflateWriter* m_writer = nullptr;
    bool m_failed = false;
};

} // namespace net
