/*
 * Keeps players in a list, an index map and a case-folded name map, and answers lookups,
 * orderings, counts and team choices from them. Adding and removing a player updates all three,
 * while suspending takes it out of the list and index map but leaves its name taken.
 * Auto-controller players live in a list of their own that the ordinary lookups do not search.
 * Methods that return lists hand out references to two shared buffers, one for filtered and one
 * for ordered results, so a caller must copy a result it needs beyond the next such call.
 */
#include "Game/GameServer/PlayerManager.h"

#include "Game/Common/AIEvents.h"
#include "Core/ClassManager.h"
#include "Core/Math/Random.h"
#include "Game/Common/IPythonHost.h"
#include "Game/Common/IGameLogic.h"
#include "Game/GameLogic/INametagManager.h"
#include "Game/GameServer/PlayerLookup.h"
#include "Game/ServerSettings/ServerSettings.h"
#include "Scene/Object/IPlayer.h"
#include "Scene/Object/PlayersFile.h"

#include <algorithm>
#include <cmath>

namespace game {

namespace {

// Folds only the ASCII letters, so "Bob" and "BOB" share a key whatever the locale; other bytes
// stay as they are. Every access to m_names must go through this key.
std::string playerNameKey(const std::string& name)
{
    std::string key = name;
    for (char& c : key)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return key;
}

bool playerNameStartsWith(const std::string& text, const std::string& prefix)
{
    // The size test comes first so that a longer prefix fails. "standard" matches
    // "StandardPlayer", and an empty prefix matches any text.
    return text.size() >= prefix.size() && playerNameKey(text.substr(0, prefix.size())) == playerNameKey(prefix);
}

// The C library's rand() range from the project's own generator.
int playerManagerRandom()
{
    // The seed is fixed, so each run of the program draws the same sequence; the mask keeps
    // results within 0 to 32767.
    static math::RandomGenerator generator(1);
    return generator.next() & 0x7fff;
}

// Does nothing when the player is not in the list, so callers need not check first.
void playerListRemove(std::vector<world::IPlayer*>& list, world::IPlayer* player)
{
    list.erase(std::remove(list.begin(), list.end(), player), list.end());
}

bool playerIsAi(world::IPlayer* p)
{
    return p->hasFlags({world::PFIsAi, 0});
}

} // namespace

PlayerManager::PlayerManager()
{
    // The manager is reachable through both globals as soon as it is constructed, replacing an
    // earlier one.
    world::g_playerManager = this;
    net::netServices().players = this;
}

PlayerManager::~PlayerManager()
{
    // Each global is cleared only if it still points here, so a manager that has since taken over
    // stays published.
    if (world::g_playerManager == this)
        world::g_playerManager = nullptr;
    if (net::netServices().players == this)
        net::netServices().players = nullptr;
}

int PlayerManager::addRef()
{
    return ++m_refs;
}

int PlayerManager::getRefCount()
{
    return m_refs;
}

int PlayerManager::release()
{
    // The count is kept in a local because the member is gone once the object deletes itself.
    const int refs = --m_refs;
    if (refs == 0)
        delete this;
    return refs;
}

void* PlayerManager::queryInterface(int interfaceId)
{
    // Both ids answer with the same interface pointer, and no reference is added here.
    if (interfaceId == core::kIdRefCounted || interfaceId == world::kIdPlayerManager)
        return static_cast<world::IPlayerManager*>(this);
    return nullptr;
}

// The index and name should be free on entry, because emplace leaves an existing entry in place;
// createPlayerOfClass checks both first. The name must be set already, as its key is built here.
void PlayerManager::addPlayer(world::IPlayer* player)
{
    if (!player)
        return;
    m_players.push_back(player);
    m_byIndex.emplace(player->getIndex(), player);
    m_names.emplace(playerNameKey(player->getName()), player);
    m_activePlayer = player;
    if (g_nametagManager)
        g_nametagManager->addPlayer(player);
}

void PlayerManager::removePlayer(world::IPlayer* player)
{
    if (!player)
        return;
    // Auto controllers were never entered in the maps. Going on would erase the index entry of an
    // ordinary player that has the same number.
    if (player->isAutoController()) {
        removeAutoControllerPlayer(player);
        return;
    }
    const auto name = m_names.find(playerNameKey(player->getName()));
    // The entry is erased only if it belongs to this player, so another player under the same key
    // stays findable.
    if (name != m_names.end() && name->second == player)
        m_names.erase(name);
    playerListRemove(m_players, player);
    m_byIndex.erase(player->getIndex());
    if (g_nametagManager)
        g_nametagManager->removePlayer(player);
    m_activePlayer = nullptr;
    if (m_localPlayer == player || m_players.empty())
        m_localPlayer = nullptr;
    // The scripts are called last, when lookups no longer find the player. The index is read from
    // the object, which must therefore still be alive.
    if (g_gameLogic && g_gameLogic->isServer() && g_pythonHost && g_pythonHost->isEnabled())
        g_pythonHost->callPlayerConvFunc(player->getIndex());
}

// Drops the index entry alone; the player stays in the list and under its name.
void PlayerManager::removePlayerIndex(int index)
{
    m_byIndex.erase(index);
}

world::IPlayer* PlayerManager::getPlayerByName(const std::string& name)
{
    const auto it = m_names.find(playerNameKey(name));
    return it == m_names.end() ? nullptr : it->second;
}

world::IPlayer* PlayerManager::getPlayer(int index)
{
    const auto it = m_byIndex.find(index);
    return it == m_byIndex.end() ? nullptr : it->second;
}

// Steps through the index map and wraps from its last entry to its first, so a lone player is its
// own successor. An index not in the map gives null.
world::IPlayer* PlayerManager::getNextPlayer(int index)
{
    auto it = m_byIndex.find(index);
    if (it == m_byIndex.end())
        return nullptr;
    ++it;
    if (it == m_byIndex.end())
        it = m_byIndex.begin();
    return it->second;
}

// The first match in list order wins. Suspended players are not found, since they are out of
// m_players.
world::IPlayer* PlayerManager::findPlayerByProfileId(std::uint32_t profileId)
{
    for (world::IPlayer* p : m_players)
        if (static_cast<std::uint32_t>(p->getProfileId()) == profileId)
            return p;
    return nullptr;
}

world::IPlayer* PlayerManager::getPlayerByNameOrIndex(const std::string& text)
{
    return lookUpPlayerByNameOrIndex<world::IPlayer>(
        text, [this](const std::string& name) { return getPlayerByName(name); },
        [this](int index) { return getPlayer(index); });
}

world::IPlayer* PlayerManager::setLocalPlayerIndex(int index)
{
    world::IPlayer* p = getPlayer(index);
    // An unknown index clears the local player. The pointer is set before the callback here, while
    // setLocalPlayer makes the callback first.
    m_localPlayer = p;
    if (p)
        p->onBecameLocalPlayer();
    return p;
}

void PlayerManager::setLocalPlayer(world::IPlayer* player)
{
    if (player)
        player->onBecameLocalPlayer();
    m_localPlayer = player;
}

const PlayerManager::PlayerList& PlayerManager::getPlayersOfTeam(int team)
{
    m_filtered.clear();
    for (world::IPlayer* p : m_players)
        if (p->getTeam() == team)
            m_filtered.push_back(p);
    return m_filtered;
}

namespace {

// A candidate's keys and connection time.
struct PlayerOrderKeys {
    world::IPlayer::ScoreKeys keys;
    // Also the bound a scan starts from: a candidate that ties with the bounds on the other keys
    // needs a later time than this to count as better.
    float connectTime = 999999.0f;
};

// Score order: higher score, higher skill score, fewer deaths, later
// connection.
bool playerScoreBetter(const PlayerOrderKeys& a, const PlayerOrderKeys& b)
{
    // Equal scores of 20 with skill scores 8 and 5 put the 8 first; if those tie too, 2 deaths
    // come before 3. Players equal in all four keys are not better than each other, which keeps
    // their source order.
    if (a.keys.score != b.keys.score)
        return a.keys.score > b.keys.score;
    if (a.keys.skillScore != b.keys.skillScore)
        return a.keys.skillScore > b.keys.skillScore;
    if (a.keys.deaths != b.keys.deaths)
        return a.keys.deaths < b.keys.deaths;
    return a.connectTime > b.connectTime;
}

// Rank order: higher rank as an unsigned number (so an unset rank -1 comes
// first), higher score, lower skill score, fewer deaths, later connection.
bool playerRankBetter(const PlayerOrderKeys& a, const PlayerOrderKeys& b)
{
    // The conversion turns -1 into 4294967295, above any other rank.
    const auto rankA = static_cast<std::uint32_t>(a.keys.rank);
    const auto rankB = static_cast<std::uint32_t>(b.keys.rank);
    if (rankA != rankB)
        return rankA > rankB;
    if (a.keys.score != b.keys.score)
        return a.keys.score > b.keys.score;
    if (a.keys.skillScore != b.keys.skillScore)
        return a.keys.skillScore < b.keys.skillScore;
    if (a.keys.deaths != b.keys.deaths)
        return a.keys.deaths < b.keys.deaths;
    return a.connectTime > b.connectTime;
}

} // namespace

// Repeated selection: each scan keeps the first strictly better candidate
// (ties keep source order) starting from fixed bounds; a scan that finds
// nothing better than the bounds ends the list.
const PlayerManager::PlayerList& PlayerManager::orderPlayers(const PlayerList& source, bool byRank)
{
    // The copy protects the scan from changes to the source, which may be a shared buffer,
    // including m_ordered that the next line empties.
    const PlayerList copy = source;
    m_ordered.clear();
    std::vector<bool> taken(copy.size(), false);
    while (m_ordered.size() < copy.size()) {
        PlayerOrderKeys best;
        best.keys.score = -999999;
        best.keys.skillScore = -999999;
        best.keys.deaths = 999999;
        // Ranks compare as unsigned, so 0 is the lowest bound; a player of rank 0 ties with it and
        // gets in by a score above -999999.
        best.keys.rank = 0;
        int bestIndex = -1;
        for (std::size_t i = 0; i < copy.size(); ++i) {
            if (taken[i])
                continue;
            PlayerOrderKeys candidate;
            // Keys are read again in every scan, so the cost grows with the square of the player
            // count.
            candidate.keys = copy[i]->getScoreKeys();
            candidate.connectTime = copy[i]->getConnectTime();
            if (byRank ? playerRankBetter(candidate, best) : playerScoreBetter(candidate, best)) {
                best = candidate;
                bestIndex = static_cast<int>(i);
            }
        }
        // Stopping here prevents an endless loop when the remaining players do not beat the
        // bounds; the result is then shorter than the source.
        if (bestIndex < 0)
            break;
        taken[static_cast<std::size_t>(bestIndex)] = true;
        m_ordered.push_back(copy[static_cast<std::size_t>(bestIndex)]);
    }
    return m_ordered;
}

const PlayerManager::PlayerList& PlayerManager::getPlayersOfTeamByScore(int team)
{
    // Uses both shared buffers: the filter fills m_filtered, and orderPlayers copies it before it
    // writes m_ordered.
    return orderPlayers(getPlayersOfTeam(team), false);
}

const PlayerManager::PlayerList& PlayerManager::getPlayersByScore()
{
    return orderPlayers(m_players, false);
}

const PlayerManager::PlayerList& PlayerManager::getPlayersOfTeamByRank(int team)
{
    return orderPlayers(getPlayersOfTeam(team), true);
}

const PlayerManager::PlayerList& PlayerManager::getPlayersByRank()
{
    return orderPlayers(m_players, true);
}

const PlayerManager::PlayerList& PlayerManager::getPlayersInSquad(int team, int squad)
{
    m_filtered.clear();
    // The commander is left out here but not in countSquadMembers, so the list can be shorter than
    // that count.
    for (world::IPlayer* p : m_players)
        if (p->getTeam() == team && p->getSquadId() == squad && !p->isCommander())
            m_filtered.push_back(p);
    return m_filtered;
}

const PlayerManager::PlayerList& PlayerManager::getPlayersInSquadByScore(int team, int squad)
{
    return orderPlayers(getPlayersInSquad(team, squad), false);
}

const PlayerManager::PlayerList& PlayerManager::getPlayersInSquadByRank(int team, int squad)
{
    return orderPlayers(getPlayersInSquad(team, squad), true);
}

const PlayerManager::PlayerList& PlayerManager::getSquadLeaders(int team)
{
    m_filtered.clear();
    for (world::IPlayer* p : m_players)
        if (p->getTeam() == team && p->isSquadLeader())
            m_filtered.push_back(p);
    return m_filtered;
}

void PlayerManager::registerPlayerClass(int classId, const std::string& name)
{
    // Registering an id again replaces its name.
    m_classes[classId] = name;
}

void PlayerManager::listPlayerClasses(std::vector<std::pair<int, std::string>>& out)
{
    // Appends to what out already holds.
    for (const auto& [id, name] : m_classes)
        out.emplace_back(id, name);
}

std::string PlayerManager::getPlayerClassName(int classId)
{
    const auto it = m_classes.find(classId);
    return it == m_classes.end() ? std::string("UnknownPlayerClass") : it->second;
}

world::IPlayer* PlayerManager::createPlayer(const std::string& className, const std::string& name, int index)
{
    // The first registered class whose name begins with the text is taken, without regard to case,
    // so "standard" is enough for "StandardPlayer" and an empty text takes the first class.
    for (const auto& [id, registered] : m_classes)
        if (playerNameStartsWith(registered, className))
            return createPlayerOfClass(id, name, index);
    return nullptr;
}

world::IPlayer* PlayerManager::makePlayerObject(int index)
{
    core::ClassManager* classes = core::g_classManager;
    if (!classes)
        return nullptr;
    // The object is requested by its player interface id because the untyped result is cast
    // straight to that interface.
    auto* player = static_cast<world::IPlayer*>(classes->createObject(kClassIdStandardPlayer, world::kIdPlayer));
    if (!player)
        return nullptr;
    // A fresh player takes the index it is created for; then it gets its
    // AI player.
    player->setIndex(index);
    // The event goes out before the name is set and the player is added, so a handler running at
    // once can read the index but cannot yet find the player in the manager.
    postAIEventWhileRegistered(ai::AIEPlayerCreated, player);
    return player;
}

// The class id has no effect: every class yields the standard player object from makePlayerObject.
// Null means a taken index, a taken name or a failed creation.
world::IPlayer* PlayerManager::createPlayerOfClass(int, const std::string& name, int index)
{
    if (index < 0) {
        // A negative index asks for the lowest free one: with 0, 1 and 3 in use the loop stops at
        // 2.
        index = 0;
        while (getPlayer(index))
            ++index;
    } else if (getPlayer(index)) {
        return nullptr;
    }
    // Names must be unique apart from case. The check comes before the object is made, so a
    // refusal has nothing to undo.
    if (getPlayerByName(name)) {
        m_activePlayer = nullptr;
        return nullptr;
    }
    world::IPlayer* player = makePlayerObject(index);
    if (!player) {
        m_activePlayer = nullptr;
        return nullptr;
    }
    // The name has to be set before addPlayer, which files the player under the name it has at
    // that moment.
    player->setName(name);
    addPlayer(player);
    return player;
}

bool PlayerManager::saveAll(const std::string& fileName)
{
    return world::savePlayersFile(*this, fileName);
}

int PlayerManager::countHumanPlayers()
{
    int n = 0;
    for (world::IPlayer* p : m_players)
        if (!playerIsAi(p))
            ++n;
    return n;
}

int PlayerManager::countConnectedHumanPlayers()
{
    int n = 0;
    for (world::IPlayer* p : m_players)
        if (p->isConnected() && !playerIsAi(p))
            ++n;
    return n;
}

int PlayerManager::countPlayersOfTeam(int team)
{
    int n = 0;
    for (world::IPlayer* p : m_players)
        if (p->getTeam() == team)
            ++n;
    return n;
}

int PlayerManager::countSquadMembersOfTeam(int team)
{
    int n = 0;
    // Squad id 0 counts as being in no squad.
    for (world::IPlayer* p : m_players)
        if (p->getTeam() == team && p->getSquadId() != 0)
            ++n;
    return n;
}

int PlayerManager::countSquadMembers(int team, int squad)
{
    int n = 0;
    for (world::IPlayer* p : m_players)
        if (p->getTeam() == team && p->getSquadId() == squad)
            ++n;
    return n;
}

const PlayerManager::PlayerList& PlayerManager::getPlayersInvitedToSquad(int team, int squad)
{
    m_filtered.clear();
    // Players already in the squad are skipped even if an invitation to it is still set.
    for (world::IPlayer* p : m_players)
        if (p->getTeam() == team && p->getSquadId() != squad && p->isInvitedToSquad(squad))
            m_filtered.push_back(p);
    return m_filtered;
}

int PlayerManager::countSquads(int team)
{
    int n = 0;
    // Only squads 1 to 9 are looked at, and gaps do not matter: members in squads 2 and 5 give 2.
    for (int squad = 1; squad <= 9; ++squad)
        if (countSquadMembers(team, squad) > 0)
            ++n;
    return n;
}

// Picks the team for the next player so that the sizes approach the ratio w1 to w2. The weights
// become shares of 1, and the team further above its share loses. With equal weights and 3 against
// 2 players, d1 is 0.1 and d2 is -0.1, so the answer is 2.
int PlayerManager::teamBalanceByWeights(float w1, float w2)
{
    const int c1 = countPlayersOfTeam(1);
    const int c2 = countPlayersOfTeam(2);
    const float total = static_cast<float>(c1 + c2);
    const float s1 = w1 / (w1 + w2);
    const float s2 = w2 / (w1 + w2);
    if (total > 0.0f) {
        const float d1 = static_cast<float>(c1) / total - s1;
        const float d2 = static_cast<float>(c2) / total - s2;
        if (d1 > d2)
            return 2;
        if (d1 < d2)
            return 1;
    }
    // Reached on an empty server or when both teams match their shares. Each placement is tried
    // and the one with the smaller imbalance wins: at weights 3 and 1 with 3 and 1 players,
    // joining team 1 gives 0.1 and team 2 gives 0.3, so the answer is 1.
    const float t1 = total + 1.0f;
    const float j1 = std::fabs((static_cast<float>(c1) + 1.0f) / t1 - s1 - (static_cast<float>(c2) / t1 - s2));
    const float j2 = std::fabs(static_cast<float>(c1) / t1 - s1 - ((static_cast<float>(c2) + 1.0f) / t1 - s2));
    if (j1 < j2)
        return 1;
    if (j1 > j2)
        return 2;
    // A full tie, such as equal weights with no players, is drawn at random: low bit 0 gives team
    // 1, low bit 1 gives team 2.
    return (playerManagerRandom() & 1) + 1;
}

// The ratio scales team 2's count before the comparison. At 200 percent, 5 against 3 compares 6
// with 5 and gives team 1; at 100 percent, equal teams give team 2.
int PlayerManager::teamBalance()
{
    const ServerSettings& settings = g_serverSettings ? *g_serverSettings : serverSettings();
    const float ratio = settings.getTeamRatioPercent() * 0.01f;
    const int c1 = countPlayersOfTeam(1);
    const int c2 = countPlayersOfTeam(2);
    // Without players the comparison below would be 0 against 0 and give team 2 at any ratio, so
    // here the ratio itself decides.
    if (c1 + c2 == 0)
        return ratio > 1.0f ? 1 : 2;
    return static_cast<float>(c2) * ratio > static_cast<float>(c1) ? 1 : 2;
}

// Takes the player out of play without deleting it or telling the name-tag manager. Its entry in
// m_names stays, so nobody else can take the name before it resumes.
bool PlayerManager::suspendPlayer(int index)
{
    world::IPlayer* p = getPlayer(index);
    if (!p || std::find(m_players.begin(), m_players.end(), p) == m_players.end())
        return false;
    playerListRemove(m_players, p);
    const auto it = m_byIndex.find(index);
    if (it == m_byIndex.end())
        return false;
    m_byIndex.erase(it);
    if (m_localPlayer == p)
        m_localPlayer = nullptr;
    return m_suspended.emplace(index, p).second;
}

bool PlayerManager::resumePlayer(int index)
{
    const auto it = m_suspended.find(index);
    if (it == m_suspended.end())
        return false;
    world::IPlayer* p = it->second;
    // The player rejoins at the end of the list, so its place among ties in the orderings can
    // change.
    m_players.push_back(p);
    m_byIndex.emplace(p->getIndex(), p);
    m_suspended.erase(it);
    // Only a player that is neither a network player nor AI becomes local again, and
    // onBecameLocalPlayer is not called for it.
    if (!p->hasFlags({world::PFIsNetwork, 0}) && !playerIsAi(p))
        m_localPlayer = p;
    return true;
}

bool PlayerManager::renamePlayer(world::IPlayer* player, const std::string& newName)
{
    // The lookup ignores case and also finds the player itself, so a change from "bob" to "Bob" is
    // refused.
    if (!player || getPlayerByName(newName))
        return false;
    const auto it = m_names.find(playerNameKey(player->getName()));
    if (it == m_names.end())
        return false;
    // The old entry goes before setName, because its key comes from the old name, which is lost
    // afterwards.
    m_names.erase(it);
    player->setName(newName);
    m_names.emplace(playerNameKey(newName), player);
    if (g_nametagManager)
        g_nametagManager->playerRenamed(player);
    return true;
}

// Such a player gets no name and enters neither map, so only getAutoControllerPlayer finds it by
// index.
world::IPlayer* PlayerManager::createAutoControllerPlayer(int index)
{
    world::IPlayer* player = makePlayerObject(index);
    if (!player) {
        m_activePlayer = nullptr;
        return nullptr;
    }
    addAutoControllerPlayer(player);
    return player;
}

world::IPlayer* PlayerManager::getAutoControllerPlayer(int index) const
{
    for (world::IPlayer* player : m_autoControllers)
        if (player->getIndex() == index)
            return player;
    return nullptr;
}

int PlayerManager::nextAutoControllerIndex() const
{
    // Numbering starts at 256 and takes the first gap: with 256 and 258 in use the result is 257.
    // Only the auto-controller list is checked.
    int index = 256;
    while (getAutoControllerPlayer(index))
        ++index;
    return index;
}

void PlayerManager::addAutoControllerPlayer(world::IPlayer* player)
{
    m_autoControllers.push_back(player);
}

void PlayerManager::removeAutoControllerPlayer(world::IPlayer* player)
{
    playerListRemove(m_autoControllers, player);
}

void PlayerManager::getRemotePlayerIndices(std::vector<int>& out)
{
    // Appends the indexes without clearing out first.
    for (world::IPlayer* p : m_players)
        if (p->hasFlags({world::PFIsNetwork, 0}))
            out.push_back(p->getIndex());
}

// Null until a manager is constructed, and again once the published one is destroyed.
PlayerManager* getPlayerManager()
{
    // Only this class publishes itself as the players service.
    return static_cast<PlayerManager*>(net::netServices().players);
}

void* createPlayerManagerObject(int interfaceId, core::IRefCounted* outer)
{
    // Being part of an outer object is not supported, so such a request gets null before anything
    // is made; constructing a manager would already publish it.
    if (outer)
        return nullptr;
    return core::queryNewObject(new PlayerManager(), interfaceId);
}

} // namespace game
