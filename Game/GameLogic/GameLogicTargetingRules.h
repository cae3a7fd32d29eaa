#pragma once
// The game rules target components ask on the server: whether this is the
// server, the best lock-on target from the game logic's target list, and
// lock warnings delivered through the game server to the occupants of the
// locked vehicle. The server game logic registers one while it exists.

#include "Game/Objects/Weapons/TargetComponents/TargetingRules.h"

namespace game {

class GameLogic;

class GameLogicTargetingRules final : public ITargetingRules {
public:
    explicit GameLogicTargetingRules(GameLogic& logic) : m_logic(logic) {}

    bool isServer() override;
    // Terrain and line-of-sight tests on, the shooter's own team left out,
    // the nearest target counting.
    world::IObject* findBestTarget(const TargetSearch& search) override;
    void sendLockWarning(world::IObject* object, const LockWarningRecord& record) override;
    // Through the game server when one runs.
    world::IObject* createNetworkedObject(world::IObjectTemplate* objectTemplate) override;
    void destroyObject(world::IObject* object) override;

private:
    GameLogic& m_logic;
};

// The AI side of a lock warning: every bot sitting in the locked vehicle
// (the player-controlled object from the object's root) hears of a lock
// (not of its withdrawal, target id -1) by a weapon of another team, found
// by the record's weapon object id. Nothing while the AI does not run.
void tellBotsOfLockWarning(world::IObject* object, const LockWarningRecord& record);

// A lock warning (or its withdrawal) for the locked vehicle: its human
// occupants through the game server, its bots through the AI.
void broadcastLockWarning(world::IObject* object, const LockWarningRecord& record);

} // namespace game
