#pragma once
// The network events that found and rename squads, make them private, give
// and accept their orders and invite players. A client's request reaches
// the game server's squad manager, which decides and sends the same kind of
// event to every client, where it is only applied. On the server a request
// acts for the sending connection's player: its team, its squad and the
// role the change needs (leader, commander) are checked on that player.

#include "Game/Common/NetworkEvent.h"
#include "Game/Common/ISquadManager.h"

#include <cstddef>
#include <string>

namespace game {

class ChangeSquadNameEvent final : public NetworkEvent {
public:
    static constexpr int kTypeId = 22;
    static constexpr std::size_t kMaxNameLength = 31;

    ChangeSquadNameEvent() = default;
    // Keeps at most the first 31 characters of the name.
    ChangeSquadNameEvent(int teamValue, int squad, int player, const std::string& squadName);

    int getTypeId() override { return kTypeId; }
    bool execute() override;
    bool executeFrom(int playerId) override;
    // A name longer than 31 characters fails the stream.
    bool read(net::BitStream& stream) override;
    bool write(net::BitStream& stream) override;

    int team = 0;
    int squadId = 0;
    int playerIndex = 0;
    std::string name;

private:
    ~ChangeSquadNameEvent() override = default;
};

class SetPrivateSquadEvent final : public NetworkEvent {
public:
    static constexpr int kTypeId = 23;

    SetPrivateSquadEvent() = default;
    SetPrivateSquadEvent(int teamValue, int squad, bool privateValue)
        : team(teamValue), squadId(squad), isPrivate(privateValue)
    {
    }

    int getTypeId() override { return kTypeId; }
    bool execute() override;
    bool executeFrom(int playerId) override;
    bool read(net::BitStream& stream) override;
    bool write(net::BitStream& stream) override;

    int team = 0;
    int squadId = 0;
    bool isPrivate = false;

private:
    ~SetPrivateSquadEvent() override = default;
};

class IssueSquadOrderEvent final : public NetworkEvent {
public:
    static constexpr int kTypeId = 24;

    IssueSquadOrderEvent() = default;
    // Without an order record every order field is zero.
    IssueSquadOrderEvent(int teamValue, int squad, const SquadOrder* orderRecord, int kindValue);

    int getTypeId() override { return kTypeId; }
    bool execute() override;
    bool executeFrom(int playerId) override;
    // With a target id the position is the known object's (zero when the
    // receiver does not know it).
    bool read(net::BitStream& stream) override;
    bool write(net::BitStream& stream) override;

    int team = 0;
    int squadId = 0;
    SquadOrder order;
    int kind = 0;

private:
    ~IssueSquadOrderEvent() override = default;
};

class InviteEvent final : public NetworkEvent {
public:
    static constexpr int kTypeId = 25;

    InviteEvent() = default;
    InviteEvent(int teamValue, int invitedPlayer, int squad, bool invitedValue)
        : team(teamValue), playerIndex(invitedPlayer), squadId(squad), invited(invitedValue)
    {
    }

    int getTypeId() override { return kTypeId; }
    bool executeFrom(int playerId) override;
    bool read(net::BitStream& stream) override;
    bool write(net::BitStream& stream) override;

    int team = 0;
    int playerIndex = 0;
    int squadId = 0;
    bool invited = false;

private:
    ~InviteEvent() override = default;
};

class SetAcceptOrderEvent final : public NetworkEvent {
public:
    static constexpr int kTypeId = 27;

    SetAcceptOrderEvent() = default;
    SetAcceptOrderEvent(int teamValue, int squad, bool acceptedValue, int kindValue, int slotValue)
        : team(teamValue), squadId(squad), accepted(acceptedValue), kind(kindValue), slot(slotValue)
    {
    }

    int getTypeId() override { return kTypeId; }
    bool execute() override;
    bool executeFrom(int playerId) override;
    bool read(net::BitStream& stream) override;
    bool write(net::BitStream& stream) override;

    int team = 0;
    int squadId = 0;
    bool accepted = false;
    int kind = 0;
    int slot = 0;

private:
    ~SetAcceptOrderEvent() override = default;
};

} // namespace game
