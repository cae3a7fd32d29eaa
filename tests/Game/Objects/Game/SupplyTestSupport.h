#pragma once
// A fixture for the supply depot and supply object tests: the template world
// with the game template module, recording supply rules, a player manager
// with stand-in players, and stand-in targets (soldiers and vehicles that
// answer the player-control interface with their own weapons, seats and an
// armor that counts its hit points).

#include "../Base/TemplateTestSupport.h"
#include "FireArmAnswers.h"
#include "GameTemplateWorld.h"

#include "../../../Scene/Object/NeutralControlObject.h"
#include "../../../Scene/Object/NeutralPlayer.h"
#include "../../../Scene/Object/NeutralPlayerManager.h"
#include "Game/Objects/Game/SupplyRules.h"
#include "Scene/Object/IArmorComponent.h"
#include "Scene/Object/IPlayerManager.h"
#include "Scene/Object/ObjectFlags.h"

#include <cmath>
#include <map>
#include <memory>
#include <string>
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
    float getAmmoValue34(float amount, float) override
    {
        offered.push_back(amount);
        const float taken = std::fmin(amount, room);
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
        damage.push_back({target, amount, material});
        lastDirection = direction;
    }
    bool repairObject(world::IObject* target, float amount, world::IPlayer*, int materialA, int materialB) override
    {
        heals.push_back({target, amount, materialA * 100 + materialB});
        if (!acceptRepair)
            return false;
        if (auto* armor = static_cast<world::IArmorComponent*>(target->getExtension(world::kExtArmor, world::kExtArmor)))
            armor->repair(amount);
        return true;
    }
    float getAmmoScoreLimit() override { return 100.0f; }
    bool isTitan(world::IObject* root) override { return root == titan; }
    void destroyObject(world::IObject* object) override { destroyed.push_back(object); }

    struct Call {
        world::IObject* target;
        float amount;
        int materials;
    };
    bool server = true;
    bool acceptRepair = true;
    int controlPointTeam = 0;
    world::IObject* titan = nullptr;
    std::map<int, world::IObject*> pcos;
    std::map<int, world::IObject*> depots;
    std::vector<Call> damage;
    std::vector<Call> heals;
    std::vector<world::IObject*> destroyed;
    math::Vec3 lastDirection;
};

class SupplyFixture : public templatetest::TemplateFixture {
protected:
    void SetUp() override
    {
        gametemplatetest::GameTemplates::registerCommands();
        TemplateFixture::SetUp();
        gameTemplates.start(*this);
        game::setSupplyRules(&rules);
        savedPlayers = world::g_playerManager;
        world::g_playerManager = &playerManager;
        run("ObjectTemplate.create PlayerControlObject supplyTestJeep\nObjectTemplate.vehicleCategory VCLand\n"
            "ObjectTemplate.create PlayerControlObject supplyTestBoat\nObjectTemplate.vehicleCategory VCSea\n"
            "ObjectTemplate.create Soldier supplyTestSoldier");
    }
    void TearDown() override
    {
        for (world::IObject* object : made) {
            object->setExtension(world::kExtArmor, nullptr);
            objects->deleteObject(object);
        }
        objects->processDestroyedObjects();
        for (auto& entry : weaponsOf)
            entry.second->release();
        world::g_playerManager = savedPlayers;
        game::setSupplyRules(nullptr);
        gameTemplates.stop(*this);
        TemplateFixture::TearDown();
    }

    // A target of the named template at (x, 0, z), with one weapon and its
    // armor.
    SupplyTarget* target(const std::string& templateName, float x, float z, int team)
    {
        auto* t = new SupplyTarget(templates->findTemplate(templateName));
        objects->registerObject(t);
        t->setAbsolutePosition(math::Vec3(x, 0.0f, z));
        t->team = team;
        t->setExtension(world::kExtArmor, &t->armor);
        auto* weapon = new SupplyWeapon();
        t->weapons.push_back(weapon);
        weaponsOf[t] = weapon;
        made.push_back(t);
        return t;
    }
    // A player of the team whose soldier is a target at (x, z).
    SupplyTarget* soldier(float x, float z, int team)
    {
        SupplyTarget* s = target("supplyTestSoldier", x, z, team);
        auto player = std::make_unique<SoldierPlayer>("p" + std::to_string(players.size()),
                                                      static_cast<int>(players.size()), team);
        player->soldier = s;
        playerManager.players.push_back(player.get());
        players.push_back(std::move(player));
        return s;
    }
    SupplyTarget* vehicle(const std::string& templateName, float x, float z, int team)
    {
        SupplyTarget* v = target(templateName, x, z, team);
        rules.pcos[static_cast<int>(v->getObjectId())] = v;
        return v;
    }
    world::IObject* create(const std::string& templateName, float x = 0.0f, float z = 0.0f)
    {
        world::IObject* object = objects->createObject(templates->findTemplate(templateName), 0, nullptr);
        if (object)
            object->setAbsolutePosition(math::Vec3(x, 0.0f, z));
        return object;
    }
    // Runs the object manager's timed events for the seconds, in steps of a
    // thirtieth.
    void advance(float seconds)
    {
        const int steps = static_cast<int>(std::lround(seconds * 30.0f));
        for (int i = 0; i < steps; ++i)
            objects->update(1.0f / 30.0f, 0, 0);
    }

    class SoldierPlayer final : public worldtest::NeutralPlayer {
    public:
        using NeutralPlayer::NeutralPlayer;
        world::IObject* getDefaultVehicle() override { return soldier; }
        world::IObject* soldier = nullptr;
    };

    gametemplatetest::GameTemplates gameTemplates;
    RecordingSupplyRules rules;
    worldtest::NeutralPlayerManager playerManager;
    world::IPlayerManager* savedPlayers = nullptr;
    std::vector<std::unique_ptr<SoldierPlayer>> players;
    std::vector<world::IObject*> made;
    std::map<world::IObject*, SupplyWeapon*> weaponsOf;
};

} // namespace supplytest
