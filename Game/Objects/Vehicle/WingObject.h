#pragma once
// WingObject: the runtime of a wing. It turns the pitch input (or, with lift
// regulation, the input its physics node works out) into a flap rotation,
// keeps the flap angle as its own transformation and gives its lifting node
// the orientation of the lifting surface. A wing of a vehicle stays idle
// until a player enters.

#include "Game/Objects/Base/RotationalBundle.h"
#include "Physics/VehiclePartServices.h"

namespace game {

class WingTemplate;

class WingObject : public world::RotationalBundle, public physics::IWingPart {
public:
    explicit WingObject(WingTemplate* objectTemplate);

    void initialize() override;
    void handleEvent(int event, int a, int b) override;
    void update(float dt, int flags) override;

    math::Vec3 getPositionOffset() override;
    float getPitchOffset() override;
    bool isLiftRegulated() override;
    float getRegulateToLift() override;
    float getWingToRegulatorRatio() override;
    float getStartDelay() override;
    // wingLift + flapLift.
    float getLiftSum() override;
    float getRegulatorLift(const math::Vec3& velocity, float pitch) override;
    using RotationalBundle::setRegulation;
    void setRegulation(float value) override;
    float getRegulatedInput() const { return m_regulatedInput; }
    // The lift angle of the surface and the flap angle the wing keeps.
    float getLiftAngle() const { return m_liftAngle; }
    float getFlapAngle() const { return m_flapAngle; }

protected:
    ~WingObject() override = default;

    // The world orientation of the surface turned about x by the angle.
    math::Mat4 surfaceOrientation(float degrees);

    WingTemplate* m_template;
    float m_regulatedInput = 0.0f;
    float m_liftAngle = 0.0f;
    float m_flapAngle = 0.0f;
    bool m_reportedNoLift = false;
};

} // namespace game
