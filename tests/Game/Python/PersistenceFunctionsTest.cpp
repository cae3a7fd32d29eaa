// The online services' and rank table's host functions: which profile id a
// request is for, what is refused, "not accepted" while the services are
// absent or refuse, the script events their answers raise, the downloaded
// statistics and the statistics calls of the running game.
#include "Game/Python/PythonApi.h"

#include "PythonTestSupport.h"
#include "../GameServer/NeutralGameServer.h"

#include "Core/ClassManager.h"
#include "Game/GameLogic/Player.h"
#include "Core/SettingsRepository.h"
#include "Game/GameServer/IOnlineServices.h"
#include "Game/Persistence/IStatsManager.h"
#include "Game/GameServer/OnlineServices.h"
#include "Game/Persistence/HTTPRequest.h"
#include "Platform/Clock.h"
#include "WebBackendStandIn.h"
#include "Game/GameServer/PlayerManager.h"
#include "Game/GameServer/RankSettings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>

namespace pythontest {
namespace {

std::vector<std::string> g_persistenceCalls;
// Raised and lowered by the request's constructor and destructor, so a test can see whether a
// refused request was deleted or is still held.
int g_persistenceLiving = 0;

// A request whose send answers as told and raises its script event with
// the given arguments, as an answered request of the online services does.
class StandInRequest final : public game::IScriptRequest {
public:
    // The outcome, the event number and its arguments are fixed when the request is made; changing
    // the service's accept flag later does not alter it.
    StandInRequest(bool accept, int event, game::ScriptArguments answer)
        : m_accept(accept), m_event(event), m_answer(std::move(answer))
    {
        ++g_persistenceLiving;
    }
    ~StandInRequest() override { --g_persistenceLiving; }
    void think() override {}
    // Never busy, so runQueued() is done with such requests after a single pass.
    bool isBusy() override { return false; }
    bool send() override
    {
        // The event is raised inside send(), before it returns. The Python handler therefore runs
        // while the host function that sent the request is still at work. A refused request raises
        // nothing.
        if (m_accept)
            game::PythonHost::getInstance().dispatchEvent(m_event, m_answer);
        return m_accept;
    }

private:
    bool m_accept;
    int m_event;
    game::ScriptArguments m_answer;
};

class StandInOnline final : public game::IOnlineServices {
public:
    // The flags are noted as 0 or 1: request 300 with async 0 and quiet 7 reads "stats 300 k 0 1",
    // as the 7 has become true.
    game::IScriptRequest* createStatsRequest(std::uint32_t id, const std::string& keys, bool async, bool quiet) override
    {
        note("stats " + std::to_string(id) + " " + keys + " " + std::to_string(async) + " " + std::to_string(quiet));
        return new StandInRequest(accept, 19, {1, game::ScriptValue::player(3), game::ScriptValue::text("kills:4")});
    }
    game::IScriptRequest* createAwardsRequest(std::uint32_t id, bool async) override
    {
        note("awards " + std::to_string(id) + " " + std::to_string(async));
        using V = game::ScriptValue;
        // Nested tuples, to show that the inner structure survives the way into Python: the
        // handler receives ((1, 2), (3, 'gold')).
        return new StandInRequest(accept, 20,
                                  {1, V::player(3), V::tuple({V::tuple({1, 2}), V::tuple({3, V::text("gold")})})});
    }
    game::IScriptRequest* createUnlocksRequest(std::uint32_t id, bool apply) override
    {
        note("unlocks " + std::to_string(id) + " " + std::to_string(apply));
        // Carries an empty answer; for unlocks the tests look at the noted call and the returned
        // value only.
        return new StandInRequest(accept, 0, {});
    }
    game::IScriptRequest* createRankReport(std::uint32_t id, const std::array<int, 7>& v) override
    {
        std::string text = "rank " + std::to_string(id);
        // Appends the seven values in array order, so a mix-up of the script's arguments shows in
        // the text: "rank 2000 1 2 3 4 5 6 7".
        for (int x : v)
            text += " " + std::to_string(x);
        note(text);
        return new StandInRequest(accept, 21, {1, game::ScriptValue::player(3), game::ScriptValue::text("ok"), 1, 2, 3});
    }
    game::IScriptRequest* createDisconnectReport(std::uint32_t id, const std::array<int, 6>& v) override
    {
        std::string text = "disconnect " + std::to_string(id);
        for (int x : v)
            text += " " + std::to_string(x);
        note(text);
        // The answer holds the profile id as a plain integer and not as a player, so the handler
        // sees 2000 where the others see ('player', 3).
        return new StandInRequest(accept, 57, {0, static_cast<int>(id), game::ScriptValue::text("bye"), 4, 5, 6});
    }
    std::string getServerGUID() override { return "8f3a"; }

