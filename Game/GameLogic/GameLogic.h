#pragma once
// The game logic base shared by the server's and the client's game logic:
// level load and unload, the round reset with its consistency checks, the
// registries that game objects join and leave, the per-game values that
// scripts and console commands set (team names, languages, flags, kits,
// view distance, fog, commander-tool values, the before-spawn camera), the
// engine event handler and the game-logic event names.
//
// One object exists per game, created by class id through createGameLogic
// and kept in g_gameLogic.

#include "Core/EventManager.h"
#include "Core/Math/Vector.h"
#include "Game/Common/IGameLogic.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace world {
class IObject;
class IObjectManager;
class IObjectTemplate;
class IPlayer;
} // namespace world

namespace game {

struct DamageCall;
struct HitRecord;
struct CollisionContact;
struct PlayerInput;
class CombatAreaManager;
class AmbientEffectAreaRegistry;
class TriggerManager;
class MessageManager;
class IControlPoint;
class ITargetObject;
class RemoteControlRegistry;
class GameLogicTargetRegister;

constexpr int kClassIdServerGameLogic = 121007;
constexpr int kClassIdClientGameLogic = 121006;
constexpr int kClassIdPlayer = 50154;

// Game-logic engine events (category 0).
enum GameLogicEvent {
    ECGameLogicGLGameStatus = 1,
    ECGameLogicGLFailedToChangePosition = 5,
    ECGameLogicGLReset = 6,
    ECGameLogicGLChangedTeam = 8,
    ECGameLogicGLTeamDamage = 11,
    ECGameLogicGLRevive = 14,
    ECGameLogicGLDogTag = 19,
    ECGameLogicGLUAVVehicleCreated = 22,
    ECGameLogicGLUAVVehicleDestroyed = 23,
};

// Engine events of other categories that the game logic raises or posts to
// clients: the round's network-id reset and a player's death (category 6),
// and the local death notice (category 1).
constexpr int kNetworkEventReset = 5;
constexpr int kNetworkEventPlayerDead = 10;
constexpr int kGameEventPlayerDead = 8;

// The game-logic event names in registration order; registered once per
// program run.
void registerGameLogicEventNames();

class GameLogic : public IGameLogic, public core::IEventHandler {
public:
    int addRef() override;
    int getRefCount() override;
    int release() override;
    void* queryInterface(int interfaceId) override;

    // Switches the template manager into level mode.
    virtual bool init();
    virtual bool loadLevel(const std::string& levelPath);
    // Without a game server (a client's game logic) the level's layout is
    // chosen by the game mode and map size the server's level record names;
    // a mode that is not a plain name (letters, digits, '_', '-') is
    // refused and the choice kept.
    bool setLevelChoice(const std::string& gameMode, int mapSize);
    virtual bool unloadLevel();
    virtual void update(float dt);
    virtual void reset();
    virtual void clearLevel() {}
    virtual void runNextLevel() = 0;
    virtual void setNextLevel(int index) = 0;

    void addObjectCacheReservation(int templateId, int count, int max);
    int getObjectCacheReservation(int templateId) const;
    void fillObjectCache();
    int getFirstCachedNetworkId() const { return m_firstCachedNetworkId; }
    int getEndCachedNetworkId() const { return m_endCachedNetworkId; }

    void setTeamName(int team, const std::string& name);
    const std::string& getTeamName(int team) const;
    // 0 for a name that was never set.
    int getTeamByName(const std::string& name) const;

    bool killPlayer(world::IPlayer* player, bool scriptEvents, bool flag) override;
    void killAllPlayers();
    void resetPlayers();

    // Clamped to 20 .. 3000, truncated, kept as the setting GSViewDistance.
    void setMaximumLevelViewDistance(float distance);
    float getMaximumLevelViewDistance() const;
    void setExtraUAVVehicleFlightHeight(float value) { m_extraUavFlightHeight = value; }
    float getExtraUAVVehicleFlightHeight() const { return m_extraUavFlightHeight; }
    math::Vec4 getFog() override;
    void setFog(const math::Vec4& fog) override;
    void setUseColdBreath(bool value) { m_useColdBreath = value; }
    bool getUseColdBreath() const { return m_useColdBreath; }

    void setMapRectFlag(bool value) { m_mapRectFlag = value; }
    bool getMapRectFlag() const { return m_mapRectFlag; }
    void setMapRect(float a, float b, float c, float d);
    void getMapRect(float& a, float& b, float& c, float& d) const;

    bool isServer() override { return m_isServer; }

