#pragma once
// The network events of squads and the commander: a client's requests to
// join or leave a squad, to lead one, and to apply for, accept, decline or
// resign the command; the server's answers (a new leader, a new commander).
// A request acts for the player of the connection that sent it.

#include "Game/Common/NetworkEvent.h"

namespace game {

class JoinSquadEvent final : public NetworkEvent {
public:
    static constexpr int kTypeId = 16;

    JoinSquadEvent() = default;
    JoinSquadEvent(int teamValue, int squad, int player) : team(teamValue), playerIndex(player), squadId(squad) {}

    int getTypeId() override { return kTypeId; }
    bool executeFrom(int playerId) override;
    bool read(net::BitStream& stream) override;
    bool write(net::BitStream& stream) override;

    int team = 0;
    int playerIndex = 0;
    int squadId = 0;

private:
    ~JoinSquadEvent() override = default;
};

class LeaveSquadEvent final : public NetworkEvent {
public:
    static constexpr int kTypeId = 17;

    LeaveSquadEvent() = default;
    LeaveSquadEvent(int teamValue, int squad, int player, bool kickedFlag)
        : team(teamValue), playerIndex(player), squadId(squad), kicked(kickedFlag)
    {
    }

    int getTypeId() override { return kTypeId; }
    bool executeFrom(int playerId) override;
    bool read(net::BitStream& stream) override;
    bool write(net::BitStream& stream) override;

    int team = 0;
    int playerIndex = 0;
    int squadId = 0;
    bool kicked = false;

private:
    ~LeaveSquadEvent() override = default;
};

class SetSquadLeaderEvent final : public NetworkEvent {
public:
    static constexpr int kTypeId = 28;

    SetSquadLeaderEvent() = default;
    SetSquadLeaderEvent(int teamValue, int squad, int player) : team(teamValue), playerIndex(player), squadId(squad) {}

    int getTypeId() override { return kTypeId; }
    bool execute() override;
    bool executeFrom(int playerId) override;
    bool read(net::BitStream& stream) override;
    bool write(net::BitStream& stream) override;

    int team = 0;
    int playerIndex = 0;
    int squadId = 0;

private:
    ~SetSquadLeaderEvent() override = default;
};

class CommanderEvent final : public NetworkEvent {
public:
    static constexpr int kTypeId = 19;

    enum Kind {
        Accept = 0,
        Decline = 1,
        Resign = 2,
        SetCommander = 3,
        Apply = 4,
        LeaveOverheadView = 6,
        EnterOverheadView = 7,
        OverheadViewFlag = 8,
    };

    CommanderEvent() = default;
    // byte: team or player, value: player, team or flag (-1: none), by kind.
    CommanderEvent(int kindValue, int byteValue, int valueValue) : kind(kindValue), byte(byteValue), value(valueValue) {}

    int getTypeId() override { return kTypeId; }
    bool execute() override;
    bool executeFrom(int playerId) override;
    bool read(net::BitStream& stream) override;
    bool write(net::BitStream& stream) override;

    int kind = 0;
    int byte = 0;
    int value = -1;

private:
    ~CommanderEvent() override = default;
};

} // namespace game
