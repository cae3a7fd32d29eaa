#pragma once
// A small world for soldiers on the move, shared by the movement tests, the
// soldier input fuzz target and the soldier benchmark: the physics system,
// node and response managers, a flat terrain at height 0 whose water height
// the caller chooses, and soldiers made from a soldier template through the
// object manager (which the caller provides) with the soldier physics node,
// the soldier response, the built-in soldier collision mesh and an armor.
// A step runs a soldier's input, the response's terrain contacts,
// resolution and grip, the node, and the soldier's update.

#include "Game/Objects/Game/Soldier.h"
#include "Game/Objects/Game/SoldierRules.h"
#include "Core/ByteStream.h"
#include "Physics/CollisionMesh.h"
#include "Physics/CollisionMeshTemplate.h"
#include "Physics/HeightmapCluster.h"
#include "Physics/PhysicsNodeManager.h"
#include "Physics/PhysicsSystem.h"
#include "Physics/ResponseManager.h"
#include "Physics/ResponseServices.h"
#include "Physics/SoldierPhysicsNode.h"
#include "Physics/SoldierResponse.h"
#include "Scene/Object/IArmorComponent.h"
#include "Scene/Object/IObjectManager.h"
#include "Scene/Object/ISoldier.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace soldierworld {

constexpr float kSoldierWorldStep = 1.0f / 30.0f;

// Ground at height 0 everywhere, of one material, water at the chosen
// height.
class FlatTerrain final : public physics::HeightmapCluster {
public:
    float getHeightAndNormal(float, float, math::Vec3& normal, std::uint8_t& material) override
    {
        normal = math::Vec3(0.0f, 1.0f, 0.0f);
        material = groundMaterial;
        return 0.0f;
    }
    float getWaterHeight(float, float) override { return water; }
    float getWaterHeight(const math::Vec3&) override { return water; }
    float water = -100.0f;
    std::uint8_t groundMaterial = 0;
};

// An armor that answers its damage state, its critical flag and its last
// hit.
class StandInArmor final : public world::IArmorComponent {
public:
    int addRef() override { return ++refs; }
    int getRefCount() override { return refs; }
    int release() override { return --refs; }
    void* queryInterface(int id) override { return id == world::kExtArmor ? this : nullptr; }
    int getEmpLevel() override { return 0; }
    bool takesEmpDamage() override { return false; }
    int getEmpDamageNumStep() override { return 0; }
    int getDamageState() override { return state; }
    bool isCriticallyDamaged() override { return critical; }
    world::ArmorLastHit getLastHit() override { return hit; }
    world::IPlayer* getLastAttacker() override { return lastAttacker; }
    int refs = 1;
    int state = 0;
    bool critical = false;
    world::ArmorLastHit hit;
    world::IPlayer* lastAttacker = nullptr;
};

// Records what soldiers ask of the game rules.
class RecordingRules final : public game::ISoldierRules {
public:
    bool isServer() override { return server; }
    void addPlayerControlObject(world::IObject* object) override { added.push_back(object); }
    void removePlayerControlObject(world::IObject* object) override { removed.push_back(object); }
    void applyDamage(world::IObject* object, float amount, world::IObject*, const math::Vec3&) override
    {
        damage.emplace_back(object, amount);
        totalDamage += amount;
    }
    void postRadioMessage(int team, const std::string& message, world::IObject*) override
    {
        radio.emplace_back(team, message);
    }
    // As the server's rules do: the soldier drops the kit.
    void onManDown(world::IObject* kit, world::IPlayer* player, world::IObject* soldier) override
    {
        manDown.push_back({kit, player, soldier});
        if (world::ISoldier* holder = world::asSoldier(soldier))
            holder->dropKit(kit, player);
    }
    bool usesColdBreath() override { return coldBreath; }
    float manDownTime() override { return manDownSeconds; }
    void radioRequest(world::IPlayer* player, int request) override { requests.emplace_back(player, request); }

    bool server = true;
    bool coldBreath = false;
    std::vector<world::IObject*> added;
    std::vector<world::IObject*> removed;
    std::vector<std::pair<world::IObject*, float>> damage;
    float totalDamage = 0.0f;
    std::vector<std::pair<int, std::string>> radio;
    struct ManDown {
        world::IObject* kit;
        world::IPlayer* player;
        world::IObject* soldier;
    };
    std::vector<ManDown> manDown;
    float manDownSeconds = 10.0f;
    std::vector<std::pair<world::IPlayer*, int>> requests;
};

struct WorldSoldier {
    game::Soldier* soldier = nullptr;
    physics::SoldierPhysicsNode* node = nullptr;
    physics::SoldierResponse* response = nullptr;
    physics::CollisionMesh* collision = nullptr;
};

