#pragma once
// What the game-logic tests share: stand-in players (class 50154, made by
// the class manager), a score manager keeping tickets, winner and victory
// type, a script host that records the events dispatched to it, round
// events that carry their fields, and a set-up that registers the game and
// game-logic modules on the game server tests' environment.

#include "ServerTestSupport.h"

#include "Core/IModule.h"
#include "Game/Common/IPythonHost.h"
#include "Game/Common/NetworkEvent.h"
#include "Game/GameLogic/IScoreManager.h"
#include "Game/GameLogic/ServerPlayer.h"
#include "Scene/Object/IPlayer.h"
#include "../../Scene/Object/NeutralPlayer.h"

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace game {
class EndOfRoundEvent;
class PlayerManager;
class ServerGameLogic;
} // namespace game

namespace game::test {

// The game server's face of a test player with neutral answers; a test
// derives from it and keeps what it watches.
class NeutralServerPlayer : public IServerPlayer {
public:
    int getIndex() override { return 0; }
    const std::string& getName() override
    {
        static const std::string none;
        return none;
    }
    bool setName(const std::string&) override { return false; }
    bool isRemote() override { return false; }
    void setRemote(bool) override {}
    bool isAI() override { return false; }
    void setAI(bool) override {}
    int getProfileId() override { return 0; }
    void setProfileId(int) override {}
    void setAuthText(const std::string&) override {}
    bool getVoiceOn() override { return false; }
    void setVoiceOn(bool) override {}
    void setConnected(bool) override {}
    int getTeam() override { return 1; }
    bool isAlive() override { return false; }
    bool isManDown() override { return false; }
    int getSquadId() override { return -1; }
    bool isSquadLeader() override { return false; }
    bool isCommander() override { return false; }
    bool getPosition(math::Vec3&) override { return false; }
    world::IObject* getRootVehicle() override { return nullptr; }
    int getVehicleKind() override { return -1; }
    bool hasMarkedKit() override { return false; }
    RadioSpamState& getRadioSpamState() override { return radioSpam; }
    bool isRadioBlocked() override { return false; }
    IPlayer* getNetworkPlayer() override { return nullptr; }
    PlayerInputHistory* getInputHistory() override { return nullptr; }
    void resetFrameCounter() override {}
    world::IObject* getFreeCamera() override { return nullptr; }
    void flipFreeCameraView() override {}
    void applyInput(const PlayerInput&, float) override {}

protected:
    ~NeutralServerPlayer() = default;

