#pragma once
// The network event that makes the other end post an engine event (channel,
// id, a payload of at most 52 bytes, a delay), and the engine event record
// such a post delivers to the handlers: the engine event id, the payload and
// the id of the sending player (-1 on a client).

#include "Core/EventManager.h"
#include "Game/Common/NetworkEvent.h"

#include <cstdint>

namespace game {

class RemoteEngineEvent final : public core::Event {
public:
    static constexpr int kMaxPayload = 52;

    int getEventId() override { return engineEventId; }
    // The shared record stays; a record of a delayed post is destroyed.
    void release() override;

    // The one record immediate posts reuse.
    static RemoteEngineEvent& shared();
    // A record of its own for a delayed post, with its own copy of the
    // payload.
    static RemoteEngineEvent* makeDelayed(int id, const std::uint8_t* payload, int length, int sender);

    int engineEventId = 0;
    const std::uint8_t* payload = nullptr;
    int length = 0;
    int sender = -1;

private:
    bool m_owned = false;
    std::uint8_t m_copy[kMaxPayload] = {};
};

class PostRemoteEvent final : public NetworkEvent {
public:
    static constexpr int kTypeId = 11;
    static constexpr int kMaxPayload = RemoteEngineEvent::kMaxPayload;

    PostRemoteEvent() = default;
    // Copies at most 52 bytes of the payload; executeNow also posts the
    // event here at once, so the poster's own engine sees it too.
    PostRemoteEvent(int channel, int engineEventId, bool executeNow, const void* payload, int length, float delay);
    // As above, posted here only when the local player has the given id.
    static PostRemoteEvent* forPlayer(int channel, int engineEventId, int playerId, const void* payload, int length,
                                      float delay);

    int getTypeId() override { return kTypeId; }
    void onDelivered(int& connectionId) override;
    bool execute() override;
    bool executeFrom(int playerId) override;
    bool read(net::BitStream& stream) override;
    bool write(net::BitStream& stream) override;

    int getChannel() const { return m_channel; }
    int getEngineEventId() const { return m_engineEventId; }
    float getDelay() const { return m_delay; }
    int getLength() const { return m_length; }
    const std::uint8_t* getPayload() const { return m_payload; }

private:
    ~PostRemoteEvent() override = default;
    void post(int sender, float delay);
    // What a client may post on the server.
    bool isAllowedFromClient() const;

    int m_channel = 0;
    int m_engineEventId = 0;
    float m_delay = 0.0f;
    int m_length = 0;
    std::uint8_t m_payload[kMaxPayload] = {};
    // A raw float that was not finite: the event is dropped.
    bool m_dropped = false;
};

} // namespace game
