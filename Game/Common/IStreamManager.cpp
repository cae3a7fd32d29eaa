/*
 * Keeps the state shared by a connection's stream managers and offers helpers to rewind a bit
 * stream or patch an earlier field. A writer caps the stream with applyBudget and later restores
 * the limit it returned. saveRollback must run before the bits that applyRollback is to discard.
 */
#include "Game/Common/IStreamManager.h"

#include "IO/Network/BitStream.h"

#include <algorithm>

namespace game {

void* StreamManagerBase::queryInterface(int interfaceId)
{
    // The cast fixes which base address the void pointer holds; no reference is added here.
    if (interfaceId == core::kIdRefCounted || interfaceId == kIdStreamManager)
        return static_cast<IStreamManager*>(this);
    return nullptr;
}

void StreamManagerBase::setStreamId(int id)
{
    if (m_streamId == -1)
        m_streamId = id;
}

std::uint32_t StreamManagerBase::applyBudget(net::BitStream& stream, int bitBudget)
{
    const std::uint32_t limit = stream.getWriteLimit();
    if (bitBudget > 0) {
        const std::uint32_t wanted = stream.getPosition() + static_cast<std::uint32_t>(bitBudget);
        // A limit of 0 counts as none: at position 100, a budget of 50 gives 150, or 120 under an
        // old limit of 120.
        stream.setWriteLimit(limit == 0 ? wanted : std::min(wanted, limit));
    }
    return limit;
}

bool StreamManagerBase::readPresence(net::BitStream& stream, bool& present)
{
    present = stream.readBool();
    if (!stream.hasError())
        return true;
    // The failure moves from the stream to the manager, which keeps its first error.
    stream.clearError();
    setError(ErrorRead);
    return false;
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

void patchField(net::BitStream& stream, std::uint32_t position, std::uint32_t value, std::uint32_t n)
{
    net::BitStream::Mark mark;
    mark.position = position;
    mark.mode = stream.getMode();
    stream.restorePosition(mark);
    stream.writeBits(&value, n);
    stream.returnToSavedPosition();
}

} // namespace game
