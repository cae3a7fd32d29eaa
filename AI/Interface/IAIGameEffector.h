#pragma once
// "IAIGameEffector": what the AI library changes in the game. Further
// operations follow in the game's slot order.

namespace ai {

class IAIGameEffector {
public:
    virtual ~IAIGameEffector() = default;
    virtual void setBotSkill(float skill) = 0;
};

} // namespace ai
