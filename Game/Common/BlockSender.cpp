/*
 * Feeds queued data blocks to an event stream a little at a time. A block moves from the queue to
 * the sending slot, its header goes first, and its sent count carries the position from one update
 * to the next, so blocks never interleave.
 */
#include "Game/Common/BlockSender.h"

#include "Game/Common/EventStreamManager.h"
#include "Game/Common/NetworkEvent.h"

#include <algorithm>

namespace game {

BlockSender::BlockSender(EventStreamManager* events, HeaderMaker header, PieceMaker piece)
    : m_events(events), m_header(header), m_piece(piece)
{
}

void BlockSender::queue(int blockId, std::vector<std::uint8_t> data)
{
    auto block = std::make_unique<Block>();
    block->blockId = blockId;
    block->data = std::move(data);
    m_queue.push_back(std::move(block));
}

void BlockSender::send(NetworkEvent* event)
{
    if (m_events)
        m_events->queueEvent(event);
    // The maker's reference is dropped here even when there is no stream to take the event.
    event->release();
}

void BlockSender::update(bool unlimited)
{
    // 1.
    if (!m_sending) {
        if (m_queue.empty())
            return;
        m_sending = std::move(m_queue.front());
        m_queue.pop_front();
    }
    Block& b = *m_sending;
    const int size = static_cast<int>(b.data.size());
    // 2.
    if (!b.headerSent) {
        send(m_header(b.blockId, size));
        b.headerSent = true;
    }
    // 3.
    for (int pieces = 0; b.sent < size && (unlimited || pieces < kPiecesPerUpdate); ++pieces) {
        const int n = std::min(kPieceBytes, size - b.sent);
        send(m_piece(b.data.data() + b.sent, n));
        b.sent += n;
    }
    // 4.
    if (b.sent >= size)
        m_sending.reset();
}

} // namespace game
