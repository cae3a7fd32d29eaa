/*
 * Keeps two texts and turns them into a length-prefixed byte form and back. Setters and a
 * successful read only mark the bytes stale; the next request for data or size rebuilds them.
 */
#include "Game/GameServer/TwoStringMessage.h"

#include "IO/Network/BitStream.h"

#include <algorithm>

namespace game {

namespace {

void twoStringWrite(net::BitStream& bits, const std::string& text)
{
    // Without the cap the cast would wrap: 300 would be sent as 44.
    const std::size_t length = std::min(text.size(), TwoStringMessage::kMaxTextLength);
    const std::uint8_t lengthByte = static_cast<std::uint8_t>(length);
    bits.writeBits(&lengthByte, 8);
    for (std::size_t k = 0; k < length; ++k) {
        const std::uint8_t c = static_cast<std::uint8_t>(text[k]);
        bits.writeBits(&c, 8);
    }
}

bool twoStringRead(net::BitStream& bits, std::string& text)
{
    // The length is at most 255, so the last byte stays zero and ends the text.
    char buffer[256] = {};
    const std::uint32_t length = bits.readUInt(8);
    for (std::uint32_t k = 0; k < length && !bits.hasError(); ++k)
        buffer[k] = static_cast<char>(bits.readUInt(8));
    if (bits.hasError())
        return false;
    text = buffer;
    return true;
}

} // namespace

void TwoStringMessage::setFirst(const std::string& text)
{
    m_first = text;
    m_dirty = true;
}

void TwoStringMessage::setSecond(const std::string& text)
{
    m_second = text;
    m_dirty = true;
}

void TwoStringMessage::rebuild()
{
    // Back to full size, since the previous rebuild shrank it.
    m_bytes.assign(kMaxBytes, 0);
    net::BitStream bits(m_bytes.data(), static_cast<std::uint32_t>(m_bytes.size()));
    twoStringWrite(bits, m_first);
    twoStringWrite(bits, m_second);
    // Bits rounded up to bytes: "ab" and "" take 8+16+8 = 32 bits, so 4 bytes.
    m_bytes.resize((bits.getWritePosition() + 7) / 8);
    m_dirty = false;
}

const std::uint8_t* TwoStringMessage::getData()
{
    if (m_dirty)
        rebuild();
    return m_bytes.data();
}

std::size_t TwoStringMessage::getSize()
{
    if (m_dirty)
        rebuild();
    return m_bytes.size();
}

bool TwoStringMessage::read(net::BitStream& bits)
{
    // Locals keep both members intact if the second text fails.
    std::string first;
    std::string second;
    if (!twoStringRead(bits, first) || !twoStringRead(bits, second))
        return false;
    m_first = std::move(first);
    m_second = std::move(second);
    m_dirty = true;
    return true;
}

} // namespace game
