// The sample level's moving props in the real server: the crate and the
// turnstile carry their network state from the level load on, with network
// ids; the crate falls to the ground and, once there, has nothing new to
// send; the turnstile keeps turning. A client on 127.0.0.1 follows both.
// The shop front's four windows break in a blast and are back 10 s later.

#include "AppTestSupport.h"
#include "../../IO/Console/ContentLines.h"

#include "Core/ClassManager.h"
#include "Core/EventManager.h"
#include "Core/System.h"
#include "Game/Common/Connection.h"
#include "Game/Demo/Demo.h"
#include "IO/Console/IConsole.h"
#include "IO/Console/OldConsole.h"
#include "IO/File/IFileSystem.h"
#include "IO/Network/BitStream.h"
#include "DemoTestSupport.h"
#include "Game/Common/GhostManager.h"
#include "Game/Common/NetworkManager.h"
#include "Game/Common/ServerConnection.h"
#include "Game/GameServer/GameServer.h"
#include "Game/Common/IGameServer.h"
#include "Game/Main/StatusMonitor.h"
#include "Game/GameLogic/GameLogic.h"
#include "Game/GameLogic/IDamageModel.h"
#include "Game/Objects/Base/RotationalBundleTemplate.h"
#include "Game/Objects/Game/DestroyableWindowsBundle.h"
#include "Game/Objects/Networkables/DestroyableObjectNetworkable.h"
#include "Game/Objects/Networkables/DestroyableWindowsBundleNetworkable.h"
#include "Game/Objects/Networkables/RotationalBundleNetworkable.h"
#include "Game/Objects/Networkables/SimpleObjectNetworkable.h"
#include "Game/Objects/Networkables/PlayerControlObjectNetworkable.h"
#include "Physics/IPhysicsNode.h"
#include "Platform/Clock.h"
#include "Physics/PointPhysicsNode.h"
#include "Scene/Object/IArmorComponent.h"
#include "Scene/Object/ObjectFlags.h"
#include "Scene/Object/ObjectHierarchy.h"
#include "StandInServerPlayers.h"
#include "TestClient.h"
#include "Game/Common/Networkable.h"
#include "Game/Main/Application.h"
#include "Game/Objects/Base/RotationalBundle.h"
#include "Game/Objects/Game/ITriggerObject.h"
#include "Game/Objects/Game/TriggerManager.h"
#include "Game/Objects/Game/AmbientEffectArea.h"
#include "Game/Objects/Game/AmbientEffectAreaRegistry.h"
#include "Game/Objects/Game/Ladder.h"
#include "Game/Objects/Game/Parachute.h"
#include "Game/Objects/Vehicle/ForceObjectRuntime.h"
#include "Game/Objects/Vehicle/MechLegsObject.h"
#include "Game/Objects/Vehicle/EngineBase.h"
#include "Game/Objects/Vehicle/FloatingBundleObject.h"
#include "Game/Objects/Game/TriggerAreaTemplateAccess.h"
#include "Scene/Object/IObjectTemplateManager.h"
#include "Scene/Object/IObjectManager.h"
#include "Scene/Object/IObjectTemplate.h"
#include "Physics/IHeightmapCluster.h"
#include "Scene/Object/IPlayerManager.h"
#include "Scene/Object/IPlayerControlObject.h"
#include "IO/Input/InputFrame.h"
#include "IO/Input/InputNames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct SampleLevelObjects : ::testing::Test {
    std::unique_ptr<game::test::WorkingFolder> folder;
    game::ApplicationShell shell;
    game::Application* app = nullptr;

    void SetUp() override
    {
        folder = std::make_unique<game::test::WorkingFolder>("qv_sample_objects");
        fs::create_directories("mods");
        game::test::copySampleMod("mods/qv7300");
        game::setTextConsoleFactory(&game::test::noScreen);
        core::g_system = new core::System();
        game::Application::lastFrameTime = 0.0;
        ASSERT_TRUE(shell.init("+dedicated 1 +modPath mods/qv7300 +port 0"));
        app = shell.application();
    }
    void TearDown() override
    {
        if (app)
            app->shutdown();
        shell.destroyApplication();
        core::g_system->release();
        core::g_system = nullptr;
        game::setTextConsoleFactory(nullptr);
        folder.reset();
    }
    // The game logic once the round has started (its reset removes the
    // objects made before it); null when it does not start.
    game::GameLogic* startedRound()
    {
        auto* logic = dynamic_cast<game::GameLogic*>(game::g_gameLogic);
        for (int frame = 0; logic && frame < 300 && logic->getGameStatus() != 1; ++frame)
            if (!app->frame())
                return nullptr;
        return logic && logic->getGameStatus() == 1 ? logic : nullptr;
    }
    // The settings of a fixed block of a metre with collision.
    static constexpr const char* kBlockLines = "ObjectTemplate.collisionMesh sample_crate\n"
                                               "ObjectTemplate.hasCollisionPhysics 1\n"
                                               "ObjectTemplate.physicsType Mesh\n";
    static world::IArmorComponent* armorOf(world::IObject* o)
    {
        return static_cast<world::IArmorComponent*>(world::findArmor(o));
    }
    // The level's root object made from the named template.
    static world::IObject* levelObject(const std::string& templateName)
    {
        for (const auto& entry : world::g_objectManager->getRegisteredObjects()) {
            world::IObject* o = entry.second;
            if (o && !o->getParent() && o->getTemplate() && o->getTemplate()->getName() == templateName)
                return o;
        }
        return nullptr;
    }
};

TEST_F(SampleLevelObjects, TheCrateFallsToRestAndTheTurnstileTurnsWithTheirNetworkStates)
{
    ASSERT_NE(world::g_objectManager, nullptr);
    world::IObject* crate = levelObject("sample_crate");
    world::IObject* post = levelObject("sample_turnstile");
    ASSERT_NE(post, nullptr);
    auto* turnstile = dynamic_cast<world::RotationalBundle*>(post->getFirstChild());
    ASSERT_NE(crate, nullptr);
    ASSERT_NE(turnstile, nullptr);
    game::NetworkableBase* crateState = game::networkableOf(crate);
    game::NetworkableBase* turnstileState = game::networkableOf(turnstile);
    ASSERT_NE(crateState, nullptr);
    ASSERT_NE(turnstileState, nullptr);
    EXPECT_NE(crateState->id, 0);
    EXPECT_NE(turnstileState->id, 0);
    EXPECT_NE(crateState->id, turnstileState->id);
    EXPECT_EQ(game::networkableOf(post), nullptr);
    // The rocks carry none.
    EXPECT_EQ(game::networkableOf(levelObject("sample_rock")), nullptr);

    const float start = crate->getAbsolutePosition().y;
    const float yaw = turnstile->getRotation().x;
    // Frames until the crate stops and its physics falls asleep. (It keeps
    // a resting contact's velocity for some frames after its height stops
    // changing: on a ground of resistance 1 that was damped away at once,
    // on the sample ground's small rolling resistance it lasts until the
    // node sleeps.)
    physics::IPhysicsNode* node = physics::getPhysicsNode(crate);
    ASSERT_NE(node, nullptr);
    float last = start;
    int still = 0;
    for (int frame = 0; frame < 300 && (still < 15 || !node->isSleeping()); ++frame) {
        ASSERT_TRUE(app->frame());
        const float y = crate->getAbsolutePosition().y;
        still = y == last ? still + 1 : 0;
        last = y;
    }
    EXPECT_GE(still, 15);
    EXPECT_TRUE(node->isSleeping());
    EXPECT_LT(last, 1.0f);
    EXPECT_GT(last, -0.5f);
    EXPECT_NE(turnstile->getRotation().x, yaw);
    // At rest the crate has nothing new to send: a capture after some more
    // frames marks nothing.
    std::uint32_t mask = 0;
    ASSERT_TRUE(crateState->captureState(mask));
    for (int frame = 0; frame < 5; ++frame)
        ASSERT_TRUE(app->frame());
    mask = 0;
    ASSERT_TRUE(crateState->captureState(mask));
    EXPECT_EQ(mask, 0u);
}

