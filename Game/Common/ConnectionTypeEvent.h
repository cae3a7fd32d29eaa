#pragma once
// The network event by which a client tells the game server the connection
// type it chose (0 to 6); the server sets it on that client's connection and
// re-applies its bandwidth choke.

#include "Game/Common/NetworkEvent.h"

namespace game {

class ConnectionTypeEvent final : public NetworkEvent {
public:
    static constexpr int kTypeId = 3;
    static constexpr int kMaxType = 6;

    ConnectionTypeEvent() = default;
    explicit ConnectionTypeEvent(int type) : m_type(type) {}

    int getTypeId() override { return kTypeId; }
    bool executeFrom(int playerId) override;
    bool read(net::BitStream& stream) override;
    bool write(net::BitStream& stream) override;

    int getType() const { return m_type; }

private:
    ~ConnectionTypeEvent() override = default;

    int m_type = 0;
};

} // namespace game
