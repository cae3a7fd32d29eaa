#pragma once
// RotorTemplate ("Rotor"): the template of a helicopter's visible rotor: the
// engine (by name) whose turning drives it, how fast it turns with it, about
// which axis, and at which engine speed it switches to its blurred look.

#include "Game/Objects/Base/BundleTemplate.h"

#include <string>

namespace game {

constexpr int kClassIdRotorTemplate = 38091;

class RotorTemplate : public world::BundleTemplate {
public:
    RotorTemplate() = default;

    int getClassId() override { return kClassIdRotorTemplate; }
    world::IObjectTemplate* castToClass(int classId) override;
    world::IObject* createObject() override;
    bool saveConsoleLines(std::ostream& stream) override;

    // The command's value is the whole band; half of it is kept.
    void setTolerance(float value) { m_halfTolerance = value / 2.0f; }
    float getTolerance() const { return m_halfTolerance * 2.0f; }
    float getHalfTolerance() const { return m_halfTolerance; }
    // Values outside 0..2 are ignored.
    void setRotationAxle(int axle)
    {
        if (axle >= 0 && axle <= 2)
            m_rotationAxle = axle;
    }
    int getRotationAxle() const { return m_rotationAxle; }

    float m_changeLodAt = 0.2f;
    std::string m_engineName;
    float m_rotationSpeedMod = 1.0f;
    float m_rotationSpeedModBlur = 0.1f;

protected:
    ~RotorTemplate() override = default;

    float m_halfTolerance = 0.025f;
    int m_rotationAxle = 2;
};

RotorTemplate* activeRotorTemplate();

} // namespace game
