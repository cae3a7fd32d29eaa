// The back-end's search, leaderboard, rank, unlock choice and progress
// queries against a loopback stand-in: what they send, what they refuse
// before sending, and how their replies read.

#include "WebBackendStandIn.h"

#include "Core/SettingsRepository.h"
#include "Game/Persistence/GameSpyAuth.h"
#include "Game/Persistence/LeaderBoard.h"
#include "Game/Persistence/PlayerProgress.h"
#include "Game/Persistence/PlayerRankInfo.h"
#include "Game/Persistence/SearchForPlayer.h"
#include "Game/Persistence/SelectPlayerUnlock.h"
#include "Platform/Clock.h"

#include <gtest/gtest.h>

namespace game::test {
namespace {

// Drives a query to its end by calling think() every 5 ms, at most 3000 times or about 15 seconds.
// It returns quietly even if the query is still busy, so a hang shows up in the caller's checks.
void webQueriesRun(WebQuery& query)
{
    for (int i = 0; i < 3000 && query.isBusy(); ++i) {
        query.think();
        if (query.isBusy())
            platform::sleepMilliseconds(5);
    }
}

// A leaderboard preamble carries its two numbers as tokens 5 and 6.
const char* const kBoardReply = "O\nH\tsize\tasof\nD\t25\t7\nH\tpid\tnick\trank\nD\t42\tAlpha\t1\n$\n";
// Progress dates running backwards, with a value that is no number.
const char* const kProgressReply =
    "O\nH\tasof\tcb\nD\t1\tx\nH\tdate\tscore\tname\nD\t300\t3.5\tc\nD\t200\t+2\tb\nD\t100\tnan\ta\n$\n";

// Gives each test its own settings repository and identity object in place of the process-wide
// ones. The queries find both through globals, so tests using this fixture cannot run side by side
// in one process.
class WebQueriesTest : public ::testing::Test {
protected:
    WebQueriesTest()
    {
        // Saved before createSettingsRepository() so that the destructor can put back whatever was
        // global before the test.
        previous = core::g_settingsRepository;
        settings = core::createSettingsRepository();
        settings->setString(kTokenKeySetting, "00112233445566778899aabbccddeeff");
        settings->setString(kTokenChainBlockSetting, "0f0e0d0c0b0a09080706050403020100");
        // auth already exists here: its member initialiser runs before the constructor body.
        g_gameSpyAuth = auth;
    }
    ~WebQueriesTest() override
    {
        // The global is cleared before the release, so it never points to an object that may be
        // gone.
        g_gameSpyAuth = nullptr;
        auth->release();
        settings->release();
        core::g_settingsRepository = previous;
    }
    void use(const WebBackendStandIn& backend)
    {
        ASSERT_TRUE(backend.running());
        settings->setString(kWebBackendUrlSetting, backend.baseUrl());
    }
    // The query string of each request line.
    static std::vector<std::string> queries(const WebBackendStandIn& backend)
    {
        std::vector<std::string> out;
        // For a line without '?', find() gives npos and adding 1 wraps to 0, so the whole line is
        // kept.
        for (const std::string& line : backend.requests())
            out.push_back(line.substr(line.find('?') + 1));
        return out;
    }

