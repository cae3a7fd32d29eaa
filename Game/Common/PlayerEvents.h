#pragma once
// The network events that keep a client's players in step with the game
// server: a player created, removed or renamed. A rename also travels from a
// client to the server, where it renames the sender's own player.

#include "Game/Common/NetworkEvent.h"

#include <string>

namespace world {
class IPlayer;
}

namespace game {

class CreatePlayerEvent final : public NetworkEvent {
public:
    static constexpr int kTypeId = 5;

    CreatePlayerEvent() = default;
    // remote false: the receiver's own player.
    CreatePlayerEvent(world::IPlayer& player, bool remote);

    int getTypeId() override { return kTypeId; }
    // The client now knows the player: the server sends his state whole
    // again, since what it sent before the client made the player was
    // read for nobody.
    void onDelivered(int& connectionId) override;
    bool execute() override;
    bool read(net::BitStream& stream) override;
    bool write(net::BitStream& stream) override;

    int team = 0;
    int spawnGroup = 0;
    bool remote = true;
    int index = 0;
    int networkId = 0;
    bool ai = false;
    std::string name;
    int profileId = 0;
    bool spectator = false;

private:
    ~CreatePlayerEvent() override = default;
};

class DestroyPlayerEvent final : public NetworkEvent {
public:
    static constexpr int kTypeId = 8;

    DestroyPlayerEvent() = default;
    explicit DestroyPlayerEvent(int playerIndex) : index(playerIndex) {}

    int getTypeId() override { return kTypeId; }
    bool execute() override;
    bool read(net::BitStream& stream) override;
    bool write(net::BitStream& stream) override;

    int index = 0;

private:
    ~DestroyPlayerEvent() override = default;
};

class ChangePlayerNameEvent final : public NetworkEvent {
public:
    static constexpr int kTypeId = 12;

    ChangePlayerNameEvent() = default;
    explicit ChangePlayerNameEvent(world::IPlayer& player);
    // The name is cut to 31 characters.
    ChangePlayerNameEvent(int playerIndex, const std::string& newName);

    int getTypeId() override { return kTypeId; }
    bool execute() override;
    // From a client: renames the sender's own player.
    bool executeFrom(int playerId) override;
    bool read(net::BitStream& stream) override;
    bool write(net::BitStream& stream) override;

    int index = 0;
    std::string name;

private:
    ~ChangePlayerNameEvent() override = default;
};

} // namespace game
