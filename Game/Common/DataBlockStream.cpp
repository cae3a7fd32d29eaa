/*
 * Outgoing blocks are copied into the sender, which makes its events through makeHeader and
 * makePiece, and update moves them on. Incoming blocks are gathered one at a time: beginReceive
 * opens a block, and receivePiece appends to it until the announced length is reached. The
 * finished bytes then leave in an event, and the next block may begin.
 */
#include "Game/Common/DataBlockStream.h"

#include "Game/Common/DataBlockEvent.h"
#include "Game/Common/EventStreamManager.h"

#include <cstring>

namespace game {

namespace {

NetworkEvent* makeHeader(int blockId, int size)
{
    return new DataBlockEvent(blockId, size);
}

NetworkEvent* makePiece(const std::uint8_t* bytes, int count)
{
    return new DataBlockEvent(bytes, count);
}

} // namespace

DataBlockStream::DataBlockStream(EventStreamManager* events, bool unlimited)
    : m_events(events), m_unlimited(unlimited), m_sender(events, &makeHeader, &makePiece)
{
}

DataBlockStream::~DataBlockStream() = default;

bool DataBlockStream::queueBlock(int blockId, const void* data, int length)
{
    if (!data || length <= 0 || length > kMaxBlockBytes)
        return false;
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    m_sender.queue(blockId, std::vector<std::uint8_t>(bytes, bytes + length));
    // An unlimited stream sends at once, without waiting for the next update call.
    if (m_unlimited)
        update();
    return true;
}

void DataBlockStream::update()
{
    m_sender.update(m_unlimited);
}

bool DataBlockStream::beginReceive(int blockId, int length)
{
    // A header that arrives during a block is refused, and the block in progress goes on
    // unchanged.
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
    // The bytes held never exceed the announced length, so the difference is not negative. With
    // 100 announced and 63 held, a piece of 37 completes the block and one of 38 breaks it.
    if (count > in.length - static_cast<int>(in.data.size())) {
        // The sender broke its own announcement: the block is dropped and
        // the stream has failed.
        m_receiving.reset();
        m_failure = "a data block piece runs past the size its block announced";
        return false;
    }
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
    // The data pointer refers to the array the event itself owns, so it is valid only as long as
    // the event.
    ready->data = ready->bytes.get();
    m_receiving.reset();
    // With no event manager to post to, the event is released here.
    if (core::g_eventManager)
        core::g_eventManager->sendEvent(core::kEventCategoryNetwork, ready, 0.0f);
    else
        ready->release();
    return true;
}

} // namespace game
