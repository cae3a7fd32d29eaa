// The physics stages of a simulation step driven in their order: the trees
// of player-controlled objects first (children before parents, occupants
// left out), then every registered node, then the post-step bookkeeping;
// nothing while the game is paused.
#include "Game/Common/PhysicsUpdate.h"

#include "../../Physics/PhysicsTestSupport.h"

#include "Physics/LatencyCompensation.h"
#include "Physics/PointPhysicsNode.h"
#include "Physics/PointResponse.h"
#include "Physics/ResponseManager.h"

using math::Vec3;
using physicstest::kStep;

namespace {

// Records its name before running the real point physics update, so the log shows the order in
// which nodes are updated. The log pointer must be set before the first update, because it is used
// unchecked.
class LoggingNode : public physics::PointPhysicsNode {
public:
    void update(float dt) override
    {
        log->push_back(name);
        PointPhysicsNode::update(dt);
    }
    std::vector<std::string>* log = nullptr;
    std::string name;
};

// A mesh-kind response that logs its terrain handling, once per collision
// of its object.
class LoggingResponse : public physics::PointResponse {
public:
    int getClassId() override { return physics::kClassIdResponsePhysics; }
    // Replaces the inherited terrain handling with a log entry, so a collision leaves a trace here
    // but no terrain response.
    void handleTerrain(float) override { log->push_back(name); }
    std::vector<std::string>* log = nullptr;
    std::string name;
};

// One player: the controlled object and the input-applied flag.
struct Player {
    world::IObject* vehicle = nullptr;
    // Holds for one unpaused step, which clears it; a test sets it again for each step that should
    // run the player's tree.
    bool inputApplied = false;
};

// Builds a vehicle with a wheel and a soldier as children, each with a logging node, and replays
// the stage order of a simulation step on them. Node updates and terrain responses go to separate
// logs, so a test can check either order alone.
class PhysicsStepTest : public physicstest::PhysicsFixture {
protected:
    void SetUp() override
    {
        PhysicsFixture::SetUp();
        soldierTemplate = new worldtest::TestTemplate("soldier", world::kClassIdSoldierTemplate);
        extraTemplates.push_back(soldierTemplate);
        vehicle = body(Vec3(0, 50, 0));
        wheel = new physicstest::Body(templ, 1.0f);
        vehicle->addChild(wheel);
        soldier = new physicstest::Body(soldierTemplate, 1.0f);
        vehicle->addChild(soldier);
        // Registration order matters: the pass over all nodes runs newest first, so these three
        // are logged as soldier, wheel, vehicle.
        node(vehicle, "vehicle");
        node(wheel, "wheel");
        node(soldier, "soldier");
        player.vehicle = vehicle;
    }

    LoggingNode* node(world::IObject* object, const char* name)
    {
        auto* n = attach<LoggingNode>(object, false);
        n->log = &log;
        n->name = name;
        nodes->addNode(n);
        return n;
    }

    // The physics stages of one step, in their order (the collision pass
    // when a response manager is given); the object manager's post-physics
    // update waits for its issue.
    void step(bool paused, physics::ResponsePhysicsManager* responses = nullptr)
    {
        // Returns before the input flag is cleared, so input applied during a pause still counts
        // in the next running step.
        if (paused)
            return;
        manager->update(kStep, 0, 3);
        if (player.inputApplied)
            game::updateObjectTreePhysicsNodes(player.vehicle, false, kStep);
        nodes->update(kStep, 0, nullptr);
        // The pass over all responses comes before the player's tree, so a player's object
        // registered with the manager is handled twice in a step with input.
        if (responses) {
            responses->requestCandidateSearch();
            responses->nextCollisionFrame();
            responses->collide(kStep, nullptr);
            responses->requestCandidateSearch();
            if (player.inputApplied)
                game::updateObjectTreeResponses(player.vehicle, false, kStep);
        }
        player.inputApplied = false;
        nodes->postUpdate();
    }

    worldtest::TestTemplate* soldierTemplate = nullptr;
    world::IObject* vehicle = nullptr;
    world::IObject* wheel = nullptr;
    world::IObject* soldier = nullptr;
    Player player;
    std::vector<std::string> log;
    std::vector<std::string> collisions;
};

TEST_F(PhysicsStepTest, PlayerTreesFirstThenEveryNodeNewestFirst)
{
    player.inputApplied = true;
    step(false);
    // The first two entries come from the player's tree, which skips the soldier; the last three
    // come from the pass over all nodes.
    EXPECT_EQ(log, (std::vector<std::string>{"wheel", "vehicle", "soldier", "wheel", "vehicle"}));
    log.clear();
    step(false);
    EXPECT_EQ(log, (std::vector<std::string>{"soldier", "wheel", "vehicle"})) << "no input applied";
    log.clear();
    step(true);
    EXPECT_TRUE(log.empty()) << "paused";
    // The first step counts wheel, vehicle and one global pass, making 3; the second adds one
    // global pass, making 4; the paused step adds nothing.
    EXPECT_EQ(nodes->getStepCount(), 4) << "every call counts: two tree nodes and two global passes";
}

TEST_F(PhysicsStepTest, PlayerTreesCollideAgainAfterTheCollisionPass)
{
    auto* responses = new physics::ResponsePhysicsManager();
    physics::g_responsePhysicsManager = responses;
    physics::getPhysicsNode(vehicle)->wakeUp();
    auto* response = new LoggingResponse();
    response->log = &collisions;
    response->name = "vehicle";
    response->attach(vehicle);
    vehicle->setExtension(world::kExtResponse, response);
    // Gives up the test's own reference; the response stays in use through the vehicle's extension
    // slot.
    response->release();
    responses->addResponse(vehicle);
    player.inputApplied = true;
    step(false, responses);
    EXPECT_EQ(collisions, (std::vector<std::string>{"vehicle", "vehicle"})) << "in the pass, then as the player's";
    collisions.clear();
    step(false, responses);
    EXPECT_EQ(collisions, (std::vector<std::string>{"vehicle"})) << "no input applied";
    responses->removeResponse(vehicle);
    // The global pointer is cleared before the manager is released, so it never points at a
    // released object. The checks above are EXPECT, which lets this cleanup run even when one
    // fails.
    physics::g_responsePhysicsManager = nullptr;
    responses->release();
}

TEST_F(PhysicsStepTest, BodyFallsFromTheStepAfterItsResetAndRecordsItsAbsoluteVelocity)
{
    physics::LatencyCompensation::setIsEnabled(true);
    const float y0 = vehicle->getAbsolutePosition().y;
    // The first step leaves the height unchanged; only the second one moves the body.
    step(false);
    EXPECT_FLOAT_EQ(vehicle->getAbsolutePosition().y, y0);
    step(false);
    // Works out to 0.2455 times kStep, the drop expected from the second step alone.
    const float fall = 14.73f / 30.0f * 0.5f * kStep;
    EXPECT_NEAR(vehicle->getAbsolutePosition().y, y0 - fall, 1e-4f);
    auto* n = physics::getPhysicsNode(vehicle);
    // The expected velocity is the drop of one step times 30, negative because the body moves
    // down.
    EXPECT_NEAR(n->getAbsoluteVelocity().y, -fall * 30.0f, 1e-3f);
    // The switch is global, so it is turned off again for the tests that follow.
    physics::LatencyCompensation::setIsEnabled(false);
}

} // namespace
