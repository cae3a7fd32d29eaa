// Simple object templates give their objects the physics node their
// settings select, configured from the template and registered with the
// node manager.
#include "../../../Scene/Object/WorldTestSupport.h"

#include "Game/Objects/Base/SimpleObjectTemplate.h"
#include "Game/Objects/Base/TemplatePhysicsServices.h"
#include "Physics/PhysicsNode.h"
#include "Physics/PhysicsNodeManager.h"
#include "Physics/PhysicsSystem.h"
#include "Physics/PhysicsWorldServices.h"

namespace {

using world::PhysicsNodeKind;
using world::SimpleObjectTemplate;

// Builds templates by hand instead of by script, lets them make a node for a fresh object and
// reads the node's settings back. The node manager is a process-wide global, set in SetUp() and
// cleared in TearDown().
class TemplatePhysicsTest : public worldtest::WorldFixture {
protected:
    void SetUp() override
    {
        WorldFixture::SetUp();
        // The manager is made and published before the services are registered, and these stand
        // before any node is made.
        nodes = new physics::PhysicsNodeManager();
        physics::g_physicsNodeManager = nodes;
        physics::registerWorldServices();
        world::registerTemplatePhysicsServices();
        // Made directly and not through a template manager, so the fixture holds the reference and
        // releases it.
        templ = new SimpleObjectTemplate();
        templ->setHasCollisionPhysics(true);
    }
    void TearDown() override
    {
        // The order follows who uses whom. Objects go first and their destruction is carried out
        // while the world still stands. The template is released after them, because mesh nodes
        // read its centre of mass live. Services and node manager go last.
        for (world::IObject* o : objects)
            o->destroy(true);
        manager->processDestroyedObjects();
        WorldFixture::TearDown();
        templ->release();
        world::unregisterTemplatePhysicsServices();
        physics::unregisterWorldServices();
        physics::g_physicsNodeManager = nullptr;
        nodes->release();
    }
    // Every call makes a new object, so objects.back() is the one that belongs to the latest node.
    // The node is asked for from the object, which also proves it was attached; the result is null
    // when the template makes none.
    physics::IPhysicsNode* makeNode()
    {
        world::IObject* object = templ->createObject();
        objects.push_back(object);
        templ->createPhysicsNode(object);
        return physics::getPhysicsNode(object);
    }

    physics::PhysicsNodeManager* nodes = nullptr;
    SimpleObjectTemplate* templ = nullptr;
    std::vector<world::IObject*> objects;
};

TEST_F(TemplatePhysicsTest, MobileTemplatesMakeConfiguredRegisteredNodes)
{
    templ->setHasMobilePhysics(true);
    templ->setPhysicsType(world::PTRotationalPoint);
    // A mass of 0 is an edge value: it has to arrive in the node as it is, with no default put in
    // its place.
    templ->m_mass = 0.0f;
    templ->m_drag = 3.0f;
    templ->m_gravityModifier = 0.5f;
    // The template holds a diameter and the node a radius, so 4 becomes 2 below.
    templ->m_treeCollisionDiameter = 4.0f;
    templ->m_otherCollisionLod = 2;
    physics::IPhysicsNode* node = makeNode();
    ASSERT_NE(node, nullptr);
    EXPECT_TRUE(node->isPointNode());
    EXPECT_TRUE(node->isInNodeList());
    EXPECT_EQ(node->getObject(), objects.back());
    EXPECT_EQ(node->getMass(), 0.0f) << "kept as set";
    EXPECT_EQ(node->getDrag(), 3.0f);
    EXPECT_EQ(node->getGravityModifier(), 0.5f);
    EXPECT_EQ(node->getTreeCollisionRadius(), 2.0f);
    EXPECT_EQ(node->getOtherCollisionLod(), 2);
    EXPECT_FALSE(node->isSleeping()) << "woken on the server";
    EXPECT_TRUE(objects.back()->getFlags() & world::OFIsDynamic);

    // The first object shows that the template's setting puts a node to sleep even on the server.
    // The setting is then taken back, so that the last check depends on the server flag alone.
    templ->setIsSleeping(true);
    EXPECT_TRUE(makeNode()->isSleeping());
    templ->setIsSleeping(false);
    game.server = false;
    EXPECT_TRUE(makeNode()->isSleeping()) << "not the server";
}

TEST_F(TemplatePhysicsTest, MobileMeshTemplatesMakeMeshNodesThatFollowTheCentreOfMassLive)
{
    templ->setHasMobilePhysics(true);
    templ->setPhysicsType(world::PTMesh);
    // A value of -1 leaves the choice to the node, which is why 1 is read back below, whereas the
    // point node above took its 2.
    templ->m_otherCollisionLod = -1;
    templ->m_inertiaModifier = math::Vec3(0, 2, 3);
    templ->m_centerOfMassOffset = math::Vec3(0, -1, 0);
    physics::IPhysicsNode* node = makeNode();
    // The cast proves the concrete class, and stops the test if there is no node at all.
    ASSERT_NE(dynamic_cast<physics::PhysicsNode*>(node), nullptr);
    EXPECT_FALSE(node->isPointNode());
    EXPECT_TRUE(node->isInNodeList());
    EXPECT_EQ(node->getOtherCollisionLod(), 1) << "the mesh node's own default";
    EXPECT_EQ(node->getInertiaModifier(), math::Vec3(0, 2, 3)) << "kept as set";
    EXPECT_EQ(*node->getCenterOfMassOffset(), math::Vec3(0, -1, 0));
    // Changed after the node was made. The node sees it at once, so it refers to the template's
    // vector and holds no copy, and the template must outlive it.
    templ->m_centerOfMassOffset = math::Vec3(0.5f, 0, 0);
    EXPECT_EQ(*node->getCenterOfMassOffset(), math::Vec3(0.5f, 0, 0)) << "a later change acts on existing nodes";
}

TEST_F(TemplatePhysicsTest, StaticMeshTemplatesMakeUnregisteredStaticNodes)
{
    // Mobile physics is left unset, which is what makes this node static.
    templ->setPhysicsType(world::PTMesh);
    templ->m_isMajorActor = false;
    physics::IPhysicsNode* node = makeNode();
    ASSERT_NE(node, nullptr);
    EXPECT_FALSE(node->isMobile());
    EXPECT_FALSE(node->isInNodeList());
    EXPECT_FALSE(objects.back()->getFlags() & world::OFIsDynamic);
    // The same template is switched over, and makeNode() uses a new object, so the first node does
    // not affect this result.
    templ->setPhysicsType(world::PTPoint);
    EXPECT_EQ(makeNode(), nullptr) << "a static point template has no node";
    // Counted after both objects, so neither of them added anything to the manager's list.
    EXPECT_EQ(nodes->getNodeCount(), 0);
}

} // namespace
