#pragma once
// A small world for whole physics steps, shared by the collision scene tests
// and the collision pass benchmark: an object manager with a grid, the
// physics system, the node and response managers, a heightmap cluster of
// one heightmap (256 x 256 units centred on the origin), box-shaped
// collision meshes made in memory (crates and planks of wood, pebbles of
// stone), and mesh objects (mesh node and mesh response) made from them.
// It publishes the managers as the program's while it lives; the caller
// registers a game (IWorldGame) when it needs one, and the sample mod's
// materials when the responses should see them (else every material has
// the defaults of a manager without materials).

#include "Core/ClassManager.h"
#include "Core/IModule.h"
#include "Physics/CollisionMesh.h"
#include "Physics/CollisionMeshFile.h"
#include "Physics/CollisionMeshTemplate.h"
#include "Physics/FaceTreeBuilder.h"
#include "Physics/HeightmapCluster.h"
#include "Physics/HeightmapEditable.h"
#include "Physics/PhysicsNode.h"
#include "Physics/PhysicsNodeManager.h"
#include "Physics/PhysicsSystem.h"
#include "Physics/PhysicsWorldServices.h"
#include "Physics/PointPhysicsNode.h"
#include "Physics/PointResponse.h"
#include "Physics/ResponseManager.h"
#include "Physics/ResponsePhysics.h"
#include "Physics/ResponseServices.h"
#include "Scene/Object/Object.h"
#include "Scene/Object/ObjectManager.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <memory>
#include <string>
#include <vector>

namespace physicsscene {

constexpr float kStep = 1.0f / 30.0f;
constexpr float kTerrainSide = 256.0f;

// A world object with a fixed radius.
class SceneBody : public world::Object {
public:
    SceneBody(world::IObjectTemplate* t, float r) : world::Object(t), radius(r) {}
    float getBoundingRadius() override { return radius; }
    float getPhysicBoundingRadius() override { return radius; }
    float radius;

protected:
    ~SceneBody() override = default;
};

// The materials of the sample mod's material script (its Material lines
// read into a table), answered as the material manager answers them: an
// unknown id has the properties of material 0.
class SampleModMaterials final : public physics::IResponseMaterials {
public:
    struct Properties {
        float friction = 1.0f;
        float elasticity = 0.0f;
        float resistance = 1.0f;
        bool multiplyFriction = false;
        bool water = false;
    };

    // Reads the script; false when it cannot be read or names no material.
    bool load(const std::string& path)
    {
        std::ifstream in(path);
        std::string line;
        Properties* active = nullptr;
        while (std::getline(in, line)) {
            std::istringstream words(line);
            std::string command;
            float value = 0.0f;
            if (!(words >> command >> value))
                continue;
            if (command == "Material.active")
                active = &table[static_cast<int>(value)];
            else if (!active)
                continue;
            else if (command == "Material.friction")
                active->friction = value;
            else if (command == "Material.elasticity")
                active->elasticity = value;
            else if (command == "Material.resistance")
                active->resistance = value;
            else if (command == "Material.multiplyFriction")
                active->multiplyFriction = value != 0.0f;
            else if (command == "Material.hasWaterPhysics")
                active->water = value != 0.0f;
        }
        return !table.empty();
    }
    const Properties* find(int id) const
    {
        auto it = table.find(id);
        if (it == table.end())
            it = table.find(0);
        return it == table.end() ? nullptr : &it->second;
    }
    float getElasticity(int m) override { return find(m) ? find(m)->elasticity : 1.0f; }
    float getFriction(int m) override { return find(m) ? find(m)->friction : 1.0f; }
    float getPairFriction(int a, int b) override
    {
        const Properties* pa = find(a);
        const Properties* pb = find(b);
        const float fa = pa ? pa->friction : 1.0f;
        const float fb = pb ? pb->friction : 1.0f;
        if ((pa && pa->multiplyFriction) || (pb && pb->multiplyFriction))
            return fa * fb;
        return (fa + fb) * 0.5f;
    }
    bool hasWaterPhysics(int m) override { return find(m) && find(m)->water; }
    float getResistance(int m) override { return find(m) ? find(m)->resistance : 1.0f; }