    void note(const std::string& text) { g_persistenceCalls.push_back(text); }
    // Read when a request is made, so switching it affects the requests that follow and not those
    // already queued.
    bool accept = true;
};

// The game server's statistics service: records the running game's calls.
class StandInStatsManager final : public core::RefCounted<game::IStatsManager> {
public:
    void* queryInterface(int) override { return nullptr; }
    bool init(int) override { return true; }
    void shutdown() override {}
    bool newGame() override { return note("new game"); }
    bool endGame() override { return note("end game"); }
    bool isConnected() override { return true; }
    std::string getGameIdText() override { return std::string(); }
    gamespy::StatsGame* getGame() override { return nullptr; }
    bool think() override { return true; }
    bool sendSnapshot(const std::string& text) override { return note("snapshot " + text); }
    bool sendFinalSnapshot(const std::string& text) override { return note("final " + text); }

    // Always true, so the service methods can note a call and report success in one statement.
    bool note(const std::string& text)
    {
        g_persistenceCalls.push_back(text);
        return true;
    }
};

// A downloaded statistics table of one profile.
class StandInDownload final : public game::IStatsRequest, public game::IStatsTable {
public:
    void think() override {}
    bool isBusy() override { return false; }
    // Knows the single profile 5003, at index 0. The -1 for other ids leads to the script error
    // about missing stats.
    int findProfile(std::uint32_t id) override { return id == 5003 ? 0 : -1; }
    std::string getValue(int, const std::string& key) override { return key == "kills" ? "12" : ""; }
};

// The game server's statistics queue: takes requests while open.
class QueueServer final : public gametest::NeutralGameServer {
public:
    bool queueStatsRequest(game::IStatsRequest* request) override
    {
        // With false the request is not taken over and the caller still has to delete it; with
        // true the queue owns it.
        if (!open)
            return false;
        queued.emplace_back(request);
        return true;
    }
    // A bare pointer that the server does not own. Whoever sets it has to clear it before the
    // object goes.
    game::IStatsRequest* getPersistenceManager() override { return download; }
    void setPersistenceManager(game::IStatsRequest* request) override { download = request; }
    // Thinks every queued request until none is under way (bounded).
    void runQueued()
    {
        // At most 3000 passes with 5 ms of sleep, about 15 seconds, so a request that stays busy
        // cannot hang the test run.
        for (int i = 0; i < 3000; ++i) {
            bool busy = false;
            for (auto& request : queued) {
                // Called outside the || expression, so all the requests get their turn in a pass
                // even after one was found busy.
                request->think();
                busy = busy || request->isBusy();
            }
            // Finished requests stay in the queue. They are deleted when it is cleared, which
            // keeps results that still point to them valid until then.
            if (!busy)
                return;
            platform::sleepMilliseconds(5);
        }
    }

