#pragma once
// AreaObject ("AreaObject"): an invisible bundle of the level holding a
// closed line of points on the ground plane and a trigger radius. Asked to,
// it finds the point of that line closest to the ground plane's origin and,
// when that point lies within the trigger radius, moves its reference frame
// there. The template keeps a box that grows with the radius and the points,
// which rules out far-off areas before the line is walked.

#include "Core/Math/Bounds.h"
#include "Core/Math/Matrix.h"
#include "Game/Objects/Base/Bundle.h"
#include "Game/Objects/Base/BundleTemplate.h"

#include <vector>

namespace game {

constexpr int kClassIdAreaObjectTemplate = 38067;

class AreaObjectTemplate : public world::BundleTemplate {
public:
    AreaObjectTemplate() = default;

    int getClassId() override;
    world::IObjectTemplate* castToClass(int classId) override;
    world::IObject* createObject() override;
    bool saveConsoleLines(std::ostream& stream) override;

    // The magnitude is kept; the bounds grow to hold a cube of twice that
    // size about the origin.
    void setTriggerRadius(float value);
    float getTriggerRadius() const { return m_triggerRadius; }
    // Appends (x, z); the bounds grow to hold the point pushed out by twice
    // the trigger radius, away from the origin on each axis.
    void addLinePoint(float x, float z);
    const std::vector<math::Vec2>& getLinePoints() const { return m_linePoints; }
    const math::AABB& getBounds() const { return m_bounds; }

protected:
    ~AreaObjectTemplate() override = default;

private:
    std::vector<math::Vec2> m_linePoints;
    float m_triggerRadius = 0.0f;
    math::AABB m_bounds;
};

class AreaObject : public world::Bundle {
public:
    explicit AreaObject(AreaObjectTemplate* objectTemplate);

    // With three points or more and the origin inside the bounds (taken
    // relative to the object): the closest point of the closed line; when it
    // is within the trigger radius, the frame moves there (keeping the
    // object's height).
    void updateClosestPoint();
    const math::Mat4& getReferenceFrame() const { return m_frame; }

protected:
    ~AreaObject() override = default;

private:
    AreaObjectTemplate* m_areaTemplate;
    math::Mat4 m_frame;
};

// The active template when it is an area object template.
AreaObjectTemplate* activeAreaObjectTemplate();

} // namespace game
