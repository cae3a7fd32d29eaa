#pragma once
// The vote manager as the game events reach it: the votes of map changes,
// kicks and mutinies take their requests and ballots from the clients'
// vote events. The game rules publish their manager in g_voteManager; while
// none is published a received vote is dropped.

namespace game {

class VoteEvent;

class IVoteManager {
public:
    // A vote event received from the player of that index.
    virtual void handleVoteEvent(int sender, VoteEvent& event) = 0;

protected:
    ~IVoteManager() = default;
};

// The program's vote manager; null while none is published.
extern IVoteManager* g_voteManager;

} // namespace game
