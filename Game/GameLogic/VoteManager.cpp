/*
 * Runs the votes on map changes, kicks and mutinies: it checks client requests, keeps the ballots
 * in boxes and carries out what passes. handleVoteEvent() filters a request and hands starts and
 * ballots to startOrCast(), which opens a box or adds to it and broadcasts the new counts.
 * update() closes decided boxes, announces the result and then applies it. A map change waits for
 * a delay, and a kick waits in a list until kickListedPlayers() is called. Boxes are timed by the
 * program clock, and one pending level change blocks new starts and ballots.
 */
#include "Game/GameLogic/VoteManager.h"

#include "Core/System.h"
#include "Game/GameLogic/IAdminRoundControl.h"
#include "Game/Common/PlayerReportEvents.h"
#include "Game/Common/ISquadManager.h"
#include "Game/GameLogic/IRoundBans.h"
#include "Game/Common/IGameServer.h"
#include "Game/ServerSettings/IGameSettings.h"
#include "Game/ServerSettings/MapList.h"
#include "Scene/Object/IPlayer.h"
#include "Scene/Object/IPlayerManager.h"

namespace game {

namespace {

// The instance that getInstance() creates and destroyInstance() deletes; g_voteManager instead
// points to the manager constructed last, however it was made.
VoteManager* g_voteManagerInstance = nullptr;

// Votes run on the program clock.
double voteClock()
{
    return core::g_system ? core::g_system->getTime() : 0.0;
}

world::IPlayer* votePlayer(int index)
{
    world::IPlayerManager* players = world::g_playerManager;
    return players ? players->getPlayer(index) : nullptr;
}

bool isVoteAiPlayer(world::IPlayer* player)
{
    return player->hasFlags({world::PFIsAi, 0});
}

bool isVoteLocalPlayer(int index)
{
    world::IPlayerManager* players = world::g_playerManager;
    world::IPlayer* local = players ? players->getLocalPlayer() : nullptr;
    return local && local->getIndex() == index;
}

MapList& voteMapList()
{
    return g_mapList ? *g_mapList : MapList::getInstance();
}

// Sends the event to every ready client, or to one player, and lets go of
// it.
void sendVoteEvent(VoteEvent* event, int playerIndex)
{
    // A negative index means all ready clients. The release below runs even without server
    // services, so callers hand their event over and must not use it afterwards.
    if (IGameServerServices* services = getGameServerServices()) {
        if (playerIndex < 0)
            services->sendEventToReadyClients(event);
        else
            services->sendEventToPlayerAnyState(event, playerIndex);
    }
    event->release();
}

} // namespace

VoteManager::VoteManager()
{
    g_voteManager = this;
}

VoteManager::~VoteManager()
{
    // Cleared only if it still points here, so that destroying an older manager does not
    // unregister a newer one.
    if (g_voteManager == this)
        g_voteManager = nullptr;
}

VoteManager& VoteManager::getInstance()
{
    if (!g_voteManagerInstance)
        g_voteManagerInstance = new VoteManager();
    return *g_voteManagerInstance;
}

VoteManager* VoteManager::existingInstance()
{
    return g_voteManagerInstance;
}

void VoteManager::destroyInstance()
{
    delete g_voteManagerInstance;
    g_voteManagerInstance = nullptr;
}

VoteRecord& VoteManager::getMutinyVote(int team)
{
    // Box 0 takes any team other than 1 and 2. startOrCast() refuses to start a mutiny there, so
    // it never runs a vote and update() can leave it out.
    return m_teamVotes[team == 1 || team == 2 ? team : 0];
}

// Counts human players who take part in votes. A map vote counts all of them; a kick or mutiny
// leaves out the excluded index, and a mutiny also leaves out the other team. The caller chooses
// whom to exclude: the sender for the minimum check, the subject for the votes needed.
int VoteManager::countEligibleVoters(int type, int team, int excluded)
{
    world::IPlayerManager* players = world::g_playerManager;
    if (!players || type < VTMap || type > VTMutiny)
        return 0;
    int count = 0;
    for (world::IPlayer* player : players->getPlayers()) {
        if (isVoteAiPlayer(player) || !player->takesPartInVotes())
            continue;
        if (type != VTMap && player->getIndex() == excluded)
            continue;
        if (type == VTMutiny && player->getTeam() != team)
            continue;
        ++count;
    }
    return count;
}

void VoteManager::handleVoteEvent(int sender, VoteEvent& event)
{
    // A negative index would make sendVoteEvent() broadcast a refusal meant for this sender alone.
    if (sender == -1)
        sender = 255;
    const IGameSettings* settings = findGameSettings();
    // Missing settings do not switch voting off; the default minimum and duration apply then.
    if (settings && !settings->getVotingEnabled())
        return;
    const int type = event.getVoteType();
    const int kind = event.getVoteKind();
    const int subject = event.getSubject();
    const int choice = event.getChoice();
    // Nothing outside the tables reaches the boxes (whoever sent it).
    if (!VoteEvent::isClientRequest(type, kind, choice))
        return;
    world::IPlayer* from = votePlayer(sender);
    const bool isStart = kind == VKStart;
    if (isStart) {
        if (!from)
            return;
        const int minimum = settings ? settings->getMinPlayersForVoting() : kDefaultMinPlayers;
        // The starter of a kick or mutiny is not counted, so a minimum of 3 needs three others.
        // For a map vote he counts if he takes part in votes.
        if (countEligibleVoters(type, from->getTeam(), sender) < minimum) {
            // This goes to all ready clients, unlike the refusals below, which only the sender
            // gets.
            broadcast(VoteEvent::make(type, VKTooFewPlayers, subject, sender, 0, 0, 0, 0, 0.0f));
            return;
        }
    }
    switch (type) {
    case VTNone:
        if (kind == VKParticipation) {
            if (!from)
                return;
            // Choice 0 means taking part and any other value staying out. The change is broadcast
            // with the sender as its subject.
            from->setTakesPartInVotes(choice == 0);
            broadcast(VoteEvent::make(VTNone, VKParticipation, sender, sender, choice, 0, 0, 0, 0.0f));
        } else if (kind == VKStateRequest) {
            sendVoteState(sender);
        }
        return;
    case VTMap: {
        const MapList& maps = voteMapList();
        // Applies to ballots as well as starts: the map must be in the list and must not be the
        // one being played.
        if (!maps.getMap(subject) || subject == maps.getCurrentIndex())
            return;
        break;
    }
    case VTKick: {
        if (isStart) {
            world::IPlayer* target = votePlayer(subject);
            if (!target || isVoteLocalPlayer(subject) || isVoteAiPlayer(target))
                return;
        }
        // A ballot on a running vote whose subject left still counts: the
        // vote decides whether his address stays out.
        if (!isStart && m_kickVote.isActive() && m_kickVote.hasSubjectLeft() && m_kickVote.getSubject() == subject)
            break;
        IGameServerServices* services = getGameServerServices();
        // Ballots pass this test too, unless the branch above has recognised a subject who left.
        if (!services || services->getConnectionState(subject) != 4) {
            sendRefusal(VKSubjectNotPlaying, type, subject, sender);
            return;
        }
        break;
    }
    case VTMutiny:
        if (isStart) {
            world::IPlayer* target = votePlayer(subject);
            if (!target || !from || target->getTeam() != from->getTeam())
                return;
        }
        break;
    default:
        return;
    }
    // A start counts as a Yes from the sender, whatever choice the event carried.
    startOrCast(type, isStart, sender, subject, isStart ? VCYes : choice, from ? from->getTeam() : -1);
}

// Opens a vote or adds a ballot to a running one, then broadcasts the counts. A starter's own
// ballot takes the same path as the others, through castVote(). Refusals for a busy state are
// answered; the other rejected requests are dropped silently.
void VoteManager::startOrCast(int type, bool isStart, int voter, int subject, int choice, int team)
{
    if (!votePlayer(voter))
        return;
    VoteRecord& box = type == VTKick ? m_kickVote : type == VTMutiny ? getMutinyVote(team) : m_mapVote;
    // A passed map vote is waiting for its level change, so neither new votes nor further ballots
    // are taken.
    if (m_levelChangePending) {
        sendRefusal(VKBusy, type, subject, voter);
        return;
    }
    const double now = voteClock();
    if (isStart) {
        bool blocked;
        // A mutiny is held up only by one in the same team, so both teams can run theirs at once,
        // even beside a map vote. A map or kick vote needs all boxes idle.
        if (type == VTMutiny)
            blocked = (team != 1 && team != 2) || box.isRunning(now);
        else
            blocked = m_kickVote.isRunning(now) || m_mapVote.isRunning(now) || m_teamVotes[1].isRunning(now) ||
                      m_teamVotes[2].isRunning(now);
        if (blocked) {
            sendRefusal(VKBusy, type, subject, voter);
            return;
        }
    }
    // A ballot counts only for the vote it names: naming another subject,
    // the subject of a kick or mutiny could vote on himself.
    if (!isStart && box.isRunning(now) && box.getSubject() != subject)
        return;
    // Also stops a player from starting a kick or mutiny against himself.
    if ((type == VTKick || type == VTMutiny) && voter == subject)
        return;
    // -1 means no ballot yet. A second ballot is dropped, and so is one that follows the
    // abstention sendVoteState() records.
    if (box.getChoice(voter) != -1)
        return;
    bool started = false;
    int duration = 0;
    if (!box.isRunning(now)) {
        // Only a start request opens a vote: a ballot for a box that runs
        // no vote would otherwise open one past the player count and the
        // checks of a start.
        if (!isStart)
            return;
        // Counted once, at the start, without the subject of a kick or mutiny, who may not vote.
        const int eligible = countEligibleVoters(type, team, subject);
        std::string address;
        if (type == VTKick) {
            // Fetched while the subject is still connected, because banForRound() needs the
            // address even if he leaves before the vote ends.
            if (IGameServerServices* services = getGameServerServices())
                services->getPlayerAddress(subject, address);
        }
        const IGameSettings* settings = findGameSettings();
        duration = settings ? settings->getVoteTime() : kDefaultVoteTime;
        box.start(now, duration, subject, address, voter, VCYes, VCAbstain, VoteRecord::votesNeededFor(eligible),
                  eligible);
        started = true;
    }
    if (!box.castVote(voter, choice))
        return;
    // The counts are read after castVote(), so they include this ballot. Only the opening event
    // carries a duration; later ones send 0.
    broadcast(VoteEvent::make(type, started ? VKStart : VKBallot, box.getSubject(), voter, choice, box.countOf(VCYes),
                              box.countOf(VCNo), box.getVotesNeeded(), started ? static_cast<float>(duration) : 0.0f));
}

// Brings one player up to date on a vote in progress: a start event with the present counts and
// the remaining time, then one ballot event per Yes or No cast so far. Only one vote is shown,
// chosen in the order map, kick, own team's mutiny.
void VoteManager::sendVoteState(int playerIndex)
{
    world::IPlayer* player = votePlayer(playerIndex);
    if (!player)
        return;
    VoteRecord* box = nullptr;
    if (m_mapVote.isActive())
        box = &m_mapVote;
    else if (m_kickVote.isActive())
        box = &m_kickVote;
    else if (getMutinyVote(player->getTeam()).isActive())
        box = &getMutinyVote(player->getTeam());
    if (!box)
        return;
    // Having seen the state, the player can no longer vote in this vote.
    if (box->getChoice(playerIndex) == -1)
        box->castVote(playerIndex, VCAbstain);
    // The local player is sent nothing, but his abstention above has already been recorded.
    if (isVoteLocalPlayer(playerIndex))
        return;
    IGameServerServices* services = getGameServerServices();
    if (!services || !services->isPlayerConnected(playerIndex))
        return;
    const double now = voteClock();
    sendVoteEvent(VoteEvent::make(box->getType(), VKStart, box->getSubject(), box->getInitiator(), VCYes,
                                  box->countOf(VCYes), box->countOf(VCNo), box->getVotesNeeded(),
                                  static_cast<float>(box->getRemainingTime(now))),
                  playerIndex);
    world::IPlayerManager* players = world::g_playerManager;
    if (!players)
        return;
    for (world::IPlayer* other : players->getPlayers()) {
        if (isVoteAiPlayer(other) || !other->takesPartInVotes())
            continue;
        const int ballot = box->getChoice(other->getIndex());
        // Skips players without a ballot and those who abstained, which includes the abstention
        // just recorded for the receiver.
        if (ballot != VCYes && ballot != VCNo)
            continue;
        // Each replayed ballot carries the present totals, not the totals at the time it was cast.
        sendVoteEvent(VoteEvent::make(box->getType(), VKBallot, box->getSubject(), other->getIndex(), ballot,
                                      box->countOf(VCYes), box->countOf(VCNo), box->getVotesNeeded(), 0.0f),
                      playerIndex);
    }
}

void VoteManager::sendRefusal(int kind, int type, int subject, int playerIndex)
{
    sendVoteEvent(VoteEvent::make(type, kind, subject, playerIndex, 0, 0, 0, 0, 0.0f), playerIndex);
}

void VoteManager::broadcast(VoteEvent* event)
{
    sendVoteEvent(event, -1);
}

// The needed value depends on the kind: 0 for a passed vote, the missing Yes votes for a failed
// one and the full requirement for a cancelled one.
void VoteManager::announceEnd(VoteRecord& box, int kind, int needed)
{
    broadcast(VoteEvent::make(box.getType(), kind, box.getSubject(), VoteEvent::kNoTarget, 0, box.countOf(VCYes),
                              box.countOf(VCNo), needed, 0.0f));
}

void VoteManager::update(float)
{
    if (!world::g_playerManager)
        return;
    const double now = voteClock();
    // Until the delay has passed, the running boxes are still evaluated below. The step that
    // changes the level evaluates none.
    if (m_levelChangePending && now - m_passTime > kLevelChangeDelay) {
        if (IAdminRoundControl* round = getAdminRoundControl()) {
            // The next level must be set before it is run, or the change would not go to the map
            // that was voted for.
            round->setNextLevel(m_pendingMapIndex);
            round->runNextLevel();
        }
        // Cleared even when there is no round control, since otherwise startOrCast() would go on
        // refusing votes as busy.
        m_levelChangePending = false;
        return;
    }
    evaluate(m_kickVote, now);
    evaluate(m_teamVotes[1], now);
    evaluate(m_teamVotes[2], now);
    evaluate(m_mapVote, now);
}

void VoteManager::evaluate(VoteRecord& box, double now)
{
    if (!box.isActive())
        return;
    // The subject of a map vote is a map index and must not be looked up as a player.
    world::IPlayer* subject = box.getType() == VTMap ? nullptr : votePlayer(box.getSubject());
    if (box.getType() == VTMutiny) {
        // Unlike a kick, a mutiny has no purpose once its subject has left, so it is cancelled.
        if (!subject) {
            cancel(box);
            return;
        }
        // The subject gave up or lost command while the vote ran. The bar is set as after a passed
        // mutiny, but nobody needs to be resigned.
        if (!subject->isCommander()) {
            subject->setCommanderBarMinutes(5.0);
            cancel(box);
            return;
        }
    } else if (box.getType() == VTKick && !subject) {
        // He left while the vote ran: the vote goes on, and he stays out
        // for the round only if it passes.
        box.setSubjectLeft();
    }
    if (!box.isDecided(now))
        return;
    // The result, counts, subject and address are read after this call, so close() has to leave
    // them in place.
    box.close();
    const bool passed = box.hasPassed();
    // With 6 votes needed and 4 Yes, a failed vote reports 2 missing.
    const int missing = passed ? 0 : box.getVotesNeeded() - box.countOf(VCYes);
    announceEnd(box, passed ? VKPassed : VKFailed, missing);
    if (passed)
        carryOut(box, now);
}

void VoteManager::cancel(VoteRecord& box)
{
    box.close();
    announceEnd(box, VKCancelled, box.getVotesNeeded());
}

void VoteManager::carryOut(VoteRecord& box, double now)
{
    switch (box.getType()) {
    case VTMap:
        // update() changes the level once kLevelChangeDelay has passed since this time; until then
        // startOrCast() answers requests as busy.
        m_levelChangePending = true;
        m_pendingMapIndex = box.getSubject();
        m_passTime = now;
        break;
    case VTKick:
        // Only listed here; kickListedPlayers() does the kick. A subject who has left is not
        // listed, but the ban below still applies to him.
        if (getGameServerServices() && !box.hasSubjectLeft() && votePlayer(box.getSubject()))
            m_kickList.push_back(box.getSubject());
        banForRound(box);
        break;
    case VTMutiny:
        if (world::IPlayer* subject = votePlayer(box.getSubject())) {
            if (g_squadManager) {
                // The bar is set before the resignation, so it is already in force when the post
                // becomes free.
                subject->setCommanderBarMinutes(5.0);
                if (subject->isCommander())
                    g_squadManager->resignCommander(subject->getTeam());
            }
        }
        break;
    default:
        break;
    }
}

void VoteManager::banForRound(const VoteRecord& box)
{
    // The address is empty when none could be fetched at the start of the vote; there is then
    // nothing to ban.
    if (box.getSubjectAddress().empty())
        return;
    if (IRoundBans* bans = findRoundBans())
        bans->addAddressBan(box.getSubjectAddress(), "round");
}

void VoteManager::kickListedPlayers()
{
    if (IGameServerServices* services = getGameServerServices()) {
        for (int index : m_kickList) {
            // The player may have left since he was listed, so the index is looked up again.
            if (votePlayer(index))
                services->kickPlayer(index, kKickReasonAdmin, std::string());
        }
    }
    // Emptied even without server services, so old indexes are not carried over to a later call.
    m_kickList.clear();
}

// Ends all votes without announcing a result and drops a passed map change still waiting for its
// delay. The kick list is kept, so players already voted out can still be kicked.
void VoteManager::resetVotes()
{
    m_mapVote.close();
    m_kickVote.close();
    m_teamVotes[1].close();
    m_teamVotes[2].close();
    m_levelChangePending = false;
    m_pendingMapIndex = -1;
}

} // namespace game
