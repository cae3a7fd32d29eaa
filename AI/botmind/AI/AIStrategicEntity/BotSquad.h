#pragma once
// One AI squad: the members of one game squad of a side, in joining order,
// its leader, its formation and the order it follows. Orders come from the
// side's commander (pending until a member accepts them) or, as internal
// moves, from a human squad leader. The squad's update runs its members,
// its situation (convoy, approach) and its formation, ends orders that are
// done, asks for new ones when the squad stands at its goal and relays its
// leader's radio traffic. Created and owned by the squad manager.

#include "AI/AIStrategicEntity/BotSquadMember.h"
#include "AI/AIStrategicEntity/SquadFormation.h"
#include "Core/Math/Vector.h"

#include <memory>
#include <vector>

namespace ai {

class AIStrategicObject;
class BotSquadManager;

enum SquadOrderKind {
    SOKAttack = 0,
    SOKDefend = 1,
    SOKMove = 2,
    SOKMarker = 3,
    SOKNone = 4,
};

enum SquadOrderState {
    SOSNone = 0,
    SOSPending = 1,
    SOSActive = 2,
};

enum SquadSituation {
    SSNormal = 0,
    SSConvoy = 1,
    SSApproach = 2,
};

class BotSquad {
public:
    static constexpr float kNearOrderSquared = 900.0f;
    static constexpr float kProgressNearSquared = 225.0f;
    static constexpr double kProgressWait = 20.0;
    static constexpr double kLeaderMarkerLife = 60.0;
    static constexpr double kCommanderReplyDelay = 3.0;
    static constexpr float kConvoySquared = 8100.0f;
    static constexpr double kConvoyInterval = 4.0;
    static constexpr float kConvoyFacing = 0.85f;
    static constexpr float kConvoyFarSquared = 1600.0f;
    static constexpr float kApproachMinSquared = 2500.0f;
    static constexpr float kApproachMaxSquared = 30000.0f;
    static constexpr float kFlankChance = 0.65f;

    BotSquad(BotSquadManager& manager, int squadIndex, int sideIndex, int slotCount);
    ~BotSquad();
    BotSquad(const BotSquad&) = delete;
    BotSquad& operator=(const BotSquad&) = delete;

    void update(SquadWorld& world, double t);
    // kind 0 attack, 1 defend, 2 move; target 0 for none.
    void setOrder(SquadWorld& world, int kind, const math::Vec3& point, int target, bool fromCommander);
    // Run by a member's update while an order is pending; true when taken.
    bool acceptOrder(SquadWorld& world, BotSquadMember& member);
    // The pending order is still wanted (state pending).
    bool refreshPendingOrder() const { return m_orderState == SOSPending; }
    void clearOrder();
    // Order, formation modes, markers and situation back to their start.
    void reset(SquadWorld& world);
    // A new member for the player; null when the squad is full.
    BotSquadMember* addMember(SquadWorld& world, int playerId);
    // Takes the member out (the formation and the bot forget it).
    void removeMember(SquadWorld& world, int index);
    void deleteMember(SquadWorld& world, int index) { removeMember(world, index); }
    void electLeader(SquadWorld& world);
    void setLeaderMarker(const math::Vec3& point, double now);
    // Every member considers its movement again.
    void reconsiderAll();
    float getOrderUrgency(const BotSquadMember& member, int target, int kind) const;

