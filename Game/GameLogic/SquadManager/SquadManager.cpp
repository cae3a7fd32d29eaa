/*
 * Keeps the squads of both teams and carries out the rules for founding, joining, leaving and
 * leading them. The constructor makes the squads; founding one resets and renames an empty squad.
 * joinSquad checks the player, addMember first takes them out of the old squad through leaveSquad
 * and removeMember, and setSquadLeader runs when the lead passes on. Members hear of changes by
 * notice, scripts by event and the AI through its courier. Where a method takes fromNetwork, true
 * applies a change already decided elsewhere, without broadcasting it again.
 */
#include "Game/GameLogic/SquadManager/SquadManager.h"

#include "Core/EventManager.h"
#include "Game/Common/IPythonHost.h"
#include "Game/Common/PostRemoteEvent.h"
#include "Game/Common/RoundEventSupport.h"
#include "Game/Common/SquadEvents.h"
#include "Game/Common/SquadManagementEvents.h"
#include "AI/Interface/IAIEventCourier.h"
#include "Game/Common/AIEvents.h"
#include "Game/Common/ISpawnManager.h"
#include "Game/Common/IGameServer.h"
#include "Game/ServerSettings/IGameSettings.h"
#include "Scene/Object/IPlayer.h"
#include "Scene/Object/IPlayerManager.h"
#include "Scene/Object/ISoldier.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace game {

// The index is the squad id. sendSquadState takes a name that differs from its entry here as a
// changed one, so both ends of a connection need the same table.
const char* const kSquadNames[kSquadNameCount] = {
    "Unassigned", "Alpha", "Bravo",   "Charlie", "Delta",   "Echo",   "Foxtrot", "Gamma",   "Hotel",
    "India",      "Juliet", "Kilo",   "Lima",    "Mike",    "November", "Oscar", "Papa",    "Quebec",
    "Romeo",      "Sierra", "Tango",  "Uniform", "Victor",  "Whiskey", "Xray",   "Yankee",  "Zulu",
};

namespace {

constexpr int kSquadScriptChangedSquad = 9;
constexpr int kSquadScriptChangedLeader = 11;

// Squad notices (engine events of channel 2).
enum SquadNotice {
    SNSquadFull = 11,
    SNSquadPrivate = 12,
    SNSquadFounded = 14,
    SNNameInUse = 15,
    SNInvited = 16,
    SNAskedToJoin = 17,
    SNMemberKicked = 20,
    SNMemberLeft = 21,
    SNMemberJoined = 22,
    SNNewLeader = 24,
    SNLedByAi = 36,
    SNSquadBar = 86,
};

constexpr int kSquadNoticeChannel = 2;

// Folds only the ASCII letters, so the locale plays no part and other bytes must match exactly.
// "Alpha" equals "ALPHA": 'L' is 76 and becomes 108, the code of 'l'.
bool squadNamesEqualIgnoringCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; };
        if (lower(static_cast<unsigned char>(a[i])) != lower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

// A notice posted on this machine's event manager, with a copy of its
// payload (at most 16 bytes).
void postSquadNoticeHere(int noticeId, const void* payload, int length)
{
    std::uint8_t copy[16] = {};
    if (payload && length > 0)
        std::memcpy(copy, payload, static_cast<std::size_t>(std::min(length, 16)));
    // A length of 0 is passed on as a null payload; a positive length with a null payload gives
    // zero bytes.
    postLocalNotice(kSquadNoticeChannel, noticeId, length > 0 ? copy : nullptr);
}

// Asked once, in the manager's constructor. Each squad keeps the answer for its lifetime, so a
// later change of the ranked setting does not reach it. Without settings the bars are off.
bool squadBarsEnabled()
{
    const IGameSettings* settings = findGameSettings();
    return settings && settings->getRanked();
}

} // namespace

SquadManager* findSquadManager()
{
    // Gives null when no manager is set and also when the one set is not a SquadManager.
    return dynamic_cast<SquadManager*>(g_squadManager);
}

