#include "Game/Common/DataBlockStream.h"

#include "Game/Common/DataBlockEvent.h"
#include "Game/Common/EventStreamManager.h"

#include <algorithm>
#include <cstring>

namespace game {

DataBlockStream::DataBlockStream(EventStreamManager* events, bool unlimited) : m_events(events), m_unlimited(unlimited)
{
}

DataBlockStream::~DataBlockStream() = default;

bool DataBlockStream::queueBlock(int blockId, const void* data, int length)
{
    if (!data || length <= 0 || length > kMaxBlockBytes)
        return false;
    auto block = std::make_unique<Block>();
    block->blockId = blockId;
    block->length = length;
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    block->data.assign(bytes, bytes + length);
    m_queue.push_back(std::move(block));
    if (m_unlimited)
        update();
    return true;
}

void DataBlockStream::update()
{
    // 1.
    if (!m_sending) {
        if (m_queue.empty())
            return;
        m_sending = std::move(m_queue.front());
        m_queue.pop_front();
    }
    Block& b = *m_sending;
    auto queue = [this](NetworkEvent* e) {
        if (m_events)
            m_events->queueEvent(e);
        e->release();
    };
    // 2.
    if (!b.headerSent) {
        queue(new DataBlockEvent(b.blockId, b.length));
        b.headerSent = true;
    }
    // 3.
    for (int pieces = 0; b.sent < b.length && (m_unlimited || pieces < kPiecesPerUpdate); ++pieces) {
        const int n = std::min(kPieceBytes, b.length - b.sent);
        queue(new DataBlockEvent(b.data.data() + b.sent, n));
        b.sent += n;
    }
    // 4.
    if (b.sent >= b.length)
        m_sending.reset();
}

bool DataBlockStream::beginReceive(int blockId, int length)
{
    if (m_receiving)
        return false;
    if (length <= 0 || length > kMaxBlockBytes)
        return false;
    m_receiving = std::make_unique<Incoming>();
    m_receiving->blockId = blockId;
    m_receiving->length = length;
    return true;
}

bool DataBlockStream::receivePiece(const void* bytes, int count)
{
    if (!m_receiving || !bytes || count < 0)
        return false;
    Incoming& in = *m_receiving;
    if (count > in.length - static_cast<int>(in.data.size()))
        return false;
    const auto* p = static_cast<const std::uint8_t*>(bytes);
    in.data.insert(in.data.end(), p, p + count);
    if (static_cast<int>(in.data.size()) < in.length)
        return true;
    auto* ready = new DataBlockReadyEvent();
    ready->connectionId = m_events ? m_events->getConnectionId() : 0;
    ready->blockId = in.blockId;
    ready->length = in.length;
    ready->bytes = std::make_unique<std::uint8_t[]>(static_cast<std::size_t>(in.length));
    std::memcpy(ready->bytes.get(), in.data.data(), in.data.size());
    ready->eventId = DataBlockReadyEvent::kEventId;
    ready->data = ready->bytes.get();
    m_receiving.reset();
    if (core::g_eventManager)
        core::g_eventManager->sendEvent(core::kEventCategoryNetwork, ready, 0.0f);
    else
        ready->release();
    return true;
}

} // namespace game
