#pragma once
// The network event that carries a string block's header (its total size) or
// one piece of it (up to 63 bytes) to the peer's string block receiver.

#include "Game/Common/NetworkEvent.h"

#include <cstdint>

namespace game {

class Connection;

class StringBlockEvent final : public NetworkEvent {
public:
    static constexpr int kTypeId = 15;
    static constexpr int kMaxPiece = 63;

    StringBlockEvent() = default;
    // Header.
    explicit StringBlockEvent(int totalSize);
    // Piece; at most 63 bytes are taken.
    StringBlockEvent(const void* data, int length);

    int getTypeId() override { return kTypeId; }
    bool execute() override;
    bool executeFrom(int playerId) override;
    bool read(net::BitStream& stream) override;
    bool write(net::BitStream& stream) override;

    bool isHeader() const { return m_header; }
    int getLength() const { return m_length; }
    const std::uint8_t* getData() const { return m_data; }

private:
    ~StringBlockEvent() override = default;
    bool deliver(Connection* connection, bool fromServer);

    bool m_header = false;
    int m_length = 0; // total size for a header
    std::uint8_t m_data[kMaxPiece] = {};
};

} // namespace game
