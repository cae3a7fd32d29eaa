#pragma once
// One ballot box of the votes: whether a vote runs in it and until when,
// what it is about (a player or a map list index, and for a kick the
// player's address), who started it, how many eligible voters there were
// and how many yes votes pass it, and one ballot per voter (0 yes, 1 no,
// 2 abstained). Times are seconds of the program clock.

#include <map>
#include <string>
#include <vector>

namespace game {

// The vote types as the vote events carry them.
enum VoteType { VTNone = 0, VTMap = 1, VTKick = 2, VTMutiny = 3 };
// The ballot choices.
enum VoteChoice { VCYes = 0, VCNo = 1, VCAbstain = 2 };

class VoteRecord {
public:
    // The share of eligible voters whose yes passes a vote (just below two
    // thirds as a single-precision value).
    static constexpr float kMajority = 0.666666f;

    explicit VoteRecord(int type = VTNone) : m_type(type) {}

    // The yes votes that pass a vote among that many eligible voters: the
    // majority times the count, rounded up.
    static int votesNeededFor(int eligible);

    // Opens a vote (ballots of an earlier vote go) that runs for duration
    // seconds from now; choices lowest to highest count.
    void start(double now, double duration, int subject, const std::string& address, int initiator, int lowest,
               int highest, int votesNeeded, int eligible);
    // Closes the box: no longer active, end time 0.
    void close();
    // Records the voter's ballot: false (nothing recorded) when the box is
    // not active, the choice is outside the box's range or the voter has a
    // ballot already.
    bool castVote(int voter, int choice);
    // The voter's ballot; -1 when the box is not active or he has none.
    int getChoice(int voter) const;
    // The clock is earlier than the end time.
    bool isRunning(double now) const { return now < m_endTime; }
    double getRemainingTime(double now) const { return m_endTime - now; }
    // One count per choice from the lowest to the highest.
    const std::vector<int>& getTally();
    int countOf(int choice);
    // Every eligible voter said yes or no, the time is up, or the yes votes
    // reached the votes needed.
    bool isDecided(double now);
    bool hasPassed() { return countOf(VCYes) >= m_votesNeeded; }

    bool isActive() const { return m_active; }
    int getType() const { return m_type; }
    int getSubject() const { return m_subject; }
    const std::string& getSubjectAddress() const { return m_subjectAddress; }
    // The player the vote is about left while it ran (whoever has his
    // index now is someone else).
    bool hasSubjectLeft() const { return m_subjectLeft; }
    void setSubjectLeft() { m_subjectLeft = true; }
    int getInitiator() const { return m_initiator; }
    int getVotesNeeded() const { return m_votesNeeded; }
    int getEligibleVoters() const { return m_eligibleVoters; }
    double getEndTime() const { return m_endTime; }
    const std::map<int, int>& getBallots() const { return m_ballots; }

private:
    bool m_active = false;
    double m_endTime = -1.0;
    int m_lowestChoice = 0;
    int m_highestChoice = 1;
    std::map<int, int> m_ballots;
    std::vector<int> m_tally;
    bool m_tallyValid = false;
    int m_subject = 0;
    std::string m_subjectAddress;
    bool m_subjectLeft = false;
    int m_initiator = 0;
    int m_type = VTNone;
    int m_votesNeeded = 0;
    int m_eligibleVoters = 0;
};

} // namespace game
