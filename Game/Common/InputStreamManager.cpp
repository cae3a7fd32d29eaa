/*
 * Packs the newest input records into a connection's packets and unpacks them on the other side.
 * Writing leaves room for a 14-bit header, puts the first sequence and the records behind it, and
 * goes back to fill the header once they fit; without a player or records the part is a single
 * false bit. Reading numbers the records from the first sequence and hands those newer than the
 * last applied one to the player's input history. Because just one sequence travels, the records
 * given to addInput must be numbered consecutively.
 */
#include "Game/Common/InputStreamManager.h"

#include "Game/Common/IPlayer.h"
#include "Game/Common/PlayerInputHistory.h"
#include "IO/Network/BitStream.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace game {

namespace {

// The sequence is left out, since the packet carries it once for the whole run. Field order and
// widths must match readRecord, and their sum must stay equal to kRecordBits: 32 + 11 + 1 bits
// here leave 96 of the 140 for the axes.
void writeRecord(net::BitStream& s, const PackedPlayerInput& r)
{
    for (std::int16_t axis : r.axes)
        s.writeSignedInt(axis, 16);
    s.writeBits(&r.buttons, 32);
    // Only the low 11 bits travel; higher ones are masked off.
    const std::uint32_t more = r.moreButtons & 0x7FFu;
    s.writeBits(&more, 11);
    s.writeBool(r.flag);
}

void readRecord(net::BitStream& s, PackedPlayerInput& r)
{
    for (std::int16_t& axis : r.axes)
        axis = static_cast<std::int16_t>(s.readSignedInt(16));
    r.buttons = s.readUInt(32);
    r.moreButtons = s.readUInt(11);
    r.flag = s.readBool();
}

} // namespace

void InputStreamManager::addInput(const PackedPlayerInput& input)
{
    if (m_sendHistoryCount < kSendHistory) {
        m_sendHistory[m_sendHistoryCount++] = input;
        return;
    }
    // Full: the oldest record drops out, so 5, 6, 7 followed by 8 becomes 6, 7, 8. The fixed
    // indices rely on kSendHistory being 3.
    m_sendHistory[0] = m_sendHistory[1];
    m_sendHistory[1] = m_sendHistory[2];
    m_sendHistory[2] = input;
}

int InputStreamManager::writePacket(net::BitStream* stream, SentPacketRecord* record, int bitBudget)
{
    if (!stream)
        return 0;
    net::BitStream& s = *stream;
    const std::uint32_t start = s.getPosition();
    const std::uint32_t savedLimit = applyBudget(s, bitBudget);
    // Every exit from here on goes through this, so that the stream gets its own write limit back
    // and the bit count is kept.
    auto done = [&](int bits) {
        s.setWriteLimit(savedLimit);
        m_bitsWritten = bits;
        return bits;
    };
    if (!m_player) {
        s.writeBool(false);
        return done(static_cast<int>(s.getPosition() - start));
    }
    const StreamRollback header = saveRollback(s);
    // The header's place is skipped first and filled last. If even that does not fit, the rollback
    // lets the single false bit take its place.
    if (!s.skipBits(kHeaderBits)) {
        applyRollback(s, header);
        s.writeBool(false);
        return done(static_cast<int>(s.getPosition() - start));
    }
    if (m_sendHistoryCount == 0) {
        applyRollback(s, header);
        s.writeBool(false);
        return done(static_cast<int>(s.getPosition() - start));
    }
    s.writeInt32(m_sendHistory[0].sequence);
    for (int i = 0; i < m_sendHistoryCount && !s.hasError(); ++i)
        writeRecord(s, m_sendHistory[i]);
    // One record that does not fit drops the whole part: the stream goes back to where the header
    // began and 0 bits are reported.
    if (s.hasError()) {
        applyRollback(s, header);
        setError(ErrorWrite);
        return done(0);
    }
    // Marked only once the records are in, so a false bit or a failed write leaves the mask as it
    // was.
    if (record)
        record->managerMask |= managerBit();
    // Back to the header's start, to fill the skipped bits: 1 for presence, 4 for the count and 9
    // for the delay, which must add up to kHeaderBits. Afterwards the stream returns to the end of
    // the records.
    net::BitStream::Mark mark;
    mark.position = header.position;
    mark.mode = header.mode;
    s.restorePosition(mark);
    s.writeBool(true);
    const auto count = static_cast<std::uint32_t>(m_sendHistoryCount);
    s.writeBits(&count, 4);
    // Nine bits hold 0 to 511, so a delay of 600 goes out as 511 and a negative one as 0.
    const auto delay = static_cast<std::uint32_t>(std::clamp(m_viewDelay, 0, 511));
    s.writeBits(&delay, 9);
    s.returnToSavedPosition();
    return done(static_cast<int>(s.getPosition() - start));
}

bool InputStreamManager::readPacket(net::BitStream* stream)
{
    if (!stream)
        return false;
    net::BitStream& s = *stream;
    const std::uint32_t start = s.getPosition();
    bool present = false;
    if (!readPresence(s, present))
        return false;
    if (!present) {
        m_bitsRead = static_cast<int>(s.getPosition() - start);
        return true;
    }
    const int count = static_cast<int>(s.readUInt(4));
    const int viewDelay = static_cast<int>(s.readUInt(9));
    // Four bits can announce up to 15 records but the buffer holds 6, so the count is checked
    // before any record is read.
    if (s.hasError() || count > kReceiveBuffer) {
        s.clearError();
        setError(ErrorRead);
        return false;
    }
    // Taken over before the records are read, so the new delay stays even when they fail.
    m_viewDelay = viewDelay;
    if (m_player)
        m_player->setViewDelay(viewDelay);
    if (count >= 1) {
        // Kept in 64 bits so that first + i cannot overflow: 2147483647 + 1 is seen as too large
        // and refused.
        const std::int64_t first = s.readSignedInt(32);
        for (int i = 0; i < count; ++i) {
            readRecord(s, m_receiveBuffer[i]);
            const std::int64_t sequence = first + i;
            if (sequence > std::numeric_limits<int>::max()) {
                setError(ErrorRead);
                return false;
            }
            m_receiveBuffer[i].sequence = static_cast<int>(sequence);
        }
        if (s.hasError()) {
            s.clearError();
            setError(ErrorRead);
            return false;
        }
        // Nothing is applied until the whole run has been read. With 10 applied last, a packet of
        // 9, 10, 11 appends only 11; the start value of -1 lets sequence 0 through.
        const int before = m_lastAppliedSequence;
        PlayerInputHistory* history = m_player ? m_player->getInputHistory() : nullptr;
        for (int i = 0; i < count; ++i) {
            const PackedPlayerInput& r = m_receiveBuffer[i];
            if (r.sequence <= before)
                continue;
            if (history)
                history->append(r);
            // Advances without a player too, so records received then are not appended later.
            m_lastAppliedSequence = r.sequence;
        }
    }
    m_bitsRead = static_cast<int>(s.getPosition() - start);
    return true;
}

} // namespace game
