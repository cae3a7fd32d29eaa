#pragma once
// Events that report what happens to players during a round: who killed
// whom and how the victim was hit, a medal, a field unlock, a vote, the end
// of the round and a player joining as a spectator.

#include "Game/Common/NetworkEvent.h"

namespace game {

class EndOfRoundEvent final : public NetworkEvent {
public:
    static constexpr int kTypeId = 48;

    EndOfRoundEvent() = default;
    // On a game server with a local player the event also executes at once.
    EndOfRoundEvent(int roundsLeft, int winner, int victoryType);

    int getTypeId() override { return kTypeId; }
    bool execute() override;
    bool read(net::BitStream& stream) override;
    bool write(net::BitStream& stream) override;

    int getRoundsLeft() const { return m_roundsLeft; }
    int getWinner() const { return m_winner; }
    int getVictoryType() const { return m_victoryType; }

private:
    ~EndOfRoundEvent() override = default;

    int m_roundsLeft = 0;
    int m_winner = 0;
    int m_victoryType = 0;
};

} // namespace game
