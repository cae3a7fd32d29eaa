/*
 * Carries a destroyable object's armor hit points, last hit and child survival flags as a
 * three-bit mask plus the marked fields. Capturing compares the live armor and children with the
 * previous record, writing encodes the newest record, and reading decodes into a copy before it
 * changes the object. The hit-point range and the number of child flags are not sent: both sides
 * derive them from their own object, so the two objects must agree for the stream to be
 * understood. A write or read that fails is rolled back.
 */
#include "Game/Objects/Networkables/DestroyableObjectNetworkable.h"

#include "Core/DebugMessage.h"
#include "IO/Network/BitStream.h"
#include "Scene/Object/IArmorComponent.h"
#include "Scene/Object/IObject.h"
#include "Scene/Object/IObjectTemplate.h"
#include "Scene/Object/ObjectFlags.h"
#include "Scene/Object/ObjectHierarchy.h"

#include <climits>
#include <cmath>

namespace game {

namespace {

// The slack for each component of the hit direction; a difference must exceed it to count as a
// change.
constexpr float kDestroyableTolerance = 1.1920929e-7f;

// The extension comes back as a void pointer, so it is cast to core::IRefCounted first and from
// there to the armor. Casting straight to the armor type would skip any pointer adjustment between
// the two.
world::IArmorComponent* destroyableOwnArmor(world::IObject* object)
{
    void* found = object ? object->getExtension(world::kExtArmor, world::kExtArmor) : nullptr;
    return found ? static_cast<world::IArmorComponent*>(static_cast<core::IRefCounted*>(found)) : nullptr;
}

// A child without an armor counts as alive.
bool destroyableChildAlive(world::IObject* child)
{
    world::IArmorComponent* a = destroyableOwnArmor(child);
    return !a || a->getHitPoints() > 0.0f;
}

// Drops the fraction towards zero, so 99.9 gives 99 and -0.5 gives 0. Values at or beyond the int
// limits are clamped, because converting them directly is undefined. NaN fails both comparisons
// and ends up as INT_MIN.
int destroyableTruncate(float value)
{
    if (!(value > static_cast<float>(INT_MIN)) || !(value < static_cast<float>(INT_MAX)))
        return value > 0.0f ? INT_MAX : INT_MIN;
    return static_cast<int>(value);
}

} // namespace

DestroyableObjectNetworkable::DestroyableObjectNetworkable() : HistoryNetworkable("DestroyableObjectNetworkable") {}

// The owner's armor is looked up through world::findArmor(), whereas a child is asked directly for
// its own extension. Null when there is no owner or no armor.
world::IArmorComponent* DestroyableObjectNetworkable::armor()
{
    void* found = owner ? world::findArmor(owner) : nullptr;
    return found ? static_cast<world::IArmorComponent*>(static_cast<core::IRefCounted*>(found)) : nullptr;
}

void DestroyableObjectNetworkable::attach(world::IObject* object)
{
    HistoryNetworkable::attach(object);
    // Seeds the first record with the hit points rounded up, so a remainder of 0.4 is stored as 1.
    // The record is not marked valid here, so a capture that compares against it still reports the
    // hit points.
    if (DestroyableObjectState* r = record(0)) {
        if (world::IArmorComponent* a = armor())
            r->hitPoints = destroyableTruncate(std::ceil(a->getHitPoints()));
    }
}

// Walks the sibling list on each call, so the result follows children that come or go. It is
// capped at the size of childAlive, which keeps the loops that index that array in bounds.
int DestroyableObjectNetworkable::childCount()
{
    int n = 0;
    for (world::IObject* c = owner ? owner->getFirstChild() : nullptr; c; c = c->getNextSibling())
        ++n;
    if (n > DestroyableObjectState::kChildren) {
        if (!m_reportedChildren) {
            m_reportedChildren = true;
            world::IObjectTemplate* t = owner->getTemplate();
            core::DebugMessage(core::DLLog, "Game/Objects/Networkables/DestroyableObjectNetworkable", __LINE__, "")
                    .stream()
                << "Destroyable object " << (t ? t->getName() : std::string("?")) << " has " << n
                << " children; the state of the first " << DestroyableObjectState::kChildren << " is synchronised";
        }
        n = DestroyableObjectState::kChildren;
    }
    return n;
}

// The sum is formed in 64 bits, so two large limits cannot overflow the test. With a wreck limit
// of 20 and a maximum of 100, the field runs from 0 to 120 and -5 hit points travel as 15.
bool DestroyableObjectNetworkable::hitPointRange(world::IArmorComponent* a, int& wreck, int& maximum)
{
    wreck = destroyableTruncate(a->getWreckHitPoints());
    maximum = destroyableTruncate(a->getMaxHitPoints());
    return wreck >= 0 && maximum >= 0 && static_cast<long long>(wreck) + maximum < INT_MAX;
}

bool DestroyableObjectNetworkable::captureState(std::uint32_t& mask)
{
    if (!owner || !hasRecords())
        return true;
    history.stepCapture();
    const DestroyableObjectState& prev = *previousRecord();
    DestroyableObjectState& cur = *currentRecord();
    // Begins as a full copy, so whatever is not sampled below, such as the armor fields when there
    // is no armor, keeps its previous value.
    cur = prev;
    cur.valid = true;
    const bool valid = prev.valid;
    if (world::IArmorComponent* a = armor()) {
        // Compared as whole numbers: a drop from 80.9 to 80.2 sets no bit, since both give 80.
        const int hitPoints = destroyableTruncate(a->getHitPoints());
        if (!valid || hitPoints != prev.hitPoints)
            mask |= kHitPoints;
        cur.hitPoints = hitPoints;
        const math::Vec3 direction = a->getLastHitDirection();
        const float value = a->getOneTickValue();
        const math::Vec3& d = prev.lastHitDirection;
        // A direction within the tolerance is not stored either. The record keeps the direction
        // last reported, so a slow drift adds up against it until it is large enough to be sent.
        // The hit value is compared exactly.
        if (!valid || std::fabs(direction.x - d.x) > kDestroyableTolerance ||
            std::fabs(direction.y - d.y) > kDestroyableTolerance ||
            std::fabs(direction.z - d.z) > kDestroyableTolerance || value != prev.lastHitValue) {
            mask |= kLastHit;
            cur.lastHitDirection = direction;
            cur.lastHitValue = value;
        }
    }
    const int n = childCount();
    world::IObject* child = owner->getFirstChild();
    // childAlive starts out false, so a first capture in which all children are dead would look
    // unchanged without this.
    bool changed = !valid && n > 0;
    for (int i = 0; i < n && child; ++i, child = child->getNextSibling()) {
        const bool alive = destroyableChildAlive(child);
        changed = changed || alive != prev.childAlive[i];
        cur.childAlive[i] = alive;
    }
    if (changed)
        mask |= kChildren;
    return true;
}

bool DestroyableObjectNetworkable::writeUpdate(net::BitStream& s, ReferenceStateBuffer*, unsigned mask, int)
{
    const std::uint32_t start = s.getPosition();
    // The length is kept along with the position, because undoing the write needs both.
    const std::uint32_t startLength = s.getLength();
    const DestroyableObjectState* r = newestRecord();
    if (!r || !owner)
        return false;
    mask &= kHitPoints | kLastHit | kChildren;
    writeNetworkableBits(s, mask, kMaskBits);
    // The mask is already in the stream at this point. The reader likewise skips both armor fields
    // when it finds no armor, so the two sides stay in step only if both have one or neither has.
    if (world::IArmorComponent* a = armor()) {
        if (mask & kHitPoints) {
            int wreck = 0;
            int maximum = 0;
            // Hit points outside the armor's range are a range error.
            if (!hitPointRange(a, wreck, maximum) || r->hitPoints < -wreck || r->hitPoints > maximum)
                s.setError(net::BitStream::kErrorRange);
            else
                s.writeRangedInt(r->hitPoints + wreck, 0, wreck + maximum);
        }
        // The hit value is scaled to a fraction, so 50 is written as 0.5, and the reader
        // multiplies by 100 to get it back.
        if (mask & kLastHit) {
            s.writePosition(r->lastHitDirection, kDirectionPrecision);
            s.writeUnitFloat(r->lastHitValue * 0.01f, 10);
        }
    }
    if (mask & kChildren) {
        const int n = childCount();
        for (int i = 0; i < n; ++i)
            s.writeBool(r->childAlive[i]);
    }
    // On failure the stream goes back to its starting position and length, leaving nothing of this
    // update behind.
    if (!endUpdate(s, start)) {
        undoNetworkableWrite(s, start, startLength);
        return false;
    }
    return true;
}

bool DestroyableObjectNetworkable::readUpdate(net::BitStream& s, float time, bool forceFull, ReferenceStateBuffer*,
                                              int)
{
    const std::uint32_t start = s.getPosition();
    const NetworkableHistory before = history;
    bool full = false;
    DestroyableObjectState* target = beginRead(time, forceFull, full);
    DestroyableObjectState r = target ? *target : DestroyableObjectState();
    const std::uint32_t mask = s.readUInt(kMaskBits);
    world::IArmorComponent* a = armor();
    // Once this turns false no further field is read, since the position of what follows can no
    // longer be relied on.
    bool ok = true;
    if (a) {
        if (mask & kHitPoints) {
            int wreck = 0;
            int maximum = 0;
            // This side's armor gives the field; a value beyond it is refused.
            ok = hitPointRange(a, wreck, maximum);
            if (ok) {
                const int value = s.readRangedInt(0, wreck + maximum);
                ok = value <= wreck + maximum;
                r.hitPoints = value - wreck;
            }
        }
        if (ok && (mask & kLastHit)) {
            r.lastHitDirection = s.readPosition(kDirectionPrecision);
            r.lastHitValue = s.readUnitFloat(10) * 100.0f;
            ok = networkableFinite(r.lastHitDirection);
        }
    }
    const int n = childCount();
    if (ok && (mask & kChildren))
        for (int i = 0; i < n; ++i)
            r.childAlive[i] = s.readBool();
    countBits(s.getPosition() - start);
    // The decoded values are still only in the copy, so restoring the history is enough to undo
    // the read. The error is cleared so that it does not stay on the stream.
    if (!ok || s.hasError()) {
        s.clearError();
        history = before;
        return false;
    }
    if (target)
        *target = r;
    if (mask == 0)
        return true;
    if (a) {
        // The last hit is set before the hit points, so its direction and value are already
        // current when setHitPoints() runs.
        if (mask & kLastHit) {
            a->setLastHitDirection(r.lastHitDirection, true);
            a->setOneTickValue(r.lastHitValue, true);
        }
        if (mask & kHitPoints)
            a->setHitPoints(static_cast<float>(r.hitPoints));
    }
    // One bit per child cannot carry its exact hit points: a living child is set to its maximum,
    // and a dead one with a wreck limit of 20 to -20. A child without armor is skipped but still
    // uses up its index, which keeps the flags lined up with the children.
    if (mask & kChildren) {
        world::IObject* child = owner->getFirstChild();
        for (int i = 0; i < n && child; ++i, child = child->getNextSibling())
            if (world::IArmorComponent* c = destroyableOwnArmor(child))
                c->setHitPoints(r.childAlive[i] ? c->getMaxHitPoints() : -c->getWreckHitPoints());
    }
    return true;
}

} // namespace game
