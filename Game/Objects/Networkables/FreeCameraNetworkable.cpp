/*
 * Sends a free camera's position, rotation and camera value over the network and moves the
 * receiving camera smoothly between the values that arrive. On the sending side captureState
 * compares a fresh sample with the previous record and sets a mask bit for each changed field, and
 * writeUpdate writes the fields the mask names. On the receiving side readUpdate fills a history
 * record, and update later places the camera from that history. Writer and reader share one field
 * order (mask, position, rotation, camera value), so both must change together.
 */
#include "Game/Objects/Networkables/FreeCameraNetworkable.h"

#include "Core/Math/Matrix.h"

#include "Game/Common/ReferenceStateBuffer.h"
#include "Game/Objects/Base/FreeCamera.h"
#include "IO/Network/BitStream.h"
#include "Scene/Object/ObjectFlags.h"

#include <cmath>
#include <cstring>

namespace game {

namespace {

constexpr float kFreeCameraTolerance = 1.1920929e-7f;

// Tests each axis by itself, so one coordinate beyond the tolerance is enough.
bool freeCameraMoved(const math::Vec3& a, const math::Vec3& b)
{
    return std::fabs(a.x - b.x) > kFreeCameraTolerance || std::fabs(a.y - b.y) > kFreeCameraTolerance ||
           std::fabs(a.z - b.z) > kFreeCameraTolerance;
}

// Compares the bits of the components, not their values: 0.0 and -0.0 count as a turn, while a NaN
// with unchanged bits does not.
bool freeCameraTurned(const math::Quat& a, const math::Quat& b)
{
    return std::memcmp(&a.x, &b.x, 4) != 0 || std::memcmp(&a.y, &b.y, 4) != 0 || std::memcmp(&a.z, &b.z, 4) != 0 ||
           std::memcmp(&a.w, &b.w, 4) != 0;
}

// The camera's deltas refer to nothing, but its record sits in the buffer:
// passing over it keeps the records of the networkables after it in step.
void freeCameraSkipRecord(ReferenceStateBuffer* reference)
{
    // The size must stay equal to the three floats storeState appends.
    float values[3];
    if (reference)
        reference->consume(values, sizeof(values));
}

} // namespace

FreeCameraNetworkable::FreeCameraNetworkable() : HistoryNetworkable("FreeCameraNetworkable") {}

void FreeCameraNetworkable::attach(world::IObject* object)
{
    HistoryNetworkable::attach(object);
    m_camera = dynamic_cast<world::FreeCamera*>(object);
    resetState();
}

// Takes the local transformation under a parent and the absolute one otherwise, the same choice
// place makes when writing it back. Without a camera, r keeps the camera value it came in with.
void FreeCameraNetworkable::sample(FreeCameraState& r)
{
    const math::Mat4 m = owner->getParent() ? owner->getTransformation() : owner->getAbsoluteTransformation();
    math::Quat q;
    q.fromMatrix(m);
    q.normalize();
    r.rotation = q;
    r.position = m.getTranslation();
    if (m_camera)
        r.cameraValue = m_camera->getCameraValue();
}

void FreeCameraNetworkable::resetState()
{
    Networkable::resetState();
    if (!hasRecords())
        return;
    // An invalid previous record makes the next capture mark all three fields, whatever their
    // values.
    for (int i = 0; i < NetworkableHistory::kRecords; ++i)
        record(i)->valid = false;
    if (owner)
        sample(*record(0));
}

bool FreeCameraNetworkable::captureState(std::uint32_t& mask)
{
    if (!owner || (owner->getFlags() & world::OFIsDisabled) || !hasRecords())
        return true;
    history.stepCapture();
    const FreeCameraState& prev = *previousRecord();
    FreeCameraState& cur = *currentRecord();
    FreeCameraState now = prev;
    sample(now);
    const bool valid = prev.valid;
    // Starting from the previous record keeps the old value of a field that is not marked. Small
    // steps are therefore measured against the last marked value and add up until they pass the
    // tolerance.
    cur = prev;
    cur.valid = true;
    if (!valid || freeCameraTurned(now.rotation, prev.rotation)) {
        cur.rotation = now.rotation;
        mask |= kRotation;
    }
    if (!valid || freeCameraMoved(now.position, prev.position)) {
        cur.position = now.position;
        mask |= kPosition;
    }
    if (!valid || now.cameraValue != prev.cameraValue) {
        cur.cameraValue = now.cameraValue;
        mask |= kCameraValue;
    }
    return true;
}

bool FreeCameraNetworkable::writeUpdate(net::BitStream& s, ReferenceStateBuffer* reference, unsigned mask, int)
{
    const std::uint32_t start = s.getPosition();
    const std::uint32_t startLength = s.getLength();
    // Done before the first early return, so the buffer moves on even when nothing is written.
    freeCameraSkipRecord(reference);
    const FreeCameraState* r = newestRecord();
    if (!r)
        return false;
    mask &= kRotation | kPosition | kCameraValue;
    writeNetworkableBits(s, mask, kMaskBits);
    if (mask & kPosition)
        writeNetworkableContextPosition(s, r->position, kPositionPrecision);
    if (mask & kRotation)
        s.writeRotation(r->rotation, 16);
    if (mask & kCameraValue)
        writeNetworkableSignedInt(s, r->cameraValue, 9);
    // A failed write goes back to the old position and length, so no half update stays in the
    // stream.
    if (!endUpdate(s, start)) {
        undoNetworkableWrite(s, start, startLength);
        return false;
    }
    return true;
}

bool FreeCameraNetworkable::readUpdate(net::BitStream& s, float time, bool forceFull, ReferenceStateBuffer* reference,
                                       int)
{
    const std::uint32_t start = s.getPosition();
    freeCameraSkipRecord(reference);
    // Kept so that a refused update can also take back what beginRead did to the history.
    const NetworkableHistory before = history;
    bool full = false;
    FreeCameraState* target = beginRead(time, forceFull, full);
    // Read into a copy: a refused update leaves the records as they were.
    FreeCameraState r = target ? *target : FreeCameraState();
    const std::uint32_t mask = s.readUInt(kMaskBits);
    if (mask & kPosition)
        r.position = readNetworkableContextPosition(s, kPositionPrecision);
    if (mask & kRotation)
        r.rotation = s.readRotation(16);
    if (mask & kCameraValue)
        r.cameraValue = s.readSignedInt(9);
    countBits(s.getPosition() - start);
    // Raw floats may carry anything: the camera stays finite.
    if (s.hasError() || !networkableFinite(r.position) || !std::isfinite(r.rotation.x) ||
        !std::isfinite(r.rotation.y) || !std::isfinite(r.rotation.z) || !std::isfinite(r.rotation.w)) {
        s.clearError();
        history = before;
        return false;
    }
    // Without a target record the fields were read only to move the stream past them.
    if (!target)
        return true;
    *target = r;
    // A full update moves the camera at once. The mode -1 is none of the values update sets.
    if (full && owner) {
        place(r.rotation, r.position);
        m_lastUpdateMode = -1;
    }
    if ((mask & kCameraValue) && m_camera)
        m_camera->setCameraValue(r.cameraValue);
    return true;
}

bool FreeCameraNetworkable::storeState(ReferenceStateBuffer& buffer)
{
    const FreeCameraState* r = newestRecord();
    if (!r)
        return false;
    const float values[3] = {r->position.x, r->position.y, r->position.z};
    return buffer.appendRecord(values, sizeof(values));
}

// Needs an owner, which both callers check first. A position that is not finite leaves the camera
// where it is.
void FreeCameraNetworkable::place(const math::Quat& rotation, const math::Vec3& position)
{
    if (!networkableFinite(position))
        return;
    math::Mat4 m;
    rotation.toMatrix(m);
    m.setTranslation(position);
    if (owner->getParent())
        owner->setTransformation(m);
    else
        owner->setAbsoluteTransformation(m);
}

void FreeCameraNetworkable::update(float time)
{
    if (history.firstUpdate || !hasRecords() || !owner)
        return;
    if (m_camera && m_camera->getViewMode() == kUnplacedMode)
        return;
    FreeCameraState& newest = *newestRecord();
    const float renderTime = time - networkableInterpolationTime();
    const math::Vec3 velocity = velocityFromNewest();
    newest.velocity = velocity;
    if (renderTime > newest.time) {
        const float e = renderTime - newest.time;
        if (e <= networkableExtrapolationTime()) {
            math::Vec3 at = velocity;
            // Times are in milliseconds and the velocity is per second: 50 past the newest record
            // adds 0.05 of the velocity.
            at *= e * 0.001f;
            at += newest.position;
            place(newest.rotation, at);
            m_lastUpdateMode = 1;
            return;
        }
    } else {
        math::Quat q;
        math::Vec3 at;
        if (interpolateAt(renderTime, q, at)) {
            place(q, at);
            m_lastUpdateMode = 2;
            return;
        }
    }
    // Reached when the newest record is too old to carry on from or interpolation fails: the
    // camera holds the newest pose.
    place(newest.rotation, newest.position);
    m_lastUpdateMode = 0;
}

} // namespace game