    core::SettingsRepository* previous = nullptr;
    core::SettingsRepository* settings = nullptr;
    GameSpyAuth* auth = new GameSpyAuth();
};

TEST_F(WebQueriesTest, LeaderBoardParametersAndPreamble)
{
    WebBackendStandIn backend{{{"/getleaderboard.aspx", {200, kBoardReply}}}};
    use(backend);
    auto* board = new LeaderBoard();
    // Types 9 and -1 are refused before anything is sent; the count of three requests further down
    // confirms it.
    EXPECT_FALSE(board->request(5, 0, 1, 10, 9, 0, "", "", false)) << "type 9 is none";
    EXPECT_FALSE(board->request(5, 0, 1, 10, -1, 0, "", "", false));
    // Type 6 goes out as "weapon" and takes the id 1234 along. The "&" in the country filter must
    // arrive as %26, or the server would see an additional parameter.
    ASSERT_TRUE(board->request(5, 42, 1, 10, 6, 1234, "de&x", "", true));
    webQueriesRun(*board);
    EXPECT_TRUE(board->isValid());
    // After the leading O the tokens are H, size, asof, D, 25 and 7, so the fifth and sixth are
    // the two numbers.
    EXPECT_EQ(board->getFirst(), 25);
    EXPECT_EQ(board->getSecond(), 7);
    EXPECT_EQ(board->getValue(0, "nick"), "Alpha");
    // The same id with type 5, "efficiency", must be left out of the URL, and the empty country
    // filter gives way to the buddies filter.
    ASSERT_TRUE(board->request(5, 0, 1, 10, 5, 1234, "", "b", false));
    webQueriesRun(*board);
    // The profile id is put in front of a ready-made query, whose "=" and "&" stay while the space
    // becomes %20. The log is read without running think(), so with false as the last argument the
    // request has gone out by the time the call returns.
    ASSERT_TRUE(board->requestQueryForProfile(42, "type=risingstar&pos=1 2", false));
    const auto sent = queries(backend);
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_NE(sent[0].find("&pos=1&after=10&type=weapon&pid=42&id=1234&ccFilter=de%26x&dogTagFilter=1"),
              std::string::npos)
        << sent[0];
    EXPECT_NE(sent[1].find("&type=efficiency&buddiesFilter=b"), std::string::npos) << sent[1];
    EXPECT_EQ(sent[1].find("&id="), std::string::npos) << "no id for type 5";
    EXPECT_EQ(sent[2], "pid=42&type=risingstar&pos=1%202");
    board->release();

    WebBackendStandIn refusing{{{"/getleaderboard.aspx", {200, "E\t12\n$\n"}}}};
    use(refusing);
    board = new LeaderBoard();
    // The call succeeds although the reply is an error: its result tells that the exchange took
    // place, and isValid() tells whether the reply was usable.
    ASSERT_TRUE(board->requestQuery("type=overallscore", false));
    EXPECT_FALSE(board->isValid());
    EXPECT_EQ(board->getFirst(), 0);
    board->release();
}

TEST_F(WebQueriesTest, SearchResults)
{
    WebBackendStandIn found{
        {{"/playersearch.aspx", {200, "O\nH\ta\tb\tc\td\nD\t1\t2\t3\t4\nH\tpid\tnick\nD\t42\tAlpha\nD\t43\tB b\n$\n"}}}};
    use(found);
    auto* search = new SearchForPlayer();
    std::vector<PlayerSearchResult> results;
    // Having no reply yet counts as a success with an empty list, not as a failure.
    EXPECT_TRUE(search->getResults(results)) << "nothing yet: no entries";
    EXPECT_TRUE(results.empty());
    ASSERT_TRUE(search->request("B b~", 0, false));
    ASSERT_TRUE(search->getResults(results));
    // The first H and D lines of the reply are preamble, so only the second section's two rows, 42
    // and 43, become entries.
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[1].profileId, 43);
    EXPECT_EQ(results[1].nick, "B b");
    const auto sent = queries(found);
    ASSERT_EQ(sent.size(), 1u);
    // The nick is escaped with lower-case hex digits and "~" is escaped too, as escapeQueryText
    // does it.
    EXPECT_NE(sent[0].find("&nick=B%20b%7e"), std::string::npos) << sent[0];

    WebBackendStandIn none{{{"/playersearch.aspx", {200, "O\nH\ta\tb\tc\td\nD\t1\t2\t3\t4\nH\tresult\nD\t0\n$\n"}}}};
    use(none);
    // Emptied so that the two earlier entries cannot be mistaken for results of this search.
    results.clear();
    ASSERT_TRUE(search->request("x", 0, false));
    EXPECT_TRUE(search->getResults(results));
    EXPECT_TRUE(results.empty()) << "result 0 means nobody";
    search->release();
}

TEST_F(WebQueriesTest, RankInfoAndItsNotification)
{
    WebBackendStandIn backend{{{"/getrankinfo.aspx", {200, "O\nH\tpid\trank\tchng\tdecr\nD\t5003\t7\t1\t0\n$\n"}},
                               {"/clearranknotification.aspx", {200, "whatever"}}}};
    use(backend);
    auto* info = new PlayerRankInfo();
    RankInfo record;
    EXPECT_FALSE(info->getRankInfo(0, record));
    EXPECT_FALSE(info->clearRankNotification(0));
    EXPECT_TRUE(backend.requests().empty()) << "profile id 0 sends nothing";
    // The record is filled when the call returns; no think() loop is needed, unlike for the
    // clearing request below.
    ASSERT_TRUE(info->getRankInfo(5003, record));
    EXPECT_EQ(record.profileId, 5003);
    EXPECT_EQ(record.rank, 7);
    EXPECT_EQ(record.chng, 1);
    EXPECT_EQ(info->getRowCount(), 1u);
    // Starting the clearing request drops the row read before, and the body "whatever" adds none.
    ASSERT_TRUE(info->clearRankNotification(5003));
    webQueriesRun(*info);
    EXPECT_EQ(info->getRowCount(), 0u) << "the clearing reply is not read";
    const auto sent = queries(backend);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0], "pid=5003");
    // The clearing request begins with the auth parameter, while the plain rank query carries
    // nothing but the profile id.
    EXPECT_EQ(sent[1].rfind("auth=", 0), 0u);
    info->release();

    WebBackendStandIn empty{{{"/getrankinfo.aspx", {200, "O\n$\n"}}}};
    use(empty);
    info = new PlayerRankInfo();
    // A good status without any row is still a failure for the caller, as there is nothing to fill
    // the record with.
    EXPECT_FALSE(info->getRankInfo(5003, record)) << "no rows";
    settings->setString(kWebBackendUrlSetting, "http://127.0.0.1:" + std::to_string(unusedLoopbackPort()));
    EXPECT_FALSE(info->getRankInfo(5003, record)) << "no back-end";
    info->release();
}

