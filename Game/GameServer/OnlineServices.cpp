/*
 * Wraps each back-end query or report in a request object that the game server's queue can think
 * and poll. The create methods only build the query and capture its arguments; nothing is sent
 * until send() runs the stored closure. The wrapper registers itself as the query's server, so
 * answers come back to it and go on to the scripts as events or, for applied unlocks, to the game
 * logic. A set of profile ids, filled at creation and cleared when the wrapper is destroyed, keeps
 * applying unlock requests to one per profile.
 */
#include "Game/GameServer/OnlineServices.h"

#include "Game/Common/IPythonHost.h"
#include "Game/Common/IGameLogic.h"
#include "Game/GameLogic/Player.h"
#include "Game/GameLogic/ServerGameLogic.h"
#include "Game/Common/IGameServer.h"
#include "Game/GameServer/PlayerManager.h"
#include "Game/Persistence/GameSpyAuth.h"
#include "Game/Persistence/IWebQueryServer.h"
#include "Game/Persistence/PlayerAwards.h"
#include "Game/Persistence/PlayerDisconnectReport.h"
#include "Game/Persistence/PlayerStats.h"
#include "Game/Persistence/PlayerUnlocks.h"
#include "Game/Persistence/RankChangeReport.h"

#include <functional>

namespace game {

namespace {

// One query or report as the game server's queue holds it: it thinks the
// query, answers for it as its server, and is the statistics table the
// scripts read while the query is current.
class OnlineScriptRequest final : public IScriptRequest, public IStatsTable, public IWebQueryServer {
public:
    // Takes over the creator's reference to the query and gives it back in the destructor. The
    // sender closure holds the same raw pointer, which stays valid because it is only called
    // through this wrapper.
    OnlineScriptRequest(WebQuery* query, std::function<bool()> sender, std::function<void()> done = {})
        : m_query(query), m_sender(std::move(sender)), m_done(std::move(done))
    {
        m_query->setServer(this);
    }
    ~OnlineScriptRequest() override
    {
        // The query is detached before the release, since another holder of a reference could keep
        // it alive and it would then answer into a destroyed wrapper.
        m_query->setServer(nullptr);
        m_query->release();
        // Runs whether the request was answered, failed or never sent, so a dropped unlock request
        // also frees its profile.
        if (m_done)
            m_done();
    }

    void think() override { m_query->think(); }
    bool isBusy() override { return m_query->isBusy(); }
    bool send() override { return m_sender(); }

    int findProfile(std::uint32_t profileId) override
    {
        // Only a statistics query has rows by profile; for the other kinds the cast fails and -1
        // says that no row exists.
        auto* stats = dynamic_cast<PlayerStats*>(m_query);
        return stats ? stats->getRowOfProfile(profileId) : -1;
    }
    std::string getValue(int row, const std::string& key) override
    {
        // A negative row is caught before the cast, which would turn -1 into a huge unsigned
        // index.
        return row < 0 ? std::string() : m_query->getValue(static_cast<std::size_t>(row), key);
    }