    std::map<int, Properties> table;
};

// The sample mod's material ids the scene's meshes are made of.
constexpr std::uint16_t kMaterialGround = 0;
constexpr std::uint16_t kMaterialWood = 2;
constexpr std::uint16_t kMaterialStone = 3;

// The bytes of a collision mesh file (version 10) holding one box of the
// half sizes around the centre at collision LOD types 0 .. types - 1,
// without face trees.
inline std::vector<std::uint8_t> boxMeshFile(const math::Vec3& half, std::uint16_t material, int types = 2,
                                             const math::Vec3& centre = math::Vec3())
{
    std::vector<std::uint8_t> out;
    auto i32 = [&](std::int32_t v) {
        for (int k = 0; k < 4; ++k)
            out.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * k)));
    };
    auto u16 = [&](std::uint16_t v) {
        out.push_back(static_cast<std::uint8_t>(v));
        out.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    auto f32 = [&](float f) {
        std::uint32_t bits;
        std::memcpy(&bits, &f, 4);
        i32(static_cast<std::int32_t>(bits));
    };
    std::vector<math::Vec3> v;
    for (int x = 0; x < 2; ++x)
        for (int y = 0; y < 2; ++y)
            for (int z = 0; z < 2; ++z)
                v.emplace_back(centre.x + (x ? half.x : -half.x), centre.y + (y ? half.y : -half.y),
                               centre.z + (z ? half.z : -half.z));
    auto idx = [](int x, int y, int z) { return static_cast<std::uint16_t>(x * 4 + y * 2 + z); };
    const std::uint16_t quads[6][4] = {
        {idx(0, 0, 0), idx(0, 0, 1), idx(0, 1, 1), idx(0, 1, 0)}, {idx(1, 0, 0), idx(1, 1, 0), idx(1, 1, 1), idx(1, 0, 1)},
        {idx(0, 0, 0), idx(1, 0, 0), idx(1, 0, 1), idx(0, 0, 1)}, {idx(0, 1, 0), idx(0, 1, 1), idx(1, 1, 1), idx(1, 1, 0)},
        {idx(0, 0, 0), idx(0, 1, 0), idx(1, 1, 0), idx(1, 0, 0)}, {idx(0, 0, 1), idx(1, 0, 1), idx(1, 1, 1), idx(0, 1, 1)}};
    i32(0);
    i32(10);
    i32(1); // geometries
    i32(1); // sub-geometries
    i32(types); // levels of detail: the same box for each type
    for (int type = 0; type < types; ++type) {
        i32(type);
        i32(12);
        for (const auto& q : quads) {
            // Stored normal (C - B) x (B - A): the quad reversed points out.
            u16(q[2]), u16(q[1]), u16(q[0]), u16(material);
            u16(q[3]), u16(q[2]), u16(q[0]), u16(material);
        }
        i32(8);
        for (const math::Vec3& p : v)
            f32(p.x), f32(p.y), f32(p.z);
        for (std::size_t k = 0; k < v.size(); ++k)
            u16(material);
        const math::Vec3 low = centre - half;
        const math::Vec3 high = centre + half;
        f32(low.x), f32(low.y), f32(low.z), f32(high.x), f32(high.y), f32(high.z);
        out.push_back('0'); // no face tree: built below
    }
    return out;
}

// One box geometry, with its face trees.
inline physics::CollisionGeometries makeBoxMesh(const std::string& name, const math::Vec3& half,
                                                std::uint16_t material = 0, int types = 2,
                                                const math::Vec3& centre = math::Vec3())
{
    physics::CollisionGeometries geometries;
    geometries.push_back(std::make_unique<physics::CollisionMeshTemplate>("Scene/", name));
    const std::vector<std::uint8_t> bytes = boxMeshFile(half, material, types, centre);
    if (!physics::readCollisionMeshFile(name, bytes.data(), bytes.size(), geometries))
        return {};
    for (int type = 0; type < types; ++type) {
        physics::CollisionLod* lod = geometries[0]->getLod(0, type);
        if (!lod)
            return {};
        lod->faceTree = std::make_unique<physics::FaceTree>();
        physics::buildFaceTree(lod->vertices, lod->faces, lod->faceFlags, type, *lod->faceTree);
    }
    return geometries;
}

// Makes editable heightmaps under a class name of their own.
class SceneHeightmapModule : public core::RefCounted<core::IModule> {
public:
    static constexpr int kClassId = 999101;
    void* queryInterface(int id) override { return id == core::kIdRefCounted ? this : nullptr; }
    void registerClasses(std::vector<core::ClassInfo>& classes) override
    {
        classes.push_back({kClassId, "vosk.zum.world.SceneHeightmap", &create});
    }
    void registerSingletons(std::vector<core::SingletonInfo>&) override {}
    bool init() override { return true; }
    bool deinit() override { return true; }

private:
    static void* create(int interfaceId, core::IRefCounted* outer)
    {
        if (outer)
            return nullptr;
        return core::queryNewObject(static_cast<physics::IHeightmap*>(new physics::HeightmapEditable()),
                                    interfaceId);
    }
};

