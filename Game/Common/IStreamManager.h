#pragma once
// The interface of a connection's stream managers (player input, game
// events, object ghosts): each writes its part of every packet, reads its
// part of every received packet and hears whether the packets it wrote into
// arrived. Also the sender's bookkeeping record of one sent packet and the
// state every manager keeps.

#include "Core/IRefCounted.h"

#include <cstdint>

namespace net {
class BitStream;
}

namespace game {

constexpr int kIdStreamManager = 120004;

// The sender's record of one packet; nothing of it travels.
struct SentPacketRecord {
    int sequence = 0;
    double sendTime = 0.0;
    int eventCount = 0;
    int eventGroup = 0;
    int ghostEntryCount = 0;
    std::uint32_t managerMask = 0;
};

class IStreamManager : public core::IRefCounted {
public:
    enum Error { ErrorNone = 0, ErrorWrite = 1, ErrorRead = 2 };

    virtual int getStreamId() = 0;
    // Takes effect only while the id is still -1.
    virtual void setStreamId(int id) = 0;
    virtual bool readPacket(net::BitStream* stream) = 0;
    virtual void packetDelivered(SentPacketRecord* record, bool delivered) = 0;
    // The bits the call added to the stream.
    virtual int writePacket(net::BitStream* stream, SentPacketRecord* record, int bitBudget) = 0;
    virtual void setConnectionId(int id) = 0;
    virtual int getConnectionId() = 0;
    virtual int getError() = 0;

protected:
    ~IStreamManager() override = default;
};

// The state common to the managers.
class StreamManagerBase : public core::RefCounted<IStreamManager> {
public:
    void* queryInterface(int interfaceId) override;
    int getStreamId() override { return m_streamId; }
    void setStreamId(int id) override;
    void setConnectionId(int id) override { m_connectionId = id; }
    int getConnectionId() override { return m_connectionId; }
    int getError() override { return m_error; }

    int getBitsRead() const { return m_bitsRead; }
    int getBitsWritten() const { return m_bitsWritten; }

protected:
    StreamManagerBase() = default;
    ~StreamManagerBase() override = default;

    // Errors stay set once set.
    void setError(int error)
    {
        if (m_error == ErrorNone)
            m_error = error;
    }
    // A non-zero bit budget lowers the stream's write limit to the current
    // length plus the budget for the call; the result is the limit to put
    // back afterwards.
    static std::uint32_t applyBudget(net::BitStream& stream, int bitBudget);
    // Reads a part's presence bit; false, with the read error set, when the
    // packet ends before it.
    bool readPresence(net::BitStream& stream, bool& present);
    // The manager's bit in a packet record.
    std::uint32_t managerBit() const { return 1u << (static_cast<unsigned>(m_streamId) & 31u); }

    int m_bitsRead = 0;
    int m_bitsWritten = 0;
    int m_connectionId = 0;
    int m_error = ErrorNone;
    int m_streamId = -1;
};

// Where a manager may have to put the stream back: position and length.
struct StreamRollback {
    std::uint32_t position = 0;
    std::uint32_t length = 0;
    int mode = 0;
};
StreamRollback saveRollback(const net::BitStream& stream);
// Back to the saved place, the length cut there and the error cleared.
void applyRollback(net::BitStream& stream, const StreamRollback& point);
// Writes an unsigned field of n bits at an earlier position (a length or
// header reserved before what it describes) and comes back.
void patchField(net::BitStream& stream, std::uint32_t position, std::uint32_t value, std::uint32_t n);

} // namespace game