    // The outputs are written only when a player is found, so the caller must not read them after
    // false.
    bool findPlayer(std::uint32_t profileId, int& playerIndex, std::string& accountToken) override
    {
        PlayerManager* manager = getPlayerManager();
        world::IPlayer* found = manager ? manager->findPlayerByProfileId(profileId) : nullptr;
        if (!found)
            return false;
        playerIndex = found->getIndex();
        auto* player = dynamic_cast<Player*>(found);
        // The token stays empty when the player found is not of the Player class.
        accountToken = player ? player->getAuthText() : std::string();
        return true;
    }
    void makeCurrent() override
    {
        if (IGameServerServices* services = getGameServerServices())
            services->setPersistenceManager(this);
    }
    void statsAnswered(bool ok, int playerIndex, const std::string& text) override
    {
        dispatchScriptEvent(kPlayerStatsEvent, {ok ? 1 : 0, ScriptValue::player(playerIndex), ScriptValue::text(text)});
    }
    void awardsAnswered(bool ok, int playerIndex, const std::vector<std::pair<int, int>>& awards,
                        const std::string& error) override
    {
        // On failure the third value is the error text, on success a tuple of awards, so a script
        // has to test the first value before it reads the third.
        if (!ok) {
            dispatchScriptEvent(kPlayerAwardsEvent, {0, ScriptValue::player(playerIndex), ScriptValue::text(error)});
            return;
        }
        // Each award becomes an inner pair: (100, 1) and (200, 2) arrive as ((100, 1), (200, 2)),
        // and no awards as an empty tuple.
        std::vector<ScriptValue> items;
        items.reserve(awards.size());
        for (const auto& [id, level] : awards)
            items.push_back(ScriptValue::tuple({id, level}));
        dispatchScriptEvent(kPlayerAwardsEvent, {1, ScriptValue::player(playerIndex), ScriptValue::tuple(std::move(items))});
    }
    void rankAnswered(bool ok, int playerIndex, const std::string& text, const std::array<int, 3>& values) override
    {
        dispatchScriptEvent(kRankChangeEvent, {ok ? 1 : 0, ScriptValue::player(playerIndex), ScriptValue::text(text),
                                               values[0], values[1], values[2]});
    }
    void disconnectAnswered(bool ok, std::uint32_t profileId, const std::string& text,
                            const std::array<int, 3>& values) override
    {
        // This event names the profile, not a player index. The cast to int makes ids above
        // 2147483647 arrive as negative numbers.
        dispatchScriptEvent(kPlayerDisconnectEvent, {ok ? 1 : 0, static_cast<int>(profileId), ScriptValue::text(text),
                                                     values[0], values[1], values[2]});
    }
    void applyUnlocks(int playerIndex, const WebUnlockRows& rows) override
    {
        PlayerManager* manager = getPlayerManager();
        world::IPlayer* player = manager ? manager->getPlayer(playerIndex) : nullptr;
        auto* logic = dynamic_cast<ServerGameLogic*>(g_gameLogic);
        // The player may have left by the time the answer arrives; then the levels are dropped.
        if (!player || !logic)
            return;
        // Every list of the tables gets the same rows, so each must have room for rows.size()
        // entries.
        world::PlayerUnlockTables tables;
        for (auto& list : tables.lists)
            for (std::size_t r = 0; r < rows.size(); ++r)
                list[r] = rows[r];
        logic->applyUnlockLimits(player, tables, true);
    }

private:
    WebQuery* m_query;
    std::function<bool()> m_sender;
    std::function<void()> m_done;
};

} // namespace

IScriptRequest* OnlineServices::createStatsRequest(std::uint32_t profileId, const std::string& keys, bool async,
                                                   bool quiet)
{
    auto* query = new PlayerStats();
    // The closure copies the profile id and the key text, so the caller's string need not live
    // until send().
    return new OnlineScriptRequest(
        query, [query, profileId, keys, async, quiet] { return query->request(profileId, keys, async, true, quiet); });
}

IScriptRequest* OnlineServices::createAwardsRequest(std::uint32_t profileId, bool async)
{
    auto* query = new PlayerAwards();
    return new OnlineScriptRequest(query,
                                   [query, profileId, async] { return query->request(profileId, nullptr, async, true); });
}

IScriptRequest* OnlineServices::createUnlocksRequest(std::uint32_t profileId, bool apply)
{
    // Tested before the query is allocated, so a refusal leaves nothing to free; the caller must
    // handle null.
    if (apply && isApplyingUnlocks(profileId))
        return nullptr;
    auto* query = new PlayerUnlocks();
    if (!apply)
        return new OnlineScriptRequest(query, [query, profileId] { return query->request(profileId, false, nullptr); });
    // Marked at creation, not at sending, so a second applying request is refused even while the
    // first still waits. The mark goes when the wrapper is destroyed, and because its closure
    // holds this, the services must outlive the request.
    m_applying.insert(profileId);
    return new OnlineScriptRequest(
        query, [query, profileId] { return query->request(profileId, true, nullptr); },
        [this, profileId] { unlocksDone(profileId); });
}

IScriptRequest* OnlineServices::createRankReport(std::uint32_t profileId, const std::array<int, 7>& v)
{
    auto* report = new RankChangeReport();
    return new OnlineScriptRequest(
        report, [report, profileId, v] { return report->send(profileId, v[0], v[1], v[2], v[3], v[4], v[5], v[6]); });
}

IScriptRequest* OnlineServices::createDisconnectReport(std::uint32_t profileId, const std::array<int, 6>& v)
{
    auto* report = new PlayerDisconnectReport();
    return new OnlineScriptRequest(
        report, [report, profileId, v] { return report->send(profileId, v[0], v[1], v[2], v[3], v[4], v[5]); });
}

std::string OnlineServices::getServerGUID()
{
    // Without the authentication object the id is empty text, not an error.
    return g_gameSpyAuth ? g_gameSpyAuth->getServerGUID(false) : std::string();
}

} // namespace game