    // Kits: three template names per team x 256 + kit.
    void setKit(int team, int kit, const std::string& kitTemplate, const std::string& second,
                const std::string& third);
    world::IObjectTemplate* getKitTemplate(int team, int kit);
    std::string getKitTemplateName(int team, int kit) const;
    std::string getKitSecondName(int team, int kit) const;
    std::string getKitThirdName(int team, int kit) const;
    const std::map<int, std::string>& getKitTemplateNames() const { return m_kitTemplates; }

    int getGameStatus() override { return m_gameStatus; }
    int getRoundPhase() override { return m_roundPhase; }
    void setRoundPhase(int phase) override { m_roundPhase = phase; }
    int getPhaseEndTick() override { return m_phaseEndTick; }
    void setPhaseEndTick(int tick) override { m_phaseEndTick = tick; }
    // Seconds until the phase end tick; 0 once it is reached.
    float getSecondsUntilStart() const;

    // Registries keyed by object id: objects add and remove themselves.
    using Registry = std::map<int, world::IObject*>;
    void addPlayerControlObject(int id, world::IObject* object) { m_pcos[id] = object; }
    void removePlayerControlObject(int id) { m_pcos.erase(id); }
    const Registry& getPlayerControlObjects() const { return m_pcos; }
    void addProjectile(int id, world::IObject* object) { m_projectiles[id] = object; }
    void removeProjectile(int id) { m_projectiles.erase(id); }
    const Registry& getProjectiles() const { return m_projectiles; }
    void addObjectSpawner(int id, world::IObject* object) { m_spawners[id] = object; }
    void removeObjectSpawner(int id) { m_spawners.erase(id); }
    world::IObject* findObjectSpawner(int id) const;
    const Registry& getObjectSpawners() const { return m_spawners; }
    void addSupplyDepot(int id, world::IObject* object) { m_supplyDepots[id] = object; }
    void removeSupplyDepot(int id) { m_supplyDepots.erase(id); }
    const Registry& getSupplyDepots() const { return m_supplyDepots; }
    // Remote-controlled objects by id (published while the game logic lives).
    RemoteControlRegistry& getRemoteControlledObjects() { return *m_remoteControlled; }

    // Control points by id, and the members of each control-point group in
    // the order they joined.
    void addControlPoint(IControlPoint* controlPoint);
    void removeControlPoint(IControlPoint* controlPoint);
    IControlPoint* findControlPoint(int id) const;
    const std::map<int, IControlPoint*>& getControlPoints() const { return m_controlPoints; }
    // Appends the group's control points in group order; true for an
    // unknown group (nothing appended); false as soon as a member is no
    // longer registered.
    bool getControlPointsInGroup(int group, std::vector<IControlPoint*>& out) const;
    int getControlPointGroupCount() const { return static_cast<int>(m_controlPointGroups.size()); }

    // Active target objects by target id.
    void addTargetObject(ITargetObject* target);
    void removeTargetObject(ITargetObject* target);
    ITargetObject* findTargetObject(int targetId) const;
    const std::map<int, ITargetObject*>& getTargetObjects() const { return m_targetObjects; }
    // What a weapon looks for (angles in radians).
    struct TargetQuery {
        math::Vec3 origin;
        math::Vec3 direction;
        int kind = 0;
        float maxDistance = 0.0f;
        float maxAngle = 0.0f;
        world::IObject* shooter = nullptr;
        world::IObject* shooterHolder = nullptr;
        // 0: the nearest counts, 1: the one nearest the aim.
        float weight = 0.0f;
        world::IObject* ignoreObject = nullptr;
        bool checkTerrain = false;
        bool checkObjects = false;
        bool checkTeam = false;
        // The shooter's team when the shooter has no player-control part.
        int team = 0;
    };
    // The registered target with the lowest score of distance and angle to
    // the aim; null when none qualifies.
    ITargetObject* findBestTarget(const TargetQuery& query) const;

    // Teams 1 and 2 only (the getter answers "" for others).
    void setTeamLanguage(int team, const std::string& language);
    const std::string& getTeamLanguage(int team) const;
    // Teams 0 to 2 only.
    void setTeamFlag(int team, const std::string& flag);
    const std::string& getTeamFlag(int team) const;

    math::Vec3 getBeforeSpawnCameraPosition() const { return m_beforeSpawnPosition; }
    math::Vec3 getBeforeSpawnCameraRotation() const { return m_beforeSpawnRotation; }
    void setBeforeSpawnCamera(const math::Vec3& position, const math::Vec3& rotation);
    // Puts the player's free camera at a titan or the before-spawn camera;
    // nothing without a player or a free camera.
    void placeFreeCamera(world::IPlayer* player) override;

