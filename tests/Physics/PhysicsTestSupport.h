/*
 * Builds the world that the physics tests run in and takes it down again in an order that keeps
 * the global pointers valid while bodies still use them. A test makes objects with body, gives
 * them nodes with attach, and reads logged messages from reports. Bodies made through body are
 * remembered and destroyed in TearDown, whereas a template a test creates itself must be added to
 * extraTemplates to be released. The physics system and node manager are published through
 * globals, so only one such fixture can be live at a time.
 */
#pragma once
// A world with an object manager and grid, the physics system and node
// manager published as the program's, the physics services registered with
// the world, and helpers to make bodies with nodes.

#include "../Scene/Object/WorldTestSupport.h"

#include "Core/DebugMessage.h"
#include "Physics/IPhysicsNode.h"
#include "Physics/PhysicsNodeManager.h"
#include "Physics/PhysicsSystem.h"
#include "Physics/PhysicsWorldServices.h"
#include "Scene/Object/Object.h"

#include <string>
#include <vector>

namespace physicstest {

// Thirty steps to the second: a speed of 300 covers 10 units in one step.
constexpr float kStep = 1.0f / 30.0f;

// A world object with a fixed radius.
class Body : public world::Object {
public:
    Body(world::IObjectTemplate* t, float r) : world::Object(t), radius(r) {}
    float getBoundingRadius() override { return radius; }
    float getPhysicBoundingRadius() override { return radius; }
    float radius;

protected:
    // Protected, so a test cannot delete a body or put one on the stack.
    ~Body() override = default;
};

// Collects the log-level reports.
inline void collectReport(int, const std::string&, const std::string&, int, const std::string& expression,
                          const std::string& text, const std::string&, void* data)
{
    // The data pointer is the reports vector passed in SetUp. Each entry reads "expression|text",
    // the form the tests search for.
    static_cast<std::vector<std::string>*>(data)->push_back(expression + "|" + text);
}

class PhysicsFixture : public worldtest::WorldFixture {
protected:
    void SetUp() override
    {
        WorldFixture::SetUp();
        manager->initGrid(math::Vec2(-500, -500), math::Vec2(500, 500), 0, math::Vec3());
        system = new physics::PhysicsSystem();
        physics::g_physicsSystem = system;
        nodes = new physics::PhysicsNodeManager();
        physics::g_physicsNodeManager = nodes;
        physics::registerWorldServices();
        core::flushRepeatedDebugMessages();
        core::setDebugCallback(core::DLLog, &collectReport, &reports);
        templ = makeTemplate("body");
    }
    void TearDown() override
    {
        // Flushed while the callback is still set, then the callback is removed, because it points
        // to a member of this fixture.
        core::flushRepeatedDebugMessages();
        core::setDebugCallback(core::DLLog, nullptr, nullptr);
        // A test may have had a body destroyed already, so those are skipped.
        for (world::IObject* o : bodies)
            if (!o->isObjectDestroyed())
                o->destroy(true);
        manager->processDestroyedObjects();
        WorldFixture::TearDown();
        physics::unregisterWorldServices();
        physics::g_physicsNodeManager = nullptr;
        nodes->release();
        physics::g_physicsSystem = nullptr;
        system->release();
        templ->release();
        for (worldtest::TestTemplate* t : extraTemplates)
            t->release();
    }

    Body* body(const math::Vec3& p, float r = 1.0f, world::IObjectTemplate* t = nullptr, std::uint32_t flags = 0)
    {
        // A null template means the fixture's own one.
        auto* b = new Body(t ? t : templ, r);
        b->setAbsolutePosition(p);
        b->updateFlags(world::OFIsInGrid | world::OFHasCollision | flags, 0);
        bodies.push_back(b);
        return b;
    }

    // Attaches a new node to the object (which then holds it) and
    // registers it.
    template <class Node>
    Node* attach(world::IObject* object, bool registerNode = true)
    {
        auto* node = new Node();
        node->attach(object);
        object->setExtension(world::kExtPhysicsNode, node);
        // Drops the creator's reference. The returned pointer is borrowed and lasts only while
        // something else, such as the object, holds the node.
        node->release();
        if (registerNode)
            nodes->addNode(node);
        return node;
    }

    physics::PhysicsSystem* system = nullptr;
    physics::PhysicsNodeManager* nodes = nullptr;
    worldtest::TestTemplate* templ = nullptr;
    std::vector<worldtest::TestTemplate*> extraTemplates;
    std::vector<world::IObject*> bodies;
    std::vector<std::string> reports;
};

} // namespace physicstest
