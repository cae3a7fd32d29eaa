#pragma once
// One player's membership of an AI squad, bot or human. For a bot it turns
// the squad's situation into movement orders: it keeps its formation slot,
// runs to the squad's order position when it leads, escapes areas marked
// for a strike and gives its orders again when they go stale. Humans are
// tracked the same way (position, slot) but receive no orders. The member
// also holds the small activity record the helping behaviours coordinate
// through. Owned by its squad; a bot borrows it.

#include "AI/AIStrategicEntity/SquadWorld.h"
#include "Core/Math/Vector.h"

namespace ai {

class BotSquad;

struct SquadActivity {
    int kind = 0;
    int target = -1;
};

class BotSquadMember {
public:
    static constexpr double kStaleInterval = 9.0;
    static constexpr float kInSlotSquared = 10.0f;
    static constexpr float kNearTargetSquared = 8.0f;
    static constexpr float kStandingStillSquared = 16.0f;
    static constexpr float kEscapeMargin = 5.0f;
    static constexpr int kEscapeTries = 5;
    static constexpr int kReachableTries = 8;
    static constexpr float kReachableHalfSize = 30.0f;

    BotSquadMember(BotSquad& squad, int playerId, int sideIndex, bool isBot);

    // ---- Identity.
    int getPlayerId() const { return m_playerId; }
    bool isBot() const { return m_isBot; }
    BotSquad* getSquad() const { return m_squad; }
    int getSideIndex() const { return m_sideIndex; }
    int getSide() const { return m_sideIndex + 1; }
    int getSquadNumber() const { return m_squadNumber; }
    void setSquadNumber(int number) { m_squadNumber = number; }
    int getSlotKey() const { return m_slotKey; }
    void setSlotKey(int key) { m_slotKey = key; }
    bool isLeader() const { return m_isLeader; }
    void setLeader(bool leader) { m_isLeader = leader; }

    // ---- Movement state.
    // Samples the player (position, moved flag); false when it has no
    // position.
    bool samplePosition(SquadWorld& world);
    const SquadPlayerView& getView() const { return m_view; }
    const math::Vec3& getPosition() const { return m_position; }
    bool hasPosition() const { return m_hasPosition; }
    bool hasMoved() const { return m_moved; }
    bool isAlive() const { return m_view.alive; }
    float getMoveSpeed() const { return m_moveSpeed; }
    float getUnitSize() const { return m_unitSize; }
    bool isInSlot() const { return m_inSlot; }
    // The member holds a formation slot other than the lead slot (its move
    // speed then measures the distance to that slot).
    bool followsFormationSlot() const;
    bool isOrderGiven() const { return m_orderGiven; }
    bool getOrderReactionFlag() const { return m_orderReaction; }
    bool getInfoWrapperFlag() const { return m_infoWrapperFlag; }
    void setInfoWrapperFlag(bool flag) { m_infoWrapperFlag = flag; }
    const math::Vec3& getCommandedTarget() const { return m_commandedTarget; }
    bool needsReissue() const { return m_reissue; }
    // The member considers its movement again at its next update.
    void reconsider();

    // ---- Per squad update (game time t).
    void update(SquadWorld& world, double t);
    // The member's squad order move (also run by the squad's lead).
    void issueSquadOrderMove(SquadWorld& world);
    // A reachable point for the member within 30 m of the target (the
    // target itself when reachable); false when up to eight tries found
    // none. With passable the point must also not be blocked (ten tries).
    bool findReachablePointNear(SquadWorld& world, const math::Vec3& target, math::Vec3& out, bool passable = false);

    // ---- Queries the behaviours ask.
    // False without a squad order; else whether the member's stored
    // position lies in the ground plane within the limit of the order kind
    // (B for defend, A for the others; squared distances).
    bool isNearOrderPosition(float limitA, float limitB) const;
    // Within the member's objective radius of the order position.
    bool isAtOrderPosition() const;

    // ---- Activity.
    void setActivity(int kind, int target) { m_activity = {kind, target}; }
    void clearActivity() { m_activity = {}; }
    const SquadActivity& getActivity() const { return m_activity; }
    bool isActivity(int target, int kind) const { return m_activity.kind == kind && m_activity.target == target; }

    // Whether the member is escaping a marked area (read by the tests).
    bool isEscaping() const { return m_orderReaction; }

private:
    void followSlot(SquadWorld& world);
    void followOrder(SquadWorld& world);
    void issueMoveTo(SquadWorld& world, const math::Vec3& point);
    // The strike escape; true while it holds (the update ends).
    bool escape(SquadWorld& world);
    void report(SquadWorld& world, bool done);
    bool isAircraft() const { return (m_view.kindFlags & SquadWorld::kAir) != 0; }
    void giveAircraftMove(SquadWorld& world, const math::Vec3& target);

    BotSquad* m_squad;
    int m_playerId;
    int m_sideIndex;
    bool m_isBot;
    int m_squadNumber = 0;
    int m_slotKey = 0;
    bool m_isLeader = false;

    SquadPlayerView m_view;
    math::Vec3 m_position;
    bool m_hasPosition = false;
    bool m_moved = false;
    math::Vec3 m_commandedTarget;
    math::Vec3 m_issuedTarget;
    double m_lastStaleCheck = 0.0;
    bool m_orderGiven = false;
    bool m_reissue = false;
    bool m_infoWrapperFlag = true;
    bool m_orderReaction = false;
    bool m_inSlot = false;
    float m_moveSpeed = 0.0f;
    float m_unitSize = 1.0f;
    float m_objectiveRadius = 900.0f;
    SquadActivity m_activity;
};

} // namespace ai
