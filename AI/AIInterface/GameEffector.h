#pragma once
// The game effector ("IAIGameEffector"): how the AI library acts on the
// game. Each operation is one call on the game server (its services,
// interface 120001), the server's game logic, the player manager or the
// server settings; the effector keeps no state. Made at the first AI init
// and kept across levels.

#include "AI/AIInterface/NamedInterface.h"
#include "AI/Interface/IAIGameEffector.h"

namespace ai {

class GameEffector final : public NamedInterface<IAIGameEffector, named::kGameEffector> {
public:
    // The respawn delay handed to spawnPlayer.
    static constexpr float kRespawnDelay = 100000000.0f;

    void putIntoObject(IAIPlayer* player, IAIObject* object) override;
    void setControlObject(IAIPlayer* player, IAIObject* object) override;
    void resetInputMap(IAIPlayer* player) override;
    void removePlayer(IAIPlayer* player) override;
    void removePlayerByIndex(int index) override;
    void createBot(int& index, int& team, std::string& name) override;
    void createPlayer(int& index, const std::string& name) override;
    void createPlayerSlot(int& index) override;
    void killPlayer(IAIPlayer* player) override;
    void spawnAt(IAIPlayer* player, const math::Vec3& position, const math::Vec3& rotation) override;
    void spawnPlayer(IAIPlayer* player, IAIObject* soldier, int team, float delay) override;
    void playMaterialEffect(const math::Vec3& position, int materialA, int materialB) override;
    void unusedOperation(int, int) override {}
    void respawn(IAIPlayer* player) override;
    void setBotSkill(float skill) override;
    void releaseFromObject(IAIPlayer* player) override;
    void reportAmount(IAIObject* object, int playerIndex, int team, float amount) override;
    // The controller is the game's own link (AutoControllerLink); the
    // player is seated without telling the clients, and taken out as from
    // any vehicle.
    void attachToController(IAIPlayer* player, IAIControllerObject* controller) override;
    void detachFromController(IAIPlayer* player, IAIControllerObject* controller) override;
};

} // namespace ai
