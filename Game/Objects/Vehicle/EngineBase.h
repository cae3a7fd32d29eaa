#pragma once
// EngineBase: the runtime of a vehicle's engine part. Each step it turns the
// player's input into an engine state (a normalised speed, a gear, heat, a
// helicopter's collective angle); the propelled kinds (plane, helicopter,
// ship, rocket, torpedo) push the vehicle's physics node themselves, while
// the wheels of the ground kinds ask the engine for drive and report their
// load and speed back (physics::IWheelEngine). OldEngine and NewEngine are
// its two speed models; the template chooses one by the engine type.

#include "Game/Objects/Base/RotationalBundle.h"
#include "Game/Objects/Vehicle/IEngine.h"
#include "Physics/VehiclePartServices.h"

#include <memory>

namespace sound {
class EngineAudioComponent;
}

namespace game {

class EngineTemplate;

// The engine tweak variables, created once in their start-up order.
struct EngineTweaks {
    float* oldTurnMod;
    float* oldTurnLimit;
    float* flyingHeight;
    float* inertia;
    int* debugEngine;
    float* inertia3;
    float* inertia2;
};
const EngineTweaks& engineTweaks();

// The events an engine answers.
constexpr int kEngineEventActivate = 0;
constexpr int kEngineEventDeactivate = 1;
constexpr int kEngineEventPlayerEnters = 4;
constexpr int kEngineEventPlayerLeaves = 5;
constexpr int kEngineEventDestroyed = 24;

class EngineBase : public world::RotationalBundle, public IEngine, public physics::IWheelEngine {
public:
    explicit EngineBase(EngineTemplate* objectTemplate);

    void* queryInterface(int interfaceId) override;
    void initialize() override;
    void onInitialize() override;
    void disableCachedObject() override;
    void restoreFromObjectCache() override;
    void handleEvent(int event, int a, int b) override;
    void handlePlayerInput(world::IPlayer* player, const io::PlayerInputFrame& record, float dt, int flags) override;

    // --- engine operations ----------------------------------------------------
    virtual void resetEngine();
    // The ratio factor of a gear: 1 -> 4.0, 2 -> 2.0, 3 -> 1.5, 4 -> 1.25,
    // 5 -> 1.0 (below 1 reads as 1, above 5 as 5).
    virtual float getGearFactor(int gear);
    virtual float getTorque() override;
    int getEngineType() override;
    int getGearChange() override { return 0; }
    virtual void startGearChange(int delta) { (void)delta; }

    // The level effects read: the collective angle's share of its maximum
    // for helicopters, otherwise |rpm|, both at most 1.
    float getThrottleLevel();
    // The drive level of a wheel at this lateral position (tracked steering
    // for tanks).
    float getTrackDriveLevel(float lateralPosition);
    // The load a wheel or the propeller reports; returns the normalised load.
    float reportWheelLoad(const math::Vec3& force, const math::Vec3& axis);
    void reportWheelSide(float lateralPosition);
    // differential x 3.5 / the template's gear ratio of the current gear.
    float getThrustScale();

    // --- state ---------------------------------------------------------------
    EngineTemplate* engineTemplate() const { return m_template; }
    bool isRunning() const { return m_isRunning; }
    bool isCriticallyDamaged() const { return m_criticalDamage; }
    float getHeat() const { return m_heat; }
    float getCollectiveAngle() const { return m_collectiveAngle; }
    float getSteering() const { return m_steering; }
    float getClutch() const { return m_clutch; }
    float getShutdownTimer() const { return m_shutdownTimer; }
    bool isReversing() const { return m_isReversing; }
    float getWheelFeedback() const { return m_wheelFeedback; }
    float getLastWheelFeedback() const { return m_lastWheelFeedback; }
    float getOutputLevel() const { return m_outputLevel; }
    // The engine's sound (made at initialise), or null before.
    sound::EngineAudioComponent* getEngineSound() const { return m_engineSound.get(); }
    // The ground material the engine sound hears: the current contact
    // material of the first part below the engine (depth first) with a
    // physics node, -2 when it touches nothing or there is no such part.
    // Only a spring (wheel) reports a contact material: when that first
    // part is anything else the sound hears -2, even if a wheel further
    // down touches the ground.
    int getProbedMaterial();
    // The engine's input values (yaw, pitch, throttle) as the last input
    // left them.
    const math::Vec3& getEngineInput() const { return m_input; }
    void setEngineInput(const math::Vec3& input) { m_input = input; }

