#pragma once
// What the nodes of vehicle parts and the wheel grip ask of the vehicle parts
// that carry them: their template settings, the wheel's engine, and the
// values the parts keep for their nodes. The vehicle parts implement these
// interfaces and hand them to the nodes and responses they create; a part
// outlives its node and response, which keep the pointer.

#include "Core/Math/Vector.h"
#include "Physics/TyreGrip.h"

namespace math {
struct Mat4;
}

namespace physics {

// The settings of a floating hull (its template's values).
class IFloatingHullSettings {
public:
    // At or below 0 the hull gets no buoyancy.
    virtual float getHullHeight() = 0;
    virtual float getFloatMaxLift() = 0;
    virtual float getFloatMinLift() = 0;

protected:
    ~IFloatingHullSettings() = default;
};

// The template values of the wheel engines with their own tyre curves.
struct WheelEngineTuning {
    float differential = 1.0f;
    float maxRpm = 6000.0f;
    float wheelInertia = 1.0f;
    float engineFeedbackMod = 1.0f;
    float brakeTorque = 0.0f;
    float engineBrakeTorque = 0.0f;
    float frictionTorque = 0.0f;
    float frictionMod = 1.0f;
    float slopeTorqueMod = 1.0f;
    TyreCurves curves;
};

// Engine type bits that choose the tyre model.
constexpr int kEngineTypeDriveTyre = 0x40;
constexpr int kEngineTypeCurveTyre = 0x80;

// Engine state bits the wheel spin reads.
constexpr int kEngineStateFreeSpin = 0x80;
constexpr int kEngineStateDriving = 0x40;

// Wheel-side flags of the engine's side mask.
constexpr int kWheelSideLeft = 1;
constexpr int kWheelSideRight = 2;

// The engine that drives a wheel.
class IWheelEngine {
public:
    virtual int getEngineType() = 0;
    virtual int getStateBits() = 0;
    virtual bool isEngaged() = 0;
    // 0..1: how much of the wheel's motion the engine dictates.
    virtual float getBlend() = 0;
    virtual float getThrottle() = 0;
    virtual bool isBraking() = 0;
    virtual int getGear() = 0;
    virtual float getGearRatio(int gear) = 0;
    // differential x 3.5 / the gear ratio of the current gear.
    virtual float getGearFactor() = 0;
    virtual float getTorque() = 0;
    // The drive output for a wheel at this local x position (wheel spin).
    virtual float getDriveOutput(float wheelLocalX) = 0;
    // The drive force for the side of a wheel at this local x (wheel grip).
    virtual float getDriveForce(float wheelLocalX) = 0;
    virtual const WheelEngineTuning& getTuning() = 0;
    // The wheel's clamped velocity change and the forward axis it was taken
    // along.
    virtual void addGroundForce(const math::Vec3& change, const math::Vec3& forward) = 0;
    // Added to the wheel-feedback sum, counted.
    virtual void addWheelFeedback(float value) = 0;
    // Added to the friction sum, counted.
    virtual void addFriction(float friction) = 0;
    // ORed into the side mask.
    virtual void addWheelSide(int flags) = 0;

protected:
    ~IWheelEngine() = default;
};

// A wheel on a suspension spring.
class IWheelPart {
public:
    virtual float getStrength() = 0;
    virtual float getDamping() = 0;
    // Set: the wheel object is not turned by its rolling.
    virtual bool getRotateUV() = 0;
    // A player sits in the vehicle.
    virtual bool isOccupied() = 0;
    // The engine that drives the wheel, or null.
    virtual IWheelEngine* getEngine() = 0;
    virtual void setRotationAngle(float degrees) = 0;
    // Turns the wheel object about its own x axis (its axle).
    virtual void rotateByDegrees(float degrees) = 0;
    // The torque factor of the player-controlled object at or above the
    // wheel, 1 when it uses none.
    virtual float getTorqueFactor() = 0;

protected:
    ~IWheelPart() = default;
};

// A wing of a vehicle.
class IWingPart {
public:
    // Template settings.
    virtual math::Vec3 getPositionOffset() = 0;
    virtual float getPitchOffset() = 0;
    virtual bool isLiftRegulated() = 0;
    virtual float getRegulateToLift() = 0;
    virtual float getWingToRegulatorRatio() = 0;
    virtual float getStartDelay() = 0;
    // wingLift + flapLift of the wing's current template.
    virtual float getLiftSum() = 0;
    // The lift of the wing's regulator for the velocity at the given pitch.
    virtual float getRegulatorLift(const math::Vec3& velocity, float pitch) = 0;
    virtual void setRegulation(float value) = 0;

protected:
    ~IWingPart() = default;
};

// The walking legs of a vehicle.
class IMechLegsPart {
public:
    // From the body origin down to the foot level.
    virtual float getLength() = 0;
    // Height of the terrain probe above the foot level.
    virtual float getStepHeight() = 0;
    // Radius of the contact sphere.
    virtual float getRadius() = 0;
    // Units per second; the ground grip holds the vehicle to it.
    virtual math::Vec3 getGroundVelocity() = 0;

protected:
    ~IMechLegsPart() = default;
};

} // namespace physics