SquadManager::SquadManager(bool deciding) : m_decides(deciding)
{
    const bool bars = squadBarsEnabled();
    for (int team : {1, 2}) {
        // The squads made below keep a reference to this record, so it must stay in place for as
        // long as they live.
        SquadTeam& record = m_teams[team];
        record.team = team;
        for (int i = 0; i < kSquadsPerTeam; ++i) {
            // Ids have to run from 0 to kSquadsPerTeam - 1: they index kSquadNames, and loops such
            // as the one in sendSquadState count through that range.
            const int id = ++record.lastSquadId;
            // A server's squads each get a spawn group for their leader's
            // spawn points.
            const int group = g_spawnManager && decides() ? g_spawnManager->createSquadSpawnGroup(team, id) : -1;
            auto squad = std::make_unique<Squad>(*this, record, id, kSquadNames[id], bars, group);
            // squadsById owns the squad and squadsInOrder only points to it in order of creation.
            // The pointer must be taken before the move, which leaves the local unique_ptr empty.
            record.squadsInOrder.push_back(squad.get());
            record.squadsById[id] = std::move(squad);
        }
    }
}

SquadManager::~SquadManager() = default;

int SquadManager::addRef()
{
    return ++m_refCount;
}

int SquadManager::getRefCount()
{
    return m_refCount;
}

int SquadManager::release()
{
    // The count is kept in a local because m_refCount is gone once the object has deleted itself.
    const int count = --m_refCount;
    if (count == 0)
        delete this;
    return count;
}

void* SquadManager::queryInterface(int interfaceId)
{
    // The cast to ISquadManager comes before the conversion to void*, so that the caller can turn
    // the pointer back into that interface. No reference is added for the caller.
    if (interfaceId == core::kIdRefCounted || interfaceId == kIdSquadManager)
        return static_cast<ISquadManager*>(this);
    return nullptr;
}

world::IPlayer* SquadManager::findPlayer(int playerIndex)
{
    world::IPlayerManager* players = world::g_playerManager;
    // A negative index gives null, so callers can pass the -1 of a squad without a leader straight
    // in.
    return players && playerIndex >= 0 ? players->getPlayer(playerIndex) : nullptr;
}

bool SquadManager::isAiPlayer(world::IPlayer* player)
{
    return player && player->hasFlags({world::PFIsAi, 0});
}

SquadTeam* SquadManager::getTeamRecord(int team)
{
    auto it = m_teams.find(team);
    return it == m_teams.end() ? nullptr : &it->second;
}

Squad* SquadManager::getSquad(int team, int squadId)
{
    SquadTeam* record = getTeamRecord(team);
    if (!record)
        return nullptr;
    auto it = record->squadsById.find(squadId);
    return it == record->squadsById.end() ? nullptr : it->second.get();
}

// ------------------------------------------------------------------ notices

void SquadManager::sendNotice(int playerIndex, int noticeId, const void* payload, int length)
{
    if (playerIndex == kServerSender) {
        // This machine's own player hears it from the local event manager.
        postSquadNoticeHere(noticeId, payload, length);
        return;
    }
    // Without server services the notice is dropped, and the caller is not told.
    if (IGameServerServices* services = getGameServerServices())
        sendRemoteNotice(*services, playerIndex, kSquadNoticeChannel, noticeId, payload, length, false);
}

void SquadManager::sendNoticeToMembers(const Squad& squad, int noticeId, const void* payload, int length)
{
    // A copy: a notice handled here may change the members.
    const std::set<int> members = squad.getMembers();
    for (int member : members)
        if (findPlayer(member))
            sendNotice(member, noticeId, payload, length);
}

void SquadManager::broadcastNotice(int noticeId, const void* payload, int length, bool alsoHere)
{
    if (IGameServerServices* services = getGameServerServices()) {
        auto* event = new PostRemoteEvent(kSquadNoticeChannel, noticeId, false, payload, length, 0.0f);
        services->sendEventToAll(event);
        event->release();
    }
    if (alsoHere)
        postSquadNoticeHere(noticeId, payload, length);
}

void SquadManager::sendSquadBarNotice(const Squad& squad, int flag, double value)
{
    // The squad calls this without asking who decides, so the check here is what keeps a client's
    // squads from sending bar notices.
    if (!decides())
        return;
    // A 32-bit flag, then the double, little-endian.
    std::uint8_t payload[12];
    // From the callers, flag 1 goes with the current value and flag 0 with the maximum. Shifting
    // instead of copying the bytes keeps the layout the same on any host: a maximum of 100.0 has
    // the bits 0x4059000000000000 and is sent as four zero bytes, six more zero bytes, then 59 40.
    const auto f = static_cast<std::uint32_t>(flag);
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    for (int i = 0; i < 4; ++i)
        payload[i] = static_cast<std::uint8_t>(f >> (8 * i));
    for (int i = 0; i < 8; ++i)
        payload[4 + i] = static_cast<std::uint8_t>(bits >> (8 * i));
    sendNoticeToMembers(squad, SNSquadBar, payload, sizeof payload);
}

