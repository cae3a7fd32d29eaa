#pragma once
// The votes of the players on the server: a map vote (play an entry of the
// map list next), a kick vote (throw a player off and bar his address for
// the rest of the round) and a mutiny vote per team (remove its commander).
// Requests and ballots arrive as vote events from the clients; a vote
// passes with two thirds of the eligible voters before its time runs out.
// Every client hears of starts, ballots, ends and cancellations; refusals
// go to the asking player alone. What passed is carried out here: the
// level change after a short delay, the kick at the end of the game-logic
// update, the commander's removal at once.
//
// One manager per program, made on first use and published in
// g_voteManager; the game logic frees it.

#include "Game/Common/IVoteManager.h"
#include "Game/GameLogic/VoteRecord.h"

#include <vector>

namespace world {
class IPlayer;
}

namespace game {

// The kinds of vote event.
enum VoteEventKind {
    VKStart = 0,
    VKFailed = 1,
    VKCancelled = 2,
    VKPassed = 3,
    VKBallot = 4,
    VKSubjectNotPlaying = 5,
    VKBusy = 6,
    VKTooFewPlayers = 7,
    VKParticipation = 8,
    VKStateRequest = 9,
};

class VoteManager final : public IVoteManager {
public:
    // Seconds between a passed map vote and the level change (the change
    // comes on the first update after more than this).
    static constexpr double kLevelChangeDelay = 5.0;
    // What the server settings give when there are none.
    static constexpr int kDefaultMinPlayers = 3;
    static constexpr int kDefaultVoteTime = 60;

    // The manager, made on first use (every box inactive).
    static VoteManager& getInstance();
    // The manager if one was made.
    static VoteManager* existingInstance();
    static void destroyInstance();

    // A request or ballot from the player of the sender index (-1 is taken
    // as 255).
    void handleVoteEvent(int sender, VoteEvent& event) override;
    // Once per server frame: the pending level change, else the boxes are
    // evaluated (kick, mutiny of team 1 and 2, map).
    void update(float frameTime);
    // At the end of each game-logic update: the players a vote condemned
    // are kicked.
    void kickListedPlayers();
    // The round reset: every box closed, no level change pending (ballots
    // and the kick list stay).
    void resetVotes();

    // The human players that take part in votes: all of them for a map
    // vote, all but the excluded player for a kick, all but him on the team
    // for a mutiny; nobody for any other type.
    static int countEligibleVoters(int type, int team, int excluded);

    VoteRecord& getMapVote() { return m_mapVote; }
    VoteRecord& getKickVote() { return m_kickVote; }
    // Team 1 or 2; any other team gives box 0, which never runs.
    VoteRecord& getMutinyVote(int team);
    bool isLevelChangePending() const { return m_levelChangePending; }
    int getPendingMapIndex() const { return m_pendingMapIndex; }
    const std::vector<int>& getKickList() const { return m_kickList; }

private:
    VoteManager();
    ~VoteManager();

    void startOrCast(int type, bool isStart, int voter, int subject, int choice, int team);
    void sendVoteState(int playerIndex);
    void sendRefusal(int kind, int type, int subject, int playerIndex);
    void evaluate(VoteRecord& box, double now);
    void cancel(VoteRecord& box);
    void carryOut(VoteRecord& box, double now);
    // Bans the subject's stored address for the rest of the round.
    static void banForRound(const VoteRecord& box);
    // Sends the event to every ready client and lets go of it.
    static void broadcast(VoteEvent* event);
    // The end of a vote (passed, failed, cancelled) with its counts.
    static void announceEnd(VoteRecord& box, int kind, int needed);

    VoteRecord m_mapVote{VTMap};
    bool m_levelChangePending = false;
    int m_pendingMapIndex = -1;
    double m_passTime = 0.0;
    VoteRecord m_kickVote{VTKick};
    VoteRecord m_teamVotes[3] = {VoteRecord(VTMutiny), VoteRecord(VTMutiny), VoteRecord(VTMutiny)};
    std::vector<int> m_kickList;
};

} // namespace game
