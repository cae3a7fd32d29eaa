#pragma once
// Conditions about where things are: the bot near a point (Position), an
// object moved by more than a distance (ObjectMoved), the distance from the
// bot to an object (ObjectDistance) or a point (PointDistance) within a
// range or beyond it, and the bot behind an object (ObjectBehind).
// Distances are kept squared and compared squared; the distance conditions
// remember the last distance measured for their print ("not calculated"
// before the first).

#include "AI/AIBotActionPlan/BAPCondition.h"
#include "Core/Math/Vector.h"

namespace ai {

// 3D: true when the bot's object lies within the radius (on it included);
// 2D (x, z): strictly inside. True when the bot has no object.
class BAPConditionPosition final : public BAPCondition {
public:
    BAPConditionPosition(const math::Vec3& point, float radius);
    // The point is (x, z).
    static BAPConditionPosition* BAPConditionPosition2d(const math::Vec2& point, float radius);
    bool evaluate(Bot& bot) override;
    int getType() const override { return BAPCTPosition; }

private:
    BAPConditionPosition(const math::Vec3& point, float radius, bool is3d);

    math::Vec3 m_point;
    float m_radiusSquared;
    bool m_is3d;
};

// True (taking the object's position as the new reference) when the object
// lies farther than the distance from the last reference, first the origin.
// False when the handle does not resolve.
class BAPConditionObjectMoved final : public BAPCondition {
public:
    BAPConditionObjectMoved(int handle, float distance);
    bool evaluate(Bot& bot) override;
    int getType() const override { return BAPCTObjectMoved; }

private:
    int m_handle;
    math::Vec3 m_lastPosition;
    float m_distanceSquared;
};

// Measures from the bot's object to the object's vehicle (for the bot's
// side; the object itself when it sits in none), at its predicted position
// with usePredicted. True when the handle (or the bot's object) does not
// resolve.
class BAPConditionObjectDistance final : public BAPCondition {
public:
    // Within the distance, or beyond it with beyondMode.
    BAPConditionObjectDistance(int handle, float distance, bool usePredicted, bool horizontalOnly, bool beyondMode);
    static BAPConditionObjectDistance* BAPConditionObjectDistanceRange(int handle, float minimum, float maximum,
                                                                       bool usePredicted, bool horizontalOnly);
    bool evaluate(Bot& bot) override;
    int getType() const override { return BAPCTObjectDistance; }
    void print(std::ostream& stream) const override;

private:
    BAPConditionObjectDistance(int handle, float minimum, float maximum, bool usePredicted, bool horizontalOnly,
                               bool beyondMode, int);

    int m_handle;
    float m_minSquared;
    float m_maxSquared;
    bool m_usePredicted;
    bool m_horizontalOnly;
    bool m_beyondMode;
    float m_lastSquared = 0.0f;
};

// True when the distance from the bot's object to the point (x, z only with
// is2d) lies within [minimum, maximum]. False when the bot has no object.
class BAPConditionPointDistance final : public BAPCondition {
public:
    BAPConditionPointDistance(const math::Vec3& point, float maxDistance, bool is2d);
    static BAPConditionPointDistance* BAPConditionPointDistanceRange(const math::Vec3& point, float minDistance,
                                                                     float maxDistance, bool is2d);
    bool evaluate(Bot& bot) override;
    int getType() const override { return BAPCTPointDistance; }
    void print(std::ostream& stream) const override;

private:
    BAPConditionPointDistance(const math::Vec3& point, float minDistance, float maxDistance, bool is2d, int);

    math::Vec3 m_point;
    float m_minSquared;
    float m_maxSquared;
    bool m_is2d;
    float m_lastSquared = 0.0f;
};

// True when the bot stands behind the object: the object's horizontal
// forward axis against the horizontal direction from the object to the bot
// gives a dot product at most the threshold. True when the handle does not
// resolve; a zero direction counts as perpendicular (0).
class BAPConditionObjectBehind final : public BAPCondition {
public:
    BAPConditionObjectBehind(int handle, float threshold, bool usePredicted);
    bool evaluate(Bot& bot) override;
    int getType() const override { return BAPCTObjectBehind; }

private:
    int m_handle;
    float m_threshold;
    bool m_usePredicted;
};

} // namespace ai
