/*
 * Turns an object about three axes from player input, constant speeds and regulation, within the
 * limits of its template. handlePlayerInput fills m_input, update advances m_rotation axis by
 * axis, and applyRotation builds the local matrix from it. The opposite path runs when the
 * parent's turn is to be ignored: updateWorldMatrix rewrites the local matrix and
 * getAbsoluteTransformation derives m_rotation back from it. m_rotation is kept before multiply
 * and offset, so angles read from a matrix must be scaled back. checkIdle drops the update flag of
 * an object at rest, and new input sets it again.
 */
#include "Game/Objects/Base/RotationalBundle.h"

#include "Core/Vars.h"
#include "Game/Objects/Base/RotationalBundleTemplate.h"
#include "IO/Input/InputFrame.h"
#include "Physics/IPhysicsNode.h"
#include "Scene/Object/IArmorComponent.h"
#include "Scene/Object/IPlayerControlObject.h"
#include "Scene/Object/ObjectHierarchy.h"
#include "Scene/Object/ObjectUtils.h"

#include <cmath>

namespace world {

namespace {

constexpr int kClassIdCameraTemplate = 38002;
constexpr int kNetworkableRotationalBundle = 39001;
constexpr float kIdleTime = 0.5f;

// Holds pointers rather than values, so each use reads the variable as it stands at that moment.
struct RotationalVars {
    int* useOld;
    float* maxSpeedMod;
    float* soundSmoothTime;
    int* regulateDebug;
    int* tankSquare;
};

// The lookups run once, on the first call; registerRotationalBundleVars calls this just to bring
// them about.
const RotationalVars& vars()
{
    static const RotationalVars v{
        core::Vars::getInt("rot-use-old", 1),
        core::Vars::getFloat("rotationalbundle-max-speed-mod", 30.0f),
        core::Vars::getFloat("rotationalbundle-sound-smooth-time", 0.15f),
        core::Vars::getInt("rotationalbundle-regulate-debug", 0),
        core::Vars::getInt("tank-square", 1),
    };
    return v;
}

float& at(math::Vec3& v, int i)
{
    return i == 0 ? v.x : i == 1 ? v.y : v.z;
}

float at(const math::Vec3& v, int i)
{
    return i == 0 ? v.x : i == 1 ? v.y : v.z;
}

// Moves value toward target, up by up and down by down, never past it.
float moveToward(float value, float target, float up, float down)
{
    if (value < target)
        return std::fmin(value + up, target);
    if (value > target)
        return std::fmax(value - down, target);
    return value;
}

// Stops at the root when there are fewer ancestors than levels; zero levels give the object
// itself.
IObject* ancestorLevelsUp(IObject* object, int levels)
{
    IObject* a = object;
    for (int i = 0; i < levels && a->getParent(); ++i)
        a = a->getParent();
    return a;
}

// Unwraps one angle against the previous value of the same axis.
float unwrap(float t, float previous)
{
    // Keeps an angle continuous across the half turn: after -170, a reading of 175 becomes -185, a
    // step of 15 degrees instead of 345.
    if (previous < -90.0f && t > 0.0f)
        return t - 360.0f;
    if (previous > 90.0f && t < 0.0f)
        return t + 360.0f;
    return t;
}

// Corrects by a single turn, so 190 becomes -170; it is enough for angles within 540 degrees of
// zero.
float intoHalfTurn(float a)
{
    if (a > 180.0f)
        return a - 360.0f;
    if (a < -180.0f)
        return a + 360.0f;
    return a;
}

} // namespace

math::Vec3 rotationTriple(const math::Mat4& m)
{
    math::Vec3 t;
    m.getRotation(t);
    return t;
}

// The one place where a triple becomes a matrix: the order is reversed and the signs are flipped,
// so (30, 10, 5) is passed on as -5, -10, -30.
math::Mat4 rotationFromTriple(const math::Vec3& t)
{
    math::Mat4 m;
    m.setRotationDegrees(-t.z, -t.y, -t.x);
    return m;
}

void registerRotationalBundleVars()
{
    vars();
}

RotationalBundle::RotationalBundle(RotationalBundleTemplate* t) : Bundle(t), m_rotationalTemplate(t)
{
    // The limit is on the squared length, so a constant speed counts from about 0.01. A continuous
    // object gets its update flag here, and checkIdle never takes it away.
    m_continuous = t->m_continousRotationSpeed.lengthSquared() > 0.0001f || t->m_startAutoRotateOnEnter;
    if (m_continuous)
        updateFlags(OFHasUpdate, 0);
    updateFlags(OFIsDynamic, 0);
    // The server plays no sounds: the template answers none.
    m_sound = t->createSound(this, "RotationRpm");
}

void RotationalBundle::initialize()
{
    Bundle::initialize();
    RotationalBundleTemplate* t = m_rotationalTemplate;
    // Taken before anything can turn the object; handleEvent returns to this rotation when the
    // player leaves.
    if (t->m_restoreRotationOnExit)
        m_savedRotation = m_rotation;
    if (t->m_continousRotationSpeed.length() > math::kEpsilon)
        if (IObject* root = getRoot(this))
            root->updateFlags(kFlagHasContinuousRotation, 0);
    applyRotation(m_rotation);
    // Must follow applyRotation: these local angles are the zero point from which
    // getAbsoluteTransformation later derives m_rotation. The call after it fills m_lastAbsolute,
    // which updateWorldMatrix needs.
    m_baseLocalRotation = rotationTriple(getTransformation());
    getAbsoluteTransformation();
}

void RotationalBundle::onInitialize()
{
    if (!m_rotationalTemplate->getNetworkableInfo().empty())
        ObjectUtils::createNetworkable(this, kNetworkableRotationalBundle);
}

void RotationalBundle::restoreFromObjectCache()
{
    Bundle::restoreFromObjectCache();
    // Same order as in initialize, because the base angles and the last absolute matrix must
    // belong to the rotation just applied.
    applyRotation(m_rotation);
    m_baseLocalRotation = rotationTriple(getTransformation());
    getAbsoluteTransformation();
}

void RotationalBundle::disableCachedObject()
{
    // Clears the motion state so that none of it carries over to the next use of the object. The
    // first-update mark makes update apply the rotation again even if it has not changed.
    m_rotation = math::Vec3();
    m_rotationSpeed = math::Vec3();
    m_input = math::Vec3();
    m_excessInput = math::Vec3();
    m_firstUpdate = true;
    m_lastForward = math::Vec3(0.0f, 0.0f, 1.0f);
    m_rotationFromTransformation = false;
    m_idleTimer = kIdleTime;
    Bundle::disableCachedObject();
}

// --- transformations -----------------------------------------------------------------

void RotationalBundle::applyRotation(const math::Vec3& r)
{
    const RotationalBundleTemplate* t = m_rotationalTemplate;
    // With multiply 2 and offset 5, a state of 10 gives an angle of 25.
    const math::Vec3 a = t->m_multiply * r + t->m_offset;
    math::Mat4 rotation = rotationFromTriple(a);
    const math::Vec3& p = t->m_pivotPosition;
    if (anyNonZero(p)) {
        // Translate by -pivot, turn, translate back.
        math::Vec3 turned;
        // The translation must leave the pivot where it is. For pivot (0, 0, 1) and a half turn
        // about y, -p turns into (0, 0, 1) and the sum is (0, 0, 2), which brings the turned pivot
        // (0, 0, -1) back to (0, 0, 1).
        rotation.rotateVector(-p, turned);
        rotation.setTranslation(turned + p);
    }
    math::Mat4 local;
    // The turn comes first and the child matrix second, so the object rotates in its own frame
    // before it is placed on the parent.
    local.multiplyAffine(rotation, getChildMatrix());
    if (getParent()) {
        Object::setTransformation(local);
        return;
    }
    // A root has no parent frame: it turns where it stands.
    local.setTranslation(Object::getTransformation().getTranslation());
    Object::setAbsoluteTransformation(local);
}

math::Vec3 RotationalBundle::unwrappedLocalRotation(const math::Vec3& t) const
{
    const math::Vec3& p = m_previousLocalRotation;
    return math::Vec3(unwrap(t.x, p.x), unwrap(t.y, p.y), unwrap(t.z, p.z));
}

// Tells whether updateWorldMatrix should work against the parent's turn. That needs a non-zero
// ignore factor, a parent and a controlling ancestor, which must be occupied unless the template
// asks for it at all times.
bool RotationalBundle::compensatesParentRotation()
{
    const RotationalBundleTemplate* t = m_rotationalTemplate;
    if ((getFlags() & kFlagKeepRotationState) || !anyNonZero(t->m_ignoreParentRotation) || !getParent())
        return false;
    // The rotation state is in units of multiply; without a scale there is
    // no state to keep.
    if (t->m_multiply == 0.0f)
        return false;
    IPlayerControlObject* control = nullptr;
    if (!findPlayerControlAncestor(this, &control) || !control)
        return false;
    return control->isOccupied(false) || t->m_ignoreParentRotationAlways;
}

// Finds how far the local angles must move to hold the old heading, then applies the ignored share
// of it. If the parent yaws by 10 from rest with multiply 1, the kept yaw is -10 and E is -10; a
// factor of 1 gives -10, a factor of 0.5 gives -5.
void RotationalBundle::updateWorldMatrix()
{
    IObject* parent = getParent();
    if (!compensatesParentRotation())
        return; // the base computes local x parent
    const RotationalBundleTemplate* t = m_rotationalTemplate;
    const float k = 1.0f / t->m_multiply;
    const math::Vec3 P = m_previousLocalRotation;
    const math::Vec3 L = unwrappedLocalRotation(rotationTriple(Object::getTransformation())) * k;
    // The local transformation that keeps the previous absolute one under
    // the parent's current transformation.
    math::Mat4 kept;
    kept.multiplyAffine(m_lastAbsolute, parent->getInvAbsoluteTransformation());
    const math::Vec3 W = unwrappedLocalRotation(rotationTriple(kept));
    // Tells getAbsoluteTransformation that the matrix now leads and m_rotation must be derived
    // from it.
    m_rotationFromTransformation = true;
    math::Vec3 E = (W - P) * k;
    // Takes the short way round, since a difference of two unwrapped angles can exceed half a
    // turn.
    E = math::Vec3(intoHalfTurn(E.x), intoHalfTurn(E.y), intoHalfTurn(E.z));
    math::Vec3 N;
    for (int i = 0; i < 3; ++i) {
        float n = at(E, i) * at(t->m_ignoreParentRotation, i) + at(L, i);
        const float lo = at(t->m_minRotation, i), hi = at(t->m_maxRotation, i);
        // Two zero limits mean no limit on an axis that has a speed. On an axis without speed they
        // do apply, which holds it at 0.
        if (lo != 0.0f || hi != 0.0f || at(t->m_maxSpeed, i) == 0.0f)
            n = n < lo ? lo : n > hi ? hi : n;
        at(N, i) = n;
    }
    math::Mat4 local = rotationFromTriple(N * t->m_multiply);
    local.setTranslation(kept.getTranslation());
    Object::setTransformation(local);
    // The next unwrapping compares against these angles, so they must be the ones just written.
    m_previousLocalRotation = N * t->m_multiply;
}

const math::Mat4& RotationalBundle::getAbsoluteTransformation()
{
    const std::uint32_t flags = getFlags();
    // The compensation rewrites the local matrix, so it has to come before the base class combines
    // that matrix with the parent's.
    if ((flags & OFTransformationIsDirty) && !(flags & OFHasRootTransformation) && getParent())
        updateWorldMatrix();
    const math::Mat4& absolute = Bundle::getAbsoluteTransformation();
    // Remembered as the orientation that the next compensation tries to keep.
    m_lastAbsolute = absolute;
    const RotationalBundleTemplate* t = m_rotationalTemplate;
    if (!(getFlags() & kFlagKeepRotationState) && m_rotationFromTransformation && t->m_multiply != 0.0f) {
        const math::Vec3 tr = unwrappedLocalRotation(rotationTriple(Object::getTransformation()));
        // Undoes the scaling of applyRotation: a local angle of 50 with base 20 and multiply 2
        // gives a state of 15.
        m_rotation = (tr - m_baseLocalRotation) * (1.0f / t->m_multiply);
    }
    // Cleared on every call so that a matrix change is carried into m_rotation only once.
    m_rotationFromTransformation = false;
    return absolute;
}

math::Vec3 RotationalBundle::getAbsolutePosition()
{
    return getAbsoluteTransformation().getTranslation();
}

void RotationalBundle::setAbsoluteTransformation(const math::Mat4& m)
{
    Bundle::setAbsoluteTransformation(m);
    if (!(getFlags() & kFlagKeepRotationState)) {
        // A placement from outside becomes the new reference for unwrapping. With the mark
        // cleared, it does not flow back into m_rotation.
        m_previousLocalRotation = rotationTriple(Object::getTransformation());
        m_rotationFromTransformation = false;
    }
}

void RotationalBundle::setAbsoluteRotationPart(const math::Mat4& m)
{
    // Works on a copy and replaces rows 0 to 2 only, so the translation in the last row survives.
    math::Mat4 absolute = getAbsoluteTransformation();
    for (int row = 0; row < 3; ++row)
        absolute.setRow(row, m.getRow(row));
    setAbsoluteTransformation(absolute);
}

// Reports the template setting under a controlling ancestor, whether or not that ancestor is
// occupied; compensatesParentRotation is the stricter test.
bool RotationalBundle::ignoresParentRotation()
{
    return findPlayerControlAncestor(this) && anyNonZero(m_rotationalTemplate->m_ignoreParentRotation);
}

// --- stepping ------------------------------------------------------------------------

void RotationalBundle::update(float dt, int flags)
{
    Bundle::update(dt, flags);
    if (m_autoRotating && (flags & 4))
        return;
    // True means the update flag has just been removed, so there is nothing left to step.
    if (checkIdle(dt))
        return;
    RotationalBundleTemplate* t = m_rotationalTemplate;
    // Automatic rotation is plain full input on all axes; updateAxis still applies the
    // acceleration, speed and limits.
    if (m_autoRotating || t->m_debugAutoRotate)
        m_input = math::Vec3(1.0f, 1.0f, 1.0f);
    if (getParent()) {
        // Later steps rebuild the matrix only after a change, so the starting rotation has to be
        // applied once here.
        if (m_firstUpdate) {
            m_firstUpdate = false;
            applyRotation(m_rotation);
            m_lastForward = getAbsoluteTransformation().getRow(2);
        }
        // This also skips the ancestor tracking below for an object that has a parent but no axis
        // speed.
        if (!anyNonZero(t->m_maxSpeed))
            return;
        if (t->m_lesserYawAtSpeedSet) {
            if (physics::IPhysicsNode* node = physics::getPhysicsNode(getRoot(this))) {
                const float s2 = node->getVelocity().lengthSquared();
                const float l = t->m_lesserYawAtSpeed;
                if (l * l < s2)
                    m_rotation.x = m_rotation.x * l * std::pow(s2, 0.25f);
            }
        }
        // Kept for comparison, so that an unchanged rotation does not rebuild the matrix.
        const math::Vec3 before = m_rotation;
        for (int axis = 0; axis < 3; ++axis)
            if (at(t->m_maxSpeed, axis) != 0.0f)
                updateAxis(axis, dt);
        // Applied on every step, even when m_rotation is unchanged, because root and parent may
        // have turned against each other.
        if (t->m_automaticYawStabilization)
            applyYawStabilization();
        else if (m_rotation.x != before.x || m_rotation.y != before.y || m_rotation.z != before.z)
            applyRotation(m_rotation);
        m_lastForward = getAbsoluteTransformation().getRow(2);
    }
    // Refreshes what computeRegulation reads when it regulates from an ancestor; -1 switches this
    // source off.
    if (anyNonZero(t->m_regulateVector) && t->m_regulateFromParent != -1 && !(flags & 4)) {
        IObject* a = ancestorLevelsUp(this, t->m_regulateFromParent);
        const math::Vec3 r = rotationTriple(a->getAbsoluteTransformation());
        m_ancestorRotationDelta = (r - m_prevAncestorRotation) * dt;
        m_prevAncestorRotation = r;
    }
    if (t->m_regulateFromParentPos != -1 && !(flags & 4)) {
        IObject* a = ancestorLevelsUp(this, t->m_regulateFromParentPos);
        const math::Vec3 p = a->getTransformation().getTranslation();
        m_ancestorPositionDelta = (p - m_prevAncestorPosition) * dt;
        m_prevAncestorPosition = p;
    }
    // The "RotationRpm" sound parameter follows the speed; without a sound
    // there is nothing to update.
}

// Advances one axis by one step: input to effective input b, b to a target, then speed and angle
// toward it, and finally the limits. The rot-use-old variable chooses between two models, and the
// first one returns before the second begins.
void RotationalBundle::updateAxis(int i, float dt)
{
    const RotationalBundleTemplate* t = m_rotationalTemplate;
    const float acc = at(t->m_acceleration, i);
    const float dec = t->m_useDeAcceleration ? at(t->m_deAcceleration, i) : acc;
    const float max = at(t->m_maxRotation, i);
    const float min = at(t->m_minRotation, i);
    const float ms = at(t->m_maxSpeed, i);
    const float cont = at(t->m_continousRotationSpeed, i);
    float& r = at(m_rotation, i);
    float& v = at(m_rotationSpeed, i);
    if (acc == 0.0f && cont == 0.0f)
        return;

    float b;
    float& excess = at(m_excessInput, i);
    const float in = at(m_input, i);
    // Input beyond full scale is stored and used up later. An input of 3 gives b = 1 and leaves 2;
    // a following step without input again gives b = 1 and leaves 1. Input against the stored sign
    // discards the rest, and the store is capped at 40 either way.
    if (t->m_rememberExcessInput && excess * in >= 0.0f) {
        excess = std::fmax(-40.0f, std::fmin(40.0f, excess + in));
        b = math::clampUnit(excess);
        excess -= b;
    } else {
        b = in;
        excess = 0.0f;
    }
    // An axis stays off centre only while input pushes further the same way: at r = 12, b = 0.5
    // keeps it, while b = 0 puts it straight to 0.
    if (t->m_snapToZeroOnNoInput && ((b < 0.05f && r > 0.0f) || (b > -0.05f && r < 0.0f))) {
        r = 0.0f;
        v = 0.0f;
    }

    if (*vars().useOld == 1) {
        // With automatic reset the target is an angle, otherwise a speed. For max 30, b = 0.5 and
        // acceleration 60, the angle heads for 15 by 6 per step of 0.1, and without input it heads
        // back to 0.
        float target = b * math::sign(acc) * (t->m_automaticReset ? max : ms);
        if (t->m_capMaxSpeed) {
            const float m = *vars().maxSpeedMod;
            if (ms * m < target)
                target = ms * m;
            if (-ms * m > target)
                target = -ms * m;
        }
        if (t->m_automaticReset) {
            r = moveToward(r, target, std::fabs(acc) * dt, std::fabs(dec) * dt);
        } else {
            v = moveToward(v, target, std::fabs(acc) * dt, std::fabs(dec) * dt);
            r += dt * v;
            r += dt * cont;
        }
        // One non-zero limit is enough to make both count. With both at zero the axis turns freely
        // and is wrapped by one full turn to keep the number small.
        if (max != 0.0f || min != 0.0f) {
            if (r > max)
                r = max;
            else if (r < min)
                r = min;
        } else if (r > 360.0f) {
            r -= 360.0f;
        } else if (r < -360.0f) {
            r += 360.0f;
        }
        return;
    }

    bool returning = false;
    if (t->m_automaticReset && std::fabs(b) <= math::kEpsilon && std::fabs(r) > math::kEpsilon) {
        returning = true;
        // Makes up an input that leads back to zero. The sign of acc is multiplied in again for
        // the target and cancels: at r = 10, acc = -50 and speed 20, b is 1 and the target is -20.
        b = r > 0.0f ? -math::sign(acc) : math::sign(acc);
    }
    const float target = b * ms * math::sign(acc);
    const float deAcc = at(t->m_deAcceleration, i);
    if (target >= 0.0f) {
        // Below zero a rising target leads back to the centre, so the deceleration rate applies
        // there if the template uses one. The falling branch mirrors this.
        const float rise = (t->m_useDeAcceleration && r < 0.0f) ? deAcc : acc;
        v = moveToward(v, target, std::fabs(rise) * dt, std::fabs(dec) * dt);
    } else {
        const float fall = (t->m_useDeAcceleration && r > 0.0f) ? deAcc : acc;
        v = moveToward(v, target, std::fabs(dec) * dt, std::fabs(fall) * dt);
    }
    if (t->m_automaticReset && returning) {
        float n = r + dt * v + dt * cont;
        // Stops a returning axis at zero instead of letting it swing past: r = 1 with v = -20 and
        // a step of 0.1 would reach -1, so angle and speed are both set to 0.
        if ((r >= 0.0f) != (n > 0.0f)) {
            v = 0.0f;
            n = 0.0f;
        }
        r = n;
    } else {
        r += dt * v;
        r += dt * cont;
    }
    // In this model each limit counts by itself and zero means none. Reaching a limit also clears
    // the speed, so the axis can leave it at once when the input reverses.
    if (std::fabs(max) > math::kEpsilon && r > max) {
        r = max;
        v = 0.0f;
    }
    if (std::fabs(min) > math::kEpsilon) {
        if (r < min) {
            r = min;
            v = 0.0f;
        }
    } else if (r > 360.0f) {
        r -= 360.0f;
    } else if (r < -360.0f) {
        r += 360.0f;
    }
}

// Takes the parent's yaw relative to the root out of the applied angle. If the parent faces along
// the root's row 0, d is 0, s is 1 and 90 is subtracted. Only the local copy changes, so the
// correction does not add up in m_rotation.
void RotationalBundle::applyYawStabilization()
{
    math::Vec3 r = m_rotation;
    IObject* root = getRoot(this);
    IObject* parent = getParent();
    if (m_rotationalTemplate->m_automaticYawStabilization && root && parent && root != parent) {
        const math::Mat4& rootAbs = root->getAbsoluteTransformation();
        const math::Vec3 parentForward = parent->getAbsoluteTransformation().getRow(2);
        const float d = math::Vec3::dot(rootAbs.getRow(2), parentForward);
        // Rounding can push the product slightly past 1, for which asin has no result.
        const float s = math::clampUnit(math::Vec3::dot(rootAbs.getRow(0), parentForward));
        float angle = std::asin(s) * 57.29578f;
        // asin covers only the front half. Facing backwards with s = 0.5 it gives 30, and the real
        // angle is 150.
        if (d < 0.0f)
            angle = 180.0f - angle;
        r.x -= angle;
    }
    applyRotation(r);
}

void RotationalBundle::clampToLimits()
{
    const RotationalBundleTemplate* t = m_rotationalTemplate;
    if (t->m_automaticReset) {
        for (int i = 0; i < 3; ++i) {
            float& r = at(m_rotation, i);
            if (r > at(t->m_maxRotation, i))
                r = at(t->m_maxRotation, i);
            else if (r < at(t->m_minRotation, i))
                r = at(t->m_minRotation, i);
        }
    }
    // Also serves without stabilization: the call then applies m_rotation unchanged, so the matrix
    // follows the clamped state.
    applyYawStabilization();
}

// Counts down while nothing moves and drops the update flag at zero; true is returned only on the
// step that drops it. With steps of 0.1 this takes about five still steps, and any input or motion
// starts the count again.
bool RotationalBundle::checkIdle(float dt)
{
    if (m_continuous)
        return false;
    IPlayerControlObject* control = nullptr;
    findPlayerControlAncestor(this, &control);
    // An occupied control keeps the object updating, and the timer is left as it is.
    if (control && control->isOccupied(true))
        return false;
    const int classId = getTemplate() ? getTemplate()->getClassId() : 0;
    const bool keepsOwnUpdate = classId == kClassIdCameraTemplate || classId == kClassIdEngineTemplate;
    if (m_autoRotating || std::fabs(m_input.x) > math::kEpsilon || std::fabs(m_input.y) > math::kEpsilon ||
        std::fabs(m_input.z) > math::kEpsilon) {
        m_idleTimer = kIdleTime;
        if (!(getFlags() & OFHasUpdate) && !keepsOwnUpdate)
            updateFlags(OFHasUpdate, 0);
        return false;
    }
    const math::Vec3& cont = m_rotationalTemplate->m_continousRotationSpeed;
    // Absolute values are added so that a constant speed and an opposite axis speed do not cancel
    // out and pass for rest.
    const math::Vec3 motion(std::fabs(cont.x) + std::fabs(m_rotationSpeed.x),
                            std::fabs(cont.y) + std::fabs(m_rotationSpeed.y),
                            std::fabs(cont.z) + std::fabs(m_rotationSpeed.z));
    if (motion.lengthSquared() >= 9.999999e-9f) {
        m_idleTimer = kIdleTime;
        return false;
    }
    m_idleTimer -= dt;
    if (m_idleTimer > 0.0f)
        return false;
    m_idleTimer = 0.0f;
    if (getFlags() & OFHasUpdate) {
        updateFlags(0, OFHasUpdate);
        return true;
    }
    return false;
}

// --- input ---------------------------------------------------------------------------

void RotationalBundle::setInputFromRecord(const io::PlayerInputFrame& record)
{
    for (int axis = 0; axis < 3; ++axis) {
        const int action = m_rotationalTemplate->getInputOfAxis(axis);
        // An axis without a usable action, or whose action is not marked valid, is set to zero, so
        // old input does not linger.
        const bool valid = action >= 0 && action < kNoPlayerInput && (record.validMask >> action & 1u);
        at(m_input, axis) = valid ? record.values[action] : 0.0f;
    }
}

void RotationalBundle::handlePlayerInput(IPlayer*, const io::PlayerInputFrame& given, float, int flags)
{
    // The damping below changes values, and the caller's record must stay as it was.
    io::PlayerInputFrame record = given;
    // EMP damping by the first armor found from this object up.
    for (IObject* o = this; o; o = o->getParent()) {
        void* found = o->getExtension(kExtArmor, kExtArmor);
        if (!found)
            continue;
        // The pointer comes as void and is first taken as IRefCounted; the second cast can then
        // adjust it to the armor interface.
        auto* armor = static_cast<IArmorComponent*>(static_cast<core::IRefCounted*>(found));
        const int level = armor->getEmpLevel();
        const int steps = armor->getEmpDamageNumStep();
        if (armor->takesEmpDamage() && level > 0 && steps > 0) {
            // At level 2 of 5 steps the factor is 0.6, so 60 percent of the input remains.
            const float factor = 1.0f - static_cast<float>(level) / static_cast<float>(steps);
            for (int i = 0; i <= 5; ++i)
                if (record.validMask >> i & 1u)
                    record.values[i] *= factor;
        }
        // The nearest armor decides alone, even if it does not damp anything.
        break;
    }
    setInputFromRecord(record);
    const RotationalBundleTemplate* t = m_rotationalTemplate;
    if (anyNonZero(t->m_regulateVector)) {
        IObject* controller = findPlayerControlAncestor(this);
        const bool rootController = controller && !controller->getParent();
        m_regulation = rootController ? computeRegulation() : math::Vec3();
        if (rootController || !(flags & 4)) {
            for (int i = 0; i < 3; ++i) {
                float& in = at(m_input, i);
                const float g = at(m_regulation, i);
                // Regulation fills in for missing input and strengthens weaker input of the same
                // sign: 0.3 with g = 0.5 becomes 0.5, while -0.3 stays because the player steers
                // against it.
                if (in == 0.0f)
                    in = g;
                else if (math::sign(in) == math::sign(g) && std::fabs(in) < std::fabs(g))
                    in = g;
            }
        }
    }
    const int classId = getTemplate() ? getTemplate()->getClassId() : 0;
    if (!(getFlags() & OFHasUpdate) && classId != kClassIdCameraTemplate && classId != kClassIdEngineTemplate) {
        updateFlags(OFHasUpdate, 0);
        // checkIdle leaves the timer at zero, so without a fresh start the next still step would
        // drop the flag again.
        m_idleTimer = kIdleTime;
    }
}

void RotationalBundle::adjustPlayerInput(io::PlayerInputFrame& record, float)
{
    IPlayerControlObject* control = nullptr;
    IObject* controlObject = findPlayerControlAncestor(this, &control);
    if (!controlObject || !control)
        return;
    const RotationalBundleTemplate* t = m_rotationalTemplate;
    // While weapon 0 is zoomed, the factor scales the input of its axis; a factor of 0 means the
    // axis is left alone, not blocked.
    if (anyNonZero(t->m_surpressPlayerInputVector)) {
        IObject* weapon = control->getWeapon(0);
        auto* zoom = weapon ? static_cast<IZoomComponent*>(weapon->queryInterface(kIdZoomComponent)) : nullptr;
        if (zoom && zoom->isZoomed()) {
            for (int axis = 0; axis < 3; ++axis) {
                const float f = at(t->m_surpressPlayerInputVector, axis);
                const int action = t->getInputOfAxis(axis);
                if (f != 0.0f && action >= 0 && action < kNoPlayerInput)
                    record.values[action] *= f;
            }
        }
    }
    if (anyNonZero(t->m_regulateVector) && t->m_regulateFromParent == -1 && !controlObject->getParent())
        return; // handlePlayerInput regulates the object's own input
    const math::Vec3 g = computeRegulation();
    if (!anyNonZero(g))
        return;
    for (int axis = 0; axis < 3; ++axis) {
        const int action = t->getInputOfAxis(axis);
        const float gi = at(g, axis);
        if (action < 0 || action >= kNoPlayerInput || gi == 0.0f)
            continue;
        const bool valid = record.validMask >> action & 1u;
        const float value = record.values[action];
        // The player's value stands if it opposes the regulation or is at least as strong.
        // Otherwise a valid action takes the regulation value, and one not marked valid stays
        // untouched.
        if (valid && value != 0.0f && (math::sign(value) != math::sign(gi) || std::fabs(value) >= std::fabs(gi)))
            continue;
        if (valid)
            record.values[action] = gi;
    }
}

// Returns a correction per axis within -1 to 1, or zero where no source applies. The turning part
// comes either from the ancestor delta stored by update or from the root's physics node.
math::Vec3 RotationalBundle::computeRegulation()
{
    const RotationalBundleTemplate* t = m_rotationalTemplate;
    math::Vec3 g;
    IObject* root = getRoot(this);
    physics::IPhysicsNode* node = physics::getPhysicsNode(root);
    if (anyNonZero(t->m_regulateVector)) {
        math::Vec3 w;
        if (t->m_regulateFromParent != -1) {
            w = m_ancestorRotationDelta;
        } else {
            if (!node)
                return g;
            math::Vec3 angular = node->getAngularVelocity();
            math::Mat4 relative;
            relative.multiplyAffine(getAbsoluteTransformation(), root->getInvAbsoluteTransformation());
            relative.rotateVectorInPlace(angular);
            const math::Mat4& rootAbs = root->getAbsoluteTransformation();
            // Ordered to match the rotation triple: x is the turn about the root's row 1, y about
            // row 0 and z about row 2.
            w = math::Vec3(math::Vec3::dot(angular, rootAbs.getRow(1)), math::Vec3::dot(angular, rootAbs.getRow(0)),
                           math::Vec3::dot(angular, rootAbs.getRow(2)));
        }
        for (int i = 0; i < 3; ++i)
            at(g, i) = math::clampUnit(at(t->m_regulateVector, i) * at(w, i));
    }
    // The position part needs a root moving faster than 0.1, as the limit of 0.01 is on the
    // squared speed. The sum is clamped again because g may already be at full scale.
    if (t->m_regulateFromParentPos != -1 && node && node->getVelocity().lengthSquared() > 0.01f) {
        g.x = math::clampUnit(g.x - t->m_regulateYawFactor * m_ancestorPositionDelta.x);
        g.y = math::clampUnit(g.y - t->m_regulatePitchFactor * m_ancestorPositionDelta.y);
        g.z = math::clampUnit(g.z - t->m_regulateRollFactor * m_ancestorPositionDelta.z);
    }
    return g;
}

// --- events --------------------------------------------------------------------------

void RotationalBundle::handleEvent(int event, int a, int b)
{
    const RotationalBundleTemplate* t = m_rotationalTemplate;
    if (event == kEventPlayerEnters) {
        if (t->m_startAutoRotateOnEnter) {
            // From here on update supplies full input on every step, until the player leaves.
            m_autoRotating = true;
            m_input = math::Vec3();
        }
    } else if (event == kEventPlayerLeaves) {
        if (t->m_startAutoRotateOnEnter)
            m_autoRotating = false;
        // Without this the last input would go on turning the object after the player has left.
        m_input = math::Vec3();
        if (t->m_restoreRotationOnExit) {
            m_rotation = m_savedRotation;
            applyRotation(m_rotation);
        }
        // The sound (none on this server) falls silent.
    }
    // The base class gets every event, after this object's own state has been changed.
    Bundle::handleEvent(event, a, b);
}

} // namespace world