TEST_F(SampleLevelObjects, TheShopFrontsWindowsBreakInABlastAndAreBackTenSecondsLater)
{
    // The load turned the shop front and the shed into spawners of their
    // templates, which put them back at their places once the game runs.
    EXPECT_EQ(levelObject("sample_shopfront"), nullptr);
    ASSERT_NE(levelObject("sample_shopfront_dynamic_objectSpawner"), nullptr);
    // (The round's start removes what the round made before it.)
    auto* logic = dynamic_cast<game::GameLogic*>(game::g_gameLogic);
    ASSERT_NE(logic, nullptr);
    int waited = 0;
    while ((logic->getGameStatus() != 1 || !levelObject("sample_shopfront")) && waited < 300) {
        ASSERT_TRUE(app->frame());
        ++waited;
    }
    world::IObject* front = levelObject("sample_shopfront");
    game::DestroyableWindowsBundle* windows = game::asWindowsBundle(front);
    ASSERT_NE(windows, nullptr);
    EXPECT_EQ(front->getAbsolutePosition(), math::Vec3(-12.0f, 0.5f, -24.0f));
    ASSERT_NE(levelObject("sample_shed"), nullptr);
    EXPECT_EQ(levelObject("sample_shed")->getAbsolutePosition(), math::Vec3(-20.0f, 0.5f, -24.0f));
    EXPECT_EQ(windows->getNumWindows(), 4);
    int panes = 0;
    for (world::IObject* c = front->getFirstChild(); c; c = c->getNextSibling())
        ++panes;
    EXPECT_EQ(panes, 4);
    EXPECT_NE(dynamic_cast<game::DestroyableWindowsBundleNetworkable*>(game::networkableOf(front)), nullptr)
        << "the window state travels";
    EXPECT_NE(dynamic_cast<game::DestroyableObjectNetworkable*>(game::networkableOf(levelObject("sample_shed"))),
              nullptr)
        << "a shed without mobile physics carries the destroyable object's state";
    EXPECT_TRUE(windows->isRestorePending()) << "the server armed the restore when it made the bundle";

    // Ten seconds on the first restore finds every window whole; a blast
    // beside the shop front then breaks them all.
    for (int frame = 0; frame < 330; ++frame)
        ASSERT_TRUE(app->frame());
    EXPECT_FALSE(windows->isRestorePending());
    game::HitRecord blast;
    blast.position = front->getAbsolutePosition();
    blast.position.x += 3.0f;
    blast.radius = 10.0f;
    blast.material = -1;
    logic->explosionDamage(blast);
    EXPECT_EQ(windows->getWindowMask(), 0u);
    EXPECT_TRUE(windows->isRestorePending());
    int frames = 0;
    while (windows->getWindowMask() != 0xFFFFFFFFu && frames < 400) {
        ASSERT_TRUE(app->frame());
        ++frames;
    }
    EXPECT_EQ(windows->getWindowMask(), 0xFFFFFFFFu);
    EXPECT_GE(frames, 280) << "not before the delay";
    EXPECT_LE(frames, 310) << "at 10 s of 30 frames a second";
}

// The root objects made from the template, oldest first.
std::vector<world::IObject*> sampleLevelObjectsOf(const std::string& templateName)
{
    std::vector<world::IObject*> found;
    for (const auto& entry : world::g_objectManager->getRegisteredObjects()) {
        world::IObject* o = entry.second;
        if (o && !o->getParent() && o->getTemplate() && o->getTemplate()->getName() == templateName)
            found.push_back(o);
    }
    std::sort(found.begin(), found.end(),
              [](world::IObject* a, world::IObject* b) { return a->getObjectId() < b->getObjectId(); });
    return found;
}

// Armored crates dropped on an armored block (which stands fixed): from
// high up the contact costs both hit points, and the crate stays on top of
// the block; from just above (below the collision speed limit) the block
// keeps its hit points. The contacts go through the server's collision
// pass, the objects' hit reports and the game logic's damage entry.
TEST_F(SampleLevelObjects, ArmoredCratesDroppedOnABlockLoseHitPointsPastTheSpeedLimit)
{
    game::GameLogic* logic = startedRound();
    ASSERT_NE(logic, nullptr);
    const std::string armor = std::string(kBlockLines) +
                              "ObjectTemplate.createComponent Armor\n"
                              "ObjectTemplate.armor.maxHitPoints 1000\n"
                              "ObjectTemplate.armor.hitPoints 1000\n"
                              // The struck block stays in the game (a
                              // destroyed one would leave it).
                              "ObjectTemplate.armor.canBeDestroyed 0\n";
    iotest::runContentLines(std::string("ObjectTemplate.create SimpleObject test_armored_block\n") + armor +
                       "ObjectTemplate.create SimpleObject test_armored_crate\n" + armor +
                       "ObjectTemplate.hasMobilePhysics 1\n"
                       "ObjectTemplate.mass 50\n"
                       "Object.create test_armored_block\nObject.absolutePosition 40/0.5/40\n"
                       "Object.create test_armored_block\nObject.absolutePosition 60/0.5/40\n"
                       // Falls 11.5 m, more than the second of spawn protection.
                       "Object.create test_armored_crate\nObject.absolutePosition 40/12.5/40\n");
    const std::vector<world::IObject*> blocks = sampleLevelObjectsOf("test_armored_block");
    ASSERT_EQ(blocks.size(), 2u);
    world::IObject* falling = sampleLevelObjectsOf("test_armored_crate").at(0);
    ASSERT_NE(armorOf(falling), nullptr);
    for (int frame = 0; frame < 40; ++frame)
        ASSERT_TRUE(app->frame());
    // The slow one: 5 cm above the second block, at 3 m/s.
    iotest::runContentLines("Object.create test_armored_crate\nObject.absolutePosition 60/1.55/40\n");
    world::IObject* slow = sampleLevelObjectsOf("test_armored_crate").at(1);
    physics::getPhysicsNode(slow)->setVelocity(math::Vec3(0.0f, -3.0f, 0.0f));
    for (int frame = 0; frame < 30; ++frame)
        ASSERT_TRUE(app->frame());
    EXPECT_LT(armorOf(blocks[0])->getHitPoints(), 950.0f) << "struck at some 17 m/s: wrecked";
    EXPECT_LT(armorOf(falling)->getHitPoints(), 950.0f) << "the falling crate is struck as well";
    EXPECT_GT(falling->getAbsolutePosition().y, 1.2f) << "the contact was not refused: it rests on the block";
    EXPECT_LT(falling->getAbsolutePosition().y, 2.0f);
    EXPECT_FLOAT_EQ(armorOf(blocks[1])->getHitPoints(), 1000.0f) << "struck at 3 m/s: below the limit";
    EXPECT_GT(slow->getAbsolutePosition().y, 1.2f);
}

