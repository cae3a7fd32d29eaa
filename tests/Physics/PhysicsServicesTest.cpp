// The physics type text, latency compensation, the object-tree services, and
// the physics module: its records, singletons and the Physics.gravity command
// through the console.
#include "PhysicsTestSupport.h"

#include "Core/ClassManager.h"
#include "IO/Console/ConsoleObjects.h"
#include "IO/Console/OldConsole.h"
#include "Physics/LatencyCompensation.h"
#include "Physics/ObjectTreeServices.h"
#include "Physics/PhysicsModule.h"
#include "Physics/PhysicsType.h"
#include "Physics/PointPhysicsNode.h"

#include <sstream>

using math::Vec3;

namespace {

// The reader takes one whole token: a name must match exactly, including case, so "mesh" and
// "Meshy" both give 0. Digits count by value, so "004" is 4, while "7", "-1" and "1234" give 0. An
// unknown token still returns true, and a caller cannot tell it from "None".
TEST(PhysicsTypeTest, ReadsNamesAndShortNumbersAndWritesNames)
{
    struct Case {
        const char* token;
        int type;
    };
    const Case cases[] = {
        {"None", 0}, {"Point", 1}, {"RotationalPoint", 2}, {"Mesh", 3}, {"MechLegs", 4}, {"mesh", 0},
        {"3", 3},    {"7", 0},     {"-1", 0},             {"1234", 0}, {"004", 4},      {"Meshy", 0},
    };
    for (const Case& c : cases) {
        // The extra word makes the token end at a space and not at the end of the stream, so the
        // reader must stop there by itself.
        std::istringstream in(std::string(c.token) + " rest");
        // No case expects -5, so a 0 below must have been written by the reader and cannot be left
        // over.
        int type = -5;
        EXPECT_TRUE(physics::readPhysicsType(in, type));
        EXPECT_EQ(type, c.type) << c.token;
    }
    std::istringstream empty("");
    // A failed read overwrites the value too: 3 becomes 0.
    int type = 3;
    EXPECT_FALSE(physics::readPhysicsType(empty, type));
    EXPECT_EQ(type, 0);
    std::ostringstream out;
    // 5 and -1 lie just past both ends of the known types and are written as "None".
    for (int t : {0, 1, 2, 3, 4, 5, -1}) {
        physics::writePhysicsType(out, t);
        out << ' ';
    }
    EXPECT_EQ(out.str(), "None Point RotationalPoint Mesh MechLegs None None ");
}

// Answers with fixed values, so each expected time depends on these three fields and the static
// state of LatencyCompensation alone.
struct Player : physics::ILatencyPlayer {
    Player(bool r, int p, int d) : remote(r), ping(p), delay(d) {}
    bool isRemote() override { return remote; }
    int getPing() override { return ping; }
    int getClientDelay() override { return delay; }
    bool remote;
    int ping;
    int delay;
};

// The switch and the local control value are static and outlive a test, so the order of the setter
// calls matters here. The test ends by setting the value to 0 and the switch to off.
TEST(LatencyCompensationTest, LookBackFromPingAndDelayLimitedToTheMaximum)
{
    using physics::LatencyCompensation;
    Player slow(true, 200, 100);
    Player lagging(true, 1000, 512);
    Player local(false, 50, 50);
    LatencyCompensation::setIsEnabled(false);
    EXPECT_EQ(LatencyCompensation::getTime(&slow), 0.0f);
    LatencyCompensation::setIsEnabled(true);
    EXPECT_FLOAT_EQ(LatencyCompensation::getTime(&slow), 0.2f);
    // The larger ping and delay would look back further, but the result stops at the 0.3 maximum.
    EXPECT_FLOAT_EQ(LatencyCompensation::getTime(&lagging), 0.3f);
    EXPECT_EQ(LatencyCompensation::getTime(nullptr), 0.0f);
    EXPECT_EQ(LatencyCompensation::getTime(&local), 0.0f) << "no local input value yet";
    // For the local player this value is used and not ping and delay: 0.12 comes back as it is,
    // and 0.9 below is cut to 0.3.
    LatencyCompensation::setLocalControlValue(0.12f);
    EXPECT_FLOAT_EQ(LatencyCompensation::getTime(&local), 0.12f);
    // The local time of a remote player is 0, even with a control value set.
    EXPECT_EQ(LatencyCompensation::getLocalTime(&slow), 0.0f);
    LatencyCompensation::setLocalControlValue(0.9f);
    EXPECT_FLOAT_EQ(LatencyCompensation::getTime(&local), 0.3f);
    LatencyCompensation::setLocalControlValue(0.0f);
    LatencyCompensation::setIsEnabled(false);
    EXPECT_FLOAT_EQ(LatencyCompensation::getMaxTime(), 0.3f);
}

class ObjectTreeServicesTest : public physicstest::PhysicsFixture {};

TEST_F(ObjectTreeServicesTest, SleepCountersReachTheTreeAndFollowingSiblingsOnly)
{
    auto* root = body(Vec3());
    physicstest::Body* parts[3];
    for (auto*& p : parts) {
        // The parts are not put into bodies, so the teardown loop calls destroy on the root alone.
        p = new physicstest::Body(templ, 1.0f);
        root->addChild(p);
    }
    auto* grandChild = new physicstest::Body(templ, 1.0f);
    parts[2]->addChild(grandChild);
    physics::IPhysicsNode* rootNode = attach<physics::PointPhysicsNode>(root);
    physics::IPhysicsNode* n0 = attach<physics::PointPhysicsNode>(parts[0]);
    physics::IPhysicsNode* n1 = attach<physics::PointPhysicsNode>(parts[1]);
    physics::IPhysicsNode* n2 = attach<physics::PointPhysicsNode>(parts[2]);
    physics::IPhysicsNode* g = attach<physics::PointPhysicsNode>(grandChild);

    // The walk starts at parts[1], goes on to the sibling after it and down into that one's child.
    // It goes neither up to the root nor back to parts[0], so those two stay at 0.
    physics::setSleepCounterTree(parts[1], 7);
    EXPECT_EQ(n0->getSleepCounter(), 0) << "an earlier sibling";
    EXPECT_EQ(rootNode->getSleepCounter(), 0);
    EXPECT_EQ(n1->getSleepCounter(), 7);
    EXPECT_EQ(n2->getSleepCounter(), 7);
    EXPECT_EQ(g->getSleepCounter(), 7);

    physics::setSleepCounterMaxTree(root, 12);
    // The new maximum is seen through a sleep and wake: waking loads the counter from it, so nodes
    // that stood at 0 and at 7 all end at 12.
    for (physics::IPhysicsNode* n : {rootNode, n0, n1, n2, g}) {
        n->sleep();
        n->wakeUp();
        EXPECT_EQ(n->getSleepCounter(), 12);
    }
}

TEST_F(ObjectTreeServicesTest, WheelEffectBundlesAreFoundInTheTree)
{
    auto* bundleTemplate = new worldtest::TestTemplate("wheelFx", physics::kClassIdWheelEffectBundleTemplate);
    // Hands the template to the fixture, which releases it after the world is torn down.
    extraTemplates.push_back(bundleTemplate);
    auto* car = body(Vec3());
    auto* first = new physicstest::Body(bundleTemplate, 1.0f);
    car->addChild(first);
    world::ObjectHandlePtr a, b;
    // The search is all or nothing: with one bundle for two handles it fails and leaves the first
    // handle empty. Passing null for the second asks for one bundle only, and then the same tree
    // succeeds.
    EXPECT_FALSE(physics::findWheelEffectBundles(a, &b, car)) << "two asked, one there";
    EXPECT_EQ(a.get(), nullptr);
    EXPECT_TRUE(physics::findWheelEffectBundles(a, nullptr, car));
    EXPECT_EQ(a.get(), first);
    auto* second = new physicstest::Body(bundleTemplate, 1.0f);
    car->addChild(second);
    EXPECT_TRUE(physics::findWheelEffectBundles(a, &b, car));
    EXPECT_EQ(b.get(), second);

    // Starts at 5 to show that the call clears the output even when it has no state to give.
    int out = 5;
    EXPECT_EQ(physics::getWheelEffectBundleState(a, &out), -2) << "nothing reads bundles yet";
    EXPECT_EQ(out, 0);
    // Uses two different numbers to show which goes where: the state 9 becomes the return value
    // and the query 3 goes to the output.
    struct Reader : physics::IWheelEffectBundleState {
        bool readState(world::IObject*, int& query, int& state) override
        {
            query = 3;
            state = 9;
            return true;
        }
    } reader;
    physics::setWheelEffectBundleState(&reader);
    EXPECT_EQ(physics::getWheelEffectBundleState(a, &out), 9);
    EXPECT_EQ(out, 3);
    // An empty handle gives -2 even while a reader is set.
    EXPECT_EQ(physics::getWheelEffectBundleState(world::ObjectHandlePtr(), &out), -2);
    // The reader is a local of this test, so it must be taken out before the function returns.
    physics::setWheelEffectBundleState(nullptr);
}

// The module as the module manager runs it: registered with a class manager
// that creates its late singletons, initialised with a console registry.
class PhysicsModuleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        physics::runPhysicsStartupRegistrations();
        savedClasses = core::g_classManager;
        classes = new core::ClassManager();
        core::g_classManager = classes;
        io::g_consoleObjects = &registry;
        module = new physics::PhysicsModule();
        classes->registerServer(module);
    }
    // The module is shut down while the console registry and its class manager are still in place.
    // The saved manager comes back last, after the test's own one is released.
    void TearDown() override
    {
        module->deinit();
        io::g_consoleObjects = nullptr;
        classes->unregisterServer(module);
        module->release();
        classes->release();
        core::g_classManager = savedClasses;
    }
    // Runs one command line and returns the text it wrote, which the tests compare whole.
    std::string run(const std::string& line)
    {
        std::string output;
        console.execute(line + "\n", output, false, false, false, false, true);
        return output;
    }

    io::ConsoleObjects registry;
    // Keeps the address of the registry, so it must stay declared after it: members are built in
    // this order and destroyed in reverse.
    io::OldConsole console{&registry};
    core::ClassManager* classes = nullptr;
    core::ClassManager* savedClasses = nullptr;
    physics::PhysicsModule* module = nullptr;
};