TEST_F(WebQueriesTest, UnlockChoiceResults)
{
    // Each case gives the HTTP status, the body, the expected result and the expected success
    // count. An error reply hands on its own number, 107, and a failed HTTP status gives 1. The
    // garbage body also ends with result 0, so only the success count tells it from a real
    // success.
    const std::tuple<int, const char*, int, int> cases[] = {
        {200, "O\nH\tasof\nD\t1\nH\tok\nD\t1\n$\n", 0, 1},
        {200, "E\t107\n$\n", 107, 0},
        {200, "garbage", 0, 0},
        {500, "down", 1, 0},
    };
    for (const auto& [status, body, result, successes] : cases) {
        WebBackendStandIn backend{{{"/selectunlock.aspx", {status, body}}}};
        use(backend);
        auto* choice = new SelectPlayerUnlock();
        ASSERT_TRUE(choice->select(5003, 312, true));
        // -1 marks a choice still under way; the result changes only once think() has taken in the
        // reply.
        EXPECT_EQ(choice->getResult(), -1);
        webQueriesRun(*choice);
        EXPECT_EQ(choice->getResult(), result) << body;
        EXPECT_EQ(choice->getSuccessCount(), successes) << body;
        EXPECT_NE(queries(backend)[0].find("&uid=312"), std::string::npos);
        choice->resetSuccessCount();
        EXPECT_EQ(choice->getSuccessCount(), 0);
        choice->release();
    }
}

TEST_F(WebQueriesTest, ProgressColumnsRunByAscendingDate)
{
    WebBackendStandIn backend{{{"/getplayerprogress.aspx", {200, kProgressReply}}}};
    use(backend);
    auto* progress = new PlayerProgress();
    // The status runs from -2 before any request to -1 while waiting, then 0 for a table read or 1
    // after the error reply at the end of this test.
    EXPECT_EQ(progress->getStatus(), -2);
    // Each call has one argument just past its limit: 11 where 10 is accepted, and 4 where 3 is
    // accepted below. Neither may reach the server.
    EXPECT_FALSE(progress->request(5003, 11, 0));
    EXPECT_FALSE(progress->request(5003, 0, 4));
    EXPECT_TRUE(backend.requests().empty());
    ASSERT_TRUE(progress->request(5003, 10, 3));
    EXPECT_EQ(progress->getStatus(), -1);
    std::vector<int> dates;
    EXPECT_FALSE(progress->getColumnInts("date", dates)) << "not before the reply";
    webQueriesRun(*progress);
    ASSERT_EQ(progress->getStatus(), 0);
    EXPECT_EQ(progress->getColumnCount(), 3u);
    ASSERT_TRUE(progress->getColumnInts("date", dates));
    // The reply lists 300, 200, 100 and the columns come out reversed. All columns are turned the
    // same way, so one index still means one row: date 100 goes with name "a".
    EXPECT_EQ(dates, (std::vector<int>{100, 200, 300}));
    std::vector<double> scores;
    ASSERT_TRUE(progress->getColumnFloats("score", scores));
    // Read by ascending date, the texts are "nan", "+2" and "3.5". A text that is no number counts
    // as 0.0 and a leading plus sign is accepted.
    EXPECT_EQ(scores, (std::vector<double>{0.0, 2.0, 3.5}));
    std::vector<std::string> names;
    ASSERT_TRUE(progress->getColumnTexts("name", names));
    EXPECT_EQ(names, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_FALSE(progress->getColumnTexts("missing", names));
    // The arguments 10 and 3 are sent as words, "sup" and "month".
    EXPECT_NE(queries(backend)[0].find("&mode=sup&scale=month"), std::string::npos);
    progress->release();

    WebBackendStandIn failing{{{"/getplayerprogress.aspx", {200, "E\t1\n"}}}};
    use(failing);
    progress = new PlayerProgress();
    ASSERT_TRUE(progress->request(5003, 0, 0));
    webQueriesRun(*progress);
    EXPECT_EQ(progress->getStatus(), 1);
    // After an error reply the status is 1 and even the date column is refused.
    EXPECT_FALSE(progress->getColumnTexts("date", names));
    progress->release();
}

} // namespace
} // namespace game::test
