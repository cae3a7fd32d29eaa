#pragma once
// Stand-ins the vote tests and the vote fuzz target share: a player whose
// vote participation and commander bar are kept, a program clock set by
// hand, and a round control that records the level changes ordered.

#include "Core/System.h"
#include "Game/GameServer/AdminCommands.h"
#include "../../Scene/Object/NeutralPlayer.h"

#include <string>
#include <vector>

namespace votetest {

class VotePlayer final : public worldtest::NeutralPlayer {
public:
    VotePlayer(int playerIndex, int playerTeam)
        : NeutralPlayer("p" + std::to_string(playerIndex), playerIndex, playerTeam)
    {
    }
    bool takesPartInVotes() override { return takesPart; }
    void setTakesPartInVotes(bool on) override { takesPart = on; }
    double getCommanderBarMinutes() const override { return barMinutes; }
    void setCommanderBarMinutes(double minutes) override { barMinutes = minutes; }

    bool takesPart = true;
    double barMinutes = 0.0;
};

class VoteClock final : public core::System {
public:
    double getTime() override { return now; }
    double now = 1000.0;
};

class RecordingRoundControl final : public game::IAdminRoundControl {
public:
    void runNextLevel() override { calls.push_back("run"); }
    void restartRound() override { calls.push_back("restart"); }
    int getStoredNextLevel() override { return -1; }
    void setNextLevel(int index) override { calls.push_back("next " + std::to_string(index)); }
    std::vector<std::string> calls;
};

} // namespace votetest
