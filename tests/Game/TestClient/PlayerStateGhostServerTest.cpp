// A player's replicated state reaches a client that learns of the player
// late, on the whole server in process with the test client over UDP: the
// server's events to a client queue behind one another while the ghost
// stream takes the room they leave in each packet, so a new player's state
// can reach the client before the event that makes the player there, and
// what the client reads for a player it does not know yet goes to nobody.
// The state is sent whole again once the client has the player.

#include "tests/AI/Support/BotDriver.h"

#include "ClientCopies.h"
#include "Core/SimulationClock.h"
#include "Game/Common/IGameServer.h"
#include "Game/Common/PostRemoteEvent.h"
#include "Game/GameLogic/Player.h"
#include "Platform/Clock.h"
#include "Scene/Object/IPlayerManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <cstdint>
#include <string>
#include <vector>

namespace player_state_ghost_test {

class PlayerStateGhostServerTest : public ai::test::BotDriverTest {
protected:
    PlayerStateGhostServerTest() : BotDriverTest("qv_player_state_ghost") {}

    void SetUp() override
    {
        BotDriverTest::SetUp();
        // Every frame is one step, however busy the machine.
        clock = std::make_unique<platform::ManualClock>(platform::tickCounter());
    }
    void TearDown() override
    {
        clock.reset();
        BotDriverTest::TearDown();
    }

    // The line index of the first line starting with the text, -1 without.
    static long firstLine(testclient::TestClient& client, const std::string& start)
    {
        const std::vector<std::string>& lines = client.lines();
        for (std::size_t i = 0; i < lines.size(); ++i)
            if (lines[i].rfind(start, 0) == 0)
                return static_cast<long>(i);
        return -1;
    }

    std::unique_ptr<platform::ManualClock> clock;
};

// Players made while a queue of events to the watching client is long:
// their states reach it before the events that make them there. Each
// player is put in squad 3 as he is made; the client's copy of every one
// reads squad 3.
TEST_F(PlayerStateGhostServerTest, APlayersSquadReachesAClientThatLearnsOfHimAfterHisState)
{
    ASSERT_TRUE(startCoopLayout(8));
    testclient::TestClient& watcher = join("Watcher", false, 1);
    ASSERT_NE(spawnedPlayer(watcher), nullptr);
    game::IGameServerServices* server = game::getGameServerServices();
    ASSERT_NE(server, nullptr);

    // A queue of long events to the watcher, then the players, each put in
    // squad 3 as he is made: their events wait behind the queue while their
    // states go out in the room the events leave in each packet.
    constexpr int kQueued = 24;
    constexpr int kPlayers = 4;
    constexpr int kSquad = 3;
    // An engine event of a channel no handler of the client takes.
    constexpr int kUnusedChannel = 11;
    const std::vector<std::uint8_t> payload(game::PostRemoteEvent::kMaxPayload, 0x5a);
    for (int i = 0; i < kQueued; ++i) {
        auto* event = new game::PostRemoteEvent(kUnusedChannel, 1, false, payload.data(),
                                                static_cast<int>(payload.size()), 0.0f);
        server->sendEventToPlayerAnyState(event, watcher.getLocalPlayerIndex());
        event->release();
    }
    std::vector<int> made;
    for (int i = 0; i < kPlayers; ++i) {
        const int index = server->createPlayer("Late " + std::to_string(i), true);
        ASSERT_GE(index, 0) << "the server made no player " << i;
        auto* player = dynamic_cast<game::Player*>(world::g_playerManager->getPlayer(index));
        ASSERT_NE(player, nullptr);
        ASSERT_TRUE(player->setSquadId(kSquad));
        made.push_back(index);
    }

    // Every player reaches the client and reads his squad.
    const auto wrong = [&] {
        std::string text;
        for (int index : made) {
            game::Player* copy = watcher.copies()->player(index);
            if (!copy || copy->getSquadId() != kSquad)
                text += " " + std::to_string(index) + ":" + (copy ? std::to_string(copy->getSquadId()) : "none");
        }
        return text;
    };
    const double until = core::getGameTime() + 20.0;
    run([&] { return wrong().empty() || core::getGameTime() >= until; }, 600.0);
    EXPECT_EQ(wrong(), "") << "players whose copy misses the squad (index:squad)";

    // The case shown: some player's state reached the client before the
    // event that made him there.
    int early = 0;
    for (int index : made) {
        const long created = firstLine(watcher, "player " + std::to_string(index) + " created");
        const long ghost = firstLine(watcher, "ghost " + std::to_string(index + 1) + " ");
        if (created >= 0 && ghost >= 0 && ghost < created)
            ++early;
    }
    EXPECT_GT(early, 0) << "no player's state came before his creation: the case was not made" << [&] {
        std::string t = " made " + std::to_string(made.size());
        for (int index : made)
            t += " | " + std::to_string(index) + ": created " +
                 std::to_string(firstLine(watcher, "player " + std::to_string(index) + " created")) + " ghost " +
                 std::to_string(firstLine(watcher, "ghost " + std::to_string(index + 1) + " "));
        return t;
    }();
}

} // namespace player_state_ghost_test
