#pragma once
// Stand-ins for what the rotational bundles and cameras ask of others: a
// controllable vehicle (a bundle answering the controllable-object
// interface), players, a player manager, the view settings of the server and
// an armor component.

#include "Game/Objects/Base/Bundle.h"
#include "Game/Objects/Base/BundleTemplate.h"
#include "IO/Input/InputFrame.h"
#include "Scene/Object/IArmorComponent.h"
#include "Scene/Object/IPlayer.h"
#include "Scene/Object/IPlayerControlObject.h"
#include "Scene/Object/IPlayerManager.h"
#include "Scene/Object/IViewServices.h"

#include <memory>
#include <vector>

namespace viewtest {

class StandInPlayer final : public world::IPlayer {
public:
    explicit StandInPlayer(int index, int teamNumber = 1) : index(index), team(teamNumber) {}
    int addRef() override { return ++refs; }
    int getRefCount() override { return refs; }
    int release() override { return --refs; }
    void* queryInterface(int id) override { return id == world::kIdPlayer ? this : nullptr; }
    const std::string& getName() override { return name; }
    int getIndex() override { return index; }
    int getClassId() override { return 50154; }
    void changeFlags(world::PlayerFlagMasks m) override { flags = (flags | m.first) & ~m.second; }
    bool hasFlags(world::PlayerFlagMasks m) override { return (flags & m.first) == m.first && !(flags & m.second); }
    world::IObject* getVehicle() override { return vehicle; }
    bool setVehicle(world::IObject* object, int, bool) override
    {
        vehicle = object;
        return true;
    }
    int getTeam() override { return team; }
    bool isAlive() override { return alive; }
    world::IObject* getDefaultVehicle() override { return nullptr; }
    world::IObject* getCamera() override { return camera; }
    void setFieldOfView(float, float) override { ++fieldOfViewResets; }
    bool getFlyByFlag() override { return flyBy; }
    int getFollowedPlayerIndex() override { return followed; }
    bool getIsSpectator() override { return spectator; }
    bool isCommander() override { return false; }
    int getSquadId() override { return 0; }
    std::uint32_t getProfileId() override { return 0; }
    void setIsSpectator(bool on) override { spectator = on; }
    void setVoipOn(bool) override {}
    void setVoipMuted(bool) override {}
    void setVoipSession(std::uint16_t) override {}
    void setUnlockTables(const world::PlayerUnlockTables&) override {}
    void setUnlockCounter(int) override {}
    int getUnlockLevel(int, int, int) override { return -1; }
    void setUnlockLevel(int, int, int, int) override {}

    std::string name = "player";
    int index;
    int team;
    int refs = 1;
    std::uint32_t flags = 0;
    bool alive = true;
    bool flyBy = false;
    bool spectator = false;
    int followed = -1;
    int fieldOfViewResets = 0;
    world::IObject* vehicle = nullptr;
    world::IObject* camera = nullptr;
};

class StandInPlayerManager final : public world::IPlayerManager {
public:
    StandInPlayerManager() { world::g_playerManager = this; }
    ~StandInPlayerManager() { world::g_playerManager = nullptr; }
    int addRef() override { return 1; }
    int getRefCount() override { return 1; }
    int release() override { return 1; }
    void* queryInterface(int) override { return nullptr; }
    world::IPlayer* createPlayer(const std::string&, const std::string&, int) override { return nullptr; }
    world::IPlayer* getActivePlayer() override { return nullptr; }
    void setActivePlayer(world::IPlayer*) override {}
    world::IPlayer* findPlayer(const std::string&) override { return nullptr; }
    const std::vector<world::IPlayer*>& getPlayers() override { return players; }
    world::IPlayer* getPlayer(int index) override
    {
        for (world::IPlayer* p : players)
            if (p->getIndex() == index)
                return p;
        return nullptr;
    }
    world::IPlayer* getLocalPlayer() override { return local; }
    std::string getPlayerClassName(int) override { return "Player"; }
    void listPlayerClasses(std::vector<std::pair<int, std::string>>&) override {}
    bool saveAll(const std::string&) override { return false; }