    virtual void togglePause() {}
    bool isLevelLoaded() const { return m_levelLoaded; }
    virtual void setPaused(bool) {}
    virtual bool isPaused() { return false; }
    bool isLoadingObjects() const { return m_loadingObjects; }
    bool getEnableVoHelp() const { return m_enableVoHelp; }
    void setEnableVoHelp(bool value) { m_enableVoHelp = value; }
    // Made with the game logic, cleared at level unload.
    CombatAreaManager* getCombatAreaManager() const { return m_combatAreaManager; }
    AmbientEffectAreaRegistry* getAmbientEffectAreaRegistry() const { return m_ambientEffectAreas; }
    TriggerManager* getTriggerManager() const { return m_triggerManager; }
    MessageManager* getVoiceMessages() const { return m_messageManager; }
    const std::string& getLevelPath() const { return m_levelPath; }

    // The script event raised when a player dies of a damage type (61 for
    // none), and the share of the maximum hit points that a damage
    // indicator gathers before the occupants are shown it.
    void setDamageTypeEvent(int damageType, int gameEvent) { m_damageTypeEvents[damageType] = gameEvent; }
    int getDamageTypeEvent(int damageType) const;
    void setDamageIndicatorThreshold(float value) { m_damageIndicatorThreshold = value; }
    float getDamageIndicatorThreshold() const { return m_damageIndicatorThreshold; }

    void setSupplyDropHeight(float value) { m_supplyDropHeight = value; }
    float getSupplyDropHeight() const { return m_supplyDropHeight; }
    void setSupplyDropNumSecsToLive(float value) { m_supplyDropSecondsToLive = value; }
    float getSupplyDropNumSecsToLive() const { return m_supplyDropSecondsToLive; }
    void getVoipServerInfo(VoipServerInfo& out) override { out = m_voip; }
    void setVoipServerInfo(const VoipServerInfo& info) override { m_voip = info; }
    float getUavTime() const { return 30.0f; }
    float getSatelliteScanTime() const { return 11.0f; }
    float getUavReloadTime() const { return m_uavReloadTime; }
    void setUavReloadTime(float value) { m_uavReloadTime = value; }
    float getUavScopeRadius() const { return 100.0f; }
    float getSatelliteScanReloadTime() const { return m_satelliteScanReloadTime; }
    void setSatelliteScanReloadTime(float value) { m_satelliteScanReloadTime = value; }
    void setOrbitalBombardmentHeight(float value) { m_orbitalBombardmentHeight = value; }
    float getOrbitalBombardmentHeight() const { return m_orbitalBombardmentHeight; }

    // Level loading steps (the load runs them in order).
    bool runObjectScripts(const std::string& folder);
    bool initLevel(const std::string& levelPath);
    void loadVoiceMessages();
    // Frees the message manager (and withdraws it from the commands).
    void dropVoiceMessages();
    bool markLevelObjects();
    bool applyPendingTransforms();
    void setupLighting();
    void clearConsoleScreen();
    bool preCacheTemplates();
    bool convertDynamicObjects();
    void startLoadProgress(const std::string& levelPath);
    static void onLoadProgress();
    void finishLoadProgress();
    bool isLoadAborted() const { return m_abortLoading; }

    // Round reset of the objects (part of reset).
    void resetObjects();
    // Destroys the root objects the round created (neither level objects
    // nor in the object cache).
    void removeRoundObjects(world::IObjectManager& objects);
    // Level objects outlive every round reset: the load marks every root
    // object, objects that start during the load mark themselves.
    void markLevelObject(world::IObject* object);
    bool isLevelObject(world::IObject* object) const;

    void handleEvent(int category, int eventId, core::Event* event, void* data) override;

