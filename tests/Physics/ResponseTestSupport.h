#pragma once
// The pieces of the collision-response tests: a world with a response
// manager beside the node manager, responses and collision meshes attached
// to bodies, an object manager whose spatial queries answer a fixed list of
// candidates, and responses and objects that record what the pass does to
// them.

#include "FileTestSupport.h"
#include "PhysicsTestSupport.h"

#include "Physics/CollisionMesh.h"
#include "Physics/CollisionMeshFile.h"
#include "Physics/CollisionMeshTemplate.h"
#include "Physics/PointPhysicsNode.h"
#include "Physics/PointResponse.h"
#include "Physics/ResponseManager.h"
#include "Physics/ResponseServices.h"
#include "Scene/Object/ObjectFilters.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace physicstest {

// The folder of the response meshes relative to the work folder, ending in
// '/'.
inline const std::string& responseMeshes()
{
    static const std::string folder = [] {
        const std::string name = "response-meshes";
        const std::string script = std::string(QV_SOURCE_ROOT) + "/tests/Physics/make_response_meshes.py";
        if (!iotest::run("/usr/bin/python3 '" + script + "' '" + iotest::workFolder() + "/" + name + "'"))
            ADD_FAILURE() << "could not write the response mesh fixtures";
        return name + "/";
    }();
    return folder;
}

// Every spatial query answers the listed objects the filter accepts, in
// list order, and remembers its shape.
class ListedCandidates : public world::ObjectManager {
public:
    std::vector<world::IObject*> objects;
    int sphereQueries = 0;
    int lineQueries = 0;
    float lastRadius = 0.0f;
    math::Vec3 lastCentre;
    math::Vec3 lastStart;
    math::Vec3 lastDelta;

    void querySphere(const math::Vec3& centre, float radius, world::ObjectList& list, world::ObjectFilter* filter,
                     bool) override
    {
        ++sphereQueries;
        lastCentre = centre;
        lastRadius = radius;
        fill(list, filter);
    }
    void queryLine(const math::Vec3& start, const math::Vec3& delta, world::ObjectList& list,
                   world::ObjectFilter* filter, bool, int, bool) override
    {
        ++lineQueries;
        lastStart = start;
        lastDelta = delta;
        fill(list, filter);
    }

private:
    void fill(world::ObjectList& list, world::ObjectFilter* filter)
    {
        list.clear();
        for (world::IObject* object : objects)
            if (!filter || filter->test(object))
                list.push_back(object);
    }
};

// One call a recording response or object saw.
struct Call {
    std::string what;
    world::IObject* self = nullptr;
    world::IObject* other = nullptr;
    bool secondary = false;
};

// A response of a chosen kind that records the pass's calls (and keeps the
// frame stamp as the mobile kinds do).
class RecordingResponse : public physics::PointResponse {
public:
    explicit RecordingResponse(int kind, std::vector<Call>* log = nullptr) : m_kind(kind), log(log) {}
    int getClassId() override { return m_kind; }
    void handleCollision(world::IObject* self, world::IObject* other, float, bool secondary) override
    {
        record("collide", self, other, secondary);
    }
    void handleTerrain(float) override
    {
        record("terrain", m_object, nullptr, false);
        if (onTerrain)
            onTerrain();
    }
    void applyContacts(physics::IPhysicsNode*) override { record("apply", m_object, nullptr, false); }
    void applyGrip(physics::IPhysicsNode*) override { record("grip", m_object, nullptr, false); }
    void addContact(const math::Vec3& offset, const math::Vec3& velocity, const math::Vec3& normal, float depth,
                    int, int) override
    {
        contacts.push_back({offset, velocity, normal, depth});
    }
    bool isPoseChangeAllowed(world::IObject*, world::IObject* other, float) override
    {
        asked.push_back(other);
        return allowPoseChange;
    }

    struct Contact {
        math::Vec3 offset, velocity, normal;
        float depth;
    };
    std::vector<Contact> contacts;
    std::vector<world::IObject*> asked;
    bool allowPoseChange = true;
    std::function<void()> onTerrain;

private:
    void record(const char* what, world::IObject* self, world::IObject* other, bool secondary)
    {
        if (log)
            log->push_back({what, self, other, secondary});
    }
    int m_kind;

public:
    std::vector<Call>* log;
};