// One heightmap of 129 x 129 samples 2 units apart in the cluster, heights
// (0 to 655) given in world units by height(x, z); the cluster's class
// manager must make "SceneHeightmap" (SceneHeightmapModule).
template <class Height>
bool fillTerrain(physics::HeightmapCluster* cluster, Height height)
{
    cluster->setClusterSize(1);
    cluster->setHeightmapSize(static_cast<int>(kTerrainSide));
    cluster->addHeightmap("SceneHeightmap", 0, 0);
    physics::IHeightmap* hm = cluster->getHeightmap(0, 0);
    auto* editable = hm ? static_cast<physics::IHeightmapEditable*>(
                              hm->queryInterface(physics::kIdHeightmapEditable))
                        : nullptr;
    if (!editable)
        return false;
    hm->setSize(129, 129);
    hm->setBitResolution(16);
    hm->setScale(math::Vec3(2.0f, 0.01f, 2.0f));
    std::vector<std::uint8_t> bytes;
    for (int j = 0; j < 129; ++j)
        for (int i = 0; i < 129; ++i) {
            const float x = static_cast<float>(i - 64) * 2.0f;
            const float z = static_cast<float>(j - 64) * 2.0f;
            const auto v = static_cast<std::uint32_t>(std::lround(height(x, z) * 100.0f));
            bytes.push_back(static_cast<std::uint8_t>(v));
            bytes.push_back(static_cast<std::uint8_t>(v >> 8));
        }
    editable->setSamples(bytes.data());
    return true;
}

class CollisionWorld {
public:
    CollisionWorld()
    {
        objects = new world::ObjectManager();
        savedObjects = world::g_objectManager;
        world::g_objectManager = objects;
        objects->initGrid(math::Vec2(-kTerrainSide, -kTerrainSide), math::Vec2(kTerrainSide, kTerrainSide), 0,
                          math::Vec3());
        system = new physics::PhysicsSystem();
        physics::g_physicsSystem = system;
        nodes = new physics::PhysicsNodeManager();
        physics::g_physicsNodeManager = nodes;
        responses = new physics::ResponsePhysicsManager();
        physics::g_responsePhysicsManager = responses;
        physics::registerWorldServices();
        classes = new core::ClassManager();
        savedClasses = core::g_classManager;
        core::g_classManager = classes;
        heightmaps = new SceneHeightmapModule();
        classes->registerServer(heightmaps);
        cluster = new physics::HeightmapCluster();
        physics::g_heightmapCluster = cluster;
        meshes["crate"] = makeBoxMesh("crate", math::Vec3(0.5f, 0.5f, 0.5f), kMaterialWood);
        meshes["pebble"] = makeBoxMesh("pebble", math::Vec3(0.2f, 0.2f, 0.2f), kMaterialStone);
        meshes["plank"] = makeBoxMesh("plank", math::Vec3(2.0f, 0.25f, 0.5f), kMaterialWood);
        // A crate whose floor stands a metre above its origin.
        meshes["raised"] = makeBoxMesh("raised", math::Vec3(0.5f, 0.5f, 0.5f), kMaterialWood, 2,
                                       math::Vec3(0.0f, 1.5f, 0.0f));
    }
    // Gives the responses the sample mod's materials while the world lives.
    bool useSampleModMaterials()
    {
#ifdef QV_SOURCE_ROOT
        if (!materials.load(std::string(QV_SOURCE_ROOT) + "/mods/qv7300/Common/Material/MaterialManagerSettings.con"))
            return false;
#else
        return false;
#endif
        savedMaterials = physics::getResponseMaterials();
        physics::setResponseMaterials(&materials);
        materialsSet = true;
        return true;
    }
    ~CollisionWorld()
    {
        if (materialsSet)
            physics::setResponseMaterials(savedMaterials);
        for (world::IObject* o : bodies)
            remove(o, false);
        bodies.clear();
        objects->processDestroyedObjects();
        objects->shutdown();
        objects->release();
        world::g_objectManager = savedObjects;
        physics::g_heightmapCluster = nullptr;
        cluster->release();
        classes->unregisterServer(heightmaps);
        heightmaps->release();
        core::g_classManager = savedClasses;
        classes->release();
        physics::unregisterWorldServices();
        physics::g_responsePhysicsManager = nullptr;
        responses->release();
        physics::g_physicsNodeManager = nullptr;
        nodes->release();
        physics::g_physicsSystem = nullptr;
        system->release();
    }
    CollisionWorld(const CollisionWorld&) = delete;
    CollisionWorld& operator=(const CollisionWorld&) = delete;

    // One heightmap of 129 x 129 samples 2 units apart, heights (0 to 655)
    // given in world units by height(x, z).
    template <class Height>
    bool makeTerrain(Height height)
    {
        return fillTerrain(cluster, height);
    }
    bool makeFlatTerrain(float height)
    {
        return makeTerrain([height](float, float) { return height; });
    }
    bool makeHills()
    {
        return makeTerrain(
            [](float x, float z) { return 20.0f + 3.0f * std::sin(x * 0.05f) * std::cos(z * 0.04f); });
    }

