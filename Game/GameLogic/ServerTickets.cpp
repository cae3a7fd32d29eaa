// The tickets of the server's game logic: defaults (also by map size), the
// change rate that bleeds tickets while a round runs, the loss values the
// scripts read, the ticket state, and the limits whose crossing is reported
// to the scripts. The counts themselves live in the score manager.

#include "Game/Common/IPythonHost.h"
#include "Game/GameLogic/IScoreManager.h"
#include "Game/GameLogic/ServerGameLogic.h"
#include "Game/Common/IGameServer.h"

#include <cmath>

namespace game {

namespace {

bool ticketTeamValid(int team)
{
    return team == 1 || team == 2;
}

// Per team, default tickets by map size; kept for the whole process.
std::map<unsigned, int>& ticketsByMapSize(int team)
{
    // All ServerGameLogic objects share these tables, and resetTickets leaves them alone. The
    // index is not checked, so callers must have made sure that team is 1 or 2.
    static std::map<unsigned, int> tables[2];
    return tables[team - 1];
}

} // namespace

void ServerGameLogic::resetTickets()
{
    for (TeamTickets& t : m_teams) {
        t.lossPerMin = 10.0f;
        t.defaultTickets = 50;
        t.changePerSecond = 0.0f;
        t.accumulator = 0.0f;
        t.limits.clear();
        t.remembered = t.defaultTickets;
    }
}

// Leaves remembered as it is, so the next updateTicketChange sees the jump and can report a limit
// it crossed.
void ServerGameLogic::setTickets(int team, int count)
{
    if (!ticketTeamValid(team))
        return;
    if (IScoreManager* scores = findScoreManager())
        scores->setTickets(team, count);
}

int ServerGameLogic::getTickets(int team) const
{
    if (!ticketTeamValid(team))
        return 0;
    IScoreManager* scores = findScoreManager();
    return scores ? scores->getTickets(team) : 0;
}

void ServerGameLogic::setTicketState(int team, int state)
{
    if (!ticketTeamValid(team))
        return;
    if (IScoreManager* scores = findScoreManager())
        scores->setTicketState(team, state);
}

int ServerGameLogic::getTicketState(int team) const
{
    if (!ticketTeamValid(team))
        return -1;
    IScoreManager* scores = findScoreManager();
    return scores ? scores->getTicketState(team) : 0;
}

void ServerGameLogic::setTicketChangePerSecond(int team, float rate)
{
    if (!ticketTeamValid(team))
        return;
    m_teams[team - 1].changePerSecond = rate;
    if (IScoreManager* scores = findScoreManager())
        scores->setTicketChangeActive(team, rate != 0.0f);
}

float ServerGameLogic::getTicketChangePerSecond(int team) const
{
    return ticketTeamValid(team) ? m_teams[team - 1].changePerSecond : -1.0f;
}

void ServerGameLogic::setDefaultNumberOfTickets(int team, int count)
{
    if (ticketTeamValid(team))
        m_teams[team - 1].defaultTickets = count;
}

int ServerGameLogic::getDefaultNumberOfTickets(int team) const
{
    IGameServer* server = findGameServer();
    // Without a server the size is 0, which picks the entry with the smallest map size when the
    // table has several.
    const int size = server ? server->getLoadedMapSize() : 0;
    return getDefaultNumberOfTicketsEx(static_cast<unsigned>(size), team);
}

void ServerGameLogic::setDefaultNumberOfTicketsEx(unsigned mapSize, int team, int count)
{
    if (ticketTeamValid(team))
        ticketsByMapSize(team)[mapSize] = count;
}

int ServerGameLogic::getDefaultNumberOfTicketsEx(unsigned mapSize, int team) const
{
    if (!ticketTeamValid(team))
        return 0;
    const std::map<unsigned, int>& table = ticketsByMapSize(team);
    if (table.empty())
        return m_teams[team - 1].defaultTickets;
    if (table.size() == 1)
        return table.begin()->second;
    // Picks the smallest listed size that is not below mapSize, or the largest listed one when
    // mapSize exceeds them all. With entries for 16, 32 and 64, size 20 takes the entry of 32 and
    // size 100 that of 64.
    const auto it = table.lower_bound(mapSize);
    return it == table.end() ? table.rbegin()->second : it->second;
}

void ServerGameLogic::clearTicketsByMapSize()
{
    ticketsByMapSize(1).clear();
    ticketsByMapSize(2).clear();
}

void ServerGameLogic::setTicketLossPerMin(int team, float value)
{
    if (ticketTeamValid(team))
        m_teams[team - 1].lossPerMin = value;
}

float ServerGameLogic::getTicketLossPerMin(int team) const
{
    return ticketTeamValid(team) ? m_teams[team - 1].lossPerMin : -1.0f;
}

void ServerGameLogic::setTicketLimit(int team, int key, int threshold)
{
    if (ticketTeamValid(team))
        m_teams[team - 1].limits.emplace(key, threshold);
}

int ServerGameLogic::getTicketLimit(int team, int key) const
{
    if (!ticketTeamValid(team))
        return -1;
    const auto it = m_teams[team - 1].limits.find(key);
    return it == m_teams[team - 1].limits.end() ? 0 : it->second;
}

// Takes a zero-based index, not a team number, and looks for a limit the count has just fallen to
// or through; a rising count matches nothing. With remembered 12, current 9 and threshold 10 under
// key 3, it returns -3.
int ServerGameLogic::getTicketLimitCrossed(int index, int current) const
{
    if (index != 0 && index != 1)
        return 0;
    const TeamTickets& t = m_teams[index];
    for (const auto& [key, threshold] : t.limits)
        if (current <= threshold && threshold < t.remembered)
            return -key;
    return 0;
}

void ServerGameLogic::updateTicketChange(float dt)
{
    IScoreManager* scores = findScoreManager();
    if (!scores)
        return;
    for (int team = 1; team <= 2; ++team) {
        TeamTickets& t = m_teams[team - 1];
        if (std::fabs(t.changePerSecond) > 0.0f) {
            float x = t.accumulator + t.changePerSecond * dt;
            const int tickets = scores->getTickets(team);
            // Caps the loss at what the team still has: with 3 tickets left and x at -5, x becomes
            // -3 and the count stops at 0.
            if (static_cast<float>(tickets) < -x)
                x = -static_cast<float>(tickets);
            // Rounding up leaves a fraction above -1 and at most 0 for later ticks. At -2 per
            // second and a dt of 0.3, x is first -0.6 and takes nothing, then -1.2: one ticket
            // goes and -0.2 is carried over.
            const int n = static_cast<int>(std::ceil(x));
            if (n < 0)
                scores->subtractTickets(team, -n);
            t.accumulator = x - static_cast<float>(n);
        }
        // Read again after the bleed, and also at a rate of 0, so that changes made through
        // setTickets since the last tick are checked too.
        const int count = scores->getTickets(team);
        if (count != t.remembered) {
            const int crossed = getTicketLimitCrossed(team - 1, count);
            if (crossed != 0)
                dispatchScriptEvent(GETicketLimitReached, {team, crossed});
        }
        // Must follow the check, which needs the old count. Moving it on keeps the same crossing
        // from being reported again on the next tick.
        t.remembered = count;
    }
}

} // namespace game
