#pragma once
// The base of the tests' stand-in players: it answers every operation of the
// world's player interface with a neutral value, keeps the fields most tests
// set (name, index, team, flags, standing, squad, vehicle, camera, kit), and
// counts its references without owning itself. A stand-in derives from it
// and overrides only what its tests watch, so a new player operation needs
// one neutral answer here and nowhere else.

#include "Scene/Object/IPlayer.h"

#include <cstdint>
#include <string>
#include <utility>

namespace worldtest {

class NeutralPlayer : public world::IPlayer {
public:
    explicit NeutralPlayer(std::string playerName = "player", int playerIndex = 0, int playerTeam = 1)
        : name(std::move(playerName)), index(playerIndex), team(playerTeam)
    {
    }
    ~NeutralPlayer() override = default;

    int addRef() override { return ++refs; }
    int getRefCount() override { return refs; }
    int release() override { return --refs; }
    void* queryInterface(int id) override { return id == world::kIdPlayer ? static_cast<world::IPlayer*>(this) : nullptr; }

    const std::string& getName() override { return name; }
    int getIndex() override { return index; }
    int getClassId() override { return 50154; }
    void changeFlags(world::PlayerFlagMasks m) override { flags = (flags | m.first) & ~m.second; }
    bool hasFlags(world::PlayerFlagMasks m) override { return (flags & m.first) == m.first && !(flags & m.second); }
    world::IObject* getVehicle() override { return vehicle; }
    // Refused: a stand-in that lets players enter vehicles says so.
    bool setVehicle(world::IObject*, int, bool) override { return false; }
    int getTeam() override { return team; }
    bool isAlive() override { return alive; }
    world::IObject* getDefaultVehicle() override { return nullptr; }
    world::IObject* getCamera() override { return camera; }
    void setFieldOfView(float, float) override {}
    bool getFlyByFlag() override { return false; }
    int getFollowedPlayerIndex() override { return -1; }
    bool getIsSpectator() override { return spectator; }

    int getSquadId() override { return squad; }
    bool isSquadLeader() override { return squadLeader; }
    bool isCommander() override { return commander; }
    int getProfileId() override { return profileId; }
    int getSpawnGroup() override { return 0; }
    int getNetworkId() override { return 0; }
    int getKitIndex() override { return kit; }
    void setKitVariantFlag(bool) override {}
    int getTotalDogtagCount() override { return 0; }
    void setTotalDogtagCount(int) override {}
    int getKitSlotValue(int, int, int) override { return 0; }
    void setKitSlotValue(int, int, int, int) override {}
    int getTeamSlotValue(int, int) override { return 0; }
    void setTeamSlotValue(int, int, int) override {}
    int getRadarValue() override { return 0; }
    bool getRadarFlag() override { return false; }
    void setIsSpectator(bool on) override { spectator = on; }
    void setVoipOn(bool) override {}
    void setVoipMuted(bool) override {}
    void setVoipSession(std::uint16_t session) override { storedVoipSession = session; }
    std::uint16_t getVoipSession() const override { return storedVoipSession; }
    void setUnlockTables(const world::PlayerUnlockTables&) override {}
    void setUnlockCounter(int) override {}
    int getUnlockLevel(int, int, int) override { return -1; }
    void setUnlockLevel(int, int, int, int) override {}
    bool setSquadId(int s) override
    {
        squad = s;
        return true;
    }
    void setIsSquadLeader(bool on) override { squadLeader = on; }
    void setIsCommander(bool on) override { commander = on; }
    bool isUsingOverheadView() override { return overheadView; }
    void setUsingOverheadView(bool on) override { overheadView = on; }

    std::string name;
    int index;
    int team;
    int refs = 1;
    std::uint32_t flags = 0;
    bool alive = true;
    bool spectator = false;
    int squad = 0;
    bool squadLeader = false;
    // What the game server gave it (a voice number).
    std::uint16_t storedVoipSession = 0;
    bool commander = false;
    bool overheadView = false;
    int profileId = 0;
    int kit = -1;
    world::IObject* vehicle = nullptr;
    world::IObject* camera = nullptr;
};

} // namespace worldtest