// Takes over the caller's reference and gives it up even when there is no server to send through,
// so callers can pass a new event directly.
void SquadManager::broadcastEvent(NetworkEvent* event)
{
    if (IGameServerServices* services = getGameServerServices())
        services->sendEventToAll(event);
    event->release();
}

// ------------------------------------------------------------ squad state

void SquadManager::reset()
{
    // Uses dropOrders and not resetSquad, so squads keep their names, members, leaders and
    // privacy; the commander, the applicants, the orders and the bar start afresh.
    for (auto& [team, record] : m_teams) {
        assignCommander(team, -1);
        record.offeredApplicant = -1;
        record.applicants.clear();
        for (Squad* squad : record.squadsInOrder)
            dropOrders(*squad);
    }
}

void SquadManager::restoreSpawnGroups()
{
    ISpawnManager* spawns = g_spawnManager;
    if (!spawns)
        return;
    for (auto& [team, record] : m_teams)
        for (Squad* squad : record.squadsInOrder)
            if (squad->getSpawnGroup() != -1)
                spawns->restoreSquadSpawnGroup(squad->getSpawnGroup(), squad->getSquadId(), team);
}

void SquadManager::sendSquadState(int playerIndex)
{
    IGameServerServices* services = getGameServerServices();
    if (!services)
        return;
    for (int id = 0; id < kSquadsPerTeam; ++id) {
        for (int team : {1, 2}) {
            Squad* squad = getSquad(team, id);
            if (!squad)
                continue;
            // Only what differs from a freshly built squad is sent: a changed name here, privacy
            // below. A squad with its table name that is open to all costs no event.
            if (squad->getName() != kSquadNames[id]) {
                auto* event = new ChangeSquadNameEvent(team, id, squad->getLeader(), squad->getName());
                services->sendEventToConnectedPlayer(event, playerIndex);
                event->release();
            }
            // Must follow the name event. Applying a name from the network runs resetSquad, which
            // makes the squad public, so a privacy event sent first would be undone.
            if (squad->isPrivate()) {
                auto* event = new SetPrivateSquadEvent(team, id, true);
                services->sendEventToConnectedPlayer(event, playerIndex);
                event->release();
            }
        }
    }
}

void SquadManager::dropOrders(Squad& squad)
{
    const int team = squad.getTeam(), id = squad.getSquadId();
    // The final true matters on a client, where ClientSquadManager's override would otherwise send
    // the server one request per slot instead of clearing the local state.
    setOrderAccepted(team, id, false, SOKCommander, 0, true);
    setOrderAccepted(team, id, false, SOKSquadLeader, 0, true);
    for (int slot = 0; slot < kSquadMarkerSlots; ++slot)
        setOrderAccepted(team, id, false, SOKCommanderMarker, slot, true);
    squad.resetSquadBar();
}

void SquadManager::resetSquad(int team, int squadId)
{
    Squad* squad = getSquad(team, squadId);
    if (!squad)
        return;
    // Comes before the members are cleared, because resetting the bar sends its notice to those
    // still in the set. The name is left alone, so an emptied squad keeps the last one it had.
    dropOrders(*squad);
    squad->setLeader(-1);
    squad->setPrivate(false);
    squad->members().clear();
}

// ------------------------------------------------------- founding, privacy

bool SquadManager::changeSquadName(int team, int squadId, int playerIndex, const std::string& name, bool fromNetwork)
{
    Squad* squad = getSquad(team, squadId);
    // Only an empty squad can be founded, and never squad 0, which holds the unassigned players.
    if (squadId == 0 || !squad || !squad->getMembers().empty())
        return false;
    // Cut before the comparison, so two names that differ only beyond the limit count as the same.
    const std::string kept = name.substr(0, ChangeSquadNameEvent::kMaxNameLength);
    if (!fromNetwork) {
        SquadTeam& record = *getTeamRecord(team);
        for (int other = 0; other < kSquadsPerTeam; ++other) {
            Squad* rival = record.squadsById.count(other) ? record.squadsById[other].get() : nullptr;
            // An abandoned squad still carries its old name; having no leader is what frees that
            // name for others. The payload below is the id of the squad that holds it.
            if (rival && rival != squad && rival->getLeader() != -1 &&
                squadNamesEqualIgnoringCase(rival->getName(), kept)) {
                const std::int32_t payload = other;
                sendNotice(playerIndex, SNNameInUse, &payload, sizeof payload);
                return false;
            }
        }
    }
    resetSquad(team, squadId);
    squad->setName(kept);
    if (fromNetwork)
        return true;
    // joinSquad can still refuse, for instance when the founder is man down. The name is then not
    // broadcast and no founding notice goes out.
    if (!joinSquad(team, squadId, playerIndex))
        return false;
    broadcastEvent(new ChangeSquadNameEvent(team, squadId, playerIndex, kept));
    const std::int32_t payload = squadId;
    sendNotice(playerIndex, SNSquadFounded, &payload, sizeof payload);
    return true;
}

