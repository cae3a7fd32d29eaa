#pragma once
// "IQVSquad": the game's squads as bots take part in them: joining and
// leaving, leading, setting the squad leader's orders, accepting or
// declining their commander's orders, asking for new ones and reading
// order positions. Teams are 1 and 2, squads 1 to 9 within a team. A bot is
// passed as its AI player, which gives its team and player index.
// Operations in the game's slot order.

#include "Core/Math/Vector.h"

namespace ai {

class IAIObject;
class IAIPlayer;

class IQVSquad {
public:
    virtual ~IQVSquad() = default;
    // The first squad of the team's list; -1 when it has none.
    virtual int getFirstSquadId(int team) = 0;
    virtual bool joinSquad(int squad, IAIPlayer* player) = 0;
    virtual bool leaveSquad(int squad, IAIPlayer* player) = 0;
    virtual bool isSquadLeader(int squad, IAIPlayer* player) = 0;
    virtual bool becomeSquadLeader(int squad, IAIPlayer* player) = 0;
    // True at once when the player does not lead the squad.
    virtual bool resignSquadLeader(int squad, IAIPlayer* player) = 0;
    // The squad leader's order of (team, squad) of that kind at the
    // position, aimed at the target's object when there is one.
    virtual bool setSquadOrderKind5(const math::Vec3& position, int squad, int team, IAIObject* target) = 0;
    virtual bool setSquadOrderKind4(const math::Vec3& position, int squad, int team, IAIObject* target) = 0;
    virtual bool setSquadOrderKind6(const math::Vec3& position, int squad, int team, IAIObject* target) = 0;
    // Told after the AI decided about a squad member; nothing here.
    virtual void squadNoticeA(int squad, IAIPlayer* player) = 0;
    virtual void squadNoticeB(int squad, IAIPlayer* player) = 0;
    // The squad's answer to its commander's order of that kind; a bot's
    // answer also reaches the commander as a request.
    virtual void acceptOrderKind5(int squad, IAIPlayer* player) = 0;
    virtual void acceptOrderKind6(int squad, IAIPlayer* player) = 0;
    virtual void acceptOrderKind4(int squad, IAIPlayer* player) = 0;
    virtual void declineOrderKind5(int squad, IAIPlayer* player) = 0;
    virtual void declineOrderKind6(int squad, IAIPlayer* player) = 0;
    virtual void declineOrderKind4(int squad, IAIPlayer* player) = 0;
    // A bot asks its commander for a new order.
    virtual void requestOrder(int squad, IAIPlayer* player) = 0;
    // Where the squad's order points: its target's current position while
    // the target exists, else the stored position. Nothing for an unknown
    // squad.
    virtual void getCommanderOrderPosition(int team, int squad, math::Vec3& out) = 0;
    virtual void getLeaderOrderPosition(int team, int squad, math::Vec3& out) = 0;
};

} // namespace ai
