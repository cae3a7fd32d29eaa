// The client's game logic: choices queued for the server (suicide, team,
// spawn group, kit once per change, field unlocks), the status the server
// posts, the reset that is not re-entered, and the long press of the use
// input; a blast is only shown.

#include "GameLogicTestSupport.h"
#include "RulesTestSupport.h"

#include "Core/EventManager.h"
#include "Core/SimulationClock.h"
#include "Game/Common/Connection.h"
#include "Game/Common/EventStreamManager.h"
#include "Game/Common/ObjectEvents.h"
#include "Game/Common/PlayerInput.h"
#include "Game/Common/PlayerReportEvents.h"
#include "Game/Common/PostRemoteEvent.h"
#include "Game/GameLogic/ClientGameLogic.h"
#include "Game/Objects/Game/ITriggerObject.h"
#include "Game/Objects/Game/TriggerManager.h"
#include "Game/Objects/Weapons/ProjectileRules.h"

#include <gtest/gtest.h>

#include <cstring>

namespace game::test {
namespace {

class ClientGameLogicTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        logic = static_cast<ClientGameLogic*>(createGameLogic(kClassIdClientGameLogic));
        ASSERT_NE(logic, nullptr);
        logic->setServerConnection(&connection);
    }
    const std::list<NetworkEvent*>& queued() { return connection.getEventStream()->getSendQueue(); }
    // {engine event, 32-bit payload or -1} of the queued posts.
    std::vector<std::pair<int, int>> posts()
    {
        std::vector<std::pair<int, int>> out;
        for (NetworkEvent* e : queued()) {
            auto* post = dynamic_cast<PostRemoteEvent*>(e);
            if (!post)
                continue;
            EXPECT_EQ(post->getChannel(), core::kEventCategoryNetwork);
            int value = -1;
            if (post->getLength() == 4)
                std::memcpy(&value, post->getPayload(), 4);
            out.emplace_back(post->getEngineEventId(), value);
        }
        return out;
    }

    GameLogicEnvironment g;
    Connection connection;
    ClientGameLogic* logic = nullptr;
    rulestest::RulesPlayer player{4, 1};
};

TEST_F(ClientGameLogicTest, ChoicesGoToTheServerAsPosts)
{
    EXPECT_FALSE(logic->isServer());
    EXPECT_TRUE(logic->suicide());
    EXPECT_TRUE(logic->selectTeam(&player, 2));
    EXPECT_TRUE(logic->setPlayerSgr(&player, 7));
    EXPECT_FALSE(logic->selectTeam(nullptr, 1));
    EXPECT_FALSE(logic->setPlayerSgr(nullptr, 1));
    EXPECT_EQ(posts(), (std::vector<std::pair<int, int>>{{12, -1}, {7, 2}, {6, 7}}));
}

TEST_F(ClientGameLogicTest, TheSameKitTwiceSendsOneSelection)
{
    const int masks[4] = {1, 2, 3, 4};
    const int other[4] = {1, 2, 3, 5};
    EXPECT_TRUE(logic->selectPlayerKit(&player, 2, masks));
    EXPECT_TRUE(logic->selectPlayerKit(&player, 2, masks));
    EXPECT_EQ(queued().size(), 1u);
    logic->selectPlayerKit(&player, 2, other);
    logic->selectPlayerKit(&player, 3, other);
    EXPECT_FALSE(logic->selectPlayerKit(&player, 3, nullptr));
    EXPECT_FALSE(logic->selectPlayerKit(nullptr, 3, other));
    ASSERT_EQ(queued().size(), 3u);
    auto* last = dynamic_cast<SelectKitEvent*>(queued().back());
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->kit, 3);
    EXPECT_EQ(last->masks[3], 5);
    // A reset forgets the choice: the same kit goes out again.
    logic->reset();
    logic->selectPlayerKit(&player, 3, other);
    EXPECT_EQ(queued().size(), 4u);
}

TEST_F(ClientGameLogicTest, FieldUnlocksNeedAPoint)
{
    struct PointsPlayer final : rulestest::RulesPlayer {
        PointsPlayer() : RulesPlayer(2, 1) {}
        int getUnlockCounter() const override { return points; }
        int points = 0;
    } holder;
    logic->useFieldUnlock(&holder, 1, 2);
    EXPECT_TRUE(queued().empty());
    holder.points = 1;
    logic->useFieldUnlock(&holder, 1, 2);
    ASSERT_EQ(queued().size(), 1u);
    EXPECT_EQ(queued().front()->getTypeId(), FieldUnlockEvent::kTypeId);
}

