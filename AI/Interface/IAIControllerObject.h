#pragma once
// An auto controller as the AI library sees it: the player-controllable
// object (a mounted or deployed weapon) that the game hands to the auto
// controllers manager. The game decides what its team, fallback team and
// deployer value are.

namespace ai {

class IAIControllerObject {
public:
    virtual ~IAIControllerObject() = default;
    // Someone already operates it.
    virtual bool isRunning() = 0;
    virtual int getTeam() = 0;
    // The team to take when getTeam answers 0 or -1.
    virtual int getFallbackTeam() = 0;
    // The player who deployed it; -1 for none.
    virtual int getDeployerValue() = 0;
    virtual void setTeam(int team) = 0;
};

} // namespace ai
