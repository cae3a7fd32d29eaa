/*
 * Transports a string block as a header followed by pieces, using one event type with a leading
 * bit to tell them apart. The 8-bit length after it is the block's total size in a header and the
 * byte count in a piece. execute and executeFrom only differ in the connection they pick; deliver
 * then feeds that connection's StringBlockStream.
 */
#include "Game/Common/StringBlockEvent.h"

#include "Game/Common/Connection.h"
#include "Game/Common/NetworkGameServer.h"
#include "Game/Common/StringBlockStream.h"
#include "IO/Network/BitStream.h"

#include <algorithm>
#include <cstring>

namespace game {

// Clamped to what the 8-bit length field can carry: 300 becomes 255.
StringBlockEvent::StringBlockEvent(int totalSize) : m_header(true), m_length(std::clamp(totalSize, 0, 255)) {}

StringBlockEvent::StringBlockEvent(const void* data, int length)
{
    m_length = std::clamp(length, 0, kMaxPiece);
    if (data && m_length > 0)
        std::memcpy(m_data, data, static_cast<std::size_t>(m_length));
}

bool StringBlockEvent::write(net::BitStream& stream)
{
    writeTypeId(stream);
    stream.writeBool(m_header);
    const auto n = static_cast<std::uint32_t>(m_length);
    stream.writeBits(&n, 8);
    if (!m_header && n > 0)
        stream.writeBits(m_data, n * 8);
    return finish(stream);
}

bool StringBlockEvent::read(net::BitStream& stream)
{
    m_header = stream.readBool();
    m_length = static_cast<int>(stream.readUInt(8));
    if (!m_header && !stream.hasError()) {
        // m_data has room for 63 bytes, so a length of 64 fails the stream before its bytes are
        // read.
        if (m_length > kMaxPiece)
            stream.setError(net::BitStream::kErrorRead); // longer than a piece may be
        else if (m_length > 0)
            stream.readBits(m_data, static_cast<std::uint32_t>(m_length) * 8);
    }
    return finish(stream);
}

// Results of the receiver are ignored; an overrun is kept there as a failure text to be fetched
// with takeFailure.
bool StringBlockEvent::deliver(Connection* connection, bool fromServer)
{
    if (!connection)
        return true;
    StringBlockStream* blocks = connection->getStringBlockStream();
    if (!blocks)
        return true;
    if (m_header)
        blocks->beginReceive(m_length);
    else
        blocks->receivePiece(m_data, m_length, fromServer);
    return true;
}

bool StringBlockEvent::execute()
{
    INetworkGameServer* server = getNetworkGameServer();
    return deliver(server ? server->getConnection(-1) : nullptr, true);
}

bool StringBlockEvent::executeFrom(int playerId)
{
    INetworkGameServer* server = getNetworkGameServer();
    return deliver(server ? server->getConnection(playerId) : nullptr, false);
}

} // namespace game
