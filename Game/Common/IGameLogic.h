#pragma once
// The game logic as the server settings, the information block and the
// console reach it (interface 120005). One game-logic object exists per
// game, kept in g_gameLogic; until the game rules register theirs the
// pointer stays null and the callers skip what needs a game.

#include "Core/IRefCounted.h"
#include "Core/Math/Vector.h"

#include <cstdint>

namespace world {
class IPlayer;
}

namespace game {

constexpr int kIdGameLogic = 120005;

// Where and how clients reach the voice server.
struct VoipServerInfo {
    bool enabled = false;
    // IPv4 address in network byte order (1: the voice server runs inside
    // the game server).
    std::uint32_t address = 0;
    std::uint16_t port = 0;
    std::uint16_t clientPort = 0;
    std::int32_t quality = 0;
};

class IGameLogic : public core::IRefCounted {
public:
    virtual bool isServer() = 0;
    // 1 playing, 2 end game, 3 pregame, 4 paused, 5 restart, 6 disconnected.
    virtual int getGameStatus() = 0;
    // 0 new round, 1 waiting for players, 2 countdown, 3 running.
    virtual int getRoundPhase() = 0;
    virtual void setRoundPhase(int phase) = 0;
    virtual int getPhaseEndTick() = 0;
    virtual void setPhaseEndTick(int tick) = 0;
    virtual void setMaxUnlockLevel(int level) = 0;
    virtual int getMaxUnlockLevel() = 0;
    virtual void setMinUnlockLevel(int level) = 0;
    virtual int getMinUnlockLevel() = 0;
    // Start, end, base and a fourth value of the fog.
    virtual math::Vec4 getFog() = 0;
    virtual void setFog(const math::Vec4& fog) = 0;
    virtual void getVoipServerInfo(VoipServerInfo& out) = 0;
    virtual void setVoipServerInfo(const VoipServerInfo& info) = 0;
    // Puts the player's free camera where a player waits to spawn; nothing
    // without a player or a free camera.
    virtual void placeFreeCamera(world::IPlayer* player) = 0;
    // Spends a field-unlock point of the player on an unlock (branch or kit,
    // unlock type); the server's game logic alone acts on it.
    virtual void useFieldUnlock(world::IPlayer* player, int branch, int type) = 0;
    // The server's kit selection for a player: kit and the four per-slot
    // unlock masks (a game logic without kit selection ignores it).
    virtual void selectPlayerKit(int, int, const int*) {}
    // A client's choices as the game server hands them on: the spawn group,
    // the team, and a kill (with the death script event and the death
    // record's flag). A game logic that does not decide answers false.
    virtual bool setPlayerSgr(world::IPlayer*, int) { return false; }
    virtual bool changePlayerTeam(world::IPlayer*, int) { return false; }
    virtual bool killPlayer(world::IPlayer*, bool, bool) { return false; }

protected:
    ~IGameLogic() = default;
};

// The game's logic object; null while no game runs.
extern IGameLogic* g_gameLogic;

} // namespace game
