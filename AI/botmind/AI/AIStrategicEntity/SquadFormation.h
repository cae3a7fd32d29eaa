#pragma once
// A squad's formation: one slot per possible member placing the members in
// a line abreast around the lead member (slot 0), turned along the lead's
// direction of travel, and a trail of the lead's past positions that
// members use when they cannot reach their own slot. It decides who stands
// where, keeps the squad leader at the head when it is near, waits once
// for human members who fall behind and answers members' questions for
// their slot position. Owned by its squad.

#include "Core/Math/Vector.h"

#include <vector>

namespace ai {

class BotSquad;
class SquadWorld;

class SquadFormation {
public:
    static constexpr float kLateralSpacing = 1.0f;
    static constexpr float kDepthSpacing = 0.0f;
    static constexpr float kLeaderNearSquared = 2500.0f;
    static constexpr float kTrailStepSquared = 36.0f;
    static constexpr int kLayoutEvery = 6;

    struct Slot {
        bool occupied = false;
        int memberKey = -1;
        math::Vec3 offset;
        int trailIndex = -1;
        bool waiting = false;
        double waitUntil = 0.0;
        int parent = 0;
    };
    struct TrailEntry {
        bool valid = false;
        math::Vec3 position;
    };

    // slotCount: the game's maximum squad size (at least 1).
    SquadFormation(BotSquad& squad, int sideIndex, int slotCount);

    bool contains(int memberKey) const { return slotOf(memberKey) >= 0; }
    // The slot holding the member; -1 for none.
    int slotOf(int memberKey) const;
    // The first free slot takes the member; false when none is free.
    bool add(SquadWorld& world, int memberKey);
    void remove(SquadWorld& world, int memberKey);
    // A member was removed from the squad: keys above it move down by one.
    void renumberAfter(int removedKey);
    // All slots freed, then the members that may take a slot fill them in
    // member order.
    void reset(SquadWorld& world);
    int getLeadKey(int slot) const;
    bool leadOccupied() const { return !m_slots.empty() && m_slots[0].occupied; }
    bool slotPosition(SquadWorld& world, int memberKey, math::Vec3& out);
    void swap(int i, int j);
    void reassignByProximity(SquadWorld& world);
    void reanchor();
    void setFollowMarker()
    {
        m_followMarker = true;
        m_regroup = false;
    }
    void setRegroup()
    {
        m_regroup = true;
        m_followMarker = false;
    }
    // Back to following the leader (neither marker nor regroup).
    void followLeader()
    {
        m_followMarker = false;
        m_regroup = false;
    }
    bool isFollowingMarker() const { return m_followMarker; }
    bool isRegrouping() const { return m_regroup; }
    bool isAllInPlace() const { return m_allInPlace; }
    float getMinUnitSize() const { return m_minUnitSize; }
    void update(SquadWorld& world, double t);
    // The layout of the slots (every sixth update).
    void layout();

    // ---- Read by the squad and the tests.
    int getSlotCount() const { return static_cast<int>(m_slots.size()); }
    const Slot& getSlot(int index) const { return m_slots[static_cast<std::size_t>(index)]; }
    const std::vector<TrailEntry>& getTrail() const { return m_trail; }
    const math::Vec2& getHeading() const { return m_heading; }
    void setHeading(const math::Vec2& heading) { m_heading = heading; }
    const math::Vec3& getLeadPosition() const { return m_leadPosition; }
    // The member may take a slot.
    bool mayTakeSlot(SquadWorld& world, int memberKey) const;

private:
    // The member of the slot reconsiders its movement.
    void reconsiderSlot(int slot);
    int lastOccupied() const;
    void maintainLeader(SquadWorld& world);
    void waitForHumans(SquadWorld& world, double t);
    float memberUnitSize(int slot) const;
    math::Vec3 rotatedSlotPoint(int slot) const;

    BotSquad* m_squad;
    int m_sideIndex;
    std::vector<Slot> m_slots;
    std::vector<TrailEntry> m_trail;
    std::vector<int> m_trailUsers;
    float m_lateralSpacing = kLateralSpacing;
    float m_depthSpacing = kDepthSpacing;
    bool m_allInPlace = true;
    float m_minUnitSize = 5.0f;
    math::Vec2 m_heading{0.0f, 1.0f};
    math::Vec3 m_leadPosition;
    math::Vec3 m_lastTrailPosition;
    bool m_followMarker = false;
    bool m_regroup = false;
    int m_layoutCounter = 0;
};

} // namespace ai
