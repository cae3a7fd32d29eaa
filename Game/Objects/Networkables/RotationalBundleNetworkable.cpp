/*
 * Sends a rotational bundle's angles, turning speeds, pitch input and parent compensation to the
 * other side and sets them on the bundle there. captureState copies the bundle into the next
 * history record and marks what differs from the previous one; writeUpdate sends the marked fields
 * of the newest record, and readUpdate takes them back in the same order. A full update is set on
 * the bundle at once, while others wait in the history until update places the bundle from them.
 * attach has to come first, because it finds the bundle and decides which mask bits may be sent.
 */
#include "Game/Objects/Networkables/RotationalBundleNetworkable.h"

#include "Game/Common/ReferenceStateBuffer.h"
#include "Game/Objects/Base/RotationalBundle.h"
#include "Game/Objects/Base/RotationalBundleTemplate.h"
#include "IO/Network/BitStream.h"
#include "IO/Network/NetworkableInfo.h"
#include "Scene/Object/ObjectFlags.h"
#include "Scene/Object/ObjectUtils.h"

#include <cmath>
#include <cstring>

namespace game {

namespace {

float& bundleAxis(math::Vec3& v, int axis)
{
    return axis == 0 ? v.x : axis == 1 ? v.y : v.z;
}

float bundleAxisOf(const math::Vec3& v, int axis)
{
    return axis == 0 ? v.x : axis == 1 ? v.y : v.z;
}

math::Vec3 bundleVec(const float (&a)[3])
{
    return math::Vec3(a[0], a[1], a[2]);
}

// Compares bit patterns, not numbers: 0.0 and -0.0 count as different, and a NaN equals an
// identical NaN. A quaternion and its negative also differ here, although they describe the same
// rotation.
bool bundleSameQuat(const math::Quat& a, const math::Quat& b)
{
    return std::memcmp(&a.x, &b.x, sizeof(float)) == 0 && std::memcmp(&a.y, &b.y, sizeof(float)) == 0 &&
           std::memcmp(&a.z, &b.z, sizeof(float)) == 0 && std::memcmp(&a.w, &b.w, sizeof(float)) == 0;
}

// The speed scale of an axis: 16 times the template's maximum speed.
float bundleSpeedScale(const world::RotationalBundleTemplate* t, int axis)
{
    // The absolute value gives a maximum speed of -50 the same scale as 50, namely 800; a speed of
    // 200 is then sent as 0.25. Both sides need the same template value.
    return 16.0f * std::fabs(bundleAxisOf(t->getMaxSpeed(), axis));
}

float bundleSnapSmall(float v)
{
    return std::fabs(v) <= 0.001f ? 0.0f : v;
}

} // namespace

RotationalBundleNetworkable::RotationalBundleNetworkable() : HistoryNetworkable("RotationalBundleNetworkable") {}

void RotationalBundleNetworkable::attach(world::IObject* object)
{
    HistoryNetworkable::attach(object);
    m_bundle = dynamic_cast<world::RotationalBundle*>(object);
    m_allowedMask = 0;
    if (m_bundle) {
        const auto* t = dynamic_cast<const world::RotationalBundleTemplate*>(m_bundle->getTemplate());
        if (t) {
            for (int axis = 0; axis < 3; ++axis) {
                // An axis without player input gets neither its angle bit nor its speed bit. Input
                // on axis 0 alone, without automatic reset, yields bits 0 and 3, mask 0x09; with
                // automatic reset the mask is 0x01.
                if (t->getInputOfAxis(axis) == world::kNoPlayerInput)
                    continue;
                m_allowedMask |= 1u << axis;
                if (!t->m_automaticReset)
                    m_allowedMask |= 1u << (axis + 3);
            }
            if (t->getRememberExcessInput())
                m_allowedMask |= kPitchExcessBit;
        }
        if (usesParentCompensation())
            m_allowedMask |= 0xF00u;
    }
    // Comes last, because it fills the first record from m_bundle, which must already belong to
    // the new object.
    resetState();
}

bool RotationalBundleNetworkable::usesParentCompensation()
{
    return m_bundle && m_bundle->ignoresParentRotation();
}

void RotationalBundleNetworkable::fillFromBundle(RotationalBundleState& r, bool compensation)
{
    const math::Vec3& speed = m_bundle->getRotationSpeed();
    const math::Vec3& angle = m_bundle->getRotation();
    for (int axis = 0; axis < 3; ++axis) {
        r.rotationSpeed[axis] = bundleAxisOf(speed, axis);
        r.rotation[axis] = bundleAxisOf(angle, axis);
    }
    r.pitchExcessInput = m_bundle->getExcessInput().y;
    if (compensation) {
        for (int axis = 0; axis < 3; ++axis)
            r.regulationAngles[axis] = bundleAxisOf(m_bundle->getRegulation(), axis);
        math::Quat q;
        q.fromMatrix(m_bundle->getTransformation());
        q.normalize();
        r.localRotation = q;
    }
}

// Marks the records invalid, so the next capture reports its fields as news, then seeds record 0
// from the bundle. The seeded record stays invalid, because fillFromBundle does not set the flag.
void RotationalBundleNetworkable::resetState()
{
    Networkable::resetState();
    for (int i = 0; i < NetworkableHistory::kRecords && hasRecords(); ++i)
        record(i)->valid = false;
    RotationalBundleState* r = record(0);
    if (r && m_bundle)
        fillFromBundle(*r, usesParentCompensation());
}

std::uint32_t RotationalBundleNetworkable::getStateMask(int)
{
    return kStateMask;
}

// Adds bits to mask and keeps those the caller had set. A disabled owner or a null bundle gives
// true, with mask and history untouched.
bool RotationalBundleNetworkable::captureState(std::uint32_t& mask)
{
    if (!owner || (owner->getFlags() & world::OFIsDisabled) || !hasRecords() || !m_bundle)
        return true;
    history.stepCapture();
    RotationalBundleState& prev = *previousRecord();
    RotationalBundleState& cur = *currentRecord();
    const bool compensation = usesParentCompensation();
    RotationalBundleState now = prev;
    fillFromBundle(now, compensation);
    cur.time = prev.time;
    cur.valid = true;
    // Nothing known of the previous state: every field is news.
    if (!prev.valid)
        mask |= 0x7Fu | (compensation ? 0xF00u : 0u);
    if (compensation) {
        for (int axis = 0; axis < 3; ++axis) {
            if (now.regulationAngles[axis] != prev.regulationAngles[axis])
                mask |= 1u << (9 + axis);
            cur.regulationAngles[axis] = now.regulationAngles[axis];
        }
        if (!bundleSameQuat(now.localRotation, prev.localRotation))
            mask |= kLocalRotationBit;
        cur.localRotation = now.localRotation;
    }
    // Compared exactly, without a tolerance. A change in the angle of axis 1 adds 0x02, one in its
    // speed 0x10.
    for (int axis = 0; axis < 3; ++axis) {
        if (now.rotation[axis] != prev.rotation[axis])
            mask |= 1u << axis;
        if (now.rotationSpeed[axis] != prev.rotationSpeed[axis])
            mask |= 1u << (axis + 3);
        cur.rotation[axis] = now.rotation[axis];
        cur.rotationSpeed[axis] = now.rotationSpeed[axis];
    }
    if (now.pitchExcessInput != prev.pitchExcessInput)
        mask |= kPitchExcessBit;
    cur.pitchExcessInput = now.pitchExcessInput;
    return true;
}

// The bundle's deltas refer to nothing, but its record still sits in the
// buffer: passing over it keeps the records of the networkables after it in
// step.
static void rotationalBundleSkipRecord(ReferenceStateBuffer* reference)
{
    // Six floats, 24 bytes, the size storeState appends; another size would shift the records that
    // follow.
    float values[6];
    if (reference)
        reference->consume(values, sizeof(values));
}

// The order is mask, angles, speeds, pitch input, regulation angles, local rotation. The mask is
// the one sign of which fields follow, so readUpdate must keep the same order and widths.
bool RotationalBundleNetworkable::writeUpdate(net::BitStream& s, ReferenceStateBuffer* reference, unsigned mask,
                                              int mode)
{
    const std::uint32_t start = s.getPosition();
    rotationalBundleSkipRecord(reference);
    const RotationalBundleState* r = newestRecord();
    // An empty mask still goes out, so the reader finds its twelve bits and no fields after them.
    if (!r || !m_bundle)
        return writeNetworkableBits(s, 0, 12);
    const auto* t = static_cast<const world::RotationalBundleTemplate*>(m_bundle->getTemplate());
    mask &= m_allowedMask;
    writeNetworkableBits(s, mask, 12);
    // readUpdate picks the width by the same test, so both sides must be given the same mode.
    const int n = mode == 3 ? 16 : 12;
    for (int axis = 0; axis < 3; ++axis)
        if (mask & (1u << axis))
            s.writeSignedUnitFloat(r->rotation[axis] / 360.0f, n);
    for (int axis = 0; axis < 3; ++axis) {
        if (!(mask & (1u << (axis + 3))))
            continue;
        const float scale = bundleSpeedScale(t, axis);
        s.writeSignedUnitFloat(scale > 0.0f ? r->rotationSpeed[axis] / scale : 0.0f, n);
    }
    if (mask & kPitchExcessBit) {
        // Maps -41 to 41 onto 0 to 1 and cuts off what lies outside, so the value fits 16 bits. An
        // input of 20.5 gives 0.75 and is sent as 49151.
        float u = (r->pitchExcessInput / 41.0f + 1.0f) * 0.5f;
        u = u < 0.0f ? 0.0f : (u > 1.0f ? 1.0f : u);
        writeNetworkableBits(s, static_cast<std::uint32_t>(u * 65535.0f), 16);
    }
    if (usesParentCompensation()) {
        for (int axis = 0; axis < 3; ++axis)
            if (mask & (1u << (9 + axis)))
                s.writeSignedUnitFloat(r->regulationAngles[axis] / 360.0f, n);
        if (mask & kLocalRotationBit)
            s.writeRotation(r->localRotation, 14);
    }
    return endUpdate(s, start);
}

bool RotationalBundleNetworkable::readUpdate(net::BitStream& s, float time, bool forceFull,
                                             ReferenceStateBuffer* reference, int mode)
{
    const std::uint32_t start = s.getPosition();
    rotationalBundleSkipRecord(reference);
    // Saved before beginRead, which may already move the history on; refuseRead gets this copy to
    // restore it.
    const NetworkableHistory before = history;
    bool full = false;
    RotationalBundleState* target = beginRead(time, forceFull, full);
    // Read into a copy: a refused update leaves the records as they were.
    RotationalBundleState copy = target ? *target : RotationalBundleState();
    RotationalBundleState* r = &copy;
    const auto* t = m_bundle ? static_cast<const world::RotationalBundleTemplate*>(m_bundle->getTemplate()) : nullptr;
    const std::uint32_t mask = s.readUInt(12);
    const int n = mode == 3 ? 16 : 12;
    for (int axis = 0; axis < 3; ++axis)
        if (mask & (1u << axis))
            r->rotation[axis] = s.readSignedUnitFloat(n) * 360.0f;
    for (int axis = 0; axis < 3; ++axis)
        if (mask & (1u << (axis + 3))) {
            const float v = s.readSignedUnitFloat(n);
            r->rotationSpeed[axis] = t ? v * bundleSpeedScale(t, axis) : 0.0f;
        }
    if (mask & kPitchExcessBit) {
        float v = (static_cast<float>(s.readUInt(16)) / 65535.0f * 2.0f - 1.0f) * 41.0f;
        // Zero does not survive the transfer exactly: it is sent as 32767 and comes back as about
        // -0.0006. The limit is one step of the 16-bit scale, about 0.00125, and turns that back
        // into 0.
        if (std::fabs(v) <= 41.0f * 2.0f / 65535.0f)
            v = 0.0f;
        r->pitchExcessInput = v;
    }
    const bool compensation = usesParentCompensation();
    if (compensation) {
        for (int axis = 0; axis < 3; ++axis)
            if (mask & (1u << (9 + axis)))
                r->regulationAngles[axis] = s.readSignedUnitFloat(n) * 360.0f;
        if (mask & kLocalRotationBit)
            r->localRotation = s.readRotation(14);
    }
    for (int axis = 0; axis < 3; ++axis) {
        r->rotation[axis] = bundleSnapSmall(r->rotation[axis]);
        r->rotationSpeed[axis] = bundleSnapSmall(r->rotationSpeed[axis]);
    }
    r->pitchExcessInput = bundleSnapSmall(r->pitchExcessInput);
    countBits(s.getPosition() - start);
    if (s.hasError())
        return refuseRead(s, before);
    // Without a target record the fields were read just to move the stream past them.
    if (!target)
        return true;
    *target = copy;
    r = target;
    if (full && m_bundle) {
        m_bundle->setRotationSpeed(bundleVec(r->rotationSpeed));
        m_bundle->setRotation(bundleVec(r->rotation));
        if (compensation) {
            math::Vec3 regulation = m_bundle->getRegulation();
            for (int axis = 0; axis < 3; ++axis)
                if (mask & (1u << (9 + axis)))
                    bundleAxis(regulation, axis) = r->regulationAngles[axis];
            m_bundle->setRegulation(regulation);
            if (mask & kLocalRotationBit) {
                math::Mat4 local = m_bundle->getTransformation();
                // Saved and put back, so that just the rotation part of the matrix changes and the
                // bundle keeps its position.
                const math::Vec3 at = local.getTranslation();
                r->localRotation.toMatrix(local);
                local.setTranslation(at);
                m_bundle->setTransformation(local);
            }
        }
        if (mask & kPitchExcessBit) {
            math::Vec3 excess = m_bundle->getExcessInput();
            excess.y = r->pitchExcessInput;
            m_bundle->setExcessInput(excess);
        }
        // Follows the setters, so the clamp works on the new angles and applyRotation gets the
        // clamped ones.
        m_bundle->clampToLimits();
        m_bundle->applyRotation(m_bundle->getRotation());
    }
    return true;
}

bool RotationalBundleNetworkable::storeState(ReferenceStateBuffer& buffer)
{
    const RotationalBundleState* r = newestRecord();
    if (!r)
        return false;
    history.current = history.newest;
    float values[6];
    for (int axis = 0; axis < 3; ++axis) {
        values[axis] = r->rotationSpeed[axis];
        values[3 + axis] = r->rotation[axis];
    }
    return buffer.appendRecord(values, sizeof(values));
}

void RotationalBundleNetworkable::place(const math::Vec3& speed, const math::Vec3& angle)
{
    m_bundle->setRotationSpeed(speed);
    m_bundle->setRotation(angle);
    m_bundle->clampToLimits();
    m_bundle->applyRotation(m_bundle->getRotation());
}

// Without prediction the newest state is shown. With PMUsePhysics the time is set back by the
// interpolation time, and the result decides between extrapolating, interpolating and the newest
// state; other modes leave the bundle alone. m_lastUpdateMode keeps the way taken: 0 newest, 1
// extrapolated, 2 interpolated.
void RotationalBundleNetworkable::update(float time)
{
    if (history.firstUpdate || !hasRecords() || !m_bundle)
        return;
    history.current = history.newest;
    const RotationalBundleState& newest = *newestRecord();
    const int mode = info ? info->getPredictionMode() : net::PMNone;
    if (mode == net::PMNone) {
        place(bundleVec(newest.rotationSpeed), bundleVec(newest.rotation));
        m_lastUpdateMode = 0;
        return;
    }
    if (mode != net::PMUsePhysics)
        return;
    const bool two = history.count >= 2;
    const RotationalBundleState& before = *record(NetworkableHistory::before(history.newest));
    const float d = two ? newest.time - before.time : 0.0f;
    const float renderTime = time - networkableInterpolationTime();
    const float extrapolation = networkableExtrapolationTime();
    if (renderTime > newest.time) {
        const float e = renderTime - newest.time;
        if (e <= extrapolation) {
            // With two records h is the overshoot in units of their gap: states at 1000 and 1100
            // and a render time of 1150 give 0.5, so angles of 10 and 20 are carried on to 25.
            // With one record or a gap of zero, h is the share of the extrapolation time used up,
            // which also avoids a division by zero.
            const float h = d != 0.0f ? e / d : (extrapolation > 0.0f ? e / extrapolation : 0.0f);
            float speed[3];
            float angle[3];
            for (int axis = 0; axis < 3; ++axis) {
                if (two) {
                    speed[axis] = newest.rotationSpeed[axis] +
                                  (newest.rotationSpeed[axis] - before.rotationSpeed[axis]) * h;
                    angle[axis] = newest.rotation[axis] + (newest.rotation[axis] - before.rotation[axis]) * h;
                } else {
                    speed[axis] = newest.rotationSpeed[axis];
                    // A single record shows no trend, so its speed is added in proportion to h: 40
                    // at h = 0.25 adds 10.
                    angle[axis] = newest.rotation[axis] + newest.rotationSpeed[axis] * h;
                }
            }
            place(bundleVec(speed), bundleVec(angle));
            m_lastUpdateMode = 1;
            return;
        }
    } else {
        int earlier = 0;
        int later = 0;
        if (findBracket(renderTime, earlier, later)) {
            const float f = bracketFraction(renderTime, earlier, later);
            if (f >= 0.0f) {
                const RotationalBundleState& a = *record(earlier);
                const RotationalBundleState& b = *record(later);
                // From 170 to -170 at f = 0.5 the gap is 340, so -170 becomes 190 and the result
                // is 180, not 0. Results can lie above 180: f = 0.75 gives 185.
                auto blend = [f](float x, float y) {
                    // Across the ±180 seam the negative end is taken one turn up.
                    if (std::fabs(y - x) > 180.0f) {
                        if (x < 0.0f)
                            x += 360.0f;
                        else if (y < 0.0f)
                            y += 360.0f;
                    }
                    return x + (y - x) * f;
                };
                float speed[3];
                float angle[3];
                for (int axis = 0; axis < 3; ++axis) {
                    speed[axis] = blend(a.rotationSpeed[axis], b.rotationSpeed[axis]);
                    angle[axis] = blend(a.rotation[axis], b.rotation[axis]);
                }
                place(bundleVec(speed), bundleVec(angle));
                m_lastUpdateMode = 2;
                return;
            }
        }
    }
    place(bundleVec(newest.rotationSpeed), bundleVec(newest.rotation));
    m_lastUpdateMode = 0;
}

} // namespace game
