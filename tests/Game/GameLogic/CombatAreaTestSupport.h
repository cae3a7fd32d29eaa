#pragma once
// Stand-ins for what combat areas and the game-rule commands ask of players
// and vehicles: a player with a team and a vehicle, a vehicle that answers
// the controllable-object interface, templates with and without a vehicle
// category, and a player manager with an active and a local player.

#include "Scene/Object/IPlayer.h"
#include "Scene/Object/IPlayerControlObject.h"
#include "Scene/Object/IPlayerControlObjectTemplate.h"
#include "Scene/Object/IPlayerManager.h"

#include "../../Scene/Object/NeutralPlayer.h"
#include "../../Scene/Object/NeutralPlayerManager.h"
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

class Player final : public worldtest::NeutralPlayer {
public:
    explicit Player(int teamNumber, world::IObject* vehicleObject = nullptr) : NeutralPlayer("soldier", 0, teamNumber)
    {
        vehicle = vehicleObject;
    }
    bool setVehicle(world::IObject* object, int, bool) override
    {
        vehicle = object;
        return true;
    }
};

// Players are found by their place in the list.
class PlayerManager final : public worldtest::NeutralPlayerManager {
public:
    world::IPlayer* getPlayer(int index) override
    {
        return index >= 0 && index < static_cast<int>(players.size()) ? players[static_cast<std::size_t>(index)]
                                                                       : nullptr;
    }
};

} // namespace combattest
