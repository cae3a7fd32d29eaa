#pragma once
// The server's game logic: the game status and the round phases, the
// per-step update that moves a round from waiting through the countdown to
// its end, the end-of-round delay and the choice between another round on
// the same map and the next map of the map list, the pause, the round reset
// and the tickets of both teams.

#include "Game/GameLogic/GameLogic.h"
#include "Game/GameLogic/CollisionDamage.h"
#include "Game/GameLogic/ExplosionDamage.h"
#include "Game/GameLogic/GameLogicArmorRules.h"
#include "Game/GameLogic/GameLogicHitRules.h"
#include "Game/GameLogic/GameLogicProjectileRules.h"
#include "Game/GameLogic/GameLogicTargetingRules.h"
#include "Game/GameLogic/GameLogicSoldierRules.h"
#include "Game/GameLogic/GameLogicSupplyRules.h"
#include "Game/GameLogic/GameLogicTemplateComponentRules.h"
#include "Scene/Object/IPlayer.h"

#include <map>
#include <memory>
#include <vector>

namespace world {
class IArmorComponent;
}

namespace game {

class DamageRules;
class StrikeControllers;
class CommanderAssets;
class UAVManager;
class TitanWorld;

class ServerGameLogic final : public GameLogic {
public:
    ServerGameLogic();

    bool init() override;
    bool loadLevel(const std::string& levelPath) override;
    bool unloadLevel() override;
    void update(float dt) override;
    void reset() override;
    void runNextLevel() override;
    void setNextLevel(int index) override { m_nextLevelIndex = index; }
    // The stored index when set, else the map list's current index + 1,
    // modulo the list's count; -1 with an empty map list.
    int getNextLevel() const;
    // The stored next level index; -1 when none is stored.
    int getStoredNextLevel() const { return m_nextLevelIndex; }
    int getCurrentLevelIndex() const;
    void runLevel(const std::string& mapName, const std::string& gameMode, int size);

    void endGame(int winner, int victoryType, float delay);
    void restartRound();
    void goToNextMap();
    void togglePause() override;
    void setPaused(bool on) override;
    bool isPaused() override { return m_gameStatus == 4; }

    void setGameStatus(int status, float delay) override;

    // --- unlock limits and field unlocks (ServerUnlocks.cpp)
    // Unlock levels as the settings pass them; a ranked server keeps its
    // own. The lowest is at most 1; -1 for the highest is no limit.
    void setMaxUnlockLevel(int level) override;
    int getMaxUnlockLevel() override { return m_maxUnlockLevel; }
    void setMinUnlockLevel(int level) override;
    int getMinUnlockLevel() override { return m_minUnlockLevel; }
    // Clamps every word of the table to the levels (unless ranked), hands
    // it to the player and, with send, tells the player's client.
    bool applyUnlockLimits(world::IPlayer* player, world::PlayerUnlockTables tables, bool send);
    void giveFieldUnlock(world::IPlayer* player);
    void resetFieldUnlocks(world::IPlayer* player);
    void useFieldUnlock(world::IPlayer* player, int kit, int type) override;

    // --- spawning, deaths, revives and team changes (ServerSpawning.cpp)
    struct SpawnPosition {
        math::Vec3 position;
        math::Vec3 rotation;
    };
    bool spawnPlayer(world::IPlayer* player, const SpawnPosition* at = nullptr);
    bool killPlayer(world::IPlayer* player, bool deathEvent, bool flag) override;
    bool killPlayerNow(world::IPlayer* player);
    bool changePlayerTeam(world::IPlayer* player, int team) override;
    bool setPlayerSgr(world::IPlayer* player, int spawnGroup) override;
    bool selectPlayerKit(world::IPlayer* player, int kit, const int* masks);
    void selectPlayerKit(int playerIndex, int kit, const int* masks) override;
    void checkSpawns(float dt);
    // A medical tool on a soldier: a wounded one is healed and, once
    // healthy, revived; a healthy one is hurt. True when revived or hurt.
    bool revivePlayer(world::IObject* tool, world::IObject* target, float damage, float heal, float minimumHealth,
                      world::IPlayer* reviver, int toolMaterial, int targetMaterial);
    // Damage to players who stay outside the combat areas, and in the titan
    // mode to players inside the enemy titan (ServerCombatAreas.cpp).
    void updateCombatAreas(float dt);
    // The auto-controller players' per-frame update; one that holds an
    // object of a player who no longer leads a squad is killed and the
    // object removed.
    void updateAutoControllers(float dt);
    void suicide();
    // A developer's object of the template in front of the player's view
    // (1 m for a soldier, else 10 m), launched at the spawn-object speed.
    void spawnObjectInFront(const std::string& templateName, world::IPlayer* player);
    // Player and object events of the game and game-logic channels.
    void handleEvent(int category, int eventId, core::Event* event, void* data) override;
    bool getSomeoneSpawned() const { return m_someoneSpawned; }

