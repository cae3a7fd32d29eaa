/*
 * Captures the overhead camera's state on the sending side, packs the changed parts into a bit
 * stream and replays them on the receiving side. captureState compares the camera with the
 * previous history record and sets mask bits, and writeUpdate sends the newest record's fields for
 * those bits. readUpdate decodes into a history record, applying the camera value and the switch
 * at once, while update moves the camera later from the recorded positions and velocities. Both
 * directions must handle the fields in the same order, because the stream holds only the mask and
 * bare values. The switch is shared by the whole process, so an update read by one object changes
 * it for all.
 */
#include "Game/Objects/Networkables/OverheadCameraNetworkable.h"

#include "Core/Math/Matrix.h"

#include "Core/Vars.h"
#include "Game/Common/ReferenceStateBuffer.h"
#include "Game/Objects/Base/OverheadCamera.h"
#include "IO/Network/BitStream.h"
#include "Scene/Object/ObjectFlags.h"

#include <cmath>

namespace game {

namespace {

// From magnitude 2 upwards neighbouring floats lie further apart than this, so there any change of
// a coordinate counts as movement.
constexpr float kOverheadCameraTolerance = 1.1920929e-7f;

bool g_overheadSwitch = true;

bool overheadCameraMoved(const math::Vec3& a, const math::Vec3& b)
{
    return std::fabs(a.x - b.x) > kOverheadCameraTolerance || std::fabs(a.y - b.y) > kOverheadCameraTolerance ||
           std::fabs(a.z - b.z) > kOverheadCameraTolerance;
}

// Steps over one record of three floats, the size storeState appends. The values are not used, but
// leaving them would put the next reader of the buffer out of step.
void overheadCameraSkipRecord(ReferenceStateBuffer* reference)
{
    float values[3];
    if (reference)
        reference->consume(values, sizeof(values));
}

} // namespace

bool OverheadCameraNetworkable::getOverheadSwitch()
{
    return g_overheadSwitch;
}

void OverheadCameraNetworkable::setOverheadSwitch(bool on)
{
    g_overheadSwitch = on;
}

float OverheadCameraNetworkable::maxPositionDelta()
{
    // The variable is looked up once and its pointer kept; reading through it each time lets a
    // changed setting take effect at once.
    static float* value = core::Vars::getFloat("overheadCamera-maxPositionDelta", 7.0f);
    return *value;
}

OverheadCameraNetworkable::OverheadCameraNetworkable() : HistoryNetworkable("OverheadCameraNetworkable") {}

void OverheadCameraNetworkable::attach(world::IObject* object)
{
    HistoryNetworkable::attach(object);
    // Null when the object is some other kind; the velocities and camera value are then left out
    // of sampling. It must be set before resetState, which samples through it.
    m_camera = dynamic_cast<world::OverheadCamera*>(object);
    // Called for its lookup alone, so that the variable is fetched at attach and not in the first
    // interpolation.
    maxPositionDelta();
    resetState();
}

float OverheadCameraNetworkable::maxSpeed() const
{
    return m_camera ? m_camera->getMaxSpeed() : 0.0f;
}

// Needs an owner, which the callers check. Without a camera the velocities and camera value keep
// what r held, so a capture starting from the previous record sees them as unchanged.
void OverheadCameraNetworkable::sample(OverheadCameraState& r)
{
    r.position = owner->getAbsolutePosition();
    if (m_camera) {
        r.velocityX = m_camera->getVelocity().x;
        r.velocityZ = m_camera->getVelocity().z;
        r.cameraValue = m_camera->getCameraValue();
    }
    r.overheadSwitch = g_overheadSwitch;
}

void OverheadCameraNetworkable::resetState()
{
    Networkable::resetState();
    if (!hasRecords())
        return;
    for (int i = 0; i < NetworkableHistory::kRecords; ++i)
        *record(i) = OverheadCameraState();
    if (owner) {
        // Seeds the first record with the object's present place but at rest. Its valid flag stays
        // false, so the first capture after a reset still sends every field.
        sample(*record(0));
        record(0)->velocityX = 0.0f;
        record(0)->velocityZ = 0.0f;
    }
}

bool OverheadCameraNetworkable::captureState(std::uint32_t& mask)
{
    if (!owner || (owner->getFlags() & world::OFIsDisabled) || !hasRecords())
        return true;
    // The previous and current records are fetched after this step, which moves the history on to
    // the record being captured.
    history.stepCapture();
    const OverheadCameraState& prev = *previousRecord();
    OverheadCameraState& cur = *currentRecord();
    OverheadCameraState now = prev;
    sample(now);
    const bool valid = prev.valid;
    // Starts from the previous record and takes over only fields that are flagged as changed. A
    // position within the tolerance thus stays at the last recorded value, and slow movement is
    // still noticed once it adds up.
    cur = prev;
    cur.valid = true;
    // Both velocities share one bit, so a change in either sends the pair. Bits are added to the
    // mask, leaving those the caller had set.
    if (!valid || now.velocityX != prev.velocityX || now.velocityZ != prev.velocityZ) {
        cur.velocityX = now.velocityX;
        cur.velocityZ = now.velocityZ;
        mask |= kVelocities;
    }
    if (!valid || overheadCameraMoved(now.position, prev.position)) {
        cur.position = now.position;
        mask |= kPosition;
    }
    if (!valid || now.cameraValue != prev.cameraValue) {
        cur.cameraValue = now.cameraValue;
        mask |= kCameraValue;
    }
    if (!valid || now.overheadSwitch != prev.overheadSwitch) {
        cur.overheadSwitch = now.overheadSwitch;
        mask |= kSwitch;
    }
    return true;
}

bool OverheadCameraNetworkable::writeUpdate(net::BitStream& s, ReferenceStateBuffer* reference, unsigned mask, int)
{
    const std::uint32_t start = s.getPosition();
    const std::uint32_t startLength = s.getLength();
    // Done before any return, so the reference buffer advances even when there is nothing to send.
    overheadCameraSkipRecord(reference);
    const OverheadCameraState* r = newestRecord();
    if (!r)
        return false;
    // Drops bits this class does not define; what remains fits the four mask bits.
    mask &= kVelocities | kPosition | kCameraValue | kSwitch;
    writeNetworkableBits(s, mask, kMaskBits);
    if (mask & kVelocities) {
        // Limited to the camera's speed on the wire; without a speed the
        // camera stands still.
        const float limit = maxSpeed();
        const bool moving = limit > 0.0f && std::isfinite(limit);
        // Maps -limit..limit onto 0..1: with a limit of 20 a velocity of 5 becomes (0.25 + 1) *
        // 0.5 = 0.625.
        s.writeUnitFloat(moving ? (r->velocityX / limit + 1.0f) * 0.5f : 0.5f, 8);
        s.writeUnitFloat(moving ? (r->velocityZ / limit + 1.0f) * 0.5f : 0.5f, 8);
    }
    if (mask & kPosition)
        writeNetworkableContextPosition(s, r->position, kPositionPrecision);
    if (mask & kCameraValue)
        writeNetworkableSignedInt(s, r->cameraValue, 8);
    if (mask & kSwitch)
        s.writeBool(r->overheadSwitch);
    // The results of the single writes are not looked at; failure is judged once here, and the
    // whole update is then taken back.
    if (!endUpdate(s, start)) {
        undoNetworkableWrite(s, start, startLength);
        return false;
    }
    return true;
}

bool OverheadCameraNetworkable::readUpdate(net::BitStream& s, float time, bool forceFull,
                                           ReferenceStateBuffer* reference, int)
{
    const std::uint32_t start = s.getPosition();
    overheadCameraSkipRecord(reference);
    // beginRead may change the history's bookkeeping, so a copy is kept to restore if the update
    // is refused.
    const NetworkableHistory before = history;
    bool full = false;
    OverheadCameraState* target = beginRead(time, forceFull, full);
    // Fields are decoded into a copy, so a refused update leaves the record's data alone. Fields
    // whose bit is clear keep the value the record held.
    OverheadCameraState r = target ? *target : OverheadCameraState();
    const std::uint32_t mask = s.readUInt(kMaskBits);
    if (mask & kVelocities) {
        // The receiver's own speed decodes them.
        const float limit = maxSpeed();
        const bool moving = limit > 0.0f && std::isfinite(limit);
        // Both values are read even when no speed is known, because the fields after them would
        // otherwise be read from the wrong bits.
        const float x = s.readSignedUnitFloat(8);
        const float z = s.readSignedUnitFloat(8);
        r.velocityX = moving ? x * limit : 0.0f;
        r.velocityZ = moving ? z * limit : 0.0f;
    }
    if (mask & kPosition)
        r.position = readNetworkableContextPosition(s, kPositionPrecision);
    if (mask & kCameraValue)
        r.cameraValue = s.readSignedInt(8);
    if (mask & kSwitch)
        r.overheadSwitch = s.readBool();
    countBits(s.getPosition() - start);
    // A position that decodes to a non-finite number is refused just like a stream error.
    if (s.hasError() || !networkableFinite(r.position)) {
        s.clearError();
        history = before;
        return false;
    }
    // With no record to fill, the bits have been consumed and the update counts as read, but
    // nothing is applied.
    if (!target)
        return true;
    *target = r;
    // A full update puts the camera in place at once instead of waiting for update to move it
    // there.
    if (full && owner) {
        place(r.position);
        m_lastUpdateMode = -1;
    }
    if ((mask & kCameraValue) && m_camera)
        m_camera->setCameraValue(r.cameraValue);
    if (mask & kSwitch)
        g_overheadSwitch = r.overheadSwitch;
    return true;
}

bool OverheadCameraNetworkable::storeState(ReferenceStateBuffer& buffer)
{
    const OverheadCameraState* r = newestRecord();
    if (!r)
        return false;
    const float values[3] = {r->position.x, r->position.y, r->position.z};
    return buffer.appendRecord(values, sizeof(values));
}

// Builds a fixed orientation whose third row points down the negative y axis, so whatever rotation
// the object had is replaced. Needs an owner; a non-finite position leaves the object alone.
void OverheadCameraNetworkable::place(const math::Vec3& position)
{
    if (!networkableFinite(position))
        return;
    math::Mat4 m;
    m.setRow(0, math::Vec3(1.0f, 0.0f, 0.0f));
    m.setRow(1, math::Vec3(0.0f, 0.0f, 1.0f));
    m.setRow(2, math::Vec3(0.0f, -1.0f, 0.0f));
    m.setTranslation(position);
    // The transformation itself: a client's position setter of the camera
    // asks the game to move it instead.
    if (owner->getParent())
        owner->setTransformation(m);
    else
        owner->setAbsoluteTransformation(m);
}

void OverheadCameraNetworkable::update(float time)
{
    if (history.firstUpdate || !hasRecords() || !owner)
        return;
    const OverheadCameraState& newest = *newestRecord();
    // Placing the camera where it already is renews the downward orientation, even on the path
    // below that moves nothing. With a parent the local translation is used, matching the local
    // transformation that place sets.
    place(owner->getParent() ? owner->getTransformation().getTranslation() : owner->getAbsolutePosition());
    // Rendering runs behind the received time, so that there is usually a later state to move
    // towards.
    const float renderTime = time - networkableInterpolationTime();
    if (renderTime > newest.time) {
        const float e = renderTime - newest.time;
        if (e <= networkableExtrapolationTime()) {
            const float seconds = e * 0.001f;
            // Times are in milliseconds and velocities per second: 250 ms past the newest state at
            // velocity 4 moves the camera by 1. The height is held, as no vertical velocity is
            // sent.
            place(math::Vec3(newest.position.x + newest.velocityX * seconds, newest.position.y,
                             newest.position.z + newest.velocityZ * seconds));
            m_lastUpdateMode = 1;
        }
        // Beyond it the camera stays where it is.
        return;
    }
    int earlier = 0;
    int later = 0;
    if (findBracket(renderTime, earlier, later)) {
        const float f = bracketFraction(renderTime, earlier, later);
        const OverheadCameraState& a = *record(earlier);
        const OverheadCameraState& b = *record(later);
        math::Vec3 d = b.position;
        d -= a.position;
        const float limit = maxPositionDelta();
        // Compares squared lengths, which saves a root. With the default 7, states (3, 0, 4) apart
        // give 25 < 49 and are blended, and a fraction of 0.5 adds (1.5, 0, 2). A longer jump
        // falls through to the newest position.
        if (f >= 0.0f && d.x * d.x + d.y * d.y + d.z * d.z < limit * limit) {
            d *= f;
            d += a.position;
            place(d);
            m_lastUpdateMode = 2;
            return;
        }
    }
    // Reached when no pair of states surrounds the render time or the pair cannot be blended.
    place(newest.position);
    m_lastUpdateMode = 0;
}

} // namespace game
