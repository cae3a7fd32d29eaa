#pragma once
// Cuts data blocks into header and piece events for a connection's event
// stream, and puts a received block together again; a complete block is
// posted as the engine event ECNetworkNEDataBlockReady.

#include "Core/EventManager.h"
#include "Game/Common/BlockSender.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace game {

class EventStreamManager;

// Posted on channel 6 with id 1; owns the block's bytes.
class DataBlockReadyEvent final : public core::Event {
public:
    static constexpr int kEventId = 1;
    int getEventId() override { return kEventId; }

    int connectionId = 0;
    int blockId = 0;
    int length = 0;
    std::unique_ptr<std::uint8_t[]> bytes;
};

class DataBlockStream {
public:
    // The largest block a receiver accepts; the biggest the server sends is
    // the map list.
    static constexpr int kMaxBlockBytes = 65536;

    // unlimited: every piece of a block is queued at once (demo recording).
    DataBlockStream(EventStreamManager* events, bool unlimited);
    virtual ~DataBlockStream();
    DataBlockStream(const DataBlockStream&) = delete;
    DataBlockStream& operator=(const DataBlockStream&) = delete;

    // False for null data, a length of 0 or one above the cap.
    virtual bool queueBlock(int blockId, const void* data, int length);
    // Queues the header and up to three pieces of the block being sent.
    virtual void update();
    // False while a block is being received or for a length the receiver
    // does not take (0 or above the cap).
    virtual bool beginReceive(int blockId, int length);
    // False without a block in progress or for bytes past its length.
    virtual bool receivePiece(const void* bytes, int count);

    int getQueuedCount() const { return m_sender.getQueuedCount(); }
    bool isReceiving() const { return m_receiving != nullptr; }
    // Why the incoming stream broke ("" while it has not), and cleared: a
    // piece that runs past the size its block announced.
    std::string takeFailure() { return std::move(m_failure); }

private:
    struct Incoming {
        int blockId = 0;
        int length = 0;
        std::vector<std::uint8_t> data;
    };

    EventStreamManager* m_events;
    bool m_unlimited;
    BlockSender m_sender;
    std::unique_ptr<Incoming> m_receiving;
    std::string m_failure;
};

} // namespace game
