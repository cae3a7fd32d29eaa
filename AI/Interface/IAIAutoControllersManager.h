#pragma once
// "IAIAutoControllersManager": the AI library's record of the auto
// controllers, objects that fight on their own. The game hands it every
// player-controllable object whose template names an auto-controller
// template; the library gives each a player and a bot of its own when the
// controllers are started, and follows it through team changes, take-overs
// and linked players.

#include <string>

namespace ai {

class IAIControllerObject;
class IAIPlayer;

class IAIAutoControllersManager {
public:
    virtual ~IAIAutoControllersManager() = default;
    virtual void resetStarted() = 0;
    virtual void addController(IAIControllerObject* controller, const std::string& templateName) = 0;
    virtual void startControllers() = 0;
    virtual void processPendingTeams() = 0;
    virtual bool isStarted() = 0;
    virtual void resetController(IAIControllerObject* controller, int team, bool enabled) = 0;
    virtual bool getOperatesAlone(IAIControllerObject* controller) = 0;
    virtual bool getSendFireWarning(IAIControllerObject* controller) = 0;
    virtual void setLinkedPlayer(IAIControllerObject* controller, IAIPlayer* player) = 0;
    virtual void setTeam(IAIControllerObject* controller, int team) = 0;
    virtual void setEnabled(IAIControllerObject* controller, bool enabled) = 0;
    // True when any of the three flags changed.
    virtual bool setFlags(IAIControllerObject* controller, bool a, bool b, bool c) = 0;
    // The player linked to the controller whose AI player this is; null
    // when none.
    virtual IAIPlayer* getLinkedPlayer(IAIPlayer* playerObject) = 0;
    virtual void detachPlayer(IAIControllerObject* controller) = 0;
    virtual void attachPlayer(IAIControllerObject* controller) = 0;
    virtual bool getAllowTakeOver(IAIControllerObject* controller) = 0;
};

} // namespace ai
