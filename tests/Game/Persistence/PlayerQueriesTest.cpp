// The player queries and reports against a loopback stand-in back-end: the
// URLs they send (parameters in order, values percent-encoded), how their
// replies are read, the outcomes the game server hears (once, after the
// last attempt of a failing request) and the reports' pending lists.

#include "WebBackendStandIn.h"

#include "Core/SettingsRepository.h"
#include "Game/Persistence/GameSpyAuth.h"
#include "Game/Persistence/IWebQueryServer.h"
#include "Game/Persistence/PlayerAwards.h"
#include "Game/Persistence/PlayerDisconnectReport.h"
#include "Game/Persistence/PlayerStats.h"
#include "Game/Persistence/PlayerUnlocks.h"
#include "Game/Persistence/RankChangeReport.h"
#include "Platform/Clock.h"

#include <gtest/gtest.h>

#include <map>

namespace game::test {
namespace {

// The game server as the queries see it: players by profile id, and the
// outcomes written as lines.
class RecordingWebServer final : public IWebQueryServer {
public:
    bool findPlayer(std::uint32_t profileId, int& playerIndex, std::string& accountToken) override
    {
        const auto found = players.find(profileId);
        if (found == players.end())
            return false;
        playerIndex = found->second.first;
        accountToken = found->second.second;
        return true;
    }
    void makeCurrent() override { ++currents; }
    void statsAnswered(bool ok, int playerIndex, const std::string& text) override
    {
        events.push_back("19 " + std::to_string(ok) + " " + std::to_string(playerIndex) + " " + text);
    }
    void awardsAnswered(bool ok, int playerIndex, const std::vector<std::pair<int, int>>& awards,
                        const std::string& error) override
    {
        std::string line = "20 " + std::to_string(ok) + " " + std::to_string(playerIndex) + " " + error;
        for (const auto& [id, level] : awards)
            line += "(" + std::to_string(id) + "," + std::to_string(level) + ")";
        events.push_back(line);
    }
    void rankAnswered(bool ok, int playerIndex, const std::string& text, const std::array<int, 3>& v) override
    {
        events.push_back("21 " + std::to_string(ok) + " " + std::to_string(playerIndex) + " " + text + " " +
                         std::to_string(v[0]) + std::to_string(v[1]) + std::to_string(v[2]));
    }
    void disconnectAnswered(bool ok, std::uint32_t profileId, const std::string& text,
                            const std::array<int, 3>& v) override
    {
        events.push_back("57 " + std::to_string(ok) + " " + std::to_string(profileId) + " " + text + " " +
                         std::to_string(v[0]) + std::to_string(v[1]) + std::to_string(v[2]));
    }
    void applyUnlocks(int playerIndex, const WebUnlockRows& rows) override { applied.emplace_back(playerIndex, rows); }

    std::map<std::uint32_t, std::pair<int, std::string>> players{{5003, {3, "tok+1"}}, {42, {4, "a"}}, {43, {5, "b"}}};
    std::vector<std::string> events;
    int currents = 0;
    std::vector<std::pair<int, WebUnlockRows>> applied;
};

void playerQueriesRun(WebQuery& query)
{
    for (int i = 0; i < 3000 && query.isBusy(); ++i) {
        query.think();
        if (query.isBusy())
            platform::sleepMilliseconds(5);
    }
}

const char* const kAwardsReply = "O\nH\tpid\tnick\tasof\nD\t5003\tAlpha\t100\n"
                                 "H\taward\tlevel\twhen\tfirst\n"
                                 "D\t115_2\t0\t30\t5\nD\t115\t9\t10\t6\nD\t210\t3\t20\t7\n$\n";
const char* const kStatsOneRow = "O\nH\tasof\tcb\nD\t100\tx\nH\tpid\tkills\nD\t5003\t12\n$\n";
const char* const kStatsThreeRows =
    "O\nH\tasof\tcb\nD\t100\tx\nH\tpid\tkills\nD\t42\t1\nD\t43\t2\nD\t99\t3\n$\n";
// The unlock preamble carries its two numbers as tokens 6 and 12.
const char* const kUnlocksReply = "O\nP\ta\tb\tc\td\t1\te\tf\tg\th\ti\t3\nH\tunlock\nD\t312\nD\t121\n$\n";
const char* const kAccepted = "O\nH\tasof\nD\t1\nH\tresult\nD\tok\n$\n";

class PlayerQueriesTest : public ::testing::Test {
protected:
    PlayerQueriesTest()
    {
        previous = core::g_settingsRepository;
        settings = core::createSettingsRepository();
        settings->setString(kTokenKeySetting, "00112233445566778899aabbccddeeff");
        settings->setString(kTokenChainBlockSetting, "0f0e0d0c0b0a09080706050403020100");
        settings->setString(kWebBackendUrlSetting, backend.baseUrl());
        g_gameSpyAuth = auth;
    }
    ~PlayerQueriesTest() override
    {
        g_gameSpyAuth = nullptr;
        auth->release();
        settings->release();
        core::g_settingsRepository = previous;
    }