    // Developer spawning: players spawn at their camera position; objects
    // made by the console get this speed when it is above 0.
    void setSpawnAtCameraPosition(bool value) { m_spawnAtCameraPosition = value; }
    bool getSpawnAtCameraPosition() const { return m_spawnAtCameraPosition; }
    void setSpawnObjectSpeed(float value) { m_spawnObjectSpeed = value; }
    float getSpawnObjectSpeed() const { return m_spawnObjectSpeed; }

    // Round state.
    int getRoundsPlayed() const { return m_roundsPlayed; }
    int getRoundStartTick() const { return m_roundStartTick; }
    bool isRoundOpen() const { return m_roundOpen; }
    void setSomeoneSpawned(bool value) { m_someoneSpawned = value; }
    float getEndOfRoundDelayLeft() const { return m_endDelayLeft; }
    bool isNextLevelRequested() const { return m_nextLevelRequested; }

    // Tickets: teams 1 and 2.
    void setTickets(int team, int count);
    int getTickets(int team) const;
    void setTicketState(int team, int state);
    int getTicketState(int team) const;
    void setTicketChangePerSecond(int team, float rate);
    float getTicketChangePerSecond(int team) const;
    void setDefaultNumberOfTickets(int team, int count);
    int getDefaultNumberOfTickets(int team) const;
    static void setDefaultNumberOfTicketsEx(unsigned mapSize, int team, int count);
    int getDefaultNumberOfTicketsEx(unsigned mapSize, int team) const;
    void setTicketLossPerMin(int team, float value);
    float getTicketLossPerMin(int team) const;
    void setTicketLossAtEndPerMin(float value) { m_ticketLossAtEndPerMin = value; }
    float getTicketLossAtEndPerMin() const { return m_ticketLossAtEndPerMin; }
    void setDefaultTimeToNextAIWave(float value) { m_timeToNextAIWave = value; }
    float getDefaultTimeToNextAIWave() const { return m_timeToNextAIWave; }
    void setTicketLimit(int team, int key, int threshold);
    int getTicketLimit(int team, int key) const;
    // Index 0 or 1 (team - 1): the negated key of the first limit that the
    // count fell to or below since the last step; 0 when none.
    int getTicketLimitCrossed(int index, int current) const;
    void updateTicketChange(float dt);
    // Empties the process-wide tables by map size (tests).
    static void clearTicketsByMapSize();

    // Damage, hits, support scoring, kits and objects.
    bool damageObject(const DamageCall& call) override;
    bool explosionDamage(const HitRecord& hit) override;
    bool empExplosionDamage(const HitRecord& hit) override;
    // The blasts and EMPs of this server (queued, applied once per frame)
    // and its collision damage; the world's contact and detonation reports
    // come here.
    ExplosionDamage& explosions() { return m_explosions; }
    CollisionDamage& collisions() { return m_collisions; }
    bool projectileHitObject(const HitRecord& hit) override;
    bool projectileHitTerrain(const HitRecord& hit) override;
    bool projectileHitSoldier(const HitRecord& hit) override;
    void collisionDamage(const CollisionContact& contact) override;
    void showHitIndicator(int kind, world::IPlayer* player) override;
    bool repairObject(const SupportCall& call, float* out) override;
    // The template's repair event for a wreck repaired back to life.
    void dispatchRepairScriptEvent(world::IObject* object, world::IPlayer* repairer);
    bool giveAmmo(const SupportCall& call, float* out) override;
    bool changeObjectTeam(const SupportCall& call, float* out) override;
    void giveKit(world::IObject* kit, world::IPlayer* player, world::IObject* soldier) override;
    void dropKit(world::IObject* kit, world::IPlayer* player, world::IObject* soldier) override;
    bool giveKitFromTable(world::IPlayer* player);
    void renewPlayerKit(world::IPlayer* player, int kitIndex) override;
    world::IObject* createObject(world::IObjectTemplate* objectTemplate, const math::Vec3& position,
                                 const math::Vec3& rotation) override;
    const std::vector<world::IObject*>& createObjects(world::IObjectTemplate* objectTemplate, int count) override;

