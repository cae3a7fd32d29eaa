/*
 * Replicates a single position. captureState compares the owner's place with the previous record
 * and sets the one mask bit when it moved, writeUpdate sends that bit and, if set, the position,
 * and readUpdate stores what arrived and moves the owner. An update without the bit still adds a
 * record, holding the earlier position under the new time.
 */
#include "Game/Objects/Networkables/KitObjectNetworkable.h"

#include "Game/Objects/Networkables/NetworkableFields.h"
#include "IO/Network/BitStream.h"
#include "Scene/Object/IObject.h"

namespace game {

KitObjectNetworkable::KitObjectNetworkable() : HistoryNetworkable("KitObjectNetworkable") {}

void KitObjectNetworkable::attach(world::IObject* object)
{
    HistoryNetworkable::attach(object);
    resetState();
}

void KitObjectNetworkable::resetState()
{
    Networkable::resetState();
    if (!hasRecords())
        return;
    invalidateRecords();
    if (owner)
        record(0)->position = networkableOwnerTransformation(owner).getTranslation();
}

bool KitObjectNetworkable::captureState(std::uint32_t& mask)
{
    if (!owner || !hasRecords())
        return true;
    history.stepCapture();
    const KitState prev = *previousRecord();
    KitState& cur = *currentRecord();
    // Starting from the previous record keeps the last marked position as the base of comparison,
    // so movement below the tolerance adds up across captures instead of being lost.
    cur = prev;
    cur.valid = true;
    const math::Vec3 position = networkableOwnerTransformation(owner).getTranslation();
    if (!prev.valid || networkableMoved(position, prev.position)) {
        cur.position = position;
        mask |= kPosition;
    }
    return true;
}

bool KitObjectNetworkable::writeUpdate(net::BitStream& s, ReferenceStateBuffer*, unsigned mask, int)
{
    const std::uint32_t start = s.getPosition();
    const KitState* r = newestRecord();
    if (!r)
        return false;
    writeNetworkableBits(s, mask, kMaskBits);
    if (mask & kPosition)
        s.writePosition(r->position, 0.0005f);
    return endUpdate(s, start);
}

bool KitObjectNetworkable::readUpdate(net::BitStream& s, float time, bool forceFull, ReferenceStateBuffer*, int)
{
    const std::uint32_t start = s.getPosition();
    const NetworkableHistory before = history;
    bool full = false;
    KitState* target = beginRead(time, forceFull, full);
    KitState r = target ? *target : KitState();
    const std::uint32_t mask = s.readUInt(kMaskBits);
    if (mask & kPosition)
        r.position = s.readPosition(0.0005f);
    countBits(s.getPosition() - start);
    // beginRead has already stepped the ring, so a refusal puts the history back, and the owner
    // stays where it was.
    if (s.hasError() || !networkableFinite(r.position))
        return refuseRead(s, before);
    if (target)
        *target = r;
    if (owner && (mask & kPosition))
        networkableMoveTo(owner, r.position);
    return true;
}

} // namespace game