// A blast in the open beside sample soldiers (100 hit points each). The
// soldiers in its reach lose hit points by the falloff (all of its damage
// within 0.2 of the radius, half at 0.6) and are thrown away from it: one
// close by in the open far, one as close but in front of a wall up to the
// wall, off which he bounces. A soldier behind a wall of blocks loses
// nothing and stays where he is.
TEST_F(SampleLevelObjects, ABlastThrowsSoldiersAwayByTheFalloffAndNotThroughWalls)
{
    game::GameLogic* logic = startedRound();
    ASSERT_NE(logic, nullptr);
    std::string lines = std::string("ObjectTemplate.create SimpleObject test_wall_block\n") + kBlockLines;
    // Two walls of blocks, four high: one between the blast and the hidden
    // soldier, one a metre behind the pinned soldier (its near face at
    // z 42).
    for (const char* column : {"32/%g/40", "30/%g/42.5"})
        for (float y : {0.5f, 1.5f, 2.5f, 3.5f}) {
            char at[32];
            std::snprintf(at, sizeof at, column, y);
            lines += std::string("Object.create test_wall_block\nObject.absolutePosition ") + at + "\n";
        }
    lines += "Object.create red_heavy_soldier\nObject.absolutePosition 24/1/40\n"
             "Object.create red_heavy_soldier\nObject.absolutePosition 30/1/38.8\n"
             "Object.create red_heavy_soldier\nObject.absolutePosition 30/1/41.2\n"
             "Object.create red_heavy_soldier\nObject.absolutePosition 34/1/40\n";
    iotest::runContentLines(lines);
    const std::vector<world::IObject*> soldiers = sampleLevelObjectsOf("red_heavy_soldier");
    ASSERT_EQ(soldiers.size(), 4u);
    world::IObject* far = soldiers[0];
    world::IObject* free = soldiers[1];
    world::IObject* pinned = soldiers[2];
    world::IObject* hidden = soldiers[3];
    // Past the spawn protection, standing.
    for (int frame = 0; frame < 40; ++frame)
        ASSERT_TRUE(app->frame());
    std::vector<math::Vec3> before;
    for (world::IObject* s : soldiers) {
        ASSERT_FLOAT_EQ(armorOf(s)->getHitPoints(), 100.0f);
        before.push_back(s->getAbsolutePosition());
    }

    const math::Vec3 centre(30.0f, 1.0f, 40.0f);
    game::HitRecord blast;
    blast.position = centre;
    blast.radius = 10.0f;
    blast.damage = 50.0f;
    blast.force = 10000.0f;
    logic->explosionDamage(blast);
    float pinnedFurthest = pinned->getAbsolutePosition().z;
    for (int frame = 0; frame < 60; ++frame) {
        ASSERT_TRUE(app->frame());
        pinnedFurthest = std::max(pinnedFurthest, pinned->getAbsolutePosition().z);
    }
    // Hit points by the falloff: 6 m is 0.6 of the radius, 1.2 m within
    // the full-damage fifth.
    EXPECT_FLOAT_EQ(armorOf(far)->getHitPoints(), 75.0f);
    EXPECT_FLOAT_EQ(armorOf(free)->getHitPoints(), 50.0f);
    EXPECT_FLOAT_EQ(armorOf(pinned)->getHitPoints(), 50.0f);
    EXPECT_FLOAT_EQ(armorOf(hidden)->getHitPoints(), 100.0f) << "the wall hides all of him";
    // Thrown away from the blast along the ground.
    const auto awayBy = [&](std::size_t i) {
        const math::Vec3 now = soldiers[i]->getAbsolutePosition();
        math::Vec3 away(before[i].x - centre.x, 0.0f, before[i].z - centre.z);
        away.normalize();
        return (now.x - before[i].x) * away.x + (now.z - before[i].z) * away.z;
    };
    EXPECT_GT(awayBy(0), 0.05f) << "the far one, a little";
    EXPECT_GT(awayBy(1), 1.5f) << "the free one, close by, well past where the wall stands for the other";
    EXPECT_GT(pinnedFurthest - before[2].z, 0.4f) << "the pinned one up to the wall";
    EXPECT_LT(pinnedFurthest, 42.0f - 0.25f + 0.05f) << "his body's half width short of the wall's face";
    EXPECT_LT(pinned->getAbsolutePosition().z, 42.0f) << "he stays on his side";
    EXPECT_NEAR(awayBy(3), 0.0f, 1e-3f) << "the hidden one is not pushed";
}

// Armored blocks of a metre (bounding radius about 0.87) 3.2 m from a blast,
// one in the open and one behind a wall. The open one loses hit points by
// the falloff; the hidden one counts as small behind the wall for a blast
// of radius 5 (below a fifth of it) and takes nothing, and as large for one
// of radius 4, taking half.
TEST_F(SampleLevelObjects, ABlastBehindAWallSparesASmallObjectAndHalvesALargeOne)
{
    game::GameLogic* logic = startedRound();
    ASSERT_NE(logic, nullptr);
    iotest::runContentLines(std::string("ObjectTemplate.create SimpleObject test_wall_block\n") + kBlockLines +
                            "ObjectTemplate.create SimpleObject test_armored_block\n" + kBlockLines +
                            "ObjectTemplate.createComponent Armor\n"
                            "ObjectTemplate.armor.maxHitPoints 1000\n"
                            "ObjectTemplate.armor.hitPoints 1000\n"
                            "Object.create test_wall_block\nObject.absolutePosition 32/0.5/40\n"
                            "Object.create test_wall_block\nObject.absolutePosition 32/1.5/40\n"
                            "Object.create test_armored_block\nObject.absolutePosition 26.8/0.5/40\n"
                            "Object.create test_armored_block\nObject.absolutePosition 33.2/0.5/40\n");
    const std::vector<world::IObject*> blocks = sampleLevelObjectsOf("test_armored_block");
    ASSERT_EQ(blocks.size(), 2u);
    world::IObject* open = blocks[0];
    world::IObject* hidden = blocks[1];
    ASSERT_GT(hidden->getBoundingRadius(), 0.8f);
    ASSERT_LT(hidden->getBoundingRadius(), 1.0f);
    for (int frame = 0; frame < 40; ++frame)
        ASSERT_TRUE(app->frame());
    const struct {
        float radius, open, hidden;
    } cases[] = {{5.0f, 955.0f, 1000.0f}, {4.0f, 930.0f, 987.5f}};
    for (const auto& c : cases) {
        game::HitRecord blast;
        blast.position = math::Vec3(30.0f, 0.5f, 40.0f);
        blast.radius = c.radius;
        blast.damage = 100.0f;
        logic->explosionDamage(blast);
        ASSERT_TRUE(app->frame());
        EXPECT_FLOAT_EQ(armorOf(open)->getHitPoints(), c.open) << c.radius;
        EXPECT_FLOAT_EQ(armorOf(hidden)->getHitPoints(), c.hidden) << c.radius;
    }
}