    bool open = true;
    std::vector<std::unique_ptr<game::IStatsRequest>> queued;
    game::IStatsRequest* download = nullptr;
};

// A started host with `attempt` and a handler recording the answers, the
// queue server as "Game", the online services, and players 3 (profile 5003,
// token "tok") and 300.
class PersistenceFunctionsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The globals replaced here are put back in TearDown, since other tests in the same
        // program use them too.
        m_savedClasses = core::g_classManager;
        classes = new core::ClassManager();
        core::g_classManager = classes;
        // The two casts choose the address of the IRefCounted base. A direct conversion of the
        // server to void* could give a different address, as a class with several bases has
        // several.
        m_gamePointer = static_cast<core::IRefCounted*>(static_cast<game::IGameServer*>(&server));
        core::SingletonInfo info;
        info.name = "Game";
        // The registry is given the address of the member and not its value, so the member has to
        // stay in place until "Game" is unregistered.
        info.pptr = &m_gamePointer;
        info.interfaceId = game::kIdGameServer;
        info.flags = core::SRFExternal;
        classes->registerSingleton(info);
        game::setOnlineServices(&online);
        game::setStatsManager(&stats);
        manager = new game::PlayerManager();
        // Index 300 exists on purpose: 300 passed to a host function must still be read as a
        // profile id. Taken as an index it would show up as profile 6000.
        for (int index : {3, 300}) {
            auto* p = new game::Player(index);
            p->setName("p" + std::to_string(index));
            p->setProfileId(index == 3 ? 5003 : 6000);
            p->setAuthText(index == 3 ? "tok" : "");
            manager->addPlayer(p);
            players.push_back(p);
        }
        // Notes of an earlier test would otherwise count as calls of this one.
        g_persistenceCalls.clear();
        ASSERT_TRUE(env.start());
        // attempt() returns the exception instead of raising it, so an error can be compared by
        // its printed text like any other result. answered() stores the arguments of the four
        // response events as tuples.
        ASSERT_TRUE(env.run("import host\n"
                            "def attempt(f):\n"
                            "    try:\n"
                            "        return f()\n"
                            "    except Exception as e:\n"
                            "        return e\n"
                            "def answered(*args): calls.append(args)\n"
                            "for e in ('PlayerStatsResponse', 'PlayerAwardsResponse', 'PlayerSetRankResponse',\n"
                            "          'PlayerDisconnectResponse'):\n"
                            "    host.registerHandler(e, answered, 1)\n"));
    }
    void TearDown() override
    {
        // The scripts go first, while the players, the queue and the services they can refer to
        // still exist.
        env.host.shutdownScripts();
        server.queued.clear();
        for (game::Player* p : players) {
            manager->removePlayer(p);
            // Drops the reference held since the player was made; the manager was told to let go
            // of it on the line before.
            p->release();
        }
        manager->release();
        // The global points to a member of this fixture, so it is cleared before the fixture ends.
        game::setOnlineServices(nullptr);
        game::setStatsManager(nullptr);
        classes->unregisterSingleton("Game");
        core::g_classManager = m_savedClasses;
        classes->release();
    }
    // Wraps the expression in a lambda so that it runs inside attempt(); evaluated directly as an
    // argument, its exception would be raised before attempt() could catch it.
    std::string attempt(const std::string& expression) { return env.eval("attempt(lambda: " + expression + ")"); }

    ScriptHostEnvironment env;
    QueueServer server;
    StandInOnline online;
    StandInStatsManager stats;
    core::ClassManager* classes = nullptr;
    game::PlayerManager* manager = nullptr;
    std::vector<game::Player*> players;

private:
    void* m_gamePointer = nullptr;
    core::ClassManager* m_savedClasses = nullptr;
};

