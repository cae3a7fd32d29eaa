#pragma once
// The bot manager's record of one bot: its priorities in the decision and
// sensing queues, the time since its last decision, the calls it got and
// the time they took, and an amount waiting to be reported to the game.
// One per bot ever created in the level, kept in creation order; a record
// survives its bot's deactivation and removal.

#include <cstdint>

namespace ai {

class Bot;

struct BotScheduleRecord {
    Bot* bot = nullptr;
    // 1 once the bot was removed.
    int removed = 0;
    int decisionPriority = 0;
    int sensingPriority = 0;
    // The sum of the values the bot's decisions answered.
    int decisionScore = 0;
    std::uint8_t statisticsFlag = 0;
    // Seconds of game steps since the last decision.
    double sinceDecision = 0.0;
    int updateCount = 0;
    int decisionCount = 0;
    int sensingCount = 0;
    double updateTime = 0.0;
    double decisionTime = 0.0;
    double sensingTime = 0.0;
    std::uint8_t statisticsFlagB = 1;
    std::uint8_t statisticsFlagC = 0;
    double statisticsValue = 0.0;
    float pendingAmount = 0.0f;
    int pendingSource = -1;

    void clearStatistics()
    {
        updateCount = decisionCount = sensingCount = 0;
        updateTime = decisionTime = sensingTime = 0.0;
        decisionScore = 0;
    }
};

} // namespace ai
