/*
 * Watches a target object's position, active flag and target value, marks what changed and moves
 * those fields through a bit stream. Capture compares the new record with the previous one to set
 * mask bits; the write sends the mask and then the marked fields; the read takes them in the same
 * order and applies them straight to the object. Field order, bit counts and position precision
 * must stay equal in the write and the read.
 */
#include "Game/Objects/Networkables/TargetObjectNetworkable.h"

#include "Game/Objects/Game/ITargetObject.h"
#include "Game/Objects/Networkables/NetworkableFields.h"
#include "IO/Network/BitStream.h"
#include "Scene/Object/IObject.h"

namespace game {

TargetObjectNetworkable::TargetObjectNetworkable() : HistoryNetworkable("TargetObjectNetworkable") {}

ITargetObject* TargetObjectNetworkable::target()
{
    return owner ? static_cast<ITargetObject*>(owner->queryInterface(kIdTargetObject)) : nullptr;
}

void TargetObjectNetworkable::attach(world::IObject* object)
{
    HistoryNetworkable::attach(object);
    resetState();
}

void TargetObjectNetworkable::resetState()
{
    Networkable::resetState();
    if (!hasRecords())
        return;
    // Cleared records are not valid, so the next capture marks the position and, where the owner
    // is a target, the other two fields too, whatever their values.
    for (int i = 0; i < NetworkableHistory::kRecords; ++i)
        *record(i) = TargetObjectState();
    history.current = 0;
}

bool TargetObjectNetworkable::captureState(std::uint32_t& mask)
{
    if (!owner || !hasRecords())
        return true;
    history.stepCapture();
    const TargetObjectState prev = *previousRecord();
    TargetObjectState& cur = *currentRecord();
    cur = prev;
    cur.valid = true;
    const math::Vec3 position = networkableOwnerTransformation(owner).getTranslation();
    if (!prev.valid || networkableMoved(position, prev.position)) {
        cur.position = position;
        mask |= kPosition;
    }
    if (ITargetObject* t = target()) {
        cur.active = t->isTargetActive();
        cur.targetValue = t->getTargetValue();
        if (!prev.valid || cur.active != prev.active)
            mask |= kActive;
        if (!prev.valid || cur.targetValue != prev.targetValue)
            mask |= kTargetValue;
    }
    return true;
}

bool TargetObjectNetworkable::writeUpdate(net::BitStream& s, ReferenceStateBuffer*, unsigned mask, int)
{
    const std::uint32_t start = s.getPosition();
    const TargetObjectState* r = newestRecord();
    if (!r)
        return false;
    // The mask goes first because it tells the reader which fields follow. With only kActive set,
    // these five bits are followed by a single one for the flag.
    writeNetworkableBits(s, mask, kMaskBits);
    if (mask & kPosition)
        s.writePosition(r->position, 0.0005f);
    if (mask & kActive)
        s.writeBool(r->active);
    if (mask & kTargetValue)
        writeNetworkableBits(s, r->targetValue, 8);
    return endUpdate(s, start);
}

bool TargetObjectNetworkable::readUpdate(net::BitStream& s, float time, bool forceFull, ReferenceStateBuffer*, int)
{
    const std::uint32_t start = s.getPosition();
    const NetworkableHistory before = history;
    bool full = false;
    // The values are applied, not kept: the record only takes the time.
    beginRead(time, forceFull, full);
    const std::uint32_t mask = s.readUInt(kMaskBits);
    // Keeps its default when no position was sent, so the finite test below has nothing to refuse
    // then.
    math::Vec3 position;
    bool active = false;
    std::uint8_t value = 0;
    if (mask & kPosition)
        position = s.readPosition(0.0005f);
    if (mask & kActive)
        active = s.readBool();
    if (mask & kTargetValue)
        value = static_cast<std::uint8_t>(s.readUInt(8));
    countBits(s.getPosition() - start);
    // Nothing has reached the object yet, so a broken update is dropped whole, with the earlier
    // history handed back.
    if (s.hasError() || !networkableFinite(position))
        return refuseRead(s, before);
    if (mask & kPosition)
        networkableMoveTo(owner, position);
    if (ITargetObject* t = target()) {
        if (mask & kActive)
            t->setIsActive(active, true);
        if (mask & kTargetValue)
            t->setTargetValue(value);
    }
    return true;
}

} // namespace game