    // ---- Accessors.
    int getSquadIndex() const { return m_squadIndex; }
    int getSideIndex() const { return m_sideIndex; }
    int getSide() const { return m_sideIndex + 1; }
    // The squad number the game knows (1-based).
    int getGameSquad() const { return m_squadIndex + 1; }
    AIStrategicObject* getObjective() const { return m_objective; }
    const math::Vec3& getOrderPosition() const { return m_orderPosition; }
    const math::Vec3& getPosition() const { return m_squadPosition; }
    // The leader member; null when none (a stale index counts as none).
    BotSquadMember* getLeader() const;
    int getLeaderIndex() const { return m_leaderIndex; }
    bool isCurrentOrder(int kind, const math::Vec3& point, int target) const;
    bool hasActiveOrder() const { return m_orderState == SOSActive; }
    bool isOrderStateTwo() const { return hasActiveOrder(); }
    bool isFree() const { return m_orderState == SOSNone; }
    int getOrderState() const { return m_orderState; }
    int getOrderKind() const { return m_orderKind; }
    int getOrderTarget() const { return m_orderTarget; }
    bool isOrderFromCommander() const { return m_orderFromCommander; }
    int getPendingKind() const { return m_pendingKind; }
    const math::Vec3& getPendingPosition() const { return m_pendingPosition; }
    bool isPendingFromCommander() const { return m_pendingFromCommander; }
    int strategicStrength(int index) const;
    int getMemberCount() const { return static_cast<int>(m_members.size()); }
    BotSquadMember* getMember(int index) const;
    int findMemberIndex(int playerId) const;
    SquadFormation& getFormation() { return *m_formation; }
    const SquadFormation& getFormation() const { return *m_formation; }
    BotSquadManager& getManager() const { return *m_manager; }
    int getSituation() const { return m_situation; }
    int getConvoyPhase() const { return m_convoyPhase; }
    double getNow() const { return m_now; }
    bool hasActivity(int target, int kind) const;
    // A member of the player class (2, 4 or 5).
    bool hasPlayerClass(int playerClass) const;

    // ---- Internal move of a human leader.
    const math::Vec3& getInternalMove() const { return m_internalMove; }
    bool isInternalMoveNew() const { return m_internalMoveNew; }
    void clearInternalMoveNew() { m_internalMoveNew = false; }

    // ---- Leader marker.
    bool leaderMarkerSet() const { return m_leaderMarkerSet; }
    const math::Vec3& leaderMarker() const { return m_leaderMarker; }
    bool leaderMarkerUsed() const { return m_leaderMarkerUsed; }
    void setLeaderMarkerUsed() { m_leaderMarkerUsed = true; }

    // ---- Read by members and the formation.
    // A member of the squad stands within 30 m of the objective's order
    // position for its vehicle class (false without an objective).
    bool anyMemberNearObjective(SquadWorld& world) const;
    // The squad's order position adjusted for the vehicle class.
    math::Vec3 orderPositionFor(SquadWorld& world, int vehicleClass) const;
    // The side's strategic AI commands the side.
    bool saiCommands(SquadWorld& world) const;
    // Refreshes the squad position (the lead slot's member, else the leader).
    void refreshPosition();

private:
    void endFinishedOrder(SquadWorld& world);
    void checkProgress(SquadWorld& world, double t);
    void relayLeaderMessages(SquadWorld& world);
    void evaluateSituation(SquadWorld& world);
    void handleConvoy(SquadWorld& world, double t);
    void handleApproach(SquadWorld& world);
    void refuse(SquadWorld& world, BotSquadMember& member);
    void confirm(SquadWorld& world);
    bool takeOrderAt(const math::Vec3& point, AIStrategicObject* objective);

    BotSquadManager* m_manager;
    int m_squadIndex;
    int m_sideIndex;
    std::vector<std::unique_ptr<BotSquadMember>> m_members;
    std::unique_ptr<SquadFormation> m_formation;
    AIStrategicObject* m_objective = nullptr;
    math::Vec3 m_orderPosition;
    int m_orderKind = SOKNone;
    int m_orderTarget = 0;
    bool m_orderFromCommander = false;
    math::Vec3 m_pendingPosition;
    int m_pendingKind = SOKNone;
    int m_pendingTarget = 0;
    bool m_pendingFromCommander = false;
    int m_orderState = SOSNone;
    int m_leaderIndex = -1;
    math::Vec3 m_squadPosition;
    double m_now = 0.0;
    int m_situation = SSNormal;
    math::Vec3 m_leaderMarker;
    bool m_leaderMarkerSet = false;
    double m_leaderMarkerUntil = 0.0;
    bool m_leaderMarkerUsed = false;
    math::Vec3 m_internalMove;
    bool m_internalMoveNew = false;
    bool m_internalMoveSet = false;
    double m_lastProgressCheck = 0.0;
    bool m_flankDone = false;
    // Convoy cycle.
    double m_convoyNext = 0.0;
    int m_convoyPhase = 0;
    std::vector<BotSquadMember*> m_drivers;
};

} // namespace ai
