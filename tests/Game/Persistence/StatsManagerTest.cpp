// The statistics service against the stand-in statistics server: the game
// it announces, its snapshots and its end, and what it answers without a
// server.

#include "Game/Persistence/StatsManager.h"
#include "Game/Persistence/StatsModule.h"

#include "Core/ClassManager.h"
#include "External/GameSpy/common/ServiceAvailability.h"
#include "StandInStatsServer.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

using gamespytest::StandInStatsServer;

gamespy::StatsClientSettings statsManagerTestSettings(std::uint16_t port)
{
    gamespy::StatsClientSettings settings;
    settings.host = "127.0.0.1";
    settings.port = port;
    settings.gameName = game::kStatsGameName;
    settings.gameKey = "Gk7Q2x";
    settings.trafficKey = gamespytest::kTrafficKey;
    settings.cacheKey = "c4ch3k3y";
    return settings;
}

TEST(StatsManager, ConnectErrorsHaveTheirTexts)
{
    // Codes 7 and -1 share one text: a code without a text of its own, on either side of zero,
    // gets "unknown error" and not an empty answer.
    const std::pair<int, const char*> cases[] = {
        {1, "unable to create data socket"},
        {2, "unable to resolve DNS"},
        {3, "unable to connect to stats server"},
        {5, "unable to recieve challenge from stats server, or bad challenge"},
        {7, "unknown error"},
        {-1, "unknown error"},
    };
    for (const auto& [code, text] : cases)
        EXPECT_EQ(game::describeStatsError(code), text) << code;
}

TEST(StatsManager, AGameIsAnnouncedSnapshottedAndEnded)
{
    StandInStatsServer server;
    auto* manager = new game::StatsManager(statsManagerTestSettings(server.port));
    std::string login;
    // init() needs the server's half of the login while it runs, so that half is played on a
    // second thread. The 4242 handed to login() comes back below as the game id text, which must
    // equal statsGameIdText(4242).
    std::thread side([&] { login = server.login(4242); });
    EXPECT_TRUE(manager->init(29911));
    side.join();
    std::string port;
    EXPECT_TRUE(gamespy::statsValue(login, "port", port));
    EXPECT_EQ(port, "29911");
    EXPECT_TRUE(manager->isConnected());

    ASSERT_TRUE(manager->newGame());
    EXPECT_EQ(manager->getGameIdText(), gamespy::statsGameIdText(4242));
    ASSERT_NE(manager->getGame(), nullptr);
    EXPECT_TRUE(manager->sendSnapshot("\\kills\\3"));
    EXPECT_TRUE(manager->sendFinalSnapshot("\\kills\\4"));
    // Three messages are expected in sending order: the new game, the snapshot and the final
    // snapshot. The size is asserted first because the checks below index up to got[2].
    const std::vector<std::string> got = server.read(3);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(gamespy::statsFirstKey(got[0]), "newgame");
    // Both kinds of snapshot carry a "done" value, and only it tells them apart here: 0 while the
    // game goes on, 1 for the final one.
    std::string done;
    EXPECT_TRUE(gamespy::statsValue(got[1], "done", done));
    EXPECT_EQ(done, "0");
    EXPECT_TRUE(gamespy::statsValue(got[2], "done", done));
    EXPECT_EQ(done, "1");
    EXPECT_TRUE(manager->think());

    EXPECT_TRUE(manager->endGame());
    // Ending the game drops the game object and empties the id text. The connection is closed
    // separately, by shutdown().
    EXPECT_EQ(manager->getGame(), nullptr);
    EXPECT_EQ(manager->getGameIdText(), "");
    manager->shutdown();
    EXPECT_FALSE(manager->isConnected());
    // A result of 0 shows that the test held the last reference, so nothing in the session kept
    // one on the manager.
    EXPECT_EQ(manager->release(), 0);
}

// The manager asks what the listing's availability check found: a service
// the check found unavailable is not even tried.
TEST(StatsManager, TheListingsAvailabilityCheckDecidesWhetherItConnects)
{
    const struct {
        const char* what;
        int state; // -1 unchecked, 0 unavailable, 1 available
        bool connects;
    } cases[] = {{"unchecked", -1, true}, {"available", 1, true}, {"unavailable", 0, false}};
    // The availability state is shared by the whole process, so each case sets it before init()
    // reads it, and -1 stands for a reset to unchecked.
    for (const auto& c : cases) {
        if (c.state < 0)
            gamespy::resetServiceAvailability();
        else
            gamespy::setServiceAvailability(c.state == 1);
        StandInStatsServer server;
        auto* manager = new game::StatsManager(statsManagerTestSettings(server.port));
        // The login is played only where a connection is expected, since in the unavailable case
        // no client would come to it. The thread object then stays empty, and joining an empty
        // std::thread throws, hence the joinable() test.
        std::thread side;
        if (c.connects)
            side = std::thread([&] { server.login(4242); });
        EXPECT_EQ(manager->init(29911), c.connects) << c.what;
        if (side.joinable())
            side.join();
        EXPECT_EQ(manager->isConnected(), c.connects) << c.what;
        manager->shutdown();
        manager->release();
    }
    // Back to unchecked, so that the last case's "unavailable" does not keep later tests from
    // connecting.
    gamespy::resetServiceAvailability();
}

TEST(StatsManager, WithoutAServerNothingStartsOrEnds)
{
    gamespy::StatsClientSettings settings = statsManagerTestSettings(1); // nobody listens
    auto* manager = new game::StatsManager(settings);
    // After a failed init() the other calls must return false and leave no game behind.
    EXPECT_FALSE(manager->init(29900));
    EXPECT_FALSE(manager->newGame());
    EXPECT_FALSE(manager->sendSnapshot("x"));
    EXPECT_FALSE(manager->endGame());
    EXPECT_EQ(manager->getGame(), nullptr);
    manager->release();
}

TEST(StatsManager, TheModuleRegistersTheClassByItsName)
{
    core::ClassManager* saved = core::g_classManager;
    auto* classes = new core::ClassManager();
    // The test's own class manager takes the global's place while the module is registered and
    // used; the earlier one is put back before this one is released.
    core::g_classManager = classes;
    auto* module = new game::StatsModule();
    classes->registerServer(module);
    auto* manager = static_cast<game::IStatsManager*>(
            classes->createObjectByName(game::kClassStatsManager, game::kIdStatsManager, nullptr));
    ASSERT_NE(manager, nullptr);
    // Creating the object by name does not connect it; that takes a call to init().
    EXPECT_FALSE(manager->isConnected());
    EXPECT_EQ(manager->queryInterface(game::kIdStatsManager), manager);
    manager->release();
    // The module is unregistered while the class manager still exists, and only then is the test's
    // own reference to it dropped.
    classes->unregisterServer(module);
    module->release();
    core::g_classManager = saved;
    classes->release();
}

} // namespace