    RadioSpamState radioSpam;
};

class StandInPlayer final : public worldtest::NeutralPlayer {
public:
    StandInPlayer() : NeutralPlayer("", -1, -1) { kit = 0; }
    int release() override
    {
        const int r = --refs;
        if (r == 0)
            delete this;
        return r;
    }
    void* queryInterface(int id) override
    {
        if (id == kIdServerPlayer)
            return serverFace;
        return NeutralPlayer::queryInterface(id);
    }
    void setName(const std::string& n) override { name = n; }
    void setIndex(int i) override { index = i; }
    bool isInvitedToSquad(int s) override { return (invites >> s) & 1; }
    bool isAutoController() override { return autoController; }
    bool isConnected() override { return connected; }
    void setIsConnected(bool c) override { connected = c; }
    float getConnectTime() override { return connectTime; }
    void setIsSpectator(bool) override {}
    ScoreKeys getScoreKeys() override { return keys; }
    void setIsAlive(bool a) override
    {
        alive = a;
        if (!a)
            ++deaths;
    }
    void update(float) override { ++updates; }
    void resetForRound() override { ++roundResets; }
    void onLevelLoaded() override { ++levelLoads; }
    void setSpawnTick(int tick) override { spawnTick = tick; }
    unsigned getSpawnTick() const override { return static_cast<unsigned>(spawnTick); }
    bool setVehicle(world::IObject* object, int, bool) override
    {
        vehicle = object;
        return true;
    }
    world::IObject* getDefaultVehicle() override { return defaultVehicle; }
    void setDefaultVehicle(world::IObject* object) override { defaultVehicle = object; }
    bool setTeam(int t) override
    {
        team = t;
        ++teamChanges;
        return true;
    }
    int getSpawnGroup() override { return spawnGroup; }
    void setSgr(int group) override { spawnGroup = group; }
    bool setKitIndex(int k) override
    {
        kit = k;
        return true;
    }
    bool getKitVariantFlag() override { return variant; }
    void setKitVariantFlag(bool v) override { variant = v; }
    bool isManDown() const override { return manDown; }
    void setIsManDown(bool down) override { manDown = down; }
    unsigned getManDownTick() const override { return static_cast<unsigned>(manDownTick); }
    void setSuicide(bool s) override { suicide = s; }
    void setLastExitTime(float t) override { lastExitTime = t; }
    float getLastExitTime() const override { return lastExitTime; }
    void setLastAmmoExchangeTick(int t) override { lastAmmoTick = t; }
    float getOutsideCombatAreaTime() const override { return outsideTime; }
    void setOutsideCombatAreaTime(float t) override { outsideTime = t; }
    void setSquadInvites(std::uint32_t mask) override { invites = mask; }
    world::IObject* getFreeCamera() override { return freeCameraMade ? camera : nullptr; }
    bool createFreeCamera() override
    {
        freeCameraMade = true;
        return true;
    }
    void setKitUnlockMasks(int t, int k, const std::array<int, 4>& m) override
    {
        maskTeam = t;
        maskKit = k;
        masks = m;
    }
    const world::PlayerUnlockTables& getUnlockTables() const override { return unlocks; }
    void setUnlockTables(const world::PlayerUnlockTables& tables) override { unlocks = tables; }
    int getUnlockCounter() const override { return unlockCounter; }
    void setUnlockCounter(int value) override { unlockCounter = value; }
    // Kits 0 to 3, teams 1 and 2, types 0 to 3.
    int getUnlockLevel(int k, int t, int type) override { return unlockLevels[k & 3][t & 1][type & 3]; }
    void setUnlockLevel(int k, int t, int type, int level) override { unlockLevels[k & 3][t & 1][type & 3] = level; }
    int getFieldUnlockLevel(int k, int t, int type) override { return fieldLevels[k & 3][t & 1][type & 3]; }
    void setFieldUnlockLevel(int k, int t, int type, int level) override { fieldLevels[k & 3][t & 1][type & 3] = level; }

    // The game server's face of the player (none unless a test gives one).
    IServerPlayer* serverFace = nullptr;
    // Gives each new player of the class a face while set.
    static inline std::function<IServerPlayer*(StandInPlayer&)> makeServerFace;
    std::uint32_t invites = 0;
    bool autoController = false;
    bool connected = true;
    float connectTime = 0.0f;
    ScoreKeys keys;
    int deaths = 0;
    int updates = 0;
    int roundResets = 0;
    int levelLoads = 0;
    int spawnTick = -1;
    int teamChanges = 0;
    world::IObject* defaultVehicle = nullptr;
    int spawnGroup = 0;
    bool variant = false;
    bool manDown = false;
    int manDownTick = 0;
    bool suicide = false;
    float lastExitTime = 0.0f;
    int lastAmmoTick = -1;
    float outsideTime = 0.0f;
    bool freeCameraMade = false;
    int maskTeam = -1;
    int maskKit = -1;
    std::array<int, 4> masks = {};
    world::PlayerUnlockTables unlocks;
    int unlockCounter = 0;
    int unlockLevels[4][2][4] = {};
    int fieldLevels[4][2][4] = {};
};

class StandInScoreManager final : public IScoreManager {
public:
    int addRef() override { return 1; }
    int getRefCount() override { return 1; }
    int release() override { return 1; }
    void* queryInterface(int id) override { return id == kIdScoreManager ? this : nullptr; }
    int getTickets(int team) override { return tickets[team - 1]; }
    void setTickets(int team, int n) override { tickets[team - 1] = std::clamp(n, 0, 9999); }
    void subtractTickets(int team, int n) override { tickets[team - 1] = std::max(0, tickets[team - 1] - n); }
    int getTicketState(int team) override { return states[team - 1]; }
    void setTicketState(int team, int s) override { states[team - 1] = s; }
    void setTicketChangeActive(int team, bool a) override { active[team - 1] = a; }
    void setWinner(int team) override { winner = team; }
    int getWinner() override { return winner; }
    void setVictoryType(int type) override { victoryType = type; }
    int getVictoryType() override { return victoryType; }
    void reset() override
    {
        winner = 0;
        victoryType = 4;
        ++resets;
    }

