#pragma once
// SpringTemplate ("Spring"): the template of a vehicle's wheel on its
// suspension spring: stiffness and damping, the fixations of the spring's
// position and axis, and whether the wheel's texture turns with it.

#include "Core/Math/Vector.h"
#include "Game/Objects/Base/BundleTemplate.h"

namespace game {

constexpr int kClassIdSpringTemplate = 38017;

class SpringTemplate : public world::BundleTemplate {
public:
    SpringTemplate() = default;

    int getClassId() override { return kClassIdSpringTemplate; }
    void postCreate() override;
    world::IObjectTemplate* castToClass(int classId) override;
    world::IObject* createObject() override;
    // The wheel makes its spring node itself (SpringObject).
    void createPhysicsNode(world::IObject*) override {}
    bool saveConsoleLines(std::ostream& stream) override;

    math::Vec3 m_positionalFixation;
    math::Vec3 m_axisFixation{0.0f, 1.0f, 0.0f};
    float m_damping = 0.5f;
    float m_strength = 1.0f;
    bool m_rotateUV = false;
    bool m_fixAxisSpring = false;

protected:
    ~SpringTemplate() override = default;
};

SpringTemplate* activeSpringTemplate();

} // namespace game