// A soldier behind a column of armored blocks (10 hit points each) that the
// same blast destroys: every body point is hidden, by cover the frame's
// queued damage destroys, so each counts half; he takes half of what the
// falloff gives at 4 m (0.75 x 50 / 2). Behind the same column of blocks
// the blast cannot destroy he takes nothing.
TEST_F(SampleLevelObjects, ASoldierBehindCoverTheBlastDestroysTakesHalf)
{
    game::GameLogic* logic = startedRound();
    ASSERT_NE(logic, nullptr);
    std::string lines = std::string("ObjectTemplate.create SimpleObject test_weak_block\n") + kBlockLines +
                        "ObjectTemplate.createComponent Armor\n"
                        "ObjectTemplate.armor.maxHitPoints 10\n"
                        "ObjectTemplate.armor.hitPoints 10\n" +
                        "ObjectTemplate.create SimpleObject test_strong_block\n" + kBlockLines +
                        "ObjectTemplate.createComponent Armor\n"
                        "ObjectTemplate.armor.maxHitPoints 100000\n"
                        "ObjectTemplate.armor.hitPoints 100000\n";
    for (const char* block : {"test_weak_block/32/%g/40", "test_strong_block/32/%g/60"})
        for (float y : {0.5f, 1.5f, 2.5f, 3.5f}) {
            char name[32], at[32];
            const char* slash = std::strchr(block, '/');
            std::snprintf(name, sizeof name, "%.*s", static_cast<int>(slash - block), block);
            std::snprintf(at, sizeof at, slash + 1, y);
            lines += std::string("Object.create ") + name + "\nObject.absolutePosition " + at + "\n";
        }
    lines += "Object.create red_heavy_soldier\nObject.absolutePosition 34/1/40\n"
             "Object.create red_heavy_soldier\nObject.absolutePosition 34/1/60\n";
    iotest::runContentLines(lines);
    const std::vector<world::IObject*> soldiers = sampleLevelObjectsOf("red_heavy_soldier");
    ASSERT_EQ(soldiers.size(), 2u);
    for (int frame = 0; frame < 40; ++frame)
        ASSERT_TRUE(app->frame());
    for (float z : {40.0f, 60.0f}) {
        game::HitRecord blast;
        blast.position = math::Vec3(30.0f, 1.0f, z);
        blast.radius = 10.0f;
        blast.damage = 50.0f;
        logic->explosionDamage(blast);
    }
    ASSERT_TRUE(app->frame());
    EXPECT_FLOAT_EQ(armorOf(soldiers[0])->getHitPoints(), 100.0f - 18.75f);
    EXPECT_FLOAT_EQ(armorOf(soldiers[1])->getHitPoints(), 100.0f);
}

// The crate and the turnstile's arm as a client keeps them: objects of
// their own outside the server's world, each with its network state,
// registered under the ids the server gave.
class ClientCopies {
public:
    ClientCopies(world::IObject* crate, world::RotationalBundle* arm) : crateCopy(outsideTheWorld<ClientProp>())
    {
        auto* node = new physics::PointPhysicsNode();
        node->attach(crateCopy);
        crateCopy->setExtension(world::kExtPhysicsNode, node);
        node->release();
        crateState = attach(new game::SimpleObjectNetworkable(), crateCopy, crate);
        armTemplate = static_cast<world::RotationalBundleTemplate*>(arm->getTemplate());
        armCopy = outsideTheWorld<world::RotationalBundle>(armTemplate);
        armState = attach(new game::RotationalBundleNetworkable(), armCopy, arm);
        network.registerObject(crateCopy, game::networkableOf(crate)->id);
        network.registerObject(armCopy, game::networkableOf(arm)->id);
    }
    ~ClientCopies()
    {
        network.clear();
        crateCopy->release();
        armCopy->release();
    }
    // What the client does every frame.
    void update(float timeMs)
    {
        crateState->updateHook->update(timeMs);
        armState->updateHook->update(timeMs);
    }

    game::NetworkManager network;
    world::IObject* crateCopy;
    world::RotationalBundleTemplate* armTemplate = nullptr;
    world::RotationalBundle* armCopy = nullptr;
    game::Networkable* crateState = nullptr;
    game::Networkable* armState = nullptr;

private:
    class ClientProp final : public world::Object {
    public:
        ClientProp() : world::Object(nullptr) {}
    };
    // An object the server's object manager does not keep: the copies
    // belong to the client.
    template <class T, class... A>
    static T* outsideTheWorld(A... args)
    {
        world::IObjectManager* manager = world::g_objectManager;
        world::g_objectManager = nullptr;
        T* object = new T(args...);
        world::g_objectManager = manager;
        return object;
    }
    // Gives the copy its network state with the original's info.
    static game::Networkable* attach(game::Networkable* state, world::IObject* copy, world::IObject* original)
    {
        state->attach(copy);
        state->setInfo(game::networkableOf(original)->info);
        copy->setExtension(world::kExtNetworkable, static_cast<game::NetworkableBase*>(state));
        state->release();
        return state;
    }
};

// Runs client code with the server's world out of its reach: client and
// server share this process, and the client's game logic would reset the
// server's objects as its own.
template <class F>
auto clientSide(F f)
{
    world::IObjectManager* manager = world::g_objectManager;
    world::g_objectManager = nullptr;
    auto result = f();
    world::g_objectManager = manager;
    return result;
}

// The angle between two yaws in degrees, 0 to 180.
float yawApart(float a, float b)
{
    float d = std::fmod(std::fabs(a - b), 360.0f);
    return d > 180.0f ? 360.0f - d : d;
}

// A client on 127.0.0.1 whose player looks at the props: its copies of
// the crate and the turnstile follow the server's. The client keeps its
// copies outside the server's world (client and server share this
// process). The client joins by itself: once it has loaded the level the
// server lets the level's objects go to its connection.
// The ladder, the trigger and its ambient effect area stand in the level;
// the container template a climb needs is there, and the trigger manager
// keeps the trigger, linked to its area.
TEST_F(SampleLevelObjects, TheLadderTriggerAndAmbientAreaStandInTheLevel)
{
    ASSERT_NE(world::g_objectManager, nullptr);
    // The level's only ladder took the first id.
    game::Ladder* ladder = game::Ladder::findLadder(1);
    ASSERT_NE(ladder, nullptr);
    EXPECT_EQ(ladder->getTemplate()->getName(), "sample_ladder");
    EXPECT_EQ(game::Ladder::peekNextLadderId(), 2);
    EXPECT_FLOAT_EQ(ladder->getAbsolutePosition().x, 20.0f);
    // Its board, 4 high, stops soldiers: they walk into it to climb.
    EXPECT_FLOAT_EQ(ladder->getTop(), 4.0f);
    EXPECT_TRUE(ladder->getFlags() & world::OFHasCollision);
    ASSERT_NE(world::g_objectTemplateManager, nullptr);
    EXPECT_NE(world::g_objectTemplateManager->findTemplate("LadderContainer", game::kClassIdLadderContainerTemplate),
              nullptr);
    // The area took index 0 of this level.
    game::AmbientEffectAreaRegistry* areas = game::getAmbientEffectAreaRegistry();
    ASSERT_NE(areas, nullptr);
    ASSERT_EQ(areas->size(), 1u);
    game::AmbientEffectArea* area = areas->find(0);
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->getTemplate()->getName(), "sample_ambient_area");
    ASSERT_NE(game::g_triggerManager, nullptr);
    const auto& kept = game::g_triggerManager->getTriggers();
    ASSERT_EQ(kept.size(), 1u) << "the linked trigger stays after the level load";
    auto* trigger = dynamic_cast<world::IObject*>(kept.front());
    ASSERT_NE(trigger, nullptr);
    EXPECT_EQ(trigger->getTemplate()->getName(), "sample_trigger");
}