    StandInPlayer* add(int team)
    {
        owned.push_back(std::make_unique<StandInPlayer>(static_cast<int>(owned.size()), team));
        players.push_back(owned.back().get());
        return owned.back().get();
    }

    std::vector<std::unique_ptr<StandInPlayer>> owned;
    std::vector<world::IPlayer*> players;
    world::IPlayer* local = nullptr;
};

class StandInViewServices final : public world::IViewServices {
public:
    StandInViewServices() { world::setViewServices(this); }
    ~StandInViewServices() { world::setViewServices(nullptr); }
    bool getAllowFreeCam() override { return allowFreeCam; }
    bool getAllowExternalViews() override { return allowExternalViews; }
    bool getAllowNoseCam() override { return allowNoseCam; }
    int getGameStatus() override { return gameStatus; }
    bool getFreeFlightSwitch() override { return freeFlightSwitch; }
    bool getOverheadCameraNetworkedFlag() override { return networkedFlag; }
    void removePlayerControlObject(world::IObject*) override { ++removals; }
    void postOverheadCameraPosition(const math::Vec3&) override { ++positionRequests; }

    bool allowFreeCam = true;
    bool allowExternalViews = true;
    bool allowNoseCam = true;
    int gameStatus = 1;
    bool freeFlightSwitch = false;
    bool networkedFlag = true;
    int removals = 0;
    int positionRequests = 0;
};

// A vehicle: a bundle that answers the controllable-object interface.
class StandInVehicle final : public world::Bundle, public world::IPlayerControlObject {
public:
    explicit StandInVehicle(world::BundleTemplate* t) : Bundle(t) {}
    int addRef() override { return Bundle::addRef(); }
    int getRefCount() override { return Bundle::getRefCount(); }
    int release() override { return Bundle::release(); }
    void* queryInterface(int id) override
    {
        if (id == world::kIdPlayerControlObject)
            return static_cast<world::IPlayerControlObject*>(this);
        return Bundle::queryInterface(id);
    }
    float getPhysicBoundingRadius() override { return radius; }
    float getBoundingRadius() override { return radius; }

    world::IPlayer* getOccupingPlayer() override { return occupant; }
    bool isOccupied(bool includePositions) override
    {
        return occupant != nullptr || (includePositions && positionOccupied);
    }
    int getTeam() override { return 1; }
    world::IObject* getWeapon(int) override { return nullptr; }
    int getIdNumber() override { return idNumber; }
    math::Vec3 getFollowViewOffset() override { return math::Vec3(); }
    float getFollowViewScale() override { return 1.0f; }
    int getInsideViewLod() override { return -1; }
    int getInsideViewSubGeometry() override { return -1; }
    const std::vector<world::IObject*>& getPositionObjects() override { return positions; }

    world::IPlayer* occupant = nullptr;
    bool positionOccupied = false;
    int idNumber = 17;
    float radius = 1.0f;
    std::vector<world::IObject*> positions;

private:
    ~StandInVehicle() override = default;
};

class StandInArmor final : public world::IArmorComponent {
public:
    int addRef() override { return ++refs; }
    int getRefCount() override { return refs; }
    int release() override { return --refs; }
    void* queryInterface(int id) override { return id == world::kExtArmor ? this : nullptr; }
    int getEmpLevel() override { return level; }
    bool takesEmpDamage() override { return takesEmp; }
    int getEmpDamageNumStep() override { return numStep; }

    int refs = 1;
    int level = 0;
    bool takesEmp = true;
    int numStep = 4;
};

// An input record with the given actions set.
inline io::PlayerInputFrame record(std::initializer_list<std::pair<int, float>> values)
{
    io::PlayerInputFrame r;
    for (const auto& [action, value] : values) {
        r.values[action] = value;
        r.validMask |= std::uint64_t(1) << action;
    }
    return r;
}

} // namespace viewtest