class SoldierWorld {
public:
    SoldierWorld()
    {
        system = new physics::PhysicsSystem();
        physics::g_physicsSystem = system;
        nodes = new physics::PhysicsNodeManager();
        physics::g_physicsNodeManager = nodes;
        responses = new physics::ResponsePhysicsManager();
        physics::g_responsePhysicsManager = responses;
        terrain = new FlatTerrain();
        physics::g_heightmapCluster = terrain;
        mesh = std::make_unique<physics::CollisionMeshTemplate>("", "Soldier_CollisionMesh");
        core::ByteReader none(nullptr, 0);
        bool hasLods = false;
        std::string error;
        meshLoaded = mesh->load(none, false, hasLods, error);
    }
    ~SoldierWorld()
    {
        clear();
        physics::g_heightmapCluster = nullptr;
        terrain->release();
        physics::g_responsePhysicsManager = nullptr;
        responses->release();
        physics::g_physicsNodeManager = nullptr;
        nodes->release();
        physics::g_physicsSystem = nullptr;
        system->release();
    }
    SoldierWorld(const SoldierWorld&) = delete;
    SoldierWorld& operator=(const SoldierWorld&) = delete;

    // A soldier of the template standing with its feet on the ground at
    // (x, z); null when the template makes none.
    WorldSoldier* add(world::IObjectTemplate* soldierTemplate, float x = 0.0f, float z = 0.0f)
    {
        world::IObject* object =
            world::g_objectManager ? world::g_objectManager->createObject(soldierTemplate, 0, nullptr) : nullptr;
        game::ISoldier* s = game::asGameSoldier(object);
        if (!s)
            return nullptr;
        auto w = std::make_unique<WorldSoldier>();
        w->soldier = static_cast<game::Soldier*>(s);
        object->setAbsolutePosition(math::Vec3(x, 1.0f, z));
        object->setExtension(world::kExtArmor, &armor);
        w->collision = new physics::CollisionMesh(mesh.get(), nullptr);
        object->setExtension(world::kExtCollision, w->collision);
        w->node = new physics::SoldierPhysicsNode();
        w->node->attach(object);
        object->setExtension(world::kExtPhysicsNode, w->node);
        w->node->release();
        w->node->reset(false);
        w->node->setCollisionMatrix(object->getAbsoluteTransformation());
        w->response = new physics::SoldierResponse();
        w->response->attach(object);
        object->setExtension(world::kExtResponse, w->response);
        w->response->release();
        // What entering would configure: a sprint with the template's
        // default tuning.
        w->soldier->sprintState().configure(20.0f, 30.0f, 0.2f, 1.0f, 1.0f);
        soldiers.push_back(std::move(w));
        return soldiers.back().get();
    }

    // One step of a soldier; a pending pose change is applied, as the
    // contact search does when the body has room, when applyPoseChanges.
    void step(WorldSoldier& w, const io::PlayerInputFrame& record)
    {
        w.soldier->handlePlayerInput(nullptr, record, kSoldierWorldStep, 0);
        physics::IResponseGameServices* services = physics::getResponseGameServices();
        if (applyPoseChanges && services && services->isPoseChangePending(w.soldier))
            services->applyPoseChange(w.soldier);
        w.response->resetContacts();
        w.response->handleTerrain(kSoldierWorldStep);
        w.response->applyContacts(w.node);
        w.response->applyGrip(w.node);
        w.node->update(kSoldierWorldStep);
        w.soldier->update(kSoldierWorldStep, 0);
    }

    // Takes every soldier out of the world.
    void clear()
    {
        for (auto& w : soldiers) {
            world::IObject* object = w->soldier;
            object->setExtension(world::kExtArmor, nullptr);
            if (world::g_objectManager)
                world::g_objectManager->deleteObject(object);
        }
        if (world::g_objectManager)
            world::g_objectManager->processDestroyedObjects();
        for (auto& w : soldiers)
            w->collision->release();
        soldiers.clear();
    }

    physics::PhysicsSystem* system = nullptr;
    physics::PhysicsNodeManager* nodes = nullptr;
    physics::ResponsePhysicsManager* responses = nullptr;
    FlatTerrain* terrain = nullptr;
    StandInArmor armor;
    std::unique_ptr<physics::CollisionMeshTemplate> mesh;
    bool meshLoaded = false;
    bool applyPoseChanges = true;
    std::vector<std::unique_ptr<WorldSoldier>> soldiers;
};

// A record with the given actions set and valid.
inline io::PlayerInputFrame inputRecord(std::initializer_list<std::pair<int, float>> values)
{
    io::PlayerInputFrame r;
    for (const auto& [action, value] : values) {
        r.values[action] = value;
        r.validMask |= std::uint64_t(1) << action;
    }
    return r;
}

} // namespace soldierworld
