#pragma once
// A sensing agent's memory of one target: where and when the bot last knew
// it to be, why the record was last touched, and whether the bot notices it
// (heard or detected), sees it, or attacks it. A record lives while it is
// noticed or visible; the agent deletes it when both end.

#include "Core/Math/Vector.h"

#include <cstdint>

namespace ai {

// Why a record was last touched.
enum TargetReason : std::uint8_t {
    TRHeard = 1,
    TRVisible = 2,
    TRLost = 8,
    TRRedetected = 16,
    TRFireMark = 32,
    TRIndirect = 64,
};

// Bits of TargetRecord::flags.
enum TargetFlag : int {
    TFNoticed = 1 << 0,
    TFVisible = 1 << 1,
    TFHadSide = 1 << 2,
    TFOutOfSight = 1 << 3,
    TFRedetected = 1 << 4,
    TFFireMark = 1 << 5,
    TFIndirect = 1 << 6,
};

struct TargetRecord {
    static constexpr double kNeverReported = -1000.0;

    // The target's information handle for the bot's side.
    int handle = -1;
    math::Vec3 reportedPosition;
    // The point on the target to aim at, in the target's own coordinates
    // (its origin until the sensing fills it).
    math::Vec3 aimPoint;
    int reportValue = 0;
    double lostTime = 0.0;
    math::Vec3 position;
    double positionTime = 0.0;
    double lastSeenTime = 0.0;
    double reportTime = kNeverReported;
    std::uint8_t reason = TRVisible;
    int flags = 0;
    // Written by the infantry fire pattern, read while the fire mark is set.
    std::int32_t fireValue = 0;
    bool attacked = false;
    // The position before the last one, for the aiming code.
    math::Vec3 previousPosition;
    double previousPositionTime = 0.0;
    // The agent's list of visible targets runs through its records, newest
    // sighting last.
    bool listed = false;
    double listedTime = 0.0;
    TargetRecord* previousListed = nullptr;
    TargetRecord* nextListed = nullptr;

    bool has(int flag) const { return (flags & flag) != 0; }
    void set(int flag) { flags |= flag; }
    void clear(int flag) { flags &= ~flag; }
    // Neither noticed nor visible: the agent may delete it.
    bool isDeletable() const { return !has(TFNoticed) && !has(TFVisible); }
    // Moves the position to the previous one and stores the new one.
    void storePosition(const math::Vec3& at, double time)
    {
        previousPosition = position;
        previousPositionTime = positionTime;
        position = at;
        positionTime = time;
    }
};

} // namespace ai