    // The query strings of the requests so far for a page.
    std::vector<std::string> queries(const std::string& page) const
    {
        std::vector<std::string> out;
        for (const std::string& line : backend.requests())
            if (line.rfind("GET /" + page + "?", 0) == 0)
                out.push_back(line.substr(line.find('?') + 1));
        return out;
    }
    // The parameter names of a query string, in order, and the value of
    // one.
    static std::vector<std::string> names(const std::string& query)
    {
        std::vector<std::string> out;
        std::size_t at = 0;
        while (at < query.size()) {
            std::size_t end = query.find('&', at);
            if (end == std::string::npos)
                end = query.size();
            const std::string piece = query.substr(at, end - at);
            if (!piece.empty())
                out.push_back(piece.substr(0, piece.find('=')));
            at = end + 1;
        }
        return out;
    }

    WebBackendStandIn backend{{{"/getawardsinfo.aspx", {200, kAwardsReply}},
                               {"/getplayerinfo.aspx", {200, kStatsOneRow}},
                               {"/getunlocksinfo.aspx", {200, kUnlocksReply}},
                               {"/rankchange.aspx", {200, kAccepted}},
                               {"/playerdisconnect.aspx", {500, "down"}}}};
    core::SettingsRepository* previous = nullptr;
    core::SettingsRepository* settings = nullptr;
    GameSpyAuth* auth = new GameSpyAuth();
    RecordingWebServer server;
};

TEST_F(PlayerQueriesTest, AwardsGiveIdsAndLevelsToThePlayer)
{
    ASSERT_TRUE(backend.running());
    auto* awards = new PlayerAwards();
    awards->setServer(&server);
    EXPECT_FALSE(awards->request(0, nullptr, true, true)) << "profile id 0 sends nothing";
    ASSERT_TRUE(awards->request(5003, nullptr, true, true));
    playerQueriesRun(*awards);
    // "115_2": level from the text; "115": none; "210": from the column.
    EXPECT_EQ(server.events, std::vector<std::string>{"20 1 3 (115,2)(115,0)(210,3)"});
    EXPECT_EQ(server.currents, 1);
    EXPECT_TRUE(awards->getHolder().awards.empty()) << "handed over and freed";
    const auto sent = queries("getawardsinfo.aspx");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(names(sent[0]), (std::vector<std::string>{"auth", "gsa"}));
    EXPECT_NE(sent[0].find("&gsa=tok%2B1"), std::string::npos) << "the account token is encoded";
    EXPECT_EQ(sent[0].find_first_of("[]+/", 0), std::string::npos) << "so is the auth token";

    // Without a server: the caller's holder keeps the records, classified.
    AwardHolder holder;
    awards->setServer(nullptr);
    ASSERT_TRUE(awards->request(77, &holder, false, false));
    ASSERT_EQ(holder.awards.size(), 3u);
    EXPECT_EQ(holder.profileId, 77u);
    EXPECT_EQ(holder.awards[0].kind, 1);
    EXPECT_EQ(holder.awards[2].kind, 0);
    EXPECT_EQ(holder.awards[1].when, 10);
    EXPECT_EQ(holder.awards[1].first, 6);
    AwardHolder sorted;
    PlayerAwards::sortByTime(sorted, holder, true);
    EXPECT_EQ(sorted.awards[0].when, 10);
    EXPECT_EQ(sorted.awards[2].when, 30);
    EXPECT_EQ(names(queries("getawardsinfo.aspx")[1]), std::vector<std::string>{"auth"}) << "no account on a server";
    awards->release();
}

TEST(PlayerAwardsRecords, KindsKeysAndOrder)
{
    int id = -1;
    int level = -1;
    const std::tuple<const char*, int, int> texts[] = {{"115_2", 115, 2}, {"115", 115, 0}, {"7_x", 7, 0}, {"", 0, 0}};
    for (const auto& [text, wantId, wantLevel] : texts) {
        splitAwardText(text, id, level);
        EXPECT_EQ(id, wantId) << text;
        EXPECT_EQ(level, wantLevel) << text;
    }
    auto* awards = new PlayerAwards();
    awards->addAward(0, 115, 2, 9);
    awards->addAward(0, 115, 1, 8);
    awards->addAward(0, 301, 4, 7);
    awards->addAward(0, 301, 5, 6); // kind 2 keeps one record per id
    AwardHolder all;
    awards->getAwards(all);
    ASSERT_EQ(all.awards.size(), 3u);
    EXPECT_EQ(all.awards[0].nameKey, "AWARD_NAME_115_1");
    EXPECT_EQ(all.awards[1].descriptionKey, "AWARD_DESCRIPTION_115_2");
    EXPECT_EQ(all.awards[2].nameKey, "AWARD_NAME_301");
    EXPECT_EQ(all.awards[2].value, 6);
    AwardHolder byKind;
    PlayerAwards::sortByKind(byKind, all);
    EXPECT_EQ(byKind.awards[0].value, 6);
    const std::pair<int, int> kinds[] = {{199, 1}, {200, 0}, {299, 0}, {300, 2}, {399, 2}, {400, 3}};
    for (const auto& [awardId, kind] : kinds) {
        AwardRecord record;
        record.id = awardId;
        PlayerAwards::classifyAward(record);
        EXPECT_EQ(record.kind, kind) << awardId;
    }
    awards->release();
}

TEST_F(PlayerQueriesTest, StatsAnswerOncePerProfileRow)
{
    ASSERT_TRUE(backend.running());
    auto* stats = new PlayerStats();
    stats->setServer(&server);
    ASSERT_TRUE(stats->request(5003, "&info=per*,cmb*&mode=1", true, true, false));
    playerQueriesRun(*stats);
    EXPECT_EQ(server.events, std::vector<std::string>{std::string("19 1 3 ") + kStatsOneRow});
    EXPECT_EQ(stats->getRowOfProfile(5003), 0);
    EXPECT_EQ(stats->getValue(0, "KILLS"), "12");
    const auto sent = queries("getplayerinfo.aspx");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(names(sent[0]), (std::vector<std::string>{"auth", "info", "mode", "gsa"}));
    EXPECT_NE(sent[0].find("&info=per%2A%2Ccmb%2A&mode=1&gsa=tok%2B1"), std::string::npos) << sent[0];
    stats->release();

    WebBackendStandIn three{{{"/getplayerinfo.aspx", {200, kStatsThreeRows}}}};
    settings->setString(kWebBackendUrlSetting, three.baseUrl());
    server.events.clear();
    stats = new PlayerStats();
    stats->setServer(&server);
    ASSERT_TRUE(stats->request(5003, "", true, true, false));
    playerQueriesRun(*stats);
    const std::string tail = std::string(" ") + kStatsThreeRows;
    EXPECT_EQ(server.events, (std::vector<std::string>{"19 1 4" + tail, "19 1 5" + tail, "19 1 -1" + tail}));
    EXPECT_EQ(stats->getRowOfProfile(43), 1);
    EXPECT_EQ(stats->getRowOfProfile(99), 2);
    EXPECT_EQ(stats->getRowOfProfile(5003), -1);

    // Quiet: nobody hears of it.
    server.events.clear();
    ASSERT_TRUE(stats->request(5003, "", true, true, true));
    playerQueriesRun(*stats);
    EXPECT_TRUE(server.events.empty());
    stats->release();
}

TEST_F(PlayerQueriesTest, StatsFailuresReachTheScriptsOnce)
{
    WebBackendStandIn failing{{{"/getplayerinfo.aspx", {500, "down"}}}};
    ASSERT_TRUE(failing.running());
    settings->setString(kWebBackendUrlSetting, failing.baseUrl());
    auto* stats = new PlayerStats();
    stats->setServer(&server);
    ASSERT_TRUE(stats->request(5003, "", true, true, false));
    playerQueriesRun(*stats);
    EXPECT_EQ(failing.requests().size(), 3u) << "two retries";
    ASSERT_EQ(server.events.size(), 1u);
    EXPECT_EQ(server.events[0].rfind("19 0 3 ", 0), 0u) << server.events[0];
    stats->release();

    // An unreadable reply reports 0 with the reply text.
    WebBackendStandIn refusing{{{"/getplayerinfo.aspx", {200, "E\t107\n$\n"}}}};
    settings->setString(kWebBackendUrlSetting, refusing.baseUrl());
    server.events.clear();
    stats = new PlayerStats();
    stats->setServer(&server);
    ASSERT_TRUE(stats->request(5003, "", true, true, false));
    playerQueriesRun(*stats);
    EXPECT_EQ(server.events, std::vector<std::string>{"19 0 3 E\t107\n$\n"});
    EXPECT_EQ(stats->getRowOfProfile(5003), -1);
    stats->release();
}

TEST_F(PlayerQueriesTest, UnlocksAsListAndAsMasks)
{
    ASSERT_TRUE(backend.running());
    auto* unlocks = new PlayerUnlocks();
    UnlockList list;
    ASSERT_TRUE(unlocks->requestList(5003, &list, false));
    EXPECT_EQ(list.available, 3);
    std::map<int, int> states;
    for (const UnlockState& s : list.unlocks)
        states[s.id] = s.state;
    const std::pair<int, int> expected[] = {{111, 2}, {112, 0}, {114, 0}, {121, 1}, {122, 2}, {123, 0}, {124, 0},
                                            {311, 1}, {312, 1}, {313, 2}, {314, 0}, {511, 2}, {512, 0}, {515, 0},
                                            {521, 2}, {523, 0}};
    for (const auto& [id, state] : expected)
        EXPECT_EQ(states[id], state) << id;
    EXPECT_EQ(list.unlocks.size(), 8u * 4 + 5 + 3) << "kits 1 to 4 have four per branch, kit 5 five and three";
    EXPECT_EQ(states.count(516) + states.count(524), 0u);
    EXPECT_EQ(names(queries("getunlocksinfo.aspx")[0]), std::vector<std::string>{"auth"});

    UnlockLevels levels;
    ASSERT_TRUE(unlocks->request(5003, false, &levels));
    EXPECT_EQ(levels, (UnlockLevels{{310, 2}, {120, 1}}));

    // Applied: the player of the profile gets the masks.
    unlocks->setServer(&server);
    ASSERT_TRUE(unlocks->request(5003, true, nullptr));
    playerQueriesRun(*unlocks);
    ASSERT_EQ(server.applied.size(), 1u);
    EXPECT_EQ(server.applied[0].first, 3);
    EXPECT_EQ(server.applied[0].second[0], (std::array<std::int32_t, 4>{0, 1, 0, 0}));
    EXPECT_EQ(server.applied[0].second[2], (std::array<std::int32_t, 4>{3, 0, 0, 0}));
    EXPECT_EQ(names(queries("getunlocksinfo.aspx").back()), (std::vector<std::string>{"auth", "gsa"}));
    // A profile no player has gets nothing.
    ASSERT_TRUE(unlocks->request(777, true, nullptr));
    playerQueriesRun(*unlocks);
    EXPECT_EQ(server.applied.size(), 1u);
    EXPECT_FALSE(unlocks->request(0, true, nullptr));
    unlocks->release();

    const WebUnlockRows rows = unlockMaskRows({{110, 3}, {520, 8}, {210, 0}, {220, 9}});
    EXPECT_EQ(rows[0], (std::array<std::int32_t, 4>{7, 0, 0, 255}));
    EXPECT_EQ(rows[1], (std::array<std::int32_t, 4>{0, 0, 0, 255})) << "level 0 and 9 give no bits";
}

TEST_F(PlayerQueriesTest, UnlocksWithoutEntriesOrWithABadReply)
{
    WebBackendStandIn empty{{{"/getunlocksinfo.aspx", {200, "O\nP\ta\tb\tc\td\t0\te\tf\tg\th\ti\t5\nH\tunlock\nD\t312\n$\n"}}}};
    settings->setString(kWebBackendUrlSetting, empty.baseUrl());
    auto* unlocks = new PlayerUnlocks();
    UnlockList list;
    ASSERT_TRUE(unlocks->requestList(5003, &list, false));
    EXPECT_EQ(list.available, 5);
    for (const UnlockState& s : list.unlocks)
        EXPECT_EQ(s.state, s.id % 10 == 1 ? 2 : 0) << "a first number of 0 means no entries: " << s.id;

    // A level past a branch's last unlock unlocks the branch, no more.
    WebBackendStandIn high{{{"/getunlocksinfo.aspx", {200, "O\nP\ta\tb\tc\td\t1\te\tf\tg\th\ti\t0\nH\tu\nD\t528\n$\n"}}}};
    settings->setString(kWebBackendUrlSetting, high.baseUrl());
    ASSERT_TRUE(unlocks->requestList(5003, &list, false));
    ASSERT_EQ(list.unlocks.size(), 40u);
    std::map<int, int> states;
    for (const UnlockState& s : list.unlocks)
        states[s.id] = s.state;
    EXPECT_EQ(states[521] + states[522] + states[523], 3);
    EXPECT_EQ(states.count(524), 0u);
    unlocks->release();
}

TEST_F(PlayerQueriesTest, RankChangeOrderPendingAndOneOutcome)
{
    ASSERT_TRUE(backend.running());
    auto* report = new RankChangeReport();
    report->setServer(&server);
    EXPECT_FALSE(report->send(5003, 5, 1, 0, 2, 0, 3, 0)) << "gs and xp both 0";
    EXPECT_FALSE(report->send(5003, 0, 1, 10, 2, 20, 3, 0)) << "rank 0";
    EXPECT_FALSE(report->send(2000, 5, 1, 10, 2, 20, 3, 0)) << "no such player";
    EXPECT_FALSE(RankChangeReport::isPending(2000));
    ASSERT_TRUE(report->send(5003, 5, 1, 10, 2, 20, 3, 1));
    auto* second = new RankChangeReport();
    second->setServer(&server);
    EXPECT_FALSE(second->send(5003, 6, 1, 10, 2, 20, 3, 1)) << "one under way per profile";
    playerQueriesRun(*report);
    EXPECT_EQ(server.events, std::vector<std::string>{"21 1 3 5 123"});
    EXPECT_FALSE(RankChangeReport::isPending(5003));
    const auto sent = queries("rankchange.aspx");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(names(sent[0]), (std::vector<std::string>{"auth", "rank", "gs", "xp", "ab", "gsa", "guid"}));
    EXPECT_NE(sent[0].find("&rank=5&gs=10&xp=20&ab=1&gsa=tok%2B1&guid="), std::string::npos) << sent[0];

    // After the outcome the next is taken; destroying it mid-way frees the
    // profile.
    ASSERT_TRUE(second->send(5003, 6, 1, 10, 2, 20, 3, 1));
    EXPECT_TRUE(RankChangeReport::isPending(5003));
    second->release();
    EXPECT_FALSE(RankChangeReport::isPending(5003));
    report->release();

    // Three failed attempts, one outcome.
    WebBackendStandIn failing{{{"/rankchange.aspx", {503, "busy"}}}};
    settings->setString(kWebBackendUrlSetting, failing.baseUrl());
    server.events.clear();
    report = new RankChangeReport();
    report->setServer(&server);
    ASSERT_TRUE(report->send(42, 2, 7, 1, 8, 0, 9, 0));
    playerQueriesRun(*report);
    EXPECT_EQ(failing.requests().size(), 3u);
    ASSERT_EQ(server.events.size(), 1u);
    EXPECT_EQ(server.events[0].rfind("21 0 4 ", 0), 0u) << server.events[0];
    EXPECT_EQ(server.events[0].substr(server.events[0].size() - 4), " 789");
    report->release();
}

TEST_F(PlayerQueriesTest, DisconnectOrderPendingAndOneOutcome)
{
    ASSERT_TRUE(backend.running());
    auto* report = new PlayerDisconnectReport();
    report->setServer(&server);
    EXPECT_FALSE(report->send(2000, 1, 2, 3, 4, 5, 6)) << "no such player";
    ASSERT_TRUE(report->send(43, 1, 2, 3, 4, 5, 6));
    EXPECT_TRUE(PlayerDisconnectReport::isPending(43));
    EXPECT_FALSE(report->send(43, 1, 2, 3, 4, 5, 6));
    playerQueriesRun(*report);
    ASSERT_EQ(server.events.size(), 1u) << "the back-end failed three times";
    EXPECT_EQ(server.events[0].rfind("57 0 43 ", 0), 0u) << server.events[0];
    EXPECT_EQ(server.events[0].substr(server.events[0].size() - 4), " 135");
    EXPECT_FALSE(PlayerDisconnectReport::isPending(43));
    const auto sent = queries("playerdisconnect.aspx");
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(names(sent[0]), (std::vector<std::string>{"auth", "gs", "xp", "ab", "gsa", "guid"}));
    EXPECT_NE(sent[0].find("&gs=2&xp=4&ab=6&gsa=b&guid="), std::string::npos) << sent[0];

    WebBackendStandIn accepting{{{"/playerdisconnect.aspx", {200, kAccepted}}}};
    settings->setString(kWebBackendUrlSetting, accepting.baseUrl());
    server.events.clear();
    ASSERT_TRUE(report->send(43, 1, 2, 3, 4, 5, 6));
    playerQueriesRun(*report);
    EXPECT_EQ(server.events, std::vector<std::string>{std::string("57 1 43 ") + kAccepted + " 135"});
    report->release();
}

} // namespace
} // namespace game::test
