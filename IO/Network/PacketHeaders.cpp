/*
 * Packs and unpacks the two packet headers as bit fields. Readers take the fields in the order and
 * widths the writers use, so a change to one side needs the same change to the other.
 */
#include "IO/Network/PacketHeaders.h"

#include "IO/Network/BitStream.h"

namespace net {

namespace {

// Checks once after all fields, and clears the error so that the caller can go on using the
// stream.
bool finish(BitStream& stream)
{
    if (!stream.hasError())
        return true;
    stream.clearError();
    return false;
}

} // namespace

bool writePacketHeader(BitStream& stream, int connectionId, int type)
{
    const std::uint32_t t = static_cast<std::uint32_t>(type) & 0xF;
    const std::uint32_t id = static_cast<std::uint32_t>(connectionId) & 0xFF;
    stream.writeBits(&t, 4);
    stream.writeBits(&id, 8);
    return finish(stream);
}

bool readPacketHeader(BitStream& stream, int& type, int& connectionId)
{
    const std::uint32_t t = stream.readUInt(4);
    const std::uint32_t id = stream.readUInt(8);
    // The outputs are set only after this check; on failure the caller's variables keep their
    // values.
    if (!finish(stream))
        return false;
    type = static_cast<int>(t);
    connectionId = static_cast<int>(id);
    return true;
}

bool writeSequenceHeader(BitStream& stream, std::uint32_t sequence, std::uint32_t ack, std::uint32_t ackMask)
{
    // Wraps the counters to six bits: sequence 70 is sent as 6.
    const std::uint32_t s = sequence & 63;
    const std::uint32_t a = ack & 63;
    stream.writeBits(&s, 6);
    stream.writeBits(&a, 6);
    stream.writeBits(&ackMask, 32);
    return finish(stream);
}

bool readSequenceHeader(BitStream& stream, std::uint32_t& sequence, std::uint32_t& ack, std::uint32_t& ackMask)
{
    const std::uint32_t s = stream.readUInt(6);
    const std::uint32_t a = stream.readUInt(6);
    const std::uint32_t m = stream.readUInt(32);
    if (!finish(stream))
        return false;
    sequence = s;
    ack = a;
    ackMask = m;
    return true;
}

} // namespace net
