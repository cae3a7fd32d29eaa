/*
 * Works out, once per step, how a wheel's contact pushes its vehicle. applyWheelGrip removes the
 * normal part from the contact velocity, then either hands over to curveTyre or builds the
 * velocity change that the grip flags ask for and limits it by friction. Both ways report to the
 * engine, store the wheel spin on the node and end in finish, which applies the force and empties
 * the contact. The contact's averages must therefore be read before finish runs, while its grip
 * flags live on into the next step.
 */
#include "Physics/WheelGrip.h"

#include "Core/Math/Matrix.h"
#include "Physics/IResponsePhysics.h"
#include "Physics/PhysicsSystem.h"
#include "Physics/SpringPhysicsNode.h"
#include "Physics/TyreGrip.h"
#include "Physics/VehiclePartForces.h"
#include "Physics/VehiclePartServices.h"
#include "Scene/Object/IObject.h"
#include "Scene/Object/ObjectUtils.h"

#include <cmath>

namespace physics {

namespace {

constexpr float kStep = 0.033333335f;
constexpr float kStepsPerSecond = 30.0f;
constexpr float kSmallComponent = 0.001f;
constexpr float kSidewaysBoostLimit = 1.0f;
constexpr float kSidewaysBoost = 4.0f;
constexpr float kWakeSpeedSquared = 0.1f;
constexpr float kTorqueScale = 1.75f;
constexpr float kBrakeLockThrottle = 0.01f;
constexpr float kBrakeLockSideSpeed = 1.5f;
constexpr float kFeedbackScale = -30.0f;

math::Vec3 without(const math::Vec3& v, const math::Vec3& axis)
{
    math::Vec3 p = v;
    p.projectOnto(axis);
    return v - p;
}

math::Vec3 along(const math::Vec3& v, const math::Vec3& axis)
{
    math::Vec3 p = v;
    p.projectOnto(axis);
    return p;
}

// The forward axis laid into the ground plane. Tiny components are zeroed before normalizing, so
// that they are not scaled up into a direction.
math::Vec3 flatUnit(const math::Vec3& forward, const math::Vec3& normal)
{
    math::Vec3 f = without(forward, normal);
    f.zeroSmallComponents(kSmallComponent);
    f.normalize();
    return f;
}

// Takes a velocity change for one step and multiplies it by 30 to get an acceleration. The wake
// test reads contact.velocity, so it has to come before the clearing, and it runs even when no
// force is applied. A vehicle with a negative sleep counter is not woken.
void finish(IPhysicsNode& vehicle, const math::Vec3& point, const math::Vec3& change, WheelContact& contact,
            bool apply)
{
    const math::Vec3 a = change * kStepsPerSecond;
    if (apply && isFinite(a) && isFinite(point))
        vehicle.addContactForce(point, a);
    if (contact.velocity.lengthSquared() > kWakeSpeedSquared && vehicle.getSleepCounter() >= 0)
        vehicle.wakeUp();
    contact.count = 0;
    contact.normal = contact.velocity = contact.offset = math::Vec3();
}

// Empties only the averages; contactGrip, pairFriction and resistance keep their values.
void clearContact(WheelContact& contact)
{
    contact.count = 0;
    contact.normal = contact.velocity = contact.offset = math::Vec3();
}

struct Frame {
    IPhysicsNode* vehicle;
    world::IObject* object;
    math::Vec3 u;       // sliding velocity along the ground
    math::Vec3 forward; // of the wheel's parent
    math::Vec3 right;   // of the wheel's parent
};

// The tyre model that integrates its own wheel spin. Under engine grip it makes a trial spin to
// find the skid, gets the tyre force from that, and then integrates again from the old spin with
// the force's reaction included; only the second result is stored. With roll or dummy grip the
// spin simply follows the ground.
void curveTyre(SpringPhysicsNode& wheel, IWheelEngine& engine, WheelContact& contact, const Frame& frame)
{
    IWheelPart* part = wheel.getWheelPart();
    const WheelEngineTuning& t = engine.getTuning();
    const math::Vec3& n = contact.normal;
    const math::Vec3& F = frame.forward;
    const float radius = wheel.getWheelRadius();
    const float quarterMass = frame.vehicle->getMass() * 0.25f;
    const int gear = engine.getGear();
    const float gearRatio = engine.getGearRatio(gear);
    const bool braking = engine.isBraking();
    const float throttle = engine.getThrottle();
    const float sideSpeed = std::fabs(math::Vec3::dot(frame.vehicle->getVelocity(), frame.right));
    // The lock needs the brake, almost no throttle and little sideways speed of the vehicle;
    // tyreForce then scales the sideways grip by latBrakeMod.
    const bool brakeLock = braking && std::fabs(throttle) <= kBrakeLockThrottle && sideSpeed < kBrakeLockSideSpeed;
    const TyreCurves& curves = t.curves;

    math::Vec3 force;
    bool computed = true;
    if (contact.contactGrip & PGFEngineGrip) {
        math::Vec3 f = F;
        f.zeroSmallComponents(kSmallComponent);
        f = flatUnit(f, n);
        float torque = engine.getTorque() * gearRatio * t.differential * kTorqueScale;
        if (part)
            torque *= part->getTorqueFactor();
        const float slopeMod = gear == 1 ? 0.0f : t.slopeTorqueMod;
        // The bracket is the part of the up vector that lies in the ground plane, and negative
        // gravity turns it downhill. On level ground it is zero, so no slope torque arises.
        const math::Vec3 downhill = (math::Vec3(0.0f, 1.0f, 0.0f) - n * n.y) * (currentGravity() * quarterMass);
        const float slope = radius * math::Vec3::dot(downhill, F) * slopeMod;
        float friction = t.frictionTorque;
        if (throttle == 0.0f)
            friction += t.engineBrakeTorque;
        if (braking)
            friction += t.brakeTorque;
        const float inertia = t.wheelInertia * 2.0f;
        // A trial value used only for the skid below; the node's spin is left alone so that the
        // second pass starts from the same state.
        const float w1 = updateSpin(wheel.getWheelSpin(), slope + torque, friction, inertia, kStep);
        const math::Vec3 skid = f * (w1 * radius) - frame.u;
        const math::Vec3 rootForward = world::getRoot(frame.object)->getAbsoluteTransformation().getRow(2);
        // A wheel counts as rear when it lies behind the root's origin along the root's own
        // forward row, whichever way the wheel is steered.
        const bool rear = math::Vec3::dot(frame.object->getAbsolutePosition() -
                                              world::getRoot(frame.object)->getAbsolutePosition(),
                                          rootForward) < 0.0f;
        force = tyreForce(skid, F, frame.right, n, contact.pairFriction, rear, brakeLock, curves) * t.frictionMod;
        // The negative scale makes the tyre force act back on the wheel: a force that pushes the
        // vehicle forward slows the spin.
        const float feedbackTorque =
            radius * math::Vec3::dot(force, F) * t.engineFeedbackMod * quarterMass * kFeedbackScale + slope + torque;
        const float w2 = updateSpin(wheel.getWheelSpin(), feedbackTorque, friction, inertia, 1.0f / 30.0f);
        // The rev limit and the gear's direction are applied before storing, so the next step
        // starts from the limited spin.
        const WheelFeedback fb = wheelFeedback(w2, gearRatio, t.differential, t.maxRpm, gear);
        wheel.setWheelSpin(fb.spin);
        if (std::isfinite(fb.rpm))
            engine.addWheelFeedback(fb.rpm);
    } else {
        math::Vec3 skid;
        if (contact.contactGrip & (PGFRollGrip | PGFEngineDummyGrip)) {
            const math::Vec3 r = without(wheel.getMatrix().getRow(0), n);
            const math::Vec3 side = along(frame.u, r);
            skid = -side;
            // This model keeps the spin as an angular speed, hence the division by the radius. The
            // other two models store a speed along the ground in the same field.
            wheel.setWheelSpin(math::Vec3::dot(frame.u - side, F) / radius);
            // Dummy grip without roll grip only turns the wheel along; no force is worked out for
            // it.
            computed = (contact.contactGrip & PGFRollGrip) != 0;
        } else {
            skid = -frame.u;
        }
        if (computed)
            force = tyreForce(skid, F, frame.right, n, contact.pairFriction, false, brakeLock, curves);
    }
    const bool apply = computed && !(contact.contactGrip & PGFEngineDummyGrip);
    finish(*frame.vehicle, wheel.getPosition() + contact.offset, force, contact, apply);
}

} // namespace

void applyWheelGrip(SpringPhysicsNode& wheel, WheelContact& contact)
{
    world::IObject* object = wheel.getObject();
    IPhysicsNode* vehicle = wheel.getReferenceNode();
    if (!object || !vehicle)
        return;
    IWheelPart* part = wheel.getWheelPart();
    IWheelEngine* engine = part ? part->getEngine() : nullptr;
    const int engineType = engine ? engine->getEngineType() : 0;

    const bool curve = engine && (engineType & kEngineTypeCurveTyre);
    // The curve tyre passes these exits even without a contact, so its spin can go on being
    // updated in the air.
    if (!curve) {
        if (contact.grip & PGFEngineDummyGrip) {
            clearContact(contact);
            return;
        }
        // A wheel off the ground has contactGrip overwritten as a whole, sticking bit included,
        // whereas the dummy case above leaves it as it was.
        if (contact.count == 0 || contact.grip == 0) {
            contact.contactGrip = PGFNoGrip;
            clearContact(contact);
            return;
        }
    }

    Frame frame;
    frame.vehicle = vehicle;
    frame.object = object;
    const math::Vec3& n = contact.normal;
    // One step of gravity is added before the normal part is removed. On level ground it vanishes
    // again; on a slope its downhill part remains, so the tyre has to hold the vehicle against
    // sliding down.
    const math::Vec3 v = contact.velocity + math::Vec3(0.0f, currentGravity() * kStep, 0.0f);
    frame.u = without(v, n);
    world::IObject* parent = object->getParent();
    const math::Mat4& basis = (parent ? parent : object)->getAbsoluteTransformation();
    frame.forward = basis.getRow(2);
    frame.right = basis.getRow(0);
    const math::Vec3& F = frame.forward;

    if (curve)
        return curveTyre(wheel, *engine, contact, frame);

    // Rolling resistance goes in as a force of its own, outside the friction limit, and the curve
    // tyre has already returned by now.
    if (contact.resistance > 0.0f) {
        const math::Vec3 drag = frame.u * -contact.resistance;
        if (isFinite(drag))
            vehicle->addForceAtOffset(math::Vec3(), drag);
    }

    const bool driveTyre = engine && (engineType & kEngineTypeDriveTyre);
    math::Vec3 a;
    float skid = 0.0f;
    if ((contact.contactGrip & PGFEngineGrip) && driveTyre) {
        const math::Vec3 f = flatUnit(F, n);
        const float w = wheel.getWheelSpin();
        // The change that would bring the ground motion to the wheel's drive velocity in one step,
        // before friction limits it.
        a = driveVelocity(f, w) - frame.u;
        skid = driveWheelSkid(w, math::Vec3::dot(frame.u, f), f.y);
    } else if ((contact.contactGrip & PGFEngineGrip) && engine) {
        const float force = engine->getDriveForce(object->getPosition().x) * engine->getGearFactor();
        const float blend = engine->getBlend();
        math::Vec3 drive;
        if (!engine->isBraking())
            drive = F * (force * (1.0f - blend / 2.0f));
        // The blend trades engine drive for the motion the wheel already has: force 10, forward
        // speed 4 and blend 0.5 give 7.5 + 1 = 8.5. While braking only the second share remains.
        drive += along(frame.u, F) * (blend / 2.0f);
        const math::Vec3 d = without(drive, n);
        a = d - frame.u;
        wheel.setWheelSpin(math::Vec3::dot(d, F));
        if (part && !part->getRotateUV())
            part->rotateByDegrees(wheel.getWheelAngle() * kVehicleRadToDeg);
    } else if (contact.contactGrip & PGFRollGrip) {
        const math::Vec3 r = without(wheel.getMatrix().getRow(0), n);
        // Only sliding along the axle is cancelled, so the wheel rolls on freely in its own
        // direction.
        const math::Vec3 side = along(frame.u, r);
        a = -side;
        wheel.setWheelSpin(math::Vec3::dot(F, frame.u - side));
    } else {
        a = -frame.u;
    }
    // A wanted forward change above 1 raises the sideways part to five times its size, 0.2
    // becoming 1.0, so more of the friction limit below is spent sideways.
    if (driveTyre && std::fabs(math::Vec3::dot(F, a)) > kSidewaysBoostLimit)
        a += along(a, frame.right) * kSidewaysBoost;

    bool sticking = (contact.contactGrip & kGripSticking) != 0;
    if (driveTyre) {
        a.zeroSmallComponents(kSmallComponent);
        // At n.y = 0.8 and pair friction 1 the static limit is 1.2 x 0.512, about 0.61; the
        // classic limit there is about 0.59.
        a = limitFriction(a, driveFrictionLimits(n.y, contact.pairFriction), sticking);
    } else {
        a = limitFriction(a, classicFrictionLimits(n.y, contact.pairFriction), sticking);
    }
    // The new state is written back into the flags because the next step's limit depends on it.
    contact.contactGrip = sticking ? (contact.contactGrip | kGripSticking)
                                   : static_cast<std::uint8_t>(contact.contactGrip & ~kGripSticking);

    if (driveTyre) {
        const float feedback = skid * engine->getBlend();
        if (std::isfinite(feedback))
            engine->addWheelFeedback(feedback);
    } else if (engine) {
        // The engine hears the change after the friction limit, that is, what the ground really
        // gave. A wheel at exactly x = 0 reports no side.
        if (isFinite(a))
            engine->addGroundForce(a, F);
        engine->addFriction(contact.pairFriction);
        const float x = object->getPosition().x;
        if (x < 0.0f)
            engine->addWheelSide(kWheelSideLeft);
        else if (x > 0.0f)
            engine->addWheelSide(kWheelSideRight);
    }
    // Has to stay last: n refers to contact.normal, which this call sets to zero.
    finish(*vehicle, wheel.getPosition() + contact.offset, a, contact, true);
}

} // namespace physics
