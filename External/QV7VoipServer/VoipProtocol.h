#pragma once
// The voice port's datagrams: packet types and names, the fixed texts of the
// game server's trailer, and the challenge and its expected response.

#include <cstddef>
#include <cstdint>
#include <string>

#include "External/QV7VoipServer/VoipTables.h"

namespace QV7VoipServer {

constexpr std::uint8_t kPacketFrameDefault = 1;
constexpr std::uint8_t kPacketFrameAlternate = 2;
constexpr std::uint8_t kPacketFrameMulti = 3;
constexpr std::uint8_t kPacketTrafficLogBegin = 4;
constexpr std::uint8_t kPacketTrafficLogEnd = 5;
constexpr std::uint8_t kPacketKeepAlive = 6;
constexpr std::uint8_t kPacketSetPlayerData = 100;
constexpr std::uint8_t kPacketRemovePlayerData = 101;
constexpr std::uint8_t kPacketResetPlayerRouting = 102;
constexpr std::uint8_t kPacketFullRoutingDataSet = 103;
constexpr std::uint8_t kPacketChallengeString = 104;
constexpr std::uint8_t kPacketDebugData = 200;

constexpr std::size_t c_nVersionSize = 24;
constexpr std::size_t c_nServerSessionSize = 20;
constexpr std::size_t kChallengeSize = 10;
// Version text, session string and type byte behind every game-server
// payload.
constexpr std::size_t kServerTrailerSize = c_nVersionSize + c_nServerSessionSize + 1;

constexpr std::size_t kRoutingImageSize = kRoutingImageBytes;
constexpr std::size_t kDebugDataSize = kRoutingSlots * kNameBytes;
constexpr std::size_t kPlayerDataSize = 8;

// Whether a type byte is one of the game server's.
bool isServerPacket(std::uint8_t type);
// The name of a packet type; "INVALID PACKET ID" for 4, 5 and unknown types.
const char* packetName(int type);
// "000001000006000025000000".
std::string versionText();
// Twenty blanks: what a game server sends before it has a response.
std::string blankSessionString();
// Ten letters 'a'-'z' from the system's random source.
std::string makeChallengeText();
// The first 20 hexadecimal digits of MD5(challenge followed by password).
std::string expectedResponse(const std::string& challenge, const std::string& password);
// Dotted text of an address value (bytes in network order in memory).
std::string ipToText(std::uint32_t ip);

} // namespace QV7VoipServer
