#pragma once
// The network event that carries a data block's header (block id and
// length) or one piece of it (up to 63 bytes) to the peer's data block
// receiver.

#include "Game/Common/NetworkEvent.h"

#include <cstdint>

namespace game {

class Connection;

class DataBlockEvent final : public NetworkEvent {
public:
    static constexpr int kTypeId = 4;
    static constexpr int kMaxPiece = 63;

    DataBlockEvent() = default;
    // Header.
    DataBlockEvent(int blockId, int length);
    // Piece; at most 63 bytes are taken.
    DataBlockEvent(const void* data, int length);

    int getTypeId() override { return kTypeId; }
    bool execute() override;
    bool executeFrom(int playerId) override;
    bool read(net::BitStream& stream) override;
    bool write(net::BitStream& stream) override;

    bool isHeader() const { return m_header; }
    int getBlockId() const { return m_blockId; }
    int getLength() const { return m_length; }
    const std::uint8_t* getData() const { return m_data; }

private:
    ~DataBlockEvent() override = default;
    bool deliver(Connection* connection);

    bool m_header = false;
    int m_blockId = 0;
    int m_length = 0;
    std::uint8_t m_data[kMaxPiece] = {};
};

} // namespace game
