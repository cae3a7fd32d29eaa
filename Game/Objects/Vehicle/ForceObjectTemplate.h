#pragma once
// ForceObjectTemplate ("ForceObject"): the template of a vehicle part that
// pushes its vehicle with a force and a turning force driven by one player
// input and with a constant force, and that can regulate the vehicle's
// pitch, roll and position towards a target (remote-controlled aircraft) or
// keep a walker upright. Its regulator gains mark the template changed, so
// running parts take them over at their next step.

#include "Core/Math/Vector.h"
#include "Game/Objects/Base/SimpleObjectTemplate.h"

#include <cstdint>

namespace game {

constexpr int kClassIdForceObjectTemplate = 38025;

class ForceObjectTemplate : public world::SimpleObjectTemplate {
public:
    // The input action that marks "no input".
    static constexpr int kNoInput = 64;

    ForceObjectTemplate() = default;

    int getClassId() override { return kClassIdForceObjectTemplate; }
    world::IObjectTemplate* castToClass(int classId) override;
    world::IObject* createObject() override;
    bool saveConsoleLines(std::ostream& stream) override;

    // Each regulate setter also marks the regulation changed.
    virtual void setRegulatePitch(const math::Vec2& value);
    virtual math::Vec2 getRegulatePitch() { return m_regulatePitch; }
    virtual void setRegulateRoll(const math::Vec2& value);
    virtual math::Vec2 getRegulateRoll() { return m_regulateRoll; }
    virtual void setRegulatePosX(const math::Vec2& value);
    virtual math::Vec2 getRegulatePosX() { return m_regulatePos[0]; }
    virtual void setRegulatePosY(const math::Vec2& value);
    virtual math::Vec2 getRegulatePosY() { return m_regulatePos[1]; }
    virtual void setRegulatePosZ(const math::Vec2& value);
    virtual math::Vec2 getRegulatePosZ() { return m_regulatePos[2]; }
    // Axis 0, 1 or 2: regulatePosX, Y or Z; (0, 0) for any other axis.
    virtual math::Vec2 getRegulation(int axis);
    virtual void setTargetPosition(const math::Vec3& value) { m_targetPosition = value; }
    virtual math::Vec3 getTargetPosition() { return m_targetPosition; }
    virtual void setKeepUp(bool value) { m_keepUp = value; }
    virtual bool getKeepUp() { return m_keepUp; }
    virtual void setRelativeYCollisionGroupInverse(std::uint32_t value) { m_relativeYCollisionGroupInverse = value; }
    virtual std::uint32_t getRelativeYCollisionGroupInverse() { return m_relativeYCollisionGroupInverse; }
    virtual void setRegulationTolerance(float value) { m_regulationTolerance = value; }
    virtual float getRegulationTolerance() { return m_regulationTolerance; }
    virtual void setPositionToleranceXZ(float value) { m_positionToleranceXZ = value; }
    virtual float getPositionToleranceXZ() { return m_positionToleranceXZ; }
    virtual void setStopRegulateWhenUnoccupied(bool value) { m_stopRegulateWhenUnoccupied = value; }
    virtual bool getStopRegulateWhenUnoccupied() { return m_stopRegulateWhenUnoccupied; }

    // Stored clamped into 0..64.
    void setInput(int action);
    int getInput() const { return m_input; }

    float m_force = 0.0f;
    math::Vec3 m_rotationalForce;
    float m_constantForce = 0.0f;
    bool m_isCounterForce = false;
    bool m_useAbsoluteDirection = false;
    float m_startDelay = 0.0f;
    bool m_onlyWhenOccupied = false;
    // Raised by every regulate setter; the running part clears it once it
    // has taken the gains over.
    bool m_regulationChanged = true;
    bool m_destroyWhenTargetLost = false;
    bool m_enableOnStartMessage = false;
    float m_warningDistance = 0.0f;
    float m_destroyDistance = 0.0f;

protected:
    ~ForceObjectTemplate() override = default;

    int m_input = kNoInput;
    math::Vec2 m_regulatePitch;
    math::Vec2 m_regulateRoll;
    math::Vec2 m_regulatePos[3];
    math::Vec3 m_targetPosition;
    bool m_keepUp = false;
    std::uint32_t m_relativeYCollisionGroupInverse = 0;
    float m_regulationTolerance = 0.5f;
    float m_positionToleranceXZ = 0.0f;
    bool m_stopRegulateWhenUnoccupied = false;
};

ForceObjectTemplate* activeForceObjectTemplate();

} // namespace game