// The walker stands on its legs, the parachute falls from 40 up, changes its
// descent state below 8 and is removed shortly after it lands, and the
// unmanned aircraft climbs to its height of 20 and holds it.
TEST_F(SampleLevelObjects, TheWalkerStandsTheParachuteLandsAndTheUavHoldsItsHeight)
{
    ASSERT_NE(world::g_objectManager, nullptr);
    world::IObject* walker = levelObject("sample_walker");
    world::IObject* uav = levelObject("sample_uav");
    auto* parachute = dynamic_cast<game::Parachute*>(levelObject("sample_parachute"));
    ASSERT_NE(walker, nullptr);
    ASSERT_NE(uav, nullptr);
    ASSERT_NE(parachute, nullptr);
    EXPECT_NE(dynamic_cast<game::MechLegsObject*>(walker->getFirstChild()), nullptr);
    auto* lift = dynamic_cast<game::ForceObjectRuntime*>(uav->getFirstChild());
    ASSERT_NE(lift, nullptr);
    EXPECT_FLOAT_EQ(parachute->getAbsolutePosition().y, 40.0f);
    world::ObjectHandlePtr parachuteHandle(parachute->getHandle());

    bool sawHigh = false;
    bool sawNearAfterHigh = false;
    int landedFrame = -1;
    int removedFrame = -1;
    float walkerLowest = 1e9f;
    float uavLowest = 1e9f;
    float uavHighest = -1e9f;
    for (int frame = 0; frame < 450; ++frame) {
        ASSERT_TRUE(app->frame());
        auto* p = dynamic_cast<game::Parachute*>(parachuteHandle.get());
        const bool gone = !p || p->isObjectDestroyed() || !levelObject("sample_parachute");
        if (!gone) {
            sawHigh |= p->getDescentState() == game::PDSHigh;
            sawNearAfterHigh |= sawHigh && p->getDescentState() == game::PDSNearGround;
            if (landedFrame < 0 && p->getLandingCountdown() > 0.0f)
                landedFrame = frame;
        } else if (removedFrame < 0) {
            removedFrame = frame;
        }
        const float y = walker->getAbsolutePosition().y;
        ASSERT_TRUE(std::isfinite(y)) << frame;
        walkerLowest = std::min(walkerLowest, y);
        if (frame >= 390) {
            uavLowest = std::min(uavLowest, uav->getAbsolutePosition().y);
            uavHighest = std::max(uavHighest, uav->getAbsolutePosition().y);
        }
    }
    EXPECT_TRUE(sawHigh);
    EXPECT_TRUE(sawNearAfterHigh);
    ASSERT_GE(landedFrame, 0);
    ASSERT_GE(removedFrame, 0);
    // Released 0.05 s after landing, removed 0.1 s later: about five steps.
    EXPECT_LE(removedFrame - landedFrame, 8);
    EXPECT_EQ(levelObject("sample_parachute"), nullptr);
    // The walker's body never sinks towards the ground.
    EXPECT_GT(walkerLowest, 2.0f);
    const float tolerance = lift->getRegulationTolerance();
    EXPECT_GT(uavLowest, 20.0f - tolerance);
    EXPECT_LT(uavHighest, 20.0f + tolerance);
}

TEST_F(SampleLevelObjects, ClientCopiesFollowTheCrateToRestAndTheTurningArm)
{
    world::IObject* crate = levelObject("sample_crate");
    world::IObject* post = levelObject("sample_turnstile");
    ASSERT_NE(crate, nullptr);
    ASSERT_NE(post, nullptr);
    auto* arm = dynamic_cast<world::RotationalBundle*>(post->getFirstChild());
    ASSERT_NE(arm, nullptr);
    auto* server = dynamic_cast<game::GameServer*>(
        static_cast<game::IGameServer*>(core::g_classManager->getSingletonInterface("Game", game::kIdGameServer)));
    ASSERT_NE(server, nullptr);
    game::ServerStatusView view;
    app->services().serverStatus->getStatus(view);

    // Players of a stand-in class: they look at the props from a little
    // way off.
    gametest::StandInRoster roster;
    roster.networked = true;
    roster.onCreate = [&roster](const std::string&, int index) {
        gametest::StandInPlayer* p = roster.at(index);
        p->hasCamera = true;
        p->camera.setTranslation(math::Vec3(5.0f, 3.0f, -45.0f));
    };
    game::setPlayerRoster(&roster);
    const std::uint16_t crateId = game::networkableOf(crate)->id;
    core::EventManager* clientEvents = new core::EventManager();
    bool rested = false;
    int updatesAtRest = -1;
    float armApart = 999.0f;
    bool armMoved = false;
    math::Vec3 seen(1000.0f, 1000.0f, 1000.0f);
    {
        // The group answers the network layer for the clients' side from
        // here on, so the copies' entries stay the client's.
        testclient::ClientGroup group(clientEvents);
        auto owned = std::make_unique<ClientCopies>(crate, arm);
        ClientCopies& copies = *owned;
        testclient::ClientOptions options;
        options.player.name = "Ann";
        // The client's own game logic never reaches the server's world.
        testclient::TestClient& client = *clientSide([&] { return &group.add(options); });
        ASSERT_TRUE(client.connect("127.0.0.1", view.port));
        client.getGhostStream()->setNetworkManager(&copies.network);
        std::uint32_t now = 0;
        int sequence = 0;
        const std::string crateLine = "ghost " + std::to_string(crateId) + " ";
        auto crateUpdates = [&] { return client.countLines(crateLine); };
        auto frame = [&] {
            if (!app->frame())
                return false;
            if (roster.at(client.getConnectionId())) {
                game::PackedPlayerInput record;
                record.sequence = ++sequence;
                client.sendInput(record);
            }
            now += 33;
            clientSide([&] { return group.step(now); });
            copies.update(static_cast<float>(now));
            return true;
        };
        // The crate falls and rests (its physics node asleep); its copy
        // follows.
        physics::IPhysicsNode* node = physics::getPhysicsNode(crate);
        ASSERT_NE(node, nullptr);
        int asleep = 0;
        for (int f = 0; f < 600 && asleep < 30; ++f) {
            ASSERT_TRUE(frame());
            asleep = node->isSleeping() && crateUpdates() > 0 ? asleep + 1 : 0;
        }
        rested = asleep >= 30;
        // At rest nothing more is sent for it; the turnstile goes on.
        updatesAtRest = crateUpdates();
        const float armBefore = copies.armCopy->getRotation().x;
        // The server's angle after each frame: a slow machine turns the arm
        // further in one frame, so the copy is held against the angles of
        // the last dozen frames (updates of a prop are sent every few
        // frames), not against one measured in time.
        std::vector<float> serverAngles;
        for (int f = 0; f < 45; ++f) {
            ASSERT_TRUE(frame());
            serverAngles.push_back(arm->getRotation().x);
        }
        const float copyAngle = copies.armCopy->getRotation().x;
        armMoved = yawApart(copyAngle, armBefore) > 1.0f;
        for (std::size_t f = serverAngles.size() - 12; f < serverAngles.size(); ++f)
            armApart = std::min(armApart, yawApart(copyAngle, serverAngles[f]));
        EXPECT_EQ(crateUpdates(), updatesAtRest);
        seen = copies.crateCopy->getAbsolutePosition();
        game::ServerConnection* connection = server->getServerConnection(client.getConnectionId());
        ASSERT_NE(connection, nullptr);
        EXPECT_EQ(connection->state, 4);
        EXPECT_TRUE(connection->getGhostStream()->isReleased(crateId));
        EXPECT_TRUE(connection->getGhostStream()->isReleased(game::networkableOf(arm)->id));
        owned.reset();
    }
    clientEvents->release();
    game::setPlayerRoster(nullptr);

    ASSERT_TRUE(rested);
    EXPECT_GT(updatesAtRest, 0);
    const math::Vec3 at = crate->getAbsolutePosition();
    EXPECT_LT(at.y, 1.0f);
    EXPECT_NEAR(seen.x, at.x, 0.01f);
    EXPECT_NEAR(seen.y, at.y, 0.01f);
    EXPECT_NEAR(seen.z, at.z, 0.01f);
    EXPECT_TRUE(armMoved);
    // The newest angle received is one the server held within the last few
    // frames.
    EXPECT_LT(armApart, 1.0f);
}

