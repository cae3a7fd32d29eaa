#pragma once
// The base of the tests' stand-in game logics: a server's game logic in the
// playing phase (status 1, phase 3) that keeps nothing it is told (round
// phase and end tick, unlock levels, fog, voice server) and answers the
// rest with neutral values. A stand-in derives from it and overrides only
// what its tests watch.

#include "Game/Common/IGameLogic.h"

namespace gametest {

class NeutralGameLogic : public game::IGameLogic {
public:
    virtual ~NeutralGameLogic() = default;

    int addRef() override { return ++refs; }
    int getRefCount() override { return refs; }
    int release() override { return --refs; }
    void* queryInterface(int) override { return nullptr; }

    bool isServer() override { return true; }
    int getGameStatus() override { return 1; }
    int getRoundPhase() override { return 3; }
    void setRoundPhase(int) override {}
    int getPhaseEndTick() override { return 0; }
    void setPhaseEndTick(int) override {}
    void setMaxUnlockLevel(int) override {}
    int getMaxUnlockLevel() override { return 0; }
    void setMinUnlockLevel(int) override {}
    int getMinUnlockLevel() override { return 0; }
    math::Vec4 getFog() override { return {}; }
    void setFog(const math::Vec4&) override {}
    void getVoipServerInfo(game::VoipServerInfo&) override {}
    void setVoipServerInfo(const game::VoipServerInfo&) override {}
    void placeFreeCamera(world::IPlayer*) override {}
    void useFieldUnlock(world::IPlayer*, int, int) override {}
    void selectPlayerKit(int, int, const int*) override {}

    int refs = 1;
};

} // namespace gametest