bool SquadManager::setSquadPrivate(int team, int squadId, bool isPrivate, bool fromNetwork)
{
    Squad* squad = getSquad(team, squadId);
    if (squadId == 0 || !squad)
        return false;
    squad->setPrivate(isPrivate);
    if (!fromNetwork)
        broadcastEvent(new SetPrivateSquadEvent(team, squadId, isPrivate));
    return true;
}

bool SquadManager::invite(int team, int squadId, int playerIndex, bool invited, bool fromNetwork)
{
    world::IPlayer* player = findPlayer(playerIndex);
    if (!player || player->getTeam() != team || !getSquad(team, squadId))
        return false;
    // The player is asked squad by squad and the answers are packed into one bit per id, which
    // leaves room for ids up to 31. Invitations to squads 1 and 3 give 2 + 8 = 10; adding squad 2
    // gives 14, and then withdrawing squad 3 gives 6.
    std::uint32_t mask = 0;
    for (int s = 0; s < kSquadsPerTeam; ++s)
        if (player->isInvitedToSquad(s))
            mask |= 1u << s;
    if (invited)
        mask |= 1u << squadId;
    else
        mask &= ~(1u << squadId);
    player->setSquadInvites(mask);
    if (invited && !fromNetwork) {
        const std::int32_t payload = squadId;
        sendNotice(playerIndex, SNInvited, &payload, sizeof payload);
    }
    return true;
}

// ------------------------------------------------------- joining, leaving

bool SquadManager::joinSquad(int team, int squadId, int playerIndex)
{
    world::IPlayer* player = findPlayer(playerIndex);
    SquadTeam* record = getTeamRecord(team);
    Squad* squad = getSquad(team, squadId);
    // Squad 0 only collects the players who left a squad: nobody joins (and
    // so leads) it.
    if (!player || !record || !squad || squadId == 0 || record->team != player->getTeam())
        return false;
    const bool ai = isAiPlayer(player);
    // A human who has died once must be alive to join; nobody joins while
    // man down.
    if ((!ai && player->getScoreKeys().deaths >= 1 && !player->isAlive()) || player->isManDown())
        return false;
    // Counted from the players' own team and squad id, not from the squad's member set.
    int count = 0;
    if (world::IPlayerManager* players = world::g_playerManager)
        for (world::IPlayer* other : players->getPlayers())
            if (other && other->getTeam() == team && other->getSquadId() == squadId)
                ++count;
    const std::int32_t squadPayload = squadId;
    if (count >= kMaxSquadMembers) {
        sendNotice(playerIndex, SNSquadFull, &squadPayload, sizeof squadPayload);
        return false;
    }
    // An empty squad lets the player in even if it is private, since nobody is there to invite
    // them.
    if (!squad->isPrivate() || player->isInvitedToSquad(squadId) || squad->getMembers().empty()) {
        // Joining a squad costs a commander the command, which is given up before the member is
        // added.
        if (player->isCommander())
            assignCommander(player->getTeam(), -1);
        addMember(*squad, *player);
        return true;
    }
    const std::int32_t playerPayload = playerIndex;
    if (squad->getLeader() >= 0)
        sendNotice(squad->getLeader(), SNAskedToJoin, &playerPayload, sizeof playerPayload);
    sendNotice(playerIndex, SNSquadPrivate, &squadPayload, sizeof squadPayload);
    return false;
}

