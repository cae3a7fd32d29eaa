#pragma once
// "IAIPlayerFactory": makes the game-side AI players and keeps them in a
// table of 512 entries by player index, which owns them. Indexes outside
// 0-511 answer null, -1 or nothing and store nothing.

#include <string>

namespace world {
class IPlayer;
}

namespace ai {

class IAIPlayer;

constexpr int kAIPlayerTableSize = 512;

class IAIPlayerFactory {
public:
    // Deletes every AI player in the table.
    virtual ~IAIPlayerFactory() = default;
    // A new AI player for the player, stored at its index (the entry there
    // before is replaced, not deleted); null for a player without a valid
    // index.
    virtual IAIPlayer* createAIPlayer(world::IPlayer* player) = 0;
    virtual IAIPlayer* createAIPlayerByName(const std::string& name) = 0;
    virtual IAIPlayer* createAIPlayerByIndex(int index) = 0;
    // Without a player and not stored; the caller owns it.
    virtual IAIPlayer* createDetachedAIPlayer() = 0;
    // Takes it out of the table and deletes it.
    virtual int destroyAIPlayer(IAIPlayer* player) = 0;
    virtual int getPlayerIndexByName(const std::string& name) = 0;
    virtual IAIPlayer* getAIPlayer(int index) = 0;
    virtual void registerAIPlayer(IAIPlayer* player) = 0;
    virtual void unregisterAIPlayer(IAIPlayer* player) = 0;
    virtual IAIPlayer* const* getAIPlayers() = 0;
    virtual int countAIPlayersOfTeam(int team) = 0;
    // Null on a dedicated server, which has no local player.
    virtual IAIPlayer* getLocalAIPlayer() = 0;
};

} // namespace ai
