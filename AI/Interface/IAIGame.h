#pragma once
// "IAIGame": what the AI library asks the game about the match. Further
// operations follow in the game's slot order.

#include <vector>

namespace ai {

// A bot's request to the game's request handler: its kind, the asking
// player's index, the code and the players it concerns. The codes' meaning
// is the game's.
struct AIGameRequest {
    int kind = 0;
    int playerIndex = -1;
    int code = 0;
    std::vector<int> players;
};

class IAIGame {
public:
    virtual ~IAIGame() = default;
    // The bot options of the game's menu: the maximum number of bots,
    // whether humans count against it and the bot skill. False when the
    // game has none (the outputs may still be written).
    virtual bool getMenuSettings(int& maxBots, bool& maxBotsIncludeHumans, float& botSkill) = 0;
    virtual float getBotSkill() = 0;
    // Hands a bot's request to the game's request handler.
    virtual void sendEvent(const AIGameRequest& request) = 0;
};

} // namespace ai
