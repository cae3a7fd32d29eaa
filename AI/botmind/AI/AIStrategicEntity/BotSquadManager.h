#pragma once
// The AI's picture of the game's squads: for each side one BotSquad per
// game squad number (the game's squad count less one), each holding one
// member per player, bot or human. Orders arrive as game events through
// the event courier and leave through the world's squad and commander
// operations. The manager updates one squad per frame, keeps each side's
// strike mark (40 m, 25 s; the other side learns of it after a random
// delay) with the escape points found around it, the commander replies
// waiting to be sent, and the human players standing where path finding
// cannot reach them. It also answers the strategic areas (IAreaSquads).
// One instance, made at AI start-up; reachable through instance().

#include "AI/AIStrategicEntity/BotSquad.h"
#include "AI/AIStrategicEntity/StrategicSide.h"
#include "Core/Math/Vector.h"

#include <map>
#include <memory>
#include <vector>

namespace ai {

class SquadWorld;

class BotSquadManager final : public IAreaSquads {
public:
    static constexpr float kMarkRadius = 40.0f;
    static constexpr double kMarkLifetime = 25.0;
    static constexpr double kUnreachableWait = 60.0;
    static constexpr double kReplyDelay = 2.0;
    static constexpr float kWithdrawNearSquared = 900.0f;
    static constexpr std::size_t kMaxReplies = 64;

    struct EscapePoint {
        bool valid = false;
        math::Vec3 position;
    };
    struct Mark {
        bool marked = false;
        double markTime = 0.0;
        math::Vec3 position;
        double delay = 0.0;
        // For soldiers (kind flag 512) and for the other objects.
        EscapePoint soldierEscape;
        EscapePoint otherEscape;
    };
    struct PendingReply {
        int kind = 0;
        int squad = 0;
        int side = 0;
        double dueTime = 0.0;
    };
    struct Unreachable {
        double since = 0.0;
    };

    // squadCount: the game's squad count (squads per side = count - 1);
    // slotCount: the game's maximum squad size. The first instance becomes
    // the global one.
    BotSquadManager(SquadWorld& world, int squadCount, int slotCount);
    ~BotSquadManager() override;
    BotSquadManager(const BotSquadManager&) = delete;
    BotSquadManager& operator=(const BotSquadManager&) = delete;

    static BotSquadManager* instance() { return s_instance; }
    SquadWorld& getWorld() const { return *m_world; }

    // ---- Per frame.
    void update(double t);

    // ---- Membership (sides 1 and 2).
    // The join rule; false when the player joined no squad.
    bool addToSquad(int playerId, int side);
    void removePlayer(int playerId, int side);
    // Both sides.
    void removePlayer(int playerId);
    void leaveSquad(int playerId, int squad, int side);
    void leaveSquad(int playerId, int side);
    BotSquadMember* findMember(int playerId, int side) const;
    BotSquadMember* findMember(int playerId) const;
    BotSquadMember* findMemberByHandle(int handle, int side) const;
    // By the game's 1-based squad number; null outside the table.
    BotSquad* getSquad(int squad, int side) const;
    // By the zero-based index.
    BotSquad* getSquadAt(int index, int side) const;
    int getSquadsPerSide() const { return m_squadsPerSide; }
    // The game reports a member joined (player, 1-based place, squad).
    void onMemberAssigned(int playerId, int place, int squad);
    // The game's squads changed: every member checks its squad again.
    void onSquadChanged(int squad);
    // The game's squad leader of the squad changed.
    void onLeaderChanged(int squad);
    // Every squad emptied and the listed bots joined again.
    void rebuild(const std::vector<std::pair<int, int>>& bots);

    // ---- Orders.
    // kind 0-2 orders, 3 the leader's marker; for the player's squad.
    void onSquadOrder(int kind, int playerId, bool fromCommander);
    void answerOrderRequest(int side, int squad);
    void resetSide(int side);
    void reset();

    // ---- Marks.
    void markArea(float x, float y, float z, int side);
    bool isNearMarkedArea(float x, float y, float z, int side, double& age, int& markSide) const;
    float getMarkRadius() const { return kMarkRadius; }
    const Mark& getMark(int side) const { return m_marks[sideSlot(side)]; }
    EscapePoint& escapePoint(int side, bool soldier);

    // ---- Queries.
    float distanceToNearestSquad(const math::Vec3& point, int side) override;
    BotSquadMember* nearestSquadLeader(const math::Vec3& point) const;
    bool anyPlayerNear(float x, float y, float z, float radius, int side) const;
    bool isFriendlyNear(const math::Vec3& position, float radius, int side) const
    {
        return anyPlayerNear(position.x, position.y, position.z, radius, side);
    }
    bool findUnreachableEnemy(int side, float& x, float& z) const;
    int countAvailable(int side, int areaIndex, int strengthIndex) override;
    bool selectSquadForArea(const AIStrategicObject& area, const math::Vec3& point, int side, bool attackMode,
                            int& squad, int& size) override;
    int withdrawSquadsFromArea(int areaIndex, int side);
    float getOrderUrgency(const BotSquadMember* member, int target, int kind, int side) const;
    bool isActivityTaken(int target, int kind, int side) const;
    void shareTarget(int playerId, int side, int targetHandle);
    bool hasLivingPlayer(int side) const;
    // The target is a member of a squad of the side: that member.
    BotSquadMember* memberOfHandle(int handle, int side) const;

    // ---- Read by the tests.
    const std::vector<PendingReply>& getPendingReplies() const { return m_pendingReplies; }
    const std::map<int, Unreachable>& getUnreachablePlayers() const { return m_unreachablePlayers; }
    int getNextSquad() const { return m_nextSquad; }
    double getNow() const { return m_now; }
    // A commander reply of the kind for the squad, due after the delay;
    // nothing when one for the squad waits already.
    void queueReply(int kind, int squadIndex, int sideIndex, double delay);

private:
    static int sideSlot(int side) { return side == 2 ? 1 : 0; }
    static bool validSide(int side) { return side == 1 || side == 2; }
    std::vector<std::unique_ptr<BotSquad>>& squadsOf(int side) { return m_squads[sideSlot(side)]; }
    const std::vector<std::unique_ptr<BotSquad>>& squadsOf(int side) const { return m_squads[sideSlot(side)]; }
    // The squad and member index of the player on the side; false if none.
    bool locate(int playerId, int side, BotSquad*& squad, int& index) const;
    void joinTarget(BotSquad& squad, int playerId);
    void rebuildUnreachable();
    void sendReplies();

    SquadWorld* m_world;
    int m_squadsPerSide;
    int m_slotCount;
    std::vector<std::unique_ptr<BotSquad>> m_squads[2];
    Mark m_marks[2];
    int m_nextSquad = 0;
    bool m_updateSide = true;
    double m_now = 0.0;
    std::vector<PendingReply> m_pendingReplies;
    std::map<int, Unreachable> m_unreachablePlayers;
    mutable std::vector<int> m_scratchPlayers;

    static BotSquadManager* s_instance;
};

} // namespace ai
