/*
 * Carries a spring part's position, spring vector and optional spring value to a client. A capture
 * copies the previous record forward and refreshes it from the owner and its spring; a write packs
 * the newest record behind one bit; a read unpacks into the record beginRead hands out and applies
 * it to the spring. Writer and reader must take the same branches in the same order, since the
 * stream holds no field tags.
 */
#include "Game/Objects/Networkables/SpringNetworkable.h"

#include "Core/Math/Matrix.h"

#include "Game/Objects/Vehicle/ISpringObject.h"
#include "IO/Network/BitStream.h"
#include "Scene/Object/IObject.h"

#include <cmath>

namespace game {

namespace {

constexpr float kSpringTolerance = 1.1920929e-7f;

bool springMoved(const math::Vec3& a, const math::Vec3& b)
{
    return std::fabs(a.x - b.x) > kSpringTolerance || std::fabs(a.y - b.y) > kSpringTolerance ||
           std::fabs(a.z - b.z) > kSpringTolerance;
}

} // namespace

SpringNetworkable::SpringNetworkable() : HistoryNetworkable("SpringNetworkable") {}

void SpringNetworkable::attach(world::IObject* object)
{
    HistoryNetworkable::attach(object);
    m_spring = dynamic_cast<world::ISpringObject*>(object);
    resetState();
    std::uint32_t scratch = 0;
    captureState(scratch);
}

void SpringNetworkable::resetState()
{
    Networkable::resetState();
    for (int i = 0; i < NetworkableHistory::kRecords && hasRecords(); ++i)
        record(i)->valid = false;
    m_syncValue = m_spring && m_spring->getSyncSpringValueSetting() && m_spring->getResponseSyncFlag();
}

bool SpringNetworkable::valueTravels()
{
    // The setting is frozen at reset, while the response flag is looked up on every call. Both
    // ends ask this before touching the value's bits, so their answers must agree or the reader
    // loses its place in the stream.
    return m_syncValue && m_spring && m_spring->getResponseSyncFlag();
}

bool SpringNetworkable::captureState(std::uint32_t& mask)
{
    if (!owner || !hasRecords())
        return true;
    history.stepCapture();
    const SpringState& prev = *previousRecord();
    SpringState& cur = *currentRecord();
    cur = prev;
    cur.valid = true;
    if (!m_spring || !m_spring->hasSpringNode())
        return true;
    const math::Vec3 position = owner->getTransformation().getTranslation();
    // Only the position marks the spring as changed.
    if (!prev.valid || springMoved(position, prev.position)) {
        cur.position = position;
        mask |= kPosition;
    }
    // The vector and value are refreshed without touching the mask, so a change in them alone is
    // not reported.
    cur.springVector = m_spring->getSpringVector();
    cur.springValue = valueTravels() ? m_spring->getSpringValue() : 0.0f;
    return true;
}

bool SpringNetworkable::writeUpdate(net::BitStream& s, ReferenceStateBuffer*, unsigned mask, int)
{
    const std::uint32_t start = s.getPosition();
    const std::uint32_t startLength = s.getLength();
    const SpringState* r = newestRecord();
    if (!r)
        return false;
    // An ordinary update is this one bit, 0.
    const bool sent = (mask & kPosition) != 0;
    s.writeBool(sent);
    if (sent) {
        s.writePositionDeltaB(r->position, math::Vec3(), kVectorPrecision);
        s.writePositionDeltaB(r->springVector, math::Vec3(), kVectorPrecision);
        if (valueTravels()) {
            const float v = r->springValue;
            // The flag bit tells the reader whether 16 bits follow; NaN fails the comparison too
            // and ends as a plain 0 bit. A value of 64 is packed as (64 / 256 + 1) / 2 = 0.625,
            // and the reader's signed fraction of about 0.25 times 256 gives 64 again.
            if (s.writeBool(std::fabs(v) < kValueLimit))
                s.writeUnitFloat((v / kValueLimit + 1.0f) * 0.5f, 16);
        }
    }
    if (!endUpdate(s, start)) {
        undoNetworkableWrite(s, start, startLength);
        return false;
    }
    return true;
}

bool SpringNetworkable::readUpdate(net::BitStream& s, float time, bool forceFull, ReferenceStateBuffer*, int)
{
    const std::uint32_t start = s.getPosition();
    // Copied before beginRead can move the history on, so that a refused read can put it back.
    const NetworkableHistory before = history;
    bool full = false;
    SpringState* target = beginRead(time, forceFull, full);
    SpringState r = target ? *target : SpringState();
    const bool sent = s.readBool();
    bool valueSent = false;
    if (sent) {
        r.position = s.readPositionDeltaB(math::Vec3(), kVectorPrecision);
        r.springVector = s.readPositionDeltaB(math::Vec3(), kVectorPrecision);
        if (valueTravels() && s.readBool()) {
            valueSent = true;
            r.springValue = s.readSignedUnitFloat(16) * kValueLimit;
        }
    }
    countBits(s.getPosition() - start);
    // Raw floats may carry anything: the spring stays finite.
    if (s.hasError() || !networkableFinite(r.position) || !networkableFinite(r.springVector)) {
        s.clearError();
        history = before;
        return false;
    }
    if (target)
        *target = r;
    if (!m_spring || !m_spring->hasSpringNode())
        return true;
    if (valueSent)
        m_spring->setSpringValue(r.springValue);
    // Position and vector are applied for a full state only, while a value that was sent is
    // applied either way.
    if (full && sent && owner) {
        math::Mat4 m = owner->getTransformation();
        m.setTranslation(r.position);
        owner->setTransformation(m);
        m_spring->setSpringVector(r.springVector);
    }
    return true;
}

} // namespace game
