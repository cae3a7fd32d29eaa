/*
 * Supplies the default behaviour of network events and the encodings their fields share. A derived
 * event's write starts with writeTypeId, and both write and read can end with finish, which turns
 * the stream's error state into the result.
 */
#include "Game/Common/NetworkEvent.h"

#include "Game/Common/NetworkEventRegistry.h"
#include "IO/Network/BitStream.h"

namespace game {

void* NetworkEvent::queryInterface(int interfaceId)
{
    // No reference is added here for the pointer returned.
    return interfaceId == core::kIdRefCounted ? this : nullptr;
}

void NetworkEvent::onTransfer(bool, int) {}

void NetworkEvent::onDelivered(int&) {}

bool NetworkEvent::execute()
{
    return true;
}

bool NetworkEvent::executeFrom(int)
{
    return true;
}

bool NetworkEvent::writeTypeId(net::BitStream& stream)
{
    // The width follows the highest registered id, so both ends must have registered the same
    // highest id to agree on it.
    const int bits = NetworkEventRegistry::instance().getTypeIdBits();
    const auto id = static_cast<std::uint32_t>(getTypeId());
    if (bits > 0)
        stream.writeBits(&id, static_cast<std::uint32_t>(bits));
    return !stream.hasError();
}

bool NetworkEvent::finish(net::BitStream& stream)
{
    if (!stream.hasError())
        return true;
    // Cleared so that one failed event does not make later use of the stream look failed.
    stream.clearError();
    return false;
}

bool writeRangedInt(net::BitStream& stream, int value, int min, int max)
{
    if (value < min || value > max) {
        stream.setError(net::BitStream::kErrorRange);
        return false;
    }
    // With min -1 and max 255, a value of 3 goes out as 4 in bitsForValue(257) bits. The reader
    // needs the same min and max, as they set both width and offset.
    const auto bits = static_cast<std::uint32_t>(net::bitsForValue(static_cast<std::uint32_t>(max - min + 1)));
    const auto v = static_cast<std::uint32_t>(value - min);
    return stream.writeBits(&v, bits);
}

int readRangedInt(net::BitStream& stream, int min, int max)
{
    const auto bits = static_cast<std::uint32_t>(net::bitsForValue(static_cast<std::uint32_t>(max - min + 1)));
    return static_cast<int>(stream.readUInt(bits)) + min;
}

} // namespace game
