/*
 * Builds networked test objects and moves their state, a position and a 32-bit value, in and out
 * of bit streams. captureState marks what changed since its last call, writeUpdate sends the
 * marked parts, and readUpdate takes them in the same bit order. With a reference, both sides
 * consume one stored record, the kind storeState appends, and parts equal to it shrink to a flag
 * bit. GhostWorld owns the templates, infos and objects it makes, and unregisters an object before
 * releasing it.
 */
#include "GhostTestSupport.h"

#include "Game/Common/NetworkManager.h"
#include "Game/Common/ReferenceStateBuffer.h"
#include "IO/Network/BitStream.h"
#include "IO/Network/NetworkableInfo.h"

#include <algorithm>
#include <cstring>

namespace ghosttest {

namespace {

// The layout storeState appends and both update methods consume, 16 bytes in one piece. Change it
// and all three change together.
struct Record {
    float x, y, z;
    std::uint32_t value;
};

// Sends the raw 32 bits, so the value arrives exactly. Three of these calls match one readVec3 in
// readUpdate.
void writeFloat(net::BitStream& s, float v)
{
    std::uint32_t bits = 0;
    std::memcpy(&bits, &v, 4);
    s.writeBits(&bits, 32);
}

// Exact comparison with no tolerance: the smallest move counts as a change, and a NaN coordinate
// never equals itself.
bool samePosition(const math::Vec3& a, const math::Vec3& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

} // namespace

void* ValueNetworkable::queryInterface(int id)
{
    return id == core::kIdRefCounted || id == game::kIdNetworkable || id == world::kExtNetworkable
               ? static_cast<game::NetworkableBase*>(this)
               : nullptr;
}

bool ValueNetworkable::captureState(std::uint32_t& mask)
{
    const math::Vec3 p = owner ? owner->getAbsolutePosition() : math::Vec3();
    // The first capture marks position and value whatever they are, since there is no earlier
    // state to compare with.
    if (!m_captured || !samePosition(p, m_lastPosition))
        mask |= kPosition;
    if (!m_captured || value != m_lastValue)
        mask |= kValue;
    // Padding is marked by the first capture only, so paddingBits must be set before it.
    if (!m_captured && paddingBits > 0)
        mask |= kPadding;
    m_captured = true;
    m_lastPosition = p;
    m_lastValue = value;
    return true;
}

bool ValueNetworkable::writeUpdate(net::BitStream& s, game::ReferenceStateBuffer* reference, unsigned mask, int)
{
    // The latest masks only: a long soak must not grow the record.
    if (writtenMasks.size() >= kRecordedMasks)
        writtenMasks.erase(writtenMasks.begin());
    // Recorded before anything can fail, so refused writes are in the list too, with the mask as
    // it was passed.
    writtenMasks.push_back(mask);
    const std::uint32_t bits = mask & 7u;
    s.writeBits(&bits, 3);
    const math::Vec3 p = owner ? owner->getAbsolutePosition() : math::Vec3();
    Record base{};
    // The whole record is consumed even when the mask names neither part, which keeps the
    // reference in step with readUpdate.
    if (reference && !reference->consume(&base, sizeof base))
        return false;
    if (bits & kPosition) {
        const bool same = reference && samePosition(p, math::Vec3(base.x, base.y, base.z));
        // Without a reference no flag is written. With mask 3 and a reference equal in both parts,
        // the update takes 3 + 1 + 1 = 5 bits; without a reference it takes 3 + 96 + 32 = 131.
        if (!reference || !s.writeBool(same) || !same) {
            writeFloat(s, p.x);
            writeFloat(s, p.y);
            writeFloat(s, p.z);
        }
    }
    if (bits & kValue) {
        const bool same = reference && base.value == value;
        if (!reference || !s.writeBool(same) || !same)
            s.writeBits(&value, 32);
    }
    if (bits & kPadding) {
        // The count travels in 16 bits, so 70000 padding bits become 65535.
        const std::uint32_t n = std::min<std::uint32_t>(paddingBits, 0xFFFF);
        s.writeBits(&n, 16);
        for (std::uint32_t i = 0; i < n && !s.hasError(); ++i)
            s.writeBool(false);
    }
    if (s.hasError()) {
        s.clearError();
        return false;
    }
    return true;
}

bool ValueNetworkable::readUpdate(net::BitStream& s, float time, bool forceFull, game::ReferenceStateBuffer* reference,
                                  int)
{
    const std::uint32_t bits = s.readUInt(3);
    Record base{};
    if (reference && !reference->consume(&base, sizeof base))
        return false;
    math::Vec3 p = owner ? owner->getAbsolutePosition() : math::Vec3();
    if (bits & kPosition) {
        if (reference && s.readBool())
            p = math::Vec3(base.x, base.y, base.z);
        else
            p = s.readVec3();
    }
    std::uint32_t v = value;
    if (bits & kValue) {
        if (reference && s.readBool())
            v = base.value;
        else
            v = s.readUInt(32);
    }
    if (bits & kPadding) {
        const std::uint32_t n = s.readUInt(16);
        if (!s.hasError() && n > 0)
            s.skipBits(n);
    }
    // Everything was read into locals up to here, so a failed read leaves the position, value and
    // counters as they were.
    if (s.hasError())
        return false;
    if ((bits & kPosition) && owner)
        owner->setAbsolutePosition(p);
    value = v;
    ++reads;
    lastFull = forceFull;
    lastTime = time;
    return true;
}

bool ValueNetworkable::storeState(game::ReferenceStateBuffer& snapshot)
{
    const math::Vec3 p = owner ? owner->getAbsolutePosition() : math::Vec3();
    const Record r{p.x, p.y, p.z, value};
    return snapshot.append(&r, sizeof r);
}

GhostWorld::GhostWorld(game::NetworkManager& manager, int classId) : m_manager(manager)
{
    m_template = makeTemplate(classId);
}

GhostWorld::~GhostWorld()
{
    // The id must be read and unregistered before the release, which may take the networkable with
    // it. Infos go last because networkables point to them without owning them.
    for (world::IObject* o : m_objects) {
        if (game::NetworkableBase* n = game::networkableOf(o))
            if (n->id != 0)
                m_manager.unregisterObject(n->id);
        o->release();
    }
    for (auto* t : m_templates)
        t->release();
    for (auto* i : m_infos)
        i->release();
}

worldtest::TestTemplate* GhostWorld::makeTemplate(int classId)
{
    // Templates are numbered from 1 in the order they are made. The world keeps the reference, so
    // callers must not release the result.
    auto* t = new worldtest::TestTemplate("ghosted", classId, static_cast<int>(m_templates.size()) + 1);
    m_templates.push_back(t);
    return t;
}

GhostObject::GhostObject(world::IObjectTemplate* t, bool projectile)
    : worldtest::CountingObject(t), m_projectile(projectile)
{
    // One counter for all worlds in the process, so ids keep growing from test to test. It starts
    // at 1 because 0 means no id.
    static std::uint32_t next = 0;
    if (m_objectId == 0)
        m_objectId = ++next;
}

void* GhostObject::queryInterface(int id)
{
    if (id == game::kIdProjectile)
        return m_projectile ? this : nullptr;
    return worldtest::CountingObject::queryInterface(id);
}

GhostObject* GhostWorld::make(const math::Vec3& position, float priority, std::uint16_t requested,
                              worldtest::TestTemplate* t, bool projectile)
{
    auto* o = new GhostObject(t ? t : m_template, projectile);
    o->setAbsolutePosition(position);
    auto* info = new net::NetworkableInfo();
    info->setBasePriority(priority);
    m_infos.push_back(info);
    auto* n = new ValueNetworkable();
    n->setInfo(info);
    n->priority = priority;
    n->attach(o);
    o->setExtension(world::kExtNetworkable, n);
    n->release();
    m_objects.push_back(o);
    // Registered last, when position, info and networkable are already in place.
    m_manager.registerObject(o, requested);
    return o;
}

void GhostWorld::destroy(world::IObject* object)
{
    // Only pointers are compared, so an object this world does not hold is ignored.
    auto it = std::find(m_objects.begin(), m_objects.end(), object);
    if (it == m_objects.end())
        return;
    net::NetworkableInfo* info = nullptr;
    if (game::NetworkableBase* n = game::networkableOf(object)) {
        info = n->info;
        if (n->id != 0)
            m_manager.unregisterObject(n->id);
    }
    object->release();
    m_objects.erase(it);
    // The networkable does not own its info: this world does, and a world
    // that makes and destroys objects for a long time must not keep them.
    auto own = std::find(m_infos.begin(), m_infos.end(), info);
    // The last info fills the gap, as their order does not matter. m_objects is erased in place
    // and keeps its order.
    if (own != m_infos.end()) {
        *own = m_infos.back();
        m_infos.pop_back();
        info->release();
    }
}

ValueNetworkable* GhostWorld::net(world::IObject* object)
{
    // The cast is unchecked, so pass only objects whose networkable is a ValueNetworkable, such as
    // those from make().
    return static_cast<ValueNetworkable*>(game::networkableOf(object));
}

game::RegistrationEntry* GhostWorld::entry(world::IObject* object)
{
    game::NetworkableBase* n = game::networkableOf(object);
    return n ? m_manager.lookupIdEntry(n->id) : nullptr;
}

} // namespace ghosttest