// Counts the ghost entries a reader of packets meets, by network id.
class GhostEntryCounts final : public game::IGhostEntryObserver {
public:
    void onGhostEntry(int kind, std::uint16_t networkId, bool, std::uint32_t) override
    {
        if (kind == game::GhostManager::KindUpdate)
            ++updates[networkId];
    }
    std::map<int, int> updates;
};

std::string typedAtTheConsole(const std::string& line)
{
    auto* console = static_cast<io::OldConsole*>(io::g_mainConsole);
    io::ConsoleAccessScope access(1, console);
    std::string result;
    console->handleCommand(line, result, 1);
    return result;
}

// A demo recorded from the start of the level holds the crate's fall and
// the arm's turning: read back packet by packet, as a player of the demo
// reads them, its ghost entries carry both ids again and again.
TEST_F(SampleLevelObjects, ARecordedDemoHoldsTheFallingCrateAndTheTurningArm)
{
    world::IObject* crate = levelObject("sample_crate");
    world::IObject* post = levelObject("sample_turnstile");
    ASSERT_NE(crate, nullptr);
    ASSERT_NE(post, nullptr);
    const int crateId = game::networkableOf(crate)->id;
    const int armId = game::networkableOf(post->getFirstChild())->id;
    typedAtTheConsole("demo.recordDemo falling_crate");
    physics::IPhysicsNode* node = physics::getPhysicsNode(crate);
    ASSERT_NE(node, nullptr);
    int asleep = 0;
    for (int f = 0; f < 900 && asleep < 15; ++f) {
        ASSERT_TRUE(app->frame());
        // (Asleep on the ground, not before its first step.)
        asleep = node->isSleeping() && crate->getAbsolutePosition().y < 1.0f ? asleep + 1 : 0;
    }
    ASSERT_GE(asleep, 15);
    typedAtTheConsole("demo.stopRecording");
    ASSERT_TRUE(app->frame());

    std::string path;
    for (const auto& entry : fs::recursive_directory_iterator("."))
        if (entry.path().extension() == ".qv7300demo")
            path = entry.path().string();
    ASSERT_FALSE(path.empty());
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(game::test::inflateWithPython(path, bytes));
    const game::test::ParsedDemo demo = game::test::parseDemo(bytes);
    ASSERT_TRUE(demo.complete);
    EXPECT_EQ(demo.mapName, "sample_flats");

    // A connection of the demo's kind that knows no object: each entry is
    // met and its state skipped.
    GhostEntryCounts counts;
    game::NetworkManager none;
    int read = 0;
    clientSide([&] {
        game::Connection reader(game::Connection::KindDemo);
        reader.getGhostStream()->setNetworkManager(&none);
        reader.getGhostStream()->setEntryObserver(&counts);
        for (const game::test::Block& block : demo.blocks) {
            if (block.tick == game::Demo::kTickMarker || block.payload.empty())
                continue;
            net::BitStream packet(nullptr, 0);
            packet.setReadBuffer(block.payload.data(), static_cast<std::uint32_t>(block.payload.size()));
            packet.setMode(net::BitStream::kModeRead);
            if (reader.readPacket(&packet))
                ++read;
            else
                ADD_FAILURE() << "packet at tick " << block.tick << ": " << reader.getFailure();
        }
        reader.getGhostStream()->setEntryObserver(nullptr);
        reader.getGhostStream()->setNetworkManager(nullptr);
        return 0;
    });
    EXPECT_GT(read, 30);
    // The fall takes about three seconds, the demo records every step.
    EXPECT_GT(counts.updates[crateId], 30);
    EXPECT_GT(counts.updates[armId], 30);
}

// The first engine among the vehicle's direct parts, or null.
game::EngineBase* sampleLevelEngineOf(world::IObject* vehicle)
{
    for (world::IObject* c = vehicle->getFirstChild(); c; c = c->getNextSibling())
        if (auto* e = dynamic_cast<game::EngineBase*>(c))
            return e;
    return nullptr;
}

// A new player the game server seats in the vehicle's root position; its
// controllable face, or null when he was not seated there.
world::IPlayerControlObject* sampleLevelSeat(world::IObject* vehicle, const char* name, world::IPlayer*& player)
{
    player = world::g_playerManager ? world::g_playerManager->createPlayer("Player", name, -1) : nullptr;
    game::IGameServer* server = game::findGameServer();
    if (!player || !server || !server->setPlayerControlObject(player, vehicle, false, false))
        return nullptr;
    auto* control = static_cast<world::IPlayerControlObject*>(vehicle->queryInterface(world::kIdPlayerControlObject));
    return control && control->getOccupingPlayer() == player ? control : nullptr;
}

// A step's record that holds the throttle at the value.
io::PlayerInputFrame sampleLevelThrottle(float value)
{
    io::PlayerInputFrame input;
    input.values[io::PIThrottle] = value;
    input.validMask = 1ull << io::PIThrottle;
    return input;
}

// The level's crew carrier stands on its four sprung wheels (its hull clear
// of the ground); a player the game server seats as its driver holds full
// throttle for 15 s: the engine shifts up a gear at a time and the carrier
// drives off along its facing on its wheels; let go, it shifts down a gear
// at a time and rolls to a stop.
TEST_F(SampleLevelObjects, TheCarrierRestsOnItsWheelsAndDrivesUnderItsDriversThrottle)
{
    world::IObject* carrier = levelObject("sample_carrier");
    ASSERT_NE(carrier, nullptr);
    physics::IPhysicsNode* node = physics::getPhysicsNode(carrier);
    ASSERT_NE(node, nullptr);
    game::EngineBase* engine = sampleLevelEngineOf(carrier);
    ASSERT_NE(engine, nullptr);
    for (int frame = 0; frame < 90; ++frame)
        ASSERT_TRUE(app->frame());
    const math::Vec3 parked = carrier->getAbsolutePosition();
    // The wheels (0.35 below their boxes' centres at the carrier's height)
    // carry it; the hull's floor, 0.2 above its position, stays clear.
    EXPECT_GT(parked.y, 0.05f);
    EXPECT_LT(parked.y, 0.35f);
    EXPECT_NEAR(carrier->getAbsoluteTransformation().getRow(1).y, 1.0f, 1e-3f);
    EXPECT_NEAR(node->getVelocity().length(), 0.0f, 0.01f);

    world::IPlayer* driver = nullptr;
    world::IPlayerControlObject* control = sampleLevelSeat(carrier, "Driver", driver);
    ASSERT_NE(control, nullptr);

    const math::Vec3 facing = carrier->getAbsoluteTransformation().getRow(2);
    io::PlayerInputFrame input = sampleLevelThrottle(1.0f);
    int gear = engine->getGear();
    int highestGear = gear;
    float lowest = 1e9f, highest = -1e9f;
    for (int frame = 0; frame < 450; ++frame) {
        control->handlePlayerInput(driver, input, 1.0f / 30.0f, 0);
        ASSERT_TRUE(app->frame());
        const math::Vec3 at = carrier->getAbsolutePosition();
        ASSERT_TRUE(std::isfinite(at.x) && std::isfinite(at.y) && std::isfinite(at.z)) << frame;
        EXPECT_LE(std::abs(engine->getGear() - gear), 1) << frame;
        gear = engine->getGear();
        highestGear = std::max(highestGear, gear);
        lowest = std::min(lowest, at.y);
        highest = std::max(highest, at.y);
    }
    EXPECT_GT(highestGear, 1);
    const math::Vec3 driven = carrier->getAbsolutePosition() - parked;
    // Along its facing, at some metres a second.
    EXPECT_GT(math::Vec3::dot(driven, facing), 30.0f);
    EXPECT_GT(math::Vec3::dot(driven, facing) / driven.length(), 0.95f);
    EXPECT_GT(math::Vec3::dot(node->getVelocity(), facing), 2.0f);
    // On its wheels all the way.
    EXPECT_GT(lowest, 0.0f);
    EXPECT_LT(highest, 0.5f);

    input = sampleLevelThrottle(0.0f);
    for (int frame = 0; frame < 300; ++frame) {
        control->handlePlayerInput(driver, input, 1.0f / 30.0f, 0);
        ASSERT_TRUE(app->frame());
        EXPECT_LE(std::abs(engine->getGear() - gear), 1) << frame;
        gear = engine->getGear();
    }
    EXPECT_LT(node->getVelocity().length(), 0.05f);
    EXPECT_EQ(engine->getGear(), 1);
}

} // namespace

