#pragma once
// What every networkable class of game objects shares: one reference count
// behind its two interfaces (the networkable and the receiving side's update
// hook), the owner, the ring of four state records of the class's own record
// type (each beginning with its receive time in ms), the last update mode and
// the bits each write or read adds to the class's network descriptor.

#include "Core/Math/Vector.h"
#include "Game/Common/Networkable.h"
#include "Game/Objects/Networkables/NetworkableFields.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <new>

namespace math {
struct Vec3;
}
namespace net {
class NetworkDescriptor;
}

namespace game {

// Adds bits to the named descriptor's first counter when it is registered.
void addNetworkDescriptorBits(const char* name, net::NetworkDescriptor*& cache, std::uint32_t bits);

// Counts the bits from start into the descriptor; false, with the error
// cleared, when the stream failed.
bool finishNetworkableUpdate(net::BitStream& stream, std::uint32_t start, const char* name,
                             net::NetworkDescriptor*& cache);

// Clears the stream's error flag and kind.
void clearNetworkableStreamError(net::BitStream& stream);

// Writes the low n bits of value (n up to 32).
bool writeNetworkableBits(net::BitStream& stream, std::uint32_t value, std::uint32_t n);

// A position in the stream's context form with the 3-bit size classes: the
// delta against the stream's context when it has one, else class 0 and
// three raw floats. The reader takes the delta against the context (zero
// without one).
bool writeNetworkableContextPosition(net::BitStream& stream, const math::Vec3& position, float precision);
math::Vec3 readNetworkableContextPosition(net::BitStream& stream, float precision);

// Takes back everything written since start: position and length as they
// were, the error cleared. For writes that fail.
void undoNetworkableWrite(net::BitStream& stream, std::uint32_t start, std::uint32_t startLength);

// One vector of a capture: unchanged (every component within 1.1920929e-7
// of a valid previous record's) keeps the previous value and marks
// nothing; otherwise takes the new value and sets bit in mask.
void compareNetworkableVector(math::Vec3& field, const math::Vec3& now, const math::Vec3& previous, bool valid,
                              std::uint32_t bit, std::uint32_t& mask);

// A ranged integer (value - min in the bits max - min + 1 needs); a value
// outside min..max writes nothing and sets the stream's range error.
bool writeNetworkableRanged(net::BitStream& stream, int value, int min, int max);
// Reads one; a value past max clears ok (the field's bits are consumed).
int readNetworkableRanged(net::BitStream& stream, int min, int max, bool& ok);

// The receiving side's placement times (ms): how far behind the clock
// objects are shown, and how far past the newest record they are carried on.
// The network manager's settings, 100 and 1200 without one.
float networkableInterpolationTime();
float networkableExtrapolationTime();

// Received states further apart than this are never interpolated (ms).
constexpr float kNetworkableMaxInterpolationGap = 500.0f;

template <class Record>
class HistoryNetworkable : public core::RefCounted<Networkable>, public INetworkableUpdate {
public:
    explicit HistoryNetworkable(const char* descriptorName) : m_descriptorName(descriptorName) {}

    int addRef() override { return core::RefCounted<Networkable>::addRef(); }
    int getRefCount() override { return core::RefCounted<Networkable>::getRefCount(); }
    int release() override { return core::RefCounted<Networkable>::release(); }
    void* queryInterface(int interfaceId) override
    {
        if (interfaceId == core::kIdRefCounted || interfaceId == kIdNetworkable)
            return static_cast<NetworkableBase*>(this);
        if (interfaceId == kIdNetworkableUpdate)
            return static_cast<INetworkableUpdate*>(this);
        return nullptr;
    }

    // Keeps the owner and allocates the records; without them (allocation
    // failed) every operation that needs a record does nothing.
    void attach(world::IObject* object) override
    {
        owner = object;
        updateHook = this;
        if (!m_records)
            m_records.reset(new (std::nothrow) Record[NetworkableHistory::kRecords]);
    }
    bool hasRecords() const { return m_records != nullptr; }

    void setOwnerPlayerId(int playerId) override { ownerPlayerId = playerId; }

    // -1 until the first update (or after a full read where the class says
    // so), 0 placed at the newest record, 1 extrapolated, 2 interpolated.
    int getLastUpdateMode() const { return m_lastUpdateMode; }

    Record* record(int index) { return m_records ? &m_records[index & (NetworkableHistory::kRecords - 1)] : nullptr; }
    Record* newestRecord() { return record(history.newest); }
    Record* currentRecord() { return record(history.current); }
    Record* previousRecord() { return record(history.previous); }

protected:
    ~HistoryNetworkable() override = default;

