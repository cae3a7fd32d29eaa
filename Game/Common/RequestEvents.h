#pragma once
// Requests of a player's client to the game server (the free camera, the
// content digests, a refresh of the unlocks, a squad's request to its
// commander) and the script command that game-mode scripts and clients
// exchange.

#include "Game/Common/NetworkEvent.h"

#include <array>
#include <cstdint>

namespace io {
class ArchiveChecksum;
}

namespace game {

class ToggleFreeCameraEvent final : public NetworkEvent {
public:
    static constexpr int kTypeId = 40;

    ToggleFreeCameraEvent() = default;

    int getTypeId() override { return kTypeId; }
    bool executeFrom(int playerId) override;
    bool read(net::BitStream& stream) override;
    bool write(net::BitStream& stream) override;

private:
    ~ToggleFreeCameraEvent() override = default;
};

class ContentCheckEvent final : public NetworkEvent {
public:
    static constexpr int kTypeId = 46;
    using Digest = std::array<std::uint8_t, 16>;

    ContentCheckEvent() = default;
    // The digests of the console scripts, of the archives outside the
    // levels and of the level archives.
    ContentCheckEvent(const Digest& scripts, const Digest& archives, const Digest& levelArchives);
    explicit ContentCheckEvent(const io::ArchiveChecksum& checksum);

    int getTypeId() override { return kTypeId; }
    bool executeFrom(int playerId) override;
    bool read(net::BitStream& stream) override;
    bool write(net::BitStream& stream) override;

    const Digest& getDigest(int i) const { return m_digests[i]; }

private:
    ~ContentCheckEvent() override = default;

    Digest m_digests[3] = {};
};

class PythonCommandEvent final : public NetworkEvent {
public:
    static constexpr int kTypeId = 49;
    static constexpr int kMaxValues = 4;
    // The command a client acts on.
    static constexpr int kClientCommand = 100;

    PythonCommandEvent() = default;
    // With sendNow the event is carried out at once on this machine: by
    // execute when executeAsClient, else by executeFrom(playerIndex).
    PythonCommandEvent(int commandId, int playerIndex, bool sendNow, bool executeAsClient, std::int32_t first,
                       std::int32_t second, std::int32_t third, std::int32_t fourth);

    int getTypeId() override { return kTypeId; }
    bool execute() override;
    bool executeFrom(int playerId) override;
    bool read(net::BitStream& stream) override;
    bool write(net::BitStream& stream) override;

    int getCommandId() const { return m_commandId; }
    int getPlayerIndex() const { return m_playerIndex; }
    // Values after the last one that is not 0 are not sent.
    int getValueCount() const;
    const std::int32_t (&getValues() const)[kMaxValues] { return m_values; }

private:
    ~PythonCommandEvent() override = default;

    int m_commandId = 0;
    int m_playerIndex = 0;
    std::int32_t m_values[kMaxValues] = {};
};

class RequestEvent final : public NetworkEvent {
public:
    static constexpr int kTypeId = 50;
    static constexpr int kNoticeId = 25;

    RequestEvent() = default;
    // Kinds 0 to 4 (1: accepted, 2 and 3: an order accepted or declined).
    RequestEvent(int team, int squadId, int kind) : m_team(team & 0xFF), m_squadId(squadId & 0xFF), m_kind(kind & 7) {}

    int getTypeId() override { return kTypeId; }
    bool executeFrom(int playerId) override;
    bool read(net::BitStream& stream) override;
    bool write(net::BitStream& stream) override;

    int getTeam() const { return m_team; }
    int getSquadId() const { return m_squadId; }
    int getKind() const { return m_kind; }

private:
    ~RequestEvent() override = default;

    int m_team = 0;
    int m_squadId = 0;
    int m_kind = 0;
};

class RefreshUnlocksEvent final : public NetworkEvent {
public:
    static constexpr int kTypeId = 66;

    RefreshUnlocksEvent() = default;
    explicit RefreshUnlocksEvent(std::uint32_t value) : m_value(value) {}

    int getTypeId() override { return kTypeId; }
    bool executeFrom(int playerId) override;
    bool read(net::BitStream& stream) override;
    bool write(net::BitStream& stream) override;

    std::uint32_t getValue() const { return m_value; }

private:
    ~RefreshUnlocksEvent() override = default;

    std::uint32_t m_value = 0;
};

} // namespace game
