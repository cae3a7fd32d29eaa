#pragma once
// The base of every game event that travels between the game server and its
// clients: reference counted, stamped with its place in the connection's
// stream, written as its type id followed by its own fields and created on
// receipt through the factory the event registry holds for that type id.

#include "Core/IRefCounted.h"

namespace net {
class BitStream;
}

namespace game {

class NetworkEvent : public core::RefCounted<core::IRefCounted> {
public:
    void* queryInterface(int interfaceId) override;

    virtual int getTypeId() = 0;
    // After the event was written into a packet (outgoing) and before a
    // received event is executed.
    virtual void onTransfer(bool outgoing, int connectionId);
    // Once for each event of a packet the peer acknowledged.
    virtual void onDelivered(int& connectionId);
    // Carries the event out on a client.
    virtual bool execute();
    // Carries the event out on the game server for the player whose
    // connection delivered it.
    virtual bool executeFrom(int playerId);
    // Reads the event's own fields (the type id is already read).
    virtual bool read(net::BitStream& stream) = 0;
    // Writes the type id and then the fields.
    virtual bool write(net::BitStream& stream) = 0;

    int getSequence() const { return m_sequence; }
    void setSequence(int sequence) { m_sequence = sequence; }

protected:
    NetworkEvent() = default;
    ~NetworkEvent() override = default;

    // The type id in the width the registry gives.
    bool writeTypeId(net::BitStream& stream);
    // The end of a write or read: false, with the stream's error cleared,
    // when a field failed.
    static bool finish(net::BitStream& stream);

private:
    int m_sequence = -1;
};

// The field encodings events use beside the bit stream's own: value - min in
// bitsForValue(max - min + 1) bits. A value outside the range writes nothing
// and sets the stream's error with kind 4.
bool writeRangedInt(net::BitStream& stream, int value, int min, int max);
int readRangedInt(net::BitStream& stream, int min, int max);

} // namespace game
