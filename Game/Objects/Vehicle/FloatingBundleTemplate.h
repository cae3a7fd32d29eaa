#pragma once
// FloatingBundleTemplate ("FloatingBundle"): the template of a vehicle's
// floating hull, a rotational bundle whose buoyancy the hull's physics node
// computes from these settings.

#include "Game/Objects/Base/RotationalBundleTemplate.h"

namespace game {

constexpr int kClassIdFloatingBundleTemplate = 38008;

class FloatingBundleTemplate : public world::RotationalBundleTemplate {
public:
    FloatingBundleTemplate() = default;

    int getClassId() override { return kClassIdFloatingBundleTemplate; }
    world::IObjectTemplate* castToClass(int classId) override;
    world::IObject* createObject() override;
    // The hull makes its buoyant node itself (FloatingBundleObject).
    void createPhysicsNode(world::IObject*) override {}
    bool saveConsoleLines(std::ostream& stream) override;

    float m_waterHeight = 0.0f;
    float m_hullHeight = 1.0f;
    float m_floatMaxLift = 10.0f;
    float m_floatMinLift = 10.0f;
    float m_dragModifier = 400.0f;
    float m_sinkingSpeedMod = 1.0f;

protected:
    ~FloatingBundleTemplate() override = default;
};

FloatingBundleTemplate* activeFloatingBundleTemplate();

} // namespace game
