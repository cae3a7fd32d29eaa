// A killed soldier on the whole server (clients over UDP on 127.0.0.1):
// his body stays as a wreck for the armor's time as a wreck and is then
// taken out of the game, so the other client's copy of it goes too.

#include "InProcessApp.h"

#include "Game/GameLogic/GameLogic.h"
#include "Game/GameLogic/IDamageModel.h"
#include "Game/GameLogic/NoticeRecords.h"
#include "Scene/Object/IArmorComponent.h"

#include <chrono>
#include <string>

namespace {

class SoldierRemovalTest : public testclient::InProcessAppTest {
protected:
    SoldierRemovalTest() : InProcessAppTest("qv_soldier_removal") {}
};

// Ann's soldier is shot dead (through the game logic's damage entry, as a
// hit is). Bob's client keeps its ghost while the body lies there: the
// sample soldier stays a wreck for the armor's default 20 s, and becomes
// removable at the latest 60 s after his death; then the ghost is removed
// from Bob's client.
TEST_F(SoldierRemovalTest, AKilledSoldiersObjectIsRemovedFromTheOtherClientWithinTheWreckTime)
{
    testclient::TestClient& victim = join("Ann", false, 1);
    testclient::TestClient& watcher = join("Bob", false, 2);
    world::IPlayer* ann = spawnedPlayer(victim);
    ASSERT_NE(ann, nullptr);
    ASSERT_NE(spawnedPlayer(watcher), nullptr);
    world::IObject* soldier = ann->getVehicle();
    const int id = game::objectNetworkId(soldier);
    ASSERT_GT(id, 0);
    const std::string ghost = "ghost " + std::to_string(id) + " ";
    ASSERT_TRUE(run([&] { return watcher.countLines(ghost) > 0; }));
    world::IArmorComponent* armor = game::findArmor(soldier);
    ASSERT_NE(armor, nullptr);

    // Hit until the spawn protection has passed and the soldier is down.
    ASSERT_TRUE(run([&] {
        if (armor->getDamageState() != 0)
            return true;
        game::DamageCall call;
        call.object = soldier;
        call.damage = 1000.0f;
        call.position = soldier->getAbsolutePosition();
        game::getGameLogic()->damageObject(call);
        return armor->getDamageState() != 0;
    }, 5.0));
    const auto died = std::chrono::steady_clock::now();
    const std::string removed = "ghost " + std::to_string(id) + " removed";
    ASSERT_EQ(watcher.countLines(removed), 0);

    // Kept while a wreck, gone once the wreck time has run out.
    EXPECT_FALSE(run([&] { return watcher.countLines(removed) > 0; }, 15.0)) << "removed before its wreck time";
    EXPECT_TRUE(run([&] { return watcher.countLines(removed) > 0; }, 50.0));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - died).count();
    EXPECT_GE(seconds, 19.0);
    EXPECT_LE(seconds, 62.0);
}

} // namespace
