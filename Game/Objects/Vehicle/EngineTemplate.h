#pragma once
// EngineTemplate ("Engine"): the template of a vehicle's engine part. It says
// what kind of engine the part is (the engine type flags), and holds the
// drive train of ground vehicles (torque over engine speed, differential,
// gears and their ratios), the propeller, plane and helicopter settings, the
// engine's heat, tracked steering, the tyre friction model of the second new
// car model and the engine sound settings. An engine part turns as a
// rotational bundle and carries child parts; the runtime engine reads the
// settings below.

#include "Game/Objects/Base/RotationalBundleTemplate.h"
#include "Game/Objects/Vehicle/IEngineTemplate.h"
#include "Scene/Sound/EngineAudioSettings.h"
#include "Scene/Effects/ValueGraph.h"

#include <string>

namespace io {
class ConsoleMethodList;
}

namespace game {

constexpr int kClassIdEngineTemplate = 38006;

using sound::EngineAudioSettings;

class EngineTemplate : public world::RotationalBundleTemplate, public IEngineTemplate {
public:
    EngineTemplate();
    // The class factory (the template has two counted bases).
    static void* createInstance(int interfaceId, core::IRefCounted* outer);

    int addRef() override { return RotationalBundleTemplate::addRef(); }
    int getRefCount() override { return RotationalBundleTemplate::getRefCount(); }
    int release() override { return RotationalBundleTemplate::release(); }
    void* queryInterface(int interfaceId) override;
    int getClassId() override;
    void postCreate() override;
    world::IObjectTemplate* castToClass(int classId) override;
    world::IObject* createObject() override;
    bool saveConsoleLines(std::ostream& stream) override;

    // --- the engine template interface ---------------------------------------
    void setEngineType(int type) override;
    int getEngineType() override { return m_engineType; }
    void setPropRotAxis(int axis) override { m_propRotAxis = axis; }
    int getPropRotAxis() override { return m_propRotAxis; }
    void setMaxAngleOfAttack(float value) override { m_maxAngleOfAttack = value; }
    float getMaxAngleOfAttack() override { return m_maxAngleOfAttack; }
    void setDefaultAngleOfAttack(float value) override { m_defaultAngleOfAttack = value; }
    float getDefaultAngleOfAttack() override { return m_defaultAngleOfAttack; }
    void setAccumulate(float value) override { m_accumulate = value != 0.0f; }
    float getAccumulate() override { return m_accumulate ? 1.0f : 0.0f; }
    void setPureRotational(bool value) override { m_pureRotational = value; }
    bool getPureRotational() override { return m_pureRotational; }
    void setHorizontalSpeedMagnifier(float value) override { m_horizontalSpeedMagnifier = value; }
    float getHorizontalSpeedMagnifier() override { return m_horizontalSpeedMagnifier; }

    // --- drive train ----------------------------------------------------------
    // Below 2 becomes 1, above 5 becomes 5.
    void setNumberOfGears(int count);
    int getNumberOfGears() const { return m_numberOfGears; }
    // Below 0.1 becomes 0.1.
    void setTorque(float value);
    float getTorque() const { return m_torque; }
    // Clamped into 0.1..100.
    void setGearChangeTime(float value);
    float getGearChangeTime() const { return m_gearChangeTime; }
    // The control points 20, 40, 60, 80 and 100 of the gear ratio curve.
    void setGearRatios(float g1, float g2, float g3, float g4, float g5);
    // The ratio of a gear: the gear ratio curve at gear / numberOfGears, the
    // gear clamped into 0..numberOfGears (below 1 counts as 0).
    float getGearRatio(int gear) const;
    // The torque factor at an engine speed fraction: the torque curve at
    // min(|fraction|, 1).
    float getTorqueAt(float speedFraction) const;
    const world::ValueGraph& getTorqueCurve() const { return m_torqueCurve; }
    const world::ValueGraph& getGearRatioCurve() const { return m_gearRatioCurve; }

    int getHeatBarType() const { return m_heatBarType; }
    void setHeatBarType(int type) { m_heatBarType = type; }

    float m_differential = 10.0f;
    float m_gearUp = 0.7f;
    float m_gearDown = 0.3f;
    float m_noPropellerEffectAtSpeed = 100.0f;
    float m_heatIncrement = -1.0f;
    float m_coolingFactor = 0.0f;
    bool m_inverseHeatBar = false;
    float m_attackSpeed = 0.0f;
    int m_remoteEngineInput = world::kNoPlayerInput;
    bool m_decreaseAngleToZero = false;
    float m_spinWhenNoEngineInAir = 0.0f;
    bool m_constantRpm = false;
    float m_horizontalDampAngle = -1.0f;
    float m_horizontalDampAngleFactor = 1.0f;
    float m_dampHorizontalVel = 0.0f;
    float m_dampHorizontalVelFactor = 0.0f;
    float m_decreaseAngleToZeroVerticalVel = 0.0f;
    float m_airFlowAffect = 0.0f;
    float m_noEffectAtPerpSpeed = 10000.0f;
    bool m_canReverse = true;
    float m_trackTurnLowAmplitude = 2.0f;
    float m_trackTurnLowOffset = -1.5f;
    float m_trackTurnHighAmplitude = 1.3f;
    float m_trackTurnHighOffset = 0.45f;
    float m_trackTurnAcceleration = 120.0f;
    float m_trackTurnSpeed = 1.5f;

    // The second new car model.
    struct NewCar2 {
        float minRpm = 1000.0f;
        float maxRpm = 4000.0f;
        bool useClutchedTorque = false;
        float wheelInertia = 12.251251f;
        float engineFeedbackMod = 0.2f;
        float brakeTorque = 2000.0f;
        float engineBrakeTorque = 0.0f;
        float frictionTorque = 100.0f;
        float frictionMod = 1.0f;
        float slopeTorqueMod = 1.0f;
        float wheelLongFrictionMod = 1.0f;
        float wheelLongDriveFrictionMod = 1.5f;
        float wheelLongPeakAt = 0.1f;
        float wheelLongMinDynamicFriction = 0.7f;
        float wheelLongScale = 0.1f;
        float wheelLatFrictionMod = 2.0f;
        float wheelLatDriveFrictionMod = 0.5f;
        float wheelLatPeakAt = 0.1f;
        float wheelLatMinDynamicFriction = 0.7f;
        float wheelLatScale = 0.1f;
    } m_newCar2;
    float m_friLatBrakeMod = 1.0f;
    EngineAudioSettings m_sound;
    bool m_noPowerWhenUpsideDown = false;

protected:
    ~EngineTemplate() override = default;

private:
    world::ValueGraph m_torqueCurve;
    world::ValueGraph m_gearRatioCurve;
    int m_numberOfGears = 1;
    float m_torque = 60.0f;
    float m_gearChangeTime = 1.0f;
    int m_engineType = 0;
    int m_heatBarType = 4;
    int m_propRotAxis = 2;
    bool m_accumulate = false;
    bool m_pureRotational = false;
    float m_horizontalSpeedMagnifier = 1.0f;
    float m_maxAngleOfAttack = 20.0f;
    float m_defaultAngleOfAttack = 0.0f;
};

// The active template as an engine template, or null.
EngineTemplate* activeEngineTemplate();

// The engine template's property commands, in registration order, and the
// readers of the saved lines no property command reads.
void addEnginePartCommands(io::ConsoleMethodList& list);
void addEnginePartReaders(io::ConsoleMethodList& list);
// The engine's tweak variables; once.
void registerEngineTweakVariables();

} // namespace game
