/*
 * Turns a player's details into a packed bit record and back. The setters and read mark the packed
 * copy stale, and getData and getSize pack anew when it is. The pointer from getData points into
 * the object's own vector and holds until the next packing.
 */
#include "Game/Demo/ConnectionInfo.h"

#include "Game/Common/BlockText.h"
#include "IO/Network/BitStream.h"

#include <algorithm>

namespace game {

bool ConnectionInfo::read(const std::uint8_t* bytes, int size)
{
    // A payload no bit stream can address is no record.
    if (!bytes || size <= 0 || size > 0x1fffffff)
        return false;
    net::BitStream in(nullptr, 0);
    in.setReadBuffer(bytes, static_cast<std::uint32_t>(size));
    if (!readBlockText(in, m_name, kMaxNameLength))
        return false;
    // Set this early because the name has changed even if a later field fails.
    m_dirty = true;
    // Held in a local until the error check, so a cut-off record leaves the old id.
    const std::int32_t profileId = in.readSignedInt(32);
    if (in.hasError())
        return false;
    m_profileId = profileId;
    if (!readBlockText(in, m_extraText, kMaxTextLength))
        return false;
    const bool voice = in.readBool();
    if (in.hasError())
        return false;
    m_voiceOn = voice;
    return true;
}

void ConnectionInfo::pack()
{
    // Starts at full size and zeroed. Texts over the limit are cut in the record, not in the
    // fields.
    m_packed.assign(kMaxBytes, 0);
    net::BitStream out(m_packed.data(), static_cast<std::uint32_t>(m_packed.size()));
    writeBlockText(out, m_name.substr(0, kMaxNameLength));
    out.writeInt32(m_profileId);
    writeBlockText(out, m_extraText.substr(0, kMaxTextLength));
    out.writeBool(m_voiceOn);
    // Rounds up to whole bytes: the name "Player" and no extra text make 113 bits, so 120 / 8 = 15
    // bytes.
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
