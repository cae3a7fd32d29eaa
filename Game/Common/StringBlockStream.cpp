/*
 * Sends and reassembles short texts with a few attached values. queueString packs both into one
 * buffer for the BlockSender, which is given makeHeader and makePiece to build the events and is
 * driven by update. On the other side beginReceive must open a block before receivePiece can
 * append to it. The piece that fills the announced size turns the block into a StringReceivedEvent
 * and frees the receiver for the next one.
 */
#include "Game/Common/StringBlockStream.h"

#include "Game/Common/EventStreamManager.h"
#include "Game/Common/StringBlockEvent.h"


namespace game {

namespace {

// Writes the low byte first on any host, and getInt reverses it: 0x01020304 is stored as 04 03 02
// 01.
void putInt(std::uint8_t* p, int value)
{
    const auto v = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

int getInt(const std::uint8_t* p)
{
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= static_cast<std::uint32_t>(p[i]) << (8 * i);
    return static_cast<int>(v);
}

NetworkEvent* makeHeader(int, int size)
{
    return new StringBlockEvent(size);
}

NetworkEvent* makePiece(const std::uint8_t* bytes, int count)
{
    return new StringBlockEvent(bytes, count);
}

} // namespace

StringBlockStream::StringBlockStream(EventStreamManager* events)
    : m_events(events), m_sender(events, &makeHeader, &makePiece)
{
}

StringBlockStream::~StringBlockStream() = default;

bool StringBlockStream::queueString(int firstValue, int secondValue, int sender, const std::string& text,
                                    int thirdValue, int fourthValue)
{
    // The limit of 243 plus the 12 trailer bytes gives 255, the largest total an 8-bit header
    // length can announce.
    if (text.empty() || static_cast<int>(text.size()) > kMaxTextBytes)
        return false;
    std::vector<std::uint8_t> data(text.begin(), text.end());
    data.resize(text.size() + kTrailerBytes, 0);
    std::uint8_t* trailer = data.data() + text.size();
    putInt(trailer, firstValue);
    putInt(trailer + 4, secondValue);
    // Bytes 8 to 10 keep only the low 8 bits of their values, so 300 arrives as 44. Byte 11 stays
    // at the zero set by resize.
    trailer[8] = static_cast<std::uint8_t>(sender == -1 ? 0 : sender);
    trailer[9] = static_cast<std::uint8_t>(thirdValue);
    trailer[10] = static_cast<std::uint8_t>(fourthValue);
    m_sender.queue(0, std::move(data));
    return true;
}

void StringBlockStream::update()
{
    m_sender.update(false);
}

bool StringBlockStream::beginReceive(int totalSize)
{
    // A header that comes during a block is refused and leaves that block untouched.
    if (m_receiving || totalSize < kTrailerBytes || totalSize > kMaxTextBytes + kTrailerBytes)
        return false;
    m_receiving = std::make_unique<Incoming>();
    m_receiving->totalSize = totalSize;
    return true;
}

bool StringBlockStream::receivePiece(const void* bytes, int count, bool fromServer)
{
    if (!m_receiving || !bytes || count < 0)
        return false;
    Incoming& in = *m_receiving;
    // Compares with the room left: with 20 bytes announced and 15 held, a piece of 5 completes the
    // block and one of 6 drops it.
    if (count > in.totalSize - static_cast<int>(in.data.size())) {
        // The sender broke its own announcement: the block is dropped and
        // the stream has failed.
        m_receiving.reset();
        m_failure = "a text block piece runs past the size its block announced";
        return false;
    }
    const auto* p = static_cast<const std::uint8_t*>(bytes);
    in.data.insert(in.data.end(), p, p + count);
    if (static_cast<int>(in.data.size()) < in.totalSize)
        return true;
    const int textLength = in.totalSize - kTrailerBytes;
    const std::uint8_t* trailer = in.data.data() + textLength;
    auto* received = new StringReceivedEvent();
    received->firstValue = getInt(trailer);
    received->secondValue = getInt(trailer + 4);
    received->sender = fromServer ? trailer[8] : (m_events ? m_events->getConnectionId() : 0);
    received->thirdValue = trailer[9];
    received->text.assign(reinterpret_cast<const char*>(in.data.data()), static_cast<std::size_t>(textLength));
    received->fourthValue = trailer[10];
    received->eventId = StringReceivedEvent::kEventId;
    received->data = received;
    // trailer points into this buffer, so the values must be copied out before the reset.
    m_receiving.reset();
    if (core::g_eventManager)
        core::g_eventManager->sendEvent(core::kEventCategoryNetwork, received, 0.0f);
    else
        received->release();
    return true;
}

} // namespace game
