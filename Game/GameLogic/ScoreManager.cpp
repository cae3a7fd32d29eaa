/*
 * Keeps the round's shared score state in two team records and the winner fields, and exposes it
 * to the network through a networkable part that it owns. The ticket and round calls go through
 * getTeamRecord, which answers null outside teams 1 and 2, so their setters then do nothing and
 * their getters return 0. The object is reference-counted and deletes itself when the last
 * reference is released.
 */
#include "Game/GameLogic/ScoreManager.h"

#include "Game/Common/IGameLogic.h"
#include "Game/GameLogic/ScoreStateNetworkable.h"

#include <algorithm>

namespace game {

void TeamScore::setTickets(int n)
{
    tickets = std::clamp(n, 0, 9999);
}

void TeamScore::removeTickets(int n)
{
    // In 64 bits: a count of INT_MIN cannot wrap.
    const long long left = static_cast<long long>(tickets) - n;
    // With 5 tickets and n = 8, left is -3 and 0 is stored. A negative n adds tickets, and the
    // upper bound keeps the result within 32 bits.
    tickets = static_cast<std::int32_t>(std::clamp(left, 0LL, 2147483647LL));
}

ScoreManager::ScoreManager()
    : m_points{0, 2, 1, 1, -4, 1, 2, 1, 1, 2, 5, 2, 4, 5, 1, -2, -1},
      m_networkable(std::make_unique<ScoreStateNetworkable>(*this))
{
    m_teams[0].team = 1;
    m_teams[1].team = 2;
}

// Defined here because the unique_ptr member needs the complete ScoreStateNetworkable, which the
// header only declares.
ScoreManager::~ScoreManager() = default;

int ScoreManager::addRef()
{
    return ++m_refCount;
}

int ScoreManager::getRefCount()
{
    return m_refCount;
}

int ScoreManager::release()
{
    // The count is kept in a local because m_refCount may not be read after the delete.
    const int count = --m_refCount;
    if (count == 0)
        delete this;
    return count;
}

void* ScoreManager::queryInterface(int interfaceId)
{
    if (interfaceId == core::kIdRefCounted || interfaceId == kIdScoreManager)
        return static_cast<IScoreManager*>(this);
    if (interfaceId == kIdNetworkable)
        return static_cast<NetworkableBase*>(m_networkable.get());
    return nullptr;
}

TeamScore* ScoreManager::getTeamRecord(int team)
{
    return team == 1 || team == 2 ? &m_teams[team - 1] : nullptr;
}

int ScoreManager::getTickets(int team)
{
    const TeamScore* t = getTeamRecord(team);
    return t ? t->tickets : 0;
}

void ScoreManager::setTickets(int team, int tickets)
{
    if (TeamScore* t = getTeamRecord(team))
        t->setTickets(tickets);
}

void ScoreManager::subtractTickets(int team, int tickets)
{
    if (TeamScore* t = getTeamRecord(team))
        t->removeTickets(tickets);
}

int ScoreManager::getTicketState(int team)
{
    const TeamScore* t = getTeamRecord(team);
    return t ? t->ticketState : 0;
}

void ScoreManager::setTicketState(int team, int state)
{
    if (TeamScore* t = getTeamRecord(team))
        t->setTicketState(state);
}

void ScoreManager::setTicketChangeActive(int team, bool active)
{
    if (TeamScore* t = getTeamRecord(team))
        t->setTicketChangeActive(active);
}

int ScoreManager::getRoundsWon(int team)
{
    const TeamScore* t = getTeamRecord(team);
    return t ? t->roundsWon : 0;
}

void ScoreManager::setRoundsWon(int team, int rounds)
{
    if (TeamScore* t = getTeamRecord(team))
        t->roundsWon = rounds;
}

void ScoreManager::setWinner(int team)
{
    // Without game logic the status counts as 0 and the winner is taken. In status 2 or 5 the call
    // changes nothing.
    const int status = g_gameLogic ? g_gameLogic->getGameStatus() : 0;
    if (status == 2 || status == 5)
        return;
    // The winner is stored for other team numbers too, but only team 1 or 2 gains a round. Each
    // accepted call adds one.
    m_winner = static_cast<std::uint8_t>(team);
    if (TeamScore* t = getTeamRecord(team))
        ++t->roundsWon;
}

void ScoreManager::reset()
{
    // Values 4, 5, 7, 14, 15 and 16, the rounds won, the ticket state and
    // the ticket-change flag outlive a round.
    static constexpr int kCleared[] = {1, 2, 3, 6, 8, 9, 10, 11, 12, 13};
    for (TeamScore& t : m_teams) {
        for (int v : kCleared)
            t.values[v - 1] = 0;
        t.tickets = 0;
    }
    m_winner = 0;
    m_victoryType = 4;
}

} // namespace game