TEST_F(PersistenceFunctionsTest, RequestsNameTheRightProfile)
{
    // With 3 the profile of player 3 is used, 5003; 4000 goes through unchanged though no player
    // has it. Flags count as true when not 0, so the 2 for unlocks is noted as 1. The third
    // argument of the awards call is required but does not appear in the request.
    const std::pair<const char*, const char*> cases[] = {
        // Below 256 an index, from 256 on a profile id, even with a player
        // at that index.
        {"host.pers_plrRequestStats(3, 1, 'kills', 0)", "stats 5003 kills 1 0"},
        {"host.pers_plrRequestStats(300, 0, 'k', 7)", "stats 300 k 0 1"},
        {"host.pers_plrRequestAwards(3, 1, 'ignored')", "awards 5003 1"},
        {"host.pers_plrRequestAwards(4000, 0, '')", "awards 4000 0"},
        {"host.pers_plrRequestUnlocks(3, 2)", "unlocks 5003 1"},
        {"host.pers_plrSetRank(2000, 1, 2, 3, 4, 5, 6, 7)", "rank 2000 1 2 3 4 5 6 7"},
        {"host.pers_plrDisconnect(2000, 1, 2, 3, 4, 5, 6)", "disconnect 2000 1 2 3 4 5 6"},
    };
    for (const auto& [call, expected] : cases) {
        g_persistenceCalls.clear();
        EXPECT_EQ(attempt(call), "1") << call;
        // Comparing the whole list also shows that a call made exactly one request.
        EXPECT_EQ(g_persistenceCalls, std::vector<std::string>{expected}) << call;
    }
    EXPECT_EQ(server.queued.size(), std::size(cases)) << "each went to the game server's queue";

    g_persistenceCalls.clear();
    // The boundary for setting a rank lies between 1999, refused here, and 2000, accepted above. A
    // disconnect report refuses 3 although a player has that index. Missing arguments, wrong types
    // and a wrong list element are all caught before anything is requested.
    const std::pair<const char*, const char*> refused[] = {
        {"host.pers_plrRequestStats(4, 1, 'kills', 0)", "RuntimeError('no such player')"},
        {"host.pers_plrRequestUnlocks(5, 1)", "RuntimeError('no such player')"},
        {"host.pers_plrSetRank(1999, 1, 2, 3, 4, 5, 6, 7)", "RuntimeError('no such player')"},
        {"host.pers_plrDisconnect(3, 1, 2, 3, 4, 5, 6)", "RuntimeError('no such player')"},
        {"host.pers_plrSetRank(2000, 1, 2, 3, 4, 5, 6)", "IndexError('tuple index out of range')"},
        {"host.pers_plrRequestStats(3, 1, None, 0)", "RuntimeError('expected a string')"},
        {"host.pers_plrAwardMedal(4, 1, 2, 3)", "RuntimeError('no such player')"},
        {"host.pers_plrGiveFieldUnlock(4)", "RuntimeError('no such player')"},
        {"host.pers_plrSetUnlocks(3, [1, 'x'], [])", "RuntimeError('expected an integer')"},
        {"host.pers_plrSetUnlocks(3, [1], 5)", "RuntimeError('expected a list')"},
    };
    for (const auto& [call, expected] : refused)
        EXPECT_EQ(attempt(call), expected) << call;
    EXPECT_TRUE(g_persistenceCalls.empty()) << "nothing was requested";
    // With an existing player the medal call goes through, and unlike the requests it returns None
    // and not 1.
    EXPECT_EQ(attempt("host.pers_plrAwardMedal(3, 1, 2, 3)"), "None");
}

TEST_F(PersistenceFunctionsTest, NotAcceptedWhileAbsentOrRefused)
{
    // The service makes the request, but its send() refuses. The script gets 0 and no exception.
    online.accept = false;
    EXPECT_EQ(attempt("host.pers_plrRequestStats(3, 1, 'kills', 0)"), "0");
    online.accept = true;
    server.open = false;
    EXPECT_EQ(attempt("host.pers_plrRequestAwards(3, 1, '')"), "0");
    // The one still living is the first request, which the open queue took over before its send()
    // refused. The second was turned away by the closed queue and deleted.
    EXPECT_EQ(g_persistenceLiving, 1) << "a request the queue refused is dropped";
    game::setOnlineServices(nullptr);
    game::setStatsManager(nullptr);
    // The queue is open again, so the 0 answers below can only come from the absent services.
    server.open = true;
    for (const char* call : {"host.pers_plrRequestStats(3, 1, 'kills', 0)", "host.pers_plrRequestUnlocks(3, 1)",
                             "host.pers_plrSetRank(2000, 1, 2, 3, 4, 5, 6, 7)",
                             "host.pers_plrDisconnect(2000, 1, 2, 3, 4, 5, 6)"})
        EXPECT_EQ(attempt(call), "0") << call;
    // Without the services the server GUID is an empty text, and starting a statistics game does
    // nothing instead of failing.
    EXPECT_EQ(attempt("(host.pers_getServerGUID(), host.pers_gamespyStatsNewGame())"), "('', None)");
    EXPECT_EQ(std::count(g_persistenceCalls.begin(), g_persistenceCalls.end(), "new game"), 0);
    // No event was raised, not even for the awards request whose send() would have succeeded: the
    // queue is asked first, and a request it refuses is not sent.
    EXPECT_EQ(env.eval("calls"), "[]");
}

