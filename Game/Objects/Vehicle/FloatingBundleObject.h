#pragma once
// FloatingBundleObject: the runtime of a floating hull. Its buoyant physics
// node pushes the hull's lift and water damping into the vehicle; the object
// turns its pitch input into a rotation and hands the negated rotation to
// the node as the hull's depth offset.

#include "Game/Objects/Base/RotationalBundle.h"
#include "Physics/VehiclePartServices.h"

namespace game {

class FloatingBundleTemplate;

class FloatingBundleObject : public world::RotationalBundle, public physics::IFloatingHullSettings {
public:
    explicit FloatingBundleObject(FloatingBundleTemplate* objectTemplate);

    void update(float dt, int flags) override;
    // A hull ignores every event.
    void handleEvent(int, int, int) override {}

    float getHullHeight() override;
    float getFloatMaxLift() override;
    float getFloatMinLift() override;
    float getBuoyancyOffset() const { return m_buoyancyOffset; }

protected:
    ~FloatingBundleObject() override = default;

    FloatingBundleTemplate* m_template;
    float m_buoyancyOffset = 0.0f;
};

} // namespace game