TEST_F(ClientGameLogicTest, TheStatusFollowsTheServersPostsOnly)
{
    EXPECT_EQ(logic->getGameStatus(), 3);
    RemoteEngineEvent record;
    const std::int32_t two = 2;
    record.engineEventId = ECGameLogicGLGameStatus;
    record.payload = reinterpret_cast<const std::uint8_t*>(&two);
    record.length = 4;
    logic->handleEvent(core::kEventCategoryGameLogic, ECGameLogicGLGameStatus, &record, nullptr);
    EXPECT_EQ(logic->getGameStatus(), 2);
    EXPECT_TRUE(queued().empty());
    // A post without its value changes nothing.
    record.length = 0;
    logic->handleEvent(core::kEventCategoryGameLogic, ECGameLogicGLGameStatus, &record, nullptr);
    EXPECT_EQ(logic->getGameStatus(), 2);
    // Paused or not, a client never is.
    const std::int32_t four = 4;
    record.payload = reinterpret_cast<const std::uint8_t*>(&four);
    record.length = 4;
    logic->handleEvent(core::kEventCategoryGameLogic, ECGameLogicGLGameStatus, &record, nullptr);
    EXPECT_EQ(logic->getGameStatus(), 4);
    EXPECT_FALSE(logic->isPaused());
    EXPECT_EQ(logic->getMaxUnlockLevel(), -1);
    EXPECT_EQ(logic->getMinUnlockLevel(), 0);
    // The reset event resets: status 3.
    logic->handleEvent(core::kEventCategoryGameLogic, ECGameLogicGLReset, nullptr, nullptr);
    EXPECT_EQ(logic->getGameStatus(), 3);
}

TEST_F(ClientGameLogicTest, AResetReachedFromItsOwnResetEventRunsOnce)
{
    // The logic hears its own reset notice (it is registered for it): the
    // inner reset must return at once, or this never ends.
    class ResetCounter final : public core::IEventHandler {
    public:
        void handleEvent(int, int eventId, core::Event*, void*) override { resets += eventId == ECGameLogicGLReset; }
        int resets = 0;
    } counter;
    core::g_eventManager->registerEventHandler(core::kEventCategoryGameLogic, &counter, 1);
    logic->reset();
    core::g_eventManager->unregisterEventHandler(core::kEventCategoryGameLogic, &counter);
    EXPECT_EQ(counter.resets, 1);
    EXPECT_EQ(logic->getGameStatus(), 3);
}

TEST_F(ClientGameLogicTest, ALongUsePressStaysActiveForSixtyTicks)
{
    PlayerInput use;
    use.setValid(PIUse, true);
    use.setValue(PIUse, 1.0f);
    const PlayerInput none;
    // Held for ticks 100 to 115: 15 ticks is not more than 15.
    for (unsigned t = 100; t <= 115; ++t) {
        core::setTick(t);
        logic->handlePlayerInput(&player, nullptr, use);
    }
    EXPECT_FALSE(logic->isLongPressActive());
    core::setTick(116);
    logic->handlePlayerInput(&player, nullptr, use);
    core::setTick(117);
    logic->handlePlayerInput(&player, nullptr, none);
    EXPECT_TRUE(logic->isLongPressActive());
    core::setTick(175);
    EXPECT_TRUE(logic->isLongPressActive());
    core::setTick(176);
    EXPECT_FALSE(logic->isLongPressActive());
    // After a reset of the record the press counts from the reset.
    core::setTick(200);
    logic->handlePlayerInput(&player, nullptr, use);
    core::setTick(210);
    logic->resetLongPress();
    core::setTick(220);
    logic->handlePlayerInput(&player, nullptr, use);
    EXPECT_FALSE(logic->isLongPressActive());
    core::setTick(226);
    logic->handlePlayerInput(&player, nullptr, use);
    EXPECT_TRUE(logic->isLongPressActive());
    // In an object that cannot be left in place the press is no long press.
    logic->resetLongPress();
    rulestest::RulesObject* seat = new rulestest::RulesObject(rulestest::RulesObject::Vehicle, 1);
    seat->leaving = false;
    for (unsigned t = 300; t < 340; ++t) {
        core::setTick(t);
        logic->handlePlayerInput(&player, seat, use);
    }
    EXPECT_FALSE(logic->isLongPressActive());
    std::vector<rulestest::RulesObject*> made{seat};
    rulestest::releaseObjects(made);
}

// Hears the explosions that reach it.
class ClientBlastTrigger final : public ITriggerObject {
public:
    int getEvents() override { return TEKExplosion; }
    bool isInRange(const math::Vec3&) override { return true; }
    void onEvent(int, world::IObject* source) override { heard.push_back(source); }
    void test() override {}
    bool hasObjectsNear() override { return false; }
    void prepare() override {}
    bool isReady() override { return true; }
    std::vector<world::IObject*> heard;
};

// A projectile's detonation on a client reaches the client's game logic,
// which shows the blast (the triggers listening for explosions hear it) and
// reports no hit: damage is the server's.
TEST_F(ClientGameLogicTest, AProjectilesBlastIsShownThroughTheClientsGameLogic)
{
    ASSERT_NE(getProjectileRules(), nullptr) << "the client's game logic takes the blasts";
    ASSERT_NE(g_triggerManager, nullptr);
    ClientBlastTrigger listening;
    g_triggerManager->addTrigger(&listening);
    auto* shell = new rulestest::RulesObject(rulestest::RulesObject::Plain, 0);
    ProjectileExplosion e;
    e.radius = 10.0f;
    e.material = 0;
    e.damage = 100.0f;
    e.projectile = shell;
    projectileRules().explode(e);
    HitRecord hit;
    hit.radius = 10.0f;
    hit.damage = 100.0f;
    hit.projectile = shell;
    EXPECT_FALSE(logic->explosionDamage(hit));
    g_triggerManager->removeTrigger(&listening);
    EXPECT_EQ(listening.heard, (std::vector<world::IObject*>{shell, shell}));
    std::vector<rulestest::RulesObject*> made{shell};
    rulestest::releaseObjects(made);
}

} // namespace
} // namespace game::test
