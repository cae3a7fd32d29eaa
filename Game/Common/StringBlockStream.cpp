#include "Game/Common/StringBlockStream.h"

#include "Game/Common/EventStreamManager.h"
#include "Game/Common/StringBlockEvent.h"

#include <algorithm>

namespace game {

namespace {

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

} // namespace

StringBlockStream::StringBlockStream(EventStreamManager* events) : m_events(events) {}

StringBlockStream::~StringBlockStream() = default;

bool StringBlockStream::queueString(int firstValue, int secondValue, int sender, const std::string& text,
                                    int thirdValue, int fourthValue)
{
    if (text.empty() || static_cast<int>(text.size()) > kMaxTextBytes)
        return false;
    auto block = std::make_unique<Block>();
    block->totalSize = static_cast<int>(text.size()) + kTrailerBytes;
    block->data.assign(text.begin(), text.end());
    block->data.resize(static_cast<std::size_t>(block->totalSize), 0);
    std::uint8_t* trailer = block->data.data() + text.size();
    putInt(trailer, firstValue);
    putInt(trailer + 4, secondValue);
    trailer[8] = static_cast<std::uint8_t>(sender == -1 ? 0 : sender);
    trailer[9] = static_cast<std::uint8_t>(thirdValue);
    trailer[10] = static_cast<std::uint8_t>(fourthValue);
    m_queue.push_back(std::move(block));
    return true;
}

void StringBlockStream::update()
{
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
    if (!b.headerSent) {
        queue(new StringBlockEvent(b.totalSize));
        b.headerSent = true;
    }
    for (int pieces = 0; b.sent < b.totalSize && pieces < kPiecesPerUpdate; ++pieces) {
        const int n = std::min(kPieceBytes, b.totalSize - b.sent);
        queue(new StringBlockEvent(b.data.data() + b.sent, n));
        b.sent += n;
    }
    if (b.sent >= b.totalSize)
        m_sending.reset();
}

bool StringBlockStream::beginReceive(int totalSize)
{
    if (m_receiving || totalSize < kTrailerBytes || totalSize > kMaxTextBytes + kTrailerBytes)
        return false;
    m_receiving = std::make_unique<Block>();
    m_receiving->totalSize = totalSize;
    return true;
}

bool StringBlockStream::receivePiece(const void* bytes, int count, bool fromServer)
{
    if (!m_receiving || !bytes || count < 0)
        return false;
    Block& in = *m_receiving;
    if (count > in.totalSize - static_cast<int>(in.data.size()))
        return false;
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
    m_receiving.reset();
    if (core::g_eventManager)
        core::g_eventManager->sendEvent(core::kEventCategoryNetwork, received, 0.0f);
    else
        received->release();
    return true;
}

} // namespace game
