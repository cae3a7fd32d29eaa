#pragma once
// A stream that turns small reads and writes on an inner stream into
// buffer-sized ones.

#include "IO/File/Stream.h"

namespace io {

constexpr int kIdBufferedStream = static_cast<int>(0xb78360fcu);
constexpr const char* kClassBufferedStream = "vosk.zum.io.Stream.Buffered";
constexpr int kClassIdBufferedStream = static_cast<int>(0xffb8f1fau);

class IBufferedStream : public IStreamBase {
public:
    // Flushes, then holds the new inner stream (one reference).
    virtual void setStream(IStreamBase* stream) = 0;
    virtual IStreamBase* getStream() = 0;
    // Sets both buffer sizes (before first use).
    virtual void setBufferSize(std::uint32_t size) = 0;
    virtual std::uint32_t getBufferSize() = 0;

protected:
    ~IBufferedStream() override = default;
};

class BufferedStream final : public IBufferedStream, public IStream, public IAsyncStream {
public:
    static constexpr std::uint32_t kDefaultBufferSize = 65536;

    BufferedStream() = default;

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
    // False once a write of buffered bytes to the inner stream fell short:
    // the stream has then failed and takes no more bytes.
    bool flush() override;
    // Flushes, then closes the inner stream.
    bool close() override;

    bool seek(int origin, std::int32_t offset) override;
    std::uint32_t getPosition() override;
    std::uint32_t getSize() override;

    void setStream(IStreamBase* stream) override;
    IStreamBase* getStream() override;
    void setBufferSize(std::uint32_t size) override;
    std::uint32_t getBufferSize() override;

    IAsyncRequest* beginRead(void* buffer, std::uint32_t offset, std::uint32_t size) override;
    std::uint32_t endRead(IAsyncRequest* request) override;
    IAsyncRequest* beginWrite(const void* data, std::uint32_t offset, std::uint32_t size) override;
    std::uint32_t endWrite(IAsyncRequest* request) override;

private:
    ~BufferedStream() override;
    void releaseInner();
    void emptyReadBuffer() { m_readFill = m_readCursor = 0; }
    // Writes the buffered bytes to the inner stream; false when it took
    // fewer (the stream has then failed and the rest is dropped).
    bool flushBuffer();

    int m_refCount = 1;
    IStreamBase* m_stream = nullptr;
    IStream* m_innerStream = nullptr;
    IAsyncStream* m_innerAsync = nullptr;
    std::uint32_t m_readBufferSize = kDefaultBufferSize;
    std::uint32_t m_readFill = 0;
    std::uint32_t m_readCursor = 0;
    unsigned char* m_readBuffer = nullptr;
    std::uint32_t m_writeBufferSize = kDefaultBufferSize;
    std::uint32_t m_writeFill = 0;
    unsigned char* m_writeBuffer = nullptr;
    bool m_writeFailed = false;
    bool m_closed = false;
};

void* createBufferedStream(int interfaceId, core::IRefCounted* outer);

} // namespace io
