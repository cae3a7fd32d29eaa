/*
 * Packs a joining client's details into bits and reads them back, checking lengths and stream
 * errors before anything is taken over.
 */
#include "Game/Common/PlayerInfo.h"

#include "Game/Common/BlockText.h"
#include "IO/Network/BitStream.h"

#include <limits>

namespace game {

std::string PlayerInfo::write() const
{
    net::BitStream stream(kMaxBytes);
    writeBlockText(stream, name.substr(0, kMaxNameLength));
    stream.writeSignedInt(profileId == std::numeric_limits<std::int32_t>::min() ? 0 : profileId, 32);
    writeBlockText(stream, authentication.substr(0, kMaxAuthenticationLength));
    stream.writeBool(voiceOn);
    // Rounds up to whole bytes: two full texts make a record of 1313 bits, and 1320 / 8 gives 165,
    // which is kMaxBytes.
    const std::uint32_t bytes = (stream.getLength() + 7) / 8;
    return std::string(reinterpret_cast<const char*>(stream.getData()), bytes);
}

bool PlayerInfo::read(const std::uint8_t* data, std::uint32_t length)
{
    if (!data || length == 0 || length > kMaxBytes)
        return false;
    net::BitStream stream(nullptr, 0);
    stream.setReadBuffer(data, length);
    stream.setMode(net::BitStream::kModeRead);
    // Filled apart from this record, so a failure halfway leaves the old values in place.
    PlayerInfo read;
    if (!readBlockText(stream, read.name, kMaxNameLength))
        return false;
    read.profileId = stream.readSignedInt(32);
    if (stream.hasError() || !readBlockText(stream, read.authentication, kMaxAuthenticationLength))
        return false;
    read.voiceOn = stream.readBool();
    if (stream.hasError())
        return false;
    *this = std::move(read);
    return true;
}

} // namespace game
