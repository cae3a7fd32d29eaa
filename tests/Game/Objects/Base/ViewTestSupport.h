/*
 * Test doubles whose answers come from public fields that a test writes directly, while calls with
 * side effects only store an argument or raise a counter to read back later. The player manager
 * and the view services put themselves in the world's global slots when constructed and clear them
 * when destroyed, so keep one of each alive at a time, for as long as the tested code may look
 * them up. The vehicle is a real Bundle and follows its reference counting, while the armor only
 * counts. The helper at the end builds the input that is fed to the objects.
 */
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

#include "../../../Scene/Object/NeutralPlayer.h"
#include "../../../Scene/Object/NeutralPlayerManager.h"

#include <memory>
#include <vector>

namespace viewtest {

class StandInPlayer final : public worldtest::NeutralPlayer {
public:
    explicit StandInPlayer(int index, int teamNumber = 1) : NeutralPlayer("player", index, teamNumber) {}
    // Accepts any object and reports success; the other two arguments are ignored.
    bool setVehicle(world::IObject* object, int, bool) override
    {
        vehicle = object;
        return true;
    }
    void setFieldOfView(float, float) override { ++fieldOfViewResets; }
    bool getFlyByFlag() override { return flyBy; }
    int getFollowedPlayerIndex() override { return followed; }

    bool flyBy = false;
    // The manager's add() numbers players from 0, so the default of -1 matches none of them.
    int followed = -1;
    int fieldOfViewResets = 0;
};

class StandInPlayerManager final : public worldtest::NeutralPlayerManager {
public:
    // Code under test finds the manager through this global, so construct it before that code
    // runs.
    StandInPlayerManager() { world::g_playerManager = this; }
    ~StandInPlayerManager() override { world::g_playerManager = nullptr; }

    // The index is the number of players added so far: 0 for the first, 1 for the second. The
    // returned pointer stays valid while the manager lives, because growing the vector moves the
    // unique_ptrs and not the players.
    StandInPlayer* add(int team)
    {
        owned.push_back(std::make_unique<StandInPlayer>(static_cast<int>(owned.size()), team));
        players.push_back(owned.back().get());
        return owned.back().get();
    }

    std::vector<std::unique_ptr<StandInPlayer>> owned;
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
    // Only the number of calls is kept; the object passed in is not looked at.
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
    // Forwarding the three counting calls to Bundle keeps one count for the vehicle, whichever
    // base it is held through.
    int addRef() override { return Bundle::addRef(); }
    int getRefCount() override { return Bundle::getRefCount(); }
    int release() override { return Bundle::release(); }
    void* queryInterface(int id) override
    {
        // The cast must come before the conversion to void*: this base lies at its own offset
        // within the object, and a caller casting the void* back would otherwise use the wrong
        // address. No reference is added here.
        if (id == world::kIdPlayerControlObject)
            return static_cast<world::IPlayerControlObject*>(this);
        // Only tested for presence: the object stands in for a soldier root.
        if (id == world::kIdSoldier && isSoldier)
            return this;
        return Bundle::queryInterface(id);
    }
    float getPhysicBoundingRadius() override { return radius; }
    float getBoundingRadius() override { return radius; }

    world::IPlayer* getOccupingPlayer() override { return occupant; }
    bool isOccupied(bool includePositions) override
    {
        // With no occupant and positionOccupied set, isOccupied(false) is false and
        // isOccupied(true) is true.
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
    bool isSoldier = false;

private:
    // Private, so a vehicle cannot live on the stack or be deleted directly by a test.
    ~StandInVehicle() override = default;
};

class StandInArmor final : public world::IArmorComponent {
public:
    int addRef() override { return ++refs; }
    int getRefCount() override { return refs; }
    // Reaching 0 deletes nothing, so the armor can be a local variable or a fixture member, and a
    // test can read refs afterwards.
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
        // The pair {3, 0.5f} stores 0.5 in values[3] and sets bit 3, adding 8 to the mask. A value
        // of 0 still marks its action as valid. The one is widened to 64 bits before the shift
        // because shifting an int that far is undefined for high actions; actions must lie in 0 to
        // 63.
        r.validMask |= std::uint64_t(1) << action;
    }
    return r;
}

} // namespace viewtest