    // A new collision instance (one reference) of a scene mesh.
    physics::CollisionMesh* collisionOf(const std::string& name)
    {
        return new physics::CollisionMesh(meshes.at(name).at(0).get(), nullptr);
    }

    // Gives the body (a root object) the collision of the mesh, a mesh node
    // of the mass and a mesh response, registered with both managers.
    world::IObject* equip(SceneBody* b, const std::string& mesh, float mass)
    {
        physics::CollisionMesh* collision = collisionOf(mesh);
        b->radius = collision->getRadius(collision->hasCollisionLod(1) ? 1 : 0);
        b->setExtension(world::kExtCollision, collision);
        collision->release();
        b->updateFlags(world::OFIsInGrid | world::OFHasCollision | world::OFIsRoot | world::OFIsDynamic, 0);
        auto* node = new physics::PhysicsNode();
        node->attach(b);
        b->setExtension(world::kExtPhysicsNode, node);
        node->release();
        nodes->addNode(node);
        node->setMass(mass);
        node->setInertiaModifier(kOne);
        node->wakeUp();
        auto* response = new physics::ResponsePhysics();
        b->setExtension(world::kExtResponse, response);
        response->release();
        response->attach(b);
        responses->addResponse(b);
        bodies.push_back(b);
        return b;
    }
    world::IObject* meshObject(const std::string& mesh, const math::Vec3& position, float mass,
                               world::IObjectTemplate* t = nullptr)
    {
        auto* b = new SceneBody(t, 1.0f);
        b->setAbsolutePosition(position);
        return equip(b, mesh, mass);
    }
    // A point object (point node of the mass, point response) without
    // collision geometry, as projectiles are.
    world::IObject* pointObject(const math::Vec3& position, float mass)
    {
        auto* b = new SceneBody(nullptr, 0.1f);
        b->setAbsolutePosition(position);
        b->updateFlags(world::OFIsInGrid | world::OFHasCollision | world::OFIsRoot | world::OFIsDynamic, 0);
        auto* node = new physics::PointPhysicsNode();
        node->attach(b);
        b->setExtension(world::kExtPhysicsNode, node);
        node->release();
        nodes->addNode(node);
        node->setMass(mass);
        node->wakeUp();
        auto* response = new physics::PointResponse();
        b->setExtension(world::kExtResponse, response);
        response->release();
        response->attach(b);
        responses->addResponse(b);
        bodies.push_back(b);
        return b;
    }
    // Unregisters and destroys the object (now or at the next processing).
    void remove(world::IObject* o, bool forget = true)
    {
        responses->removeResponse(o);
        if (auto* node = physics::getPhysicsNode(o))
            nodes->removeNode(node);
        if (!o->isObjectDestroyed())
            o->destroy(true);
        if (forget)
            bodies.erase(std::remove(bodies.begin(), bodies.end(), o), bodies.end());
    }

    // One physics step: integration, the collision pass, the bookkeeping.
    void step()
    {
        objects->processCullerUpdates();
        nodes->update(kStep, 0, nullptr);
        collisionPass();
        nodes->postUpdate();
    }
    // The collision pass of a step alone.
    void collisionPass()
    {
        objects->processCullerUpdates();
        responses->requestCandidateSearch();
        responses->nextCollisionFrame();
        responses->collide(kStep, nullptr);
        responses->requestCandidateSearch();
        responses->storeTransformations();
    }

    static physics::PhysicsNode* nodeOf(world::IObject* o)
    {
        return static_cast<physics::PhysicsNode*>(physics::getPhysicsNode(o));
    }
    static physics::ResponsePhysics* responseOf(world::IObject* o)
    {
        return static_cast<physics::ResponsePhysics*>(physics::getResponse(o));
    }

    static constexpr math::Vec3 kOne{1.0f, 1.0f, 1.0f};

    world::ObjectManager* objects = nullptr;
    world::IObjectManager* savedObjects = nullptr;
    physics::PhysicsSystem* system = nullptr;
    physics::PhysicsNodeManager* nodes = nullptr;
    physics::ResponsePhysicsManager* responses = nullptr;
    core::ClassManager* classes = nullptr;
    core::ClassManager* savedClasses = nullptr;
    SceneHeightmapModule* heightmaps = nullptr;
    physics::HeightmapCluster* cluster = nullptr;
    std::map<std::string, physics::CollisionGeometries> meshes;
    SampleModMaterials materials;
    physics::IResponseMaterials* savedMaterials = nullptr;
    bool materialsSet = false;
    std::vector<world::IObject*> bodies;
};

} // namespace physicsscene
