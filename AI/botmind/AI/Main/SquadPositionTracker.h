#pragma once
// The part of a bot squad that decides when the position its members move
// towards has moved far enough to react: a move counts when the position
// changed by more than 2 m and at least 0.2 s have passed since the last
// reported move, or whenever the caller forces it. Nothing happens while
// the squad is inactive.

#include "Core/Math/Vector.h"

#include <cstdint>

namespace ai {

class SquadPositionTracker {
public:
    static constexpr float kMoveDistanceSquared = 4.0f;
    static constexpr double kMoveInterval = 0.2;

    // now: the game timer's current time.
    void update(bool force, double now);
    bool hasMoved() const { return m_moved; }

    void setActive(bool active) { m_active = active; }
    bool isActive() const { return m_active; }
    // The position the squad writes.
    void setCurrentPosition(const math::Vec3& position) { m_current = position; }
    const math::Vec3& getCurrentPosition() const { return m_current; }
    const math::Vec3& getLastReportedPosition() const { return m_lastReported; }
    double getNextMoveTime() const { return m_nextMoveTime; }
    // The flag and the value the members' movement takes over while the
    // flag is set.
    std::uint8_t getTakeOverFlag() const { return m_takeOverFlag; }
    void setTakeOverFlag(std::uint8_t flag) { m_takeOverFlag = flag; }
    float getTakeOverValue() const { return m_takeOverValue; }
    void setTakeOverValue(float value) { m_takeOverValue = value; }

private:
    bool m_active = false;
    bool m_moved = false;
    math::Vec3 m_lastReported;
    math::Vec3 m_current;
    double m_nextMoveTime = 0.0;
    std::uint8_t m_takeOverFlag = 0;
    float m_takeOverValue = 0.0f;
};

} // namespace ai
