#pragma once
// The LookAt statements: they only say where to look; the LookAt
// interpreter of the bot's vehicle kind turns the view. Each has an end
// condition (owned), an angle tolerance (radians) and the input mask its
// creator gives; its own execute fails (ok false, finished true).
// getTarget answers the vector to look along or at and whether it holds.
//
// BAPALookAt (at an object): the normalised vector from the bot's view
// point to the target (or its given aim point record) raised by a height
// offset; (1, 0, 0) and invalid when the target does not resolve.
// BAPALookAtPosition: a fixed world position. BAPALookAtOwnHeading: the
// direction the bot's own object reports. BAPALookAlongPath: the
// horizontal direction to the path follower's look-ahead point.

#include "AI/AIBotActionPlan/BAPStatement.h"
#include "Core/Math/Vector.h"

namespace ai {

class BAPCondition;

class BAPALookAtBase : public BAPStatement {
public:
    ~BAPALookAtBase() override;

    bool execute(Bot& bot, bool& ok, bool& finished) override;
    int getType() const override;
    bool executesItself() const override { return false; }

    virtual void getTarget(Bot& bot, math::Vec3& target, bool& valid) const = 0;
    BAPCondition* getEndCondition() const { return m_endCondition; }
    float getTolerance() const { return m_tolerance; }
    // The look interpreter's errors of the previous frame (0 at first).
    float getPreviousYawError() const { return m_previousYawError; }
    float getPreviousPitchError() const { return m_previousPitchError; }
    void setPreviousErrors(float yaw, float pitch)
    {
        m_previousYawError = yaw;
        m_previousPitchError = pitch;
    }
    void setPreviousYawError(float yaw) { m_previousYawError = yaw; }

protected:
    // Adopts the end condition (may be null).
    BAPALookAtBase(BAPCondition* endCondition, float tolerance, std::uint64_t mask, int tag);

private:
    BAPCondition* m_endCondition;
    float m_tolerance;
    float m_previousYawError = 0.0f;
    float m_previousPitchError = 0.0f;
};

class BAPALookAtPosition final : public BAPALookAtBase {
public:
    BAPALookAtPosition(const math::Vec3& position, float tolerance, BAPCondition* endCondition, std::uint64_t mask,
                       int tag);
    void getTarget(Bot& bot, math::Vec3& target, bool& valid) const override;
    const math::Vec3& getPosition() const { return m_position; }

private:
    math::Vec3 m_position;
};

class BAPALookAt final : public BAPALookAtBase {
public:
    // The point record (may be null) is borrowed; it must outlive the
    // statement.
    BAPALookAt(int targetHandle, float tolerance, BAPCondition* endCondition, std::uint64_t mask, int tag,
               const math::Vec3* pointRecord, float heightOffset);
    void getTarget(Bot& bot, math::Vec3& target, bool& valid) const override;
    int getTargetHandle() const { return m_targetHandle; }

private:
    int m_targetHandle;
    const math::Vec3* m_pointRecord;
    float m_heightOffset;
};

class BAPALookAtOwnHeading final : public BAPALookAtBase {
public:
    BAPALookAtOwnHeading(int ownHandle, float tolerance, BAPCondition* endCondition, std::uint64_t mask, int tag);
    void getTarget(Bot& bot, math::Vec3& target, bool& valid) const override;

private:
    int m_ownHandle;
};

class BAPALookAlongPath final : public BAPALookAtBase {
public:
    BAPALookAlongPath(float lookAhead, int tag);
    // While the object resolves and has a Physical part: the horizontal
    // direction to the path follower's point at the look-ahead distance,
    // or the object's forward axis when that point is within 1 cm (or the
    // bot has no follower); invalid otherwise.
    void getTarget(Bot& bot, math::Vec3& target, bool& valid) const override;
    float getLookAhead() const { return m_lookAhead; }

private:
    float m_lookAhead;
};

} // namespace ai
