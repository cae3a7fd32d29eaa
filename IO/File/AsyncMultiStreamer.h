#pragma once
// Runs chains of asynchronous reads and writes on streams that offer
// IAsyncStream: each request issues its operations in order, advanced by the
// streamer's update.

#include "IO/File/Stream.h"

#include <vector>

namespace io {

constexpr int kIdAsyncMultiStreamer = 0x050f1a00;
constexpr int kIdMultiStreamRequest = static_cast<int>(0x919274fdu);
constexpr const char* kClassAsyncMultiStreamer = "vosk.zum.io.AsyncMultiStreamer.Standard";
constexpr int kClassIdAsyncMultiStreamer = static_cast<int>(0xab8d45fcu);

class IMultiStreamRequest : public IAsyncRequest {
public:
    virtual bool start() = 0;
    // The operation index, or -1 once started.
    virtual int addRead(void* buffer, std::uint32_t offset, std::uint32_t size) = 0;
    virtual int addWrite(const void* buffer, std::uint32_t offset, std::uint32_t size) = 0;
    virtual int getOperationCount() = 0;
    virtual bool isOperationDone(int index) = 0;
    virtual std::uint32_t getOperationBytes(int index) = 0;

protected:
    ~IMultiStreamRequest() override = default;
};

class IAsyncMultiStreamer : public core::IRefCounted {
public:
    // A request over the stream; the caller owns the returned reference. The
    // streamer's list keeps a reference of its own, so a request released by
    // its owner without removeRequest is never touched after it is gone.
    virtual IMultiStreamRequest* createRequest(IAsyncStream* stream) = 0;
    // Takes the request off the list (dropping the list's reference, never
    // the owner's). Returns 0.
    virtual int removeRequest(IMultiStreamRequest* request) = 0;
    virtual void update() = 0;

protected:
    ~IAsyncMultiStreamer() override = default;
};

class AsyncMultiStreamer final : public core::RefCounted<IAsyncMultiStreamer> {
public:
    void* queryInterface(int interfaceId) override;
    IMultiStreamRequest* createRequest(IAsyncStream* stream) override;
    int removeRequest(IMultiStreamRequest* request) override;
    void update() override;

private:
    ~AsyncMultiStreamer() override;

    std::vector<IMultiStreamRequest*> m_requests;
};

void* createAsyncMultiStreamer(int interfaceId, core::IRefCounted* outer);

// The named singleton "AsyncMultiStreamer" (null until it is created).
extern IAsyncMultiStreamer* g_asyncMultiStreamer;

} // namespace io