TEST_F(PersistenceFunctionsTest, AnswersReachTheHandlersWithTheirTuples)
{
    ASSERT_TRUE(env.run("host.pers_plrRequestStats(3, 1, 'kills', 0)\n"
                        "host.pers_plrRequestAwards(3, 1, '')\n"
                        "host.pers_plrSetRank(2000, 1, 2, 3, 4, 5, 6, 7)\n"
                        "host.pers_plrDisconnect(2000, 1, 2, 3, 4, 5, 6)\n"));
    EXPECT_EQ(env.eval("calls"), "[(1, ('player', 3), 'kills:4'), (1, ('player', 3), ((1, 2), (3, 'gold'))), "
                                 "(1, ('player', 3), 'ok', 1, 2, 3), (0, 2000, 'bye', 4, 5, 6)]");
}

TEST_F(PersistenceFunctionsTest, DownloadedStatisticsRanksTokensAndGameStatistics)
{
    // With no download set, the lookup is an error and not an empty value, so a script can tell
    // "not loaded" from "no such key".
    EXPECT_EQ(attempt("host.pers_getStatsKeyVal('kills', 5003)"),
              "RuntimeError('there is no current persistence object downloaded')");
    StandInDownload download;
    server.download = &download;
    EXPECT_EQ(attempt("host.pers_getStatsKeyVal('kills', 5003)"), "'12'");
    // findProfile() gives -1 for 77, and the error names the id that was asked for.
    EXPECT_EQ(attempt("host.pers_getStatsKeyVal('kills', 77)"), "RuntimeError('no stats for found for profile id: 77.')");
    server.download = nullptr;

    game::RankSettings ranks;
    for (auto [rank, points] : {std::pair{0, 0}, {1, 500}, {2, 1500}, {3, 3000}, {4, 6000}})
        ranks.setRank(rank, points);
    game::RankSettings* saved = game::g_rankSettings;
    // The global points to a local object, so the saved pointer has to be put back before the test
    // ends. Rank 9 was not set and gives 0 experience.
    game::g_rankSettings = &ranks;
    EXPECT_EQ(attempt("(host.pers_getNumRanks(), host.pers_getRankExperience(2), host.pers_getRankExperience(9))"),
              "(2, 1500, 0)");
    game::g_rankSettings = saved;

    // The token is looked up by profile id: 5003 belongs to player 3. Nobody has 42, which gives
    // an empty text and no error.
    EXPECT_EQ(attempt("(host.pers_getPlayerToken(5003), host.pers_getPlayerToken(42), host.pers_getServerGUID())"),
              "('tok', '', '8f3a')");
    ASSERT_TRUE(env.run("host.pers_gamespyStatsNewGame()\n"
                        "host.pers_gamespyStatsSendSnapshotUpdate('a')\n"
                        "host.pers_gamespyStatsSendSnapshotFinal('b')\n"
                        "host.pers_gamespyStatsEndGame()\n"));
    const std::vector<std::string> expected{"new game", "snapshot a", "final b", "end game"};
    // The full list is compared, so the order of the four calls counts and none of the lookups
    // above may have left a note.
    EXPECT_EQ(g_persistenceCalls, expected);
}