    int tickets[2] = {0, 0};
    int states[2] = {0, 0};
    bool active[2] = {false, false};
    int winner = 0;
    int victoryType = 4;
    int resets = 0;
};

class RecordingScriptHost final : public IPythonHost {
public:
    RecordingScriptHost() { g_pythonHost = this; }
    ~RecordingScriptHost() { g_pythonHost = nullptr; }
    bool isEnabled() override { return true; }
    void dispatchEvent(int e, const ScriptArguments& values) override
    {
        const std::vector<int> args = scriptArgumentInts(values);
        events.push_back({e, args});
        if (onDispatch)
            onDispatch(e, args);
    }
    void callPlayerConvFunc(int index) override { converted.push_back(index); }
    int count(int e, const std::vector<int>& args) const
    {
        return static_cast<int>(std::count(events.begin(), events.end(), Dispatched{e, args}));
    }

    struct Dispatched {
        int event;
        std::vector<int> args;
        bool operator==(const Dispatched& o) const { return event == o.event && args == o.args; }
    };
    std::vector<Dispatched> events;
    std::vector<int> converted;
    // What a script handler does with an event.
    std::function<void(int, const std::vector<int>&)> onDispatch;
};

// The game server tests' environment with the game module (player manager)
// and the game-logic module registered, stand-in players of class 50154, a
// score manager singleton, a recording script host, the round-event maker
// and a published stand-in game server.
class GameLogicEnvironment {
public:
    GameLogicEnvironment();
    ~GameLogicEnvironment();

    PlayerManager& players();
    // A new server game logic made by class id (kept in g_gameLogic).
    ServerGameLogic& createServerGameLogic();
    // A connected human player of a team.
    StandInPlayer* addPlayer(const std::string& name, int team);
    // Copies the sample mod's tracked files into the environment's mod
    // folder and reads the mod and level descriptions (so the map list
    // accepts the sample levels).
    void copySampleMod();
    // The round phases of the BeginRoundEvents sent so far.
    std::vector<int> beginRoundPhases() const;
    // The last EndOfRoundEvent sent, or null.
    EndOfRoundEvent* lastEndOfRound() const;

    ServerEnvironment env;
    StandInScoreManager scores;
    RecordingScriptHost scripts;

private:
    core::IModule* m_playerClass = nullptr;
    core::IModule* m_gameModule = nullptr;
    core::IModule* m_logicModule = nullptr;
    core::IModule* m_statsModule = nullptr;
};

// The world of a level load, registered on a GameLogicEnvironment's class
// manager and console: the world, template, edit, engine template,
// physics, game template and template component modules, with their late
// singletons (object manager, template manager, terrain). Removed again in
// reverse order.
class WorldModules {
public:
    WorldModules();
    ~WorldModules();
    WorldModules(const WorldModules&) = delete;
    WorldModules& operator=(const WorldModules&) = delete;

private:
    std::vector<core::IModule*> m_modules;
};

} // namespace game::test
