/*
 * Keeps the ballots of one vote and decides from them when it is over and whether it passed.
 * start() fills the box and empties it of old ballots, castVote() adds to the map, and the
 * per-choice tally is rebuilt from that map only when a count is next asked for.
 */
#include "Game/GameLogic/VoteRecord.h"

#include <cmath>

namespace game {

int VoteRecord::votesNeededFor(int eligible)
{
    // The constant just under two thirds keeps exact multiples from rounding up: 3 voters give
    // 1.999998, so 2 votes, while 4 give about 2.67, so 3.
    return static_cast<int>(std::ceil(kMajority * static_cast<float>(eligible)));
}

void VoteRecord::start(double now, double duration, int subject, const std::string& address, int initiator,
                       int lowest, int highest, int votesNeeded, int eligible)
{
    m_active = true;
    m_endTime = now + duration;
    m_subject = subject;
    m_subjectAddress = address;
    m_subjectLeft = false;
    m_initiator = initiator;
    m_lowestChoice = lowest;
    m_highestChoice = highest;
    m_votesNeeded = votesNeeded;
    m_eligibleVoters = eligible;
    m_ballots.clear();
    m_tallyValid = false;
}

void VoteRecord::close()
{
    m_active = false;
    m_endTime = 0.0;
}

bool VoteRecord::castVote(int voter, int choice)
{
    if (!m_active || choice < m_lowestChoice || choice > m_highestChoice)
        return false;
    // emplace leaves an existing entry alone, so a voter's first ballot stands.
    if (!m_ballots.emplace(voter, choice).second)
        return false;
    m_tallyValid = false;
    return true;
}

int VoteRecord::getChoice(int voter) const
{
    if (!m_active)
        return -1;
    const auto it = m_ballots.find(voter);
    return it == m_ballots.end() ? -1 : it->second;
}

const std::vector<int>& VoteRecord::getTally()
{
    if (!m_tallyValid) {
        m_tally.assign(static_cast<std::size_t>(m_highestChoice - m_lowestChoice + 1), 0);
        for (const auto& ballot : m_ballots)
            ++m_tally[static_cast<std::size_t>(ballot.second - m_lowestChoice)];
        m_tallyValid = true;
    }
    return m_tally;
}

int VoteRecord::countOf(int choice)
{
    const std::vector<int>& tally = getTally();
    const int slot = choice - m_lowestChoice;
    return slot >= 0 && slot < static_cast<int>(tally.size()) ? tally[static_cast<std::size_t>(slot)] : 0;
}

bool VoteRecord::isDecided(double now)
{
    // Abstentions don't count here, so a vote with one abstainer stays open until time runs out or
    // enough say yes.
    if (countOf(VCYes) + countOf(VCNo) >= m_eligibleVoters)
        return true;
    return !isRunning(now) || hasPassed();
}

} // namespace game
