/*
 * Synchronises an engine's gear, rotation, control values, throttle and wheel speed through a
 * change mask and scaled fixed-width fields. Capturing fills a history record from the engine and
 * its rotational bundle; writing encodes the newest record, and reading decodes into a copy,
 * validates it and then drives the engine. Field widths, scales and the set of permitted fields
 * come from the local engine and template, so both sides must be set up alike. Between network
 * updates, update() puts the newest record back onto an engine that is under external input.
 */
#include "Game/Objects/Networkables/EngineNetworkable.h"

#include "Game/Common/ReferenceStateBuffer.h"
#include "Game/Objects/Base/RotationalBundle.h"
#include "Game/Objects/Base/RotationalBundleTemplate.h"
#include "Game/Objects/Vehicle/IEngine.h"
#include "IO/Network/BitStream.h"
#include "Scene/Object/ObjectFlags.h"

#include <algorithm>
#include <cmath>

namespace game {

namespace {

// Angles, speed and the fourth value travel in 16 bits, the other values in
// 12, each as a signed fraction of its scale.
constexpr int kEngineWideBits = 16;
constexpr int kEngineNarrowBits = 12;
// Leaves headroom above the nominal limit: a value of 1 is written as 0.8, and magnitudes up to
// 1.25 still fit.
constexpr float kEngineValueScale = 1.25f;

float engineClampUnit(float v)
{
    return v < -1.0f ? -1.0f : (v > 1.0f ? 1.0f : v);
}

// A scale of 0, as when there is no template, writes 0 instead of dividing by it. The field still
// takes up its bits, and the reader's multiplication by 0 gives 0 again.
bool engineWriteScaled(net::BitStream& s, float v, float scale, int bits)
{
    return s.writeSignedUnitFloat(scale > 0.0f ? v / scale : 0.0f, bits);
}

float engineReadScaled(net::BitStream& s, float scale, int bits)
{
    return s.readSignedUnitFloat(bits) * scale;
}

// The engine's deltas refer to nothing, but its record still sits in the
// buffer: passing over it keeps the records of the networkables after it in
// step.
void engineSkipRecord(ReferenceStateBuffer* reference)
{
    float values[EngineNetworkable::kReferenceRecordBytes / sizeof(float)];
    if (reference)
        reference->consume(values, sizeof(values));
}

} // namespace

EngineNetworkable::EngineNetworkable() : HistoryNetworkable("EngineNetworkable") {}

void EngineNetworkable::attach(world::IObject* object)
{
    HistoryNetworkable::attach(object);
    m_bundle = dynamic_cast<world::RotationalBundle*>(object);
    m_engine = dynamic_cast<IEngine*>(object);
    // Stays null if the object is no rotational bundle or its template is of another type; the
    // three rotation scales are then 0.
    m_template = m_bundle ? dynamic_cast<const world::RotationalBundleTemplate*>(m_bundle->getTemplate()) : nullptr;
    resetState();
}

void EngineNetworkable::resetState()
{
    Networkable::resetState();
    // Whole records are replaced, so no field of an earlier state survives as a base for later
    // comparisons. The loop ends at once when there are no records.
    for (int i = 0; i < NetworkableHistory::kRecords && hasRecords(); ++i)
        *record(i) = EngineState();
}

std::uint32_t EngineNetworkable::getStateMask(int)
{
    return kStateMask;
}

// The width is derived from the local gear count and is not sent. Gears run from 0 up to and
// including the count, and a negative count is treated as 0.
std::uint32_t EngineNetworkable::gearBits() const
{
    const int gears = m_engine ? std::max(m_engine->getNumberOfGears(), 0) : 0;
    return static_cast<std::uint32_t>(net::bitsForValue(static_cast<std::uint32_t>(gears) + 1u));
}

// Takes the larger magnitude of the two limits, so either end fits a signed fraction. Limits of
// -30 and 20 give 30 * 1.25 = 37.5, and an angle of 30 travels as 0.8.
float EngineNetworkable::rotationZScale() const
{
    if (!m_template)
        return 0.0f;
    return std::max(std::fabs(m_template->m_minRotation.z), std::fabs(m_template->m_maxRotation.z)) *
           kEngineValueScale;
}

float EngineNetworkable::rotationXScale() const
{
    if (!m_template)
        return 0.0f;
    return std::max(std::fabs(m_template->m_minRotation.x), std::fabs(m_template->m_maxRotation.x)) *
           kEngineValueScale;
}

// Uses the magnitude of the maximum speed, so a template with a negative maximum still gives a
// usable scale.
float EngineNetworkable::rotationSpeedScale() const
{
    return m_template ? std::fabs(m_template->m_maxSpeed.z) * kEngineValueScale : 0.0f;
}

// The fields this engine may send or accept; the last two depend on the type flags. Without an
// engine the result is 0, which makes readUpdate() refuse any non-empty mask and so protects the
// engine accesses in its decoding.
std::uint32_t EngineNetworkable::carriedBits() const
{
    if (!m_engine)
        return 0;
    std::uint32_t bits = kGear | kRotationZ | kRotationX | kRotationSpeedZ | kValue1 | kValue2 | kValue3 | kInput;
    const int type = m_engine->getEngineType();
    if (type & kEngineTypeHasFourthValue)
        bits |= kValue4;
    if (type & kEngineTypeReportsSpeed)
        bits |= kRpm;
    return bits;
}

bool EngineNetworkable::captureState(std::uint32_t& mask)
{
    // A disabled owner does not even step the history, so its records stay as they were and the
    // mask is left alone.
    if (!owner || (owner->getFlags() & world::OFIsDisabled) || !hasRecords() || !m_engine || !m_bundle)
        return true;
    history.stepCapture();
    const EngineState& prev = *previousRecord();
    EngineState& cur = *currentRecord();
    cur.time = prev.time;
    cur.valid = true;
    // When there is no valid previous record, all carried fields count as changed and the first
    // capture sends the whole state.
    std::uint32_t changed = prev.valid ? 0u : carriedBits();
    // Stores the new value whether or not it differs; the comparison only decides the bit. The old
    // value is passed by copy, so storing cannot disturb it.
    auto take = [&changed](auto& field, auto now, std::uint32_t bit, auto before) {
        if (now != before)
            changed |= bit;
        field = now;
    };
    take(cur.gear, m_engine->getGear(), kGear, prev.gear);
    take(cur.rotationZ, m_bundle->getRotation().z, kRotationZ, prev.rotationZ);
    take(cur.rotationX, m_bundle->getRotation().x, kRotationX, prev.rotationX);
    take(cur.rotationSpeedZ, m_bundle->getRotationSpeed().z, kRotationSpeedZ, prev.rotationSpeedZ);
    take(cur.value1, m_engine->getEngineValue(1), kValue1, prev.value1);
    take(cur.value2, m_engine->getEngineValue(2), kValue2, prev.value2);
    // Clamped before the comparison, so a move from 1.4 to 1.6 counts as no change: both are
    // stored as 1.
    take(cur.value3, engineClampUnit(m_engine->getEngineValue(3)), kValue3, prev.value3);
    const int type = m_engine->getEngineType();
    // Engines of this type report their speed at each capture, without a comparison. The mean
    // wheel speed is split into sign and magnitude, and the magnitude is held within the rpm
    // limits: a mean of -50 with limits of 100 and 6000 is stored as 100 with the negative flag
    // set.
    if (type & kEngineTypeReportsSpeed) {
        const int count = m_engine->getWheelSpeedCount();
        const float average = count > 0 ? m_engine->getWheelSpeedSum() / static_cast<float>(count) : 0.0f;
        const float minRpm = m_engine->getMinRpm();
        const float maxRpm = m_engine->getMaxRpm();
        cur.rpm = std::min(std::max(std::fabs(average), minRpm), maxRpm);
        cur.rpmNegative = average < 0.0f;
        cur.rpmFraction = m_engine->getRpm();
        changed |= kRpm;
    }
    // A throttle that turns round without passing through rest changes the
    // direction alone; it is news as well.
    const float input = m_engine->getThrottleInput();
    // The throttle is reduced to two flags. An input of -0.7, if beyond the dead zone, becomes
    // active and negative, and the receiver applies it as -1.
    take(cur.inputActive, std::fabs(input) > kInputDeadZone, kInput, prev.inputActive);
    take(cur.inputNegative, input < 0.0f, kInput, prev.inputNegative);
    if (type & kEngineTypeHasFourthValue)
        take(cur.value4, m_engine->getEngineValue(4), kValue4, prev.value4);
    mask |= changed & carriedBits();
    return true;
}

bool EngineNetworkable::writeUpdate(net::BitStream& s, ReferenceStateBuffer* reference, unsigned mask, int)
{
    const std::uint32_t start = s.getPosition();
    // Done ahead of the early return, so the buffer moves on even when this engine has nothing to
    // write.
    engineSkipRecord(reference);
    const EngineState* r = newestRecord();
    if (!r || !m_engine) {
        // An empty mask is a complete update for the reader, which then expects no fields.
        writeNetworkableBits(s, 0, kMaskBits);
        return endUpdate(s, start);
    }
    // Drops bits this engine does not carry, because a reader with the same engine type would
    // refuse the whole update over them.
    mask &= carriedBits();
    writeNetworkableBits(s, mask, kMaskBits);
    if (mask & kGear) {
        const int gears = m_engine->getNumberOfGears();
        if (r->gear < 0 || r->gear > gears)
            s.setError(net::BitStream::kErrorRange);
        else
            writeNetworkableBits(s, static_cast<std::uint32_t>(r->gear), gearBits());
    }
    if (mask & kRotationZ)
        engineWriteScaled(s, r->rotationZ, rotationZScale(), kEngineWideBits);
    if (mask & kRotationX)
        engineWriteScaled(s, r->rotationX, rotationXScale(), kEngineWideBits);
    if (mask & kRotationSpeedZ)
        engineWriteScaled(s, r->rotationSpeedZ, rotationSpeedScale(), kEngineWideBits);
    if (mask & kValue1)
        engineWriteScaled(s, r->value1, kEngineValueScale, kEngineNarrowBits);
    if (mask & kValue2)
        engineWriteScaled(s, r->value2, kEngineValueScale, kEngineNarrowBits);
    if (mask & kValue3)
        engineWriteScaled(s, r->value3, kEngineValueScale, kEngineNarrowBits);
    if (mask & kValue4)
        engineWriteScaled(s, r->value4, std::fabs(m_engine->getFourthValueScale()) * kEngineValueScale,
                          kEngineWideBits);
    if (mask & kInput) {
        s.writeBool(r->inputActive);
        s.writeBool(r->inputNegative);
    }
    // The speed is sent as its place between the limits: with 1000 and 6000, an rpm of 2250 gives
    // 0.25. Equal limits give 0 instead of a division by zero. The gear change is taken from the
    // engine at the time of writing, not from the record, and must lie within -3 to 3.
    if (mask & kRpm) {
        const float minRpm = m_engine->getMinRpm();
        const float span = m_engine->getMaxRpm() - minRpm;
        s.writeBool(r->rpmNegative);
        s.writeUnitFloat(span > 0.0f ? (r->rpm - minRpm) / span : 0.0f, kEngineWideBits);
        s.writeUnitFloat(r->rpmFraction, 8);
        const int change = m_engine->getGearChange();
        if (change < -3 || change > 3)
            s.setError(net::BitStream::kErrorRange);
        else
            s.writeSignedInt(change, 3);
    }
    return endUpdate(s, start);
}

bool EngineNetworkable::readUpdate(net::BitStream& s, float time, bool forceFull, ReferenceStateBuffer* reference,
                                   int mode)
{
    const std::uint32_t start = s.getPosition();
    // Must match the skip in writeUpdate(), and comes first so that a refused update has passed
    // its record as well.
    engineSkipRecord(reference);
    const NetworkableHistory before = history;
    bool full = false;
    EngineState* target = beginRead(time, forceFull, full);
    // Read into a copy: a refused update leaves the records as they were.
    EngineState r = target ? *target : EngineState();
    const std::uint32_t mask = s.readUInt(kMaskBits);
    // A field this engine cannot carry means the sides disagree.
    if (mask & ~carriedBits())
        s.setError(net::BitStream::kErrorRange);
    // The error test also guards the engine pointer: without an engine, a set gear bit has already
    // been turned into an error above.
    if (!s.hasError() && (mask & kGear)) {
        const std::uint32_t gear = s.readUInt(gearBits());
        // The bit field can hold numbers above the gear count, so the value is checked before it
        // is used.
        if (gear > static_cast<std::uint32_t>(std::max(m_engine->getNumberOfGears(), 0)))
            s.setError(net::BitStream::kErrorRange);
        r.gear = static_cast<int>(gear);
    }
    // Fixed once, after the mask and gear checks. Read errors that occur in the fields below are
    // caught by the test after countBits().
    const bool go = !s.hasError();
    if (go && (mask & kRotationZ))
        r.rotationZ = engineReadScaled(s, rotationZScale(), kEngineWideBits);
    if (go && (mask & kRotationX))
        r.rotationX = engineReadScaled(s, rotationXScale(), kEngineWideBits);
    if (go && (mask & kRotationSpeedZ))
        r.rotationSpeedZ = engineReadScaled(s, rotationSpeedScale(), kEngineWideBits);
    if (go && (mask & kValue1))
        r.value1 = engineReadScaled(s, kEngineValueScale, kEngineNarrowBits);
    if (go && (mask & kValue2))
        r.value2 = engineReadScaled(s, kEngineValueScale, kEngineNarrowBits);
    if (go && (mask & kValue3))
        r.value3 = engineReadScaled(s, kEngineValueScale, kEngineNarrowBits);
    if (go && (mask & kValue4))
        r.value4 = engineReadScaled(s, std::fabs(m_engine->getFourthValueScale()) * kEngineValueScale,
                                    kEngineWideBits);
    if (go && (mask & kInput)) {
        r.inputActive = s.readBool();
        r.inputNegative = s.readBool();
    }
    int gearChange = 0;
    if (go && (mask & kRpm)) {
        r.rpmNegative = s.readBool();
        const float minRpm = m_engine->getMinRpm();
        // Reverses the writer's scaling: 0.25 between 1000 and 6000 gives 2250. The sign is then
        // folded into the value, so a received record can hold a negative rpm, while a captured
        // one holds the clamped magnitude beside its flag.
        r.rpm = s.readUnitFloat(kEngineWideBits) * (m_engine->getMaxRpm() - minRpm) + minRpm;
        if (r.rpmNegative)
            r.rpm = -r.rpm;
        r.rpmFraction = s.readUnitFloat(8);
        gearChange = s.readSignedInt(3);
    }
    countBits(s.getPosition() - start);
    if (s.hasError()) {
        s.clearError();
        // The record itself was not written yet, so putting the bookkeeping back undoes the read
        // completely.
        history = before;
        return false;
    }
    if (target)
        *target = r;
    // The record is stored before this test, so the history still advances when there is nothing
    // to apply it to.
    if (!m_engine || !m_bundle)
        return true;
    if (mask & kRpm) {
        // Earlier samples are cleared first, and the received speed then stands as the single
        // sample. A speed of 0 leaves the count at 0.
        m_engine->setWheelSpeedSamples(0.0f, 0);
        if (r.rpm != 0.0f)
            m_engine->setWheelSpeedSamples(r.rpm, 1);
        m_engine->setRpm(r.rpmFraction);
        m_engine->setGearChange(gearChange);
    }
    // Runs even for an empty mask and passes false for mode 3 alone.
    m_engine->setDeltaUpdate(mode != 3);
    if (mask & kGear)
        m_engine->setGear(r.gear);
    // Both angles go through one call, so if just one arrived the other comes from the copied
    // record. Using 0 for it would reset an angle that had not changed.
    if (mask & (kRotationZ | kRotationX))
        m_bundle->setRotation(math::Vec3(r.rotationX, 0.0f, r.rotationZ));
    if (mask & kRotationSpeedZ)
        m_bundle->setRotationSpeed(math::Vec3(0.0f, 0.0f, r.rotationSpeedZ));
    if (mask & kValue1)
        m_engine->setEngineValue(1, r.value1);
    if (mask & kValue2)
        m_engine->setEngineValue(2, r.value2);
    if (mask & kValue3)
        m_engine->setEngineValue(3, r.value3);
    if (mask & kValue4)
        m_engine->setEngineValue(4, r.value4);
    // Rebuilds a full-strength input from the two flags: 0 when inactive, otherwise -1 or 1.
    if (mask & kInput)
        m_engine->setExternalInput(!r.inputActive ? 0.0f : (r.inputNegative ? -1.0f : 1.0f));
    return true;
}

// Appends four floats of the newest record for use as a reference. The size must stay equal to
// what engineSkipRecord() consumes, or the records that follow would be read from the wrong place.
bool EngineNetworkable::storeState(ReferenceStateBuffer& buffer)
{
    const EngineState* r = newestRecord();
    if (!r)
        return false;
    const float values[kReferenceRecordBytes / sizeof(float)] = {r->rotationSpeedZ, r->rotationZ, r->value1,
                                                                 r->value2};
    return buffer.appendRecord(values, sizeof(values));
}

void EngineNetworkable::update(float)
{
    // Does nothing while the first update is still pending, or for an engine not under external
    // input, so one that is driven locally is not overwritten.
    if (history.firstUpdate || !hasRecords() || !m_engine || !m_bundle || !m_engine->hasExternalInput())
        return;
    const EngineState& newest = *newestRecord();
    m_engine->setCriticalDamage(false);
    // Reapplied on each call, so whatever the local simulation did to these values since is
    // replaced by the last known state.
    m_engine->setGear(newest.gear);
    m_bundle->setRotation(math::Vec3(newest.rotationX, 0.0f, newest.rotationZ));
    m_bundle->setRotationSpeed(math::Vec3(0.0f, 0.0f, newest.rotationSpeedZ));
    m_engine->setEngineValue(1, newest.value1);
    m_engine->setEngineValue(2, newest.value2);
    m_engine->setEngineValue(4, newest.value4);
    m_lastUpdateMode = 0;
}

} // namespace game
