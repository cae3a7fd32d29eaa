#pragma once
// The game logic's target list as target objects reach it: the targets join
// and leave the logic's map under their ids, ids are looked up there, and
// targets without a network id take theirs from the logic's fallback
// counter, which starts at 0 (ids -10000, -9999, ...). The game logic owns
// one and publishes it while it exists.

#include "Game/Objects/Game/TargetRegister.h"

namespace game {

class GameLogic;

class GameLogicTargetRegister final : public ITargetRegister {
public:
    explicit GameLogicTargetRegister(GameLogic& logic) : m_logic(logic) {}

    bool isServer() override;
    void addTarget(ITargetObject* target) override;
    void removeTarget(ITargetObject* target) override;
    ITargetObject* findTarget(int targetId) override;
    int takeFallbackTargetId() override;

private:
    GameLogic& m_logic;
    int m_fallbackCounter = 0;
};

} // namespace game
