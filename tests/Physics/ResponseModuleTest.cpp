// The response manager as the physics module makes it: the class and the
// singleton, its console command, the responses object templates create and
// register, and the stored transformations at the end of each physics step.

#include "ResponseTestSupport.h"

#include "Core/ClassManager.h"
#include "Core/EventManager.h"
#include "Game/Objects/Base/SimpleObjectTemplate.h"
#include "Game/Objects/Base/TemplatePhysics.h"
#include "Game/Objects/Base/TemplatePhysicsServices.h"
#include "IO/Console/ConsoleObjects.h"
#include "IO/Console/OldConsole.h"
#include "Physics/PhysicsModule.h"

using math::Vec3;
using namespace physics;

namespace {

// A node that counts the collision matrices it is given.
class MatrixNode : public PointPhysicsNode {
public:
    // Takes the place of the base method and does not call it, so a matrix that arrives here is
    // only copied and counted.
    void setCollisionMatrix(const math::Mat4& matrix) override
    {
        stored = matrix;
        ++calls;
    }
    math::Mat4 stored;
    int calls = 0;
};

// Builds the physics module through a real class manager, so the response manager under test is
// the one the module provides and not one made by hand. SetUp points several globals at objects of
// this fixture, and TearDown has to undo each of them before the fixture goes away.
class ResponseModuleTest : public worldtest::WorldFixture {
protected:
    void SetUp() override
    {
        WorldFixture::SetUp();
        runPhysicsStartupRegistrations();
        events = new core::EventManager();
        // The event manager found here is put back in TearDown, while the class manager and
        // console globals are set to null there.
        savedEvents = core::g_eventManager;
        core::g_eventManager = events;
        classes = new core::ClassManager();
        core::g_classManager = classes;
        io::g_consoleObjects = &registry;
        module = new PhysicsModule();
        classes->registerServer(module);
        module->init();
        // The tests rely on the response manager being there once this has run, so it comes after
        // the server is registered and initialised.
        classes->createLateSingletons();
        templ = new world::SimpleObjectTemplate();
    }
    void TearDown() override
    {
        // The objects go first, while the module that supplied their responses and nodes is still
        // alive.
        for (world::IObject* o : objects)
            o->destroy(true);
        manager->processDestroyedObjects();
        templ->release();
        module->deinit();
        classes->unregisterServer(module);
        module->release();
        classes->release();
        core::g_classManager = nullptr;
        io::g_consoleObjects = nullptr;
        core::g_eventManager = savedEvents;
        events->release();
        WorldFixture::TearDown();
    }

    // Each object shares the one template and is kept in the list for TearDown, so a test must not
    // destroy it itself.
    world::IObject* object()
    {
        auto* o = new worldtest::CountingObject(templ);
        o->updateFlags(world::OFHasCollision, 0);
        objects.push_back(o);
        return o;
    }

    // Runs one console line and returns what it printed; an empty string means the command was
    // accepted and had nothing to say.
    std::string line(const std::string& text)
    {
        std::string output;
        console.execute(text + "\n", output, false, false, false, false, true);
        return output;
    }

    io::ConsoleObjects registry;
    // Holds the address of the registry, which is declared above it and so is built earlier and
    // destroyed later.
    io::OldConsole console{&registry};
    core::EventManager* events = nullptr;
    core::EventManager* savedEvents = nullptr;
    core::ClassManager* classes = nullptr;
    PhysicsModule* module = nullptr;
    world::SimpleObjectTemplate* templ = nullptr;
    std::vector<world::IObject*> objects;
};

TEST_F(ResponseModuleTest, TheModuleMakesTheManagerAndItsCommand)
{
    ASSERT_NE(g_responsePhysicsManager, nullptr);
    EXPECT_EQ(classes->getSingleton("ResponsePhysicsManager"),
              g_responsePhysicsManager->queryInterface(kIdResponsePhysicsManager));
    int classId = 0;
    ASSERT_TRUE(classes->getClassId("vosk.zum.world.ResponsePhysicsManager.Basic", classId));
    EXPECT_EQ(classId, kClassIdResponsePhysicsManager);
    EXPECT_EQ(g_responsePhysicsManager->queryInterface(kIdResponsePhysics), nullptr);
    EXPECT_EQ(line("responsePhysicsManager.dumpLists"), "");

    // Dropping the singleton must also clear the global pointer, and the command must then answer
    // with some text instead of silence.
    classes->unregisterSingleton("ResponsePhysicsManager");
    EXPECT_EQ(g_responsePhysicsManager, nullptr);
    EXPECT_NE(line("responsePhysicsManager.dumpLists"), "") << "not offered without the manager";
}

TEST_F(ResponseModuleTest, TemplatesCreateAndRegisterTheResponseOfTheirKind)
{
    world::registerTemplatePhysicsServices();
    world::ITemplatePhysics* services = world::getTemplatePhysics();
    templ->m_grip = 0x1FF;
    templ->m_collisionGroups = 6;
    struct Case {
        world::PhysicsNodeKind kind;
        int classId;
        ResponseListId list;
    };
    // The static kind expects RLNone: registering it succeeds but puts it in no list.
    const Case cases[] = {{world::PhysicsNodeKind::Point, kClassIdPointResponse, RLPoint},
                          {world::PhysicsNodeKind::RotationalPoint, kClassIdRotationalPointResponse,
                           RLRotationalPoint},
                          {world::PhysicsNodeKind::Static, kClassIdStaticResponse, RLNone}};
    for (const Case& c : cases) {
        world::IObject* o = object();
        core::IRefCounted* made = services->createResponse(c.kind, o, *templ);
        ASSERT_NE(made, nullptr);
        // Registration receives only the object, so the response has to be attached before it. The
        // object then keeps it alive after the release below.
        o->setExtension(world::kExtResponse, made);
        made->release();
        services->registerResponseObject(o);
        IResponsePhysics* r = getResponse(o);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->getClassId(), c.classId);
        EXPECT_EQ(r->getObject(), o);
        EXPECT_EQ(r->getCollisionMask(), 6u);
        EXPECT_EQ(r->getListId(), c.list);
    }
    world::unregisterTemplatePhysicsServices();
}

TEST_F(ResponseModuleTest, EachStepEndsWithTheStoredTransformations)
{
    world::IObject* o = object();
    // Three different coordinates, so the 4 checked in y at the end can only be the object's
    // height.
    o->setAbsolutePosition(Vec3(3, 4, 5));
    auto* node = new MatrixNode();
    node->attach(o);
    o->setExtension(world::kExtPhysicsNode, node);
    node->release();
    // Made without a log, so calls to it leave no record; only the node's matrix count matters
    // here.
    auto* r = new physicstest::RecordingResponse(kClassIdResponsePhysics);
    r->attach(o);
    o->setExtension(world::kExtResponse, r);
    r->release();
    g_responsePhysicsManager->addResponse(o);
    ASSERT_NE(g_physicsNodeManager, nullptr);
    // Only the node manager is called, so a stored matrix shows that the module has tied the
    // response manager to the end of its step.
    g_physicsNodeManager->postUpdate();
    EXPECT_EQ(node->calls, 1);
    EXPECT_EQ(node->stored.getTranslation().y, 4.0f);
}

} // namespace
