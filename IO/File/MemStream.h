#pragma once
// A stream over a growing block of memory.

#include "IO/File/Stream.h"

namespace io {

constexpr int kIdMemStream = static_cast<int>(0x9f3e9ffcu);
// A second id the memory stream answers with itself.
constexpr int kIdMemStreamAlt = static_cast<int>(0xd9ebe2fbu);
constexpr const char* kClassMemStream = "vosk.zum.io.Stream.Memory";
constexpr int kClassIdMemStream = static_cast<int>(0x80619afdu);

// The seek rule shared by the memory and buffered streams: moves position
// within [0, size]; a failure leaves it unchanged.
bool streamSeek(int origin, std::int32_t offset, std::uint32_t size, std::uint32_t& position);

class IMemStream : public IStream {
public:
    virtual unsigned char* getData() = 0;
    // Grows the block when needed (new bytes are zero); the position is cut
    // to the new size.
    virtual void setSize(std::uint32_t size) = 0;
    // Size and position 0; the block stays. Returns 0.
    virtual int clear() = 0;
    // 0 = unlimited. A write that would pass the maximum writes nothing.
    virtual void setMaxSize(std::uint32_t size) = 0;
    virtual std::uint32_t getMaxSize() = 0;

protected:
    ~IMemStream() override = default;
};

class MemStream final : public IMemStream, public IAsyncStream {
public:
    MemStream() = default;

    int addRef() override;
    int getRefCount() override;
    int release() override;
    void* queryInterface(int interfaceId) override;

    std::uint32_t read(void* buffer, std::uint32_t n) override;
    std::uint32_t write(const void* data, std::uint32_t n) override;
    bool skip(std::uint32_t n) override;
    std::uint32_t getAvailableBytes() override;
    IStreamBase* clone() override;
    bool canRead() override;
    bool canWrite() override;
    bool flush() override;

    bool seek(int origin, std::int32_t offset) override;
    std::uint32_t getPosition() override;
    std::uint32_t getSize() override;

    unsigned char* getData() override;
    void setSize(std::uint32_t size) override;
    int clear() override;
    void setMaxSize(std::uint32_t size) override;
    std::uint32_t getMaxSize() override;

    // Completed at once. Transfers are kept inside the block: a read stops
    // at the end of the data, a write at the end of the block.
    IAsyncRequest* beginRead(void* buffer, std::uint32_t offset, std::uint32_t size) override;
    std::uint32_t endRead(IAsyncRequest* request) override;
    IAsyncRequest* beginWrite(const void* data, std::uint32_t offset, std::uint32_t size) override;
    std::uint32_t endWrite(IAsyncRequest* request) override;

private:
    ~MemStream() override;
    bool reserve(std::uint64_t capacity);

    int m_refCount = 1;
    unsigned char* m_data = nullptr;
    std::uint32_t m_size = 0;
    std::uint32_t m_capacity = 0;
    std::uint32_t m_position = 0;
    std::uint32_t m_maxSize = 0;
};

// The class factory.
void* createMemStream(int interfaceId, core::IRefCounted* outer);
// A new memory stream (count 1), through the class manager when it knows
// the class.
IMemStream* newMemStream();

} // namespace io
