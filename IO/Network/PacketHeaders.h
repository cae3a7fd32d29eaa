#pragma once
// The datagram formats of the game protocol: limits, packet types and the
// two headers every packet starts with.
//
//   packet header    type (4 bits), connection id (8 bits)
//   sequence header  sequence (6), ack (6), ack mask (32); in keep-alives,
//                    their replies and data packets
//
// A data packet's headers take 72 bits, so its message starts on byte 9.

#include <cstdint>

namespace net {

class BitStream;

constexpr std::uint32_t kMaxDatagramBytes = 1472;
constexpr std::uint32_t kDatagramBufferBytes = 1473;
constexpr std::uint32_t kDataHeaderBytes = 9;
constexpr std::uint32_t kMaxMessageBytes = kMaxDatagramBytes - kDataHeaderBytes; // 1463
constexpr std::uint32_t kDataLengthOffset = 7; // byte of a data packet's 16-bit length field
constexpr std::uint32_t kTransportVersion = 4098;
constexpr std::uint32_t kSequenceModulo = 64;
constexpr std::uint32_t kTextFieldBytes = 32; // password and mod directory fields
constexpr std::uint32_t kMaxDisconnectText = 200;

enum PacketType : int {
    PTConnectionRequest = 1,
    PTAccept = 2,
    PTRefusal = 3,
    PTConnectionAck = 4,
    PTDisconnect = 5,
    PTKeepAlive = 7,
    PTKeepAliveReply = 8,
    PTUnused9 = 9,
    PTData = 15,
};

// Each returns false, after clearing the stream's error, when a field could
// not be written or read.
bool writePacketHeader(BitStream& stream, int connectionId, int type);
bool readPacketHeader(BitStream& stream, int& type, int& connectionId);
// Sequence and ack are written masked to 6 bits.
bool writeSequenceHeader(BitStream& stream, std::uint32_t sequence, std::uint32_t ack, std::uint32_t ackMask);
bool readSequenceHeader(BitStream& stream, std::uint32_t& sequence, std::uint32_t& ack, std::uint32_t& ackMask);

// (a - b) mod 64.
inline std::uint32_t sequenceGap(std::uint32_t a, std::uint32_t b)
{
    return (a - b) & (kSequenceModulo - 1);
}

} // namespace net
