/*
 * Moves a data block across the event stream in two shapes, a header or a piece, told apart by a
 * leading flag. In a header m_length is the size of the whole block; in a piece it is the count of
 * bytes in m_data. Both execute calls find a connection and pass the content to its block stream,
 * so a header has to be executed before its pieces.
 */
#include "Game/Common/DataBlockEvent.h"

#include "Game/Common/Connection.h"
#include "Game/Common/DataBlockStream.h"
#include "Game/Common/NetworkGameServer.h"
#include "IO/Network/BitStream.h"

#include <algorithm>
#include <cstring>

namespace game {

DataBlockEvent::DataBlockEvent(int blockId, int length) : m_header(true), m_blockId(blockId), m_length(length) {}

DataBlockEvent::DataBlockEvent(const void* data, int length)
{
    // A negative length becomes 0 and one of 100 becomes 63, so the copy stays inside m_data.
    m_length = std::clamp(length, 0, kMaxPiece);
    if (data && m_length > 0)
        std::memcpy(m_data, data, static_cast<std::size_t>(m_length));
}

bool DataBlockEvent::write(net::BitStream& stream)
{
    writeTypeId(stream);
    stream.writeBool(m_header);
    if (m_header) {
        const auto id = static_cast<std::uint32_t>(m_blockId);
        const auto length = static_cast<std::uint32_t>(m_length);
        stream.writeBits(&id, 32);
        stream.writeBits(&length, 32);
    } else {
        const auto n = static_cast<std::uint32_t>(m_length);
        // The count is sent in 8 bits although a piece holds at most 63 bytes, so the reader has
        // to check it.
        stream.writeBits(&n, 8);
        if (n > 0)
            stream.writeBits(m_data, n * 8);
    }
    return finish(stream);
}

bool DataBlockEvent::read(net::BitStream& stream)
{
    m_header = stream.readBool();
    if (m_header) {
        m_blockId = static_cast<int>(stream.readUInt(32));
        m_length = static_cast<int>(stream.readUInt(32));
    } else {
        m_length = static_cast<int>(stream.readUInt(8));
        if (!stream.hasError() && m_length > kMaxPiece) {
            // Longer than a piece may be: the event cannot hold it.
            stream.setError(net::BitStream::kErrorRead);
        } else if (m_length > 0) {
            stream.readBits(m_data, static_cast<std::uint32_t>(m_length) * 8);
        }
    }
    return finish(stream);
}

bool DataBlockEvent::deliver(Connection* connection)
{
    // With no connection or no block stream the content is dropped and the event still counts as
    // handled. The results of the receiver's calls are not passed on either.
    if (!connection)
        return true;
    DataBlockStream* blocks = connection->getDataBlockStream();
    if (!blocks)
        return true;
    if (m_header)
        blocks->beginReceive(m_blockId, m_length);
    else
        blocks->receivePiece(m_data, m_length);
    return true;
}

bool DataBlockEvent::execute()
{
    // The index -1 is used when no sending player is given.
    INetworkGameServer* server = getNetworkGameServer();
    return deliver(server ? server->getConnection(-1) : nullptr);
}

bool DataBlockEvent::executeFrom(int playerId)
{
    INetworkGameServer* server = getNetworkGameServer();
    return deliver(server ? server->getConnection(playerId) : nullptr);
}

} // namespace game
