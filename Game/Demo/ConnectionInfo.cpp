#include "Game/Demo/ConnectionInfo.h"

#include "IO/Network/BitStream.h"

#include <algorithm>

namespace game {

namespace {

// A 16-bit length and that many bytes; false (text unchanged) when the
// length passes the limit or the stream runs out.
bool readText(net::BitStream& in, int limit, std::string& text)
{
    const std::uint32_t length = in.readUInt(16);
    if (in.hasError() || length > static_cast<std::uint32_t>(limit))
        return false;
    std::string value(length, '\0');
    if (length > 0 && !in.readBits(value.data(), length * 8))
        return false;
    text = std::move(value);
    return true;
}

void writeText(net::BitStream& out, const std::string& text, int limit)
{
    const auto length = static_cast<std::uint16_t>(std::min<std::size_t>(text.size(), static_cast<std::size_t>(limit)));
    out.writeBits(&length, 16);
    if (length > 0)
        out.writeBits(text.data(), static_cast<std::uint32_t>(length) * 8);
}

} // namespace

bool ConnectionInfo::read(const std::uint8_t* bytes, int size)
{
    // A payload no bit stream can address is no record.
    if (!bytes || size <= 0 || size > 0x1fffffff)
        return false;
    net::BitStream in(nullptr, 0);
    in.setReadBuffer(bytes, static_cast<std::uint32_t>(size));
    if (!readText(in, kMaxNameLength, m_name))
        return false;
    m_dirty = true;
    const std::int32_t profileId = in.readSignedInt(32);
    if (in.hasError())
        return false;
    m_profileId = profileId;
    if (!readText(in, kMaxTextLength, m_extraText))
        return false;
    const bool voice = in.readBool();
    if (in.hasError())
        return false;
    m_voiceOn = voice;
    return true;
}

void ConnectionInfo::pack()
{
    m_packed.assign(kMaxBytes, 0);
    net::BitStream out(m_packed.data(), static_cast<std::uint32_t>(m_packed.size()));
    writeText(out, m_name, kMaxNameLength);
    out.writeInt32(m_profileId);
    writeText(out, m_extraText, kMaxTextLength);
    out.writeBool(m_voiceOn);
    m_packed.resize((out.getLength() + 7) / 8);
    m_dirty = false;
}

const std::uint8_t* ConnectionInfo::getData()
{
    if (m_dirty)
        pack();
    return m_packed.data();
}

int ConnectionInfo::getSize()
{
    if (m_dirty)
        pack();
    return static_cast<int>(m_packed.size());
}

void ConnectionInfo::setName(const std::string& name)
{
    m_name = name;
    m_dirty = true;
}

void ConnectionInfo::setProfileId(int profileId)
{
    m_profileId = profileId;
    m_dirty = true;
}

void ConnectionInfo::setExtraText(const std::string& text)
{
    m_extraText = text;
    m_dirty = true;
}

void ConnectionInfo::setVoiceOn(bool on)
{
    m_voiceOn = on;
    m_dirty = true;
}

} // namespace game
