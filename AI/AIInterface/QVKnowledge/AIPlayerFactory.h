#pragma once
// The game's AI player factory, registered as "IAIPlayerFactory": makes the
// AI players of game players and keeps them, owned, in a table by player
// index. The game AI manager makes it with the game's interfaces and asks it
// at each of their creations to follow the player manager.

#include "AI/AIInterface/NamedInterface.h"
#include "AI/Interface/IAIPlayerFactory.h"

namespace ai {

class AIPlayerFactory final : public NamedInterface<IAIPlayerFactory, named::kPlayerFactory> {
public:
    AIPlayerFactory();
    ~AIPlayerFactory() override;

    IAIPlayer* createAIPlayer(world::IPlayer* player) override;
    IAIPlayer* createAIPlayerByName(const std::string& name) override;
    IAIPlayer* createAIPlayerByIndex(int index) override;
    IAIPlayer* createDetachedAIPlayer() override;
    int destroyAIPlayer(IAIPlayer* player) override;
    int getPlayerIndexByName(const std::string& name) override;
    void registerAIPlayer(IAIPlayer* player) override;
    void unregisterAIPlayer(IAIPlayer* player) override;
    IAIPlayer* const* getAIPlayers() override { return m_table; }
    int countAIPlayersOfTeam(int team) override;
    IAIPlayer* getLocalAIPlayer() override;

    static bool validIndex(int index) { return index >= 0 && index < kAIPlayerTableSize; }

    // Deletes the entries whose player the player manager no longer holds
    // at its index, and makes an AI player for every player without one.
    void followPlayerManager();

private:
    IAIPlayer* m_table[kAIPlayerTableSize] = {};
};

} // namespace ai
