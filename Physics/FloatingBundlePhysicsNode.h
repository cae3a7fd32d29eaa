#pragma once
// The node of a floating hull part. It does not move the part (a child of
// its vehicle): each step it pushes the hull's buoyancy and water damping
// into the node of the vehicle's root object.
//
// A hull height at or below zero gives no buoyancy; the node reports it once.

#include "Physics/PhysicsNode.h"

namespace physics {

class IFloatingHullSettings;

class FloatingBundlePhysicsNode : public PhysicsNode {
public:
    // settings: the creating template's values, read every step.
    explicit FloatingBundlePhysicsNode(IFloatingHullSettings* settings);

    void update(float dt) override;

    // Written each step by the floating part.
    void setDepthOffset(float offset) { m_depthOffset = offset; }
    float getDepthOffset() const { return m_depthOffset; }
    // Added to the immersion.
    void setLevelOffset(float offset) { m_levelOffset = offset; }
    float getLevelOffset() const { return m_levelOffset; }
    // Added to the level offset each step.
    void setLevelRate(float rate) { m_levelRate = rate; }
    float getLevelRate() const { return m_levelRate; }

    // The hull height was found unusable and reported.
    bool hasReportedHullHeight() const { return m_hullHeightReported; }

protected:
    ~FloatingBundlePhysicsNode() override;

private:
    IFloatingHullSettings* m_settings;
    float m_depthOffset = 0.0f;
    float m_levelOffset = 0.0f;
    float m_levelRate = 0.0f;
    bool m_hullHeightReported = false;
};

} // namespace physics
