#pragma once
// "IAIGame": what the AI library asks the game about the match. Further
// operations follow in the game's slot order.

namespace ai {

class IAIGame {
public:
    virtual ~IAIGame() = default;
    // The bot options of the game's menu: the maximum number of bots,
    // whether humans count against it and the bot skill. False when the
    // game has none (the outputs may still be written).
    virtual bool getMenuSettings(int& maxBots, bool& maxBotsIncludeHumans, float& botSkill) = 0;
    virtual float getBotSkill() = 0;
};

} // namespace ai
