/*
 * Carries an item's state from sender to receiver through the shared ring of records. captureState
 * steps the ring, samples the owner and marks what differs from the previous record; writeUpdate
 * then sends the marked fields of the newest record. readUpdate decodes into a local copy, checks
 * it, and only then stores it and applies the marked fields to the owner. The fields follow the
 * mask as position, valueA, enabled, valueC, an order that writer and reader must keep alike.
 */
#include "Game/Objects/Networkables/ItemObjectNetworkable.h"

#include "Game/Objects/Networkables/NetworkableFields.h"
#include "IO/Network/BitStream.h"
#include "Scene/Object/IObject.h"
#include "Scene/Object/ISoldier.h"

namespace game {

ItemObjectNetworkable::ItemObjectNetworkable() : HistoryNetworkable("ItemObjectNetworkable") {}

void ItemObjectNetworkable::attach(world::IObject* object)
{
    HistoryNetworkable::attach(object);
    resetState();
}

// An owner that is not an item changes the position alone; the other fields keep what the caller's
// record already held, so a capture sees them as unchanged.
void ItemObjectNetworkable::sample(ItemState& r)
{
    r.position = networkableOwnerTransformation(owner).getTranslation();
    if (world::IItem* item = world::asItem(owner)) {
        r.valueA = item->getHolderIndex();
        r.valueB = item->getSecondItemValue();
        r.enabled = item->isEnabled();
        r.valueC = item->getItemTeam();
    }
}

void ItemObjectNetworkable::resetState()
{
    Networkable::resetState();
    if (!hasRecords())
        return;
    invalidateRecords();
    if (owner)
        sample(*record(0));
}

bool ItemObjectNetworkable::captureState(std::uint32_t& mask)
{
    if (!owner || !hasRecords())
        return true;
    history.stepCapture();
    // Taken by value, so the comparisons below hold even where the current and previous index name
    // the same record.
    const ItemState prev = *previousRecord();
    ItemState& cur = *currentRecord();
    ItemState now = prev;
    sample(now);
    const bool valid = prev.valid;
    cur = now;
    cur.time = prev.time;
    cur.valid = true;
    // Drift within the tolerance keeps the old position as the base, so small steps add up until
    // they count: two steps of 1e-7 from 0 give 2e-7, past 1.19e-7, and mark the position.
    if (!valid || networkableMoved(now.position, prev.position))
        mask |= kPosition;
    else
        cur.position = prev.position;
    if (!valid || now.valueA != prev.valueA)
        mask |= kValueA;
    if (!valid || now.valueB != prev.valueB)
        mask |= kValueB;
    if (!valid || now.enabled != prev.enabled)
        mask |= kEnabled;
    if (!valid || now.valueC != prev.valueC)
        mask |= kValueC;
    return true;
}

bool ItemObjectNetworkable::writeUpdate(net::BitStream& s, ReferenceStateBuffer*, unsigned mask, int)
{
    const std::uint32_t start = s.getPosition();
    const ItemState* r = newestRecord();
    if (!r)
        return false;
    // Bit 2 goes out in the mask alone: the second value has no field.
    writeNetworkableBits(s, mask, kMaskBits);
    if (mask & kPosition)
        s.writePosition(r->position, 0.0005f);
    if (mask & kValueA)
        writeNetworkableSignedInt(s, r->valueA, kValueABits);
    if (mask & kEnabled)
        s.writeBool(r->enabled);
    if (mask & kValueC)
        writeNetworkableSignedInt(s, r->valueC, kValueCBits);
    return endUpdate(s, start);
}

bool ItemObjectNetworkable::readUpdate(net::BitStream& s, float time, bool forceFull, ReferenceStateBuffer*, int)
{
    const std::uint32_t start = s.getPosition();
    const NetworkableHistory before = history;
    bool full = false;
    ItemState* target = beginRead(time, forceFull, full);
    ItemState r = target ? *target : ItemState();
    const std::uint32_t mask = s.readUInt(kMaskBits);
    if (mask & kPosition)
        r.position = s.readPosition(0.0005f);
    if (mask & kValueA)
        r.valueA = s.readSignedInt(kValueABits);
    if (mask & kEnabled)
        r.enabled = s.readBool();
    if (mask & kValueC)
        r.valueC = s.readSignedInt(kValueCBits);
    countBits(s.getPosition() - start);
    // A 9-bit signed field can carry -255 to 255 and a 5-bit one -15 to 15, so the narrower ranges
    // are checked here: a team of 7 decodes without a stream error but refuses the whole update.
    const bool ok = !s.hasError() && networkableFinite(r.position) &&
                    (!(mask & kValueA) || (r.valueA >= kMinHolder && r.valueA <= kMaxHolder)) &&
                    (!(mask & kValueC) || (r.valueC >= kMinTeam && r.valueC <= kMaxTeam));
    if (!ok)
        return refuseRead(s, before);
    if (target)
        *target = r;
    if (!owner)
        return true;
    // Only what was sent is applied: a change of the second value alone
    // changes nothing here.
    if (mask & kPosition)
        networkableMoveTo(owner, r.position);
    if (world::IItem* item = world::asItem(owner)) {
        if (mask & kValueA)
            item->setHolderIndex(r.valueA);
        if (mask & kEnabled) {
            if (r.enabled)
                item->enable();
            else
                item->disable();
        }
        if (mask & kValueC)
            item->setItemTeam(r.valueC);
    }
    return true;
}

} // namespace game