TEST_F(PersistenceFunctionsTest, TheOnlineServicesAskTheBackEndAndAnswerTheScripts)
{
    // Tab-separated lines, with H naming the columns and D giving the values. The second pair says
    // that pid 5003 has 12 kills, which is what the handler has to find.
    const std::string statsReply = "O\nH\tasof\tcb\nD\t1\tx\nH\tpid\tkills\nD\t5003\t12\n$\n";
    // The statistics page succeeds, while the rank page answers 503 to all requests, so one run
    // covers both outcomes.
    game::test::WebBackendStandIn backend{{{"/getplayerinfo.aspx", {200, statsReply}},
                                          {"/rankchange.aspx", {503, "busy"}}}};
    ASSERT_TRUE(backend.running());
    core::SettingsRepository* previous = core::g_settingsRepository;
    core::SettingsRepository* settings = core::createSettingsRepository();
    settings->setString(game::kWebBackendUrlSetting, backend.baseUrl());
    game::OnlineServices services;
    game::setOnlineServices(&services);
    game::IPythonHost* savedHost = game::g_pythonHost;
    // Makes this fixture's interpreter the global host for the time of the test, so that the
    // answers reach the handlers registered here.
    game::g_pythonHost = &env.host;
    // The handler reads the downloaded values while it runs.
    ASSERT_TRUE(env.run("kills = []\n"
                        "def stats(*args): kills.append(host.pers_getStatsKeyVal('kills', 5003))\n"
                        "host.registerHandler('PlayerStatsResponse', stats, 1)\n"));
    EXPECT_EQ(attempt("host.pers_plrRequestStats(3, 1, '&info=kills', 0)"), "1");
    EXPECT_EQ(attempt("host.pers_plrSetRank(5003, 5, 1, 10, 2, 20, 3, 0)"), "1");
    EXPECT_EQ(attempt("host.pers_plrSetRank(5003, 5, 1, 10, 2, 20, 3, 0)"), "0") << "one under way per profile";
    EXPECT_EQ(attempt("host.pers_plrSetRank(7000, 5, 1, 10, 2, 20, 3, 0)"), "0") << "no player has it";
    // The work is done here: until the queue is run the requests stay under way, which is why the
    // second rank report above was refused.
    server.runQueued();
    EXPECT_EQ(env.eval("kills"), "['12']");
    // The two run side by side: the statistics answer (three values) and
    // the rank report's one failure (six).
    EXPECT_EQ(env.eval("[c for c in calls if len(c) == 3]"),
              "[(1, ('player', 3), 'O\\nH\\tasof\\tcb\\nD\\t1\\tx\\nH\\tpid\\tkills\\nD\\t5003\\t12\\n$\\n')]");
    // c[:2] + c[3:] leaves out the third value, the failure text, whose wording is not fixed here.
    // The leading 0 marks the failure, and 1, 2, 3 match the second, fourth and sixth of the
    // values sent.
    EXPECT_EQ(env.eval("[c[:2] + c[3:] for c in calls if len(c) == 6]"), "[(0, ('player', 3), 1, 2, 3)]");
    // Three rank requests went out, but the scripts hear of the failure once: one event for the
    // statistics and one for the rank report.
    EXPECT_EQ(env.eval("len(calls)"), "2");
    // A multiset, because the two requests run side by side and their order may vary, while the
    // number of repeats has to be exact.
    std::multiset<std::string> pages;
    for (const std::string& line : backend.requests())
        pages.insert(line.substr(0, line.find('?')));
    // One statistics request, and three rank requests for the one accepted report: after a 503 the
    // report is tried again twice before it counts as failed.
    EXPECT_EQ(pages, (std::multiset<std::string>{"GET /getplayerinfo.aspx", "GET /rankchange.aspx",
                                                 "GET /rankchange.aspx", "GET /rankchange.aspx"}));
    game::g_pythonHost = savedHost;
    // Cleared before the queue is, since the download may belong to a queued request that the next
    // line deletes.
    server.download = nullptr;
    server.queued.clear();
    game::setOnlineServices(&online);
    settings->release();
    core::g_settingsRepository = previous;
}

} // namespace
} // namespace pythontest
