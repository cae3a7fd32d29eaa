#pragma once
// WingTemplate ("Wing"): the template of a vehicle's lifting surface: its
// lift and flap lift, the angle and point at which it acts, and the lift
// regulation the wing's physics node applies.

#include "Core/Math/Vector.h"
#include "Game/Objects/Base/RotationalBundleTemplate.h"

#include <string>

namespace game {

constexpr int kClassIdWingTemplate = 38019;

class WingTemplate : public world::RotationalBundleTemplate {
public:
    WingTemplate() = default;

    int getClassId() override { return kClassIdWingTemplate; }
    world::IObjectTemplate* castToClass(int classId) override;
    world::IObject* createObject() override;
    // The wing makes its lifting node itself (WingObject).
    void createPhysicsNode(world::IObject*) override {}
    bool saveConsoleLines(std::ostream& stream) override;

    // Also turns the regulation on.
    void setRegulateToLift(float value)
    {
        m_regulateToLift = value;
        m_liftRegulated = true;
    }
    float getRegulateToLift() const { return m_regulateToLift; }
    // One line per child entry: its index and its template's name.
    std::string listTemplates() const;

    float m_wingLift = 1.0f;
    float m_flapLift = 0.1f;
    float m_pitchOffset = 0.0f;
    math::Vec3 m_positionOffset;
    bool m_liftRegulated = false;
    float m_wingToRegulatorRatio = 1.0f;
    float m_startDelay = 0.0f;

protected:
    ~WingTemplate() override = default;

    float m_regulateToLift = 4.91f;
};

WingTemplate* activeWingTemplate();

} // namespace game