TEST_F(PhysicsModuleTest, GravityThroughTheConsoleOnceTheSingletonsExist)
{
    ASSERT_TRUE(module->init());
    // A successful init alone does not make the command known; it appears with the singletons
    // created on the next line.
    EXPECT_EQ(run("Physics.gravity"), "Unknown object or method!") << "no physics system yet";
    classes->createLateSingletons();
    ASSERT_NE(physics::g_physicsSystem, nullptr);
    ASSERT_NE(physics::g_physicsNodeManager, nullptr);
    EXPECT_EQ(classes->getSingleton("BasicPhysicsSystem"), physics::g_physicsSystem);
    EXPECT_EQ(classes->getSingleton("PhysicsNodeManager"), physics::g_physicsNodeManager);
    EXPECT_EQ(run("Physics.gravity"), "-14.73");
    // With an argument the command sets the value. The change is then read back through the
    // console and through currentGravity, which must agree.
    run("Physics.gravity -9.81");
    EXPECT_EQ(run("Physics.gravity"), "-9.81");
    EXPECT_FLOAT_EQ(physics::currentGravity(), -9.81f);
    int id = 0;
    EXPECT_TRUE(classes->getClassId("vosk.zum.world.PhysicsNodeManager.Basic", id));
    EXPECT_EQ(id, 50241);
    EXPECT_EQ(classes->createObject(50131, 12345), nullptr) << "an interface the class does not answer";
}

} // namespace