// A body that records its hits and may answer the projectile interface.
class HitBody : public Body {
public:
    HitBody(world::IObjectTemplate* t, float r) : Body(t, r) {}
    void* queryInterface(int id) override
    {
        if (id == physics::kIdProjectile && projectile)
            return this;
        return Body::queryInterface(id);
    }
    bool onHit(world::IObject* other, const math::Vec3& velocity, const math::Vec3& normal, const math::Vec3& offset,
               int material, int otherMaterial, const world::CollisionHit* hit,
               const world::CollisionHit* otherHit) override
    {
        hits.push_back({other, velocity, normal, offset, material, otherMaterial, hit != nullptr, otherHit != nullptr});
        return true;
    }
    int getMaterial() override { return material; }

    struct Hit {
        world::IObject* other;
        math::Vec3 velocity, normal, offset;
        int material, otherMaterial;
        bool hasHit, hasOtherHit;
    };
    std::vector<Hit> hits;
    bool projectile = false;
    int material = 0;

protected:
    ~HitBody() override = default;
};

// A world with a response manager; collisions run against a listed set of
// candidates.
class ResponseFixture : public PhysicsFixture {
protected:
    void SetUp() override
    {
        PhysicsFixture::SetUp();
        responses = new physics::ResponsePhysicsManager();
        physics::g_responsePhysicsManager = responses;
        candidates = new ListedCandidates();
    }
    void TearDown() override
    {
        PhysicsFixture::TearDown();
        for (physics::CollisionMesh* mesh : meshes)
            mesh->release();
        meshes.clear();
        physics::g_responsePhysicsManager = nullptr;
        responses->release();
        candidates->shutdown();
        candidates->release();
    }

    // A body at p with a hit recorder.
    HitBody* hitBody(const math::Vec3& p, float r = 1.0f)
    {
        auto* b = new HitBody(templ, r);
        b->setAbsolutePosition(p);
        b->updateFlags(world::OFIsInGrid | world::OFHasCollision, 0);
        bodies.push_back(b);
        return b;
    }

    // Attaches a new response to the object (which then holds it).
    template <class R, class... A>
    R* respond(world::IObject* object, A&&... arguments)
    {
        auto* r = new R(std::forward<A>(arguments)...);
        r->attach(object);
        object->setExtension(world::kExtResponse, r);
        r->release();
        return r;
    }

    // A collision instance of the fixture mesh attached to the object.
    physics::CollisionMesh* meshOn(world::IObject* object, const std::string& name)
    {
        auto& g = geometries[name];
        if (g.empty()) {
            g.push_back(std::make_unique<physics::CollisionMeshTemplate>(responseMeshes() + "Meshes/", name));
            EXPECT_TRUE(physics::loadCollisionMeshFile(g)) << name;
        }
        auto* mesh = new physics::CollisionMesh(g[0].get(), nullptr);
        object->setExtension(world::kExtCollision, mesh);
        meshes.push_back(mesh);
        return mesh;
    }

    // The collision pass (object null) or one object's collision, with the
    // listed candidates answering the spatial queries.
    void collide(world::IObject* object = nullptr, float dt = kStep)
    {
        world::IObjectManager* saved = world::g_objectManager;
        world::g_objectManager = candidates;
        responses->nextCollisionFrame();
        responses->requestCandidateSearch();
        responses->collide(dt, object);
        world::g_objectManager = saved;
    }

    // The responses of a list, head to tail.
    std::vector<physics::IResponsePhysics*> list(physics::ResponseListId id)
    {
        std::vector<physics::IResponsePhysics*> out;
        for (physics::IResponsePhysics* r = responses->getList(id).head; r; r = r->getNextInList())
            out.push_back(r);
        return out;
    }

    iotest::ManagerFixture files;
    physics::ResponsePhysicsManager* responses = nullptr;
    ListedCandidates* candidates = nullptr;
    std::map<std::string, physics::CollisionGeometries> geometries;
    std::vector<physics::CollisionMesh*> meshes;
};

} // namespace physicstest