    // Damage, hits, support, kits and input: the base's answers; the
    // server's and the client's game logic give them their rules.
    virtual bool damageObject(const DamageCall&) { return false; }
    virtual bool explosionDamage(const HitRecord&) { return false; }
    // The EMP blast's entry.
    virtual bool empExplosionDamage(const HitRecord&) { return false; }
    virtual bool projectileHitObject(const HitRecord&) { return false; }
    virtual bool projectileHitTerrain(const HitRecord&) { return false; }
    virtual bool projectileHitSoldier(const HitRecord&) { return false; }
    virtual void collisionDamage(const CollisionContact&) {}
    virtual void showHitIndicator(int, world::IPlayer*) {}
    // A repair or heal, a gift of ammunition or a team change: the object,
    // the amount, the player who gives it, the two materials whose factor
    // scales the amount, a query only, and whether one may treat oneself.
    struct SupportCall {
        world::IObject* object = nullptr;
        float amount = 0.0f;
        world::IPlayer* player = nullptr;
        int materialA = 0;
        int materialB = 0;
        bool query = false;
        bool allowSelf = false;
    };
    // Decide whether the action may happen; out takes the amount to apply
    // or score. None of them changes the object.
    virtual bool repairObject(const SupportCall& call, float* out);
    virtual bool giveAmmo(const SupportCall& call, float* out);
    virtual bool changeObjectTeam(const SupportCall& call, float* out);
    virtual void giveKit(world::IObject*, world::IPlayer*, world::IObject*) {}
    virtual void dropKit(world::IObject*, world::IPlayer*, world::IObject*) {}
    // A fresh kit for a player whose soldier wears the kit of that index of
    // his team (the game server's kit renewal); nothing otherwise.
    virtual void renewPlayerKit(world::IPlayer*, int) {}
    virtual world::IObject* createObject(world::IObjectTemplate*, const math::Vec3&, const math::Vec3&)
    {
        return nullptr;
    }
    // The list stays the game logic's; the next call reuses it.
    virtual const std::vector<world::IObject*>& createObjects(world::IObjectTemplate*, int);
    virtual void handlePlayerInput(world::IPlayer*, world::IObject*, const PlayerInput&) {}
    virtual void moveFreeCameraToVehicle() {}

protected:
    GameLogic();
    virtual ~GameLogic();
    // Game status without telling anybody; setGameStatus tells.
    void storeGameStatus(int status) { m_gameStatus = status; }
    virtual void setGameStatus(int status, float delay);

    bool m_isServer = false;
    bool m_levelLoaded = false;
    bool m_abortLoading = false;
    bool m_loadingObjects = false;
    int m_gameStatus = 0;
    int m_roundPhase = 0;
    int m_phaseEndTick = 0;

private:
    int m_refs = 1;
    std::string m_levelPath;
    std::string m_chosenGameMode = "gpm_cq";
    int m_chosenMapSize = 16;
    std::map<std::string, int> m_teamByName; // keys lower-cased
    std::map<int, std::string> m_nameByTeam;
    std::string m_teamLanguages[2] = {"English", "English"};
    std::string m_teamFlags[3] = {"flag_neutral", "flag_red", "flag_blue"};
    std::map<int, std::string> m_kitTemplates;
    std::map<int, std::string> m_kitSeconds;
    std::map<int, std::string> m_kitThirds;
    std::map<int, world::IObjectTemplate*> m_kitCache;
    std::map<int, int> m_cacheReservations;
    int m_firstCachedNetworkId = -1;
    int m_endCachedNetworkId = -1;
    VoipServerInfo m_voip;
    math::Vec3 m_beforeSpawnPosition{0.0f, 150.0f, 0.0f};
    math::Vec3 m_beforeSpawnRotation{0.0f, 0.0f, 0.0f};
    bool m_enableVoHelp = false;
    std::map<int, int> m_damageTypeEvents;
    float m_damageIndicatorThreshold = 0.02f;
    float m_supplyDropHeight = 50.0f;
    float m_supplyDropSecondsToLive = 300.0f;
    float m_extraUavFlightHeight = 0.0f;
    float m_uavReloadTime = 5.0f;
    float m_satelliteScanReloadTime = 16.0f;
    float m_orbitalBombardmentHeight = 500.0f;
    bool m_useColdBreath = true;
    bool m_mapRectFlag = false;
    float m_mapRect[4] = {0.0f, 0.0f, 512.0f, 512.0f};
    Registry m_pcos;
    Registry m_projectiles;
    Registry m_spawners;
    Registry m_supplyDepots;
    RemoteControlRegistry* m_remoteControlled;
    GameLogicTargetRegister* m_targetRegister;
    std::map<int, IControlPoint*> m_controlPoints;
    std::map<int, ITargetObject*> m_targetObjects;
    // Group to the ids of its members.
    std::map<int, std::vector<int>> m_controlPointGroups;
    std::set<std::uint32_t> m_levelObjects;
    CombatAreaManager* m_combatAreaManager = nullptr;
    AmbientEffectAreaRegistry* m_ambientEffectAreas = nullptr;
    TriggerManager* m_triggerManager = nullptr;
    MessageManager* m_messageManager = nullptr;
};

// The game's logic object as the base (null while no game runs or when the
// global object is not one of these).
GameLogic* getGameLogic();
// Releases the current game logic, then creates one of the class and keeps
// it in g_gameLogic; null when the class manager made none.
GameLogic* createGameLogic(int classId);
// The game logic when GSIsServer is set, else null.
GameLogic* getServerGameLogic();
// The level layout's size: the requested size when none of the available
// ones (ascending) exists, else the first at least as large, else the
// largest.
int chooseMapSize(int requested, const std::vector<int>& available);
// Arc cosine of x clamped to -1 .. 1.
float clampedAcos(float x);

} // namespace game