    // Player input and the rules of using, leaving, seats and kits.
    void handlePlayerInput(world::IPlayer* player, world::IObject* object, const PlayerInput& input) override;
    bool enterNearestObject(world::IPlayer* player, bool fromUse);
    world::IObject* findNearestKit(const math::Vec3& position, float radius);
    bool pickUpNearestKit(world::IPlayer* player, world::IObject* soldier, float radius);
    bool retrieveDeployedObject(world::IPlayer* player, world::IObject* soldier);
    void moveFreeCameraToVehicle() override;

private:
    ~ServerGameLogic() override;
    void playingStep(float dt);
    void endGameStep(float dt);
    void pregameStep();
    void resetTickets();
    void changeSeat(world::IPlayer* player, world::IObject* object, const PlayerInput& input);
    void selectCameraView(world::IPlayer* player, const PlayerInput& input);
    bool creditHit(bool reported, const HitRecord& hit);
    void reportTeamDamage(const DamageCall& call, world::IArmorComponent& armor, world::IPlayer* attacker);

    // What soldiers ask of the rules, registered while this logic exists.
    GameLogicSoldierRules m_soldierRules{*this};
    GameLogicTemplateComponentRules m_componentRules{*this};
    GameLogicProjectileRules m_projectileRules{*this};
    GameLogicTargetingRules m_targetingRules{*this};
    // The damage model while this logic exists.
    std::unique_ptr<DamageRules> m_damageRules;
    // The commander's strikes, published while this logic exists.
    std::unique_ptr<StrikeControllers> m_strikes;
    // The UAV and scan timers and the teams' drones, likewise.
    std::unique_ptr<CommanderAssets> m_assets;
    std::unique_ptr<UAVManager> m_uavs;
    // The titans' world, published while this logic exists and no other is.
    std::unique_ptr<TitanWorld> m_titanWorld;
    // What supply depots and supply objects ask of the rules, likewise.
    GameLogicSupplyRules m_supplyRules{*this};
    ExplosionDamage m_explosions{*this};
    CollisionDamage m_collisions{*this};
    GameLogicArmorRules m_armorRules{*this};
    // What struck objects report, likewise.
    GameLogicHitRules m_hitRules{*this};
    int m_roundStartTick = -1;
    int m_notEnoughPlayersSince = 0;
    float m_countdown = 0.0f;
    float m_endDelayLeft = 0.0f;
    int m_roundsPlayed = 0;
    bool m_roundOpen = false;
    bool m_someoneSpawned = false;
    int m_pendingEndTick = 0;
    bool m_nextLevelRequested = false;
    int m_nextLevelIndex = -1;
    int m_statusBeforePause = 1;
    bool m_objectResetMark = false;
    bool m_delayMark = false;
    bool m_spawnAtCameraPosition = false;
    float m_spawnObjectSpeed = 0.0f;
    int m_maxUnlockLevel = -1;
    int m_minUnlockLevel = 0;

    struct TeamTickets {
        int defaultTickets = 50;
        float changePerSecond = 0.0f;
        float accumulator = 0.0f;
        float lossPerMin = 10.0f;
        int remembered = 50;
        std::map<int, int> limits;
    };
    TeamTickets m_teams[2];
    float m_ticketLossAtEndPerMin = 1000.0f;
    float m_timeToNextAIWave = 8.0f;
    std::vector<world::IObject*> m_createdObjects;
};

} // namespace game