void SquadManager::addMember(Squad& squad, world::IPlayer& player)
{
    const int index = player.getIndex();
    const int team = squad.getTeam();
    const int squadId = squad.getSquadId();
    // Saved now because leaving sets the player's squad id to 0, while the script event in step 5
    // still has to report the old squad.
    const int oldSquad = player.getSquadId();
    // 1. Out of the squad it is in (for squad 0, out of the unassigned).
    leaveSquad(team, oldSquad, index, false);
    // 2. The first member leads.
    if (squad.getMembers().empty())
        setSquadLeader(team, squadId, index, false);
    // 3.
    player.setSquadId(squadId);
    // The invitation is used up by joining, so coming back to a private squad later takes a new
    // one.
    invite(team, squadId, index, false, true);
    squad.members().insert(index);
    // 4.
    if (decides()) {
        const std::int32_t joiner = index;
        // Sent after the insertion, so the joiner hears it too. The same holds for the bar notices
        // below, which give the newcomer the current value and the maximum.
        sendNoticeToMembers(squad, SNMemberJoined, &joiner, sizeof joiner);
        if (squad.isSquadBarEnabled()) {
            sendSquadBarNotice(squad, 1, squad.getSquadBar());
            sendSquadBarNotice(squad, 0, squad.getSquadBarMaximumValue());
        } else {
            // Every member hears that the bar is off.
            std::uint8_t payload[12] = {};
            // The zeroed first four bytes are flag 0, so -1.0 arrives in the place of the maximum.
            const double off = -1.0;
            std::uint64_t bits;
            std::memcpy(&bits, &off, sizeof bits);
            for (int i = 0; i < 8; ++i)
                payload[4 + i] = static_cast<std::uint8_t>(bits >> (8 * i));
            sendNoticeToMembers(squad, SNSquadBar, payload, sizeof payload);
        }
    }
    // 5.
    dispatchScriptEvent(kSquadScriptChangedSquad, {ScriptValue::player(index), oldSquad, squadId});
    // 6.
    if (ai::IAIEventCourier* courier = runningAIEventCourier()) {
        // The place follows the player index, not the time of joining: if 8 joins 3 and 12, its
        // place is 2 and that of 12 moves to 3.
        courier->onSquadMemberAssigned(index, squad.getPlace(index), squadId);
        world::IPlayer* leader = findPlayer(squad.getLeader());
        if (!isAiPlayer(&player) && isAiPlayer(leader) && squad.getMembers().size() > 1) {
            const std::int32_t joiner = index;
            sendNotice(index, SNLedByAi, &joiner, sizeof joiner);
            postSquadNoticeHere(SNLedByAi, &joiner, sizeof joiner);
        }
    }
}

bool SquadManager::leaveSquad(int team, int squadId, int playerIndex, bool kicked)
{
    Squad* squad = getSquad(team, squadId);
    if (!squad || !squad->hasMember(playerIndex))
        return false;
    // Withdrawn so that a kicked player cannot walk back into a private squad on the old
    // invitation.
    if (kicked)
        invite(team, squadId, playerIndex, false, false);
    removeMember(*squad, playerIndex, false, kicked);
    return true;
}

// quiet holds back only the script event; notices, the change of leader and the calls to the AI
// courier happen regardless. A player who can no longer be found is still erased from the set.
void SquadManager::removeMember(Squad& squad, int playerIndex, bool quiet, bool kicked)
{
    const int team = squad.getTeam();
    const int squadId = squad.getSquadId();
    // Read at the start, because the choice of a successor further down changes the squad's
    // leader.
    const bool wasLeader = squad.getLeader() == playerIndex;
    // 1.
    world::IPlayer* player = findPlayer(playerIndex);
    if (player && player->getSquadId() != 0) {
        if (wasLeader || player->isSquadLeader()) {
            if (decides()) {
                world::IObject* beacon = squad.getBeaconObject();
                IGameServer* game = findGameServer();
                // The beacon object may be a soldier, and that one must not be destroyed along
                // with the beacon.
                if (beacon && game && !world::asSoldier(beacon))
                    game->destroyObject(beacon);
            }
            squad.updateLeaderBeacon(*player, false);
            squad.removeLeaderSpawnPoints(*player);
        }
        player->setSquadId(0);
        player->setIsSquadLeader(false);
        if (Squad* unassigned = getSquad(team, 0))
            if (unassigned != &squad)
                unassigned->members().insert(playerIndex);
    }
    // 2.
    if (decides()) {
        // Goes out before the erase, so the one who leaves or is kicked hears it as well.
        const std::int32_t leaver = playerIndex;
        sendNoticeToMembers(squad, kicked ? SNMemberKicked : SNMemberLeft, &leaver, sizeof leaver);
    }
    // 3.
    squad.members().erase(playerIndex);
    // The set is in ascending order, so the lowest remaining index takes over: when 4 leaves {4,
    // 7, 9}, 7 leads. The erase above has to come first, or the leaver could be chosen again.
    if (wasLeader) {
        if (!squad.getMembers().empty())
            setSquadLeader(team, squadId, *squad.getMembers().begin(), false);
        else
            squad.setLeader(-1);
    }
    // 4.
    if (!quiet)
        dispatchScriptEvent(kSquadScriptChangedSquad, {ScriptValue::player(playerIndex), squadId, 0});
    // 5.
    if (ai::IAIEventCourier* courier = runningAIEventCourier()) {
        // The member has no place in the squad any more.
        courier->onSquadChanged(playerIndex, 0, squadId);
        // With no human left among the members the squad is opened again; this is checked only
        // while the AI courier runs.
        bool human = false;
        for (int member : squad.getMembers())
            if (world::IPlayer* p = findPlayer(member))
                human = human || !isAiPlayer(p);
        if (!human)
            squad.setPrivate(false);
    }
    // 6.
    if (squad.getMembers().empty())
        resetSquad(team, squadId);
}

