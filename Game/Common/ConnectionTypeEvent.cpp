/*
 * Packs one integer into the stream, where write and read must use the same range, and on the
 * server hands it on under the sender's player id.
 */
#include "Game/Common/ConnectionTypeEvent.h"

#include "Game/Common/GameEventSupport.h"
#include "Game/Common/IGameServer.h"
#include "IO/Network/BitStream.h"

namespace game {

bool ConnectionTypeEvent::write(net::BitStream& stream)
{
    writeTypeId(stream);
    writeRangedInt(stream, m_type, 0, kMaxType);
    return finish(stream);
}

bool ConnectionTypeEvent::read(net::BitStream& stream)
{
    m_type = readRangedInt(stream, 0, kMaxType);
    // A value above 6 becomes a read error before finish runs; an error already set is kept.
    if (!stream.hasError() && m_type > kMaxType)
        stream.setError(net::BitStream::kErrorRead);
    return finish(stream);
}

bool ConnectionTypeEvent::executeFrom(int playerId)
{
    IGameServerServices* server = findEventGameServer();
    if (!server)
        return false;
    // The type applies to the sender's own connection only.
    server->setConnectionType(playerId, m_type);
    server->applyBandwidthChoke();
    return true;
}

} // namespace game
