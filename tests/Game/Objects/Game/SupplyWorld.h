#pragma once
// Stand-ins for the supply depot and supply object tests and benchmark:
// targets (soldiers and vehicles that answer the player-control interface
// with their own weapons, seats and an armor that counts its hit points),
// weapons that take what a test allows, and supply rules that record what
// the supplies ask of them.

#include "FireArmAnswers.h"

#include "../../../Scene/Object/NeutralControlObject.h"
#include "Game/Objects/Game/SupplyRules.h"
#include "Scene/Object/IArmorComponent.h"
#include "Scene/Object/ObjectFlags.h"

#include <cmath>
#include <map>
#include <vector>

namespace supplytest {

// Hit points that repair raises and the wreck flag a test sets.
class SupplyArmor final : public world::IArmorComponent {
public:
    int addRef() override { return ++refs; }
    int getRefCount() override { return refs; }
    int release() override { return --refs; }
    void* queryInterface(int id) override { return id == world::kExtArmor ? this : nullptr; }
    int getEmpLevel() override { return 0; }
    bool takesEmpDamage() override { return false; }
    int getEmpDamageNumStep() override { return 0; }
    float getHitPoints() override { return hitPoints; }
    float getMaxHitPoints() override { return maxHitPoints; }
    void repair(float amount) override { hitPoints += amount; }
    bool isWreck() override { return wreck; }
    int getDamageState() override { return wreck ? 1 : 0; }
    int refs = 1;
    float hitPoints = 50.0f;
    float maxHitPoints = 100.0f;
    bool wreck = false;
};

// A weapon that takes what a test allows of each offer and records them.
class SupplyWeapon final : public worldtest::CountingObject, public kittest::FireArmAnswers {
public:
    explicit SupplyWeapon(world::IObjectTemplate* weaponTemplate = nullptr) : CountingObject(weaponTemplate) {}
    int addRef() override { return CountingObject::addRef(); }
    int getRefCount() override { return CountingObject::getRefCount(); }
    int release() override { return CountingObject::release(); }
    void* queryInterface(int id) override
    {
        return id == game::kIdFireArm ? static_cast<game::IFireArm*>(this) : CountingObject::queryInterface(id);
    }
    // Whole units added (the depot).
    float getAmmoValue33(float units, float, float, float) override
    {
        added.push_back(units);
        const float taken = std::fmin(units, room);
        room -= taken;
        return units - taken + extraReturned;
    }
    // Amounts offered (the supply object).
    // The offer is carried out only when carryOut is not 0.
    float getAmmoValue34(float amount, float carryOut) override
    {
        offered.push_back(amount);
        const float taken = std::fmin(amount, room);
        if (carryOut != 0.0f)
            room -= taken;
        return amount - taken + extraReturned;
    }
    float room = 1.0e9f;
    float extraReturned = 0.0f;
    std::vector<float> added;
    std::vector<float> offered;

protected:
    ~SupplyWeapon() override = default;
};

// A soldier or vehicle: a controllable object with weapons in list 0, seats
// of its own when a test adds them, and an armor.
class SupplyTarget final : public worldtest::NeutralControlObject {
public:
    using NeutralControlObject::NeutralControlObject;
    const std::vector<world::IObject*>& getWeapons(int list) override { return list == 0 ? weapons : none; }
    const PositionMap& getPositions() override { return seats; }
    world::IObject* getOccupyingSoldier() override { return seatedSoldier; }
    std::vector<world::IObject*> weapons;
    std::vector<world::IObject*> none;
    PositionMap seats;
    world::IObject* seatedSoldier = nullptr;
    SupplyArmor armor;

protected:
    ~SupplyTarget() override = default;
};

// Records what the supplies ask of the rules.
class RecordingSupplyRules final : public game::ISupplyRules {
public:
    bool isServer() override { return server; }
    void addSupplyDepot(world::IObject* depot) override { depots[static_cast<int>(depot->getObjectId())] = depot; }
    void removeSupplyDepot(world::IObject* depot) override { depots.erase(static_cast<int>(depot->getObjectId())); }
    const std::map<int, world::IObject*>& getPlayerControlObjects() override { return pcos; }
    int getClosestControlPointTeam(const math::Vec3&) override { return controlPointTeam; }
    void damageObject(world::IObject* target, float amount, const math::Vec3&, const math::Vec3& direction,
                      int material) override
    {
        damage.push_back({target, amount, material, nullptr});
        lastDirection = direction;
    }
    bool repairObject(world::IObject* target, float amount, world::IPlayer* healer, int materialA,
                      int materialB) override
    {
        heals.push_back({target, amount, materialA * 100 + materialB, healer});
        if (!acceptRepair)
            return false;
        if (auto* armor = static_cast<world::IArmorComponent*>(target->getExtension(world::kExtArmor, world::kExtArmor)))
            armor->repair(amount);
        return true;
    }
    float getAmmoScoreLimit() override { return ammoScoreLimit; }
    void rewardAmmunitionProvider(world::IPlayer* provider, world::IObject* position) override
    {
        rewards.push_back({provider, position});
    }
    bool isTitan(world::IObject* root) override { return root == titan; }
    void destroyObject(world::IObject* object) override { destroyed.push_back(object); }

    struct Call {
        world::IObject* target;
        float amount;
        int materials;
        world::IPlayer* healer = nullptr;
    };
    struct Reward {
        world::IPlayer* provider;
        world::IObject* position;
    };
    bool server = true;
    bool acceptRepair = true;
    int controlPointTeam = 0;
    float ammoScoreLimit = 100.0f;
    world::IObject* titan = nullptr;
    std::map<int, world::IObject*> pcos;
    std::map<int, world::IObject*> depots;
    std::vector<Call> damage;
    std::vector<Call> heals;
    std::vector<world::IObject*> destroyed;
    std::vector<Reward> rewards;
    math::Vec3 lastDirection;
};

} // namespace supplytest