// ------------------------------------------------------------------ leaders

bool SquadManager::setSquadLeader(int team, int squadId, int playerIndex, bool fromNetwork)
{
    Squad* squad = getSquad(team, squadId);
    if (!squad)
        return false;
    if (!fromNetwork)
        broadcastEvent(new SetSquadLeaderEvent(team, squadId, playerIndex));
    // Orders and bar progress do not outlive a change of leader, not even when the same player is
    // named again.
    dropOrders(*squad);
    const bool server = decides();
    // 1.
    const int oldLeader = squad->getLeader();
    // The old leader is cleared before the new one is set, so naming the current leader again ends
    // with the flag on.
    if (world::IPlayer* old = findPlayer(oldLeader)) {
        old->setIsSquadLeader(false);
        if (server && old->getDefaultVehicle()) {
            squad->updateLeaderBeacon(*old, false);
            squad->removeLeaderSpawnPoints(*old);
        }
    }
    // 2.
    world::IPlayer* leader = findPlayer(playerIndex);
    // An index without a player, such as -1, leaves the squad without a leader, and the method
    // still returns true.
    if (leader) {
        leader->setIsSquadLeader(true);
        leader->setSquadId(squadId);
        squad->setLeader(playerIndex);
        if (server && leader->getDefaultVehicle()) {
            squad->createLeaderSpawnPoint(*leader);
            squad->updateLeaderBeacon(*leader, false);
        }
    } else {
        squad->setLeader(-1);
    }
    // 3.
    if (server) {
        const std::int32_t payload = playerIndex;
        sendNoticeToMembers(*squad, SNNewLeader, &payload, sizeof payload);
    }
    // 4.
    dispatchScriptEvent(kSquadScriptChangedLeader,
                        {squadId, ScriptValue::player(oldLeader), ScriptValue::player(leader ? playerIndex : -1)});
    if (ai::IAIEventCourier* courier = runningAIEventCourier())
        courier->onSquadMemberUpdate(squadId, squad->getPlace(squad->getLeader()));
    return true;
}

int SquadManager::getSquadLeader(int team, int squadId)
{
    Squad* squad = getSquad(team, squadId);
    return squad ? squad->getLeader() : -1;
}

int SquadManager::getFirstSquadId(int team)
{
    SquadTeam* record = getTeamRecord(team);
    return record && !record->squadsInOrder.empty() ? record->squadsInOrder.front()->getSquadId() : -1;
}

bool SquadManager::chooseNewSquadLeader(int team, int squadId, int excluded)
{
    Squad* squad = getSquad(team, squadId);
    if (!squad)
        return false;
    // A human first, an AI player when no human qualifies.
    for (bool allowAi : {false, true}) {
        // Members are tried in ascending index. With AI player 2 and humans 5 and 9, excluding 5
        // picks 9; excluding the only human falls to an AI player on the second pass. If nobody
        // qualifies, the present leader stays and the result is false.
        for (int member : squad->getMembers()) {
            world::IPlayer* p = findPlayer(member);
            if (p && member != excluded && (allowAi || !isAiPlayer(p)))
                return setSquadLeader(team, squadId, member, false);
        }
    }
    return false;
}

} // namespace game