    // --- IEngine (the network state) ----------------------------------------
    int getNumberOfGears() override;
    float getMinRpm() override;
    float getMaxRpm() override;
    float getFourthValueScale() override;
    int getGear() override { return m_gear; }
    void setGear(int gear) override { m_gear = gear; }
    float getEngineValue(int which) override;
    void setEngineValue(int which, float value) override;
    float getThrottleInput() override { return m_input.z; }
    void setExternalInput(float input) override;
    float getWheelSpeedSum() override { return m_wheelSpeedSum; }
    int getWheelSpeedCount() override { return m_wheelSpeedCount; }
    void setWheelSpeedSamples(float sum, int count) override;
    float getRpm() override { return m_rpm; }
    void setRpm(float rpm) override;
    void setGearChange(int change) override { (void)change; }
    bool hasExternalInput() override { return m_hasExternalInput; }
    void setCriticalDamage(bool damaged) override { m_criticalDamage = damaged; }
    void setDeltaUpdate(bool) override {}

    // --- physics::IWheelEngine (what the wheels ask) -------------------------
    int getStateBits() override;
    bool isEngaged() override { return m_clutch >= 0.95f; }
    float getBlend() override { return 1.0f; }
    float getThrottle() override { return m_input.z; }
    bool isBraking() override { return m_isReversing; }
    float getGearRatio(int gear) override { return getGearFactor(gear); }
    float getGearFactor() override;
    float getDriveOutput(float wheelLocalX) override { return getTrackDriveLevel(wheelLocalX); }
    float getDriveForce(float wheelLocalX) override { return getTrackDriveLevel(wheelLocalX); }
    const physics::WheelEngineTuning& getTuning() override;
    void addGroundForce(const math::Vec3& change, const math::Vec3& forward) override;
    void addWheelFeedback(float value) override;
    void addFriction(float friction) override { m_frictionSum += friction; }
    void addWheelSide(int flags) override { m_wheelSides |= flags; }

protected:
    ~EngineBase() override;

    // The two parts of a step the speed models share.
    // Run-out: true when the step ends here.
    bool runOut(float dt, int flags);
    // The helicopter collective (and full input of self-propelled kinds);
    // rewrites the throttle input.
    void driveCollective(physics::IPhysicsNode* node, float dt);
    // Heat of one step on the new speed d; returns d (0 when the heat stops
    // the engine).
    float applyHeat(float d);
    // The engine sound (unless the flags hold 4), the light, the feedback
    // hand-over.
    void finishStep(int flags);
    // Hands the vehicle's velocity, the output level and, while running,
    // the input, throttle and ground material to the engine sound.
    void updateEngineSound();
    // Tells the engine sound the state after a start or stop event.
    void tellSoundState(bool destroyed);
    // Stops the engine with a run-out of 0.5 s.
    void stopEngine();
    void startEngine();
    // The rotation steps of the axes that move.
    void runRotationSteps(float dt);
    // Rotation about an axis over the template's maximum there (0 without
    // one).
    float rotationFraction(int axis) const;
    // The root's physics node, or null.
    physics::IPhysicsNode* rootNode();
    // The nearest light source below this engine, looked up again only while
    // the remembered one still lives.
    world::IObject* engineLight();
    // Reports a template value a runtime divides by once, naming the
    // template.
    void reportInertValue(const char* what);

    EngineTemplate* m_template;
    bool m_isRunning = false;
    bool m_criticalDamage = false;
    float m_heat = 0.0f;
    float m_accumulatedInput = 0.0f;
    float m_outputLevel = 0.0f;
    float m_rpm = 0.0f;
    float m_wheelFeedback = 0.0f;
    float m_lastWheelFeedback = 0.0f;
    float m_wheelFeedbackCount = 0.0f;
    float m_steering = 0.0f;
    float m_collectiveAngle = 0.0f;
    bool m_isReversing = false;
    float m_clutch = 0.0f;
    int m_gear = 1;
    float m_wheelSpeedSum = 0.0f;
    int m_wheelSpeedCount = 0;
    float m_shutdownTimer = -1.0f;
    float m_externalInput = 0.0f;
    bool m_hasExternalInput = false;
    float m_frictionSum = 0.0f;
    int m_wheelSides = 0;
    // The light as an object id (a handle checked before each use).
    int m_engineLightId = -1;
    std::unique_ptr<sound::EngineAudioComponent> m_engineSound;
    // The part whose contact material the engine sound hears, as an object
    // id; -1 none.
    int m_materialProbeId = -1;
    bool m_reportedInert = false;
    physics::WheelEngineTuning m_tuning;
};

} // namespace game
