#pragma once
// "IAIPlayerFactory": makes the game-side AI players and keeps them in a
// table of 512 entries by player index, which owns them. Indexes outside
// 0-511 answer null, -1 or nothing and store nothing.
//
// Finding the AI player of an index is the AI library's most frequent call
// into the game, so getAIPlayer reads the factory's table directly: the
// factory lends its table to this interface when it is made.

#include <string>

namespace world {
class IPlayer;
}

namespace ai {

class IAIPlayer;

constexpr int kAIPlayerTableSize = 512;

// The table an interface reads before a factory lends it its own.
inline IAIPlayer* const kNoAIPlayers[kAIPlayerTableSize] = {};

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
    // The table entry of the index; null outside 0-511.
    IAIPlayer* getAIPlayer(int index) const
    {
        return static_cast<unsigned>(index) < static_cast<unsigned>(kAIPlayerTableSize) ? m_entries[index] : nullptr;
    }
    virtual void registerAIPlayer(IAIPlayer* player) = 0;
    virtual void unregisterAIPlayer(IAIPlayer* player) = 0;
    virtual IAIPlayer* const* getAIPlayers() = 0;
    virtual int countAIPlayersOfTeam(int team) = 0;
    // Null on a dedicated server, which has no local player.
    virtual IAIPlayer* getLocalAIPlayer() = 0;

protected:
    // The factory's table of kAIPlayerTableSize entries, which must live as
    // long as this interface.
    void lendTable(IAIPlayer* const* entries) { m_entries = entries ? entries : kNoAIPlayers; }

private:
    IAIPlayer* const* m_entries = kNoAIPlayers;
};

} // namespace ai
