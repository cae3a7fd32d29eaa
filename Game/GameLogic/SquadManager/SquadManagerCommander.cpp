// The commander's part of the squad manager: applications, the delayed
// offer to the best-ranked applicant, acceptance, declines, resignation,
// the commander of a team, and the overhead camera and view.

#include "Game/GameLogic/SquadManager/SquadManager.h"

#include "Core/DebugMessage.h"
#include "Core/EventManager.h"
#include "Core/SimulationClock.h"
#include "Game/Common/IPythonHost.h"
#include "Game/Common/SquadEvents.h"
#include "AI/Interface/IAIEventCourier.h"
#include "Game/Common/AIEvents.h"
#include "Game/Common/IGameServer.h"
#include "Scene/Object/ICamera.h"
#include "Scene/Object/IObject.h"
#include "Scene/Object/IObjectTemplateManager.h"
#include "Scene/Object/IPlayer.h"
#include "Scene/Object/IPlayerControlObject.h"

#include <algorithm>
#include <cstdint>

namespace game {

namespace {

// Script event sent on each change of commander, with the old and the new player as its last two
// values. One of them is always none, because command is first given up and then taken in separate
// calls.
constexpr int kCommanderScriptChanged = 10;
constexpr int kCommanderEventSelection = 7;
constexpr int kCommanderViewMode = 3;
constexpr int kCommanderLeftViewMode = 2;

// The notices for a new commander, an offer and a resignation carry one 32-bit player index.
// CNGivenToOther goes out without a payload.
enum CommanderNotice {
    CNNewCommander = 33,
    CNGivenToOther = 34,
    CNOffered = 35,
    CNResigned = 37,
};

// The camera of the player-controlled object the player's object sits in.
world::ICamera* commanderControlCamera(world::IPlayer& player)
{
    // Without a control object or a camera the result is null, which both overhead view methods
    // test before switching the view mode.
    world::IPlayerControlObject* control = nullptr;
    world::findPlayerControlAncestor(player.getVehicle(), &control);
    world::IObject* camera = control ? control->getCamera() : nullptr;
    return camera ? static_cast<world::ICamera*>(camera->queryInterface(world::kIdCamera)) : nullptr;
}

} // namespace

void SquadManager::queueCommanderSelection(int team, float delay)
{
    // The event is delivered after the delay, when the parameter team is gone, so it carries the
    // address of a member entry instead. The range test keeps that index inside m_teamNumbers.
    if (core::g_eventManager && team >= 1 && team <= 2)
        core::g_eventManager->sendEvent(core::kEventCategoryGameLogic, kCommanderEventSelection,
                                        &m_teamNumbers[team], delay);
}

// Only puts the player on the list. The offer follows when the delayed event fires, so that
// everyone who applies during the wait competes by rank. True means listed, not chosen.
bool SquadManager::applyForCommander(int playerIndex, int team)
{
    SquadTeam* record = getTeamRecord(team);
    world::IPlayer* player = findPlayer(playerIndex);
    if (!record || !player)
        return false;
    // Called for its side effect: the deciding side creates the team's camera now if there is
    // none, even if the application is refused below.
    if (decides())
        getOverheadCamera(team);
    // Barred for some minutes after losing command.
    const double minutesSince = (core::getGameTime() - player->getCommanderBarTime()) / 60.0;
    // With a bar of 5 minutes set at 1000 s, an application at 1240 s gives 4.0 and is refused; at
    // 1300 s it gives 5.0 and passes.
    if (minutesSince < player->getCommanderBarMinutes())
        return false;
    if (ai::IAIEventCourier* courier = runningAIEventCourier())
        courier->onIgnoredEventA(playerIndex, 0);
    // This test must come before the push_back, since afterwards the list is never empty and no
    // timer would start. Later applicants, or ones who come while an offer is open, start no
    // second timer.
    if (record->offeredApplicant == -1 && record->applicants.empty())
        queueCommanderSelection(team, kCommanderSelectionDelay);
    record->applicants.push_back(playerIndex);
    return true;
}

// Picks the highest rank and removes that entry. On equal ranks the earlier applicant wins,
// because only a strictly higher rank replaces the best: ranks 3, 7, 7 give the second entry.
// Indices without a player are passed over and stay in the list.
int SquadManager::takeBestApplicant(SquadTeam& record)
{
    auto best = record.applicants.end();
    int bestRank = 0;
    for (auto it = record.applicants.begin(); it != record.applicants.end(); ++it) {
        world::IPlayer* p = findPlayer(*it);
        if (!p)
            continue;
        const int rank = p->getScoreKeys().rank;
        // The test against end() lets the first existing player count whatever the rank, even at
        // 0.
        if (best == record.applicants.end() || rank > bestRank) {
            best = it;
            bestRank = rank;
        }
    }
    if (best == record.applicants.end())
        return -1;
    // The index is copied first, because erase invalidates the iterator.
    const int index = *best;
    record.applicants.erase(best);
    return index;
}

// Takes the applicant out without offering command, so offeredApplicant stays as it was.
int SquadManager::popCommanderApplicant(int team)
{
    SquadTeam* record = getTeamRecord(team);
    return record ? takeBestApplicant(*record) : -1;
}

// Serves two cases. A negative index simply offers command to the best applicant; an index from 0
// up is a decline by that player, after which the offer passes to the next. The result tells
// whether a new offer went out, so a decline with nobody left returns false although it took
// effect.
bool SquadManager::offerCommand(int team, int playerIndex)
{
    SquadTeam* record = getTeamRecord(team);
    if (!record)
        return false;
    // Only the applicant who holds the offer can decline it.
    if (playerIndex >= 0 && playerIndex != record->offeredApplicant)
        return false;
    // Cleared before the search, so that with no applicant left the team has no open offer and the
    // next application starts the timer again.
    if (playerIndex >= 0)
        record->offeredApplicant = -1;
    const int best = takeBestApplicant(*record);
    if (best == -1)
        return false;
    record->offeredApplicant = best;
    world::IPlayer* chosen = findPlayer(best);
    if (!chosen || chosen->getTeam() != team)
        return false;
    const std::int32_t payload = best;
    sendNotice(best, CNOffered, &payload, sizeof payload);
    return true;
}

// The test for a negative index matters: with no open offer offeredApplicant is -1, so -1 would
// match and assignCommander would then remove the present commander.
bool SquadManager::acceptCommand(int team, int playerIndex)
{
    SquadTeam* record = getTeamRecord(team);
    if (!record || playerIndex < 0 || record->offeredApplicant != playerIndex)
        return false;
    return assignCommander(team, playerIndex);
}

void SquadManager::setCommander(int team, int playerIndex)
{
    assignCommander(team, playerIndex);
}

// Gives command to a player, or takes it away with -1. A sitting commander is not replaced
// directly: to go from player 5 to player 8, call with -1 first, then with 8. Player flag, team
// record, AI courier and script event are handled on both sides; network events and notices are
// sent only by the deciding side.
bool SquadManager::assignCommander(int team, int playerIndex)
{
    SquadTeam* record = getTeamRecord(team);
    if (!record)
        return false;
    const bool server = decides();
    if (playerIndex == -1) {
        // Kept because the record is overwritten before the courier and the scripts are told who
        // lost command.
        const int old = record->commander;
        // A team without a commander is not announced again.
        if (old == -1)
            return true;
        if (world::IPlayer* oldPlayer = findPlayer(old))
            oldPlayer->setIsCommander(false);
        record->commander = -1;
        if (server)
            broadcastEvent(new CommanderEvent(CommanderEvent::SetCommander, team, -1));
        // The side's strategic AI takes command again.
        if (ai::IAIEventCourier* courier = runningAIEventCourier())
            courier->onSideStrategyOff(old, team);
        dispatchScriptEvent(kCommanderScriptChanged, {1, ScriptValue::player(old), ScriptValue::none()});
        return true;
    }
    // Naming the present commander again succeeds without any announcement. This has to stand
    // before the next test, which would refuse it because the post is taken.
    if (playerIndex == record->commander)
        return true;
    world::IPlayer* player = findPlayer(playerIndex);
    if (record->commander != -1 || !player || player->getTeam() != team)
        return false;
    // The commander belongs to no squad, not even the unassigned.
    if (Squad* squad = getSquad(team, player->getSquadId()))
        if (squad->hasMember(playerIndex))
            removeMember(*squad, playerIndex, true, false);
    // Looked at after the first removal, because squad 0 collects players who left another squad.
    if (Squad* unassigned = getSquad(team, 0))
        if (unassigned->hasMember(playerIndex))
            removeMember(*unassigned, playerIndex, true, false);
    // The player's flag and the record's index must change together: enterOverheadView goes by the
    // flag, getCommander by the record.
    player->setIsCommander(true);
    record->commander = playerIndex;
    if (server) {
        broadcastEvent(new CommanderEvent(CommanderEvent::SetCommander, team, playerIndex));
        const std::int32_t payload = playerIndex;
        broadcastNotice(CNNewCommander, &payload, sizeof payload, true);
    }
    // The side's strategic AI stands down.
    if (ai::IAIEventCourier* courier = runningAIEventCourier())
        courier->onSideStrategyOn(playerIndex, team);
    if (server) {
        // The list may name a player more than once, so each other applicant is gathered once: 4,
        // 7, 4, 9 with 7 as the new commander gives 4 and 9. This must run before the list is
        // cleared below.
        std::vector<int> others;
        for (int applicant : record->applicants)
            if (applicant != playerIndex && std::find(others.begin(), others.end(), applicant) == others.end())
                others.push_back(applicant);
        for (int other : others)
            if (findPlayer(other))
                sendNotice(other, CNGivenToOther, nullptr, 0);
    }
    dispatchScriptEvent(kCommanderScriptChanged, {1, ScriptValue::none(), ScriptValue::player(playerIndex)});
    // With the list empty and no open offer, the next application starts a new selection.
    record->applicants.clear();
    record->offeredApplicant = -1;
    return true;
}

bool SquadManager::resignCommander(int team)
{
    SquadTeam* record = getTeamRecord(team);
    if (!record || record->commander == -1)
        return false;
    // assignCommander sets the record to -1, so the index for the notice is saved first.
    const int former = record->commander;
    assignCommander(team, -1);
    const std::int32_t payload = former;
    broadcastNotice(CNResigned, &payload, sizeof payload, true);
    // The list was emptied when this commander took over, so those in it have applied since. They
    // get the shorter wait.
    if (!record->applicants.empty())
        queueCommanderSelection(team, kCommanderReselectionDelay);
    return true;
}

int SquadManager::getCommander(int team)
{
    SquadTeam* record = getTeamRecord(team);
    return record ? record->commander : -1;
}

// Withdraws all entries of the player. If there were none but the player holds the open offer, the
// withdrawal counts as a decline and the offer moves on.
void SquadManager::removeCommanderApplicant(int team, int playerIndex)
{
    SquadTeam* record = getTeamRecord(team);
    if (!record)
        return;
    auto& list = record->applicants;
    const auto end = std::remove(list.begin(), list.end(), playerIndex);
    // Compared before the erase, which invalidates the iterator.
    const bool wasListed = end != list.end();
    list.erase(end, list.end());
    // Without the test for a negative index, -1 would match a team that has no open offer.
    if (!wasListed && record->commander == -1 && record->offeredApplicant == playerIndex && playerIndex >= 0)
        offerCommand(team, playerIndex);
}

// ------------------------------------------------------------ overhead view

world::IObject* SquadManager::getOverheadCamera(int team)
{
    SquadTeam* record = getTeamRecord(team);
    if (!record)
        return nullptr;
    // The camera is made on first need and then reused; one that was destroyed is replaced on the
    // next call. Only the deciding side creates it.
    world::IObject* camera = record->overheadCamera.get();
    if (camera && !camera->isObjectDestroyed())
        return camera;
    if (!decides())
        return nullptr;
    IGameServer* game = findGameServer();
    world::IObjectTemplateManager* templates = world::g_objectTemplateManager;
    world::IObjectTemplate* cameraTemplate = templates ? templates->findTemplate("MultiPlayerOverheadCamera") : nullptr;
    if (!game || !cameraTemplate)
        return nullptr;
    ObjectCreationRecord creation;
    creation.objectTemplate = cameraTemplate;
    creation.team = team;
    camera = game->createObject(creation);
    if (!camera)
        return nullptr;
    QV_DEBUG_CHECK(core::DLAssert, camera->getObjectCacheID() == 0)
        << "Not allowed to use overHeadCamera from objectCache";
    record->overheadCamera = world::ObjectHandlePtr(camera->getHandle());
    return camera;
}

void SquadManager::enterOverheadView(int playerIndex)
{
    world::IPlayer* player = findPlayer(playerIndex);
    // getOverheadCamera stands last because it may create the camera, which should happen only for
    // a commander who is not yet in the view.
    if (!player || !player->isCommander() || player->isUsingOverheadView() || !getOverheadCamera(player->getTeam()))
        return;
    if (world::ICamera* camera = commanderControlCamera(*player)) {
        camera->setViewMode(kCommanderViewMode, 0, true);
        // Set only once a camera was switched, so that the flag means the view was really entered.
        player->setUsingOverheadView(true);
    }
}

// Does not ask for the commander flag, so a player who has already lost command can still be taken
// out of the view. The using flag is cleared even when no camera is found, which leaves the player
// able to enter again.
void SquadManager::leaveOverheadView(int playerIndex)
{
    world::IPlayer* player = findPlayer(playerIndex);
    if (!player || !player->isUsingOverheadView())
        return;
    player->setUsingOverheadView(false);
    if (world::ICamera* camera = commanderControlCamera(*player))
        camera->setViewMode(kCommanderLeftViewMode, 0, true);
}

void SquadManager::setOverheadViewFlag(int playerIndex, bool on)
{
    if (world::IPlayer* player = findPlayer(playerIndex))
        player->setOverheadViewFlag(on);
}

} // namespace game
