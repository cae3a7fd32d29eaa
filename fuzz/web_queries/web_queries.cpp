// The reply handlers of the statistics back-end's queries and reports. The
// first byte picks the handler, the rest is the reply. Whatever arrives:
// no more statistics answers than rows (and one when there are fewer than
// two), an answered report leaves nothing pending, unlock masks are within
// their eight bits and a list holds every unlock id once with a state of 0
// to 2, the unlock choice's result is -1 never after a reply, and progress
// columns hold one value per row and only finite numbers.

#include "Game/Persistence/IWebQueryServer.h"
#include "Game/Persistence/LeaderBoard.h"
#include "Game/Persistence/PlayerAwards.h"
#include "Game/Persistence/PlayerDisconnectReport.h"
#include "Game/Persistence/PlayerProgress.h"
#include "Game/Persistence/PlayerRankInfo.h"
#include "Game/Persistence/PlayerStats.h"
#include "Game/Persistence/PlayerUnlocks.h"
#include "Game/Persistence/RankChangeReport.h"
#include "Game/Persistence/SearchForPlayer.h"
#include "Game/Persistence/SelectPlayerUnlock.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

namespace {

// abort ends the process on the spot, so libFuzzer reports a crash and keeps the input that caused
// it; checks after a failed one never run.
[[noreturn]] void webQueriesFuzzFail(const char* what)
{
    std::fprintf(stderr, "web queries fuzz: %s\n", what);
    std::abort();
}

// Every profile has player 1; answers are counted.
class WebQueriesFuzzServer final : public game::IWebQueryServer {
public:
    // Finds a player for whatever profile id a reply leads to, and gives a token of one character
    // so that it is not empty.
    bool findPlayer(std::uint32_t, int& playerIndex, std::string& accountToken) override
    {
        playerIndex = 1;
        accountToken.assign(1, 't');
        return true;
    }
    void makeCurrent() override {}
    void statsAnswered(bool, int, const std::string&) override { ++answers; }
    void awardsAnswered(bool, int, const std::vector<std::pair<int, int>>&, const std::string&) override { ++answers; }
    void rankAnswered(bool, int, const std::string&, const std::array<int, 3>&) override { ++answers; }
    void disconnectAnswered(bool, std::uint32_t, const std::string&, const std::array<int, 3>&) override { ++answers; }
    // The masks are checked here because this callback is where they come out. They are signed, so
    // a value with the top bit set shows up as negative and needs the lower bound.
    void applyUnlocks(int, const game::WebUnlockRows& rows) override
    {
        for (const auto& row : rows)
            for (std::int32_t mask : row)
                if (mask < 0 || mask > 255)
                    webQueriesFuzzFail("unlock mask beyond eight bits");
        ++answers;
    }
    // One counter serves all the answering callbacks. The server is built anew for each input, so
    // the count belongs to a single reply.
    int answers = 0;
};

// The handlers are the queries' own; these open them to the fuzzer.
template <class Query>
class WebQueriesFuzzOpen final : public Query {
public:
    using Query::onReply;
};

// The caller gets a raw pointer and gives it up with release(), not delete. The query is handed
// the address of a server on the caller's stack, so it has to be released before that function
// returns.
template <class Query>
WebQueriesFuzzOpen<Query>* webQueriesFuzzMake(WebQueriesFuzzServer& server)
{
    auto* query = new WebQueriesFuzzOpen<Query>();
    query->setServer(&server);
    return query;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Without a first byte there is no handler to pick, and size - 1 below would wrap round to a
    // huge length.
    if (size == 0)
        return 0;
    // For example, a first byte of 13 gives 13 % 11 = 2, the unlock list; 10 falls to the default
    // case.
    const int which = data[0] % 11;
    // Built with an explicit length, so zero bytes inside the reply are kept. A one-byte input
    // gives an empty reply.
    const std::string reply(reinterpret_cast<const char*>(data + 1), size - 1);
    WebQueriesFuzzServer server;

    switch (which) {
    case 0: {
        auto* stats = webQueriesFuzzMake<game::PlayerStats>(server);
        stats->request(5003, "", true, true, false);
        // The request comes first so that the handler runs on a query that was really asked, and
        // is cancelled before the fuzzer's own reply is handed in.
        stats->getRequest().cancel();
        stats->onReply(reply);
        const std::size_t rows = stats->getRowCount();
        // A single answer passes whatever the row count. With 3 rows up to 3 answers pass and a
        // fourth fails; with no rows 0 or 1 pass.
        if (server.answers != 1 && static_cast<std::size_t>(server.answers) > rows)
            webQueriesFuzzFail("more statistics answers than rows");
        // The row count is cast to int to keep the comparison signed: a negative row passes, where
        // an unsigned comparison would turn it into a huge number.
        if (stats->getRowOfProfile(5003) >= static_cast<int>(rows) && rows > 0)
            webQueriesFuzzFail("statistics row out of range");
        stats->release();
        break;
    }
    case 1: {
        auto* awards = webQueriesFuzzMake<game::PlayerAwards>(server);
        awards->request(5003, nullptr, true, true);
        awards->getRequest().cancel();
        awards->onReply(reply);
        // Exactly one answer is due even for an empty or malformed reply.
        if (server.answers != 1)
            webQueriesFuzzFail("awards answered other than once");
        awards->release();
        break;
    }
    case 2:
    case 3: {
        auto* unlocks = webQueriesFuzzMake<game::PlayerUnlocks>(server);
        // The query is given this list's address, so the list lives until the end of the case,
        // after the query's release.
        game::UnlockList list;
        if (which == 2) {
            unlocks->requestList(5003, &list, true);
        } else {
            unlocks->request(5003, true, nullptr);
        }
        unlocks->getRequest().cancel();
        unlocks->onReply(reply);
        // An empty list is accepted; one with entries must be complete.
        if (which == 2 && !list.unlocks.empty()) {
            std::set<int> ids;
            for (const game::UnlockState& s : list.unlocks) {
                if (s.state < 0 || s.state > 2)
                    webQueriesFuzzFail("unlock state out of range");
                ids.insert(s.id);
            }
            // Both sizes are needed: 41 entries with 40 different ids hold a duplicate, and 40
            // entries with 39 ids hold a duplicate and miss one.
            if (ids.size() != 40 || list.unlocks.size() != 40)
                webQueriesFuzzFail("unlock list is not every id once");
        }
        unlocks->release();
        break;
    }
    case 4: {
        auto* report = webQueriesFuzzMake<game::RankChangeReport>(server);
        report->send(5003, 1, 0, 1, 0, 1, 0, 0);
        report->getRequest().cancel();
        report->onReply(reply);
        // Asked of the class by profile id, and before the release, so that letting go of the
        // report cannot be what clears the pending mark.
        if (game::RankChangeReport::isPending(5003))
            webQueriesFuzzFail("answered rank report still pending");
        report->release();
        break;
    }
    case 5: {
        auto* report = webQueriesFuzzMake<game::PlayerDisconnectReport>(server);
        report->send(5003, 0, 1, 0, 1, 0, 0);
        report->getRequest().cancel();
        report->onReply(reply);
        if (game::PlayerDisconnectReport::isPending(5003))
            webQueriesFuzzFail("answered disconnect report still pending");
        report->release();
        break;
    }
    case 6: {
        auto* search = webQueriesFuzzMake<game::SearchForPlayer>(server);
        // No request goes out here; the handler has to cope with a freshly made query.
        search->onReply(reply);
        std::vector<game::PlayerSearchResult> results;
        // Reading the results must succeed after any reply, and may give fewer results than there
        // are rows.
        if (!search->getResults(results) || results.size() > search->getRowCount())
            webQueriesFuzzFail("search results beyond the rows");
        search->release();
        break;
    }
    case 7: {
        auto* board = webQueriesFuzzMake<game::LeaderBoard>(server);
        board->onReply(reply);
        if (!board->isValid() && board->getRowCount() != 0)
            webQueriesFuzzFail("invalid leaderboard with rows");
        board->release();
        break;
    }
    case 8: {
        auto* info = webQueriesFuzzMake<game::PlayerRankInfo>(server);
        info->onReply(reply);
        // Row 0 is the measure for the others. Starting at 1 means that with no rows the loop does
        // not run and row(0) is not followed.
        for (std::size_t row = 1; row < info->getRowCount(); ++row)
            if (info->getTable().row(row)->size() != info->getTable().row(0)->size())
                webQueriesFuzzFail("rank row with other columns");
        info->release();
        break;
    }
    case 9: {
        auto* choice = webQueriesFuzzMake<game::SelectPlayerUnlock>(server);
        choice->onReply(reply);
        // A result of -1 passes only while no success has been counted.
        if (choice->getResult() == -1 && choice->getSuccessCount() != 0)
            webQueriesFuzzFail("an accepted choice still pending");
        choice->release();
        break;
    }
    default: {
        auto* progress = webQueriesFuzzMake<game::PlayerProgress>(server);
        progress->onReply(reply);
        if (progress->getStatus() != 0 && progress->getStatus() != 1)
            webQueriesFuzzFail("progress status after a reply");
        if (progress->getStatus() == 0) {
            std::string name, value;
            // The names come from row 0, and the loop ends when pair() finds no further column
            // there.
            for (std::size_t c = 0; progress->getTable().pair(0, c, name, value); ++c) {
                std::vector<std::string> texts;
                std::vector<double> numbers;
                // Each column is read both as text and as numbers, so one holding plain words must
                // still be readable as numbers.
                if (!progress->getColumnTexts(name, texts) || !progress->getColumnFloats(name, numbers))
                    webQueriesFuzzFail("a column of row 0 is missing");
                if (texts.size() != progress->getRowCount())
                    webQueriesFuzzFail("column with other than one value per row");
                // isfinite turns away infinities as well as NaN, so neither may come out of a
                // reply's text.
                for (double x : numbers)
                    if (!std::isfinite(x))
                        webQueriesFuzzFail("progress number not finite");
            }
        }
        progress->release();
        break;
    }
    }
    return 0;
}
