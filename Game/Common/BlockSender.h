#pragma once
// The sending half of the block streams: a queue of blocks, each cut into a
// header event and piece events of at most 63 bytes for a connection's event
// stream, three pieces per update unless every piece goes at once.

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

namespace game {

class EventStreamManager;
class NetworkEvent;

class BlockSender {
public:
    static constexpr int kPieceBytes = 63;
    static constexpr int kPiecesPerUpdate = 3;

    // Events with one reference for the sender.
    using HeaderMaker = NetworkEvent* (*)(int blockId, int size);
    using PieceMaker = NetworkEvent* (*)(const std::uint8_t* bytes, int count);

    BlockSender(EventStreamManager* events, HeaderMaker header, PieceMaker piece);

    void queue(int blockId, std::vector<std::uint8_t> data);
    // 1. takes the oldest block when none is being sent; 2. queues its header
    // once; 3. queues pieces; 4. forgets the block once every byte is queued.
    void update(bool unlimited);
    int getQueuedCount() const { return static_cast<int>(m_queue.size()) + (m_sending ? 1 : 0); }

private:
    struct Block {
        int blockId = 0;
        int sent = 0;
        bool headerSent = false;
        std::vector<std::uint8_t> data;
    };
    void send(NetworkEvent* event);

    EventStreamManager* m_events;
    HeaderMaker m_header;
    PieceMaker m_piece;
    std::deque<std::unique_ptr<Block>> m_queue;
    std::unique_ptr<Block> m_sending;
};

} // namespace game