namespace {

// The boat and the helicopter stand on their hulls, the plane on its
// wheels. With the flats flooded 1.5 m deep the boat rises to its waterline
// (its floating hull in the water, its floor above it) and comes to rest
// there.
TEST_F(SampleLevelObjects, TheCraftStandOnTheirHullsAndTheBoatFloatsAtItsWaterline)
{
    const char* names[] = {"sample_boat", "sample_helicopter"};
    for (int frame = 0; frame < 90; ++frame)
        ASSERT_TRUE(app->frame());
    for (const char* name : names) {
        world::IObject* craft = levelObject(name);
        ASSERT_NE(craft, nullptr) << name;
        ASSERT_NE(physics::getPhysicsNode(craft), nullptr) << name;
        // The hull's floor, 0.3 below the position, on the ground.
        EXPECT_NEAR(craft->getAbsolutePosition().y, 0.3f, 0.05f) << name;
    }
    // The plane's wheels (0.2 below its position, 0.7 high) carry it on
    // their springs: its hull's floor, 0.2 above the position, stays clear
    // of the ground.
    world::IObject* plane = levelObject("sample_plane");
    ASSERT_NE(plane, nullptr);
    const float planeY = plane->getAbsolutePosition().y;
    EXPECT_GT(planeY, 0.2f);
    EXPECT_LT(planeY, 0.55f);

    world::IObject* boat = levelObject("sample_boat");
    world::IObject* hull = nullptr;
    for (world::IObject* c = boat->getFirstChild(); c; c = c->getNextSibling())
        if (dynamic_cast<game::FloatingBundleObject*>(c))
            hull = c;
    ASSERT_NE(hull, nullptr);
    const float water = 1.5f;
    physics::g_heightmapCluster->setSeaWaterLevel(water);
    physics::g_heightmapCluster->simulateWaterAll();
    ASSERT_EQ(physics::g_heightmapCluster->getWaterHeight(-30.0f, -40.0f), water);
    physics::getPhysicsNode(boat)->wakeUp();
    float lowest = 1e9f, highest = -1e9f;
    for (int frame = 0; frame < 300; ++frame) {
        ASSERT_TRUE(app->frame());
        const float y = boat->getAbsolutePosition().y;
        ASSERT_TRUE(std::isfinite(y)) << frame;
        if (frame >= 240) {
            lowest = std::min(lowest, y);
            highest = std::max(highest, y);
        }
    }
    EXPECT_LT(highest - lowest, 0.05f);
    EXPECT_GT(lowest, water + 0.3f) << "the floor above the water";
    EXPECT_LT(hull->getAbsolutePosition().y - 1.2f, water) << "the hull in the water";
    EXPECT_NEAR(boat->getAbsoluteTransformation().getRow(1).y, 1.0f, 1e-3f);
}

// A pilot the game server seats in the level's helicopter holds full
// throttle: the engine raises its collective and the helicopter lifts off
// its spot, climbs upright over it and stays finite.
TEST_F(SampleLevelObjects, TheHelicopterLiftsOffUnderItsPilotsThrottle)
{
    world::IObject* helicopter = levelObject("sample_helicopter");
    ASSERT_NE(helicopter, nullptr);
    game::EngineBase* engine = sampleLevelEngineOf(helicopter);
    ASSERT_NE(engine, nullptr);
    for (int frame = 0; frame < 30; ++frame)
        ASSERT_TRUE(app->frame());
    const math::Vec3 spot = helicopter->getAbsolutePosition();
    world::IPlayer* pilot = nullptr;
    world::IPlayerControlObject* control = sampleLevelSeat(helicopter, "Pilot", pilot);
    ASSERT_NE(control, nullptr);
    EXPECT_TRUE(engine->isRunning());
    const io::PlayerInputFrame input = sampleLevelThrottle(1.0f);
    // The climb is flown on a hand-driven clock: the frame's lock then
    // sleeps exactly one step a frame, so the pilot's input reaches every
    // step once however busy the machine running the case is (on the real
    // clock a late frame runs its steps on one input and the helicopter
    // drifts off its spot further the busier the machine).
    platform::ManualClock clock(platform::tickCounter());
    int liftOff = -1;
    for (int frame = 0; frame < 180; ++frame) {
        control->handlePlayerInput(pilot, input, 1.0f / 30.0f, 0);
        ASSERT_TRUE(app->frame());
        const math::Vec3 at = helicopter->getAbsolutePosition();
        ASSERT_TRUE(std::isfinite(at.x) && std::isfinite(at.y) && std::isfinite(at.z)) << frame;
        if (liftOff < 0 && at.y > spot.y + 0.1f)
            liftOff = frame;
    }
    ASSERT_GE(liftOff, 0);
    EXPECT_LT(liftOff, 90);
    const math::Vec3 at = helicopter->getAbsolutePosition();
    EXPECT_GT(at.y, spot.y + 20.0f);
    EXPECT_NEAR(at.x, spot.x, 1.0f);
    EXPECT_NEAR(at.z, spot.z, 1.0f);
    EXPECT_NEAR(helicopter->getAbsoluteTransformation().getRow(1).y, 1.0f, 1e-2f);
}

// Template lines run as a level's script runs them, on the real server's
// main console: values outside what a field takes read back as the field
// keeps them (an engine type without a name keeps the last named one, the
// sprint limit is at most 1, no vehicle category reads as a helicopter).
TEST_F(SampleLevelObjects, TemplateLinesOnTheServerReadBackAsTheFieldsKeepThem)
{
    auto* console = static_cast<io::OldConsole*>(io::g_mainConsole);
    ASSERT_NE(console, nullptr);
    auto answer = [&](const std::string& line) {
        io::ConsoleAccessScope access(-1, console);
        std::string result;
        console->handleCommand(line, result, -1);
        return result;
    };
    const struct {
        const char* line;
        const char* read;
        const char* expected;
    } steps[] = {
        {"ObjectTemplate.activeSafe Engine sample_carrier_engine", "ObjectTemplate.engineType", "2"},
        {"ObjectTemplate.engineType c_ETNewCar2", "ObjectTemplate.engineType", "194"},
        {"ObjectTemplate.engineType 300", "ObjectTemplate.engineType", "194"},
        {"ObjectTemplate.activeSafe PlayerControlObject sample_carrier", "ObjectTemplate.sprintLimit", "0.5"},
        {"ObjectTemplate.sprintLimit 1.5", "ObjectTemplate.sprintLimit", "1"},
        {"ObjectTemplate.vehicleCategory VCNoVehicleCategory", "ObjectTemplate.vehicleCategory", "VCHelicopter"},
    };
    for (const auto& step : steps) {
        answer(step.line);
        EXPECT_EQ(answer(step.read), step.expected) << step.line;
    }
}

// The boat's wake effect loads from its file under Objects/Effects with the
// level's object scripts and no error line; the boat's template names it as
// a child and the boat in the level has no child object made from it (an
// effect makes none, so the load's clean-up drops it as unused). Run again,
// the file makes the bundle with its emitters, particle, sprite particle
// system, decal and "Start" sound.
TEST_F(SampleLevelObjects, TheBoatsWakeEffectLoadsAndMakesNoChildObject)
{
    for (int frame = 0; frame < 300 && !levelObject("sample_boat"); ++frame)
        ASSERT_TRUE(app->frame());
    world::IObjectTemplate* boatTemplate = world::g_objectTemplateManager->findTemplate("sample_boat");
    ASSERT_NE(boatTemplate, nullptr);
    auto* boatBundle = static_cast<world::BundleTemplate*>(boatTemplate->castToClass(world::kClassIdBundleTemplate));
    ASSERT_NE(boatBundle, nullptr);
    bool named = false;
    for (int i = 0; i < boatBundle->getTemplateCount(); ++i)
        named = named || boatBundle->getTemplateName(i) == "sample_boat_wake";
    EXPECT_TRUE(named);
    world::IObject* boat = levelObject("sample_boat");
    ASSERT_NE(boat, nullptr);
    int count = 0;
    for (world::IObject* c = boat->getFirstChild(); c; c = c->getNextSibling()) {
        ++count;
        ASSERT_NE(c->getTemplate(), nullptr);
        EXPECT_EQ(c->getTemplate()->castToClass(world::kClassIdEffectBundleTemplate), nullptr);
    }
    EXPECT_EQ(count, 3) << "the hull, the engine and the camera";

    // The level's object scripts ran, the wake's among them, and nothing in
    // the log is an error.
    std::string log;
    for (const auto& entry : fs::directory_iterator("mods/qv7300/Logs"))
        log += game::test::readFile(entry.path());
    ASSERT_FALSE(log.empty());
    for (const char* bad : {"rror", "nknown"})
        EXPECT_EQ(log.find(bad), std::string::npos) << log;

    std::string result;
    std::string arguments[8];
    ASSERT_TRUE(io::g_mainConsole->run("Objects/Effects/sample_boat_wake/Effects.con", arguments, 8, result));
    EXPECT_EQ(result, "");
    world::IObjectTemplate* wake = world::g_objectTemplateManager->findTemplate("sample_boat_wake");
    ASSERT_NE(wake, nullptr);
    auto* bundle = static_cast<world::BundleTemplate*>(wake->castToClass(world::kClassIdEffectBundleTemplate));
    ASSERT_NE(bundle, nullptr);
    std::vector<std::string> children;
    for (int i = 0; i < bundle->getTemplateCount(); ++i)
        children.push_back(bundle->getTemplateName(i));
    EXPECT_EQ(children, (std::vector<std::string>{"S_sample_boat_wake_Start", "sample_wake_spray_emitter",
                                                  "sample_wake_foam_emitter", "sample_wake_mark"}));
    for (const char* name : {"S_sample_boat_wake_Start", "sample_wake_spray_emitter", "sample_wake_foam_emitter",
                             "sample_wake_mark", "sample_wake_spray", "sample_wake_foam"})
        EXPECT_NE(world::g_objectTemplateManager->findTemplate(name), nullptr) << name;
}

// The level's carrier carries the standard object state at its root and the
// position state on each of its three other positions, which, empty, holds
// no active weapon in any fire group.
TEST_F(SampleLevelObjects, TheCarriersPositionsCarryThePositionState)
{
    world::IObject* carrier = levelObject("sample_carrier");
    ASSERT_NE(carrier, nullptr);
    game::NetworkableBase* root = game::networkableOf(carrier);
    ASSERT_NE(root, nullptr);
    EXPECT_NE(dynamic_cast<game::SimpleObjectNetworkable*>(root), nullptr);
    int positions = 0;
    for (world::IObject* c = carrier->getFirstChild(); c; c = c->getNextSibling()) {
        auto* control = static_cast<world::IPlayerControlObject*>(c->queryInterface(world::kIdPlayerControlObject));
        if (!control)
            continue;
        ++positions;
        auto* state = dynamic_cast<game::PlayerControlObjectNetworkable*>(game::networkableOf(c));
        ASSERT_NE(state, nullptr) << c->getTemplate()->getName();
        EXPECT_NE(state->id, 0) << c->getTemplate()->getName();
        for (int group = 0; group < 3; ++group)
            EXPECT_EQ(control->getWeapon(group), nullptr) << c->getTemplate()->getName();
        std::uint32_t mask = 0;
        ASSERT_TRUE(state->captureState(mask)) << c->getTemplate()->getName();
        const game::PlayerControlObjectState* captured = state->newestRecord();
        ASSERT_NE(captured, nullptr);
        for (int group = 0; group < 3; ++group)
            EXPECT_EQ(captured->activeWeapon[group], -1) << c->getTemplate()->getName() << " group " << group;
    }
    EXPECT_EQ(positions, 3);
}

// A pilot the game server seats in the level's plane holds full throttle:
// its propeller pushes it along its facing over the ground (it takes off
// only at speeds the flats give no room for).
TEST_F(SampleLevelObjects, ThePlaneTaxisUnderItsPilotsThrottle)
{
    world::IObject* plane = levelObject("sample_plane");
    ASSERT_NE(plane, nullptr);
    for (int frame = 0; frame < 30; ++frame)
        ASSERT_TRUE(app->frame());
    const math::Vec3 parked = plane->getAbsolutePosition();
    const math::Vec3 facing = plane->getAbsoluteTransformation().getRow(2);
    world::IPlayer* pilot = nullptr;
    world::IPlayerControlObject* control = sampleLevelSeat(plane, "Pilot", pilot);
    ASSERT_NE(control, nullptr);
    const io::PlayerInputFrame input = sampleLevelThrottle(1.0f);
    float highest = -1e9f;
    for (int frame = 0; frame < 120; ++frame) {
        control->handlePlayerInput(pilot, input, 1.0f / 30.0f, 0);
        ASSERT_TRUE(app->frame());
        const math::Vec3 at = plane->getAbsolutePosition();
        ASSERT_TRUE(std::isfinite(at.x) && std::isfinite(at.y) && std::isfinite(at.z)) << frame;
        highest = std::max(highest, at.y);
    }
    const math::Vec3 moved = plane->getAbsolutePosition() - parked;
    EXPECT_GT(math::Vec3::dot(moved, facing), 10.0f);
    EXPECT_GT(math::Vec3::dot(moved, facing) / moved.length(), 0.95f);
    EXPECT_LT(highest, parked.y + 1.0f);
}

} // namespace
