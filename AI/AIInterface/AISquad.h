#pragma once
// The squads as bots take part in them ("IQVSquad"): a thin adapter over
// the game's squad manager. Bots join, leave and lead squads, set the squad
// leader's orders, answer their commander's orders (a bot's answer also
// reaches the commander as a request) and read order positions. No state;
// made at the first AI init and kept across levels.

#include "AI/AIInterface/NamedInterface.h"
#include "AI/Interface/IQVSquad.h"

namespace game {
struct SquadOrder;
}

namespace ai {

// The order the AI hands the squad manager: the kind, the target's network
// id (0 without a target or for one the network does not know), the
// position and every further field 0.
game::SquadOrder makeAISquadOrder(int kind, const math::Vec3& position, IAIObject* target);
// The squads of a team are 1 to 9.
constexpr int kLastSquadId = 9;
// An order the AI may hand over: a finite position, a team of 1 or 2 and
// one of its squads.
bool isAISquadOrderValid(const math::Vec3& position, int squad, int team);

class AISquad final : public NamedInterface<IQVSquad, named::kSquad> {
public:
    int getFirstSquadId(int team) override;
    bool joinSquad(int squad, IAIPlayer* player) override;
    bool leaveSquad(int squad, IAIPlayer* player) override;
    bool isSquadLeader(int squad, IAIPlayer* player) override;
    bool becomeSquadLeader(int squad, IAIPlayer* player) override;
    bool resignSquadLeader(int squad, IAIPlayer* player) override;
    bool setSquadOrderKind5(const math::Vec3& position, int squad, int team, IAIObject* target) override;
    bool setSquadOrderKind4(const math::Vec3& position, int squad, int team, IAIObject* target) override;
    bool setSquadOrderKind6(const math::Vec3& position, int squad, int team, IAIObject* target) override;
    void squadNoticeA(int, IAIPlayer*) override {}
    void squadNoticeB(int, IAIPlayer*) override {}
    void acceptOrderKind5(int squad, IAIPlayer* player) override { answerOrder(squad, player, 5, true); }
    void acceptOrderKind6(int squad, IAIPlayer* player) override { answerOrder(squad, player, 6, true); }
    void acceptOrderKind4(int squad, IAIPlayer* player) override { answerOrder(squad, player, 4, true); }
    void declineOrderKind5(int squad, IAIPlayer* player) override { answerOrder(squad, player, 5, false); }
    void declineOrderKind6(int squad, IAIPlayer* player) override { answerOrder(squad, player, 6, false); }
    void declineOrderKind4(int squad, IAIPlayer* player) override { answerOrder(squad, player, 4, false); }
    void requestOrder(int squad, IAIPlayer* player) override;
    void getCommanderOrderPosition(int team, int squad, math::Vec3& out) override;
    void getLeaderOrderPosition(int team, int squad, math::Vec3& out) override;

private:
    bool setLeaderOrder(int kind, const math::Vec3& position, int squad, int team, IAIObject* target);
    void answerOrder(int squad, IAIPlayer* player, int kind, bool accepted);
    void orderPosition(int team, int squad, bool commander, math::Vec3& out);
};

} // namespace ai
