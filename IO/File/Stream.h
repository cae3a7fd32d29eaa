#pragma once
// The stream interfaces through which every file, archive entry and memory
// block is read and written, and FileHandle, the small owning wrapper most
// code opens files with.
//
// All counts are bytes. A short count is the only failure sign of a read or
// a write.

#include "Core/IRefCounted.h"
#include "IO/File/IFileSystem.h"

#include <cstdint>
#include <iosfwd>
#include <string>

namespace math {
struct Vec3;
struct Vec4;
} // namespace math

namespace io {

constexpr int kIdStreamBase = 0x6317c8fe;
constexpr int kIdStream = 0x7ea9fdfd;
constexpr int kIdAsyncStream = static_cast<int>(0xb4fa63fcu);
constexpr int kIdAsyncRequest = static_cast<int>(0xeaa396fbu);

// Seek origins.
enum SeekOrigin : int {
    SeekSet = 0,
    SeekCurrent = 1,
    SeekEnd = 2,
};

class IAsyncRequest : public core::IRefCounted {
public:
    virtual bool isDone() = 0;
    // True when the request completed within the time.
    virtual bool wait(int milliseconds) = 0;

protected:
    ~IAsyncRequest() override = default;
};

class IStreamBase : public core::IRefCounted {
public:
    virtual std::uint32_t read(void* buffer, std::uint32_t n) = 0;
    virtual std::uint32_t write(const void* data, std::uint32_t n) = 0;
    virtual bool skip(std::uint32_t n) = 0;
    // Bytes between the position and the end.
    virtual std::uint32_t getAvailableBytes() = 0;
    // A second, independent stream over the same data (the caller owns it),
    // or null when the class cannot clone.
    virtual IStreamBase* clone() = 0;
    virtual bool canRead() = 0;
    virtual bool canWrite() = 0;
    // Hands buffered bytes on; false when some of them could not be written.
    virtual bool flush() = 0;
    // Finishes the stream: buffered bytes are handed on and a file written
    // to replace another takes its place. True when every byte written so
    // far reached its file; later reads and writes transfer nothing. The
    // last release closes a stream that was not closed, but can tell no one
    // when that fails.
    virtual bool close() { return flush(); }

protected:
    ~IStreamBase() override = default;
};

class IStream : public IStreamBase {
public:
    // origin: SeekSet, SeekCurrent or SeekEnd. A failure does not move.
    virtual bool seek(int origin, std::int32_t offset) = 0;
    virtual std::uint32_t getPosition() = 0;
    virtual std::uint32_t getSize() = 0;

protected:
    ~IStream() override = default;
};

class IAsyncStream : public IStreamBase {
public:
    // A request (the caller owns it) or null.
    virtual IAsyncRequest* beginRead(void* buffer, std::uint32_t offset, std::uint32_t size) = 0;
    virtual std::uint32_t endRead(IAsyncRequest* request) = 0;
    virtual IAsyncRequest* beginWrite(const void* data, std::uint32_t offset, std::uint32_t size) = 0;
    virtual std::uint32_t endWrite(IAsyncRequest* request) = 0;

protected:
    ~IAsyncStream() override = default;
};

// Owns one reference to an open stream. Files are opened through the
// FileManager singleton.
class FileHandle {
public:
    FileHandle() = default;
    // Opens at once with no flags.
    FileHandle(const std::string& path, FileOpenMode mode, FileAccess access);
    ~FileHandle();
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;

    // Releases the held stream, then opens; true when a stream was obtained.
    bool open(const std::string& path, FileOpenMode mode, FileAccess access, std::uint32_t flags = 0);
    bool isOpen() const { return m_stream != nullptr; }
    // Closes the stream when this handle holds its last reference, then
    // releases and forgets it. False when a byte written did not reach the
    // file (see IStreamBase::close); true when nothing was open.
    bool close();
    IStream* get() const { return m_stream; }

    std::uint32_t read(void* buffer, std::uint32_t n);
    std::uint32_t write(const void* data, std::uint32_t n);
    bool seek(int origin, std::int32_t offset);
    std::uint32_t getPosition();
    std::uint32_t getAvailableBytes();
    std::uint32_t getSize();

    // Typed reads and writes (little-endian); true only when every byte was
    // transferred.
    bool read(std::uint8_t& value);
    bool read(bool& value);
    bool read(std::uint16_t& value);
    bool read(std::uint32_t& value);
    bool read(std::int32_t& value);
    bool read(float& value);
    bool read(std::uint64_t& value);
    bool read(double& value);
    bool read(math::Vec3& value);
    bool read(math::Vec4& value);
    bool write(std::uint8_t value);
    bool write(bool value);
    bool write(std::uint16_t value);
    bool write(std::uint32_t value);
    bool write(std::int32_t value);
    bool write(float value);
    bool write(std::uint64_t value);
    bool write(double value);
    bool write(const math::Vec3& value);
    bool write(const math::Vec4& value);

    // The characters without terminator; true when all were written.
    bool writeString(const std::string& text);
    // 16-bit units, little-endian, no terminator or byte-order mark.
    bool writeWideString(const std::u16string& text);
    // The text collected so far; returns the bytes written.
    std::uint32_t writeText(const std::ostringstream& text);

    // Reads up to the delimiter (not stored). False, with line unchanged,
    // when nothing was stored: an empty line reads as false.
    bool readLine(std::string& line, char delimiter = '\n');
    // The same with 16-bit units; line is always assigned.
    bool readLineWide(std::u16string& line, char16_t delimiter = u'\n');

private:
    IStream* m_stream = nullptr;
};

} // namespace io
