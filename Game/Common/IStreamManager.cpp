#include "Game/Common/IStreamManager.h"

#include "IO/Network/BitStream.h"

namespace game {

void* StreamManagerBase::queryInterface(int interfaceId)
{
    if (interfaceId == core::kIdRefCounted || interfaceId == kIdStreamManager)
        return static_cast<IStreamManager*>(this);
    return nullptr;
}

void StreamManagerBase::setStreamId(int id)
{
    if (m_streamId == -1)
        m_streamId = id;
}

StreamRollback saveRollback(const net::BitStream& stream)
{
    StreamRollback point;
    point.position = stream.getPosition();
    point.length = stream.getLength();
    point.mode = stream.getMode();
    return point;
}

void applyRollback(net::BitStream& stream, const StreamRollback& point)
{
    net::BitStream::Mark mark;
    mark.position = point.position;
    mark.mode = point.mode;
    stream.seekToMark(mark);
    stream.setLength(point.length);
    stream.clearError();
}

} // namespace game