    // (newest time - oldest time) / count, 0 with no record held.
    float historyInterval()
    {
        if (!m_records || history.count <= 0)
            return 0.0f;
        return (record(history.newest)->time - record(history.oldest)->time) / static_cast<float>(history.count);
    }
    // Receiving side, start of a read: steps the ring, carries the previous
    // record's fields into the current one and stamps it. True for a full
    // update. Null record: nothing to read into.
    Record* beginRead(float time, bool force, bool& full)
    {
        full = history.advance(force);
        if (!m_records)
            return nullptr;
        if (history.previous != history.current)
            *record(history.current) = *record(history.previous);
        Record* r = record(history.current);
        r->time = time;
        return r;
    }
    // The pair of held records around renderTime: the first record from the
    // oldest whose time is not below it, and the one before. False with
    // fewer than two records, or when the oldest is already later.
    bool findBracket(float renderTime, int& earlier, int& later)
    {
        if (!m_records || history.count < 2 || record(history.oldest)->time > renderTime)
            return false;
        int index = history.oldest;
        for (int i = 0; i < history.count; ++i, index = (index + 1) & (NetworkableHistory::kRecords - 1)) {
            if (record(index)->time >= renderTime) {
                if (i == 0)
                    return false;
                later = index;
                earlier = NetworkableHistory::before(index);
                return true;
            }
        }
        return false;
    }
    // The interpolation fraction of renderTime between two records, or a
    // negative value when the pair is too far apart (or out of order).
    float bracketFraction(float renderTime, int earlier, int later)
    {
        const float dt = record(later)->time - record(earlier)->time;
        if (!(dt > 0.0f) || !(dt < kNetworkableMaxInterpolationGap))
            return -1.0f;
        return dt <= 1.0f ? 1.0f : (renderTime - record(earlier)->time) / dt;
    }
    // The rotation and position renderTime falls on between the two held
    // records around it, for records that carry both; false when no pair
    // encloses it or the pair is too far apart.
    bool interpolateAt(float renderTime, math::Quat& rotation, math::Vec3& position)
    {
        int earlier = 0;
        int later = 0;
        if (!findBracket(renderTime, earlier, later))
            return false;
        const float f = bracketFraction(renderTime, earlier, later);
        if (f < 0.0f)
            return false;
        const Record& a = *record(earlier);
        const Record& b = *record(later);
        rotation.slerp(a.rotation, b.rotation, f);
        position = b.position;
        position -= a.position;
        position *= f;
        position += a.position;
        return true;
    }
    // The velocity the two newest records' positions give (per second);
    // zero with one record, records not apart in time, or a result that is
    // not a finite number.
    math::Vec3 velocityFromNewest()
    {
        math::Vec3 velocity;
        if (!m_records || history.count < 2)
            return velocity;
        const Record& newest = *record(history.newest);
        const Record& prior = *record(NetworkableHistory::before(history.newest));
        const float dt = newest.time - prior.time;
        if (!(dt > 0.0f))
            return velocity;
        velocity = newest.position;
        velocity -= prior.position;
        velocity *= 1.0f / (dt * 0.001f);
        if (!std::isfinite(velocity.x) || !std::isfinite(velocity.y) || !std::isfinite(velocity.z))
            return math::Vec3();
        return velocity;
    }
    // After the base reset, for records with a valid flag: none is valid
    // (the next capture marks every field) and the first is current.
    void invalidateRecords()
    {
        if (!m_records)
            return;
        for (int i = 0; i < NetworkableHistory::kRecords; ++i)
            m_records[i].valid = false;
        history.current = 0;
    }
    // A read refused whole: the stream's error cleared, the history as it
    // was before the read began. Returns false.
    bool refuseRead(net::BitStream& stream, const NetworkableHistory& before)
    {
        clearNetworkableStreamError(stream);
        history = before;
        return false;
    }
    // Ends a write or read that began at start: counts its bits; false (the
    // error cleared) when the stream failed.
    bool endUpdate(net::BitStream& stream, std::uint32_t start);
    void countBits(std::uint32_t bits) { addNetworkDescriptorBits(m_descriptorName, m_descriptor, bits); }

    int m_lastUpdateMode = -1;
    bool m_stateFlag = false;

private:
    std::unique_ptr<Record[]> m_records;
    const char* m_descriptorName;
    net::NetworkDescriptor* m_descriptor = nullptr;
};

template <class Record>
bool HistoryNetworkable<Record>::endUpdate(net::BitStream& stream, std::uint32_t start)
{
    return finishNetworkableUpdate(stream, start, m_descriptorName, m_descriptor);
}

} // namespace game
