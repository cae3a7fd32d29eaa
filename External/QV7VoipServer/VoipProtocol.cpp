// Packet names, the trailer's fixed texts and the challenge of the voice port.

#include "External/QV7VoipServer/VoipProtocol.h"

#include "External/GameSpy/common/Md5Hex.h"
#include "Platform/SecureRandom.h"

#include <cstdio>

namespace QV7VoipServer {

// Classifies and names the voice port's packet types and builds the fixed or derived texts of the
// handshake. A challenge from makeChallengeText goes with the password into expectedResponse,
// whose result is as long as the session string. The functions keep no state, so they can be
// called in any order.
bool isServerPacket(std::uint8_t type)
{
    // Covers 100 to 103 and 200; the challenge packet, 104, lies outside.
    return (type >= kPacketSetPlayerData && type <= kPacketFullRoutingDataSet) || type == kPacketDebugData;
}

const char* packetName(int type)
{
    switch (type) {
    case kPacketFrameDefault: return "VOIP_PACKET_SERVER_INCOMING_VOICE_FRAME_DEFAULT_CHANNEL_SET";
    case kPacketFrameAlternate: return "VOIP_PACKET_SERVER_INCOMING_VOICE_FRAME_ALTERNATE_CHANNEL_SET";
    case kPacketFrameMulti: return "VOIP_PACKET_SERVER_INCOMING_VOICE_FRAME_MULTI_CHANNEL_SET";
    case kPacketKeepAlive: return "VOIP_PACKET_SERVER_INCOMING_KEEP_ALIVE";
    case kPacketSetPlayerData: return "QV7_VOIP_PACKET_SET_PLAYER_DATA";
    case kPacketRemovePlayerData: return "QV7_VOIP_PACKET_REMOVE_PLAYER_DATA";
    case kPacketResetPlayerRouting: return "QV7_VOIP_PACKET_RESET_PLAYER_ROUTING";
    case kPacketFullRoutingDataSet: return "QV7_VOIP_PACKET_FULL_ROUTING_DATA_SET";
    case kPacketDebugData: return "QV7_VOIP_PACKET_DEBUG_DATA";
    // Type 104 has no case either and gets this text.
    default: return "INVALID PACKET ID";
    }
}

std::string versionText()
{
    char text[32];
    // Four numbers padded to six digits make the 24 characters of c_nVersionSize.
    std::snprintf(text, sizeof text, "%06d%06d%06d%06d", 1, 6, 25, 0);
    return text;
}

std::string blankSessionString()
{
    return std::string(c_nServerSessionSize, ' ');
}

std::string makeChallengeText()
{
    std::string challenge;
    for (std::size_t i = 0; i < kChallengeSize; ++i)
        challenge += static_cast<char>('a' + platform::secureRandom32() % 26);
    return challenge;
}

std::string expectedResponse(const std::string& challenge, const std::string& password)
{
    const std::string both = challenge + password;
    const std::string digest = gamespy::md5Hex(both.data(), both.size());
    // An MD5 text has 32 digits; the cut makes it fit the trailer's 20-byte session field.
    return digest.substr(0, c_nServerSessionSize);
}

std::string ipToText(std::uint32_t ip)
{
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&ip);
    char text[32];
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", bytes[0], bytes[1], bytes[2], bytes[3]);
    return text;
}

} // namespace QV7VoipServer
