#pragma once
// MechLegsTemplate ("MechLegs"): the template of the walking legs of a
// mechanical walker: leg length, spacing, step height, foot size, the
// number of ground tests per foot, which legs are enabled, and the radius
// of the body against the ground.

#include "Game/Objects/Base/BundleTemplate.h"

#include <cstdint>

namespace game {

constexpr int kClassIdMechLegsTemplate = 38018;

class MechLegsTemplate : public world::BundleTemplate {
public:
    MechLegsTemplate() = default;

    int getClassId() override { return kClassIdMechLegsTemplate; }
    world::IObjectTemplate* castToClass(int classId) override;
    world::IObject* createObject() override;
    bool saveConsoleLines(std::ostream& stream) override;
    // The legs' own node and collision response.
    void createPhysicsNode(world::IObject* object) override;
    void createResponsePhysics(world::IObject* object) override;

    // Every setter stores the value as given.
    virtual void setLength(float value) { m_length = value; }
    virtual float getLength() { return m_length; }
    virtual void setSpacing(float value) { m_spacing = value; }
    virtual float getSpacing() { return m_spacing; }
    virtual void setStepHeight(float value) { m_stepHeight = value; }
    virtual float getStepHeight() { return m_stepHeight; }
    virtual void setFootWidth(float value) { m_footWidth = value; }
    virtual float getFootWidth() { return m_footWidth; }
    virtual void setFootLength(float value) { m_footLength = value; }
    virtual float getFootLength() { return m_footLength; }
    virtual void setTestCount(std::uint32_t value) { m_testCount = value; }
    virtual std::uint32_t getTestCount() { return m_testCount; }
    // One bit per leg; a cleared bit disables that leg.
    virtual void setLegEnableMask(std::uint32_t value) { m_legEnableMask = value; }
    virtual std::uint32_t getLegEnableMask() { return m_legEnableMask; }
    virtual void setRadius(float value) { m_radius = value; }
    virtual float getRadius() { return m_radius; }

protected:
    ~MechLegsTemplate() override = default;

    float m_length = 2.7f;
    float m_spacing = 1.0f;
    float m_stepHeight = 0.5f;
    float m_footWidth = 0.5f;
    float m_footLength = 1.0f;
    std::uint32_t m_testCount = 5;
    std::uint32_t m_legEnableMask = 255;
    float m_radius = 1.5f;
};

MechLegsTemplate* activeMechLegsTemplate();

} // namespace game
