/*
 * Carries out a commander AI's decisions by passing them to the game's own systems. Squad orders
 * are validated and handed to the squad manager, while strikes, UAVs and supply drops become
 * queued game events followed by an answer to the squad that asked. Refusals speak a team message
 * and then give the same kind of answer. The managers are fetched from globals on each call, and a
 * missing one turns the call into a failure result or no action.
 */
#include "AI/AIInterface/AICommander.h"

#include "AI/AIInterface/AISquad.h"
#include "AI/Interface/IAIPlayer.h"
#include "Game/Common/CommanderEvents.h"
#include "Game/Common/LocalGameEvent.h"
#include "Game/Common/ISquadManager.h"
#include "Game/GameLogic/MessageManager.h"
#include "Game/GameLogic/StrikeControllers.h"

#include <cmath>

namespace ai {

namespace {

// Keeps NaN and infinite coordinates out of the events; the strike, UAV and supply calls test this
// before queueing or answering anything.
bool finiteGround(float x, float z)
{
    return std::isfinite(x) && std::isfinite(z);
}

// Gives up the creator's reference once the event is queued, so the caller must not use the event
// afterwards.
void queueEvent(game::NetworkEvent* event)
{
    game::queueLocalGameEvent(event);
    event->release();
}

} // namespace

// A 0 means either that the squad manager refused or that there was no manager or player to ask
// with.
int AICommander::applyForCommander(IAIPlayer* player)
{
    game::ISquadManager* squads = game::g_squadManager;
    if (!squads || !player || !player->getPlayer())
        return 0;
    return squads->applyForCommander(player->getIndex(), player->getTeam()) ? 1 : 0;
}

// Resigns for the player's team; the squad manager is not told which player asked.
int AICommander::resignCommander(IAIPlayer* player)
{
    game::ISquadManager* squads = game::g_squadManager;
    if (!squads || !player || !player->getPlayer())
        return 0;
    return squads->resignCommander(player->getTeam()) ? 1 : 0;
}

bool AICommander::orderSquadKind5(const math::Vec3& position, int squad, int team, IAIObject* target)
{
    return order(5, position, squad, team, target);
}

bool AICommander::orderSquadKind4(const math::Vec3& position, int squad, int team, IAIObject* target)
{
    return order(4, position, squad, team, target);
}

bool AICommander::orderSquadKind6(const math::Vec3& position, int squad, int team, IAIObject* target)
{
    return order(6, position, squad, team, target);
}

// Shared path of the three order kinds. True means that the order passed validation and was handed
// over, not that the squad follows it.
bool AICommander::order(int kind, const math::Vec3& position, int squad, int team, IAIObject* target)
{
    game::ISquadManager* squads = game::g_squadManager;
    if (!squads || !isAISquadOrderValid(position, squad, team))
        return false;
    squads->setCommanderOrder(team, squad, makeAISquadOrder(kind, position, target), false);
    return true;
}

void AICommander::callArtillery(int team, int squad, float x, float z)
{
    callStrike(team, squad, x, z, game::kStrikeKindArtillery, AArtillery);
}

void AICommander::callSecondStrike(int team, int squad, float x, float z)
{
    callStrike(team, squad, x, z, game::kStrikeKindOrbital, ASecondStrike);
}

void AICommander::callStrike(int team, int squad, float x, float z, int strikeKind, Asset asset)
{
    if (!finiteGround(x, z))
        return;
    queueEvent(new game::ArtilleryEvent(1, team, x, z, strikeKind, 0, 0));
    // A squad of -1 marks a strike nobody asked for: the event is still queued, but no request is
    // answered.
    if (squad != -1)
        answerRequest(team, squad, asset);
}

// The result tells about the answer to the squad, not about the UAV: with valid coordinates the
// event is already queued even when 0 comes back.
int AICommander::callUAV(int team, int squad, float x, float z)
{
    if (!finiteGround(x, z))
        return 0;
    queueEvent(new game::UAVEvent(x, z, team, false));
    return answerRequest(team, squad, AUAV);
}

int AICommander::callSupplyDrop(int team, int squad, float x, float z)
{
    if (!finiteGround(x, z))
        return 0;
    queueEvent(new game::SupplyDropEvent(team, x, z));
    return answerRequest(team, squad, ASupplyDrop);
}

// Refusing answers the request with the same call as granting it; what differs is the voice line
// instead of an event.
int AICommander::denyArtillery(int team, int squad)
{
    sayMessage("artillery_deny", team);
    return answerRequest(team, squad, AArtillery);
}

int AICommander::reportArtilleryUnavailable(int team, int squad)
{
    sayMessage("artillery_unavailable", team);
    return answerRequest(team, squad, AArtillery);
}

int AICommander::denySupply(int team, int squad)
{
    sayMessage("supply_deny", team);
    return answerRequest(team, squad, ASupplyDrop);
}

int AICommander::denyUAV(int team, int squad)
{
    sayMessage("uav_deny", team);
    return answerRequest(team, squad, AUAV);
}

// Used for granted and refused requests alike, so the asset alone tells the squad manager which
// request is meant.
int AICommander::answerRequest(int team, int squad, Asset asset)
{
    game::ISquadManager* squads = game::g_squadManager;
    return squads && squads->setOrderAccepted(team, squad, false, game::SOKCommanderMarker, asset, false) ? 1 : 0;
}

void AICommander::sayMessage(const std::string& name, int team)
{
    auto* messages = dynamic_cast<game::MessageManager*>(game::getMessageManager());
    int message = -1, voice = -1, filter = -1;
    if (!messages || !messages->lookup(name, "commander", "", message, voice, filter))
        return;
    // Nobody hears it on the server: only the variation is drawn.
    messages->playTeamMessage(team, message, voice, filter);
}

// With usableOnly the result is only a yes or no: a group of three launchers, one of them working,
// gives 3 without the flag and 1 with it. Compare that result with 0 and do not read it as a
// count.
int AICommander::countGuns(int team, bool second, bool usableOnly)
{
    game::IStrikeControllers* strikes = game::g_strikeControllers;
    auto* group = strikes ? dynamic_cast<game::StrikeController*>(strikes->getStrikeController(team, second)) : nullptr;
    if (!group)
        return 0;
    if (usableOnly)
        return group->hasWorkingLauncher() ? 1 : 0;
    return group->getLauncherCount();
}

} // namespace ai
