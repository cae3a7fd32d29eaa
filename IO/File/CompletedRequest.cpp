/*
 * Wraps the byte count of work that has already finished in an IAsyncRequest, so code written to
 * wait on a request needs no special case.
 */
#include "IO/File/CompletedRequest.h"

namespace io {

namespace {

// Answered only by CompletedRequest, so a request can be recognised.
constexpr int kIdCompletedRequest = 0x436d5271;

class CompletedRequest final : public core::RefCounted<IAsyncRequest> {
public:
    explicit CompletedRequest(std::uint32_t bytes) : m_bytes(bytes) {}

    void* queryInterface(int id) override
    {
        if (id == core::kIdRefCounted || id == kIdAsyncRequest || id == kIdCompletedRequest)
            return static_cast<IAsyncRequest*>(this);
        return nullptr;
    }
    bool isDone() override { return true; }
    // The argument is ignored, since nothing is left to wait for.
    bool wait(int) override { return true; }
    std::uint32_t bytes() const { return m_bytes; }

private:
    std::uint32_t m_bytes;
};

} // namespace

IAsyncRequest* makeCompletedRequest(std::uint32_t bytes)
{
    return new CompletedRequest(bytes);
}

bool completedRequestBytes(IAsyncRequest* request, std::uint32_t& bytes)
{
    // The downcast below relies on this check, and a null or foreign request leaves bytes
    // untouched.
    if (!request || !request->queryInterface(kIdCompletedRequest))
        return false;
    bytes = static_cast<CompletedRequest*>(request)->bytes();
    return true;
}

} // namespace io
