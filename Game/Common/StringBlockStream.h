#pragma once
// Cuts string blocks (a text and a 12-byte trailer of values) into header
// and piece events for a connection's event stream, and puts a received
// block together again; a complete block is posted as the engine event
// ECNetworkNEStringReceived.

#include "Core/EventManager.h"
#include "Game/Common/BlockSender.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace game {

class EventStreamManager;

// Posted on channel 6 with id 11.
class StringReceivedEvent final : public core::Event {
public:
    static constexpr int kEventId = 11;
    int getEventId() override { return kEventId; }

    int firstValue = 0;
    int secondValue = 0;
    int sender = 0;
    int thirdValue = 0;
    std::string text;
    int fourthValue = 0;
};

class StringBlockStream {
public:
    static constexpr int kTrailerBytes = 12;
    static constexpr int kMaxTextBytes = 255 - kTrailerBytes; // 243

    explicit StringBlockStream(EventStreamManager* events);
    virtual ~StringBlockStream();
    StringBlockStream(const StringBlockStream&) = delete;
    StringBlockStream& operator=(const StringBlockStream&) = delete;

    // False for an empty text or one longer than 243 bytes. A sender of -1
    // travels as 0.
    virtual bool queueString(int firstValue, int secondValue, int sender, const std::string& text, int thirdValue,
                             int fourthValue);
    virtual void update();
    // False while a block is being received or for a total size below 12.
    virtual bool beginReceive(int totalSize);
    // False without a block in progress or for bytes past its size. On the
    // server (fromServer false) the sender is the connection's id.
    virtual bool receivePiece(const void* bytes, int count, bool fromServer);

    int getQueuedCount() const { return m_sender.getQueuedCount(); }
    bool isReceiving() const { return m_receiving != nullptr; }
    // Why the incoming stream broke ("" while it has not), and cleared: a
    // piece that runs past the size its block announced.
    std::string takeFailure() { return std::move(m_failure); }

private:
    struct Incoming {
        int totalSize = 0;
        std::vector<std::uint8_t> data;
    };

    EventStreamManager* m_events;
    BlockSender m_sender;
    std::unique_ptr<Incoming> m_receiving;
    std::string m_failure;
};

} // namespace game
