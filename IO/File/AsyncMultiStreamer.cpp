/*
 * Runs lists of reads and writes on an asynchronous stream, one operation at a time. A caller
 * creates a request, adds operations, starts it and then relies on update, which polls each listed
 * request so that it collects a finished operation and begins the next. Operations advance only
 * inside start and update, so a chain stands still if update is not called. Reference counts
 * decide how long a request stays listed.
 */
#include "IO/File/AsyncMultiStreamer.h"

#include "Core/ClassManager.h"

#include <algorithm>

namespace io {

IAsyncMultiStreamer* g_asyncMultiStreamer = nullptr;

namespace {

class MultiStreamRequest final : public core::RefCounted<IMultiStreamRequest> {
public:
    explicit MultiStreamRequest(IAsyncStream* stream) : m_stream(stream)
    {
        if (m_stream)
            m_stream->addRef();
    }

    void* queryInterface(int id) override
    {
        if (id == core::kIdRefCounted || id == kIdMultiStreamRequest || id == kIdAsyncRequest)
            return static_cast<IMultiStreamRequest*>(this);
        return nullptr;
    }

    // m_current is -1 before the start as well as after the end, and m_started tells the two
    // apart. A chain that stopped because the stream could not begin an operation also counts as
    // done.
    bool isDone() override { return m_started && m_current < 0; }
    // Does not block; completion is seen through isDone while update keeps running.
    bool wait(int) override { return false; }

    bool start() override
    {
        if (m_operations.empty() || m_started)
            return false;
        // Set before the first operation is issued. True is returned even if the stream refuses
        // that operation, in which case isDone is true at once.
        m_started = true;
        issue(0);
        return true;
    }

    int addRead(void* buffer, std::uint32_t offset, std::uint32_t size) override
    {
        return add(buffer, offset, size, true);
    }
    int addWrite(const void* buffer, std::uint32_t offset, std::uint32_t size) override
    {
        return add(const_cast<void*>(buffer), offset, size, false);
    }
    int getOperationCount() override { return static_cast<int>(m_operations.size()); }
    bool isOperationDone(int index) override
    {
        // The pending request is kept after its bytes are collected, so a finished operation still
        // answers true, while one not yet issued has none and answers false.
        return valid(index) && m_operations[index].pending && m_operations[index].pending->isDone();
    }
    std::uint32_t getOperationBytes(int index) override { return valid(index) ? m_operations[index].bytes : 0; }

    // Collects finished operations and issues the next ones.
    void poll()
    {
        // One call can pass several operations: if 0 and 1 have both completed by the time they
        // are checked, it collects both and leaves 2 running.
        while (m_current >= 0) {
            Operation& operation = m_operations[m_current];
            if (!operation.pending || !operation.pending->isDone())
                return;
            // The byte count is stored here, so getOperationBytes gives 0 until the operation has
            // been collected.
            operation.bytes = operation.isRead ? m_stream->endRead(operation.pending)
                                               : m_stream->endWrite(operation.pending);
            const int next = m_current + 1;
            if (next >= static_cast<int>(m_operations.size())) {
                m_current = -1;
                return;
            }
            if (!issueOnly(next))
                return;
        }
    }

private:
    struct Operation {
        IAsyncRequest* pending = nullptr;
        void* buffer = nullptr;
        std::uint32_t offset = 0;
        std::uint32_t size = 0;
        std::uint32_t bytes = 0;
        bool isRead = true;
    };

    ~MultiStreamRequest() override
    {
        // The operation requests are released before the stream that made them.
        for (Operation& operation : m_operations) {
            if (operation.pending)
                operation.pending->release();
        }
        if (m_stream)
            m_stream->release();
    }

    bool valid(int index) const { return index >= 0 && index < static_cast<int>(m_operations.size()); }

    int add(void* buffer, std::uint32_t offset, std::uint32_t size, bool isRead)
    {
        // Refusing additions after the start keeps the vector from reallocating while poll and
        // issueOnly hold references into it.
        if (m_started)
            return -1;
        Operation operation;
        operation.buffer = buffer;
        operation.offset = offset;
        operation.size = size;
        operation.isRead = isRead;
        m_operations.push_back(operation);
        return static_cast<int>(m_operations.size()) - 1;
    }

    // Issues operation i; the chain stops (index -1) when the stream cannot
    // start it.
    bool issueOnly(int i)
    {
        Operation& operation = m_operations[i];
        IAsyncRequest* request = nullptr;
        if (m_stream)
            request = operation.isRead ? m_stream->beginRead(operation.buffer, operation.offset, operation.size)
                                       : m_stream->beginWrite(operation.buffer, operation.offset, operation.size);
        if (operation.pending)
            operation.pending->release();
        operation.pending = request;
        m_current = request ? i : -1;
        return request != nullptr;
    }

    void issue(int i)
    {
        // Polling at once collects an operation that completed during its begin call. poll itself
        // uses issueOnly, so a long chain loops rather than recurses.
        if (issueOnly(i))
            poll();
    }

    std::vector<Operation> m_operations;
    IAsyncStream* m_stream;
    bool m_started = false;
    int m_current = -1;
};

} // namespace

void* AsyncMultiStreamer::queryInterface(int interfaceId)
{
    if (interfaceId == core::kIdRefCounted || interfaceId == kIdAsyncMultiStreamer)
        return static_cast<IAsyncMultiStreamer*>(this);
    return nullptr;
}

IMultiStreamRequest* AsyncMultiStreamer::createRequest(IAsyncStream* stream)
{
    auto* request = new MultiStreamRequest(stream);
    // This second reference belongs to the list; the first goes to the caller.
    request->addRef();
    m_requests.push_back(request);
    return request;
}

int AsyncMultiStreamer::removeRequest(IMultiStreamRequest* request)
{
    auto found = std::find(m_requests.begin(), m_requests.end(), request);
    // The reference is dropped only if the request was listed, so a repeated removal does not
    // release it twice.
    if (found != m_requests.end()) {
        m_requests.erase(found);
        request->release();
    }
    return 0;
}

AsyncMultiStreamer::~AsyncMultiStreamer()
{
    // Requests still held by callers survive this, but nothing polls them any longer.
    for (IMultiStreamRequest* request : m_requests)
        request->release();
}

void AsyncMultiStreamer::update()
{
    // A request whose owner let go is taken off the list.
    for (auto it = m_requests.begin(); it != m_requests.end();) {
        // A count of one means that only the list's reference is left. The request is dropped even
        // if its chain is unfinished, and no further operations are issued.
        if ((*it)->getRefCount() == 1) {
            (*it)->release();
            it = m_requests.erase(it);
            continue;
        }
        // The cast holds because createRequest alone fills the list, with MultiStreamRequest
        // objects.
        static_cast<MultiStreamRequest*>(*it)->poll();
        ++it;
    }
}

void* createAsyncMultiStreamer(int interfaceId, core::IRefCounted* outer)
{
    return core::createInstance<AsyncMultiStreamer>(interfaceId, outer);
}

} // namespace io
