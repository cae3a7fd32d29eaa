#pragma once
// Stand-ins for what combat areas and the game-rule commands ask of players
// and vehicles: a player with a team and a vehicle, a vehicle that answers
// the controllable-object interface, templates with and without a vehicle
// category, and a player manager with an active and a local player.

#include "Scene/Object/IPlayer.h"
#include "Scene/Object/IPlayerControlObject.h"
#include "Scene/Object/IPlayerControlObjectTemplate.h"
#include "Scene/Object/IPlayerManager.h"

#include "../../Scene/Object/WorldTestObjects.h"

namespace combattest {

class VehicleTemplate final : public worldtest::TestTemplate, public world::IPlayerControlObjectTemplate {
public:
    VehicleTemplate(int vehicleCategory, int classId = 50370)
        : TestTemplate("vehicle", classId), category(vehicleCategory)
    {
    }
    int addRef() override { return TestTemplate::addRef(); }
    int getRefCount() override { return TestTemplate::getRefCount(); }
    int release() override { return TestTemplate::release(); }
    void* queryInterface(int id) override
    {
        if (id == world::kIdPlayerControlObjectTemplate && category >= 0)
            return static_cast<world::IPlayerControlObjectTemplate*>(this);
        return TestTemplate::queryInterface(id);
    }
    int getVehicleCategory() override { return category; }

    int category; // -1: the template has no vehicle part

private:
    ~VehicleTemplate() override = default;
};

class Vehicle final : public world::Object, public world::IPlayerControlObject {
public:
    Vehicle(world::IObjectTemplate* t, bool controllable) : Object(t), m_controllable(controllable) {}
    int addRef() override { return Object::addRef(); }
    int getRefCount() override { return Object::getRefCount(); }
    int release() override { return Object::release(); }
    void* queryInterface(int id) override
    {
        if (id == world::kIdPlayerControlObject && m_controllable)
            return static_cast<world::IPlayerControlObject*>(this);
        return Object::queryInterface(id);
    }
    world::IPlayer* getOccupingPlayer() override { return nullptr; }
    bool isOccupied(bool) override { return false; }
    int getTeam() override { return 0; }
    world::IObject* getWeapon(int) override { return nullptr; }
    int getIdNumber() override { return 0; }
    math::Vec3 getFollowViewOffset() override { return {}; }
    float getFollowViewScale() override { return 1.0f; }
    int getInsideViewLod() override { return -1; }
    int getInsideViewSubGeometry() override { return -1; }
    const std::vector<world::IObject*>& getPositionObjects() override { return m_positions; }

private:
    ~Vehicle() override = default;
    bool m_controllable;
    std::vector<world::IObject*> m_positions;
};

class Player final : public world::IPlayer {
public:
    explicit Player(int teamNumber, world::IObject* vehicleObject = nullptr) : team(teamNumber), vehicle(vehicleObject)
    {
    }
    int addRef() override { return 1; }
    int getRefCount() override { return 1; }
    int release() override { return 1; }
    void* queryInterface(int id) override { return id == world::kIdPlayer ? this : nullptr; }
    const std::string& getName() override { return name; }
    int getIndex() override { return 0; }
    int getClassId() override { return 50154; }
    void changeFlags(world::PlayerFlagMasks) override {}
    bool hasFlags(world::PlayerFlagMasks) override { return false; }
    world::IObject* getVehicle() override { return vehicle; }
    bool setVehicle(world::IObject* object, int, bool) override
    {
        vehicle = object;
        return true;
    }
    int getTeam() override { return team; }
    bool isAlive() override { return true; }
    world::IObject* getDefaultVehicle() override { return nullptr; }
    world::IObject* getCamera() override { return nullptr; }
    void setFieldOfView(float, float) override {}
    bool getFlyByFlag() override { return false; }
    int getFollowedPlayerIndex() override { return -1; }
    bool getIsSpectator() override { return false; }
    bool isCommander() override { return false; }
    int getSquadId() override { return 0; }
    int getProfileId() override { return 0; }
    bool isSquadLeader() override { return false; }
    int getSpawnGroup() override { return 0; }
    int getNetworkId() override { return 0; }
    int getKitIndex() override { return -1; }
    void setKitVariantFlag(bool) override {}
    int getTotalDogtagCount() override { return 0; }
    void setTotalDogtagCount(int) override {}
    int getKitSlotValue(int, int, int) override { return 0; }
    void setKitSlotValue(int, int, int, int) override {}
    int getTeamSlotValue(int, int) override { return 0; }
    void setTeamSlotValue(int, int, int) override {}
    int getRadarValue() override { return 0; }
    bool getRadarFlag() override { return false; }
    void setIsSpectator(bool) override {}
    void setVoipOn(bool) override {}
    void setVoipMuted(bool) override {}
    void setVoipSession(std::uint16_t) override {}
    void setUnlockTables(const world::PlayerUnlockTables&) override {}
    void setUnlockCounter(int) override {}
    int getUnlockLevel(int, int, int) override { return -1; }
    void setUnlockLevel(int, int, int, int) override {}

    std::string name = "soldier";
    int team;
    world::IObject* vehicle;
};

class PlayerManager final : public world::IPlayerManager {
public:
    int addRef() override { return 1; }
    int getRefCount() override { return 1; }
    int release() override { return 1; }
    void* queryInterface(int) override { return nullptr; }
    world::IPlayer* createPlayer(const std::string&, const std::string&, int) override { return nullptr; }
    world::IPlayer* getActivePlayer() override { return active; }
    void setActivePlayer(world::IPlayer* player) override { active = player; }
    world::IPlayer* findPlayer(const std::string&) override { return nullptr; }
    const std::vector<world::IPlayer*>& getPlayers() override { return players; }
    world::IPlayer* getPlayer(int index) override
    {
        return index >= 0 && index < static_cast<int>(players.size()) ? players[static_cast<std::size_t>(index)]
                                                                       : nullptr;
    }
    world::IPlayer* getLocalPlayer() override { return local; }
    std::string getPlayerClassName(int) override { return "Player"; }
    void listPlayerClasses(std::vector<std::pair<int, std::string>>&) override {}
    bool saveAll(const std::string&) override { return false; }

    std::vector<world::IPlayer*> players;
    world::IPlayer* active = nullptr;
    world::IPlayer* local = nullptr;
};

} // namespace combattest
